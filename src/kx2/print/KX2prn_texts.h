/*
 * Declares the shared text tables and the bounds-checked lookup into them. A caller passes a table
 * and a parameter value to pick, which chooses the row by the value and the column by the current
 * language, and gives null for a value without a row. Single texts are indexed by language
 * directly. Position is what links a value to its wording, so tables whose printed numbers are not
 * their row indexes need the value converted first.
 */
#pragma once
// Texts of the KX2 parameter lists, each in Italian, English and French. Texts the
// catalogue holds in one wording only stand the same in all three languages.
#include <cstddef>

#include "core/Messaggi.h"

namespace kx2prn {

// Entry v of a table of n texts in the current language; null past its end.
const char* pick(const Msg3* table, std::size_t n, long v);
// Takes the row count from the array's type, so the bound follows the table when its size changes.
// It also accepts one row of a two-dimensional table: txt_feedback_types[2] deduces N = 6. A table
// known only by pointer has lost its size and needs the three-argument form.
template <std::size_t N>
const char* pick(const Msg3 (&table)[N], long v)
{
    // Three arguments select the plain function, so this does not call itself.
    return pick(table, N, v);
}

// Print-set names (4), code-column headers by bus type (3).
extern Msg3 txt_set_names[4];
// Usable with pick for bus types 0 to 2; any other number gives null.
extern Msg3 txt_code_headers[3];
// Fieldbus group and reserved setup.
extern Msg3 txt_control_sources[5], txt_parities[3], txt_addr_modes[2];
extern Msg3 txt_field_bus, txt_modbus, txt_canopen, txt_ethercat, txt_mode_addr, txt_bit_rate, txt_timeout_enable;
extern Msg3 txt_reserved_setup, txt_currents_sizes, txt_software_drive, txt_i2t_test, txt_dcbus, txt_braking, txt_fan;
// Not a Msg3, so pick does not accept it. The extern matters for the definition too: a const array
// at namespace scope would otherwise be private to its source file, and other files could not link
// to it.
extern const char* const txt_voltage_classes[2][2];
// Drive and motor sections.
extern Msg3 txt_motor_types[5], txt_feedback_types[3][6], txt_phasing_modes[3], txt_zero_crossing[2],
    txt_alarm_reset[2], txt_i2t_modes[2], txt_enc_pulses[2], txt_enc_resolution[2], txt_enc_single[2], txt_enc_multi[2];
extern Msg3 txt_nominal_speed, txt_feedback, txt_reverse_feedback, txt_cogging, txt_phasing, txt_zero_cross,
    txt_advanced, txt_speed_reg, txt_current_reg, txt_position_reg, txt_alarm_memory, txt_alarm_mode, txt_over_voltage,
    txt_undervoltage, txt_i2t_drive, txt_enable_i2t, txt_secure_disable, txt_limit, txt_filters, txt_enable_notch,
    txt_enable_iq, txt_output, txt_setting_out, txt_out_of_range, txt_divisor_count, txt_motor_brake, txt_generic_data,
    txt_mem;
// Control-mode group.
extern Msg3 txt_op_modes[5], txt_mdb_halt[3], txt_mdb_timeout[3], txt_mdb_fault[3], txt_analog1[2], txt_analog2[2],
    txt_power_mode[2], txt_polarities[2], txt_meas_modes[2], txt_speed_ref[3], txt_freq_input[3], txt_enc_types[3],
    txt_torque_ref[2], txt_engage[3], txt_pos_types[2], txt_pos_mgmt[5], txt_pos_ctrl[2], txt_vel_source[2],
    txt_table_mode[2], txt_cycle[2], txt_connection[3], txt_profile[2], txt_rounding[2], txt_recovery[5],
    txt_end_pos[4], txt_cam_freq[2], txt_cam_engage[3], txt_cam_diseng[4], txt_cam_modes[2];

// Nearly all of these are single texts; txt_tab_fields is the exception and takes a row index
// before the language.
extern Msg3 txt_control_setting, txt_input, txt_set_an1, txt_set_an2, txt_power_onoff, txt_setting, txt_polarity,
    txt_bit7, txt_measuring_pos, txt_measuring_mode, txt_filter_inputs, txt_factors, txt_reverse_speed,
    txt_position_setting, txt_main_speed, txt_aux_speed, txt_freq_mode, txt_frequency_mode, txt_enable, txt_ramps,
    txt_enable_ramp_s, txt_enable_ramp, txt_torque, txt_gearbox, txt_engaging, txt_vel_engage, txt_pos_engage,
    txt_disengaging, txt_vel_diseng, txt_pos_diseng, txt_engage_type, txt_diseng_type, txt_enc_type, txt_pos_type,
    txt_jog, txt_position, txt_position_data, txt_pos_mgmt_row, txt_type_pos_ctrl, txt_velocity_mode, txt_mode,
    txt_cycle_row, txt_table, txt_tab_fields[5], txt_connection_row, txt_pos_params, txt_profile_type,
    txt_mode_rounding, txt_enable_limits, txt_enable_pos_torque, txt_recovery_row, txt_end_pos_row, txt_home,
    txt_mech_stop, txt_cam, txt_cam_config, txt_enable_sync, txt_correc_slave, txt_cam_in_phase, txt_cam_in_ramp,
    txt_cyclic, txt_acyclic, txt_diseng_dec, txt_diseng_pos, txt_type_posit, txt_cam_table, txt_parameters, txt_points,
    txt_cam_points, txt_master_module, txt_slave_module, txt_number_cams, txt_mode_cam, txt_cam_point;
// CANopen and EtherCAT.
extern Msg3 txt_can_modes[10], txt_abort_opt[4], txt_qs_opt[7], txt_halt_opt[3], txt_fault_opt[4], txt_contact[2],
    txt_pos_profile[3], txt_torque_profile[2], txt_sync_types[3];
// txt_in_bits is the one table among these single texts.
extern Msg3 txt_ds301, txt_drive_info, txt_comm_data, txt_ds301_alarms, txt_dashes5, txt_rpdo_map, txt_tpdo_map,
    txt_ds402, txt_control, txt_digital_inputs, txt_bit_setting, txt_in_bits[8], txt_ds402_factors, txt_bit,
    txt_pol_position, txt_pol_velocity, txt_profile_velocity, txt_velocity_mode_sec, txt_interpolation, txt_torque_mode,
    txt_sync_manager, txt_sm_type_number, txt_sm_type, txt_rpdo_assign, txt_tpdo_assign, txt_assigned_rpdo,
    txt_assigned_tpdo, txt_synchronization, txt_sync_output, txt_sync_input, txt_sync_type;

}  // namespace kx2prn
