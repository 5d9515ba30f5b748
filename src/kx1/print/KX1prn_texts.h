#pragma once
// Texts of the KX1 parameter lists that the KX2 lists do not share, each in Italian,
// English and French. Texts the catalogue holds in one wording only stand the same in
// all three languages.
#include "core/Messaggi.h"

namespace kx1prn {

// Fieldbus group, sets and control group.
extern Msg3 txt_control_sources[3], txt_io_modes[3], txt_mdb_modes[4], txt_input_names[7], txt_pos_types[2];
extern Msg3 txt_control_in_out, txt_modbus_control, txt_control_set, txt_input_prefix, txt_setting_inputs,
    txt_type_contact, txt_type, txt_bit_prefix, txt_position_params, txt_reverse_position, txt_enable_pos_input1,
    txt_position_jog;
// Drive and motor sections.
extern Msg3 txt_feedback_types[5], txt_enc_inputs[2], txt_out_funcs0[2], txt_out_funcs1[7], txt_out_funcs2[7];
extern Msg3 txt_encoder_input, txt_covariance, txt_params_start;
// CANopen set.
extern Msg3 txt_can_modes[7], txt_enable_pos_limits, txt_enable_error_speed, txt_polarity, txt_position_word,
    txt_velocity_word;

// Input-name positions in txt_input_names.
enum : unsigned {
    IN_POWER = 0,
    IN_ENABLE_REF = 1,
    IN_LIMIT_CW = 2,
    IN_LIMIT_CCW = 3,
    IN_REVERSE = 4,
    IN_RESET = 5,
    IN_NOT_USED = 6
};

}  // namespace kx1prn
