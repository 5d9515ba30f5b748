// Programming through the microcontroller's USB boot mode against the in-process
// simulated boot device, on the real link thread.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <thread>

#include "core/Globvar.h"
#include "flash/Fwfile.h"
#include "flash/Fwrun.h"
#include "fwfixture.h"
#include "link/Comx.h"
#include "link/Usbtx.h"
#include "platform/Devenum_usb.h"
#include "sim/Kx2bootsim.h"
#include "testutil.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::uint32_t B = 0xFFFFC000u;
// Pages 0x1000 and 0x1300 of a kilobyte without 0x1100 and 0x1200, then a kilobyte
// whose first page is its third.
const std::vector<std::uint32_t> sparse = {B + 0x1000, B + 0x1300, B + 0x2200, B + 0x2300};

struct UsbBoot : ::testing::Test {
    TestClock clock;  // the run's time bound on restarts without progress
    ScratchDir dir;
    Kx2BootSim boot;
    std::unique_ptr<Kx2SimServer> server;
    _Fw_Img& img = KX2fw_img();
    _Fw_Run& run = KX2fw_run();

    void SetUp() override
    {
        setenv("VANTREL_DRIVESIM_DIR", dir.path().c_str(), 1);
        KX2flash_install_link();
        KX2com_open();
        server = std::make_unique<Kx2SimServer>(boot, "boottest");
        server->attach(USB_VID_BOOT, USB_PID_BOOT);
        write_text(dir.file("boot.mot"), boot_srec(1, sparse));
        ASSERT_EQ(KX2flash_read_srec(dir.file("boot.mot"), img), 1);
        ASSERT_TRUE(img.kind.load() & KX2FLASH_BOOT_IMAGE);
        img.kind |= KX2FLASH_DAT_FILE_MOT;
        img.loaded = 1;
        L().flash_state = FLASH_USB_BOOT;
        KX2usb_scan_devices(KX2usb_boot_pattern());
        _Usb_Dev dev;
        ASSERT_TRUE(KX2usb_test_device(dev, 0));
        KX2usb_set_selected(dev);
    }
    void TearDown() override
    {
        KX2com_close();
        server.reset();
        KX2usb_run_cdx_step = nullptr;
        KX2usb_run_boot_step = nullptr;
        KX2com_ident_hook = nullptr;
    }
    static _Kx2_Link& L() { return kx2::L(); }
    // Runs a whole boot-mode run as the flash window starts it; true when it ended.
    // Restarts that get no further than before let the run's time bound pass.
    bool run_to_end()
    {
        KX2flash_reset_run();
        KX2link_connect(0);
        return wait_for_end(true);
    }
    bool wait_for_end(bool let_time_pass)
    {
        const bool ended = wait_for([&] {
            if (let_time_pass && run.boot_fruitless.load() > KX2BOOT_MAX_FRUITLESS)
                clock.advance(KX2BOOT_FRUITLESS_MS);
            return (run.boot_flags.load() & FWBOOT_RUN_FINISHED) != 0;
        });
        KX2link_stop();  // as the main window does when it sees the run finished
        return ended;
    }
    static bool wait_for(const std::function<bool()>& done)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }
    // The frames of the run, up to the end of programming.
    std::vector<Bytes> frames()
    {
        std::lock_guard lk(boot.m);
        std::vector<Bytes> f;
        for (const auto& x : boot.frames) {
            f.push_back(x);
            if (x == Bytes{0x50, 0xFF, 0xFF, 0xFF, 0xFF, 0xB4})
                break;
        }
        return f;
    }
    void expect_image_in_flash()
    {
        std::lock_guard lk(boot.m);
        for (std::uint32_t i = 0; i < img.page_count; ++i)
            for (std::uint32_t k = 0; k < 256; ++k)
                ASSERT_EQ(boot.byte_at(img.pages[i].address + k), img.pages[i].data[k]) << i << " " << k;
    }
};

Bytes erase_frame(std::uint8_t b) { return {0x58, 0x01, b, std::uint8_t(0x100 - 0x59 - b)}; }

TEST_F(UsbBoot, RunSendsTheFramesInOrderAndProgramsEachKilobyteOnce)
{
    ASSERT_TRUE(run_to_end());
    EXPECT_TRUE(run.result.load() & FWRUN_WRITTEN);
    EXPECT_FALSE(run.result.load() & FWRUN_FAILED);
    EXPECT_EQ(L().link_mode.load(), 1);
    EXPECT_EQ(run.phase.load(), 0);
    EXPECT_EQ(run.bar_done.load(), img.page_count);

    const auto f = frames();
    const std::uint8_t* c = boot.devices[0].code;
    std::uint8_t sel[7] = {0x10, 0x04, c[0], c[1], c[2], c[3], 0};
    sel[6] = KX2usb_boot_sum(sel, 6);
    std::vector<Bytes> want = {{0x55},
                               {0x20},
                               Bytes(sel, sel + 7),
                               {0x11, 0x01, 0x00, 0xEE},
                               {0x3F, 0x07, 0x04, 0x80, 0x04, 0xB0, 0x02, 0x08, 0x04, 0x74},
                               {0x06},
                               {0x40},
                               {0x48}};
    for (int b = 0; b < 38; ++b)
        want.push_back(erase_frame(std::uint8_t(b)));
    want.push_back({0x58, 0x01, 0xFF, 0xA8});
    want.push_back({0x43});
    ASSERT_GE(f.size(), want.size() + 4);
    for (std::size_t i = 0; i < want.size(); ++i)
        EXPECT_EQ(f[i], want[i]) << "frame " << i;
    EXPECT_EQ(want[8], (Bytes{0x58, 0x01, 0x00, 0xA7}));
    EXPECT_EQ(want[45], (Bytes{0x58, 0x01, 0x25, 0x82}));

    // Three kilobytes (the control page's, 0x1000 with two pages, 0x2000 with its last
    // two), then the end; every frame adds up to 0.
    ASSERT_EQ(f.size(), want.size() + 4);
    const std::uint32_t kb[3] = {B, B + 0x1000, B + 0x2000};
    for (int i = 0; i < 3; ++i) {
        const Bytes& p = f[want.size() + std::size_t(i)];
        ASSERT_EQ(p.size(), 1030u);
        EXPECT_EQ(p[0], 0x50);
        EXPECT_EQ((std::uint32_t(p[1]) << 24) | (p[2] << 16) | (p[3] << 8) | p[4], kb[i]);
        EXPECT_EQ(KX2usb_boot_byte_sum(p.data(), p.size()), 0);
    }
    const Bytes& mid = f[want.size() + 1];
    EXPECT_EQ(mid[5], boot_page_byte(B + 0x1000));
    EXPECT_TRUE(std::all_of(mid.begin() + 5 + 256, mid.begin() + 5 + 768, [](std::uint8_t b) { return b == 0xFF; }));
    EXPECT_EQ(mid[5 + 768], boot_page_byte(B + 0x1300));
    const Bytes& late = f[want.size() + 2];
    EXPECT_TRUE(std::all_of(late.begin() + 5, late.begin() + 5 + 512, [](std::uint8_t b) { return b == 0xFF; }));
    EXPECT_EQ(late[5 + 512], boot_page_byte(B + 0x2200));
    expect_image_in_flash();
}

TEST_F(UsbBoot, DeviceSetUpAlreadySkipsTheSetUpCommands)
{
    boot.set_up = true;
    ASSERT_TRUE(run_to_end());
    EXPECT_TRUE(run.result.load() & FWRUN_WRITTEN);
    const auto f = frames();
    ASSERT_GE(f.size(), 4u);
    EXPECT_EQ(f[0], Bytes{0x55});
    EXPECT_EQ(f[1], Bytes{0x40});
    EXPECT_EQ(f[2], Bytes{0x48});
    EXPECT_EQ(f[3], erase_frame(0));
    for (const Bytes& x : f)
        EXPECT_TRUE(x[0] != 0x20 && x[0] != 0x10 && x[0] != 0x11 && x[0] != 0x3F) << int(x[0]);
    expect_image_in_flash();
}

// A failed exchange restarts the run from the sync with the pipes reopened; the run
// goes on while restarts get further, and ends as failed once more than three in a row
// got no further (and the time bound has passed), saying why.
TEST_F(UsbBoot, FailuresRestartFromTheSyncUntilThreeRestartsGetNoFurther)
{
    struct Case {
        const char* what;
        Kx2BootSim::Fault fault;
        bool wrong_sum;
        bool written;
        int syncs;   // exactly for a run that was written, at least for one that failed
        int erases;  // erase runs begun (block 0 erased), likewise
        std::uint8_t why = KX2BOOT_FAULT_NO_ANSWER;
    } cases[] = {
        {"time-out in the middle of the writing", {0x50, 1, true, 1}, false, true, 2, 2},
        {"error reply to a block erase", {0x58, 20, false, 1}, false, true, 2, 2},
        {"error reply to the bit rate", {0x3F, 0, false, 1}, false, true, 2, 1},
        {"error reply to every second frame", {0x50, 1, false, -1}, false, false, 5, 5},
        {"inquiry reply with a wrong sum", {}, true, false, 4, 0, KX2BOOT_FAULT_INQUIRY_SUM},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        {
            std::lock_guard lk(boot.m);
            boot.fault = c.fault;
            boot.faults = 0;
            boot.wrong_inquiry_sum = c.wrong_sum;
            boot.frames.clear();
            boot.flash.clear();
            boot.syncs = 0;
            boot.ends = 0;
        }
        std::memcpy(run.devices[0].code, "PREV", 4);
        ASSERT_TRUE(run_to_end());
        EXPECT_EQ(bool(run.result.load() & FWRUN_WRITTEN), c.written);
        EXPECT_EQ(bool(run.result.load() & FWRUN_FAILED), !c.written);
        EXPECT_EQ(L().link_mode.load(), 1);
        std::lock_guard lk(boot.m);
        const long erases = std::count(boot.frames.begin(), boot.frames.end(), erase_frame(0));
        if (c.written) {
            EXPECT_EQ(boot.syncs, c.syncs);
            EXPECT_EQ(erases, c.erases);
            EXPECT_EQ(boot.flash.size(), 3u);
            EXPECT_EQ(boot.ends, 1);
        } else {
            EXPECT_GE(boot.syncs, c.syncs);
            EXPECT_GE(erases, c.erases);
            EXPECT_EQ(run.boot_fault.load(), c.why);
        }
        if (c.wrong_sum) {
            EXPECT_EQ(erases, 0);
            EXPECT_EQ(std::memcmp(run.devices[0].code, "PREV", 4), 0);
        }
    }
}

// A boot device that is gone ends the run only once the restarts without it have gone
// on for the time bound; one that comes back within it (being plugged in again) is
// taken up and the run goes on to a whole image.
TEST_F(UsbBoot, MissingBootDeviceEndsTheRunOnlyAfterTheTimeBound)
{
    server->set_present(false);
    KX2flash_reset_run();
    KX2link_connect(0);
    const auto restarts_past = [&](int n) { return wait_for([&] { return run.boot_fruitless.load() > n; }); };
    ASSERT_TRUE(restarts_past(KX2BOOT_MAX_FRUITLESS + 1));
    clock.advance(KX2BOOT_FRUITLESS_MS - 1);
    ASSERT_TRUE(restarts_past(run.boot_fruitless.load() + 2));
    EXPECT_FALSE(run.boot_flags.load() & FWBOOT_RUN_FINISHED);
    clock.advance(1);
    ASSERT_TRUE(wait_for_end(false));
    EXPECT_TRUE(run.result.load() & FWRUN_FAILED);
    EXPECT_FALSE(run.result.load() & FWRUN_WRITTEN);
    EXPECT_EQ(run.boot_fault.load(), KX2BOOT_FAULT_NO_ANSWER);
}

TEST_F(UsbBoot, BootDeviceLostInTheWritingAndBackWithinSecondsGoesOn)
{
    {
        std::lock_guard lk(boot.m);
        boot.fault = {0x50, 1, true, -1};  // the device stops answering at the second kilobyte
    }
    KX2flash_reset_run();
    KX2link_connect(0);
    ASSERT_TRUE(wait_for([&] {
        std::lock_guard lk(boot.m);
        return boot.faults > 0;
    }));
    server->set_present(false);
    {
        std::lock_guard lk(boot.m);
        boot.fault.times = 0;
        boot.frames.clear();
    }
    ASSERT_TRUE(wait_for([&] { return run.boot_fruitless.load() > KX2BOOT_MAX_FRUITLESS + 1; }));
    clock.advance(KX2BOOT_FRUITLESS_MS / 2);  // seconds without the device
    const int before = run.boot_fruitless.load();
    ASSERT_TRUE(wait_for([&] { return run.boot_fruitless.load() > before + 1; }));
    EXPECT_FALSE(run.boot_flags.load() & FWBOOT_RUN_FINISHED);
    server->set_present(true);
    ASSERT_TRUE(wait_for_end(false));
    EXPECT_TRUE(run.result.load() & FWRUN_WRITTEN);
    EXPECT_FALSE(run.result.load() & FWRUN_FAILED);
    expect_image_in_flash();
    std::lock_guard lk(boot.m);
    EXPECT_EQ(boot.ends, 1);
    EXPECT_EQ(std::count(boot.frames.begin(), boot.frames.end(), erase_frame(0)), 1);  // erased again once back
}

// Device records are taken only from a whole inquiry reply and only while they lie
// inside it.
TEST(UsbBootInquiry, RecordsAreTakenOnlyFromInsideAWholeReply)
{
    auto reply = [](const Bytes& body) {
        Bytes r(3 + body.size());
        r[0] = 0x30;
        r[1] = std::uint8_t(r.size() - 2);
        std::copy(body.begin(), body.end(), r.begin() + 3);
        r.push_back(KX2usb_boot_sum(r.data(), r.size()));
        return r;
    };
    const Bytes two = reply({6, 1, 2, 3, 4, 'A', 'B', 4, 5, 6, 7, 8});
    const Bytes cut = reply({6, 1, 2, 3, 4, 'A', 'B', 9, 5, 6, 7, 8});  // second record runs past the end
    Bytes bad_sum = two;
    bad_sum.back() ^= 1;
    Bytes long_name_body{60, 9, 9, 9, 9};
    long_name_body.resize(61, 'x');
    const Bytes long_name = reply(long_name_body);
    struct Case {
        const char* what;
        Bytes r;
        Bytes code0, code1;
        const char* name0;
    } cases[] = {
        {"two records", two, {1, 2, 3, 4}, {5, 6, 7, 8}, "AB"},
        {"second record outside", cut, {1, 2, 3, 4}, {0, 0, 0, 0}, "AB"},
        {"wrong sum", bad_sum, {'P', 'R', 'E', 'V'}, {'P', 'R', 'E', 'V'}, ""},
        {"name of 56 characters", long_name, {9, 9, 9, 9}, {0, 0, 0, 0}, ""},
    };
    _Fw_Run& run = KX2fw_run();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (auto& d : run.devices) {
            d = {};
            std::memcpy(d.code, "PREV", 4);
        }
        KX2usb_boot_check_devices(c.r.data(), std::uint32_t(c.r.size()));
        EXPECT_EQ(Bytes(run.devices[0].code, run.devices[0].code + 4), c.code0);
        EXPECT_EQ(Bytes(run.devices[1].code, run.devices[1].code + 4), c.code1);
        EXPECT_STREQ(run.devices[0].name, c.name0);
    }
}

}  // namespace
