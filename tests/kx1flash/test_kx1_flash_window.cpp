// The KX1 flash window and the firmware-compatibility dialog, driven through their
// widgets with the link's state set by the test.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <cstdio>
#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <thread>
#include <mutex>

#include "core/Clock.h"
#include "core/Globvar.h"
#include "flash/Fwboot_sh.h"
#include "flash/Fwfile_kx1.h"
#include "flash/Fwmsg.h"
#include "flash/Fwrun_kx1.h"
#include "flash/Fwwatch_kx1.h"
#include "fwfixture.h"
#include "kx1/flash/KX1FlashSH.h"
#include "kx1/flash/KX1Form_com_off.h"
#include "link/Sercom.h"
#include "sim/Kx1sim.h"
#include "testutil.h"

using kx1::L;

namespace {

// Written by the hooks below, which capture nothing and so need these at namespace scope. They
// outlive a test: the fixture's SetUp clears them, and a test without the fixture has to clear the
// ones it reads.
int connects = 0, last_mode = -1, disconnects = 0;

// Puts counters in place of the window's connect and disconnect hooks, so a test sees which
// connection the code asked for while the link state stays as the test set it. That state is
// global, hence the resets before and after each test.
struct Kx1FlashWin : ::testing::Test {
    ScratchDir dir;
    _Kx1_Fw_Img& img = KX1fw_img();
    _Kx1_Fw_Run& run = KX1fw_run();

    void SetUp() override
    {
        // Language 1 selects the English texts, which is what the expected boxes and result lines
        // are written in.
        SetDat.language = 1;
        globvar_reset(Qx.kx1);
        KX1ser_init_globals();
        connects = disconnects = 0;
        last_mode = -1;
        // The boot data beside the settings.
        Qx.cm.settings_path = dir.file("set_dat.dat");
        write_bytes(dir.file("kx1boot.dat"), kx1_boot_data_file());
        KX1flash_win_hooks = {};
        // Records the mode but does not apply it to the link. A start that connects with mode 2
        // therefore leaves req_mode at the 1 that link() stored.
        KX1flash_win_hooks.connect = [](int mode) {
            ++connects;
            last_mode = mode;
        };
        KX1flash_win_hooks.disconnect = [] { ++disconnects; };
        // Leaves run_boot_step empty, so boot mode counts as not available until a test sets that
        // hook.
        KX1ser_hooks = {};
    }
    void TearDown() override
    {
        KX1flash_win_hooks = {};
        KX1ser_hooks = {};
        L().tx_state = 0;
    }
    // Loads either a .cdx image for the given product code or a .mot file with a single record of
    // 32 bytes 0x11 at 0x1000; the code has no effect on the .mot. The ASSERT leaves only this
    // helper, so a caller goes on after a failed load.
    void load(bool cdx, std::uint32_t code = KX1FW_BRANOL)
    {
        if (cdx) {
            write_bytes(dir.file("fw.cdx"), kx1_cdx_bytes(4, code));
            KX1flash_load_file(dir.file("fw.cdx"), true);
        } else {
            write_text(dir.file("fw.mot"), srec_line(1, 0x1000, std::vector<std::uint8_t>(32, 0x11)));
            KX1flash_load_file(dir.file("fw.mot"), true);
        }
        ASSERT_TRUE(img.loaded.load());
    }
    // Fakes the link's state without starting a thread. Link mode 1 is the normal link, 0 the
    // download and 2 the flash check; the requested mode gets the same value, so no change of mode
    // is pending when the test begins.
    static void link(bool threads, bool connected, std::uint32_t code = KX1FW_BRANOL, std::uint8_t mode = 1)
    {
        L().tx_state = threads ? 2 : 0;
        L().flags = connected ? KX1_LINK_CONNECTED | KX1_LINK_IDENTIFIED : 0;
        L().link_mode = mode;
        L().req_mode = mode;
        // Held to the end of the function, covering the identification and status fields written
        // below.
        std::lock_guard<std::mutex> g(L().rec_lock);
        L().ident.product = code;
        L().ident.flags = 0;
        L().stat_flags = 0;
    }
};

// A start can act in three ways, each with its own column: connect through the hook, change the
// requested mode of a link already running, or show a box. With a .cdx and a running but
// unconnected link, for example, req_mode goes from 1 to 0 and the connect hook is not called.
TEST_F(Kx1FlashWin, StartDecisions)
{
    // Supplies the time the code reads, so the start of the flash check can be compared for
    // equality further down.
    TestClock clock;
    struct Case {
        const char* what;
        bool cdx, threads, connected;
        std::uint32_t drive;
        bool boot_mode;
        int connect_mode;  // -1: no connect call
        int req_mode;      // the requested mode afterwards
        const char* box;
        bool data_file = true;  // kx1boot.dat beside the settings
    };
    // Must outlive the table: the rows keep bare pointers into this buffer.
    const QByteArray no_data = msg3(fwm_kx1_no_boot_data).toUtf8();
    const Case cases[] = {
        {".cdx, no link: connects for the download", true, false, false, 0, false, 0, 1, nullptr},
        {".cdx, link running, not connected: download", true, true, false, 0, false, -1, 0, nullptr},
        {".cdx for the connected drive", true, true, true, KX1FW_BRANOL, false, -1, 0, nullptr},
        {".cdx for another drive", true, true, true, KX1FW_KESTA, false, -1, 1, "Incompatible firmware drive!"},
        {".mot, no link: flash check", false, false, false, 0, true, 2, 1, nullptr},
        {".mot, link running, not connected: flash check", false, true, false, 0, true, -1, 2, nullptr},
        {".mot, Kesta firmware: boot mode", false, true, true, KX1FW_KESTA, true, -1, 0, nullptr},
        {".mot, Branol: refused", false, true, true, KX1FW_BRANOL, true, -1, 1, "Incompatible firmware drive!"},
        {".mot, Kesta, no boot mode in this program", false, true, true, KX1FW_KESTA, false, -1, 1,
         "Boot mode not available!"},
        {".mot, Kesta, no boot-data file: nothing moves", false, true, true, KX1FW_KESTA, true, -1, 1,
         no_data.constData(), false},
        {".mot, no link, no boot-data file: no connection", false, false, false, 0, true, -1, 1, no_data.constData(),
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Drops the image and run state of the previous row before the next file is loaded.
        KX1fw_reset();
        load(c.cdx);
        link(c.threads, c.connected, c.drive);
        // The plus turns the lambda into a function pointer, without which the conditional has no
        // common type with nullptr. A null hook gives the "Boot mode not available!" row.
        KX1ser_hooks.run_boot_step = c.boot_mode ? +[] {} : nullptr;
        // Written or removed on every pass, so a row does not depend on what the row before left
        // on disk.
        if (c.data_file)
            write_bytes(dir.file("kx1boot.dat"), kx1_boot_data_file());
        else
            std::remove(dir.file("kx1boot.dat").c_str());
        connects = 0;
        last_mode = -1;
        // Created only for rows that expect a box, and before the start call because the box
        // appears during that call. It lives until the end of the pass.
        std::unique_ptr<ExpectMessages> box;
        if (c.box)
            box = std::make_unique<ExpectMessages>(QStringList{c.box}, UI_ID_OK, ExpectMessages::Required);
        KX1ser_start_prog_flash();
        // last_mode means something only after a connect call; without one the comparison uses -1,
        // the table's value for no call.
        EXPECT_EQ(connects ? last_mode : -1, c.connect_mode);
        EXPECT_EQ(L().req_mode.load(), c.req_mode);
        // Both routes into the flash check have to stamp its start time: mode 2 handed to the
        // connect hook, and mode 2 requested on a running link.
        if (c.connect_mode == 2 || c.req_mode == 2) {
            EXPECT_EQ(run.check_start.load(), clock.now());
        }
    }
    // Nothing without a loaded file.
    img.loaded = 0;
    link(false, false);
    connects = 0;
    KX1ser_start_prog_flash();
    EXPECT_EQ(connects, 0);
}

// The rows also fix which condition wins. The link comes before the phase: phase 2 shows nothing
// without threads and dashes without a connection. In phase 1, errors 3 gives the bit-rate text
// although 2 alone gives the verify text, and result 0xA0 gives Write-Ok although it contains the
// 0x20 that alone gives Setup-Ok.
TEST_F(Kx1FlashWin, PhaseCellTexts)
{
    struct Case {
        bool threads, connected;
        std::uint8_t phase;
        std::uint32_t errors;
        std::uint8_t verify, result;
        const char* text[3];
        // Colours have blue in the high byte and red in the low one: 0x0000FF is red, 0x00FFFF
        // yellow.
        std::uint32_t lamp;
    };
    const Case cases[] = {
        {false, false, 2, 0, 0, 0, {"", "", ""}, CL_BTNFACE},
        {true, false, 2, 0, 0, 0, {"- - - - - - -", "- - - - - - -", "- - - - - - -"}, CL_BTNFACE},
        {true, true, 2, 0, 0, 0, {"Scrittura Flash", "Flash Writing", "\u00c9criture Flash"}, 0x00FFFF},
        {true, true, 3, 0, 0, 0, {"Verifica Flash", "Flash Verifing", "V\u00e9rification Flash"}, 0x00FFFF},
        {true, true, 1, 3, 1, 0x80, {"Bit rate - Er", "Bit rate - Er", "Bit rate - Er"}, 0x0000FF},
        {true, true, 1, 2, 1, 0x80, {"Errore Verifica", "Verify Error", "Erreur V\u00e9rification"}, 0x0000FF},
        {true, true, 1, 0, 1, 0x80, {"Verifica-Ok", "Verify-Ok", "V\u00e9rification-Ok"}, 0x00FF00},
        {true, true, 1, 0, 0, 0xA0, {"Scrittura-Ok", "Write-Ok", "\u00c9criture-Ok"}, 0x00FF00},
        {true, true, 1, 0, 0, 0x20, {"Setup-Ok", "Setup-Ok", "Setup-Ok"}, 0x00FF00},
        {true, true, 1, 0, 0, 0, {"Setup Com", "Setup Com", "Setup Com"}, 0x008000},
        {true, true, 0, 0, 0, 0, {"", "", ""}, CL_BTNFACE},
    };
    for (const Case& c : cases) {
        link(c.threads, c.connected);
        run.phase = c.phase;
        run.errors = c.errors;
        run.verify_result = c.verify;
        run.result = c.result;
        // The language number is also the index into the row's texts: 0 Italian, 1 English, 2
        // French. The lamp must be the same in all three.
        for (unsigned l = 0; l < 3; ++l) {
            SetDat.language = std::uint8_t(l);
            const KX1PhaseView v = KX1flash_phase_view();
            EXPECT_EQ(v.text, QString::fromUtf8(c.text[l])) << int(c.phase) << " " << l;
            EXPECT_EQ(v.lamp, c.lamp) << c.text[1];
        }
    }
}

// Adds the real window with its timers stopped. Tests call the timer handlers themselves, so they
// decide how many ticks happen and what link state each one sees.
struct Kx1FlashShown : Kx1FlashWin {
    std::unique_ptr<TKX1Form_FlashSH> w;
    void SetUp() override
    {
        // The base comes first: the window has to be built with the language, the reset globals
        // and the hooks already in place.
        Kx1FlashWin::SetUp();
        w = std::make_unique<TKX1Form_FlashSH>(nullptr);
        w->show();
        // Stopped after show(), so that processing events later cannot slip in a tick the test did
        // not ask for.
        w->Timer_aggiorna->stop();
        w->Timer_message->stop();
    }
    void TearDown() override
    {
        // Takes the link out of download mode, in which the window refuses to close. The window is
        // then destroyed while the counting hooks are still installed, since the base TearDown
        // removes them.
        link(false, false);
        w.reset();
        Kx1FlashWin::TearDown();
    }
    QString lines() const { return w->Panel_riga_1->text() + " | " + w->Panel_riga_2->text(); }
};

TEST_F(Kx1FlashShown, ResultLinesOncePerSeenRun)
{
    load(true);
    for (bool written : {true, false}) {
        SCOPED_TRACE(written);
        KX1flash_reset_run();
        run.blink_tick = 0;
        link(true, true, KX1FW_BRANOL, 0);
        w->Timer_aggiornaTimer();
        EXPECT_FALSE(w->BitBtn_prog->isEnabled());
        EXPECT_FALSE(w->BitBtn_load->isEnabled());
        EXPECT_EQ(w->Panel_riga_2->text(), "Not turn off or disconnect the device!");
        // The run ends: normal link again.
        run.result = written ? KX1RUN_WRITTEN : 0;
        link(true, true, KX1FW_BRANOL, 1);
        w->Timer_aggiornaTimer();
        EXPECT_EQ(lines(), written ? "Firmware download on flash! | Writing finishes successfully!"
                                   : "Firmware download on flash! | Error flash writing!");
        // Font colour 0 is black for a success, 0x0000FF red for a failure.
        EXPECT_EQ(ui_font_color(w->Panel_riga_2), written ? 0u : 0x0000FFu);
        EXPECT_TRUE(w->BitBtn_prog->isEnabled());
        // Shown once: lines set meanwhile stay.
        w->Panel_riga_2->setText("x");
        w->Timer_aggiornaTimer();
        EXPECT_EQ(w->Panel_riga_2->text(), "x");
    }
    // No run seen: no result lines.
    KX1flash_reset_run();
    w->Panel_riga_2->setText("-----");
    run.result = KX1RUN_WRITTEN;
    w->Timer_aggiornaTimer();
    EXPECT_EQ(w->Panel_riga_2->text(), "-----");
}

// The refusal depends on the mode the link is in, not on the requested one: with link mode 1 the
// window closes even though req_mode is 0.
TEST_F(Kx1FlashShown, NoClosingDuringADownload)
{
    load(true);
    link(true, true, KX1FW_BRANOL, 0);
    {
        ExpectMessages wait({"Wait for the end of the flash write before leaving!"}, UI_ID_OK,
                            ExpectMessages::Required);
        w->close();
    }
    EXPECT_TRUE(w->isVisible());
    link(true, true, KX1FW_BRANOL, 1);
    // A download requested but not yet entered. Closing puts the request back to 1, so the link
    // does not go into the download after the window has gone.
    L().req_mode = 0;
    w->close();
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(L().req_mode.load(), 1);
}

// The last two rows have the same result and differ only in the file kind, which selects the
// wording. Those two also leave the connection alone, while a verify error, a bit-rate error and a
// missing loader end it.
TEST_F(Kx1FlashShown, RunMessages)
{
    struct Case {
        const char* what;
        std::uint32_t errors;
        std::uint8_t cdx_flags, result;
        QStringList boxes;
        int disconnects;
        std::uint8_t kind = KX1FLASH_CDX;
    };
    const Case cases[] = {
        {"verify mismatch", KX1ERR_VERIFY, 0, 0, {"Flash Verify Error"}, 1, 0},
        {"bit rate", KX1ERR_BIT_RATE, 0, 0, {"Bit rate Error!"}, 1, 0},
        {"loader time-out", 0, KX1CDX_NO_LOADER, 0, {"Time out init flash-write !\nAbsence BootLoader!"}, 1},
        {"refused by the loader",
         0,
         0,
         KX1RUN_FAILED,
         {"Flash write error!\nThe drive does not accept the firmware."},
         0},
        {"boot mode without progress",
         0,
         0,
         KX1RUN_FAILED,
         {"Flash write error!\nThe boot device does not answer."},
         0,
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Threads running but no connection: the messages have to appear in this state too.
        link(true, false);
        disconnects = 0;
        run.errors = c.errors;
        // Clears the record of errors already reported, so each row counts as a new run.
        run.errors_shown = 0;
        run.cdx_flags = c.cdx_flags;
        run.result = c.result;
        KX1fw_kind() = c.kind;
        {
            ExpectMessages box(c.boxes, UI_ID_OK, ExpectMessages::Required);
            w->Timer_messageTimer();
            EXPECT_EQ(box.seen().size(), 1u);
            w->Timer_messageTimer();  // once per run
            EXPECT_EQ(box.seen().size(), 1u);
        }
        // Read after two ticks, so a value of 1 also shows that the disconnect is not repeated.
        EXPECT_EQ(disconnects, c.disconnects);
    }
}

TEST_F(Kx1FlashShown, DeviceSettingsForABootProgramImage)
{
    // Opened without a boot-program image: shorter by the group's height.
    const int group = w->GroupBox_device_data_set->sizeHint().height();
    // With a height of 0 the comparisons below would hold even if the window never changed its
    // size.
    ASSERT_GT(group, 0);
    EXPECT_EQ(w->height(), w->full_height - group);
    SetDat.kx1_boot[0] = 0;
    // A stored voltage item 1 that does not suit device 0. The first tick has to bring the setting
    // back to 0, as checked below, and not just the combo box.
    SetDat.kx1_boot[2] = 1;
    KX1fw_kind() = KX1FLASH_BOOT_IMAGE;
    link(false, false);
    w->Timer_aggiornaTimer();
    ASSERT_TRUE(w->GroupBox_device_data_set->isVisibleTo(w.get()));
    EXPECT_EQ(w->height(), w->full_height);
    EXPECT_EQ(w->ComboBox_index_taglia_volt->count(), 2);
    EXPECT_EQ(w->ComboBox_index_taglia_volt->itemText(1), "60 V");
    EXPECT_EQ(SetDat.kx1_boot[2], 0);
    EXPECT_EQ(w->ComboBox_index_taglia_cor->count(), 6);
    // The Kesta voltage combo stays disabled at item 0 through the ticks that follow;
    // the Branol one is free while the link is in normal mode.
    struct Case {
        int device;
        bool volt_enabled;
    };
    // Device 0 comes twice, so the voltage combo is seen going from enabled back to disabled as
    // well as starting out disabled.
    for (const Case c : {Case{0, false}, Case{1, true}, Case{0, false}}) {
        SCOPED_TRACE(c.device);
        w->ComboBox_index_dev->setCurrentIndex(c.device);
        // In Qt, setCurrentIndex does not emit activated, the signal of a user's pick, so the
        // handler is called by hand.
        w->ComboBox_index_devChange();
        for (int i = 0; i < 3; ++i)
            w->Timer_aggiornaTimer();
        EXPECT_TRUE(w->ComboBox_index_dev->isEnabled());
        EXPECT_EQ(w->ComboBox_index_taglia_volt->isEnabled(), c.volt_enabled);
    }
    EXPECT_EQ(w->ComboBox_index_taglia_volt->currentIndex(), 0);
    img.loaded = 0;
    w->BitBtn_progClick();  // stores the setting (nothing to program without a file)
    EXPECT_EQ(SetDat.kx1_boot[2], 0);
    KX1fw_kind() = 0;
    w->Timer_aggiornaTimer();
    EXPECT_FALSE(w->GroupBox_device_data_set->isVisibleTo(w.get()));
    EXPECT_EQ(w->height(), w->full_height - group);
}

// ---- boot-mode runs through the window, against the simulated drive on a pty ----------------

struct Kx1FlashBootRun : Kx1FlashShown {
    Kx1Sim sim;
    std::string port;
    void SetUp() override
    {
        // Has to come before the link and hook setup below, because the base SetUp empties both
        // hook tables.
        Kx1FlashShown::SetUp();
        SetDat.baud_rate = 38400;
        // Switches off the read-back check after writing; the mismatch case sets it to 1.
        SetDat.kx1_flags = 0;
        sim.product = KX1FW_KESTA;  // firmware without .cdx support
        KX1flash_install_link();
        port = kx1_serve_and_start(sim);
        ASSERT_FALSE(port.empty());
        // Replaces the counting hook: it applies the mode and opens the port, so connects and
        // last_mode are not updated in these tests. Both modes are stored before the port opens,
        // so the link starts directly in the wanted one.
        KX1flash_win_hooks.connect = [](int mode) {
            L().link_mode = std::uint8_t(mode);
            L().req_mode = std::uint8_t(mode);
            KX1ser_open_port(38400);
        };
        KX1flash_win_hooks.disconnect = [] {
            ++disconnects;
            KX1ser_disconnect();
        };
    }
    void TearDown() override
    {
        // The simulated drive stops being served before the boot step is disarmed and the window
        // destroyed.
        kx1_stop_served(port);
        KX1boot_disarm();
        Kx1FlashShown::TearDown();
    }
    // Connected in the normal link with the drive's image read, as after the main
    // window's connection.
    void connect_drive()
    {
        KX1flash_win_hooks.connect(1);
        // Waits for the image as well as the connection, since the connected flag alone does not
        // say that the drive's data has been read.
        ASSERT_TRUE(wait_until(
            [] { return (L().flags.load() & KX1_LINK_CONNECTED) && (L().image_flags.load() & KX1_IMG_COMPLETE); }));
    }
    // Runs the window's timers until `done`.
    bool follow(const std::function<bool()>& done)
    {
        return wait_until([&] {
            w->Timer_aggiornaTimer();
            w->Timer_messageTimer();
            return done();
        });
    }
    // Polls about every 2 ms and keeps Qt's events running meanwhile. The condition is tested
    // before the deadline, so one that already holds returns true at once; after 30 seconds by
    // default the result is false. Real time is used because the link threads run in real time.
    static bool wait_until(const std::function<bool()>& done, int ms = 30000)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end)
                return false;
            QApplication::processEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }
};

TEST_F(Kx1FlashBootRun, ProgramButtonWritesTheDriveAndItIdentifiesAgain)
{
    load(false);
    connect_drive();
    // The program button is enabled by a tick that sees the connected drive, so one is needed
    // before the click.
    w->Timer_aggiornaTimer();
    ASSERT_TRUE(w->BitBtn_prog->isEnabled());
    w->BitBtn_prog->click();
    // Makes sure the run has really begun before its result is awaited.
    ASSERT_TRUE(follow([] { return L().link_mode.load() == 0; }));
    ASSERT_TRUE(follow([&] { return w->Panel_riga_2->text() == "Writing finishes successfully!"; }));
    EXPECT_EQ(lines(), "Firmware download on flash! | Writing finishes successfully!");
    EXPECT_TRUE(wait_until([] { return L().image_flags.load() & KX1_IMG_COMPLETE; }));
    // The thread serving the drive uses the same data, so the lock is kept for all the checks that
    // follow.
    std::lock_guard<std::mutex> g(sim.m);
    EXPECT_GE(sim.boot.boot_entries, 1);  // more where a reply came late on a loaded machine
    // Checked with ASSERT because at() throws if nothing was written at that address.
    ASSERT_EQ(sim.boot.flash.count(0x1000), 1u);
    // The file holds 32 bytes from 0x1000, so index 31 is the last one written and index 32 the
    // first beyond it, still at the erased value 0xFF.
    EXPECT_EQ(sim.boot.flash.at(0x1000)[31], 0x11);
    EXPECT_EQ(sim.boot.flash.at(0x1000)[32], 0xFF);
}

// A window thread too busy to draw while the drive was written (a fast drive, a loaded
// machine) still shows the run's result once it runs again.
TEST_F(Kx1FlashBootRun, ResultShownWhenTheWindowMissedTheWholeRun)
{
    load(false);
    connect_drive();
    w->Timer_aggiornaTimer();
    ASSERT_TRUE(w->BitBtn_prog->isEnabled());
    const QString before = lines();
    w->BitBtn_prog->click();
    // wait_until instead of follow, so no timer handler runs and the window cannot notice mode 0.
    // Waiting for mode 0 first keeps the normal mode from before the click from being taken for
    // the end of the run.
    ASSERT_TRUE(wait_until([] { return L().link_mode.load() == 0; }));
    ASSERT_TRUE(wait_until([] {
        return L().link_mode.load() == 1 && (L().flags.load() & KX1_LINK_CONNECTED) &&
               (KX1fw_run().result.load() & KX1RUN_WRITTEN);
    }));
    EXPECT_EQ(lines(), before);  // no timer ran meanwhile
    w->Timer_aggiornaTimer();
    EXPECT_EQ(lines(), "Firmware download on flash! | Writing finishes successfully!");
}

TEST_F(Kx1FlashBootRun, RefusalOrMismatchGivesOneBoxAndADisconnect)
{
    struct Case {
        const char* what;
        bool refuse_rate;
        bool verify;
        QString box;
    };
    const Case cases[] = {
        {"bit rate refused", true, false, "Bit rate Error!"},
        {"last byte read back differs", false, true, "Flash Verify Error"},
    };
    load(false);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        {
            std::lock_guard<std::mutex> g(sim.m);
            sim.boot.refuse_rate = c.refuse_rate;
            // The simulated drive returns a wrong byte at this address. 0xFFFFFFFF lies outside
            // the loaded image, so the other case reads back what was written.
            sim.boot.mismatch_at = c.verify ? img.end : 0xFFFFFFFFu;
        }
        // The mismatch can be found only with the read-back check on, so it is enabled for that
        // case alone.
        SetDat.kx1_flags = c.verify ? 1 : 0;
        // Needed on each pass, since the pass before ended with a disconnect.
        connect_drive();
        disconnects = 0;
        w->Timer_aggiornaTimer();
        ExpectMessages box(QStringList{c.box}, UI_ID_OK, ExpectMessages::Required);
        w->BitBtn_progClick();
        ASSERT_TRUE(follow([] { return disconnects > 0; }));
        // The failed state is still there after the disconnect; further ticks must bring neither a
        // second box nor a second disconnect.
        for (int i = 0; i < 20; ++i)
            w->Timer_messageTimer();
        EXPECT_EQ(box.seen().size(), 1u);
        EXPECT_EQ(disconnects, 1);
        // A later connection shows the run as failed.
        EXPECT_FALSE(run.result.load() & KX1RUN_WRITTEN);
    }
}

// The lower side is told to update. With program 3 and drive 2 the firmware goes to 3; with drive
// 4 the program goes to 4. Equal majors count as a case for the program, so 3 and 3 advises
// updating it to 3.
TEST(Kx1ComOff, AdviceByMajorsInThreeLanguages)
{
    struct Case {
        unsigned pc, drive;
        const char* advice[3];
    };
    const Case cases[] = {
        {3,
         2,
         {"Eseguire aggiornamento firmware a versione: 3", "Perform firmware update to version: 3",
          "Effectuer firmware \u00e0 la version: 3"}},
        {3,
         4,
         {"Eseguire aggiornamento Vantrel alla versione: 4", "Perform Vantrel update to version: 4",
          "Effectuer Vantrel \u00e0 la version: 4"}},
        {3,
         3,
         {"Eseguire aggiornamento Vantrel alla versione: 3", "Perform Vantrel update to version: 3",
          "Effectuer Vantrel \u00e0 la version: 3"}},
    };
    // Compared character by character, so the line breaks and the double space in the Italian text
    // are part of what is expected.
    const char* head[3] = {"\nVersione Vantrel e drive  incompatibili!\n", "\nVersion Vantrel e drive, incompatible!\n",
                           "\nVersion Vantrel et variateur, incompatibles!\n"};
    const char* tail[3] = {"\nControllare aggiornamenti sul sito internet.", "\nCheck updating on internet site.",
                           "\nVerifier la mise \u00e0 jour sur le site internet"};
    for (const Case& c : cases)
        for (unsigned l = 0; l < 3; ++l)
            EXPECT_EQ(KX1com_off_text(l, c.pc, c.drive),
                      QString::fromUtf8(head[l]) + QString::fromUtf8(c.advice[l]) + QString::fromUtf8(tail[l]));
}

// Runs without the fixture, so it sets the counter, hook, link flags and language itself, and
// empties the hooks and flags at the end for the tests after it.
TEST(Kx1ComOff, ClosingEndsTheConnection)
{
    disconnects = 0;
    KX1flash_win_hooks.disconnect = [] { ++disconnects; };
    L().flags = KX1_LINK_CONNECTED;
    SetDat.language = 0;
    auto d = std::make_unique<TKX1Form_com_off>(nullptr);
    d->show();
    EXPECT_EQ(d->windowTitle(), "Firmware drive incompatibile!");
    EXPECT_EQ(d->BitBtn_disconnect->text(), "Disconnetti");
    d->close();
    EXPECT_EQ(disconnects, 1);
    KX1flash_win_hooks = {};
    L().flags = 0;
}

}  // namespace
