#pragma once
// KX1 braking-resistor page (second drive line): resistance, nominal power and
// overload time of the braking resistor, polled.
#include <cstdint>

#include "core/Pagenode.h"

class QGroupBox;
class QTimer;
class QWidget;
class Upanel;
template <class T>
class MemoUpDwx;

struct TKX1Frame_resistenza_fren {
    QWidget* frame = nullptr;
    QGroupBox* GroupBox_resistenza_fren = nullptr;
    Upanel* FlowPanel_resistenza = nullptr;
    Upanel* FlowPanel_power_nom = nullptr;
    Upanel* FlowPanel_time_overload = nullptr;
    MemoUpDwx<std::uint16_t>* edit[3] = {};
    QTimer* Timer_com = nullptr;
};

void KX1resistenza_fren_create(int image, QWidget* parent);
void KX1resistenza_fren_destroy(int image);
void KX1resistenza_fren_show_values(int image);
void KX1resistenza_fren_set_texts(int image);
void KX1resistenza_fren_set_edit_state(std::uint8_t edit_state);
void KX1resistenza_fren_get_size(int image, _Page_Size* size);
void KX1resistenza_fren_timer_tick();
TKX1Frame_resistenza_fren* KX1resistenza_fren_frame(int image);
