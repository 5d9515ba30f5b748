/*
 * Checks the CRC-16 routines against fixed values and against each other, and the free count of
 * the text ring. The running CRC is kept in two bytes that start as 0xFF, 0xFF and are handed from
 * block to block. The ring test sets the indexes in the global link state and puts them back to
 * zero.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "core/Globvar.h"
#include "link/Usbcom.h"

TEST(Usbcom, CrcCheckValuesAndTables)
{
    const char* digits = "123456789";
    EXPECT_EQ(usbcom_calc_crc16(reinterpret_cast<const std::uint8_t*>(digits), 9), 0x4B37);
    EXPECT_EQ(usbcom_calc_crc16(reinterpret_cast<const std::uint8_t*>("abc"), 3), 0x5749);
    EXPECT_EQ(usbcom_calc_crc16(nullptr, 0), 0xFFFF);
    const std::uint8_t lo[8] = {0x00, 0xC1, 0x81, 0x40, 0x01, 0xC0, 0x80, 0x41};
    const std::uint8_t hi[8] = {0x00, 0xC0, 0xC1, 0x01, 0xC3, 0x03, 0x02, 0xC2};
    EXPECT_EQ(std::memcmp(usbcom_crc_lo, lo, 8), 0);
    EXPECT_EQ(std::memcmp(usbcom_crc_hi, hi, 8), 0);
}

TEST(Usbcom, SplitInputEqualsWholeAndFrameChecksToZero)
{
    std::uint8_t frame[32];
    for (int i = 0; i < 30; ++i)
        frame[i] = std::uint8_t(i * 37 + 1);
    std::uint8_t run[2] = {0xFF, 0xFF};
    // run now holds the CRC of the first 11 bytes; the next call must get the same array to go on
    // from there.
    usbcom_add_crc16(frame, 11, run);
    EXPECT_EQ(usbcom_add_crc16(frame + 11, 19, run), usbcom_calc_crc16(frame, 30));
    std::uint8_t unchanged[2] = {0x12, 0x34};
    // No input leaves the state as it is, and the result reads it low byte first: 0x12, 0x34 gives
    // 0x3412.
    EXPECT_EQ(usbcom_add_crc16(frame, 0, unchanged), 0x3412);

    std::uint16_t crc = usbcom_calc_crc16(frame, 30);
    frame[30] = std::uint8_t(crc);  // low byte first
    frame[31] = std::uint8_t(crc >> 8);
    // With the CRC appended low byte first, a run over data and CRC ends at 0. With the bytes
    // swapped this would not hold.
    EXPECT_EQ(usbcom_calc_crc16(frame, 32), 0);

    std::uint8_t ff[5];
    std::memset(ff, 0xFF, 5);
    std::uint8_t a[2] = {0xFF, 0xFF}, b[2] = {0xFF, 0xFF};
    EXPECT_EQ(usbcom_add_crc16_ff(5, a), usbcom_add_crc16(ff, 5, b));
}

TEST(Usbcom, TextRingFreeCount)
{
    struct Case {
        std::uint16_t w, r, free;
    };
    // Equal indexes mean an empty ring, with all 2048 free. Otherwise the free count is r - w
    // modulo 2048: 100 - 99 is 1, and 2000 - 10 is 1990.
    const Case cases[] = {{0, 0, 2048}, {700, 700, 2048}, {99, 100, 1}, {300, 0, 1748}, {10, 2000, 1990}};
    for (const auto& c : cases) {
        Qx.kx2.link.text.w = c.w;
        Qx.kx2.link.text.r = c.r;
        EXPECT_EQ(usbcom_text_ring_free(), c.free) << c.w << " " << c.r;
    }
    Qx.kx2.link.text.w = 0;
    Qx.kx2.link.text.r = 0;
}
