/*
 * Defines the calibration texts, each in Italian, English and French in that order.
 */
#include "calib/Calib_msg.h"

// Indexed by the calibration mode, 0 or 1, and listed in the same order by the mode box.
Msg3 msgc_mode_text[2] = {{"Poli Motore + Offset", "Motor Poles + Offset", "P\u00f4les Moteur + Offset"},
                          {"Poli Motore", "Motor Poles", "P\u00f4les Moteur"}};
Msg3 msgc_sensor_tuning = {"Taratura Sensore Pos.", "Pos. Sensor Tuning", "R\u00e9gl. Capteur de Pos."};
Msg3 msgc_tuning = {"Taratura", "Tuning", "R\u00e9glage"};
Msg3 msgc_restart = {"Riavviare la Taratura per completarla!", "Restart Tuning to complete it!",
                     "Red\u00e9marrer le R\u00e9glage et l\u2019achever!"};
Msg3 msgc_offset = {"Offset sensore", "Sensor offset", "Offset capteur"};
