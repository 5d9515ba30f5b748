// The cam editor window on the fake link: opening on a cam of the block, the point
// count and its limit, a count change moving the later cams, cursors and the curve
// controls (cams under three points included), grid cells, the read-only switch, the
// close rules, cam files, sending and its completion, and the watch of the drive's
// block with its rotation, refusals and adoption.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "cam/CMxGraph.h"
#include "cam/KX2Camx.h"
#include "cam/Kx2cam.h"
#include "core/Bytes.h"
#include "core/Globvar.h"
#include "kx2/files/KX2send_drive.h"
#include "kx2pages/Kx2fakelink.h"
#include "link/Comx.h"
#include "platform/Uix.h"
#include "testutil.h"

namespace {

constexpr std::size_t OFF = 3260;

_Cam_Blk make_block(std::initializer_list<std::uint16_t> counts)
{
    _Cam_Blk b{};
    int k = 0;
    for (std::uint16_t c : counts)
        b.count[k++] = c;
    for (int i = 0; i < 1024; ++i)
        b.point[i] = std::uint16_t(1000 + i);
    return b;
}

void put_block(int image, const _Cam_Blk& b) { std::memcpy(Qx.kx2.par[image].raw + OFF, &b, sizeof b); }
_Cam_Blk image_block(int image)
{
    _Cam_Blk b;
    std::memcpy(&b, Qx.kx2.par[image].raw + OFF, sizeof b);
    return b;
}

QString cell(TKX2Form_Camx* f, int i) { return f->StringGrid_cam->item(i, 1)->text(); }
void edit_cell(TKX2Form_Camx* f, int i, const QString& text) { f->StringGrid_cam->item(i, 1)->setText(text); }

class CamEditor : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetDat.language = 1;
        SetDat.cam_flags = 1;
        SetDat.cam_curve[0].flags = SetDat.cam_curve[1].flags = 1;
        link.set_bus_type(KX2_BUS_MODBUS);
        link.set_edit_state(0x09);  // answering, the PC in control: editable
    }
    void TearDown() override { delete f; }

    void open(const _Cam_Blk& b, std::uint16_t cam, int image = 0)
    {
        Qx.kx2.cur_image = std::uint16_t(image);
        for (int i : {0, 1, 2, 4})
            put_block(i, b);
        Qx.kx2.app.cam.current = cam;
        f = new TKX2Form_Camx(nullptr);
        f->show();
        ASSERT_TRUE(f->ready);
    }
    void choose_cam(int k)
    {
        f->ComboBox_cam->setCurrentIndex(k);
        f->ComboBox_camChange();
    }

    Kx2FakeLink link;
    TKX2Form_Camx* f = nullptr;
    _AppCam& c = Qx.kx2.app.cam;
};

// The block of the example: 24, 14, 7, 10, 20, 20, 0, 0 leaves 929 points free.
const _Cam_Blk example = make_block({24, 14, 7, 10, 20, 20, 0, 0});

TEST_F(CamEditor, OpeningShowsTheCamItsFreePointsAndCountRange)
{
    open(example, 3);
    EXPECT_EQ(f->ComboBox_cam->currentText(), "Cam 4");
    EXPECT_EQ(f->StringGrid_cam->rowCount(), 10);
    EXPECT_EQ(cell(f, 0), "1045");  // cam 3 starts at pool[45]
    EXPECT_EQ(f->Panel_punti_disponibili_dat->text(), "929");
    EXPECT_EQ(f->edit_count->raw_min, 16);
    EXPECT_EQ(f->edit_count->raw_max, 912);  // 10 + 929 free, held at the drive's 912
    EXPECT_EQ(f->windowTitle(), "Cam");
    EXPECT_EQ(f->BitBtn_set_curva->text(), "Set");
    EXPECT_TRUE(f->BitBtn_cam_send->isVisibleTo(f));
}

// The entry point the cam page calls: the editor opens modally on the chosen cam, and
// is gone once closed (here with the question about the unsent edit answered Yes).
TEST_F(CamEditor, EditOpensModallyOnTheCam)
{
    for (int i : {0, 2, 4})
        put_block(i, example);
    bool seen = false;
    QTimer::singleShot(0, [&] {
        auto* m = qobject_cast<TKX2Form_Camx*>(QApplication::activeModalWidget());
        ASSERT_TRUE(m);
        seen = true;
        EXPECT_EQ(m, KX2Form_Camx);
        EXPECT_EQ(m->ComboBox_cam->currentIndex(), 5);
        edit_cell(m, 0, "1");
        ExpectMessages quit({"The data are different from those of the drive! Quit?"}, UI_ID_YES,
                            ExpectMessages::Required);
        m->Menu_Chiudi->trigger();
    });
    KX2camx_edit(nullptr, 5);
    EXPECT_TRUE(seen);
    EXPECT_EQ(KX2Form_Camx, nullptr);
    EXPECT_EQ(c.graph, nullptr);
    EXPECT_EQ(c.current, 5);
}

TEST_F(CamEditor, TextsInTheThreeLanguages)
{
    const char* expect[3][3] = {{"Punti disponibili", "Tabella camma", "Abilita curve"},
                                {"Points available", "Cam table", "Enable functions"},
                                {"Points disponibles", "Cam table", "Enable functions"}};
    open(example, 0);
    for (int lang = 0; lang < 3; ++lang) {
        SetDat.language = std::uint8_t(lang);
        f->set_texts();
        EXPECT_EQ(f->Panel_punti_disponibili_str->text(), expect[lang][0]);
        EXPECT_EQ(f->GroupBox_cam_table->title(), expect[lang][1]);
        EXPECT_EQ(f->CheckBox_cam_index_fz_enable->text(), expect[lang][2]);
    }
}

// A block whose counts break the pool is cut to fit when the editor opens on it, with
// the corrupt-data warning; no cam then reaches past the pool.
TEST_F(CamEditor, OpeningOnABadBlockCutsItsCounts)
{
    ExpectMessages corrupt([](const UiMessage& m) { return m.text.startsWith("Corrupted Data"); }, UI_ID_OK,
                           ExpectMessages::Required);
    open(make_block({1000, 900, 50}), 2);
    EXPECT_EQ(c.block.count[0], 912);
    EXPECT_EQ(c.block.count[1], 112);
    EXPECT_EQ(c.block.count[2], 0);
    EXPECT_EQ(f->StringGrid_cam->rowCount(), 0);
    EXPECT_EQ(KX2cam_block_free_points(c.block), 0);
}

// The count may reach the stored count plus the free points, never more than 912.
TEST_F(CamEditor, CountLimit)
{
    struct Case {
        _Cam_Blk block;
        std::uint16_t cam;
        std::uint16_t limit;
    } cases[] = {
        {example, 3, 912},
        {make_block({300, 400, 200}), 2, 324},
        {make_block({100, 20}), 0, 912},                 // 100 + 904 free: held at 912
        {make_block({512, 512}), 1, 512},                // a full pool: its own count
        {make_block({0, 0, 0, 0, 0, 0, 0, 0}), 7, 912},  // an empty block
    };
    for (const Case& k : cases) {
        c.block = k.block;
        c.current = k.cam;
        EXPECT_EQ(KX2cam_count_limit(), k.limit) << k.cam;
    }
}

TEST_F(CamEditor, RaisingTheCountAddsZeroPointsAndChangingCamMovesTheLaterCams)
{
    open(example, 3);
    type_enter(f->edit_count->memo, "17");
    EXPECT_EQ(c.count, 17);
    ASSERT_EQ(f->StringGrid_cam->rowCount(), 17);
    EXPECT_EQ(cell(f, 9), "1054");
    EXPECT_EQ(cell(f, 10), "0");
    EXPECT_EQ(cell(f, 16), "0");
    f->tick();
    EXPECT_EQ(f->Panel_punti_disponibili_dat->text(), "922");
    // A count above the limit is refused; the count stays.
    {
        ExpectMessages range([](const UiMessage&) { return true; }, UI_ID_OK, ExpectMessages::Required);
        type_enter(f->edit_count->memo, "913");
    }
    EXPECT_EQ(c.count, 17);

    choose_cam(4);  // stores cam 3: cams 4.. move up by seven
    EXPECT_EQ(c.block.count[3], 17);
    EXPECT_EQ(c.cam_start, 24 + 14 + 7 + 17);
    EXPECT_EQ(cell(f, 0), "1055");  // cam 4's first point, was pool[55]
    EXPECT_EQ(f->Panel_punti_disponibili_dat->text(), "922");
    choose_cam(3);
    ASSERT_EQ(f->StringGrid_cam->rowCount(), 17);
    EXPECT_EQ(cell(f, 16), "0");
}

TEST_F(CamEditor, CursorRules)
{
    open(example, 3);  // 10 points
    EXPECT_EQ(c.start_index, 0);
    EXPECT_EQ(c.mid_index, 4);
    EXPECT_EQ(c.end_index, 9);
    EXPECT_EQ(f->edit_index[2]->raw_min, 2);  // the end keeps two points from the start
    EXPECT_EQ(f->edit_index[2]->raw_max, 9);
    EXPECT_EQ(c.end_value, 1054);
    // A 20-point cam lowered to 16: the end cursor follows.
    choose_cam(4);
    EXPECT_EQ(c.end_index, 19);
    type_enter(f->edit_count->memo, "16");
    EXPECT_EQ(c.end_index, 15);
    EXPECT_EQ(f->edit_index[2]->raw_max, 15);
    EXPECT_LT(c.mid_index, 15);
}

// Cams under three points: no curves, cursors on the points there are, and a cam of
// no points an empty grid and graph.
TEST_F(CamEditor, CamsUnderThreePoints)
{
    struct Case {
        std::uint16_t count;
        int end, mid;
    } cases[] = {{0, 0, 0}, {1, 0, 0}, {2, 1, 1}, {3, 2, 1}};
    for (const Case& k : cases) {
        open(make_block({10, k.count}), 1);
        f->CheckBox_cam_index_fz_enable->setChecked(true);
        f->CheckBox_cam_index_fz_enableClick();
        EXPECT_EQ(f->StringGrid_cam->rowCount(), k.count);
        EXPECT_EQ(Qx.kx2.app.cam.graph->GetCount() == 0, k.count == 0);
        EXPECT_EQ(c.start_index, 0) << k.count;
        EXPECT_EQ(c.end_index, k.end) << k.count;
        EXPECT_EQ(c.mid_index, k.mid) << k.count;
        EXPECT_EQ(f->BitBtn_set_curva->isEnabled(), k.count >= 3) << k.count;
        f->BitBtn_set_curvaClick();  // nothing to fill, nothing breaks
        delete f;
        f = nullptr;
    }
}

// What the window adds to the fills: the grid shows them, the parabola's intermediate
// value is read again, and only with curves enabled.
TEST_F(CamEditor, FillsShowInTheGrid)
{
    _Cam_Blk b = make_block({11});
    b.point[0] = 0;
    b.point[10] = 1000;
    b.point[5] = 2500;
    open(b, 0);
    f->BitBtn_set_curvaClick();  // curves off: nothing
    EXPECT_EQ(cell(f, 3), "1003");
    f->CheckBox_cam_index_fz_enable->setChecked(true);
    f->CheckBox_cam_index_fz_enableClick();
    ASSERT_TRUE(f->BitBtn_set_curva->isEnabled());
    EXPECT_FALSE(f->edit_index[1]->memo->isEnabled());  // only the parabola has a middle
    f->BitBtn_set_curvaClick();
    EXPECT_EQ(cell(f, 3), "300");
    EXPECT_EQ(c.points[9], 900);
    // Parabola through (0, 0), (5, 2500), (10, 1000)
    f->ComboBox_type_curve->setCurrentIndex(2);
    EXPECT_TRUE(f->edit_index[1]->memo->isEnabled());
    c.points[5] = 2500;
    c.graph->SetPoint(2500, 5);
    c.mid_value = 1;
    f->BitBtn_set_curvaClick();
    EXPECT_EQ(c.mid_value, c.points[5]);
    EXPECT_EQ(cell(f, 1), QString::number(c.points[1]));
}

// A cell takes at most 65,535; an empty cell is 0; pasted text that is no number is
// refused like a value out of range.
TEST_F(CamEditor, CellValues)
{
    struct Case {
        const char* text;
        bool warn;
        std::uint16_t value;
    } cases[] = {
        {"70000", true, 1002},   {"", false, 0},     {"12a", true, 1002},        {" 42 ", false, 42},
        {"65535", false, 65535}, {"-5", true, 1002}, {"1234567890", true, 1002},
    };
    for (const Case& k : cases) {
        open(make_block({10}), 0);
        {
            ExpectMessages range(
                [](const UiMessage& m) { return m.text == "Value must be between : [0  and  65535] !"; }, UI_ID_OK,
                k.warn ? ExpectMessages::Required : ExpectMessages::Optional);
            edit_cell(f, 2, k.text);
        }
        EXPECT_EQ(c.points[2], k.value) << k.text;
        EXPECT_EQ(cell(f, 2), QString::number(k.value)) << k.text;
        EXPECT_EQ(c.graph->GetPoint(2), k.value) << k.text;
        delete f;
        f = nullptr;
    }
}

// The cell editor as a user works it: keys type digits only and stop at nine; a pasted
// text is taken whole, so a number longer than the cell holds is refused with the range
// message on Enter and the cell keeps its value, instead of the paste being cut or dropped.
TEST_F(CamEditor, CellEditorTypingAndPasting)
{
    struct Case {
        const char* paste;  // nullptr: typed
        const char* typed;
        const char* shown;  // the editor's text before Enter
        bool warn;
        std::uint16_t value;
    } cases[] = {
        {"1234567890", "", "1234567890", true, 1002},
        {"2147483647", "", "2147483647", true, 1002},
        {"4x2", "", "4x2", true, 1002},
        {"777", "", "777", false, 777},
        {nullptr, "1x2-3.", "123", false, 123},
        {nullptr, "0000123456", "000012345", false, 12345},
    };
    for (const Case& k : cases) {
        const QString what = k.paste ? k.paste : k.typed;
        open(make_block({10}), 0);
        QTableWidget* g = f->StringGrid_cam;
        g->setCurrentCell(2, 1);
        g->editItem(g->item(2, 1));
        auto* editor = g->viewport()->findChild<QLineEdit*>();
        ASSERT_TRUE(editor) << what.toStdString();
        editor->selectAll();
        if (k.paste) {
            QApplication::clipboard()->setText(k.paste);
            QTest::keyClick(editor, Qt::Key_V, Qt::ControlModifier);
        } else {
            QTest::keyClick(editor, Qt::Key_Backspace);
            QTest::keyClicks(editor, k.typed);
        }
        EXPECT_EQ(editor->text(), k.shown) << what.toStdString();
        {
            ExpectMessages range(
                [](const UiMessage& m) { return m.text == "Value must be between : [0  and  65535] !"; }, UI_ID_OK,
                k.warn ? ExpectMessages::Required : ExpectMessages::Optional);
            const QPointer<QLineEdit> open_editor(editor);
            QTest::keyClick(editor, Qt::Key_Return);
            EXPECT_TRUE(pump_until([&] { return !open_editor; })) << what.toStdString();
        }
        EXPECT_EQ(c.points[2], k.value) << what.toStdString();
        EXPECT_EQ(cell(f, 2), QString::number(k.value)) << what.toStdString();
        delete f;
        f = nullptr;
    }
}

// A graph that shows the whole cam follows its points: after points typed into the grid
// or set through a cursor value the scale holds the new values; a zoomed graph keeps
// its view.
TEST_F(CamEditor, AutomaticScaleFollowsChangedPoints)
{
    _Cam_Blk flat = make_block({10});
    std::fill(std::begin(flat.point), std::end(flat.point), std::uint16_t(0));
    open(flat, 0);
    const _Cmx_View& v = c.graph->view;
    EXPECT_DOUBLE_EQ(v.scales[0].max, 10.0);  // all points equal: value +- 10
    edit_cell(f, 1, "500");
    edit_cell(f, 2, "1000");
    EXPECT_EQ(v.auto_view, 1);
    EXPECT_GE(v.scales[0].max, 1000.0);
    EXPECT_LE(v.scales[0].min, 0.0);
    EXPECT_DOUBLE_EQ(v.scales[0].max, v.scales[1].max);
    // the end cursor's value written into its point
    c.selected = 9;
    c.end_value = 3000;
    f->write_selected_value(2);
    EXPECT_EQ(c.graph->GetPoint(9), 3000);
    EXPECT_GE(v.scales[0].max, 3000.0);

    // zoomed in: the view and its scale stay
    const int l = v.plot_left + v.plot_width / 4, r = v.plot_left + v.plot_width / 2;
    const int t = v.plot_bottom - v.plot_height + 5, b = v.plot_bottom - 5;
    c.graph->on_image_mouse_down(Qt::LeftButton, Qt::LeftButton, l, t);
    c.graph->on_image_mouse_move(Qt::LeftButton, r, b);
    c.graph->on_image_mouse_up(Qt::LeftButton, Qt::NoButton, r, b);
    ASSERT_EQ(v.auto_view, 0);
    const double max = v.scales[0].max, x0 = v.x_min, x1 = v.x_max;
    edit_cell(f, 3, "60000");
    EXPECT_EQ(v.auto_view, 0);
    EXPECT_DOUBLE_EQ(v.scales[0].max, max);
    EXPECT_DOUBLE_EQ(v.x_min, x0);
    EXPECT_DOUBLE_EQ(v.x_max, x1);
}

// KX2cam_set_enable as a decision table over image, edit state and fieldbus.
TEST_F(CamEditor, SetEnable)
{
    struct Case {
        int image;
        std::uint8_t edit;
        std::uint16_t bus;
        Kx2CamEnable mode;
        bool send, grid;
    } cases[] = {
        {0, 0x01, KX2_BUS_MODBUS, Kx2CamEnable::ReadOnly, false, false},  // the master in control
        {0, 0x09, KX2_BUS_MODBUS, Kx2CamEnable::Drive, true, true},
        {0, 0x0B, KX2_BUS_MODBUS, Kx2CamEnable::Drive, false, true},  // enabled: no send
        {0, 0x01, 0, Kx2CamEnable::Drive, true, true},                // no fieldbus
        {0, 0x00, KX2_BUS_MODBUS, Kx2CamEnable::Other, false, true},  // no drive answering
        {1, 0x01, KX2_BUS_MODBUS, Kx2CamEnable::Other, false, true},  // the drive file
    };
    for (const Case& k : cases) {
        open(example, 0, k.image);
        link.set_bus_type(k.bus);
        link.set_edit_state(k.edit);
        KX2cam_set_enable(f, k.edit);
        const int row = int(&k - cases);
        EXPECT_EQ(KX2cam_enable_mode(), k.mode) << row;
        EXPECT_EQ(f->BitBtn_cam_send->isEnabled(), k.send) << row;
        EXPECT_EQ(f->StringGrid_cam->isEnabled(), k.grid) << row;
        EXPECT_EQ(f->BitBtn_open->isEnabled(), k.grid) << row;
        EXPECT_EQ(f->edit_count->memo->isEnabled(), k.grid) << row;
        EXPECT_EQ(c.graph->point_edit, k.grid ? 1 : 0) << row;
        delete f;
        f = nullptr;
        link.set_bus_type(KX2_BUS_MODBUS);
        link.set_edit_state(0x09);
    }
    KX2cam_set_enable(nullptr, 0);  // closed: nothing
}

TEST_F(CamEditor, CloseRules)
{
    EXPECT_EQ(KX2cam_close_action(1, true), Kx2CamClose::CopyToFile);
    EXPECT_EQ(KX2cam_close_action(1, false), Kx2CamClose::CopyToFile);
    EXPECT_EQ(KX2cam_close_action(0, true), Kx2CamClose::Ask);
    EXPECT_EQ(KX2cam_close_action(0, false), Kx2CamClose::Close);

    // On the drive, an edit asks whether to quit, even with the link down; No keeps all.
    open(example, 3);
    link.set_connected(false);
    link.set_answering(false);
    edit_cell(f, 0, "7");
    {
        ExpectMessages quit({"The data are different from those of the drive! Quit?"}, UI_ID_NO,
                            ExpectMessages::Required);
        EXPECT_FALSE(f->close());
    }
    EXPECT_TRUE(f->isVisible());
    EXPECT_EQ(c.points[0], 7);
    {
        ExpectMessages quit({"The data are different from those of the drive! Quit?"}, UI_ID_YES,
                            ExpectMessages::Required);
        EXPECT_TRUE(f->close());
    }
    EXPECT_EQ(c.graph, nullptr);
    EXPECT_EQ(image_block(0).point[45], 1045);  // the drive's block untouched
}

TEST_F(CamEditor, ClosingOnTheFileCopiesTheBlockWithTheLastEdits)
{
    int marked = 0;
    static int* seen;
    seen = &marked;
    KX2cam_file_hooks.unchanged = [] { return *seen == 0; };
    KX2cam_file_hooks.mark_changed = [] { ++*seen; };
    open(example, 3, 1);
    f->tick();
    EXPECT_EQ(marked, 0);
    type_enter(f->edit_count->memo, "16");
    edit_cell(f, 15, "77");
    f->tick();
    EXPECT_EQ(marked, 1);  // the file window's Save follows
    EXPECT_TRUE(f->close());
    const _Cam_Blk b = image_block(1);
    EXPECT_EQ(b.count[3], 16);
    EXPECT_EQ(b.point[45 + 15], 77);
    EXPECT_EQ(b.point[61], 1055);  // cam 4 moved up by six
    KX2cam_file_hooks = {};
}

TEST_F(CamEditor, LiveChangedMark)
{
    link.set_edit_state(0x09);
    open(example, 3);
    f->tick();
    EXPECT_EQ(KX2cam_changed, 0);
    edit_cell(f, 4, "5");
    f->tick();
    EXPECT_EQ(KX2cam_changed, 1);
    {
        ExpectMessages reload({"Do you want to reload the Cams Datas?"}, UI_ID_YES, ExpectMessages::Required);
        f->BitBtn_cam_loadClick();
    }
    EXPECT_EQ(KX2cam_changed, 0);
    EXPECT_EQ(cell(f, 4), "1049");
}

TEST_F(CamEditor, SaveAndOpenCamFiles)
{
    ScratchDir dir;
    const QString name = QString::fromStdString(dir.file("one"));
    ui_set_file_hook([&](const UiFileRequest&) { return name; });
    open(example, 3);
    edit_cell(f, 1, "123");
    {
        ExpectMessages saved({"Data Saved !"}, UI_ID_OK, ExpectMessages::Required);
        f->BitBtn_saveClick();
    }
    QFile file(name + ".cam");
    ASSERT_TRUE(file.exists());
    EXPECT_EQ(file.size(), 2090);

    // A bad block from a file (counts over the pool) is refused, the block stays.
    _Cam_Blk bad = make_block({600, 600});
    EXPECT_TRUE(KX2cam_write_file(name + "_bad.cam", bad));
    ui_set_file_hook([&](const UiFileRequest&) { return name + "_bad.cam"; });
    {
        ExpectMessages corrupt([](const UiMessage& m) { return m.text.startsWith("Corrupted Data"); }, UI_ID_OK,
                               ExpectMessages::Required);
        f->BitBtn_openClick();
    }
    EXPECT_EQ(c.block.count[0], 24);

    c.points[1] = 9;  // a change the file replaces
    ui_set_file_hook([&](const UiFileRequest&) { return name + ".cam"; });
    f->BitBtn_openClick();
    EXPECT_EQ(c.points[1], 123);
    EXPECT_EQ(f->cam_file_name, name + ".cam");

    // A write that fails shows the writer's error, not "saved".
    ui_set_file_hook([&](const UiFileRequest&) { return QString::fromStdString(dir.file("one.cam")) + "/x.cam"; });
    {
        ExpectMessages failed([](const UiMessage& m) { return m.text != "Data Saved !"; }, UI_ID_OK,
                              ExpectMessages::Required);
        f->BitBtn_saveClick();
        for (const UiMessage& m : failed.seen())
            EXPECT_NE(m.text, "Data Saved !");
    }
    ui_set_file_hook(nullptr);
}

TEST_F(CamEditor, SendSetsUpTheBlockWithTheCurrentCamStored)
{
    open(example, 3);
    type_enter(f->edit_count->memo, "16");
    edit_cell(f, 15, "4321");
    KX2cam_prepare_send();
    const _Xfer_Rec& x = Qx.kx2.link.xfer;
    EXPECT_EQ(x.flags, 0x01);
    EXPECT_EQ(x.start, 3260u);
    EXPECT_EQ(x.end, 5324u);
    EXPECT_EQ(x.total, 2064u);
    EXPECT_EQ(x.on_done, &KX2cam_send_done);
    _Cam_Blk sent;
    std::memcpy(&sent, x.image + OFF, sizeof sent);
    EXPECT_EQ(sent.count[3], 16);
    EXPECT_EQ(sent.point[60], 4321);
    EXPECT_EQ(sent.point[61], 1055);
    EXPECT_EQ(x.image[OFF - 1], 0);
    EXPECT_EQ(x.image[OFF + 2064], 0);

    // The completion: image 0 holds the block, the marks are gone, the page repaints.
    static int repaints;
    repaints = 0;
    KX2cam_repaint_page = [] { ++repaints; };
    KX2cam_changed = 1;
    Qx.kx2.app.main_flags = 0x40;
    KX2cam_send_done();
    EXPECT_EQ(image_block(0).count[3], 16);
    EXPECT_EQ(image_block(0).point[60], 4321);
    EXPECT_EQ(KX2cam_changed, 0);
    EXPECT_EQ(Qx.kx2.app.main_flags & 0x40, 0);
    EXPECT_EQ(repaints, 1);
    KX2cam_repaint_page = nullptr;
}

// The send button's rule is checked again when it is clicked.
TEST_F(CamEditor, SendRefusedOutsideItsRule)
{
    struct Case {
        int image;
        std::uint8_t edit;
        bool answering;
    } cases[] = {{1, 0x09, true}, {0, 0x00, true}, {0, 0x0B, true}, {0, 0x01, true}, {0, 0x09, false}};
    for (const Case& k : cases) {
        open(example, 3, k.image);
        link.set_edit_state(k.edit);
        link.set_answering(k.answering);
        Qx.kx2.link.xfer.on_done = nullptr;
        f->BitBtn_cam_sendClick();
        EXPECT_EQ(Qx.kx2.link.xfer.on_done, nullptr) << int(&k - cases);
        delete f;
        f = nullptr;
        link.set_answering(true);
        link.set_edit_state(0x09);
    }
    // Allowed: the send dialog opens on the block.
    open(example, 3);
    QTimer::singleShot(0, [] {
        if (KX2Form_send_drive)
            KX2Form_send_drive->reject();
    });
    f->BitBtn_cam_sendClick();
    EXPECT_EQ(Qx.kx2.link.xfer.on_done, &KX2cam_send_done);
}

// The watch: while the fieldbus master controls the drive, three reads rotate at most
// every 26 ms; a refused read still moves on; a changed drive block is taken over at
// the next first step, a bad one is not.
class CamWatch : public CamEditor {
protected:
    // (index, length) of each single-object read queued since the last call.
    std::vector<std::pair<std::uint16_t, std::uint16_t>> reads()
    {
        std::vector<std::pair<std::uint16_t, std::uint16_t>> out;
        for (const Kx2Request& r : link.take(31))
            out.emplace_back(rd_le16(r.frame.data() + 4), rd_le16(r.frame.data() + 7));
        return out;
    }
    void answer()
    {
        Qx.kx2.link.obj_pending = nullptr;
        Qx.kx2.link.obj_len = 0;
    }
    void step(int ms)
    {
        link.tick(ms);
        f->tick();
    }
};

TEST_F(CamWatch, RotationRefusalAndAdoption)
{
    link.set_edit_state(0x01);
    open(example, 3);
    ASSERT_EQ(KX2cam_enable_mode(), Kx2CamEnable::ReadOnly);
    link.take();
    step(26);
    using R = std::vector<std::pair<std::uint16_t, std::uint16_t>>;
    EXPECT_EQ(reads(), (R{{0x1100, 1000}}));
    step(10);
    EXPECT_EQ(reads(), R{});  // within 25 ms of the last request
    answer();
    step(16);
    EXPECT_EQ(reads(), (R{{0x12F4, 1000}}));
    // Not answered yet: the next read is refused, the step moves on, the tick stays.
    step(26);
    EXPECT_EQ(reads(), R{});
    answer();
    step(1);
    EXPECT_EQ(reads(), (R{{0x1100, 1000}}));  // step 0 again

    // The master changed cam 3's first point: taken over at the next step 0.
    _Cam_Blk drive = example;
    drive.point[45] = 5;
    put_block(4, drive);
    for (int i = 0; i < 3; ++i) {
        answer();
        step(26);
    }
    EXPECT_EQ(image_block(0).point[45], 5);
    EXPECT_EQ(c.points[0], 5);
    EXPECT_EQ(cell(f, 0), "5");

    // A drive block whose counts break the pool keeps the last good one.
    _Cam_Blk bad = drive;
    bad.count[0] = 1000;
    bad.point[45] = 6;
    put_block(4, bad);
    for (int i = 0; i < 3; ++i) {
        answer();
        step(26);
    }
    EXPECT_EQ(image_block(0).count[0], 24);
    EXPECT_EQ(c.points[0], 5);
    answer();
}

// The PC in control: no watch. A drive whose dictionary has no cam registers (CANopen)
// is asked nothing, and no box complains.
TEST_F(CamWatch, NoWatchWhileEditableNorOnAnotherDictionary)
{
    open(example, 3);
    link.take();
    step(100);
    EXPECT_TRUE(reads().empty());
    delete f;
    f = nullptr;
    link.set_bus_type(KX2_BUS_CANOPEN);
    link.set_edit_state(0x01);
    open(example, 3);
    for (int i = 0; i < 3; ++i)
        step(26);
    EXPECT_TRUE(reads().empty());
}

}  // namespace
