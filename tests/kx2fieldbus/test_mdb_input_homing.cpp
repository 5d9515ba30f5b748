// The Modbus digital input, homing and jog pages on the fake link: the function
// assignment rule by product line, the shared words changed bit by bit, captions and
// texts, the lists polled, the homing-method mapping and the Profidrive objects of the
// homing page.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <array>
#include <functional>
#include <string>

#include "core/Globvar.h"
#include "core/Vpage.h"
#include "kx2/fieldbus/KX2Frm_mdb_input.h"
#include "kx2/fieldbus/KX2Frm_mdb_pos_hp.h"
#include "kx2fieldbus/Fbpage.h"
#include "kx2/main/Kx2treelist.h"
#include "kx2pages/Kx2fakelink.h"
#include "link/Comx.h"
#include "model/Kx2busx.h"
#include "model/Kx2iofunc.h"
#include "model/Kx2rt.h"
#include "testutil.h"

namespace {

constexpr std::uint32_t GREY = 0x808080u, BLACK = 0x000000u;
constexpr std::uint16_t FUNC_REG[11] = {0x042B, 0x042C, 0x042D, 0x042E, 0x042F, 0x0430,
                                        0x0431, 0x0432, 0x044B, 0x044C, 0x044D};

template <class P>
P* page(const _Page_Node* node, int image)
{
    return dynamic_cast<P*>(page_of(node, image));
}

QString caption(QWidget* w) { return static_cast<Upanel*>(w)->caption(); }

void set_line(unsigned line) { SetDat.kx2_flags = std::uint8_t((SetDat.kx2_flags & ~0x18u) | (line << 3)); }

void set_funcs(int image, std::initializer_list<std::uint16_t> words)
{
    unsigned n = 0;
    for (std::uint16_t w : words)
        kx2_set_image16(image, KX2mdb_input_func_offset(n++), w);
    for (; n < KX2MDB_INPUTS; ++n)
        kx2_set_image16(image, KX2mdb_input_func_offset(n), 0);
}

std::vector<std::uint16_t> funcs(int image)
{
    std::vector<std::uint16_t> v;
    for (unsigned n = 0; n < KX2MDB_INPUTS; ++n)
        v.push_back(kx2_image16(image, KX2mdb_input_func_offset(n)));
    return v;
}

using Writes = std::vector<std::pair<std::uint16_t, std::uint32_t>>;

class Kx2MdbInput : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetDat.language = 1;
        set_line(0);
        link.set_bus_type(KX2_BUS_MODBUS);
        link.set_edit_state(0x09);  // the PC may edit
        area.resize(800, 900);
        area.show();
        for (int image : {0, 1}) {
            set_funcs(image, {});
            for (std::size_t off : {1360u, 1466u, 6404u, 6408u, 6430u, 1592u, 1788u, 1640u})
                kx2_set_image16(image, off, 0);
        }
    }
    void TearDown() override
    {
        for (const _Page_Node* n :
             {&KX2node_mdb_input, &KX2node_mdb_pos_hp, &KX2node_mdb_axis_hp, &KX2node_prfdrv_homing,
              &KX2node_mdb_jog_pos, &KX2node_mdb_jog_gearbox, &KX2node_mdb_jog_cam})
            for (int image : {0, 1})
                page_destroy(n, image);
        set_line(0);
    }
    Writes writes()
    {
        Writes out;
        for (const Kx2Request& r : link.take(4))
            out.emplace_back(r.index, r.value);
        return out;
    }
    TKX2Frame_mdb_input* input(int image)
    {
        page_create(&KX2node_mdb_input, image, &area);
        link.take();
        return page<TKX2Frame_mdb_input>(&KX2node_mdb_input, image);
    }

    Kx2FakeLink link;
    QWidget area;
};

// ---- input page: the assignment rule ------------------------------------------------------

// The function chosen for an input clears the other inputs of the product line that may
// not hold it at the same time; on the drive image every cleared input and then the
// chosen one are written, on the file image nothing is sent.
TEST_F(Kx2MdbInput, FunctionAssignmentRule)
{
    struct Case {
        const char* name;
        unsigned line;
        std::vector<std::uint16_t> before;
        unsigned input;
        std::uint16_t code;
        std::vector<std::uint16_t> after;
        std::vector<unsigned> cleared;  // the inputs set to 0, in the order they are written
    } cases[] = {
        {"4 clears 4, then 1, 2, 5", 0, {1, 2, 5, 4, 3, 6, 0, 0}, 5, 4, {0, 0, 0, 0, 3, 4, 0, 0}, {3, 0, 1, 2}},
        {"3 clears 3, then 5", 0, {1, 2, 5, 4, 3, 6, 0, 0}, 7, 3, {1, 2, 0, 4, 0, 6, 0, 3}, {4, 2}},
        {"5 clears 5, then 1, 2, 4, 3", 0, {1, 2, 3, 4, 5, 6, 0, 0}, 7, 5, {0, 0, 0, 0, 0, 6, 0, 5}, {4, 0, 1, 3, 2}},
        {"1 clears 1, 5, 4, not 2", 0, {1, 2, 5, 4, 0, 0, 0, 0}, 6, 1, {0, 2, 0, 0, 0, 0, 1, 0}, {0, 2, 3}},
        {"2 clears 2, 5, 4, not 1", 0, {1, 2, 4, 5, 0, 0, 0, 0}, 6, 2, {1, 0, 0, 0, 0, 0, 2, 0}, {1, 3, 2}},
        {"another function clears only its own code",
         0,
         {7, 8, 7, 1, 0, 0, 0, 0},
         4,
         7,
         {0, 8, 0, 1, 7, 0, 0, 0},
         {0, 2}},
        {"32 on a seventh input: the first five keep it",
         0,
         {32, 32, 32, 32, 32, 32, 0, 0},
         7,
         32,
         {32, 32, 32, 32, 32, 0, 0, 32},
         {5}},
        {"32 with five holders clears none",
         0,
         {32, 32, 0, 32, 32, 32, 0, 0},
         2,
         32,
         {32, 32, 32, 32, 32, 32, 0, 0},
         {}},
        {"line 0 leaves I.8 .. I.10 alone",
         0,
         {0, 0, 0, 0, 0, 0, 0, 0, 4, 1, 5},
         0,
         4,
         {4, 0, 0, 0, 0, 0, 0, 0, 4, 1, 5},
         {}},
        {"line 2 clears I.8 .. I.10",
         2,
         {0, 0, 0, 0, 0, 0, 0, 0, 5, 1, 4},
         0,
         4,
         {4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
         {10, 9, 8}},
        {"line 2: 32 walks all eleven inputs",
         2,
         {32, 0, 32, 0, 32, 0, 0, 0, 32, 32, 32},
         1,
         32,
         {32, 32, 32, 0, 32, 0, 0, 0, 32, 32, 0},
         {10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        set_line(c.line);
        for (int image : {0, 1}) {
            SCOPED_TRACE(image);
            set_funcs(image, {});
            for (unsigned n = 0; n < c.before.size(); ++n)
                kx2_set_image16(image, KX2mdb_input_func_offset(n), c.before[n]);
            TKX2Frame_mdb_input* f = input(image);
            f->ComboBox_input[c.input]->setCurrentIndex(c.code);
            std::vector<std::uint16_t> after = c.after;
            after.resize(KX2MDB_INPUTS, 0);
            EXPECT_EQ(funcs(image), after);
            Writes expected;
            for (unsigned n : c.cleared)
                expected.emplace_back(FUNC_REG[n], 0);
            expected.emplace_back(FUNC_REG[c.input], c.code);
            EXPECT_EQ(writes(), (image == 0 ? expected : Writes{}));
            for (unsigned n = 0; n < KX2io_tables[c.line][1]; ++n)
                EXPECT_EQ(f->ComboBox_input[n]->currentIndex(), int(after[n])) << "input " << n;
            page_destroy(&KX2node_mdb_input, image);
        }
    }
}

// "Null-Off" also writes 0 again into every other input without a function; choosing
// the code an input already holds sends nothing.
TEST_F(Kx2MdbInput, NullOffRewritesFreeInputsAndSameCodeSendsNothing)
{
    set_funcs(0, {7, 8, 0, 9, 10, 0, 11, 0});
    TKX2Frame_mdb_input* f = input(0);
    f->ComboBox_input[1]->setCurrentIndex(0);
    EXPECT_EQ(writes(), (Writes{{0x042D, 0}, {0x0430, 0}, {0x0432, 0}, {0x042C, 0}}));
    f->ComboBox_input[0]->setCurrentIndex(1);
    writes();
    // The refill of the list selects the stored item: no user change, nothing sent.
    page_set_texts(&KX2node_mdb_input, 0);
    page_show_values(&KX2node_mdb_input, 0);
    EXPECT_TRUE(writes().empty());
    EXPECT_TRUE(KX2mdb_input_assign(Qx.kx2.par[0], 0, 0, 1).empty());
    EXPECT_EQ(kx2_image16(0, KX2mdb_input_func_offset(0)), 1);
}

// ---- input page: shared words -------------------------------------------------------------

// Each setting changes only its own bit of its word and writes the whole word for the
// drive image; the file image keeps the change to itself.
TEST_F(Kx2MdbInput, SharedWordsChangeOnlyTheirBits)
{
    struct Case {
        const char* name;
        unsigned line;
        std::size_t offset;
        std::uint16_t reg;
        std::uint16_t before, after;
        std::function<void(TKX2Frame_mdb_input*)> act;
    } cases[] = {
        {"analog input 1", 0, 1360, 0x0200, 0xF0F1, 0xF0F5,
         [](auto* f) { f->set_input_an[0]->box->setCurrentIndex(1); }},
        {"analog input 2", 0, 1360, 0x0200, 0xFFFF, 0xFFF7,
         [](auto* f) { f->set_input_an[1]->box->setCurrentIndex(0); }},
        {"analog input 3", 2, 1360, 0x0200, 0x0001, 0x0801,
         [](auto* f) { f->set_input_an[2]->box->setCurrentIndex(1); }},
        {"output 2", 1, 1466, 0x0222, 0x1201, 0x1241, [](auto* f) { f->out2->box->setCurrentIndex(1); }},
        {"level of I.5", 0, 6430, 0x0433, 0x0401, 0x0421, [](auto* f) { f->polarity[5]->box->setCurrentIndex(1); }},
        {"level of I.10", 2, 6430, 0x0433, 0x07FF, 0x03FF, [](auto* f) { f->polarity[10]->box->setCurrentIndex(0); }},
        {"measure enable", 0, 6408, 0x0414, 0x0203, 0x0283, [](auto* f) { f->CheckBox_inx_pos_mis_enable->click(); }},
        {"measure mode", 0, 6408, 0x0414, 0x0083, 0x0283, [](auto* f) { f->mis_mode->box->setCurrentIndex(1); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        set_line(c.line);
        for (int image : {0, 1}) {
            kx2_set_image16(image, c.offset, c.before);
            TKX2Frame_mdb_input* f = input(image);
            c.act(f);
            EXPECT_EQ(kx2_image16(image, c.offset), c.after);
            EXPECT_EQ(writes(), (image == 0 ? Writes{{c.reg, c.after}} : Writes{}));
            page_destroy(&KX2node_mdb_input, image);
        }
    }
    EXPECT_EQ(kx2_image16(0, 6408) & 0x80, 0x80);
}

// ---- input page: texts and layout ---------------------------------------------------------

// The function captions: the name in black, code 32 with its running bit number, grey
// dashes for no function, a code above 32 or one the control mode lacks, the analog
// input not used as a digital input, and I.7 while the shared terminal is output 2.
TEST_F(Kx2MdbInput, FunctionCaptions)
{
    // A Modbus drive file: its control type is 0401h (the drive image takes the drive's).
    set_line(1);
    kx2_set_image16(1, 90, KX2_BUS_MODBUS);
    kx2_set_image16(1, 6404, 3);       // positioner
    kx2_set_image16(1, 1788, 4);       // position table with input start: mode 7
    kx2_set_image16(1, 1360, 0x0004);  // analog input 1 is I.6; analog input 2 stays analog
    kx2_set_image16(1, 1466, 0x0040);  // I.7 works as output 2
    set_funcs(1, {32, 3, 32, 0, 40, 24, 32, 32});
    TKX2Frame_mdb_input* f = input(1);
    struct Expect {
        const char* text;
        std::uint32_t colour;
    } expected[8] = {
        {" Selec./Start: Bit0/In0", BLACK},
        {" Fault reset", BLACK},
        {" Selec./Start: Bit1/In1", BLACK},
        {" -----", GREY},
        {" -----", GREY},  // code 40
        {" -----", GREY},  // cam selection: not in mode 7
        {" Selec./Start: Bit2/In2", BLACK},
        {" -----", GREY},  // output 2
    };
    for (unsigned n = 0; n < 8; ++n) {
        SCOPED_TRACE(n);
        EXPECT_EQ(f->Panel_input[n]->text(), QString::fromUtf8(expected[n].text));
        EXPECT_EQ(ui_font_color(f->Panel_input[n]), expected[n].colour);
    }
    EXPECT_EQ(f->ComboBox_input[4]->currentIndex(), -1) << "no item for a code above 32";
    kx2_set_image16(1, 1466, 0);
    page_show_values(&KX2node_mdb_input, 1);
    EXPECT_EQ(f->Panel_input[7]->text(), "Analog Input 2");
    EXPECT_EQ(ui_font_color(f->Panel_input[7]), BLACK);
    // The Control Set page refreshes the captions after a change of the control type.
    kx2_set_image16(1, 6404, 2);
    KX2mdb_input_refresh_captions(1);
    EXPECT_EQ(f->Panel_input[1]->text(), " Fault reset");
    EXPECT_EQ(f->Panel_input[0]->text(), " -----");
    // Items: black where the function acts in the mode (file window: whatever the drive).
    EXPECT_EQ(KX2mdb_input_item_colour(1, 29, true, false), BLACK);
    EXPECT_EQ(KX2mdb_input_item_colour(1, 32, true, false), GREY);
    EXPECT_EQ(KX2mdb_input_item_colour(1, 29, false, false), GREY);
    EXPECT_EQ(KX2mdb_input_item_colour(1, 32, true, true), 0xFFFFFFu);
    kx2_set_image16(1, 90, 0);
}

// Control type and sub-type texts come from their tables only inside them.
TEST_F(Kx2MdbInput, ControlTextsBoundsChecked)
{
    struct Case {
        std::uint16_t type, pos, speed;
        const char *ctrl, *sub;
    } cases[] = {
        {3, 2, 0, "[3]Position", "Pos-Tab input-selection"},
        {3, 5, 0, "[3]Position", "-----"},
        {3, 0xFFFF, 0, "[3]Position", "-----"},
        {0, 0, 3, "[0]Speed", "Tab-Speed"},
        {0, 0, 2, "[0]Speed", "-----"},
        {5, 0, 3, "-----", "-----"},
        {0xFFFF, 1, 0, "-----", "-----"},
    };
    TKX2Frame_mdb_input* f = input(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + "/" + std::to_string(c.pos));
        kx2_set_image16(1, 6404, c.type);
        kx2_set_image16(1, 1788, c.pos);
        kx2_set_image16(1, 1592, c.speed);
        page_show_values(&KX2node_mdb_input, 1);
        EXPECT_EQ(f->Panel_ctrl_dat->text(), QString::fromUtf8(c.ctrl));
        EXPECT_EQ(f->Panel_tipo_pos_mode->text(), QString::fromUtf8(c.sub));
    }
}

// Rows, setting panels and ADC panels by product line; the list read of the line (A: 22
// registers, B: 26) with the Modbus class; the file window polls nothing and shows dashes.
TEST_F(Kx2MdbInput, LayoutAndListsByLine)
{
    struct Case {
        unsigned line;
        bool rows8, an3, out2;
        std::size_t entries;
    } cases[] = {{0, false, false, false, 22}, {1, false, false, true, 22}, {2, true, true, false, 26}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        set_line(c.line);
        TKX2Frame_mdb_input* f = input(0);
        for (unsigned n = 8; n < 11; ++n)
            EXPECT_EQ(f->Panel_In[n]->isVisibleTo(f), c.rows8);
        EXPECT_EQ(f->set_input_an[2]->panel->isVisibleTo(f), c.an3);
        EXPECT_EQ(f->out2->panel->isVisibleTo(f), c.out2);
        EXPECT_EQ(f->Panel_adc_dat[2]->isVisibleTo(f), c.an3);
        EXPECT_EQ(f->set_input_an[0]->box->itemText(1), c.line == 2 ? "Digital Input 8" : "Digital Input 6");
        link.tick(51);
        f->tick();
        auto reads = link.take(30);
        ASSERT_EQ(reads.size(), 1u);
        EXPECT_EQ(reads[0].cls, KX2_DICT_MODBUS);
        ASSERT_EQ(reads[0].entries.size(), c.entries);
        EXPECT_EQ(reads[0].entries[3].first, 0x042B);
        EXPECT_EQ(reads[0].entries.back().first, 0x030B);
        if (c.line != 2) {
            EXPECT_EQ(reads[0].entries[13].first, 0x041E) << "the low word of a 32-bit value first";
        }
        link.answer_list();
        EXPECT_LE(f->width(), 760);
        page_destroy(&KX2node_mdb_input, 0);
    }
    TKX2Frame_mdb_input* file = input(1);
    EXPECT_FALSE(fb_timer_active(file));
    EXPECT_EQ(file->Panel_adc_dat[0]->text(), "-----");
    EXPECT_EQ(file->Panel_digital_inputs_dat->text(), "-----");
}

// While the page is shown, the list read follows the product line (list A or B) and
// the drive's fieldbus: nothing is asked for while the drive is on another one, the
// list of the line is asked for again once it is back on Modbus, named in the Modbus
// dictionary (also when the page was first shown on the other fieldbus).
TEST_F(Kx2MdbInput, ListFollowsLineAndFieldbus)
{
    link.set_bus_type(KX2_BUS_CANOPEN);
    TKX2Frame_mdb_input* f = input(0);
    auto read_entries = [&]() -> std::size_t {
        link.tick(51);
        f->tick();
        auto reads = link.take(30);
        if (reads.empty())
            return 0;
        link.answer_list();
        EXPECT_EQ(reads.size(), 1u);
        EXPECT_EQ(reads[0].cls, KX2_DICT_MODBUS);
        EXPECT_EQ(reads[0].entries.at(3).first, 0x042B) << "the function word of I.0";
        return reads[0].entries.size();
    };
    EXPECT_EQ(read_entries(), 0u);
    link.set_bus_type(KX2_BUS_MODBUS);
    EXPECT_EQ(read_entries(), 22u);
    set_line(2);
    EXPECT_EQ(read_entries(), 26u);
    link.set_bus_type(KX2_BUS_CANOPEN);
    EXPECT_EQ(read_entries(), 0u);
    EXPECT_EQ(read_entries(), 0u);
    link.set_bus_type(KX2_BUS_MODBUS);
    EXPECT_EQ(read_entries(), 26u);
    set_line(0);
    EXPECT_EQ(read_entries(), 22u);
}

// Labels and hints name the registers of the Modbus dictionary.
TEST_F(Kx2MdbInput, LabelsAndHints)
{
    set_line(2);
    TKX2Frame_mdb_input* f = input(0);
    EXPECT_EQ(caption(f->set_input_an[0]->panel), "[0200h] Set input An1");
    EXPECT_EQ(caption(f->mis_mode->panel), "[0414h] Measuring position mode");
    EXPECT_EQ(caption(f->Panel_adc_str[2]), "[031Ah] ADC3");
    EXPECT_TRUE(f->Panel_input_set[8]->toolTip().startsWith("ModBus address: [044Bh]"));
    EXPECT_TRUE(f->polarity[3]->panel->toolTip().startsWith("ModBus address: [0433h]"));
    EXPECT_TRUE(f->polarity[3]->panel->toolTip().endsWith(" (Bit 3)"));
}

// Under the fieldbus master the polled function words, levels and the shared words
// (taken whole) reach the page; the live values always do.
TEST_F(Kx2MdbInput, RefreshFromTheDrive)
{
    struct Case {
        std::uint8_t e;
        bool taken;
    } cases[] = {{0x01, true}, {0x09, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.e));
        link.set_edit_state(c.e);
        kx2_set_image16(0, 1466, 0x0000);
        kx2_set_image16(0, 6430, 0x0000);
        set_funcs(0, {});
        TKX2Frame_mdb_input* f = input(0);
        link.set_polled16(KX2mdb_input_func_offset(2), 6);
        link.set_polled16(1466, 0x0F40);  // the drive's word: bit 6 and bits of others
        link.set_polled16(6430, 0x0003);
        link.set_polled16(6404, 0);
        link.set_polled16(1360, 0);
        link.set_polled16(6408, 0);
        const std::int16_t adc = -123;
        std::memcpy(&KX2rt.adc2_l, &adc, 2);
        const std::int32_t pos = -70000;
        std::memcpy(&KX2rt.final_position_l, &pos, 4);
        const std::uint16_t word = 0x00A5;
        std::memcpy(&KX2rt.mdb_030b_l, &word, 2);
        link.tick(10);
        f->tick();
        EXPECT_EQ(f->ComboBox_input[2]->currentIndex(), c.taken ? 6 : 0);
        EXPECT_EQ(kx2_image16(0, 1466), c.taken ? 0x0F40 : 0x0000) << "the drive's whole word is taken";
        EXPECT_EQ(f->polarity[1]->box->currentIndex(), c.taken ? 1 : 0);
        EXPECT_EQ(f->Panel_adc_dat[1]->text(), "-123");
        EXPECT_EQ(f->Panel_pos_cmp_mis2_dat->text(), "-70000");
        EXPECT_EQ(f->Panel_digital_inputs_dat->text(), "00A5h");
        EXPECT_TRUE(writes().empty());
        link.answer_list();
        page_destroy(&KX2node_mdb_input, 0);
    }
}

// ---- homing and jog pages -----------------------------------------------------------------

// The method list stands for the codes: a code the list lacks shows "no homing" without
// changing the word; a chosen item writes its code.
TEST_F(Kx2MdbInput, HomingMethodItemsAndCodes)
{
    struct Case {
        std::int16_t stored;
        int item;
    } shown[] = {{-4, 0}, {0, 4}, {14, 18}, {15, 4}, {16, 4}, {17, 19}, {31, 4}, {33, 33}, {35, 35}, {36, 4}, {-5, 4}};
    page_create(&KX2node_mdb_pos_hp, 0, &area);
    auto* method = named<QComboBox>(page_of(&KX2node_mdb_pos_hp, 0), "ComboBox_hp_modo");
    link.take();
    for (const Case& c : shown) {
        SCOPED_TRACE(c.stored);
        kx2_set_image16(0, 1640, std::uint16_t(c.stored));
        page_show_values(&KX2node_mdb_pos_hp, 0);
        EXPECT_EQ(method->currentIndex(), c.item);
        EXPECT_EQ(std::int16_t(kx2_image16(0, 1640)), c.stored);
    }
    EXPECT_TRUE(writes().empty());
    struct Pick {
        int item;
        std::int16_t code;
    } picks[] = {{19, 17}, {33, 33}, {0, -4}, {18, 14}};
    for (const Pick& p : picks) {
        SCOPED_TRACE(p.item);
        pick(method, p.item);
        EXPECT_EQ(std::int16_t(kx2_image16(0, 1640)), p.code);
        EXPECT_EQ(writes(), (Writes{{0x0640, std::uint16_t(p.code)}}));
    }
}

// The homing page of every node polls the Modbus registers (no fieldbus, Modbus) or the
// Profidrive parameter numbers (Profinet, Profibus) and labels them so; on a fieldbus
// without these objects it names and polls nothing (no dictionary message).
TEST_F(Kx2MdbInput, HomingObjectsByFieldbus)
{
    using Entries = std::vector<std::uint16_t>;
    const Entries mdb = {0x0640, 0x0648, 0x0647, 0x0642, 0x0641, 0x0644, 0x0643, 0x0646, 0x0645, 0x0649, 0x064A};
    const Entries prf = {120, 124, 121, 122, 123, 125, 126};
    struct Case {
        const _Page_Node* node;
        std::uint16_t bus;
        std::uint8_t cls;
        Entries entries;
        const char* method;
        const char* current;
    } cases[] = {
        {&KX2node_mdb_pos_hp, KX2_BUS_MODBUS, KX2_DICT_MODBUS, mdb, "[0640h] Homing method", "[0649h] Current max [%]"},
        {&KX2node_mdb_axis_hp, KX2_BUS_NONE, KX2_DICT_MODBUS, mdb, "Homing method", "Current max [%]"},
        {&KX2node_prfdrv_homing, KX2_BUS_PROFINET, KX2_DICT_PROFINET, prf, "[120", "[125"},
        {&KX2node_prfdrv_homing, KX2_BUS_PROFIBUS, KX2_DICT_PROFIBUS, prf, "[120", "[125"},
        {&KX2node_prfdrv_homing, KX2_BUS_CANOPEN, 0, {}, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.bus));
        link.set_bus_type(c.bus);
        KX2bus_clear_last_message();
        page_create(c.node, 0, &area);
        Vpage* f = page_of(c.node, 0);
        ASSERT_TRUE(f);
        QWidget* method = named<QWidget>(f, "Panel_hp_modo");
        QWidget* current = named<QWidget>(f, "FlowPanel_hp_cor_bm");
        if (*c.method) {
            EXPECT_TRUE(caption(method).startsWith(QString::fromUtf8(c.method))) << caption(method).toStdString();
            EXPECT_TRUE(caption(current).startsWith(QString::fromUtf8(c.current))) << caption(current).toStdString();
        } else {
            EXPECT_TRUE(caption(method).isEmpty());
        }
        link.take();
        link.tick(51);
        fb_tick(f);
        auto reads = link.take(30);
        Entries got;
        for (const Kx2Request& r : reads) {
            EXPECT_EQ(r.cls, c.cls);
            for (const auto& e : r.entries)
                got.push_back(e.first);
        }
        EXPECT_EQ(got, c.entries);
        EXPECT_EQ(KX2bus_last_message(), "");
        link.answer_list();
        page_destroy(c.node, 0);
    }
}

// The editors store raw values: tenths for the current limit; 32-bit values whole.
TEST_F(Kx2MdbInput, HomingAndJogEditorsWrite)
{
    struct Case {
        const char* name;
        const _Page_Node* node;
        std::function<QLineEdit*()> edit;
        const char* text;
        std::size_t offset;
        int width;
        std::uint32_t raw;
    } cases[] = {
        {"current limit", &KX2node_mdb_pos_hp,
         [] { return memo_of(page_of(&KX2node_mdb_pos_hp, 0), "FlowPanel_hp_cor_bm"); }, "95.0", 1642, 2, 950},
        {"home shift", &KX2node_mdb_pos_hp, [] { return memo_of(page_of(&KX2node_mdb_pos_hp, 0), "FlowPanel_hp_pos"); },
         "-100000", 1624, 4, std::uint32_t(-100000)},
        {"search speed", &KX2node_mdb_axis_hp,
         [] { return memo_of(page_of(&KX2node_mdb_axis_hp, 0), "FlowPanel_pos_hp_vel_search"); }, "2147483647", 1628, 4,
         2147483647u},
        {"jog deceleration", &KX2node_mdb_jog_cam,
         [] { return memo_of(page_of(&KX2node_mdb_jog_cam, 0), "FlowPanel_pos_jog_dec"); }, "70000", 1340, 4, 70000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        page_create(c.node, 0, &area);
        link.take();
        type_enter(c.edit(), QString::fromLatin1(c.text).replace('.', memoupdwx::decimal_separator()));
        std::uint32_t v = 0;
        std::memcpy(&v, Qx.kx2.par[0].raw + c.offset, std::size_t(c.width));
        EXPECT_EQ(v, c.raw);
        EXPECT_EQ(link.take(4).size(), 1u);
        page_destroy(c.node, 0);
    }
    ExpectMessages range([](const UiMessage&) { return true; }, UI_ID_OK, ExpectMessages::Required);
    page_create(&KX2node_mdb_pos_hp, 0, &area);
    type_enter(memo_of(page_of(&KX2node_mdb_pos_hp, 0), "FlowPanel_hp_cor_bm"),
               "95" + QString(memoupdwx::decimal_separator()) + "1");
    EXPECT_EQ(kx2_image16(0, 1642), 950);
}

// The three jog nodes show one page on the same fields: an edit under the cam jog shows
// under the position jog; the page polls the six jog registers; the file copy polls nothing.
TEST_F(Kx2MdbInput, JogNodesShareTheFields)
{
    page_create(&KX2node_mdb_jog_cam, 0, &area);
    type_enter(memo_of(page_of(&KX2node_mdb_jog_cam, 0), "FlowPanel_pos_jog_rif"), "4321");
    page_destroy(&KX2node_mdb_jog_cam, 0);
    for (const _Page_Node* node : {&KX2node_mdb_jog_pos, &KX2node_mdb_jog_gearbox}) {
        page_create(node, 0, &area);
        Vpage* f = page_of(node, 0);
        ASSERT_TRUE(f);
        EXPECT_EQ(memo_of(f, "FlowPanel_pos_jog_rif")->text(), "4321");
        EXPECT_EQ(caption(named<QWidget>(f, "FlowPanel_pos_jog_acc")), "[0614h,0615h] Accel.");
        link.take();
        link.tick(51);
        fb_tick(f);
        auto reads = link.take(30);
        ASSERT_EQ(reads.size(), 1u);
        EXPECT_EQ(reads[0].entries, (std::vector<std::pair<std::uint16_t, std::uint8_t>>{
                                        {0x0613, 0}, {0x0612, 0}, {0x0615, 0}, {0x0614, 0}, {0x0617, 0}, {0x0616, 0}}));
        link.answer_list();
        page_destroy(node, 0);
    }
    page_create(&KX2node_mdb_jog_pos, 1, &area);
    EXPECT_FALSE(fb_timer_active(page_of(&KX2node_mdb_jog_pos, 1)));
}

}  // namespace
