// KX1 print sets: the fieldbus group every list starts with, the reserved setup every
// set ends with, the Modbus set's own groups and the list of a whole set.
#include <cstring>

#include "core/Globvar.h"
#include "kx1/print/KX1prn_int.h"
#include "model/Homing.h"
#include "model/Kx1busx.h"
#include "model/Kx1size.h"
#include "print/Print_list.h"

namespace kx1prn {

void Builder::group(const std::string& title) const
{
    print_list_add_line(nullptr, title.c_str(), nullptr, nullptr, 0, 0, 0, 0, 0, PRN_GROUP);
}

void Builder::section(const std::string& title) const
{
    print_list_add_line(nullptr, title.c_str(), nullptr, nullptr, 0, 0, 0, 0, 0, PRN_SECTION);
}

// The title has to come before the column header, and the header text follows the builder's bus,
// so rows added below should use that same bus.
void Builder::section_hdr(const std::string& title) const
{
    section(title);
    print_list_add_line(code_header(bus), nullptr, nullptr, nullptr, 0, 0, 0, 0, 0, PRN_COL_HEADER);
}

void Builder::text(unsigned off, const char* v) const
{
    if (v)
        KX1prn_add_value_text(at(off), bus, KX2PRN_GREEN, v);
    else
        KX1prn_add_value_text(at(off), bus, KX2PRN_GREY, T(kx2prn::txt_out_of_range));
}

void Builder::desc_text(unsigned off, const std::string& desc, const char* v) const
{
    if (v)
        KX1prn_add_desc_value(at(off), bus, desc.c_str(), KX2PRN_GREEN, v);
    else
        KX1prn_add_desc_value(at(off), bus, desc.c_str(), KX2PRN_GREY, T(kx2prn::txt_out_of_range));
}

// Bus types from 2 up share the last header, which keeps the index inside the three texts.
const char* code_header(std::uint16_t bus) { return T(kx2prn::txt_code_headers[bus < 2 ? bus : 2]); }

// Compares addresses, not contents: a copy of the connected drive's image does not count as image
// 0.
bool is_image0(const _Kx1_Par* image) { return image == &Qx.kx1.par[0]; }

// Use this instead of u16 where the sign or width of a field matters. A result of 0 can mean a
// missing row as well as a stored zero.
long row_value(const Builder& b, unsigned off)
{
    int row = -1;
    const _Obj_Rec* t = KX1bus_lookup(b.bus, b.at(off), &row, nullptr, nullptr);
    return t && row >= 0 ? long(KX1prn_read_value(t[row], b.at(off), b.bus)) : 0;
}

std::string homing_text(int method)
{
    const int i = KX1get_homing_index(method);
    // An index outside 0 to 31 gives an empty string, which the caller must turn into its own
    // out-of-range text.
    if (i < 0 || i > 31)
        return std::string();
    return kx2prn::homing_text(KX1get_homing_method(i));
}

// The list starts at code 1, so code 1 is entry 0 and code 29 is entry 28. Null and dashes are
// different answers: alarm_memory greys a null name but treats dashes as a valid code.
const char* alarm_name(unsigned code)
{
    if (code >= 1 && code <= 29)
        return msg_alarm_names[code - 1][set_language()];
    if (code >= 30 && code <= 32)
        return T(kx2prn::txt_dashes5);
    return nullptr;
}

void add_gearbox_phases(const Builder& b, long (*mode_of)(const Builder&, unsigned), unsigned engage,
                        unsigned vel_engage, unsigned pos_engage, unsigned disengage, unsigned vel_diseng)
{
    const std::string gb = std::string("(") + T(kx2prn::txt_gearbox) + ") ";
    // One table row for each phase, engaging first. A pos of -1 makes the loop write the position
    // title without a row, and as this is the last thing written, the caller's next rows fall
    // under it.
    const struct {
        Msg3& title;
        unsigned mode;
        Msg3& vel_title;
        unsigned vel;
        Msg3& pos_title;
        int pos;  // -1: the caller's rows
    } phases[2] = {
        {kx2prn::txt_engaging, engage, kx2prn::txt_vel_engage, vel_engage, kx2prn::txt_pos_engage, int(pos_engage)},
        {kx2prn::txt_disengaging, disengage, kx2prn::txt_vel_diseng, vel_diseng, kx2prn::txt_pos_diseng, -1}};
    for (const auto& p : phases) {
        b.section_hdr(gb + T(p.title));
        // The caller supplies the reader because the mode field is not read the same way for every
        // set; the control setup passes a plain 16-bit read.
        b.text(p.mode, pick(kx2prn::txt_engage, mode_of(b, p.mode)));
        b.section_hdr(gb + T(p.vel_title));
        b.par(p.vel);
        b.par(p.vel + 4);
        b.section_hdr(gb + T(p.pos_title));
        if (p.pos >= 0)
            b.par(unsigned(p.pos));
    }
}

void add_size_lines(const Builder& b)
{
    // Any size list number other than 0 uses the second table.
    const _Kx1_Size_List& sizes = KX1size_tables[Qx.kx1.link.size_list.load() == 0 ? 0 : 1];
    const unsigned size = b.u8(2);
    if (size < sizes.count) {
        const char* name = sizes.recs[size].name;
        // The length is bounded by the name field's size, so a name that fills its field without a
        // terminator is not read past its end.
        const std::string text = std::string(name, strnlen(name, sizeof sizes.recs[size].name)) + " A";
        b.value(2, T(msg_drive_size), text, KX2PRN_GREEN);
    } else {
        b.desc_text(2, T(msg_drive_size), nullptr);
    }
    // Two bits allow 0 to 3, but only classes 0 and 1 have a text; 2 and 3 pass null and print as
    // out of range. The drive line picks the pair of texts.
    const unsigned cls = b.u8(64) & 3u;
    b.desc_text(64, T(msg_voltage_size), cls < 2 ? kx2prn::txt_voltage_classes[line1() ? 1 : 0][cls] : nullptr);

    std::string version = "----";
    const _Kx1_Link& l = Qx.kx1.link;
    // The version belongs to the live link and not to the image, so it is printed only for image 0
    // while the link is connected; otherwise the row keeps "----".
    if (is_image0(b.P) && (l.flags.load() & KX1_LINK_CONNECTED)) {
        // Loaded once, so that both halves come from the same reading. The high part is the major
        // number and the low byte the minor, in two digits: 0x0105 prints as 1.05.
        const unsigned v = l.drive_version.load();
        char minor[8];
        std::snprintf(minor, sizeof minor, "%02u", v & 0xFFu);
        version = std::string(T(msg_version)) + " " + std::to_string(v >> 8) + "." + minor;
    }
    print_list_add_line("----", T(kx2prn::txt_software_drive), version.c_str(), "", 1, KX2PRN_GREEN, 0, 0, 0, PRN_ROW);
}

}  // namespace kx1prn

using namespace kx1prn;

namespace {

// The code stored in the image is the index into these lists, so their order must not change: code
// 3 is 38400 in the first and 100 in the second.
constexpr unsigned mdb_rates[6] = {9600, 14400, 19200, 38400, 57600, 115200};
constexpr unsigned can_rates[9] = {10, 20, 50, 100, 125, 250, 500, 800, 1000};

// Bit rate of a code; a code past the list prints "Out of range!" in grey.
void rate_row(const Builder& b, unsigned off, const unsigned* rates, unsigned n, const char* unit)
{
    const unsigned code = b.u16(off);
    if (code < n)
        b.value(off, T(kx2prn::txt_bit_rate), std::to_string(rates[code]), KX2PRN_BLACK, unit);
    else
        b.value(off, T(kx2prn::txt_bit_rate), T(kx2prn::txt_out_of_range), KX2PRN_GREY, unit);
}

}  // namespace

void KX1prn_add_field_bus(const _Kx1_Par* image)
{
    // Bus 0 gives this group "----" codes and an empty code header, whichever print set follows.
    const Builder b{image, 0};
    b.group(T(kx2prn::txt_field_bus));
    b.section_hdr(T(kx2prn::txt_field_bus));
    b.text(110, pick(txt_control_sources, b.u16(110)));
    // Word 108 serves three sections: bit 0 is this mode, bit 1 the Modbus timeout switch and bit
    // 2 the CANopen one.
    b.desc_text(108, T(kx2prn::txt_mode_addr), T(kx2prn::txt_addr_modes[b.bit(108, 0) ? 1 : 0]));

    b.section_hdr(T(kx2prn::txt_modbus));
    b.par(94);
    rate_row(b, 98, mdb_rates, 6, "Bits/s");
    b.text(96, pick(kx2prn::txt_parities, b.u16(96)));
    b.par(100);
    b.on_off(108, T(kx2prn::txt_timeout_enable), b.bit(108, 1));

    b.section_hdr(T(kx2prn::txt_canopen));
    b.par(102);
    rate_row(b, 104, can_rates, 9, "Kbits/s");
    b.par(106);
    b.on_off(108, T(kx2prn::txt_timeout_enable), b.bit(108, 2));
}

void KX1prn_add_reserved_setup(const _Kx1_Par* image, std::uint16_t bus)
{
    const Builder g{image, 0};
    g.group(T(kx2prn::txt_reserved_setup));
    g.section_hdr(T(kx2prn::txt_currents_sizes));
    // Only the size rows take the caller's bus; the rest of the group stays on bus 0. In the
    // Modbus set these rows can therefore show register codes while their neighbours show "----".
    add_size_lines(Builder{image, bus});
    g.par(46, 1);
    g.par(36, 2);
    g.par(48, 1);
    g.section_hdr(T(kx2prn::txt_i2t_test));
    g.par(28, 2);
    g.par(32);
    g.par(30, 2);
    g.par(34);
    g.section_hdr(T(kx2prn::txt_dcbus));
    for (unsigned off : {38u, 40u, 42u, 44u})
        g.par(off);
    // The braking and fan sections are printed only for the second drive line.
    if (line1()) {
        g.section_hdr(T(kx2prn::txt_braking));
        for (unsigned off : {54u, 56u, 58u, 60u, 62u})
            g.par(off);
        g.section_hdr(T(kx2prn::txt_fan));
        g.par(50, 1);
        g.par(52, 1);
    }
}

void KX1prn_add_io_mode(const _Kx1_Par* image)
{
    KX1prn_add_control_setup(image, 0);
    KX1prn_add_reserved_setup(image, 0);
}

// The control setup must come first, because the section after it opens no group of its own and so
// continues the one that call started.
void KX1prn_add_modbus_mode(const _Kx1_Par* image)
{
    const Builder b{image, 1};
    KX1prn_add_control_setup(image, 1);

    b.section_hdr(T(kx2prn::txt_control_setting));
    b.par(468);
    b.text(514, pick(kx2prn::txt_mdb_halt, b.u16(514)));
    b.par(472);
    b.text(498, pick(kx2prn::txt_mdb_timeout, b.u16(498)));
    b.par(500);
    b.text(506, pick(kx2prn::txt_mdb_fault, b.u16(506)));
    b.par(508);
    b.par(512, 1);
    b.par(516);
    b.par(520);

    b.group(T(kx2prn::txt_position));
    b.section_hdr(T(txt_position_params));
    // The order here is the printed order and not the offset order: 648 comes before 644.
    for (unsigned off : {632u, 636u, 640u, 648u, 644u})
        b.par(off);
    // Word 670 packs five settings in bits 0 to 4; bit 4 is printed after field 676.
    b.on_off(670, T(txt_reverse_position), b.bit(670, 0));
    b.on_off(670, T(kx2prn::txt_enable_limits), b.bit(670, 1));
    b.on_off(670, T(kx2prn::txt_enable_pos_torque), b.bit(670, 2));
    b.desc_text(670, T(kx2prn::txt_mode_rounding), T(kx2prn::txt_rounding[b.bit(670, 3) ? 1 : 0]));
    b.par(676);
    b.on_off(670, T(txt_enable_pos_input1), b.bit(670, 4));

    b.section_hdr(T(kx2prn::txt_position_data));
    b.desc_text(668, T(txt_type), pick(kx2prn::txt_profile, b.u16(668)));
    for (unsigned off : {616u, 660u, 620u, 624u, 628u, 672u})
        b.par(off);

    b.section_hdr(T(kx2prn::txt_home));
    // Read through the dictionary row so that a signed method keeps its sign. The string is a
    // named local because the row below uses a pointer into it, and an empty one is passed on as
    // null to print out of range.
    const std::string homing = homing_text(int(row_value(b, 712)));
    b.text(712, homing.empty() ? nullptr : homing.c_str());
    for (unsigned off : {700u, 704u, 708u})
        b.par(off);

    b.section_hdr(T(txt_position_jog));
    for (unsigned off : {664u, 652u, 656u})
        b.par(off);
    KX1prn_add_reserved_setup(image, 1);
}

void KX1prn_build_list(const _Kx1_Par* image, std::uint16_t image_index, std::int16_t print_set)
{
    // Clearing comes first, otherwise the new rows would be added to those of the previous list. A
    // print set without a case leaves just the fieldbus group.
    print_list_clear_lines();
    KX1prn_add_field_bus(image);
    switch (print_set) {
    case KX1PRN_SET_IO: KX1prn_add_io_mode(image); break;
    case KX1PRN_SET_MODBUS: KX1prn_add_modbus_mode(image); break;
    case KX1PRN_SET_CANOPEN: KX1prn_add_canopen(image, image_index); break;
    default: break;
    }
}
