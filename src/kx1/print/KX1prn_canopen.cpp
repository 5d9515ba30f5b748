// KX1 CANopen print set: drive and motor sections with CANopen codes, the DS301
// communication objects with the PDO maps, the DS402 drive-profile objects and the
// reserved setup.
#include <cstring>
#include <string>

#include "core/Globvar.h"
#include "core/Utx.h"
#include "kx1/print/KX1prn_int.h"
#include "model/Kx1busx.h"
#include "print/Print_list.h"

using namespace kx1prn;

namespace {

std::string num(long n) { return std::to_string(n); }

// The field's address selects the row that gives the line its code and name, while the printed
// number is passed separately as v. The bus type is fixed to CANopen.
void hex_value(const void* field, std::uint32_t v, unsigned digits)
{
    KX1prn_add_value_text(field, 2, KX2PRN_BLACK, hex_text(v, digits).c_str());
}

void pdo(const Builder& b, unsigned comm, unsigned map, const char* label, bool transmit)
{
    if (transmit)
        KX1prn_add_tpdo(b.P, b.at(comm), b.at(map), label, b.bus);
    else
        KX1prn_add_rpdo(b.P, b.at(comm), b.at(map), label, b.bus);
}

void add_pdo(const _Kx1_Par* image, const void* comm, const void* map, const char* label, std::uint16_t bus,
             bool transmit)
{
    // Layout of the two records: comm has a value printed as 8 hex digits at byte 0, the
    // transmission type at byte 4 and, for a transmit PDO, one more field at byte 6. In map the
    // eight 4-byte entries fill bytes 0 to 31 and a further field follows at 32, printed ahead of
    // them.
    const auto* c = static_cast<const std::uint8_t*>(comm);
    const auto* m = static_cast<const std::uint8_t*>(map);
    KX1prn_add_par_hex(image, c, 8, bus);
    const unsigned t = c[4];
    const std::string type = num(t) + " - " + msg_pdo_type_class[set_language()][messaggi_get_pdo_type_class(t)];
    KX1prn_add_value_text(c + 4, bus, KX2PRN_GREEN, type.c_str());
    if (transmit)
        KX1prn_add_par(image, c + 6, 1, bus);
    KX1prn_add_par(image, m + 32, 0, bus);
    // Prints all eight entries, whatever the field at byte 32 holds. Entry 3, for example, is read
    // from bytes 8 to 11 and named with the label followed by 3.
    for (unsigned k = 1; k <= 8; ++k) {
        const std::uint8_t* e = m + 4 * (k - 1);
        const std::string desc = label + num(k);
        KX1prn_add_desc_value_unit(e, bus, desc.c_str(), "", KX2PRN_BLACK, hex_text(rd_le32(e), 8).c_str());
    }
}

// Device name, software version and the last two identity values come from the link state, so they
// describe the connected drive and are replaced by dashes when the drive file is printed. The
// device type and the first identity value are printed in both cases.
void ds301(const Builder& b, bool image0)
{
    const char* dashes = T(kx2prn::txt_dashes5);
    b.group(T(kx2prn::txt_ds301));
    b.section_hdr(T(kx2prn::txt_drive_info));
    hex_value(&KX1rt.can_device_type, KX1rt.can_device_type, 8);
    for (const char* text : {KX1rt.can_device_name, KX1rt.can_sw_version}) {
        // The length is capped at 32, so a text that fills its buffer without a terminator is not
        // read past that point.
        const std::string s = image0 ? std::string(text, strnlen(text, 32)) : std::string();
        // The field's address is passed even when dashes are shown, because it still selects the
        // row of the line.
        KX1prn_add_value_text(text, 2, s.empty() ? KX2PRN_BLACK : KX2PRN_GREEN, s.empty() ? dashes : s.c_str());
    }
    hex_value(&KX1rt.identity[0], KX1rt.identity[0], 8);
    for (const std::uint32_t* id : {&KX1rt.identity[1], &KX1rt.identity[2]}) {
        // An identity value of zero is shown as dashes too, also for the connected drive.
        if (image0 && *id != 0)
            hex_value(id, *id, 8);
        else
            KX1prn_add_value_text(id, 2, KX2PRN_BLACK, dashes);
    }

    b.section_hdr(T(kx2prn::txt_comm_data));
    KX1prn_add_par_hex(b.P, &KX1rt.can_cob_sync, 8, 2);
    b.par(1576);
    b.par(1578);
    b.hex(1584, 8);
    b.hex(1588, 8);
    b.hex(1580, 8);

    b.section_hdr(T(kx2prn::txt_ds301_alarms));
    b.hex(1536, 2);
    b.par(1572);
    for (unsigned n = 1; n <= 8; ++n) {
        // The alarm memory is eight consecutive 32-bit entries: entry 1 at 1540, entry 8 at 1568.
        const unsigned off = 1540 + 4 * (n - 1);
        const std::uint32_t e = b.u32(off);
        // An entry names an alarm when its whole value is a known emergency code (the
        // table's empty slots match nothing); the name is that of alarm code (alarm
        // number + 1).
        const int a = KX1can_emcy_value_to_alarm(e);
        const char* name = a >= 0 ? alarm_name(unsigned(a) + 1) : nullptr;
        std::string desc = T(kx2prn::txt_mem) + num(n) + ": ";
        desc += name ? name : dashes;
        // An entry without a name still prints its raw value, in black with dashes in the
        // description, so an unknown code stays visible.
        b.value(off, desc, hex_text(e, 8), name ? KX2PRN_RED : KX2PRN_BLACK);
    }

    for (unsigned k = 0; k < 4; ++k) {
        b.section_hdr("DS301 RPDO" + num(k + 1));
        // The four receive records are 8 bytes apart and their maps 36, the size add_pdo() reads
        // through. For k = 3 that gives 1620 and 1736, and the last map ends just before 1772,
        // where the transmit records start.
        pdo(b, 1596 + 8 * k, 1628 + 36 * k, T(kx2prn::txt_rpdo_map), false);
    }
    for (unsigned k = 0; k < 4; ++k) {
        b.section_hdr("DS301 TPDO" + num(k + 1));
        // Transmit records are 16 bytes apart, not 8 as for receive. Four of them from 1772 end at
        // 1836, where their maps start.
        pdo(b, 1772 + 16 * k, 1836 + 36 * k, T(kx2prn::txt_tpdo_map), true);
    }
}

void ds402(const Builder& b)
{
    b.group(T(kx2prn::txt_ds402));
    b.section_hdr(T(kx2prn::txt_control));
    // The stored mode is turned into a list index before the text is picked; the options at 2000,
    // 2050 and 2308 are used as the index directly.
    const int mode = KX1can_mode_to_index(int(row_value(b, 2052)));
    b.text(2052, pick(txt_can_modes, mode));
    // Control and status word come from the link state and not from the image, so they are the
    // same whichever image is printed.
    KX1prn_add_par_hex(b.P, &KX1rt.control_word, 4, 2);
    KX1prn_add_par_hex(b.P, &KX1rt.status_word, 4, 2);

    b.section_hdr(T(kx2prn::txt_control_setting));
    b.text(2000, pick(kx2prn::txt_abort_opt, row_value(b, 2000)));
    // Quick stop codes 1, 2, 5 and 6 have their own text; any other code is shown as the
    // list's first text, as the page's list does.
    static constexpr unsigned qs_codes[5] = {0, 1, 2, 5, 6};
    // Two steps: the stored code becomes a list index, and qs_codes turns the index into the
    // number of the text. Index 3 gives text 5 and index 4 text 6; an index outside 0 to 4 falls
    // back to text 0.
    const int qs = utx_option_to_index(int(row_value(b, 2048)));
    b.text(2048, T(kx2prn::txt_qs_opt[qs_codes[qs >= 0 && qs < 5 ? qs : 0]]));
    b.text(2050, pick(kx2prn::txt_halt_opt, row_value(b, 2050)));
    b.text(2308, pick(kx2prn::txt_fault_opt, row_value(b, 2308)));
    // The order of the offsets in this and the following lists is the order of the printed lines,
    // so sorting them would rearrange the printout.
    for (unsigned off : {2252u, 2040u, 2044u, 2310u})
        b.par(off);

    b.section_hdr(T(kx2prn::txt_digital_inputs));
    // The same byte is printed whole here and then split into one line per bit below. A value of
    // 0x05 has bits 0 and 2 set, so the two limit inputs show as on and bit 5 as off.
    b.hex(2266, 2);
    b.section_hdr(std::string(T(txt_bit_prefix)) + T(txt_setting_inputs));
    const auto contact = [&](unsigned bit) { return T(kx2prn::txt_contact[b.bit8(2266, bit) ? 1 : 0]); };
    const std::string type_contact = T(txt_type_contact);
    b.on_off(2266, std::string("Bit 0 - IN2: ") + T(txt_input_names[IN_LIMIT_CW]), b.bit8(2266, 0));
    b.desc_text(2266, "Bit 1 - IN2: " + type_contact, contact(1));
    b.on_off(2266, std::string("Bit 2 - IN3: ") + T(txt_input_names[IN_LIMIT_CCW]), b.bit8(2266, 2));
    b.desc_text(2266, "Bit 3 - IN3: " + type_contact, contact(3));
    b.desc_text(2266, "Bit 4 - IN4: " + type_contact, contact(4));
    b.on_off(2266, std::string("Bit 5 - IN5: ") + T(kx2prn::txt_measuring_pos), b.bit8(2266, 5));
    b.desc_text(2266, "Bit 6 - IN5: " + type_contact, contact(6));
    b.desc_text(2266, std::string("Bit 7 - IN5: ") + T(kx2prn::txt_measuring_mode),
                T(kx2prn::txt_meas_modes[b.bit8(2266, 7) ? 1 : 0]));

    b.section_hdr(T(kx2prn::txt_filter_inputs));
    // Six 16-bit steps, 250 to 260 inclusive, each printed with one decimal.
    for (unsigned off = 250; off <= 260; off += 2)
        b.par(off, 1);

    b.section_hdr(T(kx2prn::txt_ds402_factors));
    for (unsigned off : {2240u, 2244u, 2144u, 2148u, 2156u, 2160u, 2168u, 2172u})
        b.par(off);
    const std::string pol = std::string(T(kx2prn::txt_bit)) + T(txt_polarity) + "-";
    // Position polarity is bit 7 and velocity polarity bit 6: a value of 0x80 prints the first as
    // on and the second as off.
    b.on_off(2185, pol + T(txt_position_word), b.bit8(2185, 7));
    b.on_off(2185, pol + T(txt_velocity_word), b.bit8(2185, 6));

    b.section_hdr(T(kx2prn::txt_position));
    const int profile = utx_profile_type_to_index(int(row_value(b, 2128)));
    b.text(2128, pick(kx2prn::txt_pos_profile, profile));
    for (unsigned off : {2100u, 2116u, 2120u, 2124u, 2256u, 2312u, 2260u})
        b.par(off);
    // The byte at 2265 is shared between sections: bit 3 is printed here, bits 0 to 2 under the
    // position settings.
    b.on_off(2265, T(txt_enable_pos_input1), b.bit8(2265, 3));

    b.section_hdr(T(kx2prn::txt_position_setting));
    for (unsigned off : {2068u, 2072u, 2108u, 2104u})
        b.par(off);
    b.on_off(2265, T(txt_enable_pos_limits), b.bit8(2265, 0));
    b.on_off(2265, T(kx2prn::txt_enable_pos_torque), b.bit8(2265, 1));
    b.desc_text(2265, T(kx2prn::txt_mode_rounding), T(kx2prn::txt_rounding[b.bit8(2265, 2) ? 1 : 0]));
    b.par(2180);

    b.section_hdr(T(kx2prn::txt_profile_velocity));
    // 2120 and 2124 were already printed in the position section. They are repeated because both
    // sections use these fields, so each list stays complete by itself.
    for (unsigned off : {2236u, 2120u, 2124u, 2088u, 2090u, 2092u, 2094u})
        b.par(off);
    b.on_off(2314, T(txt_enable_error_speed), b.bit(2314, 0));
    b.par(2316);
    b.par(2320);

    b.section_hdr(T(kx2prn::txt_velocity_mode_sec));
    for (unsigned off : {2004u, 2024u, 2028u, 2032u, 2036u, 2016u, 2020u})
        b.par(off);

    b.section_hdr(T(kx2prn::txt_home));
    // Kept in a named string because the next line passes a pointer into it, which must stay valid
    // during the call. An empty text is passed on as null.
    const std::string homing = homing_text(int(row_value(b, 2184)));
    b.text(2184, homing.empty() ? nullptr : homing.c_str());
    for (unsigned off : {2188u, 2192u, 2200u})
        b.par(off);

    b.section_hdr(T(kx2prn::txt_interpolation));
    for (unsigned off : {2204u, 2221u, 2222u})
        b.par(off);

    b.section_hdr(T(kx2prn::txt_torque_mode));
    // The texts are in reverse order of the test: a true result picks text 1, a false one text 0.
    b.text(2136, T(kx2prn::txt_torque_profile[utx_code_is_zero(int(row_value(b, 2136))) ? 1 : 0]));
    b.par(2096);
    b.par(2132);

    b.section_hdr(T(kx2prn::txt_gearbox));
    b.par(2268);
    b.par(2270);
    b.par(2304);
    b.text(2274, pick(kx2prn::txt_enc_types, row_value(b, 2274)));
    b.par(2324);
    b.par(2322);
    b.par(2328);

    add_gearbox_phases(b, row_value, 2272, 2276, 2284, 2273, 2288);
    b.text(2275, pick(txt_pos_types, row_value(b, 2275)));
    b.par(2300);
    b.par(2296);
    b.par(2298);
}

}  // namespace

void KX1prn_add_rpdo(const _Kx1_Par* image, const void* comm, const void* map, const char* label, std::uint16_t bus)
{
    // Receive and transmit lists share one writer; the flag only decides whether the extra
    // communication field at byte 6 is printed.
    add_pdo(image, comm, map, label, bus, false);
}

void KX1prn_add_tpdo(const _Kx1_Par* image, const void* comm, const void* map, const char* label, std::uint16_t bus)
{
    add_pdo(image, comm, map, label, bus, true);
}

void KX1prn_add_canopen(const _Kx1_Par* image, std::uint16_t image_index)
{
    const Builder b{image, 2};
    KX1prn_add_drive_setup(image, 2);
    // Only this section needs to know which image it is printing. The index has to match the image
    // pointer, otherwise values of the connected drive would appear beside the parameters of a
    // file.
    ds301(b, image_index == 0);
    ds402(b);
    KX1prn_add_reserved_setup(image, 2);
}
