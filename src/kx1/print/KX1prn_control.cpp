// KX1 control group of the input/output and Modbus print sets: control source, drive
// and motor sections, inputs, filters, factors, speeds, ramps, torque and gearbox.
#include "kx1/print/KX1prn_int.h"
#include "print/Print_list.h"

using namespace kx1prn;

namespace {

// The index is not checked, so n must be one of the IN_ constants of the name list.
const char* name_of(unsigned n) { return T(txt_input_names[n]); }

// Inputs under input/output control (control type t of offset 118).
void io_inputs(const Builder& b, unsigned t)
{
    // pick gives null for a type past its list, and the title then ends in the out-of-range text
    // instead.
    const char* type = pick(txt_io_modes, t);
    b.section_hdr(std::string(T(txt_input_prefix)) + (type ? type : T(kx2prn::txt_out_of_range)));
    // The whole word is printed in hex first, because the rows below decode only some of its bits.
    b.hex(504, 2);
    b.section_hdr(T(txt_setting_inputs));
    // Names of IN0..IN5 by control type; any type past the list names them "Not Used"
    // after IN1, as torque control does.
    static constexpr unsigned names[3][6] = {
        {IN_POWER, IN_ENABLE_REF, IN_LIMIT_CW, IN_LIMIT_CCW, IN_REVERSE, IN_RESET},
        {IN_POWER, IN_ENABLE_REF, IN_NOT_USED, IN_NOT_USED, IN_NOT_USED, IN_RESET},
        {IN_POWER, IN_ENABLE_REF, IN_LIMIT_CW, IN_LIMIT_CCW, IN_NOT_USED, IN_RESET},
    };
    // A type past the table borrows row 1, which agrees with the else branch below: type 7 prints
    // IN2 to IN4 as not used, with dashes.
    const unsigned* in = names[t < 3 ? t : 1];
    const auto desc = [&](unsigned n, const char* name) { return "IN" + std::to_string(n) + ": " + name; };
    const char* dashes = T(kx2prn::txt_dashes5);
    b.desc_text(504, desc(0, name_of(in[0])), T(kx2prn::txt_power_mode[b.bit(504, 5) ? 1 : 0]));
    b.desc_text(504, desc(1, name_of(in[1])), dashes);
    // Types 0 and 2 have limit inputs. Each takes two bits of word 504, an enable bit and then a
    // contact bit: 0 and 1 for IN2, 2 and 3 for IN3.
    if (t == 0 || t == 2) {
        b.on_off(504, desc(2, name_of(in[2])), b.bit(504, 0));
        b.desc_text(504, desc(2, T(txt_type_contact)), T(kx2prn::txt_contact[b.bit(504, 1) ? 1 : 0]));
        b.on_off(504, desc(3, name_of(in[3])), b.bit(504, 2));
        b.desc_text(504, desc(3, T(txt_type_contact)), T(kx2prn::txt_contact[b.bit(504, 3) ? 1 : 0]));
        // Bit 6 has a meaning for IN4 only under type 0; type 2 prints dashes there, in line with
        // its "not used" name.
        if (t == 0)
            b.on_off(504, desc(4, name_of(in[4])), b.bit(504, 6));
        else
            b.desc_text(504, desc(4, name_of(in[4])), dashes);
    } else {
        for (unsigned n = 2; n <= 4; ++n)
            b.desc_text(504, desc(n, name_of(in[n])), dashes);
    }
    b.desc_text(504, desc(5, name_of(in[5])), dashes);
}

// Inputs under Modbus control (control type m of offset 466).
void modbus_inputs(const Builder& b, unsigned m)
{
    const char* type = pick(txt_mdb_modes, m);
    b.section_hdr(std::string(T(txt_input_prefix)) + (type ? type : T(kx2prn::txt_out_of_range)));
    b.hex(504, 2);
    b.section_hdr(std::string(T(txt_bit_prefix)) + T(txt_setting_inputs));
    const auto contact = [&](unsigned bit) { return T(kx2prn::txt_contact[b.bit(504, bit) ? 1 : 0]); };
    const std::string type_contact = T(txt_type_contact);
    // Other control types print no limit rows and go straight on to IN5, whose three rows do not
    // depend on m.
    if (m == 0 || m == 2 || m == 3) {
        b.on_off(504, std::string("Bit 0 - IN2: ") + name_of(IN_LIMIT_CW), b.bit(504, 0));
        b.desc_text(504, "Bit 1 - IN2: " + type_contact, contact(1));
        b.on_off(504, std::string("Bit 2 - IN3: ") + name_of(IN_LIMIT_CCW), b.bit(504, 2));
        b.desc_text(504, "Bit 3 - IN3: " + type_contact, contact(3));
        if (m == 3)
            b.desc_text(504, "Bit 4 - IN4: " + type_contact, contact(4));
    }
    b.on_off(504, std::string("Bit 7 - IN5: ") + T(kx2prn::txt_measuring_pos), b.bit(504, 7));
    b.desc_text(504, "Bit 8 - IN5: " + type_contact, contact(8));
    b.desc_text(504, std::string("Bit 9 - IN5: ") + T(kx2prn::txt_measuring_mode),
                T(kx2prn::txt_meas_modes[b.bit(504, 9) ? 1 : 0]));
}

}  // namespace

// Bus 1 selects the Modbus layout and any other value the input/output one. The same bus goes to
// every row, where it decides how the code column looks and how wide paired registers are read.
void KX1prn_add_control_setup(const _Kx1_Par* image, std::uint16_t bus)
{
    const Builder b{image, bus};
    b.group(T(txt_control_sources[bus == 1 ? 1 : 0]));
    // The value is kept raw, even past its list: the row below then reads out of range, and the
    // input sections have their own fallback for it.
    const unsigned type = bus == 1 ? b.u16(466) : b.u16(118);
    if (bus == 1) {
        b.section_hdr(T(txt_modbus_control));
        b.desc_text(466, T(txt_control_set), pick(txt_mdb_modes, type));
    } else {
        b.section_hdr(T(txt_control_in_out));
        b.desc_text(118, T(txt_control_set), pick(txt_io_modes, type));
    }

    KX1prn_add_drive_setup(image, bus);

    if (bus == 1)
        modbus_inputs(b, type);
    else
        io_inputs(b, type);

    b.section_hdr(T(kx2prn::txt_filter_inputs));
    // Six 16-bit fields, 250 to 260, each printed with one decimal.
    for (unsigned off = 250; off <= 260; off += 2)
        b.par(off, 1);

    b.section_hdr(T(kx2prn::txt_factors));
    for (unsigned off : {476u, 480u, 484u, 488u})
        b.par(off);
    b.on_off(464, T(kx2prn::txt_reverse_speed), b.bit(464, 0));

    b.section_hdr(T(kx2prn::txt_position_setting));
    b.par(492);
    b.par(496);

    b.section_hdr(T(kx2prn::txt_main_speed));
    b.desc_text(596, T(txt_type), pick(kx2prn::txt_speed_ref, b.u16(596)));
    b.par(548);
    b.par(552, 1);
    b.par(600, 3);
    b.par(556);
    // Word 594 is shared: bits 0-1 hold this mode, bit 2 the auxiliary speed enable, and bits 3
    // and 4 the two ramp switches printed further down. Without the mask those flags would push
    // the mode past its list; 0x1D, for example, must give mode 1.
    b.desc_text(594, T(kx2prn::txt_freq_mode), pick(kx2prn::txt_freq_input, b.u16(594) & 3u));
    b.par(592);

    b.section_hdr(T(kx2prn::txt_aux_speed));
    b.desc_text(598, T(txt_type), pick(kx2prn::txt_speed_ref, b.u16(598)));
    b.par(560);
    b.par(564, 1);
    b.par(568);
    b.par(602, 1);
    b.par(604, 1);
    b.on_off(594, T(kx2prn::txt_enable), b.bit(594, 2));

    b.section_hdr(T(kx2prn::txt_ramps));
    for (unsigned off : {572u, 576u, 580u, 584u, 588u})
        b.par(off);
    b.on_off(594, T(kx2prn::txt_enable_ramp_s), b.bit(594, 4));
    b.on_off(594, T(kx2prn::txt_enable_ramp), b.bit(594, 3));

    b.section_hdr(T(kx2prn::txt_torque));
    b.desc_text(792, T(txt_type), T(kx2prn::txt_torque_ref[b.bit(792, 0) ? 1 : 0]));
    b.par(794, 1);
    b.par(796, 1);
    b.par(798, 1);

    b.section_hdr(T(kx2prn::txt_gearbox));
    b.par(730);
    b.par(732);
    b.desc_text(738, T(kx2prn::txt_enc_type), pick(kx2prn::txt_enc_types, b.u16(738)));
    b.par(740);
    b.par(772);
    b.par(776);
    b.par(774);
    b.par(780);

    // The mode reader is passed as a plain function pointer, so the lambda must not capture
    // anything. The speed pairs are at 744/748 and 756/760. The call ends by writing the title of
    // the disengaging position, so the rows that follow belong to that section and must stay
    // directly after it.
    add_gearbox_phases(
        b, [](const Builder& r, unsigned off) { return long(r.u16(off)); }, 734, 744, 752, 736, 756);
    b.desc_text(728, T(kx2prn::txt_pos_type), T(txt_pos_types[b.bit(728, 0) ? 1 : 0]));
    b.par(768);
    b.par(764);
    b.par(766);
}
