#pragma once
// KX1 digital input filter page: the filter time of inputs I.0 to I.5, polled.
#include "core/Pagenode.h"

// Rows 0..5: the filter time of input I.0 .. I.5.
Vpage* KX1input_flt_make(const _Page_Node* node, int image);
