// The KX1 drive-enable state machines over a real pty against the simulated drive:
// Power and Operation step it to operation enabled, the fault reset reaches it as a
// pulse with at least nine polls between setting and clearing the bit.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <thread>

#include "core/Globvar.h"
#include "link/Kx1drvctl.h"
#include "link/Sercom.h"
#include "sim/Kx1sim.h"
#include "testutil.h"

namespace {
// The link threads run on their own; the test waits for what the drive reports.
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

class Kx1Remote : public ::testing::TestWithParam<int> {
protected:
    Kx1Sim sim;
    std::string port;

    void SetUp() override
    {
        globvar_reset(Qx.kx1);
        port = kx1sim_serve_pty(sim);
        ASSERT_FALSE(port.empty());
        std::memset(SetDat.com_port, 0, sizeof SetDat.com_port);
        std::memcpy(SetDat.com_port, port.c_str(), port.size());
        KX1ser_init_globals();
        KX1ser_start_threads();
        ASSERT_EQ(KX1ser_open_port(57600), 1);
        ASSERT_TRUE(wait_for([] { return (Qx.kx1.link.image_flags & KX1_IMG_COMPLETE) != 0; }));
        {
            std::lock_guard<std::mutex> g(sim.m);
            sim.word8 = GetParam() == 2 ? 0x0040 : 0x0000;
        }
        Qx.kx1.par[0].bus_type = std::uint16_t(GetParam());
    }
    void TearDown() override
    {
        KX1ser_stop();
        kx1sim_stop_pty(port);
    }
    std::uint16_t word()
    {
        std::lock_guard<std::mutex> g(sim.m);
        return sim.word8;
    }
    // The main window's status refresh: one machine step whenever the drive's last
    // status has come in and nothing is queued.
    bool run_until(const std::function<bool()>& done)
    {
        void (*machine)() = GetParam() == 2 ? KX1can_drive_control : KX1mdb_drive_control;
        return wait_for([&] {
            if (done())
                return true;
            if (KX1ser_queue_count() == 0 && KX1ser_stat().word8 == word())
                machine();
            return false;
        });
    }
};
}  // namespace

TEST_P(Kx1Remote, PowerOperationFaultAndReset)
{
    const bool canopen = GetParam() == 2;
    const std::uint16_t operating = canopen ? 0x27 : 0x03;
    Qx.kx1.link.remote_flags = 0x03;
    ASSERT_TRUE(run_until([&] { return (word() & 0x6F) == operating; })) << std::hex << word();
    // The status the window shows says so too ("Operat.").
    EXPECT_TRUE(wait_for([] { return (KX1ser_stat().flags & 0x60) == 0x60; }));

    {
        std::lock_guard<std::mutex> g(sim.m);
        sim.raise_alarm(1u << 2, canopen);
    }
    ASSERT_TRUE(run_until([] { return (Qx.kx1.link.remote_flags & 0x03) == 0; }));
    EXPECT_TRUE(wait_for([] { return (KX1ser_stat().flags & 0x60) == 0; })) << "the alarm cut the power";
    // The write of that last step reaches the drive first.
    ASSERT_TRUE(wait_for([] { return KX1ser_queue_count() == 0; }));

    const std::uint16_t bit = canopen ? 0x0080 : 0x0004;
    {
        std::lock_guard<std::mutex> g(sim.m);
        sim.ctrl_writes.clear();
    }
    KX1bus_pulse_ctrl_bit();
    ASSERT_TRUE(wait_for([] { return KX1ser_queue_count() == 0; }));
    std::lock_guard<std::mutex> g(sim.m);
    EXPECT_EQ(sim.alarm, 0u);
    ASSERT_EQ(sim.ctrl_writes.size(), 3u);
    EXPECT_FALSE(sim.ctrl_writes[0].value & bit);
    EXPECT_TRUE(sim.ctrl_writes[1].value & bit);
    EXPECT_FALSE(sim.ctrl_writes[2].value & bit);
    EXPECT_GE(sim.ctrl_writes[2].polls - sim.ctrl_writes[1].polls, 9);
}

INSTANTIATE_TEST_SUITE_P(Buses, Kx1Remote, ::testing::Values(1, 2),
                         [](const auto& info) { return info.param == 1 ? "Modbus" : "CANopen"; });
