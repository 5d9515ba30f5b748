#pragma once
// The scope of a simulated drive: four channels sampled at the period of the last
// set-up as the drive's time passes, and handed out as the replies of either family
// want them (KX2: raw 32-bit values; KX1: the bit-packed, delta-coded stream with its
// overflow flag). A channel streams the drive's own variable that the set-up selected,
// or a waveform a test chooses in its place.
#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <vector>

#include "sim/Simclock.h"

struct SimWave {
    // Drive: the channel streams the drive's variable (SimScope::drive_value).
    enum Kind { Drive, Constant, Sine, Square, Ramp, Step };
    Kind kind = Drive;
    double amplitude = 0;  // raw units
    double offset = 0;
    double period_s = 0.01;  // sine, square, ramp
    double step_at_s = 0;    // step: offset before, offset + amplitude from then on
    // Square: offset + amplitude in the first half of each period, offset - amplitude in
    // the second (rising edges at whole periods). Ramp: from offset - amplitude up to
    // offset + amplitude over each period.
    double at(double t) const;
};

class SimScope {
public:
    using Sample = std::array<std::int32_t, 4>;

    SimScope();

    // Chosen by the test before the set-up.
    SimWave wave[4];
    // The drive's clock (the steady clock unless set) and its variables: raw value of
    // the variable of that code at that time; asked for in time order, under the lock
    // that guards the drive. No function: the drive's variables read 0.
    SimClock* clock = nullptr;
    std::function<std::int32_t(unsigned code, double t)> drive_value;
    // Variable codes of the four channels from the last set-up.
    std::uint8_t code(int c) const;
    std::atomic<bool> kx1_force_overflow{false};  // the next KX1 sample reply reports an overflow

    // A set-up starts sampling at the period (seconds) with sample 0 at once.
    void start(double period_s);
    void stop();
    bool running() const;
    double period() const;
    // Raw value of channel c of sample k, for a channel that follows a waveform.
    std::int32_t value(int c, std::uint64_t k) const;

    // KX2 set-up (commands 12 and 13): codes and period code (100 us units) from the request.
    void kx2_setup(const std::uint8_t* req, int len, bool start_new);
    // Moves the samples that came due into the drive's queue; the oldest fall out
    // when more than `ring` wait.
    void kx2_fill(std::deque<std::vector<std::uint32_t>>& queue, std::size_t ring);

    // KX1 set-up (command 12): codes and the period index into the KX1 table (milliseconds).
    void kx1_setup(const std::uint8_t* payload, std::size_t n);
    // Payload of a KX1 sample reply: flags, a 4-byte piece of the 28-byte status, then at
    // most `max_bytes` of the packed stream. More than `ring` bytes waiting overflow the
    // drive's buffer: the reply reports it and sampling stops.
    std::vector<std::uint8_t> kx1_reply(const std::uint8_t status[28], std::size_t max_bytes, std::size_t ring);

    // Packs the samples that came due into the KX1 stream (kx1_reply does it too).
    void kx1_collect();
    // Samples handed out since the set-up.
    std::uint64_t sent() const;
    // Packs samples as the KX1 drive does, continuing the bit stream and the prediction.
    void kx1_encode(const Sample& s);
    // Whole bytes of the packed stream taken from its front (at most max).
    std::vector<std::uint8_t> kx1_take_bytes(std::size_t max);

private:
    std::uint64_t due_locked() const;
    double clock_now() const;
    Sample sample_locked(std::uint64_t k);
    void encode_locked(const Sample& s);
    std::vector<std::uint8_t> take_locked(std::size_t max);

    mutable std::mutex m_;
    bool running_ = false;
    double period_ = 0.001;
    double t0_ = 0;  // drive time of sample 0
    std::uint8_t codes_[4] = {};
    std::uint64_t next_ = 0;  // next sample number to hand out
    // KX1 stream
    std::vector<std::uint8_t> bits_;  // packed stream, last byte partly filled
    unsigned bit_count_ = 0;          // bits in bits_
    std::int32_t hist_[4][3] = {};
    unsigned piece_ = 0;
};
