#pragma once
// A KX2 link without thread, device or drive, for page tests. The pages call the real
// command layer (parameter writes, commands, list reads, block transfers); the frames
// it queues are taken here instead of being sent, and decoded into requests a test
// can compare. The test sets what a drive would have answered (the polled copy of the
// image, live values), the link flags, the main window's edit-state byte and fieldbus
// type, and moves the millisecond clock itself.
//
//   Kx2FakeLink link;                        // connected, answering, image read
//   page_create(&KX2node_pid_vel, 0, &area); // the page under test
//   link.take();                             // forget what create queued
//   ... user action ...
//   auto sent = link.take();                 // what the action queued, in order
//   link.set_polled16(1364, 77);             // the drive's value lands ...
//   link.answer_list();                      // ... when the pending list read ends
//   link.tick(10); page->tick();             // a timer tick 10 ms later
#include <cstddef>
#include <cstdint>
#include <vector>

#include "testutil.h"

// One queued request, decoded by its command.
struct Kx2Request {
    std::uint8_t cmd = 0;
    std::vector<std::uint8_t> frame;  // the whole frame
    // 4, parameter write
    std::uint16_t index = 0;
    std::uint8_t subindex = 0;
    std::uint8_t cls = 0;  // also of 30, list read
    std::uint8_t size = 0;
    bool store = false;
    std::uint32_t value = 0;
    // 8, command with a value
    std::uint8_t code = 0;
    // 30, list read: (index, subindex) per entry
    std::vector<std::pair<std::uint16_t, std::uint8_t>> entries;
    // 3, block read (offset, count); 6, block write (offset, count, data in frame)
    std::uint16_t offset = 0;
    std::uint16_t count = 0;
};

class Kx2FakeLink {
public:
    // Link up in normal mode, drive answering, image read; empty queue; edit state 1
    // (drive answers, not enabled), no fieldbus; the clock stands still.
    Kx2FakeLink();
    ~Kx2FakeLink();
    Kx2FakeLink(const Kx2FakeLink&) = delete;
    Kx2FakeLink& operator=(const Kx2FakeLink&) = delete;

    void set_connected(bool on);
    void set_answering(bool on);
    void set_image_read(bool on);
    void set_boot(bool on);
    void set_mode(std::uint8_t mode);
    // The main window's edit-state byte (bit 0 answers, 1 enabled, 2 operational, 3 PC
    // may edit) and the connected drive's fieldbus type.
    void set_edit_state(std::uint8_t e);
    void set_bus_type(std::uint16_t type);

    // Landing fields: the polled copy of the image (copy 4).
    void set_polled16(std::size_t offset, std::uint16_t value);

    // Every request queued since the last take, in queue order; the queue is empty
    // afterwards. A list read stays pending until answer_list().
    std::vector<Kx2Request> take();
    // Only the requests of one command.
    std::vector<Kx2Request> take(std::uint8_t cmd);
    // The reply to the pending list read arrived (its values are the landing fields as
    // set); a new list read may be queued again.
    void answer_list();
    bool list_pending() const;

    // The millisecond clock.
    void tick(std::int64_t ms) { clock_.advance(ms); }
    std::int64_t now() const { return clock_.now(); }

private:
    TestClock clock_;
};

std::uint16_t kx2_image16(int image, std::size_t offset);
void kx2_set_image16(int image, std::size_t offset, std::uint16_t value);
