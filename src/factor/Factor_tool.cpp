// Factor tool: unit factors from the description of the machine, unit names, factor files.
#include "factor/Factor_tool.h"

#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <cmath>
#include <cstring>

#include "core/Globvar.h"
#include "core/Messaggi.h"
#include "core/Utx.h"
#include "link/Busx.h"
#include "model/Kx2init.h"
#include "platform/Uix.h"

namespace {
constexpr double LIMIT = 2147483647.0;  // 2^31 - 1
constexpr double TWO31 = 2147483648.0;
constexpr double PI = 3.141592653589793;
constexpr double INC_MM = 65536000.0;  // increments per turn x 1000 (lengths in thousandths)

// The index is the unit number stored in _Fct_Set and also selects the entry of unit_cn and
// unit_cd, so the tables must keep one order.
const char* const rot_pos_units[8] = {"Rad", "Rad/10", "Rad/10\u00b2", "Rad/10\u00b3",
                                      "Deg", "Deg/10", "Deg/10\u00b2", "Deg/10\u00b3"};
const char* const rot_vel_units[16] = {"Rad/s", "Rad/(10s)", "Rad/(10\u00b2s)", "Rad/(10\u00b3s)",
                                       "Deg/s", "Deg/(10s)", "Deg/(10\u00b2s)", "Deg/(10\u00b3s)",
                                       "rpm",   "rpm/10",    "rpm/10\u00b2",    "rpm/10\u00b3",
                                       "rps",   "rps/10",    "rps/10\u00b2",    "rps/10\u00b3"};
const char* const rot_acc_units[16] = {
    "Rad/s\u00b2", "Rad/(10s\u00b2)", "Rad/(10\u00b2s\u00b2)", "Rad/(10\u00b3s\u00b2)",
    "Deg/s\u00b2", "Deg/(10s\u00b2)", "Deg/(10\u00b2s\u00b2)", "Deg/(10\u00b3s\u00b2)",
    "rpm/s",       "rpm/(10s)",       "rpm/(10\u00b2s)",       "rpm/(10\u00b3s)",
    "rps/s",       "rps/(10s)",       "rps/(10\u00b2s)",       "rps/(10\u00b3s)"};
const char* const lin_units[3][6] = {
    {"cm", "mm", "\u00b5m", "nm", "inches", "mils"},
    {"cm/s", "mm/s", "\u00b5m/s", "nm/s", "inches/s", "mils/s"},
    {"cm/s\u00b2", "mm/s\u00b2", "\u00b5m/s\u00b2", "nm/s\u00b2", "inches/s\u00b2", "mils/s\u00b2"},
};

// Increments per rotary unit u as Cn / Cd (65,536 per turn; rpm: per 1/60 turn per second).
constexpr double unit_cn[16] = {32768, 16384, 8192, 4096, 8192,  4096,  2048,  1024,
                                16384, 8192,  4096, 2048, 65536, 32768, 16384, 8192};
// Each step of ten halves Cn and multiplies Cd by 5. Degrees start at 65536 / 360 = 8192 / 45, and
// the next unit is 4096 / 225.
constexpr double unit_cd[16] = {PI, 5 * PI, 25 * PI, 125 * PI, 45, 225, 1125, 5625, 15, 75, 375, 1875, 1, 5, 25, 125};

// Pairs of kinds 3 to 10, the same ratios as rotary units 0 to 7; the radian ones have both parts
// times 65536, so 2147483648 / 205887.416 is 32768 / PI.
constexpr double fixed_num[8] = {2147483648.0, 1073741824.0, 536870912.0, 268435456.0, 8192, 4096, 2048, 1024};
constexpr double fixed_div[8] = {
    205887.41614566068, 1029437.0807283034, 5147185.403641517, 25735927.018207584, 45, 225, 1125, 5625};
constexpr double fixed2_num[8] = {16384, 8192, 4096, 2048, 65536, 32768, 16384, 8192};
constexpr double fixed2_div[8] = {15, 75, 375, 1875, 1, 5, 25, 125};

// Enough to remove common factors below 100; a shared prime such as 101 stays in both parts.
constexpr unsigned primes[25] = {2,  3,  5,  7,  11, 13, 17, 19, 23, 29, 31, 37, 41,
                                 43, 47, 53, 59, 61, 67, 71, 73, 79, 83, 89, 97};

Msg3 t_overflow[3] = {
    {"Overflow calcolo fattori di posizione!", "Overflow calculation position factors!",
     "Facteurs de position de calcul de d\u00e9bordement"},
    {"Overflow calcolo fattori di velocit\u00e0!", "Overflow calculation velocity factors!",
     "Facteurs de vitesse de calcul de d\u00e9bordement"},
    {"Overflow calcolo fattori di accelerazione!", "Overflow calculation acceleration factors!",
     "Facteurs de acc\u00e9l\u00e9ration de calcul de d\u00e9bordement"},
};

bool valid_image(int image) { return image == 0 || image == 1; }

// The scaling step: both parts times 2^n, n from factor_tool_get_shift.
void scale(double a, double b, double& num, double& div)
{
    // A power of two changes only the exponent of a double, so the ratio stays exact. a and b are
    // copies, which lets a caller pass the same variables as input and output.
    const int n = int(factor_tool_get_shift(a, b));
    num = std::ldexp(a, n);
    div = std::ldexp(b, n);
}

bool whole_part(double x) { return std::isfinite(x) && x >= 1; }

bool divides(double x, unsigned p) { return std::fmod(x, double(p)) == 0; }

std::uint8_t kind_of(const _Fct_Set& s, unsigned quantity, bool linear)
{
    if (linear)
        return quantity == 0 ? s.pos_kind_lin : quantity == 1 ? s.vel_kind_lin : s.acc_kind_lin;
    return quantity == 0 ? s.pos_kind_rot : quantity == 1 ? s.vel_kind_rot : s.acc_kind_rot;
}

// Works out one factor: quantity 0 for position, 1 for velocity, 2 for acceleration. The chosen
// kind gives a raw pair in n and d, and factor_tool_normalize turns it into reduced whole numbers.
bool calc_factor(unsigned quantity, double& num, double& div, std::uint16_t motor_type, int image)
{
    if (!valid_image(image) || quantity > 2)
        return false;
    const _Fct_Set& s = SetDat.fct[image];
    double n = num, d = div;
    if (motor_type == FCT_MOTOR_LINEAR) {
        // With a resolution of 0, kinds 2 to 7 get a divisor of 0, which factor_tool_normalize
        // refuses.
        const std::uint32_t r = busx_get_enc_resolution(image);
        if (!factor_tool_calc_encoder_pair(s, kind_of(s, quantity, true), n, d, r))
            return false;
    } else {
        // Kind 0 follows the machine description, 1 the user's label, 2 is one to one, 3 to 10 are
        // fixed units, and 11 to 18 exist for velocity and acceleration only.
        const unsigned kind = kind_of(s, quantity, false);
        if (kind == 0) {
            if (!factor_tool_calc_mech_pair(n, d, image, quantity))
                return false;
        } else if (kind == 1) {
            // One turn of 360 label units gives 65536 / 360, reduced later to 8192 / 45.
            n = 65536.0 * s.label_turns;
            d = s.label_units;
        } else if (kind == 2) {
            n = d = 1;
        } else if (kind <= 10) {
            factor_tool_get_fixed_pair(kind, n, d);
        } else if (quantity == 0 || !factor_tool_get_fixed_pair_2(kind, n, d)) {
            return false;  // no such kind for this factor
        }
    }
    // Failures above leave the caller's pair as it was; if factor_tool_normalize fails, the raw
    // pair stays in it.
    num = n;
    div = d;
    return factor_tool_normalize(num, div);
}
}  // namespace

void factor_tool_init_settings(_Fct_Set& s)
{
    // Lengths are in thousandths, so 1000 means 1.000. The defaults have to pass
    // factor_tool_record_valid, or a file saved from them could not be loaded again.
    s.disc_diameter = 1000;
    s.roller_diameter = 1000;
    s.belt_pitch = 1000;
    s.d1 = 1000;
    s.d2 = 2000;
    s.screw_pitch = 1000;
    s.hollow_screw_pitch = 1000;
    s.gear_motor = 1;
    s.gear_load = 1;
    s.belt_teeth = 10;
    s.n1 = 10;
    s.n2 = 20;
    s.label_units = 1;
    s.label_turns = 1;
    s.pos_kind_rot = 2;
    s.vel_kind_rot = 11;
    s.acc_kind_rot = 11;
    s.pos_kind_lin = 2;
    s.vel_kind_lin = 2;
    s.acc_kind_lin = 2;
    s.app_kind = 0;
    s.lin_unit = 0;
    s.rot_pos_unit = 0;
    s.rot_vel_unit = 8;
    s.rot_acc_unit = 8;
    std::memcpy(s.label, "label", 6);
}

// Must name the same kinds that factor_tool_calc_mech_pair sends to factor_tool_calc_unit_pair,
// since unit names and factors would otherwise come from different unit tables.
int factor_tool_is_rotary(unsigned app_kind) { return app_kind == 0 || app_kind == 4 || app_kind == 5 ? 1 : 0; }

QString factor_tool_get_unit_str(const _Fct_Set& s, unsigned quantity)
{
    const char* t = nullptr;
    if (factor_tool_is_rotary(s.app_kind)) {
        if (quantity == 0 && s.rot_pos_unit < 8)
            t = rot_pos_units[s.rot_pos_unit];
        else if (quantity == 1 && s.rot_vel_unit < 16)
            t = rot_vel_units[s.rot_vel_unit];
        else if (quantity == 2 && s.rot_acc_unit < 16)
            t = rot_acc_units[s.rot_acc_unit];
    } else if (quantity < 3 && s.lin_unit < 6) {
        t = lin_units[quantity][s.lin_unit];
    }
    return t ? QString::fromUtf8(t) : QString();
}

unsigned factor_tool_get_unit_index(const _Fct_Set& s)
{
    return factor_tool_is_rotary(s.app_kind) ? s.rot_pos_unit : s.lin_unit;
}

void factor_tool_fill_unit_combo(QComboBox* combo, const _Fct_Set& s)
{
    if (!combo)
        return;
    combo->clear();
    if (factor_tool_is_rotary(s.app_kind))
        for (const char* t : rot_pos_units)
            combo->addItem(QString::fromUtf8(t));
    else
        for (const char* t : lin_units[0])
            combo->addItem(QString::fromUtf8(t));
    const int i = int(factor_tool_get_unit_index(s));
    // An index beyond the list shows no selection instead of a wrong unit.
    combo->setCurrentIndex(i < combo->count() ? i : -1);
}

// Finds the largest n for which the greater value times 2^n stays below 2^31: 1000 gives 21, as
// 1000 x 2^21 = 2097152000 and one more doubling is too large.
unsigned factor_tool_get_shift(double a, double b)
{
    const double m = std::fmax(a, b);
    // Zero would never reach 2^31, and the loop would not end.
    if (!std::isfinite(m) || m < 1)
        return 0;
    unsigned n = 0;
    while (std::ldexp(m, int(n) + 1) < TWO31)
        ++n;
    return n;
}

// Brings a pair into the 32-bit range and reduces it, writing the result only on success. Both
// parts must be at least 1 on entry.
bool factor_tool_normalize(double& num, double& div)
{
    double n = num, d = div;
    if (!whole_part(n) || !whole_part(d))
        return false;
    if (!(n < LIMIT && d < LIMIT)) {
        // Fixed kind 3 comes here with 2147483648 / 205887.416: the ratio 10430.378 over 1, scaled
        // by 2^17, rounds to 1367130551 / 131072.
        const double q = n / d;
        if (q >= LIMIT)
            return false;
        // The larger part becomes the ratio, the smaller 1, then both are scaled again.
        if (n > d) {
            n = q;
            d = 1;
        } else {
            d = d / n;
            n = 1;
        }
        scale(n, d, n, d);
        // Catches a d / n too large for the range, which the test of q does not see.
        if (!(n < LIMIT && d < LIMIT && n >= 1 && d >= 1))
            return false;
    }
    n = std::floor(n + 0.5);
    d = std::floor(d + 0.5);
    // The inner loop repeats a prime while it divides both parts: 65536 / 360 loses 2 three times
    // and ends at 8192 / 45.
    for (unsigned p : primes)
        while (divides(n, p) && divides(d, p)) {
            n /= p;
            d /= p;
        }
    num = n;
    div = d;
    return true;
}

// Applies the gear ratio and the ratio b / a to the increments of one rotary unit. In degrees with
// equal gears, a = 1000 and b = 2000 double 8192 / 45 to 16384 / 45 once reduced.
bool factor_tool_calc_unit_pair(const _Fct_Set& s, double& num, double& div, double a, double b, unsigned quantity)
{
    if (quantity > 2)
        return false;
    const unsigned u = quantity == 0 ? s.rot_pos_unit : quantity == 1 ? s.rot_vel_unit : s.rot_acc_unit;
    if (u > 15)
        return false;
    scale(unit_cn[u] * b * s.gear_motor, unit_cd[u] * a * s.gear_load, num, div);
    return true;
}

void factor_tool_calc_linear_pair(const _Fct_Set& s, double& num, double& div, double x)
{
    // x is the travel per turn in thousandths, which the factor 1000 in INC_MM cancels. Ten teeth
    // of pitch 1000 with equal gears give 65536000 / 10000, reduced later to 32768 / 5.
    scale(s.gear_motor * INC_MM, s.gear_load * x, num, div);
}

void factor_tool_calc_appl_pair(double& num, double& div, double x) { scale(INC_MM, x, num, div); }

bool factor_tool_calc_mech_pair(double& num, double& div, int image, unsigned quantity)
{
    if (!valid_image(image))
        return false;
    const _Fct_Set& s = SetDat.fct[image];
    // The quantity matters only to the rotary cases; a linear machine gets the same pair for
    // position, velocity and acceleration.
    switch (s.app_kind) {
    case 0: return factor_tool_calc_unit_pair(s, num, div, 1, 1, quantity);
    case 1: factor_tool_calc_linear_pair(s, num, div, PI * s.disc_diameter); return true;
    case 2: factor_tool_calc_linear_pair(s, num, div, PI * s.roller_diameter); return true;
    case 3: factor_tool_calc_linear_pair(s, num, div, double(s.belt_teeth) * s.belt_pitch); return true;
    case 4: return factor_tool_calc_unit_pair(s, num, div, s.d1, s.d2, quantity);
    case 5: return factor_tool_calc_unit_pair(s, num, div, s.n1, s.n2, quantity);
    case 6: factor_tool_calc_linear_pair(s, num, div, s.screw_pitch); return true;
    case 7: factor_tool_calc_appl_pair(num, div, s.hollow_screw_pitch); return true;
    default: return false;
    }
}

bool factor_tool_calc_encoder_pair(const _Fct_Set& s, unsigned kind, double& num, double& div, std::uint32_t pole_pitch)
{
    const double r = pole_pitch;
    double a, b;
    switch (kind) {
    case 0: a = b = 1; break;
    case 1:
        a = 65536.0 * s.label_turns;
        b = s.label_units;
        break;
    // Kinds 3 to 7 are each a tenth of the one before. Up to kind 5 the numerator shrinks; 65536
    // is not a multiple of 10, so from then on the divisor grows.
    case 2:
        a = 65536000;
        b = r;
        break;
    case 3:
        a = 6553600;
        b = r;
        break;
    case 4:
        a = 655360;
        b = r;
        break;
    case 5:
        a = 65536;
        b = r;
        break;
    case 6:
        a = 65536;
        b = 10 * r;
        break;
    case 7:
        a = 65536;
        b = 100 * r;
        break;
    default: return false;
    }
    scale(a, b, num, div);
    return true;
}

void factor_tool_get_fixed_pair(unsigned kind, double& num, double& div)
{
    // Other kinds give one to one here, while factor_tool_get_fixed_pair_2 answers false for a
    // kind outside its range.
    if (kind >= 3 && kind <= 10) {
        num = fixed_num[kind - 3];
        div = fixed_div[kind - 3];
    } else {
        num = div = 1;
    }
}

bool factor_tool_get_fixed_pair_2(unsigned kind, double& num, double& div)
{
    if (kind < 11 || kind > 18)
        return false;
    num = fixed2_num[kind - 11];
    div = fixed2_div[kind - 11];
    return true;
}

bool factor_tool_calc_pos_factor(double& num, double& div, std::uint16_t motor_type, int image)
{
    return calc_factor(0, num, div, motor_type, image);
}

bool factor_tool_calc_vel_factor(double& num, double& div, std::uint16_t motor_type, int image)
{
    return calc_factor(1, num, div, motor_type, image);
}

bool factor_tool_calc_acc_factor(double& num, double& div, std::uint16_t motor_type, int image)
{
    return calc_factor(2, num, div, motor_type, image);
}

QString factor_tool_overflow_text(unsigned quantity) { return quantity < 3 ? msg3(t_overflow[quantity]) : QString(); }

bool factor_tool_calc_factors(_Fct_Res& res, std::uint16_t motor_type, int image)
{
    // Stops at the first failure, with the quantities before it already stored in res.
    for (unsigned q = 0; q < 3; ++q)
        if (!calc_factor(q, res.num[q], res.div[q], motor_type, image)) {
            ui_message_box(nullptr, factor_tool_overflow_text(q), msg3(msg_caption_attention), UI_ICON_WARNING, UI_OK);
            return false;
        }
    return true;
}

bool factor_tool_save_file(const std::string& path, const _Fct_Set& s)
{
    std::uint8_t buf[FCT_FILE_SIZE] = {};
    if (KX2drv_id_cur)
        std::memcpy(buf + 1, KX2drv_id_cur, sizeof(_Drv_Id));
    buf[19] = FCT_FILE_KIND;
    std::memcpy(buf + 28, &s, sizeof s);
    // Comes last because it covers the other bytes; it makes the XOR of the whole file 0, as
    // factor_tool_read_checked expects.
    buf[0] = utx_xor(buf + 1, FCT_FILE_SIZE - 1);
    return utx_write_file_at(path, buf, sizeof buf, 0, UTX_FM_CREATE);
}

bool factor_tool_read_checked(const std::string& path, std::uint8_t* buffer, std::size_t capacity, std::size_t* length)
{
    if (length)
        *length = 0;
    QFile f(QString::fromStdString(path));
    if (!f.open(QIODevice::ReadOnly) || f.size() < 0 || std::size_t(f.size()) > capacity)
        return false;
    const qint64 n = f.read(reinterpret_cast<char*>(buffer), qint64(capacity));
    if (n != f.size())
        return false;
    if (length)
        *length = std::size_t(n);
    // An empty file also gives 0 and passes, so callers must check the length, which is set even
    // when this check fails.
    return utx_xor(buffer, std::size_t(n)) == 0;
}

bool factor_tool_record_valid(const _Fct_Set& s)
{
    // These end up as factors or divisors of a pair, where a 0 would make the calculation fail.
    for (std::uint32_t len :
         {s.disc_diameter, s.roller_diameter, s.belt_pitch, s.d1, s.d2, s.screw_pitch, s.hollow_screw_pitch})
        if (len < 1)
            return false;
    for (std::uint16_t count : {s.gear_motor, s.gear_load, s.belt_teeth, s.n1, s.n2, s.label_units, s.label_turns})
        if (count < 1)
            return false;
    if (s.pos_kind_rot > 10 || s.vel_kind_rot > 18 || s.acc_kind_rot > 18)
        return false;
    if (s.pos_kind_lin > 7 || s.vel_kind_lin > 7 || s.acc_kind_lin > 7)
        return false;
    if (s.app_kind > 7 || s.lin_unit > 5 || s.rot_pos_unit > 7 || s.rot_vel_unit > 15 || s.rot_acc_unit > 15)
        return false;
    return std::memchr(s.label, 0, sizeof s.label) != nullptr;
}

bool factor_tool_load_file(const std::string& path, _Fct_Set& s)
{
    // A missing file returns false without a message; one that exists but fails a check is
    // reported.
    if (path.empty() || !QFileInfo::exists(QString::fromStdString(path)))
        return false;
    std::uint8_t buf[FCT_FILE_SIZE] = {};
    std::size_t n = 0;
    // Checked in a local copy, so s keeps its old settings when the file is refused.
    _Fct_Set rec;
    bool ok = factor_tool_read_checked(path, buf, sizeof buf, &n) && n == FCT_FILE_SIZE && buf[19] == FCT_FILE_KIND;
    if (ok) {
        std::memcpy(&rec, buf + 28, sizeof rec);
        ok = factor_tool_record_valid(rec);
    }
    if (!ok) {
        ui_message_box(nullptr, msg3(msg_corrupt_file), msg3(msg_caption_attention), UI_ICON_WARNING, UI_OK);
        return false;
    }
    s = rec;
    return true;
}
