// The simulated KX2 drive's alarm memory, rotary selectors and control type, as the
// drive size, fieldbus and alarm pages read them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>

#include "core/Bytes.h"
#include "core/Kx2par.h"
#include "core/Kx2stat.h"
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

namespace {
std::vector<std::uint8_t> single_read(Kx2Sim& s, std::uint16_t index, std::uint16_t want)
{
    const std::uint16_t word = 1 << 6;  // the Modbus dictionary
    auto r = ask(s, 31,
                 {std::uint8_t(word), std::uint8_t(word >> 8), std::uint8_t(index), std::uint8_t(index >> 8), 0,
                  std::uint8_t(want), std::uint8_t(want >> 8)});
    if (r.size() != 1 || r[0].size() < 4)
        return {};
    return std::vector<std::uint8_t>(r[0].begin() + 4, r[0].end());
}

std::vector<std::uint8_t> cam_list_read(Kx2Sim& s)
{
    // 101Ch, then 0316h, 104Ch, 0306h, 101Dh
    const std::uint16_t word = (1 << 6) | 5;
    auto r = ask(s, 30,
                 {std::uint8_t(word), std::uint8_t(word >> 8), 0x1C, 0x10, 0, 0x16, 0x03, 0, 0x4C, 0x10, 0, 0x06, 0x03,
                  0, 0x1D, 0x10, 0});
    return r.size() == 1 ? std::vector<std::uint8_t>(r[0].begin() + 2, r[0].end()) : std::vector<std::uint8_t>{};
}
}  // namespace

// The cam block is read as the cam editor's watch splits it (1,000 + 1,000 + 64 bytes),
// the counts and the modules as the cam page reads them; other lengths past 256 bytes
// get the row alone.
TEST(Kx2SimSetup, CamBlockSingleReads)
{
    Kx2Sim s(0);
    s.set_fieldbus(1);
    for (std::size_t i = 3180; i < 5324; ++i)
        s.image[i] = std::uint8_t(i * 7);
    struct Case {
        std::uint16_t index, want;
        std::size_t offset, size;
    } cases[] = {{0x1100, 1000, 3260, 1000}, {0x12F4, 1000, 4260, 1000}, {0x14E8, 64, 5260, 64}, {0x1100, 16, 3260, 16},
                 {0x102C, 64, 3180, 64},     {0x1100, 1200, 3260, 2},    {0x12F4, 999, 4260, 2}};
    for (const Case& c : cases) {
        const auto v = single_read(s, c.index, c.want);
        EXPECT_EQ(v, std::vector<std::uint8_t>(s.image + c.offset, s.image + c.offset + c.size))
            << std::hex << c.index << " " << std::dec << c.want;
    }
}

// The cam editor's send: the block from 3,260 in chunks, the last with the store flag;
// the drive keeps it over a restart only from that chunk on.
TEST(Kx2SimSetup, CamBlockWriteWithTheStoreFlag)
{
    Kx2Sim s(0);
    s.set_fieldbus(1);
    std::vector<std::uint8_t> block(2064);
    for (std::size_t i = 0; i < block.size(); ++i)
        block[i] = std::uint8_t(i * 13 + 1);
    const std::pair<std::size_t, std::size_t> chunks[] = {{0, 1000}, {1000, 1000}, {2000, 64}};
    for (const auto& [from, n] : chunks) {
        const std::uint16_t off = std::uint16_t(3260 + from);
        const bool last = from + n == block.size();
        std::vector<std::uint8_t> p(5 + n);
        p[0] = std::uint8_t(off >> 8);
        p[1] = std::uint8_t(off);
        p[2] = std::uint8_t(n >> 8);
        p[3] = std::uint8_t(n);
        p[4] = std::uint8_t(from == 0 ? 0x01 : last ? 0x06 : 0x00);  // first chunk; last with the store flag
        std::memcpy(p.data() + 5, block.data() + from, n);
        EXPECT_EQ(ask(s, 6, p).size(), 1u);
        EXPECT_EQ(std::memcmp(s.stored + 3260, block.data(), block.size()) == 0, last) << from;
    }
    EXPECT_EQ(std::memcmp(s.image + 3260, block.data(), block.size()), 0);
    EXPECT_EQ(single_read(s, 0x1100, 16), std::vector<std::uint8_t>(block.begin(), block.begin() + 16));
}

// The cam list reads move the selected cam, the measured phase and the position; under
// the master (with its rewrites on) the block, counts, modules and modes change, the
// pool staying whole; with the PC in control nothing is rewritten.
TEST(Kx2SimSetup, CamLiveRegistersAndMasterRewrites)
{
    Kx2Sim s(0);
    s.set_fieldbus(1);
    s.master_rewrites = true;
    for (int k = 0; k < 8; ++k)
        wr_le16(s.image + 3260 + 2 * k, 64);
    const std::vector<std::uint8_t> before(s.image + 3164, s.image + 5324);
    std::set<std::uint16_t> selected;
    std::set<std::uint32_t> phases;
    for (int i = 0; i < 64; ++i) {
        const auto r = cam_list_read(s);
        ASSERT_EQ(r.size(), 4u + 2 + 2 + 4 + 4 + 2);
        EXPECT_EQ(rd_le32(r.data()), 0x1Fu) << "every entry answered";
        selected.insert(rd_le16(r.data() + 6));
        phases.insert(rd_le32(r.data() + 8));
    }
    EXPECT_EQ(selected.size(), 8u);
    EXPECT_LE(*selected.rbegin(), 7);
    EXPECT_GT(phases.size(), 32u);
    EXPECT_EQ(std::vector<std::uint8_t>(s.image + 3164, s.image + 5324), before) << "the PC controls the drive";

    s.set_bus_master(true);
    for (int i = 0; i < 64; ++i)
        cam_list_read(s);
    unsigned sum = 0;
    for (int k = 0; k < 8; ++k) {
        const unsigned c = rd_le16(s.image + 3260 + 2 * k);
        EXPECT_GE(c, 16u);
        EXPECT_LE(c, 912u);
        sum += c;
    }
    EXPECT_EQ(sum, 512u);
    EXPECT_NE(rd_le16(s.image + 3272), 64) << "the counts of cams 6 and 7 moved";
    EXPECT_NE(std::memcmp(s.image + 3276, before.data() + (3276 - 3164), 2048), 0) << "points";
    EXPECT_NE(std::memcmp(s.image + 3180, before.data() + (3180 - 3164), 64), 0) << "modules";
    EXPECT_NE(rd_le16(s.image + 3166), rd_le16(before.data() + 2)) << "mode bits";
    EXPECT_LE(rd_le16(s.image + 3168), 2);
    EXPECT_LE(rd_le16(s.image + 3170), 3);
    EXPECT_LE(rd_le16(s.image + 3172), 1);

    // Another fieldbus: no cam registers move.
    Kx2Sim can(0);
    can.set_fieldbus(2);
    can.set_bus_master(true);
    can.master_rewrites = true;
    for (int i = 0; i < 16; ++i)
        cam_list_read(can);
    EXPECT_EQ(can.mdb_cam_reads, 0u);
}

namespace {
// A DS402 list read of 6062h, 60FCh, 6064h, 60F4h and 60B1h: the five values, or none
// when an entry is not answered.
std::vector<std::int32_t> ds402_position_read(Kx2Sim& s)
{
    const std::uint16_t word = (2 << 6) | 5;
    auto r = ask(s, 30,
                 {std::uint8_t(word), std::uint8_t(word >> 8), 0x62, 0x60, 0, 0xFC, 0x60, 0, 0x64, 0x60, 0, 0xF4, 0x60,
                  0, 0xB1, 0x60, 0});
    std::vector<std::int32_t> v;
    if (r.size() != 1 || r[0].size() != 2 + 4 + 5 * 4 || rd_le32(r[0].data() + 2) != 0x1F)
        return v;
    for (int i = 0; i < 5; ++i)
        v.push_back(std::int32_t(rd_le32(r[0].data() + 6 + 4 * i)));
    return v;
}
}  // namespace

// On CANopen and EtherCAT the DS402 position values move with each list read and agree
// (demand = measured + error); under the master (with its rewrites on) the mode, status
// byte 3 with it, the gear box and the homing set-up change, the other bits of 201Ah and
// 2205h staying; with the PC in control nothing is rewritten.
TEST(Kx2SimSetup, Ds402LiveValuesAndMasterRewrites)
{
    for (int bus : {2, 3}) {
        SCOPED_TRACE(bus);
        Kx2Sim s(0);
        s.set_fieldbus(bus);
        s.set_bus_master(false);
        s.master_rewrites = true;
        s.ds402_master_period = 4;
        s.image[7185] = 0xA6;
        wr_le16(s.image + 1664, 0x1230);
        const std::vector<std::uint8_t> before(s.image, s.image + sizeof s.image);
        const auto first = ds402_position_read(s);
        ASSERT_EQ(first.size(), 5u);
        std::set<std::int32_t> offsets;
        for (int i = 0; i < 16; ++i) {
            const auto v = ds402_position_read(s);
            ASSERT_EQ(v.size(), 5u);
            EXPECT_EQ(v[0], v[2] + v[3]);
            EXPECT_EQ(v[1], v[0]);
            offsets.insert(v[4]);
        }
        EXPECT_NE(ds402_position_read(s)[2], first[2]);
        EXPECT_GT(offsets.size(), 8u);
        EXPECT_TRUE(std::equal(before.begin(), before.end(), s.image)) << "the PC controls the drive";

        s.set_bus_master(true);
        std::set<int> modes, methods;
        for (int i = 0; i < 64; ++i) {
            ds402_position_read(s);
            EXPECT_EQ(s.status[offsetof(_Drv_Stat, ctrl_type)], s.image[7128]);
            modes.insert(std::int8_t(s.image[7128]));
            methods.insert(std::int8_t(s.image[7152]));
        }
        for (int mode : {1, 3, 4, 6})  // besides the mode the drive came up with
            EXPECT_TRUE(modes.count(mode)) << mode;
        EXPECT_GE(methods.size(), 4u);
        EXPECT_EQ(s.image[7185] & 0xFE, 0xA6);
        EXPECT_EQ(rd_le16(s.image + 1664) & 0xFFFE, 0x1230);
        EXPECT_NE(rd_le16(s.image + 1666), rd_le16(before.data() + 1666)) << "gear numerator";
        EXPECT_NE(rd_le32(s.image + 1628), rd_le32(before.data() + 1628)) << "switch search speed";
    }
}
