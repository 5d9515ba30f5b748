// KX1 connect and whole-image read at 57,600 baud against its wire time. The link
// reaches the simulated drive through a relay of two ptys that passes each byte on
// when a 57,600-baud line (ten bits a byte) would have delivered it, in each direction
// on its own, as a serial cable does; the relay counts the bytes. The wire time is
// those bytes at ten bits each: what the exchange costs on the line with no time
// between a reply and the next request. Each round connects anew, once the line has been
// idle for longer than the drive's pause that ends a request, and reads the image.
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <algorithm>
#include <memory>
#include <mutex>
#include <vector>
#include <poll.h>
#include <pthread.h>
#include <sched.h>
#include <string>
#include <termios.h>
#include <thread>
#include <unistd.h>

#include "bench_ratio.h"
#include "core/Globvar.h"
#include "link/Sercom.h"
#include "platform/Devenum_serial.h"
#include "sim/Kx1sim.h"

namespace {
using Clock = std::chrono::steady_clock;
constexpr std::uint32_t BAUD = 57600;
constexpr auto BYTE_TIME = std::chrono::nanoseconds(1000000000LL * 10 / BAUD);

// One direction of the line: bytes read from `from` reach `to` one byte time apart.
class Line {
public:
    Line(int from, int to) : from_(from), to_(to), th_([this] { run(); }) {}
    ~Line()
    {
        stop_ = true;
        th_.join();
    }
    std::uint64_t bytes() const { return bytes_.load(); }
    // Stretches of line activity: from the first byte read with the line idle to the
    // last byte of that stretch passed on.
    struct Busy {
        Clock::time_point start, end;
        std::uint64_t bytes;
    };
    std::vector<Busy> busy() const
    {
        std::lock_guard<std::mutex> g(lock_);
        return busy_;
    }
    void clear()
    {
        std::lock_guard<std::mutex> g(lock_);
        busy_.clear();
    }
    // True when the line holds no byte and has carried none for `quiet`.
    bool quiet_for(Clock::duration quiet) const
    {
        return held_.load() == 0 && Clock::now() - Clock::time_point(Clock::duration(last_.load())) >= quiet;
    }

private:
    void run()
    {
        // The line keeps time at the link threads' priority when it may: a relay that
        // waits for a core would pass its lateness off as the program's.
        sched_param sp{};
        sp.sched_priority = sched_get_priority_max(SCHED_FIFO) / 2;
        pthread_setschedparam(pthread_self(), SCHED_FIFO, &sp);
        struct Byte {
            std::uint8_t value;
            Clock::time_point due;
        };
        std::deque<Byte> queue;
        Clock::time_point free_at{};  // when the line has sent what it holds
        std::uint8_t buf[4096];
        while (!stop_.load()) {
            int wait_ms = 20;
            if (!queue.empty()) {
                const auto left = queue.front().due - Clock::now();
                wait_ms = left.count() > 0 ? int(std::chrono::ceil<std::chrono::milliseconds>(left).count()) : 0;
            }
            pollfd p{from_, POLLIN, 0};
            // a byte due within the millisecond is waited for by a precise sleep below
            const int r = poll(&p, 1, queue.empty() ? wait_ms : std::max(0, wait_ms - 1));
            if (r > 0 && (p.revents & POLLIN)) {
                const ssize_t n = read(from_, buf, sizeof buf);
                const auto now = Clock::now();
                if (n > 0 && queue.empty()) {
                    std::lock_guard<std::mutex> g(lock_);
                    busy_.push_back({now, now, 0});
                }
                for (ssize_t i = 0; i < n; ++i) {
                    free_at = std::max(free_at, now) + BYTE_TIME;
                    queue.push_back({buf[i], free_at});
                }
                if (n > 0) {
                    held_ = queue.size();
                    last_ = now.time_since_epoch().count();
                }
            }
            if (queue.empty())
                continue;
            std::this_thread::sleep_until(std::min(queue.front().due, Clock::now() + std::chrono::milliseconds(1)));
            const auto now = Clock::now();
            std::size_t n = 0;
            while (n < queue.size() && n < sizeof buf && queue[n].due <= now) {
                buf[n] = queue[n].value;
                ++n;
            }
            if (n) {
                // a full pty is waited on, not spun on (the line may run at real-time priority)
                pollfd out{to_, POLLOUT, 0};
                if (poll(&out, 1, 1) != 1)
                    continue;
                const ssize_t w = write(to_, buf, n);
                const std::size_t done = w > 0 ? std::size_t(w) : 0;
                queue.erase(queue.begin(), queue.begin() + std::ptrdiff_t(done));
                bytes_ += done;
                held_ = queue.size();
                last_ = Clock::now().time_since_epoch().count();
                std::lock_guard<std::mutex> g(lock_);
                if (!busy_.empty()) {
                    busy_.back().end = Clock::now();
                    busy_.back().bytes += done;
                }
            }
        }
    }
    int from_, to_;
    std::atomic<bool> stop_{false};
    std::atomic<std::uint64_t> bytes_{0};
    std::atomic<std::size_t> held_{0};  // bytes read and not yet passed on
    std::atomic<Clock::rep> last_{0};   // when a byte last came in or went out
    mutable std::mutex lock_;
    std::vector<Busy> busy_;
    std::thread th_;
};

// A pty whose far end this process opens as the program would, and one more pty whose
// name the program opens; the two lines carry the bytes between them.
class Relay {
public:
    explicit Relay(const std::string& drive_port)
    {
        drive_ = open(("/dev/" + drive_port).c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
        master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
        if (drive_ < 0 || master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0)
            std::abort();
        raw(drive_);
        raw(master_);
        name_ = ptsname(master_) + 5;
        devenum_serial_add_sim(name_);
        to_drive_ = std::make_unique<Line>(master_, drive_);
        to_pc_ = std::make_unique<Line>(drive_, master_);
    }
    ~Relay()
    {
        to_drive_.reset();
        to_pc_.reset();
        devenum_serial_remove_sim(name_);
        close(master_);
        close(drive_);
    }
    const std::string& port() const { return name_; }
    std::uint64_t bytes() const { return to_drive_->bytes() + to_pc_->bytes(); }
    void clear()
    {
        to_drive_->clear();
        to_pc_->clear();
    }
    // Waits until both lines have been idle for `quiet` (at most a few seconds).
    void wait_quiet(Clock::duration quiet) const
    {
        const auto limit = Clock::now() + std::chrono::seconds(5);
        while (!(to_drive_->quiet_for(quiet) && to_pc_->quiet_for(quiet)) && Clock::now() < limit)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Where the time between the line's stretches went: after a reply reached the PC
    // until its next request (the program), after a request reached the drive until
    // its reply (the simulator and the relay), and the relay's lateness inside a
    // stretch beyond the bytes' own time.
    struct Gaps {
        double pc_ms = 0, drive_ms = 0, late_ms = 0, pc_max_ms = 0, lead_ms = 0, tail_ms = 0;
        int exchanges = 0;
    };
    // `start`: when the port was asked to open; `seen`: when the image was seen whole.
    Gaps gaps(Clock::time_point start, Clock::time_point seen) const
    {
        struct Mark {
            Line::Busy b;
            bool to_drive;
        };
        std::vector<Mark> all;
        for (const auto& b : to_drive_->busy())
            all.push_back({b, true});
        for (const auto& b : to_pc_->busy())
            all.push_back({b, false});
        std::sort(all.begin(), all.end(), [](const Mark& x, const Mark& y) { return x.b.start < y.b.start; });
        Gaps g;
        auto ms = [](Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); };
        if (!all.empty()) {
            g.lead_ms = ms(all.front().b.start - start);
            // the last reply of the image: the last stretch towards the PC before `seen`
            for (auto it = all.rbegin(); it != all.rend(); ++it)
                if (!it->to_drive && it->b.end <= seen) {
                    g.tail_ms = ms(seen - it->b.end);
                    break;
                }
        }
        for (std::size_t i = 0; i < all.size(); ++i) {
            g.late_ms += std::max(0.0, ms(all[i].b.end - all[i].b.start) - double(all[i].b.bytes) * 1e3 * 10 / BAUD);
            if (i == 0)
                continue;
            const double gap = std::max(0.0, ms(all[i].b.start - all[i - 1].b.end));
            if (all[i - 1].to_drive && !all[i].to_drive)
                g.drive_ms += gap;
            else if (!all[i - 1].to_drive && all[i].to_drive) {
                g.pc_ms += gap;
                g.pc_max_ms = std::max(g.pc_max_ms, gap);
                ++g.exchanges;
            }
        }
        return g;
    }

private:
    static void raw(int fd)
    {
        termios t{};
        tcgetattr(fd, &t);
        cfmakeraw(&t);
        tcsetattr(fd, TCSANOW, &t);
    }
    int drive_ = -1, master_ = -1;
    std::string name_;
    std::unique_ptr<Line> to_drive_, to_pc_;
};

struct Round {
    double seconds = 0, wire = 0;
    Relay::Gaps gaps;
};

Round connect_and_read(Relay& relay)
{
    // The previous round stopped the link in the middle of an exchange: the rest of
    // that reply is still on its way and would arrive ahead of this round's first one,
    // as it would on a cable plugged back at once. A user does not reconnect within the
    // drive's pause that ends a request (40 ms), so each round starts on a quiet line.
    relay.wait_quiet(std::chrono::milliseconds(60));
    globvar_reset(Qx.kx1);
    std::memset(SetDat.com_port, 0, sizeof SetDat.com_port);
    std::memcpy(SetDat.com_port, relay.port().c_str(), relay.port().size());
    KX1ser_init_globals();
    KX1ser_start_threads();
    relay.clear();
    const std::uint64_t b0 = relay.bytes();
    const auto t0 = Clock::now();
    Round r;
    if (KX1ser_open_port(BAUD) != 1) {
        std::fprintf(stderr, "kx1link_bench: the port %s does not open\n", relay.port().c_str());
        std::exit(1);
    }
    const auto limit = t0 + std::chrono::seconds(30);
    while (!(Qx.kx1.link.image_flags & KX1_IMG_COMPLETE) && Clock::now() < limit)
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    const auto seen = Clock::now();
    r.seconds = std::chrono::duration<double>(seen - t0).count();
    // the bytes up to the image's last reply (and at most the start of the next request)
    r.wire = double(relay.bytes() - b0) * 10 / BAUD;
    r.gaps = relay.gaps(t0, seen);
    KX1ser_stop();
    return r;
}
}  // namespace

int main()
{
    bench::print_conditions();
    Kx1Sim sim;
    const std::string drive = kx1sim_serve_pty(sim);
    if (drive.empty()) {
        std::fprintf(stderr, "kx1link_bench: no pty for the simulated drive\n");
        return 1;
    }
    {
        Relay relay(drive);
        // The figure and its anchor come from the same round: the time of the read,
        // and the wire time of the bytes it exchanged.
        bench::paired(
            "KX1 at 57,600 baud through a paced pty relay", "ms", 9, "connect and image read", "wire time",
            [&] {
                const Round r = connect_and_read(relay);
                std::printf("  round: %.1f ms, wire %.1f ms; between stretches: at the PC %.1f ms over %d exchanges "
                            "(longest %.2f ms), at the drive %.1f ms; relay late %.1f ms; open to first byte %.2f ms, "
                            "last byte to image seen %.2f ms\n",
                            r.seconds * 1000, r.wire * 1000, r.gaps.pc_ms, r.gaps.exchanges, r.gaps.pc_max_ms,
                            r.gaps.drive_ms, r.gaps.late_ms, r.gaps.lead_ms, r.gaps.tail_ms);
                return std::make_pair(r.seconds * 1000, r.wire * 1000);
            },
            "<= 1.02");
    }
    kx1sim_stop_pty(drive);
    return 0;
}
