// The simulated KX2 drive's alarm memory, rotary selectors and control type, as the
// drive size, fieldbus and alarm pages read them.
#include <gtest/gtest.h>

#include <cstring>

#include "core/Bytes.h"
#include "core/Kx2par.h"
#include "sim/Kx2sim.h"
#include "testutil.h"

namespace {
std::vector<Kx2Frame> ask(Kx2Sim& s, std::uint8_t cmd, const std::vector<std::uint8_t>& payload)
{
    const Kx2Frame req = Kx2Sim::frame(cmd, payload);
    int delay = 0;
    return s.handle(req.data(), int(req.size()), &delay);
}
}  // namespace

TEST(Kx2SimSetup, AlarmMemoryRingFilledAndCleared)
{
    Kx2Sim s(0);
    const std::uint8_t* area = s.image + KX2_OFF(head_byte);
    s.raise_alarm((1u << 10) | (1u << 3));  // codes 4 and 11
    EXPECT_EQ(area[0], 1);
    EXPECT_EQ(area[1], 0x84);
    EXPECT_EQ(area[2], 0x8B);
    for (int k = 0; k < 16; ++k)
        s.record_alarm(0x05);
    EXPECT_EQ(area[0], 1) << "the ring wraps";
    auto head = ask(s, 5, {});
    ASSERT_EQ(head.size(), 1u);
    ASSERT_EQ(head[0].size(), 2u + 17u);
    EXPECT_EQ(std::memcmp(head[0].data() + 2, area, 17), 0);
    ask(s, 8, {1, 1, 0});
    for (int k = 0; k < 17; ++k)
        EXPECT_EQ(area[k], 0) << k;
}

TEST(Kx2SimSetup, SelectorQueryAndControlType)
{
    Kx2Sim s(0);
    s.set_selector(0x0185);
    auto q = ask(s, 7, {7});
    ASSERT_EQ(q.size(), 1u);
    EXPECT_EQ(rd_le16(q[0].data() + q[0].size() - 2), 0x0185);

    s.set_fieldbus(1);
    ASSERT_EQ(rd_le16(s.image + KX2_OFF(fieldbus_type)), 1);
    // Byte 88 written with the CANopen bit: the image serves type 2 from now on.
    std::vector<std::uint8_t> w = {0x47, 0x00, 0, std::uint8_t(0 | (2 << 3)), 0x18, 0, 0, 0};
    ask(s, 4, w);
    EXPECT_EQ(rd_le16(s.image + KX2_OFF(fieldbus_flags)), 0x18);
    EXPECT_EQ(rd_le16(s.image + KX2_OFF(fieldbus_type)), 2);
}
