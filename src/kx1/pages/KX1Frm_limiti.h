#pragma once
// KX1 limits page: the speed limit and the current limit, polled.
#include <cstdint>

#include "core/Pagenode.h"

class QGroupBox;
class QTimer;
class QWidget;
class Upanel;
template <class T>
class MemoUpDwx;

struct TKX1Frame_limiti {
    QWidget* frame = nullptr;
    QGroupBox* GroupBox_limiti = nullptr;
    Upanel* FlowPanel_limite_corrente = nullptr;
    Upanel* FlowPanel_limite_vel = nullptr;
    MemoUpDwx<std::uint16_t>* edit_corrente = nullptr;
    MemoUpDwx<std::uint16_t>* edit_vel = nullptr;
    QTimer* Timer_com = nullptr;
};

void KX1limiti_create(int image, QWidget* parent);
void KX1limiti_destroy(int image);
void KX1limiti_show_values(int image);
void KX1limiti_set_texts(int image);
void KX1limiti_set_edit_state(std::uint8_t edit_state);
void KX1limiti_get_size(int image, _Page_Size* size);
void KX1limiti_refresh();
void KX1limiti_timer_tick();
TKX1Frame_limiti* KX1limiti_frame(int image);
