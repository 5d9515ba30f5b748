// Calls of the I/O pages into the main window.
#include "kx2/pages/Kx2iohooks.h"

_Kx2_Io_Hooks KX2page_io_hooks;
