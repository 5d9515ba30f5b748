#pragma once
// Catalogue texts of the position-sensor calibration both families show (Italian,
// English, French).
#include "core/Messaggi.h"

extern Msg3 msgc_mode_text[2];  // poles and offset, poles only
extern Msg3 msgc_sensor_tuning, msgc_tuning, msgc_restart, msgc_offset;
