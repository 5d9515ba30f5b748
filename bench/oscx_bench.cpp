// The oscilloscope window rolling four channels at the shortest KX2 period (100 us)
// from the in-process simulated drive for VANTREL_BENCH_SECONDS (default 60): samples
// lost, frames drawn per second against the 60 Hz display, and the CPU time of the
// window's thread as a share of one core (goal below 20 %). Its event loop runs as the
// program's does. The platform plugin is QT_QPA_PLATFORM's (offscreen when unset;
// "xcb" with DISPLAY measures under X).
#include <QApplication>
#include <QEventLoop>
#include <QTimer>
#include <QToolButton>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "bench_ratio.h"
#include "charts/Diagramx.h"
#include "core/Globvar.h"
#include "link/Comx.h"
#include "link/Usbtx.h"
#include "oscx/Oscx.h"
#include "oscx/Oscxset.h"
#include "platform/Devenum_usb.h"
#include "sim/Kx2sim.h"
#include "sim/Simscope.h"

namespace {
double thread_cpu_s()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

bool wait_for(const std::function<bool()>& done, int ms)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        QApplication::processEvents(QEventLoop::AllEvents, 5);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

int fail(const char* what)
{
    std::fprintf(stderr, "oscx_bench: %s\n", what);
    return 1;
}
}  // namespace

int main(int argc, char** argv)
{
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    const char* env = std::getenv("VANTREL_BENCH_SECONDS");
    const int seconds = env ? std::max(1, std::atoi(env)) : 60;
    bench::print_conditions();
    std::printf("platform plugin: %s\n", qPrintable(QApplication::platformName()));

    char dir[] = "/tmp/vantrel-oscx-bench-XXXXXX";
    if (!mkdtemp(dir))
        return fail("no scratch folder");
    Kx2Sim sim;
    sim.keep_requests = false;
    sim.reply_delay_us = 0;  // the window's own cost: the drive answers at once
    SetDat.family = 1;
    SetDat.language = 1;
    setenv("VANTREL_DRIVESIM_DIR", dir, 1);
    KX2com_open();
    auto server = std::make_unique<Kx2SimServer>(sim, "oscxbench");
    server->attach(USB_VID_KX2, USB_PID_KX2);
    KX2usb_scan_devices(KX2usb_drive_pattern());
    _Usb_Dev dev;
    if (!KX2usb_test_device(dev, 0))
        return fail("no simulated drive");
    KX2usb_set_selected(dev);
    KX2link_connect(1);
    if (!wait_for([] { return (Qx.kx2.link.image_flags.load() & IMG_READ_DONE) != 0; }, 20000))
        return fail("the image was not read");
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
    if (!wait_for([w] { return w->BitBtn_cmp_start->isEnabled(); }, 20000))
        return fail("the start button stays disabled");
    w->BitBtn_cmp_start->click();
    if (!wait_for([] { return Qx.osc.stream.capturing.load() != 0; }, 20000))
        return fail("the capture does not start");

    const auto t0 = std::chrono::steady_clock::now();
    const double cpu0 = thread_cpu_s();
    const std::uint64_t draws0 = oscx_plot_draws();
    const std::uint64_t sent0 = sim.scope.sent();
    {
        QEventLoop loop;
        QTimer::singleShot(seconds * 1000, &loop, &QEventLoop::quit);
        loop.exec();
    }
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
    const double share = 100.0 * cpu / wall, fps = double(draws) / wall;
    std::printf("Oscilloscope at 100 us x 4 channels for %.1f s: %llu samples (%.0f/s), ring drops %u, samples of the "
                "last %u plotted out of sequence: %u\n",
                wall, static_cast<unsigned long long>(sent), double(sent) / wall, Qx.osc.ring.dropped.load(), n, gaps);
    std::printf("Oscilloscope window thread: %.1f %% of a core at %.1f frames/s (display 60 Hz, %.2f ms of the window "
                "thread a frame); goal < 20 %%\n",
                share, fps, draws ? 1000.0 * cpu / double(draws) : 0.0);
    oscx_destroy();
    KX2com_close();
    server.reset();
    std::system(("rm -rf " + std::string(dir)).c_str());
    return Qx.osc.ring.dropped.load() == 0 && gaps == 0 ? 0 : 2;
}
