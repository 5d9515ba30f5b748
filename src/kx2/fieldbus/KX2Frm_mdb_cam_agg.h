#pragma once
// Modbus cam engaging page: how the cam engages (immediately, at a master phase or
// through a ramp) and the data of each way.
#include "core/Vpage.h"

// Factory of the page's tree node.
Vpage* KX2mdb_cam_agg_make(const _Page_Node* node, int image);
