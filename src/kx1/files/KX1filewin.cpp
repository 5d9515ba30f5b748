// What the KX1 file windows share.
#include "kx1/files/KX1filewin.h"

#include "core/Globvar.h"

bool KX1file_drive_ready()
{
    constexpr std::uint8_t want = KX1_LINK_IDENTIFIED | KX1_LINK_COMPATIBLE;
    return (kx1::L().flags.load() & want) == want;
}
