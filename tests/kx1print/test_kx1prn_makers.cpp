// The KX1 print-line makers: code text per bus type, value width, sign, decimals and
// hexadecimal, the bit-field code, the linear-motor unit, and image 1 values under the
// image-0 rows.
#include <gtest/gtest.h>

#include "Kx1prn_testutil.h"
#include "kx2/print/KX2prn.h"
#include "testutil.h"

namespace {
Line only_row()
{
    const auto l = lines();
    EXPECT_EQ(l.size(), 1u);
    return l.empty() ? Line{} : l[0];
}
}  // namespace

TEST(Kx1PrnMakers, CodeValueAndUnit)
{
    enum Maker { PAR, HEX };
    struct Case {
        Maker maker;
        unsigned off;
        std::uint16_t bus;
        int decimals;  // or hex digits
        std::uint32_t value;
        std::uint16_t motor;
        const char* code;
        const char* value_text;
        const char* unit;
    };
    const Case cases[] = {
        // one field under each bus type
        {PAR, 136, 0, 2, 1234, 0, "----", "12.34", "A"},
        {PAR, 136, 1, 2, 1234, 0, "[0153h]", "12.34", "A"},
        {PAR, 136, 2, 0, 1234, 0, "[2001h,0]", "1234", "A"},
        // a 2-byte unsigned field holding FFFFh, and a signed one
        {PAR, 136, 1, 0, 0xFFFF, 0, "[0153h]", "65535", "A"},
        {PAR, 712, 1, 0, 0xFFFF, 0, "[0640h]", "-1", ""},
        // a Modbus register pair is one 32-bit value under bus types 0 and 1
        {PAR, 468, 1, 1, 100000, 0, "[0402h,0403h]", "10000.0", ""},
        {PAR, 468, 0, 0, 100000, 0, "----", "100000", ""},
        {PAR, 644, 1, 0, 0xFFFFFFFB, 0, "[0618h,0619h]", "-5", ""},
        // the encoder pulses: a pair in the Modbus table, a 4-byte object in the CANopen one
        {PAR, 152, 2, 0, 70000, 0, "[2032h,0]", "70000", ""},
        // units by motor type: a linear motor takes the second unit
        {PAR, 134, 1, 0, 3000, 1, "[0152h]", "3000", "mm/s"},
        {PAR, 134, 1, 0, 3000, 2, "[0152h]", "3000", "rpm"},
        {PAR, 136, 1, 0, 5, 1, "[0153h]", "5", "A"},
        // hexadecimal with at least the given digits
        {HEX, 504, 1, 2, 0x3F, 0, "[0414h]", "3Fh", ""},
        {HEX, 1580, 2, 8, 0x181, 0, "[1014h,0]", "00000181h", ""},
        {HEX, 504, 0, 2, 0x13A, 0, "----", "13Ah", ""},
    };
    for (const Case& k : cases) {
        kx1_fixture();
        set16(0, 132, k.motor);
        std::memset(img(0) + k.off, 0, 4);
        if (k.off == 468 || k.off == 644 || k.off == 152 || k.off == 1580)
            set32(0, k.off, k.value);
        else
            set16(0, k.off, std::uint16_t(k.value));
        print_list_clear_lines();
        if (k.maker == PAR)
            KX1prn_add_par(&Qx.kx1.par[0], img(0) + k.off, k.decimals, k.bus);
        else
            KX1prn_add_par_hex(&Qx.kx1.par[0], img(0) + k.off, k.decimals, k.bus);
        const Line l = only_row();
        EXPECT_EQ(l.code, k.code) << k.off << " bus " << k.bus;
        EXPECT_EQ(l.value, dec(k.value_text)) << k.off << " bus " << k.bus;
        EXPECT_EQ(l.unit, k.unit) << k.off << " bus " << k.bus;
        EXPECT_EQ(l.colour, KX2PRN_BLACK);
        EXPECT_EQ(l.kind, PRN_ROW);
    }
}

// The drive file's value under the connected drive's row: code and name of image 0.
TEST(Kx1PrnMakers, ImageOneValuesWithImageZeroCodes)
{
    kx1_fixture();
    set16(0, 136, 100);
    set16(1, 136, 777);
    set16(1, 132, 1);  // the file's motor is linear: its units
    for (std::uint16_t bus : {1, 2}) {
        print_list_clear_lines();
        KX1prn_add_par(&Qx.kx1.par[1], img(1) + 136, 2, bus);
        KX1prn_add_par(&Qx.kx1.par[1], img(1) + 134, 0, bus);
        const auto l = lines();
        ASSERT_EQ(l.size(), 2u);
        EXPECT_EQ(l[0].code, bus == 1 ? "[0153h]" : "[2001h,0]");
        EXPECT_EQ(l[0].desc, "Nominal current");
        EXPECT_EQ(l[0].value, dec("7.77"));
        EXPECT_EQ(l[1].unit, "mm/s");
    }
}

TEST(Kx1PrnMakers, BitFieldOnOffAndGivenTexts)
{
    kx1_fixture();
    struct Case {
        std::uint16_t bus;
        int first, count;
        bool flag;
        const char* code;
    };
    const Case cases[] = {
        {1, 4, 4, true, "[0414h]bit:7\u00f74"},
        {1, 4, 1, false, "[0414h]bit:4"},
        {1, 9, 0, true, "[0414h]bit:9"},
        {2, 0, 1, true, "[201Bh,0]bit:0"},  // 2266 under CANopen
        {2, 0, 2, true, ""},                // "[201Bh,0]bit:1\u00f70" is too long for the code column
        {0, 4, 4, true, "----"},
    };
    for (const Case& k : cases) {
        print_list_clear_lines();
        KX1prn_add_bit_field(img(0) + (k.bus == 2 ? 2266 : 504), k.bus, k.first, k.count, "Bits", k.flag);
        const Line l = only_row();
        EXPECT_EQ(l.code, k.code);
        EXPECT_EQ(l.desc, "Bits");
        EXPECT_EQ(l.value, k.flag ? "On" : "Off");
        EXPECT_EQ(l.colour, k.flag ? KX2PRN_RED : KX2PRN_GREY);
    }
    // The given description, value, unit and colour; a null description prints empty.
    print_list_clear_lines();
    KX1prn_add_desc_value_unit(img(0) + 98, 1, nullptr, "Bits/s", KX2PRN_GREEN, "57600");
    KX1prn_add_par_hex_named(img(0) + 504, 4, 1, "Inputs", "");
    KX1prn_add_table_cell(1234, 2, 3, 10, 4);
    const auto l = lines();
    ASSERT_EQ(l.size(), 3u);
    EXPECT_EQ(l[0].code, "[0042h]");
    EXPECT_EQ(l[0].desc, "");
    EXPECT_EQ(l[0].unit, "Bits/s");
    EXPECT_EQ(l[0].colour, KX2PRN_GREEN);
    EXPECT_EQ(l[1].desc, "Inputs");
    EXPECT_EQ(l[1].value, "013Ah");
    EXPECT_EQ(l[2].kind, PRN_CELL);
    EXPECT_EQ(l[2].value, dec("12.34"));
}

// A field without a row under the bus type: the lookup's message, and no line.
TEST(Kx1PrnMakers, FieldWithoutRowAddsNothing)
{
    kx1_fixture();
    ExpectMessages missing([](const UiMessage& m) { return m.text.contains("INDEX NOT EXIST"); }, UI_ID_OK,
                           ExpectMessages::Required);
    print_list_clear_lines();
    KX1prn_add_par(&Qx.kx1.par[0], img(0) + 2330, 0, 1);
    KX1prn_add_on_off(img(0) + 2330, 2, "x", true);
    EXPECT_TRUE(lines().empty());
}
