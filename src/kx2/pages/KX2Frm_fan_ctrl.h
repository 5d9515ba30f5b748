#pragma once
// Fan control page (reserved): the heat-sink temperature that switches the fan on and
// its hysteresis.
#include "kx2/pages/Kx2page.h"

class TKX2Frame_fan_ctrl : public TKX2Frame_page {
public:
    explicit TKX2Frame_fan_ctrl(int image);
};

void KX2fan_ctrl_create(int image, QWidget* parent);
void KX2fan_ctrl_destroy(int image);
void KX2fan_ctrl_show_values(int image);
void KX2fan_ctrl_set_texts(int image);
void KX2fan_ctrl_set_edit_state(std::uint8_t edit_state);
void KX2fan_ctrl_get_size(int image, _Page_Size* size);
TKX2Frame_fan_ctrl* KX2fan_ctrl_frame(int image);
