#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>
#include <QScreen>
#include <QKeyEvent>
#include <QGuiApplication>
#include <QEventLoop>
#include <QFile>
#include <QThread>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>

#include "core/Globvar.h"
#include "core/Utx.h"
#include "kx2/files/KX2send_drive.h"
#include "kx2/main/KX2main.h"
#include "kx2/main/KX2main_menus.h"
#include "kx2/main/Kx2treectrl.h"
#include "kx2/main/Kx2treelist.h"
#include "link/Comx.h"
#include "link/Usbtx.h"
#include "platform/Usb.h"
#include "platform/Uix.h"
#include "sim/Kx2sim.h"
#include "testutil.h"
#include "usb_listed.h"

namespace {

// The KX2 main window, shown offscreen, with a simulated drive on the USB list.
struct Window : ::testing::Test {
    ScratchDir dir;
    Kx2Sim sim;
    std::unique_ptr<Kx2SimServer> server;
    TKX2Form_main* w = nullptr;

    void SetUp() override
    {
        setenv("VANTREL_DRIVESIM_DIR", dir.path().c_str(), 1);
        SetDat = _Set_Dat{};
        SetDat.family = 1;
        SetDat.language = 1;
        SetDat.main_width = 900;
        SetDat.main_height = 600;
        Qx.cm.command_line.clear();
        Qx.cm.working_folder = dir.path();
        Qx.cm.settings_path = dir.file("set_dat.dat");
    }
    void attach()
    {
        server = std::make_unique<Kx2SimServer>(sim, "window");
        server->attach(USB_VID_KX2, USB_PID_KX2);
    }
    void open()
    {
        w = new TKX2Form_main(nullptr);
        w->show();
    }
    // The drive is listed once it was probed: "01-[KST]" and its name.
    bool listed()
    {
        const bool ok = pump_until([&] { return usb_drive_listed(w->ComboBox_usb_com); });
        return ok;
    }
    void connect_and_load()
    {
        ASSERT_TRUE(listed());
        KX2main_BitBtn_connectClick(w);
        ASSERT_TRUE(pump_until([] { return (Qx.kx2.link.image_flags.load() & IMG_READY) != 0; }, 30000));
    }
    // Pumps events for ms milliseconds and tells whether the image stayed ready all along
    // and the drive was not identified again: a drop or a new identification clears the
    // image-ready flag. A rejected reply that repeats (a status of the wrong size, a list
    // the drive does not have) fails every poll and drops the link within the window; a
    // single reply that came late on a loaded machine does not, and is no fault of the
    // program.
    ::testing::AssertionResult stays_connected(int ms)
    {
        const std::uint64_t idents = sim.ident_requests.load();
        bool lost = false;
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout,
                         [&] { lost = lost || !(Qx.kx2.link.image_flags.load() & IMG_READY); });
        watch.start(5);
        pump_until([&] { return lost; }, ms);
        if (!lost && (Qx.kx2.link.flags.load() & LNK_CONNECTED) && sim.ident_requests.load() == idents)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
               << "image ready lost " << lost << ", failures " << Qx.kx2.link.fail_count.load() << ", link flags "
               << int(Qx.kx2.link.flags.load()) << ", identifications " << sim.ident_requests.load() - idents;
    }
    void TearDown() override
    {
        delete w;
        server.reset();
        Qx.cm.settings_path.clear();
    }
};
}  // namespace

TEST_F(Window, ConnectReadsTheDriveAndDisconnectStopsTheLink)
{
    attach();
    open();
    connect_and_load();
    EXPECT_TRUE(w->ComboBox_usb_com->itemText(0).startsWith("01-[KST]"));
    EXPECT_FALSE(w->BitBtn_connect->isEnabled());
    EXPECT_TRUE(w->BitBtn_disconnect->isEnabled());
    EXPECT_FALSE(w->ComboBox_usb_com->isEnabled());
    EXPECT_EQ(Qx.kx2.app.edit_state & 1, 1);
    EXPECT_GE(Qx.kx2.app.drive_state, 2);  // stop or power on, as the drive reports
    EXPECT_TRUE(QFile::exists(QString::fromStdString(dir.file("set_dat.dat"))));  // written at connect
    EXPECT_NE(SetDat.usb_type_code, 0u);

    KX2main_BitBtn_disconnectClick(w);
    EXPECT_EQ(Qx.kx2.link.link_state.load(), 0);
    EXPECT_TRUE(w->BitBtn_connect->isEnabled());
    EXPECT_TRUE(w->ComboBox_usb_com->isEnabled());
    pump_until([] { return Qx.kx2.app.edit_state == 0; }, 500);
    EXPECT_EQ(Qx.kx2.app.edit_state, 0);
}

// After the whole image the link keeps polling the same drive: no drop, no second
// identification, for a couple of seconds of the window's own timers.
TEST_F(Window, LinkStaysUpAfterTheImageWasRead)
{
    attach();
    open();
    connect_and_load();
    const std::uint64_t idents = sim.ident_requests.load();
    const std::uint64_t served = sim.served.load();
    ASSERT_GE(idents, 1u);
    // Many link rounds rather than a fixed time: a drop would show within them.
    EXPECT_TRUE(pump_until([&] { return sim.served.load() >= served + 200; }, 30000))
        << "the drive is no longer polled: " << sim.served.load() - served;
    EXPECT_EQ(sim.ident_requests.load(), idents);
    EXPECT_TRUE(Qx.kx2.link.flags.load() & LNK_CONNECTED);
    EXPECT_TRUE(Qx.kx2.link.image_flags.load() & IMG_READY);
    EXPECT_EQ(Qx.kx2.link.link_state.load(), 2);
    EXPECT_FALSE(w->BitBtn_connect->isEnabled());
}

TEST_F(Window, OtherDisconnectLeavesTheThreadIdle)
{
    attach();
    open();
    connect_and_load();
    SetDat.family = 2;
    KX2main_BitBtn_disconnectClick(w);
    EXPECT_EQ(Qx.kx2.link.link_state.load(), 1);
    EXPECT_TRUE(w->BitBtn_connect->isEnabled());
}

TEST_F(Window, NoDeviceMeansAccessDenied)
{
    open();
    pump_until([] { return false; }, 50);
    ExpectMessages denied({"Access denied"}, UI_ID_OK, ExpectMessages::Required);
    KX2main_BitBtn_connectClick(w);
    const std::vector<UiMessage> answered = denied.seen();
    ASSERT_EQ(answered.size(), 1u);
    EXPECT_EQ(answered[0].caption, "Attention");
    EXPECT_EQ(Qx.kx2.link.link_state.load() == 2, false);
}

TEST_F(Window, SavePromptDecision)
{
    open();
    struct Case {
        bool answering, autosave, changed;
        int answer;
        int result;
        bool asked;
    };
    const Case cases[] = {
        {false, false, true, UI_ID_CANCEL, 2, false}, {true, true, true, UI_ID_CANCEL, 2, false},
        {true, false, false, UI_ID_CANCEL, 2, false}, {true, false, true, UI_ID_CANCEL, 0, true},
        {true, false, true, UI_ID_NO, 2, true},       {true, false, true, UI_ID_YES, 2, true},
    };
    ExpectMessages save({"Save the data?"});
    // "Yes" stores the whole image through the store dialog; no drive takes it here,
    // so the test closes the dialog once it is open.
    QString store_title;
    QTimer close_store;
    QObject::connect(&close_store, &QTimer::timeout, [&] {
        if (KX2Form_send_dat) {
            store_title = KX2Form_send_dat->Panel_dat_send->text();
            KX2Form_send_dat->reject();
        }
    });
    close_store.start(5);
    for (const Case& c : cases) {
        save.clear_seen();
        save.set_answer(c.answer);
        store_title.clear();
        Qx.kx2.link.flags = c.answering ? LNK_CONNECTED : 0;
        SetDat.kx2_flags = c.autosave ? 0x02 : 0;
        Qx.kx2.app.main_flags = c.changed ? 0x40 : 0;
        EXPECT_EQ(KX2main_ask_save(), c.result);
        EXPECT_EQ(save.seen().size(), c.asked ? 1u : 0u);
        EXPECT_EQ(store_title, c.answer == UI_ID_YES && c.asked ? "Saves all data!" : "");
    }
    Qx.kx2.link.flags = 0;
}

TEST_F(Window, EndToEndPagesAndClose)
{
    attach();
    open();
    connect_and_load();
    // Switch pages through the tree.
    QTreeWidgetItem* motor = KX2tree_find_node(w->TreeView_menu, &KX2node_motore);
    ASSERT_NE(motor, nullptr);
    w->TreeView_menu->setCurrentItem(motor);
    EXPECT_EQ(Qx.kx2.cur_node[0], &KX2node_motore);
    // An unsaved change asks on close; "No" closes and the settings keep the size.
    SetDat.kx2_flags = 0;
    Qx.kx2.app.main_flags = 0x40;
    ExpectMessages save({"Save the data?"}, UI_ID_NO, ExpectMessages::Required);
    w->resize(820, 610);
    EXPECT_TRUE(w->close());
    QFile f(QString::fromStdString(dir.file("set_dat.dat")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    ASSERT_EQ(bytes.size(), 1521);
    EXPECT_EQ(std::uint8_t(bytes[1 + 576]) | (std::uint8_t(bytes[1 + 577]) << 8), 820);
    EXPECT_EQ(Qx.kx2.link.link_state.load(), 0);
}

TEST_F(Window, DriveOfAnotherLineIsFollowedAndStaysConnected)
{
    struct Case {
        unsigned chosen;
        int drive_line;
    };
    for (const Case c : {Case{2, 0}, Case{0, 2}, Case{0, 1}}) {
        SCOPED_TRACE(c.chosen * 10 + c.drive_line);
        sim.set_line(c.drive_line);
        SetDat.kx2_flags = std::uint8_t(c.chosen << 3);
        attach();
        open();
        connect_and_load();
        EXPECT_EQ((SetDat.kx2_flags >> 3) & 3, unsigned(c.drive_line));
        EXPECT_EQ(Qx.kx2.link.product_line.load(), c.drive_line);
        EXPECT_TRUE(stays_connected(600));
        delete w;
        w = nullptr;
        server.reset();
    }
}

TEST_F(Window, AMessageBoxLeftOpenDoesNotDisturbTheLink)
{
    attach();
    open();
    connect_and_load();
    // The user reads a box for a while: its own event loop runs meanwhile.
    const std::uint64_t before = sim.served.load();
    ::testing::AssertionResult while_open = ::testing::AssertionFailure();
    ExpectMessages box(
        [&](const UiMessage& m) {
            while_open = stays_connected(800);
            return m.text == "read me";
        },
        UI_ID_OK, ExpectMessages::Required);
    ui_message_box(w, "read me", "Attenzione", UI_ICON_WARNING);
    EXPECT_TRUE(while_open);
    EXPECT_GT(sim.served.load(), before + 20);  // the link kept polling the drive
    EXPECT_TRUE(stays_connected(300));
}

TEST_F(Window, EscapeKeepsTheWindowOpen)
{
    open();
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(w, &esc);
    QApplication::processEvents();
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->result(), 0);
}

TEST_F(Window, WindowOpensInsideTheScreen)
{
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    SetDat.main_width = std::uint16_t(area.width() + 900);
    SetDat.main_height = std::uint16_t(area.height() + 500);
    open();
    QApplication::processEvents();
    EXPECT_TRUE(area.contains(w->frameGeometry())) << w->frameGeometry().width() << "x" << w->frameGeometry().height();
}
