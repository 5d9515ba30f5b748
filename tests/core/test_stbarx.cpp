/*
 * Exercises a status bar that lays cells out along a panel and draws them into an image through a
 * callback held in each cell. The callback used here logs the cell index in a file-level list and
 * fills the cell red, so a test can check both which cells were redrawn and what reached the
 * picture. Building the bar already draws the cells, so a test interested in a later redraw clears
 * the list first.
 */
#include <gtest/gtest.h>

#include <QPainter>
#include <QWidget>
#include <vector>

#include "core/Stbarx.h"
#include "platform/Uimage.h"
#include "platform/Uix.h"
#include "testutil.h"

namespace {
std::vector<int> drawn;
// The fill is inset from the cell: with x 0, width 150 and height 22 it covers columns 1 to 148
// and rows 2 to 20.
void record(Uimage* image, _Stb_Cell** cells, std::uint16_t i)
{
    drawn.push_back(i);
    QPainter p(&image->picture());
    const _Stb_Cell* c = cells[i];
    p.fillRect(QRect(c->x + 1, 2, c->width - 2, c->height - 3), Qt::red);
}
}  // namespace

class StbarxTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        drawn.clear();
        panel.resize(600, 22);
        panel.show();
    }
    QWidget panel;
};

TEST_F(StbarxTest, LayoutAndFullRedraw)
{
    _Stb_Cell a{0, 0, 0, 150, record}, b{0, 0, 0, 198, record};
    _Stb_Cell* table[] = {&a, &b, nullptr};
    Stbarx bar(&panel, table, 0);
    EXPECT_EQ(bar.cell_count, 2);
    EXPECT_EQ(a.x, 0);
    // Cells stand two pixels apart: 0 + 150 + 2 = 152, and the filler follows at 152 + 198 + 2 =
    // 352.
    EXPECT_EQ(b.x, 152);
    EXPECT_EQ(b.y, 1);
    EXPECT_EQ(b.height, 22);
    EXPECT_EQ(drawn, (std::vector<int>{0, 1}));
    const QImage& pic = bar.image->picture();
    EXPECT_EQ(pic.pixelColor(10, 10), QColor(Qt::red));
    // The filler starts at 352 with its sunken (grey) left edge.
    EXPECT_EQ(pic.pixelColor(352, 10), ui_color(CL_GRAY));
    EXPECT_EQ(pic.pixelColor(400, 10), ui_color(CL_BTNFACE));
    EXPECT_TRUE(ui_messages().empty());

    drawn.clear();
    bar.redraw_cell(1);
    bar.redraw_cell(2);  // beyond the table: nothing
    EXPECT_EQ(drawn, (std::vector<int>{1}));
}

TEST_F(StbarxTest, EmptyTableIsOneFiller)
{
    _Stb_Cell* table[] = {nullptr};
    Stbarx bar(&panel, table, 1);
    EXPECT_EQ(bar.cell_count, 0);
    const QImage& pic = bar.image->picture();
    EXPECT_EQ(pic.pixelColor(0, 5), ui_color(CL_GRAY));
    EXPECT_EQ(pic.pixelColor(300, 10), ui_color(CL_BTNFACE));
    EXPECT_EQ(pic.pixelColor(599 - 4, 21), ui_color(CL_WHITE));  // the grip's first light line
}

TEST_F(StbarxTest, GrowingRepaintsWhatWasUncoveredAndTheGrip)
{
    _Stb_Cell c0{0, 0, 0, 150, record}, c1{0, 0, 0, 198, record}, c2{0, 0, 0, 240, record}, c3{0, 0, 0, 100, record},
        c4{0, 0, 0, 120, record}, c5{0, 0, 0, 50, record};
    _Stb_Cell* table[] = {&c0, &c1, &c2, &c3, &c4, &c5, nullptr};
    Stbarx bar(&panel, table, 1);
    // The strip repainted after growth starts 18 pixels before the old right edge, 600 - 18 = 582.
    // Cells 0 and 1 end before it and stay untouched.
    ASSERT_EQ(c2.x, 352);  // 352..592 crosses 582
    ASSERT_EQ(c3.x, 594);  // between 582 and 800
    ASSERT_EQ(c4.x, 696);  // crosses 782 and 800
    ASSERT_EQ(c5.x, 818);  // beyond 800
    drawn.clear();
    panel.resize(800, 22);
    EXPECT_EQ(drawn, (std::vector<int>{2, 3, 4}));
    EXPECT_EQ(bar.panel_width, 800);
    EXPECT_EQ(bar.image->picture().pixelColor(799 - 4, 21), ui_color(CL_WHITE));

    // A cell reaching into the grip gets the grip back after its own drawing.
    drawn.clear();
    bar.redraw_cell(4);
    EXPECT_EQ(drawn, (std::vector<int>{4}));
    EXPECT_EQ(bar.image->picture().pixelColor(799 - 4, 21), ui_color(CL_WHITE));
}

TEST_F(StbarxTest, MissingPanelIsReported)
{
    // Must stand before the bar, since the constructor itself raises the first message.
    ExpectMessages error({"Code Error: 00000001"}, UI_ID_OK, ExpectMessages::Required);
    _Stb_Cell* table[] = {nullptr};
    Stbarx bar(nullptr, table, 0);
    ASSERT_EQ(ui_messages().size(), 1u);
    EXPECT_EQ(ui_messages()[0].caption, "Class Stbarx Error");
    EXPECT_EQ(ui_messages()[0].text, "Code Error: 00000001");
    bar.redraw();  // reported again with the kept bits, nothing painted
    EXPECT_EQ(ui_messages().size(), 2u);
}
