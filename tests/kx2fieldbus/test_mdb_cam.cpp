// The Modbus cam pages on the fake link: the cam table (double click to the editor,
// the mode bits and the mode word, the highlighted selection, typed and pasted text,
// the polled table under the master, the poll rotation, the drive file copy) and the
// sync, engaging and disengaging pages (their bits and sheets).
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <optional>

#include "cam/KX2Camx.h"
#include "cam/Kx2cam.h"
#include "core/Bytes.h"
#include "core/Globvar.h"
#include "core/Vpage.h"
#include "kx2/fieldbus/KX2Frm_mdb_cam.h"
#include "kx2/fieldbus/KX2Frm_mdb_cam_agg.h"
#include "kx2/fieldbus/KX2Frm_mdb_cam_set.h"
#include "kx2/fieldbus/KX2Frm_mdb_cam_sga.h"
#include "kx2/main/Kx2treelist.h"
#include "kx2fieldbus/Fbpage.h"
#include "kx2pages/Kx2fakelink.h"
#include "link/Comx.h"
#include "model/Kx2busx.h"
#include "model/Kx2rt.h"
#include "platform/Uix.h"

namespace {

template <class P>
P* page(const _Page_Node* node, int image)
{
    return dynamic_cast<P*>(page_of(node, image));
}

void set32(int image, std::size_t offset, std::uint32_t v) { wr_le32(Qx.kx2.par[image].raw + offset, v); }
std::uint32_t get32(int image, std::size_t offset) { return rd_le32(Qx.kx2.par[image].raw + offset); }

void press(QWidget* w, int key)
{
    QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier, key == Qt::Key_Return ? "\r" : "");
    QApplication::sendEvent(w, &e);
}

// A double click on a cell as the mouse gives it: press, release, double click.
void double_click(QTableWidget* grid, int row, int col)
{
    const QPoint at = grid->visualRect(grid->model()->index(row, col)).center();
    QWidget* vp = grid->viewport();
    const QPointF global = vp->mapToGlobal(at);
    for (QEvent::Type t : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick,
                           QEvent::MouseButtonRelease}) {
        const Qt::MouseButtons held = t == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent e(t, QPointF(at), global, Qt::LeftButton, held, Qt::NoModifier);
        QApplication::sendEvent(vp, &e);
    }
}

std::pair<std::uint16_t, std::uint16_t> obj_read(const Kx2Request& r)
{
    return {std::uint16_t(r.frame[4] | (r.frame[5] << 8)), std::uint16_t(r.frame[7] | (r.frame[8] << 8))};
}

void end_obj_read()
{
    Qx.kx2.link.obj_pending = nullptr;
    Qx.kx2.link.obj_len = 0;
}

// The cams the page asked the editor for.
std::vector<std::uint16_t> opened;

class MdbCam : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetDat.language = 1;
        link.set_bus_type(KX2_BUS_MODBUS);
        area.resize(900, 800);
        area.show();
        for (int image : {0, 1, 4}) {
            for (int k = 0; k < 8; ++k) {
                wr_le16(Qx.kx2.par[image].raw + KX2MDB_CAM_COUNTS + 2 * k, 64);
                wr_le16(Qx.kx2.par[image].raw + KX2MDB_CAM_NCAMS + 2 * k, 1);
                set32(image, KX2MDB_CAM_MODULES + 8 * k, 10000);
                set32(image, KX2MDB_CAM_MODULES + 8 * k + 4, 10000);
            }
            wr_le16(Qx.kx2.par[image].raw + KX2MDB_CAM_FLAGS, 0);
            wr_le16(Qx.kx2.par[image].raw + KX2MDB_CAM_MODES, 0);
        }
        std::uint16_t zero = 0;
        std::memcpy(&KX2rt.mdb_0316, &zero, 2);
        std::memcpy(&KX2rt.mdb_0316_l, &zero, 2);
        opened.clear();
        saved_editor = KX2mdb_cam_editor;
        KX2mdb_cam_editor = [](QWidget*, std::uint16_t cam) { opened.push_back(cam); };
    }
    void TearDown() override
    {
        for (const _Page_Node* n : {&KX2node_mdb_cam, &KX2node_mdb_cam_set, &KX2node_mdb_cam_agg, &KX2node_mdb_cam_sga})
            for (int image : {0, 1})
                page_destroy(n, image);
        KX2mdb_cam_editor = saved_editor;
        end_obj_read();
    }
    using Writes = std::vector<std::pair<std::uint16_t, std::uint32_t>>;
    Writes writes()
    {
        Writes out;
        for (const Kx2Request& r : link.take(4))
            out.emplace_back(r.index, r.value);
        return out;
    }
    template <class P>
    P* open(const _Page_Node* node, int image = 0)
    {
        std::memcpy(Qx.kx2.par[4].raw, Qx.kx2.par[0].raw, sizeof Qx.kx2.par[0].raw);
        page_create(node, image, &area);
        link.take();
        return page<P>(node, image);
    }
    TKX2Frame_mdb_cam* cam_page(int image = 0) { return open<TKX2Frame_mdb_cam>(&KX2node_mdb_cam, image); }

    Kx2FakeLink link;
    QWidget area;
    void (*saved_editor)(QWidget*, std::uint16_t) = nullptr;
};

// A double click on a cam's number or points opens the editor on that cam; other
// columns do nothing; "Tabella Camme" opens cam 0. The page's grid is the one the
// editor's send repaints while the image-0 page exists.
TEST_F(MdbCam, DoubleClickOpensTheEditorOnTheCam)
{
    EXPECT_EQ(saved_editor, &KX2camx_edit) << "the page opens the cam editor";
    TKX2Frame_mdb_cam* f = cam_page();
    ASSERT_TRUE(f);
    EXPECT_NE(KX2cam_repaint_page, nullptr);
    struct Case {
        int row, col;  // grid row 0 is cam 0
        std::vector<std::uint16_t> cams;
    } cases[] = {{3, 1, {3}}, {0, 0, {0}}, {7, 1, {7}}, {6, 0, {6}}, {2, 2, {}}, {2, 3, {}}, {4, 4, {}}, {5, 5, {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.row) + "," + std::to_string(c.col));
        opened.clear();
        double_click(f->table->grid, c.row, c.col);
        EXPECT_EQ(opened, c.cams);
    }
    opened.clear();
    f->BitBtn_cam_table->click();
    EXPECT_EQ(opened, std::vector<std::uint16_t>{0});
    EXPECT_EQ(f->cell_text(1, 2), "64");
    wr_le16(Qx.kx2.par[0].raw + KX2MDB_CAM_COUNTS + 4, 80);  // what a send would leave
    KX2cam_repaint_page();
    EXPECT_EQ(f->cell_text(1, 2), "80");
    page_destroy(&KX2node_mdb_cam, 0);
    EXPECT_EQ(KX2cam_repaint_page, nullptr);
    page_create(&KX2node_mdb_cam, 1, &area);
    EXPECT_EQ(KX2cam_repaint_page, nullptr) << "the drive file's page is not repainted by a send";
}

// The mode combo of row r sets bit r - 1 of 101Dh alone; the frequency mode sets bit 0
// of 101Ch alone; each writes the whole word.
TEST_F(MdbCam, ModeBitsAndModeWordChangeOnlyTheirBits)
{
    wr_le16(Qx.kx2.par[0].raw + KX2MDB_CAM_MODES, 0xA5A1);
    wr_le16(Qx.kx2.par[0].raw + KX2MDB_CAM_FLAGS, 0x001E);
    TKX2Frame_mdb_cam* f = cam_page();
    Kx2fb_table* t = f->table.get();
    struct Case {
        int row, item;
        std::uint16_t word;
    } cases[] = {{3, 1, 0xA5A5}, {3, 0, 0xA5A1}, {1, 0, 0xA5A0}, {8, 1, 0xA5A0}, {2, 1, 0xA5A2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        t->set_current(c.row, 5);
        ASSERT_EQ(t->shown_editor(), t->Panel_CombBox_grid);
        EXPECT_EQ(t->ComboBox_grid->itemText(1), "Cyclic");
        t->ComboBox_grid->setCurrentIndex(c.item);
        emit t->ComboBox_grid->activated(c.item);
        EXPECT_EQ(kx2_image16(0, KX2MDB_CAM_MODES), c.word);
        EXPECT_EQ(writes(), (Writes{{0x101D, c.word}}));
        EXPECT_EQ(f->cell_text(5, c.row - 1), c.item ? "Cyclic" : "Acyclic");
    }
    f->freq_modo_master->box->setCurrentIndex(1);
    EXPECT_EQ(kx2_image16(0, KX2MDB_CAM_FLAGS), 0x001F);
    EXPECT_EQ(writes(), (Writes{{0x101C, 0x001F}}));
    EXPECT_EQ(ui_caption(f->Panel_cam_flg_freq_modo_master), "001Fh");
    // The points column takes no input: no editor over it.
    t->set_current(2, 1);
    EXPECT_EQ(t->shown_editor(), nullptr);
}

// The circle of the drive's selected cam is highlighted and follows the selection; the
// panel shows the index and the cam number. Without a drive nothing is highlighted and
// no cell editor is shown.
TEST_F(MdbCam, SelectedCamHighlighted)
{
    TKX2Frame_mdb_cam* f = cam_page();
    QTableWidget* g = f->table->grid;
    auto marked = [g](int row) {
        const QImage img = g->viewport()->grab().toImage();
        const QRect r = g->visualRect(g->model()->index(row, 0));
        return img.pixelColor(r.left() + 2, r.top() + 2) != QColor(Qt::white);
    };
    struct Case {
        std::uint16_t sel;
        const char* text;
        int row;  // grid row marked, -1 none
    } cases[] = {{1, "1, [N\u00b0 = 2]", 1}, {2, "2, [N\u00b0 = 3]", 2}, {9, "9, [N\u00b0 = 10]", -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sel);
        std::memcpy(&KX2rt.mdb_0316_l, &c.sel, 2);
        f->tick();
        f->check_selection();
        EXPECT_EQ(ui_caption(f->Panel_index_select_dat), QString::fromUtf8(c.text));
        for (int r = 0; r < 8; ++r)
            EXPECT_EQ(marked(r), r == c.row) << "row " << r;
    }
    std::uint16_t one = 1;
    std::memcpy(&KX2rt.mdb_0316_l, &one, 2);
    f->tick();
    link.set_edit_state(0);  // no drive answers
    f->table->set_current(2, 2);
    f->table->supervise();
    EXPECT_EQ(f->table->shown_editor(), nullptr);
    for (int r = 0; r < 8; ++r)
        EXPECT_FALSE(marked(r)) << "row " << r;
}

// Typed or pasted text is checked against the cell's range: text that is no number and
// numbers outside the column's range are refused with a message and reach nothing; a
// value inside is stored and written from the register pair's first register.
TEST_F(MdbCam, CellTextCheckedAgainstTheRange)
{
    TKX2Frame_mdb_cam* f = cam_page();
    Kx2fb_table* t = f->table.get();
    struct Case {
        int row, col;
        const char* text;
        bool taken;
        std::size_t offset;
        std::uint32_t value;  // stored afterwards
        Writes sent;
    } cases[] = {
        {1, 2, "12a", false, KX2MDB_CAM_MODULES, 10000, {}},
        {1, 2, "1048576", false, KX2MDB_CAM_MODULES, 10000, {}},
        {1, 2, "1048575", true, KX2MDB_CAM_MODULES, 1048575, {{0x102B, 1048575}}},
        {2, 3, "4194304", false, KX2MDB_CAM_MODULES + 12, 10000, {}},
        {2, 3, "4194303", true, KX2MDB_CAM_MODULES + 12, 4194303, {{0x1031, 4194303}}},
        {3, 4, "0", false, KX2MDB_CAM_NCAMS + 4, 1, {}},
        {3, 4, "60000", true, KX2MDB_CAM_NCAMS + 4, 60000, {{0x1025, 60000}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        t->set_current(c.row, c.col);
        QWidget* host = t->shown_editor();
        ASSERT_TRUE(host);
        QLineEdit* memo = c.col == 4 ? t->edit_u16->memo : t->edit_u32->memo;
        {
            // a refused text says so; an accepted one shows no message at all
            std::optional<ExpectMessages> box;
            if (!c.taken)
                box.emplace([](const UiMessage&) { return true; }, UI_ID_OK, ExpectMessages::Required);
            memo->setText(QString::fromUtf8(c.text));
            press(memo, Qt::Key_Return);
        }
        const std::uint32_t v = c.col == 4 ? kx2_image16(0, c.offset) : get32(0, c.offset);
        EXPECT_EQ(v, c.value);
        if (c.taken) {
            EXPECT_EQ(writes(), c.sent);
        } else {
            for (const auto& w : writes())
                EXPECT_EQ(w.second, c.value) << "only the stored value may be sent again";
        }
    }
}

// Polled table values are taken only while the fieldbus master controls the drive, a
// count block that breaks the pool not at all; the selection and position always.
TEST_F(MdbCam, PolledTableOnlyUnderTheMaster)
{
    link.set_edit_state(0x09);  // the PC edits the Modbus drive
    TKX2Frame_mdb_cam* f = cam_page();
    set32(4, KX2MDB_CAM_MODULES + 8, 5555);
    wr_le16(Qx.kx2.par[4].raw + KX2MDB_CAM_COUNTS + 2, 100);
    wr_le16(Qx.kx2.par[4].raw + KX2MDB_CAM_MODES, 0x0003);
    std::int32_t pos = -4321;
    std::memcpy(&KX2rt.mdb_0305_l, &pos, 4);
    f->tick();
    EXPECT_EQ(f->cell_text(2, 1), "10000");
    EXPECT_EQ(ui_caption(f->Panel_mdb_pos_mis_dat), "-4321");

    link.set_edit_state(0x01);  // the master controls it
    f->tick();
    EXPECT_EQ(f->cell_text(2, 1), "5555");
    EXPECT_EQ(f->cell_text(1, 1), "100");
    EXPECT_EQ(f->cell_text(5, 1), "Cyclic");

    // 8 x 912 points: far past the pool; the last good counts stay.
    for (int k = 0; k < 8; ++k)
        wr_le16(Qx.kx2.par[4].raw + KX2MDB_CAM_COUNTS + 2 * k, 912);
    f->tick();
    EXPECT_EQ(f->cell_text(1, 1), "100");
    EXPECT_EQ(f->cell_text(1, 0), "64");
    struct Case {
        std::vector<std::uint16_t> counts;
        bool valid;
    } cases[] = {{{128, 128, 128, 128, 128, 128, 128, 128}, true},
                 {{912, 112, 0, 0, 0, 0, 0, 0}, true},
                 {{913, 16, 16, 16, 16, 16, 16, 16}, false},
                 {{912, 113, 0, 0, 0, 0, 0, 0}, false}};
    for (const Case& c : cases) {
        std::uint8_t b[16];
        for (int k = 0; k < 8; ++k)
            wr_le16(b + 2 * k, c.counts[std::size_t(k)]);
        EXPECT_EQ(KX2mdb_cam_counts_valid(b), c.valid) << c.counts[0] << "," << c.counts[1];
    }
}

// The list (15 entries), the point counts (1100h, 16 bytes) and the modules (102Ch, 64
// bytes) in turn, at most every 26 ms; the drive file's page asks for nothing.
TEST_F(MdbCam, PollRotation)
{
    TKX2Frame_mdb_cam* f = cam_page();
    std::vector<std::pair<std::int64_t, std::string>> sent;
    const std::int64_t t0 = link.now();
    for (int i = 0; i < 90; ++i) {
        f->tick();
        for (const Kx2Request& r : link.take()) {
            if (r.cmd == 30)
                sent.emplace_back(link.now() - t0, "list" + std::to_string(r.entries.size()));
            if (r.cmd == 31) {
                const auto [index, length] = obj_read(r);
                sent.emplace_back(link.now() - t0, std::to_string(index) + "/" + std::to_string(length));
            }
        }
        link.answer_list();
        end_obj_read();
        link.tick(1);
    }
    ASSERT_GE(sent.size(), 3u);
    EXPECT_EQ(sent[0].second, "list15");
    EXPECT_EQ(sent[1].second, std::to_string(0x1100) + "/16");
    EXPECT_EQ(sent[2].second, std::to_string(0x102C) + "/64");
    for (std::size_t i = 1; i < sent.size(); ++i)
        EXPECT_GE(sent[i].first - sent[i - 1].first, 26);

    TKX2Frame_mdb_cam* file = cam_page(1);
    EXPECT_EQ(ui_caption(file->Panel_mdb_pos_mis_dat), "-----");
    EXPECT_EQ(ui_caption(file->Panel_index_select_dat), "---");
    for (int i = 0; i < 60; ++i) {
        file->tick();
        link.tick(1);
    }
    EXPECT_TRUE(link.take(30).empty());
    // The drive file's grid edits image 1 only.
    file->table->set_current(4, 4);
    file->table->edit_u16->memo->setText("7");
    press(file->table->edit_u16->memo, Qt::Key_Return);
    EXPECT_EQ(kx2_image16(1, KX2MDB_CAM_NCAMS + 6), 7);
    EXPECT_EQ(kx2_image16(0, KX2MDB_CAM_NCAMS + 6), 1);
    EXPECT_TRUE(writes().empty());
}

// A page shown while the drive is on another fieldbus asks for nothing; once the drive
// is on Modbus its reads take their turns, named in the Modbus dictionary.
TEST_F(MdbCam, ReadsFollowTheFieldbus)
{
    link.set_bus_type(KX2_BUS_CANOPEN);
    TKX2Frame_mdb_cam* f = cam_page();
    auto reads = [&] {
        std::vector<std::string> out;
        for (int i = 0; i < 90; ++i) {
            f->tick();
            for (const Kx2Request& r : link.take()) {
                if (r.cmd == 30)
                    out.push_back("list" + std::to_string(r.entries.size()) + " from " +
                                  std::to_string(r.entries.empty() ? 0 : r.entries[0].first));
                if (r.cmd == 31) {
                    const auto [index, length] = obj_read(r);
                    out.push_back(std::to_string(index) + "/" + std::to_string(length));
                }
            }
            link.answer_list();
            end_obj_read();
            link.tick(1);
        }
        return out;
    };
    EXPECT_TRUE(reads().empty());
    link.set_bus_type(KX2_BUS_MODBUS);
    const std::vector<std::string> sent = reads();
    ASSERT_GE(sent.size(), 3u);
    EXPECT_EQ(sent[0], "list15 from " + std::to_string(0x101C));
    EXPECT_EQ(sent[1], std::to_string(0x1100) + "/16");
    EXPECT_EQ(sent[2], std::to_string(0x102C) + "/64");
    link.set_bus_type(KX2_BUS_CANOPEN);
    EXPECT_TRUE(reads().empty());
}

// Sync/Shift: each check box changes its own bit of 101Ch; the measured phase reads
// "-----" while the synchronism is off, even as it is polled; the send button writes the
// phase shift unchanged; the drive file's page hides it and shows no live values.
TEST_F(MdbCam, SyncBitsAndMeasuredPhase)
{
    link.set_edit_state(0x09);
    wr_le16(Qx.kx2.par[0].raw + 3164, 0x0006);
    set32(0, 1456, std::uint32_t(-1234));
    auto* f = open<Descpage>(&KX2node_mdb_cam_set);
    auto* phase_mis = named<QLabel>(f, "Panel_cam_dat_fase_sync_mis");
    auto* sync = named<QCheckBox>(f, "CheckBox_enable_sync");
    const std::int32_t phase = 777;
    std::memcpy(&KX2rt.phase_sync_meas_l, &phase, 4);
    f->tick();
    EXPECT_EQ(ui_caption(phase_mis), "-----");
    struct Case {
        QCheckBox* box;
        std::uint16_t word;
        const char* phase;
    } cases[] = {{sync, 0x000E, "777"},
                 {named<QCheckBox>(f, "CheckBox_enable_sync_mod_slave"), 0x001E, "777"},
                 {sync, 0x0016, "-----"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        c.box->click();
        EXPECT_EQ(kx2_image16(0, 3164), c.word);
        EXPECT_EQ(writes(), (Writes{{0x101C, c.word}}));
        EXPECT_EQ(ui_caption(named<QLabel>(f, "Panel_cam_flg_enable_sync")), KX2page_hex_word(c.word));
        std::memcpy(&KX2rt.phase_sync_meas_l, &phase, 4);  // the next poll
        f->tick();
        EXPECT_EQ(ui_caption(phase_mis), QString::fromUtf8(c.phase));
    }
    named<QPushButton>(f, "BitBtn_invia_sfasamento")->click();
    EXPECT_EQ(writes(), (Writes{{0x0444, std::uint32_t(-1234)}}));

    auto* file = open<Descpage>(&KX2node_mdb_cam_set, 1);
    EXPECT_TRUE(named<QWidget>(file, "Panel_invia_sfasa")->isHidden());
    EXPECT_FALSE(named<QWidget>(f, "Panel_invia_sfasa")->isHidden());
    for (const char* l : {"Panel_cam_dat_fase_sync_mis", "Panel_mod_slave_mis_dat", "Panel_mdb_pos_mis_dat"})
        EXPECT_EQ(ui_caption(named<QLabel>(file, l)), "-----");
}

// Sync/Shift polls the flag word, the sync phase and window, the phase shift with its
// speed and ramp, then the measured phase, position and slave module, each 32-bit value
// as its two registers.
TEST_F(MdbCam, SyncPagePollList)
{
    auto* f = open<Vpage>(&KX2node_mdb_cam_set);
    link.tick(100);
    fb_tick(f);
    const auto reads = link.take(30);
    ASSERT_EQ(reads.size(), 1u);
    EXPECT_EQ(reads[0].entries, (std::vector<std::pair<std::uint16_t, std::uint8_t>>{{0x101C, 0},
                                                                                     {0x1001, 0},
                                                                                     {0x1000, 0},
                                                                                     {0x1003, 0},
                                                                                     {0x1002, 0},
                                                                                     {0x0445, 0},
                                                                                     {0x0444, 0},
                                                                                     {0x0446, 0},
                                                                                     {0x0447, 0},
                                                                                     {0x104C, 0},
                                                                                     {0x104B, 0},
                                                                                     {0x0306, 0},
                                                                                     {0x0305, 0},
                                                                                     {0x104E, 0},
                                                                                     {0x104D, 0}}));
}

// Engaging and disengaging: the sheet follows the type (a value without an item keeps
// the shown sheet); a position kind changes its own bit of 101Ch and both flag panels.
TEST_F(MdbCam, SheetsByTypeAndPositionKindBits)
{
    link.set_edit_state(0x09);
    auto* a = open<Descpage>(&KX2node_mdb_cam_agg);
    auto* agg_sheets = named<QTabWidget>(a, "PageControl_modo_agg");
    auto* s = open<Descpage>(&KX2node_mdb_cam_sga);
    EXPECT_EQ(named<QTabWidget>(s, "PageControl_cam_set")->currentIndex(), 1) << "the acyclic tab first";
    auto* inx_sheets = named<QTabWidget>(s, "PageControl_modo_sgancio_inx");
    struct Case {
        std::uint16_t value;
        int agg_sheet, inx_sheet;
    } cases[] = {{1, 1, 1}, {0, 0, 0}, {2, 2, 0}, {3, 2, 1}, {7, 2, 1}, {2, 2, 0}};
    link.set_edit_state(0x01);  // the master sets the types
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        link.set_polled16(3168, c.value);
        link.set_polled16(3170, c.value);
        a->tick();
        s->tick();
        EXPECT_EQ(agg_sheets->currentIndex(), c.agg_sheet);
        EXPECT_EQ(inx_sheets->currentIndex(), c.inx_sheet);
    }
    link.set_edit_state(0x09);
    wr_le16(Qx.kx2.par[0].raw + 3164, 0x0019);
    wr_le16(Qx.kx2.par[4].raw + 3164, 0x0019);
    s->show_values();
    link.take();
    pick(named<QComboBox>(s, "ComboBox_pos_inx_ass_rel"), 1);
    EXPECT_EQ(writes(), (Writes{{0x101C, 0x001B}}));
    pick(named<QComboBox>(s, "ComboBox_pos_acy_ass_rel"), 1);
    EXPECT_EQ(writes(), (Writes{{0x101C, 0x001F}}));
    EXPECT_EQ(ui_caption(named<QLabel>(s, "Panel_cam_flg_pos_inx_ass_rel")), "001Fh");
    EXPECT_EQ(ui_caption(named<QLabel>(s, "Panel_cam_flg_pos_acy_ass_rel")), "001Fh");
    pick(named<QComboBox>(a, "ComboBox_modo_aggancio"), 1);
    EXPECT_EQ(writes(), (Writes{{0x101E, 1}}));
    EXPECT_EQ(agg_sheets->currentIndex(), 1);
}

}  // namespace
