#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QThread>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>

#include "core/Globvar.h"
#include "core/Utx.h"
#include "kx2/main/KX2main.h"
#include "kx2/main/Kx2treectrl.h"
#include "kx2/main/Kx2treelist.h"
#include "link/Comx.h"
#include "link/Usbtx.h"
#include "platform/Usb.h"
#include "platform/Uix.h"
#include "sim/Kx2sim.h"
#include "testutil.h"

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
        const bool ok = pump_until([&] { return w->ComboBox_usb_com->count() > 0 && w->ComboBox_usb_com->itemText(0).startsWith("01-"); });
        return ok;
    }
    void connect_and_load()
    {
        ASSERT_TRUE(listed());
        w->BitBtn_connectClick();
        ASSERT_TRUE(pump_until([] { return (Qx.kx2.link.image_flags.load() & IMG_READY) != 0; }));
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

    w->BitBtn_disconnectClick();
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
    pump_until([] { return false; }, 2000);
    EXPECT_EQ(sim.ident_requests.load(), idents);
    EXPECT_GE(sim.served.load(), served + 20);  // the drive is still polled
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
    w->BitBtn_disconnectClick();
    EXPECT_EQ(Qx.kx2.link.link_state.load(), 1);
    EXPECT_TRUE(w->BitBtn_connect->isEnabled());
}

TEST_F(Window, NoDeviceMeansAccessDenied)
{
    open();
    pump_until([] { return false; }, 50);
    ExpectMessages denied({"Access denied"}, UI_ID_OK, ExpectMessages::Required);
    w->BitBtn_connectClick();
    const std::vector<UiMessage> answered = denied.seen();
    ASSERT_EQ(answered.size(), 1u);
    EXPECT_EQ(answered[0].caption, "Attention");
    EXPECT_EQ(Qx.kx2.link.link_state.load() == 2, false);
}

TEST_F(Window, SavePromptDecision)
{
    open();
    struct Case { bool answering, autosave, changed; int answer; int result; bool asked; };
    const Case cases[] = {
        {false, false, true, UI_ID_CANCEL, 2, false}, {true, true, true, UI_ID_CANCEL, 2, false},
        {true, false, false, UI_ID_CANCEL, 2, false}, {true, false, true, UI_ID_CANCEL, 0, true},
        {true, false, true, UI_ID_NO, 2, true},       {true, false, true, UI_ID_YES, 2, true},
    };
    ExpectMessages save({"Save the data?"});
    ExpectMessages store({"Saves all data!"});  // "Yes" stores: the stand-in of the send dialog
    for (const Case& c : cases) {
        save.clear_seen();
        save.set_answer(c.answer);
        Qx.kx2.link.flags = c.answering ? LNK_CONNECTED : 0;
        SetDat.kx2_flags = c.autosave ? 0x02 : 0;
        Qx.kx2.app.main_flags = c.changed ? 0x40 : 0;
        EXPECT_EQ(KX2main_ask_save(), c.result);
        EXPECT_EQ(save.seen().size(), c.asked ? 1u : 0u);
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
