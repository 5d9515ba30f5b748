// The factor tool without windows: the three factors from the description of the
// machine (worked examples, rotary and linear motors, failures and the overflow box of
// the first failing factor), the normalisation, the unit texts and combo, and factor
// files (round trip, refused files leave the record as it was).
#include <gtest/gtest.h>

#include <QComboBox>
#include <QFile>
#include <QTemporaryDir>
#include <array>
#include <cstring>
#include <functional>
#include <vector>

#include "core/Globvar.h"
#include "core/Utx.h"
#include "factor/Factor_tool.h"
#include "model/Kx2init.h"
#include "testutil.h"

namespace {
// Expected numerator and divisor of one factor. A case lists three of them in the order position,
// velocity, acceleration.
struct Pair {
    double num, div;
};

// The tool works on process-wide settings, so the fixture saves the two that it switches, family
// and language, and rebuilds the factor records before each test.
class FactorTool : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved_family = SetDat.family;
        saved_language = SetDat.language;
        SetDat.family = 1;  // KX2: the pole pitch comes from the KX2 image
        SetDat.language = 1;
        // The bytes are cleared before the defaults go in, so whatever the defaults do not set is
        // zero and whole records can be compared with memcmp.
        for (_Fct_Set& s : SetDat.fct) {
            std::memset(&s, 0, sizeof s);
            factor_tool_init_settings(s);
        }
        // In microns: 10000 is the 10 mm that the linear motor cases count with.
        Qx.kx2.par[0].f.pole_pitch = 10000;
    }
    // Puts back family and language; the factor records and the pole pitch keep what the test left
    // until the next SetUp writes them again.
    void TearDown() override
    {
        SetDat.family = saved_family;
        SetDat.language = saved_language;
    }
    std::uint8_t saved_family = 0, saved_language = 0;
};

// A reference to the shared first record, not a copy: what a case sets stays there, which is why
// the loops load the defaults again for each case.
_Fct_Set& rec() { return SetDat.fct[0]; }
}  // namespace

TEST_F(FactorTool, FactorsOfTheMachine)
{
    struct Case {
        const char* what;
        std::function<void(_Fct_Set&)> set;
        std::uint16_t motor;
        std::array<Pair, 3> want;
    };
    // Kind 0 makes a factor depend on the application kind, gears, diameter, pitch and unit
    // fields. With the default kinds those fields have no part in the result, so the machine cases
    // switch all three.
    const auto rotary_kind0 = [](_Fct_Set& s) { s.pos_kind_rot = s.vel_kind_rot = s.acc_kind_rot = 0; };
    // The results rest on 65536 increments per motor turn, or per pole pitch on a linear motor. In
    // rpm that is 65536 / 60 = 16384/15; for a 10 mm pole pitch it is 65536 / 10 = 32768/5 per mm.
    const Case cases[] = {
        {"defaults, rotary", [](_Fct_Set&) {}, 0, {{{1, 1}, {16384, 15}, {16384, 15}}}},
        {"defaults, linear motor, pole pitch 10 mm", [](_Fct_Set&) {}, 1, {{{32768, 5}, {32768, 5}, {32768, 5}}}},
        {"custom label: 3 units are 2 turns",
         [](_Fct_Set& s) {
             s.pos_kind_rot = 1;
             // 2 turns are 131072 increments, spread over 3 label units: 131072/3. Velocity and
             // acceleration stay on their default kinds and ignore the label.
             s.label_units = 3;
             s.label_turns = 2;
         },
         0,
         {{{131072, 3}, {16384, 15}, {16384, 15}}}},
        {"disc axis, degrees, gear 3 : 1",
         [&](_Fct_Set& s) {
             rotary_kind0(s);
             s.rot_pos_unit = 4;
             // 3 motor turns per turn of the disc: 65536 * 3 / 360 = 8192/15 per degree, and the
             // rpm factor grows from 16384/15 to 16384/5.
             s.gear_motor = 3;
         },
         0,
         {{{8192, 15}, {16384, 5}, {16384, 5}}}},
        {"disc axis, radians",
         [&](_Fct_Set& s) {
             rotary_kind0(s);
             // The expected pair equals 65536 / (3217/512), so 2 pi enters as the fraction
             // 3217/512, about 6.28320.
             s.rot_pos_unit = 0;
         },
         0,
         {{{33554432, 3217}, {16384, 15}, {16384, 15}}}},
        {"disc axis, linear measure, diameter 100 mm",
         [&](_Fct_Set& s) {
             rotary_kind0(s);
             s.app_kind = 1;
             // The diameter is in microns: the circumference is about 314159.25, so one millimetre
             // is 65536 * 1000 / 314159.25 = 262144000/1256637 increments.
             s.disc_diameter = 100000;
         },
         0,
         {{{262144000, 1256637}, {262144000, 1256637}, {262144000, 1256637}}}},
        {"divisor of 2^31 or more, ratio below 1",
         [&](_Fct_Set& s) {
             rotary_kind0(s);
             s.app_kind = 1;
             s.gear_load = 1000;
             // Circumference times load gear is about 3141592654, above 2^31, so the pair has to
             // be scaled down by 125/64 to fit: 65536000 becomes 33554432 and the divisor
             // 1608495439.
             s.disc_diameter = 1000000;
         },
         0,
         {{{33554432, 1608495439}, {33554432, 1608495439}, {33554432, 1608495439}}}},
        {"toothed belt transmission, rps",
         [&](_Fct_Set& s) {
             rotary_kind0(s);
             s.app_kind = 5;
             s.rot_pos_unit = 4;
             s.rot_vel_unit = 12;
             // Twice the plain values of 65536 / 360 per degree and 65536 per rps: application
             // kind 5 with the default record brings in a ratio of 2.
             s.rot_acc_unit = 12;
         },
         0,
         {{{16384, 45}, {131072, 1}, {131072, 1}}}},
        {"hollow-shaft axis, pitch 5 mm",
         [&](_Fct_Set& s) {
             rotary_kind0(s);
             s.app_kind = 7;
             s.hollow_screw_pitch = 5000;
         },
         0,
         {{{65536, 5}, {65536, 5}, {65536, 5}}}},
        {"linear motor, microns / 10",
         [](_Fct_Set& s) {
             // A 10000 micron pole pitch gives 6.5536 increments per micron (4096/625, the
             // velocity) and 0.65536 per tenth of a micron (2048/3125, the position).
             s.pos_kind_lin = 6;
             s.vel_kind_lin = 5;
             s.acc_kind_lin = 0;
         },
         1,
         {{{2048, 3125}, {4096, 625}, {1, 1}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        factor_tool_init_settings(rec());
        c.set(rec());
        _Fct_Res res{};
        ASSERT_TRUE(factor_tool_calc_factors(res, c.motor, 0));
        for (int q = 0; q < 3; ++q) {
            EXPECT_EQ(res.num[q], c.want[std::size_t(q)].num) << q;
            EXPECT_EQ(res.div[q], c.want[std::size_t(q)].div) << q;
        }
    }
}

// The first factor that cannot be formed shows its box; the factors after it are not
// computed and keep their previous values.
TEST_F(FactorTool, FirstFailingFactorStopsTheRest)
{
    // Here failing is the index of the first factor that must fail; it selects the expected text
    // and where the check for untouched results starts.
    struct Case {
        const char* what;
        std::function<void(_Fct_Set&)> set;
        std::uint16_t motor;
        std::uint32_t pole_pitch;
        int failing;  // 0 position, 1 velocity, 2 acceleration
    };
    const Case cases[] = {
        {"ratio of 2^31 - 1 or more",
         [](_Fct_Set& s) {
             s.pos_kind_rot = 1;
             // For a label of one unit this is 65535 * 65536 = 4294901760 increments, beyond the
             // limit of 2^31 - 1.
             s.label_turns = 65535;
         },
         0, 0, 0},
        {"velocity ratio too large",
         [](_Fct_Set& s) {
             s.vel_kind_rot = 1;
             s.label_turns = 65535;
         },
         0, 0, 1},
        {"zero label units", [](_Fct_Set& s) { s.pos_kind_rot = 1, s.label_units = 0; }, 0, 0, 0},
        {"zero pole pitch", [](_Fct_Set&) {}, 1, 0, 0},
        {"zero load gear",
         [](_Fct_Set& s) {
             s.pos_kind_rot = 0;
             s.gear_load = 0;
         },
         0, 0, 0},
        {"zero screw pitch",
         [](_Fct_Set& s) {
             // Position and velocity keep their default kinds and pass despite the zero pitch; the
             // acceleration, on kind 0 with application kind 6, is the first to need it.
             s.acc_kind_rot = 0;
             s.app_kind = 6;
             s.screw_pitch = 0;
         },
         0, 0, 2},
        {"position kind of the velocity table", [](_Fct_Set& s) { s.pos_kind_rot = 11; }, 0, 0, 0},
        {"velocity kind outside the table", [](_Fct_Set& s) { s.vel_kind_rot = 19; }, 0, 0, 1},
        {"application kind outside the table",
         [](_Fct_Set& s) {
             s.pos_kind_rot = 0;
             s.app_kind = 8;
         },
         0, 0, 0},
        {"velocity unit outside the table",
         [](_Fct_Set& s) {
             s.vel_kind_rot = 0;
             s.rot_vel_unit = 16;
         },
         0, 0, 1},
        {"linear kind outside the table", [](_Fct_Set& s) { s.acc_kind_lin = 8; }, 1, 10000, 2},
    };
    const char* const texts[3] = {"Overflow calculation position factors!", "Overflow calculation velocity factors!",
                                  "Overflow calculation acceleration factors!"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        factor_tool_init_settings(rec());
        c.set(rec());
        // Rotary cases run with a pole pitch of zero, which also shows that it does not matter
        // there: those with failing index 1 or 2 must still get through the earlier factors.
        Qx.kx2.par[0].f.pole_pitch = c.pole_pitch;
        // Marker values that no case computes for the later factors, so a factor written after the
        // failure is noticed.
        _Fct_Res res{{7, 7, 7}, {9, 9, 9}};
        {
            // The box must appear exactly once with the text of the failing factor; the inner
            // scope ends the expectation before the next case starts its own.
            ExpectMessages box({texts[c.failing]}, UI_ID_OK, ExpectMessages::Required);
            EXPECT_FALSE(factor_tool_calc_factors(res, c.motor, 0));
            ASSERT_EQ(box.seen().size(), 1u);
            EXPECT_EQ(box.seen()[0].caption, "Attention");
        }
        // Starts behind the failing factor, whose own result is left open. When the acceleration
        // fails there is nothing left to check.
        for (int q = c.failing + 1; q < 3; ++q) {
            EXPECT_EQ(res.num[q], 7) << q;
            EXPECT_EQ(res.div[q], 9) << q;
        }
    }
    // The text follows the language set at the time of the call: 0 is Italian, 2 is French.
    SetDat.language = 0;
    EXPECT_EQ(factor_tool_overflow_text(1), QString::fromUtf8("Overflow calcolo fattori di velocit\u00e0!"));
    SetDat.language = 2;
    EXPECT_EQ(factor_tool_overflow_text(2),
              QString::fromUtf8("Facteurs de acc\u00e9l\u00e9ration de calcul de d\u00e9bordement"));
}

TEST(FactorNormalize, PairsAndTheirFailures)
{
    // Whole pairs that differ by a factor made of primes below 100 end alike.
    for (double k : {1.0, 2.0 * 3 * 97, 4096.0, 7.0 * 7 * 89}) {
        // 143 and 101 share no factor, so removing k is all there is to do: for k = 4096 the pair
        // 585728/413696 must come back as 143/101.
        double n = 11 * 13 * k, d = 101 * k;
        ASSERT_TRUE(factor_tool_normalize(n, d)) << k;
        EXPECT_EQ(n, 143);
        EXPECT_EQ(d, 101);
    }
    struct Bad {
        double n, d;
    };
    // The pairs cover a ratio above the limit, zeros, fractions, NaN and infinity. 0.5/0.25 is
    // refused although its ratio is a plain 2, because the values are not whole.
    for (const Bad& b : {Bad{2147483647.0 * 2, 1}, Bad{0, 0}, Bad{1, 0}, Bad{0.5, 0.25}, Bad{std::nan(""), 1},
                         Bad{1, std::numeric_limits<double>::infinity()}}) {
        double n = b.n, d = b.d;
        EXPECT_FALSE(factor_tool_normalize(n, d)) << b.n << " " << b.d;
        // NaN is unequal to itself, so an unchanged NaN numerator needs the isnan test; the
        // divisors, infinity included, compare directly.
        EXPECT_TRUE((n == b.n || (std::isnan(n) && std::isnan(b.n))) && d == b.d) << "the pair changed";
    }
    // The largest shift that keeps both values below 2^31: 24576 * 2^16 = 1610612736, while one
    // more doubling gives 3221225472.
    EXPECT_EQ(factor_tool_get_shift(24576, 45), 16u);
    EXPECT_EQ(factor_tool_get_shift(0.5, 0.25), 0u);  // no endless search below 1
    EXPECT_EQ(factor_tool_get_shift(2147483648.0, 1), 0u);
}

TEST_F(FactorTool, UnitTextsAndCombo)
{
    struct Case {
        std::uint8_t app, lin, pos, vel, acc;
        QString p, v, a;
        int items;
    };
    // Application kinds 0 and 4 take the rotary units (8 items), kinds 1, 3 and 6 the linear ones
    // (6 items); the unit fields of the other sort are ignored.
    const Case cases[] = {
        {0, 0, 0, 8, 8, "Rad", "rpm", "rpm/s", 8},
        {4, 3, 7, 15, 2, QString::fromUtf8("Deg/10\u00b3"), QString::fromUtf8("rps/10\u00b3"),
         QString::fromUtf8("Rad/(10\u00b2s\u00b2)"), 8},
        {1, 2, 0, 0, 0, QString::fromUtf8("\u00b5m"), QString::fromUtf8("\u00b5m/s"),
         QString::fromUtf8("\u00b5m/s\u00b2"), 6},
        {6, 4, 0, 0, 0, "inches", "inches/s", QString::fromUtf8("inches/s\u00b2"), 6},
        {3, 6, 0, 0, 0, "", "", "", 6},  // a linear unit outside its table names nothing
    };
    QComboBox combo;
    for (const Case& c : cases) {
        _Fct_Set& s = rec();
        s.app_kind = c.app;
        s.lin_unit = c.lin;
        s.rot_pos_unit = c.pos;
        s.rot_vel_unit = c.vel;
        s.rot_acc_unit = c.acc;
        EXPECT_EQ(factor_tool_get_unit_str(s, 0), c.p) << int(c.app);
        EXPECT_EQ(factor_tool_get_unit_str(s, 1), c.v) << int(c.app);
        EXPECT_EQ(factor_tool_get_unit_str(s, 2), c.a) << int(c.app);
        // The same combo box serves all cases, so filling must replace the old items; appending
        // would show up in the count.
        factor_tool_fill_unit_combo(&combo, s);
        EXPECT_EQ(combo.count(), c.items);
        // The selected item is the unit field in use. Linear unit 6 lies behind the last of 6
        // items, so nothing is selected (-1).
        const int want = int(factor_tool_is_rotary(c.app) ? c.pos : c.lin);
        EXPECT_EQ(combo.currentIndex(), want < c.items ? want : -1);
        EXPECT_EQ(combo.itemText(0), c.items == 8 ? "Rad" : "cm");
    }
}

TEST_F(FactorTool, FactorFileRoundTripAndRefusals)
{
    QTemporaryDir dir;
    // The folder sub does not exist yet, so saving has to create it.
    const std::string path = (dir.path() + "/sub/axis.ftl").toStdString();
    KX2drv_id_select(1);
    _Fct_Set s = rec();
    s.app_kind = 5;
    s.n1 = 17;
    std::memcpy(s.label, "mm\0\0\0", 6);
    // A distinct pattern in the reserved bytes reveals a save or load that drops or clears them.
    for (std::size_t i = 0; i < sizeof s.reserved; ++i)
        s.reserved[i] = std::uint8_t(0xA0 + i);
    ASSERT_TRUE(factor_tool_save_file(path, s));
    QFile f(QString::fromStdString(path));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    f.close();
    // 28 bytes of header and the 80 bytes of the record, which starts at offset 28.
    ASSERT_EQ(bytes.size(), 108);
    // Byte 0 is chosen so that the XOR over the whole file, itself included, is zero.
    EXPECT_EQ(utx_xor(bytes.constData(), 108), 0);
    // Byte 19 holds the file kind, 3 for factor files; bytes 1 to 18 carry the drive id selected
    // when saving.
    EXPECT_EQ(bytes[19], 3);
    EXPECT_EQ(bytes[26], 0);
    EXPECT_EQ(bytes[27], 0);
    EXPECT_EQ(std::memcmp(bytes.constData() + 1, KX2drv_id_cur, 18), 0);
    EXPECT_EQ(std::memcmp(bytes.constData() + 28, &s, 80), 0);

    _Fct_Set back{};
    ASSERT_TRUE(factor_tool_load_file(path, back));
    EXPECT_EQ(std::memcmp(&back, &s, sizeof s), 0) << "all 80 bytes, the reserved ones too";
    KX2drv_id_select(0);  // written for another product line: loads all the same
    ASSERT_TRUE(factor_tool_load_file(path, back));

    // Refused files: the warning box, the record as it was.
    const auto with_check = [](QByteArray b) {
        // Byte 0 must be zero while the XOR is formed, otherwise the old check value would be
        // mixed into the new one.
        b[0] = 0;
        b[0] = char(utx_xor(b.constData(), std::size_t(b.size())));
        return b;
    };
    // Changes a copy and renews its check byte, so the refusal has to come from the changed field
    // and not from the XOR.
    const auto patched = [&](int at, char v) {
        QByteArray b = bytes;
        b[at] = v;
        return with_check(b);
    };
    struct Bad {
        const char* what;
        QByteArray content;
    };
    QByteArray flipped = bytes;
    // The check byte is deliberately left alone here, so the XOR of the file is 1 and that alone
    // must refuse it.
    flipped[50] = char(flipped[50] ^ 1);
    const Bad bad[] = {
        {"one byte changed", flipped},
        {"109 bytes", with_check(bytes + QByteArray(1, '\x5a'))},
        {"107 bytes", with_check(bytes.left(107))},
        {"empty", QByteArray()},
        {"another file kind", patched(19, 1)},
        {"application kind 8", patched(28 + 48, 8)},
        {"position kind 11", patched(28 + 42, 11)},
        {"linear unit 6", patched(28 + 49, 6)},
        {"zero motor gear", with_check([&] {
             QByteArray b = bytes;
             b[28 + 28] = 0;
             b[28 + 29] = 0;
             return b;
         }())},
        {"zero screw pitch", with_check([&] {
             QByteArray b = bytes;
             // Clears the four bytes of the screw pitch. The saved record has application kind 5,
             // so the pitch is checked even when the screw kind 6 is not selected.
             for (int i = 0; i < 4; ++i)
                 b[28 + 20 + i] = 0;
             return b;
         }())},
        {"label without its NUL", with_check([&] {
             QByteArray b = bytes;
             // Fills all six label bytes, leaving no room for the terminating zero.
             for (int i = 0; i < 6; ++i)
                 b[28 + 53 + i] = 'x';
             return b;
         }())},
    };
    const std::string bad_path = (dir.path() + "/bad.ftl").toStdString();
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.what);
        QFile out(QString::fromStdString(bad_path));
        // One path is reused for all cases; without truncation a shorter file would keep the tail
        // of the one before.
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(b.content);
        // Closing flushes the bytes to disk before the loader opens the file.
        out.close();
        _Fct_Set target = rec();
        // Reference copy for the byte comparison: a refused load must not leave a partly filled
        // record.
        const _Fct_Set before = target;
        ExpectMessages box({"Corrupted Data or Invalid File !"}, UI_ID_OK, ExpectMessages::Required);
        EXPECT_FALSE(factor_tool_load_file(bad_path, target));
        EXPECT_EQ(std::memcmp(&target, &before, sizeof target), 0);
    }
    // No file, no path: false without a box.
    _Fct_Set target = rec();
    EXPECT_FALSE(factor_tool_load_file("", target));
    EXPECT_FALSE(factor_tool_load_file((dir.path() + "/none.ftl").toStdString(), target));
}
