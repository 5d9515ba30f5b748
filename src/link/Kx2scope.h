#pragma once
// The oscilloscope state that the KX2 link reads and writes: capture flags, the
// drive's read index and ring size, the variable table and channel choice that the
// scope set-up sends, the waveform-generator flag and the sample ring that the
// scope window reads.
#include <atomic>
#include <cstdint>
#include <mutex>

// One scope variable as the link uses it.
struct _Osc_Var {
    std::uint16_t code = 0;  // drive code; its low byte is sent in the set-up
    std::int32_t lim_max = 0;
    std::int32_t lim_min = 0;
    std::uint32_t scale = 0;
    std::uint16_t format = 0;  // bits 4-5 kind, bit 6 unsigned, bits 7-11 bit number
};

constexpr int OSC_RING_SIZE = 41002;
constexpr int OSC_MAX_VARS = 128;

struct _Osc_Link {
    std::atomic<std::uint8_t> capture_active{0};
    std::atomic<std::uint8_t> sampling_req{0};
    std::atomic<std::uint8_t> wave_on{0};
    std::atomic<std::uint16_t> read_index{0};  // sent with command 11
    std::atomic<std::uint16_t> ring_size{0};   // the drive's sample ring, from reply 12
    // variable table, channel choice and sampling periods (guarded by lock)
    std::mutex lock;
    _Osc_Var vars[OSC_MAX_VARS];
    std::uint16_t var_count = 0;
    std::uint16_t chan_var[4] = {};  // variable index per channel
    std::uint16_t period_code[32] = {};
    std::uint16_t period_index = 0;
    std::uint8_t stat_copy[40] = {};  // drive status while capturing
    // sample ring (guarded by lock)
    double ring[OSC_RING_SIZE][4] = {};
    std::uint32_t ring_w = 0;
    std::uint32_t ring_r = 0;
    std::uint32_t ring_fill = 0;
};

extern _Osc_Link OscLink;

// Advances the ring's write position by n (wrapping at 41,002), updates the fill
// count and returns the new write position; the caller holds OscLink.lock.
std::uint32_t fz_cmp_ring_advance(std::uint32_t n);
