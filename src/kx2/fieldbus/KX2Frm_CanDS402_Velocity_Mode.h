#pragma once
// DS402 velocity mode page (CANopen and EtherCAT): target velocity and the acceleration
// and deceleration steps on one sheet, the velocity limits and the dimension factor on
// another, with the velocity demand and the control effort shown live below them.
#include "core/Vpage.h"

// Factory of the page's tree node.
Vpage* KX2can_vel_mode_make(const _Page_Node* node, int image);
