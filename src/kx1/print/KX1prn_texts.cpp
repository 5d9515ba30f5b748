// Texts of the KX1 parameter lists.
#include "kx1/print/KX1prn_texts.h"

// Expands to a braced list with the same literal three times, so one wording fills the Italian,
// English and French places of a Msg3. It works only as an initialiser, alone or as one element of
// an array.
#define E3(t)                                                                                                          \
    {                                                                                                                  \
        t, t, t                                                                                                        \
    }

namespace kx1prn {

Msg3 txt_control_sources[3] = {
    {"Controllo Input/OutPut", "Remote Input/OutPut", "Commande Entr\u00e9es/Sortie"},
    {"Controllo Remoto MODBUS", "MODBUS Remote Control", "MODBUS Commande \u00e0 Distance"},
    {"Controllo Remoto CanOpen", "CanOpen Remote Control", "CanOpen Commande \u00e0 Distance"},
};
Msg3 txt_io_modes[3] = {E3("[0]Speed"), E3("[1]Torque"), E3("[2]Electric Axis")};
// The number in brackets equals the array index here and in txt_io_modes, whose three rows come
// first in the same order. A row inserted in the middle would break that match.
Msg3 txt_mdb_modes[4] = {E3("[0]Speed"), E3("[1]Torque"), E3("[2]Electric Axis"), E3("[3]Position")};
// The order is fixed by the IN_ constants of the header: IN_LIMIT_CCW is 3 and must find "Limit
// Switch CCW", IN_NOT_USED is 6 and must find the last entry.
Msg3 txt_input_names[7] = {E3("Power On/Off"), E3("Enable Reference"), E3("Limit Switch CW"), E3("Limit Switch CCW"),
                           E3("Reverse Ref."), E3("Reset Alarm"),      E3("Not Used")};
Msg3 txt_pos_types[2] = {E3("[0] Absolute"), E3("[1] Relative")};
Msg3 txt_control_in_out = E3("Control In Out");
Msg3 txt_modbus_control = E3("ModBus Control");
Msg3 txt_control_set = E3("Control Set");
Msg3 txt_input_prefix = E3("Input: ");
Msg3 txt_setting_inputs = E3("Setting Inputs");
Msg3 txt_type_contact = E3("Type Contact");
Msg3 txt_type = {"Tipo", "Type", "Type"};
Msg3 txt_bit_prefix = E3("Bit-");
Msg3 txt_position_params = E3("Position Parameters");
Msg3 txt_reverse_position = E3("Reverse position");
Msg3 txt_enable_pos_input1 = E3("Enable positioning - input 1");
Msg3 txt_position_jog = E3("Position Jog");

// The leading number is part of the text and equals the index, so index 3 shows "3 - Encoder SSI".
Msg3 txt_feedback_types[5] = {E3("0 - Incr. Encoder without Halls"), E3("1 - Incr. Encoder with Halls"),
                              E3("2 - Halls only"), E3("3 - Encoder SSI"), E3("4 - Sensorless")};
Msg3 txt_enc_inputs[2] = {E3("0 - Line driver/TTL"), E3("1 - Open collector/Push Pull")};
Msg3 txt_out_funcs0[2] = {E3("Drive OK"), E3("Pos-Freq out")};
// Output 1: the first six on every line, "Secure Disable" on the second line only.
Msg3 txt_out_funcs1[7] = {E3("Torque lim."), E3("I2t Alarm"),      E3("Speed 0"),       E3("Pos. reached"),
                          E3("Mot brake"),   E3("Speed-Freq out"), E3("Secure Disable")};
// Differs from txt_out_funcs1 at index 5 alone, where "Reserved" stands in place of "Speed-Freq
// out"; the other positions agree.
Msg3 txt_out_funcs2[7] = {E3("Torque lim."), E3("I2t Alarm"), E3("Speed 0"),       E3("Pos. reached"),
                          E3("Mot brake"),   E3("Reserved"),  E3("Secure Disable")};
Msg3 txt_encoder_input = E3("Encoder input");
Msg3 txt_covariance = E3("Covariance-noise");
Msg3 txt_params_start = E3("Parameters start");

// The bracketed mode number is not the index: mode 4 is at index 3, mode 6 at index 4 and mode -1
// at index 6. A mode value has to be mapped to its row before it can pick a text here.
Msg3 txt_can_modes[7] = {E3("[1]Position Mode"), E3("[2]Velocity Mode"), E3("[3]Prof. Vel. Mode"),
                         E3("[4]Torque Mode"),   E3("[6]Homing Mode"),   E3("[7]Interpolated Mode"),
                         E3("[-1]GearBox Mode")};
Msg3 txt_enable_pos_limits = E3("Enable position limits");
Msg3 txt_enable_error_speed = E3("Enable error speed");
Msg3 txt_polarity = E3("Polarity");
Msg3 txt_position_word = E3("Position");
Msg3 txt_velocity_word = E3("Velocity");

}  // namespace kx1prn
