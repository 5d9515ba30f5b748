#pragma once
// A simulated KX2 drive served over the simulated USB device to the real link thread,
// with image 0 taken from the drive once it is read; helpers to reach into the
// simulator and to read back the drive commands it received.
#include <QDir>
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "core/Bytes.h"
#include "core/Globvar.h"
#include "link/Comx.h"
#include "link/Usbtx.h"
#include "platform/Usb.h"
#include "sim/Kx2sim.h"
#include "testutil.h"

struct SimDrive {
    ScratchDir dir;
    Kx2Sim sim;
    std::unique_ptr<Kx2SimServer> server;

    explicit SimDrive(const std::function<void(Kx2Sim&)>& setup = nullptr)
    {
        setenv("VANTREL_DRIVESIM_DIR", dir.path().c_str(), 1);
        {
            std::lock_guard lk(sim.m);
            sim.status[offsetof(_Drv_Stat, state)] = 0;  // power stage off
            if (setup)
                setup(sim);
        }
        KX2com_open();
        server = std::make_unique<Kx2SimServer>(sim, "calib");
        server->attach(USB_VID_KX2, USB_PID_KX2);
    }
    ~SimDrive()
    {
        {
            std::lock_guard lk(sim.m);
            sim.mute = 0;
        }
        KX2com_close();
        server.reset();
    }
    // Connects (or reconnects) and takes the image the link read into image 0.
    bool connect()
    {
        L_flags_clear();
        KX2usb_scan_devices(KX2usb_drive_pattern());
        _Usb_Dev dev;
        if (!KX2usb_test_device(dev, 0))
            return false;
        KX2usb_set_selected(dev);
        KX2link_connect(1);
        if (!pump_until([] { return (Qx.kx2.link.image_flags.load() & IMG_READ_DONE) != 0; }))
            return false;
        std::lock_guard lk(Qx.kx2.link.data_lock);
        Qx.kx2.par[0] = Qx.kx2.par[5];
        Qx.kx2.link.image_flags.fetch_and(std::uint8_t(~IMG_READ_DONE));
        return true;
    }
    void disconnect()
    {
        KX2link_stop();
        KX2usb_clear_in_use();
    }
    static void L_flags_clear() { Qx.kx2.link.image_flags.fetch_and(std::uint8_t(~IMG_READ_DONE)); }
    template <class F>
    auto in_sim(F f)
    {
        std::lock_guard lk(sim.m);
        return f();
    }
    // Drive commands (code, value) received, except the virtual inputs (4) and the PC flags (10).
    std::vector<std::pair<int, int>> commands(bool with_inputs = false)
    {
        std::vector<std::pair<int, int>> out;
        std::lock_guard lk(sim.m);
        for (const Kx2Frame& f : sim.requests)
            if ((f[1] >> 2) == 8 && f.size() >= 5 && f[2] != 10 && f[2] != 1 && (with_inputs || f[2] != 4))
                out.emplace_back(f[2], f[3] | (f[4] << 8));
        return out;
    }
    std::size_t requests()
    {
        std::lock_guard lk(sim.m);
        return sim.requests.size();
    }
    // Every request is answered and nothing waits in the queue.
    static bool idle() { return KX2com_queue_count() == 0; }
    static void wr16(std::uint8_t* p, std::uint16_t v)
    {
        p[0] = std::uint8_t(v);
        p[1] = std::uint8_t(v >> 8);
    }
};
