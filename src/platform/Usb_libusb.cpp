// libusb backend of the USB stand-in: real devices.
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <libusb.h>
#include <mutex>
#include <poll.h>
#include <string>
#include <vector>

#include "platform/Devenum_usb.h"
#include "platform/Usb_internal.h"

namespace {
libusb_context* g_ctx = nullptr;
std::mutex g_init_lock;
// Written under g_init_lock, but atomic so that the other functions can test it without the lock.
std::atomic<int> g_state{0};  // 0 not tried, 1 ready, 2 unavailable

// Turns libusb's own negative codes into the errno values callers get through err; codes not
// listed become EIO.
int lu_errno(int e)
{
    switch (e) {
    case LIBUSB_ERROR_NO_DEVICE: return ENODEV;
    case LIBUSB_ERROR_ACCESS: return EACCES;
    case LIBUSB_ERROR_BUSY: return EBUSY;
    case LIBUSB_ERROR_PIPE: return EPIPE;
    case LIBUSB_ERROR_OVERFLOW: return EOVERFLOW;
    case LIBUSB_ERROR_NOT_FOUND: return ENOENT;
    case LIBUSB_ERROR_TIMEOUT: return ETIMEDOUT;
    default: return EIO;
    }
}

// Names a device by its place on the bus, so the name holds while it stays in the same port. Bus 1
// with ports 2 and 4 gives "1.2.4"; a device without port numbers, such as a root hub, uses its
// address, as in "1.a1".
std::string instance_of(libusb_device* d)
{
    std::uint8_t ports[8];
    int n = libusb_get_port_numbers(d, ports, 8);
    std::string s = std::to_string(libusb_get_bus_number(d));
    if (n <= 0)
        s += ".a" + std::to_string(libusb_get_device_address(d));
    for (int i = 0; i < n; ++i)
        s += "." + std::to_string(ports[i]);
    return s;
}

// Runs inside libusb's event handling for any outcome, cancellation included. user_data points to
// a local of usb_lu_transfer(), which must not return before this has run.
void LIBUSB_CALL transfer_done(libusb_transfer* t) { *static_cast<int*>(t->user_data) = 1; }
}  // namespace

bool usb_lu_init()
{
    std::lock_guard lk(g_init_lock);
    // A failed start is remembered as 2 and not tried again until usb_lu_exit() sets the state
    // back to 0.
    if (g_state.load() != 0)
        return g_state.load() == 1;
    g_state = libusb_init(&g_ctx) == 0 ? 1 : 2;
    return g_state.load() == 1;
}

void usb_lu_exit()
{
    std::lock_guard lk(g_init_lock);
    if (g_state.load() == 1)
        libusb_exit(g_ctx);
    g_ctx = nullptr;
    g_state = 0;
}

// True once a start has been tried, even if libusb turned out to be unavailable.
bool usb_lu_ready() { return g_state.load() != 0; }

void usb_lu_list(std::vector<std::string>& paths)
{
    if (g_state.load() != 1)
        return;
    libusb_device** list = nullptr;
    ssize_t n = libusb_get_device_list(g_ctx, &list);
    // On failure n is negative and the loop does not run.
    for (ssize_t i = 0; i < n; ++i) {
        libusb_device_descriptor desc;
        if (libusb_get_device_descriptor(list[i], &desc) != 0)
            continue;
        // The "lu." prefix is the mark by which usb_open() finds the instance in a path.
        paths.push_back(usb_make_path(desc.idVendor, desc.idProduct, "lu." + instance_of(list[i])));
    }
    // The 1 also drops the list's device references; only path strings are kept.
    if (list)
        libusb_free_device_list(list, 1);
}

UsbDev* usb_lu_open(const std::string& instance, int* err)
{
    if (g_state.load() != 1) {
        *err = ENODEV;
        return nullptr;
    }
    libusb_device** list = nullptr;
    ssize_t n = libusb_get_device_list(g_ctx, &list);
    libusb_device* found = nullptr;
    // Builds the name of each device afresh until one matches, so a path from an earlier listing
    // works as long as the device is still in that place.
    for (ssize_t i = 0; i < n && !found; ++i)
        if (instance_of(list[i]) == instance)
            found = list[i];
    UsbDev* dev = nullptr;
    *err = ENOENT;
    if (found) {
        libusb_device_handle* h = nullptr;
        int r = libusb_open(found, &h);
        if (r == 0) {
            // Must come before the claim: libusb then detaches a kernel driver when claiming and
            // attaches it again on release. The result is ignored because some platforms do not
            // support this.
            libusb_set_auto_detach_kernel_driver(h, 1);
            r = libusb_claim_interface(h, 0);
            if (r != 0) {
                libusb_close(h);
                h = nullptr;
            }
        }
        if (r != 0) {
            *err = lu_errno(r);
        } else {
            dev = new UsbDev;
            dev->handle = h;
            *err = 0;
            // A descriptor that cannot be read does not fail the open; the pipe list stays empty,
            // and has_pipe() then refuses pipe reads and writes.
            libusb_config_descriptor* cfg = nullptr;
            if (libusb_get_active_config_descriptor(found, &cfg) == 0 && cfg->bNumInterfaces > 0 &&
                cfg->interface[0].num_altsetting > 0) {
                const libusb_interface_descriptor& alt = cfg->interface[0].altsetting[0];
                // 16 is the size of UsbDev::pipes; further endpoints are left out.
                for (int e = 0; e < alt.bNumEndpoints && dev->pipe_count < 16; ++e) {
                    const libusb_endpoint_descriptor& ep = alt.endpoint[e];
                    // The low two attribute bits are the transfer type, numbered like USB_PIPE_*:
                    // 0x03 gives 3, interrupt.
                    dev->pipes[dev->pipe_count++] = {std::uint8_t(ep.bmAttributes & 3), ep.bEndpointAddress,
                                                     ep.wMaxPacketSize, ep.bInterval};
                }
            }
            if (cfg)
                libusb_free_config_descriptor(cfg);
        }
    }
    // Freed only now because found is borrowed from the list; an open handle keeps its own
    // reference to the device.
    if (list)
        libusb_free_device_list(list, 1);
    return dev;
}

void usb_lu_close(UsbDev* dev)
{
    if (dev->handle) {
        // The interface is released while the handle is still valid.
        libusb_release_interface(dev->handle, 0);
        libusb_close(dev->handle);
    }
    delete dev;
}

int usb_lu_control_in(UsbDev* dev, const std::uint8_t setup[8], std::uint8_t* buf, int count, int* len, int* err,
                      int timeout_ms)
{
    // libusb takes the setup fields as numbers, so the little-endian pairs are joined: 0x34, 0x12
    // becomes 0x1234. Bytes 6 and 7 are not read, since count gives the length.
    int r = libusb_control_transfer(dev->handle, setup[0], setup[1], std::uint16_t(setup[2] | (setup[3] << 8)),
                                    std::uint16_t(setup[4] | (setup[5] << 8)), buf, std::uint16_t(count),
                                    unsigned(timeout_ms));
    if (r == LIBUSB_ERROR_TIMEOUT)
        return 2;
    if (r < 0) {
        *err = lu_errno(r);
        return 0;
    }
    *len = r;
    // An empty reply gives 0 with err left at 0, which tells it from a failed transfer.
    return r > 0 ? 1 : 0;
}

int usb_lu_transfer(UsbDev* dev, std::uint8_t pipe, std::uint8_t* buf, int count, int* len, int* err, int timeout_ms,
                    UsbAbortEvent* abort)
{
    bool interrupt = false;
    // The type from the pipe list decides how the transfer is filled in; anything but interrupt
    // goes out as bulk.
    for (int i = 0; i < dev->pipe_count; ++i)
        if (dev->pipes[i].id == pipe)
            interrupt = dev->pipes[i].type == USB_PIPE_INTERRUPT;
    libusb_transfer* t = libusb_alloc_transfer(0);
    if (!t) {
        *err = ENOMEM;
        return 0;
    }
    int done = 0;
    // The final 0 switches off libusb's own time-out, leaving the loop below to tell a time-out
    // from an abort.
    if (interrupt)
        libusb_fill_interrupt_transfer(t, dev->handle, pipe, buf, count, transfer_done, &done, 0);
    else
        libusb_fill_bulk_transfer(t, dev->handle, pipe, buf, count, transfer_done, &done, 0);
    int r = libusb_submit_transfer(t);
    if (r != 0) {
        libusb_free_transfer(t);
        *err = lu_errno(r);
        return 0;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    int result = 0;
    bool cancelled = false;
    while (!done) {
        if (!cancelled) {
            // Abort is tested first, so it is reported as 3 even when the deadline has passed too.
            if (abort && abort->is_set())
                result = 3;
            else if (std::chrono::steady_clock::now() >= deadline)
                result = 2;
            if (result) {
                libusb_cancel_transfer(t);
                // Cancelling only asks for the end. Until the callback has run, libusb still uses
                // buf, t and done, so the loop goes on but cancels just once.
                cancelled = true;  // wait until the cancelled transfer comes back
            }
        }
        // Slices of 2 ms bound how long an abort or the deadline can go unnoticed.
        timeval tv{0, 2000};
        // Passing &done lets the call return at once if another thread's event handling has just
        // completed this transfer.
        libusb_handle_events_timeout_completed(g_ctx, &tv, &done);
    }
    if (t->status == LIBUSB_TRANSFER_COMPLETED) {
        // completed, possibly in the same moment as a cancel: the data count
        *len = t->actual_length;
        result = t->actual_length > 0 ? 1 : 0;
    } else if (!cancelled || t->status != LIBUSB_TRANSFER_CANCELLED) {
        *err = t->status == LIBUSB_TRANSFER_NO_DEVICE  ? ENODEV
               : t->status == LIBUSB_TRANSFER_STALL    ? EPIPE
               : t->status == LIBUSB_TRANSFER_OVERFLOW ? EOVERFLOW
                                                       : EIO;
        // Replaces a 2 or 3 set before the cancel: a stall that came first is reported as an error
        // with EPIPE. A transfer that really ended as cancelled keeps its 2 or 3.
        result = 0;
    }
    libusb_free_transfer(t);
    return result;
}

int usb_lu_abort_pipe(UsbDev*, std::uint8_t)
{
    // Transfers are synchronous to their caller and cancelled there; nothing stays pending.
    return 1;
}

// Clears a stall on the endpoint; libusb expects no transfer to be pending on it at that time.
int usb_lu_reset_pipe(UsbDev* dev, std::uint8_t pipe) { return libusb_clear_halt(dev->handle, pipe) == 0 ? 1 : 0; }
