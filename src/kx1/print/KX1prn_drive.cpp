// KX1 drive and motor print sections: what every print set prints of the drive itself.
#include <cstdio>

#include "core/Globvar.h"
#include "kx1/print/KX1prn_int.h"
#include "model/Kx1busx.h"
#include "print/Print_list.h"

using namespace kx1prn;

namespace {

std::string num(unsigned n) { return std::to_string(n); }

// Prints the rows that suit the feedback type in word 162. A type without a case, such as 2, gets
// only the reverse flag and the type row. The linear flag only picks between the two wordings of
// the encoder texts.
void feedback_section(const Builder& b, bool linear)
{
    b.section_hdr(T(kx2prn::txt_feedback));
    b.on_off(130, T(kx2prn::txt_reverse_feedback), b.bit(130, 1));
    const unsigned type = b.u16(162);
    b.text(162, pick(txt_feedback_types, type));
    const unsigned k = linear ? 1 : 0;
    const auto pulses = [&] {
        b.named(152, 0, T(kx2prn::txt_enc_pulses[k]));
        // The resolution is four times the stored pulses, so 1024 gives 4096. The 64-bit factor
        // keeps a large 32-bit count from wrapping.
        const std::string res = std::to_string(4ull * b.u32(152));
        // This is a computed value with no dictionary row of its own, so the line is added
        // directly with "----" as its code.
        print_list_add_line("----", T(kx2prn::txt_enc_resolution[k]), res.c_str(), "", 1, KX2PRN_BLACK, 0, 0, 0,
                            PRN_ROW);
    };
    const auto enc_input = [&] { b.desc_text(130, T(txt_encoder_input), T(txt_enc_inputs[b.bit(130, 3) ? 1 : 0])); };
    const auto cogging = [&] { b.on_off(130, T(kx2prn::txt_cogging), b.bit(130, 2)); };
    const std::string fb = std::string("[") + T(kx2prn::txt_feedback) + "] ";
    switch (type) {
    case 0:
        pulses();
        enc_input();
        cogging();
        // The phasing mode is in bits 4-5 of word 130, above the flags read by the other rows:
        // 0x0020 gives mode 2.
        b.desc_text(130, T(kx2prn::txt_phasing), pick(kx2prn::txt_phasing_modes, (b.u16(130) >> 4) & 3));
        break;
    case 1:
        pulses();
        b.par(128, 2);
        enc_input();
        cogging();
        break;
    case 3:
        b.named(164, 0, T(kx2prn::txt_enc_single[k]));
        b.named(166, 0, T(kx2prn::txt_enc_multi[k]));
        b.par(128, 2);
        cogging();
        break;
    case 4:
        b.section_hdr(fb + T(txt_covariance));
        b.par(224, 2);
        b.par(226, 2);
        b.par(228, 4);
        b.par(230, 2);
        b.section_hdr(fb + T(txt_params_start));
        b.par(234, 1);
        b.par(236, 3);
        b.par(240);
        b.par(242);
        b.par(244);
        b.par(248, 3);
        b.section_hdr(fb + T(kx2prn::txt_setting));
        b.desc_text(232, T(kx2prn::txt_zero_cross), T(kx2prn::txt_zero_crossing[b.bit(232, 0) ? 1 : 0]));
        b.par(246);
        b.par(238, 1);
        break;
    default: break;
    }
}

// Prints a ring of 16 one-byte entries at offsets 4 to 19, newest first. Byte 3 holds the ring
// position of the newest entry.
void alarm_memory(const Builder& b)
{
    b.section_hdr(T(kx2prn::txt_alarm_memory));
    std::string code_base;
    // With field 110 at zero, or without a dictionary row for the ring, code_base stays empty and
    // each row shows "----" as its code.
    if (b.u16(110) != 0) {
        int row = -1;
        if (const _Obj_Rec* t = KX1get_bus_ob(b.at(4), &row, b.bus); t && row >= 0) {
            char h[8];
            std::snprintf(h, sizeof h, "%04X", unsigned(t[row].index));
            code_base = std::string("[") + h + "h ,";
        }
    }
    const char* dashes = T(kx2prn::txt_dashes5);
    const unsigned newest = b.u8(3);
    for (unsigned n = 1; n <= 16; ++n) {
        std::string desc = T(kx2prn::txt_mem) + num(n) + ": ";
        std::string value;
        std::uint32_t colour = KX2PRN_RED;
        // The position comes straight from the image, so a value of 16 to 255 is caught before it
        // is used, and all sixteen rows then read out of range.
        if (newest > 15) {
            // A ring position past the ring names no entry.
            desc += dashes;
            value = T(kx2prn::txt_out_of_range);
            colour = KX2PRN_GREY;
        } else {
            // Walks backwards from the newest entry and wraps at the start of the ring. With
            // newest = 2, Mem1 reads position 2 (offset 6), Mem4 reads position 15 (offset 19) and
            // Mem16 reads position 3 (offset 7). Adding 16 keeps the sum above zero before the
            // modulo.
            const std::uint8_t e = b.u8(4 + (newest + 16 - (n - 1)) % 16);
            // The low six bits are the code and bit 7 tells a fault from a warning; bit 6 is
            // ignored. 0x8B prints as "AL - " with the name and "FA - [11]", 0x0B as "WR - " and
            // "F  - [11]".
            const unsigned code = e & 0x3F;
            const bool fault = (e & 0x80) != 0;
            if (code == 0) {
                desc += dashes;
                value = dashes;
            } else {
                const char* name = alarm_name(code);
                desc += std::string(fault ? "AL - " : "WR - ") + (name ? name : dashes);
                char c[8];
                std::snprintf(c, sizeof c, "%02u", code);
                value = std::string(fault ? "FA -" : "F  -") + " [" + c + "]";
                // Codes 33 to 63 have no name at all and lose their value text too. Codes 30 to 32
                // get dashes as their name but keep the red value.
                if (!name) {
                    value = T(kx2prn::txt_out_of_range);
                    colour = KX2PRN_GREY;
                }
            }
        }
        // The number after the index is the row number n, not the ring position, so the first row
        // ends in 1 wherever the newest entry is.
        const std::string code_text = code_base.empty() ? "----" : code_base + num(n) + "]";
        print_list_add_line(code_text.c_str(), desc.c_str(), value.c_str(), "", 1, colour, 0, 0, 0, PRN_ROW);
    }
}

// Output-function list of an output on the drive line; count 0 for an output the line
// does not have.
const char* output_function(unsigned output, unsigned f)
{
    switch (output) {
    case 0: return pick(txt_out_funcs0, f);
    // Both drive lines share one list here, but its seventh entry counts only on the second line;
    // on the first, value 6 reads out of range.
    case 1: return pick(txt_out_funcs1, line1() ? 7 : 6, f);
    default: return line1() ? pick(txt_out_funcs2, f) : nullptr;
    }
}

}  // namespace

void KX1prn_add_drive_setup(const _Kx1_Par* image, std::uint16_t bus)
{
    const Builder b{image, bus};
    const bool linear = b.u16(132) == 1;

    b.section_hdr(T(msg_motor_data));
    b.text(132, pick(kx2prn::txt_motor_types, 3, b.u16(132)));
    b.named(134, 0, T(kx2prn::txt_nominal_speed), linear ? "mm/s" : "rpm");
    b.par(136, 2);
    b.par(138, 2);
    b.par(142);
    b.par(144, 2);
    b.par(146, 2);
    b.par(148);
    if (linear) {
        // A linear motor prints a fixed 2 and field 150 only supplies the row's code and name;
        // otherwise the stored number is doubled, so 4 prints as 8.
        KX1prn_add_value_text(b.at(150), bus, KX2PRN_BLACK, "2");
        b.par(124, 2);
    } else {
        KX1prn_add_value_text(b.at(150), bus, KX2PRN_BLACK, num(2u * b.u16(150)).c_str());
    }

    feedback_section(b, linear);

    b.section_hdr(T(kx2prn::txt_advanced));
    add_size_lines(b);

    b.section_hdr(T(kx2prn::txt_speed_reg));
    for (unsigned off : {186u, 188u, 190u})
        b.par(off);
    b.section_hdr(T(kx2prn::txt_current_reg));
    for (unsigned off : {156u, 158u, 160u})
        b.par(off);
    b.section_hdr(T(kx2prn::txt_position_reg));
    b.par(192);

    // The alarm memory is printed only for the connected drive's image; a list made from another
    // image leaves the section out.
    if (is_image0(image))
        alarm_memory(b);

    b.section_hdr(T(kx2prn::txt_alarm_mode));
    b.desc_text(184, T(kx2prn::txt_over_voltage), T(kx2prn::txt_alarm_reset[b.bit(184, 0) ? 1 : 0]));
    b.desc_text(184, T(kx2prn::txt_undervoltage), T(kx2prn::txt_alarm_reset[b.bit(184, 1) ? 1 : 0]));
    b.desc_text(184, T(kx2prn::txt_i2t_drive), T(kx2prn::txt_i2t_modes[b.bit(184, 2) ? 1 : 0]));
    b.on_off(184, T(kx2prn::txt_enable_i2t), b.bit(184, 5));
    b.par(266, 2);
    if (line1())
        b.desc_text(184, T(kx2prn::txt_secure_disable), T(kx2prn::txt_alarm_reset[b.bit(184, 3) ? 1 : 0]));

    b.section_hdr(T(kx2prn::txt_limit));
    b.par(196, 1);
    b.par(194);

    b.section_hdr(T(kx2prn::txt_filters));
    b.par(198);
    b.par(200, 4);
    b.on_off(182, T(kx2prn::txt_enable_notch), b.bit(182, 0));
    b.par(202);
    b.on_off(182, T(kx2prn::txt_enable_iq), b.bit(182, 1));

    b.section_hdr(T(kx2prn::txt_output));
    // The first drive line stops after output 1, so offset 218 is read only on the second.
    // output_function makes the same distinction, and the two must stay in step.
    const unsigned outputs = line1() ? 3 : 2;
    const unsigned out_off[3] = {262, 216, 218};
    for (unsigned n = 0; n < outputs; ++n)
        b.desc_text(out_off[n], std::string(T(kx2prn::txt_setting_out)) + " " + num(n),
                    output_function(n, b.u16(out_off[n])));
    b.par(212);
    b.par(214);
    b.par(222);
    const unsigned exp = b.u16(264);
    // The divisor is 2 to the power exp + 1: 0 gives 2, 3 gives 16. At 63 the shift would be 64
    // places, which is undefined for a 64-bit value, so 62 is the last exponent worked out.
    if (exp < 63)
        b.value(264, T(kx2prn::txt_divisor_count), std::to_string(1ull << (exp + 1)), KX2PRN_BLACK);
    else
        b.value(264, T(kx2prn::txt_divisor_count), T(kx2prn::txt_out_of_range), KX2PRN_GREY);

    b.section_hdr(T(kx2prn::txt_motor_brake));
    for (unsigned off : {204u, 206u, 208u, 210u})
        b.par(off);
}
