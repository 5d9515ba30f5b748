#pragma once
// The message catalogue: every text a user sees, in Italian, English and French.
// A three-language table holds each text as three consecutive entries; entry k in
// language L is element 3k + L. Two-edition pairs hold the first and second edition
// of a text; the program always shows the first.
#include <QString>
#include <cstdint>

#include "core/Setdat.h"

// Text of entry k of a three-language table in the current language.
inline const char* msg_text(const char* const* table, unsigned entry) { return table[3 * entry + set_language()]; }
inline QString msg_qtext(const char* const* table, unsigned entry) { return QString::fromUtf8(msg_text(table, entry)); }

// A text in its three languages, and that text in the current or a given language.
using Msg3 = const char* const[3];
inline QString msg3(Msg3& m) { return QString::fromUtf8(m[set_language()]); }
inline QString msg3(Msg3& m, unsigned lang) { return QString::fromUtf8(m[lang <= 2 ? lang : 1u]); }

// Program title and print title (two-edition pairs).
extern const char* const msg_program_title[2];
extern const char* const msg_print_title[2];

// Caption of warning and information boxes: "Attenzione".
extern const char* const msg_caption_attention[3];
// "Dati Corrotti oppure File non valido !", the box of a file that is refused.
extern const char* const msg_corrupt_file[3];

// Texts that many windows show, in their three languages.
extern const char* const msg_close[3];
extern const char* const msg_print[3];
extern const char* const msg_save[3];
extern const char* const msg_save_as[3];
extern const char* const msg_open[3];
extern const char* const msg_settings[3];
extern const char* const msg_type[3];
extern const char* const msg_name[3];
extern const char* const msg_mode[3];
extern const char* const msg_version[3];
extern const char* const msg_address[3];
extern const char* const msg_alarm[3];
extern const char* const msg_current[3];
extern const char* const msg_speed[3];
extern const char* const msg_position[3];
extern const char* const msg_motor_data[3];
extern const char* const msg_drive_size[3];
extern const char* const msg_drive_voltage[3];
extern const char* const msg_voltage_size[3];
extern const char* const msg_and[3];

// "On" and "Off" of the indicators.
extern const char* const msg_on_off[6];

// Number masks by decimals: "0", "0.0", ... "0.000000".
extern const char* const msg_number_masks[7];

// Classes of CANopen PDO transmission types, 25 characters each, 7 per language.
extern const char msg_pdo_type_class[3][7][25];

// Class of a PDO transmission type 0..255 (index into msg_pdo_type_class).
unsigned messaggi_get_pdo_type_class(unsigned type);

// Message when a file cannot be written (a technical text, not translated).
QString msg_file_write_error(const QString& path);

// Names of the drive alarms 0..28 (the alarm code's number; 28 "AL-DC Bus half" also
// stands for the alarms without a number of their own), 3 languages.
extern const char* const msg_alarm_names[29][3];
// Names of the operating states 0..5 shown in the status bars: "----", "Emerg.",
// "Stop", "Power On", "Operat.", "Prog".
extern const char* const msg_drive_states[6][3];
// "ALLARME" / "ALARM" / "ALARME" of the alarm cells.
extern const char* const msg_alarm_word[3];
