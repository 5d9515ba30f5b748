// DiagramxLt hosted in a plain widget: ring, view and ranges, drawing, zoom, pan
// and cursors, driven by real mouse events.
#include <gtest/gtest.h>

#include <QCursor>
#include <QLabel>
#include <QTest>
#include <QTimer>
#include <cmath>

#include "chart_rig.h"
#include "charts/Chartx.h"
#include "charts/DiagramxLt.h"
#include "platform/Uimage.h"
#include "testutil.h"

namespace {
// Each chart here has one channel, the 1 handed to ChartRig, and the default 257 rows hold 256
// samples. The accessors return references, so a test that writes through them changes the live
// chart, which shows it after the next redraw.
struct Lt : ChartRig<DiagramxLt> {
    explicit Lt(std::uint32_t capacity = 257, int w = 800, int h = 500) : ChartRig(w, h, 1, capacity) {}
    // The plain function pointer takes only lambdas that capture nothing. With n at 0 it is not
    // called, and nothing is stored.
    void fill(int n, double (*f)(int))
    {
        for (int i = 0; i < n; ++i) {
            const double v = f(i);
            chart->add_sample(&v, 1);
        }
    }
    _Dlt_Layout& l() { return chart->layout; }
    _Dlt_Scale& sc() { return chart->layout.scales[0]; }
    QImage& pic() { return chart->image->picture(); }
    // Fractions run from the left and from the top of the plot, because plot_bottom less
    // plot_height is its upper edge. The layout is read as it stands, so redraw first.
    QPoint plot_point(double fx, double fy)
    {
        return QPoint(l().plot_left + int(fx * l().plot_width),
                      l().plot_bottom - l().plot_height + int(fy * l().plot_height));
    }
    // All three events go to the image widget in its own coordinates, and a single move covers the
    // whole distance. Equal points make a plain click.
    void drag(Qt::MouseButton b, QPoint from, QPoint to)
    {
        QTest::mousePress(chart->image.data(), b, Qt::NoModifier, from);
        QTest::mouseMove(chart->image.data(), to);
        QTest::mouseRelease(chart->image.data(), b, Qt::NoModifier, to);
    }
};

// The amplitude of 3 keeps the curve inside the -4..4 zooms set below; one period takes about 126
// samples.
double wave(int i) { return 3 * std::sin(i * 0.05); }
}  // namespace

// One row always stays free, so first equal to end can only mean empty. With 5 rows and 6 appends,
// end wraps to 6 - 5 = 1, four samples remain and first is 2.
TEST(DiagramxLt, RingKeepsCapacityLessOneSamples)
{
    struct Case {
        std::uint32_t capacity;
        int appends;
        std::uint32_t first, end, count;
    } cases[] = {
        {257, 256, 0, 256, 256},  // the cogging table: nothing dropped
        {5, 6, 2, 1, 4},          // the oldest two dropped
        {5, 3 + 5, 4, 3, 4},      // span + 5 appends: first moved by 4
        {5, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.capacity << " rows, " << c.appends << " appends");
        Lt d(c.capacity);
        d.fill(c.appends, [](int i) { return double(i); });
        EXPECT_EQ(d->first, c.first);
        EXPECT_EQ(d->end, c.end);
        EXPECT_EQ(d->stored_count(), c.count);
    }
    Lt d(257);
    d.fill(256, [](int i) { return double(i); });
    // The x axis counts sample steps times time_step: 256 samples end at index 255, which is 127.5
    // here.
    d->time_step = 0.5;
    d->redraw();
    EXPECT_DOUBLE_EQ(d.l().x_min, 0);
    EXPECT_DOUBLE_EQ(d.l().x_max, 255 * 0.5);

    // wrong value counts store nothing; set_sample beyond the stored rows is ignored quietly
    const double two[2] = {9, 9};
    {
        // Both calls pass two values to a one-channel chart, and each must raise its own message,
        // hence two seen.
        ExpectMessages box({"Error Diagram Num. Dat"}, UI_ID_OK, ExpectMessages::Required);
        d->add_sample(two, 2);
        d->set_sample(two, 2, 3);
        EXPECT_EQ(box.seen().size(), 2u);
    }
    EXPECT_EQ(d->stored_count(), 256u);
    EXPECT_EQ(d->value(3, 0), 3);
    const double v = 42;
    // With 256 samples stored the last index is 255, so 256 names the free row of the ring, which
    // must still read 0 afterwards.
    d->set_sample(&v, 1, 256);
    EXPECT_EQ(d->value(256, 0), 0);
    d->set_sample(&v, 1, 10);
    EXPECT_EQ(d->value(10, 0), 42);
}

// Automatic scaling adds a twentieth of the range at both ends: 0..10 becomes -0.5..10.5. A range
// without height is widened by 1 each way, so a constant -2 gives -3..-1 and a fixed 3..3 gives
// 2..4. A lone sample gets x from -1 to 1, and an empty chart spans 0..255.
TEST(DiagramxLt, ViewRanges)
{
    struct Case {
        const char* what;
        int samples;
        double (*f)(int);
        std::uint8_t fixed;
        double fmax, fmin;
        double max, min, x_min, x_max;
    } cases[] = {
        {"empty", 0, nullptr, 0, 0, 0, 1, -1, 0, 255},
        {"empty, fixed", 0, nullptr, 1, 8, 2, 8, 2, 0, 255},
        {"one sample", 1, [](int) { return 4.0; }, 0, 0, 0, 5, 3, -1, 1},
        {"constant", 10, [](int) { return -2.0; }, 0, 0, 0, -1, -3, 0, 9},
        {"0..10", 11, [](int i) { return double(i); }, 0, 0, 0, 10.5, -0.5, 0, 10},
        {"fixed 3..3", 11, [](int i) { return double(i); }, 1, 3, 3, 4, 2, 0, 10},
        {"non-finite skipped", 11, [](int i) { return i == 3 ? NAN : double(i); }, 0, 0, 0, 10.5, -0.5, 0, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Lt d;
        d.sc().fixed = c.fixed;
        d.sc().fixed_max = c.fmax;
        d.sc().fixed_min = c.fmin;
        if (c.f)
            d.fill(c.samples, c.f);
        d->redraw();
        EXPECT_NEAR(d.sc().max, c.max, 1e-12);
        EXPECT_NEAR(d.sc().min, c.min, 1e-12);
        EXPECT_DOUBLE_EQ(d.l().x_min, c.x_min);
        EXPECT_DOUBLE_EQ(d.l().x_max, c.x_max);
    }
}

TEST(DiagramxLt, ZoomWindowAndMouseZoom)
{
    Lt d(257);
    d.fill(101, wave);
    d.sc().zoom_min = -4;
    d.sc().zoom_max = 4;
    d.l().x_zoom_min = -5;
    d.l().x_zoom_max = 1000;
    // The requested -5..1000 reaches past both ends of the data and is cut to it. zoom_count is
    // 100 for 101 samples, so it counts the steps between them.
    d->set_zoom_window();
    EXPECT_EQ(d.l().full_view, 0);
    EXPECT_EQ(d.l().zoom_offset, 0u);
    EXPECT_EQ(d.l().zoom_count, 100u);
    EXPECT_EQ(d.l().left_fraction, 0);
    EXPECT_EQ(d.l().right_fraction, 0);
    // Both limits fall between samples, and the view must keep them exactly instead of moving to
    // the nearest sample.
    d.l().x_zoom_min = 12.25;
    d.l().x_zoom_max = 40.5;
    d->set_zoom_window();
    d->redraw();
    EXPECT_DOUBLE_EQ(d.l().x_min, 12.25);
    EXPECT_DOUBLE_EQ(d.l().x_max, 40.5);

    d.l().full_view = 1;
    d->redraw();
    // a drag from (100, 50) to (200, 150) inside the plot: the view is the rectangle
    ASSERT_LT(d.l().plot_left, 100);
    // The drag below uses fixed pixels. If its start lay outside the plot, the rectangle would be
    // cut and the expected values would not hold.
    ASSERT_LT(d.l().plot_bottom - d.l().plot_height, 50);
    // Taken before the drag, since zooming overwrites the ranges. They serve again for the last
    // drag, which also starts from the full view.
    const double x0 = d.l().x_min, xr = d.l().x_max - d.l().x_min, ymin = d.sc().min, yr = d.sc().max - d.sc().min;
    const int pl = d.l().plot_left, pw = d.l().plot_width, pb = d.l().plot_bottom, ph = d.l().plot_height;
    d.drag(Qt::LeftButton, {100, 50}, {200, 150});
    EXPECT_EQ(d.l().full_view, 0);
    EXPECT_NEAR(d.l().x_min, (100 - pl) * xr / pw + x0, 1e-9);
    EXPECT_NEAR(d.l().x_max, (200 - pl) * xr / pw + x0, 1e-9);
    // Pixel rows count downwards, so the lower edge of the rectangle, 150, gives the minimum and
    // the upper edge, 50, the maximum.
    EXPECT_NEAR(d.sc().min, (pb - 150) * yr / ph + ymin, 1e-9);
    EXPECT_NEAR(d.sc().max, (pb - 50) * yr / ph + ymin, 1e-9);
    save_shot(d.pic(), "diagramxlt_zoom");
    // the other way: the full view
    d.drag(Qt::LeftButton, {200, 150}, {100, 50});
    EXPECT_EQ(d.l().full_view, 1);
    EXPECT_DOUBLE_EQ(d.l().x_max, 100);
    // a click without a drag changes nothing
    d.drag(Qt::LeftButton, {150, 90}, {150, 90});
    EXPECT_EQ(d.l().full_view, 1);
    EXPECT_EQ(d->zoom_rect_shown, 0);
    // a rectangle reaching outside the plot is cut to it
    d.drag(Qt::LeftButton, {2, 2}, {pl + pw / 2, pb + 30});
    EXPECT_NEAR(d.l().x_min, x0, 1e-9);
    // The integer pw / 2 is the same pixel offset the drag ended on; pw / 2.0 could differ by half
    // a pixel.
    EXPECT_NEAR(d.l().x_max, pw / 2 * xr / pw + x0, 1e-9);

    // one sample: the vertical zoom is kept, the view stays full
    Lt one;
    one.fill(1, wave);
    one->redraw();
    one.drag(Qt::LeftButton, one.plot_point(0.1, 0.1), one.plot_point(0.5, 0.5));
    EXPECT_EQ(one.l().full_view, 1);
    EXPECT_NE(one.sc().zoom_max, 0);
}

// The window is 40 wide and must keep that width at either stop: pushed left it ends as 160..200,
// pushed right as 0..40.
TEST(DiagramxLt, PanStopsAtZeroAndAtTheNewestSample)
{
    Lt d(257);
    d.fill(201, wave);
    d->redraw();
    d.sc().zoom_min = -4;
    d.sc().zoom_max = 4;
    d.l().x_zoom_min = 80;
    d.l().x_zoom_max = 120;
    d->set_zoom_window();
    d->redraw();
    Uimage* img = d->image.data();
    const QPoint c = d.plot_point(0.5, 0.5);
    QCursor::setPos(img->mapToGlobal(c));
    QTest::mousePress(img, Qt::RightButton, Qt::NoModifier, c);
    QTest::mouseMove(img, c - QPoint(3000, 0));
    // Calling the timer's handler directly makes the step happen now, without waiting for the
    // interval.
    d->on_pan_timer();
    EXPECT_DOUBLE_EQ(d.l().x_max, 200);
    EXPECT_NEAR(d.l().x_max - d.l().x_min, 40, 1e-9);
    QTest::mouseMove(img, c + QPoint(3000, 0));
    d->on_pan_timer();
    EXPECT_DOUBLE_EQ(d.l().x_min, 0);
    EXPECT_NEAR(d.l().x_max, 40, 1e-9);
    EXPECT_TRUE(d->pan_timer->isActive());
    // Only the pointer leaves the image; the right button is still down. The next tick must end
    // the pan by itself, before any release arrives.
    QCursor::setPos(img->mapToGlobal(QPoint(-10, -10)));
    d->on_pan_timer();
    EXPECT_FALSE(d->pan_timer->isActive());
    QTest::mouseRelease(img, Qt::RightButton, Qt::NoModifier, c);

    // a right press on an empty chart starts no pan
    Lt empty;
    empty->redraw();
    QTest::mousePress(empty->image.data(), Qt::RightButton, Qt::NoModifier, empty.plot_point(0.5, 0.5));
    EXPECT_FALSE(empty->pan_timer->isActive());
    QTest::mouseRelease(empty->image.data(), Qt::RightButton, Qt::NoModifier, empty.plot_point(0.5, 0.5));
}

// The cursors start at a quarter and three quarters of the view: 50 and 150 across 0..200, 2 and 6
// up 0..8. The third readout is the difference, 50 - 150 = -100.
TEST(DiagramxLt, CursorsReadTickValuesAndDifferences)
{
    Lt d(257);
    d.sc().fixed = 1;
    d.sc().fixed_min = 0;
    d.sc().fixed_max = 8;
    d.fill(201, wave);
    QLabel x[3], y[3];
    for (int k = 0; k < 3; ++k) {
        d->x_readouts[k] = &x[k];
        d->y_readouts[k][0] = &y[k];
    }
    d->show_x_cursors = d->show_y_cursors = 1;
    d->redraw();
    EXPECT_DOUBLE_EQ(d->cursors[0].pos, 50);
    EXPECT_DOUBLE_EQ(d->cursors[3].pos, 6);
    EXPECT_EQ(x[0].text(), "50.0000000");
    EXPECT_EQ(x[2].text(), "-100.0000000");  // cursor 1 minus cursor 2
    EXPECT_EQ(y[0].text(), "2.0000000");
    save_shot(d.pic(), "diagramxlt_cursors");

    // y cursor 2 onto a labelled grid row, then one pixel off it
    Uimage* img = d->image.data();
    ASSERT_GT(d->left_tick_count, 2);
    // The tick is copied and the grip point computed before the drag, so later drawing cannot
    // shift the positions the test aims at.
    const _Dlt_Tick row = d->left_ticks[1];
    const _Dlt_Spot& h = d->spots[4];
    const QPoint grip(h.left + 10, h.top + 10);
    QTest::mousePress(img, Qt::LeftButton, Qt::NoModifier, grip);
    ASSERT_EQ(d->grabbed, &d->spots[4]);
    QTest::mouseMove(img, QPoint(grip.x(), row.pixel));
    // On a labelled row the readout must be the tick's own value, not one worked back from the
    // pixel, which could be slightly off.
    EXPECT_EQ(y[1].text(), chartx::format_float("0.0000000", row.value));
    QTest::mouseMove(img, QPoint(grip.x(), row.pixel - 1));
    // One pixel higher no tick applies, so the value comes from the height above plot_bottom,
    // scaled to the range of 8.
    const double pos = double(d.l().plot_bottom - row.pixel + 1) * 8 / d.l().plot_height;
    EXPECT_EQ(y[1].text(), chartx::format_float("0.0000000", pos));
    QTest::mouseRelease(img, Qt::LeftButton, Qt::NoModifier, QPoint(grip.x(), row.pixel - 1));
    EXPECT_EQ(d->handle_order[3], &d->spots[4]);

    // a zoom that halves the range: same pixels, half the values
    const int px = d->cursors[0].pixel;
    d.sc().zoom_min = 0;
    d.sc().zoom_max = 8;
    d.l().x_zoom_min = 0;
    d.l().x_zoom_max = 100;
    d->set_zoom_window();
    d->redraw();
    EXPECT_NEAR(d->cursors[0].pixel, px, 1);
    // The cursor stays a quarter of the way across: 50 of 200 becomes 25 of 100.
    EXPECT_DOUBLE_EQ(d->cursors[0].pos, 25);
}

TEST(DiagramxLt, DrawingRowsSwitchesAndSmallTargets)
{
    Lt d(257, 800, 500);
    d.sc().fixed = 1;
    d.sc().fixed_min = 0;
    d.sc().fixed_max = 10;
    d.fill(256, [](int) { return 5.0; });
    d->redraw();
    const QRgb blue = pixel_of(0xFF0000);
    const int x = d.l().plot_left + d.l().plot_width / 2;
    // The constant 5 lies halfway up the fixed 0..10. Using cut_px here keeps the rounding from
    // moving the expected row by one.
    const int row = chartx::cut_px(d.l().plot_bottom - d.l().plot_height * 0.5);
    EXPECT_EQ(d.pic().pixel(x, row), blue);
    // Exactly one blue pixel in the column shows that a flat trace is one pixel thick and drawn
    // once.
    EXPECT_EQ(count_in_column(d.pic(), x, 0, d.l().plot_bottom + 2, blue), 1);
    save_shot(d.pic(), "diagramxlt_follow");

    // header off: the plot starts half a text line from the top
    const int top_with_header = d.l().plot_bottom - d.l().plot_height;
    d->show_header = 0;
    d->redraw();
    EXPECT_LT(d.l().plot_bottom - d.l().plot_height, top_with_header);
    // With the channel line shown the header holds two text lines, so a height of 40 gives 20 per
    // line and a margin of 10.
    EXPECT_EQ(d->top_margin, d->header_height / (d->show_channel_line ? 2 : 1) / 2);

    // a far-out sample is drawn towards and clipped at the border
    const double far = 1e7;
    d->set_sample(&far, 1, 128);
    d->redraw();
    auto blue_in_row = [&](int y) {
        int n = 0;
        for (int x = 0; x < d.pic().width(); ++x)
            n += d.pic().pixel(x, y) == blue;
        return n;
    };
    EXPECT_GE(blue_in_row(d.l().plot_bottom - d.l().plot_height + 1), 1);
    EXPECT_EQ(blue_in_row(d.l().plot_bottom - d.l().plot_height - 2), 0);

    // At these widths no plot is drawn. The whole picture is compared with plain background, so
    // even one stray tick or frame pixel fails.
    for (int w : {70, 40}) {
        Lt small(257, w, 300);
        small.fill(10, wave);
        small->redraw();
        QImage expected(small.pic().size(), small.pic().format());
        expected.fill(ui_color(0xDDDDDD));
        EXPECT_TRUE(small.pic() == expected) << w;
    }
}

// A refused chart stays a usable object: adding, setting and redrawing must do no harm when
// built() is false. Twelve channels exceed the limit of 10, and a capacity of 1 would leave room
// for no sample.
TEST(DiagramxLt, RefusedChartsAndWideRows)
{
    QWidget panel;
    panel.resize(300, 200);
    {
        ExpectMessages box({"Errore numero diagram, max: 10!"}, UI_ID_OK, ExpectMessages::Required);
        DiagramxLt d(&panel, 12, 100);
        EXPECT_FALSE(d.built());
        const double v[12] = {};
        d.add_sample(v, 12);
        d.set_sample(v, 12, 0);
        d.redraw();
    }
    DiagramxLt tiny(&panel, 1, 1);
    EXPECT_FALSE(tiny.built());
    tiny.redraw();
    DiagramxLt d(&panel, 7, 10);
    // All fourteen values differ, so a mix-up of rows and channels in the storage shows up at
    // once.
    const double a[7] = {1, 2, 3, 4, 5, 6, 7}, b[7] = {8, 9, 10, 11, 12, 13, 14};
    d.add_sample(a, 7);
    d.add_sample(b, 7);
    for (int c = 0; c < 7; ++c) {
        EXPECT_EQ(d.value(0, c), a[c]);
        EXPECT_EQ(d.value(1, c), b[c]);
    }
}
