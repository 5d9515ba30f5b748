#pragma once
// Modbus cam sync and phase-shift page: the phase shift sent on demand with its speed
// and ramp, the synchronism and the slave-module correction with their measured values,
// and the actual position.
#include "core/Vpage.h"

// Factory of the page's tree node.
Vpage* KX2mdb_cam_set_make(const _Page_Node* node, int image);
