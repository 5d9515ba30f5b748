// Serial ports on termios and poll().
#include "platform/Serial.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <linux/serial.h>
#include <mutex>
#include <map>
#include <poll.h>
#include <string>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace {

// Line-error counters last seen per open port, to report only new errors.
struct ErrCount {
    int frame = 0, overrun = 0, parity = 0, brk = 0, buf_overrun = 0;
};
// Bounds err_seen, which is indexed by descriptor; line events are not reported for descriptors
// from 1024 up.
constexpr int MAX_FD = 1024;
std::mutex err_lock;
ErrCount err_seen[MAX_FD];

// Compares the driver's running counters with those stored for this handle, then stores the new
// ones, so an event is reported once: a frame count going from 3 to 4 gives SER_EV_ERR, and the
// next call with 4 gives 0.
std::uint32_t take_line_events(SerHandle h)
{
    serial_icounter_struct c{};
    if (h < 0 || h >= MAX_FD || ioctl(h, TIOCGICOUNT, &c) != 0)
        return 0;  // ptys and some adapters keep no counters
    std::lock_guard<std::mutex> g(err_lock);
    ErrCount& s = err_seen[h];
    std::uint32_t ev = 0;
    if (c.frame != s.frame || c.overrun != s.overrun || c.parity != s.parity || c.buf_overrun != s.buf_overrun)
        ev |= SER_EV_ERR;
    if (c.brk != s.brk)
        ev |= SER_EV_BREAK;
    s = {c.frame, c.overrun, c.parity, c.brk, c.buf_overrun};
    return ev;
}

// Gives 0 for a rate without a constant in this table, such as 250000; ser_set_baud then takes the
// custom-speed way.
speed_t std_speed(std::uint32_t baud)
{
    switch (baud) {
    case 1200: return B1200;
    case 2400: return B2400;
    case 4800: return B4800;
    case 9600: return B9600;
    case 19200: return B19200;
    case 38400: return B38400;
    case 57600: return B57600;
    case 115200: return B115200;
    case 230400: return B230400;
    case 460800: return B460800;
    case 500000: return B500000;
    case 921600: return B921600;
    case 1000000: return B1000000;
    default: return 0;
    }
}

// Line watches by port name, and the lines of each open handle that has one.
struct Watch {
    SerLineWatch fn = nullptr;
    void* ctx = nullptr;
};
// Levels as last set through this handle. They start off with rate 0, so switching DTR on before
// any rate is set reports DTR on with baud 0.
struct Lines {
    std::string name;
    bool rts = false, dtr = false;
    std::uint32_t baud = 0;
};
std::mutex watch_lock;
std::map<std::string, Watch> watches;
std::map<int, Lines> watched;
// Held while a watch is called, so that removing a watch waits for a report in progress:
// its owner may be gone once the removal returns. Taken before watch_lock.
std::mutex watch_call_lock;

// Notes a change on a watched handle and reports it outside watch_lock.
template <class F>
void report_lines(SerHandle h, F change)
{
    // Held across the callback. std::mutex is not recursive, so `fn` must not set lines or rate,
    // close a port or call ser_watch_lines on its own thread.
    std::lock_guard<std::mutex> calling(watch_call_lock);
    Watch w;
    Lines now;
    {
        // The change is recorded even if the watch has ended since the port was opened. Watch and
        // levels are copied, so that watch_lock is free again when `fn` runs.
        std::lock_guard<std::mutex> g(watch_lock);
        auto it = watched.find(h);
        if (it == watched.end())
            return;
        change(it->second);
        now = it->second;
        auto wi = watches.find(now.name);
        if (wi == watches.end())
            return;
        w = wi->second;
    }
    if (w.fn)
        w.fn(w.ctx, now.rts, now.dtr, now.baud);
}

// The steady clock keeps deadlines right when the system time is changed.
std::int64_t now_ms()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

int modem_line(SerHandle h, int bit, bool on)
{
    if (h < 0)
        return 0;
    int b = bit;
    if (ioctl(h, on ? TIOCMBIS : TIOCMBIC, &b) == 0)
        return 1;
    // A pty has no modem lines; that is not a failure of the port.
    return (errno == ENOTTY || errno == EINVAL || errno == EIO) ? 1 : 0;
}

// poll() on the port and the stop event; 1 port ready, 2 time-out, 3 stop, 0 error.
int wait_port(SerHandle h, short events, const SerStopEvent* stop, int timeout_ms, short* revents)
{
    // poll() ignores a negative descriptor, so the second entry is harmless without a stop event.
    pollfd fds[2] = {{h, events, 0}, {stop ? stop->fd() : -1, POLLIN, 0}};
    const std::int64_t deadline = timeout_ms < 0 ? 0 : now_ms() + timeout_ms;
    for (;;) {
        int wait = -1;
        // Worked out again in each round, so that a signal interrupting poll() does not start the
        // time-out over.
        if (timeout_ms >= 0)
            wait = int(std::max<std::int64_t>(0, deadline - now_ms()));
        const int r = poll(fds, stop ? 2 : 1, wait);
        if (r < 0) {
            if (errno == EINTR)
                continue;
            return 0;
        }
        // Checked before the port, so a stop wins when both are ready.
        if (stop && (fds[1].revents & POLLIN))
            return 3;
        if (r == 0)
            return 2;
        *revents = fds[0].revents;
        if (fds[0].revents & (POLLERR | POLLNVAL))
            return 0;
        if (fds[0].revents & events)
            return 1;
        // Tested after the wanted events, so that bytes received before a hang-up can still be
        // read.
        if (fds[0].revents & POLLHUP)
            return 0;
    }
}

}  // namespace

// Non-blocking, so that reset() on an event that is not set returns at once instead of waiting for
// a set().
SerStopEvent::SerStopEvent() : fd_(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}

SerStopEvent::~SerStopEvent()
{
    if (fd_ >= 0)
        ::close(fd_);
}

void SerStopEvent::set()
{
    // Each set() adds 1 to the eventfd's counter, which stays readable for all waiters while it is
    // above 0. One read in reset() brings it back to 0, however many sets came before.
    const std::uint64_t one = 1;
    [[maybe_unused]] ssize_t n = ::write(fd_, &one, sizeof one);
}

void SerStopEvent::reset()
{
    std::uint64_t v;
    [[maybe_unused]] ssize_t n = ::read(fd_, &v, sizeof v);
}

bool SerStopEvent::is_set() const
{
    pollfd p{fd_, POLLIN, 0};
    return poll(&p, 1, 0) == 1 && (p.revents & POLLIN);
}

bool ser_device_path(const char* name, char* out, std::size_t out_size)
{
    if (!name || !*name || name[0] == '/' || std::strstr(name, ".."))
        return false;
    const std::size_t n = std::strlen(name);
    // Five characters of prefix, the name and the terminating zero must fit: the 64 bytes in
    // ser_open allow names of up to 58 characters. `out` is written only on success.
    if (5 + n + 1 > out_size)
        return false;
    std::memcpy(out, "/dev/", 5);
    std::memcpy(out + 5, name, n + 1);
    return true;
}

SerHandle ser_open(const char* name)
{
    char path[64];
    if (!ser_device_path(name, path, sizeof path))
        return SER_INVALID;
    // O_NONBLOCK keeps open() from waiting for a carrier, and makes reads and writes return at
    // once so that wait_port does the waiting.
    const int fd = ::open(path, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return SER_INVALID;
    // No sharing: the kernel's exclusive mode keeps other openers out, the lock also
    // those with the privilege to pass it.
    if (!isatty(fd) || ioctl(fd, TIOCEXCL) != 0 || flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return SER_INVALID;
    }
    // Called for its side effect: it stores the present counters as the baseline, so that errors
    // from before the opening, or from another port that had this descriptor number, are not
    // reported.
    take_line_events(fd);
    {
        std::lock_guard<std::mutex> g(watch_lock);
        // Descriptor numbers are reused, so an old entry must not pass to this port. A handle is
        // followed only if the watch exists by now; set it before opening the port.
        watched.erase(fd);
        if (watches.count(name))
            watched[fd].name = name;
    }
    return fd;
}

void ser_watch_lines(const char* name, SerLineWatch fn, void* ctx)
{
    std::lock_guard<std::mutex> calling(watch_call_lock);
    std::lock_guard<std::mutex> g(watch_lock);
    if (fn)
        watches[name] = {fn, ctx};
    else
        watches.erase(name);
}

void ser_close(SerHandle h)
{
    if (h < 0)
        return;
    // Closing hangs the line up: RTS and DTR drop.
    report_lines(h, [](Lines& l) { l.rts = l.dtr = false; });
    {
        // The entry must go before the descriptor is closed: afterwards another thread's ser_open
        // may get the same number, and its new entry would be erased.
        std::lock_guard<std::mutex> g(watch_lock);
        watched.erase(h);
    }
    // Exclusive mode belongs to the terminal, not to the descriptor, so it is lifted for the next
    // opener.
    ioctl(h, TIOCNXCL);
    ::close(h);
}

int ser_set_baud(SerHandle h, std::uint32_t baud)
{
    termios t{};
    if (h < 0 || baud == 0 || tcgetattr(h, &t) != 0)
        return 0;
    const speed_t sp = std_speed(baud);
    if (sp != 0) {
        cfsetispeed(&t, sp);
        cfsetospeed(&t, sp);
        if (tcsetattr(h, TCSANOW, &t) != 0)
            return 0;
    } else if (!ser_set_custom_baud(h, baud)) {
        return 0;
    }
    // Reached only once the rate was accepted, so a watch is not told of a refused one.
    report_lines(h, [baud](Lines& l) { l.baud = baud; });
    return 1;
}

int ser_configure(SerHandle h, std::uint32_t baud, bool dtr, bool rts)
{
    termios t{};
    if (h < 0 || tcgetattr(h, &t) != 0)
        return 0;
    cfmakeraw(&t);
    t.c_iflag &= ~(IXON | IXOFF | IXANY | INPCK | PARMRK | IGNPAR | BRKINT | IGNBRK);
    t.c_cflag &= ~(CSTOPB | PARENB | CRTSCTS | CSIZE);
    // CLOCAL ignores the modem status lines and CREAD turns the receiver on.
    t.c_cflag |= CS8 | CLOCAL | CREAD;
    // With both at 0, read() returns immediately with whatever is there; time-outs are left to
    // poll() in wait_port.
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 0;
    if (tcsetattr(h, TCSANOW, &t) != 0)
        return 0;
    if (!ser_set_baud(h, baud))
        return 0;
    // A watched port can thus report three times during one configuration: rate, DTR, then RTS.
    ser_set_dtr(h, dtr);
    ser_set_rts(h, rts);
    return 1;
}

int ser_set_dtr(SerHandle h, bool on)
{
    const int ok = modem_line(h, TIOCM_DTR, on);
    if (ok)
        report_lines(h, [on](Lines& l) { l.dtr = on; });
    return ok;
}

int ser_set_rts(SerHandle h, bool on)
{
    const int ok = modem_line(h, TIOCM_RTS, on);
    if (ok)
        report_lines(h, [on](Lines& l) { l.rts = on; });
    return ok;
}

void ser_purge(SerHandle h)
{
    if (h >= 0)
        tcflush(h, TCIOFLUSH);
}

int ser_bytes_waiting(SerHandle h)
{
    int n = 0;
    if (h < 0 || ioctl(h, FIONREAD, &n) != 0)
        return -1;
    return n;
}

int ser_clear_errors(SerHandle h, std::uint32_t* events, std::uint32_t* waiting)
{
    // With a null `events` the counters are not taken, so the errors stay pending for a later
    // call.
    if (events)
        *events = take_line_events(h);
    const int n = ser_bytes_waiting(h);
    if (waiting)
        *waiting = n > 0 ? std::uint32_t(n) : 0;
    return n >= 0 ? 1 : 0;
}

int ser_wait_event(SerHandle h, const SerStopEvent* stop, int timeout_ms, std::uint32_t* mask)
{
    *mask = 0;
    if (h < 0)
        return 0;
    short rev = 0;
    // Line events are collected together with received input, and those returned here are not
    // reported again by ser_clear_errors.
    const int r = wait_port(h, POLLIN, stop, timeout_ms, &rev);
    if (r != 1)
        return r;
    *mask = SER_EV_RXCHAR | take_line_events(h);
    return 1;
}

int ser_read(SerHandle h, std::uint8_t* buf, std::size_t count, std::size_t* got, const SerStopEvent* stop,
             int timeout_ms)
{
    *got = 0;
    if (h < 0)
        return 0;
    if (count == 0)
        return 1;
    for (;;) {
        // Reading comes before waiting, so bytes already received are returned even if the stop
        // event is set. Both 0 and EAGAIN count as nothing there yet.
        const ssize_t n = ::read(h, buf, count);
        if (n > 0) {
            *got = std::size_t(n);
            return 1;
        }
        if (n < 0 && errno != EAGAIN && errno != EINTR)
            return 0;
        short rev = 0;
        const int r = wait_port(h, POLLIN, stop, timeout_ms, &rev);
        if (r != 1)
            return r;
        // If that read finds nothing after all, the next wait ends at once instead of running the
        // full time-out again.
        timeout_ms = 0;  // data are there now; one more read
    }
}

int ser_write(SerHandle h, const std::uint8_t* buf, std::size_t count, int timeout_ms)
{
    if (h < 0)
        return 0;
    // One deadline covers the whole buffer: with 500 ms given and 300 used up, the next wait lasts
    // at most 200. On a time-out, part of the data may already have been passed to the driver.
    const std::int64_t deadline = now_ms() + timeout_ms;
    std::size_t done = 0;
    while (done < count) {
        const ssize_t n = ::write(h, buf + done, count - done);
        if (n > 0) {
            done += std::size_t(n);
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EINTR)
            return 0;
        const std::int64_t left = deadline - now_ms();
        if (left <= 0)
            return 2;
        short rev = 0;
        const int r = wait_port(h, POLLOUT, nullptr, int(left), &rev);
        if (r != 1)
            return r;
    }
    return 1;
}
