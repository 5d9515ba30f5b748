// The KX1 main window: alarm code and status cells, edit state and the colour rule,
// the close handshake, connect failures, the drive-line check, the motor page and its
// poll, and the whole window against the simulated drive on a pty.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <cstring>
#include <mutex>
#include <sys/stat.h>

#include "core/Globvar.h"
#include "core/Stbarx.h"
#include "platform/Uimage.h"
#include "controls/MemoUpDwx.h"
#include "core/Messaggi.h"
#include "core/Utx.h"
#include "platform/Devenum_serial.h"
#include "kx1/KX1main.h"
#include "kx1/KX1send_dat.h"
#include "kx1/files/KX1load_data_drive.h"
#include "kx1/files/KX1load_motor.h"
#include "kx1/files/KX1send_drive.h"
#include "kx1/files/Kx1files.h"
#include "core/Bytes.h"
#include "oscx/Oscx.h"
#include "kx1/KX1tree.h"
#include "core/Vpage.h"
#include "kx1/pages/KX1Frm_motore.h"
#include "link/Sercom.h"
#include "model/Kx1busx.h"
#include "model/Kx1init.h"
#include "platform/Ucontrols.h"
#include "platform/Uix.h"
#include "platform/Utoolbar.h"
#include "sim/Kx1sim.h"
#include "testutil.h"

namespace {
void set_alarm(std::uint32_t word)
{
    std::lock_guard<std::mutex> g(Qx.kx1.link.rec_lock);
    Qx.kx1.link.stat.alarm = word;
}

void set_stat_flags(std::uint16_t flags)
{
    std::lock_guard<std::mutex> g(Qx.kx1.link.rec_lock);
    Qx.kx1.link.stat.flags = flags;
    Qx.kx1.link.stat_flags = flags;
}

// The link as the status cells see a served, identified drive (no threads run).
void drive_served()
{
    Qx.kx1.link.tx_state = 2;
    Qx.kx1.link.flags = KX1_LINK_CONNECTED | KX1_LINK_IDENTIFIED | KX1_LINK_COMPATIBLE;
    Qx.kx1.link.link_mode = 1;
}
}  // namespace

TEST(Kx1Status, AlarmCodeOfTheAlarmWord)
{
    struct Case {
        std::uint32_t word;
        std::uint8_t code;
    };
    const Case cases[] = {
        {0, 0},
        {1u << 0, 0x80},
        {1u << 14, 14},  // outside the mask: a warning
        {(1u << 14) | (1u << 20), 14},
        {1u << 20, 0x80 | 20},
        {1u << 17, 0x80 | 17},
        {1u << 28, 28},
        {1u << 30, 28},
        {0xF0000000u, 28},
        {(1u << 31) | (1u << 3), 0x80 | 3},
    };
    for (const Case& c : cases) {
        set_alarm(c.word);
        EXPECT_EQ(KX1main_get_alarm(), c.code) << std::hex << c.word;
    }
}

TEST(Kx1Status, CellsShowTheLinkAndTheAlarm)
{
    SetDat.language = 1;
    EXPECT_EQ(KX1main_com_view().text, "COM - OFF");
    EXPECT_EQ(KX1stb_com_view().text, "COM - OFF");
    drive_served();
    Qx.kx1.main.port_baud = 57600;
    EXPECT_EQ(KX1main_com_view().text, "COM - OK");
    EXPECT_EQ(KX1main_com_view().suffix, "[57600]");
    EXPECT_EQ(KX1stb_alarm_view().text, "Drive-OK");

    // A warning (bit 14) in the blink phase: yellow lamp, number n + 1.
    set_alarm(1u << 14);
    Qx.kx1.link.flags |= KX1_LINK_ALARM;
    KX1CellView v = KX1main_drive_view();
    EXPECT_EQ(v.text, " WR - WR-I2t Drive [15]");
    EXPECT_EQ(v.lamp, std::uint32_t(CL_YELLOW));
    // Only bit 28: entry 28 as a warning, and the alarm cell reads ALARM in yellow.
    set_alarm(1u << 28);
    v = KX1main_drive_view();
    EXPECT_EQ(v.text, " WR - AL-DC Bus half [29]");
    EXPECT_EQ(KX1stb_alarm_view().text, "ALARM");
    EXPECT_EQ(KX1stb_alarm_view().colour, std::uint32_t(CL_YELLOW));
    // An alarm: red; the other blink phase shows nothing.
    set_alarm(1u << 2);
    EXPECT_EQ(KX1main_drive_view().text, " AL - Overcurrent [3]");
    EXPECT_EQ(KX1main_drive_view().lamp, std::uint32_t(CL_RED));
    Qx.kx1.link.flags &= std::uint8_t(~KX1_LINK_ALARM);
    EXPECT_EQ(KX1main_drive_view().text, "");

    // Lost drive: "COM - ER" in one blink phase, nothing in the other, with the set rate.
    set_alarm(0);
    SetDat.baud_rate = 57600;
    Qx.kx1.link.flags = KX1_LINK_ERROR;
    EXPECT_EQ(KX1main_com_view().text, "COM - ER");
    Qx.kx1.link.flags = 0;
    EXPECT_EQ(KX1main_com_view().text, "");
    EXPECT_EQ(KX1main_com_view().suffix, "[57600]");
    // The boot loader shows its version even before the drive is compatible.
    Qx.kx1.link.flags = KX1_LINK_CONNECTED;
    set_stat_flags(0x0001);
    Qx.kx1.link.ident.ver_major = 1;
    Qx.kx1.link.ident.ver_minor = 5;
    EXPECT_EQ(KX1main_drive_view().text, "BootLoader Control 1.05");
    Qx.kx1.link.tx_state = 0;
}

TEST(Kx1Status, OperatingStateCell)
{
    SetDat.language = 1;
    struct Case {
        bool valid;
        std::uint16_t flags;
        std::uint8_t type;
        const char* text;
    };
    const Case cases[] = {
        {false, 0x60, 0, "--------"}, {true, 0x00, 2, "Stop"}, {true, 0x20, 3, "Power On"},
        {true, 0x60, 4, "Operat."},   {true, 0x40, 2, "Stop"},
    };
    drive_served();
    for (const Case& c : cases) {
        Qx.kx1.link.image_flags = c.valid ? KX1_IMG_READY : 0;
        set_stat_flags(c.flags);
        KX1main_update_mode_cell();
        EXPECT_EQ(Qx.kx1.main.mode_type, c.type) << c.flags;
        EXPECT_EQ(KX1stb_mode_view().text, c.text);
    }
    Qx.kx1.link.link_mode = 0;  // a firmware mode
    EXPECT_EQ(KX1stb_mode_view().text, "Prog");
    EXPECT_EQ(KX1stb_mode_view().lamp, std::uint32_t(CL_YELLOW));
    Qx.kx1.link.tx_state = 0;
}

TEST(Kx1Status, EnableFlagsForControlsWithoutParameter)
{
    struct Case {
        std::uint16_t image;
        std::uint8_t flags;
        bool a, b;
        std::uint32_t ca, cb;
    };
    const std::uint32_t W = CL_WINDOWTEXT, G = CL_INACTIVECAPTION;
    const Case cases[] = {
        {1, 0x00, true, true, W, W},  {0, 0x00, false, false, G, G}, {0, 0x01, true, true, W, W},
        {0, 0x03, false, true, G, W}, {0, 0x0F, false, true, G, W},  {0, 0x08, false, false, G, G},
    };
    for (const Case& c : cases) {
        Qx.kx1.cur_image = c.image;
        bool a = false, b = false;
        std::uint32_t ca = 0, cb = 0;
        KX1main_get_edit_state(c.flags, a, b, ca, cb);
        EXPECT_EQ(a, c.a) << int(c.flags);
        EXPECT_EQ(b, c.b) << int(c.flags);
        EXPECT_EQ(ca, c.ca) << int(c.flags);
        EXPECT_EQ(cb, c.cb) << int(c.flags);
    }
}

TEST(Kx1Status, CloseHandshake)
{
    TestClock clock(10000);
    struct Case {
        const char* name;
        std::uint8_t stage;
        bool link;
        std::uint16_t queued;
        bool capturing;
        std::int64_t after_ms;
        bool requested;
        int result;
    };
    const Case cases[] = {
        {"empty queue closes", 1, true, 0, false, 100, true, 2},
        {"one request while the scope captures closes", 1, true, 1, true, 100, true, 2},
        {"one request without capture waits", 1, true, 1, false, 100, true, 0},
        {"stage 0 waits", 0, true, 0, false, 100, true, 0},
        {"2,000 ms end without closing", 1, true, 3, false, 2000, true, 1},
        {"link down ends", 1, false, 0, false, 10, true, 1},
        {"no close requested: ends", 1, true, 0, false, 10, false, 1},
    };
    for (const Case& c : cases) {
        KX1main_start_close_handshake();
        if (c.stage == 1)
            KX1main_close_handshake_queued();
        Qx.kx1.main.close_requested = c.requested;
        clock.advance(c.after_ms);
        EXPECT_EQ(KX1main_handshake_step(c.link, c.queued, c.capturing), c.result) << c.name;
        EXPECT_EQ(Qx.kx1.main.handshake, c.result == 0) << c.name;
        if (c.result == 2) {
            EXPECT_FALSE(Qx.kx1.main.close_requested) << c.name;
        }
        Qx.kx1.main.handshake = false;
    }
    EXPECT_EQ(KX1main_handshake_step(true, 0, false), 0);  // none active
}

// ---- the window ---------------------------------------------------------------------

namespace {
QByteArray read_file(const std::string& path)
{
    QFile f(QString::fromStdString(path));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class Kx1Main : public ::testing::Test {
protected:
    void SetUp() override
    {
        Qx.cm.working_folder = dir.path();
        Qx.cm.settings_path = dir.file("set_dat.dat");
        SetDat.family = 0;
        SetDat.language = 1;
        SetDat.main_width = 1100;
        SetDat.main_height = 760;
    }
    void TearDown() override
    {
        delete w;
        w = nullptr;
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
        w->Timer_com->stop();
        w->Timer_ctrl->stop();
        QApplication::processEvents();
    }
    // A simulated drive on a pty, listed as a port of this process.
    std::string serve()
    {
        const std::string port = kx1sim_serve_pty(sim);
        ports.push_back(port);
        return port;
    }
    void select_port(const std::string& port)
    {
        Qx.kx1.link.last_enum = 0;
        KX1ser_check_ports(w->ComboBox_porta_com, nullptr);
        w->ComboBox_porta_com->setCurrentText(QString::fromStdString(port));
        ASSERT_EQ(w->ComboBox_porta_com->currentText().toStdString(), port);
        // The list may show the port already (a served drive with no port kept): the
        // user's choice is then kept as a change of the list would keep it.
        std::memset(SetDat.com_port, 0, sizeof SetDat.com_port);
        std::strncpy(SetDat.com_port, port.c_str(), sizeof SetDat.com_port - 1);
    }
    // Runs the window's status timer until the condition holds.
    bool run_until(const std::function<bool()>& done, int ms = 15000)
    {
        return pump_until(
            [&] {
                w->Timer_comTimer();
                return done();
            },
            ms);
    }
    bool image_valid() const { return Qx.kx1.link.image_flags & KX1_IMG_READY; }
    void show_node(const _Page_Node* node)
    {
        QTreeWidgetItem* it = KX1tree_find_node(w->TreeView_menu, node);
        ASSERT_NE(it, nullptr);
        w->TreeView_menu->setCurrentItem(it);
        ASSERT_EQ(Qx.kx1.main.cur_node[0], node);
    }

    ScratchDir dir;
    Kx1Sim sim;  // outlives its pty server, which TearDown stops
    TKX1Form_main* w = nullptr;
    std::vector<std::string> ports;
};
}  // namespace

TEST_F(Kx1Main, ConnectWithoutPortOrWithAPortThatFails)
{
    SetDat.language = 0;
    open();
    Qx.kx1.link.ports.count = 0;
    {
        ExpectMessages box({"ERRORE: porta seriale assente!"}, UI_ID_OK, ExpectMessages::Required);
        w->BitBtn_connect->click();
    }
    EXPECT_TRUE(w->BitBtn_connect->isEnabled());
    Qx.kx1.link.ports.count = 1;
    w->ComboBox_porta_com->blockSignals(true);
    w->ComboBox_porta_com->clear();
    w->ComboBox_porta_com->addItem("pts/9999");
    w->ComboBox_porta_com->blockSignals(false);
    {
        ExpectMessages box({"ERRORE Impostazione Seriale"}, UI_ID_OK, ExpectMessages::Required);
        w->BitBtn_connect->click();
    }
    EXPECT_TRUE(w->BitBtn_connect->isEnabled());
    EXPECT_FALSE(w->BitBtn_disconnect->isEnabled());
    EXPECT_NE(Qx.kx1.link.tx_state.load(), 2);
}

// A port that comes or goes while the user has chosen one (an adapter plugged in, a drive's
// pty closed) refills the list: the chosen port stays chosen and is the one Connect opens.
TEST_F(Kx1Main, APortListThatChangesKeepsTheChosenPort)
{
    open();
    const std::string port = serve();
    select_port(port);
    for (const char* other : {"pts/9990", "ttyS9"}) {
        SCOPED_TRACE(other);
        devenum_serial_add_sim(other);
        Qx.kx1.link.last_enum = 0;
        w->Timer_comTimer();
        ASSERT_NE(w->ComboBox_porta_com->findText(QString::fromLatin1(other)), -1);
        EXPECT_EQ(w->ComboBox_porta_com->currentText().toStdString(), port);
        EXPECT_STREQ(SetDat.com_port, port.c_str());
        devenum_serial_remove_sim(other);
        Qx.kx1.link.last_enum = 0;
        w->Timer_comTimer();
        EXPECT_EQ(w->ComboBox_porta_com->currentText().toStdString(), port);
    }
    w->BitBtn_connect->click();
    ASSERT_TRUE(run_until([&] { return image_valid(); }));
    EXPECT_STREQ(SetDat.com_port, port.c_str());
}

// A new user (no port chosen yet) finds the drive that the start command serves chosen
// in the port list, also when it appears after the window, and Connect reaches it. A
// port the user chose stays chosen.
TEST_F(Kx1Main, PortListChoosesTheServedDriveWhenNoPortIsKept)
{
    ScratchDir sys;
    ASSERT_EQ(::mkdir(sys.file("ttyUSB4").c_str(), 0755), 0);  // listed before any pty
    devenum_serial_set_sysfs_root(sys.path());
    setenv("VANTREL_DRIVESIM_DIR", sys.file("sims").c_str(), 1);
    struct Restore {
        ~Restore()
        {
            devenum_serial_set_sysfs_root("");
            unsetenv("VANTREL_DRIVESIM_DIR");
        }
    } restore;
    struct Case {
        const char* kept;
        bool served_chosen;
    };
    const Case cases[] = {{"COM1", true}, {"", true}, {"ttyUSB4", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kept);
        std::memset(SetDat.com_port, 0, sizeof SetDat.com_port);
        std::strcpy(SetDat.com_port, c.kept);
        open();
        ASSERT_EQ(w->ComboBox_porta_com->currentText(), "ttyUSB4");  // no drive served yet
        const std::string port = serve();
        Qx.kx1.link.last_enum = 0;
        w->Timer_comTimer();
        ASSERT_EQ(w->ComboBox_porta_com->count(), 2);
        EXPECT_EQ(w->ComboBox_porta_com->currentText().toStdString(), c.served_chosen ? port : "ttyUSB4");
        EXPECT_STREQ(SetDat.com_port, c.kept);  // the list's choice is not the user's
        delete w;
        w = nullptr;
        // Opened while the drive is served.
        open();
        EXPECT_EQ(w->ComboBox_porta_com->currentText().toStdString(), c.served_chosen ? port : "ttyUSB4");
        if (c.served_chosen) {
            w->BitBtn_connect->click();
            ASSERT_TRUE(run_until([&] { return image_valid(); }));
            EXPECT_STREQ(SetDat.com_port, port.c_str());
            KX1main_disconnect();
        }
        delete w;
        w = nullptr;
        kx1sim_stop_pty(port);
        ports.clear();
    }
}

// Qt's own texts (here the standard buttons of a message box) follow the language menu.
TEST_F(Kx1Main, LanguageMenuSwitchesQtsOwnTexts)
{
    open();
    const auto cancel = [] {
        QMessageBox box(QMessageBox::Warning, "t", "m", QMessageBox::Cancel);
        return box.button(QMessageBox::Cancel)->text();
    };
    const std::pair<QAction*, const char*> cases[] = {
        {w->Menu_Francese, "Annuler"}, {w->Menu_Italiano, "Annulla"}, {w->Menu_Inglese, "Cancel"}};
    for (const auto& [item, text] : cases) {
        item->trigger();
        EXPECT_EQ(cancel(), QString::fromUtf8(text)) << item->objectName().toStdString();
    }
}

TEST_F(Kx1Main, DriveOfTheOtherLineSwitchesTheLineWithoutWritingSettings)
{
    open(0);
    ASSERT_FALSE(KX1tree_find_node(w->TreeView_menu, &KX1node_resistenza_fren));
    EXPECT_EQ(KX1main_output_count(), 2u);
    const QByteArray before = read_file(Qx.cm.settings_path);
    Qx.kx1.main.drive_type = 787557;
    KX1main_check_drive_line();
    EXPECT_EQ((SetDat.kx1_flags >> 3) & 3, 1);
    EXPECT_TRUE(w->Menu_BRANOL1->isChecked());
    EXPECT_TRUE(KX1tree_find_node(w->TreeView_menu, &KX1node_resistenza_fren));
    EXPECT_EQ(KX1main_output_count(), 3u);
    EXPECT_TRUE(w->windowTitle().contains("[BRANOL]"));
    EXPECT_EQ(read_file(Qx.cm.settings_path), before);
    // A drive of the line already chosen changes nothing.
    Qx.kx1.main.drive_type = 787557;
    KX1main_check_drive_line();
    EXPECT_EQ((SetDat.kx1_flags >> 3) & 3, 1);
}

TEST_F(Kx1Main, CloseWithChangedDataAsks)
{
    open();
    Qx.kx1.link.flags = KX1_LINK_CONNECTED;
    Qx.kx1.link.main_state = 0x20;
    {
        ExpectMessages box({"Save the data?"}, UI_ID_CANCEL, ExpectMessages::Required);
        w->close();
    }
    EXPECT_TRUE(w->isVisible());
    {
        // Yes stores all data in the drive through the store dialog, then closes; no
        // drive takes the data here, so the test closes the dialog once it is open.
        ExpectMessages box({"Save the data?"}, UI_ID_YES, ExpectMessages::Required);
        QString title;
        QTimer close_store;
        QObject::connect(&close_store, &QTimer::timeout, [&] {
            if (KX1Form_send_dat) {
                title = KX1Form_send_dat->Panel_dat_send->text();
                KX1Form_send_dat->reject();
            }
        });
        close_store.start(5);
        w->close();
        EXPECT_EQ(title, "Saves all data!");
    }
    EXPECT_FALSE(w->isVisible());
}

// Against the simulated drive: Yes to the save question stores image 0 in the drive
// (bytes 28..2407, in the drive's byte order), No stores nothing.
TEST_F(Kx1Main, SaveQuestionYesStoresImageZeroInTheDrive)
{
    for (const int answer : {UI_ID_NO, UI_ID_YES}) {
        SCOPED_TRACE(answer == UI_ID_YES ? "Yes" : "No");
        const std::string port = serve();
        open();
        select_port(port);
        w->BitBtn_connect->click();
        ASSERT_TRUE(run_until([&] { return image_valid(); }));
        std::vector<std::uint8_t> before;
        {
            std::lock_guard<std::mutex> g(sim.m);
            before.assign(sim.stored, sim.stored + sizeof sim.stored);
        }
        {
            std::lock_guard<std::mutex> g(Qx.kx1.link.par_lock);
            kx1par_bytes(Qx.kx1.par[0])[300] ^= 0x5A;  // a value the drive does not hold
        }
        ASSERT_TRUE(run_until([] { return Qx.kx1.link.main_state & 0x20; }));  // data changed
        _Kx1_Par expected = Qx.kx1.par[0];
        KX1swap_drive_data(expected);
        QString title;
        QTimer peek;
        QObject::connect(&peek, &QTimer::timeout, [&] {
            if (KX1Form_send_dat && title.isEmpty())
                title = KX1Form_send_dat->Panel_dat_send->text();
        });
        peek.start(5);
        QTimer guard;  // a store that never ends fails the test instead of hanging it
        bool late = false;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, [&] {
            if (KX1Form_send_dat) {
                late = true;
                KX1Form_send_dat->reject();
            }
        });
        guard.start(20000);
        {
            ExpectMessages box({"Save the data?"}, answer, ExpectMessages::Required);
            EXPECT_TRUE(w->close());
        }
        EXPECT_FALSE(late);
        delete w;
        w = nullptr;
        std::lock_guard<std::mutex> g(sim.m);
        if (answer == UI_ID_YES) {
            EXPECT_EQ(title, "Saves all data!");
            EXPECT_EQ(std::memcmp(sim.stored + 28, kx1par_bytes(expected) + 28, 2380), 0);
        } else {
            EXPECT_TRUE(title.isEmpty());
            EXPECT_EQ(std::memcmp(sim.stored, before.data(), before.size()), 0);
        }
    }
}

// The window opens wholly on the screen: at its first start, where it was closed, and
// maximised when it was closed so.
TEST_F(Kx1Main, WindowComesBackWhereItWasAndWhollyOnTheScreen)
{
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    struct Case {
        const char* what;
        int x, y, w, h;  // x, y relative to the area; w, h 0: never kept
        bool has_pos, maximised;
    };
    const Case cases[] = {
        {"first start", 0, 0, 0, 0, false, false},
        {"closed at 100,60", 100, 60, 520, 400, true, false},
        {"closed maximised", 40, 30, 500, 380, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FamilyWinPlace p;
        p.x = area.left() + c.x;
        p.y = area.top() + c.y;
        p.width = c.w;
        p.height = c.h;
        p.has_pos = c.has_pos;
        p.maximised = c.maximised;
        familywin_keep(FAMILYWIN_MAIN, p);
        open();
        EXPECT_TRUE(area.contains(w->frameGeometry()))
            << w->frameGeometry().width() << "x" << w->frameGeometry().height() << " on " << area.width() << "x"
            << area.height();
        // The first start: at least as large as the widest page needs, maximised on a
        // screen smaller than that.
        const QSize first =
            familywin_size_for_page(w, w->ScrollBox_Menu, KX1tree_widest_page, page_first_size.height());
        const bool maximised =
            c.maximised || (!c.has_pos && (first.width() > area.width() || first.height() > area.height()));
        EXPECT_EQ(w->isMaximized(), maximised);
        if (c.has_pos) {
            // the kept place, no smaller than the window's layout allows
            EXPECT_EQ(w->isMaximized() ? w->normalGeometry() : w->geometry(),
                      QRect(QPoint(p.x, p.y), QSize(c.w, c.h).expandedTo(w->minimumSize())));
        }
        EXPECT_TRUE(w->close());
        const FamilyWinPlace k = familywin_kept(FAMILYWIN_MAIN);
        EXPECT_EQ(k.maximised, maximised);
        delete w;
        w = nullptr;
    }
}

// At the size it opens with when no place is kept, the main window shows every page of
// every fieldbus, the reserved and the second line's pages included, whole across: the
// page area never scrolls sideways. The size also holds the whole tool bar.
TEST_F(Kx1Main, FirstSizeShowsEveryPageWithoutScrollingSideways)
{
    open(1);
    const QSize first = familywin_size_for_page(w, w->ScrollBox_Menu, KX1tree_widest_page, page_first_size.height());
    w->showNormal();
    w->resize(first);
    QApplication::processEvents();
    ASSERT_EQ(w->size(), first);
    EXPECT_TRUE(w->ToolBar_uno->overflowedItems().empty());

    Qx.cm.access = ACCESS_RESERVED;
    QStringList scrolled;
    int pages = 0;
    for (std::uint16_t bus = 0; bus <= 2; ++bus) {
        Qx.kx1.par[0].bus_type = bus;
        KX1tree_rebuild(w->TreeView_menu, KX1tree_root_list, nullptr, 0);
        pages += show_tree_pages(w->TreeView_menu, w->ScrollBox_Menu, bus, scrolled);
    }
    EXPECT_GT(pages, 50);
    EXPECT_TRUE(scrolled.isEmpty()) << scrolled.join(", ").toStdString();
}

// At its first size the window is also tall enough for a page: every page no taller than
// a page's first size (Limit, Notch Filter, Field Bus ...) shows whole, without a
// vertical scroll bar.
TEST_F(Kx1Main, FirstSizeShowsPagesWithoutScrollingDown)
{
    open();
    const QSize first = familywin_size_for_page(w, w->ScrollBox_Menu, KX1tree_widest_page, page_first_size.height());
    w->showNormal();
    w->resize(first);
    QApplication::processEvents();
    ASSERT_EQ(w->size(), first);
    QStringList scrolled;
    int pages = 0;
    w->TreeView_menu->expandAll();
    for (QTreeWidgetItemIterator it(w->TreeView_menu); *it; ++it) {
        w->TreeView_menu->setCurrentItem(*it);
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            QApplication::processEvents();
        }
        const Vpage* page = page_of(Qx.kx1.main.cur_node[0], 0);
        if (!page || page->height() > page_first_size.height())
            continue;
        ++pages;
        if (w->ScrollBox_Menu->verticalScrollBar()->isVisible())
            scrolled << QStringLiteral("%1 (%2 high in a view %3 high)")
                            .arg((*it)->text(0))
                            .arg(page->height())
                            .arg(w->ScrollBox_Menu->viewport()->height());
    }
    EXPECT_GT(pages, 10);
    EXPECT_TRUE(scrolled.isEmpty()) << scrolled.join(", ").toStdString();
}

TEST_F(Kx1Main, NoQuestionWithStorePermanentlyOrNothingChanged)
{
    open();
    Qx.kx1.link.flags = KX1_LINK_CONNECTED;
    Qx.kx1.link.main_state = 0x20;
    SetDat.kx1_flags |= 0x02;
    EXPECT_TRUE(KX1main_ask_save());
    SetDat.kx1_flags &= std::uint8_t(~0x02);
    Qx.kx1.link.main_state = 0;
    EXPECT_TRUE(KX1main_ask_save());
    Qx.kx1.link.main_state = 0x20;
    Qx.kx1.link.flags = 0;  // the drive does not answer
    EXPECT_TRUE(KX1main_ask_save());
    w->close();
    EXPECT_FALSE(w->isVisible());
}

TEST_F(Kx1Main, MotorPagePolesTypesAndColours)
{
    open();
    Qx.kx1.par[0].motor_poles = 25;
    Qx.kx1.par[0].type_motor = 0;
    show_node(&KX1node_motore);
    KX1motore_page* f = KX1motore_of(0);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->ComboBox_poli_motore_rotativo->currentText(), "50");
    f->ComboBox_poli_motore_rotativo->setCurrentText("2");
    EXPECT_EQ(Qx.kx1.par[0].motor_poles, 1);

    struct Vis {
        int type;
        bool poles, pole_combo, linear_label, pitch;
        QString speed_unit;
    };
    const Vis vis[] = {
        {1, true, false, true, true, "mm/s"},
        {2, false, false, false, false, "rpm"},
        {0, true, true, false, false, "rpm"},
    };
    for (const Vis& v : vis) {
        f->ComboBox_motor_type->setCurrentIndex(v.type);
        EXPECT_EQ(Qx.kx1.par[0].type_motor, v.type);
        EXPECT_EQ(!f->Panel_poli_motore->isHidden(), v.poles) << v.type;
        if (v.poles) {
            EXPECT_EQ(!f->ComboBox_poli_motore_rotativo->isHidden(), v.pole_combo) << v.type;
            EXPECT_EQ(!f->Panel_poli_motore_linear->isHidden(), v.linear_label) << v.type;
        }
        EXPECT_EQ(!f->FlowPanel_passo_polare->isHidden(), v.pitch) << v.type;
        EXPECT_EQ(w->Panel_vel_unit_mis->text(), v.type == 1 ? "mm/s" : "rpm");
    }

    // The colour rule through the page's edits (Modbus rows, class 1); a fieldbus is
    // present when the image's fieldbus type is not 0.
    struct Col {
        std::uint8_t flags;
        bool bus_present;
        bool enabled;
        std::uint32_t caption;
    };
    const Col cols[] = {
        {0x00, false, false, CL_INACTIVECAPTION},
        {0x01, false, true, CL_BLACK},
        {0x01, true, false, CL_NAVY},
        {0x09, true, true, CL_BLACK},
        {0x07, false, true, CL_BLACK},
    };
    for (const Col& c : cols) {
        Qx.kx1.par[0].bus_type = c.bus_present ? 1 : 0;
        page_set_edit_state(&KX1node_motore, c.flags);
        EXPECT_EQ(f->edit[0]->memo->isEnabled(), c.enabled) << int(c.flags) << c.bus_present;
        EXPECT_EQ(f->FlowPanel_vel_nom->captionColor(), c.caption) << int(c.flags) << c.bus_present;
        EXPECT_EQ(f->ComboBox_motor_type->isEnabled(), c.enabled) << int(c.flags) << c.bus_present;
    }
}

TEST_F(Kx1Main, PagePollsItsGroupAtMostEvery100ms)
{
    TestClock clock(5000);
    // A served drive whose image was read, without the serial threads.
    Qx.kx1.link.flags = KX1_LINK_CONNECTED | KX1_LINK_COMPATIBLE;
    Qx.kx1.link.image_flags = KX1_IMG_READY;
    Qx.kx1.link.link_mode = 1;
    Qx.kx1.par[0].bus_type = 1;
    QWidget parent;
    page_create(&KX1node_motore, 0, &parent);
    auto ticks_queue = [&](std::int64_t step) {
        clock.advance(step);
        KX1motore_of(0)->tick();
        return KX1ser_queue_count();
    };
    EXPECT_EQ(ticks_queue(0), 1);   // more than 100 ms since the page came
    EXPECT_EQ(ticks_queue(50), 1);  // too soon
    EXPECT_EQ(ticks_queue(60), 1);  // still pending: refused, retried next tick
    KX1ser_cancel_obj_list(nullptr);
    EXPECT_EQ(ticks_queue(10), 2);
    EXPECT_EQ(ticks_queue(100), 2);  // exactly 100 ms: not more than 100
    KX1ser_queue_clear();
    page_destroy(&KX1node_motore, 0);
}

// ---- against the simulated drive ------------------------------------------------------

TEST_F(Kx1Main, EndToEndConnectEditAndPoll)
{
    {
        // A Modbus drive with a linear motor whose pole pitch spans two registers.
        std::lock_guard<std::mutex> g(sim.m);
        _Kx1_Par p;
        std::memcpy(&p, sim.image, sizeof p);
        KX1swap_drive_data(p);
        p.bus_type = 1;
        p.type_motor = 1;
        p.pole_pitch = 0x00012345;
        p.nominal_speed = 1500;
        p.check = kx1par_check(p);
        KX1swap_drive_data(p);
        std::memcpy(sim.image, &p, sizeof p);
        sim.clock.hold();  // the drive's coasting motor keeps the speed it starts with
    }
    const std::string port = serve();
    open();
    select_port(port);
    w->BitBtn_connect->click();
    ASSERT_TRUE(run_until([&] { return image_valid(); })) << int(Qx.kx1.link.flags.load());
    EXPECT_FALSE(w->BitBtn_connect->isEnabled());
    EXPECT_EQ(KX1main_com_view().text, "COM - OK");
    EXPECT_EQ(KX1main_drive_view().text, "Drive-OK");
    EXPECT_EQ(w->Panel_bus_control_type->text(), "MODBUS");
    // Linear motor: the speed in tenths of mm/s, once a status reply came.
    EXPECT_TRUE(run_until([&] { return w->Panel_speed->text() == "-100.0"; })) << w->Panel_speed->text().toStdString();
    EXPECT_TRUE(KX1tree_find_node(w->TreeView_menu, &KX1node_mdb_stm));
    EXPECT_EQ(Qx.kx1.main.edit_state & 0x01, 0x01);

    show_node(&KX1node_motore);
    KX1motore_page* f = KX1motore_of(0);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(Qx.kx1.par[0].pole_pitch, 0x00012345u);
    // An edit is sent at once and the drive's image holds it.
    f->edit[0]->memo->setFocus();
    f->edit[0]->memo->setText("2500");
    QTest::keyClick(f->edit[0]->memo, Qt::Key_Return);
    EXPECT_EQ(Qx.kx1.par[0].nominal_speed, 2500);
    ASSERT_TRUE(run_until([&] {
        std::lock_guard<std::mutex> g(sim.m);
        return sim.image[134] == (2500 >> 8) && sim.image[135] == (2500 & 0xFF);
    }));
    // A value changed in the drive comes back through the page's poll, the pole pitch
    // from its two registers in the PC's order.
    {
        std::lock_guard<std::mutex> g(sim.m);
        const std::uint32_t pitch = 0x00023456;
        for (int i = 0; i < 4; ++i)
            sim.image[124 + i] = std::uint8_t(pitch >> (24 - 8 * i));
    }
    ASSERT_TRUE(run_until([&] { return Qx.kx1.par[0].pole_pitch == 0x00023456u; }));
    EXPECT_EQ(Qx.kx1.par[4].pole_pitch, 0x00023456u);
    EXPECT_EQ(f->edit_pitch->memo->text(), memoupdwx::format_value(0x23456 / 1000.0, 3));

    // The drive-file page changes image 1 and sends nothing.
    const int writes = sim.seen[4];
    Qx.kx1.cur_image = 1;
    QWidget file_area;
    page_create(&KX1node_motore, 1, &file_area);
    KX1motore_of(1)->ComboBox_motor_type->setCurrentIndex(2);
    KX1motore_of(1)->ComboBox_poli_motore_rotativo->setCurrentIndex(4);
    EXPECT_EQ(Qx.kx1.par[1].type_motor, 2);
    EXPECT_EQ(Qx.kx1.par[1].motor_poles, 5);
    EXPECT_EQ(Qx.kx1.par[0].type_motor, 1);
    page_destroy(&KX1node_motore, 1);
    Qx.kx1.cur_image = 0;
    for (int i = 0; i < 20; ++i) {
        w->Timer_comTimer();
        QApplication::processEvents();
    }
    EXPECT_TRUE(run_until([] { return KX1ser_queue_count() == 0; }));
    EXPECT_EQ(sim.seen[4].load(), writes);

    // Changed data: the store cell turns red; disconnect without saving.
    ASSERT_TRUE(run_until([] { return Qx.kx1.link.main_state & 0x20; }));
    {
        ExpectMessages box({"Save the data?"}, UI_ID_NO, ExpectMessages::Required);
        w->BitBtn_disconnect->click();
    }
    ASSERT_TRUE(run_until([] { return KX1main_com_view().text == "COM - OFF"; }));
    EXPECT_TRUE(w->BitBtn_connect->isEnabled());
    EXPECT_EQ(w->Panel_speed->text(), "-----");
}

TEST_F(Kx1Main, LostDriveBlanksTheDisplays)
{
    const std::string port = serve();
    open();
    select_port(port);
    w->BitBtn_connect->click();
    ASSERT_TRUE(run_until([&] { return image_valid(); }));
    EXPECT_NE(w->Panel_radtemp->text(), "-----");
    sim.silent = 1000000;
    ASSERT_TRUE(run_until([] { return !(Qx.kx1.link.flags & KX1_LINK_CONNECTED); }));
    w->Timer_comTimer();
    EXPECT_EQ(w->Panel_radtemp->text(), "-----");
    EXPECT_EQ(KX1main_input_cell(0).valid, true);  // the cells themselves stay defined
    EXPECT_EQ(Qx.kx1.main.edit_state, 0);
    EXPECT_TRUE(run_until([] { return KX1main_com_view().text == "COM - ER"; }));
    sim.silent = 0;
    ASSERT_TRUE(run_until([&] { return image_valid(); }));
    EXPECT_NE(w->Panel_radtemp->text(), "-----");
    w->BitBtn_disconnect->click();
}

// The control-mode box while connected, by fieldbus and by the mode the drive runs: a
// drive without fieldbus runs the I/O control type of its image, a drive on a fieldbus
// what its master chose.
TEST_F(Kx1Main, ControlModeBoxWhileConnected)
{
    struct Case {
        std::uint16_t bus;
        std::int8_t mode;
        const char* text;
    };
    const Case cases[] = {
        {0, 1, "[1]Torque"},
        {0, 2, "[2]Electric Axis"},
        {0, 0, "[0]Speed"},
        {0, 3, ""},
        {0, -1, ""},
        {1, 3, "[3]Position"},
        {1, 0, "[0]Speed"},
        {1, 1, "[1]Torque"},
        {1, 2, "[2]Electric Axis"},
        {1, -1, ""},
        {1, 4, ""},
        {2, 1, "[1]Position"},
        {2, 2, "[2]Velocity"},
        {2, 3, "[3]Prof. Vel."},
        {2, 4, "[4]Torque"},
        {2, 6, "[6]Homing"},
        {2, 7, "[7]Interpolated"},
        {2, -1, "[-1]GearBox"},
        {2, 5, "[1]Position"},
        {3, 0, ""},
    };
    const std::string port = serve();
    open();
    select_port(port);
    for (std::uint16_t bus : {0, 1, 2, 3}) {
        if (bus != 0) {
            KX1main_disconnect();
            std::lock_guard<std::mutex> g(sim.m);
            sim.set_fieldbus(bus);
        }
        w->BitBtn_connect->click();
        ASSERT_TRUE(run_until([&] { return image_valid() && Qx.kx1.par[0].bus_type == bus; }));
        EXPECT_EQ(w->Panel_bus_control_type->text(), KX1main_bus_type_name(bus));
        for (const Case& c : cases) {
            if (c.bus != bus)
                continue;
            {
                std::lock_guard<std::mutex> g(sim.m);
                if (bus == 0) {  // the I/O control type, drive byte order
                    sim.image[KX1_OFF(ctrl_mode)] = c.mode < 0 ? 0xFF : 0;
                    sim.image[KX1_OFF(ctrl_mode) + 1] = std::uint8_t(c.mode);
                } else {
                    sim.state[1] = std::uint8_t(c.mode);
                }
            }
            EXPECT_TRUE(run_until([&] { return w->Panel_crtl_type_dat->text() == QString::fromUtf8(c.text); }))
                << "fieldbus " << bus << ", mode " << int(c.mode) << ": \"" << c.text << "\" wanted, \""
                << w->Panel_crtl_type_dat->text().toStdString() << "\" shown";
        }
    }
    KX1main_disconnect();
}

TEST_F(Kx1Main, ConnectedWindowInThreeLanguages)
{
    const std::string port = serve();
    open();
    select_port(port);
    w->BitBtn_connect->click();
    ASSERT_TRUE(run_until([&] { return image_valid(); }));
    show_node(&KX1node_motore);
    const QByteArray shots = qgetenv("VANTREL_SCREENSHOT_DIR");
    const char* titles[3] = {"Monitor Dati", "Data Monitor", "Monit. Donn\u00e9es"};
    const char* motor[3] = {"Dati Motore", "Motor Data", "Donn\u00e9es Moteur"};
    QStringList seen;
    for (unsigned lang : {0u, 1u, 2u}) {
        (lang == 0 ? w->Menu_Italiano : lang == 1 ? w->Menu_Inglese : w->Menu_Francese)->trigger();
        run_until([] { return false; }, 300);
        EXPECT_EQ(w->GroupBoxmonitor_dati->title(), QString::fromUtf8(titles[lang]));
        EXPECT_EQ(KX1motore_of(0)->GroupBox_dati_motore->property("title").toString(), QString::fromUtf8(motor[lang]));
        EXPECT_EQ(w->TreeView_menu->topLevelItem(1)->text(0), QString::fromUtf8(motor[lang]));
        seen << w->Menu_lingua->title();
        if (!shots.isEmpty())
            w->grab().save(QString::fromUtf8(shots) + QStringLiteral("/kx1_main_%1.png").arg(lang));
    }
    EXPECT_EQ(seen, (QStringList{"Lingua", "Language", "Langue"}));
    w->BitBtn_disconnect->click();
}

TEST(Kx1Displays, ControlModeNames)
{
    SetDat.language = 1;
    struct Case {
        std::uint16_t bus;
        std::int8_t mode;
        const char* text;
    };
    const Case cases[] = {
        {0, 0, "[0]Speed"}, {0, 2, "[2]Electric Axis"}, {0, 3, ""},          {1, 3, "[3]Position"},
        {1, -1, ""},        {2, -1, "[-1]GearBox"},     {2, 6, "[6]Homing"}, {2, 5, "[1]Position"},
        {3, 0, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(KX1main_ctrl_mode_name(c.bus, c.mode), QString::fromUtf8(c.text)) << c.bus << " " << int(c.mode);
    EXPECT_EQ(KX1main_bus_type_name(2), "CanOpen");
    EXPECT_EQ(KX1main_bus_type_name(9), "-----");
}

TEST(Kx1Displays, InputAndOutputCells)
{
    SetDat.language = 1;
    _Kx1_Par& p = Qx.kx1.par[0];
    // Inputs by fieldbus type and control type; names not in use are grey.
    struct In {
        std::uint16_t bus, io_type, mdb_type;
        unsigned n;
        const char* name;
        bool in_use;
    };
    const In ins[] = {
        {0, 0, 0, 4, "Reverse Ref.", true},       {0, 1, 0, 2, "Not Used", false},
        {1, 0, 3, 1, "Position - Input 1", true}, {1, 0, 3, 4, "Limit Switch Home", true},
        {1, 0, 1, 2, "Not Used", false},          {2, 0, 0, 0, "Nullo/Off", false},
        {2, 0, 0, 4, "Home Switch", true},        {0, 7, 0, 0, "Not Used", false},
    };
    for (const In& c : ins) {
        p.bus_type = c.bus;
        p.ctrl_mode = c.io_type;
        p.mdb_464[1] = c.mdb_type;
        const KX1IoCell cell = KX1main_input_cell(c.n);
        EXPECT_EQ(cell.name, QString::fromUtf8(c.name)) << c.bus << " " << c.n;
        EXPECT_EQ(cell.in_use, c.in_use) << c.name;
    }
    // Outputs: functions out of their list are drawn invalid; on the second line O.2
    // is the auxiliary analog input while bit 2 of byte 594 is set.
    SetDat.kx1_flags = 0;
    p.loop_250[6] = 1;
    EXPECT_EQ(KX1main_output_cell(0).name, "Pos-Freq out");
    p.loop_250[6] = 2;
    EXPECT_FALSE(KX1main_output_cell(0).valid);
    EXPECT_EQ(KX1main_output_cell(0).name, " ----");
    p.out_setting[0] = 6;
    EXPECT_FALSE(KX1main_output_cell(1).valid);  // six functions on the first line
    EXPECT_EQ(KX1main_output_count(), 2u);
    SetDat.kx1_flags = 1 << 3;
    Qx.kx1.main.output_count[1] = 3;
    EXPECT_EQ(KX1main_output_cell(1).name, "Secure Disable");
    EXPECT_EQ(KX1main_output_count(), 3u);
    p.out_setting[1] = 5;
    EXPECT_EQ(KX1main_output_cell(2).name, "Reserved");
    p.mdb_594 = 0x0004;
    EXPECT_EQ(KX1main_output_cell(2).name, "Analog-Input Aux");
    EXPECT_FALSE(KX1main_output_cell(2).in_use);
}

TEST(Kx1Status, EditStateFlagsFromTheDriveState)
{
    drive_served();
    struct Case {
        std::uint16_t stat_flags;
        std::uint16_t word8;  // byte 9 bit 1: local control
        std::uint16_t bus;
        std::uint8_t flags;
        std::uint8_t main;  // PC control and fieldbus-present bits
    };
    const Case cases[] = {
        {0x0000, 0x0200, 0, 0x01, 0x00},
        {0x0020, 0x0200, 1, 0x03, 0x10},
        {0x0060, 0x0000, 2, 0x0F, 0x18},
        {0x0040, 0x0000, 0, 0x0D, 0x08},
    };
    for (const Case& c : cases) {
        {
            std::lock_guard<std::mutex> g(Qx.kx1.link.rec_lock);
            Qx.kx1.link.stat.flags = c.stat_flags;
            Qx.kx1.link.stat.word8 = c.word8;
        }
        Qx.kx1.par[0].bus_type = c.bus;
        KX1main_update_edit_state(2);
        EXPECT_EQ(Qx.kx1.main.edit_state, c.flags) << c.stat_flags;
        EXPECT_EQ(Qx.kx1.link.main_state & 0x18, c.main) << c.stat_flags;
        EXPECT_EQ(Qx.kx1.link.remote_flags & 0x10, c.main & 0x10) << c.stat_flags;
    }
    // Nothing changed: mode 2 keeps the flags; mode 0 clears them.
    Qx.kx1.main.edit_state = 0x55;
    KX1main_update_edit_state(2);
    EXPECT_EQ(Qx.kx1.main.edit_state, 0x55);
    KX1main_update_edit_state(0);
    EXPECT_EQ(Qx.kx1.main.edit_state, 0);
    Qx.kx1.link.tx_state = 0;
}

// Against the simulated drive: save image 0 to a drive file and open it again; edit a
// value without writing it, send the whole image with the send dialog; the drive holds
// the edit once it has stored (its store bit held a while), and image 0 counts as
// stored. Then a motor set reaches the drive and image 0.
TEST_F(Kx1Main, EndToEndSaveReopenEditAndSend)
{
    KX1ver_set_id_version();  // as at program start
    {
        std::lock_guard<std::mutex> g(sim.m);
        sim.store_hold_s = 0.3;
    }
    const std::string port = serve();
    open();
    select_port(port);
    w->BitBtn_connect->click();
    ASSERT_TRUE(run_until([&] { return image_valid(); }));
    ASSERT_TRUE(w->BitBtn_salva_dati_drive->isEnabled());

    // save, reopen
    const QString file = QString::fromStdString(dir.file("drive.ivt"));
    {
        struct Hook {
            explicit Hook(UiFileHook h) { ui_set_file_hook(std::move(h)); }
            ~Hook() { ui_set_file_hook(nullptr); }
        } hook([&](const UiFileRequest& r) {
            EXPECT_TRUE(r.save);
            return file;
        });
        ExpectMessages saved({"Data Saved !"}, UI_ID_OK, ExpectMessages::Required);
        w->BitBtn_salva_dati_drive->click();
    }
    auto back = std::make_unique<_Kx1_Par>();
    ASSERT_TRUE(KX1drvfile_load(w, file, *back, KX1drvfile_save_request()));
    _Kx1_Par expect = Qx.kx1.par[0];
    std::memset(kx1par_bytes(expect) + 4, 0, 16);
    EXPECT_EQ(std::memcmp(back.get(), &expect, sizeof expect), 0);

    // edit image 0 only, then send it whole
    Qx.kx1.par[0].nominal_speed = 1234;
    QString finished;
    QTimer user;
    QObject::connect(&user, &QTimer::timeout, [&] {
        TKX1Form_send_drive* d = KX1Form_send_drive;
        if (!d)
            return;
        w->Timer_comTimer();
        if (d->BitBtn_send_all->isEnabled() && !d->sending && d->line(1) != "Write finished") {
            EXPECT_EQ(d->Panel_dat_send->text(), "Saves all data");
            EXPECT_EQ(d->line(1), "All data will be rewritten!");
            d->BitBtn_send_all->click();
        } else if (d->line(1) == "Write finished") {
            finished = d->line(1);
            d->BitBtn_close->click();
        }
    });
    user.start(10);
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] {
        if (KX1Form_send_drive)
            KX1Form_send_drive->reject();
    });
    guard.start(30000);
    w->BitBtn_invia->click();
    user.stop();
    EXPECT_EQ(finished, "Write finished");
    {
        std::lock_guard<std::mutex> g(sim.m);
        EXPECT_EQ(rd_be16(sim.stored + 134), 1234);
    }
    EXPECT_EQ(Qx.kx1.par[2].nominal_speed, 1234);
    EXPECT_FALSE(Qx.kx1.link.main_state & 0x20);

    // a motor set
    _Kx1_Mot motor = kx1par_motor(Qx.kx1.par[0]);
    motor.nominal_current = 4321;
    QTimer motor_user;
    bool motor_done = false;
    QObject::connect(&motor_user, &QTimer::timeout, [&] {
        TKX1Form_send_motor* d = KX1Form_send_motor;
        if (!d)
            return;
        if (d->line(1) == "Write finished") {
            motor_done = true;
            d->BitBtn_close->click();
        } else if (d->BitBtn_continua->isEnabled() && !d->sending) {
            d->BitBtn_continua->click();
        }
    });
    motor_user.start(10);
    guard.start(30000);
    KX1send_motor_show(w, "Motor", {"", ""}, motor);
    motor_user.stop();
    EXPECT_TRUE(motor_done);
    std::lock_guard<std::mutex> g(sim.m);
    EXPECT_EQ(rd_be16(sim.stored + 136), 4321);
    EXPECT_EQ(sim.motor_sets, 1);
    EXPECT_EQ(Qx.kx1.par[0].nominal_current, 4321);
}

// Through the windows a user opens: a drive file saved from the drive, opened in the
// drive-file window, a value edited on its motor page and sent whole; a motor file
// opened in the motor window, edited and sent. The simulated drive holds both edits.
TEST_F(Kx1Main, EndToEndDriveFileAndMotorWindows)
{
    KX1ver_set_id_version();
    const std::string port = serve();
    open();
    select_port(port);
    w->BitBtn_connect->click();
    ASSERT_TRUE(run_until([&] { return image_valid(); }));
    const QString drive_file = QString::fromStdString(dir.file("e2e.ivt"));
    const QString motor_file = QString::fromStdString(dir.file("e2e.mot"));
    struct Hook {
        explicit Hook(UiFileHook h) { ui_set_file_hook(std::move(h)); }
        ~Hook() { ui_set_file_hook(nullptr); }
    } hook([&](const UiFileRequest& r) { return r.filter.contains("mot") ? motor_file : drive_file; });
    ExpectMessages info({"Data Saved !"}, UI_ID_OK);
    w->BitBtn_salva_dati_drive->click();
    w->BitBtn_salva_dati_motor->click();
    ASSERT_EQ(QFileInfo(drive_file).size(), 2440);
    ASSERT_EQ(QFileInfo(motor_file).size(), 88);

    const std::uint16_t speed = std::uint16_t(Qx.kx1.par[0].nominal_speed == 2345 ? 2346 : 2345);
    int step = 0;
    QTimer user;
    QObject::connect(&user, &QTimer::timeout, [&] {
        w->Timer_comTimer();
        TKX1Form_load_data_drive* d = KX1Form_load_data_drive;
        if (TKX1Form_send_drive* s = KX1Form_send_drive) {
            if (step == 1 && s->start_button->isEnabled() && !s->sending) {
                step = 2;
                s->start_button->click();
            } else if (step == 2 && s->line(1) == "Write finished") {
                step = 3;
                s->BitBtn_close->click();
            }
            return;
        }
        if (!d)
            return;
        if (step == 0 && d->BitBtn_invia->isEnabled()) {
            EXPECT_EQ(Qx.kx1.cur_image, 1);
            d->TreeView_menu->setCurrentItem(KX1tree_find_node(d->TreeView_menu, &KX1node_motore));
            KX1motore_page* f = KX1motore_of(1);
            ASSERT_NE(f, nullptr);
            f->edit[0]->memo->setFocus();
            f->edit[0]->memo->setText(QString::number(speed));
            QTest::keyClick(f->edit[0]->memo, Qt::Key_Return);
            EXPECT_EQ(Qx.kx1.par[0].nominal_speed == speed, false);  // the drive's image untouched
            step = 1;
            // Clicked from the event loop: a timer does not fire again while its own
            // handler runs the send dialog.
            QTimer::singleShot(0, d->BitBtn_invia, &QToolButton::click);
        } else if (step == 3) {
            step = 4;
            ExpectMessages no({"Do you want to save changes on File : e2e.ivt ?"}, UI_ID_NO);
            d->Menu_Chiudi->trigger();
        }
    });
    user.start(10);
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] {
        if (KX1Form_send_drive)
            KX1Form_send_drive->reject();
        if (KX1Form_load_data_drive)
            KX1Form_load_data_drive->done(0);
    });
    guard.start(30000);
    w->Menu_Carica_Drive->trigger();
    ASSERT_EQ(step, 4);
    EXPECT_EQ(Qx.kx1.cur_image, 0);
    EXPECT_EQ(Qx.kx1.par[0].nominal_speed, speed);
    {
        std::lock_guard<std::mutex> g(sim.m);
        EXPECT_EQ(rd_be16(sim.stored + 134), speed);
    }

    // the motor window from the motor file: an edit, sent
    step = 0;
    QObject::disconnect(&user, nullptr, nullptr, nullptr);
    QObject::connect(&user, &QTimer::timeout, [&] {
        w->Timer_comTimer();
        if (TKX1Form_send_motor* s = KX1Form_send_motor) {
            if (step == 1 && s->start_button->isEnabled() && !s->sending) {
                step = 2;
                s->start_button->click();
            } else if (step == 2 && s->line(1) == "Write finished") {
                step = 3;
                s->BitBtn_close->click();
            }
            return;
        }
        TKX1Form_load_motor* m = KX1Form_load_motor;
        if (!m)
            return;
        if (step == 0 && m->BitBtn_invia->isEnabled()) {
            m->edit_corr_nom->memo->setFocus();
            m->edit_corr_nom->memo->setText("43.21");
            QTest::keyClick(m->edit_corr_nom->memo, Qt::Key_Return);
            EXPECT_EQ(KX1mot_work.nominal_current, 4321);
            step = 1;
            QTimer::singleShot(0, m->BitBtn_invia, &QPushButton::click);
        } else if (step == 3) {
            step = 4;
            ExpectMessages no({"Do you want to save changes on File : e2e.mot ?"}, UI_ID_NO);
            m->Menu_Chiudi->trigger();
        }
    });
    guard.start(30000);
    w->Menu_Carica_Motore->trigger();
    user.stop();
    ASSERT_EQ(step, 4);
    EXPECT_EQ(Qx.kx1.par[0].nominal_current, 4321);
    std::lock_guard<std::mutex> g(sim.m);
    EXPECT_EQ(rd_be16(sim.stored + 136), 4321);
}

// The oscilloscope beside the main window shows the drive's operating state as it
// changes, not as it was when its bar was last drawn for another reason.
TEST_F(Kx1Main, OscilloscopeBarFollowsTheDriveState)
{
    const std::string port = serve();
    open();
    select_port(port);
    w->BitBtn_connect->click();
    ASSERT_TRUE(run_until([&] { return image_valid() && w->BitBtn_oscx->isEnabled(); }));
    w->BitBtn_oscx->click();
    ASSERT_NE(oscx_stbar(), nullptr);
    Stbarx* bar = oscx_stbar();
    ASSERT_TRUE(run_until([] { return Qx.kx1.main.mode_type == 2; }));
    bar->redraw();
    const QImage stopped = bar->image->picture().copy();
    {
        std::lock_guard<std::mutex> g(sim.m);
        sim.stat_flags |= 0x60;  // powered and operational
    }
    ASSERT_TRUE(run_until([] { return Qx.kx1.main.mode_type == 4; }));
    const QImage shown = bar->image->picture().copy();
    EXPECT_NE(shown, stopped) << "the state cell was drawn again";
    bar->redraw();
    EXPECT_EQ(shown, bar->image->picture()) << "nothing else on the bar was stale";
    oscx_destroy();
    w->BitBtn_disconnect->click();
}
