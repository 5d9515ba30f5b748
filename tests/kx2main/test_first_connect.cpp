// What a user meets at the first connect: the live values the main window polls,
// a drive of another product line than the one chosen, a message box left open,
// Escape and the window's place on the screen. A dictionary error or a box that a
// test does not declare fails it (the harness in testmain).
#include <gtest/gtest.h>

#include <QApplication>
#include <QEventLoop>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QTimer>
#include <cstring>
#include <memory>
#include <set>

#include "core/Globvar.h"
#include "core/Utx.h"
#include "kx2/main/KX2main.h"
#include "link/Comx.h"
#include "link/Usbtx.h"
#include "model/Kx2busx.h"
#include "model/Kx2size.h"
#include "platform/Usb.h"
#include "platform/Uix.h"
#include "sim/Kx2sim.h"
#include "testutil.h"

namespace {
// The status step without a link thread: the image-loaded processing and the polls.
struct LiveValues : ::testing::Test {
    void SetUp() override
    {
        globvar_reset(Qx.kx2);
        SetDat = _Set_Dat{};
        SetDat.family = 1;
        SetDat.language = 1;
        KX2com_queue_init();
    }
    void TearDown() override
    {
        KX2com_queue_clear();
        globvar_reset(Qx.kx2);
        KX2bus_product_id = 0;
    }
    // A compatible drive with the given fieldbus whose whole image has just been read.
    static void loaded(std::uint16_t bus)
    {
        struct Board {
            std::uint8_t code, flags;
            std::uint32_t product;
        };
        const Board boards[] = {{0, 0, 787556}, {1, 0x08, 787556}, {1, 0x18, 787556}, {3, 0x08, 787556}, {4, 0x08, 787556}, {2, 0x08, 787600}};
        Qx.kx2.par[0].raw[88] = boards[bus].flags;
        Qx.kx2.link.option_board = boards[bus].code;
        KX2bus_product_id = boards[bus].product;
        Qx.kx2.link.link_state = 2;
        Qx.kx2.link.flags = LNK_CONNECTED | LNK_COMPATIBLE;
        Qx.kx2.link.image_flags = IMG_READ_DONE;
        KX2main_update_status(nullptr);
        ASSERT_EQ(Qx.kx2.app.bus_type[0], bus);
    }
    // Offsets in image 0 of the entries of the list read just queued, with their widths.
    static std::map<int, int> polled()
    {
        std::map<int, int> out;
        const _Obj_Item* list = Qx.kx2.link.list_pending.load();
        for (int i = 0; list && i < Qx.kx2.link.list_count.load(); ++i)
            out[int(static_cast<std::uint8_t*>(list[i].variable) - Qx.kx2.par[0].raw)] = (list[i].attribute >> 5) & 7;
        return out;
    }
};
}  // namespace

TEST_F(LiveValues, EveryBusTypePollsOnlyRowsItHasWithTheirOwnWidths)
{
    struct Case {
        std::uint16_t bus;
        std::vector<int> must;  // offsets that must be polled
    };
    const Case cases[] = {
        {0, {1360, 1392, 1476, 1592, 1788}},
        {1, {1360, 1392, 1592, 1788}},
        {2, {1360, 7154, 7204, 7205, 7206, 7207, 7208}},
        {3, {1360, 7154, 7205, 7207}},
        {4, {1360, 7872, 7381, 7382, 7383, 7878, 7879}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bus);
        loaded(c.bus);
        Qx.kx2.app.t_list_read = 0;
        KX2main_poll_live_values(nullptr);
        const std::map<int, int> list = polled();
        ASSERT_FALSE(list.empty());
        for (int off : c.must)
            EXPECT_TRUE(list.count(off)) << "offset " << off << " not polled";
        for (auto [off, width] : list) {
            // the entry is the row of its own field under the bus type, at its width
            int row = -1;
            const _Obj_Rec* t = KX2bus_lookup(c.bus, Qx.kx2.par[0].raw + off, &row, nullptr, nullptr);
            ASSERT_TRUE(t && row >= 0) << off;
            EXPECT_EQ(width, (t[row].attribute >> 5) & 7) << off;
            EXPECT_GT(width, 0) << off;
        }
        // no two entries cover the same byte
        int end = 0;
        for (auto [off, width] : list) {
            EXPECT_GE(off, end) << off;
            end = off + width;
        }
        Qx.kx2.link.list_pending = nullptr;
        Qx.kx2.link.list_count = 0;
        KX2com_queue_clear();
    }
}

TEST_F(LiveValues, ProfibusPollsNothing)
{
    loaded(5);
    KX2main_poll_live_values(nullptr);
    EXPECT_TRUE(polled().empty());
}

TEST_F(LiveValues, OnlyPolledBytesAreCopiedBack)
{
    loaded(0);
    Qx.kx2.app.t_list_read = 0;
    KX2main_poll_live_values(nullptr);
    const std::map<int, int> list = polled();
    // a byte of the input-function run that the list does not poll
    int unpolled = -1;
    for (int off = 6414; off < 6430 && unpolled < 0; ++off) {
        bool covered = false;
        for (auto [o, w] : list)
            covered = covered || (off >= o && off < o + w);
        if (!covered)
            unpolled = off;
    }
    ASSERT_TRUE(list.count(1592));
    Qx.kx2.par[0].raw[1592] = 1;
    Qx.kx2.par[4].raw[1592] = 2;  // the drive's new value
    if (unpolled >= 0) {
        Qx.kx2.par[0].raw[unpolled] = 5;  // the user's edit
        Qx.kx2.par[4].raw[unpolled] = 6;  // stale bytes of the last whole-image copy
    }
    KX2main_poll_live_values(nullptr);
    EXPECT_EQ(Qx.kx2.par[0].raw[1592], 2);
    if (unpolled >= 0) {
        EXPECT_EQ(Qx.kx2.par[0].raw[unpolled], 5) << unpolled;
    }
}

TEST_F(LiveValues, SizeListFollowsTheIdentification)
{
    struct Case {
        std::uint32_t product;
        std::uint8_t size_list;
        unsigned line_before, line_after;
    };
    // An unknown product keeps the chosen line but takes the first size list.
    for (const Case c : {Case{787587, 1, 0, 1}, Case{787600, 2, 0, 2}, Case{123456, 0, 2, 2}}) {
        SetDat.kx2_flags = std::uint8_t(c.line_before << 3);
        KX2size_active = KX2size_list_of_line(c.line_before);
        {
            std::lock_guard<std::mutex> g(Qx.kx2.link.data_lock);
            Qx.kx2.link.product_code = c.product;
        }
        Qx.kx2.link.size_list = c.size_list;
        KX2main_follow_product_id();
        EXPECT_EQ((SetDat.kx2_flags >> 3) & 3, c.line_after) << c.product;
        EXPECT_EQ(KX2size_active.count, KX2size_list_of_line(c.size_list).count) << c.product;
        EXPECT_EQ(KX2size_active.table, KX2size_list_of_line(c.size_list).table) << c.product;
    }
}

namespace {
// The main window, shown offscreen, with simulated drives on the USB list.
struct FirstConnect : ::testing::Test {
    ScratchDir dir;
    std::unique_ptr<Kx2Sim> sim;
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
        ui_messages().clear();
    }
    void TearDown() override
    {
        delete w;
        server.reset();
        ui_set_message_hook(nullptr);
        Qx.cm.settings_path.clear();
    }
    void drive(int line)
    {
        sim = std::make_unique<Kx2Sim>(line);
        server = std::make_unique<Kx2SimServer>(*sim, "first");
        server->attach(USB_VID_KX2, USB_PID_KX2);
    }
    void open(unsigned line)
    {
        SetDat.kx2_flags = std::uint8_t(line << 3);
        w = new TKX2Form_main(nullptr);
        w->show();
    }
    void connect()
    {
        ASSERT_TRUE(pump_until([&] { return w->ComboBox_usb_com->count() > 0 && w->ComboBox_usb_com->itemText(0).startsWith("01-"); }));
        w->BitBtn_connectClick();
        ASSERT_TRUE(pump_until([] { return (Qx.kx2.link.image_flags.load() & IMG_READY) != 0; }, 5000));
    }
    // Pumps events for ms milliseconds and tells whether the image stayed ready all along
    // and the drive was not identified again: a drop or a new identification clears the
    // image-ready flag. A rejected reply that repeats (a status of the wrong size, a list
    // the drive does not have) fails every poll and drops the link within the window; a
    // single reply that came late on a loaded machine does not, and is no fault of the
    // program.
    ::testing::AssertionResult stays_connected(int ms)
    {
        const std::uint64_t idents = sim->ident_requests.load();
        bool lost = false;
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] { lost = lost || !(Qx.kx2.link.image_flags.load() & IMG_READY); });
        watch.start(5);
        pump_until([&] { return lost; }, ms);
        if (!lost && (Qx.kx2.link.flags.load() & LNK_CONNECTED) && sim->ident_requests.load() == idents)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "image ready lost " << lost << ", failures " << Qx.kx2.link.fail_count.load()
                                             << ", link flags " << int(Qx.kx2.link.flags.load()) << ", identifications "
                                             << sim->ident_requests.load() - idents;
    }
};
}  // namespace

TEST_F(FirstConnect, DriveOfAnotherLineIsFollowedAndStaysConnected)
{
    struct Case {
        unsigned chosen;
        int drive_line;
    };
    for (const Case c : {Case{2, 0}, Case{0, 2}, Case{0, 1}}) {
        SCOPED_TRACE(c.chosen * 10 + c.drive_line);
        drive(c.drive_line);
        open(c.chosen);
        connect();
        EXPECT_EQ((SetDat.kx2_flags >> 3) & 3, unsigned(c.drive_line));
        EXPECT_EQ(Qx.kx2.link.product_line.load(), c.drive_line);
        EXPECT_TRUE(stays_connected(600));
        delete w;
        w = nullptr;
        server.reset();
    }
    EXPECT_TRUE(ui_messages().empty());
}

TEST_F(FirstConnect, AMessageBoxLeftOpenDoesNotDisturbTheLink)
{
    drive(0);
    open(0);
    connect();
    // The user reads a box for a while: its own event loop runs meanwhile.
    const std::uint64_t before = sim->served.load();
    ui_set_message_hook([&](const UiMessage&) {
        EXPECT_TRUE(stays_connected(800));
        return int(UI_ID_OK);
    });
    ui_message_box(w, "read me", "Attenzione", UI_ICON_WARNING);
    EXPECT_GT(sim->served.load(), before + 20);  // the link kept polling the drive
    EXPECT_TRUE(stays_connected(300));
}

TEST_F(FirstConnect, EscapeKeepsTheWindowOpen)
{
    open(0);
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(w, &esc);
    QApplication::processEvents();
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->result(), 0);
}

TEST_F(FirstConnect, WindowOpensInsideTheScreen)
{
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    SetDat.main_width = std::uint16_t(area.width() + 900);
    SetDat.main_height = std::uint16_t(area.height() + 500);
    open(0);
    QApplication::processEvents();
    EXPECT_TRUE(area.contains(w->frameGeometry())) << w->frameGeometry().width() << "x" << w->frameGeometry().height();
}
