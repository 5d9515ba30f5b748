#pragma once
// Current regulator page: the three current-loop gains.
#include "controls/Descpage.h"

Vpage* KX2pid_cor_make(const _Page_Node* node, int image);
