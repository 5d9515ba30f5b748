#pragma once
// Modbus jog page: jog speed, acceleration and deceleration. The same page serves the
// jog nodes of the positioner, the gear box and the cam.
#include "core/Vpage.h"

// The image's fieldbus names the Modbus registers (no fieldbus, or Modbus).
bool KX2mdb_own_bus(int image);

// Factory of the page's tree nodes.
Vpage* KX2mdb_pos_jog_make(const _Page_Node* node, int image);
