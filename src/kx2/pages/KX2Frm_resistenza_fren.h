#pragma once
// Braking resistor page: resistance, nominal power and overload time.
#include "controls/Descpage.h"

Vpage* KX2res_fren_make(const _Page_Node* node, int image);
