#pragma once
// Modbus cam disengaging page: how the cam disengages in cyclic and in acyclic
// operation (at the end of the cam or at once, by a deceleration or by a positioning).
#include "core/Vpage.h"

// Factory of the page's tree node.
Vpage* KX2mdb_cam_sga_make(const _Page_Node* node, int image);
