#pragma once
// What the producers of the scope samples (the link threads) and their consumer (the
// scope window) share: the index arithmetic of the sample ring, storing and reading
// samples, the decoder of the KX1 bit-packed samples and the 16-bit sum of the older
// trace files.
#include <cstddef>
#include <cstdint>

#include "core/Oscxvar.h"

// a + b, less n when that reaches n (a and b below n).
std::uint32_t fz_cmp_ring_add(std::uint32_t a, std::uint32_t b, std::uint32_t n);
// Distance from index b forward to index a: a - b, or n + a - b when a is below b.
std::uint32_t fz_cmp_ring_sub(std::uint32_t a, std::uint32_t b, std::uint32_t n);

// ---- producer (link thread) -----------------------------------------------------------

// Stores one sample of four values and advances the write index. Carries out a pending
// emptying first. On a full ring the sample is dropped, the overrun flag set and false
// returned.
bool fz_cmp_ring_push(_Osc_Ring& ring, const double v[4]);

// ---- consumer (scope window) ---------------------------------------------------------

// The consumer's own position in the ring.
struct _Osc_Reader {
    std::uint32_t cur = 0;       // next slot to read
    std::uint32_t consumed = 0;  // samples read since the ring was last emptied (at most the ring size)
    std::uint32_t hold = 0;      // samples behind `cur` that stay readable (look-back of the trigger)
    std::uint32_t tail = 0;      // read index last published
    std::uint32_t epoch = 0;     // emptying the position belongs to
};

// Asks the producer to empty the ring. Until it has, the ring reads as empty.
void fz_cmp_ring_reset(_Osc_Ring& ring);
// The write index as far as the consumer may read (the reader's cursor while an
// emptying is pending). Once the producer has emptied the ring the reader starts
// again at slot 0 with nothing consumed.
std::uint32_t fz_cmp_ring_write_pos(_Osc_Ring& ring, _Osc_Reader& rd);
// Number of unread samples.
std::uint32_t fz_cmp_ring_pending(_Osc_Ring& ring, _Osc_Reader& rd);
// Moves the cursor forward to `to` (an index between the cursor and the write index)
// and gives the producer the slots that are neither unread nor within `hold` behind it.
void fz_cmp_ring_consume_to(_Osc_Ring& ring, _Osc_Reader& rd, std::uint32_t to);
// Slot k samples behind index i.
inline std::uint32_t fz_cmp_ring_back(std::uint32_t i, std::uint32_t k)
{
    return i >= k ? i - k : i + OSC_RING_SIZE - k;
}
// Clears and returns the overrun flag.
bool fz_cmp_ring_take_overrun(_Osc_Ring& ring);

// ---- KX1 packed samples -----------------------------------------------------------------

// Position in a byte buffer: byte index and bit index 0..7 (bit 0 least significant).
struct _Bit_Cursor {
    std::uint16_t byte = 0;
    std::uint8_t bit = 0;
};

// Width table of the packed samples, indexed by the 2-bit width code.
struct _Cmp_Width {
    std::uint32_t bound;  // 2^(width-1), 0 for the full width
    std::uint8_t width;
    std::uint8_t code;
};
extern const _Cmp_Width fz_cmp_width_table[4];

// Decodes one sample at the cursor: 1 with the four values and the cursor moved past
// the sample; 0 when the buffer does not yet hold the whole sample and one more byte
// (nothing written, cursor unchanged).
std::uint8_t fz_cmp_unpack_sample(const std::uint8_t* buf, _Bit_Cursor& cur, std::int32_t out[4], std::size_t len);

// Adds the buffer to a running 16-bit ones'-complement sum (no final complement).
void fz_cmp_sum16(const std::uint8_t* buf, std::uint16_t* sum, std::size_t len);
