// KX2 CANopen print set (DS301 and DS402 groups) and the EtherCAT print set.
#include <cstddef>
#include <cstring>
#include <string>

#include "core/Globvar.h"
#include "kx2/print/KX2prn_int.h"
#include "model/Kx2busx.h"
#include "model/Kx2tables.h"
#include "print/Print_list.h"

using namespace kx2prn;

namespace {

// Adds the rows of the CANopen and EtherCAT print sets to the shared print list, in the order of
// the calls. Both entry functions use a Builder that pairs the image with bus type 2, so a byte
// offset is enough to find a field's code and name in the CANopen dictionary. Stored parameters
// come from the image, while the device data and the control and status words come from the
// runtime record KX2rt. The EtherCAT set prints its sync manager groups first and then runs the
// whole CANopen set.
Msg3 txt_enable_pos_limits = {"Enable position limits", "Enable position limits", "Enable position limits"};
// Byte offsets of the input filter times by input number. They jump from 1416 to 1482 after input
// 7, so they cannot be computed, and input_count() must not exceed 11.
constexpr unsigned filter_words[11] = {1402, 1404, 1406, 1408, 1410, 1412, 1414, 1416, 1482, 1484, 1486};

std::string num(long n) { return std::to_string(n); }

// A live value of the runtime record (the record is packed: no typed pointers into it).
#define RT(field) (reinterpret_cast<const std::uint8_t*>(&KX2rt) + offsetof(_Kx2_Rt, field))

// Value of an image field as its dictionary row describes it (size, sign); 0 without a row.
long row_value(const Builder& b, unsigned off)
{
    // The row stays -1 when the dictionary has no entry for the field. The result is then 0, which
    // a caller cannot tell from a stored 0.
    int row = -1;
    const _Obj_Rec* t = KX2bus_lookup(b.bus, b.at(off), &row, nullptr, nullptr);
    return t && row >= 0 ? long(KX2prn_read_value(t[row], b.at(off), b.bus)) : 0;
}

void live_hex(const std::uint8_t* field)
{
    KX2prn_add_value_text(field, 2, KX2PRN_BLACK, hex_text(rd_le32(field), 8).c_str());
}

// comm and map are the byte offsets of the communication and mapping records, and type_at is the
// distance from comm to the transmission type byte: 4 for an RPDO, 8 for a TPDO. A mapping record
// holds eight 32-bit entries and one more field at map + 32, which is printed before them.
void pdo(const Builder& b, unsigned comm, unsigned map, unsigned type_at, Msg3& label)
{
    b.hex(comm, 8);
    const unsigned t = b.u8(comm + type_at);
    const std::string type = num(t) + " - " + msg_pdo_type_class[set_language()][messaggi_get_pdo_type_class(t)];
    KX2prn_add_value_text(b.at(comm + type_at), 2, KX2PRN_GREEN, type.c_str());
    b.par(map + 32);
    // All eight entries are printed, whatever the field at map + 32 says; n = 3 reads map + 8.
    for (unsigned n = 1; n <= 8; ++n) {
        const unsigned off = map + 4 * (n - 1);
        b.value(off, T(label) + num(n), hex_text(b.u32(off), 8), KX2PRN_BLACK);
    }
}

void ds301(const Builder& b, bool image0)
{
    const char* dashes = T(txt_dashes5);
    b.group(T(txt_ds301));
    b.section_hdr(T(txt_drive_info));
    live_hex(RT(can_device_type));
    for (const std::uint8_t* field : {RT(can_device_name), RT(can_sw_version)}) {
        const char* text = reinterpret_cast<const char*>(field);
        // The 32-byte text need not end in a zero, hence the bounded length. A drive file gives an
        // empty string, and so does an empty name; both print as black dashes.
        const std::string s = image0 ? std::string(text, strnlen(text, 32)) : std::string();
        KX2prn_add_value_text(text, 2, s.empty() ? KX2PRN_BLACK : KX2PRN_GREEN, s.empty() ? dashes : s.c_str());
    }
    live_hex(RT(can_vendor_id));
    for (const std::uint8_t* field : {RT(can_product_code), RT(can_revision)}) {
        if (image0 && rd_le32(field) != 0)
            KX2prn_add_par_hex(field, 2, b.P, 8);
        else
            KX2prn_add_value_text(field, 2, KX2PRN_BLACK, dashes);
    }

    b.section_hdr(T(txt_comm_data));
    KX2prn_add_par_hex(RT(can_cob_sync), 2, b.P, 8);
    b.par(6512);
    b.par(6514);
    b.hex(6520, 8);
    b.hex(6524, 8);
    b.hex(6516, 8);

    b.section_hdr(T(txt_ds301_alarms));
    b.hex(6472, 2);
    b.par(6508);
    for (unsigned n = 1; n <= 8; ++n) {
        const unsigned off = 6476 + 4 * (n - 1);
        const std::uint32_t e = b.u32(off);
        // Only 1 to FFFFh is converted: the cast would cut a larger word, such as 00018130h to
        // 8130h, and could name an alarm the entry does not hold.
        const int a = e != 0 && e <= 0xFFFF ? KX2can_emcy_to_alarm(std::uint16_t(e)) : -1;
        std::string desc = T(txt_mem) + num(n) + ": ";
        const bool named = a >= 0;
        desc += named && a < 29 ? msg_alarm_names[a][set_language()] : dashes;
        b.value(off, desc, hex_text(e, 8), named ? KX2PRN_RED : KX2PRN_BLACK);
    }

    for (unsigned k = 0; k < 4; ++k) {
        b.section_hdr("DS301 RPDO" + num(k + 1));
        pdo(b, 6528 + 8 * k, 6560 + 36 * k, 4, txt_rpdo_map);
    }
    for (unsigned k = 0; k < 4; ++k) {
        b.section_hdr("DS301 TPDO" + num(k + 1));
        // TPDO communication records are 12 bytes apart, not 8 as for the RPDOs; TPDO 4 (k = 3)
        // reads 6740 and 6860.
        pdo(b, 6704 + 12 * k, 6752 + 36 * k, 8, txt_tpdo_map);
    }
}

void ds402(const Builder& b)
{
    b.group(T(txt_ds402));
    b.section_hdr(T(txt_control));
    // The mode is a signed byte, since DS402 gives negative numbers to manufacturer modes: FFh
    // must reach the conversion as -1, not 255.
    b.text(7128, T(txt_can_modes[KX2can_mode_to_index(std::int8_t(b.u8(7128)))]));
    KX2prn_add_par_hex(RT(can_6040), 2, b.P, 4);
    KX2prn_add_par_hex(RT(can_6041), 2, b.P, 4);

    b.section_hdr(T(txt_control_setting));
    b.text(7084, pick(txt_abort_opt, row_value(b, 7084)));
    const long qs = row_value(b, 7124);
    b.text(7124, qs == 3 || qs == 4 ? nullptr : pick(txt_qs_opt, qs));
    b.text(7126, pick(txt_halt_opt, row_value(b, 7126)));
    b.text(7188, pick(txt_fault_opt, row_value(b, 7188)));
    for (unsigned off : {7180u, 7116u, 7120u, 7190u})
        b.par(off);

    b.section_hdr(T(txt_digital_inputs));
    b.hex(7186, 2);
    b.section_hdr(T(txt_bit_setting));
    static const char* const prefixes[8] = {"Bit 0 - IN2: ", "Bit 1 - IN2: ", "Bit 2 - IN3: ", "Bit 3 - IN3: ",
                                            "Bit 4 - IN4: ", "Bit 5 - IN5: ", "Bit 6 - IN5: ", "Bit 7 - IN5: "};
    // All eight rows describe bits of the one byte at 7186. The prefixes, txt_in_bits and the
    // branches below share the index n, so they must change together: bits 0, 2 and 5 are on/off,
    // bit 7 is the measuring mode, and bits 1, 3, 4 and 6 are contact types.
    for (unsigned n = 0; n < 8; ++n) {
        const std::string desc = std::string(prefixes[n]) + T(txt_in_bits[n]);
        const bool on = b.bit(7186, n);
        if (n == 0 || n == 2 || n == 5)
            b.on_off(7186, desc, on);
        else if (n == 7)
            b.desc_text(7186, desc, T(txt_meas_modes[on ? 1 : 0]));
        else
            b.desc_text(7186, desc, T(txt_contact[on ? 1 : 0]));
    }

    b.section_hdr(T(txt_filter_inputs));
    for (unsigned n = 0; n < input_count(); ++n)
        b.par(filter_words[n], 1);

    b.section_hdr(T(txt_ds402_factors));
    for (unsigned off : {7172u, 7176u, 1304u, 1308u, 1312u, 1316u, 1320u, 1324u})
        b.par(off);
    b.on_off(7153, T(txt_bit) + std::string(T(txt_pol_position)), b.bit(7153, 7));
    b.on_off(7153, T(txt_bit) + std::string(T(txt_pol_velocity)), b.bit(7153, 6));

    b.section_hdr(T(txt_position));
    // Stored values 0 and 3 select texts 1 and 2; any other value, negative ones included, selects
    // text 0.
    const int profile = b.s16(7138);
    b.text(7138, T(txt_pos_profile[profile == 0 ? 1 : profile == 3 ? 2 : 0]));
    for (unsigned off : {1728u, 1732u, 1736u, 1740u, 1744u, 1786u})
        b.par(off);

    b.section_hdr(T(txt_position_setting));
    for (unsigned off : {1344u, 1352u, 1760u, 1756u})
        b.par(off);
    b.on_off(7185, T(txt_enable_pos_limits), b.bit(7185, 0));
    b.on_off(7185, T(txt_enable_pos_torque), b.bit(7185, 1));
    b.desc_text(7185, T(txt_mode_rounding), T(txt_rounding[b.bit(7185, 2) ? 1 : 0]));
    b.desc_text(7138, T(txt_mode_rounding), T(txt_rounding[b.bit(1780, 3) ? 1 : 0]));
    b.par(1752);

    b.section_hdr(T(txt_profile_velocity));
    for (unsigned off : {1552u, 1736u, 1740u, 7130u, 7132u, 7134u, 7136u})
        b.par(off);

    b.section_hdr(T(txt_velocity_mode_sec));
    for (unsigned off : {7088u, 7100u, 7104u, 7108u, 7112u, 7092u, 7096u})
        b.par(off);

    b.section_hdr(T(txt_home));
    b.text(7152, homing_text(std::int8_t(b.u8(7152))).c_str());
    for (unsigned off : {1628u, 1632u, 1636u})
        b.par(off);

    b.section_hdr(T(txt_interpolation));
    for (unsigned off : {7156u, 7168u, 7169u})
        b.par(off);

    b.section_hdr(T(txt_torque_mode));
    b.text(7144, T(txt_torque_profile[row_value(b, 7144) == 0 ? 1 : 0]));
    b.par(5370);
    b.par(7140);

    add_gearbox(b, false);
}

}  // namespace

void KX2prn_add_canopen_mode(const _Kx2_Par* image, std::uint16_t image_index)
{
    const Builder b{image, 2};
    KX2prn_add_drive_setup(image, 2);
    ds301(b, image_index == 0);
    ds402(b);
    KX2prn_add_reserved_setup(image, 2);
}

void KX2prn_add_ethercat_mode(const _Kx2_Par* image, std::uint16_t image_index)
{
    const Builder b{image, 2};
    b.group(T(txt_ethercat));
    b.section_hdr(T(txt_sync_manager));
    // The number of sync managers is a constant of the dictionary (1C00h sub 0).
    const _Bus_Dict& can = KX2bus_dicts[KX2_DICT_CANOPEN];
    // The search goes by object number because the dictionary, not the image, holds this value.
    // Without a row, or when the row has no variable, the line is left out.
    const int r = KX2find_bus_ob_index(0x1C00, 0, can.tpl, can.count);
    if (r >= 0)
        if (const std::uint8_t* sm = KX2bus_var_ptr(can.tpl[r]))
            KX2prn_add_par_named(sm, 2, image, 0, T(txt_sm_type_number), "");
    for (unsigned n = 1; n <= 4; ++n)
        b.named(6895 + n, 0, std::string(T(txt_sm_type)) + "[" + num(n) + "]", "");

    b.section_hdr(T(txt_rpdo_assign));
    b.par(6908);
    for (unsigned n = 1; n <= 4; ++n) {
        const unsigned off = 6900 + 2 * (n - 1);
        b.value(off, std::string(T(txt_assigned_rpdo)) + "[" + num(n) + "]", hex_text(b.u16(off), 4), KX2PRN_BLACK);
    }
    b.section_hdr(T(txt_tpdo_assign));
    b.par(6918);
    for (unsigned n = 1; n <= 4; ++n) {
        const unsigned off = 6910 + 2 * (n - 1);
        b.value(off, std::string(T(txt_assigned_tpdo)) + "[" + num(n) + "]", hex_text(b.u16(off), 4), KX2PRN_BLACK);
    }

    // The output and input records share one layout and lie 32 bytes apart, so base is all that
    // differs: base + 16 is 6936 or 6968.
    for (unsigned base : {6920u, 6952u}) {
        b.section_hdr(T(base == 6920 ? txt_sync_output : txt_sync_input));
        const char* type = pick(txt_sync_types, row_value(b, base));
        b.value(base, T(txt_sync_type), type ? type : T(txt_out_of_range), type ? KX2PRN_BLACK : KX2PRN_GREY);
        b.par(base + 4);
        b.hex(base + 8, 4);
        b.par(base + 12);
        b.par(base + 16);
    }
    KX2prn_add_canopen_mode(image, image_index);
}
