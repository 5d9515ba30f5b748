// KX2 link loop against an instantly answering in-process simulated drive: link
// transactions per second and the time of a whole-image read. Then, in one run and
// in turn, the link's transactions per second against a ping-pong of the same message
// sizes over the same kind of socket (a stream socket pair): a client thread that
// sends a request and waits in poll() for the reply, as the link does, and a server
// thread that answers at once, taking each request with one receive. The same
// ping-pong with a client that spins on the socket is printed beside it. Every thread
// that waits for a count here sleeps, so the link and the simulator keep their cores.
// The client asks for the link thread's real-time priority, as the link thread does,
// so that both sides of the comparison wait for a core alike.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <poll.h>
#include <pthread.h>
#include <sched.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "bench_ratio.h"
#include "core/Globvar.h"
#include "link/Comx.h"
#include "link/Usbtx.h"
#include "platform/Usbsim_wire.h"
#include "sim/Kx2sim.h"

namespace {
using Clock = std::chrono::steady_clock;

void nap() { std::this_thread::sleep_for(std::chrono::microseconds(200)); }

struct Rig {
    Kx2Sim sim;
    std::unique_ptr<Kx2SimServer> server;
    Rig()
    {
        setenv("VANTREL_DRIVESIM_DIR", "/nonexistent-vantrel-bench", 1);
        globvar_reset(Qx.kx2);
        sim.keep_requests = false;
        sim.reply_delay_us = 0;  // the link's own cost: the drive answers at once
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
        auto end = Clock::now() + std::chrono::seconds(5);
        while (!(Qx.kx2.link.image_flags.load() & IMG_READ_DONE) && Clock::now() < end)
            nap();
    }
    // The link thread stops between transactions, and goes on.
    static void pause()
    {
        Qx.kx2.link.link_state = 1;
        while (Qx.kx2.link.busy.load())
            nap();
    }
    static void resume() { Qx.kx2.link.link_state = 2; }
    // Transactions per second over an interval, the measuring thread asleep.
    double rate(double seconds)
    {
        resume();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        const std::uint64_t s0 = sim.served.load();
        const auto t0 = Clock::now();
        std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
        const std::uint64_t s1 = sim.served.load();
        const auto t1 = Clock::now();
        pause();
        return double(s1 - s0) / std::chrono::duration<double>(t1 - t0).count();
    }
};

void BM_LinkTransactions(benchmark::State& state)
{
    Rig rig;
    const std::uint64_t batch = 1000;
    for (auto _ : state) {
        const std::uint64_t target = rig.sim.served.load() + batch;
        while (rig.sim.served.load() < target)
            nap();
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

// Ping-pong of a request and a reply of given sizes over a stream socket pair, in
// the simulated device's message format.
class PingPong {
public:
    PingPong(std::size_t request, std::size_t reply, bool spin)
        : request_(USBSIM_HEADER + request), reply_(USBSIM_HEADER + reply), spin_(spin)
    {
        request_[0] = USBSIM_BULK_OUT;
        request_[1] = std::uint8_t(request);
        request_[2] = std::uint8_t(request >> 8);
        reply_[0] = USBSIM_BULK_IN;
        reply_[1] = std::uint8_t(reply);
        reply_[2] = std::uint8_t(reply >> 8);
        if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fd_) != 0)
            std::abort();
        server_ = std::thread([this] { serve(); });
        client_ = std::thread([this] { ask(); });
    }
    ~PingPong()
    {
        stop_ = true;
        shutdown(fd_[0], SHUT_RDWR);
        shutdown(fd_[1], SHUT_RDWR);
        client_.join();
        server_.join();
        close(fd_[0]);
        close(fd_[1]);
    }
    std::uint64_t count() const { return count_.load(); }

private:
    // Answers each whole request; one receive takes whatever has come, as the
    // simulator's connection does.
    void serve()
    {
        std::vector<std::uint8_t> in(USBSIM_HEADER + 0xFFFF + 4096);
        std::size_t have = 0;
        for (;;) {
            const ssize_t r = recv(fd_[1], in.data() + have, in.size() - have, 0);
            if (r < 0 && errno == EINTR)
                continue;
            if (r <= 0)
                return;
            have += std::size_t(r);
            std::size_t pos = 0;
            while (have - pos >= std::size_t(USBSIM_HEADER)) {
                const std::size_t n = in[pos + 1] | (in[pos + 2] << 8);
                if (have - pos < USBSIM_HEADER + n)
                    break;
                pos += USBSIM_HEADER + n;
                if (send(fd_[1], reply_.data(), reply_.size(), MSG_NOSIGNAL) != ssize_t(reply_.size()))
                    return;
            }
            std::memmove(in.data(), in.data() + pos, have - pos);
            have -= pos;
        }
    }
    void ask()
    {
        if (!spin_) {
            // a spinning thread at that priority would starve the server of its core
            sched_param sp{};
            sp.sched_priority = sched_get_priority_max(SCHED_FIFO);
            pthread_setschedparam(pthread_self(), SCHED_FIFO, &sp);  // refused without the right, as for the link
        }
        std::vector<std::uint8_t> in(reply_.size());
        while (!stop_.load()) {
            if (send(fd_[0], request_.data(), request_.size(), MSG_NOSIGNAL) != ssize_t(request_.size()))
                return;
            std::size_t got = 0;
            while (got < in.size()) {
                if (!spin_) {
                    pollfd p{fd_[0], POLLIN, 0};
                    if (poll(&p, 1, 100) < 0 && errno != EINTR)
                        return;
                }
                const ssize_t r = recv(fd_[0], in.data() + got, in.size() - got, MSG_DONTWAIT);
                if (r > 0)
                    got += std::size_t(r);
                else if (r == 0 || (errno != EAGAIN && errno != EINTR) || stop_.load())
                    return;
            }
            ++count_;
        }
    }
    std::vector<std::uint8_t> request_, reply_;
    bool spin_;
    int fd_[2] = {-1, -1};
    std::atomic<bool> stop_{false};
    std::atomic<std::uint64_t> count_{0};
    std::thread server_, client_;
};

double pingpong_rate(std::size_t request, std::size_t reply, bool spin, double seconds)
{
    PingPong pp(request, reply, spin);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const std::uint64_t c0 = pp.count();
    const auto t0 = Clock::now();
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    const std::uint64_t c1 = pp.count();
    const auto t1 = Clock::now();
    return double(c1 - c0) / std::chrono::duration<double>(t1 - t0).count();
}

void compare()
{
    bench::print_conditions();
    Rig rig;
    Rig::pause();
    // the link's steady transaction: the poll and the drive's status reply
    const std::uint8_t poll_request[2] = {2, 0};
    int delay = 0;
    Kx2Sim probe;
    probe.keep_requests = false;
    const auto replies = probe.handle(poll_request, 2, &delay);
    const std::size_t reply = replies.empty() ? 0 : replies.front().size();
    std::printf("message sizes: request %zu, reply %zu bytes (+%d of the socket's message header)\n",
                sizeof poll_request, reply, USBSIM_HEADER);
    const double seconds = 0.5;
    const bench::Side link{"link transactions/s", [&] { return rig.rate(seconds); }};
    bench::interleave("KX2 link against a poll() ping-pong", "1/s", 9, link,
                      {"ping-pong/s", [&] { return pingpong_rate(sizeof poll_request, reply, false, seconds); }},
                      ">= 0.9");
    bench::interleave(
        "KX2 link against a spinning ping-pong", "1/s", 5, link,
        {"spinning ping-pong/s", [&] { return pingpong_rate(sizeof poll_request, reply, true, seconds); }},
        "for reference");
}
}  // namespace

int main(int argc, char** argv)
{
    if (!bench::ratio_only(argc, argv)) {
        benchmark::Initialize(&argc, argv);
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
    }
    compare();
    return 0;
}
