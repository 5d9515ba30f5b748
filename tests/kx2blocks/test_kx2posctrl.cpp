// Position-control diagram: placement and list, the two switches, the colours of the
// command path and of the unused external source, the texts of the feedback blocks,
// and the centring in the picture control.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Kx2fakelink.h"
#include "core/Globvar.h"
#include "kx2/blocks/Kx2blocks_diag.h"
#include "kx2/blocks/Kx2blocks_posctrl.h"
#include "platform/Uimage.h"
#include "platform/Uix.h"

namespace {

void set16(int image, std::size_t off, std::uint16_t v) { std::memcpy(Qx.kx2.par[image].raw + off, &v, 2); }
QRgb rgb(std::uint32_t colour) { return ui_color(colour).rgb() & 0xFFFFFF; }
QRgb pixel(const QImage& i, int x, int y) { return i.pixel(x, y) & 0xFFFFFF; }

int measure(int image, std::uint8_t external, std::uint16_t type, const QString& sensor = QString())
{
    return KX2blk_layout_pos_ctrl(nullptr, KX2blk_pos_ctrl_list, KX2BLK_POS_CTRL_COUNT, 0, 0, image, false, external,
                                  sensor, type);
}

// The text a block shows in the current language.
QString shown(const _Blk_Rec& b) { return QString::fromUtf8(b.text1[SetDat.language]); }

class Kx2PosCtrl : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetDat.language = 1;
        picture.setFixedSize(545, 226);
    }
    // Draws the diagram of image 1 and returns the picture; origin (7, 5) in 545 x 226.
    const QImage& draw(std::uint8_t external, std::uint16_t type)
    {
        KX2blk_show_pos_ctrl(&picture, 1, external, QStringLiteral("Sensor"), type);
        return picture.picture();
    }
    Kx2FakeLink link;
    Uimage picture;
};

TEST_F(Kx2PosCtrl, PlacementAndList)
{
    struct Pos {
        const _Blk_Rec* block;
        int x, y;
    } expected[] = {
        {&KX2blk_pc_vel_ref, 0, 0},         {&KX2blk_pc_pos_ref, 0, 50},        {&KX2blk_pos_junction, 90, 56},
        {&KX2blk_pc_pos_reg, 128, 30},      {&KX2blk_pc_switch, 228, 56},       {&KX2blk_pc_direct, 271, 31},
        {&KX2blk_pc_gear_contact, 271, 81}, {&KX2blk_pc_gear_ratio, 299, 61},   {&KX2blk_pc_join, 409, 56},
        {&KX2blk_pc_vel_control, 447, 40},  {&KX2blk_pc_fb_junction, 120, 166}, {&KX2blk_pc_motor_contact, 163, 141},
        {&KX2blk_pc_motor_fb, 191, 135},    {&KX2blk_pc_motor, 411, 135},       {&KX2blk_pc_sensor_contact, 163, 191},
        {&KX2blk_pc_encoder_fb, 191, 185},  {&KX2blk_pc_ext_sensor, 411, 185},
    };
    std::fill(std::begin(KX2blk_pos_ctrl_list), std::end(KX2blk_pos_ctrl_list), &KX2blk_pc_motor);
    // Both switch settings and every positioning type place the same blocks.
    for (std::uint8_t external : {0, 1})
        for (std::uint16_t type : {2, 3, 4, 255}) {
            SCOPED_TRACE(testing::Message() << "external " << int(external) << ", type " << type);
            EXPECT_EQ(measure(1, external, type), 17);
            for (std::size_t i = 0; i < std::size(expected); ++i) {
                EXPECT_EQ(KX2blk_pos_ctrl_list[i], expected[i].block) << "entry " << i;
                EXPECT_EQ(expected[i].block->x, expected[i].x) << "entry " << i;
                EXPECT_EQ(expected[i].block->y, expected[i].y) << "entry " << i;
            }
            for (std::size_t i = 17; i < KX2BLK_POS_CTRL_COUNT; ++i)
                EXPECT_EQ(KX2blk_pos_ctrl_list[i], nullptr) << "entry " << i;
        }
    // A display only: no block reacts to the mouse.
    for (const Pos& p : expected)
        EXPECT_EQ(p.block->interactive, 0);
    const GRect b = blk_bounds(KX2blk_pos_ctrl_list, KX2BLK_POS_CTRL_COUNT);
    EXPECT_EQ(b.right, 531);
    EXPECT_EQ(b.bottom, 215);
}

// The encoder feedback block: "----------" while the loop has no external source; red
// when a source is set but the loop takes the motor's feedback.
TEST_F(Kx2PosCtrl, EncoderFeedbackBlock)
{
    struct Case {
        std::uint16_t source;
        std::uint8_t external;
        const char* text;
        bool red;
    } cases[] = {
        {0, 0, "----------", false},
        {0, 1, "----------", false},
        {2, 1, "Encoder feedback - J4", false},
        {2, 0, "Encoder feedback - J4", true},
        {4, 0, "", true},  // a resolver source has no item: the caller hands an empty text
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "source " << c.source << ", external " << int(c.external));
        set16(1, 1510, c.source);
        measure(1, c.external, 3, c.source == 4 ? QString() : QStringLiteral("Encoder feedback - J4"));
        EXPECT_EQ(shown(KX2blk_pc_encoder_fb), c.text);
        EXPECT_EQ(KX2blk_pc_encoder_fb.outer, c.red ? 0x0000FFu : 0x02C0F0u);
        EXPECT_EQ(KX2blk_pc_encoder_fb.text_colour, c.red ? 0x0000FFu : 0xFF0000u);
    }
}

// The motor feedback block names the motor's feedback type without its number, in the
// language of the last layout.
TEST_F(Kx2PosCtrl, MotorFeedbackName)
{
    struct Case {
        std::uint16_t type;
        unsigned language;
        const char* text;
    } cases[] = {
        {0, 1, "Incr. Encoder without Halls - J5"},
        {1, 0, "Encoder Incr. con Halls - J5"},
        {2, 2, "Halls seules - J5"},
        {3, 2, "Codeur SSI - J5"},
        {4, 0, "Sensorless"},
        {5, 1, "Resolver - J6"},
        {6, 1, "----------"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        set16(1, 242, c.type);
        SetDat.language = std::uint8_t(c.language);
        measure(1, 0, 3);
        SetDat.language = std::uint8_t((c.language + 1) % 3);
        EXPECT_EQ(shown(KX2blk_pc_motor_fb), QString::fromUtf8(c.text)) << "kept until the next layout";
    }
}

// The switches follow the external flag; the command path is green in positioning
// types 2 to 4, grey otherwise and then without the arrow into the velocity control.
TEST_F(Kx2PosCtrl, SwitchesAndPathColour)
{
    const int ox = 7, oy = 5;
    const QRgb white = rgb(0xFFFFFF), green = rgb(0xB6F0B5), grey = rgb(0x808080), orange = rgb(0x31B1F7);
    struct Case {
        std::uint8_t external;
        std::uint16_t type;
    } cases[] = {{0, 3}, {1, 3}, {1, 2}, {0, 4}, {1, 255}, {0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "external " << int(c.external) << ", type " << c.type);
        const QImage& i = draw(c.external, c.type);
        const bool positioning = c.type >= 2 && c.type <= 4;
        const QRgb path = positioning ? green : grey;
        EXPECT_EQ(pixel(i, ox + 118, oy + 65), path) << "position junction to regulator";
        EXPECT_EQ(pixel(i, ox + 437, oy + 65), positioning ? green : white) << "into the velocity control";
        // Blades: switch to the gear contact or the direct contact; sensor or motor
        // contact to the feedback junction.
        EXPECT_EQ(pixel(i, ox + 258, oy + 77), c.external ? path : white);
        EXPECT_EQ(pixel(i, ox + 258, oy + 53), c.external ? white : path);
        EXPECT_EQ(pixel(i, ox + 150, oy + 187), c.external ? orange : white);
        EXPECT_EQ(pixel(i, ox + 150, oy + 163), c.external ? white : orange);
    }
}

// Centred in the picture; a picture smaller than the diagram shows it from its corner.
TEST_F(Kx2PosCtrl, Centring)
{
    const QRgb frame = rgb(0x02C0F0), white = rgb(0xFFFFFF);
    const QImage& i = draw(0, 3);
    EXPECT_EQ(pixel(i, 7 + 3, 5 + 15), frame);  // the frame inside the bevel
    EXPECT_EQ(pixel(i, 5, 5 + 15), white);
    picture.setFixedSize(300, 100);
    const QImage& small = draw(0, 3);
    EXPECT_EQ(pixel(small, 3, 15), frame);
}

}  // namespace
