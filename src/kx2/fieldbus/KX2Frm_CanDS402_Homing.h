#pragma once
// CANopen (and EtherCAT) DS402 homing page: the homing method, home shift, search
// speeds, acceleration, the current and time limits of the methods on a mechanical
// stop, and the live measured position.
#include <QString>

#include "core/Vpage.h"

// Method list texts of the current language (36 items, in the order of KX2homing_methods).
QString KX2homing_method_text(int item);
// The same texts as item table of a combo row: 36 items x 3 languages.
const char* const* KX2homing_method_items();

// Factory of the page's tree node.
Vpage* KX2can_homing_make(const _Page_Node* node, int image);
