// I/O control page: the control-mode selector and its word, the diagram of each mode,
// the edit state, the drive file, a word without a diagram, the filter pages' redraw,
// and the page's screenshots in each mode.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QScrollArea>
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "Kx2fakelink.h"
#include "core/Globvar.h"
#include "core/Vpage.h"
#include "kx2/blocks/Kx2blocks_diag.h"
#include "kx2/blocks/Kx2blocks_view.h"
#include "kx2/main/Kx2treelist.h"
#include "kx2/pages/KX2Frm_FPB_iq.h"
#include "kx2/pages/KX2Frm_filtro_notch.h"
#include "kx2/pages/KX2Frm_inout_control.h"

namespace {

// Reads the 16-bit word at a byte offset of an image. memcpy avoids an unaligned access through a
// cast pointer; the bytes are in the machine's own order.
std::uint16_t word(int image, std::size_t off)
{
    std::uint16_t v;
    std::memcpy(&v, Qx.kx2.par[image].raw + off, 2);
    return v;
}
// Changes the image only: nothing is sent and no page is told, so the tests call it before they
// create the page that should show the value.
void set_word(int image, std::size_t off, std::uint16_t v) { std::memcpy(Qx.kx2.par[image].raw + off, &v, 2); }

// The user picks an item of the selector.
void choose(TKX2Frame_inout_control* f, int item)
{
    // Changing the index from code does not emit activated, so the signal is sent by hand. It goes
    // out even when the index stays the same, which the repeated choice below relies on.
    f->ComboBox_type_control->setCurrentIndex(item);
    emit f->ComboBox_type_control->activated(item);
}

// Tells whether a block is in the present diagram of a mode. Blocks are compared by address, and
// mode indexes the table unchecked, so it must be one that has a diagram.
bool listed(int mode, const _Blk_Rec* b)
{
    const _Blk_Diag& d = KX2blk_diagrams[mode];
    return std::find(d.list, d.list + d.count, b) != d.list + d.count;
}

class Kx2InoutControl : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetDat.language = 1;
        // The view state is global and would carry over from one test to the next, so it is reset
        // here and again in TearDown.
        KX2blk_view_reset();
        Qx.kx2.cur_image = 0;
        area.resize(900, 600);
        area.show();
    }
    // Pages are destroyed while the area still exists, since the fixture's members go after
    // TearDown. The calls also cover pages the test never created.
    void TearDown() override
    {
        for (int image : {0, 1}) {
            page_destroy(&KX2node_inout_control, image);
            page_destroy(&KX2node_filtro_notch, image);
        }
        KX2blk_view_reset();
    }
    Kx2FakeLink link;
    QWidget area;
};

TEST_F(Kx2InoutControl, ChoosingAModeStoresDrawsAndSends)
{
    set_word(0, 140, 0);
    page_create(&KX2node_inout_control, 0, &area);
    TKX2Frame_inout_control* f = KX2inout_control_frame(0);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->ComboBox_type_control->currentText(), "[0]Speed");
    EXPECT_TRUE(listed(0, &KX2blk_aux_speed));
    link.take();
    // Pretends the mouse is over a block of the old diagram. Choosing another mode has to drop
    // this pointer, because the block may not be in the new one.
    KX2blk_view.hovered[0] = &KX2blk_aux_speed;
    choose(f, 3);
    EXPECT_EQ(word(0, 140), 3);
    EXPECT_TRUE(listed(3, &KX2blk_positioner));
    EXPECT_EQ(KX2blk_view.hovered[0], nullptr);
    auto sent = link.take(4);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].value, 3u);
    // The value already stored is sent again.
    choose(f, 3);
    EXPECT_EQ(link.take(4).size(), 1u);
}

TEST_F(Kx2InoutControl, EditStateLocksTheSelector)
{
    page_create(&KX2node_inout_control, 0, &area);
    TKX2Frame_inout_control* f = KX2inout_control_frame(0);
    // The selector needs bit 0 set and bit 1 clear: 0x01 and 0x05 enable it, 0x03 and 0x00 do not.
    // Bit 2 plays no part.
    struct Case {
        std::uint8_t e;
        bool enabled;
    } cases[] = {{0x01, true}, {0x03, false}, {0x00, false}, {0x05, true}};
    for (const Case& c : cases) {
        page_set_edit_state(&KX2node_inout_control, c.e);
        EXPECT_EQ(f->ComboBox_type_control->isEnabled(), c.enabled) << int(c.e);
    }
}

TEST_F(Kx2InoutControl, DriveFileChangesImageOneOnly)
{
    Qx.kx2.cur_image = 1;
    link.set_connected(false);
    // Both words start at 0, so a choice that reached the wrong image would show.
    set_word(0, 140, 0);
    set_word(1, 140, 0);
    page_create(&KX2node_inout_control, 1, &area);
    TKX2Frame_inout_control* f = KX2inout_control_frame(1);
    page_set_edit_state(&KX2node_inout_control, 0x03);  // acts on the drive's frame only
    EXPECT_TRUE(f->ComboBox_type_control->isEnabled());
    choose(f, 1);
    EXPECT_EQ(word(1, 140), 1);
    EXPECT_EQ(word(0, 140), 0);
    EXPECT_TRUE(link.take().empty());
}

TEST_F(Kx2InoutControl, ModeWithoutDiagramSelectsNothing)
{
    // No selector item stands for 9, so the index is -1 and the placeholder is shown.
    set_word(0, 140, 9);
    page_create(&KX2node_inout_control, 0, &area);
    TKX2Frame_inout_control* f = KX2inout_control_frame(0);
    EXPECT_EQ(f->ComboBox_type_control->currentIndex(), -1);
    EXPECT_EQ(f->ComboBox_type_control->placeholderText(), "-----");
    const QImage& p = f->Image_block_control->picture();
    // A grid of every fifth pixel is enough to find a drawn block. The mask drops the alpha byte,
    // and ASSERT stops at the first pixel that is not white.
    for (int y = 0; y < p.height(); y += 5)
        for (int x = 0; x < p.width(); x += 5)
            ASSERT_EQ(p.pixel(x, y) & 0xFFFFFF, 0xFFFFFFu);
    page_set_texts(&KX2node_inout_control, 0);  // a language switch keeps it so
    EXPECT_EQ(f->ComboBox_type_control->currentIndex(), -1);
    // The unknown word must not be replaced on the drive by some default of the selector.
    EXPECT_TRUE(link.take().empty());
}

TEST_F(Kx2InoutControl, FilterPagesRedrawTheDiagram)
{
    set_word(0, 140, 0);
    // Bit 0 of this word enables the notch filter; it starts clear, so the block is absent at
    // first.
    set_word(0, 1360, 0);
    page_create(&KX2node_inout_control, 0, &area);
    EXPECT_FALSE(listed(0, &KX2blk_notch));
    QWidget other;
    page_create(&KX2node_filtro_notch, 0, &other);
    auto* box = KX2notch_frame(0)->findChild<QCheckBox*>("CheckBox_enable_filtro_notch");
    ASSERT_NE(box, nullptr);
    box->click();
    EXPECT_EQ(word(0, 1360) & 1, 1);
    // The test makes no call to the control page after the click: the filter page's own handler
    // has to bring the diagram up to date.
    EXPECT_TRUE(listed(0, &KX2blk_notch));
}

TEST_F(Kx2InoutControl, LeavingThePageRestoresTheCursor)
{
    Qx.kx2.cur_image = 1;
    set_word(1, 140, 1);
    page_create(&KX2node_inout_control, 1, &area);
    TKX2Frame_inout_control* f = KX2inout_control_frame(1);
    // The origin of the drawing is read after the page exists. Block positions are relative to it,
    // so the mouse point lies 40 right of and 30 below the torque block's corner.
    const int ox = KX2blk_view.ox[1], oy = KX2blk_view.oy[1];
    f->Image_block_controlMouseMove(ox + KX2blk_torque.x + 40, oy + KX2blk_torque.y + 30);
    EXPECT_EQ(blk_screen_cursor(), -21);
    // The cursor belongs to the whole screen, so a page destroyed under the mouse has to put it
    // back itself.
    page_destroy(&KX2node_inout_control, 1);
    EXPECT_EQ(blk_screen_cursor(), 0);
}

// The page fills the page area of the window and follows it when the window resizes.
TEST_F(Kx2InoutControl, PageFillsTheAreaItIsShownIn)
{
    page_create(&KX2node_inout_control, 0, &area);
    TKX2Frame_inout_control* f = KX2inout_control_frame(0);
    ASSERT_NE(f, nullptr);
    // The first fit may need events to run, hence the wait; after the resize the new size is
    // expected at once.
    EXPECT_TRUE(pump_until([&] { return f->size() == area.size(); }));
    area.resize(700, 450);
    EXPECT_EQ(f->size(), QSize(700, 450));
    _Page_Size size{};
    page_get_size(&KX2node_inout_control, 0, &size);
    EXPECT_EQ(size.width, 700);
    EXPECT_EQ(size.height, 450);
    EXPECT_EQ(size.style, 3);
}

// Screenshots of the page in each control mode (look at them: VANTREL_SHOTS=folder).
TEST_F(Kx2InoutControl, EveryModeRenders)
{
    set_word(0, 1360, 3);
    Qx.kx2.par[0].raw[1590] = 0x0C;
    for (std::uint16_t mode = 0; mode < 5; ++mode) {
        set_word(0, 140, mode);
        page_create(&KX2node_inout_control, 0, &area);
        TKX2Frame_inout_control* f = KX2inout_control_frame(0);
        // The page gets its final size and pending events run before the picture and origin are
        // read, so that both belong to the same drawing.
        f->fit_parent();
        QApplication::processEvents();
        const QImage& p = f->Image_block_control->picture();
        const GRect r = blk_block_rect(&KX2blk_power, KX2blk_view.ox[0], KX2blk_view.oy[0]);
        // Samples a point inside the power block, placed from the current origin; all five modes
        // must draw it there in the same colour.
        EXPECT_EQ(p.pixel(r.left + 4, r.top + 40) & 0xFFFFFF, 0xF0C002u) << mode;
        if (const char* dir = std::getenv("VANTREL_SHOTS"))
            f->grab().save(QString::fromLocal8Bit(dir) + QStringLiteral("/inout_control_%1.png").arg(mode));
        // Each mode starts from a newly created page. The picture reference above belongs to the
        // page and must not be used after this.
        page_destroy(&KX2node_inout_control, 0);
    }
}

}  // namespace
