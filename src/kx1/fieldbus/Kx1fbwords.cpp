// Bit names of the Modbus control, status and aux status words by control type, and of
// the DS402 controlword and statusword by mode index.
#include <iterator>

#include "controls/Utxgraph.h"
#include "kx1/fieldbus/KX1fieldbus.h"
#include "model/Kx1busx.h"

namespace {
// Row mask for a bit whose name doesn't depend on the control type or mode index.
constexpr std::uint16_t ALL = UTX_ALL_TYPES;
// Mask of one control type or mode index, to be combined with `|`: T(0) | T(3) is 0x0001 | 0x0008
// = 0x0009. The result is 16 bits wide, so `a` must stay within 0 to 15.
constexpr std::uint16_t T(int a) { return std::uint16_t(1u << a); }

// Fallback names have three entries, one per language, even where the text is the same, because
// the callbacks return them as a language triple.
const char* const manufac[3] = {"Manufac. specific", "Manufac. specific", "Manufac. specific"};
const char* const reserved[3] = {"Riservato", "Reserved", "R\u00e9serv\u00e9e"};
// Untranslated variant, which only the DS402 status word uses; the other words take the translated
// `reserved`.
const char* const reserved_en[3] = {"Reserved", "Reserved", "Reserved"};

// ---- Modbus, by control type 0 to 3 ----

constexpr Utx_bit_row mdb_control[] = {
    {0, ALL, {"Potenza On", "Switch On", "Switch On"}},
    {1, ALL, {"Modo Operativo On", "Enable Operation", "Enable Operation"}},
    {2, ALL, {"Fault reset", "Fault reset", "Fault reset"}},
    {3, ALL, {"Halt", "Halt", "Halt"}},
    {4, T(2), {"Abilita asse", "Enable axis", "Activer l'axe"}},
    {5, T(2), {"Azzera encoder", "Reset encoder", "R\u00e9initial. encoder"}},
    {6, T(2), {"Azzera Posizione", "Reset position", "R\u00e9initial. position"}},
    {7, T(2), {"Sfasa", "Shift", "D\u00e9phasage"}},
    {4, T(3), {"Start Quota", "Start Position", "Start Position"}},
    {5, T(3), {"Jog - Velocit\u00e0 -", "Jog - Speed -", "Jog - Vitesse -"}},
    {6, T(3), {"Jog - Velocit\u00e0 +", "Jog - Speed +", "Jog - Vitesse +"}},
    {7, T(3), {"Ricerca Origine", "Home Position", "Position Initiale"}},
    {8, T(3), {"Quota abs / rel", "Position abs / rel", "Position abs / rel"}},
};

// A bit may have several rows as long as their masks don't overlap: bit 6 is named by one row for
// type 2 and by another for type 3. Type 3 names all 16 bits; type 0 leaves 5 to 8 and 12 to the
// fallback, and type 1 also 15.
constexpr Utx_bit_row mdb_status[] = {
    {0, ALL, {"Potenza On", "Switched on", "Switched on"}},
    {1, ALL, {"Operation enable", "Operation enable", "Operation enable"}},
    {2, ALL, {"Rampa stop", "Ramp stop", "Rampe stop"}},
    {3, ALL, {"Rampa Halt", "Ramp Halt", "Rampe Halt"}},
    {4, ALL, {"Fault", "Fault", "Fault"}},
    {5, T(3), {"Obiettivo raggiunto", "Target reached", "Objectif atteint"}},
    {6, T(2), {"Asse Elet. abilitato", "Gear box enabled", "Bo\u00eete de vites. permis"}},
    {6, T(3), {"Set-point acknow.", "Set-point acknow.", "Set-point acknow."}},
    {7, T(3), {"Home Eseguita", "Homing executed", "homing ex\u00e9cut\u00e9e"}},
    {8, T(3), {"Errore Posizione", "Position Error", "Position Error"}},
    {9, ALL, {"Remote", "Remote", "Remote"}},
    {10, ALL, {"Limite coppia", "Torque limit", "Limite de couple"}},
    {11, ALL, {"Velocit\u00e0 zero", "Zero Speed", "Vitesse Z\u00e9ro"}},
    {12, T(3), {"Limite posizione", "Position Limit", "Limite de position"}},
    {13, ALL, {"Warning", "Warning", "Warning"}},
    {14, ALL, {"Fault reaction", "Fault reaction", "R\u00e9action d\u00e9faut"}},
    {15, T(0) | T(3), {"Velocit\u00e0 raggiunta", "Speed reached", "Vitesse atteinte"}},
};

// Type 3 has names for bits 0 to 4, the other types only for bit 4; the remaining bits get their
// text from `unused_aux`.
constexpr Utx_bit_row mdb_aux[] = {
    {0, T(3), {"Posizionatore", "Position", "Positionneur"}},
    {1, T(3), {"Ricerca Home", "Home Position", "Posit. Initiale"}},
    {2, T(3), {"Modo Jog", "Jog Mode", "Mode Jog"}},
    {3, T(3), {"Pos-Input1 raggiunto", "Pos-Input1 reached", "Pos-Input1 atteint"}},
    {4, ALL, {"Misura posizione", "Measuring position", "Position de mesure"}},
};

// The fallback callbacks share one signature, bit first and then type or mode index, so this one
// takes both and ignores them.
const char* const* unused_manufac(unsigned, unsigned) { return manufac; }
const char* const* unused_reserved(unsigned, unsigned) { return reserved; }
// The fallback depends on the type alone: bit 5 reads as reserved for type 3 and as manufacturer
// specific for types 0 to 2.
const char* const* unused_aux(unsigned, unsigned type) { return type == 3 ? reserved : manufac; }

// ---- DS402, by mode index 0 to 6 (modes 1, 2, 3, 4, 6, 7, -1) ----

constexpr Utx_bit_row can_control[] = {
    {0, ALL, {"Switch On", "Switch On", "Switch On"}},
    {1, ALL, {"Enable Voltage", "Enable Voltage", "Enable Voltage"}},
    {2, ALL, {"Quick stop", "Quick stop", "Quick stop"}},
    {3, ALL, {"Enable Operation", "Enable Operation", "Enable Operation"}},
    {4, T(0), {"Nuovo set-point", "New set-point", "Nouvelle consigne"}},
    {5, T(0), {"Modifica immediata set", "Change set immediately", "Modifier aussit\u00f4t mis en"}},
    {6, T(0), {"Assoluto / relativo", "Absolute / relative", "Absolu / relatif"}},
    {4, T(1), {"Abilita funzione rampe", "Enable ramp function", "Activez la fonct. rampe"}},
    {5, T(1), {"Sbocca funzione rampe", "Ramp function unlock", "Unlock la fonct. rampe"}},
    {6, T(1), {"Abilita rif. rampe", "Enable reference ramp", "Activer rampe r\u00e9f\u00e9rence"}},
    {4, T(4), {"Homing start", "Homing start", "Homing start"}},
    {4, T(5), {"Enable ip mode", "Enable ip mode", "Enable ip mode"}},
    {4, T(6), {"Abilita asse", "Enable axis", "Activer l'axe"}},
    {5, T(6), {"Azzera encoder", "Reset encoder", "R\u00e9initial. encoder"}},
    {6, T(6), {"Azzera Posizione", "Reset position", "R\u00e9initial. position"}},
    {7, ALL, {"Fault reset", "Fault reset", "Fault reset"}},
    {8, ALL, {"Halt", "Halt", "Halt"}},
    {9, T(6), {"Sfasa", "Shift", "D\u00e9phasage"}},
};

// Braced triple with one text for the three languages, for names that aren't translated. It is a
// macro because it has to expand to an initializer inside the table rows, and it is undefined
// after the table.
#define S1(N)                                                                                                          \
    {                                                                                                                  \
        N, N, N                                                                                                        \
    }
// The masks hold mode indexes, not mode numbers: T(4) is mode 6 and T(6) is mode -1. Bits 8, 10
// and 12 to 14 change with the mode; bit 12, for example, has five rows with separate masks and
// none for indexes 1 and 3.
constexpr Utx_bit_row can_status[] = {
    {0, ALL, S1("Ready to switch on")},
    {1, ALL, S1("Switched on")},
    {2, ALL, S1("Operation enable")},
    {3, ALL, S1("Fault")},
    {4, ALL, S1("Voltage enabled")},
    {5, ALL, S1("Quick stop")},
    {6, ALL, S1("Switch on disabled")},
    {7, ALL, S1("Warning")},
    {8, T(0), {"Velocit\u00e0 zero", "Zero Speed", "Vitesse Z\u00e9ro"}},
    {9, ALL, S1("Remote")},
    {10, T(0) | T(2) | T(3) | T(4) | T(5), {"Obiettivo raggiunto", "Target reached", "Objectif atteint"}},
    {10, T(6), S1("Halt State")},
    {11, ALL, S1("Inter. limit active")},
    {12, T(0), S1("Set-point acknow.")},
    {12, T(2), {"Velocit\u00e0 zero", "Zero Speed", "Vitesse Z\u00e9ro"}},
    {12, T(4), {"Homing raggiunta", "Homing attained", "Homing atteint"}},
    {12, T(5), S1("Ip mode active")},
    {12, T(6), S1("Gear box enabled")},
    {13, T(0) | T(6), S1("Following error")},
    {13, T(4), {"Errore homing", "Homing error", "Erreur homing"}},
    {14, T(0), {"Pos-Input1 raggiunto", "Pos-Input1 reached", "Pos-Input1 atteint"}},
    {15, ALL, {"Misura posizione", "Measuring position", "Position de mesure"}},
};
#undef S1

// With index 2, bits 4 to 6, 9 and 10 have no row and read as reserved, while bits 11 to 15 are
// manufacturer specific in each mode.
const char* const* unused_can_control(unsigned bit, unsigned) { return bit >= 11 ? manufac : reserved; }
const char* const* unused_can_status(unsigned bit, unsigned index)
{
    // Bits 10 and 12 are reserved where unused; bit 13 reserved except for index 2.
    if (bit == 10 || bit == 12 || (bit == 13 && index != 2))
        return reserved_en;
    // Reached by bits 8 and 14 for the indexes other than 0, and by bit 13 for index 2.
    return manufac;
}
}  // namespace

// `word` is 0 for control, 1 for status and any other value for aux. `out` must have room for 16
// names, one per bit.
void KX1mdb_word_names(int word, std::uint16_t type, _Bit_Name out[16])
{
    // The raw type is limited before it selects rows, because the table masks and `unused_aux`
    // know only types 0 to 3.
    const unsigned t = KX1mdb_limit_ctrl_type(type);
    switch (word) {
    // Each word brings its own fallback, as the same unused bit reads differently: bit 12 of type
    // 0 is manufacturer specific in the control word and reserved in the status word.
    case 0: utxgraph_bit_names(mdb_control, std::size(mdb_control), t, unused_manufac, out); break;
    case 1: utxgraph_bit_names(mdb_status, std::size(mdb_status), t, unused_reserved, out); break;
    default: utxgraph_bit_names(mdb_aux, std::size(mdb_aux), t, unused_aux, out); break;
    }
}

// Takes the index of the mode, not the mode number: mode 6 has to be passed as 4, since a 6 here
// would select the names of mode -1.
void KX1can_word_names(int word, int mode_index, _Bit_Name out[16])
{
    // An index outside 0 to 6 falls back to 0, so an unknown mode shows the names of mode 1.
    const unsigned i = mode_index >= 0 && mode_index <= 6 ? unsigned(mode_index) : 0u;
    // There is no aux word here: any `word` other than 0 gives the statusword names.
    if (word == 0)
        utxgraph_bit_names(can_control, std::size(can_control), i, unused_can_control, out);
    else
        utxgraph_bit_names(can_status, std::size(can_status), i, unused_can_status, out);
}
