#pragma once
// EtherCAT texts and decoding shared by the EtherCAT pages.
#include <QString>

// Text of a sync mode (CoE 1C32h/1C33h sub 1, object 2057h): "[0] Free Run",
// "[1] SM2 event", "[2] DC Sync0"; a value outside the table shows "-----".
QString KX2ecat_sync_mode_text(unsigned mode);
