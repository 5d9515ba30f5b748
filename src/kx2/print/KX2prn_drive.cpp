// KX2 drive and motor print sections: what every print set prints of the drive itself.
#include <cstdio>

#include "core/Globvar.h"
#include "kx2/print/KX2prn_int.h"
#include "model/Kx2busx.h"
#include "model/Kx2iofunc.h"
#include "print/Print_list.h"

using namespace kx2prn;

namespace {

std::string num(unsigned n) { return std::to_string(n); }

// Prints two rows for any feedback type, direction and type name, then the rows that depend on the
// type code at 242. The linear flag selects the linear or rotary wording of the encoder texts; it
// does not change which rows appear.
void feedback_section(const Builder& b, bool linear)
{
    b.section_hdr(T(txt_feedback));
    b.on_off(216, T(txt_reverse_feedback), b.bit(216, 1));
    const unsigned type = b.u16(242);
    b.text(242, pick(txt_feedback_types[line() <= 2 ? line() : 0], line() == 2 ? 6 : 5, type));
    const unsigned k = linear ? 1 : 0;
    const auto pulses = [&] {
        b.named(204, 0, T(txt_enc_pulses[k]), "");
        // Resolution is four counts per pulse: 2500 pulses print as 10000. The 64-bit factor keeps
        // large pulse counts from wrapping at 32 bits.
        const std::string res = std::to_string(4ull * b.u32(204));
        // The resolution is computed and has no dictionary row of its own, so it goes straight to
        // the print list with dashes as its code.
        print_list_add_line("----", T(txt_enc_resolution[k]), res.c_str(), "", 1, KX2PRN_BLACK, 0, 0, 0, PRN_ROW);
    };
    const auto cogging = [&] { b.on_off(216, T(txt_cogging), b.bit(216, 2)); };
    switch (type) {
    case 0:
        pulses();
        cogging();
        // The phasing mode sits in bits 4 and 5 of byte 216, which also holds the reverse and
        // cogging flags: 0x20 gives mode 2.
        b.desc_text(216, T(txt_phasing), pick(txt_phasing_modes, (b.u8(216) >> 4) & 3));
        break;
    case 1:
        pulses();
        b.par(214, 2);
        cogging();
        break;
    case 3:
        b.named(208, 0, T(txt_enc_single[k]), "");
        b.named(210, 0, T(txt_enc_multi[k]), "");
        b.par(214, 2);
        cogging();
        break;
    case 4:
        b.par(520, 2);
        b.par(522, 2);
        b.par(524, 4);
        b.par(526, 2);
        b.par(530, 1);
        b.par(532, 3);
        b.par(536);
        b.par(538);
        b.par(540);
        b.par(544, 3);
        b.desc_text(528, T(txt_zero_cross), T(txt_zero_crossing[b.bit(528, 0) ? 1 : 0]));
        b.par(534, 1);
        b.par(542);
        break;
    default: break;
    }
}

// Prints 16 rows from newest to oldest out of a ring of one-byte entries at offsets 5 to 20.
void alarm_memory(const Builder& b)
{
    b.section_hdr(T(txt_alarm_memory));
    std::string code_base;
    // The code column stays dashed when the control source at 90 is 0 or the ring has no
    // dictionary row on this bus. Otherwise the prefix is built once and each row adds its own
    // number, as in "[2005h ,3]" for index 0x2005 and row 3.
    if (b.u16(90) != 0) {
        int row = -1;
        if (const _Obj_Rec* t = KX2get_bus_ob_rec2(b.at(5), &row, b.bus); t && row >= 0) {
            char h[8];
            std::snprintf(h, sizeof h, "%04X", unsigned(t[row].index));
            code_base = std::string("[") + h + "h ,";
        }
    }
    // The low four bits of byte 4 give the slot of the newest entry. With 2 there, rows 1 to 3
    // read slots 2, 1 and 0, and row 4 wraps from -1 to slot 15.
    const int newest = b.u8(4) & 15;
    for (int n = 1; n <= 16; ++n) {
        int p = newest - (n - 1);
        if (p < 0)
            p += 16;
        // The low six bits hold the code and bit 7 tells an alarm from a warning: 0x83 is alarm 3,
        // printed as "FA - [03]", while 0x03 prints "F  - [03]". Code 0 marks an empty slot and
        // prints dashes whatever bit 7 says.
        const std::uint8_t e = b.u8(5 + unsigned(p));
        const unsigned code = e & 0x3F;
        const bool alarm = (e & 0x80) != 0;
        std::string desc = T(txt_mem) + num(unsigned(n)) + ": ";
        std::string value;
        if (code == 0) {
            desc += T(txt_dashes5);
            value = T(txt_dashes5);
        } else {
            // The name table starts at code 1, hence the minus one. Codes 30 to 63 have no name
            // and show dashes, but their number still appears in the value column.
            const char* name = code <= 29 ? msg_alarm_names[code - 1][set_language()] : T(txt_dashes5);
            desc += std::string(alarm ? "AL - " : "WR - ") + name;
            char c[8];
            std::snprintf(c, sizeof c, "%02u", code);
            value = std::string(alarm ? "FA -" : "F  -") + " [" + c + "]";
        }
        const std::string code_text = code_base.empty() ? "----" : code_base + num(unsigned(n)) + "]";
        print_list_add_line(code_text.c_str(), desc.c_str(), value.c_str(), "", 1, KX2PRN_RED, 0, 0, 0, PRN_ROW);
    }
}

}  // namespace

void KX2prn_add_drive_setup(const _Kx2_Par* image, std::uint16_t bus)
{
    const Builder b{image, bus};
    const bool linear = b.u16(218) == 1;

    b.section_hdr(T(msg_motor_data));
    b.text(218, pick(txt_motor_types, b.u16(218)));
    b.named(220, 0, T(txt_nominal_speed), linear ? "mm/s" : "rpm");
    // Currents in hundredths of an ampere, the voltage in volts (the dictionary rows
    // carry no unit).
    b.par(222, 2, "A");
    b.par(224, 2, "A");
    b.par(228, 0, "V");
    b.par(230, 2);
    b.par(232, 2);
    b.par(234);
    if (linear) {
        // A linear motor prints a fixed 2 here instead of the stored word; a rotary one prints
        // twice the stored word, so 4 prints as 8.
        KX2prn_add_value_text(b.at(212), bus, KX2PRN_BLACK, "2");
        b.par(200, 2);
    } else {
        KX2prn_add_value_text(b.at(212), bus, KX2PRN_BLACK, num(2u * b.u16(212)).c_str());
    }

    feedback_section(b, linear);

    b.section_hdr(T(txt_advanced));
    add_size_lines(b, image == &Qx.kx2.par[0]);

    b.section_hdr(T(txt_speed_reg));
    b.par(1364);
    b.par(1366);
    b.par(1368);
    b.section_hdr(T(txt_current_reg));
    b.par(236);
    b.par(238);
    b.par(240);
    b.section_hdr(T(txt_position_reg));
    b.par(1370);

    // The test compares addresses, so a copy of image 0 with identical contents gets no alarm
    // memory section.
    if (image == &Qx.kx2.par[0])
        alarm_memory(b);

    b.section_hdr(T(txt_alarm_mode));
    b.desc_text(1362, T(txt_over_voltage), T(txt_alarm_reset[b.bit(1362, 0) ? 1 : 0]));
    b.desc_text(1362, T(txt_undervoltage), T(txt_alarm_reset[b.bit(1362, 1) ? 1 : 0]));
    b.desc_text(1362, T(txt_i2t_drive), T(txt_i2t_modes[b.bit(1362, 2) ? 1 : 0]));
    b.on_off(1362, T(txt_enable_i2t), b.bit(1362, 5));
    b.par(1464, 2);
    if (line() == 1)
        b.desc_text(1362, T(txt_secure_disable), T(txt_alarm_reset[b.bit(1362, 3) ? 1 : 0]));

    b.section_hdr(T(txt_limit));
    b.par(1376, 1);
    b.par(1374);

    b.section_hdr(T(txt_filters));
    b.par(1378);
    b.par(1380, 4);
    b.on_off(1360, T(txt_enable_notch), b.bit(1360, 0));
    b.par(1382);
    b.on_off(1360, T(txt_enable_iq), b.bit(1360, 1));

    b.section_hdr(T(txt_output));
    const _Bit_Tab& outs = line() == 1 ? KX2output_funcs10 : KX2output_funcs9;
    for (unsigned n = 0; n < 3; ++n) {
        const unsigned off = 1392 + 2 * n;
        const unsigned f = b.u16(off);
        // A function number past the table of this product line becomes a null text, which
        // desc_text turns into the grey out-of-range row.
        b.desc_text(off, std::string(T(txt_setting_out)) + " " + num(n),
                    f < outs.count ? outs.rec[f].name[set_language()] : nullptr);
    }
    b.par(1356);
    b.par(1358);
    // The word is an exponent: 0 prints 2 and 3 prints 16. The limit of 62 keeps the shift inside
    // 64 bits; larger values print dashes.
    const unsigned exp = b.u16(1418);
    b.value(1418, T(txt_divisor_count), exp < 62 ? std::to_string(1ull << (exp + 1)) : std::string("-----"),
            KX2PRN_BLACK);

    b.section_hdr(T(txt_motor_brake));
    for (unsigned off : {1384u, 1386u, 1388u, 1390u})
        b.par(off);

    b.section_hdr(T(txt_generic_data));
    // Sixteen consecutive words from 1424 to 1454, each as four hexadecimal digits, so 31 prints
    // as "001Fh".
    for (unsigned n = 1; n <= 16; ++n) {
        const unsigned off = 1424 + 2 * (n - 1);
        b.value(off, std::string(T(txt_generic_data)) + " " + num(n), hex_text(b.u16(off), 4), KX2PRN_BLACK);
    }
}
