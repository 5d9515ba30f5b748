// The Modbus position setting, position parameters and input-x pages on the fake link:
// the list each page polls, the bits of the shared positioner input word each control
// owns, combo items against register values (values without an item included), the
// rounding rule, refresh only while the master is in control, the file copy that sends
// nothing, and a drive on another fieldbus that is asked for nothing.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <cstring>
#include <functional>
#include <string>

#include "core/Globvar.h"
#include "core/Vpage.h"
#include "kx2fieldbus/Fbpage.h"
#include "kx2/fieldbus/KX2Frm_mdb_pos_tac.h"
#include "kx2/main/Kx2treelist.h"
#include "kx2pages/Kx2fakelink.h"
#include "link/Comx.h"
#include "model/Kx2rt.h"
#include "testutil.h"

namespace {

constexpr std::size_t FLAGS = 1780;  // positioner input word 0600h

using Entries = std::vector<std::pair<std::uint16_t, std::uint8_t>>;
using Writes = std::vector<std::pair<std::uint16_t, std::uint32_t>>;

Vpage* ctrl(int i) { return page_of(&KX2node_mdb_pos_ctrl, i); }
QLineEdit* error_max(int i) { return memo_of(ctrl(i), "FlowPanel_error_max"); }
QLineEdit* error_time(int i) { return memo_of(ctrl(i), "FlowPanel_error_time"); }
Vpage* par(int i) { return page_of(&KX2node_mdb_pos_par, i); }
QComboBox* par_combo(int i, const char* name) { return named<QComboBox>(par(i), name); }
QComboBox* rounding(int i) { return par_combo(i, "ComboBox_pos_jerk_time"); }
QCheckBox* par_check(int i, const char* name) { return named<QCheckBox>(par(i), name); }
QLabel* par_label(int i, const char* name) { return named<QLabel>(par(i), name); }
Vpage* tac(int i) { return page_of(&KX2node_mdb_pos_tac, i); }
QCheckBox* tac_enable(int i) { return named<QCheckBox>(tac(i), "CheckBox_enable_inx_tac"); }
QLabel* tac_label(int i, const char* name) { return named<QLabel>(tac(i), name); }

void set32(std::uint8_t* p, std::uint32_t v) { std::memcpy(p, &v, 4); }
std::uint32_t get32(const std::uint8_t* p)
{
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

class Kx2MdbPos : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetDat.language = 1;
        link.set_bus_type(KX2_BUS_MODBUS);
        area.resize(800, 700);
        area.show();
        for (int image : {0, 1})
            kx2_set_image16(image, FLAGS, 0);
    }
    void TearDown() override
    {
        for (const _Page_Node* n : nodes)
            for (int image : {0, 1})
                page_destroy(n, image);
    }
    Writes writes()
    {
        Writes out;
        for (const Kx2Request& r : link.take(4))
            out.emplace_back(r.index, r.value);
        return out;
    }

    const _Page_Node* nodes[3] = {&KX2node_mdb_pos_ctrl, &KX2node_mdb_pos_par, &KX2node_mdb_pos_tac};
    Kx2FakeLink link;
    QWidget area;
};

// Each page reads its registers (both registers of each 32-bit value, the actual
// position from the runtime record) in one Modbus list read; without fieldbus the same
// registers are the drive's own.
TEST_F(Kx2MdbPos, PagesPollTheirRegisters)
{
    const Entries lists[3] = {
        {{0x040F, 0}, {0x040E, 0}, {0x0410, 0}},
        {{0x0611, 0},
         {0x0600, 0},
         {0x0622, 0},
         {0x0608, 0},
         {0x0607, 0},
         {0x061E, 0},
         {0x060E, 0},
         {0x060D, 0},
         {0x061B, 0},
         {0x061A, 0},
         {0x0619, 0},
         {0x0618, 0},
         {0x062B, 0},
         {0x062C, 0},
         {0x062E, 0},
         {0x062D, 0}},
        {{0x0600, 0}, {0x0620, 0}, {0x061F, 0}, {0x0306, 0}, {0x0305, 0}},
    };
    for (std::uint16_t bus : {KX2_BUS_MODBUS, KX2_BUS_NONE}) {
        link.set_bus_type(bus);
        for (int k = 0; k < 3; ++k) {
            SCOPED_TRACE(std::string(page_node_title(nodes[k], 1)) + " bus " + std::to_string(bus));
            page_create(nodes[k], 0, &area);
            Vpage* f = page_of(nodes[k], 0);
            ASSERT_TRUE(f && fb_timer(f));
            EXPECT_EQ(fb_timer(f)->interval(), 10);
            link.take();
            link.tick(51);
            fb_tick(f);
            auto reads = link.take(30);
            ASSERT_EQ(reads.size(), 1u);
            EXPECT_EQ(reads[0].cls, KX2_DICT_MODBUS);
            EXPECT_EQ(reads[0].entries, lists[k]);
            link.answer_list();
            page_destroy(nodes[k], 0);
        }
    }
}

// A page left over from a drive now on CANopen names nothing and asks for nothing (an
// unknown register would raise a message box, which fails the test).
TEST_F(Kx2MdbPos, OtherFieldbusAsksForNothing)
{
    link.set_bus_type(KX2_BUS_CANOPEN);
    for (const _Page_Node* n : nodes) {
        SCOPED_TRACE(page_node_title(n, 1));
        page_create(n, 0, &area);
        Vpage* f = page_of(n, 0);
        ASSERT_TRUE(f);
        page_set_texts(n, 0);
        link.tick(100);
        fb_tick(f);
        EXPECT_TRUE(link.take().empty());
        page_destroy(n, 0);
    }
}

// Every control of the shared word 0600h changes only its own bit and writes the whole
// word; on the drive file's copy the same change stays in image 1 and nothing is sent.
TEST_F(Kx2MdbPos, SharedWordChangesOnlyOwnBits)
{
    struct Case {
        const char* name;
        const _Page_Node* node;
        std::uint16_t before, after;
        std::function<void(int)> act;
        std::function<QString(int)> hex;
    } cases[] = {
        {"rounding by time", &KX2node_mdb_pos_par, 0xFFF7, 0xFFFF, [](int i) { pick(rounding(i), 1); },
         [](int i) { return par_label(i, "Panel_flgx_pos_jerk_time")->text(); }},
        {"rounding by jerk", &KX2node_mdb_pos_par, 0x0008, 0x0000, [](int i) { pick(rounding(i), 0); },
         [](int i) { return par_label(i, "Panel_flgx_pos_jerk_time")->text(); }},
        {"position limits", &KX2node_mdb_pos_par, 0xA5A5, 0xA5A7,
         [](int i) { par_check(i, "CheckBox_limit_pos")->click(); },
         [](int i) { return par_label(i, "Panel_par_pos_flg_dat_enable_limit_pos")->text(); }},
        {"torque limit", &KX2node_mdb_pos_par, 0xFFFF, 0xFFFB,
         [](int i) { par_check(i, "CheckBox_pos_torque_limit")->click(); },
         [](int i) { return par_label(i, "Panel_par_pos_flg_dat_enable_torque_limit")->text(); }},
        {"input x", &KX2node_mdb_pos_tac, 0x002F, 0x003F, [](int i) { tac_enable(i)->click(); },
         [](int i) { return tac_label(i, "Panel_flgx_pos")->text(); }},
    };
    link.set_edit_state(0x09);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int image : {0, 1}) {
            kx2_set_image16(image, FLAGS, c.before);
            page_create(c.node, image, &area);
            link.take();
            c.act(image);
            EXPECT_EQ(kx2_image16(image, FLAGS), c.after);
            EXPECT_EQ(c.hex(image), QString::asprintf("%04Xh", c.after));
            EXPECT_EQ(writes(), (image == 0 ? Writes{{0x0600, c.after}} : Writes{}));
            page_destroy(c.node, image);
        }
    }
}

// A register value shows its item, one without an item shows dashes and no item; a
// chosen item becomes the value and is sent (also from a value without an item).
TEST_F(Kx2MdbPos, CombosMapValuesAndItems)
{
    struct Case {
        const char* name;
        const char* combo;
        std::size_t offset;
        std::uint16_t reg;
        int count;
        std::uint16_t without_item;
    } cases[] = {
        {"profile type", "ComboBox_pos_profile_type", 1784, 0x0611, 2, 0xFFFF},
        {"restart", "ComboBox_mode_restart_quota", 1794, 0x062B, 5, 5},
        {"end", "ComboBox_mode_end_quota", 1796, 0x062C, 4, 4},
    };
    link.set_edit_state(0x09);
    page_create(&KX2node_mdb_pos_par, 0, &area);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QComboBox* box = par_combo(0, c.combo);
        ASSERT_EQ(box->count(), c.count);
        for (int v = 0; v < c.count; ++v) {
            kx2_set_image16(0, c.offset, std::uint16_t(v));
            page_show_values(&KX2node_mdb_pos_par, 0);
            EXPECT_EQ(box->currentIndex(), v);
        }
        kx2_set_image16(0, c.offset, c.without_item);
        page_show_values(&KX2node_mdb_pos_par, 0);
        EXPECT_EQ(box->currentIndex(), -1);
        EXPECT_EQ(box->placeholderText(), "-----");
        link.take();
        for (int item : {c.count - 1, 0}) {
            pick(box, item);
            EXPECT_EQ(kx2_image16(0, c.offset), item);
            EXPECT_EQ(writes(), (Writes{{c.reg, std::uint32_t(item)}}));
        }
    }
    // the items in Italian, with the quoted letter of the S profile
    SetDat.language = 0;
    page_set_texts(&KX2node_mdb_pos_par, 0);
    EXPECT_EQ(par_combo(0, "ComboBox_pos_profile_type")->itemText(0), "[0] Profilo \"S\"");
    EXPECT_EQ(par_combo(0, "ComboBox_mode_restart_quota")->itemText(4), "Azzera Origine");
    EXPECT_EQ(par_combo(0, "ComboBox_mode_end_quota")->itemText(3), "Termina ciclo");
    EXPECT_TRUE(link.take(4).empty()) << "refilled items send nothing";
}

// Jerk and smoothing time: the one not chosen by bit 3 is greyed and locked, on the
// drive and on the drive file's copy, as soon as the rounding changes.
TEST_F(Kx2MdbPos, RoundingRule)
{
    link.set_edit_state(0x09);
    for (int image : {0, 1}) {
        SCOPED_TRACE(image);
        page_create(&KX2node_mdb_pos_par, image, &area);
        QLineEdit* jerk = memo_of(par(image), "FlowPanel_pos_jerk");
        QLineEdit* time = memo_of(par(image), "FlowPanel_pos_time_smooth");
        EXPECT_TRUE(jerk->isEnabled());
        EXPECT_FALSE(time->isEnabled());
        pick(rounding(image), 1);
        EXPECT_FALSE(jerk->isEnabled());
        EXPECT_TRUE(time->isEnabled());
        EXPECT_EQ(named<Upanel>(par(image), "FlowPanel_pos_jerk")->captionColor(), 0x808080u);
        pick(rounding(image), 0);
        EXPECT_TRUE(jerk->isEnabled());
        EXPECT_FALSE(time->isEnabled());
        page_destroy(&KX2node_mdb_pos_par, image);
    }
}

// The edits write their registers (a 32-bit value once, named by the first register of
// its pair, the high word) and refuse values outside their ranges, keeping the field.
TEST_F(Kx2MdbPos, EditsWriteAndRefuseOutOfRange)
{
    struct Case {
        const char* name;
        const _Page_Node* node;
        std::function<QLineEdit*()> edit;
        const char* text;
        std::size_t offset;
        bool accepted;
        std::uint16_t reg;
    } cases[] = {
        {"error max", &KX2node_mdb_pos_ctrl, [] { return error_max(0); }, "2147483647", 1344, true, 0x040E},
        {"error max 0", &KX2node_mdb_pos_ctrl, [] { return error_max(0); }, "0", 1344, false, 0},
        {"error time 9", &KX2node_mdb_pos_ctrl, [] { return error_time(0); }, "9", 1352, false, 0},
        {"error time 10001", &KX2node_mdb_pos_ctrl, [] { return error_time(0); }, "10001", 1352, false, 0},
        {"error time 10", &KX2node_mdb_pos_ctrl, [] { return error_time(0); }, "10", 1352, true, 0x0410},
        {"time 0", &KX2node_mdb_pos_par, [] { return memo_of(par(0), "FlowPanel_pos_time_smooth"); }, "0", 1786, false,
         0},
        {"time 65535", &KX2node_mdb_pos_par, [] { return memo_of(par(0), "FlowPanel_pos_time_smooth"); }, "65535", 1786,
         true, 0x061E},
        {"home offset", &KX2node_mdb_pos_par, [] { return memo_of(par(0), "FlowPanel_pos_home_offset"); },
         "-2147483648", 1752, true, 0x060D},
        {"threshold", &KX2node_mdb_pos_par, [] { return memo_of(par(0), "FlowPanel_delta_pos_reached"); }, "123456",
         1776, true, 0x062D},
        {"input-x position", &KX2node_mdb_pos_tac, [] { return memo_of(tac(0), "FlowPanel_pos_tac"); }, "-5", 1748,
         true, 0x061F},
    };
    link.set_edit_state(0x09);
    kx2_set_image16(0, FLAGS, 0x0008);  // rounding by time: the time edit is open
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        set32(Qx.kx2.par[0].raw + c.offset, 0x00000014);  // 20 in each field (the low word of 16-bit ones)
        page_create(c.node, 0, &area);
        link.take();
        if (c.accepted) {
            type_enter(c.edit(), c.text);
            EXPECT_EQ(c.edit()->text(), c.text);
            const Writes w = writes();
            ASSERT_EQ(w.size(), 1u);
            EXPECT_EQ(w[0].first, c.reg);
        } else {
            {
                ExpectMessages range([](const UiMessage&) { return true; }, UI_ID_OK, ExpectMessages::Required);
                type_enter(c.edit(), c.text);
            }
            EXPECT_EQ(get32(Qx.kx2.par[0].raw + c.offset), 0x00000014u);
            for (const Kx2Request& r : link.take(4))  // the edit may send its value again, never the refused one
                EXPECT_EQ(r.value, 20u);
        }
        page_destroy(c.node, 0);
    }
}

// Polled values reach the pages only while the image was read, the fieldbus master
// controls the drive and the drive has a fieldbus; the shared word is taken whole, every
// page's controls of it following; the actual position follows always.
TEST_F(Kx2MdbPos, RefreshOnlyUnderTheMaster)
{
    struct Case {
        std::uint16_t bus;
        std::uint8_t e;
        bool image_read;
        bool taken;
    } cases[] = {{KX2_BUS_MODBUS, 0x01, true, true},
                 {KX2_BUS_MODBUS, 0x09, true, false},
                 {KX2_BUS_NONE, 0x01, true, false},
                 {KX2_BUS_MODBUS, 0x01, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE("bus " + std::to_string(c.bus) + " e " + std::to_string(c.e));
        link.set_bus_type(c.bus);
        link.set_edit_state(c.e);
        link.set_image_read(true);
        kx2_set_image16(0, FLAGS, 0x0020);
        set32(Qx.kx2.par[0].raw + 1344, 100);
        kx2_set_image16(0, 1784, 0);
        set32(Qx.kx2.par[4].raw + 1344, 100);
        link.set_polled16(1784, 0);
        std::int32_t pos = 0;
        std::memcpy(&KX2rt.mdb_0305, &pos, 4);
        for (const _Page_Node* n : nodes)
            page_create(n, 0, &area);
        link.set_image_read(c.image_read);
        link.set_polled16(FLAGS, 0x801A);  // bits 1, 3, 4 set, bit 5 clear, bit 15 the drive's own
        link.set_polled16(1784, 1);        // trapezoidal profile
        set32(Qx.kx2.par[4].raw + 1344, 777);
        pos = -4321;
        std::memcpy(&KX2rt.mdb_0305_l, &pos, 4);
        link.tick(10);
        for (const _Page_Node* n : nodes)
            fb_tick(page_of(n, 0));
        EXPECT_EQ(kx2_image16(0, FLAGS), c.taken ? 0x801A : 0x0020) << "the whole word, bit 15 too";
        EXPECT_EQ(rounding(0)->currentIndex(), c.taken ? 1 : 0);
        EXPECT_EQ(par_check(0, "CheckBox_limit_pos")->isChecked(), c.taken);
        EXPECT_EQ(tac_enable(0)->isChecked(), c.taken);
        EXPECT_EQ(tac_label(0, "Panel_flgx_pos")->text(), c.taken ? "801Ah" : "0020h");
        EXPECT_EQ(par_combo(0, "ComboBox_pos_profile_type")->currentIndex(), c.taken ? 1 : 0);
        EXPECT_EQ(get32(Qx.kx2.par[0].raw + 1344), c.taken ? 777u : 100u);
        EXPECT_EQ(error_max(0)->text(), c.taken ? "777" : "100");
        EXPECT_EQ(tac_label(0, "Panel_mdb_pos_mis_dat")->text(), c.image_read ? "-4321" : "0");
        EXPECT_TRUE(link.take(4).empty()) << "a polled change sends nothing";
        link.answer_list();
        for (const _Page_Node* n : nodes)
            page_destroy(n, 0);
    }
}

// The drive file's copy polls nothing, sends nothing and leaves the actual position
// empty; its controls stay open to edits.
TEST_F(Kx2MdbPos, FileCopySendsNothing)
{
    for (const _Page_Node* n : nodes) {
        SCOPED_TRACE(page_node_title(n, 1));
        page_create(n, 1, &area);
        Vpage* f = page_of(n, 1);
        EXPECT_FALSE(fb_timer_active(f));
        link.tick(100);
        fb_tick(f);
    }
    EXPECT_TRUE(tac_label(1, "Panel_mdb_pos_mis_dat")->text().isEmpty());
    EXPECT_TRUE(tac_enable(1)->isEnabled());
    EXPECT_TRUE(par_combo(1, "ComboBox_pos_profile_type")->isEnabled());
    type_enter(error_max(1), "4242");
    EXPECT_EQ(get32(Qx.kx2.par[1].raw + 1344), 4242u);
    EXPECT_TRUE(link.take().empty());
}

}  // namespace
