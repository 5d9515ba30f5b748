// The KX1 control diagrams: layouts by switch setting, the view's click, centring and
// refresh, the filter and loop pages, and one drawing of each diagram.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QScrollArea>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <cstring>

#include "blocks/Blkview.h"
#include "controls/Descpage.h"
#include "controls/MemoUpDwx.h"
#include "core/Globvar.h"
#include "core/Vpage.h"
#include "kx1/KX1tree.h"
#include "kx1/blocks/KX1Frm_blocks.h"
#include "kx1/blocks/Kx1blocks.h"
#include "kx1/blocks/Kx1blocks_stm.h"
#include "link/Sercom.h"
#include "platform/Uimage.h"
#include "platform/Uix.h"
#include "testutil.h"

namespace {
// Copies the bytes instead of casting the pointer, so the offset needs no alignment. The value is
// stored in the byte order of the PC, unlike the high-byte-first frames in the queue.
void put16(int image, std::uint16_t offset, std::uint16_t v)
{
    std::memcpy(kx1par_bytes(Qx.kx1.par[image]) + offset, &v, 2);
}
std::uint16_t get16(int image, std::uint16_t offset)
{
    std::uint16_t v;
    std::memcpy(&v, kx1par_bytes(Qx.kx1.par[image]) + offset, 2);
    return v;
}

// Parameter writes the link queued: object index -> value.
std::vector<std::pair<std::uint16_t, std::uint32_t>> drain_writes()
{
    std::vector<std::pair<std::uint16_t, std::uint32_t>> out;
    while (KX1ser_queue_count() > 0) {
        _Kx1_Tx_Node n;
        KX1ser_queue_next(n);
        // Other commands are popped as well but left out of the result. The index is in bytes 2
        // and 3 and the value in bytes 6 to 9, high byte first, so 0 0 0 2 reads as 2.
        if (n.bytes[1] == 4)
            out.emplace_back(std::uint16_t(n.bytes[2] << 8 | n.bytes[3]), std::uint32_t(n.bytes[6]) << 24 |
                                                                              std::uint32_t(n.bytes[7]) << 16 |
                                                                              n.bytes[8] << 8 | n.bytes[9]);
        KX1ser_queue_pop();
    }
    return out;
}

// Enters a value as a user would: the Return key is what commits the text, so range checks and
// writes happen inside this call.
void type_into(MemoUpDwx<std::uint16_t>* e, const QString& text)
{
    e->memo->setFocus();
    e->memo->setText(text);
    QTest::keyClick(e->memo, Qt::Key_Return);
    e->memo->clearFocus();
}

// Counts the blocks of the last layout. The list ends at its first null entry, but a full list has
// none, so the count is tested before the entry is read.
int placed(const _Blk_Diag& d)
{
    int n = 0;
    while (n < d.count && d.list[n])
        ++n;
    return n;
}
// Searches the placed part alone; whatever lies behind the first null does not count as present.
bool in_list(const _Blk_Diag& d, const _Blk_Rec* b)
{
    for (int i = 0; i < placed(d); ++i)
        if (d.list[i] == b)
            return true;
    return false;
}

// The images, the link state, the view and the block records are globals shared by all tests here,
// so SetUp brings the first three to a known state. The block records keep their last layout, and
// a test has to lay out or draw a diagram before it relies on positions.
class Kx1Blocks : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A zeroed image means all switches off, control type 0 and bus type 0; the tests set just
        // the fields that they need to differ.
        Qx.kx1.par[0] = _Kx1_Par{};
        Qx.kx1.par[1] = _Kx1_Par{};
        Qx.kx1.cur_image = 0;
        KX1blk_view_reset();
        KX1ser_queue_clear();
        served();
        SetDat.language = 1;
    }
    void TearDown() override
    {
        KX1ser_queue_clear();
        Qx.kx1.cur_image = 0;
        // Leaves the link down for the tests that follow, including those without this fixture.
        Qx.kx1.link.flags = 0;
        Qx.kx1.link.image_flags = 0;
    }
    // A served drive whose image was read, the PC in control (nothing polled is taken).
    static void served()
    {
        Qx.kx1.link.main_state = 0x08;
        Qx.kx1.link.tx_state = 2;
        Qx.kx1.link.flags = KX1_LINK_CONNECTED | KX1_LINK_IDENTIFIED | KX1_LINK_COMPATIBLE;
        Qx.kx1.link.image_flags = KX1_IMG_READY;
        Qx.kx1.link.link_mode = 1;
        Qx.kx1.main.edit_state = 0x01;
    }
    // Lays a diagram out without an image to draw on and with the origin at 0, 0. Afterwards the
    // list and the block positions are valid, in the diagram's own coordinates.
    static void measure(_Blk_Diag& d, int image = 0)
    {
        d.layout(nullptr, d.list, d.count, kx1par_bytes(Qx.kx1.par[image]), image, 0, 0, false);
    }
};

TEST_F(Kx1Blocks, LayoutsBySwitchSetting)
{
    // In these rows filter bit 0 adds the notch, filter bit 1 the Iq filter and speed bit 3 the
    // ramps, while auxiliary use 2 removes the reference sum. For diagram 0 that gives 12 + 2 + 1
    // = 15 blocks with everything on, and 14 with the torque limit. A null in absent means that
    // there is no block to look for.
    struct Case {
        int diagram;
        std::uint16_t filters, speed, aux_use;
        int blocks;
        const _Blk_Rec* present;
        const _Blk_Rec* absent;
    } cases[] = {
        {0, 0, 0, 0, 12, &KX1blk_ref_sum, &KX1blk_ramps},         // all switches off
        {0, 3, 8, 0, 15, &KX1blk_notch, nullptr},                 // all on: the list is full
        {0, 3, 8, 2, 14, &KX1blk_iq_filter, &KX1blk_ref_sum},     // torque limit: no reference sum
        {0, 1, 0, 1, 13, &KX1blk_notch, &KX1blk_iq_filter},       // notch only
        {1, 0, 0, 0, 5, &KX1blk_current_sum, &KX1blk_iq_filter},  // torque without Iq filter
        {1, 2, 0, 0, 6, &KX1blk_iq_filter, &KX1blk_notch},
        {2, 0, 0, 0, 11, &KX1blk_gear_box, &KX1blk_positioner},
        {2, 3, 0, 0, 13, &KX1blk_notch, nullptr},
        {3, 2, 0, 0, 12, &KX1blk_positioner, &KX1blk_gear_box},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "diagram " << c.diagram << " filters " << c.filters << " speed " << c.speed
                                        << " aux " << c.aux_use);
        put16(0, KX1BLK_FILTERS, c.filters);
        put16(0, KX1BLK_SPEED_SWITCHES, c.speed);
        put16(0, KX1BLK_AUX_USE, c.aux_use);
        _Blk_Diag& d = KX1blk_diagrams[c.diagram];
        // The layout reads the switches from the image, so it has to run after the three fields
        // are set.
        measure(d);
        EXPECT_EQ(placed(d), c.blocks);
        EXPECT_TRUE(in_list(d, c.present));
        if (c.absent) {
            EXPECT_FALSE(in_list(d, c.absent));
        }
    }
}

TEST_F(Kx1Blocks, SpeedDiagramPositions)
{
    // Both optional blocks checked below need their switch: bit 0 here for the notch, and 8 in the
    // next field for the ramps.
    put16(0, KX1BLK_FILTERS, 1);
    put16(0, KX1BLK_SPEED_SWITCHES, 8);
    measure(KX1blk_diagrams[0]);
    // Signal line L = 90 + 40 = 130.
    EXPECT_EQ(KX1blk_ref_sum.x, 55 - 9);
    EXPECT_EQ(KX1blk_ref_sum.y, 130 - 9);
    EXPECT_EQ(KX1blk_main_speed.y, 170);
    // 110 is the width of the auxiliary speed block at the left edge, so the ramps start 16 after
    // it, at 126.
    EXPECT_EQ(KX1blk_ramps.x, 110 + 16);
    EXPECT_EQ(KX1blk_ramps.y, 130 - 37);
    EXPECT_EQ(KX1blk_speed_limit.x, 126 + 75 + 25);
    // The notch comes right after the current limit.
    EXPECT_EQ(KX1blk_notch.x, KX1blk_current_limit.x + 75 + 25);
    // The power stage stands straight below the current regulator, and the feedback row runs back
    // to the left from there.
    EXPECT_EQ(KX1blk_power.x, KX1blk_current_reg.x);
    EXPECT_EQ(KX1blk_power.y, KX1blk_current_reg.y + 70 + 35);
    // k is the gap in the feedback row: the distance from the speed sum to the power stage, less
    // 90 and 70 for the blocks between, split in three. The integer division drops any remainder,
    // and the expected positions must use the same rounding.
    const int k = (KX1blk_power.x - KX1blk_speed_sum.x - 90 - 70) / 3;
    EXPECT_EQ(KX1blk_motor.x, KX1blk_power.x - 90 - k - 10);
    EXPECT_EQ(KX1blk_encoder.x, KX1blk_motor.x - 70 - k);
}

TEST_F(Kx1Blocks, ControlTypeAboveThreeHasNoDiagram)
{
    // 3 is the last valid type, 4 the first one beyond the table and 0xFFFF the largest a field
    // can hold. The null result is what lets a refresh draw nothing for such a value.
    EXPECT_EQ(KX1blk_diagram_of(3), &KX1blk_diagrams[3]);
    EXPECT_EQ(KX1blk_diagram_of(4), nullptr);
    EXPECT_EQ(KX1blk_diagram_of(0xFFFF), nullptr);
}

TEST_F(Kx1Blocks, StrictHitTestAndRowTracking)
{
    _Blk_Diag& d = KX1blk_diagrams[0];
    // Hit testing works on the list and positions left by the last layout, so the diagram is laid
    // out first.
    measure(d);
    const _Blk_Rec& a = KX1blk_aux_speed;  // at (0, 0), 110 x 90
    // A point must lie strictly inside the block. With the block at 0, 0, the coordinates 0 and
    // 110 are both on a border and miss.
    EXPECT_EQ(blk_hit_test(&d, 1, 1), &KX1blk_aux_speed);
    EXPECT_EQ(blk_hit_test(&d, a.width, 10), nullptr);  // on the right border
    EXPECT_EQ(blk_hit_test(&d, 10, a.height), nullptr);
    EXPECT_EQ(blk_hit_test(&d, 0, 10), nullptr);
    // Rows from y + 21 to y + height - 5, three of them.
    _Blk_Rec& s = KX1blk_aux_speed;
    // -1 stands for no row. With a height of 90 the band runs from 21 to 85, so each of the three
    // rows is 64 / 3, about 21 pixels, high: 22 falls in row 0 and 84 in row 2.
    s.tracked = -1;
    EXPECT_FALSE(blk_track_position(&s, 21));  // on the band's top: untouched
    EXPECT_EQ(s.tracked, -1);
    EXPECT_TRUE(blk_track_position(&s, 22));
    EXPECT_EQ(s.tracked, 0);
    // The result tells whether the tracked row changed, not whether the mouse is over a row.
    EXPECT_FALSE(blk_track_position(&s, 23));  // same row
    EXPECT_TRUE(blk_track_position(&s, 84));
    EXPECT_EQ(s.tracked, 2);
    EXPECT_FALSE(blk_track_position(&s, 85));  // bottom edge
    EXPECT_EQ(s.tracked, 2);
    // A drive that is not compatible tracks nothing.
    Qx.kx1.link.flags = 0;
    // Set back to -1 because 40 would fall in row 0 on a compatible drive; a row left from above
    // would hide the difference.
    s.tracked = -1;
    EXPECT_FALSE(blk_track_position(&s, 40));
    EXPECT_EQ(s.tracked, -1);
}

TEST(Kx1BlockFit, CentresOrScrolls)
{
    // needed already includes the margin. The origin is half of the spare width plus 10: (500 -
    // 300) / 2 + 10 = 110. With a box of 299 nothing is spare, so the origin stays at 10 and the
    // image grows past its box to 300.
    struct Case {
        int box, needed, origin, size;
    } cases[] = {
        {500, 300, 110, 500},  // fits: centred, 10 of the margin on each side
        {300, 300, 10, 300},   // exactly
        {299, 300, 10, 300},   // larger: image of the needed size, scrolled
        {100, 20, 50, 100},    // nothing placed: only the margin
    };
    for (const Case& c : cases) {
        const Blk_fit f = blk_fit(c.box, c.needed);
        EXPECT_EQ(f.origin, c.origin) << c.box << " " << c.needed;
        EXPECT_EQ(f.size, c.size) << c.box << " " << c.needed;
    }
}

// A diagram on an image in a scroll box, as the I/O control page holds it.
struct View {
    QScrollArea box;
    // The scroll area takes ownership in setWidget() and deletes the image with itself, so there
    // is no delete here.
    Uimage* image = new Uimage;
    explicit View(int w = 1400, int h = 700)
    {
        box.resize(w, h);
        box.setWidget(image);
        box.show();
        // Lets Qt deliver the resize and show events, so that the viewport has its real size
        // before a diagram is fitted to it.
        QApplication::processEvents();
    }
    // The mouse over row `row` of a selector, then a click.
    void click_row(_Blk_Rec& s, int row, int index = 0)
    {
        // The same band that the row tracking uses: 21 below the block's top down to 5 above its
        // bottom.
        const int top = s.y + 21, bottom = s.y + s.height - 5;
        // Aims at the middle of the row, away from the strict edges. For a block 90 high with
        // three rows, row 2 gives 2.5 * 64 / 3 = 53, so the mouse is 74 below the block's top.
        const int y = top + int((row + 0.5) * (bottom - top) / s.position_count);
        // The move has to come first, as the click applies the row that the move has tracked. The
        // origin comes from the last drawing, and the diagram from the image's I/O control type,
        // so a test must draw first and store the type that fits the diagram it drew.
        KX1blk_mouse_move(image, KX1blk_diagram_of(get16(index, KX1BLK_IO_CONTROL)), KX1blk_view.ox[index] + s.x + 5,
                          KX1blk_view.oy[index] + y);
        KX1blk_click(image, &box, KX1blk_diagram_of(get16(index, KX1BLK_IO_CONTROL)), index);
    }
};

TEST_F(Kx1Blocks, SelectorClickWritesOnTheDriveAndStoresInTheFile)
{
    View v;
    // Drawing lays out the blocks and stores the origin that click_row() adds to a block's
    // position.
    KX1blk_draw_diagram(v.image, &v.box, &KX1blk_diagrams[0], 0);
    v.click_row(KX1blk_main_speed, 2);
    EXPECT_EQ(get16(0, KX1BLK_MAIN_SOURCE), 2);
    // The queue was empty before the click, so exactly one write also shows that neither the
    // drawing nor the mouse move sends anything.
    const auto w = drain_writes();
    ASSERT_EQ(w.size(), 1u);
    EXPECT_EQ(w[0].second, 2u);

    // The drive-file window: image 1 only, nothing sent.
    Qx.kx1.cur_image = 1;
    KX1blk_draw_diagram(v.image, &v.box, &KX1blk_diagrams[0], 1);
    v.click_row(KX1blk_main_speed, 1, 1);
    EXPECT_EQ(get16(1, KX1BLK_MAIN_SOURCE), 1);
    // The two images now hold 1 and 2, so a click that reached the wrong image would show.
    EXPECT_EQ(get16(0, KX1BLK_MAIN_SOURCE), 2);
    EXPECT_TRUE(drain_writes().empty());

    // The link down: the same click changes nothing.
    Qx.kx1.cur_image = 0;
    Qx.kx1.link.flags = 0;
    KX1blk_draw_diagram(v.image, &v.box, &KX1blk_diagrams[0], 0);
    // Row 0 would store 0, which differs from the 2 already there. With the link flags clear the
    // mouse move tracks no row, and the click has nothing to apply.
    v.click_row(KX1blk_main_speed, 0);
    EXPECT_EQ(get16(0, KX1BLK_MAIN_SOURCE), 2);
    EXPECT_TRUE(drain_writes().empty());
}

TEST_F(Kx1Blocks, TorqueSelectorKeepsTheOtherBits)
{
    // click_row() finds its diagram through this field; with type 0 it would work on the speed
    // diagram instead of the torque diagram drawn here.
    put16(0, KX1BLK_IO_CONTROL, 1);
    // The selector owns bit 0 alone. The upper bits are a mix of ones and zeros, so storing the
    // plain row number would be noticed: row 1 must give 0xA5A5, not 1.
    put16(0, KX1BLK_TORQUE_SOURCE, 0xA5A4);
    View v;
    KX1blk_draw_diagram(v.image, &v.box, &KX1blk_diagrams[1], 0);
    v.click_row(KX1blk_torque, 1);
    EXPECT_EQ(get16(0, KX1BLK_TORQUE_SOURCE), 0xA5A5);
    v.click_row(KX1blk_torque, 0);
    EXPECT_EQ(get16(0, KX1BLK_TORQUE_SOURCE), 0xA5A4);
}

TEST_F(Kx1Blocks, AuxiliaryUseRelaysTheDiagramAndNoRowWritesNothing)
{
    View v;
    _Blk_Diag& d = KX1blk_diagrams[0];
    KX1blk_draw_diagram(v.image, &v.box, &d, 0);
    EXPECT_TRUE(in_list(d, &KX1blk_ref_sum));
    v.click_row(KX1blk_aux_speed, 2);
    EXPECT_EQ(get16(0, KX1BLK_AUX_USE), 2);
    EXPECT_FALSE(in_list(d, &KX1blk_ref_sum));  // laid out again
    // Drops the write of the click above, so that the last check sees just what the title band
    // click sends.
    drain_writes();
    // Over the title band no row is tracked: a click applies nothing.
    KX1blk_mouse_move(v.image, &d, 0, 0);
    // 5 below the block's top is inside the block but above the band, which starts at 21. The move
    // to 0, 0 before it leaves the block, so no row is carried over from the earlier click.
    KX1blk_mouse_move(v.image, &d, KX1blk_view.ox[0] + 20, KX1blk_view.oy[0] + 5);
    EXPECT_EQ(KX1blk_aux_speed.tracked, -1);
    KX1blk_click(v.image, &v.box, &d, 0);
    EXPECT_EQ(get16(0, KX1BLK_AUX_USE), 2);
    EXPECT_TRUE(drain_writes().empty());
}

TEST_F(Kx1Blocks, RefreshDrawsOnThePageOfTheFieldbusType)
{
    View io, mdb;
    // The first argument selects the page, 0 for I/O control and 1 for Modbus, and the second is
    // the image shown on it.
    KX1blk_set_control_host(0, 0, io.image, &io.box);
    KX1blk_set_control_host(1, 0, mdb.image, &mdb.box);
    put16(0, KX1BLK_IO_CONTROL, 1);   // torque on the I/O control page
    put16(0, KX1BLK_MDB_CONTROL, 3);  // positioner on the Modbus page
    // Bus type 0 selects the I/O page. The two pages hold different control types, so the diagram
    // that gets laid out tells which page was drawn.
    put16(0, KX1BLK_BUS_TYPE, 0);
    KX1blk_refresh_control();
    EXPECT_EQ(placed(KX1blk_diagrams[1]), 5);
    // The diagram fits in the box, so the image takes the full width of the viewport rather than
    // the width the diagram needs.
    EXPECT_EQ(io.image->width(), io.box.viewport()->width());
    put16(0, KX1BLK_BUS_TYPE, 1);
    KX1blk_refresh_control();
    // One block fewer than the 12 in the layout table, because the Iq filter is switched off here.
    EXPECT_EQ(placed(KX1blk_diagrams[3]), 11);
    // Another fieldbus draws nothing; neither does a control type beyond the table.
    KX1blk_diagrams[3].list[0] = nullptr;
    // With its first entry cleared, the list counts as empty until the next layout fills it. A
    // count of 0 after the refresh therefore shows that no layout ran.
    put16(0, KX1BLK_BUS_TYPE, 2);
    KX1blk_refresh_control();
    EXPECT_EQ(placed(KX1blk_diagrams[3]), 0);
    // The registered hosts are globals, but both views end with this test. Without this, a later
    // refresh would draw through pointers to deleted images.
    KX1blk_set_control_host(0, 0, nullptr, nullptr);
    KX1blk_set_control_host(1, 0, nullptr, nullptr);
}

TEST_F(Kx1Blocks, EachDiagramDrawsItsFirstBlock)
{
    // Switches on the optional filters, so that the diagrams are drawn with those blocks included.
    put16(0, KX1BLK_FILTERS, 3);
    put16(0, KX1BLK_SPEED_SWITCHES, 12);
    for (int t = 0; t < KX1BLK_DIAGRAMS; ++t) {
        SCOPED_TRACE(t);
        View v(1600, 800);
        KX1blk_draw_diagram(v.image, &v.box, &KX1blk_diagrams[t], 0);
        const _Blk_Rec* first = KX1blk_diagrams[t].list[0];
        // Block positions are relative to the diagram, so the origin of the drawing is added to
        // get image pixels. The samples are taken halfway down the left edge, clear of the block's
        // corners.
        const int x = KX1blk_view.ox[0] + first->x, y = KX1blk_view.oy[0] + first->y;
        const QImage& img = v.image->picture();
        // Outer corner: the black outline; inside the bevel: its white band.
        EXPECT_EQ(ui_colorref(QColor(img.pixel(x, y + first->height / 2))), CL_BLACK);
        EXPECT_EQ(ui_colorref(QColor(img.pixel(x + 1, y + first->height / 2))), CL_WHITE);
        // Off the diagram the image stays white.
        EXPECT_EQ(ui_colorref(QColor(img.pixel(2, 2))), CL_WHITE);
    }
}

// ---- state machines ---------------------------------------------------------------------

TEST(Kx1StateMachines, BoxColoursByStateAndOnline)
{
    // state is what the drive reports and key the box to examine. They differ in the rows that
    // check how an unlit box looks while another one is lit.
    struct Case {
        bool can;
        std::uint16_t state;
        std::uint8_t online;
        std::uint32_t key;  // the box looked at
        std::uint32_t frame, face, text;
    } cases[] = {
        {true, 5, 1, 5, CL_RED, STM_LIGHT_YELLOW, CL_BLUE},   // lit
        {true, 2, 1, 2, CL_RED, STM_INFO_BK, CL_BLUE},        // lit, the info face
        {true, 8, 1, 8, CL_RED, STM_LIGHT_YELLOW, CL_RED},    // fault
        {true, 7, 1, 7, CL_RED, STM_LIGHT_YELLOW, CL_RED},    // fault reaction
        {true, 7, 1, 4, STM_AMBER, CL_WHITE, CL_NAVY},        // framed, not lit
        {true, 7, 1, 6, STM_AMBER, CL_WHITE, CL_BLACK},       // rounded, not lit
        {true, 5, 0, 5, CL_GRAY, CL_WHITE, CL_GRAY},          // offline: the state lights nothing
        {true, 99, 1, 0, STM_AMBER, CL_WHITE, CL_BLACK},      // no box of that state
        {false, 3, 1, 3, CL_RED, STM_LIGHT_YELLOW, CL_BLUE},  // Modbus
        {false, 6, 1, 6, CL_RED, STM_LIGHT_YELLOW, CL_RED},  {false, 7, 1, 7, CL_RED, STM_LIGHT_YELLOW, CL_RED},
        {false, 7, 1, 4, STM_AMBER, CL_WHITE, CL_BLACK},  // ramp stop
        {false, 1, 0, 1, CL_GRAY, CL_WHITE, CL_GRAY},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.can ? "DS402 " : "Modbus ") << c.state << " online " << int(c.online)
                                        << " box " << c.key);
        Uimage image;
        image.resize(400, 400);
        if (c.can)
            KX1blk_show_can_state(&image, c.state, c.online);
        else
            KX1blk_show_mdb_state(&image, c.state, c.online);
        // The show functions leave the chosen colours in these global tables, so they are read
        // after the drawing and hold for the latest call only.
        const _Stm_Box& b = c.can ? KX1blk_can_stm_boxes[c.key] : KX1blk_mdb_stm_boxes[c.key];
        // The tables are indexed by key. If an entry stood elsewhere, the colours below would
        // belong to another box, so the test stops here.
        ASSERT_EQ(b.key, c.key);
        EXPECT_EQ(b.frame, c.frame);
        EXPECT_EQ(b.inner, c.face);
        EXPECT_EQ(b.text_colour, c.text);
    }
}

TEST(Kx1StateMachines, LayoutCentredAndClampedInASmallImage)
{
    Uimage image;
    image.resize(400, 500);
    KX1blk_show_can_state(&image, 5, 1);
    // Five boxes stacked under Start, 15 apart; Quick Stop right of Operation Enabled.
    const _Stm_Box* b = KX1blk_can_stm_boxes;
    // Each box is 35 high with 15 between, so the sixth one starts at 5 * 50 = 250.
    EXPECT_EQ(b[5].y, 5 * (35 + 15));
    EXPECT_EQ(b[6].x, 90 + 30);
    // A box 60 wide centred under one 100 wide is moved in by 20.
    EXPECT_EQ(b[8].x, b[7].x + (100 - 60) / 2);
    // Half of the spare width: (400 - 220) / 2 = 90. For an image of 100 the same sum would be
    // negative and is held at 0.
    EXPECT_EQ(blk_stm_origin(400, 220), 90);
    EXPECT_EQ(blk_stm_origin(100, 220), 0);  // larger than its image: the upper left part
    // The lit box's frame on the image: at the centred origin plus its position.
    const int w = 90 + 30 + 100, h = 6 * 35 + 5 * 15;
    // The whole chart is 220 by 285, which puts the origin at 90, 107; the odd half pixel is
    // dropped.
    const int ox = (400 - w) / 2, oy = (500 - h) / 2;
    // 17 is half of the box height of 35, so the sample meets the left side of the frame away from
    // its corners.
    EXPECT_EQ(ui_colorref(QColor(image.picture().pixel(ox + b[5].x + 3, oy + b[5].y + 17))), CL_RED);
}

// ---- pages --------------------------------------------------------------------------------

class Kx1BlockPages : public Kx1Blocks {
protected:
    void SetUp() override
    {
        Kx1Blocks::SetUp();
        KX1tree_bind_block_pages();
        parent.resize(900, 700);
    }
    void TearDown() override
    {
        // Removes the pages while their parent widget still exists. The parent is a member and is
        // destroyed after TearDown; it would then delete its child pages without going through
        // page_destroy().
        for (const _Page_Node* n : shown)
            page_destroy(n, 0);
        Kx1Blocks::TearDown();
    }
    // Builds a page for image 0 and brings it to the state a user would see: values, then texts,
    // then the edit state. The node is noted for TearDown. The result is null if the page is not a
    // Descpage, so callers check it before use.
    Descpage* show(const _Page_Node* node)
    {
        shown.push_back(node);
        auto* p = dynamic_cast<Descpage*>(page_create(node, 0, &parent));
        page_show_values(node, 0);
        page_set_texts(node, 0);
        page_set_edit_state(node, 0x01);
        return p;
    }
    QWidget parent;
    std::vector<const _Page_Node*> shown;
};

TEST_F(Kx1BlockPages, LoopPagesGainsAndReadGroups)
{
    // fields and minimum run in parallel with the page's rows, so their order is part of what is
    // tested.
    struct Case {
        _Page_Node* node;
        const char* group;
        std::vector<std::uint16_t> fields;
        std::vector<double> minimum;
    } cases[] = {
        {&KX1node_pid_cor, "GroupBox_BR_PID_corrente", {156, 158, 160}, {1, 0, 0}},
        {&KX1node_pid_vel, "GroupBox_PID_vel", {186, 188, 190}, {1, 0, 0}},
        {&KX1node_pid_pos, "GroupBox_PID_position", {192}, {0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.group);
        Descpage* p = show(c.node);
        ASSERT_NE(p, nullptr);
        // Stops the test on a different row count, since the loop below indexes the rows by the
        // expected number of fields.
        ASSERT_EQ(p->desc().row_count, c.fields.size());
        for (std::size_t i = 0; i < c.fields.size(); ++i) {
            const Pagerow& r = p->desc().rows[i];
            EXPECT_EQ(r.offset, c.fields[i]);
            EXPECT_TRUE(r.flags & ROW_POLL);
            EXPECT_EQ(r.min, c.minimum[i]);
        }
        EXPECT_EQ(p->title_group()->objectName(), c.group);
    }
}

TEST_F(Kx1BlockPages, ZeroCurrentKpIsRefused)
{
    // Offset 156 is the first row of the current loop page, whose minimum is 1. The 20 is a valid
    // value that must survive the refused entry.
    put16(0, 156, 20);
    Descpage* p = show(&KX1node_pid_cor);
    auto* kp = p->edit<std::uint16_t>(0);
    ASSERT_NE(kp, nullptr);
    {
        // Answers the range message with OK. The inner block ends before the valid entry, so the
        // message is expected for the 0 alone.
        ExpectMessages range([](const UiMessage&) { return true; }, UI_ID_OK, ExpectMessages::Required);
        type_into(kp, QStringLiteral("0"));
    }
    EXPECT_EQ(get16(0, 156), 20);
    // 1 is the minimum itself, which must be accepted.
    type_into(kp, QStringLiteral("1"));
    EXPECT_EQ(get16(0, 156), 1);
}

TEST_F(Kx1BlockPages, LanguageRenamesTheLoopPage)
{
    Descpage* p = show(&KX1node_pid_cor);
    const char* titles[3] = {"Regolatore Corrente", "Current Regulator", "R\u00e9gulateur de Courant"};
    for (unsigned lang = 0; lang < 3; ++lang) {
        SetDat.language = std::uint8_t(lang);
        // Changing the language number does not touch a page that is already built; this call puts
        // the new texts on it.
        page_set_texts(&KX1node_pid_cor, 0);
        EXPECT_EQ(p->title_group()->title(), QString::fromUtf8(titles[lang]));
    }
    // Back to English, because the setting is global and tests without this fixture do not set it.
    SetDat.language = 1;
}

TEST_F(Kx1BlockPages, DoubleClickOpensTheBlockPageInTheDialog)
{
    View v;
    _Blk_Diag& d = KX1blk_diagrams[0];
    KX1blk_draw_diagram(v.image, &v.box, &d, 0);
    // Moves the mouse 30 right of and below the block's corner, adding the origin that the drawing
    // above has stored. The double click then acts on the hovered block.
    const auto hover = [&](const _Blk_Rec& b) {
        KX1blk_mouse_move(v.image, &d, KX1blk_view.ox[0] + b.x + 30, KX1blk_view.oy[0] + b.y + 30);
    };
    // The power stage has no page: nothing opens.
    hover(KX1blk_power);
    // A block without a page can still be hovered, so it is the double click that finds nothing to
    // open.
    EXPECT_EQ(KX1blk_view.hovered[0], &KX1blk_power);
    KX1blk_dbl_click(v.image);
    EXPECT_EQ(KX1Form_block_dat, nullptr);

    hover(KX1blk_speed_reg);
    // This string hides the fixture's page list of the same name. The page opened below is not in
    // that list; closing the dialog has to destroy it.
    QString shown;
    // The double click does not return until the dialog is closed. The timer is set beforehand and
    // fires in the dialog's own event loop, where the checks run and the Close button ends the
    // wait.
    QTimer::singleShot(0, [&] {
        ASSERT_NE(KX1Form_block_dat, nullptr);
        auto* page = dynamic_cast<Descpage*>(page_of(&KX1node_pid_vel, 0));
        ASSERT_NE(page, nullptr);
        EXPECT_TRUE(KX1Form_block_dat->Panel_block_dat->isAncestorOf(page));
        EXPECT_EQ(Qx.kx1.main.block_page, &KX1node_pid_vel);
        // The text is copied before the click, since the dialog is gone once it has closed.
        shown = KX1Form_block_dat->BitBtn_close->text();
        KX1Form_block_dat->BitBtn_close->click();
    });
    KX1blk_dbl_click(v.image);
    EXPECT_EQ(shown, "Close");
    // Closing must leave no trace: the dialog, the hosted page and the hovered block are all
    // forgotten, so a later double click cannot reach a destroyed page.
    EXPECT_EQ(KX1Form_block_dat, nullptr);
    EXPECT_EQ(Qx.kx1.main.block_page, nullptr);
    EXPECT_EQ(KX1blk_view.hosted, nullptr);
    EXPECT_EQ(KX1blk_view.hovered[0], nullptr);
    EXPECT_EQ(page_of(&KX1node_pid_vel, 0), nullptr);
}

TEST_F(Kx1BlockPages, NotchSwitchInsertsItsBlock)
{
    // The I/O control page has to exist first, as it holds the diagram that the notch switch must
    // lay out again.
    Descpage* io = show(&KX1node_inout_control);
    ASSERT_NE(io, nullptr);
    EXPECT_FALSE(in_list(KX1blk_diagrams[0], &KX1blk_notch));
    // Sets an unrelated bit before the notch page reads the field. The click must add bit 0 and
    // keep this one, giving 0x0101.
    put16(0, KX1BLK_FILTERS, 0x0100);
    Descpage* notch = show(&KX1node_filtro_notch);
    auto* box = notch->findChild<QCheckBox*>("CheckBox_enable_filtro_notch");
    ASSERT_NE(box, nullptr);
    box->click();
    EXPECT_EQ(get16(0, KX1BLK_FILTERS), 0x0101);
    // The test itself asks for no layout after the click, so the notch can be in the list only
    // because the check box caused one.
    EXPECT_TRUE(in_list(KX1blk_diagrams[0], &KX1blk_notch));
    EXPECT_FALSE(drain_writes().empty());
}
}  // namespace
