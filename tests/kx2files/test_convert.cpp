// Conversion of KX1 drive images (layouts 2 and 3) into the KX2 image.
#include <gtest/gtest.h>

#include <cstring>

#include "core/Bytes.h"
#include "core/Globvar.h"
#include "kx2/files/Kx2files.h"
#include "model/Kx2init.h"
#include "testutil.h"

namespace {
// A KX1 image whose every byte tells its offset, with the fieldbus type S at 110.
struct Kx1Image {
    std::uint8_t b[2412];
    explicit Kx1Image(std::uint16_t bus)
    {
        for (std::size_t i = 0; i < sizeof b; ++i)
            b[i] = std::uint8_t(i * 11 + 3);
        wr_le16(b + 110, bus);
    }
};

struct Convert : ::testing::Test {
    _Kx2_Par defaults{};
    _Kx2_Par out{};
    void SetUp() override
    {
        kx2::A().size_code = 2;
        kx2::A().voltage_class = 1;
        KX2init_axis_blocks(&defaults, 2, 1);
    }
    std::uint16_t u16(std::size_t o) const { return rd_le16(out.raw + o); }
    std::uint32_t u32(std::size_t o) const { return rd_le32(out.raw + o); }
    static std::uint16_t s16(const Kx1Image& k, std::size_t o) { return rd_le16(k.b + o); }
    static std::uint32_t s32(const Kx1Image& k, std::size_t o) { return rd_le32(k.b + o); }
    bool same(std::size_t to, const Kx1Image& k, std::size_t from, std::size_t n) const
    {
        return std::memcmp(out.raw + to, k.b + from, n) == 0;
    }
    bool is_default(std::size_t to, std::size_t n) const
    {
        return std::memcmp(out.raw + to, defaults.raw + to, n) == 0;
    }
};
}  // namespace

// Fields that do not depend on the fieldbus, and the widenings of layout 2.
TEST_F(Convert, Layout2CopiesAndWidens)
{
    Kx1Image k(0);
    wr_le16(k.b + 152, 0xFFFE);  // Encoder Impulses, unsigned
    wr_le16(k.b + 556, 0xFFFE);  // Speed Offset, signed
    wr_le16(k.b + 566, 0x7FFF);  // Speed Offset (second), signed positive
    k.b[130] = 0x02;
    KX2drvfile_convert_v2(out.raw, k.b);
    EXPECT_TRUE(same(28, k, 28, 26));
    EXPECT_TRUE(same(1292, k, 54, 10));
    EXPECT_TRUE(same(92, k, 94, 14));
    EXPECT_EQ(u32(204), 0x0000FFFEu);
    EXPECT_EQ(u32(1548), 0xFFFFFFFEu);
    EXPECT_EQ(u32(1560), 0x00007FFFu);
    EXPECT_EQ(u32(1544), std::uint32_t(s16(k, 554)));
    EXPECT_EQ(u16(214), s16(k, 154));
    EXPECT_EQ(out.raw[216] & 0x02, 0x02);
    EXPECT_EQ(out.raw[216] & ~0x02, defaults.raw[216] & ~0x02);
    // fields only layout 3 carries keep their defaults
    EXPECT_TRUE(is_default(264, 256));
    EXPECT_TRUE(is_default(164, 6));
    EXPECT_TRUE(is_default(1418, 2));
    EXPECT_TRUE(is_default(7188, 4));
    // the DS402 Home Offset replaces the positioning one
    EXPECT_EQ(u32(1752), s32(k, 2180));
    EXPECT_EQ(out.raw[1466] & 0x08, 0x08);
    // a field the table does not name
    EXPECT_TRUE(is_default(1280, 12));
}

TEST_F(Convert, Layout3TakesItsOwnOffsets)
{
    Kx1Image k(1);
    k.b[130] = 0x00;
    KX2drvfile_convert_v3(out.raw, k.b);
    EXPECT_EQ(u32(204), s32(k, 152));
    EXPECT_EQ(u16(214), s16(k, 128));
    EXPECT_TRUE(same(164, k, 404, 4));
    EXPECT_TRUE(same(196, k, 120, 8));
    EXPECT_TRUE(same(520, k, 224, 26));
    EXPECT_TRUE(same(264, k, 876, 256));
    EXPECT_TRUE(same(1402, k, 250, 12));
    EXPECT_EQ(u32(1544), s32(k, 548));
    EXPECT_EQ(u16(1640), s16(k, 712));
    EXPECT_TRUE(same(7188, k, 2308, 4));
    EXPECT_EQ(out.raw[216] & 0x02, 0);
    // S = 1 is not CANopen: the S-is-2 rows stay out
    EXPECT_TRUE(is_default(1456, 4));
}

// Rows that depend on the stored fieldbus type S.
TEST_F(Convert, FieldbusDecidesWhereFactorsGearAndHomingComeFrom)
{
    struct Case {
        std::uint16_t bus;
        bool canopen;
    } cases[] = {{0, false}, {1, false}, {2, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bus);
        Kx1Image k(c.bus);
        k.b[108] = 0xF7;  // bit 3 clear in the source flags
        k.b[2272] = 0xC8;
        KX2drvfile_convert_v3(out.raw, k.b);
        EXPECT_EQ(bool(out.raw[88] & 0x08), c.bus != 0);
        EXPECT_EQ(out.raw[88] & ~0x08, 0xF7 & ~0x08);
        EXPECT_TRUE(same(1312, k, c.canopen ? 2156 : 476, 8));
        EXPECT_TRUE(same(1320, k, c.canopen ? 2168 : 484, 8));
        EXPECT_TRUE(same(1304, k, c.canopen ? 2144 : 632, 8));
        EXPECT_EQ(u32(1552), s32(k, c.canopen ? 2236 : 556));
        EXPECT_EQ(u32(1628), s32(k, c.canopen ? 2188 : 700));
        EXPECT_EQ(u32(1344), s32(k, c.canopen ? 2068 : 492));
        if (c.canopen) {
            EXPECT_EQ(u16(1670), 0xC8);  // byte widened
            EXPECT_EQ(u16(1664), k.b[2275]);
            EXPECT_TRUE(same(1676, k, 2304, 4));
            EXPECT_TRUE(same(1456, k, 2324, 4));
            EXPECT_EQ(u16(5370), s16(k, 2096));
        } else {
            EXPECT_TRUE(same(1664, k, 728, 12));
            EXPECT_TRUE(same(1676, k, 740, 24));
            EXPECT_TRUE(same(1704, k, 768, 4));
            EXPECT_TRUE(is_default(1456, 4));
            EXPECT_EQ(u16(5370), s16(k, 798));  // torque mode values
        }
    }
}

// PDO communication and mapping records: KX1 strides and offsets to KX2 ones.
TEST_F(Convert, PdoRecordsAreRemapped)
{
    Kx1Image k(2);
    KX2drvfile_convert_v2(out.raw, k.b);
    for (std::size_t n = 0; n < 4; ++n) {
        SCOPED_TRACE(n);
        EXPECT_TRUE(same(6528 + 8 * n, k, 1596 + 8 * n, 4));
        EXPECT_EQ(out.raw[6532 + 8 * n], k.b[1600 + 8 * n]);
        EXPECT_TRUE(same(6704 + 12 * n, k, 1772 + 16 * n, 4));
        EXPECT_EQ(out.raw[6712 + 12 * n], k.b[1776 + 16 * n]);
        EXPECT_EQ(u16(6708 + 12 * n), s16(k, 1778 + 16 * n));
        EXPECT_EQ(out.raw[6713 + 12 * n], k.b[1780 + 16 * n]);
        EXPECT_EQ(u16(6710 + 12 * n), 0);  // event timer
    }
    const std::size_t entries[4] = {3, 2, 2, 1};
    const std::size_t r_to[4] = {6560, 6596, 6632, 6668}, r_from[4] = {1628, 1664, 1700, 1736};
    const std::size_t t_to[4] = {6752, 6788, 6824, 6860}, t_from[4] = {1836, 1872, 1908, 1944};
    for (std::size_t n = 0; n < 4; ++n) {
        SCOPED_TRACE(n);
        EXPECT_TRUE(same(r_to[n], k, r_from[n], 4 * entries[n]));
        EXPECT_TRUE(same(t_to[n], k, t_from[n], 4 * entries[n]));
        // the bytes after the last entry are not taken from the source
        EXPECT_TRUE(is_default(r_to[n] + 4 * entries[n], 1) || r_to[n] + 4 * entries[n] == 6592 + 36 * n);
    }
    EXPECT_EQ(out.raw[6592], k.b[1660]);
    EXPECT_EQ(out.raw[6700], k.b[1768]);
    EXPECT_EQ(out.raw[6784], k.b[1868]);
    EXPECT_EQ(out.raw[6892], k.b[1976]);
}

TEST_F(Convert, DispatchByMajorAndVersionStamp)
{
    std::uint8_t file[2440];
    Kx1Image k(0);
    std::memset(file, 0, 28);
    std::memcpy(file + 28, k.b, sizeof k.b);
    _Kx2_Par v2, v3;
    KX2drvfile_convert_v2(v2.raw, k.b);
    KX2drvfile_convert_v3(v3.raw, k.b);
    KX2drvfile_convert(2, out.raw, file);
    EXPECT_EQ(std::memcmp(out.raw + 4, v2.raw + 4, 8180), 0);
    KX2drvfile_convert(3, out.raw, file);
    EXPECT_EQ(std::memcmp(out.raw + 4, v3.raw + 4, 8180), 0);
    EXPECT_EQ(out.raw[2], 4);
    EXPECT_EQ(out.raw[3], 11);
    // any other major leaves the target but the version
    std::memset(out.raw, 0x33, sizeof out.raw);
    KX2drvfile_convert(1, out.raw, file);
    EXPECT_EQ(out.raw[0], 0x33);
    EXPECT_EQ(out.raw[100], 0x33);
    EXPECT_EQ(out.raw[2], 4);
    EXPECT_EQ(out.raw[3], 11);
}
