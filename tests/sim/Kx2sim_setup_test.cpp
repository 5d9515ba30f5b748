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

// List and single reads name their dictionary by the row selector: row 0200h is the
// 4-byte IP address at 112 in the general dictionary and the 2-byte Modbus register at
// 1360; a selector whose dictionary lacks a row falls back to the general rows.
TEST(Kx2SimSetup, ListAndSingleReadsAnswerFromTheSelectedDictionary)
{
    Kx2Sim s(2);
    s.set_fieldbus(1);  // a Modbus drive: its own dictionary is not what decides
    wr_le32(s.image + 112, 0xC0A80A05);
    wr_le16(s.image + 1360, 0x1234);
    struct Case {
        std::uint8_t selector;
        std::vector<std::uint8_t> value;
    };
    const Case cases[] = {
        {0, {0x05, 0x0A, 0xA8, 0xC0}},
        {1, {0x34, 0x12}},
        {4, {0x05, 0x0A, 0xA8, 0xC0}},  // no row 0200h under Profibus: the general one
    };
    for (const Case& c : cases) {
        const std::uint16_t word = std::uint16_t(c.selector << 6);
        auto list = ask(s, 30, {std::uint8_t(word | 1), std::uint8_t(word >> 8), 0x00, 0x02, 0});
        ASSERT_EQ(list.size(), 1u);
        EXPECT_EQ(rd_le32(list[0].data() + 2), 1u) << int(c.selector);
        EXPECT_EQ(std::vector<std::uint8_t>(list[0].begin() + 6, list[0].end()), c.value) << int(c.selector);

        auto one = ask(s, 31, {std::uint8_t(word), std::uint8_t(word >> 8), 0x00, 0x02, 0, 0, 0});
        ASSERT_EQ(one.size(), 1u);
        EXPECT_EQ(rd_le16(one[0].data() + 2), c.value.size()) << int(c.selector);
        EXPECT_EQ(std::vector<std::uint8_t>(one[0].begin() + 4, one[0].end()), c.value) << int(c.selector);
    }
}

// Without a fieldbus, forced "Power on" (I.0) powers the drive and "Enable Ref." (I.1)
// beside it makes it operational: only then does the motor turn, and the status never
// shows a stopped drive turning on its own.
TEST(Kx2SimSetup, ForcedInputsRunTheMotorAndTheStatusAgrees)
{
    Kx2Sim s(0);
    s.set_fieldbus(0);
    s.clock.hold();
    auto status = [&] {
        const auto r = ask(s, 0, {});
        EXPECT_EQ(r.size(), 1u);
        return r.empty() ? std::vector<std::uint8_t>(40) : std::vector<std::uint8_t>(r[0].begin() + 2, r[0].end());
    };
    auto force = [&](std::uint16_t inputs) { ask(s, 8, {4, std::uint8_t(inputs), std::uint8_t(inputs >> 8)}); };
    auto speed = [](const std::vector<std::uint8_t>& st) { return std::int32_t(rd_le32(st.data() + 12)); };
    auto current = [](const std::vector<std::uint8_t>& st) { return std::int16_t(rd_le16(st.data() + 16)); };

    force(0x0001);
    s.clock.advance(0.5);
    auto st = status();
    EXPECT_EQ(st[0] & 0x60, 0x20);
    EXPECT_EQ(speed(st), 0) << "powered, not operational: no motion";

    force(0x0003);
    s.clock.advance(0.5);
    st = status();
    EXPECT_EQ(st[0] & 0x60, 0x60);
    EXPECT_EQ(speed(st), 1500);
    EXPECT_NEAR(current(st), 123, 2);

    force(0x0000);
    s.clock.advance(0.1);
    st = status();
    EXPECT_EQ(st[0] & 0x60, 0x00);
    EXPECT_GT(speed(st), 0) << "coasting";
    EXPECT_LT(speed(st), 1500);
    EXPECT_EQ(current(st), 0);
    s.clock.advance(5);
    EXPECT_EQ(speed(status()), 0);
}
