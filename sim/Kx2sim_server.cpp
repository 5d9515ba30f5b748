#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <chrono>
#include <cstring>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "platform/Devenum_usb.h"
#include "platform/Usbsim_wire.h"
#include "sim/Kx2sim.h"

namespace {
// What a connection received and has not yet handled. One receive takes whatever is
// there, so that a message sent at once costs one call.
class Inbox {
public:
    bool empty() const { return begin_ == end_; }
    const std::uint8_t* data() const { return buf_.data() + begin_; }
    // Reads until at least `want` bytes are held (at most a message's header and
    // largest payload); false when the connection ended.
    bool fill(int fd, std::size_t want)
    {
        if (buf_.size() - begin_ < want) {
            std::memmove(buf_.data(), buf_.data() + begin_, end_ - begin_);
            end_ -= begin_;
            begin_ = 0;
        }
        while (end_ - begin_ < want) {
            const ssize_t r = recv(fd, buf_.data() + end_, buf_.size() - end_, 0);
            if (r < 0 && errno == EINTR)
                continue;
            if (r <= 0)
                return false;
            end_ += std::size_t(r);
        }
        return true;
    }
    // With nothing held: takes what is there without waiting. 1 with bytes, 0 when
    // none came yet, -1 when the connection ended.
    int take(int fd)
    {
        for (;;) {
            const ssize_t r = recv(fd, buf_.data() + end_, buf_.size() - end_, MSG_DONTWAIT);
            if (r > 0) {
                end_ += std::size_t(r);
                return 1;
            }
            if (r < 0 && errno == EINTR)
                continue;
            return r < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) ? 0 : -1;
        }
    }
    void drop(std::size_t n)
    {
        begin_ += n;
        if (begin_ == end_)
            begin_ = end_ = 0;
    }

private:
    std::vector<std::uint8_t> buf_ = std::vector<std::uint8_t>(USBSIM_HEADER + 0xFFFF + 4096);
    std::size_t begin_ = 0, end_ = 0;
};

void append_msg(std::vector<std::uint8_t>& out, std::uint8_t type, const std::vector<std::uint8_t>& data)
{
    out.push_back(type);
    out.push_back(std::uint8_t(data.size()));
    out.push_back(std::uint8_t(data.size() >> 8));
    out.insert(out.end(), data.begin(), data.end());
}

bool send_all(int fd, const std::vector<std::uint8_t>& m)
{
    std::size_t done = 0;
    while (done < m.size()) {
        ssize_t r = send(fd, m.data() + done, m.size() - done, MSG_NOSIGNAL);
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            return false;
        done += std::size_t(r);
    }
    return true;
}

void mkdirs(const std::string& dir)
{
    for (std::size_t i = 1; i <= dir.size(); ++i)
        if (i == dir.size() || dir[i] == '/')
            mkdir(dir.substr(0, i).c_str(), 0700);
}
}  // namespace

Kx2SimServer::Kx2SimServer(UsbSimDevice& sim, const std::string& name) : sim_(sim), name_(name) {}

Kx2SimServer::~Kx2SimServer()
{
    set_present(false);
    stopping_ = true;
    stop_all();
    // The connection threads use this server to their end: wait until every one has
    // left (a shut-down socket ends its reads, sends and waits).
    std::unique_lock lk(lock_);
    changed_.wait(lk, [this] { return active_.load() == 0; });
}

void Kx2SimServer::attach(std::uint16_t vid, std::uint16_t pid)
{
    vid_ = vid;
    pid_ = pid;
    in_process_ = true;
    set_present(true);
}

bool Kx2SimServer::listen(const std::string& dir)
{
    dir_ = dir;
    in_process_ = false;
    set_present(true);
    return listen_fd_ >= 0;
}

int Kx2SimServer::connect_in_process()
{
    if (!present_ || stopping_.load())
        return -1;
    int sv[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv) != 0)
        return -1;
    start_serving(sv[1]);
    return sv[0];
}

void Kx2SimServer::start_serving(int fd)
{
    {
        std::lock_guard lk(lock_);
        conns_.push_back({fd, false});
        ++active_;
    }
    std::thread([this, fd] { serve(fd); }).detach();
}

// A device handles what reaches it in the order it was sent, also across a close and
// an open: what an older connection had sent before it closed (the end message that
// restarts the drive, say) is handled before the first message of a newer one.
bool Kx2SimServer::older_drained(int fd)
{
    for (const Conn& c : conns_) {
        if (c.fd == fd)
            return true;
        int unread = 0;
        if (c.busy || (ioctl(c.fd, FIONREAD, &unread) == 0 && unread > 0))
            return false;
    }
    return true;
}

void Kx2SimServer::serve(int fd)
{
    bool marked = false;  // what the connection's record says
    auto set_busy = [this, fd, &marked](bool busy) {
        if (busy == marked)
            return;
        marked = busy;
        std::lock_guard lk(lock_);
        for (Conn& c : conns_)
            if (c.fd == fd)
                c.busy = busy;
        changed_.notify_all();
    };
    bool first = true;
    Inbox in;                       // busy while it holds bytes or takes more
    std::vector<std::uint8_t> out;  // the replies to one message, sent at once
    for (;;) {
        if (in.empty()) {
            // Not busy while it waits for a message, busy from before one is taken, so
            // that a newer connection waits until this one has handled it. A link
            // waits for each reply before it asks again: the wait comes first, not a
            // receive that would find nothing on almost every request.
            if (stopping_.load())
                break;
            set_busy(false);
            pollfd ready{fd, POLLIN, 0};
            if (poll(&ready, 1, -1) < 0 && errno != EINTR)
                break;
            if (stopping_.load())
                break;
            set_busy(true);
            const int got = in.take(fd);
            if (got < 0)
                break;
            if (got == 0)
                continue;
        }
        if (stopping_.load() || !in.fill(fd, USBSIM_HEADER))
            break;
        const std::size_t n = in.data()[1] | (in.data()[2] << 8);
        if (!in.fill(fd, USBSIM_HEADER + n))
            break;
        const std::uint8_t type = in.data()[0];
        const std::uint8_t* data = in.data() + USBSIM_HEADER;
        if (first) {
            first = false;
            std::unique_lock lk(lock_);
            changed_.wait_for(lk, std::chrono::seconds(5), [&] { return stopping_.load() || older_drained(fd); });
        }
        out.clear();
        if (type == USBSIM_CONTROL_IN && n >= 8) {
            append_msg(out, USBSIM_CONTROL_REPLY, sim_.control_in(data));
        } else if (type == USBSIM_BULK_OUT) {
            int delay = 0;
            auto replies = sim_.handle(data, int(n), &delay);
            if (int us = sim_.reply_delay_us.load(); us > 0 && !replies.empty())
                std::this_thread::sleep_for(std::chrono::microseconds(us));
            if (delay > 0) {
                pollfd p{fd, 0, 0};
                poll(&p, 1, delay);  // a hang-up ends the wait early
            }
            for (auto& r : replies)
                append_msg(out, USBSIM_BULK_IN, r);
        }
        if (!send_all(fd, out))
            break;
        in.drop(USBSIM_HEADER + n);
    }
    std::lock_guard lk(lock_);
    conns_.erase(std::remove_if(conns_.begin(), conns_.end(), [fd](const Conn& c) { return c.fd == fd; }),
                 conns_.end());
    close(fd);
    active_.fetch_sub(1);
    changed_.notify_all();
}

void Kx2SimServer::accept_loop()
{
    for (;;) {
        pollfd p[2] = {{listen_fd_, POLLIN, 0}, {wake_fd_, POLLIN, 0}};
        if (poll(p, 2, -1) < 0 && errno != EINTR)
            return;
        if (p[1].revents)
            return;
        if (!(p[0].revents & POLLIN))
            continue;
        int fd = accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            continue;
        start_serving(fd);
    }
}

void Kx2SimServer::stop_all()
{
    std::lock_guard lk(lock_);
    for (const Conn& c : conns_)
        shutdown(c.fd, SHUT_RDWR);
    changed_.notify_all();
}

void Kx2SimServer::set_present(bool present)
{
    if (present == present_)
        return;
    if (present) {
        present_ = true;
        if (in_process_) {
            usb_sim_attach(name_, vid_, pid_, [this] { return connect_in_process(); });
            return;
        }
        mkdirs(dir_);
        std::string file = dir_ + "/" + name_ + ".sock";
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        if (file.size() >= sizeof addr.sun_path) {
            present_ = false;
            return;
        }
        std::memcpy(addr.sun_path, file.c_str(), file.size() + 1);
        unlink(file.c_str());
        listen_fd_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (listen_fd_ < 0 || bind(listen_fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
            ::listen(listen_fd_, 8) != 0) {
            if (listen_fd_ >= 0)
                close(listen_fd_);
            listen_fd_ = -1;
            present_ = false;
            return;
        }
        int pipefd[2];
        if (pipe2(pipefd, O_CLOEXEC) != 0) {
            close(listen_fd_);
            listen_fd_ = -1;
            present_ = false;
            return;
        }
        wake_fd_ = pipefd[0];
        wake_write_ = pipefd[1];
        accept_thread_ = std::thread([this] { accept_loop(); });
        return;
    }
    present_ = false;
    if (in_process_) {
        usb_sim_detach(name_);
    } else if (listen_fd_ >= 0) {
        if (write(wake_write_, "x", 1) < 0) {
            // the accept loop also ends when its socket closes
        }
        if (accept_thread_.joinable())
            accept_thread_.join();
        close(listen_fd_);
        close(wake_fd_);
        close(wake_write_);
        listen_fd_ = wake_fd_ = wake_write_ = -1;
        unlink((dir_ + "/" + name_ + ".sock").c_str());
    }
    stop_all();
}
