#pragma once
// Catalogue texts of the KX2 main window: menus, captions, hints, title, live-value
// captions and the messages of its commands. Each table holds Italian, English, French.
#include <cstdint>

#include "core/Messaggi.h"

// Menus.
extern Msg3 msgm_archive_drive, msgm_load, msgm_archive_motor, msgm_save_motor, msgm_exit, msgm_commands,
    msgm_drive_type, msgm_load_default, msgm_sensor_tuning, msgm_options, msgm_autosave, msgm_preview, msgm_language,
    msgm_italian, msgm_english, msgm_french;
// Fixed captions of the menu.
extern const char* const msgm_fixed_file;
extern const char* const msgm_fixed_kesta;
extern const char* const msgm_fixed_branol;
extern const char* const msgm_fixed_qem;
extern const char* const msgm_fixed_flash;
extern const char* const msgm_fixed_password;
extern const char* const msgm_fixed_about;
extern const char* const msgm_fixed_monitor;
extern const char* const msgm_fixed_monitor_i2t;
extern const char* const msgm_fixed_terminal;
// About item by product line.
extern const char* const msgm_ver_drive[3];

// File dialogs.

// Captions and hints.
extern Msg3 msgm_size, msgm_hint_drive_def, msgm_hint_drive_load, msgm_hint_drive_save, msgm_hint_motor_def,
    msgm_hint_motor_load, msgm_hint_motor_save, msgm_hint_scope, msgm_hint_scope_open, msgm_hint_state,
    msgm_hint_connect, msgm_hint_disconnect, msgm_hint_usb, msgm_hint_send_default, msgm_hint_send, msgm_data_monitor,
    msgm_temp, msgm_speed, msgm_menu_group, msgm_drive_data, msgm_hint_remote, msgm_hint_power, msgm_hint_operation,
    msgm_hint_reset, msgm_hint_halt;

// Title.
extern Msg3 msgm_specific_firmware;
extern const char* const msgm_special_firmware[1];
constexpr unsigned msgm_special_firmware_count = 1;
// Product-line tags of the title.
extern const char* const msgm_title_line[3];

// Position group.
extern Msg3 msgm_position_turns, msgm_external;
extern const char* const msgm_motor_tag;
extern Msg3 msgm_counts;

// I/O images.
extern Msg3 msgm_output_word;
extern const char* const msgm_analog_input;

// Commands.
extern Msg3 msgm_data_saved, msgm_save_all, msgm_rewrite_all;
