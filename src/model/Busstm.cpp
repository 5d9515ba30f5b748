// State numbers of the fieldbus drive profiles.
#include "model/Busstm.h"

namespace {
// Turns drive status words into small state numbers, and operating-mode codes into list positions
// and names. The CAN and the Modbus entry points of both families share one decoder each, so a
// change there reaches both; the two decoders further down test the bits themselves. No state is
// kept: a result depends only on the arguments and constant tables. Functions that take a list
// position or a language clamp it before indexing.
int ds402_state(std::uint16_t s)
{
    // The 4Fh tests come first: they also decide the states whose 6Fh test would match.
    switch (s & 0x4F) {
    case 0x00: return 1;
    case 0x40: return 2;
    default: break;
    }
    // Bit 5 counts here and bit 4 is ignored: 0x0237 & 0x6F is 0x27, which gives 5, while 0x07
    // with bit 5 clear gives 6.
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
    // Array order is the priority, so reordering changes results: 0x0007 gives 4 because bit 2 is
    // tested before bits 1 and 0.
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
    // Bits 4 and 5 both set or both clear give 3: 0x33 gives 3, 0x13 gives 5 and 0x23 gives 6.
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

int KX2prfbus_stm_state(std::uint16_t status, std::uint16_t control)
{
    const unsigned s = status & 0xFF, c = control & 0xFF;
    if (s & 0x40)
        return 1;
    const bool b0 = s & 1, b1 = s & 2, b2 = s & 4, b4 = s & 0x10, b5 = s & 0x20;
    const bool on = c & 0x01, enable = c & 0x08;
    if (b0 && !b1 && !b2)
        return 2;
    // A clear bit 5 outranks the control word: status 0x13 gives 5 whatever ON says, while 0x33
    // gives 8 without ON and 3 with it.
    if (b0 && b1 && !b2)
        return !b5 ? 5 : !on ? 8 : 3;
    if (b0 && b1 && b2) {
        if (!b5)
            return 5;
        if (!b4)
            return 0;
        // Withdrawn ON is tested before enable: status 0x37 gives 8 for control 0x08, 6 for 0x01
        // and 4 for 0x09.
        return !on ? 8 : !enable ? 6 : 4;
    }
    return 0;
}

namespace {
// One position indexes this array and both name tables, so their rows must stay in the same order.
constexpr std::int16_t prfbus_modes[KX2PRFBUS_MODES] = {1, 2, -1, -2, -3};
constexpr const char* prfbus_names[KX2PRFBUS_MODES][3] = {
    {"[ 1]Velocit\u00e0 digitale", "[ 1]Digital speed", "[ 1]Vitesse num\u00e9rique"},
    {"[ 2]Posizionatore", "[ 2]Positioner", "[ 2]Positionneur"},
    {"[-1]Velocit\u00e0 analogica", "[-1]Analog speed", "[-1]Vitesse analogique"},
    {"[-2]Coppia digitale", "[-2]Digital torque", "[-2]Couple num\u00e9rique"},
    {"[-3]Coppia analogica", "[-3]Analog torque", "[-3]Couple analogique"},
};
constexpr const char* prfbus_short_names[KX2PRFBUS_MODES][3] = {
    {"[ 1]Velocit\u00e0 dig.", "[ 1]Digital speed", "[ 1]Vitesse num."},
    {"[ 2]Posizionatore", "[ 2]Positioner", "[ 2]Positionneur"},
    {"[-1]Velocit\u00e0 an.", "[-1]Analog speed", "[-1]Vitesse an."},
    {"[-2]Coppia dig.", "[-2]Digital torque", "[-2]Couple num."},
    {"[-3]Coppia an.", "[-3]Analog torque", "[-3]Couple an."},
};
int prfbus_index(int index) { return index >= 0 && index < KX2PRFBUS_MODES ? index : 0; }
unsigned prfbus_language(unsigned language) { return language <= 2 ? language : 1u; }
}  // namespace

int KX2prfbus_mode_to_index(std::int16_t mode)
{
    for (int i = 0; i < KX2PRFBUS_MODES; ++i)
        if (prfbus_modes[i] == mode)
            return i;
    return 0;
}

std::int16_t KX2prfbus_index_to_mode(int index) { return prfbus_modes[prfbus_index(index)]; }

const char* KX2prfbus_mode_name(int index, unsigned language)
{
    return prfbus_names[prfbus_index(index)][prfbus_language(language)];
}

const char* KX2prfbus_mode_short_name(int index, unsigned language)
{
    return prfbus_short_names[prfbus_index(index)][prfbus_language(language)];
}
