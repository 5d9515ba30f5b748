#pragma once
// Modbus page of the position move started by the input x: its target position and
// its switch (bit 4 of the positioner input word 0600h), beside the actual position.
#include "core/Vpage.h"

// Factory of the page's tree node.
Vpage* KX2mdb_pos_tac_make(const _Page_Node* node, int image);
