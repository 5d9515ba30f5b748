/*
 * Checks how the address of a parameter is turned into its dictionary row, and what is built on
 * that row: labels, write descriptors, object lists, colours and edit permission. The lookup takes
 * a pointer into the global images or the runtime block together with a bus type, which selects
 * the table. Some functions get the bus type as an argument, others use the current type that
 * BusGuard sets for the length of a block. The images, the language and the last message are
 * global too, so a test sets what it depends on first. The last two tests run lists of page fields
 * through the same lookup.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "core/Bytes.h"
#include "core/Globvar.h"
#include "core/Setdat.h"
#include "model/Kx2busx.h"
#include "model/Kx2tables.h"
#include "testutil.h"

extern const char* const model_test_data_dir;  // where the build put it

namespace {
// The lookup works from the address itself, so the pointer must lead into the global images; a
// pointer into a local copy would not be found as a field.
std::uint8_t* img(int image, unsigned off) { return &Qx.kx2.par[image].raw[off]; }

// Selects a bus type for a scope and goes back to type 0 at its end, also when an ASSERT leaves
// the test early.
struct BusGuard {
    explicit BusGuard(std::uint16_t bus)
    {
        KX2bus_set_current_type(bus);
        // Clears the message so that a later check sees only what happened under this guard.
        KX2bus_clear_last_message();
    }
    ~BusGuard() { KX2bus_set_current_type(0); }
};

// Calls one of the text functions that share this signature and returns its result as a string. n
// is the size the function is told, and it must not exceed the 100 bytes of the buffer.
std::string str(void (*fn)(const void*, char*, std::size_t, std::uint16_t), const void* var, std::size_t n = 50)
{
    char buf[100];
    fn(var, buf, n, 0);
    return buf;
}

// Returns the row for a variable, or null when there is no table for the bus type or no row for
// the address. The bus type is passed on directly, so no guard is needed.
const _Obj_Rec* row_of(std::uint16_t bus, const void* var)
{
    int r = -1;
    const _Obj_Rec* t = KX2bus_lookup(bus, var, &r, nullptr, nullptr);
    return t && r >= 0 ? &t[r] : nullptr;
}
}  // namespace

TEST(Kx2Lookup, LabelsPerBusType)
{
    // The expected texts are the English names, so the language is set before anything is
    // compared.
    SetDat.language = 1;
    struct L {
        std::uint16_t bus;
        unsigned off;
        const char* label;
    };
    // The label forms differ by table: Modbus shows the register in hexadecimal, CANopen adds the
    // subindex, and types 4 and 5 use decimal numbers with no blank at the end.
    const L cases[] = {
        {1, 196, "[0167h,0168h] "},  // low word of the Application Offset shows both registers
        {1, 212, "[015Ah] "},       {2, 7128, "[6060h,0] "}, {3, 7128, "[6060h,0] "},
        {4, 7328, "[930,0]"},       {5, 7328, "[930,0]"},    {0, 212, ""},  // no fieldbus: Modbus rows, no label
        {2, 28, "[0020h,0] "},  // general rows are found under every bus type
    };
    for (const L& c : cases) {
        BusGuard g(c.bus);
        EXPECT_EQ(str(KX2get_bus_ob_index_str, img(0, c.off)), c.label) << c.bus << " " << c.off;
        // A field without a label, such as 212 under type 0, is still found, so no message may
        // appear.
        EXPECT_EQ(KX2bus_last_message(), "");
    }
    BusGuard g(2);
    EXPECT_EQ(str(KX2get_bus_ob_str, img(0, 28)), "[0020h,0] High Current [A]");
    EXPECT_EQ(str(KX2get_bus_ob_name_unit, img(0, 28)), "High Current [A]");
    // With n = 10 there is room for 9 characters and the closing zero, which is exactly the label
    // without its blank.
    EXPECT_EQ(str(KX2get_bus_ob_str, img(0, 28), 10), "[0020h,0]");  // cut to n - 1
}

TEST(Kx2Lookup, LinearMotorUnits)
{
    SetDat.language = 1;
    BusGuard g(1);
    // The 16-bit value at offset 218 of image 0 decides between the two units of a row.
    wr_le16(img(0, 218), 0);
    EXPECT_EQ(str(KX2get_bus_ob_str, img(0, 1356)), "[0210h] Speed Threshold [rpm]");
    wr_le16(img(0, 218), 1);  // linear motor: the linear unit, or none where the row has none
    EXPECT_EQ(str(KX2get_bus_ob_str, img(0, 1356)), "[0210h] Speed Threshold [mm/s]");
    EXPECT_EQ(str(KX2get_bus_ob_name_unit, img(0, 1358)), "Time");
    // Going back to 0 brings the normal unit back and also leaves the image as the other tests
    // expect it.
    wr_le16(img(0, 218), 0);
    EXPECT_EQ(str(KX2get_bus_ob_name_unit, img(0, 1358)), "Time [ms]");
}

TEST(Kx2Lookup, ImageCopiesAndRanges)
{
    BusGuard g(1);
    const _Obj_Rec* a = row_of(1, img(0, 204));
    ASSERT_NE(a, nullptr);
    // Comparing pointers shows that both images share one row, not two rows with equal content.
    EXPECT_EQ(row_of(1, img(1, 204)), a);  // image 1 resolves to the image-0 row
    EXPECT_EQ(row_of(1, img(2, 204)), nullptr);
    char buf[50];
    ExpectMessages missing({"1 INDEX NOT EXIST!"}, UI_ID_OK, ExpectMessages::Required);
    KX2get_bus_ob_str(img(2, 204), buf, sizeof buf, 0);
    // The buffer was never filled, so the function itself has to write the empty string when the
    // lookup fails.
    EXPECT_STREQ(buf, "");
    EXPECT_EQ(KX2bus_last_message(), "1 INDEX NOT EXIST!");
    // Header, drive, communication and control fields go to the general table whatever the bus.
    for (std::uint16_t bus = 0; bus <= 5; ++bus)
        for (unsigned off : {1u, 28u, 56u, 100u, 112u, 140u, 7740u, 7868u}) {
            // 9 is not the number of a table, so the check on cls passes only if the lookup has
            // written it.
            std::uint8_t cls = 9;
            int r = -1;
            ASSERT_NE(KX2bus_lookup(bus, img(0, off), &r, nullptr, &cls), nullptr);
            EXPECT_EQ(cls, 0) << bus << " " << off;
            EXPECT_GE(r, 0) << bus << " " << off;
        }
    // A motor field under bus type 0 is a Modbus register.
    std::uint8_t cls = 9;
    // A general field gives class 0 under type 0, whereas this one, from the motor block, gives
    // class 1.
    int r = -1;
    const _Obj_Rec* t = KX2bus_lookup(0, img(0, 212), &r, nullptr, &cls);
    ASSERT_TRUE(t && r >= 0);
    EXPECT_EQ(cls, 1);
    EXPECT_EQ(t[r].index, 0x015A);
    // Runtime values of the register mirror and an unknown bus type.
    EXPECT_NE(row_of(3, &KX2rt.esc_al_status), nullptr);
    EXPECT_EQ(KX2bus_lookup(6, img(0, 212), &r, nullptr, &cls), nullptr);
    // r still held the valid row of the lookup before, so -1 shows that a failed lookup resets it.
    EXPECT_EQ(r, -1);
}

TEST(Kx2Lookup, IndexSearch)
{
    const _Bus_Dict& c = KX2bus_dicts[2];
    // The subindexes of an object follow each other without gaps, so subindex 3 is three rows
    // after the first. Object 1600h ends at subindex 8, and 9 must not run on into the next
    // object.
    int base = KX2find_bus_ob_index(0x1600, 0, c.tpl, c.count);
    ASSERT_GE(base, 0);
    EXPECT_EQ(KX2find_bus_ob_index(0x1600, 3, c.tpl, c.count), base + 3);
    EXPECT_EQ(KX2find_bus_ob_index(0x1600, 8, c.tpl, c.count), base + 8);
    EXPECT_EQ(KX2find_bus_ob_index(0x1600, 9, c.tpl, c.count), -1);
    // This and the next line look for the first and the last row of the table, the two ends where
    // a search most easily goes wrong.
    EXPECT_EQ(KX2find_bus_ob_index(0x1000, 0, c.tpl, c.count), 0);
    EXPECT_EQ(KX2find_bus_ob_index(0x60FF, 0, c.tpl, c.count), c.count - 1);
    EXPECT_EQ(KX2find_bus_ob_index(0x1002, 0, c.tpl, c.count), -1);
    // A single object never answers for a subindex it does not have.
    EXPECT_EQ(KX2find_bus_ob_index(0x2000, 1, c.tpl, c.count), -1);
    const _Bus_Dict& p = KX2bus_dicts[3];
    // Here the index 105 is decimal and the subindex is the positioning entry: entry 63 starts at
    // 1800 + 20 * 63 = 3060.
    int r = KX2find_bus_ob_index(105, 63, p.tpl, p.count);
    ASSERT_GE(r, 0);
    EXPECT_EQ(p.tpl[r].variable, 1800u + 20 * 63);
}

TEST(Kx2Lookup, WriteDescriptors)
{
    std::memset(Qx.kx2.par[0].raw, 0, sizeof(_Kx2_Par));
    // A value with four different bytes, so a swapped or missing byte in the descriptor is
    // noticed.
    wr_le32(img(0, 196), 0x12345678);
    {
        // Modbus low word: high register, 4 bytes, bit 6.
        BusGuard g(1);
        _Wr_Desc d{};
        d.flags = 0x80;  // the caller's store bit survives
        ASSERT_TRUE(KX2get_bus_wr_desc(img(0, 196), &d));
        EXPECT_EQ(d.index, 0x0167);
        EXPECT_EQ(d.subindex, 0);
        // The class is in the low bits, the size starts at bit 3, and bit 6 marks the register
        // pair: 80h + 40h + 20h + 1 = E1h.
        EXPECT_EQ(d.flags, 0x80 | 0x40 | (4 << 3) | 1);
        EXPECT_EQ(rd_le32(d.value), 0x12345678u);
        // Image 1 writes carry the value of image 0.
        wr_le32(img(1, 196), 0x0BADF00D);
        // Image 1 now holds another value, so getting the old one shows that the address finds the
        // row while the data comes from image 0.
        ASSERT_TRUE(KX2get_bus_wr_desc(img(1, 196), &d));
        EXPECT_EQ(rd_le32(d.value), 0x12345678u);
    }
    {
        BusGuard g(2);
        Qx.kx2.par[0].raw[7128] = 0xFE;
        _Wr_Desc d{};
        ASSERT_TRUE(KX2get_bus_wr_desc(img(0, 7128), &d));
        EXPECT_EQ(d.index, 0x6060);
        EXPECT_EQ(d.flags, (1 << 3) | 2);
        // The field is signed, but FEh is not extended to 32 bits; the bytes after it are zero.
        EXPECT_EQ(0, std::memcmp(d.value, "\xFE\0\0\0", 4));
        // A general field under CANopen goes out with class 0.
        wr_le16(img(0, 100), 7);
        ASSERT_TRUE(KX2get_bus_wr_desc(img(0, 100), &d));
        EXPECT_EQ(d.index, 0x0044);
        // The descriptor still held 0Ah from the call before. The result of 10h shows that the old
        // class and size are replaced and not mixed with the new ones.
        EXPECT_EQ(d.flags, (2 << 3) | 0);
        EXPECT_EQ(rd_le16(d.value), 7);
        ExpectMessages missing({"3 INDEX NOT EXIST!"}, UI_ID_OK, ExpectMessages::Required);
        EXPECT_FALSE(KX2get_bus_wr_desc(img(2, 100), &d));
        // The number at the start of the text differs with the function that failed: 1 for the
        // label text, 3 for the write descriptor and 4 for the object list.
        EXPECT_EQ(KX2bus_last_message(), "3 INDEX NOT EXIST!");
    }
}

TEST(Kx2Lookup, ObjectListsStopAtTheFirstUnknownField)
{
    BusGuard g(2);
    _Obj_Item items[3];
    items[0].variable = img(0, 7128);
    // Image 2 has no rows, so the list ends here even though the third item could be resolved.
    items[1].variable = img(2, 7128);
    items[2].variable = img(0, 212);
    ExpectMessages missing({"4 INDEX NOT EXIST!"}, UI_ID_OK, ExpectMessages::Required);
    KX2get_bus_ob_list(items, 3);
    EXPECT_EQ(items[0].index, 0x6060);
    EXPECT_EQ(items[0].cls, 2);
    // Nothing in this test sets the index of this item or the next, so both checks need _Obj_Item
    // to start with 0.
    EXPECT_EQ(items[1].index, 0);
    EXPECT_EQ(items[2].index, 0);  // left untouched
    EXPECT_EQ(KX2bus_last_message(), "4 INDEX NOT EXIST!");
    _Obj_Req q;
    // A single request also takes a runtime value; the device type is object 1000h of the CANopen
    // table.
    q.variable = &KX2rt.can_device_type;
    ASSERT_TRUE(KX2get_bus_ob(&q));
    EXPECT_EQ(q.index, 0x1000);
}

TEST(Kx2Lookup, AccessState)
{
    struct C {
        std::uint16_t bus;
        unsigned off;
        // A set of state bits: bit 0 is set when a drive is there, bit 1 while it is powered, and
        // bit 3 for remote control by the PC.
        std::uint8_t edit;
        std::uint32_t caption, value;
        bool enabled;
    };
    // The two colours are independent. A field that the fieldbus owns gets a navy caption and a
    // grey value, while one locked by power keeps its black caption and only the value turns grey.
    const C cases[] = {
        {0, 212, 0x00, KX2_CL_INACTIVECAPTION, KX2_CL_INACTIVECAPTION, false},  // no drive
        {0, 212, 0x01, KX2_CL_BLACK, KX2_CL_WINDOWTEXT, true},
        {2, 7128, 0x01, KX2_CL_NAVY, KX2_CL_INACTIVECAPTION, false},  // the fieldbus owns it
        {2, 7128, 0x09, KX2_CL_BLACK, KX2_CL_WINDOWTEXT, true},       // PC remote control
        {2, 28, 0x01, KX2_CL_BLACK, KX2_CL_WINDOWTEXT, true},         // general rows stay editable
        {2, 90, 0x03, KX2_CL_BLACK, KX2_CL_INACTIVECAPTION, false},   // lock kind 2 while powered
        {2, 90, 0x01, KX2_CL_BLACK, KX2_CL_WINDOWTEXT, true},
    };
    for (const C& c : cases) {
        BusGuard g(c.bus);
        // The colours start at 1 and the flag at the opposite of the expected value, so an output
        // that is not written fails.
        std::uint32_t cap = 1, val = 1;
        bool en = !c.enabled;
        ASSERT_TRUE(KX2get_bus_ob_color(img(0, c.off), c.edit, &cap, &val, &en));
        EXPECT_EQ(cap, c.caption) << c.off;
        EXPECT_EQ(val, c.value) << c.off;
        EXPECT_EQ(en, c.enabled) << c.off;
    }
}

TEST(Kx2Lookup, BusTypes)
{
    EXPECT_EQ(KX2get_bus_dict(0), 1);
    EXPECT_EQ(KX2get_bus_dict(3), 2);
    EXPECT_EQ(KX2get_bus_dict(5), 4);
    // An unknown bus type falls back to class 0, the general table.
    EXPECT_EQ(KX2get_bus_dict(9), 0);
    struct C {
        std::uint16_t flags;
        std::uint8_t board;
        std::uint32_t product;
        std::uint16_t bus;
    };
    // Bit 3 of the flags has to be set for any type other than 0. With board 1, bit 4 then decides
    // between types 1 and 2; board 2 gives type 5 only with the product number shown, and the
    // unknown board 7 gives 0.
    const C cases[] = {
        {0x00, 1, 0, 0},      {0x08, 1, 0, 1}, {0x18, 1, 0, 2}, {0x08, 2, 0, 0},
        {0x08, 2, 787600, 5}, {0x08, 3, 0, 3}, {0x08, 4, 0, 4}, {0x08, 7, 0, 0},
    };
    for (const C& c : cases) {
        wr_le16(img(0, 88), c.flags);
        Qx.kx2.link.option_board = c.board;
        KX2bus_product_id = c.product;
        EXPECT_EQ(KX2get_bus_type(0), c.bus) << c.flags << " " << int(c.board);
    }
    wr_le16(img(0, 88), 0);
    Qx.kx2.link.option_board = 0;
    KX2bus_product_id = 0;
    // Image 1 takes its bus type from its own field at offset 90, not from the option board of the
    // connected drive, which has just been set to 0.
    wr_le16(img(1, 90), 4);
    EXPECT_EQ(KX2get_bus_type(1), 4);
    wr_le16(img(1, 90), 0);
}

TEST(Kx2Tables, ModesEmcyAndTelegram)
{
    // Mode 5 is not in the list and gets position 0, the same as mode 1. In the other direction,
    // position 12 is beyond the end and gives mode 1.
    EXPECT_EQ(KX2can_mode_to_index(5), 0);
    EXPECT_EQ(KX2can_mode_to_index(1), 0);
    EXPECT_EQ(KX2can_mode_to_index(-1), 9);
    EXPECT_EQ(KX2can_mode_to_index(10), 8);
    EXPECT_EQ(KX2can_index_to_mode(12), 1);
    EXPECT_EQ(KX2can_index_to_mode(4), 6);
    EXPECT_EQ(KX2can_emcy_to_alarm(0xFF14), 31);
    // Alarm 0 is the answer for a known code, so a caller must test for -1, and not for 0, to
    // recognise an unknown one.
    EXPECT_EQ(KX2can_emcy_to_alarm(0x7600), 0);
    EXPECT_EQ(KX2can_emcy_to_alarm(0x1234), -1);
    EXPECT_EQ(KX2prfdrv_telegrams.setpoint_bytes, 16);
    EXPECT_EQ(KX2prfdrv_telegrams.actual[6], 12);
}

// Page coverage: every image field that a page edits or polls resolves, under
// every fieldbus type its page appears under, to a valid row of its width and sign.
// Later pages extend this table.
TEST(Kx2Lookup, PageFieldsResolveUnderTheirBusTypes)
{
    // Bit n stands for bus type n, so a field's mask can be tested with 1 << bus. Type 0 is
    // grouped with Modbus because it uses the same rows.
    enum : unsigned {
        B0 = 1,
        B1 = 2,
        B2 = 4,
        B3 = 8,
        B4 = 16,
        B5 = 32,
        ALL = 63,
        MDB = B0 | B1,
        CAN = B2 | B3,
        PRF = B4 | B5
    };
    struct F {
        unsigned off, size;
        bool sign;
        unsigned buses;
    };
    const F fields[] = {
        // header, drive, communication and control sections (general table)
        {1, 1, false, ALL},
        {2, 2, false, ALL},
        {28, 2, false, ALL},
        {36, 2, false, ALL},
        {38, 2, false, ALL},
        {40, 2, false, ALL},
        {42, 2, false, ALL},
        {44, 2, false, ALL},
        {46, 2, false, ALL},
        {48, 2, false, ALL},
        {54, 2, false, ALL},
        {56, 2, false, ALL},
        {60, 2, false, ALL},
        {88, 2, false, ALL},
        {90, 2, false, ALL},
        {100, 2, false, ALL},
        {112, 4, false, ALL},
        {140, 2, false, ALL},
        {142, 2, false, ALL},
        {156, 2, false, ALL},
        {164, 4, false, ALL},
        {168, 2, false, ALL},
        {172, 2, false, ALL},
        {176, 2, false, ALL},
        {7868, 2, false, ALL},
        {7870, 2, false, ALL},
        // motor block and axis section, edited by the general pages under every bus type
        {196, 4, true, ALL},
        {200, 4, false, ALL},
        {204, 4, false, ALL},
        {208, 2, false, ALL},
        {210, 2, false, ALL},
        {212, 2, false, ALL},
        {214, 2, false, ALL},
        {216, 2, false, ALL},
        {218, 2, false, ALL},
        {222, 2, false, ALL},
        {242, 2, false, ALL},
        {528, 2, false, ALL},
        {1304, 4, false, ALL},
        {1308, 4, false, ALL},
        {1312, 4, false, ALL},
        {1316, 4, false, ALL},
        {1320, 4, false, ALL},
        {1324, 4, false, ALL},
        {1344, 4, false, ALL},
        {1352, 2, false, ALL},
        {1360, 2, false, ALL},
        {1362, 2, false, ALL},
        {1392, 2, false, ALL},
        {1504, 2, false, ALL},
        // Modbus pages
        {1466, 2, false, MDB},
        {1592, 2, false, MDB},
        {1640, 2, true, MDB},
        {1728, 4, true, MDB},
        {1784, 2, true, MDB},
        {1786, 2, false, MDB},
        {1788, 2, false, MDB},
        {1792, 2, false, MDB},
        {1796, 2, false, MDB},
        {6404, 2, false, MDB},
        {6412, 2, true, MDB},
        {3260, 2, false, MDB},
        // CANopen and EtherCAT pages
        {7128, 1, true, CAN},
        {7154, 2, false, CAN},
        {7204, 1, false, CAN},
        {7208, 1, false, CAN},
        {6512, 2, false, CAN},
        {6514, 1, false, CAN},
        {6592, 1, false, CAN},
        {6908, 1, false, CAN},
        // Profidrive pages
        {7328, 2, true, PRF},
        {7872, 2, false, PRF},
        {7878, 1, false, PRF},
        {7879, 1, false, PRF},
        {7381, 1, false, B4},
        {7383, 1, false, B4},
    };
    for (const F& f : fields) {
        for (std::uint16_t bus = 0; bus <= 5; ++bus) {
            if (!(f.buses & (1u << bus)))
                continue;
            SCOPED_TRACE(testing::Message() << "offset " << f.off << " bus " << bus);
            for (int image : {0, 1}) {
                const _Obj_Rec* r = row_of(bus, img(image, f.off));
                // Ends the test on a missing row, because the checks that follow read through the
                // pointer.
                ASSERT_NE(r, nullptr);
                EXPECT_TRUE(r->flags & OBJ_FLG_VALID);
                EXPECT_EQ(obj_size(r->attribute), f.size);
                EXPECT_EQ((r->flags & OBJ_FLG_SIGNED) != 0, f.sign);
            }
            // A 32-bit field under Modbus also needs its high-word register.
            if (f.size == 4 && bus <= 1 && f.off >= 196 && f.off < 7740) {
                // For a field at 204 this is the row at 206. Offsets below 196 and from 7740 on
                // belong to the general table, where a 4-byte field such as 112 has no second
                // register.
                const _Obj_Rec* hi = row_of(bus, img(0, f.off + 2));
                ASSERT_NE(hi, nullptr);
                EXPECT_EQ(obj_half(hi->flags), 1u);
            }
        }
    }
}

// The general pages appear under every fieldbus type; their fields are listed in
// a data file that the page work extends.
TEST(Kx2Lookup, GeneralPageFieldsResolveUnderEveryBusType)
{
    std::FILE* f = std::fopen((std::string(model_test_data_dir) + "/kx2_page_fields.csv").c_str(), "r");
    ASSERT_NE(f, nullptr);
    char line[256];
    int n = 0;
    while (std::fgets(line, sizeof line, f)) {
        unsigned off = 0, size = 0, sign = 0;
        // Cleared for each line because a short line fills only the three numbers; page and buses
        // are then empty.
        char page[64] = {}, buses[16] = {};
        // The page name and the bus digits may be missing, but a line without three numbers is
        // skipped. The digits name the bus types: 24 checks types 2 and 4 only, and none at all
        // means all six.
        if (line[0] == '#' || std::sscanf(line, "%u,%u,%u,%63[^,\n],%15[0-9]", &off, &size, &sign, page, buses) < 3)
            continue;
        ++n;
        for (std::uint16_t bus = 0; bus <= 5; ++bus) {
            if (buses[0] && !std::strchr(buses, '0' + bus))
                continue;
            SCOPED_TRACE(testing::Message() << page << " offset " << off << " bus " << bus);
            const _Obj_Rec* r = row_of(bus, img(0, off));
            // Goes on to the next bus type instead of ending the test, so one run reports all
            // missing fields and still reaches the fclose.
            EXPECT_NE(r, nullptr);
            if (!r)
                continue;
            EXPECT_EQ(row_of(bus, img(1, off)), r);
            EXPECT_EQ(obj_size(r->attribute), size);
            EXPECT_EQ((r->flags & OBJ_FLG_SIGNED) != 0, sign != 0);
        }
    }
    std::fclose(f);
    // A file whose lines no longer match the format would be skipped line by line, and this count
    // makes that a failure.
    EXPECT_GT(n, 50);
}
