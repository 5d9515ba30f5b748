// KX2 control-mode group: the middle of the input/output and Modbus print sets.
#include "core/Globvar.h"
#include "kx2/print/KX2prn_int.h"
#include "model/Kx2busx.h"
#include "model/Kx2iofunc.h"
#include "print/Print_list.h"

using namespace kx2prn;

namespace {

// Prints the control-mode group of the input/output and Modbus lists. KX2prn_add_control_setup is
// the entry: its mode serves both as the branch to take and as the bus type of the Builder, so the
// same image offsets get their codes from the dictionary of that mode. It prints settings, inputs,
// factors, speed, ramps and torque itself, then hands over to the gearbox, position and cam
// groups. Homing and jog rows for the last two come from add_home_jog, and the CANopen set calls
// add_gearbox in its shorter form.
Msg3 txt_diseng_short = {"Diseng. type", "Diseng. type", "Diseng. type"};

// Input function words (I/O control, Modbus control) and filter times of the 11 inputs.
constexpr unsigned io_func_words[11] = {142, 144, 146, 148, 150, 152, 154, 156, 172, 174, 176};
// The function tables and the filter table all jump after input 7, here from 6428 to 6432, so an
// offset must be looked up by input number; input_count() must not exceed the 11 entries.
constexpr unsigned mdb_func_words[11] = {6414, 6416, 6418, 6420, 6422, 6424, 6426, 6428, 6432, 6434, 6436};
constexpr unsigned filter_words[11] = {1402, 1404, 1406, 1408, 1410, 1412, 1414, 1416, 1482, 1484, 1486};

std::string num(long n) { return std::to_string(n); }
// "(A) B" and "(A) B - C".
std::string sub(Msg3& a, const std::string& b) { return std::string("(") + T(a) + ") " + b; }
std::string sub(Msg3& a, Msg3& b, const std::string& c) { return sub(a, T(b)) + " - " + c; }

void analog_rows(const Builder& b)
{
    b.desc_text(1360, T(txt_set_an1), T(txt_analog1[b.bit(1360, 2) ? 1 : 0]));
    b.desc_text(1360, T(txt_set_an2), T(txt_analog2[b.bit(1360, 3) ? 1 : 0]));
}

// words and modbus must belong together: words gives only the field whose code is printed, while
// modbus picks the function that makes the setting's text. Inputs are numbered from IN0.
void input_settings(const Builder& b, const unsigned* words, bool modbus)
{
    b.section_hdr(std::string(T(txt_input)) + ": " + T(txt_setting));
    for (unsigned n = 0; n < input_count(); ++n) {
        // The text functions take a colour by reference, so a variable is needed; the rows stay
        // black whatever it holds afterwards.
        std::uint32_t colour = 0;
        const std::string v =
            modbus ? KX2get_input_func_text2(*b.P, n, colour) : KX2get_input_func_text(*b.P, n, colour);
        const std::string desc = std::string(T(txt_input)) + " IN" + num(n);
        int row = -1;
        // Looking the row up first keeps the input on the list: the line makers add nothing for a
        // variable without a row, so such an input is added directly with the code "----".
        if (KX2bus_lookup(b.bus, b.at(words[n]), &row, nullptr, nullptr) && row >= 0)
            b.value(words[n], desc, v, KX2PRN_BLACK);
        else  // the Modbus dictionary has no registers for the Modbus input words
            print_list_add_line("----", desc.c_str(), v.c_str(), "", 1, KX2PRN_BLACK, 0, 0, 0, PRN_ROW);
    }
}

void position_group(const Builder& b)
{
    b.group(T(txt_position));
    b.section_hdr(T(txt_position_data));
    // The word at 1788 decides which rows follow: 0 and 1 print direct settings, 2 and 3 the
    // position table, and a higher value only the common parameters further down.
    const unsigned m = b.u16(1788);
    b.desc_text(1788, T(txt_pos_mgmt_row), pick(txt_pos_mgmt, m));
    if (m <= 1) {
        b.desc_text(1782, T(txt_type_pos_ctrl), T(txt_pos_ctrl[b.bit(1782, 3) ? 1 : 0]));
        analog_rows(b);
        if (m == 0) {
            b.par(1728);
            b.desc_text(1780, T(txt_pos_type), T(txt_pos_types[b.bit(1780, 5) ? 1 : 0]));
        } else {
            b.par(1764);
            b.par(1768);
        }
        b.desc_text(1782, T(txt_velocity_mode), T(txt_vel_source[b.bit(1782, 2) ? 1 : 0]));
        for (unsigned off : {1772u, 1732u, 1736u, 1740u})
            b.par(off);
    } else if (m <= 3) {
        b.par(1772);
        if (m == 3) {
            b.desc_text(1782, T(txt_mode), T(txt_table_mode[b.bit(1782, 0) ? 1 : 0]));
            b.desc_text(1782, T(txt_cycle_row), T(txt_cycle[b.bit(1782, 1) ? 1 : 0]));
            b.par(1790);
            b.par(1792);
        }
        // The fifth table field, in ms, is printed for every table in mode 2, but in mode 3 only
        // with bit 0 of 1782 set.
        const bool timed = m == 2 || b.bit(1782, 0);
        b.section_hdr(sub(txt_position, T(txt_table)));
        // Table rows are 20 bytes apart: four fields at 4-byte steps, a fifth at byte 16 and the
        // flags at byte 18. Row 63 starts at 3060.
        for (unsigned i = 0; i < 64; ++i) {
            const unsigned r = 1800 + 20 * i;
            const std::string pre = "TabPos[" + num(i) + "] ";
            for (unsigned f = 0; f < 4; ++f)
                b.named(r + 4 * f, 0, pre + T(txt_tab_fields[f]), "");
            if (timed)
                b.named(r + 16, 0, pre + T(txt_tab_fields[4]), "ms");
            b.desc_text(r + 18, pre + T(txt_pos_type), T(txt_pos_types[b.bit(r + 18, 0) ? 1 : 0]));
            b.desc_text(r + 18, pre + T(txt_velocity_mode), T(txt_vel_source[b.bit(r + 18, 1) ? 1 : 0]));
            // Bits 2 and 3 hold the connection as a number from 0 to 3: flags of 0Ah give position
            // type 0, velocity source 1 and connection 2.
            if (m == 2)
                b.desc_text(r + 18, pre + T(txt_connection_row), pick(txt_connection, (b.u8(r + 18) >> 2) & 3));
        }
    }

    b.section_hdr(T(txt_pos_params));
    b.desc_text(1784, T(txt_profile_type), pick(txt_profile, b.u16(1784)));
    b.desc_text(1780, T(txt_mode_rounding), T(txt_rounding[b.bit(1780, 3) ? 1 : 0]));
    for (unsigned off : {1744u, 1786u, 1760u, 1756u})
        b.par(off);
    b.on_off(1780, T(txt_enable_limits), b.bit(1780, 1));
    b.on_off(1780, T(txt_enable_pos_torque), b.bit(1780, 2));
    b.par(1752);
    b.desc_text(1794, T(txt_recovery_row), pick(txt_recovery, b.u16(1794)));
    b.desc_text(1796, T(txt_end_pos_row), pick(txt_end_pos, b.u16(1796)));
    b.par(1776);
    add_home_jog(b, T(txt_position));
}

void cam_group(const Builder& b)
{
    b.group(T(txt_cam));
    b.section_hdr(T(txt_cam_config));
    b.par(1456);
    // The word at 3164 carries five settings spread over this group: bit 0 here, bits 1 and 2 for
    // the position types of cyclic and acyclic disengaging, bit 3 for the synchronism and bit 4
    // for the slave correction.
    b.desc_text(3164, T(txt_frequency_mode), T(txt_cam_freq[b.bit(3164, 0) ? 1 : 0]));
    b.par(3174);
    b.par(3176);
    b.on_off(3164, T(txt_enable_sync), b.bit(3164, 3));
    b.par(3108);
    b.par(3112);
    b.on_off(3164, T(txt_correc_slave), b.bit(3164, 4));

    b.section_hdr(sub(txt_cam, T(txt_engaging)));
    b.desc_text(3168, T(txt_engage_type), pick(txt_cam_engage, b.u16(3168)));
    b.section_hdr(sub(txt_cam, T(txt_cam_in_phase)));
    b.par(3116);
    b.section_hdr(sub(txt_cam, T(txt_cam_in_ramp)));
    for (unsigned off : {3120u, 3124u, 3128u})
        b.par(off);
    const std::string cyc = sub(txt_cam, txt_disengaging, T(txt_cyclic));
    b.section_hdr(cyc);
    b.desc_text(3170, T(txt_diseng_short), pick(txt_cam_diseng, b.u16(3170)));
    b.section_hdr(cyc + " - " + T(txt_diseng_dec));
    b.par(3156);
    b.section_hdr(cyc + " - " + T(txt_diseng_pos));
    b.desc_text(3164, T(txt_type_posit), T(txt_pos_types[b.bit(3164, 1) ? 1 : 0]));
    for (unsigned off : {3132u, 3136u, 3140u})
        b.par(off);
    const std::string acy = sub(txt_cam, txt_disengaging, T(txt_acyclic));
    b.section_hdr(acy);
    b.desc_text(3172, T(txt_diseng_short), pick(txt_cam_diseng, 2, b.u16(3172)));
    b.section_hdr(acy + " - " + T(txt_diseng_dec));
    b.par(3160);
    b.section_hdr(acy + " - " + T(txt_diseng_pos));
    b.desc_text(3164, T(txt_type_posit), T(txt_pos_types[b.bit(3164, 2) ? 1 : 0]));
    for (unsigned off : {3144u, 3148u, 3152u})
        b.par(off);

    unsigned start = 0;  // first point of cam k in the pool
    for (unsigned k = 0; k < 8; ++k) {
        const std::string pre = "TabCam[" + num(k) + "] ";
        const std::string title = std::string(T(txt_cam_table)) + " " + num(k) + " - ";
        b.section_hdr(sub(txt_cam, title + T(txt_parameters)));
        // These arrays are indexed by cam: fields 2 bytes apart from 3260 and 3244, and master and
        // slave modules in pairs 8 bytes apart from 3180. Cam 1 reads 3262, 3188, 3192 and 3246.
        b.named(3260 + 2 * k, 0, pre + T(txt_cam_points), "");
        b.named(3180 + 8 * k, 0, pre + T(txt_master_module), "");
        b.named(3184 + 8 * k, 0, pre + T(txt_slave_module), "");
        b.named(3244 + 2 * k, 0, pre + T(txt_number_cams), "");
        b.desc_text(3166, pre + T(txt_mode_cam), T(txt_cam_modes[(b.u16(3166) >> k) & 1u]));
        b.section_hdr(sub(txt_cam, title + T(txt_points)));
        const unsigned count = b.u16(3260 + 2 * k);
        // Points past the 1,024-point pool (counts that add up to more) are not printed.
        for (unsigned p = 0; p < count && start + p < 1024; ++p)
            b.named(3276 + 2 * (start + p), 0, pre + T(txt_cam_point) + "[" + num(p) + "]", "");
        // The next cam begins right after this one's points, so the start moves by the full count
        // even when printing stopped at the pool's end. With counts 1000 and 100, cam 1 starts at
        // 1000 and prints 24 points; cam 2 starts at 1100 and prints none.
        start += count;
    }
    add_home_jog(b, T(txt_cam));
}

}  // namespace

namespace kx2prn {

// Reads the same homing and jog fields whichever group calls it; prefix is the translated group
// name and changes only the section titles, so the position and cam groups show equal values.
void add_home_jog(const Builder& b, const char* prefix)
{
    const std::string home = std::string("(") + prefix + ") " + T(txt_home);
    b.section_hdr(home);
    b.text(1640, homing_text(b.s16(1640)).c_str());
    for (unsigned off : {1628u, 1632u, 1636u, 1624u})
        b.par(off);
    b.section_hdr(home + " - " + T(txt_mech_stop));
    b.par(1642, 1);
    b.par(1644);
    b.section_hdr(std::string("(") + prefix + ") " + T(txt_jog));
    for (unsigned off : {1328u, 1336u, 1340u})
        b.par(off);
}

// modbus_form selects the long form, which the input/output list uses as well, because
// KX2prn_add_control_setup passes true in either mode. It puts the encoder type ahead of 1676 and
// adds field 1708 and the jog section; the short form of the CANopen set prints the encoder type
// after 1462 and has no jog rows.
void add_gearbox(const Builder& b, bool modbus_form)
{
    b.section_hdr(T(txt_gearbox));
    b.par(1666);
    b.par(1668);
    if (modbus_form) {
        b.desc_text(1674, T(txt_enc_type), pick(txt_enc_types, b.u16(1674)));
        b.par(1676);
        b.par(1708);
    } else {
        b.par(1676);
    }
    for (unsigned off : {1456u, 1460u, 1462u})
        b.par(off);
    if (!modbus_form)
        b.desc_text(1674, T(txt_enc_type), pick(txt_enc_types, b.u16(1674)));
    b.section_hdr(sub(txt_gearbox, T(txt_engaging)));
    b.desc_text(1670, T(txt_engage_type), pick(txt_engage, b.u16(1670)));
    b.section_hdr(sub(txt_gearbox, T(txt_vel_engage)));
    b.par(1680);
    b.par(1684);
    b.section_hdr(sub(txt_gearbox, T(txt_pos_engage)));
    b.par(1688);
    b.section_hdr(sub(txt_gearbox, T(txt_disengaging)));
    b.desc_text(1672, T(txt_diseng_type), pick(txt_engage, b.u16(1672)));
    b.section_hdr(sub(txt_gearbox, T(txt_vel_diseng)));
    b.par(1692);
    b.par(1696);
    b.section_hdr(sub(txt_gearbox, T(txt_pos_diseng)));
    b.desc_text(1664, T(txt_pos_type), T(txt_pos_types[b.bit(1664, 0) ? 1 : 0]));
    for (unsigned off : {1704u, 1700u, 1702u})
        b.par(off);
    if (modbus_form) {
        b.section_hdr(sub(txt_gearbox, T(txt_jog)));
        for (unsigned off : {1328u, 1336u, 1340u})
            b.par(off);
    }
}

}  // namespace kx2prn

void KX2prn_add_control_setup(const _Kx2_Par* image, std::uint16_t, std::uint16_t mode)
{
    const Builder b{image, mode};
    b.group(T(txt_control_sources[mode ? 1 : 0]));
    KX2prn_add_drive_setup(image, mode);

    if (mode == 1) {
        b.section_hdr(T(txt_control_setting));
        b.par(6384);
        b.text(6412, pick(txt_mdb_halt, b.s16(6412)));
        b.par(6388);
        b.text(6410, pick(txt_mdb_timeout, b.u16(6410)));
        b.par(6392);
        b.text(6402, pick(txt_mdb_fault, b.s16(6402)));
        b.par(6396);
        b.par(6400, 1);
        b.par(1348);
        b.par(1354);
    }

    const char* op = pick(txt_op_modes, b.u16(mode ? 6404 : 140));
    // pick gives null for a mode without a text. Adding a null pointer to a std::string is
    // undefined, so the title needs the fallback.
    b.section_hdr(std::string(T(txt_input)) + ": " + (op ? op : T(txt_out_of_range)));
    analog_rows(b);
    if (mode == 0) {
        b.desc_text(6408, T(txt_power_onoff), T(txt_power_mode[b.bit(6408, 5) ? 1 : 0]));
        b.par(1420, 1);
        b.par(1422, 1);
        input_settings(b, io_func_words, false);
        b.section_hdr(std::string(T(txt_input)) + ": " + T(txt_polarity));
        // One word holds all polarities, bit n for input n: a value of 5 gives IN0 and IN2 the
        // second text and the others the first.
        const unsigned pol = b.u16(158);
        for (unsigned n = 0; n < input_count(); ++n)
            b.desc_text(158, std::string(T(txt_polarity)) + " IN" + num(n), T(txt_polarities[(pol >> n) & 1u]));
    } else {
        b.on_off(6408, std::string(T(txt_bit7)) + T(txt_measuring_pos), b.bit(6408, 7));
        // Bit 1 of byte 6409 belongs to the word at 6408, which the dictionary describes.
        b.desc_text(6408, T(txt_measuring_mode), T(txt_meas_modes[b.bit(6409, 1) ? 1 : 0]));
        input_settings(b, mdb_func_words, true);
    }

    b.section_hdr(T(txt_filter_inputs));
    for (unsigned n = 0; n < input_count(); ++n)
        b.par(filter_words[n], 1);

    b.section_hdr(T(txt_factors));
    for (unsigned off : {1304u, 1308u, 1312u, 1316u, 1320u, 1324u})
        b.par(off);
    b.on_off(6406, T(txt_reverse_speed), b.bit(6406, 0));

    b.section_hdr(T(txt_position_setting));
    b.par(1344);
    b.par(1352);

    b.section_hdr(T(txt_main_speed));
    b.desc_text(1592, T(msg_type), pick(txt_speed_ref, b.u16(1592)));
    b.par(1544);
    b.par(1548, 1);
    b.par(1596, 3);
    b.par(1552);
    // The byte at 1590 is shared: its low two bits are the frequency mode, and bits 2, 3 and 4 are
    // the switches printed below for the auxiliary speed and the ramps. The mask keeps those out
    // of the index: 0Dh gives mode 1.
    b.desc_text(1590, T(txt_freq_mode), pick(txt_freq_input, b.u8(1590) & 3));
    b.par(1588);

    b.section_hdr(T(txt_aux_speed));
    b.desc_text(1594, T(msg_type), pick(txt_speed_ref, b.u16(1594)));
    b.par(1556);
    b.par(1560, 1);
    b.par(1564);
    b.par(1598, 1);
    b.par(1600, 1);
    b.on_off(1590, T(txt_enable), b.bit(1590, 2));

    b.section_hdr(T(txt_ramps));
    for (unsigned off : {1568u, 1572u, 1576u, 1580u, 1584u})
        b.par(off);
    b.on_off(1590, T(txt_enable_ramp_s), b.bit(1590, 4));
    b.on_off(1590, T(txt_enable_ramp), b.bit(1590, 3));

    b.section_hdr(T(txt_torque));
    // Bit 0 alone chooses the torque reference text; other bits set in the word do not change this
    // row.
    b.desc_text(5364, T(msg_type), T(txt_torque_ref[b.bit(5364, 0) ? 1 : 0]));
    b.par(5366, 1);
    b.par(5368, 1);
    b.par(5370, 1);

    add_gearbox(b, true);
    position_group(b);
    cam_group(b);
}
