// EtherCAT texts and decoding shared by the EtherCAT pages.
#include "kx2/fieldbus/Kx2ecatctrl.h"

QString KX2ecat_sync_mode_text(unsigned mode)
{
    static const char* const modes[3] = {"[0] Free Run", "[1] SM2 event", "[2] DC Sync0"};
    return QString::fromLatin1(mode < 3 ? modes[mode] : "-----");
}
