#pragma once
// Captions that the twin pages of the fieldbuses, and their dialogs, show alike.
#include "core/Messaggi.h"

namespace kx2text {
// State, control and control-setting pages.
extern Msg3 state_machine, control, control_setting, timeout, fault_reaction, fault_mode;
// Positioner pages.
extern Msg3 positioner, rounding, rounding_mode, pos_setting, enable_limits, enable_pos_torque, pos_input,
    enable_pos_input, homing, mech_stop, jog;
// Speed and torque pages.
extern Msg3 torque_ref, zero_speed_signal, input_an1, input_an2;
// Factor pages and their dialogs.
extern Msg3 factors, ds402_factors, factor_result, reverse_speed, reverse_pos;
// Cam and gear box pages; the Profinet map page and its editor.
extern Msg3 phase_shift, send_shift, map_set, map_act;
// Items of combo boxes and table cells several pages show.
extern Msg3 rounding_items[2], pos_modes[5], an1_items[2], an1_items_qem[2], table_speed_items[2];
extern const char* const abs_rel_items[6];  // absolute, relative: 2 x 3 languages
}  // namespace kx2text
