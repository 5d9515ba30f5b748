#pragma once
// KX1 outputs page: the function of each digital output (out 0, out 1 and, on the
// second drive line, out 2) and the parameters of the zero-speed signal, the motor
// brake, the 1 kHz frequency output and the position-frequency divider.
#include <cstdint>

#include "core/Pagenode.h"

class QComboBox;
class QGroupBox;
class QTabWidget;
class QTimer;
class QWidget;
class Upanel;
template <class T>
class MemoUpDwx;

struct TKX1Frame_output {
    QWidget* frame = nullptr;
    QGroupBox* GroupBox_Output = nullptr;
    Upanel* Panel_outset[3] = {};  // Panel_out0set .. Panel_out2set
    QComboBox* ComboBox_outset[3] = {};
    QTabWidget* PageControl_output = nullptr;
    QWidget* TabSheet_speed0 = nullptr;
    QWidget* TabSheet_motbrake = nullptr;
    QWidget* TabSheet_freq_1kHz = nullptr;
    QWidget* TabSheet_pos_freq = nullptr;
    // Zero-speed threshold and time, brake on and off times, deceleration, brake speed,
    // speed at 1 kHz.
    Upanel* FlowPanel[7] = {};
    MemoUpDwx<std::uint16_t>* edit[7] = {};
    Upanel* Panel_freq_pos_div_out = nullptr;
    QComboBox* ComboBox_freq_pos_div_out = nullptr;
    QTimer* Timer_com = nullptr;
};

void KX1output_create(int image, QWidget* parent);
void KX1output_destroy(int image);
void KX1output_show_values(int image);
void KX1output_set_texts(int image);
void KX1output_set_edit_state(std::uint8_t edit_state);
void KX1output_get_size(int image, _Page_Size* size);
void KX1output_refresh();
void KX1output_timer_tick();
TKX1Frame_output* KX1output_frame(int image);
