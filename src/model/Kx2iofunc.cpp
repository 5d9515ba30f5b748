// KX2 digital inputs and outputs: function tables, line constants, control mode.
#include "model/Kx2iofunc.h"

#include <mutex>

#include "core/Bytes.h"
#include "core/Globvar.h"
#include "core/Setdat.h"
#include "model/Kx2busx.h"
#include "model/Kx2init.h"

namespace {
// The blue part sits in the high byte and the red part in the low one: ORANGE 0x4080FF is red FF,
// green 80, blue 40.
constexpr std::uint32_t GREY = 0x808080, LIME = 0x00FF00, ORANGE = 0x4080FF, YELLOW = 0x00FFFF, RED = 0x0000FF;
// Bits 0 to 9 set, one for each number KX2get_ctrl_mode can return, so a function with this mask
// acts in all control modes.
constexpr std::uint16_t ALL = 0x03FF;

// Copies a text into a fixed field, cut to leave the terminating zero.
template <std::size_t N>
constexpr void put(char (&dst)[N], const char* src)
{
    // No terminator is written here: the destination must already be zeroed, as r{} does in in()
    // and bit(). A longer text is cut without notice; a 30-byte name keeps 29 bytes.
    for (std::size_t k = 0; k + 1 < N && src[k]; ++k)
        dst[k] = src[k];
}

// Builds one input-function record. The texts come in the order Italian, English, French, which
// must match the language index that func_text applies to name[].
constexpr _In_Func in(std::uint16_t mask, const char* i, const char* e, const char* f, const char* si, const char* se,
                      const char* sf, std::uint32_t width, std::uint32_t colour)
{
    _In_Func r{};
    r.mask = mask;
    put(r.name[0], i);
    put(r.name[1], e);
    put(r.name[2], f);
    put(r.short_name[0], si);
    put(r.short_name[1], se);
    put(r.short_name[2], sf);
    r.width = width;
    r.colour = colour;
    r.colour_off = GREY;
    r.glyph = nullptr;
    r.glyph_size = 0;
    return r;
}
}  // namespace

// Fills the table places behind the codes in use. These lie at or past the table's count, so
// func_text rejects them before it looks at the mask.
#define NULLOFF_IO in(0x01FF, "Null-Off", "Null-Off", "Null-Off", "---", "---", "---", 60, GREY)

// The position of a record is the function code stored in the image, so records must not be moved
// or removed; func_text also tests codes 14 and 17 by number. In the mask, 0x01FC means modes 2 to
// 8, 0x03FD all modes but 1, and 0x0100 mode 8 alone.
const _In_Func KX2input_funcs[33] = {
    in(ALL, "Null-Off", "Null-Off", "Null-Off", "---", "---", "---", 60, GREY),
    in(ALL, "Power on", "Power on", "Power on", "Power", "Power", "Power", 90, ORANGE),
    in(ALL, "Power on / Reset", "Power on / Reset", "Power on / Reset", "Power/Res", "Power/Res", "Power/Res", 115,
       ORANGE),
    in(0x037F, "Abilita Rif.", "Enable Ref.", "Activer R\u00e9f.", "Abilta Rif.", "Enable Ref.", "Activer R\u00e9f.",
       105, YELLOW),
    in(ALL, "Reset Allarmi", "Reset Alarm", "R\u00e9initialis. Alarmes", "Reset", "Reset", "Reset", 80, LIME),
    in(0x03FD, "Fine Corsa CW", "Limit Switch CW", "Fin Course CW", "CW", "CW", "CW", 75, LIME),
    in(0x03FD, "Fine Corsa CCW", "Limit Switch CCW", "Fin Course CCW", "CCW", "CCW", "CCW", 75, LIME),
    in(0x03FD, "Sensore Home", "Home Switch", "Home Switch", "Home", "Home", "Home", 85, LIME),
    in(ALL, "Limite Corrente 1", "Current Limit 1", "Limite Courant 1", "Limit-Cor 1", "Limit-Cur 1", "Limit-Cur 1",
       105, LIME),
    in(ALL, "Limite Corrente 2", "Current Limit 2", "Limite Courant 2", "Limit-Cor 2", "Limit-Cur 1", "Limit-Cur 1",
       105, LIME),
    in(0x0001, "Inverte Velocit\u00e0", "Reverse Speed", "Inverser vitesse", "Inv.-Vel.", "Rev.-Vel.", "Inv.-Vites.",
       105, LIME),
    in(0x01FC, "Ricerca Home", "Home Position", "Posit. Initiale", "Ricer. Home", "Home Pos.", "Pos. Init.", 115, LIME),
    in(0x01FC, "Jog+", "Jog+", "Jog+", "Jog+", "Jog+", "Jog+", 80, LIME),
    in(0x01FC, "Jog-", "Jog-", "Jog-", "Jog-", "Jog-", "Jog-", 80, LIME),
    in(0x02A0, "Selez./Start", "Selec./Start", "S\u00e9lec./Start", "Sel/St", "Sel/St", "S\u00e9l/St", 100, LIME),
    in(0x0040, "Reset Index", "Reset Index", "Reset Index", "Res-Index", "Res-Index", "Res-Index", 105, LIME),
    in(0x00F8, "Posiz. su Input x", "Position on Input x", "Position sur Entr\u00e9e x", "Pos-Input", "Pos-Input",
       "Pos-Entr\u00e9e", 105, LIME),
    in(0x0100, "Selezione Cam", "Selection Cam", "S\u00e9lection Cam", "Selez.", "Select.", "S\u00e9lect.", 105, LIME),
    in(0x0100, "Input Sync Camma", "Input Sync Cam", "Input Sync Cam", "Cam-Sync", "Cam-Sync", "Cam-Sync", 105, LIME),
    in(0x0100, "Input Sync Slave", "Input Sync Slave", "Input Sync Slave", "Slave-Sync", "Slave-Sync", "Slave-Sync",
       105, LIME),
    in(0x0004, "Sfasamento Pos.", "Pos. Phase Shift", "Pos. D\u00e9phasage", "Sfasa Pos.", "Phase Shift",
       "D\u00e9phasage", 105, LIME),
    in(0x0104, "Sfasamento Vel+", "Velocity Shift+", "D\u00e9calage Vitesse+", "Sfasa Vel+", "Vel Shift+",
       "D\u00e9cal. Vel+", 105, LIME),
    in(0x0104, "Sfasamento Vel-", "Velocity Shift-", "D\u00e9calage Vitesse-", "Sfasa Vel-", "Vel Shift-",
       "D\u00e9cal. Vel-", 105, LIME),
    in(ALL, "Halt", "Halt", "Halt", "Halt", "Halt", "Halt", 70, LIME),
    NULLOFF_IO,
    NULLOFF_IO,
    NULLOFF_IO,
    NULLOFF_IO,
    NULLOFF_IO,
    NULLOFF_IO,
    NULLOFF_IO,
    NULLOFF_IO,
    NULLOFF_IO,
};

// Codes of the Modbus list, again given by position but numbered differently from KX2input_funcs:
// code 4 is "Reset Alarm" there and "Power/Operat." here. A function word therefore has to be
// looked up in the table of its own list. Reference and cam selection have one code per bit here
// (15 to 20 and 24 to 26).
const _In_Func KX2mdb_input_funcs[43] = {
    in(ALL, "Null-Off", "Null-Off", "Null-Off", "---", "---", "---", 60, GREY),
    in(ALL, "Potenza On/Off", "Switch On", "Switch On", "Power", "Power", "Power", 90, ORANGE),
    in(ALL, "Modo Operativo On/Off", "Enable Operation", "Enable Operation", "Operat.", "Operat.", "Operat.", 90,
       ORANGE),
    in(ALL, "Fault reset", "Fault reset", "Fault reset", "Reset", "Reset", "Reset", 80, LIME),
    in(ALL, "Power/Operat.", "Power/Operat.", "Power/Operat.", "Pw/Op", "Pw/Op", "Pw/Op", 90, ORANGE),
    in(ALL, "Power/Operat./Reset", "Power/Operat./Reset", "Power/Operat./Reset", "Pw/Op/Rs", "Pw/Op/Rs", "Pw/Op/Rs",
       105, ORANGE),
    in(ALL, "Halt", "Halt", "Halt", "Halt", "Halt", "Halt", 70, LIME),
    in(0x03FD, "Fine Corsa CW", "Limit Switch CW", "Fin Course CW", "CW", "CW", "CW", 75, LIME),
    in(0x03FD, "Fine Corsa CCW", "Limit Switch CCW", "Fin Course CCW", "CCW", "CCW", "CCW", 75, LIME),
    in(0x03FD, "Sensore Home", "Home Switch", "Home Switch", "Home", "Home", "Home", 85, LIME),
    in(0x0078, "Start Quota", "Start Position", "Start Position", "St.Q.", "St.Q.", "St.Q.", 80, LIME),
    in(0x0008, "Posizione Ass./Rel.", "Position Abs./Rel.", "Position Abs./R\u00e9l.", "A/R", "A/R", "A/R", 70, LIME),
    in(0x01FC, "Ricerca Home", "Home Position", "Posit. Initiale", "HP", "HP", "HP", 70, LIME),
    in(0x01FC, "Jog+", "Jog+", "Jog+", "Jog+", "Jog+", "Jog+", 80, LIME),
    in(0x01FC, "Jog-", "Jog-", "Jog-", "Jog-", "Jog-", "Jog-", 80, LIME),
    in(0x0220, "Rif Selez-In. 0", "Rif Select-In. 0", "Rif S\u00e9lect-In. 0", "B0", "B0", "B0", 60, LIME),
    in(0x0220, "Rif Selez-In. 1", "Rif Select-In. 1", "Rif S\u00e9lect-In. 1", "B1", "B1", "B1", 60, LIME),
    in(0x0220, "Rif Selez-In. 2", "Rif Select-In. 2", "Rif S\u00e9lect-In. 2", "B2", "B2", "B2", 60, LIME),
    in(0x0220, "Rif Selez-In. 3", "Rif Select-In. 3", "Rif S\u00e9lect-In. 3", "B3", "B3", "B3", 60, LIME),
    in(0x0220, "Rif Selez-In. 4", "Rif Select-In. 4", "Rif S\u00e9lect-In. 4", "B4", "B4", "B4", 60, LIME),
    in(0x0220, "Rif Selez-In. 5", "Rif Select-In. 5", "Rif S\u00e9lect-In. 5", "B5", "B5", "B5", 60, LIME),
    in(0x0040, "Reset Index", "Reset Index", "Reset Index", "Res-Index", "Res-Index", "Res-Index", 105, LIME),
    in(0x00F8, "Posiz. su Input x", "Position on Input x", "Position sur Entr\u00e9e x", "Pos-Input", "Pos-Input",
       "Pos-Entr\u00e9e", 105, LIME),
    in(ALL, "Misura Pos. In x", "Meas. Position In x", "Pos. de Mesure In x", "Mis-Pos", "Meas-Pos", "Mes-Pos", 105,
       LIME),
    in(0x0100, "Cam Selez-In. 0", "Cam Select-In. 0", "Cam S\u00e9lect-In. 0", "C0", "C0", "C0", 60, LIME),
    in(0x0100, "Cam Selez-In. 1", "Cam Select-In. 1", "Cam S\u00e9lect-In. 1", "C1", "C1", "C1", 60, LIME),
    in(0x0100, "Cam Selez-In. 2", "Cam Select-In. 2", "Cam S\u00e9lect-In. 2", "C2", "C2", "C2", 60, LIME),
    in(0x0100, "Input Sync Camma", "Input Sync Cam", "Input Sync Cam", "Cam-Sync", "Cam-Sync", "Cam-Sync", 105, LIME),
    in(0x0100, "Input Sync Slave", "Input Sync Slave", "Input Sync Slave", "Slave-Sync", "Slave-Sync", "Slave-Sync",
       105, LIME),
    in(0x0004, "Sfasamento Pos.", "Pos. Phase Shift", "Pos. D\u00e9phasage", "Sfasa p", "Sfasa p", "Sfasa p", 80, LIME),
    in(0x0104, "Sfasamento Vel+", "Velocity Shift+", "D\u00e9calage Vitesse+", "Sfasa v+", "Sfasa v+", "Sfasa v+", 80,
       LIME),
    in(0x0104, "Sfasamento Vel-", "Velocity Shift-", "D\u00e9calage Vitesse-", "Sfasa v-", "Sfasa v-", "Sfasa v-", 80,
       LIME),
    in(0x0080, "Selez./Start", "Selec./Start", "S\u00e9lec./Start", "Sel/St", "Sel/St", "S\u00e9l/St", 100, LIME),
    NULLOFF_IO,
    NULLOFF_IO,
    NULLOFF_IO,
    NULLOFF_IO,
    NULLOFF_IO,
    NULLOFF_IO,
    NULLOFF_IO,
    NULLOFF_IO,
    NULLOFF_IO,
    NULLOFF_IO,
};

// The last number is the limit func_text checks codes against. Putting a new function in place of
// the first filler record has no effect on captions until this count is raised too.
const _In_Func_Tab KX2input_tab{KX2input_funcs, 33, 24};
const _In_Func_Tab KX2mdb_input_tab{KX2mdb_input_funcs, 43, 33};

namespace {
constexpr _Bit_Rec bit(const char* i, const char* e, const char* f, std::uint8_t available, std::uint32_t colour)
{
    _Bit_Rec r{};
    put(r.name[0], i);
    put(r.name[1], e);
    put(r.name[2], f);
    r.available = available;
    r.colour = colour;
    r.colour_off = GREY;
    return r;
}

// Macros keep the texts of a function equal in the three output tables below, which hold the same
// functions at partly different positions.
#define OUT_TORQUE bit("Lim. coppia", "Torque lim.", "Lim. couple", 1, RED)
#define OUT_I2T bit("Allarme I2t", "I2t Alarm", "Alarme I2t", 1, RED)
#define OUT_SPEED0 bit("Velocit\u00e0 0", "Speed 0", "Vitesse 0", 1, LIME)
#define OUT_POSREACH bit("Pos ragg.-HP/Cam", "Pos reach.-HP/Cam", "Pos attein.-HP/Cam", 1, LIME)
#define OUT_BRAKE bit("Freno mot", "Mot brake", "Frein moteur", 1, LIME)
#define OUT_DRIVEOK bit("Drive OK", "Drive OK", "Variateur OK", 1, LIME)
#define OUT_POSFREQ bit("Pos-Freq out", "Pos-Freq out", "Pos-Fr\u00e9q sur", 1, LIME)
#define OUT_POSOUT bit("Pos output", "Pos output", "Pos output", 1, LIME)
#define OUT_HOMING bit("Home eseguita", "Homing attained", "Homing atteint", 1, LIME)
#define OUT_SECURE bit("Secure Disable", "Secure Disable", "Secure D\u00e9sact.", 1, RED)
// Marked as not available, so its name is drawn grey. It holds a place in the relay list and keeps
// the entry after it at position 8.
#define OUT_RESERVED                                                                                                   \
    bit("Riservato", "Reserved",                                                                                       \
        "R\u00e9serv\u00e9"                                                                                            \
        "e",                                                                                                           \
        0, LIME)

// The lists agree in positions 0 to 5 only. Position 6 is "Pos-Freq out" here but "Secure Disable"
// in the other two, so a code from 6 up has a meaning only together with the table KX2output_table
// picks.
const _Bit_Rec out9[9] = {OUT_TORQUE,  OUT_I2T,     OUT_SPEED0, OUT_POSREACH, OUT_BRAKE,
                          OUT_DRIVEOK, OUT_POSFREQ, OUT_POSOUT, OUT_HOMING};
const _Bit_Rec out10[10] = {OUT_TORQUE,  OUT_I2T,    OUT_SPEED0,  OUT_POSREACH, OUT_BRAKE,
                            OUT_DRIVEOK, OUT_SECURE, OUT_POSFREQ, OUT_POSOUT,   OUT_HOMING};
// Follows out10 position by position up to 8, with the reserved entry standing where out10 has
// "Pos-Freq out"; it has no homing entry.
const _Bit_Rec out_relay[9] = {OUT_TORQUE,  OUT_I2T,    OUT_SPEED0,   OUT_POSREACH, OUT_BRAKE,
                               OUT_DRIVEOK, OUT_SECURE, OUT_RESERVED, OUT_POSOUT};

const _Bit_Rec can_in[8] = {
    bit("Null-Off", "Null-Off", "Null-Off", 0, LIME),
    bit("Posiz. su Input x", "Position on Input x", "Position sur Entr\u00e9e x", 1, LIME),
    bit("Misura posizione", "Measuring position", "Position de mesure", 1, LIME),
    bit("Touch probe 1", "Touch probe 1", "Touch probe 1", 1, LIME),
    bit("Touch probe 2", "Touch probe 2", "Touch probe 2", 1, LIME),
    bit("Fine Corsa CW", "Limit Switch CW", "Fin Course CW", 1, LIME),
    bit("Fine Corsa CCW", "Limit Switch CCW", "Fin Course CCW", 1, LIME),
    bit("Sensore Home", "Home Switch", "Home Switch", 1, LIME),
};
}  // namespace

// The counts are written by hand and have to follow the array lengths.
const _Bit_Tab KX2output_funcs9{out9, 9};
const _Bit_Tab KX2output_funcs10{out10, 10};
const _Bit_Tab KX2output_funcs_relay{out_relay, 9};
const _Bit_Rec KX2output_bus = bit("Controllo Bus", "Bus Control", "Commande de .bus", 1, LIME);
const _Bit_Tab KX2can_input_funcs{can_in, 8};

const std::uint8_t KX2io_tables[3][5] = {{6, 8, 6, 7, 255}, {6, 8, 6, 7, 255}, {8, 11, 8, 9, 10}};
const std::uint8_t KX2io_outputs[3] = {2, 3, 7};

const char* const KX2io_analog_names[3][3] = {
    {"In. Analogico 1", "Analog Input 1", "Entr\u00e9e Analog. 1"},
    {"In. Analogico 2", "Analog Input 2", "Entr\u00e9e Analog. 2"},
    {"In. Analogico 3", "Analog Input 3", "Entr\u00e9e Analog. 3"},
};

const _Bit_Tab& KX2output_table(unsigned line, unsigned output)
{
    // Tested before the line, because the relay list is the same for all product lines.
    if (output == 6)
        return KX2output_funcs_relay;
    // An unknown line is clamped to 0 and so gets the nine-entry list as well.
    if (output <= 1 && KX2io_line(line) == 0)
        return KX2output_funcs9;
    return KX2output_funcs10;
}

std::uint16_t KX2output_func(const _Kx2_Par& p, unsigned output)
{
    if (output <= 3)
        return p.f.setting_out[output];
    if (output == 4)
        return p.f.setting_out4;
    if (output == 5)
        return p.f.setting_out5;
    if (output == 6)
        return p.f.setting_out6;
    // No such output. The value differs from 0, which is a valid position in the output tables.
    return 0xFFFF;
}

int KX2io_optional_index(unsigned line, unsigned n)
{
    const std::uint8_t* t = KX2io_tables[KX2io_line(line)];
    for (int k = 0; k < 3; ++k)
        if (t[2 + k] != 255 && t[2 + k] == n)
            return k;
    return -1;
}

bool KX2io_optional_present(const _Kx2_Par& p, unsigned k)
{
    // The option bits are not adjacent: slots 0 and 1 use bits 2 and 3, slot 2 uses bit 11.
    switch (k) {
    case 0: return p.f.io_options & 0x0004;
    case 1: return p.f.io_options & 0x0008;
    case 2: return p.f.io_options & 0x0800;
    default: return false;
    }
}

bool KX2io_input_exists(const _Kx2_Par& p, unsigned line, unsigned n)
{
    if (n < KX2io_tables[KX2io_line(line)][0])
        return true;
    // An input past the standard ones counts only if its option bit is set. The slot is checked
    // for -1 before it is converted to unsigned.
    const int k = KX2io_optional_index(line, n);
    return k >= 0 && KX2io_optional_present(p, unsigned(k));
}

bool KX2io_input_blocked(const _Kx2_Par& p, unsigned line, unsigned n)
{
    // The line needs no clamping here, since clamping turns values above 2 into 0 and never into
    // 1.
    return n == 7 && line == 1 && (p.f.input_options & 0x0040);
}

std::uint16_t KX2io_input_func(const _Kx2_Par& p, unsigned n)
{
    // The words of inputs 0 to 7 and 8 to 10 are two separate fields of the image; input 10 is
    // element 2 of the second.
    if (n < 8)
        return p.f.input_func[n];
    if (n < 11)
        return p.f.input_func_hi[n - 8];
    // Code 0 is "Null-Off", so an input number out of range reads as an input without a function.
    return 0;
}

// Has the same signature as KX2io_input_func so that func_text can take either one as its word
// reader.
std::uint16_t KX2io_input_func_mdb(const _Kx2_Par& p, unsigned n)
{
    if (n < 8)
        return p.f.mdb_input_func[n];
    if (n < 11)
        return p.f.mdb_input_func_hi[n - 8];
    return 0;
}

// Turns the stored control mode and its sub-settings into one number from 0 to 9, the bit number
// used in the function masks. It may take the link's data_lock, a non-recursive mutex, so a caller
// must not hold that lock already.
unsigned KX2get_ctrl_mode(const _Kx2_Par& p)
{
    int mode;
    // Image 0 is recognised by its address. A copy of it is handled like any other image and gets
    // its mode from its own fields.
    if (&p == &Qx.kx2.par[0] && (Qx.kx2.link.flags.load() & LNK_COMPATIBLE)) {
        std::lock_guard<std::mutex> g(Qx.kx2.link.data_lock);
        mode = Qx.kx2.link.stat.ctrl_type;
    } else if (p.f.fieldbus_type == 1) {
        // Read as signed, so a word from 0x8000 up becomes negative and ends in the default case
        // as mode 0.
        mode = std::int16_t(p.f.mdb_control);
    } else {
        mode = std::int16_t(p.f.control_mode);
    }
    switch (mode) {
    // Mode 0 is split by the speed reference type: type 3 gives number 9. The type comes from the
    // image even when the mode came from the drive status.
    case 0: return p.f.speed_ref_type == 3 ? 9 : 0;
    case 1: return 1;
    case 2: return 2;
    case 3: {
        // Positioning management 0 to 4 gives numbers 3 to 7; larger values give 0. With 2 the
        // result is 5, whose bit 0x0020 is part of the mask 0x02A0 of "Selec./Start".
        const unsigned sub = p.f.pos_management;
        return sub <= 4 ? 3 + sub : 0;
    }
    case 4: return 8;
    default: return 0;
    }
}

unsigned KX2get_pos_mode_bus(unsigned image_index)
{
    // The index is checked before the image is referenced; an index out of range reads as no
    // motion class.
    if (image_index >= std::size(Qx.kx2.par))
        return 255;
    const _Kx2_Par& p = Qx.kx2.par[image_index];
    const std::uint16_t bus = KX2get_bus_type(std::uint16_t(image_index));
    // The mode: image 0 takes the drive's control-mode byte, other images the field of the bus.
    auto mode = [&](int field) -> int {
        // The lock covers just the read of the status byte. The result is then judged by the
        // numbering of the bus type, like an image field.
        if (image_index == 0) {
            std::lock_guard<std::mutex> g(Qx.kx2.link.data_lock);
            return Qx.kx2.link.stat.ctrl_type;
        }
        return field;
    };
    switch (bus) {
    case 0:
    case 1: {
        const int m = mode(bus == 0 ? std::int16_t(p.f.control_mode) : std::int16_t(p.f.mdb_control));
        // For these two bus types the mode numbers 2, 3 and 4 already equal the motion classes and
        // pass through unchanged.
        return m >= 2 && m <= 4 ? unsigned(m) : 255;
    }
    case 2:
    case 3: {
        const int m = mode(p.f.modes_of_operation);
        // Modes 1 and 6 to 10 all count as positioning. Of the rest only -1 has a class,
        // electronic gear; mode 3, for example, gives 255.
        if (m == 1 || (m >= 6 && m <= 10))
            return 3;
        return m == -1 ? 2 : 255;
    }
    case 4:
    case 5: return mode(p.f.prf_operating_mode) == 2 ? 3 : 255;
    default: return 255;
    }
}

namespace {
// Common body of the two caption functions. The table, the word reader and the modbus flag must
// belong to the same list, because the flag decides which code numbers get a bit suffix. The
// colour is set on every path.
std::string func_text(const _Kx2_Par& p, unsigned n, std::uint32_t& colour, const _In_Func_Tab& tab,
                      std::uint16_t (*word)(const _Kx2_Par&, unsigned), bool modbus)
{
    // The product line comes from the settings, not from the image passed in.
    const unsigned line = KX2io_line(KX2init_product_line());
    const unsigned lang = set_language();
    // Found out first because it matters on both paths: a blocked input shows dashes whether or
    // not its option bit makes it a digital input.
    const bool blocked = KX2io_input_blocked(p, line, n);
    if (!KX2io_input_exists(p, line, n)) {
        if (blocked) {
            colour = GREY;
            return " -----";
        }
        colour = 0x000000;
        const int k = KX2io_optional_index(line, n);
        return k >= 0 ? std::string(KX2io_analog_names[k][lang]) : std::string();
    }
    const unsigned f = word(p, n);
    const unsigned mode = KX2get_ctrl_mode(p);
    // The order matters: the code is held against the count before it indexes the table. A
    // function that does not act in the present mode shows dashes too: code 17 has mask 0x0100, so
    // in mode 3 (bit 0x0008) it is not named.
    if (blocked || f < 1 || f >= tab.count || !(tab.rec[f].mask & (1u << mode))) {
        colour = GREY;
        return " -----";
    }
    colour = 0x000000;
    std::string s = std::string(" ") + tab.rec[f].name[lang];
    unsigned same = 0;
    // Counts the inputs up to and including n that carry the same code, so the count is at least 1
    // and the first such input becomes bit 0. With code 14 on inputs 2, 3 and 5, input 5 gives 3 -
    // 1 = 2 and the suffix ": Bit2/In2".
    for (unsigned i = 0; i <= n; ++i)
        same += word(p, i) == f ? 1 : 0;
    const unsigned k = same - 1;
    // Codes 14 and 32 are "Selec./Start" in the two lists; code 17 is "Selection Cam" in the I/O
    // list. These may sit on several inputs, each supplying one bit of a number.
    if ((!modbus && f == 14) || (modbus && f == 32))
        s += ": Bit" + std::to_string(k) + "/In" + std::to_string(k);
    else if (!modbus && f == 17)
        s += ": Bit" + std::to_string(k);
    return s;
}
}  // namespace

std::string KX2get_input_func_text(const _Kx2_Par& p, unsigned n, std::uint32_t& colour)
{
    // Table and word reader are paired here and in KX2get_input_func_text2; mixing them would name
    // the wrong function.
    return func_text(p, n, colour, KX2input_tab, KX2io_input_func, false);
}

std::string KX2get_input_func_text2(const _Kx2_Par& p, unsigned n, std::uint32_t& colour)
{
    return func_text(p, n, colour, KX2mdb_input_tab, KX2io_input_func_mdb, true);
}
