// State numbers of the fieldbus profiles, homing-method lists and the motion class of
// an image's fieldbus profile.
#include <gtest/gtest.h>

#include "core/Globvar.h"
#include "model/Busstm.h"
#include "model/Homing.h"
#include "model/Kx2busx.h"
#include "model/Kx2iofunc.h"
#include "testutil.h"

// Both families must give the same number for each status. 0237h and FF27h give 5 just as 0027h
// does, so bit 4 and the high byte must not count, and a pattern that fits no state, such as
// 0001h, gives 0.
TEST(StateNumbers, Ds402OfBothFamilies)
{
    struct Case {
        std::uint16_t status;
        int state;
    };
    // The 4Fh tests decide first: 40h with bit 5 set is still switch on disabled.
    const Case cases[] = {{0x0000, 1}, {0x0040, 2}, {0x0060, 2}, {0x0021, 3}, {0x0023, 4}, {0x0027, 5}, {0x0007, 6},
                          {0x000F, 7}, {0x0008, 8}, {0x0028, 8}, {0x0001, 0}, {0x0237, 5}, {0xFF27, 5}, {0x0003, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(KX2can_stm_state(c.status), c.state) << std::hex << c.status;
        EXPECT_EQ(KX1can_stm_state(c.status), c.state) << std::hex << c.status;
    }
}

// The cases fix the rank of the bits: 0003h is state 3, bit 3 on top (000Bh) makes it 5, and bit 2
// as well (000Fh) makes it 4. Bit 4 turns the 6 of 4003h into 7. A word with no deciding bit, such
// as 8000h, gives 1 like 0000h.
TEST(StateNumbers, ModbusFirstMatchingBitWins)
{
    struct Case {
        std::uint16_t status;
        int state;
    };
    const Case cases[] = {{0x0000, 1}, {0x0001, 2}, {0x0003, 3}, {0x0008, 5}, {0x000B, 5},
                          {0x000F, 4}, {0x4003, 6}, {0x4013, 7}, {0x8000, 1}, {0x0020, 1}};
    for (const Case& c : cases) {
        EXPECT_EQ(KX2mdb_stm_state(c.status), c.state) << std::hex << c.status;
        EXPECT_EQ(KX1mdb_stm_state(c.status), c.state) << std::hex << c.status;
    }
}

// Bit 6 wins over the lower bits (0047h is 1). With bits 0 and 1 set and bit 2 clear, bits 4 and 5
// decide only when they differ: 0013h is 5, 0023h is 6, while 0003h and 0033h are both 3.
TEST(StateNumbers, ProfidriveFromTheLowByte)
{
    struct Case {
        std::uint16_t status;
        int state;
    };
    const Case cases[] = {{0x0040, 1}, {0x0047, 1}, {0x0001, 2}, {0x0003, 3}, {0x0033, 3}, {0x0013, 5},
                          {0x0023, 6}, {0x0007, 4}, {0x0037, 4}, {0x0000, 0}, {0x0002, 0}, {0x0F03, 3}};
    for (const Case& c : cases)
        EXPECT_EQ(KX2prfdrv_stm_state(c.status), c.state) << std::hex << c.status;
}

// Position and method number have no fixed offset between them: method 0 is at position 4, 17 at
// 19 and 35 at 35.
TEST(Homing, ListPositionsOfBothFamilies)
{
    EXPECT_EQ(KX2get_homing_index(-4), 0);
    EXPECT_EQ(KX2get_homing_index(0), 4);
    EXPECT_EQ(KX2get_homing_index(15), 4);  // not in the list
    EXPECT_EQ(KX2get_homing_index(17), 19);
    EXPECT_EQ(KX2get_homing_index(35), 35);
    EXPECT_EQ(KX2get_homing_method(35), 35);
    EXPECT_EQ(KX2get_homing_method(36), 0);  // beyond the list
    EXPECT_EQ(KX2get_homing_method(-1), 0);
    // The round trip holds only if no method stands twice in the list, because a repeated one
    // would come back with a single position.
    for (int i = 0; i < 36; ++i)
        EXPECT_EQ(KX2get_homing_index(KX2get_homing_method(i)), i);

    EXPECT_EQ(KX1get_homing_index(17), 15);
    EXPECT_EQ(KX1get_homing_method(15), 17);
    const int kx1_list[] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 17,
                            18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 33, 34, 35};
    for (int i = 0; i < int(std::size(kx1_list)); ++i) {
        EXPECT_EQ(KX1get_homing_method(i), kx1_list[i]);
        EXPECT_EQ(KX1get_homing_index(kx1_list[i]), i);
    }
}

TEST(PosModeBus, MotionClassByFieldbusOfTheImage)
{
    _Kx2_Par& p = Qx.kx2.par[1];
    struct Case {
        std::uint16_t bus;
        int mode;
        unsigned expected;
    };
    const Case cases[] = {{0, 2, 2},  {0, 4, 4},  {0, 1, 255}, {1, 3, 3}, {1, 5, 255}, {2, 1, 3},   {2, 6, 3},
                          {3, 10, 3}, {2, -1, 2}, {2, 3, 255}, {4, 2, 3}, {5, 2, 3},   {5, 1, 255}, {6, 2, 255}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "bus " << c.bus << " mode " << c.mode);
        p = _Kx2_Par{};
        p.f.fieldbus_type = c.bus;
        // The field of the other bus type stays 0, so reading the wrong one cannot return the mode
        // under test.
        p.f.control_mode = std::uint16_t(c.bus == 0 ? c.mode : 0);
        p.f.mdb_control = std::uint16_t(c.bus == 1 ? c.mode : 0);
        p.f.modes_of_operation = std::int8_t(c.mode);
        p.f.prf_operating_mode = std::int16_t(c.mode);
        EXPECT_EQ(KX2get_pos_mode_bus(1), c.expected);
    }
    // Image 0 of a connected drive: the drive's control-mode byte.
    Qx.kx2.par[0].f.fieldbus_flags = 0x18;  // CANopen option present
    Qx.kx2.link.option_board = 1;
    // A connected drive reporting -1 gives class 2, as mode -1 does under bus type 2 above.
    Qx.kx2.link.stat.ctrl_type = -1;
    EXPECT_EQ(KX2get_pos_mode_bus(0), 2u);
    EXPECT_EQ(KX2get_pos_mode_bus(7), 255u);
}
