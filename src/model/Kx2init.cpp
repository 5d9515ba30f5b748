/*
 * Builds the default contents of a drive's parameter image, one section writer after another, and
 * keeps the identity records of the three product lines. A writer receives a pointer to the start
 * of its own section, and Sec turns image-wide field offsets into offsets from there. For a
 * complete image, fill_image zeroes the memory, stores size and voltage class, then runs the
 * writers in an order that matters, because the drive and CANopen sections depend on values stored
 * earlier. A writer called alone changes just the fields and bits it names. The public entry
 * points take the line and size list either from global settings or from an explicit line
 * argument.
 */
#include "model/Kx2init.h"

#include <cstring>
#include <iterator>
#include <type_traits>

#include "core/Bytes.h"
#include "core/Setdat.h"
#include "model/Kx2rt.h"
#include "model/Kx2size.h"
#include "model/Kx2tables.h"

// Indexed by product line, the same 0 to 2 that KX2init_product_line returns, so the order of the
// rows must not change.
_Drv_Id KX2drv_id[3] = {
    {4, "KESTA VEX", 0, 0, 1, {}},
    {6, "BRANOL VEX", 0, 0, 1, {}},
    {7, "QEM", 0, 0, 1, {}},
};
// Points into KX2drv_id. It starts on entry 1 and stays there until KX2drv_id_select runs, whereas
// that function falls back to entry 0 for a line out of range.
_Drv_Id* KX2drv_id_cur = &KX2drv_id[1];

// Goes both into the identity records and into the image head, so the two report the same version.
const std::uint8_t KX2par_version[2] = {4, 11};

// Stamps all three records and not just the selected one, so a later KX2drv_id_select needs no new
// stamping.
void KX2ver_set_id_version()
{
    for (_Drv_Id& id : KX2drv_id) {
        id.ver_major = KX2par_version[0];
        id.ver_minor = KX2par_version[1];
    }
}

void KX2drv_id_select(unsigned line) { KX2drv_id_cur = &KX2drv_id[line < 3 ? line : 0]; }

unsigned KX2init_product_line()
{
    // The line sits in bits 3 and 4. Flags of 0x10 give 2; flags of 0x18 give 3, which has no
    // record and becomes 0 below.
    unsigned line = (SetDat.kx2_flags >> 3) & 3u;
    return line < 3 ? line : 0;
}

namespace {
// Writers relative to a section that starts at image offset `base`; offsets are those
// of the named image fields (KX2_OFF).
struct Sec {
    // Start of the section, not of the image. It must be the address of the field whose offset is
    // in base, or each write lands shifted.
    std::uint8_t* s;
    unsigned base;
    // With base 100, offset 108 becomes s + 8. Offsets must not lie below base, since the
    // accessors do no range check.
    std::uint8_t* at(unsigned off) const { return s + off - base; }
    void u8(unsigned off, std::uint8_t v) const { s[off - base] = v; }
    void u16(unsigned off, std::uint16_t v) const { wr_le16(s + off - base, v); }
    void u32(unsigned off, std::uint32_t v) const { wr_le32(s + off - base, v); }
    void clear(unsigned off, unsigned n) const { std::memset(s + off - base, 0, n); }
    void bits_clear(unsigned off, std::uint8_t mask) const { s[off - base] &= std::uint8_t(~mask); }
    void bits_set(unsigned off, std::uint8_t mask) const { s[off - base] |= mask; }
    std::uint8_t get8(unsigned off) const { return s[off - base]; }
    std::uint16_t get16(unsigned off) const { return rd_le16(s + off - base); }
    // Clears first and sets afterwards, so a bit present in both masks ends up set, and a bit in
    // neither mask keeps its old value.
    void bits16(unsigned off, std::uint16_t clear, std::uint16_t set) const
    {
        u16(off, std::uint16_t((get16(off) & ~clear) | set));
    }
};
}  // namespace

void KX2init_head(std::uint8_t* s)
{
    Sec d{s, KX2_OFF(reserved0)};
    d.u8(KX2_OFF(ver_major), KX2par_version[0]);
    d.u8(KX2_OFF(ver_minor), KX2par_version[1]);
    d.u8(KX2_OFF(head_byte), 0);
}

namespace {
// Same fallback as KX2init_product_line, for lines that come in as arguments: 3 and above become
// 0.
unsigned valid_line(unsigned line) { return line < 3 ? line : 0; }

// Declared ahead because fill_image calls these three before their bodies appear further down.
void drive_block(std::uint8_t* s, std::uint8_t drive_size, unsigned line, const _Size_List& l);
void can_block(std::uint8_t* s, std::uint8_t n);
void prfdrv_block(std::uint8_t* s, unsigned line);

// The whole image of a line with the given size list; the CANopen identity values
// outside the image are left alone.
void fill_image(_Kx2_Par* p, std::uint8_t drive_size, std::uint8_t voltage_class, unsigned line,
                const _Size_List& sizes)
{
    std::uint8_t* b = p->raw;
    // Several writers merge bits into existing words or skip fields, so they give fixed defaults
    // only when they start from zero.
    std::memset(b, 0, sizeof(_Kx2_Par));
    p->f.drive_size = drive_size;
    // The voltage class goes into bits 1 and 2 and must be there before drive_block runs, which
    // reads it back to choose the voltage limits and temperature threshold. Class 1 is stored as
    // 0x0002, and drive_block later turns that into 0x0003.
    p->f.drive_options = std::uint16_t((p->f.drive_options & ~0x0006u) | ((voltage_class & 3u) << 1));
    KX2init_head(b);
    // From here on, the field in each pointer expression must be the one the called writer uses as
    // its Sec base.
    drive_block(b + KX2_OFF(high_current), drive_size, line, sizes);
    KX2init_comm_block(b + KX2_OFF(fieldbus_flags));
    KX2init_control_block(b + KX2_OFF(control_mode));
    KX2init_motor_block(b + KX2_OFF(application_offset));
    KX2init_axis_block(b + KX2_OFF(axis_name), voltage_class);
    KX2init_speed_block(b + KX2_OFF(speed_maximum));
    KX2init_homing_block(b + KX2_OFF(home_shift));
    KX2init_gear_block(b + KX2_OFF(gear_position_type));
    KX2init_pos_block(b + KX2_OFF(pos_position));
    KX2init_cam_block(b + KX2_OFF(cam_phase_sync));
    KX2init_torque_block(b + KX2_OFF(torque_options));
    KX2mdb_init_block(b + KX2_OFF(mdb_decel_operat));
    // Reads the node ID that KX2init_comm_block has just set to 1, so the communication section
    // has to be filled first. Before that call the ID would still be 0 and the COB-IDs would carry
    // no node number.
    can_block(b + KX2_OFF(can_error_register), std::uint8_t(p->f.can_node_id));
    KX2can_init_ds402(b + KX2_OFF(abort_con_option));
    prfdrv_block(b + KX2_OFF(prf_operating_mode), line);
}
}  // namespace

void KX2init_voltage_limits(std::uint8_t* s) { KX2init_voltage_limits(s, KX2init_product_line()); }

// Takes the voltage class from drive_options in the section itself, so that field must be valid
// before the call. It writes just the four voltage fields, which lets it be rerun after a class
// change.
void KX2init_voltage_limits(std::uint8_t* s, unsigned line)
{
    Sec d{s, KX2_OFF(high_current)};
    unsigned cls = (d.get8(KX2_OFF(drive_options)) >> 1) & 3u;
    std::uint16_t over, over_hyst, under, under_hyst;
    if (valid_line(line) == 0) {
        over = 80;
        over_hyst = 5;
        under = 15;
        under_hyst = 5;
    } else if (cls == 0) {
        over = 410;
        over_hyst = 10;
        under = 225;
        under_hyst = 10;
    } else {
        // Classes 1, 2 and 3 share these limits.
        over = 825;
        over_hyst = 10;
        under = 450;
        under_hyst = 10;
    }
    d.u16(KX2_OFF(max_over_voltage), over);
    d.u16(KX2_OFF(over_voltage_hyst), over_hyst);
    d.u16(KX2_OFF(max_under_voltage), under);
    d.u16(KX2_OFF(under_voltage_hyst), under_hyst);
}

// Depends on global state for both the line and the size list; the overload below works from its
// arguments instead.
void KX2init_drive_block(std::uint8_t* s, std::uint8_t drive_size)
{
    drive_block(s, drive_size, KX2init_product_line(), KX2size_active);
}

void KX2init_drive_block(std::uint8_t* s, std::uint8_t drive_size, unsigned line)
{
    drive_block(s, drive_size, valid_line(line), KX2size_list_of_line(valid_line(line)));
}

namespace {
void drive_block(std::uint8_t* s, std::uint8_t drive_size, unsigned line, const _Size_List& l)
{
    Sec d{s, KX2_OFF(high_current)};
    d.u16(KX2_OFF(high_current), 1000);
    d.u16(KX2_OFF(low_current), 500);
    d.u16(KX2_OFF(high_current_time), 1);
    d.u16(KX2_OFF(low_current_time), 8);
    d.u16(KX2_OFF(i2t_freq_limit), 20);
    // Needs the class bits of drive_options, which the steps above have not touched.
    KX2init_voltage_limits(s, line);
    d.u16(KX2_OFF(i2t_time_drive), 10);
    // Over-temperature threshold of the size record for the voltage class; a class
    // above 1 takes the class-1 value, a size outside the list the first record's.
    unsigned cls = (d.get8(KX2_OFF(drive_options)) >> 1) & 3u;
    // Record 0 is the fallback and is read without a further check, so a size list must hold at
    // least one record.
    const _Size_Rec& r = l.table[drive_size < l.count ? drive_size : 0];
    d.u16(KX2_OFF(over_temp_alarm), r.t_max[cls == 0 ? 0 : 1]);
    d.u16(KX2_OFF(temp_fan_on), 600);
    d.u16(KX2_OFF(temp_fan_hyst), 100);
    d.u16(KX2_OFF(freq_pwm), 100);
    // Sets bit 0, keeps the class in bits 1 and 2 and drops the higher bits. For example, 0xFFF4
    // becomes 0x0005, which is still class 2.
    d.u16(KX2_OFF(drive_options), std::uint16_t((d.get16(KX2_OFF(drive_options)) | 1u) & 7u));
    d.u16(KX2_OFF(transf_ratio), 50);
    d.u16(KX2_OFF(balancing_sincos), 50);
    d.u16(KX2_OFF(freq_resolver), 50);
    d.u16(KX2_OFF(dc_half_delta_thr), 50);
}
}  // namespace

void KX2init_comm_block(std::uint8_t* s)
{
    Sec d{s, KX2_OFF(fieldbus_flags)};
    d.u16(KX2_OFF(fieldbus_flags), 0);  // no option active
    d.u16(KX2_OFF(ser_address), 1);
    d.u16(KX2_OFF(ser_parity), 1);
    d.u16(KX2_OFF(ser_bitrate), 4);
    d.u16(KX2_OFF(ser_timeout), 100);
    // fill_image passes this value on to can_block, where it becomes part of the COB-IDs.
    d.u16(KX2_OFF(can_node_id), 1);
    d.u16(KX2_OFF(can_timeout), 100);
    d.u16(KX2_OFF(ecat_station_alias), 1);
    d.u16(KX2_OFF(profibus_address), 3);
    d.u32(KX2_OFF(ip_address), 0xC0A8010Au);  // 192.168.1.10, first octet in the top byte
}

void KX2init_control_block(std::uint8_t* s)
{
    Sec d{s, KX2_OFF(control_mode)};
    d.u16(KX2_OFF(control_mode), 0);
    // Both function arrays are zeroed before inputs 0, 1 and 5 get a function, so the other inputs
    // end up with 0 even when the section held older settings.
    d.clear(KX2_OFF(input_func), KX2_SIZE(input_func));
    d.clear(KX2_OFF(input_func_hi), KX2_SIZE(input_func_hi));
    d.u16(KX2_OFF(input_func[0]), 1);
    d.u16(KX2_OFF(input_func[1]), 3);
    d.u16(KX2_OFF(input_func[5]), 4);
    d.u16(KX2_OFF(control_0059), 0xFFFF);
    d.u32(KX2_OFF(pos_test_value), 32768);
    d.u16(KX2_OFF(pos_test_value2), 5);
}

void KX2init_motor_block(std::uint8_t* s)
{
    // application_offset serves only as the base here. It gets no default, so a call outside
    // fill_image leaves its value in place.
    Sec d{s, KX2_OFF(application_offset)};
    d.u32(KX2_OFF(pole_pitch), 10000);
    d.u32(KX2_OFF(encoder_impulses), 1024);
    d.u16(KX2_OFF(bit_single_turn), 12);
    d.u16(KX2_OFF(motor_poles), 3);
    // Bit 9 is in both masks and ends up set. Bits 8, 6 and 1 are cleared, bit 7 is set and the
    // rest stay: 0xFFFF becomes 0xFEBD, and zero becomes 0x0280.
    d.bits16(KX2_OFF(motor_options), 0x0342, 0x0280);
    d.u16(KX2_OFF(nominal_speed), 3000);
    d.u16(KX2_OFF(nominal_current), 100);
    d.u16(KX2_OFF(peak_current), 200);
    d.u16(KX2_OFF(stall_current), 100);
    d.u16(KX2_OFF(nominal_voltage), 60);
    d.u16(KX2_OFF(phase_resistor), 20);
    d.u16(KX2_OFF(sync_inductance), 2);
    d.u16(KX2_OFF(i2t_time), 120);
    d.u16(KX2_OFF(current_kp), 1200);
    d.u16(KX2_OFF(current_ki), 200);
    d.u16(KX2_OFF(current_kd), 20);
    d.u16(KX2_OFF(magnet_flow), 80);
    // Zeroes everything from motor_248 up to motor_foc, so a field added between the two is
    // cleared as well. The length is an unsigned difference, which requires motor_248 to come
    // first in the layout.
    d.clear(KX2_OFF(motor_248), KX2_OFF(motor_foc) - KX2_OFF(motor_248));  // with the cogging table
    // Sensorless start, asynchronous-motor and flux data, in field order.
    static const std::uint16_t foc[] = {1000, 100, 80,  100,  0,    1000, 400,  500, 100,  20,   1000, 2000, 200,
                                        1,    500, 850, 1000, 100,  200,  400,  600, 0,    0,    0,    0,    0,
                                        250,  500, 750, 1000, 0,    250,  500,  750, 1000, 9200, 2000, 300,  500,
                                        100,  100, 500, 500,  1200, 200,  1200, 200, 1200, 100,  1000, 50};
    // The table is written by position, so a missing or extra value would shift its successors
    // into the wrong fields; this stops the build instead.
    static_assert(sizeof(foc) == KX2_SIZE(motor_foc));
    for (unsigned i = 0; i < std::size(foc); ++i) {
        // The 0 in the table only holds the place. The word at byte offset 8 stays zero in a
        // freshly cleared image and keeps its old value when the section is reset alone.
        if (i == 4)  // the fifth word is not among the defaults
            continue;
        d.u16(KX2_OFF(motor_foc) + 2 * i, foc[i]);
    }
}

// The voltage class comes as an argument because drive_options lies in another section, which this
// pointer does not cover.
void KX2init_axis_block(std::uint8_t* s, std::uint8_t voltage_class)
{
    Sec d{s, KX2_OFF(axis_name)};
    // Seven bytes are the six characters and the terminating NUL. Bytes of the field beyond those
    // are not cleared here.
    std::memcpy(d.at(KX2_OFF(axis_name)), "Axis 1", 7);
    d.bits16(KX2_OFF(io_options), 0x0003, 0);
    d.u16(KX2_OFF(braking_resistor), 100);
    d.u16(KX2_OFF(braking_nominal_power), 90);
    d.u16(KX2_OFF(overload_time), 1);
    // Masked to two bits like the class in drive_options, so both sections judge it alike: 0 takes
    // the low values, 1 to 3 the high ones.
    bool c0 = (voltage_class & 3u) == 0;
    d.u16(KX2_OFF(max_braking_voltage), c0 ? 390 : 790);
    d.u16(KX2_OFF(braking_voltage_hyst), c0 ? 30 : 50);
    d.u32(KX2_OFF(pos_factor_num), 1);
    d.u32(KX2_OFF(pos_factor_den), 1);
    d.u32(KX2_OFF(vel_factor_num), 65536);
    d.u32(KX2_OFF(vel_factor_den), 60);
    d.u32(KX2_OFF(acc_factor_num), 65536);
    d.u32(KX2_OFF(acc_factor_den), 60);
    d.u32(KX2_OFF(jog1_velocity), 100);
    // Jog 2 runs opposite to jog 1. The negative speed is stored in two's complement, 0xFFFFFF9C.
    d.u32(KX2_OFF(jog2_velocity), std::uint32_t(-100));
    d.u32(KX2_OFF(jog_accel), 10000);
    d.u32(KX2_OFF(jog_decel), 10000);
    d.u32(KX2_OFF(max_pos_error), 910);
    d.u32(KX2_OFF(velocity_window), 100);
    d.u16(KX2_OFF(time_error), 200);
    d.u16(KX2_OFF(vel_window_time), 200);
    d.u16(KX2_OFF(speed_threshold), 10);
    d.u16(KX2_OFF(speed_threshold_time), 200);
    // The masks do not overlap: bits 0, 2, 7 and 8 go to 0, and bits 1, 3, 6 and 9 go to 1. Bits
    // 4, 5 and 10 to 15 are kept.
    d.bits16(KX2_OFF(loop_options), 0x0185, 0x024A);
    // Speed Kp up to Speed at 1KHz, in field order.
    static const std::uint16_t loop[] = {1000, 300, 20,   200, 100, 5000, 2000, 220, 9500, 20,
                                         200,  200, 1000, 4,   5,   0,    1,    2,   3000};
    // The span includes speed_at_1khz itself, so the 19 words must fill the range exactly and the
    // final 3000 lands in that field.
    static_assert(sizeof(loop) == KX2_OFF(speed_at_1khz) + KX2_SIZE(speed_at_1khz) - KX2_OFF(speed_kp));
    for (unsigned i = 0; i < std::size(loop); ++i)
        d.u16(KX2_OFF(speed_kp) + 2 * i, loop[i]);
    d.clear(KX2_OFF(filter_time_input), KX2_SIZE(filter_time_input));
    d.u16(KX2_OFF(divisor_count_encoder), 0);
    d.u16(KX2_OFF(current_limit1), 2000);
    d.u16(KX2_OFF(current_limit2), 2000);
    d.clear(KX2_OFF(generic_data), KX2_SIZE(generic_data));
    d.u32(KX2_OFF(phase_shift), 0);
    d.u16(KX2_OFF(axis_velocity), 50);
    d.u16(KX2_OFF(axis_ramp), 100);
    d.u32(KX2_OFF(gear_ratio_num), 1);
    d.u32(KX2_OFF(gear_ratio_den), 1);
    d.u16(KX2_OFF(setting_out6), 5);
    for (unsigned i = 0; i < KX2_COUNT(time_output); ++i)
        d.u16(KX2_OFF(time_output) + 2 * i, 1);
    d.u16(KX2_OFF(axis_1504), 0);
    d.u16(KX2_OFF(gain), 1000);
    d.u16(KX2_OFF(bandwith), 1000);
    d.u32(KX2_OFF(pulses_revolution), 1024);
}

void KX2init_speed_block(std::uint8_t* s)
{
    Sec d{s, KX2_OFF(speed_maximum)};
    d.u32(KX2_OFF(speed_maximum), 3000);
    d.u32(KX2_OFF(speed_maximum2), 3000);
    d.u32(KX2_OFF(accel_cw), 1000);
    d.u32(KX2_OFF(decel_cw), 1000);
    d.u32(KX2_OFF(accel_ccw), 1000);
    d.u32(KX2_OFF(decel_ccw), 1000);
    d.u32(KX2_OFF(speed_jerk), 100);
    d.u16(KX2_OFF(speed_pulses_revolution), 1024);
    d.u16(KX2_OFF(max_torque_limit), 1000);
    // Clears the low five option bits and leaves the higher ones as they were.
    d.bits16(KX2_OFF(speed_options), 0x001F, 0);
}

void KX2init_homing_block(std::uint8_t* s)
{
    Sec d{s, KX2_OFF(home_shift)};
    d.u32(KX2_OFF(homing_search_speed), 100);
    d.u32(KX2_OFF(homing_exit_speed), 10);
    d.u32(KX2_OFF(homing_accel), 1000);
    d.u16(KX2_OFF(homing_method), 0);
    d.u16(KX2_OFF(homing_current_max), 700);
    d.u16(KX2_OFF(homing_time), 1000);
}

void KX2init_gear_block(std::uint8_t* s)
{
    Sec d{s, KX2_OFF(gear_position_type)};
    // Nothing is cleared, only bit 0 is set, so a reset of this section alone keeps the other bits
    // of the word.
    d.bits16(KX2_OFF(gear_position_type), 0, 0x0001);
    d.u16(KX2_OFF(gear_num), 1);
    d.u16(KX2_OFF(gear_den), 1);
    d.u16(KX2_OFF(gear_engage_type), 1);
    d.u16(KX2_OFF(gear_disengage_type), 1);
    d.u32(KX2_OFF(gear_encoder_impulses), 1024);
    d.u32(KX2_OFF(gear_acceleration), 5000);
    d.u32(KX2_OFF(gear_jerk), 30000);
    d.u32(KX2_OFF(gear_position), 65536);
    d.u32(KX2_OFF(gear_deceleration), 5000);
    d.u32(KX2_OFF(gear_jerk2), 30000);
    d.u16(KX2_OFF(gear_velocity), 1000);
    d.u16(KX2_OFF(gear_accel_decel), 2000);
    d.u32(KX2_OFF(gear_position2), 65536);
    d.u16(KX2_OFF(gear_pulse_pos_reached), 500);
}

void KX2init_pos_block(std::uint8_t* s)
{
    Sec d{s, KX2_OFF(pos_position)};
    d.u32(KX2_OFF(pos_velocity), 1000);
    d.u32(KX2_OFF(pos_acceleration), 10000);
    d.u32(KX2_OFF(pos_deceleration), 10000);
    d.u32(KX2_OFF(pos_jerk), 10000);
    d.u32(KX2_OFF(pos_input_x), 65536);
    // Together with the next line this spans the whole signed 32-bit range, so the default limits
    // exclude no position.
    d.u32(KX2_OFF(min_limit_pos), 0x80000000u);
    d.u32(KX2_OFF(max_limit_pos), 0x7FFFFFFFu);
    d.u32(KX2_OFF(pos_analog_max), 65536);
    d.u32(KX2_OFF(pos_maximum_speed), 3000);
    d.u32(KX2_OFF(pos_threshold_reached), 910);
    d.u16(KX2_OFF(pos_profile_type), 1);
    d.u16(KX2_OFF(pos_time), 100);
    d.u16(KX2_OFF(pos_index), 2);
    d.u16(KX2_OFF(pos_max_cycles), 1);
    for (unsigned e = 0; e < KX2_COUNT(pos_table); ++e) {
        // Stays an image-wide offset, as Sec expects; Sec takes off the section base itself. Entry
        // 2 therefore begins two entry sizes after pos_table.
        const unsigned o = KX2_OFF(pos_table) + e * sizeof(_Kx2_Pos_Entry);
        d.u32(o + offsetof(_Kx2_Pos_Entry, position), 0);
        // Velocity and ramps repeat the single-move defaults above: 1000, 10000 and 10000.
        d.u32(o + offsetof(_Kx2_Pos_Entry, velocity), 1000);
        d.u32(o + offsetof(_Kx2_Pos_Entry, accel), 10000);
        d.u32(o + offsetof(_Kx2_Pos_Entry, decel), 10000);
        d.u16(o + offsetof(_Kx2_Pos_Entry, time), 0);
        d.u16(o + offsetof(_Kx2_Pos_Entry, flags), 0);
    }
    d.bits16(KX2_OFF(pos_options), 0x0003, 0);
}

void KX2init_cam_block(std::uint8_t* s)
{
    Sec d{s, KX2_OFF(cam_phase_sync)};
    d.u32(KX2_OFF(cam_correc_sync), 10000);
    d.u32(KX2_OFF(cam_master_space), 65536);
    d.u32(KX2_OFF(cam_slave_space), 65536);
    d.u32(KX2_OFF(cam_position), 65536);
    d.u32(KX2_OFF(cam_velocity), 500);
    d.u32(KX2_OFF(cam_accel_decel), 10000);
    d.u32(KX2_OFF(cam_position2), 65536);
    d.u32(KX2_OFF(cam_velocity2), 500);
    d.u32(KX2_OFF(cam_accel_decel2), 10000);
    d.u32(KX2_OFF(cam_deceleration), 10000);
    d.u32(KX2_OFF(cam_deceleration2), 10000);
    d.bits16(KX2_OFF(cam_options), 0x001F, 0);
    d.u8(KX2_OFF(cam_3166), 0xFF);
    d.u16(KX2_OFF(cam_diseng_type), 2);
    d.u16(KX2_OFF(cam_numerator), 1);
    d.u16(KX2_OFF(cam_denominator), 1);
    for (unsigned c = 0; c < KX2_COUNT(cam_module); ++c) {
        const unsigned o = KX2_OFF(cam_module) + c * sizeof(_Kx2_Cam_Module);
        d.u32(o + offsetof(_Kx2_Cam_Module, master_module), 10000);
        d.u32(o + offsetof(_Kx2_Cam_Module, slave_module), 10000);
    }
    for (unsigned c = 0; c < KX2_COUNT(cam_number); ++c)
        d.u16(KX2_OFF(cam_number) + 2 * c, 1);
    // The number of counters is taken from the type, so a change to the array in _Cam_Blk carries
    // over to this loop.
    for (unsigned c = 0; c < std::extent_v<decltype(_Cam_Blk::count)>; ++c)
        d.u16(KX2_OFF(cam.count) + 2 * c, 64);
    // Clears the points of every cam at once. The counts above stay at 64, so a default cam has 64
    // points that are all zero.
    d.clear(KX2_OFF(cam.point), sizeof(_Cam_Blk::point));
}

void KX2init_torque_block(std::uint8_t* s)
{
    Sec d{s, KX2_OFF(torque_options)};
    d.u16(KX2_OFF(torque_options), 1);
    d.u16(KX2_OFF(torque_max_value), 1000);
    d.u16(KX2_OFF(torque_offset), 0);
    d.u16(KX2_OFF(torque_inside), 0);
}

void KX2mdb_init_block(std::uint8_t* s)
{
    Sec d{s, KX2_OFF(mdb_decel_operat)};
    d.u32(KX2_OFF(mdb_decel_operat), 1000);
    d.u32(KX2_OFF(mdb_decel_halt), 1000);
    d.u32(KX2_OFF(mdb_deceleration), 1000);
    d.u32(KX2_OFF(mdb_deceleration2), 1000);
    d.u16(KX2_OFF(mdb_fault_torque_limit), 1000);
    d.u16(KX2_OFF(mdb_fault_reaction), 0);
    d.u16(KX2_OFF(mdb_control), 0);
    d.bits16(KX2_OFF(mdb_6406), 0x0001, 0);
    d.bits16(KX2_OFF(mdb_setting_inputs), 0, 0x0020);
    d.u16(KX2_OFF(mdb_com_mode_timeout), 1);
    d.u16(KX2_OFF(mdb_halt_option), 1);
    // Only inputs 2, 3 and 4 are assigned. Entries 0 and 1 are not written, so they are zero after
    // fill_image but keep their contents when this section is reset alone.
    d.u16(KX2_OFF(mdb_input_func[2]), 7);
    d.u16(KX2_OFF(mdb_input_func[3]), 8);
    d.u16(KX2_OFF(mdb_input_func[4]), 9);
    d.u16(KX2_OFF(mdb_6430), 0xFFFF);
}

// Writes to the shared runtime values in KX2rt and not to an image. It is kept apart from
// can_block so that an image can be built without disturbing those values.
void KX2can_init_ident()
{
    // The low word 0x0192 is 402 in decimal, the number of the CiA drive profile.
    KX2rt.can_device_type = 0x00020192u;
    KX2rt.can_cob_sync = 0x80u;
    KX2rt.can_vendor_id = KX2CAN_VENDOR_ID;
    KX2rt.can_product_code = 0;
    KX2rt.can_revision = 0;
    KX2rt.can_serial = 0;
    std::memset(KX2rt.can_device_name, 0, sizeof KX2rt.can_device_name);
    std::memset(KX2rt.can_sw_version, 0, sizeof KX2rt.can_sw_version);
    std::memset(KX2rt.can_store, 0, sizeof KX2rt.can_store);
}

void KX2can_init_block(std::uint8_t* s, std::uint8_t n)
{
    can_block(s, n);
    KX2can_init_ident();
}

namespace {
void can_block(std::uint8_t* s, std::uint8_t n)
{
    Sec d{s, KX2_OFF(can_error_register)};
    d.u8(KX2_OFF(can_error_register), 0);
    // Clears the error history and whatever else lies before can_guard_time, so the layout order
    // of the two fields matters.
    d.clear(KX2_OFF(can_error_field), KX2_OFF(can_guard_time) - KX2_OFF(can_error_field));
    d.u16(KX2_OFF(can_guard_time), 1000);
    d.u8(KX2_OFF(can_life_time_factor), 5);
    // These follow the CANopen predefined connection set, base plus node ID: node 5 gives 0x85,
    // 0x605 and 0x585. The node ID must be 1 to 127, because 128 would carry into the next
    // function code and 0 would turn the emergency ID into the SYNC ID.
    d.u32(KX2_OFF(can_cobid_emcy), 0x80u + n);
    d.u32(KX2_OFF(can_cobid_sdo_client), 0x600u + n);
    d.u32(KX2_OFF(can_cobid_sdo_server), 0x580u + n);
    for (unsigned i = 0; i < 4; ++i) {
        const unsigned r = KX2_OFF(rpdo_com) + i * sizeof(_Kx2_Rpdo_Com);
        // Receive PDOs of node 1 get 0x201, 0x301, 0x401 and 0x501; its transmit PDOs below get
        // 0x181, 0x281, 0x381 and 0x481.
        d.u32(r + offsetof(_Kx2_Rpdo_Com, cob_id), 0x200u + 0x100u * i + n);
        d.u8(r + offsetof(_Kx2_Rpdo_Com, trans_type), 0);
        const unsigned t = KX2_OFF(tpdo_com) + i * sizeof(_Kx2_Tpdo_Com);
        d.u32(t + offsetof(_Kx2_Tpdo_Com, cob_id), 0x180u + 0x100u * i + n);
        d.u16(t + offsetof(_Kx2_Tpdo_Com, inhibit_time), 0);
        d.u16(t + offsetof(_Kx2_Tpdo_Com, event_timer), 0);
        d.u8(t + offsetof(_Kx2_Tpdo_Com, trans_type), 0);
        d.u8(t + offsetof(_Kx2_Tpdo_Com, sub4), 0);
    }
    // Each entry packs the object index in the top 16 bits, then the subindex, then the length in
    // bits: 0x60400010 is object 6040h, subindex 0, 16 bits.
    struct Map {
        unsigned at;
        std::uint32_t e[3];
        std::uint8_t count;
    };
    // The count may be lower than the number of entries filled in: the third receive map stores
    // one object with count 0, and the fourth stores two with count 1. A PDO holds at most 64
    // bits, which the first receive map uses up with 16 + 16 + 32.
    static const Map maps[] = {
        {KX2_OFF(rpdo_map[0]), {0x60400010, 0x60420010, 0x607C0020}, 3},
        {KX2_OFF(rpdo_map[1]), {0x607A0020, 0x60810020, 0}, 2},
        {KX2_OFF(rpdo_map[2]), {0x60830020, 0, 0}, 0},
        {KX2_OFF(rpdo_map[3]), {0x60C10120, 0x60840020, 0}, 1},
        {KX2_OFF(tpdo_map[0]), {0x60410010, 0x60610008, 0x10010008}, 3},
        {KX2_OFF(tpdo_map[1]), {0x60620020, 0x60640020, 0}, 2},
        {KX2_OFF(tpdo_map[2]), {0x60430010, 0x60440010, 0}, 2},
        {KX2_OFF(tpdo_map[3]), {0x60FD0020, 0, 0}, 1},
    };
    for (const Map& m : maps) {
        // Only three entries are written below, so the whole array is cleared first to remove
        // older mappings beyond them.
        d.clear(m.at + offsetof(_Kx2_Pdo_Map, entry), sizeof(_Kx2_Pdo_Map::entry));
        for (unsigned k = 0; k < 3; ++k)
            d.u32(m.at + offsetof(_Kx2_Pdo_Map, entry) + 4 * k, m.e[k]);
        d.u8(m.at + offsetof(_Kx2_Pdo_Map, count), m.count);
    }
    for (unsigned i = 0; i < KX2_SIZE(sm_type); ++i)
        d.u8(KX2_OFF(sm_type) + i, std::uint8_t(i + 1));
    // 0x1600 and 0x1A00 are the mapping objects of the first receive and first transmit PDO. With
    // a count of 1 in each direction, the other PDOs are not assigned by default.
    d.u16(KX2_OFF(sm_rpdo_assign[0]), 0x1600);
    d.u8(KX2_OFF(sm_rpdo_count), 1);
    d.u16(KX2_OFF(sm_tpdo_assign[0]), 0x1A00);
    d.u8(KX2_OFF(sm_tpdo_count), 1);
    d.u16(KX2_OFF(sync_out.sync_type), 0);
    d.u32(KX2_OFF(sync_out.cycle_time), 1000000);
    d.u16(KX2_OFF(sync_out.types_supported), 7);
    d.u32(KX2_OFF(sync_out.min_cycle_time), 500000);
    d.u32(KX2_OFF(sync_out.calc_copy_time), 100000);
    d.u32(KX2_OFF(sync_out.delay_time), 20000);
    d.u32(KX2_OFF(sync_out.value24), 1000000);
    d.u32(KX2_OFF(sync_out.value28), 0);
    // Must follow the last sync_out write, because the input parameters are a byte copy of the
    // finished output parameters.
    std::memcpy(d.at(KX2_OFF(sync_in)), d.at(KX2_OFF(sync_out)), sizeof(_Kx2_Sync_Par));
}
}  // namespace

void KX2can_init_ds402(std::uint8_t* s)
{
    Sec d{s, KX2_OFF(abort_con_option)};
    d.u16(KX2_OFF(abort_con_option), 1);
    d.u16(KX2_OFF(ds402_error_code), 0);
    d.u32(KX2_OFF(velocity_min_amount), 0);
    d.u32(KX2_OFF(velocity_max_amount), 5000);
    d.u32(KX2_OFF(acc_delta_speed), 1000);
    d.u16(KX2_OFF(acc_delta_time), 1);
    d.u32(KX2_OFF(dec_delta_speed), 1000);
    d.u16(KX2_OFF(dec_delta_time), 1);
    d.u32(KX2_OFF(slow_down_time), 1000);
    d.u32(KX2_OFF(quick_down_time), 1000);
    // Mode 2 is the velocity mode of CiA 402, which fits the target velocity 6042h mapped in the
    // first receive PDO.
    d.u8(KX2_OFF(modes_of_operation), 2);
    d.u16(KX2_OFF(ds402_velocity_window), 20);
    d.u16(KX2_OFF(ds402_vel_window_time), 500);
    d.u16(KX2_OFF(ds402_velocity_threshold), 20);
    d.u16(KX2_OFF(ds402_vel_threshold_time), 500);
    d.u16(KX2_OFF(ds402_profile_type), 3);
    d.u32(KX2_OFF(torque_slope), 1000);
    d.u8(KX2_OFF(pos_dim_index), 0xAC);
    d.u8(KX2_OFF(vel_dim_index), 0xA4);
    d.u8(KX2_OFF(acc_dim_index), 0xA3);
    d.u8(KX2_OFF(interpol_time_units), 20);
    // The index is a power of ten in seconds, stored as the byte 0xFD. With 20 units the period is
    // 20 × 10^-3 s, or 20 ms.
    d.u8(KX2_OFF(interpol_time_index), std::uint8_t(-3));
    d.u32(KX2_OFF(dim_factor_num), 1);
    d.u32(KX2_OFF(dim_factor_den), 1);
    d.u32(KX2_OFF(velocity_reference), 3000);
    // Only bits 0 to 2 are cleared here, and further down only bits 0 to 3 of ds402_7202 are set;
    // the other bits of both bytes survive.
    d.bits_clear(KX2_OFF(ds402_7185), 0x07);
    d.u8(KX2_OFF(ds402_7186), 0x5A);
    d.u16(KX2_OFF(ds402_fault_torque_limit), 1000);
    d.u32(KX2_OFF(velocity_error), 20);
    d.u16(KX2_OFF(time_vel_error), 200);
    d.bits_set(KX2_OFF(ds402_7202), 0x0F);
    // Setting I.0, I.1, I.5, I.6, I.7.
    static const std::uint8_t setting_in[] = {0, 1, 2, 0, 0};
    static_assert(sizeof(setting_in) == KX2_SIZE(can_setting_in));
    for (unsigned i = 0; i < sizeof(setting_in); ++i)
        d.u8(KX2_OFF(can_setting_in) + i, setting_in[i]);
}

void KX2prfdrv_init_block(std::uint8_t* s) { prfdrv_block(s, KX2init_product_line()); }

void KX2prfdrv_init_block(std::uint8_t* s, unsigned line) { prfdrv_block(s, valid_line(line)); }

namespace {
void prfdrv_block(std::uint8_t* s, unsigned line)
{
    Sec d{s, KX2_OFF(prf_operating_mode)};
    d.u16(KX2_OFF(prf_operating_mode), 1);
    d.u16(KX2_OFF(prf_moving_average), 7);
    d.u16(KX2_OFF(prf_active_telegram), 1);
    d.u16(KX2_OFF(prf_com_mode_timeout), 0);
    d.u16(KX2_OFF(prf_mode_ctrl_plc), 0);
    for (unsigned i = 0; i < KX2_COUNT(prf_decel); ++i)
        d.u32(KX2_OFF(prf_decel) + 4 * i, 100000);
    d.u16(KX2_OFF(prf_digital_torque), 0);
    d.u16(KX2_OFF(prf_max_analog_torque), 100);
    d.u16(KX2_OFF(prf_max_analog_speed), 3000);
    d.u16(KX2_OFF(prf_speed_reference), 0);
    d.u32(KX2_OFF(prf_inhibit_space_input), 0);
    d.u16(KX2_OFF(prf_flag), 0);
    d.bits_set(KX2_OFF(prf_7378), 0x03);
    d.u8(KX2_OFF(prf_7380), 0x5A);
    d.u8(KX2_OFF(prf_setting_in[0]), 0);
    d.u8(KX2_OFF(prf_setting_in[1]), 1);
    d.u8(KX2_OFF(prf_setting_in[2]), 2);
    static const char* const station[3] = {"kestavex", "branolvex", "QEM"};
    const char* name = station[valid_line(line)];
    // Cleared in full before the copy, so a short name leaves no tail of a longer one: "QEM" over
    // "branolvex" would otherwise keep "lvex" after its NUL.
    d.clear(KX2_OFF(station_name), KX2_SIZE(station_name));
    std::memcpy(d.at(KX2_OFF(station_name)), name, std::strlen(name) + 1);
    const _Prf_Telegram& t = KX2prfdrv_telegrams;
    // One clear covers both reference lists, which relies on prf_actual_refs following
    // prf_setpoint_refs directly in the image.
    d.clear(KX2_OFF(prf_setpoint_refs), KX2_SIZE(prf_setpoint_refs) + KX2_SIZE(prf_actual_refs));
    // The telegram gives its sizes in bytes while references are 16-bit words, so 8 bytes mean 4
    // references. The words must fit the list in the image, as the loop does not check it.
    for (unsigned i = 0; i < t.setpoint_bytes / 2u; ++i)
        d.u16(KX2_OFF(prf_setpoint_refs) + 2 * i, t.setpoint[i]);
    for (unsigned i = 0; i < t.actual_bytes / 2u; ++i)
        d.u16(KX2_OFF(prf_actual_refs) + 2 * i, t.actual[i]);
    // Halved in the same way as the loop limits, so the stored counts match the number of
    // references written.
    d.u16(KX2_OFF(prf_setpoint_count), std::uint16_t(t.setpoint_bytes / 2u));
    d.u16(KX2_OFF(prf_actual_count), std::uint16_t(t.actual_bytes / 2u));
    d.u16(KX2_OFF(prf_velocity_threshold), 14745);
    d.u16(KX2_OFF(prf_vel_threshold_time), 200);
    d.u8(KX2_OFF(prf_setting_in6), 0);
    d.u8(KX2_OFF(prf_setting_in7), 0);
    d.u16(KX2_OFF(pb_speed_threshold), 20);
    d.u16(KX2_OFF(pb_time), 50);
    d.u16(KX2_OFF(pb_velocity_window), 20);
    d.u16(KX2_OFF(pb_vel_window_time), 50);
    d.u16(KX2_OFF(pb_profile_type), 1);
    d.u16(KX2_OFF(pb_current_limit), 250);
    d.bits_set(KX2_OFF(pb_7892), 0x1C);
}
}  // namespace

// Fills the image for the configured line and also resets the shared CANopen identity in KX2rt, so
// it has an effect beyond the image passed in.
void KX2init_axis_blocks(_Kx2_Par* p, std::uint8_t drive_size, std::uint8_t voltage_class)
{
    fill_image(p, drive_size, voltage_class, KX2init_product_line(), KX2size_active);
    KX2can_init_ident();
}

// Leaves the KX2rt identity alone and takes the line from its argument, so an image for another
// line can be prepared without changing the runtime values.
void KX2init_axis_blocks_line(_Kx2_Par* p, std::uint8_t drive_size, std::uint8_t voltage_class, unsigned line)
{
    // Clamped once up front, so the image and the size list are chosen for the same line.
    line = valid_line(line);
    fill_image(p, drive_size, voltage_class, line, KX2size_list_of_line(line));
}
