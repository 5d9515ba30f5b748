// Conversion of KX1 drive and motor files of data major 2 into the current layout.
//
// Layout 2 kept 16-bit speeds, encoder pulses and homing speeds that are 32-bit now,
// and moved the speed and homing groups; the motor section had no application offset,
// pole pitch or encoder offset field of its own.
#include <cstring>

#include "core/Bytes.h"
#include "kx1/files/Kx1files.h"
#include "model/Kx1init.h"

namespace {
// Field moves from the old image s into the new image t, both in PC byte order.
struct Moves {
    std::uint8_t* t;
    const std::uint8_t* s;
    void u16(std::size_t to, std::size_t from) const { wr_le16(t + to, rd_le16(s + from)); }
    void u32(std::size_t to, std::size_t from) const { wr_le32(t + to, rd_le32(s + from)); }
    // A 16-bit old value widened to 32 bits, unsigned or signed.
    void zx(std::size_t to, std::size_t from) const { wr_le32(t + to, rd_le16(s + from)); }
    void sx(std::size_t to, std::size_t from) const
    {
        wr_le32(t + to, std::uint32_t(std::int32_t(std::int16_t(rd_le16(s + from)))));
    }
};

// Single-turn bits (12 when unset) and multi-turn bits (0 when out of range) from the
// old pair at from into the new pair at to.
void turn_bits(std::uint8_t* to, const std::uint8_t* from)
{
    const std::uint16_t single = rd_le16(from);
    const std::uint16_t multi = rd_le16(from + 2);
    wr_le16(to, single ? single : 12);
    wr_le16(to + 2, multi < 31 ? multi : 0);
}
}  // namespace

void KX1drvfile_convert(std::uint8_t major, _Kx1_Par& target, const std::uint8_t* file)
{
    if (major != 2)
        return;
    const std::uint8_t* old = file + DRVFILE_HEADER;
    std::memcpy(&target, old, sizeof target);
    KX1init_pos_table(target);
    std::uint8_t* t = kx1par_bytes(target);
    const Moves m{t, old};
    // motor
    t[130] = std::uint8_t(old[130] & ~0x02);
    wr_le32(t + 120, 0);
    wr_le32(t + 124, 10000);
    m.u16(128, 154);
    m.zx(152, 152);
    turn_bits(t + 164, old + 164);
    // speed settings, two sets
    m.zx(548, 554);
    m.sx(552, 556);
    m.sx(556, 560);
    m.zx(560, 564);
    m.sx(564, 566);
    m.sx(568, 568);
    for (std::size_t i = 0; i < 5; ++i)  // ramps and jerk
        m.u32(572 + 4 * i, 576 + 4 * i);
    m.u16(592, 562);
    m.u16(594, 548);
    m.u16(596, 550);
    m.u16(598, 552);
    m.u16(600, 558);
    m.u16(602, 570);
    m.u16(604, 572);
    // velocity group
    m.u16(670, 660);
    m.zx(660, 662);
    m.u16(668, 664);
    m.sx(664, 666);
    // homing
    m.u16(712, 700);
    m.zx(700, 702);
    m.zx(704, 704);
    t[20] = KX1_PC_VER_MAJOR;
    t[21] = KX1_PC_VER_MINOR;
}

void KX1motor_convert(std::uint8_t major, _Kx1_Mot& target, const std::uint8_t* file)
{
    if (major != 2)
        return;
    // The old motor file held image bytes 132..191: old image offset k at file byte k - 104.
    constexpr std::size_t base = KX1_MOT_OFFSET;
    std::uint8_t t[sizeof(_Kx1_Mot)] = {};
    wr_le32(t + 4, 10000);
    wr_le16(t + (128 - base), rd_le16(file + 50));
    std::memcpy(t + (132 - base), file + 28, 20);
    wr_le32(t + (152 - base), rd_le16(file + 48));
    std::memcpy(t + (156 - base), file + 52, 8);
    turn_bits(t + (164 - base), file + 60);
    std::memcpy(&target, t, sizeof t);
}
