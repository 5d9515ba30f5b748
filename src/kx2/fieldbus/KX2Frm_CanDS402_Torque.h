#pragma once
// DS402 torque mode page (CANopen and EtherCAT): target torque (raw, unscaled), torque
// slope, torque profile type and the live actual torque.
#include "core/Vpage.h"

// Profile type value <-> item: 0 is item 1 ("linear ramp"), any other value item 0
// ("immediate"); item 0 stores -1, item 1 stores 0.
int KX2can_torque_profile_item(int value);
int KX2can_torque_profile_value(int item);

// Factory of the page's tree node.
Vpage* KX2can_torque_make(const _Page_Node* node, int image);
