#pragma once
// DS402 profile velocity page (CANopen and EtherCAT): target velocity, profile
// acceleration and deceleration, the velocity window and threshold signals, the
// velocity-error monitor (enable bit 0 of word 204Ch, window and time) and three live
// velocities. Only the rows of the visible tab sheet are polled.
#include "core/Vpage.h"

// Factory of the page's tree node.
Vpage* KX2can_profile_vel_make(const _Page_Node* node, int image);
