#pragma once
// USB device access in the shape the link layer expects from the WinUSB driver:
// open a device interface by its path, read its pipe list, vendor control
// transfers, pipe reads and writes with a time-out, and an abort event that ends
// a pending call from another thread.
//
// Two backends stand behind one interface: libusb-1.0 for real devices, and
// simulated devices reached over a stream socket (a drive simulator in the same
// process, or the vantrel-drivesim program on a Unix-domain socket).
//
// Results of the I/O calls: 1 done, 2 time-out, 3 aborted, 0 error (the system
// error code through the err out parameter).
#include <atomic>
#include <cstdint>
#include <mutex>

// The USB vendor identifier of the KX2 drives, the one place it is kept.
constexpr std::uint16_t USB_VID_KX2 = 0x1209;
// Product identifier of a KX2 drive.
constexpr std::uint16_t USB_PID_KX2 = 0x0001;
// Vendor and product of the microcontroller's USB boot device.
constexpr std::uint16_t USB_VID_BOOT = 0x045B;
constexpr std::uint16_t USB_PID_BOOT = 0x0025;

// Pipe types as the pipe list reports them.
enum : std::uint8_t { USB_PIPE_CONTROL = 0, USB_PIPE_ISO = 1, USB_PIPE_BULK = 2, USB_PIPE_INTERRUPT = 3 };

struct UsbPipeInfo {
    std::uint8_t type = 0;  // USB_PIPE_*
    std::uint8_t id = 0;    // endpoint address, bit 7 = IN
    std::uint16_t max_packet = 0;
    std::uint8_t interval = 0;
};

// Manual-reset event that ends a pending pipe call with result 3. The flag and the
// descriptor change together under a lock, so the descriptor is readable exactly
// while the event is set (a wait that polls it can neither miss a set nor spin on
// a stale one).
class UsbAbortEvent {
public:
    UsbAbortEvent();
    ~UsbAbortEvent();
    UsbAbortEvent(const UsbAbortEvent&) = delete;
    UsbAbortEvent& operator=(const UsbAbortEvent&) = delete;
    void set();
    void reset();
    bool is_set() const;
    int fd() const { return fd_; }  // readable while set

private:
    int fd_ = -1;
    std::atomic<bool> set_{false};
    std::mutex lock_;  // set() and reset()
};

struct UsbDev;  // an open device interface

// Makes the backend ready (idempotent). Simulated devices work even when libusb
// cannot start. Returns 1.
int usb_backend_init();
bool usb_backend_ready();
// Ends the libusb backend; open devices must be closed first.
void usb_backend_exit();

// Opens the device interface of an enumerated path (lower case). Null on failure,
// with the error code in err.
UsbDev* usb_open(const char* path, int* err);
void usb_close(UsbDev* dev);

// Pipes of interface 0, alternate setting 0, in endpoint order; returns the count.
int usb_query_pipes(UsbDev* dev, UsbPipeInfo* out, int max);

// Vendor control transfer from the device: setup packet of 8 bytes, count bytes into buf.
int usb_control_in(UsbDev* dev, const std::uint8_t setup[8], std::uint8_t* buf, int count, int* len, int* err,
                   int timeout_ms, UsbAbortEvent* abort);
int usb_read_pipe(UsbDev* dev, std::uint8_t pipe, std::uint8_t* buf, int count, int* len, int* err, int timeout_ms,
                  UsbAbortEvent* abort);
int usb_write_pipe(UsbDev* dev, std::uint8_t pipe, const std::uint8_t* buf, int count, int* len, int* err,
                   int timeout_ms, UsbAbortEvent* abort);
// Cancels what is pending on a pipe; reset also drops data the device queued for it.
int usb_abort_pipe(UsbDev* dev, std::uint8_t pipe);
int usb_reset_pipe(UsbDev* dev, std::uint8_t pipe);
