/*
 * Exercises the serial layer over pseudo-terminals, so no hardware is needed: a test holds the
 * master end and opens the slave by its name below /dev. Bytes written through the handle come out
 * at the master and the reverse, while stop events and closing are also worked from a second
 * thread. Waits and reads answer 1 for done, 2 for timed out and 3 for stopped. The listing test
 * uses no terminal: it builds a small sysfs tree in a scratch folder and points the enumerator
 * there.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <sys/stat.h>
#include <cstring>
#include <thread>
#include <unistd.h>

#include "platform/Devenum_serial.h"
#include "platform/Serial.h"
#include "testutil.h"

namespace {
// A pty pair: the test writes on the master, the port under test is the slave.
struct Pty {
    int master = -1;
    std::string name;  // "pts/N"
    Pty()
    {
        master = posix_openpt(O_RDWR | O_NOCTTY);
        // The slave cannot be opened before its master is granted and unlocked, so both steps come
        // before the name is handed out.
        grantpt(master);
        unlockpt(master);
        // "/dev/pts/3" loses its first five characters and becomes "pts/3", the form ser_open
        // takes. The text is copied because ptsname returns a static buffer that a later call may
        // overwrite.
        name = std::string(ptsname(master)).substr(5);
    }
    ~Pty() { ::close(master); }
};

std::int64_t ms_since(std::chrono::steady_clock::time_point t)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t).count();
}
}  // namespace

TEST(Serial, OpenConfigureReadWriteOnPty)
{
    Pty pty;
    const SerHandle h = ser_open(pty.name.c_str());
    ASSERT_NE(h, SER_INVALID);
    // A second open of the same port is refused: the port is used exclusively.
    EXPECT_EQ(ser_open(pty.name.c_str()), SER_INVALID);
    // 56000 and 250000 have no speed constant in termios, so a lookup among the standard rates
    // would not be enough.
    for (std::uint32_t baud : {9600u, 57600u, 115200u, 56000u, 250000u})
        EXPECT_EQ(ser_configure(h, baud, true, false), 1) << baud;

    // 0x0A shows whether the port is raw: with a terminal's newline translation it would leave as
    // 0x0D 0x0A, and five bytes would arrive instead of four.
    const std::uint8_t out[] = {0x06, 0x0A, 0x03, 0x16};
    EXPECT_EQ(ser_write(h, out, sizeof out, 100), 1);
    std::uint8_t in[16];
    // Polling first turns lost output into a failure after ten seconds; the read alone would block
    // forever.
    pollfd readable{pty.master, POLLIN, 0};
    ASSERT_EQ(::poll(&readable, 1, 10000), 1);
    const ssize_t n = ::read(pty.master, in, sizeof in);
    ASSERT_EQ(n, 4);
    EXPECT_EQ(std::memcmp(in, out, 4), 0);

    // There is no newline here, and 0x03 is the usual interrupt character. A port left in line
    // mode would hold these bytes back or turn the last into a signal.
    ASSERT_EQ(::write(pty.master, "\x01\x02\x03", 3), 3);
    std::uint32_t mask = 0;
    EXPECT_EQ(ser_wait_event(h, nullptr, 10000, &mask), 1);
    EXPECT_TRUE(mask & SER_EV_RXCHAR);
    // The event may come with the first byte in: the others follow.
    pump_until([&] { return ser_bytes_waiting(h) >= 3; });
    EXPECT_EQ(ser_bytes_waiting(h), 3);
    std::size_t got = 0;
    // The buffer has room for 16 bytes but 3 are waiting: a short read counts as done and does not
    // run into the time-out.
    EXPECT_EQ(ser_read(h, in, sizeof in, &got, nullptr, 100), 1);
    EXPECT_EQ(got, 3u);
    ser_close(h);
}

TEST(Serial, ReadTimesOutAndStopEventInterrupts)
{
    Pty pty;
    const SerHandle h = ser_open(pty.name.c_str());
    ASSERT_NE(h, SER_INVALID);
    std::uint8_t buf[8];
    std::size_t got = 0;
    auto t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(ser_read(h, buf, sizeof buf, &got, nullptr, 30), 2);
    // The slack of 5 ms covers the rounding down in ms_since, where 29.9 ms counts as 29.
    EXPECT_GE(ms_since(t0), 25);

    SerStopEvent stop;
    std::thread setter([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        stop.set();
    });
    t0 = std::chrono::steady_clock::now();
    std::uint32_t mask = 0;
    EXPECT_EQ(ser_wait_event(h, &stop, -1, &mask), 3);  // stopped: it has no time-out
    EXPECT_LT(ms_since(t0), 10000);                     // hang guard only
    setter.join();
    EXPECT_TRUE(stop.is_set());
    // The event is still set after ending the wait above, so this read reports 3 as well. It has
    // to be reset before the port can wait normally again.
    EXPECT_EQ(ser_read(h, buf, sizeof buf, &got, &stop, 1000), 3);
    stop.reset();
    EXPECT_FALSE(stop.is_set());
    ser_close(h);
}

// A port served in this process reports RTS, DTR and the rate to its watch. Ending the
// watch waits for a report in progress: the watch's owner may be freed right after.
TEST(Serial, LineWatchReportsAndItsEndWaitsForACallInProgress)
{
    // The atomics are read while a report may be running on the closing thread. The plain fields
    // are read after the reporting call has returned or its thread was joined, and slow_ms is
    // written before that thread starts.
    struct Seen {
        std::atomic<int> calls{0};
        std::atomic<bool> in_call{false};
        bool rts = false, dtr = false;
        std::uint32_t baud = 0;
        int slow_ms = 0;
    } seen;
    Pty pty;
    ser_watch_lines(
        pty.name.c_str(),
        [](void* ctx, bool rts, bool dtr, std::uint32_t baud) {
            auto* s = static_cast<Seen*>(ctx);
            // Raised before the sleep, so the test can catch a report midway and end the watch
            // during it.
            s->in_call = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(s->slow_ms));
            s->rts = rts;
            s->dtr = dtr;
            s->baud = baud;
            ++s->calls;
            s->in_call = false;
        },
        &seen);
    const SerHandle h = ser_open(pty.name.c_str());
    ASSERT_NE(h, SER_INVALID);
    ASSERT_EQ(ser_configure(h, 57600, true, false), 1);
    // Checked straight after ser_configure returns, so the report must have finished by then.
    EXPECT_TRUE(seen.dtr);
    EXPECT_FALSE(seen.rts);
    EXPECT_EQ(seen.baud, 57600u);
    ASSERT_EQ(ser_set_rts(h, true), 1);
    EXPECT_TRUE(seen.rts);

    // Closing drops both lines; the watch is slow and is ended meanwhile.
    seen.slow_ms = 200;
    std::thread closer([h] { ser_close(h); });
    while (!seen.in_call)
        std::this_thread::yield();
    ser_watch_lines(pty.name.c_str(), nullptr, nullptr);
    // The report sleeps 200 ms before it clears the flag. Had the call above returned early, the
    // flag would still be true here.
    EXPECT_FALSE(seen.in_call);
    closer.join();
    EXPECT_FALSE(seen.rts);
    EXPECT_FALSE(seen.dtr);

    // Ended: a port opened under the name reports nothing.
    const int calls = seen.calls;
    const SerHandle again = ser_open(pty.name.c_str());
    ASSERT_NE(again, SER_INVALID);
    ser_set_rts(again, true);
    ser_close(again);
    EXPECT_EQ(seen.calls, calls);
}

TEST(Serial, NamesThatLeaveDevAreRefused)
{
    char path[64];
    EXPECT_TRUE(ser_device_path("pts/3", path, sizeof path));
    EXPECT_STREQ(path, "/dev/pts/3");
    // "pts/../null" begins like a valid name but would resolve to /dev/null, so parent steps are
    // refused in the middle too.
    for (const char* bad : {"", "../etc/passwd", "/dev/ttyS0", "pts/../null"})
        EXPECT_FALSE(ser_device_path(bad, path, sizeof path)) << bad;
    EXPECT_EQ(ser_open("ttyNOSUCH99"), SER_INVALID);
    EXPECT_EQ(ser_open("null"), SER_INVALID);  // not a terminal
}

TEST(DevenumSerial, NameFilterKeepsKindAndDigits)
{
    struct Case {
        const char* name;
        bool ok;
    };
    // Digits must follow the kind and end the name: "ttyS" has none, and a trailing blank fails.
    // Two digits pass, seven are too many.
    const Case cases[] = {
        {"ttyS0", true}, {"ttyUSB12", true},       {"ttyACM0", true}, {"pts/3", true},
        {"ttyS", false}, {"ttyUSBa", false},       {"tty0", false},   {"pts/x1", false},
        {"COM3", false}, {"ttyUSB1234567", false}, {"ttyS0 ", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(devenum_serial_name_ok(c.name), c.ok) << c.name;
}

TEST(DevenumSerial, ListsRealPortsFromSysfsAndSimulatorPorts)
{
    ScratchDir dir;
    // A null type leaves the file out, as for the USB nodes below. ASSERT_EQ leaves just this
    // lambda on failure, not the test.
    auto node = [&](const std::string& name, const char* type) {
        const std::string d = dir.path() + "/" + name;
        ASSERT_EQ(::mkdir(d.c_str(), 0755), 0);
        if (type)
            std::ofstream(d + "/type") << type;
    };
    node("ttyS0", "4");  // a UART
    node("ttyS1", "0");  // no UART behind it
    // Made before ttyUSB2 and expected after it: the order goes by number, while plain text order
    // would put "ttyUSB10" first.
    node("ttyUSB10", nullptr);
    node("ttyUSB2", nullptr);
    node("ttyACM0", nullptr);
    node("tty5", nullptr);
    devenum_serial_set_sysfs_root(dir.path());
    setenv("VANTREL_DRIVESIM_DIR", dir.file("nosims").c_str(), 1);
    devenum_serial_add_sim("pts/7");
    // Adding the same simulator port twice must still list it once.
    devenum_serial_add_sim("pts/7");
    std::vector<std::string> ports;
    EXPECT_EQ(devenum_serial_ports(ports), 1);
    const std::vector<std::string> want = {"ttyS0", "ttyUSB2", "ttyUSB10", "ttyACM0", "pts/7"};
    EXPECT_EQ(ports, want);

    devenum_serial_remove_sim("pts/7");
    devenum_serial_set_sysfs_root(dir.path() + "/missing");
    int err = 0;
    // The vector still holds the five names from above, so this also shows that a failed listing
    // clears it.
    EXPECT_EQ(devenum_serial_ports(ports, &err), 0);
    EXPECT_NE(err, 0);
    EXPECT_TRUE(ports.empty());
    devenum_serial_set_sysfs_root("");
}
