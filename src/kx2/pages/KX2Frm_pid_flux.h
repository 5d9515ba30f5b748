#pragma once
// Flux regulator page: the gains of the flux loop and of the field weakening.
#include "controls/Descpage.h"

Vpage* KX2pid_flux_make(const _Page_Node* node, int image);
