// The checked frame reader that every reply handler and both simulators read with.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "core/Bytes.h"

namespace {
using Bytes = std::vector<std::uint8_t>;

enum class Pop { U8, Le16, Le32, Be16, Be32 };

// Widens each result to 32 bits so that one table can hold the expected values of all pop kinds.
std::uint32_t pop(FrameReader& f, Pop p)
{
    switch (p) {
    case Pop::U8: return f.u8();
    case Pop::Le16: return f.le16();
    case Pop::Le32: return f.le32();
    case Pop::Be16: return f.be16();
    case Pop::Be32: return f.be32();
    }
    return 0;
}
}  // namespace

TEST(FrameReader, PopsInBothByteOrdersAndFailsWhenShort)
{
    // All bytes differ, so a wrong byte order or a wrong position shows in the value read.
    const Bytes b = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07};
    struct Case {
        std::size_t size;  // bytes the reader sees
        std::vector<Pop> pops;
        std::vector<std::uint32_t> values;
        bool ok;
        std::size_t left;
    };
    // In the third row Le32 takes 01 to 04 and Be16 takes 05 06, which leaves one byte: the reader
    // is ok but not done.
    const Case cases[] = {
        {7, {Pop::U8, Pop::Le16, Pop::Le32}, {0x01, 0x0302, 0x07060504}, true, 0},
        {7, {Pop::U8, Pop::Be16, Pop::Be32}, {0x01, 0x0203, 0x04050607}, true, 0},
        {7, {Pop::Le32, Pop::Be16}, {0x04030201, 0x0506}, true, 1},
        {4, {Pop::Be32}, {0x01020304}, true, 0},
        // short: the failing pop and every later one read zero, nothing is left
        {3, {Pop::Le32, Pop::U8}, {0, 0}, false, 0},
        {3, {Pop::Be16, Pop::Be16, Pop::U8}, {0x0102, 0, 0}, false, 0},
        {1, {Pop::Le16}, {0}, false, 0},
        {0, {Pop::U8}, {0}, false, 0},
        {6, {Pop::Be32, Pop::Le32, Pop::Le16}, {0x01020304, 0, 0}, false, 0},
    };
    for (const auto& c : cases) {
        // The array holds seven bytes whatever size the reader is given, so a read past a shorter
        // size would return a nonzero byte instead of the expected zero.
        FrameReader f(b.data(), c.size);
        std::vector<std::uint32_t> got;
        for (Pop p : c.pops)
            got.push_back(pop(f, p));
        EXPECT_EQ(got, c.values) << "size " << c.size;
        EXPECT_EQ(f.ok(), c.ok) << "size " << c.size;
        EXPECT_EQ(f.left(), c.left) << "size " << c.size;
        // Nothing left is not enough for done: a failed reader also has zero left.
        EXPECT_EQ(f.done(), c.ok && c.left == 0) << "size " << c.size;
    }
}

TEST(FrameReader, TakeCopyAndSubReaderStayInsideTheFrame)
{
    const Bytes b = {9, 8, 7, 6, 5};
    FrameReader f(b.data(), b.size());
    EXPECT_TRUE(f.need(5));
    EXPECT_EQ(f.take(2), b.data());
    EXPECT_EQ(f.here(), b.data() + 2);

    // The slice is 7, 6 and the parent moves past it, so 5 - 2 - 2 = 1 byte stays in f.
    FrameReader s = f.sub(2);
    EXPECT_EQ(s.be16(), 0x0706);
    EXPECT_TRUE(s.done());
    EXPECT_EQ(s.u8(), 0) << "a sub-reader ends where its slice ends";
    EXPECT_FALSE(s.ok());
    EXPECT_TRUE(f.ok()) << "the sub-reader's failure is its own";
    EXPECT_EQ(f.left(), 1u);

    std::uint8_t dst[3] = {0xAA, 0xAA, 0xAA};
    // Three bytes are asked for and one is left; the failure sticks for the calls below.
    EXPECT_FALSE(f.copy(dst, 3));
    EXPECT_EQ(dst[0], 0xAA) << "a short copy writes nothing";
    EXPECT_FALSE(f.ok());
    EXPECT_EQ(f.take(0), nullptr) << "a failed reader takes nothing, not even zero bytes";
    EXPECT_FALSE(f.skip(0));

    FrameReader g(b.data(), b.size());
    // Cutting a slice longer than the frame fails parent and slice alike, unlike reading past the
    // end of a valid slice.
    FrameReader too_long = g.sub(6);
    EXPECT_FALSE(too_long.ok());
    EXPECT_EQ(too_long.left(), 0u);
    EXPECT_FALSE(g.ok());

    // A null pointer counts as an empty frame whatever length comes with it.
    FrameReader none(nullptr, 10);
    EXPECT_EQ(none.left(), 0u);
    EXPECT_EQ(none.u8(), 0);
    EXPECT_FALSE(none.ok());
    FrameReader empty(b.data(), 0);
    EXPECT_TRUE(empty.done());
    EXPECT_TRUE(empty.copy(dst, 0));
}
