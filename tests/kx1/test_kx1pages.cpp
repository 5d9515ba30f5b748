// The KX1 parameter pages of the advanced and reserved setup, the field bus page, the
// alarm memory and alarm mode pages, the system-state dialog with the alarm table, and
// one page end to end against the simulated drive on a pty.
#include <gtest/gtest.h>

#include <QApplication>
#include <algorithm>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <cmath>
#include <cstring>
#include <functional>

#include "core/Globvar.h"
#include "controls/Descpage.h"
#include "controls/MemoUpDwx.h"
#include "core/Vpage.h"
#include "core/Utx.h"
#include "kx1/KX1Allarmi.h"
#include "kx1/KX1main.h"
#include "kx1/KX1tree.h"
#include "kx1/blocks/Kx1blocks.h"
#include "kx1/pages/KX1Frm_fan_ctrl.h"
#include "kx1/pages/KX1Frm_field_bus.h"
#include "kx1/pages/KX1Frm_input_flt.h"
#include "kx1/pages/KX1Frm_limiti.h"
#include "kx1/files/KX1dattxrx.h"
#include "kx1/pages/KX1Frm_mem_alarm.h"
#include "kx1/pages/KX1Frm_modo_allarmi.h"
#include "kx1/pages/KX1Frm_mot_feedback.h"
#include "kx1/pages/KX1Frm_output.h"
#include "kx1/pages/KX1Frm_resistenza_fren.h"
#include "kx1/pages/KX1Frm_setup_avanzato.h"
#include "kx1/pages/KX1Frm_soglie_tensione.h"
#include "kx1/pages/KX1Frm_taglia_drive.h"
#include "kx1/pages/KX1Frm_test_I2t.h"
#include "link/Sercom.h"
#include "model/Kx1busx.h"
#include "model/Kx1init.h"
#include "model/Kx1size.h"
#include "platform/Ucontrols.h"
#include "platform/Uimage.h"
#include "platform/Uix.h"
#include "sim/Kx1sim.h"
#include "testutil.h"

namespace {
// A frame the link queued: command, and for a parameter write its index and value.
struct Sent {
    // Byte 1 of the frame. The tests here look for 4 (parameter write), 3 (image read), 8
    // (two-byte command) and 30 (object list read).
    std::uint8_t cmd;
    std::uint16_t index;
    std::uint32_t value;
    std::uint8_t b0, b1;  // first two payload bytes (command 8: code, value)
};

// Empties the link's transmit queue and keeps a decoded copy of each frame in sending order. Tests
// call it once before an action to throw away what showing a page queued, and again afterwards, so
// that what they count comes from the action alone. Reading the head and popping it are separate
// steps; without the pop the loop would not end. For command 4, bytes 02 07 at positions 2 and 3
// give index 0x0207, and 00 00 05 DC at 6 to 9 give value 1500.
std::vector<Sent> drain_queue()
{
    std::vector<Sent> out;
    while (KX1ser_queue_count() > 0) {
        _Kx1_Tx_Node n;
        KX1ser_queue_next(n);
        Sent s{n.bytes[1], 0, 0, n.bytes[2], n.bytes[3]};
        if (s.cmd == 4) {
            s.index = std::uint16_t(n.bytes[2] << 8 | n.bytes[3]);
            // The two upper bytes are widened before the shift: a byte promotes to a signed int,
            // and one of 0x80 or more shifted by 24 would not fit in it. The lower two cannot
            // overflow.
            s.value = std::uint32_t(n.bytes[6]) << 24 | std::uint32_t(n.bytes[7]) << 16 | n.bytes[8] << 8 | n.bytes[9];
        }
        out.push_back(s);
        KX1ser_queue_pop();
    }
    return out;
}

// Parameter writes among the queued frames: index -> value, in order.
std::vector<std::pair<std::uint16_t, std::uint32_t>> writes(const std::vector<Sent>& sent)
{
    // Repeated writes of one parameter stay separate entries, so size() counts frames and not
    // distinct parameters. Polls and two-byte commands are left out, so an empty result does not
    // mean an empty queue; tests that need that check drain_queue() itself.
    std::vector<std::pair<std::uint16_t, std::uint32_t>> w;
    for (const Sent& s : sent)
        if (s.cmd == 4)
            w.emplace_back(s.index, s.value);
    return w;
}

// Types a value into an edit and commits it with Enter.
void type_into(MemoUpDwx<std::uint16_t>* e, const QString& text)
{
    e->memo->setFocus();
    // The tests write numbers with a point, while the edit expects the separator in use, so "45.5"
    // becomes "45,5" where that is a comma. QString::replace works in place, hence the copy of the
    // const argument.
    QString t = text;
    e->memo->setText(t.replace('.', memoupdwx::decimal_separator()));
    QTest::keyClick(e->memo, Qt::Key_Return);
    // Giving up the focus can commit the value a second time after Enter, so callers should not
    // expect exactly one write from this helper.
    e->memo->clearFocus();
}

// The generic page shown for a node and image, and the numeric edit of one of its rows.
Descpage* desc_page(const _Page_Node* node, int image) { return dynamic_cast<Descpage*>(page_of(node, image)); }
// Gives null when the page of that node and image is not a generic one or has no such row. Most
// callers use the result directly, so the page has to be created first, by show_node for image 0
// or page_create for image 1.
MemoUpDwx<std::uint16_t>* page_edit(const _Page_Node* node, int image, int row)
{
    Descpage* p = desc_page(node, image);
    return p ? p->edit<std::uint16_t>(row) : nullptr;
}
// Works for image 0 only and checks nothing: the page must be shown as a generic page, and the
// name must belong to a panel, because the cast is not verified.
Upanel* page_panel(const _Page_Node* node, const char* name)
{
    return static_cast<Upanel*>(desc_page(node, 0)->host(name));
}

// A cell without an item reads as an empty string, the same as an item with empty text, so check
// rowCount() as well where the difference matters.
QString cell(QTableWidget* g, int row, int col) { return g->item(row, col) ? g->item(row, col)->text() : QString(); }
// Unlike cell(), this needs an existing item in the cell, since it goes straight to the item's
// text brush.
std::uint32_t cell_colour(QTableWidget* g, int row, int col)
{
    return ui_colorref(g->item(row, col)->foreground().color());
}

// Fixture around one main window. A test calls open() to build the window for a product line, then
// either served(), which fakes a connected link in the global state, or connect_sim(), which
// really connects to the simulated drive. After that show_node() brings a page up through the menu
// tree. The window's timers stand still throughout, so page ticks, monitors and link steps happen
// only when a test or run_until() makes them.
class Kx1Pages : public ::testing::Test {
protected:
    // The settings path points into the scratch folder before open() saves, so a run leaves the
    // user's own settings alone. Language 1 is the English the expected texts are written in.
    void SetUp() override
    {
        Qx.cm.working_folder = dir.path();
        Qx.cm.settings_path = dir.file("set_dat.dat");
        SetDat.family = 0;
        SetDat.language = 1;
        SetDat.main_width = 1200;
        SetDat.main_height = 820;
    }
    // The window goes first, then the frames it left in the queue, so the next test starts with
    // none. Tests that delete the window themselves set w to null, which makes the delete here
    // harmless. The ports are stopped while sim, a member of the fixture, still exists.
    void TearDown() override
    {
        delete w;
        w = nullptr;
        KX1ser_queue_clear();
        for (const std::string& p : ports)
            kx1sim_stop_pty(p);
        Qx.cm.settings_path.clear();
    }
    void open(unsigned line = 0)
    {
        SetDat.kx1_flags = std::uint8_t(line << 3);
        utx_save_settings();
        w = new TKX1Form_main(nullptr);
        w->show();
        // With both timers stopped nothing steps the link or refreshes the pages behind the test's
        // back, and the state set by served() stays as written.
        w->Timer_com->stop();
        w->Timer_ctrl->stop();
        QApplication::processEvents();
        Qx.cm.access = ACCESS_RESERVED;  // as the service switch gives: the reserved pages
    }
    // The link as the pages see a served drive whose image was read (no threads run):
    // writes and reads are queued and can be looked at. The PC controls the drive, so
    // that no page takes polled values (no drive answers here).
    void served(std::uint8_t edit_state = 0x01)
    {
        Qx.kx1.link.main_state = 0x08;
        Qx.kx1.link.tx_state = 2;
        Qx.kx1.link.flags = KX1_LINK_CONNECTED | KX1_LINK_IDENTIFIED | KX1_LINK_COMPATIBLE;
        Qx.kx1.link.image_flags = KX1_IMG_READY;
        Qx.kx1.link.link_mode = 1;
        // This changes the global state only. A page already on screen gets a new edit state
        // through page_set_edit_state, as the alarm memory and field bus tests do.
        Qx.kx1.main.edit_state = edit_state;
    }
    void show_node(_Page_Node* node)
    {
        // The tree can lack the node when the bus type was changed without a tree update, so it is
        // rebuilt once and searched again before the helper gives up.
        QTreeWidgetItem* it = KX1tree_find_node(w->TreeView_menu, node);
        if (!it) {
            KX1tree_rebuild(w->TreeView_menu, KX1tree_root_list, nullptr, 0);
            it = KX1tree_find_node(w->TreeView_menu, node);
        }
        ASSERT_NE(it, nullptr) << node->title[1];
        // Selecting the item that is already current emits no change signal in Qt, so nothing
        // would be shown; in that case the page is brought up by a direct call.
        if (w->TreeView_menu->currentItem() == it)
            KX1main_show_page(0, w->ScrollBox_Menu);
        else
            w->TreeView_menu->setCurrentItem(it);
        // A failed ASSERT here leaves only this helper, not the test that called it. Tests
        // therefore check the page pointer again before they use it.
        ASSERT_EQ(Qx.kx1.main.cur_node[0], node);
    }
    std::string serve()
    {
        // The port name is remembered so that TearDown can stop the server even when the test ends
        // early on a failed assertion.
        const std::string port = kx1sim_serve_pty(sim);
        ports.push_back(port);
        return port;
    }
    // Runs the link by hand until done() holds or the time is up, and returns whether it held.
    // open() stopped Timer_com, so its handler is called on each pass before the condition is
    // looked at; waiting with pump_until alone would leave the link standing still.
    bool run_until(const std::function<bool()>& done, int ms = 15000)
    {
        return pump_until(
            [&] {
                w->Timer_comTimer();
                return done();
            },
            ms);
    }
    // Connects the way a user does: port list, choice, button. The simulated port must be served
    // before the list is refreshed, otherwise it could not be found there. Returns once the
    // drive's image is marked as read, so tests can use par[0] right after it.
    void connect_sim()
    {
        const std::string port = serve();
        Qx.kx1.link.last_enum = 0;
        KX1ser_check_ports(w->ComboBox_porta_com, nullptr);
        w->ComboBox_porta_com->setCurrentText(QString::fromStdString(port));
        w->BitBtn_connect->click();
        ASSERT_TRUE(run_until([] { return (Qx.kx1.link.image_flags & KX1_IMG_READY) != 0; }));
    }
    // The simulated drive's image in the PC's order, changed by f.
    void edit_sim_image(const std::function<void(_Kx1_Par&)>& f)
    {
        // The simulated drive can be working on its image in the background, so the whole read,
        // change and write back happens under its lock. Do not take sim.m again inside f.
        std::lock_guard<std::mutex> g(sim.m);
        _Kx1_Par p;
        std::memcpy(&p, sim.image, sizeof p);
        // The drive keeps its words high byte first. The copy is swapped to the PC's order so that
        // f can use plain fields, and swapped back before it is stored.
        KX1swap_drive_data(p);
        f(p);
        // The check is computed after f has made its changes and before the swap back, because it
        // is formed over the image in the PC's order and must cover the new values.
        p.check = kx1par_check(p);
        KX1swap_drive_data(p);
        std::memcpy(sim.image, &p, sizeof p);
    }

    ScratchDir dir;
    Kx1Sim sim;
    // Owned by the fixture; null until open() and again after a test has deleted it.
    TKX1Form_main* w = nullptr;
    std::vector<std::string> ports;
};
}  // namespace

// ---- the page pattern: the fan, input-filter and limits pages ----------------------------

TEST_F(Kx1Pages, SmallPagesBindTheirFieldsAndSendOnlyForTheDrive)
{
    open(1);
    served();
    Qx.kx1.par[0].bus_type = 1;
    struct Case {
        _Page_Node* node;
        std::function<MemoUpDwx<std::uint16_t>*(int)> edit;
        // Byte offset into the parameter block. Reading the value through it ties each edit to its
        // place in the drive's image and not just to a field name.
        std::size_t offset;
        QString typed;
        std::uint16_t raw;
        std::uint16_t index;  // the Modbus register or general row written
    };
    // The raw value is the typed one scaled by the edit's decimals: "45.5" with one decimal is
    // 455, "150.0" is 1500, and "3000" with none stays 3000. The limits rows come last on purpose:
    // the range check after the loop relies on current_limit still being 1500.
    const Case cases[] = {
        {&KX1node_fan_ctrl, [](int k) { return page_edit(&KX1node_fan_ctrl, k, 0); }, 50, "45.5", 455, 0x002B},
        {&KX1node_fan_ctrl, [](int k) { return page_edit(&KX1node_fan_ctrl, k, 1); }, 52, "2.0", 20, 0x002C},
        {&KX1node_input_flt, [](int k) { return page_edit(&KX1node_input_flt, k, 5); }, 260, "12.5", 125, 0x0428},
        {&KX1node_limiti, [](int k) { return page_edit(&KX1node_limiti, k, 0); }, 196, "150.0", 1500, 0x0207},
        {&KX1node_limiti, [](int k) { return page_edit(&KX1node_limiti, k, 1); }, 194, "3000", 3000, 0x0206},
    };
    for (const Case& c : cases) {
        show_node(c.node);
        drain_queue();
        type_into(c.edit(0), c.typed);
        std::uint16_t v;
        // Copying the two bytes avoids reading a 16-bit value through a byte pointer, whatever the
        // alignment of the offset.
        std::memcpy(&v, kx1par_bytes(Qx.kx1.par[0]) + c.offset, 2);
        EXPECT_EQ(v, c.raw) << c.offset;
        // Enter sends the value (leaving the edit may send it once more).
        const auto sent = writes(drain_queue());
        ASSERT_FALSE(sent.empty()) << c.offset;
        // Both sends, if there are two, must carry the same register and value, so every write is
        // compared and not just the first.
        for (const auto& [index, value] : sent) {
            EXPECT_EQ(index, c.index) << c.offset;
            EXPECT_EQ(value, c.raw) << c.offset;
        }
        // The drive-file page edits image 1 and sends nothing.
        Qx.kx1.cur_image = 1;
        // Serves as the parent of the drive-file page. The page is destroyed before this widget
        // leaves scope, so the page table never keeps a page whose parent is gone.
        QWidget area;
        page_create(c.node, 1, &area);
        type_into(c.edit(1), "1");
        std::memcpy(&v, kx1par_bytes(Qx.kx1.par[1]) + c.offset, 2);
        // Typing "1" stores ten to the power of the edit's decimals: 10 for a field with one
        // decimal, 1 for the speed limit, which has none.
        EXPECT_EQ(v, std::uint16_t(std::pow(10, c.edit(1)->decimals))) << c.offset;
        EXPECT_TRUE(c.edit(1)->memo->isEnabled());
        page_destroy(c.node, 1);
        Qx.kx1.cur_image = 0;
        EXPECT_TRUE(writes(drain_queue()).empty()) << c.offset;
    }
    // Out of range: refused by the edit, nothing stored or sent.
    show_node(&KX1node_limiti);
    drain_queue();
    {
        // The message is required: a value refused silently fails the test just as an accepted one
        // does.
        ExpectMessages box([](const UiMessage&) { return true; }, UI_ID_OK, ExpectMessages::Required);
        type_into(page_edit(&KX1node_limiti, 0, 0), "300.1");
    }
    EXPECT_EQ(Qx.kx1.par[0].current_limit, 1500);
    for (const auto& [index, value] : writes(drain_queue()))
        EXPECT_EQ(value, 1500u) << index;  // at most the kept value again, never the refused one
}

TEST_F(Kx1Pages, LimitsCaptionsAndLinkDownGreysAll)
{
    open();
    show_node(&KX1node_limiti);
    EXPECT_TRUE(page_panel(&KX1node_limiti, "FlowPanel_limite_vel")->caption().contains("Speed Limit"));
    EXPECT_TRUE(page_panel(&KX1node_limiti, "FlowPanel_limite_corrente")->caption().contains("Current Limit"));
    // State 0 is handed straight to the page, so both edits must turn grey whatever the global
    // state says.
    page_set_edit_state(&KX1node_limiti, 0);
    EXPECT_FALSE(page_edit(&KX1node_limiti, 0, 1)->memo->isEnabled());
    EXPECT_FALSE(page_edit(&KX1node_limiti, 0, 0)->memo->isEnabled());
    EXPECT_EQ(page_panel(&KX1node_limiti, "FlowPanel_limite_vel")->captionColor(), std::uint32_t(CL_INACTIVECAPTION));
}

TEST_F(Kx1Pages, PolledValuesAreRedrawnOnlyWhileTheFieldbusMasterControls)
{
    // Created before the window, so that the pages take their time from the test from the start.
    TestClock clock(5000);
    open();
    served();
    struct Case {
        std::uint16_t bus;
        std::uint8_t main_state;
        bool redrawn;
    };
    // Polled values are taken only with a fieldbus present and the PC not in control. Bus type 0
    // fails the first condition, and main_state 0x08 fails the second even though the bus type is
    // 1.
    const Case cases[] = {{1, 0x00, true}, {2, 0x00, true}, {0, 0x00, false}, {1, 0x08, false}};
    for (const Case& c : cases) {
        Qx.kx1.par[0].bus_type = c.bus;
        KX1tree_update_bus(0);  // as when the drive's image came in
        Qx.kx1.link.main_state = c.main_state;
        // Image 0 is what the page shows and edits; image 4 is where polled values land. Two
        // different numbers make it plain which one the page ended up with.
        Qx.kx1.par[0].loop_250[2] = 100;
        Qx.kx1.par[4].loop_250[2] = 333;
        show_node(&KX1node_input_flt);
        page_show_values(&KX1node_input_flt, 0);
        desc_page(&KX1node_input_flt, 0)->tick();
        EXPECT_EQ(Qx.kx1.par[0].loop_250[2], c.redrawn ? 333 : 100) << c.bus << " " << int(c.main_state);
        // The text has to equal 33.3 exactly when a takeover is expected, so this also fails if
        // the value was stored but not drawn, or drawn without being stored.
        EXPECT_EQ(page_edit(&KX1node_input_flt, 0, 2)->memo->text() == memoupdwx::format_value(33.3, 1), c.redrawn);
    }
    // The list read: at most one per 100 ms, and never two outstanding.
    Qx.kx1.link.main_state = 0;
    drain_queue();
    // Drops a list request left from the ticks above; as long as one is outstanding the first step
    // below could not send.
    KX1ser_cancel_obj_list(nullptr);
    auto tick = [&](std::int64_t step) {
        clock.advance(step);
        desc_page(&KX1node_input_flt, 0)->tick();
        return drain_queue().size();
    };
    // Traced from this send: 50 ms later is too early, 110 ms later the period is over but the
    // answer is still missing, and after the cancel the step to 120 ms sends again.
    EXPECT_EQ(tick(200), 1u);
    EXPECT_EQ(tick(50), 0u);
    EXPECT_EQ(tick(60), 0u);  // still outstanding
    KX1ser_cancel_obj_list(nullptr);
    EXPECT_EQ(tick(10), 1u);
    EXPECT_EQ(tick(100), 0u);  // exactly 100 ms is not more
}

// ---- alarm table, system-state dialog, alarm memory and alarm mode -----------------------

TEST(Kx1AlarmTable, NamesAndCodeTexts)
{
    struct Case {
        unsigned code;
        const char* it;
        const char* en;
        const char* fr;
    };
    // The columns follow the language numbers 0 Italian, 1 English, 2 French. Code 30 lies inside
    // the word's 32 bits but still has only dashes for a name.
    const Case cases[] = {
        {1, "E2prom", "E2prom", "E2prom"},
        {15, "WR-I2t Drive", "WR-I2t Drive", "WR-I2t Variateur"},
        {21, "Errore Memoria", "Error Memory", "Erreur de M\u00e9moire"},
        {29, "AL-DC Bus Mezzi", "AL-DC Bus half", "AL-DC Bus moiti\u00e9"},
        {30, "-----", "-----", "-----"},
        {32, "-----", "-----", "-----"},
        {63, "-----", "-----", "-----"},  // codes beyond the table have no name
    };
    for (const Case& c : cases) {
        EXPECT_EQ(KX1alarm_name(c.code, 0), QString::fromUtf8(c.it)) << c.code;
        EXPECT_EQ(KX1alarm_name(c.code, 1), QString::fromUtf8(c.en)) << c.code;
        EXPECT_EQ(KX1alarm_name(c.code, 2), QString::fromUtf8(c.fr)) << c.code;
    }
    // FA marks an alarm and F a warning. The number is padded to two digits and F is followed by
    // an extra space, so both forms have the same length in the grid.
    EXPECT_EQ(KX1alarm_code_text(true, 1), "FA - [01]");
    EXPECT_EQ(KX1alarm_code_text(false, 15), "F  - [15]");
    EXPECT_EQ(KX1alarm_code_text(true, 7), "FA - [07]");
    EXPECT_EQ(KX1alarm_code_text(true, 10), "FA - [10]");
}

TEST_F(Kx1Pages, SystemStateListsTheAlarmWord)
{
    open();
    served();
    // The status record is guarded by rec_lock, so the alarm word is changed under it even though
    // no link thread runs in this test.
    auto set_alarm = [](std::uint32_t a) {
        std::lock_guard<std::mutex> g(Qx.kx1.link.rec_lock);
        Qx.kx1.link.stat.alarm = a;
    };
    // Bit n of the word stands for code n + 1: bit 0 is code 1, bit 14 is code 15. One alarm and
    // one warning are set together to see both colours and both code forms.
    set_alarm((1u << 0) | (1u << 14));
    w->BitBtn_stato->click();
    ASSERT_NE(KX1Form_allarmi, nullptr);
    TKX1Form_allarmi* d = KX1Form_allarmi;
    EXPECT_TRUE(d->isVisible());
    QTableWidget* g = d->StringGrid_alarm;
    ASSERT_EQ(g->rowCount(), 2);
    EXPECT_EQ(cell(g, 0, 0), "1");
    EXPECT_EQ(cell(g, 0, 1), "E2prom");
    EXPECT_EQ(cell(g, 0, 2), "FA - [01]");
    EXPECT_EQ(cell(g, 0, 3), "Alarm");
    EXPECT_EQ(KX1alarm_box_colour(g, 0), std::uint32_t(CL_RED));
    EXPECT_EQ(cell(g, 1, 1), "WR-I2t Drive");
    EXPECT_EQ(cell(g, 1, 2), "F  - [15]");
    EXPECT_EQ(cell(g, 1, 3), "Warning");
    EXPECT_EQ(KX1alarm_box_colour(g, 1), std::uint32_t(CL_YELLOW));
    // The same word again: no repaint.
    const int before = d->repaints;
    KX1allarmi_refresh();
    EXPECT_EQ(d->repaints, before);
    // Bits 28 to 31 are never listed: the header alone.
    set_alarm(1u << 28);
    KX1allarmi_refresh();
    // No rows at all here, against one blank row for the word 0 below: a word with only unlisted
    // bits and an empty word are told apart. Bit 28 would be code 29, which does have a name in
    // the table.
    EXPECT_EQ(g->rowCount(), 0);
    // Back to 0: the list is empty (one blank row).
    set_alarm(0);
    KX1allarmi_refresh();
    EXPECT_EQ(g->rowCount(), 1);
    EXPECT_EQ(cell(g, 0, 1), "");
    // Language and panel.
    w->Menu_Italiano->trigger();
    // The dialog was already open when the language changed, so its title and button must be
    // translated in place and not only when it is created.
    EXPECT_EQ(d->GroupBox_Allarme->title(), "STATO SISTEMA");
    EXPECT_EQ(d->BitBtn_chiudi->text(), "Chiudi");
    KX1allarmi_update_panel();
    EXPECT_EQ(d->Panel_alarm->text(), "DRIVE - OK");
    Qx.kx1.link.tx_state = 0;
    KX1allarmi_update_panel();
    EXPECT_EQ(d->Panel_alarm->text(), "COM - OFF");
    // With the link off the remembered word is all ones and no longer the 0 that was listed last.
    EXPECT_EQ(KX1allarmi_list.listed, 0xFFFFFFFFu);
    d->BitBtn_chiudi->click();
    EXPECT_FALSE(d->isVisible());
    EXPECT_EQ(KX1Form_allarmi, d);  // hidden, kept for the next showing
}

TEST(Kx1AlarmMemory, RingEntryOfARow)
{
    struct Case {
        unsigned newest, row, entry;
    };
    // The entry is the newest index minus (row - 1), wrapped to 16. For newest 5, row 6 gives 0
    // and row 7 gives -1, which wraps to 15; for newest 0, row 16 gives -15, which wraps to 1.
    const Case cases[] = {{5, 1, 5}, {5, 6, 0}, {5, 7, 15}, {0, 2, 15}, {0, 16, 1}, {15, 16, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(KX1mem_alarm_entry_of_row(c.newest, c.row), c.entry) << c.newest << " " << c.row;
}

TEST_F(Kx1Pages, AlarmMemoryGridAndItsControls)
{
    open();
    // Newest entry at index 1: row 1 entry 1, row 2 entry 0, row 3 entry 15.
    std::uint8_t* p = kx1par_bytes(Qx.kx1.par[0]);
    // Byte 3 holds the index of the newest entry and the 16 entries start at byte 4. In an entry
    // bit 7 marks an alarm and the remaining bits are the code; 0 is an empty entry.
    p[3] = 1;
    p[4 + 1] = 0x80 | 3;  // alarm, code 3
    p[4 + 0] = 15;        // warning, code 15
    p[4 + 15] = 0x80 | 10;
    show_node(&KX1node_mem_alarm);
    KX1mem_alarm_page* f = KX1mem_alarm_of(0);
    ASSERT_NE(f, nullptr);
    QTableWidget* g = f->StringGrid_alarm;
    // No drive connected: grey numbers and dashes.
    EXPECT_EQ(cell(g, 0, 0), "1");
    EXPECT_EQ(cell(g, 0, 1), "-----");
    EXPECT_EQ(cell_colour(g, 0, 0), std::uint32_t(CL_GRAY));
    served();
    // Called by hand because the window's timers are stopped. It notices that a drive is now
    // served and replaces the dashes with the stored entries.
    KX1mem_alarm_monitor();
    EXPECT_EQ(cell(g, 0, 1), "Overcurrent");
    EXPECT_EQ(cell(g, 0, 2), "FA - [03]");
    EXPECT_EQ(cell(g, 1, 2), "F  - [15]");
    EXPECT_EQ(cell(g, 1, 3), "Warning");
    EXPECT_EQ(cell(g, 2, 2), "FA - [10]");
    // Grid row 3 is table row 4, that is entry 1 - 3, wrapped to 14. That entry was never filled,
    // hence dashes and a white box.
    EXPECT_EQ(cell(g, 3, 1), "-----");  // empty entry
    EXPECT_EQ(cell(g, 3, 2), "-----");
    EXPECT_EQ(KX1alarm_box_colour(g, 3), std::uint32_t(CL_WHITE));
    EXPECT_EQ(KX1alarm_box_colour(g, 0), std::uint32_t(CL_RED));
    // A new alarm memory from the drive repaints the grid; the same one does not.
    drain_queue();
    const int before = f->repaints;
    Qx.kx1.link.image_flags |= KX1_IMG_HEAD;
    KX1mem_alarm_monitor();
    // The flag alone is not enough for a repaint: the memory's contents are unchanged here, and
    // only the changed bytes below raise the count.
    EXPECT_EQ(f->repaints, before);
    p[4 + 2] = 0x80 | 1;
    p[3] = 2;
    Qx.kx1.link.image_flags |= KX1_IMG_HEAD;
    KX1mem_alarm_monitor();
    EXPECT_EQ(f->repaints, before + 1);
    EXPECT_EQ(cell(g, 0, 1), "E2prom");
    // The clear button and the storing switch: service access on the drive's page only.
    struct Vis {
        int image;
        std::uint16_t access;
        bool visible;
    };
    for (const Vis& v : {Vis{0, ACCESS_RESERVED, true}, Vis{0, 0, false}, Vis{1, ACCESS_RESERVED, false}}) {
        Qx.cm.access = v.access;
        QWidget area;
        page_create(&KX1node_mem_alarm, v.image, v.image == 0 ? static_cast<QWidget*>(w->ScrollBox_Menu) : &area);
        // isHidden() tells whether the bar itself was hidden. isVisible() would be false for image
        // 1 in any case, because its parent widget is never shown.
        EXPECT_EQ(!KX1mem_alarm_of(v.image)->ControlBar_mem_alarm->isHidden(), v.visible) << v.image << v.access;
        if (v.image == 1)
            page_destroy(&KX1node_mem_alarm, 1);
    }
    Qx.cm.access = ACCESS_RESERVED;
    // The loop last built the drive's page with access 0, which hides the bar. With the access
    // restored the page is filled again before its button and switch are used.
    page_show_values(&KX1node_mem_alarm, 0);
    page_set_edit_state(&KX1node_mem_alarm, 0x01);
    drain_queue();
    f->BitBtn_canc_mem_alarm->click();
    auto sent = drain_queue();
    ASSERT_EQ(sent.size(), 1u);
    // Clearing goes out as the two-byte command 8 with code 1 and value 1, not as a parameter
    // write. The storing switch below is bit 4 of loop_flags and does write the parameter.
    EXPECT_EQ(sent[0].cmd, 8);
    EXPECT_EQ(sent[0].b0, 1);
    EXPECT_EQ(sent[0].b1, 1);
    Qx.kx1.par[0].loop_flags = 0;
    f->CheckBox_enable_alarm_save->click();
    EXPECT_EQ(Qx.kx1.par[0].loop_flags, 0x10);
    EXPECT_EQ(f->Panel_enable_alarm_save_on_off->text(), "On");
    EXPECT_EQ(writes(drain_queue()).size(), 1u);
}

TEST_F(Kx1Pages, AlarmModeBitsCombosAndHexPanels)
{
    for (unsigned line : {0u, 1u}) {
        open(line);
        served();
        // 0x0025 has bits 0, 2 and 5 set: the first and third combo stand at 1, the second at 0,
        // and bit 5 is the I2t switch.
        Qx.kx1.par[0].loop_flags = 0x0025;
        show_node(&KX1node_modo_allarmi);
        KX1modo_allarmi_page* f = KX1modo_allarmi_of(0);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(!f->GroupBox_alarm_secure_disable->isHidden(), line != 0);
        EXPECT_EQ(f->Panel_par_cm_var_alflg[0]->text(), "0025h");
        EXPECT_EQ(f->ComboBox_modo_al[0]->currentIndex(), 1);
        EXPECT_EQ(f->ComboBox_modo_al[1]->currentIndex(), 0);
        EXPECT_EQ(f->ComboBox_modo_al[2]->currentIndex(), 1);
        EXPECT_TRUE(f->CheckBox_enable_alarm_i2t->isChecked());
        drain_queue();
        // Choosing an item stores its bit and writes the whole word, also when unchanged.
        f->ComboBox_modo_al[1]->setCurrentIndex(1);
        emit f->ComboBox_modo_al[1]->activated(1);
        // 0x0025 with bit 1 added is 0x0027. A different panel of the row is read afterwards,
        // since all of them show the same word and must follow together. Switching I2t off later
        // clears 0x20 and leaves 0x0007.
        EXPECT_EQ(Qx.kx1.par[0].loop_flags, 0x0027);
        EXPECT_EQ(f->Panel_par_cm_var_alflg[4]->text(), "0027h");
        auto w1 = writes(drain_queue());
        ASSERT_EQ(w1.size(), 1u);
        EXPECT_EQ(w1[0].second, 0x0027u);
        emit f->ComboBox_modo_al[1]->activated(1);
        EXPECT_EQ(writes(drain_queue()).size(), 1u);
        f->CheckBox_enable_alarm_i2t->click();
        EXPECT_EQ(Qx.kx1.par[0].loop_flags, 0x0007);
        EXPECT_EQ(f->Panel_enable_alarm_i2t_on_off->text(), "Off");
        // open() in the next round would overwrite the pointer and leak this window. Null keeps
        // TearDown from deleting it twice if that round fails early.
        delete w;
        w = nullptr;
    }
}

// Words a page edits part of and shares with another page or the fieldbus master (the
// alarm option word of the alarm mode and alarm memory pages, the motor and sensorless
// flag words, the filter word of the two filter pages): while the master controls the
// drive it sets a bit the page does not show; handed back to the PC, the user changes the
// page's own bit, and the word written keeps the master's bit (the page took the word
// whole, into the drive's copy too: nothing counts as changed data).
TEST_F(Kx1Pages, AWriteKeepsTheBitsTheMasterSet)
{
    // Finds a check box by its object name, for pages whose class is not used here. The cast
    // inside page_of's result is avoided, but a wrong name gives null, which the callers do not
    // test.
    const auto box = [](_Page_Node* node, const char* name) {
        return page_of(node, 0)->findChild<QCheckBox*>(QString::fromLatin1(name));
    };
    struct Case {
        const char* name;
        _Page_Node* node;
        std::size_t offset;
        std::uint16_t master;  // the drive's word after the master's change
        std::function<void()> edit;
        std::uint16_t written;
    };
    // Each expected word is the master's bit joined with the page's own: 0x0010 and 0x0001 give
    // 0x0011, 0x0021 and 0x0010 give 0x0031. The two filter pages share one word, so each one's
    // bit serves as the foreign bit for the other.
    const Case cases[] = {
        {"alarm modes", &KX1node_modo_allarmi, KX1_OFF(loop_flags), 0x0010,
         [] {
             QComboBox* c = KX1modo_allarmi_of(0)->ComboBox_modo_al[0];
             c->setCurrentIndex(1);
             emit c->activated(1);
         },
         0x0011},
        {"alarm memory", &KX1node_mem_alarm, KX1_OFF(loop_flags), 0x0021,
         [&] { box(&KX1node_mem_alarm, "CheckBox_enable_alarm_save")->click(); }, 0x0031},
        {"feedback reverse", &KX1node_mot_feedback, KX1_OFF(motor_flags), 0x0001,
         [] { KX1mot_feedback_frame(0)->reverse.box->click(); }, 0x0003},
        {"sensorless zero crossing", &KX1node_mot_feedback, 232, 0x0100,
         [] {
             QComboBox* c = KX1mot_feedback_frame(0)->zero_cross.combo;
             c->setCurrentIndex(1);
             emit c->activated(1);
         },
         0x0101},
        {"notch filter", &KX1node_filtro_notch, KX1BLK_FILTERS, 0x0002,
         [&] { box(&KX1node_filtro_notch, "CheckBox_enable_filtro_notch")->click(); }, 0x0003},
        {"Iq filter", &KX1node_fpb_iq, KX1BLK_FILTERS, 0x0001,
         [&] { box(&KX1node_fpb_iq, "CheckBox_enable_FPB_iq")->click(); }, 0x0003},
    };
    const auto word = [](int image, std::size_t offset) {
        std::uint16_t v;
        std::memcpy(&v, kx1par_bytes(Qx.kx1.par[image]) + offset, 2);
        return v;
    };
    const auto set_word = [](int image, std::size_t offset, std::uint16_t v) {
        std::memcpy(kx1par_bytes(Qx.kx1.par[image]) + offset, &v, 2);
    };
    // Generic pages and hand-built ones each have their own tick(). Anything that is not a
    // Descpage is cast without a check, so a page added to the table must be one of the two kinds.
    const auto tick = [](Vpage* p) {
        if (auto* d = dynamic_cast<Descpage*>(p))
            d->tick();
        else
            static_cast<KX1hand_page*>(p)->tick();
    };
    open();
    served();
    Qx.kx1.par[0].bus_type = 1;
    KX1tree_update_bus(0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Qx.kx1.main.edit_state = 0x01;
        // Clears the edited values, the drive's copy and the landing place of polled values.
        // Several cases use the same word, so a bit left by the case before would spoil the
        // expected result.
        for (int image : {0, 2, 4})
            set_word(image, c.offset, 0);
        Qx.kx1.link.main_state = 0x00;  // the master controls the drive
        show_node(c.node);
        Vpage* page = page_of(c.node, 0);
        ASSERT_NE(page, nullptr);
        drain_queue();
        // Only the landing image gets the master's bit. That it then appears in images 0 and 2
        // shows the tick took the word over, into the drive's copy as well.
        set_word(4, c.offset, c.master);
        tick(page);
        EXPECT_EQ(word(0, c.offset), c.master);
        EXPECT_EQ(word(2, c.offset), c.master) << "the drive's copy";
        EXPECT_TRUE(writes(drain_queue()).empty()) << "a polled change sends nothing";

        Qx.kx1.link.main_state = 0x08;  // handed back to the PC
        // The edit state is set both globally and on the page, because the page was shown while
        // the master was in control and would otherwise keep the old state for its edits.
        Qx.kx1.main.edit_state = 0x09;
        page_set_edit_state(c.node, 0x09);
        c.edit();
        const auto w = writes(drain_queue());
        ASSERT_EQ(w.size(), 1u);
        // The flag words are 16 bits wide while a frame carries a 32-bit value, so only the low
        // half is compared.
        EXPECT_EQ(w[0].second & 0xFFFFu, c.written);
    }
}

// ---- drive size, advanced setup, I2t test ------------------------------------------------

TEST(Kx1Size, SortKeepsTheStoredOrder)
{
    KX1size_sort_lists();
    for (unsigned l : {0u, 1u}) {
        const _Kx1_Size_List& list = KX1size_tables[l];
        for (unsigned i = 0; i < list.count; ++i) {
            // After sorting, position i must still hold stored index i. The drive saves its size
            // as such an index, so a changed order would make it point to another size.
            EXPECT_EQ(KX1size_sorted(l)[i].index, i) << l;
            EXPECT_EQ(KX1size_find_index(l, std::uint16_t(i)), i) << l;
        }
        // The first index past the end is not found and gives 0xFFFF, which cannot be mistaken for
        // a position in the list.
        EXPECT_EQ(KX1size_find_index(l, list.count), 0xFFFF);
    }
}

TEST_F(Kx1Pages, DriveSizeGridAndSettingASize)
{
    open(0);
    served();
    Qx.kx1.link.size_list = 0;
    Qx.kx1.par[0].drive_size = 0;
    Qx.kx1.par[0].drive_options = 1;  // voltage class 1
    show_node(&KX1node_taglia_drive);
    KX1taglia_page* f = KX1taglia_of(0);
    ASSERT_NE(f, nullptr);
    QTableWidget* g = f->StringGrid_taglia_corrente;
    ASSERT_EQ(g->rowCount(), 6);
    EXPECT_EQ(cell(g, 2, 0), "3");
    EXPECT_EQ(cell(g, 2, 1), "8,0-16,0");
    EXPECT_EQ(cell(g, 2, 2), "26.05 A");
    EXPECT_EQ(cell(g, 2, 3), "22.60 A");
    EXPECT_EQ(cell(g, 2, 4), "11.30 A");
    EXPECT_EQ(cell(g, 0, 5), "70.0\u00b0");  // class 1 of the first record
    EXPECT_EQ(cell(g, 2, 6), "2");
    EXPECT_EQ(f->Panel_tensione_drive->text(), " 60 V");
    EXPECT_FALSE(f->ControlBar_set_taglia_cor->isHidden());
    drain_queue();
    // Choosing a row only fills the selection panels; the parameters change when the button is
    // pressed. Row 2 is index 2 in the drive and is shown to the user as number 3.
    g->setCurrentCell(2, 0);
    EXPECT_EQ(f->Panel_taglia_corrente_select->text(), "8,0-16,0 ");
    EXPECT_EQ(f->Panel_num_taglia_corrente_select->text(), " [ 3\u00b0 ] ");
    f->BitBtn_carica_drive->click();
    EXPECT_EQ(Qx.kx1.par[0].drive_size, 2);
    EXPECT_EQ(Qx.kx1.par[0].over_temp_alarm, 750);
    EXPECT_EQ(f->Panel_nome_taglia_corrente->text(), "8,0-16,0 ");
    const auto sent = writes(drain_queue());
    // Setting a size writes the size first and then the temperature alarm threshold that belongs
    // to it, so exactly two writes are expected, in this order.
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].first, 0x0002);
    EXPECT_EQ(sent[0].second, 2u);
    EXPECT_EQ(sent[1].first, 0x002A);
    EXPECT_EQ(sent[1].second, 750u);

    // A drive that fixes its size (identification flag bit 1) hides the setting bar.
    {
        std::lock_guard<std::mutex> lk(Qx.kx1.link.rec_lock);
        Qx.kx1.link.ident.flags = 0x02;
    }
    page_show_values(&KX1node_taglia_drive, 0);
    EXPECT_TRUE(f->ControlBar_set_taglia_cor->isHidden());
    EXPECT_FALSE(f->Panel_taglia_corrente->isEnabled());

    // A size index beyond the list: dashes, row 1 and the message once.
    Qx.kx1.par[0].drive_size = 6;
    {
        ExpectMessages box({"Drive size unknown. Update the software!"}, UI_ID_OK, ExpectMessages::Required);
        page_show_values(&KX1node_taglia_drive, 0);
        EXPECT_EQ(f->Panel_nome_taglia_corrente->text(), "-----");
        EXPECT_EQ(f->Panel_num_taglia_corrente->text(), "--");
        EXPECT_EQ(g->currentRow(), 0);
        // The condition never holds, so events are handled for the full 100 ms. A message opened
        // from the event loop thus still appears while box is there to answer it.
        pump_until([] { return false; }, 100);
    }
}

TEST_F(Kx1Pages, SecondLineSizeAndVoltageTexts)
{
    EXPECT_EQ(KX1taglia_voltage_text(0, 0), "60 V");
    EXPECT_EQ(KX1taglia_voltage_text(0, 1), "60 V");
    EXPECT_EQ(KX1taglia_voltage_text(1, 0), "230 V");
    EXPECT_EQ(KX1taglia_voltage_text(1, 1), "460 V");
    // A class without a text gives an empty string, and each page puts its own placeholder there:
    // class 3 below shows dashes on the size page and question marks on the advanced setup page.
    EXPECT_EQ(KX1taglia_voltage_text(1, 2), "");
    open(1);
    Qx.kx1.link.size_list = 1;
    // The second line's list has five sizes, so 4 is the last valid index.
    Qx.kx1.par[0].drive_size = 4;
    Qx.kx1.par[0].drive_options = 3;
    show_node(&KX1node_taglia_drive);
    KX1taglia_page* f = KX1taglia_of(0);
    EXPECT_EQ(f->StringGrid_taglia_corrente->rowCount(), 5);
    EXPECT_TRUE(f->ControlBar_set_taglia_cor->isHidden());
    EXPECT_EQ(f->Panel_tensione_drive->text(), " ----");
    EXPECT_EQ(f->Panel_nome_taglia_corrente->text(), "6,0-12,0 ");
    show_node(&KX1node_setup_avanzato);
    auto* a = dynamic_cast<KX1setup_avanzato_page*>(page_of(&KX1node_setup_avanzato, 0));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->Panel_nome_taglia_corrente->text(), "6,0-12,0 ");
    EXPECT_EQ(a->Panel_nome_taglia_tensione->text(), " ?????");
    // No drive: one timer period blanks the three value panels.
    a->tick();
    EXPECT_EQ(a->Panel_nome_taglia_corrente->text(), "-----");
    EXPECT_EQ(a->Panel_VerSF->text(), "-----");
    // Identified again: filled once.
    Qx.kx1.link.flags = KX1_LINK_IDENTIFIED;
    {
        std::lock_guard<std::mutex> lk(Qx.kx1.link.rec_lock);
        Qx.kx1.link.ident.ver_major = 3;
        Qx.kx1.link.ident.ver_minor = 7;
    }
    a->tick();
    // Major and minor version are each padded to two digits: 3 and 7 become 03.07.
    EXPECT_EQ(a->Panel_VerSF->text(), "Version 03.07");
    EXPECT_EQ(a->Panel_nome_taglia_corrente->text(), "6,0-12,0 ");
}

TEST_F(Kx1Pages, I2tTestSwitch)
{
    open();
    served();
    show_node(&KX1node_test_i2t);
    auto* f = dynamic_cast<KX1test_i2t_page*>(page_of(&KX1node_test_i2t, 0));
    ASSERT_NE(f, nullptr);
    EXPECT_FALSE(f->Panel_test_I2t->isHidden());
    drain_queue();
    f->CheckBox_test_I2t->click();
    // The switch lives in the link's state and not in the parameter block, so it is sent as
    // command 8 with code 2 and the new state. That is also why showing the page again finds it
    // still on.
    EXPECT_EQ(Qx.kx1.link.i2t_test.load(), 1);
    EXPECT_EQ(f->Panel_test_I2t_on_off->text(), "On");
    auto sent = drain_queue();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].cmd, 8);
    EXPECT_EQ(sent[0].b0, 2);
    EXPECT_EQ(sent[0].b1, 1);
    // Showing the page again sends nothing and keeps the state.
    page_show_values(&KX1node_test_i2t, 0);
    EXPECT_TRUE(f->CheckBox_test_I2t->isChecked());
    EXPECT_TRUE(drain_queue().empty());
    f->CheckBox_test_I2t->click();
    sent = drain_queue();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].b1, 0);
    // The drive-file page has no switch.
    Qx.kx1.cur_image = 1;
    Qx.kx1.par[1].high_current = 1234;
    QWidget area;
    page_create(&KX1node_test_i2t, 1, &area);
    EXPECT_TRUE(dynamic_cast<KX1test_i2t_page*>(page_of(&KX1node_test_i2t, 1))->Panel_test_I2t->isHidden());
    // The raw 1234 is read with two decimals, 12.34, in the separator in use.
    EXPECT_EQ(dynamic_cast<KX1test_i2t_page*>(page_of(&KX1node_test_i2t, 1))->current_edit(0)->memo->text(),
              memoupdwx::format_value(12.34, 2));
    page_destroy(&KX1node_test_i2t, 1);
    Qx.kx1.cur_image = 0;
}

// ---- outputs, braking resistor, voltage thresholds -----------------------------------------

TEST_F(Kx1Pages, OutputFunctionsByLineAndOutOfRangeValues)
{
    struct Case {
        unsigned line;
        std::uint16_t out0, out1, out2;
        QStringList boxes;  // the outputs reported
        std::uint16_t out0_after, out1_after;
        int out1_items;
    };
    const Case cases[] = {
        {0, 0, 6, 0, {"out 1"}, 0, 0, 6},
        {1, 0, 6, 0, {}, 0, 6, 7},
        {0, 2, 1, 0, {"out 0"}, 0, 1, 6},
    };
    for (const Case& c : cases) {
        open(c.line);
        served();
        Qx.kx1.par[0].bus_type = 1;
        Qx.kx1.par[0].loop_250[6] = c.out0;
        Qx.kx1.par[0].out_setting[0] = c.out1;
        Qx.kx1.par[0].out_setting[1] = c.out2;
        Qx.kx1.par[0].loop_250[7] = 3;
        {
            // The filter lets through only the out-of-range message. With nothing to report it is
            // optional, and the count below makes sure that none appeared.
            ExpectMessages box(
                [](const UiMessage& m) { return m.text.contains("parameter out of range!\n Set default"); }, UI_ID_OK,
                c.boxes.isEmpty() ? ExpectMessages::Optional : ExpectMessages::Required);
            show_node(&KX1node_output);
            EXPECT_EQ(int(box.seen().size()), int(c.boxes.size())) << c.line;
            // Bounded by both sizes, so that a missing message shows up as a wrong count and not
            // as a read past the end.
            for (int i = 0; i < c.boxes.size() && i < int(box.seen().size()); ++i)
                EXPECT_TRUE(box.seen()[std::size_t(i)].text.contains(c.boxes[i])) << c.line;
        }
        KX1output_page* f = KX1output_of(0);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(Qx.kx1.par[0].loop_250[6], c.out0_after);
        EXPECT_EQ(Qx.kx1.par[0].out_setting[0], c.out1_after);
        EXPECT_EQ(!f->Panel_outset[2]->isHidden(), c.line != 0);
        EXPECT_EQ(f->ComboBox_outset[1]->count(), c.out1_items);
        EXPECT_EQ(f->ComboBox_freq_pos_div_out->currentText(), "8");
        delete w;
        w = nullptr;
    }
}

TEST_F(Kx1Pages, OutputChoiceBringsItsTabAndPollsIt)
{
    TestClock clock(5000);
    open(0);
    served();
    Qx.kx1.par[0].bus_type = 1;
    KX1tree_update_bus(0);  // as when the drive's image came in
    show_node(&KX1node_output);
    KX1output_page* f = KX1output_of(0);
    EXPECT_EQ(f->PageControl_output->currentIndex(), 0);
    drain_queue();
    f->ComboBox_outset[1]->setCurrentIndex(4);
    // Setting the index from code does not emit activated(); in Qt that signal comes only from the
    // user, so the test emits it itself to run the page's handler.
    emit f->ComboBox_outset[1]->activated(4);
    EXPECT_EQ(Qx.kx1.par[0].out_setting[0], 4);
    // Function 4 on output 1 brings the brake tab, index 1, to the front. Further down, function 1
    // on output 0 brings tab 3.
    EXPECT_EQ(f->PageControl_output->currentIndex(), 1);
    EXPECT_EQ(f->ComboBox_outset[1]->currentText(), "[4] Mot brake");
    const auto w1 = writes(drain_queue());
    ASSERT_EQ(w1.size(), 1u);
    EXPECT_EQ(w1[0].first, 0x0212);
    // A list request still outstanding would hold back the next one, so it is dropped and the
    // clock moved on before the tick that should poll the new tab.
    KX1ser_cancel_obj_list(nullptr);
    clock.advance(200);
    f->tick();
    const auto sent = drain_queue();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].cmd, 30);
    // The low six bits of the first payload byte hold the number of fields in the request.
    EXPECT_EQ(sent[0].b0 & 0x3F, 7);  // the brake tab's group of seven fields
    KX1ser_cancel_obj_list(nullptr);
    f->ComboBox_outset[0]->setCurrentIndex(1);
    emit f->ComboBox_outset[0]->activated(1);
    EXPECT_EQ(f->PageControl_output->currentIndex(), 3);
    f->ComboBox_freq_pos_div_out->setCurrentIndex(9);
    emit f->ComboBox_freq_pos_div_out->activated(9);
    EXPECT_EQ(Qx.kx1.par[0].loop_250[7], 9);
    // With a fieldbus master in control, only the polled fields of the tab shown come
    // back from the drive: a stale landing value of another tab changes nothing.
    Qx.kx1.link.main_state = 0;
    // The landing image starts as a full copy of the edited one, so the two fields changed next
    // are the only differences a takeover could bring in.
    std::memcpy(&Qx.kx1.par[4], &Qx.kx1.par[0], sizeof(_Kx1_Par));
    Qx.kx1.par[4].loop_250[7] = 2;           // the divider, on the tab shown
    Qx.kx1.par[4].time_brake_enable = 1999;  // a field of the brake tab, not polled now
    const std::uint16_t brake = Qx.kx1.par[0].time_brake_enable;
    f->tick();
    EXPECT_EQ(Qx.kx1.par[0].loop_250[7], 2);
    EXPECT_EQ(f->ComboBox_freq_pos_div_out->currentIndex(), 2);
    EXPECT_EQ(Qx.kx1.par[0].time_brake_enable, brake);
    // Now the brake tab is in front, and the same landing value ignored a moment ago is taken
    // over.
    f->PageControl_output->setCurrentIndex(1);
    f->tick();
    EXPECT_EQ(Qx.kx1.par[0].time_brake_enable, 1999);
}

TEST_F(Kx1Pages, VoltageThresholdRangesByLineAndClass)
{
    struct Case {
        unsigned line;
        std::uint16_t cls;
        bool braking_group;
        QString voltage;
        QString good, bad;  // over-voltage accepted and refused
    };
    const Case cases[] = {
        {0, 0, false, "60 V ", "100", "120"},
        {1, 0, true, "230 V ", "440", "441"},
        {1, 1, true, "460 V ", "960", "961"},
        {1, 3, true, "?????", "960", "961"},
    };
    for (const Case& c : cases) {
        open(c.line);
        served();
        Qx.kx1.par[0].drive_options = c.cls;
        show_node(&KX1node_soglie_tensione);
        auto* f = dynamic_cast<KX1soglie_tensione_page*>(page_of(&KX1node_soglie_tensione, 0));
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(!f->GroupBox_soglie_tensioni_res_fren->isHidden(), c.braking_group) << c.line << c.cls;
        EXPECT_EQ(f->Panel_tensione_drive->text(), c.voltage);
        type_into(f->threshold_edit(0), c.good);
        EXPECT_EQ(Qx.kx1.par[0].max_over_voltage, c.good.toUInt());
        {
            ExpectMessages box([](const UiMessage&) { return true; }, UI_ID_OK, ExpectMessages::Required);
            type_into(f->threshold_edit(0), c.bad);
        }
        // The refused entry must leave the accepted one in place: after 441 the parameter still
        // reads 440.
        EXPECT_EQ(Qx.kx1.par[0].max_over_voltage, c.good.toUInt());
        EXPECT_EQ(f->threshold_panel(4)->caption(), "Max braking voltage [V]");
        delete w;
        w = nullptr;
    }
}

TEST_F(Kx1Pages, BrakingResistorPageOnlyOnTheSecondLine)
{
    open(0);
    EXPECT_EQ(KX1tree_find_node(w->TreeView_menu, &KX1node_resistenza_fren), nullptr);
    delete w;
    w = nullptr;
    open(1);
    served();
    show_node(&KX1node_resistenza_fren);
    Descpage* f = desc_page(&KX1node_resistenza_fren, 0);
    ASSERT_NE(f, nullptr);
    drain_queue();
    type_into(f->edit<std::uint16_t>(0), "47");
    EXPECT_EQ(Qx.kx1.par[0].braking_resistor, 47);
    const auto sent = writes(drain_queue());
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent[0], (std::pair<std::uint16_t, std::uint32_t>(0x0120, 47)));
    EXPECT_EQ(f->title_group()->title(), "Braking resistor");
}

// ---- field bus -------------------------------------------------------------------------------

TEST_F(Kx1Pages, FieldBusTypeModeAndTimeouts)
{
    open();
    served(0x01);
    Qx.kx1.par[0].bus_type = 0;
    Qx.kx1.par[0].comm_flags = 0x0000;
    show_node(&KX1node_field_bus);
    KX1field_bus_page* f = KX1field_bus_of(0);
    ASSERT_NE(f, nullptr);
    // Fieldbus type 0: no tabs and no mode; the type combo stays.
    EXPECT_TRUE(f->PageControl_filed_bus->isHidden());
    EXPECT_TRUE(f->Panel_mode_addr_bit_rate->isHidden());
    EXPECT_FALSE(f->ComboBox_bus_control_type->isHidden());
    // Selecting the same source again does nothing.
    drain_queue();
    emit f->ComboBox_bus_control_type->activated(0);
    EXPECT_TRUE(drain_queue().empty());
    // CANopen: the subtree follows, the CANopen tab comes to the front; the transfer
    // window holds the user while the link sends the frames.
    f->ComboBox_bus_control_type->setCurrentIndex(2);
    std::vector<Sent> sent;
    bool transfer_window = false;
    // Choosing a new bus opens a transfer window that keeps the handler from returning until the
    // queue has been sent. This timer fires inside that wait, plays the link by emptying the
    // queue, and keeps the frames for the checks below; without it the window would have nothing
    // to release it.
    QTimer link;
    QObject::connect(&link, &QTimer::timeout, [&] {
        if (!KX1Form_DatTxRx)
            return;
        transfer_window = true;
        for (const Sent& s : drain_queue())
            sent.push_back(s);
    });
    link.start(5);
    // Returns only after the transfer window has closed, so the timer must be running before this
    // line.
    emit f->ComboBox_bus_control_type->activated(2);
    link.stop();
    EXPECT_TRUE(transfer_window);
    EXPECT_EQ(Qx.kx1.par[0].bus_type, 2);
    EXPECT_FALSE(f->PageControl_filed_bus->isHidden());
    EXPECT_EQ(f->PageControl_filed_bus->currentIndex(), 1);
    EXPECT_NE(KX1tree_find_node(w->TreeView_menu, &KX1node_ds402_stm), nullptr);
    for (const Sent& s : drain_queue())
        sent.push_back(s);
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent[0].cmd, 4);
    // The new bus type has to be the first frame, ahead of the image read, so that the image read
    // back already belongs to the new bus.
    EXPECT_EQ(sent[0].value, 2u);
    // the whole image is read again (the page's own polls may follow while the window waits)
    EXPECT_TRUE(std::any_of(sent.begin(), sent.end(), [](const Sent& s) { return s.cmd == 3; }));
    // Address from the selector with the drive answering: selector groups green and bold,
    // address, node ID and bit rates grey and disabled, time-outs still editable.
    page_set_edit_state(&KX1node_field_bus, 0x01);
    EXPECT_EQ(ui_font_color(f->GroupBox_can_selettore), std::uint32_t(CL_GREEN));
    EXPECT_TRUE(f->GroupBox_can_selettore->font().bold());
    EXPECT_FALSE(f->edit_node_id->memo->isEnabled());
    EXPECT_FALSE(f->ComboBox_canopen_bit_rate->isEnabled());
    EXPECT_TRUE(f->edit_can_timeout->memo->isEnabled());
    // The mode combo writes the option word even when the bit is unchanged.
    emit f->ComboBox_mode_addr_bit_rate->activated(0);
    EXPECT_EQ(writes(drain_queue()).size(), 1u);
    f->ComboBox_mode_addr_bit_rate->setCurrentIndex(1);
    emit f->ComboBox_mode_addr_bit_rate->activated(1);
    // Bit 0 of the option word chooses between the selector, 0, and the stored address and bit
    // rate, 1. Setting it turns the node ID editable and moves the green marking to the other
    // group.
    EXPECT_EQ(Qx.kx1.par[0].comm_flags, 0x0001);
    EXPECT_TRUE(f->edit_node_id->memo->isEnabled());
    EXPECT_EQ(ui_font_color(f->GroupBox_can_memoria), std::uint32_t(CL_GREEN));
    drain_queue();
    f->CheckBox_can_timeout_enable->click();
    // The time-out switch is bit 2: 0x0001 with 0x0004 added gives 0x0005, and the mode bit stays
    // as it was.
    EXPECT_EQ(Qx.kx1.par[0].comm_flags, 0x0005);
    const auto w2 = writes(drain_queue());
    ASSERT_EQ(w2.size(), 1u);
    EXPECT_EQ(w2[0].second, 0x0005u);
    // The selector byte from the drive.
    Qx.kx1.link.drv.q7_byte = 0x25;
    page_show_values(&KX1node_field_bus, 0);
    // One byte feeds all the selector panels: 0x25 gives address 5 and a bit rate for each of the
    // two buses.
    EXPECT_EQ(f->Panel_can_addr_selector_dat->text(), "5");
    EXPECT_EQ(f->Panel_can_bit_rate_selector_dat->text(), "800");
    EXPECT_EQ(f->Panel_mdb_bit_rate_selector_dat->text(), "38400");
}

// ---- against the simulated drive on a pty -------------------------------------------------------

TEST_F(Kx1Pages, EndToEndLimitsAlarmMemoryAndI2tSwitch)
{
    // Done before connecting, because the PC gets these values when it reads the image. Entry 0 is
    // the newest and holds 0x84: the alarm bit and code 4.
    edit_sim_image([](_Kx1_Par& p) {
        p.bus_type = 1;
        p.current_limit = 800;
        p.head_byte3 = 0;
        p.head_text[0] = char(0x80 | 4);  // newest entry: alarm code 4
    });
    open();
    connect_sim();
    show_node(&KX1node_limiti);
    MemoUpDwx<std::uint16_t>* current = page_edit(&KX1node_limiti, 0, 0);
    MemoUpDwx<std::uint16_t>* speed = page_edit(&KX1node_limiti, 0, 1);
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(Qx.kx1.par[0].current_limit, 800);
    type_into(current, "123.4");
    // Written to the drive, high byte first.
    ASSERT_TRUE(run_until([&] {
        std::lock_guard<std::mutex> g(sim.m);
        // 123.4 is raw 1234, or 0x04D2, so byte 196 must become 0x04 and byte 197 0xD2.
        return sim.image[196] == (1234 >> 8) && sim.image[197] == (1234 & 0xFF);
    }));
    // Changed in the drive, polled back while the fieldbus master controls the drive.
    {
        std::lock_guard<std::mutex> g(sim.m);
        sim.image[194] = 0x0B;
        sim.image[195] = 0xB8;  // 3000 rpm
    }
    ASSERT_TRUE(run_until([&] { return Qx.kx1.par[0].speed_limit == 3000; }));
    EXPECT_EQ(speed->memo->text(), "3000");

    show_node(&KX1node_mem_alarm);
    KX1mem_alarm_page* m = KX1mem_alarm_of(0);
    ASSERT_TRUE(run_until([&] { return cell(m->StringGrid_alarm, 0, 2) == "FA - [04]"; }));
    EXPECT_EQ(cell(m->StringGrid_alarm, 0, 1), "Overvoltage");
    m->BitBtn_canc_mem_alarm->click();
    ASSERT_TRUE(run_until([&] { return cell(m->StringGrid_alarm, 0, 2) == "-----"; }));

    show_node(&KX1node_test_i2t);
    dynamic_cast<KX1test_i2t_page*>(page_of(&KX1node_test_i2t, 0))->CheckBox_test_I2t->click();
    ASSERT_TRUE(run_until([&] {
        std::lock_guard<std::mutex> g(sim.m);
        return sim.last_cmd_val == std::vector<std::uint8_t>{2, 1};
    }));

    {
        std::lock_guard<std::mutex> g(sim.m);
        // Bits 3 and 16 are codes 4 and 17, which gives two rows; the second one is Overspeed.
        sim.alarm = (1u << 3) | (1u << 16);
    }
    w->BitBtn_stato->click();
    ASSERT_TRUE(run_until([] {
        // The alarm word arrives over the link some time after it was set in the drive, so the
        // dialog is refreshed on every pass until both rows are there.
        KX1allarmi_refresh();
        return KX1Form_allarmi->StringGrid_alarm->rowCount() == 2;
    }));
    EXPECT_EQ(cell(KX1Form_allarmi->StringGrid_alarm, 1, 1), "Overspeed");
    KX1Form_allarmi->close();
    {
        ExpectMessages box({"Save the data?"}, UI_ID_NO);
        w->BitBtn_disconnect->click();
    }
    // Waits for the link to be really down, so that TearDown does not stop the port under a
    // running connection.
    ASSERT_TRUE(run_until([] { return KX1main_com_view().text == "COM - OFF"; }));
}

// The control diagram on the simulated drive: a selector row clicked reaches the drive's
// image, and the notch switched on inserts its block into the diagram.
TEST_F(Kx1Pages, EndToEndDiagramSelectorAndNotchSwitch)
{
    // Selectors and control type start from zero, so that the 2 read later can only come from the
    // click.
    edit_sim_image([](_Kx1_Par& p) {
        p.bus_type = 0;
        p.ctrl_mode = 0;
        p.loop_cfg = 0;
        std::memset(kx1par_bytes(p) + KX1BLK_MAIN_SOURCE, 0, 4);
    });
    open();
    connect_sim();
    show_node(&KX1node_inout_control);
    auto* img = page_of(&KX1node_inout_control, 0)->findChild<Uimage*>("Image_block_control");
    ASSERT_NE(img, nullptr);
    const _Blk_Rec& s = KX1blk_main_speed;
    const int top = s.y + 21, bottom = s.y + s.height - 5;
    // The selector's rows share the height between top and bottom equally, and 5/6 of it is the
    // middle of the last of three. With 60 pixels the rows are 20 high and the point lies 50 below
    // top, inside row 2.
    const QPointF at(KX1blk_view.ox[0] + s.x + 20, KX1blk_view.oy[0] + top + 5 * (bottom - top) / 6);
    QMouseEvent move(QEvent::MouseMove, at, img->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(img, &move);
    QMouseEvent release(QEvent::MouseButtonRelease, at, img->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(img, &release);
    // Row 2 ("Frequency"), high byte first in the drive.
    ASSERT_TRUE(run_until([&] {
        std::lock_guard<std::mutex> g(sim.m);
        return sim.image[KX1BLK_MAIN_SOURCE] == 0 && sim.image[KX1BLK_MAIN_SOURCE + 1] == 2;
    }));

    const auto has_notch = [] {
        // The list may end before count with a null entry, so both are checked.
        for (int i = 0; i < KX1blk_diagrams[0].count && KX1blk_diagrams[0].list[i]; ++i)
            if (KX1blk_diagrams[0].list[i] == &KX1blk_notch)
                return true;
        return false;
    };
    EXPECT_FALSE(has_notch());
    show_node(&KX1node_filtro_notch);
    auto* box = page_of(&KX1node_filtro_notch, 0)->findChild<QCheckBox*>("CheckBox_enable_filtro_notch");
    ASSERT_NE(box, nullptr);
    // A click on a disabled check box does nothing in Qt, and the wait below would then only run
    // into its time limit.
    ASSERT_TRUE(box->isEnabled());
    box->click();
    ASSERT_TRUE(run_until([&] {
        std::lock_guard<std::mutex> g(sim.m);
        // The word is stored high byte first, so bit 0 of the filter word is in the second byte.
        return (sim.image[KX1BLK_FILTERS + 1] & 1) != 0;
    }));
    show_node(&KX1node_inout_control);
    EXPECT_TRUE(has_notch());
    {
        ExpectMessages save({"Save the data?"}, UI_ID_NO);
        w->BitBtn_disconnect->click();
    }
    ASSERT_TRUE(run_until([] { return KX1main_com_view().text == "COM - OFF"; }));
}

// ---- every page in three languages (screenshots when VANTREL_SCREENSHOT_DIR is set) ----------

TEST_F(Kx1Pages, PagesInThreeLanguages)
{
    open(1);
    // Unset or empty means that no pictures are written; the pages are still shown in every
    // language and the limits title is checked.
    const QByteArray shots = qgetenv("VANTREL_SCREENSHOT_DIR");
    struct Page {
        _Page_Node* node;
        const char* name;
    };
    const Page pages[] = {{&KX1node_field_bus, "field_bus"},    {&KX1node_setup_avanzato, "setup_avanzato"},
                          {&KX1node_mem_alarm, "mem_alarm"},    {&KX1node_modo_allarmi, "modo_allarmi"},
                          {&KX1node_limiti, "limiti"},          {&KX1node_output, "output"},
                          {&KX1node_resistenza_fren, "resist"}, {&KX1node_taglia_drive, "taglia"},
                          {&KX1node_test_i2t, "test_i2t"},      {&KX1node_soglie_tensione, "soglie"},
                          {&KX1node_fan_ctrl, "fan"},           {&KX1node_input_flt, "input_flt"},
                          {&KX1node_filtro_notch, "notch"},     {&KX1node_fpb_iq, "fpb_iq"},
                          {&KX1node_pid_cor, "pid_cor"},        {&KX1node_pid_vel, "pid_vel"},
                          {&KX1node_pid_pos, "pid_pos"}};
    // Indexed by the language number, so the order must match the menu choice in the loop below.
    const char* titles[3] = {"Limiti", "Limit", "Limites"};
    for (unsigned lang : {0u, 1u, 2u}) {
        (lang == 0 ? w->Menu_Italiano : lang == 1 ? w->Menu_Inglese : w->Menu_Francese)->trigger();
        for (const Page& p : pages) {
            show_node(p.node);
            if (!shots.isEmpty())
                w->grab().save(QString::fromUtf8(shots) + QStringLiteral("/kx1_%1_%2.png").arg(p.name).arg(lang));
        }
        // The control diagram of each control type.
        for (std::uint16_t type : {0, 1, 2}) {
            Qx.kx1.par[0].ctrl_mode = type;
            show_node(&KX1node_inout_control);
            // Only the parameter was changed, so the diagram page is filled again to draw the
            // blocks of the new control type.
            page_show_values(&KX1node_inout_control, 0);
            if (!shots.isEmpty())
                w->grab().save(QString::fromUtf8(shots) + QStringLiteral("/kx1_control_%1_%2.png").arg(type).arg(lang));
        }
        show_node(&KX1node_limiti);
        EXPECT_EQ(desc_page(&KX1node_limiti, 0)->title_group()->title(), QString::fromUtf8(titles[lang]));
    }
    w->BitBtn_stato->click();
    if (!shots.isEmpty())
        KX1Form_allarmi->grab().save(QString::fromUtf8(shots) + "/kx1_allarmi.png");
    KX1Form_allarmi->close();
}
