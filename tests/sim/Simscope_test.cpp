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
#include "scope/Oscxtrig.h"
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
