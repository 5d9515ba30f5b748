#pragma once
// Modbus torque page ("Torque"): the torque reference, analog (full scale, offset and
// the input that carries it) or internal, each on its tab sheet. The reference type is
// bit 0 of 0800h, the input bit 2 of 0200h; the other bits belong to other pages.
#include "core/Vpage.h"

// Factory of the page's tree node.
Vpage* KX2mdb_torque_make(const _Page_Node* node, int image);
