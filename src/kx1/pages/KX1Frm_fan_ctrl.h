#pragma once
// KX1 radiator fan page: the temperature that switches the fan on and its hysteresis
// (second drive line, service access only).
#include <cstdint>

#include "core/Pagenode.h"

class QGroupBox;
class QWidget;
class Upanel;
template <class T>
class MemoUpDwx;

struct TKX1Frame_fan_ctrl {
    QWidget* frame = nullptr;
    QGroupBox* GroupBox_fan_ctrl = nullptr;
    Upanel* FlowPanel_fan_temp_max = nullptr;
    Upanel* FlowPanel_fan_temp_ist = nullptr;
    MemoUpDwx<std::uint16_t>* edit[2] = {};  // switch-on temperature, hysteresis
};

void KX1fan_ctrl_create(int image, QWidget* parent);
void KX1fan_ctrl_destroy(int image);
void KX1fan_ctrl_show_values(int image);
void KX1fan_ctrl_set_texts(int image);
void KX1fan_ctrl_set_edit_state(std::uint8_t edit_state);
void KX1fan_ctrl_get_size(int image, _Page_Size* size);
TKX1Frame_fan_ctrl* KX1fan_ctrl_frame(int image);
