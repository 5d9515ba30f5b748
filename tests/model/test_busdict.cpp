#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "core/Bytes.h"
#include "core/Globvar.h"
#include "core/Setdat.h"
#include "model/Busdict.h"
#include "model/Kx1busx.h"
#include "model/Kx2busx.h"
#include "testutil.h"

// The dictionary core run against both families' table sets: where the two families
// behave alike, one table of cases checks both.
namespace {
struct Family {
    const char* name;
    const _Bus_Family* f;
    std::uint8_t* (*img)(int image, unsigned off);
    void (*set_bus)(std::uint16_t bus);  // the connected drive's and image 0's fieldbus type
    void (*set_linear)(bool on);
    void (*set_active)(bool on);  // a fieldbus owns its parameters
    unsigned node_id;             // general row 0044h
    unsigned pair;                // 32-bit Modbus value
    std::uint16_t pair_first;     // its high-word register
    unsigned can;                 // a CANopen row
    const char* can_label;
    const char* can_buf_label;
    const char* missing_rec;  // texts of a variable without a row
    const char* missing_wr;
};

const Family kFamilies[] = {
    {"KX2", &KX2bus_family, [](int i, unsigned off) { return &Qx.kx2.par[i].raw[off]; },
     [](std::uint16_t b) { KX2bus_set_current_type(b); }, [](bool on) { wr_le16(&Qx.kx2.par[0].raw[218], on ? 1 : 0); },
     [](bool) {}, 100, 196, 0x0167, 7128, "[6060h,0] ", "[6060h] ", "1 INDEX NOT EXIST!", "3 INDEX NOT EXIST!"},
    {"KX1", &KX1bus_family, [](int i, unsigned off) { return kx1par_bytes(Qx.kx1.par[i]) + off; },
     [](std::uint16_t b) { Qx.kx1.par[0].bus_type = Qx.kx1.par[1].bus_type = b; },
     [](bool on) { Qx.kx1.par[0].type_motor = on ? 1 : 0; }, [](bool on) { Qx.kx1.link.remote_flags = on ? 0x10 : 0; },
     offsetof(_Kx1_Par, can_node_id), offsetof(_Kx1_Par, mdb_decel_operat), 0x0402,
     offsetof(_Kx1_Par, ds_pos_factor_feed), "[6093h,2] ", "[6093h] ", "2 INDEX NOT EXIST!", "1 INDEX NOT EXIST!"},
};

class Busdict : public ::testing::TestWithParam<Family> {
protected:
    void SetUp() override
    {
        SetDat.language = 1;
        busdict_clear_last_message(*GetParam().f);
    }
    void TearDown() override
    {
        const Family& fam = GetParam();
        fam.set_bus(0);
        fam.set_linear(false);
        fam.set_active(false);
    }
    std::string text(unsigned off, unsigned parts, std::size_t n = 64, int image = 0)
    {
        char buf[128];
        std::memset(buf, 'x', sizeof buf);
        busdict_text(*GetParam().f, GetParam().img(image, off), buf, n, 0, parts);
        return buf;
    }
};
}  // namespace

TEST_P(Busdict, GeneralRowsUnderEveryBusTypeAndImageOneAsImageZero)
{
    const Family& fam = GetParam();
    for (std::uint16_t bus : {0, 1, 2, 7}) {
        SCOPED_TRACE(bus);
        std::uint8_t cls = 9;
        int row = -1;
        const _Obj_Rec* t = busdict_lookup(*fam.f, bus, fam.img(0, fam.node_id), &row, nullptr, &cls);
        ASSERT_TRUE(t && row >= 0);
        EXPECT_EQ(t[row].index, 0x0044);
        EXPECT_EQ(cls, 0);
        EXPECT_EQ(busdict_row(*fam.f, bus, fam.img(1, fam.node_id)), &t[row]);
    }
    // Image 2 is no image the dictionaries describe.
    EXPECT_EQ(busdict_row(*fam.f, 2, fam.img(2, fam.can)), nullptr);
    EXPECT_NE(busdict_row(*fam.f, 2, fam.img(0, fam.can)), nullptr);
}

TEST_P(Busdict, LabelsNamesAndUnits)
{
    const Family& fam = GetParam();
    struct Case {
        std::uint16_t bus;
        unsigned off;
        unsigned parts;
        std::size_t n;
        std::string want;
    };
    const Case cases[] = {
        {2, 28, BUSDICT_LABEL | BUSDICT_NAME | BUSDICT_UNIT, 64, "[0020h,0] High Current [A]"},
        {2, 28, BUSDICT_NAME | BUSDICT_UNIT, 64, "High Current [A]"},
        {2, 28, BUSDICT_LABEL | BUSDICT_NAME | BUSDICT_UNIT, 10, "[0020h,0]"},  // cut to n - 1
        {1, 28, BUSDICT_LABEL, 64, "[0020h] "},
        {0, 28, BUSDICT_LABEL | BUSDICT_NAME, 64, "High Current"},  // no fieldbus: no label
        {2, fam.can, BUSDICT_LABEL, 64, fam.can_label},
        {1, fam.pair, BUSDICT_LABEL, 64,
         "[" + std::string(fam.pair_first == 0x0167 ? "0167h,0168h" : "0402h,0403h") + "] "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bus << " " << c.off);
        fam.set_bus(c.bus);
        EXPECT_EQ(text(c.off, c.parts, c.n), c.want);
    }
    // A linear motor shows the linear unit, and none where the row has none.
    fam.set_bus(2);
    fam.set_linear(true);
    EXPECT_EQ(text(28, BUSDICT_LABEL | BUSDICT_NAME | BUSDICT_UNIT), "[0020h,0] High Current");
    EXPECT_EQ(busdict_last_message(*fam.f), "");
}

TEST_P(Busdict, TextAfterTheShortLabelOnlyWhenItFits)
{
    const Family& fam = GetParam();
    fam.set_bus(2);
    char buf[32];
    busdict_text_buf(*fam.f, fam.img(0, fam.can), buf, sizeof buf, 0, "Speed");
    EXPECT_EQ(std::string(buf), std::string(fam.can_buf_label) + "Speed");
    busdict_text_buf(*fam.f, fam.img(0, fam.can), buf, 12, 0, "Speed");
    EXPECT_STREQ(buf, "");
}

TEST_P(Busdict, MissingRowShowsTheFamilyTextAndGivesNothing)
{
    const Family& fam = GetParam();
    fam.set_bus(2);
    ExpectMessages missing({fam.missing_rec, fam.missing_wr}, UI_ID_OK, ExpectMessages::Required);
    EXPECT_EQ(text(fam.can, BUSDICT_LABEL | BUSDICT_NAME, 64, 2), "");
    char buf[32];
    busdict_text_buf(*fam.f, fam.img(2, fam.can), buf, sizeof buf, 0, "Speed");
    EXPECT_STREQ(buf, "");
    EXPECT_EQ(busdict_last_message(*fam.f), fam.missing_rec);
    _Wr_Desc d{};
    EXPECT_FALSE(busdict_wr_desc(*fam.f, fam.img(2, fam.can), &d));
    EXPECT_EQ(busdict_last_message(*fam.f), fam.missing_wr);
}

// A 32-bit Modbus value goes out whole under its high-word register, whichever row of
// the family's byte order points at it; the caller's store bit survives.
TEST_P(Busdict, ModbusPairWritesUnderItsHighWordRegister)
{
    const Family& fam = GetParam();
    fam.set_bus(1);
    std::memcpy(fam.img(0, fam.pair), "\x11\x22\x33\x44", 4);
    _Wr_Desc d{};
    d.flags = 0x80;
    ASSERT_TRUE(busdict_wr_desc(*fam.f, fam.img(1, fam.pair), &d));
    EXPECT_EQ(d.index, fam.pair_first);
    EXPECT_EQ(d.flags, 0x80 | 0x40 | (4 << 3) | 1);
    EXPECT_EQ(0, std::memcmp(d.value, "\x11\x22\x33\x44", 4));
    // A general field goes out with class 0 and its own width under any fieldbus.
    fam.set_bus(2);
    wr_le16(fam.img(0, fam.node_id), 0x0105);
    d = _Wr_Desc{};
    ASSERT_TRUE(busdict_wr_desc(*fam.f, fam.img(0, fam.node_id), &d));
    EXPECT_EQ(d.index, 0x0044);
    EXPECT_EQ(d.flags, 2 << 3);
    EXPECT_EQ(0, std::memcmp(d.value, "\x05\x01\0\0", 4));
}

TEST_P(Busdict, AccessStateOfFieldbusAndGeneralRows)
{
    const Family& fam = GetParam();
    fam.set_bus(2);
    fam.set_active(true);
    struct Case {
        unsigned off;
        std::uint8_t edit;
        std::uint32_t caption;
        bool enabled;
    };
    const Case cases[] = {
        {fam.can, 0x00, KX2_CL_INACTIVECAPTION, false},
        {fam.can, 0x01, KX2_CL_NAVY, false},      // the fieldbus owns it
        {fam.can, 0x09, KX2_CL_BLACK, true},      // unless the PC has remote control
        {fam.node_id, 0x01, KX2_CL_BLACK, true},  // general rows stay editable
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.off << " " << int(c.edit));
        std::uint32_t cap = 1, val = 1;
        bool en = !c.enabled;
        ASSERT_TRUE(busdict_color(*fam.f, fam.img(0, c.off), c.edit, &cap, &val, &en));
        EXPECT_EQ(cap, c.caption);
        EXPECT_EQ(en, c.enabled);
    }
}

// The last-message accessor hands out a copy: a later message does not change it.
TEST_P(Busdict, LastMessageIsACopy)
{
    const Family& fam = GetParam();
    fam.set_bus(2);
    ExpectMessages missing({fam.missing_rec, fam.missing_wr}, UI_ID_OK, ExpectMessages::Required);
    busdict_rec(*fam.f, 2, fam.img(2, fam.can), nullptr, fam.missing_rec);
    const std::string first = busdict_last_message(*fam.f);
    _Wr_Desc d{};
    busdict_wr_desc(*fam.f, fam.img(2, fam.can), &d);
    EXPECT_EQ(first, fam.missing_rec);
    EXPECT_EQ(busdict_last_message(*fam.f), fam.missing_wr);
}

INSTANTIATE_TEST_SUITE_P(Families, Busdict, ::testing::ValuesIn(kFamilies),
                         [](const testing::TestParamInfo<Family>& i) { return std::string(i.param.name); });

// The KX2 lookups take the fieldbus type the model was given, not the window's copy.
TEST(Busdict, Kx2CurrentTypeIsTheModelsOwn)
{
    SetDat.language = 1;
    Qx.kx2.app.bus_type[0] = 2;
    KX2bus_set_current_type(1);
    char buf[32];
    KX2get_bus_ob_index_str(&Qx.kx2.par[0].raw[212], buf, sizeof buf, 0);
    EXPECT_STREQ(buf, "[015Ah] ");
    Qx.kx2.app.bus_type[0] = 0;
    KX2bus_set_current_type(0);
}

// The merge sort is stable for any length, including a trailing run shorter than the width.
TEST(Busdict, SortKeepsTemplateOrderOfEqualKeys)
{
    for (unsigned n : {1u, 2u, 3u, 5u, 7u, 9u, 13u, 33u}) {
        SCOPED_TRACE(n);
        std::vector<_Obj_Rec> rows(n), want;
        for (unsigned i = 0; i < n; ++i) {
            rows[i] = _Obj_Rec{};
            rows[i].variable = (i * 7u) % 4u;  // many equal addresses
            rows[i].index = std::uint16_t(i);  // template order
        }
        want = rows;
        std::stable_sort(want.begin(), want.end(),
                         [](const _Obj_Rec& a, const _Obj_Rec& b) { return a.variable < b.variable; });
        busdict_sort_by_address(rows.data(), std::uint16_t(n));
        for (unsigned i = 0; i < n; ++i)
            EXPECT_EQ(rows[i].index, want[i].index) << i;
    }
}

// The named offsets of the generated headers agree with the rows they come from.
TEST(Busdict, NamedOffsets)
{
    EXPECT_EQ(KX2off::modbus_0210, 1356);
    EXPECT_EQ(KX2off::canopen_6060, 7128);
    EXPECT_EQ(KX2off::general_0044, 100);
    EXPECT_EQ(KX1off::general_0044, offsetof(_Kx1_Par, can_node_id));
    EXPECT_EQ(KX1off::canopen_6093_2, offsetof(_Kx1_Par, ds_pos_factor_feed));
    const _Bus_Dict& can = KX2bus_dicts[2];
    const int r = KX2find_bus_ob_index(0x1600, 3, can.tpl, can.count);
    ASSERT_GE(r, 0);
    EXPECT_EQ(can.tpl[r].variable, KX2off::canopen_1600_3);
}
