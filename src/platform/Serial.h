#pragma once
// Serial ports on termios, in the shape the links need: open by name, 8N1 at any baud
// rate, reads with a time-out that a stop event interrupts, writes, purge, bytes
// waiting, RTS and DTR, and line errors and breaks as comm events.
//
// Port names are kept as under /dev without the prefix ("ttyS0", "ttyUSB0", "pts/3").
#include <cstddef>
#include <cstdint>

using SerHandle = int;
constexpr SerHandle SER_INVALID = -1;

// Comm-event bits, as the links test them.
enum : std::uint32_t { SER_EV_RXCHAR = 0x0001, SER_EV_BREAK = 0x0040, SER_EV_ERR = 0x0080 };

// Manual-reset event on an eventfd: set wakes every wait until reset.
class SerStopEvent {
public:
    SerStopEvent();
    ~SerStopEvent();
    SerStopEvent(const SerStopEvent&) = delete;
    SerStopEvent& operator=(const SerStopEvent&) = delete;
    void set();
    void reset();
    bool is_set() const;
    int fd() const { return fd_; }

private:
    int fd_;
};

// Full device path of a port name ("/dev/" + name); empty for names that could leave
// /dev (".." components, empty names).
bool ser_device_path(const char* name, char* out, std::size_t out_size);

// Opens the port for exclusive use, non-blocking, without making it the controlling
// terminal. SER_INVALID when it cannot be opened.
SerHandle ser_open(const char* name);
void ser_close(SerHandle h);

// Raw 8N1, no flow control, no parity checks; the given baud rate (standard or not),
// DTR and RTS on or off. 1 done, 0 refused.
int ser_configure(SerHandle h, std::uint32_t baud, bool dtr, bool rts);
int ser_set_baud(SerHandle h, std::uint32_t baud);
int ser_set_dtr(SerHandle h, bool on);
int ser_set_rts(SerHandle h, bool on);

// Discards what is waiting in both directions.
void ser_purge(SerHandle h);
// Bytes waiting to be read, -1 on error.
int ser_bytes_waiting(SerHandle h);
// Line errors and breaks since the last call (SER_EV_ERR, SER_EV_BREAK), and the bytes
// waiting. 1 done, 0 error.
int ser_clear_errors(SerHandle h, std::uint32_t* events, std::uint32_t* waiting);

// Waits for received bytes or a line event, or the stop event. *mask gets the events.
// 1 event, 2 time-out, 3 stop event, 0 error (port gone). timeout_ms < 0 waits without end.
int ser_wait_event(SerHandle h, const SerStopEvent* stop, int timeout_ms, std::uint32_t* mask);

// Reads up to `count` bytes, waiting at most timeout_ms for the first. 1 done (got > 0),
// 2 time-out, 3 stop event, 0 error.
int ser_read(SerHandle h, std::uint8_t* buf, std::size_t count, std::size_t* got, const SerStopEvent* stop,
             int timeout_ms);

// Writes all bytes within timeout_ms. 1 done, 2 time-out, 0 error.
int ser_write(SerHandle h, const std::uint8_t* buf, std::size_t count, int timeout_ms);

// Sets the rate through the custom-speed interface (any value the driver accepts).
int ser_set_custom_baud(SerHandle h, std::uint32_t baud);

// Line report of a port that a simulator serves in this process. A pty carries the
// bytes but neither RTS and DTR nor the baud rate, so the port reports them: while a
// watch is set for a port name, every change of RTS, DTR or the rate that this process
// makes on a handle opened under that name calls `fn` with the new levels, on the
// caller's thread, after the change. A null `fn` ends the watch; it returns only after a
// call in progress has returned, so the watch's owner may go then.
using SerLineWatch = void (*)(void* ctx, bool rts, bool dtr, std::uint32_t baud);
void ser_watch_lines(const char* name, SerLineWatch fn, void* ctx);
