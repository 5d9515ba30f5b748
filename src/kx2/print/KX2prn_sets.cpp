// KX2 print sets: the fieldbus group every set starts with, the reserved setup every
// set ends with, the set bodies and the list of a whole set.
#include <cstring>
#include <mutex>

#include "core/Globvar.h"
#include "kx2/print/KX2prn_int.h"
#include "model/Homing.h"
#include "model/Kx2size.h"
#include "print/Print_list.h"

namespace kx2prn {

void Builder::group(const std::string& title) const
{
    print_list_add_line(nullptr, title.c_str(), nullptr, nullptr, 0, 0, 0, 0, 0, PRN_GROUP);
}

void Builder::section(const std::string& title) const
{
    print_list_add_line(nullptr, title.c_str(), nullptr, nullptr, 0, 0, 0, 0, 0, PRN_SECTION);
}

void Builder::section_hdr(const std::string& title, bool empty_code) const
{
    section(title);
    print_list_add_line(empty_code ? "" : code_header(bus), nullptr, nullptr, nullptr, 0, 0, 0, 0, 0, PRN_COL_HEADER);
}

void Builder::text(unsigned off, const char* v) const
{
    if (v)
        KX2prn_add_value_text(at(off), bus, KX2PRN_GREEN, v);
    else
        KX2prn_add_value_text(at(off), bus, KX2PRN_GREY, T(txt_out_of_range));
}

void Builder::desc_text(unsigned off, const std::string& desc, const char* v) const
{
    if (v)
        KX2prn_add_desc_value(at(off), bus, desc.c_str(), KX2PRN_GREEN, v);
    else
        KX2prn_add_desc_value(at(off), bus, desc.c_str(), KX2PRN_GREY, T(txt_out_of_range));
}

const char* code_header(std::uint16_t bus) { return T(txt_code_headers[bus < 2 ? bus : 2]); }

// The number and the name both come from the method that the index lookup returns, not directly
// from the argument, so the two parts of the text agree with each other.
std::string homing_text(int method)
{
    const int i = KX2get_homing_index(method);
    const int m = KX2get_homing_method(i);
    static const char* const names[][3] = {
        {"Battuta Mec. CW", "Mech. stop CW", "Arr\u00eat m\u00e9c. CW"},
        {"Battuta Mec. CCW", "Mech. stop CCW", "Arr\u00eat m\u00e9c. CCW"},
        {"Battuta Mec. CW (t.z.)", "Mech. stop CW (i.p.)", "Arr\u00eat m\u00e9c. CW (i.p.)"},
        {"Battuta Mec. CCW (t.z.)", "Mech. stop CCW (i.p.)", "Arr\u00eat m\u00e9c. CCW (i.p.)"},
        {"Niente", "No Homing", "No Homing"},
        {"Fine Corsa CCW (t.z.)", "Switch CCW (i.p.)", "Switch CCW (i.p.)"},
        {"Fine Corsa CW (t.z.)", "Switch CW (i.p.)", "Switch CW (i.p.)"},
        {"Sensore Home (t.z.)", "Home Switch (i.p.)", "Home Switch (i.p.)"},
        {"Fine Corsa CCW", "Switch CCW", "Switch CCW"},
        {"Fine Corsa CW", "Switch CW", "Switch CW"},
        {"Sensore Home", "Home Switch", "Home Switch"},
        {"Tacca Zero CCW", "Index Pulse CCW", "Index Pulse CCW"},
        {"Tacca Zero CW", "Index Pulse CW", "Index Pulse CW"},
        {"Posizione Attuale", "Current Pos", "Current Pos"},
    };
    // Maps the method to one of the 14 name rows: -4 to 2 map one to one onto 0 to 6, 3 to 14
    // share the home switch with index pulse, 17 and 18 are the limit switches, up to 30 share the
    // plain home switch, and 33 to 35 give 11 to 13. For 35 the sum is 35 - 33 + 11 = 13, "Current
    // Pos". The array is read without a further check, so a new method needs a branch here and a
    // name row in the same place.
    unsigned k;
    if (m < 0)
        k = unsigned(m + 4);
    else if (m <= 2)
        k = unsigned(m + 4);
    else if (m <= 14)
        k = 7;
    else if (m == 17)
        k = 8;
    else if (m == 18)
        k = 9;
    else if (m <= 30)
        k = 10;
    else
        k = unsigned(m - 33 + 11);
    // Brackets keep a minus sign apart from the separating dash, as in "[-4]-Mech. stop CW".
    const std::string num = m < 0 ? "[" + std::to_string(m) + "]" : std::to_string(m);
    return num + "-" + names[k][set_language()];
}

void add_size_lines(const Builder& b, bool image0)
{
    const unsigned size = b.u8(1);
    // Byte 1 is an index into the active size table; one past its end prints as out of range
    // instead of reading beyond the table.
    if (size < KX2size_active.count) {
        const char* name = KX2size_active.table[size].name;
        // The length stops at 12, so a name that fills all 12 characters needs no terminating
        // zero.
        const std::string text = std::string(name, strnlen(name, 12)) + " A";
        b.desc_text(1, T(msg_drive_size), text.c_str());
    } else {
        b.desc_text(1, T(msg_drive_size), nullptr);
    }
    const unsigned cls = (b.u8(56) >> 1) & 3u;
    b.desc_text(56, T(msg_voltage_size), cls < 2 ? txt_voltage_classes[line() == 0 ? 0 : 1][cls] : nullptr);
    std::string version = "----";
    std::uint32_t colour = KX2PRN_BLACK;
    // The software version comes from the live link and not from the image, so it needs image 0
    // and a connected drive. Otherwise the row still appears, with black dashes.
    if (image0 && (Qx.kx2.link.flags.load() & LNK_CONNECTED)) {
        std::uint8_t major = 0, minor = 0;
        {
            // Both bytes are copied under one lock so that major and minor belong to the same
            // identification; the text is built after the lock is released.
            std::lock_guard<std::mutex> g(Qx.kx2.link.data_lock);
            major = Qx.kx2.link.ident[16];
            minor = Qx.kx2.link.ident[17];
        }
        char mm[8];
        // Minor is padded to two digits, so 3 and 7 print as 3.07.
        std::snprintf(mm, sizeof mm, "%02u", unsigned(minor));
        version = std::string(T(msg_version)) + " " + std::to_string(major) + "." + mm;
        colour = KX2PRN_GREEN;
    }
    print_list_add_line("----", T(txt_software_drive), version.c_str(), "", 1, colour, 0, 0, 0, PRN_ROW);
}

}  // namespace kx2prn

using namespace kx2prn;

namespace {
// Identity is by address: an image with the same contents stored elsewhere does not count as image
// 0.
bool is_image0(const _Kx2_Par* image) { return image == &Qx.kx2.par[0]; }

constexpr unsigned mdb_rates[6] = {9600, 14400, 19200, 38400, 57600, 115200};
constexpr unsigned can_rates[9] = {10, 20, 50, 100, 125, 250, 500, 800, 1000};

// The image stores a position in a rate table, not the rate: 3 gives 38400 on Modbus and 100 on
// CANopen. A position past the table prints dashes.
std::string rate_text(const unsigned* rates, unsigned n, unsigned index)
{
    return index < n ? std::to_string(rates[index]) : std::string("-----");
}
}  // namespace

// The rows here use bus 0, so their codes print as dashes. The local bus variable below serves
// just to choose which protocol section follows the common rows.
void KX2prn_add_field_bus(const _Kx2_Par* image)
{
    const Builder b{image, 0};
    b.group(T(txt_field_bus));
    b.section_hdr(T(txt_field_bus), true);
    b.text(90, pick(txt_control_sources, b.u16(90)));
    b.desc_text(88, T(txt_mode_addr), T(txt_addr_modes[b.bit(88, 0) ? 1 : 0]));
    std::uint16_t bus = 0;
    if (is_image0(image)) {
        // For image 0 the section follows the option board the link reports, provided bit 3 of
        // byte 88 is set. Board 1 serves two protocols and bit 4 picks CANopen or Modbus; board 3
        // means EtherCAT. Any other board leaves bus at 0 and no protocol section is printed.
        if (b.bit(88, 3)) {
            const unsigned board = Qx.kx2.link.option_board.load();
            if (board == 1)
                bus = b.bit(88, 4) ? 2 : 1;
            else if (board == 3)
                bus = 3;
        }
    } else {
        // Other images have no live board to ask, so the stored control source decides: 1 to 3
        // name the protocol directly, anything else prints no section.
        const unsigned source = b.u16(90);
        bus = source >= 1 && source <= 3 ? std::uint16_t(source) : 0;
    }
    if (bus == 1) {
        b.section_hdr(T(txt_modbus), true);
        b.par(92);
        b.value(96, T(txt_bit_rate), rate_text(mdb_rates, 6, b.u16(96)), KX2PRN_BLACK, "Bits/s");
        b.text(94, pick(txt_parities, b.u16(94)));
        b.par(98);
        b.on_off(88, T(txt_timeout_enable), b.bit(88, 1));
    } else if (bus == 2) {
        b.section_hdr(T(txt_canopen), true);
        b.par(100);
        b.value(102, T(txt_bit_rate), rate_text(can_rates, 9, b.u16(102)), KX2PRN_BLACK, "Kbits/s");
        b.par(104);
        b.on_off(88, T(txt_timeout_enable), b.bit(88, 2));
    } else if (bus == 3) {
        b.section_hdr(T(txt_ethercat), true);
        b.par(106);
    }
}

void KX2prn_add_reserved_setup(const _Kx2_Par* image, std::uint16_t bus)
{
    const Builder b{image, bus};
    // Two builders share the image: the size lines carry codes of the caller's bus, while the
    // remaining rows use bus 0 and print dashes under an empty code header.
    const Builder g{image, 0};
    g.group(T(txt_reserved_setup));
    g.section_hdr(T(txt_currents_sizes), true);
    add_size_lines(b, is_image0(image));
    g.par(54, 1);
    g.par(46, 1);
    g.par(36, 2);
    g.par(48, 1);
    g.section_hdr(T(txt_i2t_test), true);
    g.par(28, 2);
    g.par(32);
    g.par(30, 2);
    g.par(34);
    g.section_hdr(T(txt_dcbus), true);
    for (unsigned off : {38u, 40u, 42u, 44u})
        g.par(off);
    if (line() == 1) {
        g.section_hdr(T(txt_braking), true);
        for (unsigned off : {1292u, 1294u, 1296u, 1298u, 1300u})
            g.par(off);
        g.section_hdr(T(txt_fan), true);
        g.par(50, 1);
        g.par(52, 1);
    }
}

void KX2prn_add_io_mode(const _Kx2_Par* image, std::uint16_t image_index)
{
    // The last argument is the bus whose codes the rows show; 0 gives dashes. The reserved setup
    // must get the same bus and come last.
    KX2prn_add_control_setup(image, image_index, 0);
    KX2prn_add_reserved_setup(image, 0);
}

void KX2prn_add_modbus_mode(const _Kx2_Par* image, std::uint16_t image_index)
{
    KX2prn_add_control_setup(image, image_index, 1);
    KX2prn_add_reserved_setup(image, 1);
}

void KX2prn_build_list(const _Kx2_Par* image, std::uint16_t image_index, std::int16_t print_set)
{
    // Clearing comes first because the makers append to one shared list, and rows of an earlier
    // print would otherwise stay in front. The fieldbus group is added before the set is examined,
    // so an unknown set number still yields a list with that group alone.
    print_list_clear_lines();
    KX2prn_add_field_bus(image);
    switch (print_set) {
    case KX2PRN_SET_IO: KX2prn_add_io_mode(image, image_index); break;
    case KX2PRN_SET_MODBUS: KX2prn_add_modbus_mode(image, image_index); break;
    case KX2PRN_SET_CANOPEN: KX2prn_add_canopen_mode(image, image_index); break;
    case KX2PRN_SET_ETHERCAT: KX2prn_add_ethercat_mode(image, image_index); break;
    default: break;
    }
}
