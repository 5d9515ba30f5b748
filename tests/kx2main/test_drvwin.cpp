// The drive-file window (image 1 offline) and the main window's whole-image commands:
// default send, drive-file load and save, the drive-button rule.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QTreeWidget>
#include <cstring>
#include <functional>

#include "core/Bytes.h"
#include "core/Globvar.h"
#include "core/Utx.h"
#include "kx2/main/KX2drvwin.h"
#include "kx2/main/KX2main.h"
#include "kx2/main/KX2main_files.h"
#include "kx2/main/KX2main_menus.h"
#include "kx2/main/KX2main_standins.h"
#include "kx2/main/Kx2treectrl.h"
#include "kx2/main/Kx2treelist.h"
#include "kx2/pages/KX2Frm_limiti.h"
#include "kx2/service/Kx2svc.h"
#include "link/Comx.h"
#include "model/Kx2busx.h"
#include "model/Kx2init.h"
#include "platform/Uix.h"
#include "testutil.h"

namespace {

constexpr std::size_t OFF_CURRENT = 1376;  // current limit, % x 10

void type_enter(MemoUpDwx<std::uint16_t>* e, const QString& text)
{
    e->memo->setText(text);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r");
    QApplication::sendEvent(e->memo, &press);
}

// The main window without a drive, and the drive-file window on image 1 as the main
// window opens it (current image index 1), shown but not modal so the test drives it.
class DrvWin : public ::testing::Test {
protected:
    void SetUp() override
    {
        file_answers.clear();
        ui_set_file_hook([this](const UiFileRequest& r) {
            requests.push_back(r);
            if (file_answers.empty())
                return QString();
            QString a = file_answers.front();
            file_answers.erase(file_answers.begin());
            return a;
        });
        Qx.cm.working_folder = dir.path();
        Qx.cm.drive_folder = dir.file("Inverter");
        Qx.cm.settings_path = dir.file("set_dat.dat");
        Qx.cm.command_line.clear();
        Qx.cm.prw.printer_count = 1;
        SetDat = _Set_Dat{};
        SetDat.family = 1;
        SetDat.language = 1;
        SetDat.main_width = 1000;
        SetDat.main_height = 700;
        SetDat.file_width = 820;
        SetDat.file_height = 560;
        utx_save_settings();
        w = new TKX2Form_main(nullptr);
        w->show();
        w->Timer_com->stop();
        w->Timer_ctrl->stop();
        QApplication::processEvents();
    }
    void TearDown() override
    {
        delete d;
        d = nullptr;
        delete w;
        ui_set_file_hook(nullptr);
        Qx.cm.settings_path.clear();
    }

    // Image 1 as a file would bring it: the defaults with a known current limit.
    void open_window()
    {
        KX2init_axis_blocks(&Qx.kx2.par[1], 0, 0);
        wr_le16(Qx.kx2.par[1].raw + OFF_CURRENT, 1234);
        Qx.kx2.cur_image = 1;
        d = new TKX2Form_load_data_drive(w);
        d->show();
        QApplication::processEvents();
    }
    void select(_Page_Node* node)
    {
        QTreeWidgetItem* item = KX2tree_find_node(d->TreeView_menu, node);
        ASSERT_NE(item, nullptr);
        d->TreeView_menu->setCurrentItem(item);
        QApplication::processEvents();
    }
    // Edits the current limit on the page, as a user types it.
    void edit_current(const char* text)
    {
        select(&KX2node_limiti);
        TKX2Frame_limiti* f = KX2limiti_frame(1);
        ASSERT_NE(f, nullptr);
        type_enter(f->current, QString::fromLatin1(text).replace('.', memoupdwx::decimal_separator()));
        d->Timer_runTimer();
    }
    bool closed() const { return !d->isVisible(); }

    ScratchDir dir;
    TKX2Form_main* w = nullptr;
    TKX2Form_load_data_drive* d = nullptr;
    std::vector<QString> file_answers;
    std::vector<UiFileRequest> requests;
};

}  // namespace

// The window shows image 1 through the page tree; an edit changes image 1 only, marks
// the data modified and enables Save; nothing is queued for the drive.
TEST_F(DrvWin, PagesShowAndEditImageOneOnly)
{
    open_window();
    EXPECT_EQ(d->windowTitle(), "Load Drive Data");
    EXPECT_GT(d->TreeView_menu->topLevelItemCount(), 0);
    EXPECT_EQ(KX2tree_find_node(d->TreeView_menu, &KX2node_mem_alarm), nullptr) << "no alarm memory in a file";
    EXPECT_EQ(d->width(), 820);
    select(&KX2node_limiti);
    TKX2Frame_limiti* f = KX2limiti_frame(1);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->current->memo->text(), QString("123.4").replace('.', memoupdwx::decimal_separator()));
    EXPECT_FALSE(d->BitBtn_salva_dati_drive->isEnabled());
    EXPECT_EQ(d->modified, 0);

    const _Kx2_Par drive_before = Qx.kx2.par[0];
    const std::uint16_t queued = KX2com_queue_count();
    edit_current("50.0");
    EXPECT_EQ(rd_le16(Qx.kx2.par[1].raw + OFF_CURRENT), 500);
    EXPECT_EQ(std::memcmp(Qx.kx2.par[0].raw, drive_before.raw, sizeof drive_before.raw), 0);
    EXPECT_EQ(KX2com_queue_count(), queued) << "an edit of the file never reaches the drive";
    EXPECT_EQ(d->modified, 1);
    EXPECT_TRUE(d->BitBtn_salva_dati_drive->isEnabled());
    EXPECT_TRUE(d->Menu_Salva->isEnabled());
    // The timer's own tick marks it as well (20 ms).
    KX2drvwin_mark_saved();
    EXPECT_EQ(d->modified, 0);
    wr_le16(Qx.kx2.par[1].raw + OFF_CURRENT, 700);
    EXPECT_TRUE(pump_until([this] { return d->modified == 1; }, 5000));
}

// Closing: the prompt as a decision table. Without a file name Yes asks for one; a
// cancelled save dialog keeps the window open with the edits still marked.
TEST_F(DrvWin, ClosingPromptDecisions)
{
    struct Case {
        const char* name;
        bool edit;
        int answer;
        bool save_dialog_name;
        bool stays_open;
    };
    const Case cases[] = {
        {"unchanged", false, UI_ID_CANCEL, false, false},
        {"cancel", true, UI_ID_CANCEL, false, true},
        {"no", true, UI_ID_NO, false, false},
        {"yes, dialog cancelled", true, UI_ID_YES, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Qx.kx2.drive_file_name.clear();
        open_window();
        if (c.edit)
            edit_current("50.0");
        ExpectMessages ask({"Do you want to save Data on File ?"}, c.answer,
                           c.edit ? ExpectMessages::Required : ExpectMessages::Optional);
        requests.clear();
        d->close();
        QApplication::processEvents();
        EXPECT_EQ(closed(), !c.stays_open);
        EXPECT_EQ(requests.size(), c.answer == UI_ID_YES ? 1u : 0u);
        if (c.stays_open) {
            EXPECT_EQ(d->modified, 1) << "the edits are still unsaved";
            EXPECT_TRUE(d->BitBtn_salva_dati_drive->isEnabled());
            ask.set_answer(UI_ID_NO);
            d->close();
            EXPECT_TRUE(closed());
        }
        EXPECT_EQ(ask.seen().size(), c.edit ? (c.stays_open ? 2u : 1u) : 0u);
        delete d;
        d = nullptr;
        EXPECT_EQ(KX2Form_load_data_drive, nullptr);
        EXPECT_EQ(Qx.kx2.cur_node[1], nullptr);
    }
}

// The drive buttons: on while a compatible drive answers and is not powered; the
// calibration button stays off for motor type 2 while its menu item follows the rule.
TEST_F(DrvWin, DriveButtonRule)
{
    struct Case {
        std::uint8_t edit_state;
        std::uint16_t motor_type;
        bool on, calib_button;
    };
    for (const Case c : {Case{1, 0, true, true}, Case{1, 2, true, false}, Case{3, 0, false, false},
                         Case{0, 0, false, false}, Case{1, 1, true, true}}) {
        SCOPED_TRACE(testing::Message() << int(c.edit_state) << " motor " << c.motor_type);
        wr_le16(Qx.kx2.par[0].raw + 218, c.motor_type);
        KX2main_update_drive_buttons(c.edit_state);
        EXPECT_EQ(w->BitBtn_carica_default->isEnabled(), c.on);
        EXPECT_EQ(w->BitBtn_invia->isEnabled(), c.on);
        EXPECT_EQ(w->Menu_CaricaDefault->isEnabled(), c.on);
        EXPECT_EQ(w->Menu_tar_sensor_pos->isEnabled(), c.on);
        EXPECT_EQ(w->BitBtn_tar_sensor_pos->isEnabled(), c.calib_button);
    }
}

// The default send builds the defaults of the connected drive's size and voltage class
// (not a copy of image 0) for bytes 28..8183, and its completion brings image 0 and 2,
// and the fieldbus subtree of the main tree, up to date.
TEST_F(DrvWin, DefaultSendImageAndCompletion)
{
    Qx.kx2.link.flags = LNK_CONNECTED | LNK_COMPATIBLE;
    KX2init_axis_blocks(&Qx.kx2.par[0], 1, 0);
    Qx.kx2.app.size_code = 3;
    Qx.kx2.app.voltage_class = 1;
    KX2svc_hooks.send_dialog = [](QWidget*, const QString& t, const QString&) {
        ui_message_box(nullptr, t, "send", UI_ICON_INFO);
    };
    {
        ExpectMessages shown({"Load Data Default"}, UI_ID_OK, ExpectMessages::Required);
        KX2main_BitBtn_carica_defaultClick(w);
    }
    const _Xfer_Rec& x = Qx.kx2.link.xfer;
    _Kx2_Par expected{};
    KX2init_axis_blocks(&expected, 3, 1);
    EXPECT_EQ(std::memcmp(x.image, expected.raw, sizeof x.image), 0);
    EXPECT_EQ(x.flags, 0x07);
    EXPECT_EQ(x.start, 28u);
    EXPECT_EQ(x.end, 8184u);
    EXPECT_EQ(x.total, 8156u);
    EXPECT_EQ(x.expected, 8156u);
    EXPECT_EQ(x.on_done, &KX2main_default_sent);

    // The drive now holds the defaults with a fieldbus configured; image 0 had none.
    const _Kx2_Par before = Qx.kx2.par[0];
    Qx.kx2.link.option_board = 1;
    wr_le16(Qx.kx2.link.xfer.image + 88, 0x08);  // Modbus
    KX2main_switch_page(0, w->ScrollBox_Menu);
    ASSERT_NE(Qx.kx2.cur_node[0], nullptr);
    ASSERT_EQ(Qx.kx2.app.tree_bus_type[0], 0);
    ASSERT_NE(KX2tree_find_node(w->TreeView_menu, &KX2node_inout_control), nullptr);
    KX2main_default_sent();
    EXPECT_EQ(std::memcmp(Qx.kx2.par[0].raw, before.raw, 28), 0) << "the head stays the drive's";
    EXPECT_EQ(std::memcmp(Qx.kx2.par[0].raw + 28, x.image + 28, 8156), 0);
    EXPECT_EQ(std::memcmp(Qx.kx2.par[2].raw, Qx.kx2.par[0].raw, 8184), 0);
    EXPECT_EQ(Qx.kx2.app.bus_type[0], KX2_BUS_MODBUS);
    EXPECT_EQ(Qx.kx2.app.tree_bus_type[0], KX2_BUS_MODBUS);
    EXPECT_NE(KX2tree_find_node(w->TreeView_menu, &KX2node_mdb_stm), nullptr);
    EXPECT_EQ(KX2tree_find_node(w->TreeView_menu, &KX2node_inout_control), nullptr);
    EXPECT_TRUE(Qx.kx2.link.image_flags.load() & IMG_READ_DONE);
}

// Without a compatible drive the default send does nothing.
TEST_F(DrvWin, DefaultSendNeedsACompatibleDrive)
{
    Qx.kx2.link.flags = LNK_CONNECTED;
    Qx.kx2.link.xfer.on_done = nullptr;
    KX2main_BitBtn_carica_defaultClick(w);
    EXPECT_EQ(Qx.kx2.link.xfer.on_done, nullptr);
}
