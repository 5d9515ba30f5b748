// Conversion of KX1 drive files (layouts 2 and 3) into the KX2 image: the KX2
// defaults, then the KX1 fields that have a KX2 counterpart.
#include <cstring>

#include "core/Bytes.h"
#include "core/Globvar.h"
#include "kx2/files/Kx2files.h"
#include "model/Kx2init.h"

using kx2::A;

namespace {
// Holds the two images that every copy works between, t the KX2 target and s the KX1 source
// without its file header. Both sides are addressed by plain byte offsets and no range is checked,
// so each offset and length must lie within its image.
struct Conv {
    std::uint8_t* t;
    const std::uint8_t* s;
    // Copies n bytes unchanged.
    void cp(std::size_t to, std::size_t from, std::size_t n) const { std::memcpy(t + to, s + from, n); }
    // Unsigned 16-bit source widened to 32 bits.
    void zx(std::size_t to, std::size_t from) const { wr_le32(t + to, rd_le16(s + from)); }
    // Signed 16-bit source widened to 32 bits.
    void sx(std::size_t to, std::size_t from) const
    {
        // The cast through int16_t carries the sign into the upper half: source bytes 9C FF are
        // -100 and become FFFFFF9Ch, where zx would give 65436.
        wr_le32(t + to, std::uint32_t(std::int32_t(std::int16_t(rd_le16(s + from)))));
    }
    // Unsigned byte widened to 16 bits.
    void bzx(std::size_t to, std::size_t from) const { wr_le16(t + to, s[from]); }
};

// Writes defaults first and KX1 fields over them, so a field that no copy reaches keeps its KX2
// default. Several target offsets are written twice, and the later copy wins; the CANopen blocks
// rely on this and must stay after the general ones.
void convert(std::uint8_t* target, const std::uint8_t* src, bool v3)
{
    _Kx2_Par defaults{};
    KX2init_axis_blocks(&defaults, A().size_code, A().voltage_class);
    // Replaces the whole target image, so nothing the caller had in it survives.
    std::memcpy(target, defaults.raw, sizeof defaults.raw);
    const Conv c{target, src};
    // This one source field decides below whether factors and set points come from the drive's own
    // fields or from the DS402 objects.
    const unsigned bus = rd_le16(src + 110);  // 0 none, 1 Modbus, 2 CANopen
    // A bus value above 2 satisfies neither flag, so the factor and gear fields then keep their
    // defaults.
    const bool own_factors = bus <= 1;
    const bool canopen = bus == 2;

    // drive, communication and control
    c.cp(28, 28, 26);
    c.cp(1292, 54, 10);
    c.cp(56, 64, 2);
    c.cp(92, 94, 14);
    c.cp(90, 110, 2);
    c.cp(88, 108, 2);
    // Must follow the copy to 88, which replaces this byte. Bit 3 then tells whether a bus is in
    // use: 01h becomes 09h with bus 2, and 09h becomes 01h with bus 0.
    target[88] = std::uint8_t(bus ? target[88] | 0x08 : target[88] & ~0x08);
    c.cp(140, 118, 2);
    // motor
    target[216] = std::uint8_t((target[216] & ~0x02) | (src[130] & 0x02));
    c.cp(218, 132, 16);
    c.cp(234, 148, 2);
    c.cp(212, 150, 2);
    c.cp(214, v3 ? 128 : 154, 2);
    // Layout 3 already stores this value in 32 bits; layout 2 has 16 bits, so the upper half must
    // be written as zero to replace the default there.
    if (v3)
        c.cp(204, 152, 4);
    else
        c.zx(204, 152);
    c.cp(236, 156, 8);
    c.cp(208, 164, 4);
    // Layout 2 gets no copy for these fields and keeps the defaults.
    if (v3) {
        c.cp(164, 404, 4);
        c.cp(168, 408, 2);
        c.cp(196, 120, 4);
        c.cp(200, 124, 4);
        c.cp(244, 168, 2);
        c.cp(520, 224, 26);
    }
    // axis
    c.cp(1360, 182, 12);
    c.cp(1374, 194, 10);
    c.cp(1394, 216, 6);
    c.cp(1384, 204, 8);
    c.cp(1356, 212, 4);
    c.cp(1400, 222, 2);
    if (v3)
        c.cp(1418, 264, 2);
    // Modbus control
    c.cp(6406, 464, 2);
    c.cp(6404, 466, 2);
    c.cp(6384, 468, 8);
    if (v3) {
        c.cp(6402, 506, 2);
        c.cp(6396, 508, 4);
        c.cp(6400, 512, 2);
        c.cp(6412, 514, 2);
    }
    // Offsets 1304 and 1312 have two possible sources: these for bus 0 and 1, the DS402 objects
    // further down for CANopen.
    if (own_factors) {
        c.cp(1312, 476, 16);
        c.cp(1304, 632, 8);
    }
    c.cp(1344, 492, 4);
    c.cp(1352, 496, 2);
    c.cp(6410, 498, 2);
    c.cp(6392, 500, 4);
    c.cp(6408, 504, 2);
    // speed mode
    c.cp(1590, v3 ? 594 : 548, 6);
    if (v3) {
        c.cp(1544, 548, 4);
        c.cp(1548, 552, 4);
    } else {
        c.zx(1544, 554);
        c.sx(1548, 556);
    }
    c.cp(1596, v3 ? 600 : 558, 2);
    if (v3)
        c.cp(1552, 556, 4);
    else
        c.sx(1552, 560);
    c.cp(1588, v3 ? 592 : 562, 2);
    if (v3) {
        c.cp(1556, 560, 4);
        c.cp(1560, 564, 4);
        c.cp(1564, 568, 4);
    } else {
        c.zx(1556, 564);
        c.sx(1560, 566);
        c.sx(1564, 568);
    }
    c.cp(1598, v3 ? 602 : 570, 4);
    c.cp(1568, v3 ? 572 : 576, 20);
    // positioning
    c.cp(1780, v3 ? 670 : 660, 2);
    // With CANopen, 1728 and the whole range 1732 to 1747 are replaced again in the DS402 part.
    c.cp(1728, 616, 4);
    c.cp(1736, 620, 12);
    c.cp(1752, 640, 4);
    if (v3)
        c.cp(1732, 660, 4);
    else
        c.zx(1732, 662);
    c.cp(1784, v3 ? 668 : 664, 2);
    if (v3)
        c.cp(1328, 664, 4);
    else
        c.sx(1328, 666);
    c.cp(1336, 652, 8);
    c.cp(1756, 644, 4);
    c.cp(1760, 648, 4);
    if (v3) {
        c.cp(1786, 672, 2);
        c.cp(1748, 676, 4);
    }
    // homing
    c.cp(1640, v3 ? 712 : 700, 2);
    if (v3) {
        c.cp(1628, 700, 4);
        c.cp(1632, 704, 4);
    } else {
        c.zx(1628, 702);
        c.zx(1632, 704);
    }
    c.cp(1636, 708, 4);
    // electronic gear
    if (own_factors) {
        c.cp(1664, 728, 12);
        c.cp(1676, 740, 24);
        c.cp(1700, 764, 4);
        c.cp(1704, 768, 4);
        c.cp(1708, 772, 2);
    }
    // torque mode, the opaque table, input filters
    c.cp(5364, 792, 8);
    if (v3) {
        c.cp(264, 876, 256);
        c.cp(1402, 250, 12);
    }
    // CANopen communication
    c.cp(6512, 1576, 2);
    c.cp(6514, 1578, 1);
    c.cp(6516, 1580, 12);
    for (std::size_t n = 0; n < 4; ++n) {
        c.cp(6528 + 8 * n, 1596 + 8 * n, 4);
        c.cp(6532 + 8 * n, 1600 + 8 * n, 1);
    }
    // Source records are 16 bytes apart and target records 12, with the fields in another order.
    // For n = 1 the four bytes at 1788 go to 6716, the byte at 1792 to 6724, the word at 1794 to
    // 6720 and the byte at 1796 to 6725.
    for (std::size_t n = 0; n < 4; ++n) {
        c.cp(6704 + 12 * n, 1772 + 16 * n, 4);
        c.cp(6712 + 12 * n, 1776 + 16 * n, 1);
        c.cp(6708 + 12 * n, 1778 + 16 * n, 2);
        c.cp(6713 + 12 * n, 1780 + 16 * n, 1);
        // No source field feeds this word, so it is cleared instead of keeping the default.
        wr_le16(target + 6710 + 12 * n, 0);
    }
    // PDO mapping: entries and the PDO number of 1600h..1603h and 1A00h..1A03h
    static constexpr std::size_t entries[4] = {3, 2, 2, 1};
    static constexpr std::size_t rpdo_to[4] = {6560, 6596, 6632, 6668}, rpdo_num_to[4] = {6592, 6628, 6664, 6700};
    static constexpr std::size_t rpdo_from[4] = {1628, 1664, 1700, 1736}, rpdo_num_from[4] = {1660, 1696, 1732, 1768};
    static constexpr std::size_t tpdo_to[4] = {6752, 6788, 6824, 6860}, tpdo_num_to[4] = {6784, 6820, 6856, 6892};
    static constexpr std::size_t tpdo_from[4] = {1836, 1872, 1908, 1944}, tpdo_num_from[4] = {1868, 1904, 1940, 1976};
    for (std::size_t n = 0; n < 4; ++n) {
        c.cp(rpdo_to[n], rpdo_from[n], 4 * entries[n]);
        c.cp(rpdo_num_to[n], rpdo_num_from[n], 1);
        c.cp(tpdo_to[n], tpdo_from[n], 4 * entries[n]);
        c.cp(tpdo_num_to[n], tpdo_num_from[n], 1);
    }
    // DS402
    c.cp(7084, 2000, 4);
    // The two 8-byte source groups have a 4-byte gap between them, while the target fields at 1312
    // and 1320 adjoin.
    if (canopen) {
        c.cp(1312, 2156, 8);
        c.cp(1320, 2168, 8);
        c.cp(1304, 2144, 8);
    }
    c.cp(7088, 2004, 2);
    c.cp(7092, 2016, 12);
    c.cp(7104, 2028, 2);
    c.cp(7108, 2032, 4);
    c.cp(7112, 2036, 2);
    c.cp(7172, 2240, 8);
    c.cp(7180, 2252, 4);
    if (canopen)
        c.cp(1552, 2236, 4);
    c.cp(7130, 2088, 8);
    c.cp(7116, 2040, 8);
    c.cp(7124, 2048, 4);
    c.cp(7128, 2052, 1);
    // Replaces the values copied from the drive's own positioning and Modbus fields, so this block
    // has to come after them.
    if (canopen) {
        c.cp(1728, 2100, 4);
        c.cp(1732, 2116, 12);
        c.cp(1744, 2256, 4);
        c.cp(1344, 2068, 4);
        c.cp(1352, 2072, 2);
        c.cp(1760, 2108, 4);
        c.cp(1756, 2104, 4);
    }
    c.cp(7138, 2128, 2);
    c.cp(7185, 2265, 2);
    c.cp(7146, 2138, 6);
    c.cp(7153, 2185, 1);
    c.cp(7152, 2184, 1);
    c.cp(1752, 2180, 4);
    if (canopen) {
        c.cp(1628, 2188, 8);
        c.cp(1636, 2200, 4);
    }
    c.cp(7156, 2204, 2);
    c.cp(7160, 2208, 8);
    c.cp(7168, 2221, 2);
    // Fills 1664 to 1707 without a gap, the range that own_factors fills from 728 onwards. Four of
    // the fields are single bytes in the DS402 part and words in the target, hence bzx; 1708 keeps
    // its default here.
    if (canopen) {
        c.cp(1666, 2268, 4);
        c.bzx(1670, 2272);
        c.bzx(1672, 2273);
        c.bzx(1674, 2274);
        for (std::size_t k = 0; k < 5; ++k)
            c.cp(1680 + 4 * k, 2276 + 4 * k, 4);
        c.cp(1700, 2296, 4);
        c.cp(1704, 2300, 4);
        c.bzx(1664, 2275);
        c.cp(1676, 2304, 4);
        // Overwrites the last two of the eight bytes copied to 5364 above.
        c.cp(5370, 2096, 2);
    }
    c.cp(7140, 2132, 4);
    c.cp(7144, 2136, 2);
    if (v3) {
        c.cp(7188, 2308, 4);
        // The copy to 1786 replaces the one from 672 in the positioning part.
        if (canopen) {
            c.cp(1786, 2312, 2);
            c.cp(1456, 2324, 4);
            c.cp(1460, 2322, 2);
            c.cp(1462, 2328, 2);
        }
    }
    // Set for both layouts on top of the default, since no copy above writes this byte.
    target[1466] |= 0x08;
}
}  // namespace

void KX2drvfile_convert_v2(std::uint8_t* target, const std::uint8_t* kx1_image) { convert(target, kx1_image, false); }
void KX2drvfile_convert_v3(std::uint8_t* target, const std::uint8_t* kx1_image) { convert(target, kx1_image, true); }

// Takes the file with its header and passes on the image behind it, whereas the v2 and v3
// functions expect the image itself.
void KX2drvfile_convert(std::uint8_t major, std::uint8_t* target, const std::uint8_t* file)
{
    if (major == 2)
        KX2drvfile_convert_v2(target, file + KX2FILE_HEADER);
    else if (major == 3)
        KX2drvfile_convert_v3(target, file + KX2FILE_HEADER);
    // The stamp is also written when neither converter ran, so a caller has to filter the major
    // version first, as KX2drvfile_load does.
    target[2] = KX2par_version[0];
    target[3] = KX2par_version[1];
}
