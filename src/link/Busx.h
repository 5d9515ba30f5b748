#pragma once
// Family dispatch: code that serves both drive families asks here; the family byte
// of the settings picks the KX1 (0) or KX2 (1, 2) implementation. With any other
// family byte a query returns 0 (or no text) and a command does nothing.
#include <cstdint>

std::uint8_t busx_get_drive_stat_b5();
std::uint8_t busx_get_drive_stat_b4();
std::uint8_t busx_get_link_state();
bool busx_is_link_run();
std::uint8_t busx_get_alarm_flag();
std::uint8_t busx_get_link_error();
std::uint32_t busx_get_alarm_word();
std::uint8_t busx_get_alarm_code();
std::uint8_t busx_get_drive_type();

// Label of the image field's parameter ("" without a dictionary row); returns buf.
const char* busx_get_bus_ob_str(const void* var, int image_index, char* buf, unsigned size);
// Caption colour, value colour and enabled flag of the field for an edit-state byte;
// false (outputs untouched) without a dictionary row.
bool busx_get_bus_ob_color(const void* var, std::uint8_t edit_state, std::uint32_t& caption, std::uint32_t& value,
                           bool& enabled);
const char* busx_get_bus_ob_index_str(const void* var, int image_index, char* buf, unsigned size);
const char* busx_get_bus_ob_elem_str(const void* var, int image_index, unsigned element, char* buf, unsigned size);
const char* busx_get_bus_ob_str_buf(const void* var, int image_index, const char* text, char* buf, unsigned size);

void busx_write_par(void* var);
void busx_send_wave_set(std::uint8_t type);
void busx_set_wave_on(bool on);
void busx_set_ctrl(std::uint8_t flags);
void busx_set_ctrl_b0(bool on);
void busx_set_ctrl_b1(bool on);
void busx_pulse_ctrl_b5();
void busx_set_pid_limits();
std::uint16_t busx_get_unit_variant();
std::uint16_t busx_get_wave_scale();
std::uint16_t busx_get_reply_len_avg();
std::uint32_t busx_get_enc_resolution(int image_index);

// Alarm code of an alarm word: 0 for none, else the lowest set bit n of bits 0..27
// (plus 128 when it stops the drive, mask 0x1FF23FFF), 28 when only bits 28..31 are set.
std::uint8_t busx_alarm_code(std::uint32_t word);

// The family main windows supply the PID gain limits of the oscilloscope's PID window.
extern void (*KX1main_set_pid_limits_fn)();
extern void (*KX2main_set_pid_limits_fn)();
