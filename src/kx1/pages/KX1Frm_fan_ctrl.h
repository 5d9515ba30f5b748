#pragma once
// KX1 radiator fan page: the temperature that switches the fan on and its hysteresis
// (second drive line, service access only).
#include "core/Pagenode.h"

// Rows: 0 switch-on temperature, 1 hysteresis.
Vpage* KX1fan_ctrl_make(const _Page_Node* node, int image);
