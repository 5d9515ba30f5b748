// Profidrive names and bit tables of both buses.
#include "kx2/fieldbus/Kx2prfdrv.h"

#include <cstring>

#include "core/Messaggi.h"
#include "kx2/fieldbus/Kx2fbrows.h"
#include "kx2/pages/Kx2page.h"

namespace {
// Supplies the display names of drive states and of the control and status word bits for Profinet
// and Profibus. Short name lists are expanded into tables of 16 bits per word, where a bit without
// a name is marked unused and labelled device-specific. Each bus has one constant table object,
// built at its first use. The public functions turn a mode or list position into a table number
// and return a pointer to the first of the 16 entries. Profinet is selected by mode value and
// Profibus by list position, so the two numbers are not interchangeable.
struct Name {
    const char *it = nullptr, *en = nullptr, *fr = nullptr;
};
// For terms that are not translated: all three languages share one pointer, so the text must
// outlive the Name, as string literals do.
Name same(const char* t) { return {t, t, t}; }
const Name measuring = {"Misura posizione", "Measuring position", "Position de mesure"};
const Name device_specific = same("Device-specific");

// The Italian pointer alone decides whether a bit counts as used. A Name without it is treated as
// empty, even if the other two languages are filled in.
void put(_Bit_Name& b, const Name& n)
{
    const bool used = n.it != nullptr;
    const Name& t = used ? n : device_specific;
    KX2fb_bit_name(b, t.it, t.en, t.fr, used);
}

// Taking the arrays by reference makes the compiler insist on exactly 16 entries. Lists written
// shorter are filled up with null names, which put turns into unused bits.
void fill(_Bit_Name (&table)[16], const Name (&names)[16])
{
    for (int b = 0; b < 16; ++b)
        put(table[b], names[b]);
}

// The bits two tables name alike; the others device-specific.
void common(_Bit_Name (&out)[16], const _Bit_Name (&a)[16], const _Bit_Name (&b)[16])
{
    for (int i = 0; i < 16; ++i) {
        // Entries are compared byte for byte, and both must be used. Control bit 4 differs between
        // the two Profinet modes and bit 8 is named in mode 2 alone, so both become
        // device-specific.
        if (a[i].used && b[i].used && std::memcmp(&a[i], &b[i], sizeof a[i]) == 0)
            out[i] = a[i];
        else
            put(out[i], Name{});
    }
}

// Profinet: [0] mode 1 speed, [1] mode 2 positioning, [2] any other mode.
struct Profinet {
    // The first index is the number from profinet_table, the second the bit number.
    _Bit_Name cw[3][16], sw1[3][16], sw2[3][16];
    Profinet()
    {
        // A name's position is its bit number. The two empty entries hold bits 8 and 9 so that
        // Control By PLC lands on bit 10; bits 11 to 15 are left out and end up unused.
        const Name cw1[16] = {same("Switch On"),
                              same("No Coast Stop"),
                              same("Quick stop"),
                              same("Enable Operation"),
                              same("Enable Ramp Generator"),
                              same("Unfreeze Ramp Generator"),
                              same("Enable Setpoint"),
                              same("Fault Acknowledge"),
                              {},
                              {},
                              same("Control By PLC")};
        // Bits 0 to 3, 7 and 10 read as in mode 1; bits 4 to 6 take positioning meanings, and 8, 9
        // and 11 gain names.
        const Name cw2[16] = {same("Switch On"),
                              same("No Coast Stop"),
                              same("Quick stop"),
                              same("Enable Operation"),
                              same("Not Reject Traver. Task"),
                              same("No Intermediate Stop"),
                              same("Activate Traver. Task"),
                              same("Fault Acknowledge"),
                              same("Jog 1 ON"),
                              same("Jog 2 ON"),
                              same("Control By PLC"),
                              same("Start Homing Procedure")};
        const Name sw_1[16] = {
            same("Ready To Switch ON"),     same("Ready To Operate"),      same("Operation Enabled"),
            same("Fault Present"),          same("Coast Stop Not Activ."), same("Quick Stop Not Activ."),
            same("Switching On Inhibited"), same("Warning Present"),       same("Speed Tolerance_Range"),
            same("Control Requested"),      same("Speed Target_Reached"),  measuring};
        const Name sw_2[16] = {
            same("Ready To Switch ON"),     same("Ready To Operate"),      same("Operation Enabled"),
            same("Fault Present"),          same("Coast Stop Not Activ."), same("Quick Stop Not Activ."),
            same("Switching On Inhibited"), same("Warning Present"),       same("Pos Following error"),
            same("Control Requested"),      same("Pos Target_Reached"),    same("Home Position Set"),
            same("Traversing Task Ackn"),   same("Drive Stopped"),         same("Pos Input TacReached"),
            same("Pos Internal Limit")};
        const Name aux_1[16] = {};
        // Position measuring sits at bit 0 of the second status word here, but at bit 11 of the
        // first one in speed mode.
        const Name aux_2[16] = {measuring};
        fill(cw[0], cw1);
        fill(cw[1], cw2);
        fill(sw1[0], sw_1);
        fill(sw1[1], sw_2);
        fill(sw2[0], aux_1);
        fill(sw2[1], aux_2);
        // Must come after the fills, since it reads the finished tables of modes 1 and 2. For the
        // second status word no bit is named in both, so all 16 entries become device-specific.
        common(cw[2], cw[0], cw[1]);
        common(sw1[2], sw1[0], sw1[1]);
        common(sw2[2], sw2[0], sw2[1]);
    }
};

// Profibus: [0] speed (list positions 0 and 2), [1] positioner, [2] torque (3 and 4).
struct Profibus {
    // The first index is the number from profibus_table. All three sets have lists of their own,
    // so nothing is derived with common here.
    _Bit_Name cw[3][16], sw1[3][16], sw2[3][16];
    Profibus()
    {
        const Name cw_speed[16] = {same("On/Off 1"),
                                   same("On/Off 2"),
                                   same("On/Off 3"),
                                   same("Enable Operation"),
                                   same("Enable Ramp Generator"),
                                   same("Unfreeze Ramp Generator"),
                                   same("Enable Setpoint"),
                                   same("Fault Acknowledge"),
                                   {},
                                   {},
                                   same("Control By PLC")};
        const Name cw_pos[16] = {same("On/Off 1"),
                                 same("On/Off 2"),
                                 same("On/Off 3"),
                                 same("Enable Operation"),
                                 same("Not Reject Position"),
                                 same("Start Recover Pos"),
                                 same("New set-point"),
                                 same("Fault Acknowledge"),
                                 same("Jog 1 ON"),
                                 same("Jog 2 ON"),
                                 same("Control By PLC"),
                                 same("Start Homing Procedure"),
                                 same("Absolute / relative")};
        // Bits 4, 5, 8 and 9 are held open by empty entries; dropping one would shift the names
        // after it to wrong bits.
        const Name cw_torque[16] = {same("On/Off 1"),
                                    same("On/Off 2"),
                                    same("On/Off 3"),
                                    same("Enable Operation"),
                                    {},
                                    {},
                                    same("Enable Setpoint"),
                                    same("Fault Acknowledge"),
                                    {},
                                    {},
                                    same("Control By PLC")};
        // The positions differ from Profinet's speed word: target reached is bit 8 here and bit 10
        // there.
        const Name sw_speed[16] = {
            same("Ready To Switch ON"),     same("Ready To Operate"), same("Operation Enabled"),
            same("Fault Present"),          same("On Off 2"),         same("On Off 3"),
            same("Switching On Inhibited"), same("Warning Present"),  same("Speed Target_Reached"),
            same("Control Requested"),      same("Drive Stopped"),    measuring};
        const Name sw_pos[16] = {
            same("Ready To Switch ON"),     same("Ready To Operate"),   same("Operation Enabled"),
            same("Fault Present"),          same("On Off 2"),           same("On Off 3"),
            same("Switching On Inhibited"), same("Warning Present"),    same("Pos Following error"),
            same("Control Requested"),      same("Pos Target_Reached"), same("Home Position Set"),
            same("Pos Target Ackn"),        same("Drive Stopped"),      same("Pos Input TacReached"),
            same("Pos Internal Limit")};
        // As the speed word, except that bit 8 is empty because there is no speed target to
        // report.
        const Name sw_torque[16] = {same("Ready To Switch ON"),     same("Ready To Operate"), same("Operation Enabled"),
                                    same("Fault Present"),          same("On Off 2"),         same("On Off 3"),
                                    same("Switching On Inhibited"), same("Warning Present"),  {},
                                    same("Control Requested"),      same("Drive Stopped"),    measuring};
        const Name aux_none[16] = {};
        const Name aux_pos[16] = {measuring};
        // The order speed, positioner, torque must match the numbers that profibus_table returns.
        fill(cw[0], cw_speed);
        fill(cw[1], cw_pos);
        fill(cw[2], cw_torque);
        fill(sw1[0], sw_speed);
        fill(sw1[1], sw_pos);
        fill(sw1[2], sw_torque);
        fill(sw2[0], aux_none);
        fill(sw2[1], aux_pos);
        fill(sw2[2], aux_none);
    }
};

const Profinet& profinet()
{
    // Built at the first call and kept until the program ends, so pointers handed out from it stay
    // valid. The language makes this first initialisation thread-safe.
    static const Profinet t;
    return t;
}
const Profibus& profibus()
{
    static const Profibus t;
    return t;
}

// Mode 1 gives 0 and mode 2 gives 1; other values, zero and negatives included, give the set of
// shared bits.
int profinet_table(std::int16_t mode) { return mode == 1 ? 0 : mode == 2 ? 1 : 2; }
// List positions 0 and 2 speed, 1 positioner, 3 and 4 torque.
int profibus_table(int index)
{
    // Position 3 gives 2, the torque set. Positions outside 0 to 4 fall back to the speed set
    // instead of reading past the array.
    static constexpr int table[5] = {0, 1, 0, 2, 2};
    return index >= 0 && index < 5 ? table[index] : 0;
}

// Indexed by state number. The blank entry at 7 keeps the ramp-off text at 8.
Msg3 state_names[9] = {
    {"Start", "Start", "Start"},
    {"Switching On Inhibited", "Switching On Inhibited", "Not ready to switch on"},
    {"Ready For Switching On", "Ready For Switching On", "Ready For Switching On"},
    {"Switched On", "Switched On", "Switched On"},
    {"Operation", "Operation", "Operation"},
    {"Quick stop", "Quick stop", "Quick stop"},
    {"Ramp stop", "Ramp stop", "Ramp stop"},
    {"", "", ""},
    {"Rampa Off", "Ramp Off", "Rampe Off"},
};
}  // namespace

bool KX2fb_prf_bus(int image, std::uint16_t bus) { return KX2page_bus_type(image) == bus; }
bool KX2prfnet_bus(int image) { return KX2fb_prf_bus(image, KX2_BUS_PROFINET); }
bool KX2prfbus_bus(int image) { return KX2fb_prf_bus(image, KX2_BUS_PROFIBUS); }

// A number outside 0 to 8 gives an empty string, which looks the same on screen as state 7.
QString KX2prf_state_name(int state) { return state >= 0 && state < 9 ? msg3(state_names[state]) : QString(); }

// Unlike profinet_table, this answers -1 for a mode other than 1 or 2, so callers must check
// before using it as an array index.
int KX2prfnet_mode_to_index(std::int16_t mode) { return mode == 1 || mode == 2 ? mode - 1 : -1; }

// Points to 16 entries in bit order that belong to the static table; the caller must not free
// them.
const _Bit_Name* KX2prfnet_ctrl_bits(std::int16_t mode) { return profinet().cw[profinet_table(mode)]; }
const _Bit_Name* KX2prfnet_status1_bits(std::int16_t mode) { return profinet().sw1[profinet_table(mode)]; }
const _Bit_Name* KX2prfnet_status2_bits(std::int16_t mode) { return profinet().sw2[profinet_table(mode)]; }
// Takes a list position, not a mode: 1 selects the positioner here, whereas 1 passed to the
// Profinet functions selects speed.
const _Bit_Name* KX2prfbus_ctrl_bits(int index) { return profibus().cw[profibus_table(index)]; }
const _Bit_Name* KX2prfbus_status1_bits(int index) { return profibus().sw1[profibus_table(index)]; }
const _Bit_Name* KX2prfbus_status2_bits(int index) { return profibus().sw2[profibus_table(index)]; }
