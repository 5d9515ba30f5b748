// State numbers of the fieldbus drive profiles.
#include "model/Busstm.h"

namespace {
int ds402_state(std::uint16_t s)
{
    // The 4Fh tests come first: they also decide the states whose 6Fh test would match.
    switch (s & 0x4F) {
    case 0x00: return 1;
    case 0x40: return 2;
    default: break;
    }
    switch (s & 0x6F) {
    case 0x21: return 3;
    case 0x23: return 4;
    case 0x27: return 5;
    case 0x07: return 6;
    default: break;
    }
    switch (s & 0x4F) {
    case 0x0F: return 7;
    case 0x08: return 8;
    default: return 0;
    }
}

int modbus_state(std::uint16_t s)
{
    static constexpr struct {
        std::uint16_t bit;
        int state;
    } order[] = {{0x0010, 7}, {0x4000, 6}, {0x0004, 4}, {0x0008, 5}, {0x0002, 3}, {0x0001, 2}};
    for (const auto& o : order)
        if (s & o.bit)
            return o.state;
    return 1;
}
}  // namespace

int KX2can_stm_state(std::uint16_t status) { return ds402_state(status); }
int KX1can_stm_state(std::uint16_t status) { return ds402_state(status); }
int KX2mdb_stm_state(std::uint16_t status) { return modbus_state(status); }
int KX1mdb_stm_state(std::uint16_t status) { return modbus_state(status); }

int KX2prfdrv_stm_state(std::uint16_t status)
{
    const unsigned s = status & 0xFF;
    if (s & 0x40)
        return 1;
    const bool b0 = s & 1, b1 = s & 2, b2 = s & 4, b4 = s & 0x10, b5 = s & 0x20;
    if (b0 && !b1 && !b2)
        return 2;
    if (b0 && b1 && !b2) {
        if (b4 && !b5)
            return 5;
        if (!b4 && b5)
            return 6;
        return 3;
    }
    if (b0 && b1 && b2)
        return 4;
    return 0;
}
