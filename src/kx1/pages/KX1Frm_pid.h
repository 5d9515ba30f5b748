#pragma once
// The KX1 current, speed and position regulator pages: the gains of each loop.
#include "core/Vpage.h"

Vpage* KX1pid_cor_make(const _Page_Node* node, int image);
Vpage* KX1pid_vel_make(const _Page_Node* node, int image);
Vpage* KX1pid_pos_make(const _Page_Node* node, int image);
