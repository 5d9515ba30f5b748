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
}  // namespace kx2text
