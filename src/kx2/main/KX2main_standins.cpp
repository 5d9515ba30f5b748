// KX2 main window: remote control from the PC and the drive-data buttons, which come
// with their own work; until then the window keeps the buttons as they are.
#include "kx2/main/KX2main.h"
#include "kx2/main/KX2main_standins.h"

void KX2main_supervise_remote(bool) {}
void KX2main_clear_bus_ctrl_word() {}
void KX2main_layout_remote_panel() {}
void KX2main_show_control_type() {}
void KX2main_update_drive_buttons(std::uint8_t) {}
