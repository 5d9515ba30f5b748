#pragma once
// CANopen (and EtherCAT) DS402 interpolation page: read-only view of the interpolated
// position objects with the measured position and the position error.
#include "core/Vpage.h"

// Factory of the page's tree node.
Vpage* KX2can_interp_make(const _Page_Node* node, int image);
