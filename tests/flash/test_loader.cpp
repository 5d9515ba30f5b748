// Programming through the drive loader against the in-process simulated drive.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "core/Globvar.h"
#include "flash/Fwfile.h"
#include "flash/Fwrun.h"
#include "fwfixture.h"
#include "link/Comx.h"
#include "link/Usbtx.h"
#include "platform/Devenum_usb.h"
#include "sim/Kx2sim.h"
#include "testutil.h"

namespace {

struct Loader : ::testing::Test {
    ScratchDir dir;
    Kx2Sim sim{1};  // product line 1: type code 787587
    std::unique_ptr<Kx2SimServer> server;
    _Fw_Img& img = KX2fw_img();
    _Fw_Run& run = KX2fw_run();

    void SetUp() override
    {
        setenv("VANTREL_DRIVESIM_DIR", dir.path().c_str(), 1);
        SetDat.language = 1;
        SetDat.kx2_flags = 1 << 3;
        KX2flash_install_link();
        KX2com_open();
        server = std::make_unique<Kx2SimServer>(sim, "fwtest");
        server->attach(USB_VID_KX2, USB_PID_KX2);
        KX2usb_scan_devices(KX2usb_drive_pattern());
        _Usb_Dev dev;
        ASSERT_TRUE(KX2usb_test_device(dev, 0));
        KX2usb_set_selected(dev);
        KX2link_connect(1);
        ASSERT_TRUE(wait_for([] { return L().image_flags.load() & IMG_READ_DONE; }));
    }
    void TearDown() override
    {
        KX2com_close();
        server.reset();
        KX2usb_run_cdx_step = nullptr;
        KX2com_ident_hook = nullptr;
    }
    static _Kx2_Link& L() { return kx2::L(); }
    static bool wait_for(const std::function<bool()>& done, int ms = 20000)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    // A sealed .cdx image of `pages` pages for the drive type code, loaded as the
    // flash window's loader leaves it.
    void load_cdx(int pages, std::uint32_t code)
    {
        write_text(dir.file("fw.mot"), app_srec(pages, code));
        ASSERT_EQ(KX2flash_read_srec(dir.file("fw.mot"), img), 1);
        KX2flash_seal_image(img);
        ASSERT_TRUE(KX2flash_write_cdx(dir.file("fw.cdx"), img));
        ASSERT_EQ(KX2flash_read_cdx(dir.file("fw.cdx"), img, true), 1);
        img.kind = 0;
        img.loaded = 1;
    }
    void start()
    {
        KX2flash_reset_run();
        L().req_mode = 0;
    }
    // A run on a drive that does not go into its loader when told to end its firmware.
    void start_with_a_drive_that_stays_out_of_its_loader()
    {
        load_cdx(2, 787587);
        {
            std::lock_guard lk(sim.m);
            sim.loader.enter_on_end = false;
        }
        start();
    }
    bool run_over() const { return L().link_mode.load() == 1 && run.phase.load() == 0; }
    // Waits for the run to end: its end bits (written, failed, misfit), 0 without an end.
    std::uint8_t run_end()
    {
        constexpr std::uint8_t ends = FWRUN_WRITTEN | FWRUN_FAILED | FWRUN_MISFIT;
        wait_for([&] { return run.result.load() & ends; });
        return std::uint8_t(run.result.load() & ends);
    }
    int ends()
    {
        std::lock_guard lk(sim.m);
        return sim.loader.ends;
    }
    // Every page of the image arrived at its address with its (enciphered) data.
    void expect_pages_written()
    {
        std::lock_guard lk(sim.m);
        ASSERT_EQ(sim.loader.pages.size(), img.page_count);
        for (std::uint32_t i = 0; i < img.page_count; ++i) {
            const std::uint32_t address = img.pages[i].address;  // a field of a packed record
            auto it = sim.loader.pages.find(address);
            ASSERT_NE(it, sim.loader.pages.end()) << i;
            EXPECT_EQ(0, std::memcmp(it->second.data(), img.pages[i].data, 256)) << i;
        }
    }
};

std::vector<std::uint8_t> blocks(int from, int to)
{
    std::vector<std::uint8_t> b;
    for (int i = from; i <= to; ++i)
        b.push_back(std::uint8_t(i));
    return b;
}

TEST_F(Loader, RunRestartsIntoTheLoaderErasesWritesAndComesBackWithTheNewFirmware)
{
    load_cdx(3, 787587);
    start();
    ASSERT_TRUE(wait_for([&] { return run.result.load() & FWRUN_WRITTEN; }));
    EXPECT_TRUE(run_over());
    {
        std::lock_guard lk(sim.m);
        EXPECT_EQ(sim.loader.erased, blocks(4, 37));
        ASSERT_EQ(sim.loader.write_flags.size(), 3u);
        EXPECT_EQ(sim.loader.write_flags[0], 0x11);
        EXPECT_EQ(sim.loader.write_flags[1], 0x01);
        EXPECT_EQ(sim.loader.ends, 2);  // restart request, then the end of the run
        EXPECT_FALSE(sim.status[0] & DRV_BOOT);
    }
    expect_pages_written();
    // The link identifies the drive again in normal mode and reads its image.
    ASSERT_TRUE(wait_for([] { return L().image_flags.load() & IMG_READ_DONE; }));
    std::lock_guard lk(L().data_lock);
    EXPECT_STREQ(L().version_text, "Software Vers: 4.12");
    EXPECT_EQ(run.bar_total.load(), 2u);
    EXPECT_EQ(run.bar_done.load(), 2u);
}

// The firmware the loader starts answers its first polls with console text: the status
// from before the end message (loader running) is no answer, the run ends written once.
TEST_F(Loader, FirmwareThatGreetsWithTextAfterTheEndMessageEndsTheRunWritten)
{
    load_cdx(3, 787587);
    {
        std::lock_guard lk(sim.m);
        sim.loader.banner_lines = 3;
    }
    start();
    ASSERT_EQ(run_end(), FWRUN_WRITTEN);
    EXPECT_FALSE(run.cdx_flags.load() & FWCDX_NO_LOADER);
    std::lock_guard lk(sim.m);
    EXPECT_EQ(sim.loader.erased, blocks(4, 37));
    EXPECT_EQ(sim.loader.writes, 3);
    EXPECT_EQ(sim.loader.ends, 2);
}

TEST_F(Loader, LostReplyAndFailedEraseAndWriteAreRecovered)
{
    load_cdx(4, 787587);
    {
        std::lock_guard lk(sim.m);
        sim.loader.fail_erase_block = 20;
        sim.loader.fail_write_count = 2;
        sim.loader.lose_write_count = 1;
    }
    start();
    ASSERT_TRUE(wait_for([&] { return run.result.load() & FWRUN_WRITTEN; }));
    {
        std::lock_guard lk(sim.m);
        // Erase fails at block 20: the erase starts again at block 4; the failed
        // write sends the state back to the erase too.
        std::vector<std::uint8_t> expect = blocks(4, 20);
        for (int round = 0; round < 2; ++round) {
            const auto all = blocks(4, 37);
            expect.insert(expect.end(), all.begin(), all.end());
        }
        EXPECT_EQ(sim.loader.erased, expect);
        EXPECT_FALSE(sim.status[0] & DRV_BOOT);
    }
    expect_pages_written();
    EXPECT_LE(L().fail_count.load(), 3u);
}

TEST_F(Loader, PageTheLoaderAlwaysRefusesEndsTheRunAfterThreeTries)
{
    load_cdx(3, 787587);
    {
        std::lock_guard lk(sim.m);
        sim.loader.fail_page_always = 0xFFF80100;  // page 1
    }
    start();
    ASSERT_TRUE(wait_for([&] { return run.result.load() & FWRUN_FAILED; }));
    EXPECT_TRUE(run_over());
    EXPECT_FALSE(run.result.load() & FWRUN_WRITTEN);
    std::lock_guard lk(sim.m);
    // Three rounds of erase, page 0, page 1; the drive stays in its loader.
    EXPECT_EQ(sim.loader.erased.size(), 3u * 34u);
    EXPECT_EQ(sim.loader.writes, 6);
    EXPECT_TRUE(sim.status[0] & DRV_BOOT);
    EXPECT_EQ(sim.loader.ends, 1);  // only the restart request
}

TEST_F(Loader, ImageForAnotherDriveEndsTheRunWithoutErasing)
{
    load_cdx(2, 787556);
    start();
    ASSERT_TRUE(wait_for([&] { return run.result.load() & FWRUN_MISFIT; }));
    EXPECT_TRUE(run_over());
    std::lock_guard lk(sim.m);
    EXPECT_TRUE(sim.loader.erased.empty());
    EXPECT_EQ(sim.loader.ends, 0);
}

TEST_F(Loader, LeaveLoaderRequestSendsOnlyTheEndMessage)
{
    load_cdx(2, 787587);
    {
        std::lock_guard lk(sim.m);
        sim.set_boot(true);
    }
    run.cdx_flags |= FWCDX_LEAVE;
    start();
    ASSERT_TRUE(wait_for([&] { return run.result.load() & FWRUN_WRITTEN; }));
    std::lock_guard lk(sim.m);
    EXPECT_TRUE(sim.loader.erased.empty());
    // A slow answer can have the end message sent again; nothing but end messages goes out.
    EXPECT_GE(sim.loader.ends, 1);
    EXPECT_FALSE(sim.status[0] & DRV_BOOT);
}

TEST_F(Loader, DriveThatNeverShowsItsLoaderRaisesTheTimeOutAndIsAskedAgain)
{
    TestClock clock;
    start_with_a_drive_that_stays_out_of_its_loader();
    ASSERT_TRUE(wait_for([&] { return ends() == 1; }));
    EXPECT_FALSE(run.cdx_flags.load() & FWCDX_NO_LOADER);
    clock.advance(2001);
    ASSERT_TRUE(wait_for([&] { return ends() == 2; }));
    EXPECT_FALSE(run.cdx_flags.load() & FWCDX_END_DUE);
    EXPECT_EQ(run.cdx_state.load(), 0);
    // The time-out stays raised for the flash window through the passes that follow,
    // the repeated restart request included.
    EXPECT_TRUE(run.cdx_flags.load() & FWCDX_NO_LOADER);
    clock.advance(2001);
    ASSERT_TRUE(wait_for([&] { return ends() == 3; }));
    EXPECT_TRUE(run.cdx_flags.load() & FWCDX_NO_LOADER);
    std::lock_guard lk(sim.m);
    EXPECT_TRUE(sim.loader.erased.empty());
}

// A drive left in its loader with a partial image (a run that failed, a device lost in
// the middle of the writing) is erased and written again by the next run; the loader
// is never told to start what it holds.
struct LoaderLeftBehind : Loader {
    // The run again from its start, as the program button starts it, to a complete,
    // verified image.
    void program_again_to_the_end()
    {
        run.result = 0;
        start();
        ASSERT_EQ(run_end(), FWRUN_WRITTEN);
        EXPECT_FALSE(run.cdx_flags.load() & FWCDX_NO_LOADER);
        expect_pages_written();
        std::lock_guard lk(sim.m);
        EXPECT_FALSE(sim.status[0] & DRV_BOOT);
        // The only end message the loader took came after the whole image.
        EXPECT_EQ(sim.loader.end_held, std::vector<std::size_t>{img.page_count});
        const auto all = blocks(4, 37);
        ASSERT_GE(sim.loader.erased.size(), all.size());
        EXPECT_TRUE(std::equal(all.begin(), all.end(), sim.loader.erased.end() - std::ptrdiff_t(all.size())));
    }
    // The device lost while the loader is busy with the sixth page of 20.
    void lose_the_device_in_the_writing()
    {
        load_cdx(20, 787587);
        {
            std::lock_guard lk(sim.m);
            sim.loader.hold_write_count = 5;
        }
        start();
        ASSERT_TRUE(wait_for([&] {
            std::lock_guard lk(sim.m);
            return sim.loader.writes == 6;
        }));
        server->set_present(false);
        ASSERT_TRUE(wait_for(device_dropped));
    }
    // The link has given the device up (the handle is the link thread's: its flags tell).
    static bool device_dropped() { return !(L().flags.load() & LNK_IDENTIFIED); }
    void forget_what_the_loader_got()
    {
        std::lock_guard lk(sim.m);
        sim.loader.erased.clear();
        sim.loader.pages.clear();
        sim.loader.end_held.clear();
    }
};

TEST_F(LoaderLeftBehind, FailedRunThenProgramErasesAndWritesAgain)
{
    load_cdx(4, 787587);
    {
        std::lock_guard lk(sim.m);
        sim.loader.fail_page_always = 0xFFF80200;  // page 2
    }
    start();
    ASSERT_TRUE(wait_for([&] { return run.result.load() & FWRUN_FAILED; }));
    // Back in normal mode, the link answers the drive that waits in its loader.
    ASSERT_TRUE(wait_for([] { return (L().flags.load() & LNK_CONNECTED) && (L().stat_flags.load() & DRV_BOOT); }));
    {
        std::lock_guard lk(sim.m);
        sim.loader.fail_page_always = -1;
        ASSERT_TRUE(sim.status[0] & DRV_BOOT);
    }
    forget_what_the_loader_got();
    program_again_to_the_end();
}

// The device lost in the writing; the user disconnects, plugs it back in, connects
// (the link finds the drive in its loader) and presses Program.
TEST_F(LoaderLeftBehind, DeviceLostInTheWritingThenProgramErasesAndWritesAgain)
{
    lose_the_device_in_the_writing();
    if (HasFatalFailure())
        return;
    KX2link_stop();
    sim.loader_release();
    forget_what_the_loader_got();
    server->set_present(true);
    KX2usb_scan_devices(KX2usb_drive_pattern());
    _Usb_Dev dev;
    ASSERT_TRUE(KX2usb_test_device(dev, 0));
    KX2usb_set_selected(dev);
    KX2link_connect(1);
    ASSERT_TRUE(wait_for([] { return (L().flags.load() & LNK_CONNECTED) && (L().stat_flags.load() & DRV_BOOT); }));
    program_again_to_the_end();
}

// The device lost in the writing and plugged back in while the run waits for it: the
// same run takes the drive up again in its loader and writes the whole image.
TEST_F(LoaderLeftBehind, DeviceLostInTheWritingAndBackGoesOnFromTheErase)
{
    lose_the_device_in_the_writing();
    if (HasFatalFailure())
        return;
    sim.loader_release();
    forget_what_the_loader_got();
    server->set_present(true);
    ASSERT_EQ(run_end(), FWRUN_WRITTEN);
    expect_pages_written();
    std::lock_guard lk(sim.m);
    EXPECT_EQ(sim.loader.end_held, std::vector<std::size_t>{img.page_count});
    EXPECT_EQ(sim.loader.erased, blocks(4, 37));
}

// The end message after the whole image lost on the way: the drive is found in its
// loader again when the link opens it once more, and the run erases and writes the
// image again instead of waiting for a firmware that does not come; an end message
// that never arrives ends the run as failed after three whole runs.
TEST_F(LoaderLeftBehind, EndMessageLostAfterTheWritingErasesAndWritesAgain)
{
    load_cdx(6, 787587);
    {
        std::lock_guard lk(sim.m);
        sim.loader.lose_ends = 1;
    }
    start();
    ASSERT_EQ(run_end(), FWRUN_WRITTEN);
    expect_pages_written();
    {
        std::lock_guard lk(sim.m);
        EXPECT_FALSE(sim.status[0] & DRV_BOOT);
        EXPECT_EQ(sim.loader.end_held, std::vector<std::size_t>{img.page_count});
        EXPECT_EQ(sim.loader.erased.size(), 2 * blocks(4, 37).size());
        sim.loader.lose_ends = 100;
    }
    forget_what_the_loader_got();
    run.result = 0;
    start();
    ASSERT_EQ(run_end(), FWRUN_FAILED);
    std::lock_guard lk(sim.m);
    EXPECT_TRUE(sim.loader.end_held.empty());
    EXPECT_EQ(sim.loader.erased.size(), 3 * blocks(4, 37).size());
}

// The loader time-out raised while a slow drive was still on its way into its loader
// is taken down when the link has to identify the drive again: it comes back in its
// loader and the run goes on.
TEST_F(LoaderLeftBehind, TimeOutFromBeforeTheDriveCameBackIsTakenDown)
{
    TestClock clock;
    start_with_a_drive_that_stays_out_of_its_loader();
    ASSERT_TRUE(wait_for([&] { return ends() == 1; }));
    clock.advance(2001);
    ASSERT_TRUE(wait_for([&] { return run.cdx_flags.load() & FWCDX_NO_LOADER; }));
    server->set_present(false);
    ASSERT_TRUE(wait_for(LoaderLeftBehind::device_dropped));
    {
        std::lock_guard lk(sim.m);
        sim.set_boot(true);
    }
    server->set_present(true);
    ASSERT_TRUE(wait_for([&] { return run.result.load() & FWRUN_WRITTEN; }));
    EXPECT_FALSE(run.cdx_flags.load() & FWCDX_NO_LOADER);
    expect_pages_written();
}

}  // namespace
