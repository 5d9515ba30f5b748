#pragma once
// KX2 main window: the parts that later work fills (remote-control supervision, control
// type, drive buttons).
#include <cstdint>

void KX2main_supervise_remote(bool compatible);
void KX2main_clear_bus_ctrl_word();
void KX2main_layout_remote_panel();
void KX2main_show_control_type();
void KX2main_update_drive_buttons(std::uint8_t edit_state);
