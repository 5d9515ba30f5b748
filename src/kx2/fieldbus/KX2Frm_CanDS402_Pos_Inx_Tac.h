#pragma once
// CANopen (and EtherCAT) DS402 page of the position move started by the input x: the
// target position, its enable switch and the live measured position and error.
#include "core/Vpage.h"

// Factory of the page's tree node.
Vpage* KX2can_pos_inx_make(const _Page_Node* node, int image);
