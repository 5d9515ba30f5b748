/*
 * Exercises the USB layer with a simulated device: the attach callback gives the layer one end of
 * a socket pair and keeps the other, where the test plays the device by hand. Paths come from the
 * enumerator and go to usb_open; after that, pipe writes reach the peer as framed messages, and
 * frames sent from the peer feed pipe and control reads. Pipe calls answer 0 for failure, 1 for
 * done, 2 for timed out and 3 for aborted. Separate tests list the real bus and race set against
 * reset on the abort event.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

#include "platform/Devenum_usb.h"
#include "platform/Usb.h"
#include "platform/Usbsim_wire.h"

namespace {
// A simulated device whose far end the test drives by hand.
struct FakeDevice {
    // Stays -1 until the layer runs the attach callback, so send and receive are for use after a
    // successful usb_open.
    int peer = -1;
    FakeDevice()
    {
        usb_sim_attach("UsbTest", USB_VID_KX2, USB_PID_KX2, [this] {
            int sv[2];
            if (socketpair(AF_UNIX, SOCK_STREAM, 0, sv) != 0)
                return -1;
            peer = sv[1];
            return sv[0];
        });
    }
    ~FakeDevice()
    {
        // Detached first, because the callback holds a pointer to this object. Just the test's own
        // end is closed here; the other was handed to the layer.
        usb_sim_detach("UsbTest");
        if (peer >= 0)
            close(peer);
    }
    void send(std::uint8_t type, std::vector<std::uint8_t> data)
    {
        // A frame is the type, the payload length with its low byte first, then the payload: 300
        // bytes would give 44, 1. The stream socket keeps no message borders, so the length has to
        // mark them.
        std::vector<std::uint8_t> m = {type, std::uint8_t(data.size()), std::uint8_t(data.size() >> 8)};
        m.insert(m.end(), data.begin(), data.end());
        ASSERT_EQ(::send(peer, m.data(), m.size(), 0), ssize_t(m.size()));
    }
    std::vector<std::uint8_t> receive()
    {
        std::uint8_t buf[256];
        // One recv is enough for the short frames used here, but it does not reassemble a split
        // one. A closed peer and an error both give an empty result.
        ssize_t n = recv(peer, buf, sizeof buf, 0);
        return n > 0 ? std::vector<std::uint8_t>(buf, buf + n) : std::vector<std::uint8_t>{};
    }
};

std::string path_of(const char* instance)
{
    std::vector<std::string> paths;
    EXPECT_EQ(devenum_usb_list(paths), 1);
    // The search is case-sensitive and listed paths are in lower case: "UsbTest" is found as
    // "#sim.usbtest#". Without a match the result is empty.
    for (auto& p : paths)
        if (p.find(instance) != std::string::npos)
            return p;
    return {};
}
}  // namespace

TEST(Usb, SimulatedDeviceIsListedWithTheClassPattern)
{
    FakeDevice fake;
    std::string p = path_of("#sim.usbtest#");
    EXPECT_NE(p.find("#vid_1209&pid_0001#"), std::string::npos) << p;
    EXPECT_EQ(p, "\\\\?\\usb#vid_1209&pid_0001#sim.usbtest#{a5dcbf10-6530-11d2-901f-00c04fb951ed}");
}

TEST(Usb, PipeResultsDoneTimeoutAbortAndError)
{
    FakeDevice fake;
    int err = 0;
    UsbDev* dev = usb_open(path_of("#sim.usbtest#").c_str(), &err);
    ASSERT_NE(dev, nullptr);
    UsbPipeInfo pipes[4];
    ASSERT_EQ(usb_query_pipes(dev, pipes, 4), 3);
    // The top bit of an endpoint address gives the direction: 0x81 is IN, 0x02 is OUT.
    EXPECT_EQ(pipes[0].id, 0x81);
    EXPECT_EQ(pipes[1].id, 0x02);
    EXPECT_EQ(pipes[2].type, USB_PIPE_INTERRUPT);

    UsbAbortEvent abort;
    const std::uint8_t out[3] = {3, 0x1C, 3};
    int len = 0;
    EXPECT_EQ(usb_write_pipe(dev, 0x02, out, 3, &len, &err, 10, &abort), 1);
    EXPECT_EQ(len, 3);
    EXPECT_EQ(fake.receive(), (std::vector<std::uint8_t>{'W', 3, 0, 3, 0x1C, 3}));

    std::uint8_t in[1123];
    fake.send(USBSIM_BULK_IN, {2, 0});
    // Two bytes end the read although the buffer holds 1123: one message completes it.
    EXPECT_EQ(usb_read_pipe(dev, 0x81, in, sizeof in, &len, &err, 100, &abort), 1);
    EXPECT_EQ(len, 2);

    auto t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(usb_read_pipe(dev, 0x81, in, sizeof in, &len, &err, 30, &abort), 2);
    EXPECT_GE(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(30));

    std::thread other([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        abort.set();
    });
    t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(usb_read_pipe(dev, 0x81, in, sizeof in, &len, &err, 20000, &abort), 3);    // 3: aborted, not timed out
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(10000));  // hang guard only
    other.join();
    // The calls below pass the same event and expect 0, so it must not still be set.
    abort.reset();

    std::uint8_t setup[8] = {0xC2, 0, 0, 0, 0, 0, 0, 0};
    // Replies are queued before the request is made, which lets one thread play both sides. An
    // empty one stands for a stall and gives 0.
    fake.send(USBSIM_CONTROL_REPLY, {});  // stall
    EXPECT_EQ(usb_control_in(dev, setup, in, 76, &len, &err, 80, nullptr), 0);
    fake.send(USBSIM_CONTROL_REPLY, std::vector<std::uint8_t>(76, 7));
    EXPECT_EQ(usb_control_in(dev, setup, in, 76, &len, &err, 80, nullptr), 1);
    EXPECT_EQ(len, 76);

    EXPECT_EQ(usb_read_pipe(dev, 0x02, in, sizeof in, &len, &err, 10, &abort), 0);  // not an IN pipe
    // Shutdown ends the connection but keeps the descriptor valid, so the destructor still closes
    // it exactly once.
    shutdown(fake.peer, SHUT_RDWR);                                                 // unplugged
    EXPECT_EQ(usb_read_pipe(dev, 0x81, in, sizeof in, &len, &err, 100, &abort), 0);
    EXPECT_NE(err, 0);
    EXPECT_EQ(usb_write_pipe(dev, 0x02, out, 3, &len, &err, 10, &abort), 0);
    usb_close(dev);
}

TEST(Usb, GoneDevicesAndUnknownPathsDoNotOpen)
{
    int err = 0;
    EXPECT_EQ(usb_open("\\\\?\\usb#vid_1209&pid_0001#sim.nothere#{x}", &err), nullptr);
    EXPECT_EQ(usb_open("\\\\?\\usb#vid_1209&pid_0001#lu.99.9.9#{x}", &err), nullptr);
    EXPECT_EQ(usb_open("", &err), nullptr);
}

TEST(Usb, RealBackendEnumeratesWithoutFailing)
{
    EXPECT_EQ(usb_backend_init(), 1);
    std::vector<std::string> paths;
    // An empty bus is also a success; the loop then has nothing to check.
    EXPECT_EQ(devenum_usb_list(paths), 1);
    for (auto& p : paths) {
        EXPECT_NE(p.find("#vid_"), std::string::npos);
        EXPECT_EQ(p.find("#vid_1209&pid_0001#lu."), std::string::npos) << "a KX2 drive is attached: " << p;
        for (char c : p)
            EXPECT_FALSE(c >= 'A' && c <= 'Z') << p;
    }
}

TEST(UsbAbort, DescriptorIsReadableExactlyWhileSetWhateverTheInterleaving)
{
    // One thread sets, another resets, as a disconnect and an aborted pipe call do.
    // Whenever both rest, a wait on the descriptor must agree with the flag.
    UsbAbortEvent ev;
    auto readable = [&] {
        pollfd p{ev.fd(), POLLIN, 0};
        return poll(&p, 1, 0) == 1;
    };
    for (int round = 0; round < 2000; ++round) {
        // Both threads spin on this flag, so they start almost together instead of one finishing
        // while the other is still being created.
        std::atomic<bool> go{false};
        std::thread setter([&] {
            while (!go.load()) {
            }
            ev.set();
        });
        std::thread resetter([&] {
            while (!go.load()) {
            }
            for (int i = 0; i < 3; ++i)
                ev.reset();
        });
        go = true;
        setter.join();
        resetter.join();
        // Either call may come last, so no fixed value is expected: after a final set both sides
        // are true, after a final reset both are false.
        ASSERT_EQ(readable(), ev.is_set()) << round;
        ev.reset();
        // A signal left in the descriptor after the reset would show here, before it could spoil
        // the next round.
        ASSERT_FALSE(readable()) << round;
    }
}
