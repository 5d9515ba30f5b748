// The cam graph: ring, interpolation, autoscale, ticks, point drag, zoom and the local
// update, driven through its own operations and mouse handlers on an offscreen panel.
#include <gtest/gtest.h>

#include <QScrollBar>
#include <QTimer>
#include <QWidget>
#include <cmath>
#include <memory>

#include "cam/CMxGraph.h"
#include "testutil.h"

namespace {

// Drives one two-channel graph on an 800 by 600 panel that is never shown, and checks its state
// directly. A test fills the ring through load, which adds the points, computes both curves and
// redraws. It then calls operations or mouse handlers and reads the ring, view, marks or drag
// state. The handlers run without an event loop, so drag_step and on_scroll_timer are called by
// hand after the input they process. Two plain tests need no fixture: the tick calculation and the
// refused construction.
struct GraphFixture : ::testing::Test {
    std::unique_ptr<QWidget> panel;
    std::unique_ptr<CMxGraph> g;
    void SetUp() override
    {
        // The panel must exist before the graph, which receives a raw pointer to it. Because g is
        // declared after panel, it is also destroyed first.
        panel = std::make_unique<QWidget>();
        panel->resize(800, 600);
        g = std::make_unique<CMxGraph>(panel.get(), 2, 20002);
        ASSERT_TRUE(g->built());
        g->on_panel_resize();
    }
    void load(const std::vector<int>& pts)
    {
        g->Clear();
        for (std::size_t k = 0; k < pts.size(); ++k)
            g->AddPoint(pts[k], int(k), k + 1 == pts.size());
        // Both curves are computed before Redraw because the automatic scale is taken from the
        // extremes of the line and the spline together.
        g->CalcLinear();
        g->CalcSpline();
        g->Redraw();
    }
    // Segment k starts at slot 20 * k and i counts the slots within it, so lin(1, 5) reads slot
    // 25. Index 0 of value is the straight line and index 1 the spline.
    double lin(int k, int i) const { return g->ring[std::size_t(20 * k + i)].value[0]; }
    double spl(int k, int i) const { return g->ring[std::size_t(20 * k + i)].value[1]; }
};

TEST_F(GraphFixture, RingHoldsPointsEveryTwentySlots)
{
    load({10, 20, 30});
    // Three points occupy slots 0, 20 and 40, so the head is 20 * 2 + 1 = 41. GetCount reports
    // these slots, not the number of points.
    EXPECT_EQ(g->head, 41u);
    EXPECT_EQ(g->GetCount(), 41u);
    EXPECT_EQ(g->GetPoint(2), 30);
    EXPECT_EQ(g->GetPoint(3), 0);  // past the head
    // The value comes first and the point index second, as in AddPoint and UpdatePoint.
    g->SetPoint(99, 1);
    EXPECT_EQ(g->GetPoint(1), 99);
    // The x axis counts in points, not slots: 40 / 20 = 2.0.
    EXPECT_DOUBLE_EQ(g->slot_x(40), 2.0);
}

TEST_F(GraphFixture, LinearAndSplineValues)
{
    load({0, 100, 300, 300, 0});
    // straight line: a + i * 0.05 * (b - a)
    EXPECT_DOUBLE_EQ(lin(0, 10), 50.0);
    // Segment 1 runs from 100 to 300, so slot 5 gives 100 + 5 * 0.05 * 200 = 150.
    EXPECT_DOUBLE_EQ(lin(1, 5), 150.0);
    EXPECT_DOUBLE_EQ(lin(3, 19), 300 - 19 * 0.05 * 300);
    // spline: reference values of the tangent rule with the cyclic first and last segments
    struct {
        // k is the segment and i the slot within it. The entry at 2/10 lies between two equal
        // points of 300 yet exceeds 300, so the spline may overshoot its points.
        int k, i;
        double v;
    } ref[] = {{0, 1, 0.4081809442961273},  {0, 10, 33.3328125243765},   {0, 19, 93.25828781496693},
               {1, 10, 216.5423942649841},  {2, 10, 300.24896059026605}, {3, 1, 297.78003308228773},
               {3, 10, 149.87583262037333}, {3, 19, 2.1727833134540333}};
    for (const auto& r : ref)
        EXPECT_NEAR(spl(r.k, r.i), r.v, 1e-9) << r.k << "/" << r.i;
    // the first segment looks across the end of the cam: the last rise shapes it
    const double before = spl(0, 10);
    g->SetPoint(200, 3);
    g->CalcSpline();
    EXPECT_NE(spl(0, 10), before);
}

TEST_F(GraphFixture, OnePointComputesNoCurveAndSpansMinusOneToOne)
{
    load({500});
    // A single point fills slot 0 alone and has no segment to interpolate. Its x range is widened
    // to -1 .. 1, since 0 .. 0 would have no width.
    EXPECT_EQ(g->GetCount(), 1u);
    EXPECT_DOUBLE_EQ(g->view.x_min, -1.0);
    EXPECT_DOUBLE_EQ(g->view.x_max, 1.0);
}

TEST_F(GraphFixture, Autoscale)
{
    // empty ring: -1 .. 1, x 0 .. 1
    g->Clear();
    g->Redraw();
    EXPECT_DOUBLE_EQ(g->view.scales[0].max, 1.0);
    EXPECT_DOUBLE_EQ(g->view.scales[0].min, -1.0);
    EXPECT_DOUBLE_EQ(g->view.x_min, 0.0);
    EXPECT_DOUBLE_EQ(g->view.x_max, 1.0);
    // all points equal: value +- 10
    load({700, 700, 700, 700});
    EXPECT_DOUBLE_EQ(g->view.scales[0].max, 710.0);
    EXPECT_DOUBLE_EQ(g->view.scales[1].min, 690.0);
    // 5 % beyond the shared extremes of both curves
    load({0, 1000, 0, 1000});
    // The extremes are 0 and 1000, so the margin is 0.05 * 1000 = 50 at each end. The exact result
    // also means that the spline does not overshoot on this data.
    EXPECT_DOUBLE_EQ(g->view.scales[0].max, 1050.0);
    EXPECT_DOUBLE_EQ(g->view.scales[0].min, -50.0);
    // both curves share their extremes: the spline's overshoot widens the line's scale too
    load({0, 0, 1000, 1000, 0, 0});
    EXPECT_DOUBLE_EQ(g->view.scales[0].max, g->view.scales[1].max);
    EXPECT_DOUBLE_EQ(g->view.scales[0].min, g->view.scales[1].min);
    // a fixed scale with equal ends shows +- 1
    g->view.scales[0].fixed = 1;
    // With both ends at 40 the range would be zero, so the scale becomes 39 .. 41. Rescale applies
    // it without recomputing the curves.
    g->view.scales[0].fixed_max = g->view.scales[0].fixed_min = 40;
    g->Rescale();
    EXPECT_DOUBLE_EQ(g->view.scales[0].max, 41.0);
    EXPECT_DOUBLE_EQ(g->view.scales[0].min, 39.0);
}

TEST(CmxTicks, StepAndPattern)
{
    struct Case {
        double min, max;
        // In these rows the range divided by the step does not exceed m: 65535 / 10000 is about
        // 6.6 for m = 10, and 1 / 0.25 is 4 for m = 4.
        int m;
        double step;
        const char* pattern;
    } cases[] = {
        {0, 65535, 10, 10000, "0.###e+"},  // the maximum reaches 1000
        {0, 10, 10, 2, "0."},
        {0, 1, 10, 0.2, "0.0"},
        {0, 1, 4, 0.25, "0.00"},  // quarter step that is not whole: one more zero
        {0, 1, 2, 0.5, "0.0"},
        {-0.01, 0.01, 10, 0.002, "0.000"},
        {0, 0.0001, 5, 0.00002, "0.###e+"},  // |d| > 3
    };
    for (const Case& c : cases) {
        CmxTicks t;
        ASSERT_TRUE(cmx_value_ticks(c.min, c.max, c.m, t)) << c.max;
        // The tolerance is relative because the steps run from 0.00002 to 10000; one absolute
        // limit could not suit both.
        EXPECT_NEAR(t.step, c.step, c.step * 1e-9) << c.min << ".." << c.max;
        EXPECT_STREQ(t.pattern, c.pattern) << c.min << ".." << c.max;
    }
    CmxTicks t;
    // A range without width has no step, which the function reports by returning false.
    EXPECT_FALSE(cmx_value_ticks(5, 5, 10, t));
}

TEST_F(GraphFixture, FullRangeAxisUsesScientificLabels)
{
    g->view.scales[0].fixed = g->view.scales[1].fixed = 1;
    // The fixed scale is set before load, because the Redraw in load builds the ticks from it.
    g->view.scales[0].fixed_max = g->view.scales[1].fixed_max = 65535;
    load({0, 65535});
    EXPECT_STREQ(g->y_ticks.pattern, "0.###e+");
    EXPECT_FALSE(g->y_tick_list.empty());
}

TEST_F(GraphFixture, RingOverflowOnThe1001stPoint)
{
    g->Clear();
    for (int k = 0; k < 1000; ++k)
        g->AddPoint(k, k, 0);
    // The message check starts after the first 1000 points, so the single box counted below
    // belongs to point 1001.
    ExpectMessages boxes({"Error Num Point OverFlow"}, UI_ID_OK, ExpectMessages::Required);
    g->AddPoint(1000, 1000, 0);
    EXPECT_EQ(boxes.seen().size(), 1u);
    g->AddPoint(1001, 1001, 1);  // a full ring takes nothing more
    EXPECT_EQ(boxes.seen().size(), 2u);
    // Point 1001 sits in slot 20 * 1000 = 20000, which makes the count 20001. The further point
    // leaves it unchanged.
    EXPECT_EQ(g->GetCount(), 20001u);
}

TEST_F(GraphFixture, UpdatePointKeepsYScaleAndRecomputesAround)
{
    load({0, 100, 200, 300, 400, 500});
    // The limits are copied because UpdatePoint must leave the scale alone even though 5000 lies
    // far above it; the later Rescale takes the new value in.
    const double max = g->view.scales[0].max, min = g->view.scales[0].min;
    g->UpdatePoint(5000, 2);
    EXPECT_EQ(g->GetPoint(2), 5000);
    EXPECT_DOUBLE_EQ(g->view.scales[0].max, max);
    EXPECT_DOUBLE_EQ(g->view.scales[0].min, min);
    EXPECT_EQ(g->selected, 2);
    // Both neighbouring segments change: halfway from 100 to 5000 is 2550, and halfway from 5000
    // to 300 is 2650.
    EXPECT_DOUBLE_EQ(lin(1, 10), 100 + 0.5 * 4900);
    EXPECT_DOUBLE_EQ(lin(2, 10), 5000 - 0.5 * 4700);
    // the local update gives the same curve as a full recomputation
    std::vector<double> local;
    // The spline values are copied first because CalcSpline overwrites them in the ring.
    for (std::size_t i = 0; i < g->head; ++i)
        local.push_back(g->ring[i].value[1]);
    g->CalcSpline();
    for (std::size_t i = 0; i < g->head; ++i)
        EXPECT_NEAR(g->ring[i].value[1], local[i], 1e-9) << i;
    g->Rescale();
    EXPECT_GT(g->view.scales[0].max, 5000.0);
}

TEST_F(GraphFixture, PointDragClampsAndIgnoresSidewaysMoves)
{
    load({1000, 2000, 3000, 4000});
    g->points_shown = 1;
    g->Redraw();
    std::vector<std::pair<int, int>> values;
    int picked = -1;
    g->on_point_selected = [&](std::int32_t k) { picked = k; };
    g->on_point_value = [&](std::uint16_t v, std::int32_t k) { values.emplace_back(v, k); };
    // A copy of the mark keeps the starting pixel, so the moves below are all measured from the
    // same place even if the drag changes the marks.
    const _Cmx_Mark m = g->marks[1];
    g->on_image_mouse_down(Qt::LeftButton, Qt::LeftButton, m.px, m.py);
    // State 2 is a point drag, 1 is panning and 0 is no drag.
    EXPECT_EQ(g->drag_state, 2);
    EXPECT_EQ(picked, 1);
    // sideways only: nothing changes
    g->on_image_mouse_move(Qt::LeftButton, m.px + 30, m.py);
    g->drag_step();
    EXPECT_TRUE(values.empty());
    EXPECT_EQ(g->GetPoint(1), 2000);
    // far up: clamped at 65,535, the scale stays
    const double max = g->view.scales[0].max;
    // The move goes far beyond the plot, so the value has to be limited before it reaches the
    // callback, which takes 16 unsigned bits.
    g->on_image_mouse_move(Qt::LeftButton, m.px, m.py - 100000);
    g->drag_step();
    ASSERT_EQ(values.size(), 1u);
    EXPECT_EQ(values[0], std::make_pair(65535, 1));
    EXPECT_DOUBLE_EQ(g->view.scales[0].max, max);
    // far down: clamped at 0
    g->on_image_mouse_move(Qt::LeftButton, m.px, m.py + 100000);
    g->drag_step();
    EXPECT_EQ(g->GetPoint(1), 0);
    g->on_image_mouse_up(Qt::LeftButton, Qt::NoButton, m.px, m.py);
    EXPECT_EQ(g->drag_state, 0);
}

TEST_F(GraphFixture, HiddenPointsNeitherDragNorStartABand)
{
    load({1000, 2000, 3000});
    // The marks are filled even while the points are hidden, so the press lands exactly on a point
    // and still must not pick it.
    const _Cmx_Mark m = g->marks[1];
    g->on_image_mouse_down(Qt::LeftButton, Qt::LeftButton, m.px, m.py);
    EXPECT_EQ(g->drag_state, 0);
    EXPECT_EQ(g->band_on, 0);
    g->on_image_mouse_up(Qt::LeftButton, Qt::NoButton, m.px, m.py);
    EXPECT_EQ(g->GetPoint(1), 2000);
}

TEST_F(GraphFixture, ZoomTowardsLowerRightOtherDirectionsRestore)
{
    std::vector<int> pts;
    for (int k = 0; k < 40; ++k)
        pts.push_back(k * 100);
    load(pts);
    // v is a reference and follows each change of the view, which is why x0 and x1 are copied
    // further down.
    const _Cmx_View& v = g->view;
    const int l = v.plot_left + v.plot_width / 4, r = v.plot_left + v.plot_width / 2;
    const int t = v.plot_bottom - v.plot_height + 5, b = v.plot_bottom - 5;
    auto band = [&](int x0, int y0, int x1, int y1) {
        g->on_image_mouse_down(Qt::LeftButton, Qt::LeftButton, x0, y0);
        g->on_image_mouse_move(Qt::LeftButton, x1, y1);
        g->on_image_mouse_up(Qt::LeftButton, Qt::NoButton, x1, y1);
    };
    // a click without movement changes nothing
    band(l, t, l, t);
    EXPECT_EQ(v.auto_view, 1);
    band(l, t, r, b);
    EXPECT_EQ(v.auto_view, 0);
    // The band starts at a quarter of 0 .. 39, which is 9.75, and ends at half, 19.5. The
    // tolerance of 0.2 allows for whole pixels.
    EXPECT_NEAR(v.x_min, 39 * 0.25, 0.2);
    EXPECT_NEAR(v.x_max, 39 * 0.5, 0.2);
    // UpdatePoint keeps the zoomed x range
    const double x0 = v.x_min, x1 = v.x_max;
    g->UpdatePoint(7, 12);
    EXPECT_DOUBLE_EQ(v.x_min, x0);
    EXPECT_DOUBLE_EQ(v.x_max, x1);
    // drawn towards the upper left: everything again
    band(r, b, l, t);
    EXPECT_EQ(v.auto_view, 1);
    EXPECT_DOUBLE_EQ(v.x_min, 0.0);
    EXPECT_DOUBLE_EQ(v.x_max, 39.0);
}

TEST_F(GraphFixture, PanningStaysWithinTheData)
{
    std::vector<int> pts(30, 500);
    load(pts);
    g->view.req_x_start = 5;
    g->view.req_x_end = 10;
    // The request fields take effect through this call; the Redraw then shows the window 5 .. 10.
    g->set_view_from_request(g->view);
    g->Redraw();
    const int x = g->view.plot_left + 10, y = g->view.plot_bottom - 10;
    g->on_image_mouse_down(Qt::RightButton, Qt::RightButton, x, y);
    EXPECT_EQ(g->drag_state, 1);
    g->on_image_mouse_move(Qt::RightButton, x + 100000, y);  // far right: the window stops at 0
    g->drag_step();
    // Dragging to the right moves the window towards smaller x. At the limit it keeps its width of
    // 5 and shows 0 .. 5.
    EXPECT_DOUBLE_EQ(g->view.x_min, 0.0);
    EXPECT_NEAR(g->view.x_max, 5.0, 1e-9);
    g->on_image_mouse_move(Qt::RightButton, x - 100000, y);  // far left: it ends at the last point
    g->drag_step();
    EXPECT_NEAR(g->view.x_max, 29.0, 1e-9);
    g->on_image_mouse_up(Qt::RightButton, Qt::NoButton, x, y);
    EXPECT_EQ(g->drag_state, 0);
}

TEST_F(GraphFixture, CursorsKeepTheirRelativePlaceAcrossZoom)
{
    std::vector<int> pts;
    for (int k = 0; k < 20; ++k)
        pts.push_back(k * 10);
    QWidget out[3];
    g->x_readouts[0] = &out[0];
    g->x_readouts[1] = &out[1];
    g->x_readouts[2] = &out[2];
    g->x_cursors_shown = 1;
    load(pts);
    const int p1 = g->cursors[0].pixel;
    EXPECT_NEAR(p1, g->view.plot_width / 4, 1);
    g->view.req_x_start = 2;
    g->view.req_x_end = 6;
    g->set_view_from_request(g->view);
    g->Redraw();
    EXPECT_NEAR(g->cursors[0].pixel, g->view.plot_width / 4, 1);
    // The offset counts from the left edge of the window: a quarter of the width 6 - 2 is 1.0, so
    // the cursor stands at x = 3.
    EXPECT_NEAR(g->cursors[0].offset, 1.0, 1e-9);
    EXPECT_FALSE(ui_caption(&out[0]).isEmpty());
}

TEST_F(GraphFixture, ScrollPulledBackToTheLastSlot)
{
    std::vector<int> pts(50, 0);
    load(pts);
    g->view.req_x_start = 0;
    g->view.req_x_end = 10;
    g->set_view_from_request(g->view);
    g->Redraw();
    ASSERT_TRUE(g->scroll->isEnabled());
    g->scroll->setValue(g->scroll->maximum());
    g->on_scroll_timer();
    // Fifty points end at x = 49, so the window of width 10 stops at 39 .. 49 instead of running
    // past the data.
    EXPECT_NEAR(g->view.x_max, 49.0, 1e-9);
    EXPECT_NEAR(g->view.x_min, 39.0, 1e-9);
    g->on_scroll_timer();  // unchanged position: the timer stops
    EXPECT_FALSE(g->scroll_timer->isActive());
}

TEST(CmxGraphBuild, MoreThanTenChannelsRefused)
{
    QWidget panel;
    // The message check must stand before the constructor, which shows the box while it refuses
    // the 11 channels.
    ExpectMessages boxes({"Errore numero diagram, max: 10!"}, UI_ID_OK, ExpectMessages::Required);
    CMxGraph g(&panel, 11, 20002);
    EXPECT_FALSE(g.built());
    // A refused graph must still accept calls: Redraw returns and the count is 0.
    g.Redraw();
    EXPECT_EQ(g.GetCount(), 0u);
}

}  // namespace
