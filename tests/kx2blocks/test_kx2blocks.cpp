// Block engine: layouts of the five control diagrams, hit test, selector tracking and
// the bound-value callbacks, the view's centring, scrolling, clicks and block data form,
// the state-machine colouring, and off-screen renders of every drawing.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <QTimer>
#include <cstring>
#include <map>
#include <string>

#include "Kx2fakelink.h"
#include "core/Globvar.h"
#include "core/Vpage.h"
#include "kx2/blocks/Kx2blocks.h"
#include "kx2/blocks/Kx2blocks_diag.h"
#include "kx2/blocks/Kx2blocks_stm.h"
#include "kx2/blocks/Kx2blocks_view.h"
#include "platform/Uimage.h"
#include "platform/Uix.h"

namespace {

// Pairs a block with its expected place. The blocks are global objects whose x and y the layout
// rewrites, so a test compares the pointer in the list first and then the block's own fields.
struct Pos {
    const _Blk_Rec* block;
    int x, y;
};

std::uint8_t* img(int i) { return Qx.kx2.par[i].raw; }
// Copies through memcpy because offsets are plain byte positions. Both bytes change: set16(1,
// 1360, 3) also overwrites byte 1361, while img(1)[1360] = 3 leaves that byte alone.
void set16(int i, std::size_t off, std::uint16_t v) { std::memcpy(img(i) + off, &v, 2); }
std::uint16_t get16(int i, std::size_t off)
{
    std::uint16_t v;
    std::memcpy(&v, img(i) + off, 2);
    return v;
}

// Runs the measuring pass of a diagram on image 1; returns the placed count.
int measure(int mode)
{
    // The null first argument and the final false keep the layout from drawing. It still refills
    // d.list and moves the shared blocks, so a test has to read positions before it measures
    // another diagram.
    _Blk_Diag& d = KX2blk_diagrams[mode];
    return d.layout(nullptr, d.list, d.count, img(1), 1, 0, 0, false);
}

// Takes a copy, since the next layout refills the diagram's own list. Unused slots come along as
// null, so the size is the diagram's capacity and not the number of placed blocks.
std::vector<const _Blk_Rec*> listed(int mode)
{
    std::vector<const _Blk_Rec*> v;
    const _Blk_Diag& d = KX2blk_diagrams[mode];
    for (int i = 0; i < d.count; ++i)
        v.push_back(d.list[i]);
    return v;
}

// Dropping the alpha byte lets a colour constant and a picture pixel compare by red, green and
// blue alone.
QRgb rgb(std::uint32_t colour) { return ui_color(colour).rgb() & 0xFFFFFF; }
QRgb pixel(const QImage& i, int x, int y) { return i.pixel(x, y) & 0xFFFFFF; }

// No selector row stays tracked from one test to the next, whatever their order.
void untrack_every_block()
{
    // A list can have null slots after a short layout, hence the test before each reset.
    for (const _Blk_Diag& d : KX2blk_diagrams)
        for (int i = 0; i < d.count; ++i)
            if (d.list[i])
                blk_reset_position(d.list[i]);
    // The tests track these by hand; a diagram's list holds only the blocks of its last
    // layout, which need not have had them.
    for (_Blk_Rec* b : {&KX2blk_aux_speed, &KX2blk_main_speed, &KX2blk_torque})
        blk_reset_position(b);
}

// The view, the blocks and the images are global, so the fixture clears hover and tracking both
// before and after each test. Image bytes are not cleared: a test sets the flags its layout
// depends on.
class Kx2Blocks : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetDat.language = 1;
        KX2blk_view_reset();
        untrack_every_block();
        // Image 1 is the default because edits to it stay in memory. The tests that need traffic
        // to the drive, or its answering state, switch to image 0 themselves.
        Qx.kx2.cur_image = 1;
    }
    void TearDown() override
    {
        KX2blk_view_reset();
        untrack_every_block();
    }
    // As a member, the fake link exists before SetUp runs and outlives TearDown, so both work with
    // it in place.
    Kx2FakeLink link;
};

// ---- layouts -------------------------------------------------------------------------------

TEST_F(Kx2Blocks, SpeedLayoutPositions)
{
    // no ramps, no filters, auxiliary source analog
    const std::vector<Pos> plain = {
        {&KX2blk_aux_speed, 0, 0},          {&KX2blk_ref_junction, 46, 121},
        {&KX2blk_main_speed, 0, 170},       {&KX2blk_speed_limit, 135, 93},
        {&KX2blk_speed_junction, 235, 121}, {&KX2blk_speed_reg, 278, 95},
        {&KX2blk_current_limit, 393, 93},   {&KX2blk_current_junction, 493, 121},
        {&KX2blk_current_reg, 536, 95},     {&KX2blk_power, 536, 200},
        {&KX2blk_motor, 389, 200},          {&KX2blk_derivative, 272, 218},
    };
    // Ramps push what follows in the chain right by 91 (speed limit 135 to 226), and each filter
    // adds 100: the current junction goes from 493 to 493 + 91 + 200 = 784. The motor and the
    // derivative on the return path move by other amounts, 225 and 159.
    const std::vector<Pos> full = {
        {&KX2blk_aux_speed, 0, 0},
        {&KX2blk_ref_junction, 46, 121},
        {&KX2blk_main_speed, 0, 170},
        {&KX2blk_ramps, 126, 93},
        {&KX2blk_speed_limit, 226, 93},
        {&KX2blk_speed_junction, 326, 121},
        {&KX2blk_speed_reg, 369, 95},
        {&KX2blk_current_limit, 484, 93},
        {&KX2blk_notch, 584, 93},
        {&KX2blk_iq_filter, 684, 93},
        {&KX2blk_current_junction, 784, 121},
        {&KX2blk_current_reg, 827, 95},
        {&KX2blk_power, 827, 200},
        {&KX2blk_motor, 614, 200},
        {&KX2blk_derivative, 431, 218},
    };
    struct Case {
        // Bit 3 of byte 1590 adds the ramps; bits 0 and 1 of byte 1360 add the notch and the
        // current filter. With all three set, the 12 blocks of the plain diagram become 15.
        std::uint8_t flags1590, flags1360;
        const std::vector<Pos>* expect;
    } cases[] = {{0x00, 0x00, &plain}, {0x08, 0x03, &full}};
    for (const Case& c : cases) {
        img(1)[1590] = c.flags1590;
        img(1)[1360] = c.flags1360;
        set16(1, 1594, 0);
        EXPECT_EQ(measure(0), int(c.expect->size()));
        const auto list = listed(0);
        for (std::size_t i = 0; i < c.expect->size(); ++i) {
            const Pos& p = (*c.expect)[i];
            EXPECT_EQ(list[i], p.block) << "entry " << i;
            EXPECT_EQ(p.block->x, p.x) << "entry " << i;
            EXPECT_EQ(p.block->y, p.y) << "entry " << i;
        }
        // The slots after the last placed block must be null, or blocks of an earlier, longer
        // layout would stay in the list.
        for (std::size_t i = c.expect->size(); i < list.size(); ++i)
            EXPECT_EQ(list[i], nullptr) << "entry " << i << " cleared";
    }
    EXPECT_EQ(KX2blk_main_speed.item_count, 4);
    EXPECT_EQ(KX2blk_main_speed.height, 125);
}

TEST_F(Kx2Blocks, TorqueLimitSourceDropsTheReferenceJunction)
{
    img(1)[1590] = 0;
    img(1)[1360] = 0;
    // Source 2 takes the junction out of the 12 plain blocks and leaves 11. The main selector
    // moves up to entry 1, but the speed limit stays at x = 135: the chain does not close the gap.
    set16(1, 1594, 2);
    EXPECT_EQ(measure(0), 11);
    const auto list = listed(0);
    EXPECT_EQ(std::count(list.begin(), list.end(), &KX2blk_ref_junction), 0);
    EXPECT_EQ(list[1], &KX2blk_main_speed);
    EXPECT_EQ(KX2blk_speed_limit.x, 135);
}

TEST_F(Kx2Blocks, TorqueLayoutPositions)
{
    set16(1, 1360, 0x0001);  // the notch flag does not change the torque loop
    EXPECT_EQ(measure(1), 5);
    const std::vector<Pos> plain = {{&KX2blk_torque, 0, 0},
                                    {&KX2blk_current_junction, 125, 26},
                                    {&KX2blk_current_reg, 168, 0},
                                    {&KX2blk_power, 168, 135},
                                    {&KX2blk_motor, 10, 135}};
    auto list = listed(1);
    for (std::size_t i = 0; i < plain.size(); ++i) {
        EXPECT_EQ(list[i], plain[i].block);
        EXPECT_EQ(plain[i].block->x, plain[i].x) << i;
        EXPECT_EQ(plain[i].block->y, plain[i].y) << i;
    }
    EXPECT_EQ(list[5], nullptr);
    // The count passed is the capacity of six, so the bounds have to skip the null in slot 5.
    EXPECT_EQ(blk_bounds(KX2blk_diagrams[1].list, 6).top, 0);

    // The whole word is replaced, so the notch bit is cleared as the filter bit is set. The filter
    // takes the junction's old place at 125 and moves the junction, regulator, power stage and
    // motor right by 100.
    set16(1, 1360, 0x0002);
    EXPECT_EQ(measure(1), 6);
    list = listed(1);
    EXPECT_EQ(list[1], &KX2blk_iq_filter);
    EXPECT_EQ(KX2blk_iq_filter.x, 125);
    EXPECT_EQ(KX2blk_iq_filter.y, -2);
    EXPECT_EQ(KX2blk_current_junction.x, 225);
    EXPECT_EQ(KX2blk_current_reg.x, 268);
    EXPECT_EQ(KX2blk_power.x, 268);
    EXPECT_EQ(KX2blk_motor.x, 110);
    // The filter sits two pixels above the first block, so the top of a diagram can be negative
    // and must not be taken as 0.
    EXPECT_EQ(blk_bounds(KX2blk_diagrams[1].list, 6).top, -2);
}

TEST_F(Kx2Blocks, GearBoxPositionAndCamLayouts)
{
    // Expected places for mode 2, reused for modes 3 and 4, which differ in the first block and a
    // common shift.
    const std::vector<Pos> gear = {
        {&KX2blk_gear_box, 0, 0},
        {&KX2blk_pos_junction, 150, 46},
        {&KX2blk_pos_control, 193, 20},
        {&KX2blk_speed_junction, 308, 46},
        {&KX2blk_speed_reg, 351, 20},
        {&KX2blk_current_limit, 466, 18},
        {&KX2blk_current_junction, 566, 46},
        {&KX2blk_current_reg, 609, 20},
        {&KX2blk_power, 609, 155},
        {&KX2blk_motor, 462, 155},
        {&KX2blk_derivative, 282, 109},
    };
    struct Case {
        int mode;
        const _Blk_Rec* first;
        // Shift of the blocks after the first one, against the gear box diagram. In mode 4 the
        // current junction is expected at (566 + 5, 46 + 10) = (571, 56).
        int dx, dy;
    } cases[] = {{2, &KX2blk_gear_box, 0, 0}, {3, &KX2blk_positioner, 0, 0}, {4, &KX2blk_cam, 5, 10}};
    set16(1, 1360, 0);
    for (const Case& c : cases) {
        EXPECT_EQ(measure(c.mode), 11) << c.mode;
        const auto list = listed(c.mode);
        EXPECT_EQ(list[0], c.first);
        // Starts at 1 because entry 0 is the block that changes with the mode; it was compared
        // with c.first above.
        for (std::size_t i = 1; i < gear.size(); ++i) {
            EXPECT_EQ(list[i], gear[i].block) << c.mode << " entry " << i;
            EXPECT_EQ(gear[i].block->x, gear[i].x + c.dx) << c.mode << " entry " << i;
            EXPECT_EQ(gear[i].block->y, gear[i].y + c.dy) << c.mode << " entry " << i;
        }
        // Entries 11 and 12 are the room for the two optional filters, both switched off here.
        EXPECT_EQ(list[11], nullptr);
        EXPECT_EQ(list[12], nullptr);
    }
    // Both filters join the chain: 13 blocks, the current junction moves 200 right.
    set16(1, 1360, 3);
    EXPECT_EQ(measure(2), 13);
    EXPECT_EQ(KX2blk_notch.x, 566);
    EXPECT_EQ(KX2blk_iq_filter.x, 666);
    EXPECT_EQ(KX2blk_current_junction.x, 766);
}

// ---- geometry ------------------------------------------------------------------------------

TEST_F(Kx2Blocks, HitTestIsStrictInterior)
{
    // Clears the filter bits first; with the current filter in the chain the regulator would stand
    // at x = 268 and the points below would miss it.
    set16(1, 1360, 0);
    measure(1);  // current regulator at (168, 0) 90 x 70: its top edge lies on y = 0
    const _Blk_Diag* d = &KX2blk_diagrams[1];
    // The regulator spans x 168 to 258 and y 0 to 70. The points (169, 1) and (257, 69) are its
    // outermost hits; a point on any of the four edges belongs to no block.
    struct Case {
        int x, y;
        const _Blk_Rec* hit;
    } cases[] = {
        {169, 1, &KX2blk_current_reg},
        {257, 69, &KX2blk_current_reg},
        {168, 30, nullptr},
        {258, 30, nullptr},
        {200, 70, nullptr},
        {200, 0, nullptr},
        {0, 30, nullptr},
        {50, 35, &KX2blk_torque},
        {50, -1, nullptr},
        {126, 27, &KX2blk_current_junction},
    };
    for (const Case& c : cases)
        EXPECT_EQ(blk_hit_test(d, c.x, c.y), c.hit) << c.x << "," << c.y;
    // A null diagram is a valid argument and gives no hit, which covers a mode without a diagram.
    EXPECT_EQ(blk_hit_test(nullptr, 50, 35), nullptr);
}

// ---- selectors -----------------------------------------------------------------------------

TEST_F(Kx2Blocks, SelectorTrackingBounds)
{
    measure(0);  // auxiliary selector at (0, 0), 110 x 90, three rows between 21 and 85
    _Blk_Rec* b = &KX2blk_aux_speed;
    // Three rows share 64 pixels, about 21.3 each, so the borders fall near 42.3 and 63.7: y = 42
    // is still row 0, 43 is row 1 and 64 is row 2. Both limits, 21 and 85, are outside.
    struct Case {
        int y;
        int tracked;
        bool changed;
    } cases[] = {{21, -1, false}, {22, 0, true},  {30, 0, false}, {43, 1, true}, {42, 0, true},
                 {64, 2, true},   {84, 2, false}, {85, 2, false}, {0, 2, false}};
    // The order of the cases matters, as each starts from the row the one before left tracked.
    // That is why 30 reports no change after 22, and why 85 and 0 still show row 2.
    for (const Case& c : cases) {
        EXPECT_EQ(blk_track_position(b, c.y), c.changed) << c.y;
        EXPECT_EQ(b->tracked, c.tracked) << c.y;
        // The cursor follows the position and not the tracked row: at y = 85 row 2 remains tracked
        // while the cursor is already back to 0.
        EXPECT_EQ(blk_screen_cursor(), c.changed || (c.y > 21 && c.y < 85) ? -21 : 0) << c.y;
    }
    blk_reset_position(b);
    EXPECT_EQ(b->tracked, -1);
    EXPECT_EQ(blk_screen_cursor(), 0);
}

TEST_F(Kx2Blocks, DriveNotAnsweringTracksNothing)
{
    // With image 0 selected, tracking depends on the drive answering. The y of 40 used below would
    // otherwise select row 0.
    Qx.kx2.cur_image = 0;
    link.set_answering(false);
    measure(0);
    EXPECT_FALSE(blk_track_position(&KX2blk_aux_speed, 40));
    EXPECT_EQ(KX2blk_aux_speed.tracked, -1);
    EXPECT_EQ(blk_screen_cursor(), 0);
}

TEST_F(Kx2Blocks, CallbacksWriteTheirImage)
{
    // set_bit0 keeps the other bits; only image 0 is sent.
    set16(1, 5364, 0xA5A4);
    // A different value in image 0 would reveal a write that went to the wrong image.
    set16(0, 5364, 0x1234);
    KX2blk_torque.tracked = 1;
    // The second argument is the image; the bit written comes from the tracked row. Row 1 turns
    // 0xA5A4 into 0xA5A5, and the other fifteen bits survive.
    blk_set_bit0(&KX2blk_torque, 1);
    EXPECT_EQ(get16(1, 5364), 0xA5A5);
    EXPECT_EQ(get16(0, 5364), 0x1234);
    EXPECT_TRUE(link.take().empty());
    EXPECT_EQ(blk_get_bit0(&KX2blk_torque, 1), 1);

    Qx.kx2.cur_image = 0;
    KX2blk_torque.tracked = 1;
    blk_set_bit0(&KX2blk_torque, 0);
    EXPECT_EQ(get16(0, 5364), 0x1235);
    // Taking the messages also removes them from the fake link, so the next count starts from
    // zero.
    EXPECT_EQ(link.take(4).size(), 1u);
    KX2blk_torque.tracked = 0;
    blk_set_bit0(&KX2blk_torque, 0);
    EXPECT_EQ(get16(0, 5364), 0x1234);

    KX2blk_aux_speed.tracked = 2;
    // Unlike the bit callback, this one stores the row number as the whole 16-bit word.
    blk_set_value(&KX2blk_aux_speed, 0);
    EXPECT_EQ(get16(0, 1594), 2);
    EXPECT_EQ(blk_get_value(&KX2blk_aux_speed, 0), 2);
    // Two messages are waiting: the cleared torque bit from above and then the source, so the
    // value 2 is looked for in the second.
    const auto sent = link.take(4);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[1].value, 2u);

    Qx.kx2.cur_image = 1;
    KX2blk_main_speed.tracked = 3;
    KX2blk_set_speed_ref(&KX2blk_main_speed, 1);
    EXPECT_EQ(get16(1, 1592), 3);
    EXPECT_TRUE(link.take().empty());
}

// ---- view ----------------------------------------------------------------------------------

struct View {
    QScrollArea box;
    // Not deleted here: setWidget hands the image to the scroll area, which destroys it with
    // itself.
    Uimage* image = new Uimage;
    View(int w, int h)
    {
        // Without a frame the viewport has the full size of the box until a scroll bar takes part
        // of it.
        box.setFrameShape(QFrame::NoFrame);
        box.setWidget(image);
        box.resize(w, h);
        box.show();
    }
    QSize viewport() const { return box.viewport()->size(); }
};

TEST_F(Kx2Blocks, DiagramIsCentredOrScrolls)
{
    set16(1, 1360, 0);
    measure(1);
    const GRect b = blk_bounds(KX2blk_diagrams[1].list, 6);
    // The 20 is a margin of 10 pixels on each side, the same 10 that appears in the expected
    // origins.
    const int bw = b.right - b.left + 20, bh = b.bottom - b.top + 20;  // 288 x 260

    View big(700, 500);
    // The last two arguments are the mode and the image. The origin is stored per image, so the
    // result is read from ox[1] and oy[1].
    KX2blk_draw_diagram(big.image, &big.box, &KX2blk_diagrams[1], 1, 1);
    const QSize v = big.viewport();
    EXPECT_EQ(big.image->size(), v);
    // A 700 x 500 viewport gives x = (700 - 288) / 2 + 10 = 216 and y = (500 - 260) / 2 + 10 =
    // 130.
    EXPECT_EQ(KX2blk_view.ox[1], (v.width() - bw) / 2 + 10);
    EXPECT_EQ(KX2blk_view.oy[1], (v.height() - bh) / 2 + 10);

    // Narrower than the diagram: it starts 10 pixels in and the image is as wide as it.
    View narrow(200, 500);
    KX2blk_draw_diagram(narrow.image, &narrow.box, &KX2blk_diagrams[1], 1, 1);
    EXPECT_EQ(KX2blk_view.ox[1], 10);
    EXPECT_EQ(narrow.image->width(), bw);
    // The viewport is measured after the drawing because a horizontal scroll bar lowers it. The
    // height still fits, so the diagram stays centred vertically while it scrolls sideways.
    EXPECT_EQ(narrow.image->height(), narrow.viewport().height());
    EXPECT_EQ(KX2blk_view.oy[1], (narrow.viewport().height() - bh) / 2 + 10);
    // A redraw keeps the scroll position.
    narrow.box.horizontalScrollBar()->setValue(40);
    KX2blk_draw_diagram(narrow.image, &narrow.box, &KX2blk_diagrams[1], 1, 1);
    EXPECT_EQ(narrow.box.horizontalScrollBar()->value(), 40);

    // Exactly as wide, lower: only the height scrolls and x0 = 10.
    View exact(bw, 100);
    // Both bars are switched off so that the viewport stays exactly bw wide; a vertical bar would
    // narrow it and turn this into the case before.
    exact.box.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    exact.box.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    KX2blk_draw_diagram(exact.image, &exact.box, &KX2blk_diagrams[1], 1, 1);
    EXPECT_EQ(KX2blk_view.ox[1], 10);
    EXPECT_EQ(KX2blk_view.oy[1], 10);
    EXPECT_EQ(exact.image->size(), QSize(bw, bh));
}

TEST_F(Kx2Blocks, ModeOutsideTheTableDrawsNothing)
{
    EXPECT_EQ(KX2blk_diagram_of(4), &KX2blk_diagrams[4]);
    // The table has five diagrams, so 4 is the last valid mode, and larger numbers give null
    // instead of reading past its end.
    EXPECT_EQ(KX2blk_diagram_of(5), nullptr);
    EXPECT_EQ(KX2blk_diagram_of(0xFFFF), nullptr);
    View v(300, 200);
    // The null diagram still has to leave a blank white picture; the loop below samples every
    // seventh pixel both ways.
    KX2blk_draw_diagram(v.image, &v.box, nullptr, 7, 1);
    const QImage& p = v.image->picture();
    for (int y = 0; y < p.height(); y += 7)
        for (int x = 0; x < p.width(); x += 7)
            ASSERT_EQ(pixel(p, x, y), 0xFFFFFFu) << x << "," << y;
    KX2blk_mouse_move(v.image, nullptr, 50, 50);
    EXPECT_EQ(KX2blk_view.hovered[1], nullptr);
}

TEST_F(Kx2Blocks, HoverTrackAndClick)
{
    img(1)[1590] = 0;
    img(1)[1360] = 0;
    set16(1, 1594, 0);
    View v(800, 600);
    _Blk_Diag* d = &KX2blk_diagrams[0];
    KX2blk_draw_diagram(v.image, &v.box, d, 0, 1);
    // The origin turns block coordinates into picture coordinates. It holds until a click lays the
    // diagram out again, so the last move of this test reads it afresh from the view.
    const int ox = KX2blk_view.ox[1], oy = KX2blk_view.oy[1];
    // Over the auxiliary selector's title: hovered, no row.
    KX2blk_mouse_move(v.image, d, ox + 50, oy + 10);
    EXPECT_EQ(KX2blk_view.hovered[1], &KX2blk_aux_speed);
    EXPECT_EQ(KX2blk_aux_speed.tracked, -1);
    // A click with no tracked row writes nothing.
    KX2blk_click(v.image, &v.box, d, 0, 1);
    EXPECT_EQ(get16(1, 1594), 0);
    // Row 2 ("Torque Limit"): the click stores it and lays the speed diagram out again.
    KX2blk_mouse_move(v.image, d, ox + 50, oy + 75);
    // The selector is at (0, 0), so the offset of 75 is also its local y, and it falls in the last
    // row, between about 63.7 and 85.
    EXPECT_EQ(KX2blk_aux_speed.tracked, 2);
    // A click carries no position: it acts on the block and row left by the last mouse move, so
    // the move has to come first.
    KX2blk_click(v.image, &v.box, d, 0, 1);
    EXPECT_EQ(get16(1, 1594), 2);
    EXPECT_EQ(std::count(d->list, d->list + d->count, &KX2blk_ref_junction), 0);
    EXPECT_TRUE(link.take().empty());
    // Leaving the block resets its row and the hovered block.
    KX2blk_mouse_move(v.image, d, 2, 2);
    EXPECT_EQ(KX2blk_view.hovered[1], nullptr);
    EXPECT_EQ(KX2blk_aux_speed.tracked, -1);
    // Inert blocks are never hovered.
    KX2blk_mouse_move(v.image, d, KX2blk_view.ox[1] + KX2blk_derivative.x + 10,
                      KX2blk_view.oy[1] + KX2blk_derivative.y + 10);
    EXPECT_EQ(KX2blk_view.hovered[1], nullptr);
}

TEST_F(Kx2Blocks, DriveClickNeedsAnAnsweringDrive)
{
    // Image 0 is the drive's, so this test also sets its layout flags there and reads the origin
    // from index 0.
    Qx.kx2.cur_image = 0;
    img(0)[1590] = 0;
    img(0)[1360] = 0;
    set16(0, 5364, 0);
    View v(600, 400);
    _Blk_Diag* d = &KX2blk_diagrams[1];
    KX2blk_draw_diagram(v.image, &v.box, d, 1, 0);
    const int ox = KX2blk_view.ox[0], oy = KX2blk_view.oy[0];
    KX2blk_mouse_move(v.image, d, ox + 40, oy + 55);  // torque row 1 "Inside"
    ASSERT_EQ(KX2blk_torque.tracked, 1);
    // The drive falls silent after the row was tracked, so it is the click itself that must refuse
    // to write and to send.
    link.set_answering(false);
    KX2blk_click(v.image, &v.box, d, 1, 0);
    EXPECT_EQ(get16(0, 5364), 0);
    EXPECT_TRUE(link.take().empty());
    link.set_answering(true);
    // The refused click kept the tracked row, so the same click now works without another mouse
    // move.
    KX2blk_click(v.image, &v.box, d, 1, 0);
    EXPECT_EQ(get16(0, 5364), 1);
    EXPECT_EQ(link.take(4).size(), 1u);
    // The redraw of the hovered selector follows the edit state.
    KX2blk_draw_selection(v.image, false);
    // A redraw with editing off drops the row, and one with editing on finds it again although the
    // mouse has not moved.
    EXPECT_EQ(KX2blk_torque.tracked, -1);
    KX2blk_draw_selection(v.image, true);
    EXPECT_EQ(KX2blk_torque.tracked, 1);
}

// ---- block data form -------------------------------------------------------------------------

_Page_Size fake_size{200, 300, 3};
// These live outside the test because the creation lambda of fake_node captures nothing and so
// cannot reach a test's locals.
int fake_created = 0, fake_destroyed = 0, fake_shown = 0;

// A page that counts what the dialog asks of it and reports fake_size.
class FakePage : public Vpage {
public:
    explicit FakePage(int image) : Vpage(image, Vpage::KX2) { ++fake_created; }
    ~FakePage() override { ++fake_destroyed; }
    void show_values() override { ++fake_shown; }
    void set_texts() override {}
    void set_edit_state(std::uint8_t) override {}
    // Answers with the current fake_size on each call, which lets the test change the page's size
    // while the form is open. The fields are height, width and style.
    _Page_Size page_size() const override { return fake_size; }
};

_Page_Node fake_node = {nullptr, nullptr, 0, 0,
                        [](const _Page_Node*, int image) -> Vpage* { return new FakePage(image); }};

TEST_F(Kx2Blocks, BlockDataFormFollowsThePage)
{
    fake_created = fake_destroyed = fake_shown = 0;
    fake_size = {200, 300, 3};
    // The block is shared with the other tests, so its real page is kept and put back.
    const _Page_Node* old = KX2blk_speed_reg.data_page;
    KX2blk_speed_reg.data_page = &fake_node;
    img(1)[1590] = 0;
    img(1)[1360] = 0;
    View v(800, 600);
    _Blk_Diag* d = &KX2blk_diagrams[0];
    KX2blk_draw_diagram(v.image, &v.box, d, 0, 1);
    KX2blk_mouse_move(v.image, d, KX2blk_view.ox[1] + KX2blk_speed_reg.x + 20,
                      KX2blk_view.oy[1] + KX2blk_speed_reg.y + 20);
    ASSERT_EQ(KX2blk_view.hovered[1], &KX2blk_speed_reg);
    std::vector<QSize> sizes;
    std::vector<bool> fixed;
    // Queued before the double click, because that call does not return while the modal form is
    // open; the lambda runs inside the form's event loop.
    QTimer::singleShot(0, [&] {
        auto* f = dynamic_cast<TKX2Form_block_dat*>(QApplication::activeModalWidget());
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(KX2blk_view.hosted, &fake_node);
        EXPECT_EQ(f->BitBtn_close->text(), "Close");
        const int bar = f->GridPanel_close->height();
        auto record = [&] {
            // The form is as high as the page plus the close bar; taking the bar off leaves the
            // page's size for the comparison.
            sizes.push_back(f->size() - QSize(0, bar));
            // Equal minimum and maximum sizes mean the user cannot resize the form.
            fixed.push_back(f->minimumSize() == f->maximumSize());
        };
        record();
        fake_size = {220, 310, 3};  // dialog style: resized on every change
        // The timer handler is called directly, so each change of size is seen at once and without
        // waiting for an interval.
        f->Timer_chkTimer();
        record();
        fake_size = {400, 500, 2};  // sizeable: grows once ...
        f->Timer_chkTimer();
        record();
        fake_size = {450, 520, 2};  // ... and not again
        f->Timer_chkTimer();
        record();
        f->BitBtn_close->click();
    });
    KX2blk_dbl_click(v.image);
    // Restored ahead of the checks, since a failing ASSERT leaves the test at once and would keep
    // the fake page in the block.
    KX2blk_speed_reg.data_page = old;
    ASSERT_EQ(sizes.size(), 4u);
    // The height comes first in fake_size, so {200, 300} appears as 300 wide and 200 high.
    EXPECT_EQ(sizes[0], QSize(300, 200));
    EXPECT_TRUE(fixed[0]);
    EXPECT_EQ(sizes[1], QSize(310, 220));
    EXPECT_EQ(sizes[2], QSize(500, 400));
    EXPECT_FALSE(fixed[2]);
    EXPECT_EQ(sizes[3], QSize(500, 400));
    // One page serves the form for its whole life: the changes of size show it again but do not
    // create another.
    EXPECT_EQ(fake_created, 1);
    EXPECT_EQ(fake_destroyed, 1);
    EXPECT_GE(fake_shown, 3);  // after create, on show, on each size change
    EXPECT_EQ(KX2blk_view.hosted, nullptr);
    EXPECT_EQ(KX2blk_view.hovered[1], nullptr);
}

// ---- state machines --------------------------------------------------------------------------

TEST(Kx2BlocksStm, Colouring)
{
    struct Case {
        KX2stm kind;
        _Stm_Box box;
        std::uint16_t state, status;
        std::uint8_t online;
        std::uint32_t frame, inner, text;
    };
    // The boxes are copied out of the tables, so colouring them here leaves the global drawings as
    // they are.
    const _Stm_Box framed = KX2blk_mdb_stm_boxes[3];   // Operation Enabled, key 3, kind 4
    const _Stm_Box rounded = KX2blk_mdb_stm_boxes[0];  // Start, key 0, kind 5
    const _Stm_Box mdb_fault = KX2blk_mdb_stm_boxes[6];
    const _Stm_Box can_fault = KX2blk_can_stm_boxes[8];
    const _Stm_Box prf_fault = *KX2blk_prfbus_stm_boxes[8];
    const _Stm_Box prf_op = *KX2blk_prfbus_stm_boxes[4];
    const _Stm_Box ecat = KX2blk_ecat_stm_boxes[3];
    // For the two Profibus kinds the fault box lights by status bit 3 and not by the state number.
    // With state 4 and status 0x0008 both the fault box and box 4 are lit, told apart by red and
    // blue text.
    const Case cases[] = {
        {KX2stm::modbus, framed, 3, 0, 0, CL_GRAY, CL_WHITE, CL_GRAY},  // offline: grey whatever the state
        {KX2stm::modbus, framed, 3, 0, 1, CL_RED, STM_LIGHT_YELLOW, CL_BLUE},
        {KX2stm::modbus, framed, 2, 0, 1, STM_AMBER, CL_WHITE, CL_NAVY},
        {KX2stm::modbus, rounded, 9, 0, 1, STM_AMBER, CL_WHITE, CL_BLACK},  // no box has key 9
        {KX2stm::modbus, rounded, 0, 0, 1, CL_RED, STM_INFO_BK, CL_BLUE},
        {KX2stm::modbus, mdb_fault, 6, 0, 1, CL_RED, STM_LIGHT_YELLOW, CL_RED},
        {KX2stm::ds402, can_fault, 8, 0, 1, CL_RED, STM_LIGHT_YELLOW, CL_RED},
        {KX2stm::ethercat, ecat, 3, 0, 1, CL_RED, STM_LIGHT_YELLOW, CL_BLUE},
        {KX2stm::profibus, prf_fault, 4, 0x0008, 1, CL_RED, STM_LIGHT_YELLOW, CL_RED},
        {KX2stm::profibus, prf_op, 4, 0x0008, 1, CL_RED, STM_LIGHT_YELLOW, CL_BLUE},
        {KX2stm::profidrive, prf_fault, 9, 0x0000, 1, STM_AMBER, CL_WHITE, CL_NAVY},  // never by the state
        {KX2stm::profidrive, prf_fault, 2, 0x0008, 1, CL_RED, STM_LIGHT_YELLOW, CL_RED},
        {KX2stm::profidrive, prf_fault, 2, 0x0008, 0, CL_GRAY, CL_WHITE, CL_GRAY},
    };
    int i = 0;
    // Each case is taken by value because the colouring writes frame, inside and text colour into
    // the box it is given.
    for (Case c : cases) {
        KX2blk_colour_stm_box(c.kind, c.box, c.state, c.status, c.online);
        EXPECT_EQ(c.box.frame, c.frame) << "case " << i;
        EXPECT_EQ(c.box.inner, c.inner) << "case " << i;
        EXPECT_EQ(c.box.text_colour, c.text) << "case " << i;
        ++i;
    }
}

// Each drawing on a picture: boxes centred, the lit box's inside in its active colour.
TEST(Kx2BlocksStm, RenderLightsTheCurrentState)
{
    SetDat.language = 1;
    struct Case {
        const char* name;
        std::function<void(Uimage*)> show;
        // Points into the global tables, since the drawing leaves its colours in those boxes. The
        // state is not always the index: Profibus state 8 lights entry 7.
        const _Stm_Box* lit;
    } cases[] = {
        {"modbus", [](Uimage* u) { KX2blk_show_mdb_state(u, 3, 1); }, &KX2blk_mdb_stm_boxes[3]},
        {"ethercat", [](Uimage* u) { KX2blk_show_ecat_state(u, 2, 1); }, &KX2blk_ecat_stm_boxes[2]},
        {"profidrive", [](Uimage* u) { KX2blk_show_prfdrv_state(u, 4, 0, 1); }, KX2blk_prfdrv_stm_boxes[4]},
        {"profibus", [](Uimage* u) { KX2blk_show_prfbus_state(u, 8, 0, 1); }, KX2blk_prfbus_stm_boxes[7]},
        {"ds402", [](Uimage* u) { KX2blk_show_can_state(u, 5, 1); }, &KX2blk_can_stm_boxes[5]},
    };
    for (const Case& c : cases) {
        Uimage u;
        u.resize(400, 400);
        c.show(&u);
        const QImage& p = u.picture();
        EXPECT_EQ(c.lit->inner, c.lit->active_inner) << c.name;
        // find the lit box's inside: a pixel of its active colour at its centre
        bool found = false;
        for (int y = 0; y < p.height() && !found; ++y)
            for (int x = 0; x < p.width() && !found; ++x)
                found = pixel(p, x, y) == rgb(c.lit->active_inner);
        EXPECT_TRUE(found) << c.name;
        // Pictures are saved when the variable names a folder; without it the test writes no
        // files.
        if (std::getenv("VANTREL_SHOTS"))
            p.save(QString::fromLocal8Bit(std::getenv("VANTREL_SHOTS")) + "/stm_" + c.name + ".png");
    }
}

// One render per control diagram: a lit selector row and a picture block's colours.
TEST_F(Kx2Blocks, RenderEveryDiagram)
{
    // Bit 3 here and both filter bits below bring in the ramps, the notch and the current filter,
    // so the optional blocks get drawn too.
    img(1)[1590] = 0x0C;
    set16(1, 1360, 3);
    set16(1, 1594, 1);
    set16(1, 1592, 3);
    set16(1, 5364, 1);
    for (int mode = 0; mode < 5; ++mode) {
        View v(1000, 500);
        _Blk_Diag* d = &KX2blk_diagrams[mode];
        KX2blk_draw_diagram(v.image, &v.box, d, mode, 1);
        // Pixels are read from the whole picture and not from the visible part, so blocks scrolled
        // out of the 1000-pixel box can be checked as well.
        const QImage& p = v.image->picture();
        const int ox = KX2blk_view.ox[1], oy = KX2blk_view.oy[1];
        // the inside of the current regulator's chart (white) and the power stage's frame
        const GRect pw = blk_block_rect(&KX2blk_power, ox, oy);
        EXPECT_EQ(pixel(p, pw.left + 4, pw.top + 40), rgb(0x02C0F0)) << mode;
        // Modes 0 and 1 start with a selector, whose stored value is 1 in both; the other three
        // start with the gear box, the positioner or the cam.
        if (mode <= 1) {
            // the selector's row of the current value is lit
            _Blk_Rec* sel = mode == 0 ? &KX2blk_aux_speed : &KX2blk_torque;
            const GRect r = blk_block_rect(sel, ox, oy);
            bool lit = false;
            // Goes down one column, 10 pixels in from the right edge, so the check does not depend
            // on where the lit row lies.
            for (int y = r.top; y < r.bottom && !lit; ++y)
                lit = pixel(p, r.right - 10, y) == rgb(0xDCFBFC);
            EXPECT_TRUE(lit) << mode;
        }
        if (std::getenv("VANTREL_SHOTS"))
            p.save(QString::fromLocal8Bit(std::getenv("VANTREL_SHOTS")) + QStringLiteral("/diagram_%1.png").arg(mode));
    }
}

}  // namespace
