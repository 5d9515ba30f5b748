#pragma once
// Modbus homing page (also on a Profinet or Profibus drive): the homing method, home
// shift, search and exit speeds, acceleration, and the current and time limits of the
// methods on a mechanical stop.
#include "core/Vpage.h"

// Factory of the page's tree nodes.
Vpage* KX2mdb_pos_hp_make(const _Page_Node* node, int image);
