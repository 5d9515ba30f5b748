// The KX1 link against the simulated drive on a real pty: identification, the image
// read, writes, lost and corrupt replies and the framing of the byte stream.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <thread>

#include "core/Globvar.h"
#include "link/Sercom.h"
#include "model/Kx1init.h"
#include "platform/Devenum_serial.h"
#include "sim/Kx1sim.h"
#include "testutil.h"
#include <algorithm>
#include <sched.h>
#include <unistd.h>

namespace {
bool wait_for(const std::function<bool()>& cond, int ms = 10000)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
        if (cond())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return cond();
}

// Serves `sim` on a pty, makes it the port of the settings and starts the link threads
// (parked); returns the port, "" when no pty could be had.
std::string serve_and_start(Kx1Sim& sim)
{
    globvar_reset(Qx.kx1);
    const std::string port = kx1sim_serve_pty(sim);
    if (port.empty() || port.size() >= sizeof SetDat.com_port)
        return {};
    std::memset(SetDat.com_port, 0, sizeof SetDat.com_port);
    std::memcpy(SetDat.com_port, port.c_str(), port.size());
    KX1ser_init_globals();
    KX1ser_start_threads();
    return port;
}

class Kx1OverPty : public ::testing::Test {
protected:
    Kx1Sim sim;
    std::string port;

    void SetUp() override
    {
        port = serve_and_start(sim);
        ASSERT_FALSE(port.empty());
    }
    void TearDown() override
    {
        KX1ser_stop();
        kx1sim_stop_pty(port);
    }
    // Tests that count requests around a time-out open the port at 19200 baud: the longer
    // reply time-out (700 ms) keeps a slow machine from adding time-outs of its own.
    void connect(std::uint32_t baud = 57600)
    {
        ASSERT_EQ(KX1ser_open_port(baud), 1);
        ASSERT_TRUE(wait_for([] { return (Qx.kx1.link.image_flags & KX1_IMG_COMPLETE) != 0; }));
    }
    static bool connected() { return (Qx.kx1.link.flags & KX1_LINK_CONNECTED) != 0; }
};
}  // namespace

TEST_F(Kx1OverPty, IdentifiesAndReadsWholeImageSwapped)
{
    sim.clock.hold();  // the drive's coasting motor keeps the speed it starts with
    {
        std::lock_guard<std::mutex> g(sim.m);
        sim.set_emcy({0x00002310, 0x00002340});  // a code no alarm has, then an overcurrent
    }
    connect();
    EXPECT_TRUE(Qx.kx1.link.flags & KX1_LINK_IDENTIFIED);
    EXPECT_TRUE(Qx.kx1.link.flags & KX1_LINK_COMPATIBLE);
    EXPECT_EQ(KX1ser_drv_data().product, 787544u);
    EXPECT_EQ(Qx.kx1.link.drive_version, 3 * 256 + 22);
    EXPECT_EQ(sim.seen[3].load(), 10);
    {
        std::lock_guard<std::mutex> g(sim.m);
        EXPECT_EQ(sim.last_cmd_val, (std::vector<std::uint8_t>{4, 0}));
    }
    _Kx1_Par want;
    {
        std::lock_guard<std::mutex> g(sim.m);
        std::memcpy(&want, sim.image, sizeof want);
    }
    KX1swap_drive_data(want);
    EXPECT_EQ(std::memcmp(&Qx.kx1.par[0], &want, sizeof want), 0);
    EXPECT_EQ(Qx.kx1.par[0].high_current, 1000);
    EXPECT_EQ(Qx.kx1.par[0].marker_a5a5, 0xA5A5);
    // The drive's image passes its own check byte, and its error history (32-bit entries,
    // high byte first in the drive) reads in the PC's order like every other field.
    EXPECT_EQ(Qx.kx1.par[0].check, kx1par_check(Qx.kx1.par[0]));
    const auto u32_at = [](std::size_t off) {
        std::uint32_t v;
        std::memcpy(&v, kx1par_bytes(Qx.kx1.par[0]) + off, 4);
        return v;
    };
    EXPECT_EQ(u32_at(1540), 0x00002310u);
    EXPECT_EQ(u32_at(1544), 0x00002340u);
    EXPECT_EQ(u32_at(1548), 0u);
    EXPECT_EQ(kx1par_bytes(Qx.kx1.par[0])[1572], 2);
    // Idle link: polls bring the status.
    EXPECT_TRUE(wait_for([] { return KX1ser_stat().word8 == 0x1234; }));
    EXPECT_EQ(KX1ser_stat().speed, -1000);
}

// A drive paced like a serial line: the whole image cannot come in faster than its bytes
// take on the wire at the rate the link set on the port (10 bits a byte).
TEST_F(Kx1OverPty, LinePacedDriveTakesTheWireTimeOfTheImage)
{
    sim.line_paced = true;
    const auto start = std::chrono::steady_clock::now();
    connect(57600);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_GE(seconds, double(sizeof(_Kx1_Par)) * 10 / 57600);
}

// A cogging acquisition of the simulated drive read through the link: the table starts
// near its end and wraps, one reply declares far more bytes than its frame carries,
// and at the end image 0 holds the drive's table.
TEST_F(Kx1OverPty, CoggingRunLeavesTheDrivesTableInImageZero)
{
    connect();
    {
        std::lock_guard<std::mutex> g(sim.m);
        sim.cog_start = 250;
        sim.cog_chunk = 9;
    }
    sim.cog_malformed = 1;
    KX1ser_send_cmd_val(8, 1);
    ASSERT_TRUE(wait_for([&] {
        std::lock_guard<std::mutex> g(sim.m);
        return sim.proc == 8;
    }));
    bool done = false;
    for (int i = 0; i < 200 && !done; ++i) {
        KX1ser_send_cmd(9);
        ASSERT_TRUE(wait_for([] { return KX1ser_queue_count() == 0; }));
        done = KX1ser_drv_data().cog_phase == 4;
    }
    ASSERT_TRUE(done);
    EXPECT_EQ(sim.cog_malformed.load(), 0);
    const std::uint8_t* tab = kx1par_bytes(Qx.kx1.par[0]) + 876;
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(std::int8_t(tab[i]), sim.cog_source[i]) << i;
}

TEST_F(Kx1OverPty, ParameterWriteChangesDriveImageDespiteBadCrc)
{
    connect(19200);
    const int before = sim.seen[4];
    sim.fault_cmd = 4;
    sim.bad_crc = 1;  // the first reply is corrupt: dropped, the write goes again
    Qx.kx1.par[0].can_node_id = 0x1234;
    KX1ser_write_par_cfg(&Qx.kx1.par[0].can_node_id);
    ASSERT_TRUE(wait_for([&] {
        std::lock_guard<std::mutex> g(sim.m);
        return sim.image[102] == 0x12 && sim.image[103] == 0x34;
    }));
    EXPECT_TRUE(wait_for([&] { return sim.seen[4] == before + 2; })) << "requests: " << sim.seen[4] - before;
    EXPECT_TRUE(wait_for([] { return KX1ser_queue_count() == 0; }));
    EXPECT_EQ(Qx.kx1.link.lost_count, 0u);
    EXPECT_TRUE(connected());
}

TEST_F(Kx1OverPty, TwoTimeoutsLoseTheLinkThenItIdentifiesAgain)
{
    connect(19200);
    const int idents = sim.seen[10];
    sim.silent = 2;
    ASSERT_TRUE(wait_for([] { return Qx.kx1.link.lost_count == 1u; }));
    EXPECT_TRUE(wait_for([&] { return sim.seen[10] > idents && connected(); }));
    EXPECT_TRUE(wait_for([] { return (Qx.kx1.link.image_flags & KX1_IMG_COMPLETE) != 0; }));
    EXPECT_EQ(Qx.kx1.link.lost_count, 1u);
}

TEST_F(Kx1OverPty, OneTimeoutIsRetriedWithoutLoss)
{
    connect(19200);
    const int before = sim.seen[7];
    sim.fault_cmd = 7;
    sim.silent = 1;
    KX1ser_send_cmd(3);
    ASSERT_TRUE(wait_for([&] { return sim.seen[7] == before + 2; }));
    EXPECT_TRUE(wait_for([] { return !KX1ser_queue_has_cmd(7); }));
    EXPECT_EQ(Qx.kx1.link.lost_count, 0u);
    EXPECT_EQ(KX1ser_drv_data().temp[1], 0x9F);
}

TEST_F(Kx1OverPty, EchoedIdentifyFrameIsNotTakenForTheReply)
{
    sim.echo_ident = 1;
    connect();
    EXPECT_TRUE(Qx.kx1.link.flags & KX1_LINK_COMPATIBLE);
    EXPECT_EQ(KX1ser_drv_data().product, 787544u);
}

TEST_F(Kx1OverPty, ShortBlockReplyIsAskedForAgain)
{
    sim.short_block = 1;
    connect();
    EXPECT_EQ(sim.seen[3].load(), 11);
    _Kx1_Par want;
    {
        std::lock_guard<std::mutex> g(sim.m);
        std::memcpy(&want, sim.image, sizeof want);
    }
    KX1swap_drive_data(want);
    EXPECT_EQ(std::memcmp(&Qx.kx1.par[0], &want, sizeof want), 0);
}

TEST_F(Kx1OverPty, PauseOver80msStartsNewFrameShorterPauseDoesNot)
{
    connect(19200);
    int before = sim.seen[7];
    sim.junk_gap_ms = 100;  // stray bytes, then the reply after a long pause
    KX1ser_send_cmd(3);
    ASSERT_TRUE(wait_for([] { return !KX1ser_queue_has_cmd(7); }));
    EXPECT_EQ(sim.seen[7], before + 1);
    EXPECT_EQ(Qx.kx1.link.lost_count, 0u);

    // One reply in two parts, after a short pause and after one as long as a busy
    // machine may keep the receive thread from the second part: the parts that make a
    // valid frame together are one reply, taken at the first try.
    sim.fault_cmd = 7;
    for (int gap : {30, 150}) {
        before = sim.seen[7];
        sim.split_gap_ms = gap;
        KX1ser_send_cmd(3);
        ASSERT_TRUE(wait_for([] { return !KX1ser_queue_has_cmd(7); })) << gap;
        EXPECT_EQ(sim.seen[7], before + 1) << gap;
        EXPECT_EQ(Qx.kx1.link.lost_count, 0u) << gap;
    }
    sim.fault_cmd = -1;
}

TEST_F(Kx1OverPty, BootLoaderIsWaitedOut)
{
    {
        std::lock_guard<std::mutex> g(sim.m);
        sim.ident_flags = 1;
        sim.stat_flags = 5;
        sim.boot_polls = 3;
    }
    connect();
    EXPECT_GE(sim.seen[0].load(), 3);
    EXPECT_TRUE(Qx.kx1.link.flags & KX1_LINK_COMPATIBLE);
    EXPECT_EQ(Qx.kx1.link.stat_flags & 1, 0);
}

TEST_F(Kx1OverPty, DriveTextReachesTerminal)
{
    connect();
    std::vector<std::uint8_t> m;
    Kx1Sim::msg_str(m, "I=%d U=%.1f");
    Kx1Sim::msg_int(m, 256);
    Kx1Sim::msg_double(m, 2.5);
    {
        std::lock_guard<std::mutex> g(sim.m);
        sim.texts.push_back(m);
    }
    ASSERT_TRUE(wait_for([] { return Qx.kx1.link.term_wr == 11; }));
    EXPECT_EQ(std::string(Qx.kx1.link.term, 11), "I=256 U=2.5");
}

TEST(Kx1Port, MissingPortFailsAndThreadsStayParked)
{
    globvar_reset(Qx.kx1);
    std::strcpy(SetDat.com_port, "ttyNONE9");
    KX1ser_init_globals();
    KX1ser_start_threads();
    EXPECT_EQ(KX1ser_open_port(57600), 0);
    EXPECT_EQ(Qx.kx1.link.tx_state, 1);
    EXPECT_FALSE(KX1ser_port_open());
    KX1ser_stop();
}

TEST(Kx1Port, DisconnectClosesPortAndReconnects)
{
    Kx1Sim sim;
    const std::string port = serve_and_start(sim);
    ASSERT_FALSE(port.empty());
    ASSERT_EQ(KX1ser_open_port(57600), 1);
    ASSERT_TRUE(wait_for([] { return (Qx.kx1.link.flags & KX1_LINK_CONNECTED) != 0; }));
    KX1ser_disconnect();
    ASSERT_TRUE(wait_for([] { return !KX1ser_port_open(); }));
    EXPECT_FALSE(Qx.kx1.link.flags & KX1_LINK_CONNECTED);
    ASSERT_EQ(KX1ser_open_port(57600), 1);
    EXPECT_TRUE(wait_for([] { return (Qx.kx1.link.flags & KX1_LINK_CONNECTED) != 0; }));
    KX1ser_stop();
    kx1sim_stop_pty(port);
}

// A disconnect while the link waits for a reply ends the wait: the connect right after
// it finds the threads parked (it waits for them a second at most), however long the
// reply time-out.
TEST(Kx1Port, DisconnectEndsTheWaitForAReply)
{
    Kx1Sim sim;
    const std::string port = serve_and_start(sim);
    ASSERT_FALSE(port.empty());
    ASSERT_EQ(KX1ser_open_port(57600), 1);
    ASSERT_TRUE(wait_for([] { return (Qx.kx1.link.flags & KX1_LINK_CONNECTED) != 0; }));
    const auto requests = [&sim] {
        int n = 0;
        for (const auto& c : sim.seen)
            n += c.load();
        return n;
    };
    Qx.kx1.link.reply_timeout = 60000;
    sim.silent = 1000000;
    const int before = requests();
    ASSERT_TRUE(wait_for([&] { return requests() > before; }));  // a request is out, its reply awaited
    KX1ser_disconnect();
    EXPECT_EQ(KX1ser_open_port(57600), 1);
    sim.silent = 0;
    EXPECT_TRUE(wait_for([] { return (Qx.kx1.link.flags & KX1_LINK_CONNECTED) != 0; }));
    KX1ser_stop();
    kx1sim_stop_pty(port);
}

// The link threads ask for real-time priority. With both on one core, the receive
// thread must not spin while the stop event waits for the send thread to park it: the
// send thread, at the same priority, would never run, and the next connect would find
// the threads still busy. (Where the system refuses the priority this passes anyway.)
TEST(Kx1Port, DisconnectAndConnectAgainOnOneCore)
{
    // This thread runs on one core meanwhile; the threads started below inherit that.
    struct OneCore {
        cpu_set_t before;
        bool set = false;
        OneCore()
        {
            if (sched_getaffinity(0, sizeof before, &before) != 0)
                return;
            cpu_set_t one;
            CPU_ZERO(&one);
            for (int c = 0; c < CPU_SETSIZE; ++c)
                if (CPU_ISSET(c, &before)) {
                    CPU_SET(c, &one);
                    break;
                }
            set = sched_setaffinity(0, sizeof one, &one) == 0;
        }
        ~OneCore()
        {
            if (set)
                sched_setaffinity(0, sizeof before, &before);
        }
    } one_core;
    ASSERT_TRUE(one_core.set);
    Kx1Sim sim;
    const std::string port = serve_and_start(sim);
    ASSERT_FALSE(port.empty());
    for (int round = 0; round < 3; ++round) {
        ASSERT_EQ(KX1ser_open_port(57600), 1) << "round " << round;
        ASSERT_TRUE(wait_for([] { return (Qx.kx1.link.flags & KX1_LINK_CONNECTED) != 0; })) << "round " << round;
        KX1ser_disconnect();
    }
    ASSERT_EQ(KX1ser_open_port(57600), 1);
    EXPECT_TRUE(wait_for([] { return (Qx.kx1.link.flags & KX1_LINK_CONNECTED) != 0; }));
    KX1ser_stop();
    kx1sim_stop_pty(port);
}

TEST(Kx1Port, SimulatorPortIsAnnouncedToOtherProcesses)
{
    ScratchDir dir;
    setenv("VANTREL_DRIVESIM_DIR", dir.path().c_str(), 1);
    Kx1Sim sim;
    const std::string port = kx1sim_serve_pty(sim, "kx1-1");
    ASSERT_FALSE(port.empty());
    devenum_serial_remove_sim(port);  // as seen from another process
    std::vector<std::string> ports;
    devenum_serial_ports(ports);
    EXPECT_NE(std::find(ports.begin(), ports.end(), port), ports.end());
    kx1sim_stop_pty(port);
    EXPECT_NE(::access(dir.file("kx1-1.kx1").c_str(), F_OK), 0);
    devenum_serial_ports(ports);
    EXPECT_EQ(std::find(ports.begin(), ports.end(), port), ports.end());
    unsetenv("VANTREL_DRIVESIM_DIR");
}

TEST_F(Kx1OverPty, QueryRepliesReachDriveRecords)
{
    connect();
    {
        std::lock_guard<std::mutex> g(sim.m);
        sim.proc = 8;  // a cogging run in its acquisition: the first chunk of the table
        sim.proc_polls = sim.cog_search_polls;
    }
    for (std::uint8_t sub : {2, 6, 7, 8, 9})
        KX1ser_send_cmd(sub);
    ASSERT_TRUE(wait_for([] { return !KX1ser_queue_has_cmd(7); }));
    const _Kx1_Drv_Data d = KX1ser_drv_data();
    EXPECT_EQ(d.psc_value, 100000);
    EXPECT_EQ(d.can_tab[2].v32, 1u);  // stores on command
    EXPECT_EQ(d.q7_byte, 0x5A);
    EXPECT_EQ(d.enc_mon[1], 0xFFFE);
    EXPECT_EQ(d.cog_zero_count, std::uint32_t(sim.cog_search_polls * sim.cog_search_step));
    EXPECT_EQ(d.proc_code, 6);
    const std::uint8_t* tab = kx1par_bytes(Qx.kx1.par[0]) + 876;
    for (int i : {0, 3, 63})
        EXPECT_EQ(std::int8_t(tab[i]), sim.cog_source[i]) << i;
    EXPECT_TRUE(Qx.kx1.link.image_flags & KX1_IMG_PROC_DATA);

    // The drive ends the acquisition (step 4) and answers the next query idle (step 0):
    // the end stays seen.
    {
        std::lock_guard<std::mutex> g(sim.m);
        sim.proc_polls = sim.cog_search_polls + 1000;
    }
    KX1ser_send_cmd(9);
    KX1ser_send_cmd(9);
    ASSERT_TRUE(wait_for([] { return !KX1ser_queue_has_cmd(9) && KX1ser_drv_data().proc_code == 0; }));
    EXPECT_EQ(KX1ser_drv_data().cog_phase, 4);
}

// A KX1 drive of the demo, as the run command serves it: powered and operational on its
// own inputs (I.0, I.1), its speed following the reference as it steps between 1500 and
// 500 rpm, its position turning. Without the demo the same drive stands still.
TEST(Kx1SimDemo, RunsOnItsOwnInputsWithTheReferenceStepping)
{
    for (bool demo : {true, false}) {
        SCOPED_TRACE(demo ? "demo" : "no demo");
        Kx1Sim s;
        s.clock.hold();
        if (demo)
            s.start_demo(4);
        const std::vector<std::uint8_t> status = kx1sim_frame(0, {});
        auto at = [&](double t) {
            s.clock.advance(t - s.clock.now());
            EXPECT_FALSE(s.handle(status.data(), status.size()).empty());
        };
        at(0.5);
        EXPECT_EQ((s.stat_flags & 0x60) == 0x60, demo);
        EXPECT_EQ(s.io[0] & 0x03, demo ? 0x03 : s.io[0] & 0x03);
        at(1.5);
        const std::int64_t position = s.position();
        EXPECT_NEAR(s.speed, demo ? 1500 : 0, 30);
        at(3.5);
        EXPECT_NEAR(s.speed, demo ? 500 : 0, 30);
        EXPECT_EQ(s.position() != position, demo);
        at(5.5);
        EXPECT_NEAR(s.speed, demo ? 1500 : 0, 30);
    }
}
