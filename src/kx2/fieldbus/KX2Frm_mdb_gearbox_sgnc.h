#pragma once
// Modbus gear box Disengaging page: how the axis uncouples from the master, and the
// position type (bit 0 of the position type word 0700h, shown whole in hexadecimal).
// Its DS402 twin has the same fields with the DS402 ranges and no word panel.
#include "core/Vpage.h"

// Factory of the page's tree node.
Vpage* KX2mdb_gearbox_sgnc_make(const _Page_Node* node, int image);
