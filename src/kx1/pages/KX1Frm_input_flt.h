#pragma once
// KX1 digital input filter page: the filter time of inputs I.0 to I.5, polled.
#include <cstdint>

#include "core/Pagenode.h"

class QGroupBox;
class QLabel;
class QTimer;
class QWidget;
class Upanel;
template <class T>
class MemoUpDwx;

struct TKX1Frame_input_flt {
    QWidget* frame = nullptr;
    QGroupBox* GroupBox_input_digitali = nullptr;
    QLabel* Panel_input[6] = {};  // the fixed "I.0" ... "I.5"
    Upanel* FlowPanel_input_flt_timer[6] = {};
    MemoUpDwx<std::uint16_t>* edit[6] = {};
    QTimer* Timer_com = nullptr;
};

void KX1input_flt_create(int image, QWidget* parent);
void KX1input_flt_destroy(int image);
void KX1input_flt_show_values(int image);
void KX1input_flt_set_texts(int image);
void KX1input_flt_set_edit_state(std::uint8_t edit_state);
void KX1input_flt_get_size(int image, _Page_Size* size);
// Timer steps: redraw of polled values, then the list read.
void KX1input_flt_refresh();
void KX1input_flt_timer_tick();
TKX1Frame_input_flt* KX1input_flt_frame(int image);
