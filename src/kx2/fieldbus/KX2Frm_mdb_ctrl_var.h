#pragma once
// Modbus Control Setting page: the decelerations, option codes and speed-window
// settings that decide how the drive stops. Also in the tree of a drive without
// fieldbus, where it shows only the Halt and Fault reaction groups.
#include "core/Vpage.h"

// Factory of the page's tree node.
Vpage* KX2mdb_ctrl_var_make(const _Page_Node* node, int image);
