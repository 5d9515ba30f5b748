// The drive-file window (image 1 offline) and the main window's whole-image commands:
// default send, drive-file load and save, the drive-button rule.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <cstdlib>

#include "core/Bytes.h"
#include "core/Globvar.h"
#include "core/Utx.h"
#include "core/Clock.h"
#include "kx2/files/KX2send_drive.h"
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
#include "link/Usbtx.h"
#include "platform/Usb.h"
#include "platform/Uix.h"
#include "sim/Kx2sim.h"
#include "testutil.h"
#include "usb_listed.h"

namespace {

constexpr std::size_t OFF_CURRENT = 1376;  // current limit, % x 10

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
        KX2ver_set_id_version();  // as the program does at start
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
        auto* f = static_cast<KX2limiti_page*>(page_of(&KX2node_limiti, 1));
        ASSERT_NE(f, nullptr);
        type_enter(f->current(), QString::fromLatin1(text).replace('.', memoupdwx::decimal_separator()));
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
    // The kept width, cut to the screen when the screen is narrower.
    EXPECT_LE(d->width(), 820);
    EXPECT_GE(d->width(), 700);
    select(&KX2node_limiti);
    auto* f = static_cast<KX2limiti_page*>(page_of(&KX2node_limiti, 1));
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->current()->memo->text(), QString("123.4").replace('.', memoupdwx::decimal_separator()));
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

// Save without a file name asks for one (extension added), writes image 1 and takes
// the name; with changes, closing offers to save to that file and Yes writes it.
TEST_F(DrvWin, SaveWritesTheFileAndClosingSavesChanges)
{
    Qx.kx2.drive_file_name.clear();
    open_window();
    edit_current("50.0");
    const QString base = QString::fromStdString(dir.file("Inverter/mine"));
    file_answers = {base};
    {
        ExpectMessages saved({"Data Saved !"}, UI_ID_OK, ExpectMessages::Required);
        d->BitBtn_salva_dati_drive->click();
    }
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_TRUE(requests[0].save);
    EXPECT_EQ(requests[0].filter, "Inverter  files (*.ivt)");
    EXPECT_EQ(Qx.kx2.drive_file_name, (base + ".ivt").toStdString());
    EXPECT_EQ(d->modified, 0);
    EXPECT_FALSE(d->BitBtn_salva_dati_drive->isEnabled());
    QFile f(base + ".ivt");
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QByteArray bytes = f.readAll();
    f.close();
    ASSERT_EQ(bytes.size(), 8212);
    EXPECT_EQ(rd_le16(reinterpret_cast<const std::uint8_t*>(bytes.constData()) + 28 + OFF_CURRENT), 500);

    edit_current("60.0");
    {
        ExpectMessages ask({"Do you want to save changes on File : mine.ivt ?"}, UI_ID_YES, ExpectMessages::Required);
        d->close();
    }
    EXPECT_TRUE(closed());
    EXPECT_EQ(requests.size(), 1u) << "no dialog for a file that has a name";
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    bytes = f.readAll();
    EXPECT_EQ(rd_le16(reinterpret_cast<const std::uint8_t*>(bytes.constData()) + 28 + OFF_CURRENT), 600);
}

// The main window's save writes image 0; its load opens the drive-file window on the
// file (current image index 1 while it is open, 0 again after).
TEST_F(DrvWin, MainSaveThenLoadOpensTheWindow)
{
    KX2init_axis_blocks(&Qx.kx2.par[0], 2, 0);
    wr_le16(Qx.kx2.par[0].raw + OFF_CURRENT, 777);
    const QString path = QString::fromStdString(dir.file("Inverter/drive.ivt"));
    file_answers = {path};
    {
        ExpectMessages saved({"Data Saved !"}, UI_ID_OK, ExpectMessages::Required);
        KX2main_BitBtn_salva_dati_driveClick(w);
    }
    EXPECT_EQ(QFileInfo(path).size(), 8212);

    file_answers = {path};
    std::uint16_t seen_current = 0;
    int seen_image = -1;
    QTimer::singleShot(0, [&] {
        TKX2Form_load_data_drive* win = KX2Form_load_data_drive;
        if (!win)
            return;
        seen_image = Qx.kx2.cur_image;
        seen_current = rd_le16(Qx.kx2.par[1].raw + OFF_CURRENT);
        win->Menu_Chiudi->trigger();
    });
    KX2main_BitBtn_load_dati_driveClick(w);
    EXPECT_EQ(seen_image, 1);
    EXPECT_EQ(seen_current, 777);
    EXPECT_EQ(Qx.kx2.cur_image, 0);
    EXPECT_EQ(KX2Form_load_data_drive, nullptr);
    EXPECT_EQ(Qx.kx2.drive_file_name, path.toStdString());
}

// Opening the drive-file window leaves the main window on the page the user had open:
// building the window's tree (with its product line) moves only that tree.
TEST_F(DrvWin, OpeningTheWindowKeepsTheMainPage)
{
    QTreeWidgetItem* speed = KX2tree_find_node(w->TreeView_menu, &KX2node_pid_vel);
    ASSERT_NE(speed, nullptr);
    w->TreeView_menu->setCurrentItem(speed);
    QApplication::processEvents();
    ASSERT_EQ(Qx.kx2.cur_node[0], &KX2node_pid_vel);
    const _Page_Node* main_item_open = nullptr;
    const _Page_Node* main_page_open = nullptr;
    const _Page_Node* file_page_open = nullptr;
    QTimer::singleShot(0, [&] {
        TKX2Form_load_data_drive* win = KX2Form_load_data_drive;
        if (!win)
            return;
        main_item_open = KX2tree_item_node(w->TreeView_menu->currentItem());
        main_page_open = Qx.kx2.cur_node[0];
        file_page_open = Qx.kx2.cur_node[1];
        win->Menu_Chiudi->trigger();
    });
    KX2main_BitBtn_open_dati_drive_defClick(w);
    EXPECT_EQ(main_item_open, &KX2node_pid_vel);
    EXPECT_EQ(main_page_open, &KX2node_pid_vel);
    EXPECT_EQ(file_page_open, &KX2node_field_bus);  // the window itself opens on its top page
    EXPECT_EQ(KX2tree_item_node(w->TreeView_menu->currentItem()), &KX2node_pid_vel);
    EXPECT_EQ(Qx.kx2.cur_node[0], &KX2node_pid_vel);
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

// Runs the send dialog that the action opens: `use` gets the open dialog on each tick
// until it returns true; the dialog is closed once `until` holds after that (or after
// 20 s, which the test's checks then show).
void run_send_dialog(const std::function<void()>& action, const std::function<bool(TKX2Form_send_drive*)>& use,
                     const std::function<bool()>& until)
{
    QTimer poll;
    bool used = false;
    const qint64 t0 = clock_now_ms();
    QObject::connect(&poll, &QTimer::timeout, [&] {
        TKX2Form_send_drive* d = KX2Form_send_drive;
        if (!d)
            return;
        if (!used) {
            used = use(d);
            if (!used && clock_now_ms() - t0 <= 20000)
                return;
        }
        if (until() || clock_now_ms() - t0 > 20000)
            d->BitBtn_close->click();
    });
    poll.start(5);
    action();
}

// The default send builds the defaults of the connected drive's size and voltage class
// (not a copy of image 0) for bytes 28..8183; closing the dialog before "Send All"
// leaves image 0, image 2 and the tree as they were.
TEST_F(DrvWin, DefaultSendImageAndCancel)
{
    Qx.kx2.link.flags = LNK_CONNECTED | LNK_COMPATIBLE;
    KX2init_axis_blocks(&Qx.kx2.par[0], 1, 0);
    Qx.kx2.par[2] = Qx.kx2.par[0];
    Qx.kx2.app.size_code = 3;
    Qx.kx2.app.voltage_class = 1;
    const _Kx2_Par before = Qx.kx2.par[0];
    QString title;
    run_send_dialog([this] { KX2main_BitBtn_carica_defaultClick(w); },
                    [&title](TKX2Form_send_drive* d) {
                        title = d->Panel_dat_send->text();
                        return true;
                    },
                    [] { return true; });
    EXPECT_EQ(title, "Load Data Default");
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
    EXPECT_EQ(std::memcmp(Qx.kx2.par[0].raw, before.raw, sizeof before.raw), 0);
    EXPECT_EQ(std::memcmp(Qx.kx2.par[2].raw, before.raw, sizeof before.raw), 0);
}

// Without a compatible drive the default send does nothing.
TEST_F(DrvWin, DefaultSendNeedsACompatibleDrive)
{
    Qx.kx2.link.flags = LNK_CONNECTED;
    Qx.kx2.link.xfer.on_done = nullptr;
    KX2main_BitBtn_carica_defaultClick(w);
    EXPECT_EQ(Qx.kx2.link.xfer.on_done, nullptr);
}

// The default send against the simulated drive: the drive gets the defaults, the
// completion copies them into image 0 and 2 and, as the drive's fieldbus is gone, the
// tree shows the pages without fieldbus instead of the Modbus subtree.
TEST(DrvWinSim, DefaultSendReachesTheDriveAndTheTreeFollows)
{
    ScratchDir dir;
    setenv("VANTREL_DRIVESIM_DIR", dir.path().c_str(), 1);
    Qx.cm.working_folder = dir.path();
    Qx.cm.settings_path = dir.file("set_dat.dat");
    Qx.cm.command_line.clear();
    SetDat = _Set_Dat{};
    SetDat.family = 1;
    SetDat.language = 1;
    SetDat.main_width = 1000;
    SetDat.main_height = 700;
    Kx2Sim sim;
    {
        std::lock_guard<std::mutex> g(sim.m);
        sim.set_fieldbus(1);
        sim.progress_per_block = true;
    }
    auto server = std::make_unique<Kx2SimServer>(sim, "drvwin");
    server->attach(USB_VID_KX2, USB_PID_KX2);
    std::unique_ptr<TKX2Form_main> w(new TKX2Form_main(nullptr));
    w->show();
    ASSERT_TRUE(pump_until([&] { return usb_drive_listed(w->ComboBox_usb_com); }));
    KX2main_BitBtn_connectClick(w.get());
    ASSERT_TRUE(pump_until([&] {
        return (Qx.kx2.link.image_flags.load() & IMG_READY) && Qx.kx2.app.tree_bus_type[0] == KX2_BUS_MODBUS &&
               KX2tree_find_node(w->TreeView_menu, &KX2node_mdb_stm) != nullptr && Qx.kx2.cur_node[0];
    }));
    // What the defaults of this drive's size and class are.
    _Kx2_Par expected{};
    KX2init_axis_blocks(&expected, Qx.kx2.app.size_code, Qx.kx2.app.voltage_class);

    bool finished = false;
    run_send_dialog([&] { KX2main_BitBtn_carica_defaultClick(w.get()); },
                    [](TKX2Form_send_drive* d) {
                        if (!d->BitBtn_send_all->isEnabled())
                            return false;
                        d->BitBtn_send_all->click();
                        return true;
                    },
                    [&] { return finished = Qx.kx2.app.bus_type[0] == KX2_BUS_NONE && !KX2Form_send_drive->sending; });
    EXPECT_TRUE(finished);
    {
        std::lock_guard<std::mutex> g(sim.m);
        EXPECT_EQ(std::memcmp(sim.image + 28, expected.raw + 28, 8156), 0) << "the drive holds the defaults";
    }
    EXPECT_EQ(std::memcmp(Qx.kx2.par[0].raw + 28, expected.raw + 28, 8156), 0);
    EXPECT_EQ(std::memcmp(Qx.kx2.par[2].raw + 28, expected.raw + 28, 8156), 0);
    EXPECT_EQ(Qx.kx2.app.main_flags.load() & 0x40, 0);
    EXPECT_EQ(Qx.kx2.app.tree_bus_type[0], KX2_BUS_NONE);
    EXPECT_EQ(KX2tree_find_node(w->TreeView_menu, &KX2node_mdb_stm), nullptr);
    EXPECT_NE(KX2tree_find_node(w->TreeView_menu, &KX2node_inout_control), nullptr);
    KX2main_BitBtn_disconnectClick(w.get());
    w.reset();
    server.reset();
    Qx.cm.settings_path.clear();
}
