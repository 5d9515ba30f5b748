#pragma once
// Factor tool: the user's description of the mechanics and units, per image index.
#include "core/Setdat.h"

// Fills bytes 0..58 of the record with the defaults; the reserved bytes stay as they are.
void factor_tool_init_settings(_Fct_Set& s);
