// Input lines, function captions and control modes of KX2 images.
#include <gtest/gtest.h>

#include "core/Bytes.h"
#include "core/Globvar.h"
#include "model/Kx2init.h"
#include "model/Kx2iofunc.h"

namespace {
struct IoImage : ::testing::Test {
    _Kx2_Par p{};
    void SetUp() override
    {
        globvar_reset(Qx.kx2);
        SetDat.language = 1;
        SetDat.kx2_flags = 0;
        KX2init_axis_blocks(&p, 0, 0);
        wr_le16(p.raw + 90, 0);  // no fieldbus
        p.raw[1360] = p.raw[1361] = p.raw[1466] = 0;
        mode(0);
    }
    void line(unsigned l) { SetDat.kx2_flags = std::uint8_t((SetDat.kx2_flags & ~0x18) | (l << 3)); }
    void input(unsigned n, std::uint16_t f) { wr_le16(p.raw + (n < 8 ? 142 + 2 * n : 172 + 2 * (n - 8)), f); }
    void mdb_input(unsigned n, std::uint16_t f) { wr_le16(p.raw + (n < 8 ? 6414 + 2 * n : 6432 + 2 * (n - 8)), f); }
    void mode(std::uint16_t ctrl, std::uint16_t pos_sub = 0, std::uint16_t speed_type = 0)
    {
        wr_le16(p.raw + 140, ctrl);
        wr_le16(p.raw + 1788, pos_sub);
        wr_le16(p.raw + 1592, speed_type);
    }
    std::string text(unsigned n, std::uint32_t& c) { return KX2get_input_func_text(p, n, c); }
};
}  // namespace

// Which inputs are digital, per line and option bits, and the shared BRANOL terminal.
TEST_F(IoImage, DigitalInputsPerLine)
{
    struct Case {
        unsigned line;
        std::uint8_t b1360, b1361, b1466;
        std::uint16_t digital;  // bit n: input n exists as a digital input
        unsigned shown, outputs;
        bool in7_blocked;
    };
    const Case cases[] = {
        {0, 0x00, 0x00, 0x00, 0x003F, 8, 2, false},  {0, 0x04, 0x00, 0x00, 0x007F, 8, 2, false},
        {0, 0x0C, 0x00, 0x40, 0x00FF, 8, 2, false},  // the shared terminal is BRANOL's only
        {1, 0x08, 0x00, 0x00, 0x00BF, 8, 3, false},  {1, 0x0C, 0x00, 0x40, 0x00FF, 8, 3, true},
        {2, 0x00, 0x00, 0x00, 0x00FF, 11, 7, false}, {2, 0x0C, 0x00, 0x00, 0x03FF, 11, 7, false},
        {2, 0x0C, 0x08, 0x00, 0x07FF, 11, 7, false}, {2, 0x00, 0x08, 0x00, 0x04FF, 11, 7, false},
    };
    for (const Case& c : cases) {
        p.raw[1360] = c.b1360;
        p.raw[1361] = c.b1361;
        p.raw[1466] = c.b1466;
        std::uint16_t got = 0;
        for (unsigned n = 0; n < 11; ++n)
            got |= KX2io_input_exists(p, c.line, n) ? std::uint16_t(1u << n) : 0;
        EXPECT_EQ(got, c.digital) << "line " << c.line << " 1360=" << int(c.b1360);
        EXPECT_EQ(KX2io_tables[c.line][1], c.shown);
        EXPECT_EQ(KX2io_outputs[c.line], c.outputs);
        EXPECT_EQ(KX2io_input_blocked(p, c.line, 7), c.in7_blocked) << "line " << c.line;
    }
}

TEST_F(IoImage, ControlModeNumber)
{
    struct Case {
        std::uint16_t ctrl, pos_sub, speed_type;
        unsigned number;
    };
    const Case cases[] = {{0, 0, 0, 0}, {0, 0, 3, 9}, {1, 0, 0, 1}, {2, 0, 0, 2}, {3, 0, 0, 3},
                          {3, 4, 0, 7}, {3, 5, 0, 0}, {4, 0, 0, 8}, {5, 0, 0, 0}, {0xFFFF, 0, 0, 0}};
    for (const Case& c : cases) {
        mode(c.ctrl, c.pos_sub, c.speed_type);
        EXPECT_EQ(KX2get_ctrl_mode(p), c.number) << c.ctrl << "/" << c.pos_sub << "/" << c.speed_type;
    }
    // Under Modbus the Modbus control word counts, not the I/O one.
    mode(0);
    wr_le16(p.raw + 90, 1);
    wr_le16(p.raw + 6404, 4);
    EXPECT_EQ(KX2get_ctrl_mode(p), 8u);
    // The connected drive's image follows the drive's control type once it is compatible.
    Qx.kx2.par[0] = p;
    Qx.kx2.link.stat.ctrl_type = 2;
    EXPECT_EQ(KX2get_ctrl_mode(Qx.kx2.par[0]), 8u);
    Qx.kx2.link.flags = LNK_CONNECTED | LNK_COMPATIBLE;
    EXPECT_EQ(KX2get_ctrl_mode(Qx.kx2.par[0]), 2u);
}

TEST_F(IoImage, InputCaptions)
{
    std::uint32_t c = 0;
    // Line 0, input 6 is the first analog input until its option bit is set.
    line(0);
    input(6, 1);
    EXPECT_EQ(text(6, c), "Analog Input 1");
    EXPECT_EQ(c, 0x000000u);
    p.raw[1360] |= 0x04;
    EXPECT_EQ(text(6, c), " Power on");
    // Two inputs with Selec./Start number their instances from 0.
    mode(3, 2);  // control-mode number 5
    input(1, 14);
    input(4, 14);
    EXPECT_EQ(text(1, c), " Selec./Start: Bit0/In0");
    EXPECT_EQ(text(4, c), " Selec./Start: Bit1/In1");
    // Reverse Speed acts only in the speed mode.
    input(2, 10);
    EXPECT_EQ(text(2, c), " -----");
    EXPECT_EQ(c, 0x808080u);
    mode(0);
    EXPECT_EQ(text(2, c), " Reverse Speed");
    // Codes at or beyond the count in use are dashes.
    input(3, 24);
    EXPECT_EQ(text(3, c), " -----");
    // BRANOL input 7 working as output 2.
    line(1);
    p.raw[1360] |= 0x08;
    input(7, 4);
    EXPECT_EQ(text(7, c), " Reset Alarm");
    p.raw[1466] |= 0x40;
    EXPECT_EQ(text(7, c), " -----");
    // QEM: the third analog input and French texts.
    line(2);
    SetDat.language = 2;
    EXPECT_EQ(text(10, c), "Entr\xC3\xA9"
                           "e Analog. 3");
    // Modbus: the bit suffix belongs to Selec./Start (32) only.
    SetDat.language = 1;
    mode(3, 4);  // number 7
    mdb_input(0, 32);
    mdb_input(3, 32);
    EXPECT_EQ(KX2get_input_func_text2(p, 3, c), " Selec./Start: Bit1/In1");
    mdb_input(5, 10);  // Start Position: modes 3..6 only
    EXPECT_EQ(KX2get_input_func_text2(p, 5, c), " -----");
}

TEST_F(IoImage, OutputTables)
{
    EXPECT_EQ(&KX2output_table(0, 0), &KX2output_funcs9);
    EXPECT_EQ(&KX2output_table(1, 1), &KX2output_funcs10);
    EXPECT_EQ(&KX2output_table(0, 2), &KX2output_funcs10);
    EXPECT_EQ(&KX2output_table(2, 6), &KX2output_funcs_relay);
    EXPECT_STREQ(KX2output_funcs10.rec[6].name[1], "Secure Disable");
    EXPECT_STREQ(KX2output_funcs9.rec[6].name[2], "Pos-Fr\xC3\xA9q sur");
    EXPECT_EQ(KX2output_funcs_relay.rec[7].available, 0);
    wr_le16(p.raw + 1398, 5);
    wr_le16(p.raw + 1480, 7);
    EXPECT_EQ(KX2output_func(p, 3), 5);
    EXPECT_EQ(KX2output_func(p, 6), 7);
}
