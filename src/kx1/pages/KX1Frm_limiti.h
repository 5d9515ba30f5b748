#pragma once
// KX1 limits page: the current limit and the speed limit, polled.
#include "core/Pagenode.h"

// Rows: 0 current limit, 1 speed limit.
Vpage* KX1limiti_make(const _Page_Node* node, int image);
