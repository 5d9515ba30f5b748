/*
 * Gives the shared globals SetDat and Qx their single definition.
 */
#include "core/Globvar.h"

_Set_Dat SetDat{};
_Qx Qx;
