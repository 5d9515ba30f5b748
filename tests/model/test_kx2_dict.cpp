/*
 * Checks the object dictionaries of the five table classes row by row: order, sizes, ranges,
 * addresses and agreement with a separate list of facts. Each dictionary holds its rows twice, as
 * a template ordered by index and subindex and as a working copy ordered by variable address. The
 * structure and address tests fill the working copies through the two init functions before
 * reading them; the other dictionary tests read only the templates. The last test runs the two
 * sort functions on a small array of its own.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "core/Globvar.h"
#include "model/Kx2busx.h"

extern const char* const model_data_dir;  // where the build put it

namespace {
// cls is the position in KX2bus_dicts, and rows is the exact row count, which has to follow when a
// table gains or loses rows.
struct TableCase {
    const char* name;
    std::uint8_t cls;
    std::uint16_t rows;
};
const TableCase kTables[] = {
    {"general", 0, 108}, {"modbus", 1, 2124}, {"canopen", 2, 491}, {"profinet", 3, 809}, {"profibus", 4, 275},
};
}  // namespace

TEST(Kx2Dict, TableStructure)
{
    KX2bus_init_ranges();
    KX2bus_init_dicts();
    for (const TableCase& tc : kTables) {
        SCOPED_TRACE(tc.name);
        const _Bus_Dict& d = KX2bus_dicts[tc.cls];
        ASSERT_EQ(d.count, tc.rows);
        for (std::uint16_t i = 0; i < d.count; ++i) {
            const _Obj_Rec& r = d.tpl[i];
            SCOPED_TRACE(testing::Message() << std::hex << r.index << "." << r.subindex);
            // Template order and contiguous subindexes from 0.
            if (i == 0 || d.tpl[i - 1].index != r.index) {
                EXPECT_EQ(r.subindex, 0);
            } else {
                EXPECT_EQ(r.subindex, d.tpl[i - 1].subindex + 1);
            }
            // Equal indexes are allowed because the rows of one object share theirs and differ in
            // the subindex.
            if (i > 0) {
                EXPECT_LE(d.tpl[i - 1].index, r.index);
            }
            // Size 0 is accepted for a row; the bounds checks below then count it as one byte, so
            // its offset must still lie inside the area.
            unsigned size = obj_size(r.attribute);
            EXPECT_TRUE(size == 0 || size == 1 || size == 2 || size == 4);
            EXPECT_LE(r.minimum, r.maximum);
            // The variable holds an area code in the mask bits and an offset in the rest. What the
            // offset counts depends on the area: bytes in the image and the runtime block, entries
            // in the constant table.
            std::uint32_t off = r.variable & ~OBJ_AREA_MASK;
            switch (r.variable & OBJ_AREA_MASK) {
            case OBJ_AREA_IMAGE: EXPECT_LE(off + std::max(size, 1u), sizeof(_Kx2_Par)); break;
            case OBJ_AREA_RUNTIME: EXPECT_LE(off + std::max(size, 1u), sizeof(_Kx2_Rt)); break;
            case OBJ_AREA_CONST:
                // A sub-index-0 constant holds the highest subindex of its object.
                EXPECT_EQ(r.subindex, 0);
                EXPECT_EQ(KX2dict_const[off], r.maximum);
                EXPECT_EQ(r.minimum, r.maximum);
                break;
            case OBJ_AREA_NONE: break;
            default: ADD_FAILURE() << "bad area";
            }
            // Names come in all three languages or not at all.
            EXPECT_EQ(r.name[0] == nullptr, r.name[1] == nullptr);
            // With the check above this ties all three names together, so one missing language is
            // enough to fail.
            EXPECT_EQ(r.name[1] == nullptr, r.name[2] == nullptr);
        }
        // The working copy is the template sorted by address, stably.
        for (std::uint16_t i = 1; i < d.count; ++i)
            ASSERT_LE(d.work[i - 1].variable, d.work[i].variable);
    }
}

TEST(Kx2Dict, CanopenObjectsAndSubindexZero)
{
    const _Bus_Dict& d = KX2bus_dicts[2];
    std::set<std::uint16_t> objects;
    // The set keeps each index once, which turns 491 rows into 269 objects.
    for (std::uint16_t i = 0; i < d.count; ++i)
        objects.insert(d.tpl[i].index);
    EXPECT_EQ(objects.size(), 269u);
    // The first row of a multi-row object allows every subindex that the object has.
    for (std::uint16_t i = 0; i + 1 < d.count; ++i) {
        // Passes over rows that do not start an object and objects that have a single row.
        if (d.tpl[i].subindex != 0 || d.tpl[i + 1].index != d.tpl[i].index)
            continue;
        std::uint16_t last = i;
        while (last + 1 < d.count && d.tpl[last + 1].index == d.tpl[i].index)
            ++last;
        // The maximum may be larger than the last subindex in the table, but not smaller, or
        // existing subindexes would be refused.
        EXPECT_GE(d.tpl[i].maximum, d.tpl[last].subindex) << std::hex << d.tpl[i].index;
    }
}

// A 32-bit value takes two registers, the high word first. The image is little-endian, so the high
// word lies 2 bytes after the low one: registers 0167h and 0168h show offsets 198 and 196.
TEST(Kx2Dict, ModbusPairsPointAtTheirHalves)
{
    const _Bus_Dict& d = KX2bus_dicts[1];
    int pairs = 0;
    for (std::uint16_t i = 0; i < d.count; ++i) {
        const _Obj_Rec& r = d.tpl[i];
        if (obj_half(r.flags) != 1)
            continue;
        SCOPED_TRACE(testing::Message() << std::hex << r.index);
        ASSERT_LT(i + 1, d.count);
        const _Obj_Rec& lo = d.tpl[i + 1];
        EXPECT_EQ(lo.index, r.index + 1);
        EXPECT_EQ(obj_half(lo.flags), 2u);
        if ((r.variable & OBJ_AREA_MASK) != OBJ_AREA_NONE) {
            EXPECT_EQ(r.variable, lo.variable + 2);
        }
        EXPECT_EQ(obj_size(lo.attribute), 4u);
        ++pairs;
    }
    // The other direction: a low half without a high half right before it fails, so neither half
    // can stand alone.
    for (std::uint16_t i = 0; i < d.count; ++i)
        if (obj_half(d.tpl[i].flags) == 2) {
            EXPECT_TRUE(i > 0 && obj_half(d.tpl[i - 1].flags) == 1) << std::hex << d.tpl[i].index;
        }
    EXPECT_GT(pairs, 300);  // the positioning table alone holds 256 pairs
    // Summarised block: register 3000h + 10 e + k is field k of positioning entry e.
    int row = KX2find_bus_ob_index(0x3000 + 10 * 5 + 3, 0, d.tpl, d.count);
    ASSERT_GE(row, 0);
    EXPECT_EQ(d.tpl[row].variable, 1800u + 20 * 5 + 4);
    row = KX2find_bus_ob_index(0x3000 + 10 * 63 + 8, 0, d.tpl, d.count);
    ASSERT_GE(row, 0);
    EXPECT_EQ(d.tpl[row].variable, 1800u + 20 * 63 + 16);
    EXPECT_EQ(d.tpl[row].maximum, 60000);
}

TEST(Kx2Dict, NoTwoValidRowsShareAnAddress)
{
    // Except the measured speed, which two register pairs of the Modbus table show.
    const std::set<std::uint16_t> aliases = {0x051D, 0x051E};
    KX2bus_init_ranges();
    KX2bus_init_dicts();  // the working copies
    for (const TableCase& tc : kTables) {
        const _Bus_Dict& d = KX2bus_dicts[tc.cls];
        for (std::uint16_t i = 1; i < d.count; ++i) {
            const _Obj_Rec& a = d.work[i - 1];
            // The working copy is sorted by address, so rows with the same address are neighbours
            // and one pass finds them. Only equal start addresses count, not ranges that overlap.
            const _Obj_Rec& b = d.work[i];
            if (a.variable != b.variable || (a.variable & OBJ_AREA_MASK) == OBJ_AREA_NONE)
                continue;
            // Objects with the same highest subindex may share one constant.
            if ((a.variable & OBJ_AREA_MASK) == OBJ_AREA_CONST)
                continue;
            EXPECT_TRUE(aliases.count(a.index) || aliases.count(b.index))
                << tc.name << ": " << std::hex << a.index << "." << a.subindex << " and " << b.index << "."
                << b.subindex;
        }
    }
}

// Every stated tie of the fact table agrees with the generated rows.
TEST(Kx2Dict, FactConformance)
{
    std::ifstream in(std::string(model_data_dir) + "/kx2_facts.csv");
    ASSERT_TRUE(in.good());
    std::string line;
    int n = 0;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::stringstream ss(line);
        // Declared inside the loop so that a field the line lacks is empty and does not keep the
        // text of the line before.
        std::string table, key, sub, off, size, sign, mn, mx;
        std::getline(ss, table, ',');
        std::getline(ss, key, ',');
        std::getline(ss, sub, ',');
        std::getline(ss, off, ',');
        std::getline(ss, size, ',');
        std::getline(ss, sign, ',');
        std::getline(ss, mn, ',');
        std::getline(ss, mx, ',');
        // Any other table name, the general one included, selects class 0.
        int cls = table == "modbus"     ? 1
                  : table == "canopen"  ? 2
                  : table == "profinet" ? 3
                  : table == "profibus" ? 4
                                        : 0;
        const _Bus_Dict& d = KX2bus_dicts[cls];
        // Keys and subindexes are read as decimal, so object 6060h has to be written as 24672.
        int row = KX2find_bus_ob_index(std::uint16_t(std::stoi(key)), std::uint16_t(std::stoi(sub)), d.tpl, d.count);
        SCOPED_TRACE(line);
        ASSERT_GE(row, 0);
        const _Obj_Rec& r = d.tpl[row];
        EXPECT_EQ(r.variable, std::stoul(off));
        EXPECT_EQ(obj_size(r.attribute), std::stoul(size));
        EXPECT_EQ((r.flags & OBJ_FLG_SIGNED) != 0, sign == "1");
        // An empty limit means that the fact states none, and the row's own value is not checked.
        if (!mn.empty()) {
            EXPECT_EQ(r.minimum, std::stol(mn));
        }
        if (!mx.empty()) {
            EXPECT_EQ(r.maximum, std::stol(mx));
        }
        ++n;
    }
    // Guards against a file that opens but has lost most of its lines, which would otherwise pass
    // without checking much.
    EXPECT_GT(n, 250);
}

TEST(Kx2Dict, MergeSortIsStable)
{
    // Rows with equal addresses keep their order; a trailing short run is merged.
    _Obj_Rec rows[7] = {};
    const std::uint32_t vars[7] = {30, 10, 20, 10, 30, 5, 10};
    for (int i = 0; i < 7; ++i) {
        rows[i].variable = vars[i];
        rows[i].index = std::uint16_t(i);
    }
    KX2bus_sort_by_address(rows, 7);
    // Address 5 comes first, then the three rows with address 10 in their old order 1, 3, 6, then
    // 20, then the two with 30 as 0, 4.
    const std::uint16_t order[7] = {5, 1, 3, 6, 2, 0, 4};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(rows[i].index, order[i]) << i;
    // The index was set to the starting position, so this sort has to bring back the original
    // order.
    KX2bus_sort_by_index(rows, 7);
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(rows[i].index, i);
}
