// KX1 digital-input functions.
#include "model/Kx1iofunc.h"

namespace {
using F = KX1in_func;
// Maps a fieldbus type, a control type and an input number to a constant record with the input's
// names and its in-use flag. The records are shared: the sets below hold only pointers to them,
// and KX1input_function picks a set and returns a reference. As the records are static, a caller
// may keep that reference.
constexpr F F_POWER{{"Power On/Off", "Power On/Off", "Power On/Off"}, true};
constexpr F F_ENABLE{{"Abilita Riferimento", "Enable Reference", "Activer R\u00e9f\u00e9rence"}, true};
constexpr F F_CW{{"Fine Corsa CW", "Limit Switch CW", "Fin Course CW"}, true};
constexpr F F_CCW{{"Fine Corsa CCW", "Limit Switch CCW", "Fin Course CCW"}, true};
constexpr F F_REVERSE{{"Inverte Rif.", "Reverse Ref.", "Inverser R\u00e9f."}, true};
constexpr F F_RESET{{"Reset Allarmi", "Reset Alarm", "R\u00e9initialis. Alarmes"}, true};
constexpr F F_UNUSED{{"Non Usato", "Not Used", "Pas Utilis\u00e9"}, false};
constexpr F F_MEASURE{{"Misura posizione", "Measuring position", "Position de mesure"}, true};
constexpr F F_HOME{{"Fine Corsa Home", "Limit Switch Home", "Switch Pos.Init."}, true};

// I/O control sets by the I/O control type, Modbus sets by the Modbus control type, the
// CANopen set.
constexpr const F* io_sets[3][6] = {
    {&F_POWER, &F_ENABLE, &F_CW, &F_CCW, &F_REVERSE, &F_RESET},
    {&F_POWER, &F_ENABLE, &F_UNUSED, &F_UNUSED, &F_UNUSED, &F_RESET},
    {&F_POWER, &F_ENABLE, &F_CW, &F_CCW, &F_UNUSED, &F_RESET},
};
// Only control type 3 uses inputs 1 and 4; sets 0 and 2 are equal.
constexpr const F* mdb_sets[4][6] = {
    {&F_UNUSED, &F_UNUSED, &F_CW, &F_CCW, &F_UNUSED, &F_MEASURE},
    {&F_UNUSED, &F_UNUSED, &F_UNUSED, &F_UNUSED, &F_UNUSED, &F_MEASURE},
    {&F_UNUSED, &F_UNUSED, &F_CW, &F_CCW, &F_UNUSED, &F_MEASURE},
    {&F_UNUSED, &KX1in_pos_input1, &F_CW, &F_CCW, &F_HOME, &F_MEASURE},
};
// Points to records defined further down, which works because the header declares them and their
// addresses are constants.
constexpr const F* can_set[6] = {&KX1in_null_off, &KX1in_pos_input1, &F_CW, &F_CCW, &KX1in_home_switch, &F_MEASURE};
}  // namespace

// constinit makes the compiler reject a run-time initialiser, so other files can use these records
// during their own start-up.
constinit const KX1in_func KX1in_null_off{{"Nullo/Off", "Nullo/Off", "Null/Off"}, false};
constinit const KX1in_func KX1in_pos_input1{{"Posizione - Input 1", "Position - Input 1", "Position - Entr\u00e9e 1"},
                                            true};
constinit const KX1in_func KX1in_home_switch{{"Sensore Home", "Home Switch", "Home Switch"}, true};

const KX1in_func& KX1input_function(std::uint16_t bus_type, std::uint16_t control_type, unsigned input)
{
    // Checked before the switch because each set has exactly six entries.
    if (input >= 6)
        return F_UNUSED;
    switch (bus_type) {
    // Control type 1 with input 2 gives "Not Used" from the set, and control type 3 gives the same
    // record through the range check.
    case 0: return control_type < 3 ? *io_sets[control_type][input] : F_UNUSED;
    case 1: return control_type < 4 ? *mdb_sets[control_type][input] : F_UNUSED;
    case 2: return *can_set[input];
    default: return F_UNUSED;
    }
}
