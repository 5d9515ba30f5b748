/*
 * Checks the sample decoder and the ring that carries samples from one producer to one consumer.
 * Packed bit fields are unpacked through a cursor, and 16-bit sums are compared whole and in
 * chunks. The ring tests push numbered samples, move a reader along and check what is stored,
 * dropped or held for rereading. The producer owns the write index, so a reset asked for by the
 * consumer takes effect in the ring only at the next push. The last test runs both sides in
 * separate threads.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "core/Fz_cmp.h"

namespace {
// Packs fields least significant bit first, as the KX1 drive sends them.
struct BitPacker {
    std::vector<std::uint8_t> bytes;
    // Total bits written so far; its remainder by 8 is the next free bit in the last byte.
    unsigned bits = 0;
    void put(std::uint32_t v, unsigned width)
    {
        for (unsigned i = 0; i < width; ++i, ++bits) {
            // A new byte starts only when a bit is about to go into it, so a sample ending on a
            // byte boundary leaves no spare byte behind.
            if (bits % 8 == 0)
                bytes.push_back(0);
            if ((v >> i) & 1u)
                bytes.back() = std::uint8_t(bytes.back() | (1u << (bits % 8)));
        }
    }
    // Writes all four 2-bit width codes first and then the four fields, each as wide as its code
    // says. Four codes 0 give 8 + 4 x 4 = 24 bits.
    void sample(const unsigned code[4], const std::uint32_t v[4])
    {
        for (int c = 0; c < 4; ++c)
            put(code[c], 2);
        for (int c = 0; c < 4; ++c)
            put(v[c], fz_cmp_width_table[code[c]].width);
    }
};

// Each sample carries its number in a form that shows a torn slot.
void make_sample(std::uint32_t k, double v[4])
{
    // The four values are different functions of k, so a slot mixing two samples fails sample_is.
    // All of them are exact in a double, which allows comparing with ==.
    v[0] = k;
    v[1] = -double(k);
    v[2] = 2.0 * k;
    v[3] = k + 0.5;
}
bool sample_is(const double* v, double k) { return v[0] == k && v[1] == -k && v[2] == 2 * k && v[3] == k + 0.5; }

std::unique_ptr<_Osc_Ring> new_ring() { return std::make_unique<_Osc_Ring>(); }
}  // namespace

TEST(FzCmp, RingIndexArithmeticWrapsAtTheRingSize)
{
    // The expected values rest on a ring of 41,002 slots: 41000 + 5 = 41005 wraps to 3, and 3 -
    // 41000 wraps to 5.
    const std::uint32_t n = OSC_RING_SIZE;
    EXPECT_EQ(fz_cmp_ring_add(41001, 1, n), 0u);
    EXPECT_EQ(fz_cmp_ring_add(41000, 5, n), 3u);
    EXPECT_EQ(fz_cmp_ring_add(0, 41001, n), 41001u);
    EXPECT_EQ(fz_cmp_ring_sub(3, 41000, n), 5u);
    EXPECT_EQ(fz_cmp_ring_sub(41000, 3, n), 40997u);
    EXPECT_EQ(fz_cmp_ring_sub(7, 7, n), 0u);
    EXPECT_EQ(fz_cmp_ring_back(0, 1), 41001u);
    EXPECT_EQ(fz_cmp_ring_back(10, 3), 7u);
}

TEST(FzCmp, UnpackEachWidthCodeWithSignExtension)
{
    // The rows sit at the sign limits of each width: 4 bits for code 0, 7 for code 1, 10 for code
    // 2 and 32 for code 3. For example 0x40 has only the top one of 7 bits set and reads as -64.
    const struct {
        unsigned code;
        std::uint32_t field;
        std::int32_t value;
    } cases[] = {
        {0, 0x7, 7},
        {0, 0x8, -8},
        {0, 0xF, -1},
        {1, 0x3F, 63},
        {1, 0x40, -64},
        {2, 0x1FF, 511},
        {2, 0x200, -512},
        {2, 0x3FF, -1},
        {3, 0x80000000, INT32_MIN},
        {3, 0x7FFFFFFF, INT32_MAX},
        {3, 0xDEADBEEF, std::int32_t(0xDEADBEEF)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.code << " " << std::hex << c.field);
        // The field in channel 2, after a one-bit start offset; other channels code 0.
        BitPacker p;
        // The offset makes fields straddle byte boundaries, and the cursor below starts at bit 1
        // to skip it.
        p.put(1, 1);
        const unsigned codes[4] = {0, 0, c.code, 0};
        const std::uint32_t values[4] = {5, 0xA, c.field, 3};
        p.sample(codes, values);
        p.bytes.push_back(0);  // the byte after the sample
        _Bit_Cursor cur{0, 1};
        std::int32_t out[4] = {};
        ASSERT_EQ(fz_cmp_unpack_sample(p.bytes.data(), cur, out, p.bytes.size()), 1);
        EXPECT_EQ(out[0], 5);
        // 0xA is 1010 in four bits, so the sign bit is set and the value is 10 - 16 = -6.
        EXPECT_EQ(out[1], -6);
        EXPECT_EQ(out[2], c.value);
        EXPECT_EQ(out[3], 3);
        // The cursor must stop right behind the sample, where the next one would start. The extra
        // byte went straight into the vector and is not counted in p.bits.
        EXPECT_EQ(cur.byte * 8u + cur.bit, p.bits);
    }
}

TEST(FzCmp, UnpackWaitsForTheByteAfterTheSample)
{
    // All codes 0: 8 + 16 bits, exactly three bytes.
    const std::uint8_t buf[4] = {0x00, 0x21, 0x43, 0xFF};
    std::int32_t out[4] = {9, 9, 9, 9};
    _Bit_Cursor cur;
    // Three bytes hold every bit of the sample, yet the call returns 0 until a fourth is there.
    // Cursor and output stay as they were, so the caller can repeat the call once more data has
    // arrived.
    EXPECT_EQ(fz_cmp_unpack_sample(buf, cur, out, 3), 0);
    EXPECT_EQ(cur.byte, 0);
    EXPECT_EQ(out[0], 9);
    EXPECT_EQ(fz_cmp_unpack_sample(buf, cur, out, 1), 0);
    EXPECT_EQ(fz_cmp_unpack_sample(buf, cur, out, 0), 0);
    ASSERT_EQ(fz_cmp_unpack_sample(buf, cur, out, 4), 1);
    EXPECT_EQ(out[0], 1);
    EXPECT_EQ(out[1], 2);
    EXPECT_EQ(out[2], 3);
    EXPECT_EQ(out[3], 4);
    EXPECT_EQ(cur.byte, 3);
    EXPECT_EQ(cur.bit, 0);
}

TEST(FzCmp, Sum16FoldsCarriesAndSumsInChunks)
{
    const std::uint8_t a[] = {0x01, 0x02, 0x03};
    std::uint16_t s = 0;
    // Bytes are paired low byte first and an odd last byte counts as a low byte: 0x0201 + 0x0003 =
    // 0x0204.
    fz_cmp_sum16(a, &s, 3);
    EXPECT_EQ(s, 0x0204);
    const std::uint8_t ff[] = {0xFF, 0xFF, 0xFF, 0xFF};
    s = 0;
    // 0xFFFF + 0xFFFF = 0x1FFFE; adding the carry back to the low half gives 0xFFFF.
    fz_cmp_sum16(ff, &s, 4);
    EXPECT_EQ(s, 0xFFFF);
    std::uint8_t data[101];
    for (int i = 0; i < 101; ++i)
        data[i] = std::uint8_t(i * 37 + 11);
    std::uint16_t whole = 0, parts = 0;
    fz_cmp_sum16(data, &whole, 101);
    // The first chunk has an even length, so the bytes of the second pair up as they do in the
    // whole. An odd first chunk would shift the pairing and change the sum.
    fz_cmp_sum16(data, &parts, 40);
    fz_cmp_sum16(data + 40, &parts, 61);
    EXPECT_EQ(whole, parts);
}

TEST(FzCmp, FullRingDropsTheNewestAndFlagsTheOverrun)
{
    auto ring = new_ring();
    _Osc_Reader rd;
    double v[4];
    // One slot stays empty, because equal write and read indices mean an empty ring.
    for (std::uint32_t k = 0; k < OSC_RING_SIZE - 1; ++k) {
        make_sample(k, v);
        ASSERT_TRUE(fz_cmp_ring_push(*ring, v)) << k;
    }
    EXPECT_FALSE(fz_cmp_ring_take_overrun(*ring));
    make_sample(99999, v);
    EXPECT_FALSE(fz_cmp_ring_push(*ring, v));  // full: 41,001 unread samples
    EXPECT_TRUE(fz_cmp_ring_take_overrun(*ring));
    EXPECT_FALSE(fz_cmp_ring_take_overrun(*ring));
    EXPECT_EQ(ring->dropped.load(), 1u);
    EXPECT_EQ(fz_cmp_ring_pending(*ring, rd), OSC_RING_SIZE - 1);
    // The rejected sample did not replace the last one stored.
    EXPECT_TRUE(sample_is(ring->slot[OSC_RING_SIZE - 2], OSC_RING_SIZE - 2));

    // Reading one frees one slot; the write index wraps to 0 and then meets the read index.
    fz_cmp_ring_consume_to(*ring, rd, 1);
    make_sample(41001, v);
    EXPECT_TRUE(fz_cmp_ring_push(*ring, v));
    EXPECT_EQ(ring->write.load(), 0u);
    EXPECT_FALSE(fz_cmp_ring_push(*ring, v));
}

TEST(FzCmp, SlotsHeldBehindTheReaderAreNotOverwritten)
{
    auto ring = new_ring();
    _Osc_Reader rd;
    // The hold is set before anything is consumed, because pushing sees only the ring: consume_to
    // has to pass on a position that lies behind the reader by this much.
    rd.hold = 1000;
    double v[4];
    std::uint32_t pushed = 0;
    for (; pushed < 5000; ++pushed) {
        make_sample(pushed, v);
        ASSERT_TRUE(fz_cmp_ring_push(*ring, v));
    }
    fz_cmp_ring_consume_to(*ring, rd, 5000);
    // 1,000 read samples stay: room for 41,001 - 1,000 unread ones.
    while (true) {
        make_sample(pushed, v);
        if (!fz_cmp_ring_push(*ring, v))
            break;
        ++pushed;
    }
    EXPECT_EQ(fz_cmp_ring_pending(*ring, rd), OSC_RING_SIZE - 1 - 1000);
    // The reader stands at slot 5000, so stepping back 1 to 1,000 slots must find samples 4999
    // down to 4000.
    for (std::uint32_t k = 1; k <= 1000; ++k)
        ASSERT_TRUE(sample_is(ring->slot[fz_cmp_ring_back(rd.cur, k)], 5000 - k)) << k;
}

TEST(FzCmp, EmptyingIsCarriedOutByTheProducerAndReadingStartsAtSlotZero)
{
    auto ring = new_ring();
    _Osc_Reader rd;
    double v[4];
    for (std::uint32_t k = 0; k < 30; ++k) {
        make_sample(k, v);
        fz_cmp_ring_push(*ring, v);
    }
    fz_cmp_ring_consume_to(*ring, rd, 10);
    fz_cmp_ring_reset(*ring);
    EXPECT_EQ(fz_cmp_ring_pending(*ring, rd), 0u);  // asked for: reads as empty at once
    EXPECT_EQ(ring->write.load(), 30u);             // the producer's index is the producer's
    make_sample(500, v);
    fz_cmp_ring_push(*ring, v);
    // The reset was not given the reader. Its position goes from 10 back to 0 in a call that takes
    // rd, so rd.cur is checked only after this one.
    EXPECT_EQ(fz_cmp_ring_pending(*ring, rd), 1u);
    EXPECT_EQ(rd.cur, 0u);
    EXPECT_EQ(rd.consumed, 0u);
    EXPECT_TRUE(sample_is(ring->slot[0], 500));
}

// One producer thread, one consumer: every sample arrives whole and in order, or is
// counted as dropped; the consumer empties the ring now and then, and the slots it
// holds behind its position are never overwritten.
TEST(FzCmp, ProducerThreadAndConsumerShareTheRingWithoutLocks)
{
    auto ring = new_ring();
    constexpr std::uint32_t total = 400000;
    std::atomic<bool> done{false};
    std::atomic<std::uint32_t> stored{0};
    std::thread producer([&] {
        double v[4];
        for (std::uint32_t k = 1; k <= total; ++k) {
            make_sample(k, v);
            if (fz_cmp_ring_push(*ring, v))
                stored.fetch_add(1, std::memory_order_relaxed);
        }
        done = true;
    });
    _Osc_Reader rd;
    rd.hold = 64;
    std::uint32_t received = 0;
    double last = 0;
    std::uint64_t rounds = 0;
    while (true) {
        // Read before the write position: if it is true, every push has already happened, and an
        // empty ring at the end of this round means nothing is left. Read later, it could hide
        // samples pushed in between.
        const bool finished = done.load();
        const std::uint32_t w = fz_cmp_ring_write_pos(*ring, rd);
        // Taken after the call above, which is given rd and may move it back to the start
        // following a reset.
        std::uint32_t r = rd.cur;
        while (r != w) {
            const double* s = ring->slot[r];
            ASSERT_TRUE(sample_is(s, s[0])) << "torn slot " << r;
            ASSERT_GT(s[0], last);
            last = s[0];
            ++received;
            r = fz_cmp_ring_add(r, 1, OSC_RING_SIZE);
        }
        // Slots are released only after they have been checked; released earlier, the producer
        // could overwrite them during the reading.
        fz_cmp_ring_consume_to(*ring, rd, r);
        if (rd.consumed > 0) {
            // After a reset fewer than 64 samples may have been read, so the step back is limited
            // to those that exist.
            const std::uint32_t back = rd.consumed < rd.hold ? rd.consumed : rd.hold;
            ASSERT_TRUE(sample_is(ring->slot[fz_cmp_ring_back(rd.cur, 1)], last));
            ASSERT_TRUE(
                sample_is(ring->slot[fz_cmp_ring_back(rd.cur, back)], ring->slot[fz_cmp_ring_back(rd.cur, back)][0]));
        }
        if (++rounds % 5000 == 0)
            fz_cmp_ring_reset(*ring);
        if (finished && fz_cmp_ring_pending(*ring, rd) == 0)
            break;
        std::this_thread::yield();
    }
    producer.join();
    // What was stored but emptied away by a reset is neither received nor dropped.
    EXPECT_LE(received, stored.load());
    EXPECT_EQ(stored.load() + ring->dropped.load(), total);
    EXPECT_GT(received, 0u);
}
