// The KX1 drive-loader run and the flash check: the state machine and the reply rule
// as tables (fake clock, no port), and whole runs against the simulated drive on a pty.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <mutex>
#include <thread>

#include "core/Clock.h"
#include "core/Globvar.h"
#include "flash/Fwboot_sh.h"
#include "flash/Fwfile_kx1.h"
#include "flash/Fwrun_kx1.h"
#include "fwfixture.h"
#include "link/Kx1check.h"
#include "link/Sercom.h"
#include "sim/Kx1sim.h"
#include "testutil.h"

using kx1::L;

namespace {

// Polls done about once a millisecond and gives up after ms of real time. The deadline uses the
// steady clock, so a TestClock that stands still or jumps changes nothing here. The condition is
// tested before the deadline, so it is evaluated at least once.
bool wait_for(const std::function<bool()>& done, int ms = 20000)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// The frames queued so far (taken off the queue): command 2 sub-codes and page indexes.
struct Sent {
    std::uint8_t sub;
    std::uint32_t address;
};
// Takes the whole queue, oldest frame first. Frames of other commands are dropped rather than
// returned, so a test sees the loader traffic alone.
std::vector<Sent> drain()
{
    std::vector<Sent> out;
    while (KX1ser_queue_count() > 0) {
        _Kx1_Tx_Node n;
        KX1ser_queue_next(n);
        // The page index is the big-endian word that starts at byte 3. Frames under 9 bytes, such
        // as begin or end messages, get address 0 instead of a read past their content.
        if (n.bytes[1] == KX1_LOADER_CMD)
            out.push_back({n.bytes[2], n.len >= 9 ? fw_get32_be(n.bytes + 3) : 0});
        KX1ser_queue_pop();
    }
    return out;
}

// img and run are references to the module's own objects, not copies. What one case leaves in them
// is still there for the next, which is why the tests reset the run and clear its result between
// cases.
struct Kx1Loader : ::testing::Test {
    ScratchDir dir;
    _Kx1_Fw_Img& img = KX1fw_img();
    _Kx1_Fw_Run& run = KX1fw_run();

    void SetUp() override
    {
        SetDat.language = 1;
        globvar_reset(Qx.kx1);
        KX1ser_init_globals();
    }
    void TearDown() override { KX1ser_queue_clear(); }
    void load_cdx(int pages, std::uint32_t code)
    {
        // Goes through the real .cdx reader, then sets the kind and the loaded mark by hand. A
        // failed ASSERT here returns from this function only; the calling test runs on.
        write_bytes(dir.file("fw.cdx"), kx1_cdx_bytes(pages, code));
        ASSERT_EQ(KX1flash_read_cdx(dir.file("fw.cdx"), img, true), 1);
        KX1fw_kind() = KX1FLASH_CDX;
        img.loaded = 1;
    }
    // A connected drive of this type code, in its loader or not.
    static void drive(std::uint32_t code, bool loader)
    {
        // Identity and status are set under the record lock. The loader status 0x05 includes bit
        // 0x04, the one a begin is expected to clear, and stat_flags must repeat the same value as
        // stat.flags. Both modes go to 0, the mode in which a run works, so this also undoes the
        // end of an earlier run.
        std::lock_guard<std::mutex> g(L().rec_lock);
        L().ident.product = code;
        L().stat.flags = loader ? 0x05 : 0;
        L().stat_flags = L().stat.flags;
        L().flags = KX1_LINK_CONNECTED | KX1_LINK_IDENTIFIED;
        L().link_mode = 0;
        L().req_mode = 0;
    }
    // A run that ends asks for two things together: link mode 1 and a dropped connected flag, so
    // that the drive is identified afresh.
    bool run_over() const { return L().link_mode.load() == 1 && !(L().flags.load() & KX1_LINK_CONNECTED); }
};

// One call of KX1ser_cdx_advance from state 0 for each case. The fit is judged before anything is
// sent: another drive ends the run whether or not it is in its loader, with nothing queued.
TEST_F(Kx1Loader, StartStateByLoaderAndFit)
{
    TestClock clock;
    struct Case {
        const char* what;
        bool loader;
        std::uint32_t drive_code;
        bool end_due;
        std::int64_t since_request;
        std::uint8_t state;
        std::vector<std::uint8_t> sent;
        bool misfit, no_loader, over;
    };
    const Case cases[] = {
        {"loader, fits: begin", true, KX1FW_BRANOL, true, 0, 1, {0x00}, false, false, false},
        {"loader, another drive", true, KX1FW_KESTA, true, 0, 0, {}, true, false, true},
        {"firmware, another drive", false, KX1FW_KESTA, true, 0, 0, {}, true, false, true},
        {"firmware, fits, restart due: end message", false, KX1FW_BRANOL, true, 0, 0, {0x02}, false, false, false},
        {"firmware, fits, 2,000 ms after the request", false, KX1FW_BRANOL, false, 2000, 0, {}, false, false, false},
        {"firmware, fits, more than 2,000 ms", false, KX1FW_BRANOL, false, 2001, 0, {}, false, true, false},
    };
    load_cdx(3, KX1FW_BRANOL);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        drive(c.drive_code, c.loader);
        KX1flash_reset_run();
        run.result = 0;  // the window clears a misfit it has shown
        // The cases with end_due keep the flags as the reset left them, with the restart request
        // still to send. Clearing them puts the run at the point where the request is already out
        // and only the wait is left.
        if (!c.end_due)
            run.cdx_flags = 0;
        // The fake clock stands still, so the limit can be tested to the millisecond: an age of
        // 2000 still waits, 2001 raises KX1CDX_NO_LOADER.
        run.end_tick = clock.now() - c.since_request;
        KX1ser_cdx_advance();
        EXPECT_EQ(run.cdx_state.load(), c.state);
        std::vector<std::uint8_t> subs;
        for (const Sent& s : drain())
            subs.push_back(s.sub);
        EXPECT_EQ(subs, c.sent);
        EXPECT_EQ(bool(run.result.load() & KX1RUN_MISFIT), c.misfit);
        EXPECT_EQ(bool(run.cdx_flags.load() & KX1CDX_NO_LOADER), c.no_loader);
        EXPECT_EQ(run_over(), c.over);
        if (c.state == 1) {
            EXPECT_TRUE(run.result.load() & KX1RUN_BEGIN_SENT);
            EXPECT_EQ(L().stat_flags.load() & 0x04, 0);  // the loader-check bit cleared
            EXPECT_EQ(run.phase.load(), 2);
        }
        if (!c.sent.empty() && c.sent[0] == 0x02) {
            // Sending the request starts the wait at the present tick and clears the due flag, so
            // the next pass does not send it again.
            EXPECT_EQ(run.end_tick.load(), clock.now());
            EXPECT_FALSE(run.cdx_flags.load() & KX1CDX_END_DUE);
        }
    }
}

// Feeds replies straight into KX1ser_cdx_reply and collects what each one queues. A run thus needs
// one more good reply than it has pages: the first answers the begin, and the last queues nothing
// but sets KX1CDX_ALL_PAGES.
TEST_F(Kx1Loader, RepliesSendPagesInTurnAndEndTheTransfer)
{
    struct Case {
        const char* what;
        int pages;
        std::vector<std::pair<std::uint8_t, std::uint8_t>> replies;  // sub-code, status
        std::vector<std::uint8_t> sent;                              // sub-codes queued
        bool all_pages, failed;
    };
    // The first page goes out as 0x11 and later ones as 0x01. A refused first page is repeated as
    // 0x11. The third refusal ends the run without another send, so three refusals of page 0 leave
    // three 0x11 in the list, the original and two repeats.
    const Case cases[] = {
        {"three pages", 3, {{0, 1}, {1, 1}, {1, 1}, {1, 1}}, {0x11, 0x01, 0x01}, true, false},
        {"one page: its acknowledgement ends the pages", 1, {{0, 1}, {1, 1}}, {0x11}, true, false},
        {"begin reply without a begin sent", 2, {{0, 1}, {0, 1}}, {0x11}, false, false},
        {"a refused page is sent again", 2, {{0, 1}, {1, 0}, {1, 1}, {1, 1}}, {0x11, 0x11, 0x01}, true, false},
        {"a page refused three times ends the run",
         2,
         {{0, 1}, {1, 0}, {1, 0}, {1, 0}},
         {0x11, 0x11, 0x11},
         false,
         true},
        {"a begin refused three times ends the run", 2, {{0, 0}, {0, 0}, {0, 0}}, {0x00, 0x00}, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        load_cdx(c.pages, KX1FW_BRANOL);
        drive(KX1FW_BRANOL, true);
        KX1flash_reset_run();
        KX1ser_cdx_advance();  // begin
        // The begin is taken off the queue here and is not part of the expected list. That is why
        // a begin refused three times shows only two 0x00, its repeats.
        ASSERT_EQ(drain().size(), 1u);
        std::vector<std::uint8_t> subs;
        for (auto [sub, status] : c.replies) {
            KX1ser_cdx_reply(sub, status);
            for (const Sent& s : drain())
                subs.push_back(s.sub);
        }
        EXPECT_EQ(subs, c.sent);
        EXPECT_EQ(bool(run.cdx_flags.load() & KX1CDX_ALL_PAGES), c.all_pages);
        EXPECT_EQ(bool(run.result.load() & KX1RUN_FAILED), c.failed);
        EXPECT_EQ(run_over(), c.failed);
    }
}

TEST_F(Kx1Loader, EndStateWaitsForTheFirmware)
{
    load_cdx(1, KX1FW_BRANOL);
    drive(KX1FW_BRANOL, true);
    KX1flash_reset_run();
    // Jumps to the point where the last page has been acknowledged, without playing the replies.
    run.cdx_state = 1;
    run.cdx_flags = KX1CDX_ALL_PAGES;
    KX1ser_cdx_advance();
    EXPECT_EQ(run.cdx_state.load(), 2);
    ASSERT_EQ(drain().size(), 1u);  // the end message
    KX1ser_cdx_advance();           // still the loader: waits
    EXPECT_FALSE(run.result.load() & KX1RUN_WRITTEN);
    // The drive now reports its firmware instead of the loader; only this lets state 2 finish the
    // run as written.
    drive(KX1FW_BRANOL, false);
    KX1ser_cdx_advance();
    EXPECT_TRUE(run.result.load() & KX1RUN_WRITTEN);
    EXPECT_TRUE(run_over());
}

// ---- against the simulated drive ------------------------------------------------------------

struct Kx1LoaderSim : Kx1Loader {
    Kx1Sim sim;
    std::string port;
    void SetUp() override
    {
        Kx1Loader::SetUp();
        KX1flash_install_link();
        port = kx1_serve_and_start(sim);
        ASSERT_FALSE(port.empty());
    }
    // The link is stopped before the hooks are emptied, because its threads read them on every
    // turn.
    void TearDown() override
    {
        kx1_stop_served(port);
        KX1ser_hooks = {};
    }
    // Current and requested mode are set alike before the port opens, so the link starts in this
    // mode with no change pending.
    void open(int mode)
    {
        L().link_mode = std::uint8_t(mode);
        L().req_mode = std::uint8_t(mode);
        ASSERT_EQ(KX1ser_open_port(57600), 1);
    }
    template <class F>
    auto with_sim(F f)
    {
        // The lock is held for the whole of f, so keep waits out of it.
        std::lock_guard<std::mutex> g(sim.m);
        return f();
    }
};

TEST_F(Kx1LoaderSim, CdxRunProgramsTheDrive)
{
    sim.product = KX1FW_BRANOL;
    load_cdx(20, KX1FW_BRANOL);
    KX1flash_reset_run();
    open(0);
    ASSERT_TRUE(wait_for([&] { return run.result.load() & KX1RUN_WRITTEN; }));
    EXPECT_TRUE(wait_for([] { return L().link_mode.load() == 1; }));
    with_sim([&] {
        // One restart and one finish: the drive went into its loader once and left it once, after
        // the pages.
        EXPECT_EQ(sim.loader.restarts, 1);
        EXPECT_EQ(sim.loader.finishes, 1);
        EXPECT_FALSE(sim.in_loader());
        ASSERT_EQ(sim.loader.pages.size(), 20u);
        for (std::uint32_t i = 0; i < 20; ++i) {
            const auto it = sim.loader.pages.find(std::uint32_t(img.pages[i].address));
            ASSERT_NE(it, sim.loader.pages.end());
            EXPECT_EQ(0, std::memcmp(it->second.data(), img.pages[i].data, 128)) << i;
        }
        EXPECT_EQ(sim.loader.page_subs.front(), 0x11);
        EXPECT_EQ(std::count(sim.loader.page_subs.begin(), sim.loader.page_subs.end(), 0x01), 19);
    });
    EXPECT_EQ(run.bar_done.load(), 20u);
    // Back in the normal link, the drive is identified and read again.
    EXPECT_TRUE(wait_for([] { return L().image_flags.load() & KX1_IMG_COMPLETE; }));
}

TEST_F(Kx1LoaderSim, DriveThatNeverEntersItsLoaderTimesOutOnlyWhileTheLinkStaysUp)
{
    TestClock clock;
    sim.product = KX1FW_KESTA;
    sim.ident_flags = 0x02;  // .cdx support
    with_sim([&] { sim.loader.never_enter = true; });
    load_cdx(2, KX1FW_KESTA);
    KX1flash_reset_run();
    open(0);
    ASSERT_TRUE(wait_for([&] { return sim.seen[2].load() >= 1; }));
    clock.advance(2000);
    // Real time for the link threads to take their turns while the fake clock rests at exactly
    // 2,000 ms, which is not yet a time-out.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_FALSE(run.cdx_flags.load() & KX1CDX_NO_LOADER);
    // The link drops and comes back: the restart is requested again, the wait starts anew.
    sim.silent = 40;
    ASSERT_TRUE(wait_for([&] { return sim.seen[2].load() >= 2; }));
    EXPECT_FALSE(run.cdx_flags.load() & KX1CDX_NO_LOADER);
    // Counted from the second request. The 2,000 ms spent before the link dropped no longer
    // matter.
    clock.advance(2001);
    EXPECT_TRUE(wait_for([&] { return run.cdx_flags.load() & KX1CDX_NO_LOADER; }));
    with_sim([&] { EXPECT_TRUE(sim.loader.pages.empty()); });
}

TEST_F(Kx1LoaderSim, FlashCheckDecides)
{
    // A .mot image with a single 32-byte record, loaded with kind 0 instead of KX1FLASH_CDX, so
    // the check has to choose between the boot mode and the normal link.
    write_text(dir.file("fw.mot"), srec_line(1, 0, std::vector<std::uint8_t>(32, 0x5A)));
    ASSERT_EQ(KX1flash_read_srec(dir.file("fw.mot"), img), 1);
    img.loaded = 1;
    KX1fw_kind() = 0;
    struct Case {
        const char* what;
        std::uint32_t product;
        std::uint16_t ident_flags;
        bool answers;
        bool boot_installed;
        int mode_after;
        bool misfit, no_boot;
    };
    // A stand-in for the boot mode's step, installed while the link threads stand still
    // (they read the hooks on every turn); each case only arms or disarms its data.
    KX1ser_stop();
    KX1ser_hooks.run_boot_step = [] { std::this_thread::sleep_for(std::chrono::milliseconds(5)); };
    KX1ser_start_threads();
    // In mode_after, 0 is the boot mode and 1 the normal link.
    const Case cases[] = {
        {"Kesta firmware without .cdx support: boot mode", KX1FW_KESTA, 0, true, true, 0, false, false},
        {"Branol: normal link, misfit", KX1FW_BRANOL, 0, true, true, 1, true, false},
        {"Kesta with .cdx support: normal link, misfit", KX1FW_KESTA, 0x02, true, true, 1, true, false},
        {"no drive within 5 s: boot mode", KX1FW_KESTA, 0, false, true, 0, false, false},
        {"no drive, no boot mode: normal link, said so", KX1FW_KESTA, 0, false, false, 1, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        KX1ser_disconnect();
        with_sim([&] {
            sim.product = c.product;
            sim.ident_flags = c.ident_flags;
        });
        // The large value keeps the drive quiet for the whole case.
        sim.silent = c.answers ? 0 : 1000000;
        // The boot mode can run: the window armed its data.
        if (c.boot_installed)
            KX1boot_arm(_Ser_Boot_Data{}, false);
        else
            KX1boot_disarm();
        KX1flash_reset_run();
        run.result = 0;
        run.cdx_flags = 0;
        // No drive: the check began 4,800 ms ago, so it gives up after a few turns.
        run.check_start = clock_now_ms() - (c.answers ? 0 : 4800);
        // Forgets the drive of the case before; otherwise its identification could decide this
        // one.
        L().flags = 0;
        open(2);
        // The decision shows first in the requested mode, and the current mode may follow later,
        // so either one leaving 2 ends the wait.
        ASSERT_TRUE(wait_for([&] { return L().link_mode.load() != 2 || L().req_mode.load() != 2; }));
        EXPECT_EQ(L().req_mode.load(), c.mode_after);
        EXPECT_EQ(bool(run.result.load() & KX1RUN_MISFIT), c.misfit);
        EXPECT_EQ(bool(run.cdx_flags.load() & KX1CDX_NO_BOOT), c.no_boot);
        EXPECT_FALSE(run.result.load() & KX1RUN_WAIT_DRIVE);
        // The elapsed time ends at the full check time even when a drive answered early.
        EXPECT_EQ(KX1ser_check_elapsed.load(), KX1_CHECK_MS);
    }
    sim.silent = 0;
    KX1boot_disarm();
}

}  // namespace
