// The simulated KX1 drive as a CANopen drive: list reads of the objects it keeps outside
// its image (identity, control and status words) and of its error history, which holds
// an emergency code no alarm has.
#include <gtest/gtest.h>

#include "core/Bytes.h"
#include "model/Kx1busx.h"
#include "sim/Kx1sim.h"

namespace {
// One CANopen list read of (index, subindex) keys; the reply's payload (mask, values).
std::vector<std::uint8_t> read_list(Kx1Sim& sim, const std::vector<std::pair<std::uint16_t, std::uint8_t>>& keys)
{
    std::vector<std::uint8_t> p{std::uint8_t((KX1_DICT_CANOPEN << 6) | keys.size())};
    for (const auto& [index, sub] : keys) {
        p.push_back(std::uint8_t(index >> 8));
        p.push_back(std::uint8_t(index));
        p.push_back(sub);
    }
    const std::vector<std::uint8_t> f = kx1sim_frame(30, p);
    const std::vector<std::uint8_t> r = sim.handle(f.data(), f.size());
    EXPECT_GE(r.size(), 8u);
    return r.size() >= 8 ? std::vector<std::uint8_t>(r.begin() + 2, r.end() - 2) : std::vector<std::uint8_t>{};
}
}  // namespace

TEST(Kx1SimCanopen, LiveObjectsAndErrorHistory)
{
    Kx1Sim sim;
    sim.word8 = 0x0237;
    sim.ctrl_writes.push_back({0x000F, 0});
    const auto r = read_list(
        sim, {{0x1018, 2}, {0x1018, 3}, {0x6040, 0}, {0x6041, 0}, {0x1000, 0}, {0x1003, 1}, {0x1003, 2}, {0x1003, 0}});
    ASSERT_EQ(r.size(), 4u + 4 + 4 + 2 + 2 + 4 + 4 + 4 + 1);
    EXPECT_EQ(rd_be32(r.data()), 0xFFu);  // every key answered
    EXPECT_EQ(rd_be32(r.data() + 4), 0x00010203u);
    EXPECT_EQ(rd_be32(r.data() + 8), 0x00000007u);
    EXPECT_EQ(rd_be16(r.data() + 12), 0x000Fu);
    EXPECT_EQ(rd_be16(r.data() + 14), 0x0237u);
    EXPECT_EQ(rd_be32(r.data() + 16), 0x00020192u);
    const std::uint32_t known = rd_be32(r.data() + 20), unknown = rd_be32(r.data() + 24);
    EXPECT_EQ(KX1can_emcy_to_alarm(std::uint16_t(known)), 2);  // overcurrent
    EXPECT_EQ(KX1can_emcy_to_alarm(std::uint16_t(unknown)), -1);
    EXPECT_NE(unknown, 0u);
    EXPECT_EQ(r[28], 2);  // number of errors
}
