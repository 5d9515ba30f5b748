#pragma once
// Modbus position parameters page: motion profile, rounding by jerk or by time, home
// offset, software position limits, the position-torque limit switch and how the
// positioner restarts and ends a position. Bits 1-3 of the positioner input word
// (0600h) are this page's; the other bits belong to other pages and stay as they are.
#include "core/Vpage.h"

// Factory of the page's tree node.
Vpage* KX2mdb_pos_par_make(const _Page_Node* node, int image);
