// Benchmark, not a timed test (disabled; run it by hand with
// --gtest_also_run_disabled_tests --gtest_filter='*Benchmark*'): the window rolls four
// channels at the shortest KX2 period (100 us) from the in-process simulator for
// VANTREL_BENCH_SECONDS (default 60) and reports samples lost, frames drawn per second
// and the CPU time of the window's thread.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QToolButton>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>

#include "charts/Diagramx.h"
#include "core/Globvar.h"
#include "link/Comx.h"
#include "link/Usbtx.h"
#include "oscx/Oscx.h"
#include "platform/Devenum_usb.h"
#include "oscx/Oscxset.h"
#include "sim/Kx2sim.h"
#include "sim/Simscope.h"
#include "testutil.h"

namespace {
double thread_cpu_s()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}
}  // namespace

TEST(OscxBenchmark, DISABLED_RollingAtOneHundredMicroseconds)
{
    const char* env = std::getenv("VANTREL_BENCH_SECONDS");
    const int seconds = env ? std::atoi(env) : 60;
    ScratchDir dir;
    Kx2Sim sim;
    sim.keep_requests = false;
    SetDat.family = 1;
    SetDat.language = 1;
    setenv("VANTREL_DRIVESIM_DIR", dir.path().c_str(), 1);
    KX2com_open();
    auto server = std::make_unique<Kx2SimServer>(sim, "oscxbench");
    server->attach(USB_VID_KX2, USB_PID_KX2);
    KX2usb_scan_devices(KX2usb_drive_pattern());
    _Usb_Dev dev;
    ASSERT_TRUE(KX2usb_test_device(dev, 0));
    KX2usb_set_selected(dev);
    KX2link_connect(1);
    ASSERT_TRUE(pump_until([] { return (Qx.kx2.link.image_flags.load() & IMG_READ_DONE) != 0; }, 20000));
    Qx.kx2.link.image_flags |= IMG_READY;

    _Smp_Var vars[4] = {};
    for (int c = 0; c < 4; ++c) {
        vars[c].code = std::uint16_t(c + 1);
        vars[c].num = vars[c].den = 1;
        vars[c].name[0] = vars[c].name[1] = vars[c].name[2] = "ramp";
    }
    Qx.osc.var_list = vars;
    Qx.osc.var_count = 4;
    oscxset_set_default_config(Qx.osc.cfg);
    Qx.osc.cfg.period_index = 0;  // 100 us
    for (int c = 0; c < 4; ++c)
        sim.scope.wave[c] = {SimWave::Ramp, 1000000000, 0, 200.0};  // rising all through the run
    TForm_Oscx* w = oscx_show(nullptr);
    w->resize(1100, 800);
    ASSERT_TRUE(pump_until([w] { return w->BitBtn_cmp_start->isEnabled(); }));
    w->BitBtn_cmp_start->click();
    ASSERT_TRUE(pump_until([] { return Qx.osc.stream.capturing.load() != 0; }));

    const auto t0 = std::chrono::steady_clock::now();
    const double cpu0 = thread_cpu_s();
    const std::uint64_t draws0 = oscx_plot_draws();
    const std::uint64_t sent0 = sim.scope.sent();
    pump_until([] { return false; }, seconds * 1000);
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    const double cpu = thread_cpu_s() - cpu0;
    const std::uint64_t draws = oscx_plot_draws() - draws0;
    const std::uint64_t sent = sim.scope.sent() - sent0;

    // The samples the plot holds are consecutive samples of the drive: find the first
    // on the (rising) ramp and compare each after it.
    Diagramx* p = oscx_plot();
    const std::uint32_t n = p->sample_count();
    std::uint32_t gaps = 0;
    if (n > 0) {
        const double first = p->sample(p->first, 0);
        std::uint64_t lo = 0, hi = sim.scope.sent();
        while (lo < hi) {
            const std::uint64_t mid = (lo + hi) / 2;
            if (double(sim.scope.value(0, mid)) < first)
                lo = mid + 1;
            else
                hi = mid;
        }
        for (std::uint32_t k = 0; k < n; ++k)
            gaps += p->sample(p->ring_add(p->first, k), 0) != double(sim.scope.value(0, lo + k));
    }
    std::printf(
        "oscx benchmark: %.1f s, %llu samples (%.0f/s), ring drops %u, samples of the last %u plotted out of sequence: %u, "
        "%.1f frames/s, window thread %.1f %% of a core\n",
        wall, static_cast<unsigned long long>(sent), double(sent) / wall, Qx.osc.ring.dropped.load(), n, gaps,
        double(draws) / wall, 100.0 * cpu / wall);
    EXPECT_EQ(Qx.osc.ring.dropped.load(), 0u);
    EXPECT_EQ(gaps, 0u);
    oscx_destroy();
    KX2com_close();
    server.reset();
}
