#pragma once
// CANopen (and EtherCAT) DS402 position setting page: following-error window and
// time-out, software position limits, home offset and the switches of the position
// limits and the position-torque limit.
#include "core/Vpage.h"

// Factory of the page's tree node.
Vpage* KX2can_pos_ctrl_make(const _Page_Node* node, int image);
