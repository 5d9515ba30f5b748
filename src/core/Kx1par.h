/*
 * Fixes the byte layout of the parameter image, so that one block of memory serves both as named
 * fields and as the byte sequence exchanged with the drive. Small packed records for the
 * positioning table and the PDO settings are nested in the large one, and compile-time checks tie
 * the fields to their offsets. Code that works by position goes through kx1par_bytes, KX1_PAR_SIZE
 * and KX1_OFF, which follow the record by themselves. Values can be used as numbers only while the
 * image is in the program's byte order, and the layout itself checks neither ranges nor markers.
 */
#pragma once
// KX1 parameter image, 2,412 bytes. The drive keeps every multi-byte field high byte
// first; the program holds the image low byte first (KX1swap_drive_data converts a
// whole image after a read and before a send). Byte 0 makes all 2,412 bytes XOR to
// zero, byte 1 is 55h and the 16-bit word at 2408 is A5A5h. Fields without a name of
// their own are kept as reserved bytes.
#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)

// One entry of the positioning table.
struct _Kx1_Pos_Entry {
    // All five values are signed, whereas the accelerations and jerks of the Modbus and DS402
    // sections are unsigned; a number above 2,147,483,647 cannot be carried over from there.
    std::int32_t position;
    std::int32_t accel;
    std::int32_t accel2;
    std::int32_t decel;
    std::int32_t jerk;
};
// Entry i of the table starts at 304 + 20 * i, so entry 3 starts at 364 and its decel lies at 376.
// A change of this size would move everything behind the table.
static_assert(sizeof(_Kx1_Pos_Entry) == 20);

// Communication parameters of one receive PDO (1400h..1403h).
struct _Kx1_Rpdo_Com {
    // Four bytes wide because CANopen keeps flags above the identifier: 80000181h is identifier
    // 181h with the PDO switched off. Mask the upper bits before comparing identifiers.
    std::uint32_t cob_id;
    std::uint8_t trans_type;
    // Sits at byte 5 here but at byte 12 in the transmit record, so the two records cannot be read
    // through one another.
    std::uint8_t sub_count;  // constant highest subindex
    std::uint8_t res6[2];
};
static_assert(sizeof(_Kx1_Rpdo_Com) == 8);

// Communication parameters of one transmit PDO (1800h..1803h).
struct _Kx1_Tpdo_Com {
    std::uint32_t cob_id;
    std::uint8_t trans_type;
    std::uint8_t res5;
    // CANopen counts this in steps of 100 microseconds: 50 keeps the next transmission back for 5
    // ms. The reserved byte before it puts the word at the even offset 6.
    std::uint16_t inhibit_time;
    std::uint8_t res8[4];
    std::uint8_t sub_count;  // constant highest subindex
    std::uint8_t res13[3];
};
static_assert(sizeof(_Kx1_Tpdo_Com) == 16);

// One PDO map: eight mapping entries (object << 16 | subindex << 8 | bits) and their count.
struct _Kx1_Pdo_Map {
    // Object 6040h, subindex 0, with 16 bits is the entry 60400010h. The drive sends it as 60 40
    // 00 10, and in the program's order the bytes lie as 10 00 40 60. The bit counts of the
    // entries in use must add up to no more than the 64 bits of a CAN frame.
    std::uint32_t entry[8];
    // Entries from this index on are not part of the map; the array has room for 8, so a larger
    // count must not be used as a loop limit.
    std::uint8_t count;
    std::uint8_t res33[3];
};
// Entry j of receive map i lies at 1628 + 36 * i + 4 * j: map 2, entry 1 is at 1704. The transmit
// maps follow the same rule from 1836.
static_assert(sizeof(_Kx1_Pdo_Map) == 36);

// The whole image as one packed record. The number in a reserved field's name is its byte offset,
// and so is the number in names such as motor_128 or mdb_464. To name bytes that were reserved,
// take them out of the reserved array and rename the rest: a word at 22 would leave res_24[4].
// Nothing may be inserted without giving up as many bytes, because the drive finds its values by
// position. The link guards images 0 and 2 with par_lock while it writes them.
struct _Kx1_Par {
    // header
    std::uint8_t check;
    // A single byte reads the same in both byte orders, and so does A5A5h with its two equal
    // halves. Both markers can therefore be tested before the image is converted. The XOR over the
    // image does not depend on the order of the bytes either, so reversing bytes within a field
    // leaves the check valid.
    std::uint8_t marker55;
    std::uint8_t drive_size;
    std::uint8_t head_byte3;
    // Nothing reserves room for a closing zero: a text may fill all 16 bytes, so reading has to
    // stop there.
    char head_text[16];
    // Major and minor are two separate bytes, not a word, and must stay in place when the byte
    // order is converted. Joined as major * 256 + minor, the form drive_version has in _Kx1_Link,
    // version 3.7 gives 775.
    std::uint8_t ver_major;
    std::uint8_t ver_minor;
    std::uint8_t res_22[6];
    // drive limits
    std::uint16_t high_current;
    // Every change to a field has to be followed by a new check byte. It can be corrected without
    // a pass over the image: a byte going from 10h to 12h changes the check by the XOR of the two,
    // 02h.
    std::uint16_t low_current;
    std::uint16_t high_current_time;
    std::uint16_t low_current_time;
    std::uint16_t i2t_freq_limit;
    std::uint16_t max_over_voltage;
    std::uint16_t over_voltage_hyst;
    std::uint16_t max_under_voltage;
    std::uint16_t under_voltage_hyst;
    std::uint16_t i2t_time_drive;
    std::uint16_t over_temp_alarm;
    std::uint16_t temp_fan_on;
    std::uint16_t temp_fan_hyst;
    std::uint16_t braking_resistor;
    std::uint16_t nominal_power;
    std::uint16_t overload_time;
    std::uint16_t max_braking_voltage;
    std::uint16_t braking_voltage_hyst;
    std::uint16_t drive_options;
    // Fills 66 to 93, so the communication block starts at 94, which is even but not a multiple of
    // four.
    std::uint8_t res_66[28];
    // communication
    std::uint16_t mdb_address;
    // The serial, CAN and bus settings are 16-bit words in an unbroken row from 94 to 111, so each
    // lies two bytes behind the one before.
    std::uint16_t mdb_parity;
    std::uint16_t mdb_bitrate;
    std::uint16_t mdb_timeout;
    std::uint16_t can_node_id;
    std::uint16_t can_bitrate;
    std::uint16_t can_timeout;
    std::uint16_t comm_flags;
    std::uint16_t bus_type;
    // Six bytes bring ctrl_mode to 118 and the 32-bit motor values behind it to 120.
    std::uint8_t res_112[6];
    // control mode
    std::uint16_t ctrl_mode;
    // motor
    std::uint32_t app_offset;
    std::uint32_t pole_pitch;
    std::uint16_t motor_128;
    std::uint16_t motor_flags;
    std::uint16_t type_motor;
    std::uint16_t nominal_speed;
    std::uint16_t nominal_current;
    std::uint16_t peak_current;
    std::uint16_t stall_current;
    std::uint16_t nominal_voltage;
    std::uint16_t phase_resistor;
    std::uint16_t sync_inductance;
    std::uint16_t motor_i2t_time;
    std::uint16_t motor_poles;
    // The image holds three encoder impulse values: this one at 152, mdb_enc_impulses at 740 and
    // ds_enc_impulses at 2304. They are separate storage, and writing one leaves the others as
    // they were.
    std::uint32_t encoder_impulses;
    std::uint16_t current_kp;
    std::uint16_t current_ki;
    std::uint16_t current_kd;
    std::uint16_t motor_162;
    std::uint16_t bit_single_turn;
    std::uint16_t motor_166;
    std::uint16_t magnet_flow;
    std::uint8_t res_170[10];
    // loops, filters, brake, outputs, sensorless start
    std::uint8_t res_180[2];
    std::uint16_t loop_cfg;
    std::uint16_t loop_flags;
    // Gains and limits are unsigned words, so the range has to be checked before storing: 65536
    // would be kept as 0 and -1 as 65535.
    std::uint16_t speed_kp;
    std::uint16_t speed_ki;
    std::uint16_t speed_kd;
    std::uint16_t position_kp;
    std::uint16_t speed_limit;
    std::uint16_t current_limit;
    std::uint16_t notch_freq;
    std::uint16_t r_notch;
    std::uint16_t time_filter_iq;
    std::uint16_t time_brake_enable;
    std::uint16_t time_brake_disable;
    std::uint16_t brake_deceleration;
    std::uint16_t speed_brake_enable;
    std::uint16_t speed_threshold;
    std::uint16_t speed_threshold_time;
    // Element i lies at 216 + 2 * i. Each element is a word of its own for the byte order;
    // reversing the six bytes as one block would also exchange the first and the third setting.
    std::uint16_t out_setting[3];
    std::uint16_t speed_1khz;
    std::uint16_t cov_current;
    std::uint16_t cov_speed;
    std::uint16_t cov_phase;
    std::uint16_t current_noise;
    std::uint16_t loop_232;
    std::uint16_t starting_current;
    std::uint16_t current_ramp;
    std::uint16_t stationing_current;
    std::uint16_t initial_speed_max;
    std::uint16_t speed_hyst;
    std::uint16_t speed_ramp;
    std::uint16_t fault_meas_speed;
    std::uint16_t initial_delay;
    // Nine words from 250 to 267, addressed by index only.
    std::uint16_t loop_250[9];
    std::uint8_t res_268[36];
    // positioning table
    _Kx1_Pos_Entry pos_table[5];
    std::uint32_t pos_threshold;
    std::uint16_t pos_mode;
    std::uint8_t res_410[54];
    // Modbus profile
    std::uint16_t mdb_464[2];
    std::uint32_t mdb_decel_operat;
    std::uint32_t mdb_decel_halt;
    // Numerator and divisor are stored as separate whole numbers, so a ratio such as 1/3 is kept
    // without rounding. The type allows a divisor of 0, which has to be ruled out before dividing.
    std::uint32_t mdb_vel_factor_num;
    std::uint32_t mdb_vel_factor_den;
    std::uint32_t mdb_acc_factor_num;
    std::uint32_t mdb_acc_factor_den;
    std::uint32_t mdb_max_pos_error;
    std::uint16_t mdb_time_error;
    std::uint16_t mdb_com_timeout;
    std::uint32_t mdb_deceleration;
    // This byte and the next share the space of one word but are separate fields. Converting 504
    // as a 16-bit value would exchange them.
    std::uint8_t mdb_setting_inputs;
    std::uint8_t mdb_505;
    std::uint16_t mdb_506;
    std::uint32_t mdb_deceleration2;
    std::uint16_t mdb_fault_torque_limit;
    std::uint16_t mdb_halt_option;
    // 32 bits wide, while ds_velocity_window at 2088 has only 16: a window of 70000 fits here but
    // not there.
    std::uint32_t mdb_velocity_window;
    std::uint16_t mdb_vel_window_time;
    std::uint8_t res_522[26];
    // The two analog speeds lie 12 bytes apart, at 548 and 560, each followed by 8 reserved bytes;
    // they do not form an array.
    std::uint32_t mdb_max_analog_speed1;
    std::uint8_t res_552[8];
    std::uint32_t mdb_max_analog_speed2;
    std::uint8_t res_564[8];
    std::uint32_t mdb_accel_cw;
    std::uint32_t mdb_decel_cw;
    std::uint32_t mdb_accel_ccw;
    std::uint32_t mdb_decel_ccw;
    std::uint32_t mdb_jerk;
    std::uint16_t mdb_pulses_rev;
    std::uint16_t mdb_594;
    std::uint8_t res_596[6];
    std::uint16_t mdb_max_torque_limit;
    std::uint8_t res_604[16];
    std::uint32_t mdb_pos_accel;
    std::uint32_t mdb_pos_decel;
    std::uint32_t mdb_pos_jerk;
    std::uint32_t mdb_pos_factor_num;
    std::uint32_t mdb_pos_factor_den;
    std::uint8_t res_640[4];
    // The position limits are signed, here and in the DS402 section, so that a range may lie on
    // both sides of zero, such as -5000 to 5000. Compare them as signed numbers; in an unsigned
    // comparison -5000 would be larger than 5000.
    std::int32_t mdb_min_limit_pos;
    std::int32_t mdb_max_limit_pos;
    std::uint32_t mdb_jog_accel;
    std::uint32_t mdb_jog_decel;
    std::uint32_t mdb_jog_velocity;
    std::uint32_t mdb_velocity_664;
    std::uint16_t mdb_type_668;
    std::uint16_t mdb_670;
    std::uint16_t mdb_time_672;
    std::uint8_t res_674[2];
    std::uint32_t mdb_pos_input1;
    std::uint8_t res_680[20];
    std::uint32_t mdb_search_speed;
    std::uint32_t mdb_exit_speed;
    std::uint32_t mdb_home_accel;
    std::uint8_t res_712[16];
    std::uint16_t mdb_gear_flags;
    std::uint16_t mdb_num_ratio;
    std::uint16_t mdb_den_ratio;
    // Engage and disengage types are words here but single bytes in the DS402 section, at 2272 and
    // 2273. Copying between the sections has to go by value, not by bytes.
    std::uint16_t mdb_engage_type;
    std::uint16_t mdb_disengage_type;
    std::uint8_t res_738[2];
    std::uint32_t mdb_enc_impulses;
    // From here to mdb_cam_position2 the 28 bytes have the same order and widths as ds_cam_accel
    // to ds_cam_position2 at 2276. The encoder impulses break the likeness: they stand before this
    // group and behind the other.
    std::uint32_t mdb_cam_accel;
    std::uint32_t mdb_cam_jerk;
    std::uint32_t mdb_cam_position;
    std::uint32_t mdb_cam_decel;
    std::uint32_t mdb_cam_jerk2;
    std::uint16_t mdb_cam_velocity;
    std::uint16_t mdb_cam_accel_decel;
    std::uint32_t mdb_cam_position2;
    std::uint16_t mdb_pulse_pos_reached;
    std::uint16_t mdb_velocity_774;
    std::uint8_t res_776[4];
    std::uint16_t mdb_ramp;
    std::uint8_t res_782[10];
    std::uint16_t mdb_792;
    std::uint16_t mdb_max_torque_value;
    std::uint8_t res_796[80];
    // One byte per element, from 876 to 1131, so element i is at 876 + i and an index must stay
    // below 256.
    std::uint8_t cogging[256];
    std::uint8_t res_1132[404];
    // CANopen communication objects and PDO maps
    std::uint8_t res_1536[40];
    // In CANopen node guarding the life time is the guard time multiplied by the factor: 100 ms
    // and a factor of 3 give 300 ms. The product may exceed 16 bits and needs a wider type.
    std::uint16_t can_guard_time;
    std::uint8_t can_life_time_factor;
    std::uint8_t res_1579[1];
    std::uint32_t can_cob_emcy;
    std::uint32_t can_sdo_client;
    std::uint32_t can_sdo_server;
    std::uint8_t can_sdo_count;
    std::uint8_t res_1593[3];
    // The four PDO groups lie back to back: 4 * 8 bytes from 1596, 4 * 36 from 1628, 4 * 16 from
    // 1772 and 4 * 36 from 1836, which ends at 1980. All four arrays are indexed from 0, so index
    // 0 belongs to 1400h or 1800h.
    _Kx1_Rpdo_Com can_rpdo_com[4];
    _Kx1_Pdo_Map can_rpdo_map[4];
    _Kx1_Tpdo_Com can_tpdo_com[4];
    _Kx1_Pdo_Map can_tpdo_map[4];
    std::uint8_t res_1980[20];
    // DS402 and manufacturer objects
    std::uint16_t ds_abort_option;
    std::uint8_t res_2002[18];
    std::uint32_t ds_vel_max_amount;
    std::uint32_t ds_acc_delta_speed;
    std::uint16_t ds_acc_delta_time;
    // Two bytes that place the 32-bit value behind them at 2032, a multiple of four. The same is
    // done at 2038 and 2130.
    std::uint8_t res_2030[2];
    std::uint32_t ds_dec_delta_speed;
    std::uint16_t ds_dec_delta_time;
    std::uint8_t res_2038[2];
    std::uint32_t ds_slow_down_time;
    std::uint32_t ds_quick_down_time;
    std::uint8_t res_2048[4];
    std::uint8_t ds_modes_of_operation;
    std::uint8_t res_2053[15];
    std::uint32_t ds_pos_error_win;
    std::uint16_t ds_timeout_error;
    std::uint8_t res_2074[14];
    std::uint16_t ds_velocity_window;
    std::uint16_t ds_vel_window_time;
    std::uint16_t ds_velocity_threshold;
    std::uint16_t ds_vel_threshold_time;
    std::uint8_t res_2096[8];
    std::int32_t ds_min_limit_pos;
    std::int32_t ds_max_limit_pos;
    std::uint8_t res_2112[4];
    std::uint32_t ds_profile_velocity;
    std::uint32_t ds_profile_accel;
    std::uint32_t ds_profile_decel;
    std::uint16_t ds_profile_type;
    std::uint8_t res_2130[2];
    std::uint32_t ds_torque_slope;
    std::uint8_t res_2136[3];
    // The three index bytes lie at 2139, 2141 and 2143 with one reserved byte between neighbours,
    // so they cannot be copied as a block of three.
    std::uint8_t ds_pos_dim_index;
    std::uint8_t res_2140[1];
    std::uint8_t ds_vel_dim_index;
    std::uint8_t res_2142[1];
    std::uint8_t ds_acc_dim_index;
    // The position, velocity and acceleration factors repeat every 12 bytes, at 2144, 2156 and
    // 2168: numerator, divisor, then reserved bytes. The Modbus factors for velocity and
    // acceleration have no such gap and repeat every 8.
    std::uint32_t ds_pos_factor_num;
    std::uint32_t ds_pos_factor_feed;
    std::uint8_t res_2152[4];
    std::uint32_t ds_vel_factor_num;
    std::uint32_t ds_vel_factor_div;
    std::uint8_t res_2164[4];
    std::uint32_t ds_acc_factor_num;
    std::uint32_t ds_acc_factor_div;
    std::uint8_t res_2176[12];
    std::uint32_t ds_speed_switch_search;
    std::uint32_t ds_speed_zero_search;
    std::uint8_t res_2196[4];
    std::uint32_t ds_homing_accel;
    std::uint8_t res_2204[17];
    std::uint8_t ds_interp_time_units;
    // Signed, unlike the dimension index bytes above: a stored FDh reads as -3 here and as 253
    // there.
    std::int8_t ds_interp_time_index;
    std::uint8_t res_2223[17];
    std::uint32_t ds_dim_factor_num;
    std::uint32_t ds_dim_factor_den;
    std::uint8_t res_2248[4];
    std::uint32_t ds_velocity_reference;
    std::uint32_t ds_jerk;
    std::uint32_t ds_pos_input1;
    std::uint8_t res_2264[1];
    std::uint8_t ds_2265;
    std::uint8_t ds_setting_inputs;
    std::uint8_t res_2267[1];
    std::uint16_t ds_num_ratio;
    std::uint16_t ds_den_ratio;
    std::uint8_t ds_engage_type;
    std::uint8_t ds_disengage_type;
    std::uint8_t res_2274[1];
    std::uint8_t ds_position_type;
    std::uint32_t ds_cam_accel;
    std::uint32_t ds_cam_jerk;
    std::uint32_t ds_cam_position;
    std::uint32_t ds_cam_decel;
    std::uint32_t ds_cam_jerk2;
    std::uint16_t ds_cam_velocity;
    std::uint16_t ds_cam_accel_decel;
    std::uint32_t ds_cam_position2;
    std::uint32_t ds_enc_impulses;
    std::uint8_t res_2308[2];
    std::uint16_t ds_fault_torque_limit;
    std::uint16_t ds_time_2312;
    // Lies at 2314 and has no offset check of its own; the checks on ds_time_2312 and
    // ds_velocity_error hold it in place from both sides.
    std::uint16_t ds_velocity_flags;
    std::uint32_t ds_velocity_error;
    std::uint16_t ds_time_vel_error;
    std::uint16_t ds_velocity_2322;
    std::uint8_t res_2324[4];
    std::uint16_t ds_ramp;
    std::uint8_t res_2330[78];
    // end marker
    std::uint16_t marker_a5a5;
    // These two bytes follow the end marker but still belong to the image: they count in the XOR
    // and in the 2,412 bytes, so a loop must not stop at the marker.
    std::uint8_t tail_res[2];
};
#pragma pack(pop)

static_assert(sizeof(_Kx1_Par) == 2412);
// The size check alone would miss two changes that cancel out, such as a byte dropped in one
// section and added in another. The offset checks stop the build at the first field that moved.
static_assert(offsetof(_Kx1_Par, check) == 0 && offsetof(_Kx1_Par, marker55) == 1 &&
              offsetof(_Kx1_Par, drive_size) == 2);
static_assert(offsetof(_Kx1_Par, head_byte3) == 3 && offsetof(_Kx1_Par, head_text) == 4 &&
              offsetof(_Kx1_Par, ver_major) == 20);
static_assert(offsetof(_Kx1_Par, ver_minor) == 21 && offsetof(_Kx1_Par, high_current) == 28 &&
              offsetof(_Kx1_Par, low_current) == 30);
static_assert(offsetof(_Kx1_Par, high_current_time) == 32 && offsetof(_Kx1_Par, low_current_time) == 34 &&
              offsetof(_Kx1_Par, i2t_freq_limit) == 36);
static_assert(offsetof(_Kx1_Par, max_over_voltage) == 38 && offsetof(_Kx1_Par, over_voltage_hyst) == 40 &&
              offsetof(_Kx1_Par, max_under_voltage) == 42);
static_assert(offsetof(_Kx1_Par, under_voltage_hyst) == 44 && offsetof(_Kx1_Par, i2t_time_drive) == 46 &&
              offsetof(_Kx1_Par, over_temp_alarm) == 48);
static_assert(offsetof(_Kx1_Par, temp_fan_on) == 50 && offsetof(_Kx1_Par, temp_fan_hyst) == 52 &&
              offsetof(_Kx1_Par, braking_resistor) == 54);
static_assert(offsetof(_Kx1_Par, nominal_power) == 56 && offsetof(_Kx1_Par, overload_time) == 58 &&
              offsetof(_Kx1_Par, max_braking_voltage) == 60);
static_assert(offsetof(_Kx1_Par, braking_voltage_hyst) == 62 && offsetof(_Kx1_Par, drive_options) == 64 &&
              offsetof(_Kx1_Par, mdb_address) == 94);
static_assert(offsetof(_Kx1_Par, mdb_parity) == 96 && offsetof(_Kx1_Par, mdb_bitrate) == 98 &&
              offsetof(_Kx1_Par, mdb_timeout) == 100);
static_assert(offsetof(_Kx1_Par, can_node_id) == 102 && offsetof(_Kx1_Par, can_bitrate) == 104 &&
              offsetof(_Kx1_Par, can_timeout) == 106);
static_assert(offsetof(_Kx1_Par, comm_flags) == 108 && offsetof(_Kx1_Par, bus_type) == 110 &&
              offsetof(_Kx1_Par, ctrl_mode) == 118);
static_assert(offsetof(_Kx1_Par, app_offset) == 120 && offsetof(_Kx1_Par, pole_pitch) == 124 &&
              offsetof(_Kx1_Par, motor_128) == 128);
static_assert(offsetof(_Kx1_Par, motor_flags) == 130 && offsetof(_Kx1_Par, type_motor) == 132 &&
              offsetof(_Kx1_Par, nominal_speed) == 134);
static_assert(offsetof(_Kx1_Par, nominal_current) == 136 && offsetof(_Kx1_Par, peak_current) == 138 &&
              offsetof(_Kx1_Par, stall_current) == 140);
static_assert(offsetof(_Kx1_Par, nominal_voltage) == 142 && offsetof(_Kx1_Par, phase_resistor) == 144 &&
              offsetof(_Kx1_Par, sync_inductance) == 146);
static_assert(offsetof(_Kx1_Par, motor_i2t_time) == 148 && offsetof(_Kx1_Par, motor_poles) == 150 &&
              offsetof(_Kx1_Par, encoder_impulses) == 152);
static_assert(offsetof(_Kx1_Par, current_kp) == 156 && offsetof(_Kx1_Par, current_ki) == 158 &&
              offsetof(_Kx1_Par, current_kd) == 160);
static_assert(offsetof(_Kx1_Par, motor_162) == 162 && offsetof(_Kx1_Par, bit_single_turn) == 164 &&
              offsetof(_Kx1_Par, motor_166) == 166);
static_assert(offsetof(_Kx1_Par, magnet_flow) == 168 && offsetof(_Kx1_Par, loop_cfg) == 182 &&
              offsetof(_Kx1_Par, loop_flags) == 184);
static_assert(offsetof(_Kx1_Par, speed_kp) == 186 && offsetof(_Kx1_Par, speed_ki) == 188 &&
              offsetof(_Kx1_Par, speed_kd) == 190);
static_assert(offsetof(_Kx1_Par, position_kp) == 192 && offsetof(_Kx1_Par, speed_limit) == 194 &&
              offsetof(_Kx1_Par, current_limit) == 196);
static_assert(offsetof(_Kx1_Par, notch_freq) == 198 && offsetof(_Kx1_Par, r_notch) == 200 &&
              offsetof(_Kx1_Par, time_filter_iq) == 202);
static_assert(offsetof(_Kx1_Par, time_brake_enable) == 204 && offsetof(_Kx1_Par, time_brake_disable) == 206 &&
              offsetof(_Kx1_Par, brake_deceleration) == 208);
static_assert(offsetof(_Kx1_Par, speed_brake_enable) == 210 && offsetof(_Kx1_Par, speed_threshold) == 212 &&
              offsetof(_Kx1_Par, speed_threshold_time) == 214);
static_assert(offsetof(_Kx1_Par, out_setting) == 216 && offsetof(_Kx1_Par, speed_1khz) == 222 &&
              offsetof(_Kx1_Par, cov_current) == 224);
static_assert(offsetof(_Kx1_Par, cov_speed) == 226 && offsetof(_Kx1_Par, cov_phase) == 228 &&
              offsetof(_Kx1_Par, current_noise) == 230);
static_assert(offsetof(_Kx1_Par, loop_232) == 232 && offsetof(_Kx1_Par, starting_current) == 234 &&
              offsetof(_Kx1_Par, current_ramp) == 236);
static_assert(offsetof(_Kx1_Par, stationing_current) == 238 && offsetof(_Kx1_Par, initial_speed_max) == 240 &&
              offsetof(_Kx1_Par, speed_hyst) == 242);
static_assert(offsetof(_Kx1_Par, speed_ramp) == 244 && offsetof(_Kx1_Par, fault_meas_speed) == 246 &&
              offsetof(_Kx1_Par, initial_delay) == 248);
// loop_250 takes 18 bytes and res_268 another 36, which gives 250 + 18 + 36 = 304 for the table.
static_assert(offsetof(_Kx1_Par, loop_250) == 250 && offsetof(_Kx1_Par, pos_table) == 304 &&
              offsetof(_Kx1_Par, pos_threshold) == 404);
static_assert(offsetof(_Kx1_Par, pos_mode) == 408 && offsetof(_Kx1_Par, mdb_464) == 464 &&
              offsetof(_Kx1_Par, mdb_decel_operat) == 468);
static_assert(offsetof(_Kx1_Par, mdb_decel_halt) == 472 && offsetof(_Kx1_Par, mdb_vel_factor_num) == 476 &&
              offsetof(_Kx1_Par, mdb_vel_factor_den) == 480);
static_assert(offsetof(_Kx1_Par, mdb_acc_factor_num) == 484 && offsetof(_Kx1_Par, mdb_acc_factor_den) == 488 &&
              offsetof(_Kx1_Par, mdb_max_pos_error) == 492);
static_assert(offsetof(_Kx1_Par, mdb_time_error) == 496 && offsetof(_Kx1_Par, mdb_com_timeout) == 498 &&
              offsetof(_Kx1_Par, mdb_deceleration) == 500);
static_assert(offsetof(_Kx1_Par, mdb_setting_inputs) == 504 && offsetof(_Kx1_Par, mdb_505) == 505 &&
              offsetof(_Kx1_Par, mdb_506) == 506);
static_assert(offsetof(_Kx1_Par, mdb_deceleration2) == 508 && offsetof(_Kx1_Par, mdb_fault_torque_limit) == 512 &&
              offsetof(_Kx1_Par, mdb_halt_option) == 514);
static_assert(offsetof(_Kx1_Par, mdb_velocity_window) == 516 && offsetof(_Kx1_Par, mdb_vel_window_time) == 520 &&
              offsetof(_Kx1_Par, mdb_max_analog_speed1) == 548);
static_assert(offsetof(_Kx1_Par, mdb_max_analog_speed2) == 560 && offsetof(_Kx1_Par, mdb_accel_cw) == 572 &&
              offsetof(_Kx1_Par, mdb_decel_cw) == 576);
static_assert(offsetof(_Kx1_Par, mdb_accel_ccw) == 580 && offsetof(_Kx1_Par, mdb_decel_ccw) == 584 &&
              offsetof(_Kx1_Par, mdb_jerk) == 588);
static_assert(offsetof(_Kx1_Par, mdb_pulses_rev) == 592 && offsetof(_Kx1_Par, mdb_594) == 594 &&
              offsetof(_Kx1_Par, mdb_max_torque_limit) == 602);
static_assert(offsetof(_Kx1_Par, mdb_pos_accel) == 620 && offsetof(_Kx1_Par, mdb_pos_decel) == 624 &&
              offsetof(_Kx1_Par, mdb_pos_jerk) == 628);
static_assert(offsetof(_Kx1_Par, mdb_pos_factor_num) == 632 && offsetof(_Kx1_Par, mdb_pos_factor_den) == 636 &&
              offsetof(_Kx1_Par, mdb_min_limit_pos) == 644);
static_assert(offsetof(_Kx1_Par, mdb_max_limit_pos) == 648 && offsetof(_Kx1_Par, mdb_jog_accel) == 652 &&
              offsetof(_Kx1_Par, mdb_jog_decel) == 656);
static_assert(offsetof(_Kx1_Par, mdb_jog_velocity) == 660 && offsetof(_Kx1_Par, mdb_velocity_664) == 664 &&
              offsetof(_Kx1_Par, mdb_type_668) == 668);
static_assert(offsetof(_Kx1_Par, mdb_670) == 670 && offsetof(_Kx1_Par, mdb_time_672) == 672 &&
              offsetof(_Kx1_Par, mdb_pos_input1) == 676);
static_assert(offsetof(_Kx1_Par, mdb_search_speed) == 700 && offsetof(_Kx1_Par, mdb_exit_speed) == 704 &&
              offsetof(_Kx1_Par, mdb_home_accel) == 708);
static_assert(offsetof(_Kx1_Par, mdb_gear_flags) == 728 && offsetof(_Kx1_Par, mdb_num_ratio) == 730 &&
              offsetof(_Kx1_Par, mdb_den_ratio) == 732);
static_assert(offsetof(_Kx1_Par, mdb_engage_type) == 734 && offsetof(_Kx1_Par, mdb_disengage_type) == 736 &&
              offsetof(_Kx1_Par, mdb_enc_impulses) == 740);
static_assert(offsetof(_Kx1_Par, mdb_cam_accel) == 744 && offsetof(_Kx1_Par, mdb_cam_jerk) == 748 &&
              offsetof(_Kx1_Par, mdb_cam_position) == 752);
static_assert(offsetof(_Kx1_Par, mdb_cam_decel) == 756 && offsetof(_Kx1_Par, mdb_cam_jerk2) == 760 &&
              offsetof(_Kx1_Par, mdb_cam_velocity) == 764);
static_assert(offsetof(_Kx1_Par, mdb_cam_accel_decel) == 766 && offsetof(_Kx1_Par, mdb_cam_position2) == 768 &&
              offsetof(_Kx1_Par, mdb_pulse_pos_reached) == 772);
static_assert(offsetof(_Kx1_Par, mdb_velocity_774) == 774 && offsetof(_Kx1_Par, mdb_ramp) == 780 &&
              offsetof(_Kx1_Par, mdb_792) == 792);
// The stretch behind the torque value is mostly arrays: 796 + 80 = 876 for cogging, then 256 + 404
// + 40 bytes up to 1576.
static_assert(offsetof(_Kx1_Par, mdb_max_torque_value) == 794 && offsetof(_Kx1_Par, cogging) == 876 &&
              offsetof(_Kx1_Par, can_guard_time) == 1576);
static_assert(offsetof(_Kx1_Par, can_life_time_factor) == 1578 && offsetof(_Kx1_Par, can_cob_emcy) == 1580 &&
              offsetof(_Kx1_Par, can_sdo_client) == 1584);
static_assert(offsetof(_Kx1_Par, can_sdo_server) == 1588 && offsetof(_Kx1_Par, can_sdo_count) == 1592 &&
              offsetof(_Kx1_Par, can_rpdo_com) == 1596);
static_assert(offsetof(_Kx1_Par, can_rpdo_map) == 1628 && offsetof(_Kx1_Par, can_tpdo_com) == 1772 &&
              offsetof(_Kx1_Par, can_tpdo_map) == 1836);
static_assert(offsetof(_Kx1_Par, ds_abort_option) == 2000 && offsetof(_Kx1_Par, ds_vel_max_amount) == 2020 &&
              offsetof(_Kx1_Par, ds_acc_delta_speed) == 2024);
static_assert(offsetof(_Kx1_Par, ds_acc_delta_time) == 2028 && offsetof(_Kx1_Par, ds_dec_delta_speed) == 2032 &&
              offsetof(_Kx1_Par, ds_dec_delta_time) == 2036);
static_assert(offsetof(_Kx1_Par, ds_slow_down_time) == 2040 && offsetof(_Kx1_Par, ds_quick_down_time) == 2044 &&
              offsetof(_Kx1_Par, ds_modes_of_operation) == 2052);
static_assert(offsetof(_Kx1_Par, ds_pos_error_win) == 2068 && offsetof(_Kx1_Par, ds_timeout_error) == 2072 &&
              offsetof(_Kx1_Par, ds_velocity_window) == 2088);
static_assert(offsetof(_Kx1_Par, ds_vel_window_time) == 2090 && offsetof(_Kx1_Par, ds_velocity_threshold) == 2092 &&
              offsetof(_Kx1_Par, ds_vel_threshold_time) == 2094);
static_assert(offsetof(_Kx1_Par, ds_min_limit_pos) == 2104 && offsetof(_Kx1_Par, ds_max_limit_pos) == 2108 &&
              offsetof(_Kx1_Par, ds_profile_velocity) == 2116);
static_assert(offsetof(_Kx1_Par, ds_profile_accel) == 2120 && offsetof(_Kx1_Par, ds_profile_decel) == 2124 &&
              offsetof(_Kx1_Par, ds_profile_type) == 2128);
static_assert(offsetof(_Kx1_Par, ds_torque_slope) == 2132 && offsetof(_Kx1_Par, ds_pos_dim_index) == 2139 &&
              offsetof(_Kx1_Par, ds_vel_dim_index) == 2141);
static_assert(offsetof(_Kx1_Par, ds_acc_dim_index) == 2143 && offsetof(_Kx1_Par, ds_pos_factor_num) == 2144 &&
              offsetof(_Kx1_Par, ds_pos_factor_feed) == 2148);
static_assert(offsetof(_Kx1_Par, ds_vel_factor_num) == 2156 && offsetof(_Kx1_Par, ds_vel_factor_div) == 2160 &&
              offsetof(_Kx1_Par, ds_acc_factor_num) == 2168);
static_assert(offsetof(_Kx1_Par, ds_acc_factor_div) == 2172 && offsetof(_Kx1_Par, ds_speed_switch_search) == 2188 &&
              offsetof(_Kx1_Par, ds_speed_zero_search) == 2192);
static_assert(offsetof(_Kx1_Par, ds_homing_accel) == 2200 && offsetof(_Kx1_Par, ds_interp_time_units) == 2221 &&
              offsetof(_Kx1_Par, ds_interp_time_index) == 2222);
static_assert(offsetof(_Kx1_Par, ds_dim_factor_num) == 2240 && offsetof(_Kx1_Par, ds_dim_factor_den) == 2244 &&
              offsetof(_Kx1_Par, ds_velocity_reference) == 2252);
static_assert(offsetof(_Kx1_Par, ds_jerk) == 2256 && offsetof(_Kx1_Par, ds_pos_input1) == 2260 &&
              offsetof(_Kx1_Par, ds_2265) == 2265);
static_assert(offsetof(_Kx1_Par, ds_setting_inputs) == 2266 && offsetof(_Kx1_Par, ds_num_ratio) == 2268 &&
              offsetof(_Kx1_Par, ds_den_ratio) == 2270);
static_assert(offsetof(_Kx1_Par, ds_engage_type) == 2272 && offsetof(_Kx1_Par, ds_disengage_type) == 2273 &&
              offsetof(_Kx1_Par, ds_position_type) == 2275);
static_assert(offsetof(_Kx1_Par, ds_cam_accel) == 2276 && offsetof(_Kx1_Par, ds_cam_jerk) == 2280 &&
              offsetof(_Kx1_Par, ds_cam_position) == 2284);
static_assert(offsetof(_Kx1_Par, ds_cam_decel) == 2288 && offsetof(_Kx1_Par, ds_cam_jerk2) == 2292 &&
              offsetof(_Kx1_Par, ds_cam_velocity) == 2296);
static_assert(offsetof(_Kx1_Par, ds_cam_accel_decel) == 2298 && offsetof(_Kx1_Par, ds_cam_position2) == 2300 &&
              offsetof(_Kx1_Par, ds_enc_impulses) == 2304);
static_assert(offsetof(_Kx1_Par, ds_fault_torque_limit) == 2310 && offsetof(_Kx1_Par, ds_time_2312) == 2312 &&
              offsetof(_Kx1_Par, ds_velocity_error) == 2316);
static_assert(offsetof(_Kx1_Par, ds_time_vel_error) == 2320 && offsetof(_Kx1_Par, ds_velocity_2322) == 2322 &&
              offsetof(_Kx1_Par, ds_ramp) == 2328);
static_assert(offsetof(_Kx1_Par, marker_a5a5) == 2408 && offsetof(_Kx1_Par, tail_res) == 2410);

// Byte view of an image.
inline std::uint8_t* kx1par_bytes(_Kx1_Par& p) { return reinterpret_cast<std::uint8_t*>(&p); }
// The pointer goes into the image itself and not to a copy, so it is valid only as long as the
// image lives, and indexes run from 0 to KX1_PAR_SIZE - 1. Viewing an object through unsigned
// bytes is allowed by the aliasing rules of C++; the overload keeps a constant image read-only.
inline const std::uint8_t* kx1par_bytes(const _Kx1_Par& p) { return reinterpret_cast<const std::uint8_t*>(&p); }

// Has to stay within the 4,096 bytes of the data buffer in _Kx1_Xfer, which is indexed by image
// offset; 1,684 bytes are left.
constexpr std::size_t KX1_PAR_SIZE = sizeof(_Kx1_Par);

// Byte offset of a named image field, for code that has to stay on the bytes of an image.
#define KX1_OFF(field) offsetof(_Kx1_Par, field)
