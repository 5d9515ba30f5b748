#pragma once
// The system's printers for the print commands (Qx.cm.prw), looked up on first need:
// the look-up loads the system's print support, which neither the start of the program
// nor its main window needs.
#include "core/Globvar.h"

// The launcher: the print record starts afresh and the printers are looked up when a
// print command first asks (prw_printers()).
void prw_lookup_later();
// Qx.cm.prw, its printer count and index looked up first when that is still pending.
_Prw_Dat& prw_printers();
