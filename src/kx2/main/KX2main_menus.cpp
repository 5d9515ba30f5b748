// KX2 main window: menus, commands and the product line.
#include "core/Globvar.h"
#include "kx2/main/KX2main.h"

void KX2main_follow_product_id() {}

void KX2main_set_drive_line(TKX2Form_main*, QTreeWidget*) {}

void KX2main_store_all() {}

void KX2main_close_link_dialogs() {}
