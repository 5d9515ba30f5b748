#pragma once
// KX1 braking-resistor page (second drive line): resistance, nominal power and
// overload time of the braking resistor, polled.
#include "core/Pagenode.h"

// Rows: 0 resistance, 1 nominal power, 2 overload time.
Vpage* KX1resistenza_fren_make(const _Page_Node* node, int image);
