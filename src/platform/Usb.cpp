/*
 * Gives real and simulated USB devices one set of calls: usb_open() picks the backend from the
 * path, and dev->sim then steers the later calls either to the usb_lu_ functions or to the socket
 * code here. For a simulated device, sim_send() frames outgoing messages, while sim_wait()
 * receives bytes, lets sim_parse() sort them into the bulk and control queues, and takes the next
 * message from the queue it was asked for. A wait for one queue can therefore fill the other, and
 * nothing is lost between calls. UsbAbortEvent pairs a flag with a pollable descriptor so that
 * another thread can end such a wait.
 */
#include "platform/Usb.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <poll.h>
#include <string>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/Devenum_usb.h"
#include "platform/Simwait.h"
#include "platform/Usb_internal.h"
#include "platform/Usbsim_wire.h"

using Clock = std::chrono::steady_clock;

// Non-blocking, so the read in reset() returns at once when the counter is zero. If eventfd fails,
// fd_ is -1 and the flag works alone.
UsbAbortEvent::UsbAbortEvent() { fd_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC); }

UsbAbortEvent::~UsbAbortEvent()
{
    if (fd_ >= 0)
        close(fd_);
}

// Without the lock, a reset() that ran between the flag and the write of a set()
// found nothing to read, and the write then left the descriptor readable with the
// flag clear: every later wait woke at once and spun.
void UsbAbortEvent::set()
{
    std::lock_guard lk(lock_);
    // Repeated calls write once, so the counter stays at 1 until reset() drains it.
    if (set_.load())
        return;
    set_ = true;  // before the descriptor: a waiter woken by it sees the flag
    std::uint64_t one = 1;
    if (fd_ >= 0 && write(fd_, &one, sizeof one) < 0) {
        // the flag alone still ends the wait at its next slice
    }
}

void UsbAbortEvent::reset()
{
    std::lock_guard lk(lock_);
    if (!set_.load())
        return;
    // An eventfd read needs an 8-byte buffer and sets the counter back to zero, which ends the
    // readable state.
    std::uint64_t v;
    if (fd_ >= 0 && read(fd_, &v, sizeof v) < 0) {
        // nothing was pending
    }
    set_ = false;  // after the descriptor: it is never readable with the flag clear
}

bool UsbAbortEvent::is_set() const { return set_.load(); }

int usb_backend_init()
{
    usb_lu_init();
    return 1;
}

bool usb_backend_ready() { return usb_lu_ready(); }

void usb_backend_exit() { usb_lu_exit(); }

// ---- simulated devices --------------------------------------------------------

static bool sim_send(UsbDev* dev, std::uint8_t type, const std::uint8_t* data, int count, int* err)
{
    // Checked before anything is sent: a payload over the limit would overrun msg below.
    if (dev->gone || count < 0 || count > USBSIM_MAX_PAYLOAD) {
        *err = dev->gone ? ENODEV : EINVAL;
        return false;
    }
    std::uint8_t msg[USBSIM_HEADER + USBSIM_MAX_PAYLOAD];  // header and payload in one send
    msg[0] = type;
    // Low byte first: a count of 300 (0x012C) is sent as 0x2C, 0x01.
    msg[1] = std::uint8_t(count);
    msg[2] = std::uint8_t(count >> 8);
    if (count)
        std::memcpy(msg + USBSIM_HEADER, data, count);
    const std::size_t size = std::size_t(USBSIM_HEADER + count);
    std::size_t done = 0;
    // A stream socket may accept only part of the message, so the loop goes on from the first
    // unsent byte.
    while (done < size) {
        // MSG_NOSIGNAL turns a closed peer into an EPIPE error instead of a SIGPIPE that would end
        // the process.
        ssize_t n = send(dev->fd, msg + done, size - done, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            *err = errno ? errno : EPIPE;
            // Part of a message may already be out, and the peer could no longer find the next
            // header, so the device counts as lost from here on.
            dev->gone = true;
            return false;
        }
        done += std::size_t(n);
    }
    return true;
}

// Moves whole messages from the input buffer into their queues.
static void sim_parse(UsbDev* dev)
{
    std::size_t pos = 0;
    // Stops at the first incomplete message and keeps its bytes for the next receive. With 10
    // bytes buffered and a first length of 4, that message takes 7; the other 3 are a header, and
    // if it announces 2 more bytes they stay in inbuf.
    while (dev->inbuf.size() - pos >= std::size_t(USBSIM_HEADER)) {
        std::size_t len = dev->inbuf[pos + 1] | (dev->inbuf[pos + 2] << 8);
        if (dev->inbuf.size() - pos < USBSIM_HEADER + len)
            break;
        std::vector<std::uint8_t> payload(dev->inbuf.begin() + pos + USBSIM_HEADER,
                                          dev->inbuf.begin() + pos + USBSIM_HEADER + len);
        if (dev->inbuf[pos] == USBSIM_BULK_IN)
            dev->bulk_in.push_back(std::move(payload));
        else if (dev->inbuf[pos] == USBSIM_CONTROL_REPLY)
            dev->control.push_back(std::move(payload));
        // Also skips a message of another type, which is dropped without upsetting the framing.
        pos += USBSIM_HEADER + len;
    }
    dev->inbuf.erase(dev->inbuf.begin(), dev->inbuf.begin() + pos);
}

// Waits for a message of one queue; 1 with the message, 2 time-out, 3 abort, 0 error.
static int sim_wait(UsbDev* dev, std::deque<std::vector<std::uint8_t>>& queue, std::vector<std::uint8_t>& out, int* err,
                    int timeout_ms, UsbAbortEvent* abort)
{
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
        // Tested before the queue, so an abort wins over data that is ready; the message stays
        // queued for a later call.
        if (abort && abort->is_set())
            return 3;
        if (!queue.empty()) {
            out = std::move(queue.front());
            queue.pop_front();
            return 1;
        }
        // Tested after the queue, so messages that arrived before the peer closed are still
        // delivered.
        if (dev->gone) {
            *err = ENODEV;
            return 0;
        }
        // The cast cuts toward zero: 0.4 ms left gives 0, and the wait ends only once a full
        // millisecond has passed the deadline. A time-out of 0 thus normally still polls the
        // socket.
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left < 0)
            return 2;
        pollfd fds[2] = {{dev->fd, POLLIN, 0}, {abort ? abort->fd() : -1, POLLIN, 0}};
        // The extra millisecond makes up for the cut fraction; without it the last part of a
        // millisecond would be spent in polls of 0 ms.
        int n = poll(fds, abort ? 2 : 1, int(left) + 1);
        if (n < 0 && errno != EINTR) {
            *err = errno;
            return 0;
        }
        if (n > 0 && (fds[0].revents & (POLLIN | POLLHUP | POLLERR))) {
            std::uint8_t tmp[8192];
            ssize_t r = recv(dev->fd, tmp, sizeof tmp, MSG_DONTWAIT);
            if (r > 0) {
                dev->inbuf.insert(dev->inbuf.end(), tmp, tmp + r);
                sim_parse(dev);
            } else if (r == 0 || (errno != EAGAIN && errno != EINTR)) {
                // No return here: the next pass reports ENODEV, or delivers a message if one is
                // queued.
                dev->gone = true;
            }
        }
    }
}

// ---- dispatch ------------------------------------------------------------------

UsbDev* usb_open(const char* path, int* err)
{
    int dummy = 0;
    if (!err)
        err = &dummy;
    *err = 0;
    if (!path || !*path) {
        *err = ENOENT;
        return nullptr;
    }
    std::string p(path);
    bool is_sim = false;
    int fd = usb_sim_connect_path(p, &is_sim);
    if (is_sim) {
        // A path recognised as simulated ends here even when the connection fails; it is not tried
        // with libusb.
        if (fd < 0) {
            *err = ENODEV;
            return nullptr;
        }
        auto* dev = new UsbDev;
        dev->sim = true;
        dev->fd = fd;
        // A fixed pipe list stands in for descriptors. usb_read_pipe() and usb_reset_pipe() test
        // for 0x81 by value, so a change of the bulk IN address must be made there too.
        dev->pipes[0] = {USB_PIPE_BULK, 0x81, 512, 0};
        dev->pipes[1] = {USB_PIPE_BULK, 0x02, 512, 0};
        dev->pipes[2] = {USB_PIPE_INTERRUPT, 0x83, 64, 1};
        dev->pipe_count = 3;
        return dev;
    }
    auto at = p.find("#lu.");
    if (at == std::string::npos) {
        *err = ENOENT;
        return nullptr;
    }
    // The instance runs from behind "#lu." to the next '#' or the end. In "x#lu.1.2#y", at is 1
    // and end is 8, so 3 characters from position 5 give "1.2".
    auto end = p.find('#', at + 4);
    return usb_lu_open(p.substr(at + 4, end == std::string::npos ? std::string::npos : end - at - 4), err);
}

void usb_close(UsbDev* dev)
{
    if (!dev)
        return;
    if (dev->sim) {
        if (dev->fd >= 0)
            close(dev->fd);
        delete dev;
        return;
    }
    usb_lu_close(dev);
}

int usb_query_pipes(UsbDev* dev, UsbPipeInfo* out, int max)
{
    if (!dev)
        return 0;
    int n = 0;
    for (; n < dev->pipe_count && n < max; ++n)
        out[n] = dev->pipes[n];
    return n;
}

int usb_control_in(UsbDev* dev, const std::uint8_t setup[8], std::uint8_t* buf, int count, int* len, int* err,
                   int timeout_ms, UsbAbortEvent* abort)
{
    *len = 0;
    *err = 0;
    if (!dev)
        return 0;
    if (!dev->sim)
        return usb_lu_control_in(dev, setup, buf, count, len, err, timeout_ms);
    std::uint8_t pkt[8];
    std::memcpy(pkt, setup, 8);
    // The length bytes come from count, whatever the caller's setup holds; the copy leaves that
    // setup unchanged.
    pkt[6] = std::uint8_t(count);  // the length the host asks for
    pkt[7] = std::uint8_t(count >> 8);
    if (!sim_send(dev, USBSIM_CONTROL_IN, pkt, 8, err))
        return 0;
    std::vector<std::uint8_t> msg;
    int r = sim_wait(dev, dev->control, msg, err, std::max(timeout_ms, drivesim_reply_floor_ms()), abort);
    if (r != 1)
        return r;
    if (msg.empty()) {
        *err = EPIPE;  // stall
        return 0;
    }
    // A reply longer than the buffer is cut to count, whereas usb_read_pipe() treats one as an
    // error.
    int n = int(msg.size()) < count ? int(msg.size()) : count;
    std::memcpy(buf, msg.data(), n);
    *len = n;
    return 1;
}

static bool has_pipe(UsbDev* dev, std::uint8_t pipe)
{
    for (int i = 0; i < dev->pipe_count; ++i)
        if (dev->pipes[i].id == pipe)
            return true;
    return false;
}

int usb_read_pipe(UsbDev* dev, std::uint8_t pipe, std::uint8_t* buf, int count, int* len, int* err, int timeout_ms,
                  UsbAbortEvent* abort)
{
    *len = 0;
    *err = 0;
    // A wrong direction or unlisted pipe gives 0 with err still 0.
    if (!dev || !(pipe & 0x80) || !has_pipe(dev, pipe))
        return 0;
    if (!dev->sim)
        return usb_lu_transfer(dev, pipe, buf, count, len, err, timeout_ms, abort);
    if (pipe != 0x81) {
        // the interrupt pipe of a simulated drive never carries data
        std::deque<std::vector<std::uint8_t>> none;
        std::vector<std::uint8_t> msg;
        // Waiting on an empty local queue still honours time-out, abort and loss of the device,
        // and bulk data arriving meanwhile is filed in bulk_in.
        return sim_wait(dev, none, msg, err, timeout_ms, abort);
    }
    std::vector<std::uint8_t> msg;
    int r = sim_wait(dev, dev->bulk_in, msg, err, std::max(timeout_ms, drivesim_reply_floor_ms()), abort);
    if (r != 1)
        return r;
    // An empty transfer gives 0 without an error code, as usb_lu_transfer() does.
    if (msg.empty())
        return 0;
    // A transfer longer than the buffer is an overflow, as on a real pipe.
    if (int(msg.size()) > count) {
        *err = EOVERFLOW;
        return 0;
    }
    std::memcpy(buf, msg.data(), msg.size());
    *len = int(msg.size());
    return 1;
}

int usb_write_pipe(UsbDev* dev, std::uint8_t pipe, const std::uint8_t* buf, int count, int* len, int* err,
                   int timeout_ms, UsbAbortEvent* abort)
{
    *len = 0;
    *err = 0;
    if (!dev || (pipe & 0x80) || !has_pipe(dev, pipe))
        return 0;
    // Tested before either backend starts, so result 3 here means nothing was sent.
    if (abort && abort->is_set())
        return 3;
    if (!dev->sim)
        return usb_lu_transfer(dev, pipe, const_cast<std::uint8_t*>(buf), count, len, err, timeout_ms, abort);
    if (!sim_send(dev, USBSIM_BULK_OUT, buf, count, err))
        return 0;
    *len = count;
    return count > 0 ? 1 : 0;
}

int usb_abort_pipe(UsbDev* dev, std::uint8_t pipe)
{
    if (!dev)
        return 0;
    if (!dev->sim)
        return usb_lu_abort_pipe(dev, pipe);
    // A simulated read is pending only inside sim_wait(), which its UsbAbortEvent ends.
    return 1;
}

int usb_reset_pipe(UsbDev* dev, std::uint8_t pipe)
{
    if (!dev)
        return 0;
    if (!dev->sim)
        return usb_lu_reset_pipe(dev, pipe);
    // Only bulk_in is emptied; control replies stay queued.
    if (pipe == 0x81)
        dev->bulk_in.clear();
    return 1;
}
