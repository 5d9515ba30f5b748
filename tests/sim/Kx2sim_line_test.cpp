// Simulated KX2 drives of the three product lines: in-process, and served by the
// vantrel-drivesim program.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <vector>

#include "core/Bytes.h"
#include "core/Globvar.h"
#include "core/Setdat.h"
#include "link/Usbtx.h"
#include "model/Kx2init.h"
#include "model/Kx2rt.h"
#include "model/Kx2size.h"
#include "platform/Devenum_usb.h"
#include "sim/Kx2sim.h"
#include "testutil.h"

extern char** environ;

namespace {
constexpr std::uint32_t kCode[3] = {787556, 787587, 787600};
constexpr const char* kTag[3] = {"[KST]", "[BRN]", "[QEM]"};

// The bytes of the defaults that depend on the line: bus-voltage limits, the
// over-temperature threshold and the station name.
struct Span {
    unsigned off, len;
};
constexpr Span kLineBytes[] = {{38, 8}, {48, 2}, {7740, 32}};

void expect_line_bytes(const std::uint8_t* image, unsigned line)
{
    _Kx2_Par want;
    KX2init_axis_blocks_line(&want, 0, 0, line);
    for (const Span& s : kLineBytes)
        EXPECT_EQ(std::memcmp(image + s.off, want.raw + s.off, s.len), 0) << "line " << line << " offset " << s.off;
}
}  // namespace

TEST(Kx2SimLine, ImageAndIdentificationAreThoseOfTheLineAndNoProgramStateIsTouched)
{
    const _Set_Dat saved = SetDat;
    for (unsigned line = 0; line < 3; ++line) {
        // the program is set to another line: the simulator must not follow it nor change it
        const unsigned other = (line + 1) % 3;
        SetDat.kx2_flags = std::uint8_t((SetDat.kx2_flags & ~0x18u) | (other << 3));
        KX2size_active = KX2size_list_of_line(other);
        KX2rt.can_store[0] = 0x5A;
        const std::uint8_t flags = SetDat.kx2_flags;

        Kx2Sim sim{int(line)};
        expect_line_bytes(sim.image, line);
        EXPECT_EQ(rd_le32(sim.ident + 8), kCode[line]);
        EXPECT_EQ(rd_le32(sim.vendor + 4 + 8), kCode[line]);  // the probe's copy
        EXPECT_EQ(SetDat.kx2_flags, flags);
        EXPECT_EQ(KX2size_active.table, KX2size_list_of_line(other).table);
        EXPECT_EQ(KX2rt.can_store[0], 0x5A);
        // the station name differs between the lines, so the comparison has teeth
        _Kx2_Par of_other;
        KX2init_axis_blocks_line(&of_other, 0, 0, other);
        EXPECT_STRNE(reinterpret_cast<const char*>(sim.image + 7740),
                     reinterpret_cast<const char*>(of_other.raw + 7740));

        sim.set_name("KEEP");
        sim.set_line(int(other));  // becomes a drive of the other line, name kept
        expect_line_bytes(sim.image, other);
        EXPECT_EQ(rd_le32(sim.ident + 8), kCode[other]);
        EXPECT_EQ(std::memcmp(sim.image + 923, "KEEP", 5), 0);
    }
    SetDat = saved;
    KX2size_active = KX2size_list_of_line(0);
    KX2rt.can_store[0] = 0;
}

#ifdef VANTREL_HAS_DRIVESIM
extern const char* const drivesim_exe;

namespace {
// vantrel-drivesim in a scratch folder; the device list of the link sees its sockets.
struct DriveSimProcess : ::testing::Test {
    ScratchDir dir;
    pid_t pid = -1;
    std::int64_t now = 100000;
    std::string last_err;  // why the last image read gave nothing

    void SetUp() override
    {
        setenv("VANTREL_DRIVESIM_DIR", dir.path().c_str(), 1);
        globvar_reset(Qx.kx2);
        SetDat = _Set_Dat{};
        KX2usb_devlist_init();
        Qx.kx2.link.list.combo.exists = true;
        KX2usb_poll_devices_at(now);
    }
    void TearDown() override
    {
        stop();
        KX2usb_devlist_free();
    }
    // Starts the program; returns its exit status when it ended by itself within
    // the wait (a usage error), or -1 when it is serving.
    int start(const std::vector<std::string>& args, std::size_t sockets)
    {
        std::string exe = drivesim_exe, kx1 = "--kx1", zero = "0", reply = "--reply-us", dflag = "--dir";
        std::string folder = dir.path();
        std::vector<std::string> own = args;
        std::vector<char*> argv = {exe.data()};
        for (auto& a : own)
            argv.push_back(a.data());
        for (std::string* a : {&kx1, &zero, &reply, &zero, &dflag, &folder})
            argv.push_back(a->data());
        argv.push_back(nullptr);
        if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) {
            pid = -1;
            return -2;
        }
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < end) {
            int status = 0;
            if (waitpid(pid, &status, WNOHANG) == pid) {
                pid = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -3;
            }
            std::size_t n = 0;
            for (auto& e : std::filesystem::directory_iterator(dir.path()))
                n += e.path().extension() == ".sock";
            if (sockets && n == sockets)
                return -1;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return -4;
    }
    void stop()
    {
        if (pid > 0) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
            pid = -1;
        }
    }
    std::vector<std::string> items()
    {
        KX2usb_poll_devices_at(now += 401);
        return Qx.kx2.link.list.combo.items;
    }
    // The list once every device answered its probe (a socket may be listed a
    // moment before the simulator accepts on it; a failed probe is repeated).
    std::vector<std::string> probed_items(std::size_t count)
    {
        std::vector<std::string> got;
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        do {
            got = items();
            bool all = got.size() == count;
            for (const std::string& i : got)
                all = all && i.find("]SIM-") != std::string::npos;  // listed and probed
            if (all)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        } while (std::chrono::steady_clock::now() < end);
        return got;
    }
    // Reads n image bytes at off from the device at list position pos.
    std::vector<std::uint8_t> read_image(int pos, std::uint16_t off, std::uint16_t n)
    {
        _Usb_Dev dev;
        last_err = "no device";
        if (!KX2usb_get_device(dev, pos))
            return {};
        KX2usb_set_selected(dev);
        KX2usb_open_device();
        last_err = KX2usb_device_open() ? "no reply" : "not opened";
        std::uint8_t req[6] = {
            6, 3 << 2, std::uint8_t(off), std::uint8_t(off >> 8), std::uint8_t(n), std::uint8_t(n >> 8)};
        int err = 0;
        std::uint32_t len = 0;
        std::vector<std::uint8_t> out;
        // generous time-out: the simulator is another process on a possibly loaded machine
        if (KX2usb_write_pipe(req, 6, &err, &len, 1000) == 1 && KX2usb_read_pipe(&len, &err, 5000) == 1 &&
            len == 6u + n)
            out.assign(Qx.kx2.link.usb.reply + 6, Qx.kx2.link.usb.reply + 6 + n);
        KX2usb_close_device();
        return out;
    }
};
}  // namespace

TEST_F(DriveSimProcess, ServesDrivesOfTheRequestedLines)
{
    struct Case {
        std::vector<std::string> args;
        std::vector<unsigned> lines;
    };
    const Case cases[] = {
        {{}, {0}},
        {{"--line", "1"}, {1}},
        {{"--kx2", "2", "--line", "2"}, {2, 2}},
        {{"--lines", "0,1,2"}, {0, 1, 2}},
        {{"--lines", "2,0"}, {2, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        ASSERT_EQ(start(c.args, c.lines.size()), -1);
        // drive SIM-n (kx2-n) of the line asked for in place n; the list is in the
        // order the folder gives
        std::vector<std::string> want, got = probed_items(c.lines.size());
        for (std::size_t i = 0; i < c.lines.size(); ++i)
            want.push_back(std::string(kTag[c.lines[i]]) + "SIM-" + std::to_string(i + 1));
        ASSERT_EQ(got.size(), want.size());
        for (std::size_t pos = 0; pos < got.size(); ++pos) {
            const std::string item = got[pos].substr(3);  // without "NN-"
            const auto at = std::find(want.begin(), want.end(), item);
            ASSERT_NE(at, want.end()) << item;
            const unsigned line = c.lines[std::size_t(at - want.begin())];
            std::vector<std::uint8_t> image(8184, 0);
            for (const Span& s : kLineBytes) {
                auto bytes = read_image(int(pos), std::uint16_t(s.off), std::uint16_t(s.len));
                ASSERT_EQ(bytes.size(), s.len) << item << " err " << last_err;
                std::memcpy(image.data() + s.off, bytes.data(), s.len);
            }
            expect_line_bytes(image.data(), line);
        }
        stop();
        items();  // the sockets are gone
    }
}

TEST_F(DriveSimProcess, RefusesBadLineLists)
{
    for (auto args : std::vector<std::vector<std::string>>{{"--lines", "0,3"},
                                                           {"--lines", ""},
                                                           {"--lines", "0,,1"},
                                                           {"--lines", "0,1", "--kx2", "2"},
                                                           {"--lines", "1", "--line", "1"},
                                                           {"--line", "3"},
                                                           // only line 2 has Profibus
                                                           {"--bus", "5", "--line", "0"},
                                                           {"--bus", "5", "--lines", "2,1"}})
        EXPECT_EQ(start(args, 0), 2) << testing::PrintToString(args);
    EXPECT_EQ(start({"--help"}, 0), 0);
}

// --bus 5 alone serves a Profibus drive: one of line 2, the line that has Profibus,
// with its fieldbus flags and type set.
TEST_F(DriveSimProcess, ProfibusAloneServesTheLineThatHasIt)
{
    ASSERT_EQ(start({"--bus", "5"}, 1), -1);
    const std::vector<std::string> got = probed_items(1);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].substr(3), std::string(kTag[2]) + "SIM-1");
    const std::vector<std::uint8_t> bus = read_image(0, 88, 4);
    ASSERT_EQ(bus.size(), 4u) << last_err;
    EXPECT_TRUE(bus[0] & 0x08) << "fieldbus present";
    EXPECT_EQ(bus[2] | bus[3] << 8, 5);
}
#endif
