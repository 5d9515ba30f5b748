#pragma once
// Catalogue texts of the calibration and test windows (Italian, English, French).
#include "calib/Calib_msg.h"
#include "core/Messaggi.h"
#include "feedback/Cogging.h"

// Cogging (the other texts of the cogging windows are shared with the KX1 drive).
extern Msg3 msgc_cog_before_start;

// Positioning test.
extern const char* const msgc_pt_caption;
extern Msg3 msgc_pt_hint_power, msgc_pt_hint_test, msgc_pt_hint_reset, msgc_pt_hint_jog_plus, msgc_pt_hint_jog_minus,
    msgc_pt_hint_home, msgc_pt_insert, msgc_pt_delete, msgc_pt_on_fly, msgc_pt_speed, msgc_pt_monitor, msgc_pt_settings,
    msgc_pt_error_time, msgc_pt_time, msgc_pt_threshold, msgc_pt_pos_error, msgc_pt_counts, msgc_pt_vel, msgc_pt_acc,
    msgc_pt_dec, msgc_pt_pulses_turn, msgc_pt_jerk_time, msgc_pt_restore_failed;
extern Msg3 msgc_pt_profile[2], msgc_pt_smoothing[2];
