#pragma once
// Factor tool: turns the user's description of the machine (mechanics, units, factor
// kinds: one _Fct_Set per image index in the settings) into the drive's three unit
// factors, position, velocity and acceleration, each a numerator / divisor pair of
// whole numbers below 2^31 that converts the user's unit into internal increments
// (65,536 per motor turn, or per pole pitch of a linear motor). It also names the
// units, fills the application-unit combo and reads and writes factor files (.ftl).
//
// No page types here: the factor pages of every fieldbus and of both families call it.
// A pair that cannot be formed (a part below 1, zero or not finite; a kind, unit or
// application kind outside its table) makes that factor fail.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/Setdat.h"

class QComboBox;
class QString;

// The factor results: numerators of position, velocity, acceleration, then their divisors.
struct _Fct_Res {
    double num[3];
    double div[3];
};

// Motor type of image word 218 that means a permanent-magnet linear motor.
constexpr std::uint16_t FCT_MOTOR_LINEAR = 1;
// Size of a factor file and the file kind at its byte 19.
constexpr std::size_t FCT_FILE_SIZE = 108;
constexpr std::uint8_t FCT_FILE_KIND = 3;

// Fills bytes 0..58 of the record with the defaults; the reserved bytes stay as they are.
void factor_tool_init_settings(_Fct_Set& s);

// 1 for the rotary application kinds 0, 4 and 5, else 0.
int factor_tool_is_rotary(unsigned app_kind);
// Unit text of a quantity (0 position, 1 velocity, 2 acceleration): the rotary table of
// the quantity for a rotary application, the linear row of the quantity otherwise;
// empty for an index outside its table.
QString factor_tool_get_unit_str(const _Fct_Set& s, unsigned quantity);
// Byte 50 for a rotary application, else byte 49.
unsigned factor_tool_get_unit_index(const _Fct_Set& s);
// The 8 rotary or 6 linear position units as items, the record's unit selected.
void factor_tool_fill_unit_combo(QComboBox* combo, const _Fct_Set& s);

// Smallest n from 0 up with 2^(n+1) * max(a, b) >= 2^31; 0 when max(a, b) is below 1
// or not finite (such a pair fails its normalisation).
unsigned factor_tool_get_shift(double a, double b);
// Rounds the pair to whole numbers below 2^31 - 1 and reduces it by the primes below
// 100; false (pair unchanged) when that is impossible or a part is below 1 or not finite.
bool factor_tool_normalize(double& num, double& div);

// Pair operations: the raw pair scaled into 31 bits (see the Part of each). Each returns
// false, outputs unchanged, when a unit or kind is outside its table.
bool factor_tool_calc_unit_pair(const _Fct_Set& s, double& num, double& div, double a, double b, unsigned quantity);
void factor_tool_calc_linear_pair(const _Fct_Set& s, double& num, double& div, double x);
void factor_tool_calc_appl_pair(double& num, double& div, double x);
bool factor_tool_calc_mech_pair(double& num, double& div, int image, unsigned quantity);
bool factor_tool_calc_encoder_pair(const _Fct_Set& s, unsigned kind, double& num, double& div,
                                   std::uint32_t pole_pitch);
// Fixed pairs of the rotary kinds 3..10 (any other kind: 1 / 1) and 11..18 (any other
// kind: outputs unchanged, false).
void factor_tool_get_fixed_pair(unsigned kind, double& num, double& div);
bool factor_tool_get_fixed_pair_2(unsigned kind, double& num, double& div);

// One factor of image `image` (its record and, for a linear motor, its pole pitch),
// normalised; false without a message when it cannot be formed.
bool factor_tool_calc_pos_factor(double& num, double& div, std::uint16_t motor_type, int image);
bool factor_tool_calc_vel_factor(double& num, double& div, std::uint16_t motor_type, int image);
bool factor_tool_calc_acc_factor(double& num, double& div, std::uint16_t motor_type, int image);
// Position, velocity and acceleration in this order; the first that fails shows its
// overflow box and ends the computation (the factors after it keep their values).
bool factor_tool_calc_factors(_Fct_Res& res, std::uint16_t motor_type, int image);
// The overflow text of a factor (0 position, 1 velocity, 2 acceleration).
QString factor_tool_overflow_text(unsigned quantity);

// Factor file: check byte, the KX2 drive identification with file kind 3 at byte 19,
// two zero bytes, the record. Saving writes nothing else and shows no message (a
// failed write shows the file error and returns false).
bool factor_tool_save_file(const std::string& path, const _Fct_Set& s);
// True when the whole file fitted into the buffer and its bytes XOR to 0; *length gets
// the bytes read.
bool factor_tool_read_checked(const std::string& path, std::uint8_t* buffer, std::size_t capacity,
                              std::size_t* length = nullptr);
// True and the record copied when the file is a factor file: exactly 108 bytes, XOR 0,
// kind byte 3 and every record field inside its range. Empty path or no such file:
// false, no message. Any other refusal: the corrupt-file warning, false. The record
// changes only on success.
bool factor_tool_load_file(const std::string& path, _Fct_Set& s);
// Whether a record's fields are inside their ranges (tables; lengths, teeth and gears
// at least 1; the label NUL-terminated).
bool factor_tool_record_valid(const _Fct_Set& s);
