// KX2 main window: the drive-data buttons, which come with their own work; until then
// the window keeps the buttons as they are.
#include "kx2/main/KX2main.h"
#include "kx2/main/KX2main_standins.h"

void KX2main_update_drive_buttons(std::uint8_t) {}
