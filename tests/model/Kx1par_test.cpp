/*
 * Checks the KX1 parameter image at fixed byte offsets: its defaults, check byte and markers, the
 * swap between PC and drive byte order, and the drive id records. defaults() first puts the line
 * into SetDat and the size list into Qx, and then has KX1init_drive_data fill a local image. Both
 * settings are global and stay as last set, so tests that depend on a line pass it in themselves.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "core/Globvar.h"
#include "model/Kx1init.h"

namespace {
// Defaults of a drive line and size list, as the main window would select them.
_Kx1_Par defaults(unsigned line, std::uint8_t size, std::uint8_t vclass)
{
    SetDat.kx1_flags = std::uint8_t((SetDat.kx1_flags & ~0x18u) | (line << 3));
    Qx.kx1.link.size_list = line == 0 ? 0 : 1;
    _Kx1_Par p;
    KX1init_drive_data(p, size, vclass);
    return p;
}
}  // namespace

TEST(Kx1Par, DefaultsCarryCheckByteAndMarkers)
{
    const _Kx1_Par p = defaults(0, 0, 0);
    const std::uint8_t* b = kx1par_bytes(p);
    EXPECT_EQ(b[0], 0x0F);
    EXPECT_EQ(b[1], 0x55);
    EXPECT_EQ(b[2408], 0xA5);
    EXPECT_EQ(b[2409], 0xA5);
    std::uint8_t x = 0;
    // The check byte at offset 0 makes the XOR over the whole image 0, so a change to a single
    // byte needs a new check byte.
    for (std::size_t i = 0; i < KX1_PAR_SIZE; ++i)
        x ^= b[i];
    EXPECT_EQ(x, 0);
    // PC order: 16-bit High Current 1000 low byte first, data version 3.22.
    EXPECT_EQ(b[28], 0xE8);
    EXPECT_EQ(b[29], 0x03);
    EXPECT_EQ(b[20], 3);
    EXPECT_EQ(b[21], 22);
    EXPECT_EQ(p.over_temp_alarm, 650);
    EXPECT_EQ(p.max_over_voltage, 80);
}

TEST(Kx1Par, SizeChangesOnlySizeTemperatureAndCheck)
{
    const _Kx1_Par a = defaults(0, 0, 0);
    const _Kx1_Par b = defaults(0, 3, 0);
    const std::uint8_t* pa = kx1par_bytes(a);
    const std::uint8_t* pb = kx1par_bytes(b);
    for (std::size_t i = 0; i < KX1_PAR_SIZE; ++i) {
        // These are the check byte, the drive size and the two bytes of the temperature limit. 650
        // is 0x028A and 850 is 0x0352, so both of its bytes change.
        if (i == 0 || i == 2 || i == 48 || i == 49)
            continue;
        ASSERT_EQ(pa[i], pb[i]) << "offset " << i;
    }
    EXPECT_EQ(b.drive_size, 3);
    EXPECT_EQ(b.over_temp_alarm, 850);
    EXPECT_NE(pa[0], pb[0]);
}

TEST(Kx1Par, VoltageLimitsAndClassByLine)
{
    struct Case {
        unsigned line;
        std::uint8_t vclass;
        std::uint16_t v38, v40, v42, v44, brk, temp;
    };
    const Case cases[] = {
        {0, 0, 80, 5, 15, 5, 390, 650},
        {1, 0, 410, 10, 225, 10, 390, 700},
        {1, 1, 825, 10, 450, 10, 790, 700},
        {2, 1, 825, 10, 450, 10, 790, 700},
    };
    for (const Case& c : cases) {
        const _Kx1_Par p = defaults(c.line, 0, c.vclass);
        EXPECT_EQ(p.max_over_voltage, c.v38) << c.line;
        EXPECT_EQ(p.over_voltage_hyst, c.v40);
        EXPECT_EQ(p.max_under_voltage, c.v42);
        EXPECT_EQ(p.under_voltage_hyst, c.v44);
        EXPECT_EQ(p.max_braking_voltage, c.brk);
        EXPECT_EQ(p.over_temp_alarm, c.temp);
        EXPECT_EQ(p.drive_options, c.vclass);
    }
    SetDat.kx1_flags = 0;
}

TEST(Kx1Par, SwapReversesListedFieldsOnly)
{
    _Kx1_Par p = defaults(0, 0, 0);
    const _Kx1_Par orig = p;
    KX1swap_drive_data(p);
    const std::uint8_t* b = kx1par_bytes(p);
    // Fields of each width turn to drive order; bytes, texts, markers and check stay.
    EXPECT_EQ(b[28], 0x03);  // 1000, 16-bit
    EXPECT_EQ(b[29], 0xE8);
    // 1024 is 0x00000400, stored as 00 04 00 00 in PC order and 00 00 04 00 in drive order, so the
    // 04 moves from byte 153 to 154.
    EXPECT_EQ(b[152], 0x00);  // 1024, 32-bit
    EXPECT_EQ(b[154], 0x04);
    EXPECT_EQ(b[0], 0x0F);
    EXPECT_EQ(b[1], 0x55);
    EXPECT_EQ(b[2408], 0xA5);
    EXPECT_EQ(b[20], 3);
    EXPECT_EQ(b[2266], 0x5A);  // byte field outside the list
    // Swapping only moves bytes about and XOR does not depend on their order, so the check byte
    // holds for both forms.
    EXPECT_EQ(kx1par_check(p), b[0]);
    // The swap is its own inverse; a second call must restore the image exactly.
    KX1swap_drive_data(p);
    EXPECT_EQ(std::memcmp(&p, &orig, sizeof p), 0);
}

TEST(Kx1Par, SwapListStaysInsideImageWithoutOverlap)
{
    unsigned end = 0;
    for (unsigned i = 0; i < KX1swap_list_len; ++i) {
        const _Kx1_Swap_Run& r = KX1swap_list[i];
        // end is the first byte after the previous run, so runs must be listed in rising order and
        // none may touch a byte twice.
        EXPECT_GE(r.offset, end) << "run " << i;
        EXPECT_TRUE(r.width == 2 || r.width == 4);
        end = r.offset + r.count * r.width;
    }
    // The closing markers start at 2408, and the swap must stop before them.
    EXPECT_LE(end, 2408u);
}

TEST(Kx1Par, DriveIdRecordsTakeThePcVersionExceptTheOldest)
{
    // Records 1 and 2 get 3.22, the data version that the defaults carry at offsets 20 and 21;
    // record 0 keeps its own 7.0.
    KX1ver_set_id_version();
    EXPECT_EQ(KX1drv_id[0].ver_major, 7);
    EXPECT_EQ(KX1drv_id[0].ver_minor, 0);
    for (int i = 1; i < 3; ++i) {
        EXPECT_EQ(KX1drv_id[i].line_code, i + 1);
        EXPECT_EQ(KX1drv_id[i].ver_major, 3);
        EXPECT_EQ(KX1drv_id[i].ver_minor, 22);
        EXPECT_EQ(KX1drv_id[i].file_kind, 0);
    }
    EXPECT_EQ(KX1drv_id_cur, &KX1drv_id[2]);
    KX1drv_id_select(0);
    EXPECT_STREQ(KX1drv_id_cur->type_name, "KESTA");
    KX1drv_id_select(3);
    EXPECT_STREQ(KX1drv_id_cur->type_name, "BRANOL");
}
