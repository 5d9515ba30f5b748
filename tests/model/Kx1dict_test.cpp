/*
 * Checks the KX1 object tables (general, Modbus, CANopen) and what is derived from their rows. A
 * field is named by its address in a parameter image; the lookup turns address and fieldbus type
 * into a row, and write descriptors, labels, captions and access colors come from that row. The
 * fixture resets Qx.kx1 before each test, and bus() has to set the fieldbus type before the calls
 * that take it from the image. The language in SetDat is not part of that reset, so tests that
 * expect names set it themselves.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/Globvar.h"
#include "model/Kx1busx.h"
#include "model/Kx2busx.h"
#include "testutil.h"

extern const char* const model_data_dir;  // where the build put it

namespace {
struct Table {
    const char* name;
    const _Obj_Rec* rows;
    std::uint16_t count;
    std::uint16_t bus;  // a fieldbus type that reaches the table
};
const Table kTables[] = {
    {"general", KX1dict_general, KX1dict_general_count, 0},
    {"modbus", KX1dict_modbus, KX1dict_modbus_count, 1},
    {"canopen", KX1dict_canopen, KX1dict_canopen_count, 2},
};

// Gives the address of a byte offset in image 0, for rows that are known by offset and not by
// field name.
std::uint8_t* image0(unsigned off) { return kx1par_bytes(Qx.kx1.par[0]) + off; }

class Kx1Dict : public ::testing::Test {
protected:
    void SetUp() override
    {
        globvar_reset(Qx.kx1);
        KX1bus_clear_last_message();
    }
    // Sets the type in both images, so it holds whichever of them the code under test reads.
    static void bus(std::uint16_t t) { Qx.kx1.par[0].bus_type = Qx.kx1.par[1].bus_type = t; }
};
}  // namespace

TEST_F(Kx1Dict, TablesAreOrderedAndInsideTheirAreas)
{
    // The counts are fixed on purpose: adding or dropping a row in a table needs a change here
    // too.
    EXPECT_EQ(KX1dict_general_count, 30);
    EXPECT_EQ(KX1dict_modbus_count, 286);
    EXPECT_EQ(KX1dict_canopen_count, 326);
    for (const Table& t : kTables) {
        SCOPED_TRACE(t.name);
        std::set<std::uint32_t> seen;
        for (std::uint16_t i = 0; i < t.count; ++i) {
            const _Obj_Rec& r = t.rows[i];
            SCOPED_TRACE(testing::Message() << std::hex << r.index << "." << r.subindex);
            if (i > 0) {
                const _Obj_Rec& p = t.rows[i - 1];
                // Rows are sorted by index, and the subindexes of one index follow without a gap:
                // after 6093h,1 only 6093h,2 or a higher index may come. This also rules out
                // double keys.
                EXPECT_TRUE(p.index < r.index || (p.index == r.index && p.subindex + 1 == r.subindex));
            }
            EXPECT_EQ(r.data_type, 0);
            const unsigned size = obj_size(r.attribute);
            // The variable holds an area code in the mask bits and an offset into that area in the
            // rest.
            const std::uint32_t off = r.variable & ~OBJ_AREA_MASK;
            switch (r.variable & OBJ_AREA_MASK) {
            case OBJ_AREA_IMAGE:
                // An array takes size times elements. A size or count of 0 is taken as 1, so such
                // a row must still start inside the image.
                EXPECT_LE(off + std::max(size, 1u) * std::max<unsigned>(r.elements, 1u), sizeof(_Kx1_Par));
                // One row per address: a lookup by address must be unambiguous.
                EXPECT_TRUE(seen.insert(r.variable).second);
                break;
            case OBJ_AREA_RUNTIME: EXPECT_LE(off + std::max(size, 1u), sizeof(_Kx1_Rt)); break;
            // For a constant the offset is an index into KX1dict_const, and the value found there
            // must agree with the maximum in the row.
            case OBJ_AREA_CONST: EXPECT_EQ(KX1dict_const[off], r.maximum); break;
            case OBJ_AREA_NONE: break;
            default: ADD_FAILURE() << "bad area";
            }
        }
    }
}

TEST_F(Kx1Dict, ModbusPairsPointAtTheirHalves)
{
    for (std::uint16_t i = 0; i < KX1dict_modbus_count; ++i) {
        const _Obj_Rec& r = KX1dict_modbus[i];
        // Half 1 marks the first register of a 32-bit value. Its partner must be the very next
        // row, with the next register number, half 2 and an address two bytes on, as with 0402h
        // and 0403h.
        if (kx1_obj_half(r.flags) != 1)
            continue;
        SCOPED_TRACE(testing::Message() << std::hex << r.index);
        // Stops the test here, since the next line would otherwise read behind the table.
        ASSERT_LT(i + 1, KX1dict_modbus_count);
        const _Obj_Rec& lo = KX1dict_modbus[i + 1];
        EXPECT_EQ(lo.index, r.index + 1);
        EXPECT_EQ(kx1_obj_half(lo.flags), 2u);
        EXPECT_EQ(lo.variable, r.variable + 2);
    }
}

// Every field that a KX1 page edits or polls (the ties stated with the pages, kept in
// kx1_facts.csv) resolves by address to its own key with the width the page uses.
TEST_F(Kx1Dict, PageFieldsResolveToTheirRows)
{
    // The path depends on the build's data directory. Without the file the loop below would check
    // nothing, so the test ends at once.
    std::ifstream in(std::string(model_data_dir) + "/kx1_facts.csv");
    ASSERT_TRUE(in.good());
    std::string line;
    int n = 0;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::stringstream ss(line);
        std::string table, f;
        // After the table name come index, subindex, byte offset, width and sign flag. std::stoul
        // reads them as decimal, so 0402h has to stand in the file as 1026; a field that is not a
        // number throws and fails the test.
        unsigned v[5];
        std::getline(ss, table, ',');
        for (unsigned& x : v) {
            std::getline(ss, f, ',');
            x = unsigned(std::stoul(f));
        }
        const unsigned key = v[0], sub = v[1], off = v[2], size = v[3], sign = v[4];
        SCOPED_TRACE(line);
        const std::uint16_t bt = table == "general" ? 0 : table == "modbus" ? 1 : 2;
        // General fields must resolve under each of these fieldbus types, the others only under
        // the type of their own table.
        const std::vector<std::uint16_t> types =
            table == "general" ? std::vector<std::uint16_t>{0, 1, 2} : std::vector<std::uint16_t>{bt};
        for (std::uint16_t b : types) {
            bus(b);
            int row = -1;
            std::uint8_t cls = 9;
            const _Obj_Rec* t = KX1bus_lookup(b, image0(off), &row, nullptr, &cls);
            // An assert, because the row is used as an array index right after.
            ASSERT_TRUE(t && row >= 0);
            EXPECT_EQ(t[row].index, key);
            EXPECT_EQ(t[row].subindex, sub);
            std::uint8_t desc[8];
            ASSERT_EQ(KX1get_bus_wr_desc(image0(off), desc), 1);
            // Bits 3 to 5 of the flag byte hold the width in bytes: 0x61 gives 4.
            const unsigned wsize = (desc[3] >> 3) & 7;
            if (size == 0 || (table == "general" && t[row].elements > 1))
                continue;  // texts and arrays
            EXPECT_EQ(wsize, size);
            if (size > 1 && table == "modbus") {
                // A Modbus register holds 16 bits, so a four-byte field must lead to the first
                // half of a pair and a two-byte field to a row that is no half.
                EXPECT_EQ(kx1_obj_half(t[row].flags), size == 4 ? 1u : 0u);
            }
            if (table != "general") {
                EXPECT_EQ(kx1_obj_signed(t[row].flags), sign != 0);
            }
        }
        ++n;
    }
    // Keeps an empty or shortened file from passing with hardly a field checked.
    EXPECT_GT(n, 300);
}

TEST_F(Kx1Dict, GeneralFieldsAreFoundUnderEveryBusType)
{
    // Type 7 has no table of its own, which shows that general rows do not depend on one.
    for (std::uint16_t b : {0, 1, 2, 7}) {
        bus(b);
        std::uint8_t desc[8];
        Qx.kx1.par[0].can_node_id = 5;
        ASSERT_EQ(KX1get_bus_wr_desc(&Qx.kx1.par[0].can_node_id, desc), 1) << b;
        EXPECT_EQ(desc[0], 0x44);
        // Width 2 in bits 3 to 5 with the low bits 0, the class of general rows.
        EXPECT_EQ(desc[3], 2 << 3);
        EXPECT_EQ(desc[4], 5);
    }
    // A field of image 1 is looked up at the same offset of image 0.
    int row = -1;
    const _Obj_Rec* t = KX1bus_lookup(2, &Qx.kx1.par[1].can_node_id, &row, nullptr, nullptr);
    ASSERT_TRUE(t && row >= 0);
    EXPECT_EQ(t[row].index, 0x44);
    // A fieldbus field under a type without a table: no row.
    EXPECT_EQ(KX1bus_lookup(7, &Qx.kx1.par[0].mdb_decel_halt, &row, nullptr, nullptr), nullptr);
}

TEST_F(Kx1Dict, ModbusPairWritesFirstRegisterWithFourBytes)
{
    bus(1);
    Qx.kx1.par[0].mdb_decel_operat = 0x01020304;
    std::uint8_t desc[8];
    ASSERT_EQ(KX1get_bus_wr_desc(&Qx.kx1.par[0].mdb_decel_operat, desc), 1);
    // The first two bytes are the index, low byte first; for a pair this is the register of the
    // first half.
    EXPECT_EQ(desc[0] | desc[1] << 8, 0x0402);
    // Gives 0x61: class 1 for Modbus, width 4, and 0x40 for a register pair. The CANopen field
    // below is also four bytes wide but has no 0x40, as it is not split.
    EXPECT_EQ(desc[3], 1 | 4 << 3 | 0x40);
    EXPECT_EQ(std::memcmp(desc + 4, "\x04\x03\x02\x01", 4), 0);
    // The same field under CANopen has no row; under CANopen the DS402 field does.
    bus(2);
    ExpectMessages missing({"1 INDEX NOT EXIST!"}, UI_ID_OK, ExpectMessages::Required);
    EXPECT_EQ(KX1get_bus_wr_desc(&Qx.kx1.par[0].mdb_decel_operat, desc), 0);
    EXPECT_EQ(KX1bus_last_message(), "1 INDEX NOT EXIST!");
    ASSERT_EQ(KX1get_bus_wr_desc(&Qx.kx1.par[0].ds_pos_factor_feed, desc), 1);
    EXPECT_EQ(desc[0] | desc[1] << 8, 0x6093);
    EXPECT_EQ(desc[2], 2);
    EXPECT_EQ(desc[3], 2 | 4 << 3);
}

TEST_F(Kx1Dict, ObjectListGoesOnPastAMissingField)
{
    bus(2);
    ExpectMessages missing({"2 INDEX NOT EXIST!"}, UI_ID_OK, ExpectMessages::Required);
    _Kx1_Obj_Item items[3];
    items[0].var = &Qx.kx1.par[0].ds_profile_velocity;
    // No row starts at this offset; it stands in the middle so that the entry after it shows
    // whether the list goes on.
    items[1].var = image0(22);
    items[2].var = &Qx.kx1.par[0].can_guard_time;
    KX1get_bus_ob_list(items, 3);
    EXPECT_EQ(missing.seen().size(), 1u);
    EXPECT_EQ(items[0].index, 0x6081);
    EXPECT_EQ(obj_size(items[0].attr), 4u);
    // Index 0 marks an entry for which no row was found.
    EXPECT_EQ(items[1].index, 0);
    EXPECT_EQ(items[2].index, 0x100C);
}

TEST_F(Kx1Dict, LabelsByFieldbusType)
{
    char buf[64];
    struct Case {
        std::uint16_t bus;
        void* var;
        const char* want;
    };
    const Case cases[] = {
        {1, &Qx.kx1.par[0].mdb_decel_operat, "[0402h,0403h] "},
        {1, &Qx.kx1.par[0].mdb_time_error, "[0410h] "},
        {2, &Qx.kx1.par[0].ds_pos_factor_feed, "[6093h,2] "},
        {0, &Qx.kx1.par[0].can_node_id, ""},
    };
    for (const Case& c : cases) {
        bus(c.bus);
        KX1get_bus_ob_index_str(c.var, buf, sizeof buf, 0);
        EXPECT_STREQ(buf, c.want);
    }
    bus(2);
    // The label in front of a given text leaves out the subindex: "[6093h]" here, "[6093h,2]" from
    // the call above.
    KX1get_bus_ob_str_buf(&Qx.kx1.par[0].ds_pos_factor_feed, buf, sizeof buf, 0, "x");
    EXPECT_STREQ(buf, "[6093h] x");
    SetDat.language = 1;
    KX1get_bus_ob_str(&Qx.kx1.par[0].can_guard_time, buf, sizeof buf, 0);
    EXPECT_STREQ(buf, "[100Ch,0] Guard_time");
}

// Captions carry the unit of the row; the linear unit with a linear motor (type 1).
TEST_F(Kx1Dict, CaptionUnitsFollowTheMotorType)
{
    SetDat.language = 1;
    _Kx1_Par& p = Qx.kx1.par[0];
    struct Case {
        std::uint16_t bus;
        void* var;
        std::uint16_t motor;
        const char* want;
    };
    // Only speed and deceleration units change with the motor type; A, % and ms stay the same for
    // type 1. In the loop_250 row for CANopen, element 5 has subindex 6, one more than the array
    // index. The octal bytes \302\262 are the UTF-8 form of the raised 2.
    const Case cases[] = {
        {1, &p.speed_limit, 0, "[0206h] Speed Limit [rpm]"},
        {1, &p.speed_limit, 1, "[0206h] Speed Limit [mm/s]"},
        {2, &p.speed_limit, 1, "[2005h,0] Speed Limit [mm/s]"},
        {2, &p.current_limit, 0, "[2006h,0] Current Limit [%]"},
        {1, &p.current_limit, 1, "[0207h] Current Limit [%]"},
        {1, &p.loop_250[2], 0, "[0425h] Filter time input 2 [ms]"},
        {2, &p.loop_250[5], 1, "[2055h,6] Filter time input 5 [ms]"},
        {2, &p.nominal_speed, 0, "[2000h,0] Nominal Speed [rpm]"},
        {1, &p.nominal_speed, 1, "[0152h] Nominal Speed [mm/s]"},
        {1, &p.nominal_current, 1, "[0153h] Nominal current [A]"},
        {2, &p.brake_deceleration, 1, "[2015h,0] Deceleration [mm/s\302\262]"},
        {2, &p.ds_slow_down_time, 0, "[6050h,0] Slow down time [ms]"},
    };
    char buf[80];
    for (const Case& c : cases) {
        bus(c.bus);
        p.type_motor = c.motor;
        KX1get_bus_ob_str(c.var, buf, sizeof buf, 0);
        EXPECT_STREQ(buf, c.want);
    }
}

TEST_F(Kx1Dict, ModesEmcyAndControlType)
{
    // The position in this list is the index under test. Mode 5 is missing from it, so index 4 is
    // mode 6 and index 6 is mode -1.
    const int modes[] = {1, 2, 3, 4, 6, 7, -1};
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(KX1can_mode_to_index(modes[i]), i);
        EXPECT_EQ(KX1can_index_to_mode(i), modes[i]);
    }
    // Unknown input falls back to the first entry in both directions: mode 5 gives index 0, and
    // index 9 gives mode 1.
    EXPECT_EQ(KX1can_mode_to_index(5), 0);
    EXPECT_EQ(KX1can_index_to_mode(9), 1);
    EXPECT_EQ(KX1can_emcy_to_alarm(0x1234), -1);
    // Each code maps back to its alarm, or to an earlier alarm that shares it.
    for (int n = 0; n < 26; ++n) {
        // The code of alarm n stands at n + 1. A zero there means the alarm has no code, so there
        // is nothing to map back.
        if (KX1can_emcy_codes[n + 1] != 0) {
            EXPECT_LE(KX1can_emcy_to_alarm(KX1can_emcy_codes[n + 1]), n);
            EXPECT_GE(KX1can_emcy_to_alarm(KX1can_emcy_codes[n + 1]), 0);
        }
    }
    // 3 is the highest value that passes; 4 becomes 0 and is not cut to 3.
    EXPECT_EQ(KX1mdb_limit_ctrl_type(3), 3);
    EXPECT_EQ(KX1mdb_limit_ctrl_type(4), 0);
}

TEST_F(Kx1Dict, AccessStateByLockKindAndFieldbusActivity)
{
    bus(1);
    struct Case {
        void* var;
        std::uint8_t edit;
        std::uint8_t remote;
        std::uint32_t cap;
        bool en;
    };
    // Remote flag 0x10 turns a Modbus row navy and locks it, unless edit also has bit 0x08, as in
    // 0x09. General rows do not turn navy; whether they stay editable depends on the lock kind in
    // the row.
    const Case cases[] = {
        {&Qx.kx1.par[0].mdb_decel_halt, 0x00, 0, KX2_CL_INACTIVECAPTION, false},  // nothing editable
        {&Qx.kx1.par[0].mdb_decel_halt, 0x01, 0, KX2_CL_BLACK, true},
        {&Qx.kx1.par[0].mdb_decel_halt, 0x01, 0x10, KX2_CL_NAVY, false},  // the fieldbus drives it
        {&Qx.kx1.par[0].mdb_decel_halt, 0x09, 0x10, KX2_CL_BLACK, true},
        {&Qx.kx1.par[0].ctrl_mode, 0x03, 0x10, KX2_CL_BLACK, false},   // general row, lock kind 2
        {&Qx.kx1.par[0].can_node_id, 0x03, 0x10, KX2_CL_BLACK, true},  // general row, no lock
    };
    for (const Case& c : cases) {
        Qx.kx1.link.remote_flags = c.remote;
        std::uint32_t cap = 1, val = 1;
        // Starts as the opposite of the expected state, so a call that leaves it untouched fails.
        bool en = !c.en;
        ASSERT_TRUE(KX1get_bus_ob_color(c.var, c.edit, &cap, &val, &en));
        EXPECT_EQ(cap, c.cap);
        EXPECT_EQ(en, c.en);
    }
    Qx.kx1.link.remote_flags = 0;
}
