// Scope samples from the simulated drives over the real transports: the KX2 stream over
// the simulated USB device, the KX1 bit-packed stream over a pty, into the sample ring
// and through the software trigger.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "core/Fz_cmp.h"
#include "core/Globvar.h"
#include "link/Comx.h"
#include "link/Sercom.h"
#include "link/Usbtx.h"
#include "platform/Devenum_usb.h"
#include "oscx/Oscxtrig.h"
#include "sim/Kx1sim.h"
#include "sim/Kx2sim.h"
#include "sim/Simscope.h"
#include "testutil.h"

namespace {
// Guards against a hang only: every wait ends on the condition.
bool wait_for(const std::function<bool()>& cond, int ms = 20000)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!cond()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

std::uint32_t pending() { return fz_cmp_ring_pending(Qx.osc.ring, Qx.osc.reader); }

// Four plain variables (scale 1) selected on the four channels.
struct Vars {
    _Smp_Var v[4] = {};
    Vars()
    {
        for (int c = 0; c < 4; ++c) {
            v[c].code = std::uint16_t(c + 1);
            v[c].num = v[c].den = 1;
            Qx.osc.cfg.chn[c].var_index = std::uint16_t(c);
            Qx.osc.cfg.chn[c].var_code = v[c].code;
        }
        Qx.osc.var_list = v;
        Qx.osc.var_count = 4;
    }
};

// The record the trigger shows.
struct Record {
    std::vector<double> wave;
    _Osc_Plot_Sink sink()
    {
        _Osc_Plot_Sink s;
        s.ctx = this;
        s.clear = [](void* p) { static_cast<Record*>(p)->wave.clear(); };
        s.append = [](void* p, const double v[4]) { static_cast<Record*>(p)->wave.push_back(v[0]); };
        return s;
    }
};

struct Kx2Scope : ::testing::Test {
    ScratchDir dir;
    Kx2Sim sim;
    std::unique_ptr<Kx2SimServer> server;
    Vars vars;

    void SetUp() override
    {
        setenv("VANTREL_DRIVESIM_DIR", dir.path().c_str(), 1);
        KX2com_open();
        server = std::make_unique<Kx2SimServer>(sim, "scopetest");
        server->attach(USB_VID_KX2, USB_PID_KX2);
        KX2usb_scan_devices(KX2usb_drive_pattern());
        _Usb_Dev dev;
        ASSERT_TRUE(KX2usb_test_device(dev, 0));
        KX2usb_set_selected(dev);
        KX2link_connect(1);
        ASSERT_TRUE(wait_for([] { return (Qx.kx2.link.image_flags.load() & IMG_READ_DONE) != 0; }));
        Qx.kx2.link.image_flags |= IMG_READY;
    }
    void TearDown() override
    {
        KX2com_close();
        server.reset();
    }
    void start(std::uint16_t period_index)
    {
        Qx.osc.cfg.period_index = period_index;
        KX2com_scope_setup();
        ASSERT_TRUE(wait_for([] { return Qx.osc.stream.capturing.load() != 0; }));
        Qx.osc.stream.start_requested = 1;
    }
};

struct Kx1Scope : ::testing::Test {
    Kx1Sim sim;
    std::string port;
    Vars vars;

    void SetUp() override
    {
        port = kx1sim_serve_pty(sim);
        ASSERT_FALSE(port.empty());
        std::memset(SetDat.com_port, 0, sizeof SetDat.com_port);
        std::memcpy(SetDat.com_port, port.c_str(), port.size());
        KX1ser_init_globals();
        KX1ser_start_threads();
        ASSERT_EQ(KX1ser_open_port(57600), 1);
        ASSERT_TRUE(wait_for([] { return (Qx.kx1.link.image_flags & KX1_IMG_COMPLETE) != 0; }));
    }
    void TearDown() override
    {
        KX1ser_stop();
        kx1sim_stop_pty(port);
    }
};
}  // namespace

// The KX1 drive's packing, read back with the program's decoder and prediction, gives
// every value back, for residuals of every width.
TEST(SimScope, Kx1PackingRoundTripsThroughTheDecoder)
{
    SimScope s;
    s.wave[0] = {SimWave::Sine, 20000, 0, 0.05};
    s.wave[1] = {SimWave::Ramp, 300, 10, 0.013};
    s.wave[2] = {SimWave::Square, 2000000000, 0, 0.01};
    s.wave[3] = {SimWave::Step, -5, 3, 0, 0.1};
    s.start(0.001);
    std::vector<SimScope::Sample> sent;
    for (std::uint64_t k = 0; k < 400; ++k) {
        SimScope::Sample v;
        for (int c = 0; c < 4; ++c)
            v[c] = s.value(c, k);
        sent.push_back(v);
        s.kx1_encode(v);
    }
    std::vector<std::uint8_t> bytes = s.kx1_take_bytes(100000);
    bytes.push_back(0);  // the byte after the last sample
    _Bit_Cursor cur;
    std::int32_t hist[4][3] = {}, raw[4];
    std::size_t got = 0;
    while (fz_cmp_unpack_sample(bytes.data(), cur, raw, bytes.size())) {
        ASSERT_LT(got, sent.size());
        for (int c = 0; c < 4; ++c) {
            std::int32_t* h = hist[c];
            const auto v =
                std::int32_t(std::uint32_t(std::int64_t(raw[c]) + h[0] + ((std::int64_t(h[0]) - h[2]) >> 1)));
            ASSERT_EQ(v, sent[got][c]) << got << " " << c;
            h[2] = h[1];
            h[1] = h[0];
            h[0] = v;
        }
        ++got;
    }
    EXPECT_EQ(got, sent.size());
    EXPECT_EQ(s.value(3, 99), 3);  // the step comes at 0.1 s
    EXPECT_EQ(s.value(3, 100), -2);
}

TEST_F(Kx2Scope, SquareWaveArrivesInTheRingSampleBySample)
{
    {
        std::lock_guard<std::mutex> g(sim.m);  // the drive's thread serves polls meanwhile
        sim.scope.wave[0] = {SimWave::Square, 1000, 0, 0.02};
        sim.scope.wave[1] = {SimWave::Ramp, 500, 0, 0.05};
        sim.scope.wave[2] = {SimWave::Sine, 30000, 100, 0.1};
        sim.scope.wave[3] = {SimWave::Step, 77, 0, 0, 0.03};
    }
    start(9);  // code 10: 1 ms
    EXPECT_DOUBLE_EQ(sim.scope.period(), 0.001);
    ASSERT_TRUE(wait_for([] { return pending() >= 200; }));
    for (std::uint32_t k = 0; k < 200; ++k)
        for (int c = 0; c < 4; ++c)
            ASSERT_EQ(Qx.osc.ring.slot[k][c], sim.scope.value(c, k)) << k << " " << c;
    EXPECT_EQ(Qx.osc.ring.slot[9][0], 1000);
    EXPECT_EQ(Qx.osc.ring.slot[10][0], -1000);
    EXPECT_EQ(Qx.osc.ring.dropped.load(), 0u);
}

TEST_F(Kx2Scope, SquareWaveTriggersOnTheRisingEdgeAtThePreTriggerPosition)
{
    // Rising edges at whole periods of 20 ms (20 samples at 1 ms).
    {
        std::lock_guard<std::mutex> g(sim.m);
        sim.scope.wave[0] = {SimWave::Square, 1000, 0, 0.02};
    }
    _Osc_Cfg& cfg = Qx.osc.cfg;
    cfg.trig_type = 2;
    cfg.trig_channel = 0;
    cfg.flags = 0x04;  // rising
    cfg.trig_min = -2000;
    cfg.trig_max = 2000;
    cfg.trig_level = 0.5f;  // 0
    cfg.length = 40;
    cfg.trig_pos = 0.25f;  // P = 10
    oscx_arm_capture();
    start(9);
    Record rec;
    ASSERT_TRUE(wait_for([&] {
        oscx_diagram_tick(cfg, rec.sink());
        return Qx.osc.trig.trig_state == 2;
    }));
    ASSERT_EQ(rec.wave.size(), 41u);
    for (std::size_t i = 0; i < 10; ++i)
        EXPECT_EQ(rec.wave[i], -1000) << i;  // the low half before the edge
    for (std::size_t i = 10; i < 20; ++i)
        EXPECT_EQ(rec.wave[i], 1000) << i;  // the trigger sample is the first high one
    EXPECT_EQ(rec.wave[20], -1000);
}

TEST_F(Kx1Scope, PackedStreamArrivesDecodedInTheRing)
{
    {
        std::lock_guard<std::mutex> g(sim.m);  // the drive's thread serves polls meanwhile
        sim.scope.wave[0] = {SimWave::Sine, 5000, 0, 0.04};
        sim.scope.wave[1] = {SimWave::Square, 100000, 0, 0.02};
        sim.scope.wave[2] = {SimWave::Ramp, 40, -3, 0.01};
        sim.scope.wave[3] = {SimWave::Step, 1 << 30, 0, 0, 0.05};
    }
    Qx.osc.cfg.period_index = 1;  // 2 ms
    KX1ser_scope_setup();
    ASSERT_TRUE(wait_for([] { return Qx.osc.stream.capturing.load() != 0; }));
    EXPECT_DOUBLE_EQ(sim.scope.period(), 0.002);
    ASSERT_TRUE(wait_for([] { return pending() >= 100; }));
    for (std::uint32_t k = 0; k < 100; ++k)
        for (int c = 0; c < 4; ++c)
            ASSERT_EQ(Qx.osc.ring.slot[k][c], sim.scope.value(c, k)) << k << " " << c;

    // The drive's buffer overflows: the capture stops and the flag reaches the scope.
    {
        std::lock_guard<std::mutex> g(sim.m);
        sim.scope.kx1_force_overflow = true;
    }
    ASSERT_TRUE(wait_for([] { return Qx.osc.stream.capturing.load() == 0; }));
    EXPECT_TRUE(Qx.osc.stream.drv_buf_flags.load() & OSC_DRV_OVERFLOW);
    EXPECT_EQ(Qx.osc.stream.load_shown.load(), 0xFFFF);
}

// ---- the drive's own motor on the scope and in the status ----------------------------

namespace {
// Measured speed in rpm from its raw scope value, and half of one raw step.
double rpm(double raw) { return raw * 600000.0 / 65536.0; }
constexpr double half_step = 600000.0 / 65536.0 / 2;

// Moves the drive's held clock on, a step at a time (well inside what the drive's
// sample queue holds), until the ring holds n samples.
bool run_to(SimClock& clock, std::uint32_t n, double step = 0.001)
{
    return wait_for([&] {
        if (pending() >= n)
            return true;
        clock.advance(step);
        return false;
    });
}

// The first sample from `from` on whose channel c reads v.
std::uint32_t find_sample(std::uint32_t from, int c, double v)
{
    while (from < pending() && Qx.osc.ring.slot[from][c] != v)
        ++from;
    return from;
}
}  // namespace

// Codes 1 to 4 (speed reference, measured speed, current reference, measured current)
// at 1 ms stream the motor of an operational drive: the measured speed follows a step
// of the reference within the speed loop's response, the current rises with the
// acceleration and settles at the load with a little noise, and the status that the
// monitor shows reads what the scope reads. Disabled, the motor coasts to rest.
TEST_F(Kx2Scope, TheMotorOfTheDriveMovesTheScopeAndTheStatusAlike)
{
    {
        std::lock_guard lk(sim.m);
        sim.clock.hold();
        sim.status[0] = 0x60;  // powered and operational
        sim.motor.reference = 1500;
    }
    start(9);
    {
        std::lock_guard lk(Qx.osc.stream.var_lock);
        EXPECT_FLOAT_EQ(vars.v[2].factor, 0.01f) << "currents in hundredths of an ampere";
        EXPECT_FLOAT_EQ(vars.v[3].factor, 0.01f);
        EXPECT_EQ(vars.v[1].factor, 0.0f);
    }
    ASSERT_TRUE(run_to(sim.clock, 300));
    const auto& s = Qx.osc.ring.slot;
    EXPECT_EQ(s[0][0], 1500);
    EXPECT_LT(rpm(s[5][1]), 500) << "the speed needs its time";
    EXPECT_NEAR(rpm(s[100][1]), 1500, 10 + half_step) << "five time constants of 20 ms";
    EXPECT_NEAR(rpm(s[299][1]), 1500, half_step);
    for (std::uint32_t k = 1; k < 300; ++k)
        ASSERT_GE(s[k][1], s[k - 1][1]) << k;
    EXPECT_GT(s[1][2] * 0.01, 5.0) << "accelerating takes current";
    EXPECT_NEAR(s[299][2] * 0.01, 1.23, 0.01) << "at speed, the load's current";
    int changes = 0;
    for (std::uint32_t k = 200; k < 300; ++k) {
        EXPECT_NEAR(s[k][3], s[k][2], 2.0) << k;  // measured = reference +- 0.02 A
        changes += s[k][3] != s[k - 1][3];
    }
    EXPECT_GT(changes, 50) << "the measured current is noisy";

    // A step of the reference.
    {
        std::lock_guard lk(sim.m);
        sim.motor.reference = -500;
    }
    ASSERT_TRUE(run_to(sim.clock, 600));
    const std::uint32_t j = find_sample(300, 0, -500);
    ASSERT_LT(j + 200, pending());
    EXPECT_EQ(s[j - 1][0], 1500);
    EXPECT_GT(rpm(s[j + 1][1]), 1000);
    EXPECT_NEAR(rpm(s[j + 150][1]), -500, 2 + half_step);
    EXPECT_LT(s[j + 1][2] * 0.01, -5.0) << "braking takes current";

    // Time stands still: the status of the next polls reads the scope's last values.
    const auto last = [&] { return pending() - 1; };
    ASSERT_TRUE(wait_for([] { return KX2com_get_status().speed == -500; }));
    EXPECT_NEAR(KX2com_get_status().speed, rpm(s[last()][1]), half_step);
    // The status may come from the step before the last sample: two noisy readings of
    // the same current differ by up to twice the noise peak (0.02 A).
    EXPECT_NEAR(KX2com_get_status().current, s[last()][3], 4);
    EXPECT_EQ(KX2com_get_status().state & 0x60, 0x60);

    // Not operational: no torque, no current, the motor coasts to rest.
    {
        std::lock_guard lk(sim.m);
        sim.status[0] = 0x20;
    }
    // The samples the drive took before the change still carry the reference: the clock
    // runs ahead of the link while the test waits for samples, the more so on a busy
    // machine. From the first sample without it, none has it.
    const std::uint32_t from = pending();
    ASSERT_TRUE(run_to(sim.clock, from + 1, 0.01));
    std::uint32_t stop = from;
    ASSERT_TRUE(wait_for([&] {
        stop = find_sample(from, 0, 0);
        if (stop < pending())
            return true;
        sim.clock.advance(0.01);
        return false;
    }));
    ASSERT_LT(stop, from + 500);
    ASSERT_TRUE(run_to(sim.clock, stop + 2000, 0.01));
    for (std::uint32_t k = stop + 1; k < stop + 1998; ++k) {
        ASSERT_EQ(s[k][0], 0) << k;
        ASSERT_EQ(s[k][2], 0) << k;
        ASSERT_EQ(s[k][3], 0) << k;
        ASSERT_GE(s[k][1], s[k - 1][1]) << k;  // from -500 up to 0
    }
    EXPECT_GT(rpm(s[stop + 48][1]), -450);
    EXPECT_LT(rpm(s[stop + 48][1]), -200);
    EXPECT_EQ(s[stop + 1997][1], 0);
    ASSERT_TRUE(wait_for([] { return KX2com_get_status().speed == 0; }));
    EXPECT_EQ(KX2com_get_status().current, 0);
}

// The KX1 drive's packed stream carries its motor too, its currents in the steps that
// the start reply's scale gives; the remote control's state machine powers the motor.
TEST_F(Kx1Scope, TheMotorOfTheDriveMovesTheScopeAndTheStatusAlike)
{
    {
        std::lock_guard lk(sim.m);
        sim.clock.hold();
        sim.stat_flags = 0x60;
        sim.motor.reference = 1000;
        sim.motor.speed = 0;
    }
    Qx.osc.cfg.period_index = 0;  // 1 ms
    KX1ser_scope_setup();
    ASSERT_TRUE(wait_for([] { return Qx.osc.stream.capturing.load() != 0; }));
    ASSERT_TRUE(run_to(sim.clock, 300));
    const auto& s = Qx.osc.ring.slot;
    double amps;  // display value of one raw step of the current variables
    {
        std::lock_guard lk(Qx.osc.stream.var_lock);
        amps = double(vars.v[3].num) / vars.v[3].den;
    }
    EXPECT_NEAR(amps, sim.amps_per_raw(), 1e-12);
    EXPECT_EQ(s[0][0], 1000);
    EXPECT_NEAR(rpm(s[100][1]), 1000, 7 + half_step);
    EXPECT_GT(s[1][2] * amps, 4.0);
    EXPECT_NEAR(s[299][2] * amps, 1.23, 0.03);
    ASSERT_TRUE(wait_for([] { return KX1ser_stat().speed == 1000; }));
    EXPECT_NEAR(KX1ser_stat().current / 100.0, s[pending() - 1][3] * amps, 0.05);
}
