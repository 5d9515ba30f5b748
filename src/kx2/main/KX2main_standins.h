#pragma once
// KX2 main window: the parts that later work fills (drive buttons), and the remote
// panel that the status step drives.
#include <cstdint>

#include "kx2/main/KX2main_remote.h"

void KX2main_update_drive_buttons(std::uint8_t edit_state);
