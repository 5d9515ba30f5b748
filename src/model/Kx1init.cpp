// KX1 parameter image defaults and byte-order conversion.
#include "model/Kx1init.h"

#include <algorithm>
#include <cstring>

#include "core/Globvar.h"
#include "model/Kx1busx.h"
#include "model/Kx1size.h"

// Builds a complete KX1 parameter image from fixed defaults and converts an image between the two
// byte orders. KX1init_drive_data_for clears the image, stores size and voltage class, runs the
// block functions in turn and writes the check value last; KX1init_drive_data does the same with
// the drive line and size list taken from the settings and the link state. A block function can
// also refresh its part of an existing image, and then the bits and fields it does not write keep
// their old values. The CANopen block also writes the shared KX1rt, so building an image changes
// runtime values too.
_Drv_Id KX1drv_id[3] = {
    {1, "PYR", 7, 0, 0, {}},
    {2, "KESTA", 0, 0, 0, {}},
    {3, "BRANOL", 0, 0, 0, {}},
};
_Drv_Id* KX1drv_id_cur = &KX1drv_id[2];

void KX1ver_set_id_version()
{
    for (int i = 1; i < 3; ++i) {
        KX1drv_id[i].ver_major = KX1_PC_VER_MAJOR;
        KX1drv_id[i].ver_minor = KX1_PC_VER_MINOR;
    }
}

// Record 0 cannot be selected here. The pointer refers into the array, so versions written later
// by KX1ver_set_id_version show through it.
void KX1drv_id_select(unsigned drive_line) { KX1drv_id_cur = &KX1drv_id[drive_line == 0 ? 1 : 2]; }

namespace {
// The maker's CANopen vendor number; the drive reports its own, this is the value the
// program shows for a drive file.
constexpr std::uint32_t KX1_CAN_VENDOR_ID = 0;

unsigned kx1_drive_line() { return (SetDat.kx1_flags >> 3) & 3u; }
}  // namespace

static void voltage_limits(_Kx1_Par& p, unsigned line);
static void drive_block(_Kx1_Par& p, unsigned line, unsigned size_list);

// A row is offset, count and width: {28, 19, 2} covers bytes 28 to 65. One-byte fields have no
// byte order and need no row. A new multi-byte field must be added here, and runs must not
// overlap, since a field listed twice would be swapped back.
const _Kx1_Swap_Run KX1swap_list[] = {
    {28, 19, 2},  {94, 9, 2},   {118, 1, 2},  {120, 2, 4},  {128, 12, 2}, {152, 1, 4},  {156, 7, 2},  {182, 43, 2},
    {304, 26, 4}, {408, 1, 2},  {464, 2, 2},  {468, 7, 4},  {496, 2, 2},  {500, 1, 4},  {504, 2, 2},  {508, 1, 4},
    {512, 2, 2},  {516, 1, 4},  {520, 1, 2},  {548, 11, 4}, {592, 7, 2},  {616, 13, 4}, {668, 3, 2},  {676, 1, 4},
    {700, 3, 4},  {712, 1, 2},  {728, 6, 2},  {740, 6, 4},  {764, 2, 2},  {768, 1, 4},  {772, 2, 2},  {776, 1, 4},
    {780, 1, 2},  {792, 4, 2},  {1540, 8, 4}, {1576, 1, 2}, {1580, 3, 4}, {1596, 1, 4}, {1604, 1, 4}, {1612, 1, 4},
    {1620, 1, 4}, {1628, 8, 4}, {1664, 8, 4}, {1700, 8, 4}, {1736, 8, 4}, {1772, 1, 4}, {1778, 1, 2}, {1782, 1, 2},
    {1788, 1, 4}, {1794, 1, 2}, {1798, 1, 2}, {1804, 1, 4}, {1810, 1, 2}, {1814, 1, 2}, {1820, 1, 4}, {1826, 1, 2},
    {1830, 1, 2}, {1836, 8, 4}, {1872, 8, 4}, {1908, 8, 4}, {1944, 8, 4}, {2000, 5, 2}, {2016, 3, 4}, {2028, 1, 2},
    {2032, 1, 4}, {2036, 1, 2}, {2040, 2, 4}, {2048, 2, 2}, {2064, 2, 4}, {2072, 1, 2}, {2080, 2, 4}, {2088, 5, 2},
    {2100, 3, 4}, {2116, 3, 4}, {2128, 1, 2}, {2132, 1, 4}, {2136, 1, 2}, {2144, 2, 4}, {2156, 2, 4}, {2168, 2, 4},
    {2180, 1, 4}, {2188, 2, 4}, {2200, 1, 4}, {2204, 1, 2}, {2208, 2, 4}, {2224, 1, 4}, {2236, 3, 4}, {2252, 3, 4},
    {2268, 2, 2}, {2276, 5, 4}, {2296, 2, 2}, {2300, 2, 4}, {2308, 3, 2}, {2322, 1, 2}, {2324, 1, 4}, {2328, 1, 2},
};
// Computed here because the header declares the array without a size, so sizeof works only next to
// the definition.
const unsigned KX1swap_list_len = sizeof(KX1swap_list) / sizeof(KX1swap_list[0]);

void KX1swap_drive_data(_Kx1_Par& p)
{
    // Working on raw bytes makes the field types irrelevant. Reversing is its own inverse, so a
    // second call restores the image. The XOR of kx1par_check is the same before and after,
    // because bytes only change places within a field and the runs start well above byte 0.
    std::uint8_t* b = kx1par_bytes(p);
    for (unsigned i = 0; i < KX1swap_list_len; ++i) {
        const _Kx1_Swap_Run& r = KX1swap_list[i];
        // For the run {120, 2, 4}, k = 1 reverses bytes 124 to 127; the second pointer is one past
        // the end.
        for (unsigned k = 0; k < r.count; ++k)
            std::reverse(b + r.offset + k * r.width, b + r.offset + (k + 1) * r.width);
    }
}

std::uint8_t kx1par_check(const _Kx1_Par& p)
{
    const std::uint8_t* b = kx1par_bytes(p);
    std::uint8_t x = 0;
    // Byte 0 stays out of the XOR, so its content cannot change the result. An image of zeros
    // gives 0.
    for (std::size_t i = 1; i < KX1_PAR_SIZE; ++i)
        x ^= b[i];
    return x;
}

void KX1init_head(_Kx1_Par& p)
{
    p.head_byte3 = 0;
    p.ver_major = KX1_PC_VER_MAJOR;
    p.ver_minor = KX1_PC_VER_MINOR;
}

// Rewrites just the four limits. The low two bits of drive_options must already hold the voltage
// class, which picks the set on lines other than 0.
void KX1init_voltage_limits(_Kx1_Par& p) { voltage_limits(p, kx1_drive_line()); }

static void voltage_limits(_Kx1_Par& p, unsigned line)
{
    if (line == 0) {
        p.max_over_voltage = 80;
        p.over_voltage_hyst = 5;
        p.max_under_voltage = 15;
        p.under_voltage_hyst = 5;
    } else if ((p.drive_options & 3) == 0) {
        p.max_over_voltage = 410;
        p.over_voltage_hyst = 10;
        p.max_under_voltage = 225;
        p.under_voltage_hyst = 10;
    } else {
        p.max_over_voltage = 825;
        p.over_voltage_hyst = 10;
        p.max_under_voltage = 450;
        p.under_voltage_hyst = 10;
    }
}

// The drive line comes from the settings and the size list from the link state, so they are
// independent inputs. The image must already hold drive_size and the class bits.
void KX1init_drive_block(_Kx1_Par& p) { drive_block(p, kx1_drive_line(), Qx.kx1.link.size_list.load()); }

static void drive_block(_Kx1_Par& p, unsigned line, unsigned size_list)
{
    // Used for the temperature and braking values below; voltage_limits masks the class out of
    // drive_options for itself.
    const unsigned vclass = p.drive_options & 3;
    p.high_current = 1000;
    p.low_current = 500;
    p.high_current_time = 1;
    p.low_current_time = 8;
    p.i2t_freq_limit = 20;
    voltage_limits(p, line);
    p.i2t_time_drive = 10;
    // The size records hold thresholds for classes 0 and 1 only; higher classes take the
    // class-1 value. A size index beyond the list leaves the field at 0.
    const _Kx1_Size_List& list = KX1size_tables[size_list == 0 ? 0 : 1];
    // Size 0 of the first list gives 650 for class 0 and 700 for classes 1 to 3. For an index past
    // the list nothing is written, so the field is 0 only if the image was cleared before; on a
    // refreshed image the former value stays.
    if (p.drive_size < list.count)
        p.over_temp_alarm = list.recs[p.drive_size].value[vclass == 0 ? 8 : 9];
    p.temp_fan_on = 600;
    p.temp_fan_hyst = 100;
    p.braking_resistor = 100;
    p.nominal_power = 90;
    p.overload_time = 1;
    // The braking values depend on the class alone, not on the drive line. They sit below the
    // over-voltage limits of the second line: 390 under 410 and 790 under 825.
    p.max_braking_voltage = vclass == 0 ? 390 : 790;
    p.braking_voltage_hyst = vclass == 0 ? 30 : 50;
    // Keeps the voltage class and clears the other option bits, also when an existing image is
    // refreshed.
    p.drive_options &= 3;
}

void KX1init_comm_block(_Kx1_Par& p)
{
    p.mdb_address = 1;
    p.mdb_parity = 1;
    p.mdb_bitrate = 4;
    p.mdb_timeout = 100;
    // KX1init_drive_data_for reads this number back to build the CANopen identifiers, so this
    // block has to run before KX1can_init_block.
    p.can_node_id = 1;
    p.can_bitrate = 0;
    p.can_timeout = 100;
    p.bus_type = 0;
    // Clears bits 1 and 2 and keeps the rest; the cast cuts the complement down to the 16-bit mask
    // 0xFFF9.
    p.comm_flags &= std::uint16_t(~0x0006u);
}

void KX1init_ctrl_mode(_Kx1_Par& p) { p.ctrl_mode = 0; }

void KX1init_motor_data(_Kx1_Par& p)
{
    p.app_offset = 0;
    p.pole_pitch = 10000;
    p.motor_128 = 0;
    // Only bit 1 is reset; the other flags of an existing image survive.
    p.motor_flags &= std::uint16_t(~0x0002u);
    p.type_motor = 0;
    p.nominal_speed = 3000;
    p.nominal_current = 100;
    p.peak_current = 200;
    p.stall_current = 100;
    p.nominal_voltage = 60;
    p.phase_resistor = 20;
    p.sync_inductance = 2;
    p.motor_i2t_time = 120;
    p.motor_poles = 3;
    p.encoder_impulses = 1024;
    p.current_kp = 1200;
    p.current_ki = 200;
    p.current_kd = 20;
    p.motor_162 = 0;
    p.bit_single_turn = 12;
    p.motor_166 = 0;
    p.magnet_flow = 80;
}

void KX1init_loop_block(_Kx1_Par& p)
{
    // Keeps the high byte and replaces the low one: 0x1234 becomes 0x120A.
    p.loop_flags = std::uint16_t((p.loop_flags & 0xFF00u) | 0x0Au);
    p.loop_cfg &= std::uint16_t(~0x0003u);
    p.speed_kp = 1000;
    p.speed_ki = 300;
    p.speed_kd = 20;
    p.position_kp = 200;
    p.speed_limit = 5000;
    p.current_limit = 2000;
    p.notch_freq = 220;
    p.r_notch = 9500;
    p.time_filter_iq = 20;
    p.time_brake_enable = 200;
    p.time_brake_disable = 200;
    p.brake_deceleration = 1000;
    p.speed_brake_enable = 4;
    p.speed_threshold = 10;
    p.speed_threshold_time = 200;
    for (auto& v : p.out_setting)
        v = 0;
    p.speed_1khz = 3000;
    p.cov_current = 600;
    p.cov_speed = 100;
    p.cov_phase = 275;
    p.current_noise = 1000;
    p.loop_232 = 0;
    p.starting_current = 1000;
    p.current_ramp = 300;
    p.stationing_current = 300;
    p.initial_speed_max = 100;
    p.speed_hyst = 20;
    p.speed_ramp = 1000;
    p.fault_meas_speed = 5000;
    p.initial_delay = 200;
    for (auto& v : p.loop_250)
        v = 0;
}

void KX1init_pos_table(_Kx1_Par& p)
{
    for (int i = 0; i < 5; ++i) {
        // The entries are 2 to the power 18 apart: 0, 262144, 524288, 786432 and 1048576. The
        // shift is done unsigned and then cast to the signed field type.
        p.pos_table[i].position = std::int32_t(std::uint32_t(i) << 18);
        p.pos_table[i].accel = 1000;
        p.pos_table[i].accel2 = 10000;
        p.pos_table[i].decel = 10000;
        p.pos_table[i].jerk = 10000;
    }
    p.pos_threshold = 0x8000;
    p.pos_mode = 5;
}

void KX1mdb_init_block(_Kx1_Par& p)
{
    std::uint8_t* b = kx1par_bytes(p);
    p.mdb_decel_operat = 1000;
    p.mdb_decel_halt = 1000;
    // The factor is kept as a fraction because 65536 / 60 is not a whole number: 3000 scaled by it
    // is exactly 3276800, while a rounded 1092 would give 3276000.
    p.mdb_vel_factor_num = 65536;
    p.mdb_vel_factor_den = 60;
    p.mdb_acc_factor_num = 65536;
    p.mdb_acc_factor_den = 60;
    p.mdb_max_pos_error = 910;
    p.mdb_time_error = 50;
    p.mdb_com_timeout = 1;
    p.mdb_deceleration = 1000;
    p.mdb_setting_inputs = 0x3A;
    p.mdb_505 = 1;
    p.mdb_deceleration2 = 1000;
    p.mdb_fault_torque_limit = 1000;
    p.mdb_halt_option = 1;
    p.mdb_velocity_window = 100;
    p.mdb_vel_window_time = 200;
    p.mdb_max_analog_speed1 = 3000;
    p.mdb_max_analog_speed2 = 3000;
    p.mdb_accel_cw = 1000;
    p.mdb_decel_cw = 1000;
    p.mdb_accel_ccw = 1000;
    p.mdb_decel_ccw = 1000;
    p.mdb_jerk = 100;
    p.mdb_pulses_rev = 1024;
    // Resets the low four bits only, so the upper twelve carry over from the image.
    p.mdb_594 &= std::uint16_t(~0x000Fu);
    p.mdb_max_torque_limit = 1000;
    p.mdb_pos_accel = 10000;
    p.mdb_pos_decel = 10000;
    p.mdb_pos_jerk = 10000;
    p.mdb_pos_factor_num = 1;
    p.mdb_pos_factor_den = 1;
    // Written as a subtraction because 2147483648 does not fit a 32-bit int, so the lowest value
    // cannot be given as a plain negated int literal.
    p.mdb_min_limit_pos = -2147483647 - 1;
    p.mdb_max_limit_pos = 2147483647;
    p.mdb_jog_accel = 10000;
    p.mdb_jog_decel = 10000;
    p.mdb_jog_velocity = 1000;
    p.mdb_velocity_664 = 100;
    p.mdb_type_668 = 1;
    p.mdb_670 &= std::uint16_t(~0x0007u);
    p.mdb_time_672 = 100;
    p.mdb_pos_input1 = 65536;
    p.mdb_search_speed = 100;
    p.mdb_exit_speed = 10;
    p.mdb_home_accel = 1000;
    // Sets bit 0 and leaves the others, where the masks above clear bits instead.
    p.mdb_gear_flags |= 0x0001u;
    p.mdb_num_ratio = 1;
    p.mdb_den_ratio = 1;
    p.mdb_engage_type = 1;
    p.mdb_disengage_type = 1;
    p.mdb_enc_impulses = 1024;
    p.mdb_cam_accel = 5000;
    p.mdb_cam_jerk = 30000;
    p.mdb_cam_position = 65536;
    p.mdb_cam_decel = 5000;
    p.mdb_cam_jerk2 = 30000;
    p.mdb_cam_velocity = 1000;
    p.mdb_cam_accel_decel = 2000;
    p.mdb_cam_position2 = 65536;
    p.mdb_pulse_pos_reached = 500;
    p.mdb_velocity_774 = 50;
    p.mdb_ramp = 100;
    p.mdb_792 = 1;
    p.mdb_max_torque_value = 1000;
    // Clears bytes 872 to 1151. No run of KX1swap_list touches this range, so it is not reordered
    // by the byte-order conversion.
    std::memset(b + 872, 0, 280);
}

void KX1can_init_ident()
{
    // These values exist once for the program, not per image, so each call overwrites what was
    // there before.
    KX1rt.can_device_type = 0x00020192;
    KX1rt.can_cob_sync = 0x80;
    KX1rt.identity[0] = KX1_CAN_VENDOR_ID;
    KX1rt.identity[1] = 0;
    KX1rt.identity[2] = 0;
    std::memset(KX1rt.store_param, 0, sizeof KX1rt.store_param);
}

void KX1can_init_block(_Kx1_Par& p, std::uint8_t n)
{
    p.can_guard_time = 1000;
    p.can_life_time_factor = 5;
    // An identifier is a base plus the node number: node 1 gives 0x81, 0x601 and 0x581. A changed
    // node number needs this block run again, or the identifiers keep the old node.
    p.can_cob_emcy = 0x80u + n;
    p.can_sdo_client = 0x600u + n;
    p.can_sdo_server = 0x580u + n;
    p.can_sdo_count = 2;
    static constexpr std::uint32_t rpdo_base[4] = {0x200, 0x300, 0x400, 0x500};
    static constexpr std::uint32_t tpdo_base[4] = {0x180, 0x280, 0x380, 0x480};
    // Node 1 gets 0x201 and 0x181 for the first pair. Only the fields named here are written, so
    // the receive records keep whatever inhibit time the image holds.
    for (int i = 0; i < 4; ++i) {
        p.can_rpdo_com[i].cob_id = rpdo_base[i] + n;
        p.can_rpdo_com[i].sub_count = 2;
        p.can_tpdo_com[i].cob_id = tpdo_base[i] + n;
        p.can_tpdo_com[i].inhibit_time = 100;
        p.can_tpdo_com[i].sub_count = 5;
    }
    // The count is taken from the list length, so it agrees with the entries written. Entries past
    // the count are not cleared and keep their old content.
    auto map = [](_Kx1_Pdo_Map& m, std::initializer_list<std::uint32_t> e) {
        unsigned k = 0;
        for (std::uint32_t v : e)
            m.entry[k++] = v;
        m.count = std::uint8_t(k);
    };
    // An entry packs the object index in the upper 16 bits, then 8 bits of subindex and 8 bits of
    // length: 0x60400010 is object 0x6040, subindex 0, 16 bits. This mapping adds up to 16 + 16 +
    // 32 = 64 bits, the full payload of a classic CAN frame, so it has no room for another object.
    map(p.can_rpdo_map[0], {0x60400010, 0x60420010, 0x607C0020});
    map(p.can_rpdo_map[1], {0x607A0020, 0x60810020});
    map(p.can_rpdo_map[2], {0x60830020, 0x60840020});
    map(p.can_rpdo_map[3], {0x60C10120});
    map(p.can_tpdo_map[0], {0x60410010, 0x60610008, 0x10010008});
    map(p.can_tpdo_map[1], {0x60620020, 0x60640020});
    map(p.can_tpdo_map[2], {0x60430010, 0x60440010});
    map(p.can_tpdo_map[3], {0x60FD0020});
    // Goes to KX1rt, not to the image, so refreshing this block also resets the runtime identity.
    KX1can_init_ident();
}

void KX1can_init_ds402(_Kx1_Par& p)
{
    std::uint8_t* b = kx1par_bytes(p);
    p.ds_abort_option = 1;
    p.ds_vel_max_amount = 5000;
    p.ds_acc_delta_speed = 1000;
    p.ds_acc_delta_time = 1;
    p.ds_dec_delta_speed = 1000;
    p.ds_dec_delta_time = 1;
    p.ds_slow_down_time = 1000;
    p.ds_quick_down_time = 1000;
    p.ds_modes_of_operation = 2;
    p.ds_pos_error_win = 910;
    p.ds_timeout_error = 200;
    p.ds_velocity_window = 20;
    p.ds_vel_window_time = 500;
    p.ds_velocity_threshold = 20;
    p.ds_vel_threshold_time = 500;
    p.ds_min_limit_pos = -2147483647 - 1;
    p.ds_max_limit_pos = 2147483647;
    p.ds_profile_velocity = 1000;
    p.ds_profile_accel = 1000;
    p.ds_profile_decel = 1000;
    p.ds_profile_type = 3;
    p.ds_torque_slope = 1000;
    p.ds_pos_dim_index = 0xAC;
    p.ds_vel_dim_index = 0xA4;
    p.ds_acc_dim_index = 0xA3;
    p.ds_pos_factor_num = 65536;
    p.ds_pos_factor_feed = 65536;
    p.ds_vel_factor_num = 65536;
    p.ds_vel_factor_div = 60;
    p.ds_acc_factor_num = 65536;
    p.ds_acc_factor_div = 60;
    p.ds_speed_switch_search = 100;
    p.ds_speed_zero_search = 10;
    p.ds_homing_accel = 1000;
    p.ds_interp_time_units = 20;
    p.ds_interp_time_index = -3;
    p.ds_dim_factor_num = 1;
    p.ds_dim_factor_den = 1;
    p.ds_velocity_reference = 3000;
    p.ds_jerk = 100000;
    p.ds_pos_input1 = 65536;
    // Clears the low three bits of a one-byte field, hence the 8-bit mask.
    p.ds_2265 &= std::uint8_t(~0x07u);
    p.ds_setting_inputs = 0x5A;
    p.ds_num_ratio = 1;
    p.ds_den_ratio = 1;
    p.ds_engage_type = 1;
    p.ds_disengage_type = 1;
    p.ds_position_type = 1;
    p.ds_cam_accel = 5000;
    p.ds_cam_jerk = 30000;
    p.ds_cam_position = 65536;
    p.ds_cam_decel = 5000;
    p.ds_cam_jerk2 = 30000;
    p.ds_cam_velocity = 1000;
    p.ds_cam_accel_decel = 2000;
    p.ds_cam_position2 = 65536;
    p.ds_enc_impulses = 1024;
    p.ds_fault_torque_limit = 1000;
    p.ds_time_2312 = 100;
    p.ds_velocity_error = 20;
    p.ds_time_vel_error = 200;
    p.ds_velocity_2322 = 50;
    p.ds_ramp = 100;
    // Single bytes addressed by offset. They all lie in gaps between the runs of KX1swap_list, as
    // does 2216 below, so they read the same in both byte orders.
    for (unsigned off : {2012u, 2030u, 2038u, 2112u, 2152u, 2164u, 2176u, 2196u, 2220u, 2248u})
        b[off] = 2;
    b[2216] = 1;
}

_Kx1_Par& KX1init_drive_data(_Kx1_Par& p, std::uint8_t drive_size, std::uint8_t voltage_class)
{
    return KX1init_drive_data_for(p, drive_size, voltage_class, kx1_drive_line(), Qx.kx1.link.size_list.load());
}

// Takes line and size list as arguments, so an image can be built for a drive other than the
// active one. It returns its argument.
_Kx1_Par& KX1init_drive_data_for(_Kx1_Par& p, std::uint8_t drive_size, std::uint8_t voltage_class, unsigned drive_line,
                                 unsigned size_list)
{
    // Has to come first: the blocks set or clear single bits and skip some fields, so only a
    // zeroed image gives the same result each time.
    std::memset(&p, 0, sizeof p);
    // Size and class must be in place before drive_block, which reads both back from the image.
    // The class is cut to two bits, so 5 would be stored as 1.
    p.drive_size = drive_size;
    p.drive_options = std::uint16_t(voltage_class & 3);
    KX1init_head(p);
    drive_block(p, drive_line, size_list);
    KX1init_comm_block(p);
    KX1init_ctrl_mode(p);
    KX1init_motor_data(p);
    KX1init_loop_block(p);
    KX1init_pos_table(p);
    KX1mdb_init_block(p);
    // Uses the node number written by KX1init_comm_block, which is 1, so the first receive PDO
    // gets 0x201.
    KX1can_init_block(p, std::uint8_t(p.can_node_id & 0xFF));
    KX1can_init_ds402(p);
    p.marker55 = 0x55;
    p.marker_a5a5 = 0xA5A5;
    p.check = 0;
    // Computed after the last other write; a field changed later makes the value stale until it is
    // computed again.
    p.check = kx1par_check(p);
    return p;
}
