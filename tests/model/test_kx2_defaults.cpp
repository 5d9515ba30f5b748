#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <vector>

#include "core/Bytes.h"
#include "core/Globvar.h"
#include "core/Setdat.h"
#include "model/Kx2init.h"
#include "model/Kx2rt.h"
#include "model/Kx2size.h"

namespace {
void set_line(unsigned line)
{
    SetDat.kx2_flags = std::uint8_t((SetDat.kx2_flags & ~0x18u) | (line << 3));
    KX2size_active = KX2size_list_of_line(line);
}

_Kx2_Par defaults(unsigned line, std::uint8_t size, std::uint8_t cls)
{
    set_line(line);
    _Kx2_Par p;
    std::memset(&p, 0xEE, sizeof p);  // every byte must be written
    KX2init_axis_blocks(&p, size, cls);
    return p;
}

// Compares single bytes, so a changed 16-bit value shows up only where its bytes differ: 650
// (028Ah) against 700 (02BCh) reports the low byte alone, 390 (0186h) against 790 (0316h) reports
// both.
std::set<unsigned> diff(const _Kx2_Par& a, const _Kx2_Par& b)
{
    std::set<unsigned> d;
    for (unsigned i = 0; i < sizeof(_Kx2_Par); ++i)
        if (a.raw[i] != b.raw[i])
            d.insert(i);
    return d;
}
}  // namespace

TEST(Kx2Defaults, GoldenOffsets)
{
    // texts of an earlier drive, which the defaults empty
    std::memcpy(KX2rt.can_device_name, "OLD", 4);
    std::memcpy(KX2rt.can_sw_version, "OLD", 4);
    _Kx2_Par p = defaults(0, 0, 0);
    // The width is 1, 2 or 4 bytes and says how the value is read at the offset; multi-byte values
    // are little-endian.
    struct G {
        unsigned off, width;
        std::uint32_t value;
    };
    // Negative defaults are listed as their 32-bit pattern, so FFFFFF9Ch at 1332 is -100. A PDO
    // map entry holds the object index, the subindex and the length in bits: 60400010h is object
    // 6040h, subindex 0, 16 bits. The count byte after a group gives the entries in use, as the 3
    // at 6592 does for the maps at 6560, 6564 and 6568.
    const G golden[] = {
        {0, 1, 0},
        {1, 1, 0},
        {2, 1, 4},
        {3, 1, 11},
        {4, 1, 0},
        {28, 2, 1000},
        {38, 2, 80},
        {40, 2, 5},
        {42, 2, 15},
        {44, 2, 5},
        {48, 2, 650},
        {56, 2, 1},
        {60, 2, 50},
        {88, 2, 0},
        {100, 2, 1},
        {110, 2, 3},
        {142, 2, 1},
        {144, 2, 3},
        {152, 2, 4},
        {158, 2, 0xFFFF},
        {164, 4, 32768},
        {168, 2, 5},
        {200, 4, 10000},
        {204, 4, 1024},
        {216, 2, 0x0280},
        {520, 2, 1000},
        {528, 2, 0},
        {546, 2, 1},
        {578, 2, 1000},
        {590, 2, 9200},
        {620, 2, 50},
        {1292, 2, 100},
        {1298, 2, 390},
        {1300, 2, 30},
        {1312, 4, 65536},
        {1332, 4, 0xFFFFFF9C},
        {1344, 4, 910},
        {1362, 2, 0x024A},
        {1392, 2, 5},
        {1398, 2, 2},
        {1400, 2, 3000},
        {1480, 2, 5},
        {1490, 2, 1},
        {1502, 2, 1},
        {1512, 4, 1024},
        {1588, 2, 1024},
        {1642, 2, 700},
        {1664, 2, 1},
        {1708, 2, 500},
        {1756, 4, 0x80000000},
        {1760, 4, 0x7FFFFFFF},
        {1790, 2, 2},
        {1800, 4, 0},
        {1804, 4, 1000},
        {3064, 4, 1000},
        {3068, 4, 10000},
        {3166, 1, 0xFF},
        {3170, 2, 2},
        {3240, 4, 10000},
        {3258, 2, 1},
        {3260, 2, 64},
        {3274, 2, 64},
        {3276, 2, 0},
        {5364, 2, 1},
        {5366, 2, 1000},
        {6408, 1, 0x20},
        {6412, 2, 1},
        {6430, 2, 0xFFFF},
        // COB-IDs of node 1
        {6516, 4, 0x81},
        {6520, 4, 0x601},
        {6524, 4, 0x581},
        {6528, 4, 0x201},
        {6536, 4, 0x301},
        {6544, 4, 0x401},
        {6552, 4, 0x501},
        {6704, 4, 0x181},
        {6716, 4, 0x281},
        {6728, 4, 0x381},
        {6740, 4, 0x481},
        {6512, 2, 1000},
        {6514, 1, 5},
        // PDO maps and counts
        {6560, 4, 0x60400010},
        {6564, 4, 0x60420010},
        {6568, 4, 0x607C0020},
        {6592, 1, 3},
        {6596, 4, 0x607A0020},
        {6628, 1, 2},
        {6632, 4, 0x60830020},
        {6664, 1, 0},
        {6668, 4, 0x60C10120},
        {6672, 4, 0x60840020},
        {6700, 1, 1},
        {6752, 4, 0x60410010},
        {6760, 4, 0x10010008},
        {6784, 1, 3},
        {6824, 4, 0x60430010},
        {6856, 1, 2},
        {6860, 4, 0x60FD0020},
        {6892, 1, 1},
        {6896, 1, 1},
        {6899, 1, 4},
        {6900, 2, 0x1600},
        {6908, 1, 1},
        {6910, 2, 0x1A00},
        {6918, 1, 1},
        // sync managers: the output block copied to the input block
        {6924, 4, 1000000},
        {6928, 2, 7},
        {6940, 4, 20000},
        {6944, 4, 1000000},
        {6956, 4, 1000000},
        {6960, 2, 7},
        {6976, 4, 1000000},
        {7084, 2, 1},
        {7128, 1, 2},
        {7147, 1, 0xAC},
        {7169, 1, 0xFD},
        {7186, 1, 0x5A},
        {7202, 1, 0x0F},
        {7205, 1, 1},
        {7206, 1, 2},
        {7328, 2, 1},
        {7340, 4, 100000},
        {7360, 4, 100000},
        {7378, 1, 3},
        {7380, 1, 0x5A},
        {7383, 1, 2},
        // telegram references and counts
        {7772, 2, 967},
        {7774, 2, 802},
        {7786, 2, 804},
        {7788, 2, 0},
        {7868, 2, 8},
        {7820, 2, 968},
        {7832, 2, 12},
        {7870, 2, 7},
        {7874, 2, 14745},
        {7890, 2, 250},
        {7892, 1, 0x1C},
    };
    for (const G& g : golden) {
        std::uint32_t v = g.width == 1 ? p.raw[g.off] : g.width == 2 ? rd_le16(&p.raw[g.off]) : rd_le32(&p.raw[g.off]);
        EXPECT_EQ(v, g.value) << "offset " << g.off;
    }
    // IP address 192.168.1.10, first octet in the most significant byte.
    EXPECT_EQ(0, std::memcmp(&p.raw[112], "\x0A\x01\xA8\xC0", 4));
    // The comparison also needs the closing zero, which the EEh filling does not supply, so the
    // defaults have to write it.
    EXPECT_STREQ(reinterpret_cast<const char*>(&p.raw[1280]), "Axis 1");
    EXPECT_STREQ(reinterpret_cast<const char*>(&p.raw[7740]), "kestavex");
    // Bytes the defaults do not name are zero.
    EXPECT_EQ(p.raw[8183], 0);
    // This is 600 bytes into the CANopen block, which starts at offset 6472.
    EXPECT_EQ(p.raw[6472 + 600], 0);
    // Identity values kept outside the image (packed fields: compared as copies, as
    // EXPECT_EQ would bind a reference to a misaligned field).
    EXPECT_EQ(std::uint32_t(KX2rt.can_device_type), 0x00020192u);
    // The SYNC identifier is 80h without a node number, unlike the 81h at offset 6516, which has
    // node 1 added.
    EXPECT_EQ(std::uint32_t(KX2rt.can_cob_sync), 0x80u);
    EXPECT_EQ(std::uint32_t(KX2rt.can_product_code), 0u);
    EXPECT_EQ(std::uint32_t(KX2rt.can_vendor_id), 0u);  // no vendor number assigned
    EXPECT_EQ(KX2rt.can_device_name[0], 0);             // device name and software version empty
    // The text put here at the start of the test makes sure that an empty string is the work of
    // the defaults and not left over from start-up.
    EXPECT_EQ(KX2rt.can_sw_version[0], 0);
    set_line(0);
}

TEST(Kx2Defaults, LineAndClassValues)
{
    // The members v38 to t48 carry the image offset of the 16-bit value they are compared with.
    struct C {
        unsigned line, cls;
        std::uint16_t v38, v40, v42, v44, t48;
        const char* station;
    };
    const C cases[] = {
        {0, 0, 80, 5, 15, 5, 650, "kestavex"},      {0, 1, 80, 5, 15, 5, 700, "kestavex"},
        {1, 0, 410, 10, 225, 10, 700, "branolvex"}, {1, 1, 825, 10, 450, 10, 700, "branolvex"},
        {2, 0, 410, 10, 225, 10, 700, "QEM"},       {2, 1, 825, 10, 450, 10, 750, "QEM"},
        {2, 3, 825, 10, 450, 10, 750, "QEM"},  // a class above 1 takes the class-1 threshold
    };
    for (const C& c : cases) {
        _Kx2_Par p = defaults(c.line, 0, std::uint8_t(c.cls));
        SCOPED_TRACE(testing::Message() << "line " << c.line << " class " << c.cls);
        EXPECT_EQ(rd_le16(&p.raw[38]), c.v38);
        EXPECT_EQ(rd_le16(&p.raw[40]), c.v40);
        EXPECT_EQ(rd_le16(&p.raw[42]), c.v42);
        EXPECT_EQ(rd_le16(&p.raw[44]), c.v44);
        EXPECT_EQ(rd_le16(&p.raw[48]), c.t48);
        // The class goes into bits 1 and 2 beside the fixed bit 0: class 1 gives 3 and class 3
        // gives 7.
        EXPECT_EQ(rd_le16(&p.raw[56]), 1u | ((c.cls & 3u) << 1));
        // Every class other than 0 takes the higher braking voltage, so class 3 expects 790 like
        // class 1.
        EXPECT_EQ(rd_le16(&p.raw[1298]), c.cls == 0 ? 390 : 790);
        EXPECT_STREQ(reinterpret_cast<const char*>(&p.raw[7740]), c.station);
    }
    set_line(0);
}

TEST(Kx2Defaults, ArgumentsChangeOnlyTheBytesTheyOwn)
{
    // Voltage class on line 0: bit 1 of byte 56, the over-temperature value and the braking voltages.
    EXPECT_EQ(diff(defaults(0, 0, 0), defaults(0, 0, 1)), (std::set<unsigned>{48, 56, 1298, 1299, 1300}));
    // On line 1 the bus-voltage limits follow the class as well.
    EXPECT_EQ(diff(defaults(1, 0, 0), defaults(1, 0, 1)), (std::set<unsigned>{38, 39, 42, 43, 56, 1298, 1299, 1300}));
    // Drive size: byte 1 and the over-temperature value of size record 3.
    EXPECT_EQ(diff(defaults(0, 0, 0), defaults(0, 3, 0)), (std::set<unsigned>{1, 48, 49}));
    set_line(0);
}

TEST(Kx2Defaults, NodeIdInTheImageDoesNotChangeTheCobIds)
{
    set_line(0);
    _Kx2_Par p;
    std::memset(&p, 0, sizeof p);
    // The 5 placed here is overwritten, since the axis defaults set node 1 and build the COB-IDs
    // from that.
    p.raw[100] = 5;
    KX2init_axis_blocks(&p, 0, 0);
    EXPECT_EQ(rd_le32(&p.raw[6516]), 0x81u);
    // The CANopen block alone takes the node number it is given.
    KX2can_init_block(&p.raw[6472], 5);
    // The identifiers are a base plus the node number: 80h + 5 here and 480h + 5 below.
    EXPECT_EQ(rd_le32(&p.raw[6516]), 0x85u);
    EXPECT_EQ(rd_le32(&p.raw[6740]), 0x485u);
}

TEST(Kx2Defaults, MotorBlockAloneWritesOnlyItsSection)
{
    _Kx2_Par p;
    std::memset(&p, 0xAB, sizeof p);
    // The function takes the start of its own block, offset 196, and not the start of the image.
    // The two loops check that nothing before it and nothing from 1280 on, where the axis name
    // starts, has lost its marker.
    KX2init_motor_block(&p.raw[196]);
    for (unsigned i = 0; i < 196; ++i)
        ASSERT_EQ(p.raw[i], 0xAB) << i;
    for (unsigned i = 1280; i < sizeof p; ++i)
        ASSERT_EQ(p.raw[i], 0xAB) << i;
    EXPECT_EQ(p.raw[216] & 0xC2, 0x80);  // bit 7 set, bits 1 and 6 clear, the rest kept
    // Together with the byte before, this matches the 0280h expected at offset 216 in
    // GoldenOffsets: bit 9 set, bit 8 clear.
    EXPECT_EQ(p.raw[217] & 0x03, 0x02);
}

TEST(Kx2DriveId, RecordsAndVersion)
{
    // Fills in the version numbers that the loop below compares. They are the same 4 and 11 that
    // GoldenOffsets expects at offsets 2 and 3.
    KX2ver_set_id_version();
    const struct {
        std::uint8_t code;
        const char* name;
    } expect[3] = {{4, "KESTA VEX"}, {6, "BRANOL VEX"}, {7, "QEM"}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(KX2drv_id[i].line_code, expect[i].code);
        EXPECT_STREQ(KX2drv_id[i].type_name, expect[i].name);
        EXPECT_EQ(KX2drv_id[i].ver_major, 4);
        EXPECT_EQ(KX2drv_id[i].ver_minor, 11);
        EXPECT_EQ(KX2drv_id[i].file_kind, 1);
    }
    EXPECT_EQ(KX2drv_id_cur, &KX2drv_id[1]);
    KX2drv_id_select(2);
    EXPECT_EQ(KX2drv_id_cur, &KX2drv_id[2]);
    // The current record is a global pointer, and the check above for record 1 relies on it being
    // put back.
    KX2drv_id_select(1);
}

TEST(Kx2Size, ListsSortStablyAndFindByStaticIndex)
{
    // The sorted arrays read below are filled by this call.
    KX2size_sort_lists();
    const std::uint16_t counts[3] = {6, 5, 9};
    for (unsigned line = 0; line < 3; ++line) {
        const _Size_List& l = KX2size_lists[line];
        // Stops the test on a wrong count, before the loop and the fixed positions below index
        // into the lists.
        ASSERT_EQ(l.count, counts[line]);
        for (std::uint16_t i = 0; i < l.count; ++i) {
            EXPECT_EQ(l.sorted[i].index, i);  // already ascending: sorted order equals static order
            EXPECT_EQ(KX2size_find_index(l, i), i);
        }
        // Valid indexes end at count - 1; the count itself already returns FFFFh for not found.
        EXPECT_EQ(KX2size_find_index(l, l.count), 0xFFFF);
    }
    EXPECT_STREQ(KX2size_lists[2].sorted[8].rec.name, "70-14");
    // This is the over-temperature value of size record 3. It explains bytes 48 and 49 in the
    // drive size case above: 850 is 0352h and 650 is 028Ah, so both bytes differ.
    EXPECT_EQ(KX2size_lists[0].table[3].t_max[0], 850);

    // A fixture with equal keys and a trailing short run: stable and ascending.
    const std::uint16_t keys[] = {50, 10, 30, 10, 50, 20, 10};
    std::vector<_Size_Work> w(std::size(keys));
    for (std::size_t i = 0; i < w.size(); ++i) {
        w[i] = {};
        w[i].rec.nominal = keys[i];
        // The index records the place before sorting, which is how equal keys can be told apart
        // afterwards.
        w[i].index = std::uint8_t(i);
    }
    KX2size_merge_sort(w.data(), std::uint16_t(w.size()));
    // The three keys of 10 come first in their old order 1, 3, 6, then 20 and 30, then the two
    // keys of 50 as 0, 4.
    const std::uint8_t order[] = {1, 3, 6, 5, 2, 0, 4};
    for (std::size_t i = 0; i < w.size(); ++i)
        EXPECT_EQ(w[i].index, order[i]) << i;
}

TEST(Kx2Defaults, LineVariantEqualsTheSettingsPathAndReadsNoSettings)
{
    for (unsigned line = 0; line < 3; ++line)
        for (std::uint8_t size : {0, 2})
            for (std::uint8_t cls : {0, 1}) {
                SCOPED_TRACE(testing::Message()
                             << "line " << line << " size " << unsigned(size) << " class " << unsigned(cls));
                const _Kx2_Par want = defaults(line, size, cls);
                // the settings name another line: the variant must not look at them
                set_line((line + 1) % 3);
                // Set after defaults() has run, because that path writes the identity values and
                // would replace the marker.
                KX2rt.can_store[0] = 0x77;
                _Kx2_Par p;
                // The same filling as in defaults(), so a byte that only the settings path writes
                // stays EEh here and appears in the difference.
                std::memset(&p, 0xEE, sizeof p);
                KX2init_axis_blocks_line(&p, size, cls, line);
                EXPECT_TRUE(diff(p, want).empty());
                EXPECT_EQ((SetDat.kx2_flags >> 3) & 3u, (line + 1) % 3);
                EXPECT_EQ(KX2rt.can_store[0], 0x77);  // the identity values outside the image are left alone
            }
    set_line(0);
}
