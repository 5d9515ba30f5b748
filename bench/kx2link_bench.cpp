// KX2 link loop against an instantly answering in-process simulated drive:
// transactions per second and the time of a whole-image read.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <thread>

#include "core/Globvar.h"
#include "link/Comx.h"
#include "link/Usbtx.h"
#include "sim/Kx2sim.h"

namespace {
struct Rig {
    Kx2Sim sim;
    std::unique_ptr<Kx2SimServer> server;
    Rig()
    {
        setenv("VANTREL_DRIVESIM_DIR", "/nonexistent-vantrel-bench", 1);
        globvar_reset(Qx.kx2);
        sim.keep_requests = false;
        KX2com_open();
        server = std::make_unique<Kx2SimServer>(sim, "bench");
        server->attach(USB_VID_KX2, USB_PID_KX2);
        KX2usb_scan_devices(KX2usb_drive_pattern());
        _Usb_Dev dev;
        if (KX2usb_test_device(dev, 0))
            KX2usb_set_selected(dev);
        KX2link_connect(1);
        wait_image();
    }
    ~Rig()
    {
        KX2com_close();
        server.reset();
    }
    static void wait_image()
    {
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!(Qx.kx2.link.image_flags.load() & IMG_READ_DONE) && std::chrono::steady_clock::now() < end)
            std::this_thread::yield();
    }
};

void BM_LinkTransactions(benchmark::State& state)
{
    Rig rig;
    const std::uint64_t batch = 1000;
    for (auto _ : state) {
        std::uint64_t target = rig.sim.served.load() + batch;
        while (rig.sim.served.load() < target)
            std::this_thread::yield();
    }
    state.SetItemsProcessed(std::int64_t(state.iterations() * batch));
    state.SetLabel("items = link transactions (poll and status reply)");
}
BENCHMARK(BM_LinkTransactions)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_WholeImageRead(benchmark::State& state)
{
    Rig rig;
    for (auto _ : state) {
        Qx.kx2.link.image_flags &= std::uint8_t(~IMG_READ_DONE);
        Qx.kx2.link.flags |= LNK_NEW_IDENT;  // the connect sequence runs again
        Rig::wait_image();
    }
    state.SetBytesProcessed(std::int64_t(state.iterations() * 8184));
}
BENCHMARK(BM_WholeImageRead)->Unit(benchmark::kMicrosecond)->UseRealTime();
}  // namespace

BENCHMARK_MAIN();
