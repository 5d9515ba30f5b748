#pragma once
// Fan control page (reserved): the heat-sink temperature that switches the fan on and
// its hysteresis.
#include "controls/Descpage.h"

Vpage* KX2fan_ctrl_make(const _Page_Node* node, int image);
