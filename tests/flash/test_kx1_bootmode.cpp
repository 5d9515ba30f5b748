// The KX1 serial boot mode against the simulated drive on a pty, whose line report gives
// the simulator RTS, DTR and the baud rate: whole runs, the frames as the drive took
// them, retries, refusals, the read-back and the restart limit.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <mutex>
#include <thread>

#include "core/Globvar.h"
#include "flash/Fwboot_sh.h"
#include "flash/Fwfile_kx1.h"
#include "flash/Fwrun_kx1.h"
#include "fwfixture.h"
#include "link/Sercom.h"
#include "sim/Kx1sim.h"
#include "testutil.h"

using kx1::L;

namespace {

using Bytes = std::vector<std::uint8_t>;

bool wait_for(const std::function<bool()>& done, int ms = 30000)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

Bytes pattern(std::size_t n, std::uint8_t seed)
{
    Bytes b(n);
    for (std::size_t i = 0; i < n; ++i)
        b[i] = std::uint8_t(seed + i * 7);
    return b;
}

_Ser_Boot_Data test_boot_data()
{
    _Ser_Boot_Data d;
    d.kernel = pattern(KX1BOOT_KERNEL_SIZE, 0x11);
    for (int i = 0; i < 3; ++i)
        d.routine[i] = pattern(KX1BOOT_ROUTINE_SIZES[i], std::uint8_t(0x40 + i));
    return d;
}

constexpr std::uint32_t IMAGE_START = 0x100;
constexpr std::size_t IMAGE_BYTES = 20 * 128 - 7;  // the last page is not full

struct Kx1BootMode : ::testing::Test {
    ScratchDir dir;
    Kx1Sim sim;
    std::string port;
    _Kx1_Fw_Img& img = KX1fw_img();
    _Kx1_Fw_Run& run = KX1fw_run();
    _Ser_Boot_Data data = test_boot_data();

    void SetUp() override
    {
        SetDat.language = 1;
        SetDat.baud_rate = 38400;
        globvar_reset(Qx.kx1);
        KX1ser_init_globals();
        KX1flash_install_link();
        // The image: 2,553 bytes from 0x100 in S-records of 32 bytes.
        std::string text;
        const Bytes body = pattern(IMAGE_BYTES, 0x5A);
        for (std::size_t off = 0; off < body.size(); off += 32) {
            const std::size_t n = std::min<std::size_t>(32, body.size() - off);
            text += srec_line(1, std::uint32_t(IMAGE_START + off),
                              Bytes(body.begin() + long(off), body.begin() + long(off + n)));
        }
        write_text(dir.file("fw.mot"), text);
        ASSERT_EQ(KX1flash_read_srec(dir.file("fw.mot"), img), 1);
        ASSERT_EQ(img.page_count, 20u);
        img.loaded = 1;
        KX1fw_kind() = 0;
        port = kx1_serve_and_start(sim);
        ASSERT_FALSE(port.empty());
    }
    void TearDown() override
    {
        kx1_stop_served(port);
        KX1ser_hooks = {};
        KX1boot_disarm();
    }
    // Starts a boot-mode run as the flash window does.
    void start(bool verify)
    {
        KX1boot_arm(data, verify);
        KX1flash_reset_run();
        L().link_mode = 0;
        L().req_mode = 0;
        ASSERT_EQ(KX1ser_open_port(38400), 1);
    }
    bool back_in_link() const { return L().link_mode.load() == 1 && (L().flags.load() & KX1_LINK_CONNECTED); }
    template <class F>
    auto with_sim(F f)
    {
        std::lock_guard<std::mutex> g(sim.m);
        return f();
    }
    // The kernel frames of a command byte the drive took.
    std::vector<Bytes> frames_of(std::uint8_t cmd)
    {
        return with_sim([&] {
            std::vector<Bytes> out;
            for (const Bytes& f : sim.boot.frames)
                if (f[0] == cmd)
                    out.push_back(f);
            return out;
        });
    }
};

TEST_F(Kx1BootMode, RunProgramsVerifiesAndHandsTheDriveBackToTheLink)
{
    start(true);
    ASSERT_TRUE(wait_for([&] { return run.verify_result.load() & 1; }));
    ASSERT_TRUE(wait_for([&] { return back_in_link() && (L().image_flags.load() & KX1_IMG_COMPLETE); }));
    EXPECT_TRUE(run.result.load() & KX1RUN_WRITTEN);
    EXPECT_EQ(run.errors.load(), 0u);
    EXPECT_EQ(run.phase.load(), 0);
    EXPECT_EQ(L().reply_timeout.load(), 450u);  // the link's time-out for its own rate again

    with_sim([&] {
        const Kx1Sim::Boot& b = sim.boot;
        // Restart with DTR off, restart into the boot program with DTR on, 57600 baud with
        // DTR off after the rate change, the link's rate and RTS dropped at the end. A
        // reply the boot program sent later than its step waits (a busy machine) restarts
        // the drive into it again: RTS down and up, nothing else.
        const std::vector<std::string> head = {"baud 38400", "dtr 1", "rts 1", "baud 9600",
                                               "dtr 0",      "rts 0", "rts 1", "dtr 1"};
        const std::vector<std::string> tail = {"baud 57600", "dtr 0", "baud 38400", "rts 0"};
        ASSERT_GE(b.lines.size(), head.size() + tail.size());
        EXPECT_EQ(std::vector<std::string>(b.lines.begin(), b.lines.begin() + long(head.size())), head);
        EXPECT_EQ(std::vector<std::string>(b.lines.end() - long(tail.size()), b.lines.end()), tail);
        const std::vector<std::string> again(b.lines.begin() + long(head.size()), b.lines.end() - long(tail.size()));
        ASSERT_EQ(again.size() % 2, 0u);
        for (std::size_t i = 0; i < again.size(); i += 2)
            EXPECT_EQ((std::vector<std::string>{again[i], again[i + 1]}), (std::vector<std::string>{"rts 0", "rts 1"}));
        EXPECT_GE(b.boot_entries, 1);
        EXPECT_LE(b.boot_entries, 1 + int(again.size() / 2));
        EXPECT_EQ(b.state, Kx1Sim::Boot::firmware);
        EXPECT_EQ(b.kernel, data.kernel);
        // In chunks of at most 14 bytes, each sent once its predecessor was echoed.
        EXPECT_GE(b.kernel_bursts.size(), 156u);
        EXPECT_LE(*std::max_element(b.kernel_bursts.begin(), b.kernel_bursts.end()), 14u);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(b.routines[i], data.routine[i]) << i;
        EXPECT_EQ(b.erased, (Bytes{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 255}));
        ASSERT_EQ(b.flash.size(), 20u);
        for (std::uint32_t p = 0; p < img.page_count; ++p) {
            const std::uint32_t address = img.pages[p].address;  // packed: taken by value
            EXPECT_EQ(b.flash.at(address), Bytes(img.pages[p].data, img.pages[p].data + 128)) << p;
        }

        // The commands byte by byte, in order (routine, page and read frames by their heads).
        std::vector<Bytes> heads;
        for (const Bytes& f : b.frames)
            heads.push_back(Bytes(f.begin(), f.begin() + long(std::min<std::size_t>(f.size(), 12))));
        ASSERT_GE(heads.size(), 13u);
        EXPECT_EQ(heads[0], Bytes{0x27});
        EXPECT_EQ(heads[1], (Bytes{0x11, 0x01, 0x03, 0xEB}));
        EXPECT_EQ(heads[2], (Bytes{0x3F, 0x07, 0x02, 0x40, 0x04, 0xB0, 0x02, 0x04, 0x02, 0xBC}));
        EXPECT_EQ(heads[3], Bytes{0x4F});
        EXPECT_EQ(heads[4], Bytes{0x4F});
        EXPECT_EQ(heads[5], Bytes{0x40});
        EXPECT_EQ(b.frames[6].size(), 990u);
        EXPECT_EQ(heads[6], (Bytes{0x00, 0x00, 0x03, 0xD9, 0x40, 0x47, 0x4E, 0x55, 0x5C, 0x63, 0x6A, 0x71}));
        EXPECT_EQ(heads[7], Bytes{0x48});
        EXPECT_EQ(b.frames[8].size(), 4u + 1297 + 1);
        EXPECT_EQ(heads[9], (Bytes{0x48, 0x01, 0x00, 0xB7}));
        EXPECT_EQ(heads[21], (Bytes{0x48, 0x01, 0xFF, 0xB8}));
        EXPECT_EQ(heads[22], Bytes{0x43});
        EXPECT_EQ(b.frames[23].size(), 4u + 1429 + 1);
        EXPECT_EQ(b.frames[24].size(), 134u);
        EXPECT_EQ(heads[24], (Bytes{0x43, 0x00, 0x00, 0x01, 0x00, 0x5A, 0x61, 0x68, 0x6F, 0x76, 0x7D, 0x84}));
    });
    // The read-back goes through the last byte: 2,048 bytes, then the 505 left.
    const std::vector<Bytes> reads = frames_of(0x52);
    ASSERT_EQ(reads.size(), 2u);
    EXPECT_EQ(reads[0], (Bytes{0x52, 0x09, 0x01, 0, 0, 0x01, 0x00, 0, 0, 0x08, 0x00, 0x9B}));
    EXPECT_EQ(reads[1], (Bytes{0x52, 0x09, 0x01, 0, 0, 0x09, 0x00, 0, 0, 0x01, 0xF9, 0xA1}));
    EXPECT_EQ(frames_of(0x4F).size(), 3u);  // two after the rate change, one at the end
}

TEST_F(Kx1BootMode, AcknowledgementSplitOverTwoBytesIsRetriedWithoutARestart)
{
    with_sim([&] {
        sim.boot.fault_cmd = 0x11;
        sim.boot.split_ack = 1;
    });
    start(false);
    ASSERT_TRUE(wait_for([&] { return back_in_link(); }));
    EXPECT_TRUE(run.result.load() & KX1RUN_WRITTEN);
    EXPECT_EQ(frames_of(0x11).size(), 2u);
    EXPECT_TRUE(frames_of(0x52).empty());  // no read-back without the verify option
    with_sim([&] { EXPECT_EQ(sim.boot.boot_entries, 1); });
}

TEST_F(Kx1BootMode, RefusedBitRateRestartsAndIsReported)
{
    with_sim([&] { sim.boot.refuse_rate = true; });
    start(false);
    ASSERT_TRUE(wait_for([&] { return run.errors.load() & KX1ERR_BIT_RATE; }));
    ASSERT_TRUE(wait_for([&] { return run.result.load() & KX1RUN_RATE_REFUSED; }));
    EXPECT_EQ(run.phase.load(), 1);
    EXPECT_FALSE(run.result.load() & KX1RUN_WRITTEN);
    with_sim([&] { EXPECT_TRUE(sim.boot.erased.empty()); });
}

TEST_F(Kx1BootMode, MismatchAtTheEndAddressIsFoundAndHoldsTheRun)
{
    with_sim([&] { sim.boot.mismatch_at = img.end; });
    start(true);
    ASSERT_TRUE(wait_for([&] { return run.errors.load() & KX1ERR_VERIFY; }));
    const std::size_t reads = frames_of(0x52).size();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(frames_of(0x52).size(), reads);  // nothing more is sent while it waits
    EXPECT_EQ(run.phase.load(), 3);
    EXPECT_EQ(L().link_mode.load(), 0);
    EXPECT_FALSE(run.verify_result.load() & 1);
    EXPECT_FALSE(run.result.load() & KX1RUN_WRITTEN);  // not reported as written
}

TEST_F(Kx1BootMode, RestartsWithoutProgressEndTheRunFailed)
{
    // The kernel never answers its unit inquiry.
    with_sim([&] {
        sim.boot.fault_cmd = 0x27;
        sim.boot.silent = 1000;
    });
    start(false);
    ASSERT_TRUE(wait_for([&] { return run.result.load() & KX1RUN_FAILED; }, 60000));
    EXPECT_FALSE(run.result.load() & KX1RUN_WRITTEN);
    // The first try got furthest; three more without progress end the run. Each try that
    // reaches the kernel asks three times; on a busy machine a try may miss the boot
    // program's 20 ms alignment answer and restart before it gets there.
    const std::size_t inquiries = frames_of(0x27).size();
    EXPECT_EQ(inquiries % 3, 0u);
    EXPECT_LE(inquiries, 4u * 3);
    ASSERT_TRUE(wait_for([&] { return back_in_link(); }));
    with_sim([&] { EXPECT_EQ(sim.boot.state, Kx1Sim::Boot::firmware); });
}

}  // namespace
