#pragma once
// Catalogue texts of the encoder-zeroing settings dialog and wizards (Italian,
// English, French).
#include "core/Messaggi.h"

// Wizards.
extern Msg3 msgz_caption, msgz_group, msgz_electrical_angle, msgz_sensor_offset, msgz_hall_index;
extern const char* const msgz_count_degrees;  // " [Count,°]"
extern Msg3 msgz_wait_positioning, msgz_in_position, msgz_completed, msgz_incomplete;
extern const char* const msgz_terminal_hint;

// Settings dialog.
extern Msg3 msgz_ck_caption, msgz_ck_poles, msgz_ck_confirm_poles, msgz_ck_confirm, msgz_ck_rotor_free,
    msgz_ck_before_start, msgz_ck_continue, msgz_ck_nominal_current;
extern Msg3 msgz_ck_pulses[2], msgz_ck_resolution[2], msgz_ck_single_turn[2], msgz_ck_multi_turn[2];  // rotary, linear
extern Msg3 msgz_ck_warn_current, msgz_ck_warn_current_poles;
extern Msg3 msgz_ck_sum_of, msgz_ck_not_above_31;

// Opening the zeroing.
extern Msg3 msgz_alarm_system, msgz_not_possible;
