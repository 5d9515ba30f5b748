#pragma once
// CANopen (and EtherCAT) DS402 Control Setting page: the option codes and times that
// decide how the drive stops, and the zero-speed signal settings.
#include "core/Vpage.h"

// Quick stop option code <-> combo item: items 0..4 are the values 0, 1, 2, 5, 6; a
// value without an item gives -1, an item outside the list 0.
int KX2can_quick_stop_item(int value);
int KX2can_quick_stop_value(int item);

// Factory of the page's tree node.
Vpage* KX2can_ctrl_var_make(const _Page_Node* node, int image);
