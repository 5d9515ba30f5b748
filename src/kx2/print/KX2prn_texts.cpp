// Texts of the KX2 parameter lists.
#include "kx2/print/KX2prn_texts.h"

// Fills the three language slots of a Msg3 with one wording, so indexing by language works the
// same for translated and untranslated texts. The argument is pasted in three times, so it should
// be a plain string literal. E3("") yields three empty strings rather than nulls, and pick returns
// such an entry like any other.
#define E3(t)                                                                                                          \
    {                                                                                                                  \
        t, t, t                                                                                                        \
    }

namespace kx2prn {

// Takes row v first and the language column second. set_language() is asked again on each
// successful lookup, so a language switch shows from the next call on, while a pointer already
// returned keeps its old wording. Null means that v lies outside the table, and callers have to
// test for it before using the result as a string. n must not exceed the real row count, since it
// is the only upper bound.
const char* pick(const Msg3* table, std::size_t n, long v)
{
    // The sign is tested before the cast, so a negative v never turns into a large unsigned index.
    // With txt_parities (n = 3), v = 2 gives "Pari", "Even" or "Pair", while v = 3 and v = -1 give
    // null without reading the table.
    return v >= 0 && std::size_t(v) < n ? table[v][set_language()] : nullptr;
}

Msg3 txt_set_names[4] = {
    {"Stampa dati modo controllo input/output", "Print data mode control input/output",
     "Imprimer donn\u00e9es en mode de commande d'entr\u00e9e/sortie"},
    {"Stampa dati modo controllo Modbus", "Print data mode control Modbus",
     "Imprimer donn\u00e9es en mode de commande Modbus"},
    {"Stampa dati modo controllo Canopen", "Print data mode control Canopen",
     "Imprimer donn\u00e9es en mode de commande Canopen"},
    {"Stampa dati modo controllo Ethercat", "Print data mode control Ethercat",
     "Imprimer donn\u00e9es en mode de commande Ethercat"},
};
// Row 0 is an empty heading, not a missing one: pick returns "" for 0 and null only below 0 or
// from 3 up.
Msg3 txt_code_headers[3] = {E3(""), {"Indirizzo", "Address", "Adresse"}, E3("Index/Sub.")};

// ---- fieldbus group and reserved setup ----
Msg3 txt_control_sources[5] = {
    {"Controllo Input/OutPut", "Remote Input/OutPut", "Commande Entr\u00e9es/Sortie"},
    {"Controllo Remoto ModBus", "ModBus Remote Control", "ModBus Commande \u00e0 Distance"},
    {"Controllo Remoto CanOpen", "CanOpen Remote Control", "CanOpen Commande \u00e0 Distance"},
    {"Controllo Remoto EtherCat", "EtherCat Remote Control", "EtherCat Commande \u00e0 Distance"},
    {"Controllo Remoto Profinet", "Profinet Remote Control", "Profinet Commande \u00e0 Distance"},
};
// These texts carry no number of their own, so the order is the meaning: 0 is no parity, 1 is odd
// and 2 is even.
Msg3 txt_parities[3] = {
    {"No-Parit\u00e0", "No-Parity", "Pas-de Parit\u00e9"}, {"Dispari", "Odd", "Impair"}, {"Pari", "Even", "Pair"}};
// Row 0 is the selector and row 1 the memory, so a 0/1 setting can serve as the index directly.
Msg3 txt_addr_modes[2] = {{"Da selettore", "From selector", "Le s\u00e9lecteur de"},
                          {"Da memoria", "From memory", "\u00e0 partir la m\u00e9moire"}};
// Single texts like this one have no row index: pick does not apply to them, and the language is
// the only subscript they take.
Msg3 txt_field_bus = {"Bus di Campo", "Field Bus", "Bus de Terrain"};
Msg3 txt_modbus = E3("ModBus");
Msg3 txt_canopen = E3("CanOpen");
Msg3 txt_ethercat = E3("EtherCat");
Msg3 txt_mode_addr = {"Modo indirizzo/bit-rate", "Mode address/bit-rate", "Adresse en mode/d\u00e9bit binaire"};
Msg3 txt_bit_rate = {"Bit-rate", "Bit-rate", "D\u00e9bit binaire"};
Msg3 txt_timeout_enable = {"Abilita Timeout", "Timeout Enable", "Activer Timeout"};
Msg3 txt_reserved_setup = {"Setup Riservato", "Reserved Setup", "Configuration R\u00e9serv\u00e9e"};
Msg3 txt_currents_sizes = E3("Currents sizes data");
Msg3 txt_software_drive = E3("Software Drive");
Msg3 txt_i2t_test = E3("I2t Test");
Msg3 txt_dcbus = E3("DCBUS Voltage Threshold");
Msg3 txt_braking = {"Resistenza di frenatura", "Braking resistor", "R\u00e9sistance de freinage"};
Msg3 txt_fan = E3("Radiator fan");
// Both subscripts must be 0 or 1, and nothing here checks them. Row 0 reads "60 V" in both
// columns, so the second subscript matters only in row 1, where it chooses between "230 V" and
// "460 V".
const char* const txt_voltage_classes[2][2] = {{"60 V", "60 V"}, {"230 V", "460 V"}};

// ---- drive and motor sections ----
Msg3 txt_motor_types[5] = {E3("0 - PM rotary motor"), E3("1 - PM linear motor"), E3("2 - Rotary, Brushed DC motor"),
                           E3("3 - Induction V-Hz"), E3("4 - Induction Foc")};
// Row 0 names connector J4 and rows 1 and 2 name J5; only row 2 has a resolver. The empty sixth
// entry pads the first two rows to equal length, so pick(txt_feedback_types[1], 5) returns ""
// while pick(txt_feedback_types[2], 5) returns "5 - Resolver - J6", and 6 gives null in each row.
// pick checks only the second subscript; the first must already be 0, 1 or 2.
Msg3 txt_feedback_types[3][6] = {
    {E3("0 - Incr. Encoder without Halls - J4"), E3("1 - Incr. Encoder with Halls - J4"), E3("2 - Halls only - J4"),
     E3("3 - Encoder SSI - J4"), E3("4 - Sensorless"), E3("")},
    {E3("0 - Incr. Encoder without Halls - J5"), E3("1 - Incr. Encoder with Halls - J5"), E3("2 - Halls only - J5"),
     E3("3 - Encoder SSI - J5"), E3("4 - Sensorless"), E3("")},
    {E3("0 - Incr. Encoder without Halls - J5"), E3("1 - Incr. Encoder with Halls - J5"), E3("2 - Halls only - J5"),
     E3("3 - Encoder SSI - J5"), E3("4 - Sensorless"), E3("5 - Resolver - J6")},
};
Msg3 txt_phasing_modes[3] = {E3("At the first start"), E3("At every start"), E3("After each reset")};
// The bracketed digit repeats the row index, so a moved row would print a number that no longer
// matches the value looked up.
Msg3 txt_zero_crossing[2] = {E3("[0] Stop/Start"), E3("[1] Continuous")};
Msg3 txt_alarm_reset[2] = {E3("stored"), E3("auto reset")};
Msg3 txt_i2t_modes[2] = {E3("Limit - Nom. Curr."), E3("Auto Reset Cyclic")};
// This table and the next three share one index: row 0 words the quantity per revolution or turn,
// row 1 per magnet pitch. One 0/1 choice therefore selects matching texts in all four, and their
// rows have to stay in step.
Msg3 txt_enc_pulses[2] = {{"Impulsi/giro", "Pulses/revolution", "Impulsions/Tour"}, E3("Pulses/magnet pitch")};
Msg3 txt_enc_resolution[2] = {E3("Resolution/revolution"), E3("Resolution/magnet pitch")};
Msg3 txt_enc_single[2] = {E3("Bit single-turn"), E3("Bit single magnet pitch")};
Msg3 txt_enc_multi[2] = {E3("Bit multi-turn"), E3("Bit multi magnet pitch")};
Msg3 txt_nominal_speed = E3("Nominal Speed");
Msg3 txt_feedback = E3("Feedback");
Msg3 txt_reverse_feedback = E3("Reverse feedback");
Msg3 txt_cogging = E3("Cogging compensation");
Msg3 txt_phasing = E3("Mode encoder phasing");
Msg3 txt_zero_cross = E3("Zero crossing");
Msg3 txt_advanced = E3("Advanced Setup");
Msg3 txt_speed_reg = E3("Speed Regulator");
Msg3 txt_current_reg = E3("Current Regulator");
Msg3 txt_position_reg = E3("Position Regulator");
Msg3 txt_alarm_memory = E3("Alarm Memory");
Msg3 txt_alarm_mode = E3("Alarm Mode");
Msg3 txt_over_voltage = E3("Over voltage");
Msg3 txt_undervoltage = E3("Undervoltage");
Msg3 txt_i2t_drive = E3("I2t Drive");
Msg3 txt_enable_i2t = E3("Enable alarm I2t");
Msg3 txt_secure_disable = E3("Secure Disable");
Msg3 txt_limit = E3("Limit");
Msg3 txt_filters = E3("Filters");
Msg3 txt_enable_notch = E3("Enable Notch");
Msg3 txt_enable_iq = E3("Enable Filter Iq");
Msg3 txt_output = E3("Output");
Msg3 txt_setting_out = E3("Setting out");
Msg3 txt_out_of_range = E3("Out of range!");
Msg3 txt_divisor_count = E3("Divisor count encoder");
Msg3 txt_motor_brake = E3("Motor Brake");
Msg3 txt_generic_data = {"Dato generico", "Generic data", "Donn\u00e9e g\u00e9n\u00e9rique"};
// The trailing blank is part of the text, so whatever is joined to it needs no separator of its
// own.
Msg3 txt_mem = E3("MEM ");

// ---- control-mode group ----
Msg3 txt_op_modes[5] = {E3("[0]Speed"), E3("[1]Torque"), E3("[2]Electric Axis"), E3("[3]Position"),
                        E3("[4]Electr. Cam")};
// The same number means different things in this table and the next two: 1 is "Ramp power off"
// here, "Disable power" in txt_mdb_timeout and "Deceleration ramp" in txt_mdb_fault. A value must
// be looked up in the table of its own parameter.
Msg3 txt_mdb_halt[3] = {E3("[0] Disable power"), E3("[1] Ramp power off"), E3("[2] Ramp power on")};
Msg3 txt_mdb_timeout[3] = {E3("[0] No action"), E3("[1] Disable power"), E3("[2] Deceleration")};
Msg3 txt_mdb_fault[3] = {E3("[0] Disable power"), E3("[1] Deceleration ramp"), E3("[2] Torque limit")};
// Row 1 is digital input 6 here and digital input 7 in txt_analog2, so the two tables cannot stand
// in for each other although they have the same shape.
Msg3 txt_analog1[2] = {E3("Analog 1"), E3("Digital Input 6")};
Msg3 txt_analog2[2] = {E3("Analog 2"), E3("Digital Input 7")};
Msg3 txt_power_mode[2] = {E3("Rising edge"), E3("Level input")};
Msg3 txt_polarities[2] = {E3("Active high"), E3("Active low")};
Msg3 txt_meas_modes[2] = {E3("Continuos"), E3("One Shot")};
Msg3 txt_speed_ref[3] = {E3("Analog"), E3("Inside"), E3("Frequency")};
// In English these rows read the same as those of txt_enc_types, in the same order. Only
// txt_enc_types is translated, so swapping the two would show up in Italian and French output but
// not in English.
Msg3 txt_freq_input[3] = {E3("Channel A - B"), E3("Freq. direction"), E3("Impulses CW/CCW")};
Msg3 txt_enc_types[3] = {{"Canale A - B", "Channel A - B", "Canal A - B"},
                         {"Frequenza direz.", "Freq. direction", "Fr\u00e9quence direct."},
                         {"Impulsi CW/CCW", "Impulses CW/CCW", "Impulsions CW/CCW"}};
Msg3 txt_torque_ref[2] = {E3("[0]Analog Torque"), E3("[1]Inside Torque")};
// The rows differ from txt_cam_engage beyond 0: value 1 is "[1] Velocity" here and "Master phase"
// there.
Msg3 txt_engage[3] = {E3("[0] Immediate"), E3("[1] Velocity"), E3("[2] Position")};
Msg3 txt_pos_types[2] = {E3("Absolute"), E3("Relative")};
Msg3 txt_pos_mgmt[5] = {E3("Single position"), E3("Analog position"), E3("Pos-Tab input-selection"),
                        E3("Pos-Tab cyclic"), E3("Pos-Tab input-start")};
Msg3 txt_pos_ctrl[2] = {E3("Start signal"), E3("Continuos")};
Msg3 txt_vel_source[2] = {E3("Tab-rec data"), E3("From analog 1")};
Msg3 txt_table_mode[2] = {E3("Manual"), E3("Automatic")};
// Cyclic is row 0 here but row 1 in txt_cam_modes, where the order is reversed. Looking a value up
// in the wrong one of the two prints the opposite setting.
Msg3 txt_cycle[2] = {E3("Cyclic"), E3("Acyclic")};
Msg3 txt_connection[3] = {E3("Stop position"), E3("Blend next pos."), E3("Return start pos.")};
Msg3 txt_profile[2] = {E3("[0] Profile \"S\""), E3("[1] Profile Trap.")};
Msg3 txt_rounding[2] = {E3("Jerk"), E3("Time")};
Msg3 txt_recovery[5] = {E3("No action"), E3("Wait Home Position"), E3("Current Position"), E3("Next Position"),
                        E3("Reset Home Position")};
Msg3 txt_end_pos[4] = {E3("Stop immediately"), E3("Position deceleration"), E3("Ending position"), E3("Ending cycle")};
// Has no row for CW/CCW impulses, so value 2 gives null from pick here, whereas txt_freq_input has
// a text for it.
Msg3 txt_cam_freq[2] = {E3("Channel A - B"), E3("Freqency direction")};
Msg3 txt_cam_engage[3] = {E3("Immediate"), E3("Master phase"), E3("On ramp")};
// The four rows combine two choices: the upper one is when (0 and 1 at the end of the cam, 2 and 3
// immediately), the lower one is how (even rows by deceleration speed, odd rows by position). For
// example 3 = 2 + 1 reads "Immediate - position".
Msg3 txt_cam_diseng[4] = {E3("End cam - dec. speed"), E3("End cam - position"), E3("Immediate - dec. speed"),
                          E3("Immediate - position")};
Msg3 txt_cam_modes[2] = {E3("Acyclic"), E3("Cyclic")};

// Each definition here has to agree with its extern line in the header: a different array size in
// the two places does not compile, so growing a table means changing both.
Msg3 txt_control_setting = E3("Control Setting");
Msg3 txt_input = E3("Input");
Msg3 txt_set_an1 = E3("Set input An1");
Msg3 txt_set_an2 = E3("Set input An2");
Msg3 txt_power_onoff = E3("Mode power On/Off");
Msg3 txt_setting = E3("Setting");
Msg3 txt_polarity = E3("Polarity");
// Ends in a blank, ready for the text that is joined after the colon.
Msg3 txt_bit7 = E3("Bit 7: ");
Msg3 txt_measuring_pos = E3("Measuring position");
Msg3 txt_measuring_mode = E3("Measuring position mode");
Msg3 txt_filter_inputs = E3("Filter digital inputs");
Msg3 txt_factors = E3("Factors");
Msg3 txt_reverse_speed = E3("Reverse Speed");
Msg3 txt_position_setting = E3("Position Setting");
Msg3 txt_main_speed = E3("Main Speed");
Msg3 txt_aux_speed = E3("Aux Speed");
// A shorter wording of txt_frequency_mode. They are separate texts, so a change to one leaves the
// other as it is.
Msg3 txt_freq_mode = E3("Freq. Mode");
Msg3 txt_frequency_mode = E3("Frequency Mode");
Msg3 txt_enable = E3("Enable");
Msg3 txt_ramps = E3("Ramps");
Msg3 txt_enable_ramp_s = E3("Enable Ramp S");
Msg3 txt_enable_ramp = E3("Enable Ramp");
Msg3 txt_torque = E3("Torque");
Msg3 txt_gearbox = E3("GearBox Mode");
Msg3 txt_engaging = E3("Engaging");
Msg3 txt_vel_engage = E3("Velocity engagement data");
Msg3 txt_pos_engage = E3("Position engagement data");
Msg3 txt_disengaging = E3("Disengaging");
Msg3 txt_vel_diseng = E3("Velocity disengagement data");
Msg3 txt_pos_diseng = E3("Position disengagement data");
Msg3 txt_engage_type = E3("Engagement type");
Msg3 txt_diseng_type = E3("Disengagement type");
Msg3 txt_enc_type = E3("Encoder type");
Msg3 txt_pos_type = E3("Position type");
Msg3 txt_jog = E3("Jog");
Msg3 txt_position = E3("Position");
Msg3 txt_position_data = E3("Position data");
Msg3 txt_pos_mgmt_row = E3("Pos. management");
Msg3 txt_type_pos_ctrl = E3("Type pos control");
Msg3 txt_velocity_mode = E3("Velocity mode");
Msg3 txt_mode = E3("Mode");
Msg3 txt_cycle_row = E3("Cycle");
Msg3 txt_table = E3("Table");
// Five column names in a fixed order, from position (0) to time (4); the index chooses the field,
// so the order has to follow the data it labels.
Msg3 txt_tab_fields[5] = {E3("Position"), E3("Velocity"), E3("Acceleration"), E3("Deceleration"), E3("Time")};
Msg3 txt_connection_row = E3("connection position");
Msg3 txt_pos_params = E3("Pos Parameters");
Msg3 txt_profile_type = E3("Profile Type");
Msg3 txt_mode_rounding = E3("Mode rounding");
Msg3 txt_enable_limits = E3("Enable limits pos.");
Msg3 txt_enable_pos_torque = E3("Enable Pos-Torque limit");
Msg3 txt_recovery_row = E3("Recovery Posit.");
Msg3 txt_end_pos_row = E3("Mode end position");
Msg3 txt_home = E3("Home Position");
Msg3 txt_mech_stop = E3("Mechanic stop data");
Msg3 txt_cam = E3("Cam");
Msg3 txt_cam_config = E3("Cam configuration");
Msg3 txt_enable_sync = E3("Enable Synchronism");
Msg3 txt_correc_slave = E3("Correc. slave mod.");
Msg3 txt_cam_in_phase = E3("Engagement in phase");
Msg3 txt_cam_in_ramp = E3("Engagement in ramp");
// This text and the next repeat wordings from txt_cycle and txt_cam_modes but have no row order,
// so they do not tell which value means cyclic.
Msg3 txt_cyclic = E3("Cyclic");
Msg3 txt_acyclic = E3("Acyclic");
Msg3 txt_diseng_dec = E3("Disengagement dec. speed");
Msg3 txt_diseng_pos = E3("Disengagement position data");
Msg3 txt_type_posit = E3("Type Posit.");
Msg3 txt_cam_table = E3("Cam table");
Msg3 txt_parameters = E3("Parameters");
Msg3 txt_points = E3("Points");
Msg3 txt_cam_points = E3("Cam points");
Msg3 txt_master_module = E3("Master module");
Msg3 txt_slave_module = E3("Slave module");
Msg3 txt_number_cams = E3("Number cams");
Msg3 txt_mode_cam = E3("Mode cam");
Msg3 txt_cam_point = E3("Cam point");

// ---- CANopen and EtherCAT ----
Msg3 txt_can_modes[10] = {E3("[1]Position Mode"),
                          E3("[2]Velocity Mode"),
                          E3("[3]Prof. Vel. Mode"),
                          E3("[4]Torque Mode"),
                          E3("[6]Homing Mode"),
                          E3("[7]Interpolated Mode"),
                          E3("[8]Cyclic Sync Position Mode"),
                          E3("[9]Cyclic Sync Velocity Mode"),
                          E3("[10]Cyclic Sync Torque Mode"),
                          E3("[-1]GearBox Mode")};
// Here the bracketed number is the row index. In txt_can_modes above it is not: [5] is absent, so
// row 4 holds [6] and row 9 holds [-1], and a mode value has to be turned into a row before it is
// passed to pick.
Msg3 txt_abort_opt[4] = {E3("[0] No action"), E3("[1] Malfunction"), E3("[2] Disable Voltage"), E3("[3] Quick stop")};
// By option value 0..6; 3 and 4 are not options.
Msg3 txt_qs_opt[7] = {
    E3("[0] Disable drive"),        E3("[1] Slow down ramp"),       E3("[2] Quick stop ramp"), E3(""), E3(""),
    E3("[5] Slow stop ramp(Q.S.)"), E3("[6] Quick stop ramp(Q.S.)")};
// Holds the same three wordings as the start of txt_qs_opt but ends there, so 5 and 6 give null
// here.
Msg3 txt_halt_opt[3] = {E3("[0] Disable drive"), E3("[1] Slow down ramp"), E3("[2] Quick stop ramp")};
// Adds option 3, the torque limit, to the three options of txt_halt_opt.
Msg3 txt_fault_opt[4] = {E3("[0] Disable drive"), E3("[1] Slow down ramp"), E3("[2] Quick stop ramp"),
                         E3("[3] Torque limit")};
Msg3 txt_contact[2] = {E3("0 V"), E3("24 V")};
// The rows stand for the values -1, 0 and 3, so the value is not the index: -1 belongs to row 0, 0
// to row 1 and 3 to row 2. Passed unmapped, -1 and 3 would give null and 0 would give the text for
// -1.
Msg3 txt_pos_profile[3] = {E3("[-1] Linear ramp(limit)"), E3("[ 0] Linear ramp"), E3("[ 3] Jerk-limited ramp")};
// The row is the value plus one: -1 gives row 0 and 0 gives row 1.
Msg3 txt_torque_profile[2] = {E3("[-1] Immediate"), E3("[ 0] Linear ramp")};
Msg3 txt_sync_types[3] = {E3("[0] Free Run"), E3("[1] SM2 event"), E3("[2] DC Sync0")};

Msg3 txt_ds301 = E3("CanOpen DS301");
Msg3 txt_drive_info = E3("Drive information");
Msg3 txt_comm_data = E3("Comunication Data");
Msg3 txt_ds301_alarms = E3("DS301 Alarms");
Msg3 txt_dashes5 = E3("-----");
// The blank at the end, here and in txt_tpdo_map, keeps a joined number apart from the word.
Msg3 txt_rpdo_map = E3("RPDO MAP ");
Msg3 txt_tpdo_map = E3("TPDO MAP ");
Msg3 txt_ds402 = E3("CanOpen DS402");
Msg3 txt_control = E3("Control");
Msg3 txt_digital_inputs = E3("Digital Inputs");
Msg3 txt_bit_setting = E3("Bit-Setting Inputs");
// One text for each index 0 to 7. "Type Contact" stands at 1, 3, 4 and 6, so only the index tells
// those entries apart, never the text. Entries 0 and 7 repeat the wordings of txt_measuring_pos
// and txt_measuring_mode as separate literals, so a new wording has to be entered in both places.
Msg3 txt_in_bits[8] = {E3("Measuring position"), E3("Type Contact"),           E3("Touch Probe 1"),
                       E3("Type Contact"),       E3("Type Contact"),           E3("Limit Switch CW"),
                       E3("Type Contact"),       E3("Measuring position mode")};
Msg3 txt_ds402_factors = E3("DS402 Factors");
Msg3 txt_bit = E3("Bit ");
Msg3 txt_pol_position = E3("Polarity-Position");
Msg3 txt_pol_velocity = E3("Polarity-Velocity");
Msg3 txt_profile_velocity = E3("Profile Velocity");
// Differs from txt_velocity_mode only in the capital M; they are two separate texts.
Msg3 txt_velocity_mode_sec = E3("Velocity Mode");
Msg3 txt_interpolation = E3("Interpolation");
Msg3 txt_torque_mode = E3("Torque Mode");
Msg3 txt_sync_manager = E3("Sync Manager PDO");
Msg3 txt_sm_type_number = E3("Sync Manager type number");
Msg3 txt_sm_type = E3("Sync Manager type");
Msg3 txt_rpdo_assign = E3("RPDO assignation");
Msg3 txt_tpdo_assign = E3("TPDO assignation");
Msg3 txt_assigned_rpdo = E3("Assigned RPDO");
Msg3 txt_assigned_tpdo = E3("Assigned TPDO");
Msg3 txt_synchronization = E3("Synchronization");
Msg3 txt_sync_output = E3("Synchronization - Output");
Msg3 txt_sync_input = E3("Synchronization - Input");
Msg3 txt_sync_type = E3("Synchronization type");

}  // namespace kx2prn
