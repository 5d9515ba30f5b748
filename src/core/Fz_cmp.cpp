/*
 * Passes four-channel samples from one producer to one consumer through a lock-free ring, unpacks
 * bit-packed samples and sums bytes. Each side publishes its own index with a release store that
 * the other acquires. Emptying is a handshake: a request is counted, the next push restarts at
 * slot 0 and acknowledges, then the consumer zeroes its cursor and confirms the epoch.
 */
#include "core/Fz_cmp.h"

std::uint32_t fz_cmp_ring_add(std::uint32_t a, std::uint32_t b, std::uint32_t n)
{
    // With a and b below n one subtraction is enough: 6 + 3 in a ring of 8 gives 1.
    const std::uint32_t s = a + b;
    return s >= n ? s - n : s;
}

std::uint32_t fz_cmp_ring_sub(std::uint32_t a, std::uint32_t b, std::uint32_t n) { return a >= b ? a - b : n + a - b; }

bool fz_cmp_ring_push(_Osc_Ring& ring, const double v[4])
{
    std::uint32_t done = ring.reset_done.load(std::memory_order_relaxed);
    const std::uint32_t req = ring.reset_req.load(std::memory_order_acquire);
    std::uint32_t w;
    if (req != done) {
        // The consumer asked for an empty ring: start again at slot 0.
        w = 0;
        ring.write.store(0, std::memory_order_relaxed);
        // Released after the zeroed write index, so a consumer that sees the acknowledgement
        // cannot read the index from before the emptying.
        ring.reset_done.store(req, std::memory_order_release);
        done = req;
    } else {
        w = ring.write.load(std::memory_order_relaxed);
    }
    const std::uint32_t next = fz_cmp_ring_add(w, 1, OSC_RING_SIZE);
    // Until the consumer has taken up the emptying, its read index is 0.
    const std::uint32_t tail =
        ring.read_epoch.load(std::memory_order_acquire) == done ? ring.read.load(std::memory_order_acquire) : 0;
    // One slot stays unused, since equal indices mean empty; a full ring drops the new sample.
    if (next == tail) {
        ring.overrun.store(1, std::memory_order_relaxed);
        ring.dropped.fetch_add(1, std::memory_order_relaxed);
        return false;
    }
    for (int c = 0; c < 4; ++c)
        ring.slot[w][c] = v[c];
    ring.write.store(next, std::memory_order_release);
    return true;
}

// Only counts the request; until a push acknowledges it, the consumer finds nothing pending.
void fz_cmp_ring_reset(_Osc_Ring& ring) { ring.reset_req.fetch_add(1, std::memory_order_acq_rel); }

std::uint32_t fz_cmp_ring_write_pos(_Osc_Ring& ring, _Osc_Reader& rd)
{
    const std::uint32_t req = ring.reset_req.load(std::memory_order_relaxed);
    if (req != rd.epoch) {
        if (ring.reset_done.load(std::memory_order_acquire) != req)
            return rd.cur;  // not yet emptied: nothing to read
        rd.cur = 0;
        rd.consumed = 0;
        rd.tail = 0;
        rd.epoch = req;
        ring.read.store(0, std::memory_order_release);
        // Stored after the zero read index, so the producer cannot pair this epoch with the old
        // index.
        ring.read_epoch.store(req, std::memory_order_release);
    }
    return ring.write.load(std::memory_order_acquire);
}

std::uint32_t fz_cmp_ring_pending(_Osc_Ring& ring, _Osc_Reader& rd)
{
    const std::uint32_t w = fz_cmp_ring_write_pos(ring, rd);  // may move the cursor to 0
    return fz_cmp_ring_sub(w, rd.cur, OSC_RING_SIZE);
}

void fz_cmp_ring_consume_to(_Osc_Ring& ring, _Osc_Reader& rd, std::uint32_t to)
{
    const std::uint32_t moved = fz_cmp_ring_sub(to, rd.cur, OSC_RING_SIZE);
    rd.consumed = rd.consumed + moved >= OSC_RING_SIZE ? OSC_RING_SIZE : rd.consumed + moved;
    rd.cur = to;
    // The look-back can never reach more than the slots behind the cursor that the
    // producer has not been given yet.
    std::uint32_t keep = rd.hold < rd.consumed ? rd.hold : rd.consumed;
    // With tail 8, cursor 14 and a hold raised to 10, at most 6 slots are kept.
    const std::uint32_t behind_old_tail = fz_cmp_ring_sub(rd.cur, rd.tail, OSC_RING_SIZE);
    if (keep > behind_old_tail)
        keep = behind_old_tail;  // slots given away once are not taken back
    rd.tail = fz_cmp_ring_back(rd.cur, keep);
    ring.read.store(rd.tail, std::memory_order_release);
}

bool fz_cmp_ring_take_overrun(_Osc_Ring& ring) { return ring.overrun.exchange(0, std::memory_order_relaxed) != 0; }

// Indexed by the two-bit code from the stream, so the row order matters.
const _Cmp_Width fz_cmp_width_table[4] = {{8, 4, 0}, {64, 7, 1}, {512, 10, 2}, {0, 32, 3}};

namespace {
struct BitReader {
    const std::uint8_t* buf;
    std::size_t byte;
    unsigned bit;
    unsigned take()
    {
        const unsigned v = (buf[byte] >> bit) & 1u;
        if (++bit == 8) {
            bit = 0;
            ++byte;
        }
        return v;
    }
};
}  // namespace

std::uint8_t fz_cmp_unpack_sample(const std::uint8_t* buf, _Bit_Cursor& cur, std::int32_t out[4], std::size_t len)
{
    if (std::size_t(cur.byte) + 1 >= len)
        return 0;
    BitReader r{buf, cur.byte, cur.bit & 7u};
    unsigned width[4];
    unsigned total = 0;
    for (unsigned& w : width) {
        const unsigned code = r.take() | (r.take() << 1);
        w = fz_cmp_width_table[code].width;
        total += w;
    }
    // The byte that follows the sample's last bit must be present too.
    const std::size_t k = ((cur.bit & 7u) + 8u + total) / 8u;
    // From bit 0 with four 4-bit values, 8 + 16 bits give k = 3: four bytes must be present though
    // the sample fills three. A refusal leaves the cursor and out untouched.
    if (std::size_t(cur.byte) + k >= len)
        return 0;
    for (int c = 0; c < 4; ++c) {
        std::uint32_t v = 0;
        for (unsigned i = 0; i < width[c]; ++i)
            v |= std::uint32_t(r.take()) << i;
        // Sign extension: 15 in 4 bits has bit 3 set and becomes -1. Width 32 is excluded because
        // a shift by 32 is undefined.
        if (width[c] < 32 && (v >> (width[c] - 1)) & 1u)
            v |= ~std::uint32_t(0) << width[c];
        out[c] = std::int32_t(v);
    }
    cur.byte = std::uint16_t(r.byte);
    cur.bit = std::uint8_t(r.bit);
    return 1;
}

// Adds little-endian 16-bit words to *sum with end-around carry: 0xFFFF + 2 folds to 2. An odd
// last byte counts as a low byte, so when summing in pieces all but the last need an even length.
void fz_cmp_sum16(const std::uint8_t* buf, std::uint16_t* sum, std::size_t len)
{
    std::uint32_t s = *sum;
    const std::size_t even = len & ~std::size_t(1);
    for (std::size_t i = 0; i < even; i += 2) {
        s += std::uint32_t(buf[i + 1]) * 256u + buf[i];
        if (s >= 0x10000)
            s = (s & 0xFFFF) + (s >> 16);
    }
    if (len & 1)
        s += buf[len - 1];
    while (s > 0xFFFF)
        s = (s & 0xFFFF) + (s >> 16);
    *sum = std::uint16_t(s);
}
