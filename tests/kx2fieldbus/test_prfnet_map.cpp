// Profidrive telegram maps on the fake link: the editing operations of the mapping
// editor (insert, move, delete, defaults, the map as it opens), the editor's boxes and
// its Send (the frames, in order; nothing for a drive file; refused while the map may
// not be written), and the active and custom map pages (grid texts, the single-object
// read and its takeover, the drive file).
#include <gtest/gtest.h>

#include <QApplication>
#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

#include "core/Bytes.h"
#include "core/Globvar.h"
#include "core/Kx2link.h"
#include "core/Vpage.h"
#include "kx2/fieldbus/KX2Formx_PrfNet_Map.h"
#include "kx2/fieldbus/KX2Frm_PrfNet_MapActive.h"
#include "kx2/fieldbus/KX2Frm_PrfNet_MapCustom.h"
#include "kx2/main/Kx2treelist.h"
#include "kx2/pages/Kx2page.h"
#include "kx2pages/Kx2fakelink.h"
#include "link/Comx.h"
#include "model/Kx2rt.h"
#include "platform/Uix.h"

namespace {

using List = std::vector<std::uint16_t>;

// These two lists are the expected result of loading the defaults, in telegram order, because the
// comparisons go entry by entry. They add up to 20 and 18 bytes, the lengths checked further down.
// Entry 0, 967 or 968, is the fixed head of its side: no edit tested here moves or removes it.
const List default_set = {967, 802, 800, 80, 81, 82, 83, 804};
const List default_act = {968, 803, 801, 88, 230, 231, 12};

// The record starts zeroed, so the entries behind the given ones are 0 and whole records can be
// compared with memcmp. The copies are not bounds-checked: a list may hold at most
// KX2PRF_MAP_ENTRIES values.
_Tlg_Map make_map(const List& set, const List& act)
{
    _Tlg_Map m{};
    std::copy(set.begin(), set.end(), m.setpoint);
    std::copy(act.begin(), act.end(), m.actual);
    m.setpoint_count = std::uint16_t(set.size());
    m.actual_count = std::uint16_t(act.size());
    return m;
}

// Cuts only the trailing zeros, so a gap inside the list stays visible: 967, 0, 5, 0, ... comes
// back as {967, 0, 5}. A list of zeros comes back empty.
List entries(const std::uint16_t* list)
{
    List out(list, list + KX2PRF_MAP_ENTRIES);
    while (!out.empty() && out.back() == 0)
        out.pop_back();
    return out;
}

// Copies the record as it lies in memory, so the target needs sizeof(_Tlg_Map) bytes of room.
void put_map(std::uint8_t* at, const _Tlg_Map& m) { std::memcpy(at, &m, sizeof m); }
// Image 0 holds the drive's parameters and image 1 those of a drive file; the tests rely on an
// edit to one leaving the other alone.
std::uint8_t* image_map(int image) { return Qx.kx2.par[image].raw + KX2PRF_MAP_OFFSET; }
std::uint8_t* active_record() { return reinterpret_cast<std::uint8_t*>(&KX2rt.prf_tlg); }
// A reply of the drive arrives here first. The active map page compares it with the record above
// and takes it over only when the two differ, so a test plays a reply by writing to this place.
std::uint8_t* active_landing() { return reinterpret_cast<std::uint8_t*>(&KX2rt.prf_tlg_l); }

// Gives the index of a PNU among the side's mappable objects, or -1 if it is not one of them, so
// only a known PNU may be used to index objs. The grid row is this index plus 1, because row 0 is
// the heading.
int obj(const KX2prfnet_map_side& s, std::uint16_t pnu)
{
    return KX2prfnet_map_find_obj(pnu, s.objs.data(), int(s.objs.size()));
}

// ---- editing operations -------------------------------------------------------------------

TEST(PrfnetMapModel, LengthsAndLookups)
{
    const std::uint16_t set[] = {967, 80, 81, 0, 4242};
    EXPECT_EQ(KX2prfnet_map_length(set, 5), 10);  // 2 + 4 + 4, empty and unknown count 0
    // The second argument limits the scan. With 2 entries only 967 and 80 count, 2 + 4 = 6, and 81
    // at index 2 is not found below.
    EXPECT_EQ(KX2prfnet_map_length(set, 2), 6);
    EXPECT_TRUE(KX2prfnet_map_contains(81, set, 5));
    EXPECT_FALSE(KX2prfnet_map_contains(81, set, 2));
    // The byte count is looked up without naming a side: 12 is an actual value, while most PNUs in
    // this test are setpoints.
    EXPECT_EQ(KX2prfnet_pnu_bytes(12), 4u);
    EXPECT_EQ(KX2prfnet_pnu_bytes(4242), 0u);
    const std::vector<_Map_Obj> objs = KX2prfnet_map_objects(true);
    ASSERT_FALSE(objs.empty());
    // Index 0 is a genuine hit, which is why "not found" has to be -1 and callers must not test
    // the result for zero.
    EXPECT_EQ(KX2prfnet_map_find_obj(80, objs.data(), int(objs.size())), 0);
    EXPECT_EQ(KX2prfnet_map_find_obj(968, objs.data(), int(objs.size())), -1);  // an actual value
}

TEST(PrfnetMapModel, MapAsItOpens)
{
    struct Case {
        const char* name;
        _Tlg_Map stored;
        List set, act;
        std::uint16_t set_count, act_count;
    } cases[] = {
        {"all zero: the default lists", _Tlg_Map{}, default_set, default_act, 8, 7},
        {"only the invalid side replaced", make_map({802, 80}, {968, 88}), default_set, {968, 88}, 8, 2},
        {"counts from the entries, not from the record",
         [] {
             // The stored counts contradict the lists on purpose, 9 for two entries and 0xFFFF for
             // three; opening has to replace them with 2 and 3.
             _Tlg_Map m = make_map({967, 80}, {968, 12, 230});
             m.setpoint_count = 9;
             m.actual_count = 0xFFFF;
             return m;
         }(),
         {967, 80},
         {968, 12, 230},
         2,
         3},
        {"entries after a gap move up to close it",
         [] {
             // The value in entry 23, the last one, shows that closing the gaps scans the whole
             // list and keeps the order: 967, 0, 5, ..., 804 becomes 967, 5, 804.
             _Tlg_Map m = make_map({967, 0, 5}, {968, 0, 0, 12, 0, 230});
             m.setpoint[23] = 804;
             return m;
         }(),
         {967, 5, 804},
         {968, 12, 230},
         3,
         3},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        _Tlg_Map m = c.stored;
        // Works in place and repairs each side on its own: a list that cannot be used gets the
        // defaults, the other one keeps its entries.
        KX2prfnet_map_open(m);
        EXPECT_EQ(entries(m.setpoint), c.set);
        EXPECT_EQ(entries(m.actual), c.act);
        EXPECT_EQ(m.setpoint_count, c.set_count);
        EXPECT_EQ(m.actual_count, c.act_count);
    }
    _Tlg_Map m{};
    KX2prfnet_map_open(m);
    KX2prfnet_map_side s[2];
    // Binding ties a side to the record, marks the mapped objects and works out the length. Later
    // edits through the side change the record itself, so the record must outlive the side.
    KX2prfnet_map_bind(s[0], m, true);
    KX2prfnet_map_bind(s[1], m, false);
    EXPECT_EQ(s[0].length, 20);
    EXPECT_EQ(s[1].length, 18);
    for (const KX2prfnet_map_side& side : s)
        for (const _Map_Obj& o : side.objs)
            EXPECT_TRUE(o.mapped);  // the default telegram uses every mappable object
}

// The position p is a map entry counted from 0, while the row handed back is a grid row with the
// heading counted. With {967, 80} and p = 20 the new PNU lands in entry 2, the first empty one,
// and row 3 is to be selected.
TEST(PrfnetMapModel, Insert)
{
    struct Case {
        const char* name;
        List set;
        std::uint16_t pnu;
        int p;
        List after;
        KX2prfnet_insert result;
        int row;
    } cases[] = {
        {"entry 0 selected: lands at 1", {967, 80, 81}, 82, 0, {967, 82, 80, 81}, KX2prfnet_insert::done, 2},
        {"occupied entry: the rest moves down", {967, 80, 81}, 82, 2, {967, 80, 82, 81}, KX2prfnet_insert::done, 3},
        {"far below the end: appended", {967, 80}, 82, 20, {967, 80, 82}, KX2prfnet_insert::done, 3},
        {"right after the end", {967, 80}, 83, 2, {967, 80, 83}, KX2prfnet_insert::done, 3},
        {"already mapped", {967, 80}, 80, 2, {967, 80}, KX2prfnet_insert::refused, -1},
        {"no map row", {967, 80}, 82, -1, {967, 80}, KX2prfnet_insert::refused, -1},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        _Tlg_Map m = make_map(c.set, default_act);
        KX2prfnet_map_side s;
        KX2prfnet_map_bind(s, m, true);
        const std::uint16_t length = s.length;
        // The start value -1 shows whether the call wrote a row: a refused insert has to leave it
        // alone, so those cases expect -1.
        int row = -1;
        EXPECT_EQ(KX2prfnet_map_insert(s, obj(s, c.pnu), c.p, &row), c.result);
        EXPECT_EQ(entries(m.setpoint), c.after);
        EXPECT_EQ(m.setpoint_count, c.after.size());
        EXPECT_EQ(row, c.row);
        EXPECT_EQ(s.length, KX2prfnet_map_length(m.setpoint, KX2PRF_MAP_ENTRIES));
        // The mark in the object list and the content of the map are kept separately, so they are
        // compared after every case, refused ones included.
        EXPECT_EQ(s.objs[std::size_t(obj(s, c.pnu))].mapped, KX2prfnet_map_contains(c.pnu, m.setpoint, 24) ? 1 : 0);
        if (c.result != KX2prfnet_insert::done) {
            EXPECT_EQ(s.length, length);
        }
    }
    // No object selected, a full list, and a length over the maximum.
    _Tlg_Map m = make_map({967, 80}, default_act);
    KX2prfnet_map_side s;
    KX2prfnet_map_bind(s, m, true);
    int row = -1;
    // An object index of -1 stands for no selected object and must be refused before it is used to
    // index objs.
    EXPECT_EQ(KX2prfnet_map_insert(s, -1, 1, &row), KX2prfnet_insert::refused);
    // The length is 2 + 4 = 6, so the limit becomes 9. PNU 81 would make it 10 and overflows; PNU
    // 82 makes it 8 and fits. The list checked afterwards also shows that the overflow left
    // nothing behind.
    s.max_length = s.length + 3;
    EXPECT_EQ(KX2prfnet_map_insert(s, obj(s, 81), 2, &row), KX2prfnet_insert::overflow);  // 4 bytes
    EXPECT_EQ(KX2prfnet_map_insert(s, obj(s, 82), 2, &row), KX2prfnet_insert::done);      // 2 bytes
    EXPECT_EQ(entries(m.setpoint), (List{967, 80, 82}));
    // Only the count is forced to 24 while three entries are occupied, so a full list is
    // recognised by its count. The length limit goes back to its maximum so that it cannot be the
    // cause of the refusal.
    m.setpoint_count = KX2PRF_MAP_ENTRIES;
    s.max_length = KX2PRF_MAP_MAX_LENGTH;
    EXPECT_EQ(KX2prfnet_map_insert(s, obj(s, 83), 3, &row), KX2prfnet_insert::refused);
}

TEST(PrfnetMapModel, MovesAndDelete)
{
    enum Op { UP, DOWN, DEL };
    // The row expected is the entry the selection ends on, plus 1: moving entry 2 up puts it in
    // entry 1, so row 2. A move that would displace entry 0 or involve an empty entry shifts the
    // selection but leaves the list as it was.
    struct Case {
        const char* name;
        Op op;
        int p;
        List after;
        int row;  // selected afterwards (-1 kept)
    } cases[] = {
        {"up on entry 1: selection to entry 0", UP, 1, default_set, 1},
        {"up on entry 2 swaps 1 and 2", UP, 2, {967, 800, 802, 80, 81, 82, 83, 804}, 2},
        {"up on an empty entry: selection only", UP, 12, default_set, 12},
        {"up on entry 0", UP, 0, default_set, -1},
        {"down on entry 1", DOWN, 1, {967, 800, 802, 80, 81, 82, 83, 804}, 3},
        {"down on the last occupied entry: selection only", DOWN, 7, default_set, 9},
        {"down on entry 0: selection only", DOWN, 0, default_set, 2},
        {"down on entry 23 keeps the selection", DOWN, 23, default_set, -1},
        {"delete entry 0", DEL, 0, default_set, -1},
        {"delete entry 3 closes up", DEL, 3, {967, 802, 800, 81, 82, 83, 804}, -1},
        {"delete the last entry", DEL, 7, {967, 802, 800, 80, 81, 82, 83}, -1},
        {"delete an empty entry", DEL, 9, default_set, -1},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        _Tlg_Map m = make_map(default_set, default_act);
        KX2prfnet_map_side s;
        KX2prfnet_map_bind(s, m, true);
        // Delete takes no row argument, so its cases keep the -1 set here.
        int row = -1;
        switch (c.op) {
        case UP: KX2prfnet_map_up(s, c.p, &row); break;
        case DOWN: KX2prfnet_map_down(s, c.p, &row); break;
        case DEL: KX2prfnet_map_delete(s, c.p); break;
        }
        EXPECT_EQ(entries(m.setpoint), c.after);
        // A swap must leave the count alone and a delete must lower it by exactly one; both follow
        // from the number of entries expected.
        EXPECT_EQ(m.setpoint_count, c.after.size());
        EXPECT_EQ(row, c.row);
        EXPECT_EQ(s.length, KX2prfnet_map_length(m.setpoint, KX2PRF_MAP_ENTRIES));
    }
    // A deleted PNU is no longer marked and can be inserted again.
    _Tlg_Map m = make_map(default_set, default_act);
    KX2prfnet_map_side s;
    KX2prfnet_map_bind(s, m, true);
    ASSERT_TRUE(KX2prfnet_map_delete(s, 3));
    EXPECT_EQ(s.objs[std::size_t(obj(s, 80))].mapped, 0);
    // PNU 80 takes 4 bytes, so the default length of 20 drops to 16 and returns to 20 once it is
    // inserted again, this time in entry 1.
    EXPECT_EQ(s.length, 16);
    int row = -1;
    EXPECT_EQ(KX2prfnet_map_insert(s, obj(s, 80), 1, &row), KX2prfnet_insert::done);
    EXPECT_EQ(s.length, 20);
    // An unknown PNU counts nothing and can be deleted.
    m = make_map({967, 4242, 80}, default_act);
    // The whole record was overwritten behind the side's back, so its length and marks still
    // describe the old list until it is bound again.
    KX2prfnet_map_bind(s, m, true);
    // 967 gives 2 bytes and 80 gives 4, with nothing for 4242, so deleting 4242 leaves the length
    // at 6.
    EXPECT_EQ(s.length, 6);
    ASSERT_TRUE(KX2prfnet_map_delete(s, 1));
    EXPECT_EQ(entries(m.setpoint), (List{967, 80}));
    EXPECT_EQ(s.length, 6);
}

// Whatever record a drive or a file holds and whatever the user does with it, each side
// stays a list of occupied entries from entry 0, its count their number and its length
// the sum of their byte counts; an object is marked exactly when its PNU is listed.
TEST(PrfnetMapModel, AnyRecordAnyEditsKeepTheListConsistent)
{
    // The fixed seed makes the run repeatable: the round and step printed by a failure lead to the
    // same data on the next run.
    std::mt19937 rng(65);
    // Returns 0 to n - 1. The argument must be above 0, since it is the divisor.
    const auto pick = [&](int n) { return int(rng() % unsigned(n)); };
    for (int round = 0; round < 300; ++round) {
        SCOPED_TRACE(round);
        KX2prfnet_map_side s[2];
        // The random bytes cover the whole record, so the two counts are as arbitrary as the
        // entries.
        std::uint8_t bytes[sizeof(_Tlg_Map)];
        for (std::uint8_t& b : bytes)
            b = std::uint8_t(rng());
        _Tlg_Map m;
        std::memcpy(&m, bytes, sizeof m);
        // Mostly valid lists with gaps, known and unknown PNUs and repeats.
        const std::vector<_Map_Obj> objs[2] = {KX2prfnet_map_objects(true), KX2prfnet_map_objects(false)};
        for (int side = 0; side < 2; ++side) {
            std::uint16_t* list = side == 0 ? m.setpoint : m.actual;
            // This side is never bound to a map; it only gets its object list, to turn a random
            // object index into a PNU.
            KX2prfnet_map_side probe;
            probe.objs = objs[side];
            // Every fourth round skips this loop and keeps the purely random entries.
            for (int k = 0; k < KX2PRF_MAP_ENTRIES && round % 4 != 0; ++k)
                switch (pick(4)) {
                case 0: list[k] = 0; break;
                case 1: list[k] = probe.obj_pnu(pick(int(objs[side].size()))); break;
                case 2: break;  // the random value
                // Repeats an earlier entry to create duplicates. Entry 0 has none before it and
                // gets 0 instead.
                default: list[k] = k ? list[pick(k)] : 0; break;
                }
            // Two rounds in three get a valid entry 0, so that opening keeps the odd entries
            // behind it. A side with the wrong head, like {802, 80} in MapAsItOpens, would be
            // replaced by the defaults and the gaps and repeats would go untested.
            if (round % 3 != 0)
                list[0] = side == 0 ? 967 : 968;
        }
        KX2prfnet_map_open(m);
        KX2prfnet_map_bind(s[0], m, true);
        KX2prfnet_map_bind(s[1], m, false);
        for (int step = 0; step < 60; ++step) {
            KX2prfnet_map_side& side = s[pick(2)];
            // Runs from -1 to 24, one step beyond the valid entries 0 to 23 at either end.
            const int p = pick(KX2PRF_MAP_ENTRIES + 2) - 1;
            int row = -1;
            switch (pick(5)) {
            // The object index runs from -1, nothing selected, to the last object of the side.
            case 0: KX2prfnet_map_insert(side, pick(int(side.objs.size()) + 1) - 1, p, &row); break;
            case 1: KX2prfnet_map_up(side, p, &row); break;
            case 2: KX2prfnet_map_down(side, p, &row); break;
            case 3: KX2prfnet_map_delete(side, p); break;
            default:
                // The defaults come back in about one step of twenty, so edits can pile up in
                // between.
                if (pick(4) == 0)
                    KX2prfnet_map_load_default(side);
                break;
            }
            // Both sides are checked after each step, although only one was edited, to catch an
            // edit that spills over into the other list of the same record.
            for (const KX2prfnet_map_side& x : s) {
                SCOPED_TRACE(x.setpoint ? "setpoint" : "actual value");
                const std::uint16_t* list = x.list();
                const List e = entries(list);
                // The trailing zeros are already cut off, so a zero still found here lies between
                // occupied entries.
                ASSERT_TRUE(std::find(e.begin(), e.end(), 0) == e.end()) << "a gap at step " << step;
                ASSERT_EQ(x.count(), e.size()) << "step " << step;
                ASSERT_EQ(x.length, KX2prfnet_map_length(list, KX2PRF_MAP_ENTRIES)) << "step " << step;
                for (std::size_t o = 0; o < x.objs.size(); ++o)
                    ASSERT_EQ(x.objs[o].mapped != 0, KX2prfnet_map_contains(x.obj_pnu(int(o)), list, 24))
                        << "object " << o << " step " << step;
            }
        }
    }
}

TEST(PrfnetMapModel, MapCellTexts)
{
    // Language 0 is Italian, 1 English and 2 French. The columns asked for below are 1 for the
    // PNU, 2 for the name and 3 for the byte count.
    SetDat.language = 1;
    EXPECT_EQ(KX2prfnet_map_cell_text(80, 1, false), "80");
    EXPECT_EQ(KX2prfnet_map_cell_text(80, 2, false), "Position");
    EXPECT_EQ(KX2prfnet_map_cell_text(80, 3, false), "4");
    for (std::uint16_t pnu : {0, 4242})
        for (int col : {1, 2, 3})
            EXPECT_EQ(KX2prfnet_map_cell_text(pnu, col, false), "---") << pnu << " " << col;
    // The editor shows the raw value of an entry it cannot name.
    EXPECT_EQ(KX2prfnet_map_cell_text(4242, 1, true), "4242");
    EXPECT_EQ(KX2prfnet_map_cell_text(0, 1, true), "0");
    EXPECT_EQ(KX2prfnet_map_cell_text(4242, 2, true), "---");
    const char* titles[3] = {"Nome Parametro", "Parameter Name", "Nom Param\u00e8tre"};
    const char* len[3] = {"Len", "size", "long"};
    // The loop leaves the language at 2; the fixture below sets it to 1 again before each of its
    // tests.
    for (std::uint8_t lang = 0; lang < 3; ++lang) {
        SetDat.language = lang;
        EXPECT_EQ(KX2prfnet_map_title(2), QString::fromUtf8(titles[lang]));
        EXPECT_EQ(KX2prfnet_map_title(3), QString::fromUtf8(len[lang]));
    }
}

// ---- editor and pages on the fake link ----------------------------------------------------

std::vector<std::uint16_t> waits;

// The pages and the editor work on global state: the images, the link, the language and the wait
// hook. SetUp therefore puts a known map everywhere, and TearDown removes what could leak into the
// next test.
class PrfnetMap : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetDat.language = 1;
        link.set_bus_type(KX2_BUS_PROFINET);
        link.set_edit_state(0x09);  // answering, PC control: the map may be written
        area.resize(800, 760);
        // Qt reports a child widget as visible only while its parents are shown, so the area has
        // to be shown for the visibility checks.
        area.show();
        for (int image : {0, 1, 4})
            put_map(image_map(image), make_map(default_set, default_act));
        // The record and its landing place start out equal, so a page's first tick finds no change
        // to take over.
        put_map(active_record(), make_map(default_set, default_act));
        put_map(active_landing(), make_map(default_set, default_act));
        waits.clear();
        saved_wait = KX2page_main.wait_send;
        // The hook is a plain function pointer, so the lambda cannot capture anything; that is why
        // the list of waits lives outside the fixture.
        KX2page_main.wait_send = [](std::uint16_t n) { waits.push_back(n); };
    }
    void TearDown() override
    {
        for (const _Page_Node* n : {&KX2node_prfnet_map_active, &KX2node_prfnet_map_custom})
            for (int image : {0, 1})
                page_destroy(n, image);
        KX2page_main.wait_send = saved_wait;
        // The link state outlives the test. A read left pending here would keep the next test's
        // page from asking for its own.
        Qx.kx2.link.obj_pending = nullptr;
        Qx.kx2.link.obj_len = 0;
    }
    template <class P>
    P* open(const _Page_Node* node, int image = 0)
    {
        // Requests made while the page is created are thrown away, so a test sees only what its
        // own steps cause. The result is null if the page has another type, which the callers
        // assert.
        page_create(node, image, &area);
        link.take();
        return dynamic_cast<P*>(page_of(node, image));
    }
    // Plays the end of the single-object read without delivering data. A test that wants a changed
    // reply writes it to the landing place itself.
    void end_obj_read()
    {
        Qx.kx2.link.obj_pending = nullptr;
        Qx.kx2.link.obj_len = 0;
    }
    // Declared before the area, so it is destroyed after it: widgets still on the area go while
    // the link exists.
    Kx2FakeLink link;
    QWidget area;
    void (*saved_wait)(std::uint16_t) = nullptr;
};

TEST_F(PrfnetMap, EditorOpensWithDefaultsAndTexts)
{
    // An empty map in the image makes the editor open with the default lists, hence the lengths 20
    // and 18 below.
    std::memset(image_map(0), 0, sizeof(_Tlg_Map));
    const char* caption[3] = {"Mappatura custom", "Custom map", "Map personnalis\u00e9e"};
    const char* send[3] = {"Invia", "Send", "Envoyer"};
    const char* length[3] = {"Lunghezza", "Lenght", "Taille"};
    for (std::uint8_t lang = 0; lang < 3; ++lang) {
        SetDat.language = lang;
        TKX2Form_PrfNet_Map f(&area, 0);
        f.show();
        EXPECT_EQ(f.windowTitle(), QString::fromUtf8(caption[lang]));
        EXPECT_EQ(f.BitBtn_invia->text(), QString::fromUtf8(send[lang]));
        EXPECT_EQ(f.Panel_LenMapSet_str->caption(), QString::fromUtf8(length[lang]));
        EXPECT_EQ(f.Panel_LenMapSet_dat->text(), "20");
        EXPECT_EQ(f.Panel_LenMapMis_dat->text(), "18");
        EXPECT_EQ(f.Panel_LenMaxSet_dat->text(), "Max: 32");
        EXPECT_EQ(f.Panel_LenMaxMis_dat->text(), "Max: 32");
        EXPECT_EQ(f.StringGrid_AllParSet->rowCount(), int(f.side[0].objs.size()) + 1);
        // 24 map entries plus the heading row.
        EXPECT_EQ(f.StringGrid_MapParMis->rowCount(), 25);
    }
    // The image is not touched before Send.
    EXPECT_EQ(rd_le16(image_map(0)), 0);
}

TEST_F(PrfnetMap, EditorBoxes)
{
    put_map(image_map(0), make_map({967, 80, 81}, {968, 88, 12}));
    TKX2Form_PrfNet_Map f(&area, 0);
    f.show();
    // Over the maximum on the setpoint side: the box, and nothing changes.
    f.side[0].max_length = f.side[0].length + 2;
    f.StringGrid_AllParSet->setSelectedRow(obj(f.side[0], 80) + 1);  // mapped already: quietly refused
    f.BitBtn_MapSet_Right->click();
    f.StringGrid_AllParSet->setSelectedRow(obj(f.side[0], 82) + 1);  // 2 bytes: fits
    f.BitBtn_MapSet_Right->click();
    // The new PNU lands in entry 1, directly behind the fixed head, and is selected as row 2. The
    // length is now 10 + 2 = 12, exactly the limit, so the next object overflows.
    EXPECT_EQ(entries(f.map.setpoint), (List{967, 82, 80, 81}));
    EXPECT_EQ(f.StringGrid_MapParSet->selectedRow(), 2);
    EXPECT_EQ(f.Panel_LenMapSet_dat->text(), "12");
    {
        ExpectMessages overflow({"Buf overflow, Max: 12"}, UI_ID_OK, ExpectMessages::Required);
        f.StringGrid_AllParSet->setSelectedRow(obj(f.side[0], 83) + 1);
        f.BitBtn_MapSet_Right->click();
        ASSERT_EQ(overflow.seen().size(), 1u);
        EXPECT_EQ(overflow.seen()[0].caption, "Attenzione");
    }
    EXPECT_EQ(entries(f.map.setpoint), (List{967, 82, 80, 81}));
    // The actual-value side refuses without a word (an unexpected box fails the test).
    f.side[1].max_length = f.side[1].length;
    f.StringGrid_AllParMis->setSelectedRow(obj(f.side[1], 230) + 1);
    f.BitBtn_MapMis_Right->click();
    EXPECT_EQ(entries(f.map.actual), (List{968, 88, 12}));
    // Load Default asks; No keeps the list, Yes loads it.
    {
        ExpectMessages no({"Load Default?"}, UI_ID_NO, ExpectMessages::Required);
        f.BitBtn_MapMis_def->click();
    }
    EXPECT_EQ(entries(f.map.actual), (List{968, 88, 12}));
    {
        ExpectMessages yes({"Load Default?"}, UI_ID_YES, ExpectMessages::Required);
        f.BitBtn_MapMis_def->click();
        EXPECT_EQ(yes.seen()[0].caption, "Attention");
    }
    EXPECT_EQ(entries(f.map.actual), default_act);
    EXPECT_EQ(f.map.actual_count, 7);
    EXPECT_EQ(f.Panel_LenMapMis_dat->text(), "18");
    // Delete and move through the buttons, on the selected map row.
    f.StringGrid_MapParSet->setSelectedRow(3);  // entry 2 (80)
    f.BitBtn_MapSet_Up->click();
    EXPECT_EQ(entries(f.map.setpoint), (List{967, 80, 82, 81}));
    EXPECT_EQ(f.StringGrid_MapParSet->selectedRow(), 2);
    // The button acts on the selected map row. The move has carried the selection along to row 2,
    // so it is 80 that goes and not 82.
    f.BitBtn_MapSet_Canc->click();
    EXPECT_EQ(entries(f.map.setpoint), (List{967, 82, 81}));
    EXPECT_EQ(f.side[0].objs[std::size_t(obj(f.side[0], 80))].mapped, 0);
    // Nothing reached the image or the link.
    EXPECT_EQ(rd_le16(image_map(0) + 2), 80);
    EXPECT_TRUE(link.take().empty());
}

TEST_F(PrfnetMap, SendToTheDrive)
{
    put_map(image_map(0), make_map({967, 80}, {968, 88}));
    TKX2Form_PrfNet_Map f(&area, 0);
    f.show();
    f.StringGrid_AllParSet->setSelectedRow(obj(f.side[0], 81) + 1);
    // Row 3 is entry 2, the first empty one after 967 and 80, so 81 is appended.
    f.StringGrid_MapParSet->setSelectedRow(3);
    f.BitBtn_MapSet_Right->click();
    link.take();
    ASSERT_TRUE(f.BitBtn_invia->isEnabled());
    f.BitBtn_invia->click();
    const std::vector<Kx2Request> sent = link.take();
    ASSERT_EQ(sent.size(), 4u);
    const _Tlg_Map want = make_map({967, 80, 81}, {968, 88});
    // Compares the whole record, so the zeros behind the lists and both counts have to match too.
    EXPECT_EQ(std::memcmp(image_map(0), &want, sizeof want), 0);
    // Setpoint list (stored), its count, actual-value list (stored), its count.
    EXPECT_EQ(sent[0].cmd, 6);
    EXPECT_EQ(sent[0].offset, KX2PRF_MAP_SET_LIST);
    // 24 entries of 2 bytes: the complete list goes out, with its zeros, so entries from a longer
    // map do not survive in the drive.
    EXPECT_EQ(sent[0].count, 48);
    EXPECT_EQ(sent[0].frame[6] & 0x07, 0x07);  // first, last, store
    EXPECT_EQ(std::memcmp(sent[0].frame.data() + 7, want.setpoint, 48), 0);
    EXPECT_EQ(sent[1].cmd, 4);
    EXPECT_EQ(sent[1].value, 3u);
    EXPECT_EQ(sent[2].cmd, 6);
    EXPECT_EQ(sent[2].offset, KX2PRF_MAP_ACT_LIST);
    EXPECT_EQ(std::memcmp(sent[2].frame.data() + 7, want.actual, 48), 0);
    EXPECT_EQ(sent[3].cmd, 4);
    EXPECT_EQ(sent[3].value, 2u);
    // Each count has its own object; sending both to the same one would leave a list with a wrong
    // count.
    EXPECT_NE(sent[1].index, sent[3].index);
    EXPECT_EQ(waits, (std::vector<std::uint16_t>{1}));
    EXPECT_TRUE(f.isVisible());  // the editor stays open
}

TEST_F(PrfnetMap, SendRefusedWhileTheMapIsLocked)
{
    struct Case {
        const char* name;
        std::uint8_t edit_state, master;
        bool allowed;
    } cases[] = {
        {"drive enabled", 0x03, 0, false},
        {"fieldbus master in control", 0x01, 2, false},
        {"drive not answering", 0x00, 0, false},
        {"PC in control", 0x09, 2, true},
        {"nobody in control, drive disabled", 0x01, 0, true},
    };
    const _Tlg_Map before = make_map(default_set, default_act);
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        TKX2Form_PrfNet_Map f(&area, 0);
        f.show();
        // The state changes after the form is open, so the button follows only once update_send is
        // called.
        link.set_edit_state(c.edit_state);
        Qx.kx2.link.stat.master = c.master;
        f.update_send();
        EXPECT_EQ(f.BitBtn_invia->isEnabled(), c.allowed);
        if (c.allowed) {
            f.BitBtn_inviaClick();
            EXPECT_EQ(link.take().size(), c.edit_state ? 4u : 0u);
            continue;
        }
        {
            ExpectMessages refused([](const UiMessage& m) { return m.text.startsWith("The map cannot be sent"); },
                                   UI_ID_OK, ExpectMessages::Required);
            // The handler is called directly, because click() does nothing on a disabled button in
            // Qt. This way the check inside the handler is tested as well as the button.
            f.BitBtn_inviaClick();
        }
        EXPECT_TRUE(link.take().empty());
        // The waits are not cleared between cases, so in the table the refused cases have to come
        // before the allowed ones.
        EXPECT_TRUE(waits.empty());
        EXPECT_EQ(std::memcmp(image_map(0), &before, sizeof before), 0);
    }
    // The master is part of the global link state and TearDown does not reset it.
    Qx.kx2.link.stat.master = 0;
}

TEST_F(PrfnetMap, SendForADriveFileStoresOnly)
{
    // With this state a Send for image 0 is refused, as the locked case above shows; for a drive
    // file it must not matter.
    link.set_edit_state(0x03);  // whatever the drive does
    put_map(image_map(1), make_map({967, 80}, {968}));
    TKX2Form_PrfNet_Map f(&area, 1);
    f.show();
    EXPECT_TRUE(f.BitBtn_invia->isEnabled());
    f.StringGrid_MapParSet->setSelectedRow(2);
    f.BitBtn_MapSet_Canc->click();
    f.BitBtn_invia->click();
    const _Tlg_Map want = make_map({967}, {968});
    EXPECT_EQ(std::memcmp(image_map(1), &want, sizeof want), 0);
    EXPECT_TRUE(link.take().empty());
    EXPECT_TRUE(waits.empty());
    // Image 0 still has to hold the default map from SetUp: a Send for the file writes to the
    // file's image alone.
    const _Tlg_Map drive = make_map(default_set, default_act);
    EXPECT_EQ(std::memcmp(image_map(0), &drive, sizeof drive), 0);
}

TEST_F(PrfnetMap, PagesReadAndTakeTheMap)
{
    auto* active = open<TKX2Frame_PrfNet_MapActive>(&KX2node_prfnet_map_active);
    ASSERT_TRUE(active);
    EXPECT_EQ(active->GroupBox_MapSet->title(), "[241,0..23]References");
    EXPECT_EQ(active->GroupBox_MapMis->title(), "[243,0..23]Actual value");
    EXPECT_EQ(active->Panel_NumSet_dat->text(), "8");
    // Poll: the 100-byte read of PNU 241, then the list with PNU 922.
    link.tick(60);
    active->tick();
    std::vector<Kx2Request> sent = link.take();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].cmd, 31);
    EXPECT_EQ(rd_le16(sent[0].frame.data() + 4), 241);
    EXPECT_EQ(rd_le16(sent[0].frame.data() + 7), 100);
    EXPECT_EQ(sent[1].cmd, 30);
    EXPECT_EQ(sent[1].entries, (std::vector<std::pair<std::uint16_t, std::uint8_t>>{{922, 0}}));
    // Nothing more within the spacing, nor while both reads are pending; the refused
    // reads are asked for again once they are answered.
    link.tick(10);
    active->tick();
    EXPECT_TRUE(link.take().empty());
    // Now 10 + 50 = 60 have passed since the reads, the same step that allowed the first ones, so
    // only the pending state can hold back new requests.
    link.tick(50);
    active->tick();
    EXPECT_TRUE(link.take().empty());
    // An identical reply draws nothing; a different one is taken and drawn.
    end_obj_read();
    link.answer_list();
    const std::uint32_t before = active->redraws;
    link.tick(10);
    active->tick();
    EXPECT_EQ(active->redraws, before);
    EXPECT_EQ(link.take().size(), 2u);
    end_obj_read();
    link.answer_list();
    put_map(active_landing(), make_map({967, 4242}, {968}));
    link.tick(10);
    active->tick();
    EXPECT_EQ(active->redraws, before + 1);
    // The unknown PNU 4242 counts as an occupied entry here, although it has no name and adds no
    // bytes.
    EXPECT_EQ(active->Panel_NumSet_dat->text(), "2");
    EXPECT_EQ(active->Panel_NumMis_dat->text(), "1");
    _Tlg_Map shown;
    ASSERT_TRUE(active->shown_map(shown));
    EXPECT_EQ(entries(shown.setpoint), (List{967, 4242}));
    // The page goes before the next one is opened, so the requests taken below belong to the
    // custom page.
    page_destroy(&KX2node_prfnet_map_active, 0);

    // The custom page reads the map area (general object 515) and takes the drive's map
    // into image 0, never writing it back.
    auto* custom = open<TKX2Frame_PrfNet_MapCustom>(&KX2node_prfnet_map_custom);
    ASSERT_TRUE(custom);
    EXPECT_EQ(custom->BitBtn_map_set->text(), "Map Change");
    EXPECT_FALSE(custom->Panel_telegram_str->isVisible());
    link.tick(60);
    custom->tick();
    sent = link.take();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(rd_le16(sent[0].frame.data() + 4), 515);
    EXPECT_EQ(rd_le16(sent[0].frame.data() + 7), 100);
    end_obj_read();
    link.answer_list();
    // Also while the PC holds control, the drive's map is what image 0 keeps (a drive
    // file saved then carries it), and under the master the same.
    for (std::uint8_t e : {0x09, 0x01}) {
        SCOPED_TRACE(int(e));
        link.set_edit_state(e);
        // The two passes use different maps, so the second has to be taken over anew and cannot
        // pass on what the first left in image 0.
        const _Tlg_Map drive = e == 0x09 ? make_map({967, 81}, {968, 230}) : make_map({967}, {968, 230, 231});
        put_map(KX2page_landing(KX2PRF_MAP_OFFSET), drive);
        link.tick(10);
        custom->tick();
        EXPECT_EQ(std::memcmp(image_map(0), &drive, sizeof drive), 0);
        EXPECT_EQ(custom->Panel_NumSet_dat->text(), e == 0x09 ? "2" : "1");
        EXPECT_EQ(custom->Panel_NumMis_dat->text(), e == 0x09 ? "2" : "3");
    }
    // Command 4 is the write that carries the counts in SendToTheDrive; taking over the drive's
    // map must not cause one.
    for (const Kx2Request& r : link.take())
        EXPECT_NE(r.cmd, 4);
}

TEST_F(PrfnetMap, DriveFilePages)
{
    put_map(image_map(1), make_map({967, 80}, {968, 4242}));
    wr_le16(Qx.kx2.par[1].raw + 90, KX2_BUS_PROFINET);
    auto* active = open<TKX2Frame_PrfNet_MapActive>(&KX2node_prfnet_map_active, 1);
    auto* custom = open<TKX2Frame_PrfNet_MapCustom>(&KX2node_prfnet_map_custom, 1);
    ASSERT_TRUE(active && custom);
    // The casts to the common base give both list elements the same type, without which the braced
    // list could not be deduced.
    for (auto* page : {static_cast<TKX2Frame_prfnet_map*>(active), static_cast<TKX2Frame_prfnet_map*>(custom)}) {
        EXPECT_FALSE(page->tick_timer()->isActive());
        for (QLabel* l : {page->Panel_NumSet_dat, page->Panel_NumMis_dat, page->Panel_telegram_dat})
            EXPECT_EQ(l->text(), "---");
        // The timers are off for a file, so the tick is called by hand to show that even then
        // nothing is requested.
        link.tick(100);
        page->tick();
    }
    _Tlg_Map m;
    // There is no active telegram to show for a file, so the active page reports false and the
    // counts stay at "---". The custom page hands out the map stored in image 1.
    EXPECT_FALSE(active->shown_map(m));
    ASSERT_TRUE(custom->shown_map(m));
    EXPECT_EQ(entries(m.actual), (List{968, 4242}));
    EXPECT_TRUE(link.take().empty());
}

TEST_F(PrfnetMap, CustomPageOpensTheEditor)
{
    // Static, so that the lambda below can set it without a capture and still fit the function
    // pointer. It stays -1 if the editor is not opened.
    static int opened = -1;
    void (*saved)(QWidget*, int) = KX2prfnet_map_editor;
    KX2prfnet_map_editor = [](QWidget*, int image) {
        opened = image;
        // As Send would: a new map in the image.
        put_map(image_map(0), make_map({967, 83}, {968}));
    };
    auto* custom = open<TKX2Frame_PrfNet_MapCustom>(&KX2node_prfnet_map_custom);
    ASSERT_TRUE(custom);
    link.set_edit_state(0x03);  // drive enabled
    custom->set_edit_state(0x03);
    EXPECT_FALSE(custom->BitBtn_map_set->isEnabled());
    link.set_edit_state(0x09);
    custom->set_edit_state(0x09);
    ASSERT_TRUE(custom->BitBtn_map_set->isEnabled());
    custom->BitBtn_map_set->click();
    EXPECT_EQ(opened, 0);
    // The page shows the new map as soon as the editor hook returns, without a tick or a reply
    // from the drive: 967 and 83 make 2 entries.
    EXPECT_EQ(custom->Panel_NumSet_dat->text(), "2");
    KX2prfnet_map_editor = saved;
}

}  // namespace
