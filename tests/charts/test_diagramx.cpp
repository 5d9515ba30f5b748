// Diagramx hosted in a plain widget: ring, ranges, drawing, zoom, pan, scroll,
// cursors and trigger marks, driven by real mouse events.
#include <gtest/gtest.h>

#include <QCursor>
#include <QFile>
#include <QLabel>
#include <QPrinter>
#include <QProcess>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <cmath>
#include <cstring>

#include "chart_rig.h"
#include "charts/Chartx.h"
#include "charts/Diagramx.h"
#include "platform/Uimage.h"
#include "testutil.h"

namespace {
using Rig = ChartRig<Diagramx>;

// A chart whose plot image is 1100 x 600.
struct Dia : Rig {
    explicit Dia(std::uint32_t capacity = 40002) : Rig(1100, 680, 4, capacity) {}
    // n samples; channel c of sample i is f(i, c).
    template <class F>
    void fill(int n, F f)
    {
        for (int i = 0; i < n; ++i) {
            double v[4];
            for (int c = 0; c < 4; ++c)
                v[c] = f(i, c);
            chart->add_sample(v, 4);
        }
    }
    void fix(int c, double lo, double hi)
    {
        chart->scales.channel[c].fixed = 1;
        chart->scales.channel[c].set_min = lo;
        chart->scales.channel[c].set_max = hi;
    }
    _Dia_Time& t() { return chart->scales.time; }
    QImage& pic() { return chart->plot_image->picture(); }
    QPoint plot_point(double fx, double fy)
    {
        return QPoint(t().plot_left + int(fx * t().plot_width),
                      t().plot_bottom - t().plot_height + int(fy * t().plot_height));
    }
    void drag(Qt::MouseButton b, QPoint from, QPoint to)
    {
        QTest::mousePress(chart->plot_image.data(), b, Qt::NoModifier, from);
        QTest::mouseMove(chart->plot_image.data(), QPoint((from.x() + to.x()) / 2, (from.y() + to.y()) / 2));
        QTest::mouseMove(chart->plot_image.data(), to);
        QTest::mouseRelease(chart->plot_image.data(), b, Qt::NoModifier, to);
    }
    // Zooms through the owner's fields: the same path as the mouse ends in.
    void zoom_to(double start, double end)
    {
        t().zoom_start = start;
        t().zoom_end = end;
        for (int c = 0; c < 4; ++c) {
            chart->scales.channel[c].zoom_max = chart->scales.channel[c].max;
            chart->scales.channel[c].zoom_min = chart->scales.channel[c].min;
        }
        chart->window_from_zoom();
        chart->redraw();
    }
};

double ramp(int i, int c) { return std::sin(i * 0.002 + c) * (c + 1); }
}  // namespace

TEST(Diagramx, RingKeepsSpanPlusOneSamples)
{
    struct Case {
        const char* what;
        int appends;
        std::uint32_t set_first, set_end;  // set by a reader when not ~0
        std::uint32_t count, first, end;
    } cases[] = {
        {"empty", 0, ~0u, ~0u, 0, 0, 0},
        {"three", 3, ~0u, ~0u, 3, 0, 3},
        {"span + 5 appends", 8 + 5, ~0u, ~0u, 9, 4, 3},
        {"first = end = 7 is a full ring", 0, 7, 7, 10, 7, 7},
        {"first = end = 0 is empty", 0, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Rig d(400, 400, 4, 10);
        ASSERT_EQ(d->scales.time.span, 8u);
        for (int i = 0; i < c.appends; ++i) {
            const double v[4] = {double(i), 0, 0, 0};
            d->add_sample(v, 4);
        }
        if (c.set_first != ~0u) {
            d->first = c.set_first;
            d->end = c.set_end;
        }
        EXPECT_EQ(d->sample_count(), c.count);
        EXPECT_EQ(d->first, c.first);
        EXPECT_EQ(d->end, c.end);
    }
    // a wrong value count stores nothing
    Rig d(400, 400, 4, 10);
    const double v[4] = {9, 9, 9, 9};
    {
        ExpectMessages box({"Error Diagram Num. Dat"}, UI_ID_OK, ExpectMessages::Required);
        d->add_sample(v, 3);
        EXPECT_EQ(box.seen().at(0).caption, "Warning");
    }
    EXPECT_EQ(d->sample_count(), 0u);
    EXPECT_EQ(d->sample(0, 0), 0.0);
}

TEST(Diagramx, AutomaticAndFixedRanges)
{
    struct Case {
        const char* what;
        std::function<void(Dia&)> setup;
        double max, min, t_min, t_max;
    } cases[] = {
        {"empty", [](Dia&) {}, 1, -1, 0, 40},
        {"one sample", [](Dia& d) { d.fill(1, [](int, int) { return 2.5; }); }, 3.5, 1.5, -1, 1},
        {"0..10 widened by 5 %", [](Dia& d) { d.fill(11, [](int i, int) { return double(i); }); }, 10.5, -0.5, 0, 0.01},
        {"fixed 5..5",
         [](Dia& d) {
             d.fix(0, 5, 5);
             d.fill(3, [](int, int) { return 0.0; });
         },
         6, 4, 0, 0.002},
        {"constant 3e9 limited", [](Dia& d) { d.fill(2, [](int, int) { return 3e9; }); }, 2147483649.0, 2147483647.0, 0,
         0.001},
        {"non-finite samples skipped",
         [](Dia& d) {
             d.fill(11, [](int i, int) { return i == 0 ? NAN : i == 4 ? INFINITY : i == 5 ? -INFINITY : double(i); });
         },
         10.45, 0.55, 0, 0.01},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Dia d;
        c.setup(d);
        d->redraw();
        EXPECT_NEAR(d->scales.channel[0].max, c.max, 1e-9);
        EXPECT_NEAR(d->scales.channel[0].min, c.min, 1e-9);
        EXPECT_NEAR(d.t().t_min, c.t_min, 1e-12);
        EXPECT_NEAR(d.t().t_max, c.t_max, 1e-12);
        EXPECT_EQ(d.t().follow, 1);
    }
}

TEST(Diagramx, WindowFromZoomShowsTheZoomTimesExactly)
{
    Dia d;
    d.fill(10001, ramp);  // 0 .. 10 s
    d.zoom_to(1.2345, 5.4321);
    EXPECT_EQ(d.t().follow, 0);
    EXPECT_DOUBLE_EQ(d.t().t_min, 1.2345);
    EXPECT_DOUBLE_EQ(d.t().t_max, 5.4321);
    EXPECT_EQ(d.t().window_offset, 1234u);
    EXPECT_EQ(d.t().window_count, 5433u - 1234u);
    // beyond both ends: the stored samples
    d.zoom_to(-5, 1000);
    EXPECT_DOUBLE_EQ(d.t().t_min, 0);
    EXPECT_DOUBLE_EQ(d.t().t_max, 10);
    EXPECT_EQ(d.t().window_count, 10000u);
    EXPECT_EQ(d.t().trim_start, 0);
    EXPECT_EQ(d.t().trim_end, 0);
}

TEST(Diagramx, RubberBandZoomsAndReverseDragReturnsToFollow)
{
    Dia d;
    d.fill(10001, ramp);
    d->redraw();
    const QPoint a = d.plot_point(0.2, 0.3), b = d.plot_point(0.6, 0.7);
    const double t0 = d.t().t_min, dt = d.t().t_max - d.t().t_min;
    const double lo = d->scales.channel[1].min, r = d->scales.channel[1].max - lo;
    const int pl = d.t().plot_left, pw = d.t().plot_width, pb = d.t().plot_bottom, ph = d.t().plot_height;
    d.drag(Qt::LeftButton, a, b);
    EXPECT_EQ(d.t().follow, 0);
    EXPECT_EQ(d->zooming, 0);
    EXPECT_NEAR(d.t().t_min, t0 + dt * (a.x() - pl) / pw, 1e-12);
    EXPECT_NEAR(d.t().t_max, t0 + dt * (b.x() - pl) / pw, 1e-12);
    // every channel by the same vertical fraction
    EXPECT_NEAR(d->scales.channel[1].min, lo + (pb - b.y()) * r / ph, 1e-9);
    EXPECT_NEAR(d->scales.channel[1].max, lo + (pb - a.y()) * r / ph, 1e-9);

    // dragged up and to the left: the automatic view again
    d.drag(Qt::LeftButton, b, a);
    EXPECT_EQ(d.t().follow, 1);
    EXPECT_NEAR(d.t().t_max, 10, 1e-12);

    // a band wholly left of the plot has no width once limited: no zoom
    d.drag(Qt::LeftButton, QPoint(2, a.y()), QPoint(pl - 2, b.y()));
    EXPECT_EQ(d.t().follow, 1);

    // a channel whose shown range is below 1e-12 stops the zoom
    d.fix(2, 1, 1 + 1e-13);
    d->rescale();
    d.drag(Qt::LeftButton, a, b);
    EXPECT_EQ(d.t().follow, 1);
}

TEST(Diagramx, PanStopsAtTimeZeroAndAtTheNewestSample)
{
    Dia d;
    d.fill(10001, ramp);
    d->redraw();
    d.zoom_to(4, 5);
    Uimage* img = d->plot_image.data();
    const QPoint centre = d.plot_point(0.5, 0.5);
    QCursor::setPos(img->mapToGlobal(centre));

    // the traces dragged far to the left: the right edge stops on the newest sample
    QTest::mousePress(img, Qt::RightButton, Qt::NoModifier, centre);
    EXPECT_TRUE(d->pan_timer->isActive());
    QTest::mouseMove(img, centre - QPoint(50000, 0));
    d->on_pan_timer();
    EXPECT_DOUBLE_EQ(d.t().t_max, 10);
    EXPECT_NEAR(d.t().t_max - d.t().t_min, 1, 1e-9);
    EXPECT_TRUE(d->pan_timer->isActive());  // the pointer is still over the chart
    QTest::mouseRelease(img, Qt::RightButton, Qt::NoModifier, centre - QPoint(50000, 0));
    EXPECT_FALSE(d->pan_timer->isActive());

    // and far to the right: the left edge stops at time 0
    QTest::mousePress(img, Qt::RightButton, Qt::NoModifier, centre);
    QTest::mouseMove(img, centre + QPoint(50000, 0));
    d->on_pan_timer();
    EXPECT_DOUBLE_EQ(d.t().t_min, 0);
    EXPECT_NEAR(d.t().t_max, 1, 1e-9);
    // a small move shifts by its share of the plot and moves the values with the pointer
    const double before = d.t().t_min, vmin = d->scales.channel[0].min, vr = d->scales.channel[0].max - vmin;
    QTest::mouseMove(img, centre + QPoint(50000 - 100, 30));
    d->on_pan_timer();
    EXPECT_NEAR(d.t().t_min, before + 100.0 / d.t().plot_width, 1e-9);
    EXPECT_NEAR(d->scales.channel[0].min, vmin + 30 * vr / d.t().plot_height, 1e-9);
    // the pointer leaving the chart ends the pan at the next tick
    QCursor::setPos(img->mapToGlobal(QPoint(-50, -50)));
    d->on_pan_timer();
    EXPECT_FALSE(d->pan_timer->isActive());
    QTest::mouseRelease(img, Qt::RightButton, Qt::NoModifier, centre);
}

TEST(Diagramx, ScrollBarFollowsTheViewAndItsRightEndShowsTheNewestSample)
{
    Dia d;
    d.fill(10001, ramp);
    d->redraw();
    EXPECT_FALSE(d->scroll_bar->isEnabled());  // everything is shown
    d.zoom_to(2, 3);
    ASSERT_TRUE(d->scroll_bar->isEnabled());
    EXPECT_EQ(d->scroll_bar->value(), 2000);
    EXPECT_EQ(d->scroll_bar->pageStep(), 1000);
    EXPECT_FALSE(d->scroll_timer->isActive());  // the chart's own update is no user move
    const QImage whole = d.panel.grab().toImage();
    save_shot(whole, "diagramx_zoom_overview_scrollbar");
    EXPECT_TRUE(d->plot_image->isVisible() && d->overview_image->isVisible() && d->scroll_bar->isVisible());
    // the overview bar shows the viewed part, 2..3 s (green), in the stored 10 s (blue) of the 40 s span
    const QImage& bar = d->overview_image->picture();
    const int W = bar.width() - 24;
    EXPECT_EQ(bar.pixel(12 + W * 25 / 400, 16), pixel_of(0x008000));
    EXPECT_EQ(bar.pixel(12 + W * 20 / 100, 16), pixel_of(0xFF0000));
    EXPECT_EQ(bar.pixel(12 + W * 30 / 100, 16), pixel_of(0xFFFFFF));

    d->scroll_bar->setValue(d->scroll_bar->maximum());  // the user moves the thumb to the end
    EXPECT_TRUE(d->scroll_timer->isActive());
    d->on_scroll_timer();
    EXPECT_DOUBLE_EQ(d.t().t_max, 10);
    EXPECT_NEAR(d.t().t_max - d.t().t_min, 1, 1e-9);
    d->on_scroll_timer();
    d->on_scroll_timer();
    EXPECT_FALSE(d->scroll_timer->isActive());

    d->scroll_bar->setValue(5000);
    d->on_scroll_timer();
    EXPECT_NEAR(d.t().t_min, 5, 1e-9);
    EXPECT_NEAR(d.t().t_max, 6, 1e-9);
}

TEST(Diagramx, CursorsStartAtQuartersAndReadTickValuesExactly)
{
    Dia d;
    d.fix(0, 0, 10);
    d.fix(1, 0, 20);
    d.fill(10001, [](int, int) { return 1.0; });
    QLabel t1, t2, dt, y1[2], y2[2], dy[2];
    d->t1_out = &t1;
    d->t2_out = &t2;
    d->dt_out = &dt;
    for (int c = 0; c < 2; ++c) {
        d->y1_out[c] = &y1[c];
        d->y2_out[c] = &y2[c];
        d->dy_out[c] = &dy[c];
    }
    d->time_cursors_on = 1;
    d->value_cursors_on = 1;
    d->redraw();
    EXPECT_DOUBLE_EQ(d->cursors[0].position, 2.5);
    EXPECT_DOUBLE_EQ(d->cursors[1].position, 7.5);
    EXPECT_DOUBLE_EQ(d->cursors[2].position, 2.5);
    EXPECT_DOUBLE_EQ(d->cursors[3].position, 7.5);
    EXPECT_EQ(d->cursors[0].pixel, chartx::round_px(d.t().plot_width * 0.25));
    EXPECT_EQ(t1.text(), "2.5000000");
    EXPECT_EQ(dt.text(), "-5.0000000");
    // the second channel, twice the range, reads twice the offset from its minimum
    EXPECT_EQ(y1[0].text(), "2.5000000");
    EXPECT_EQ(y1[1].text(), "5.0000000");
    EXPECT_EQ(dy[1].text(), "-10.0000000");

    Uimage* img = d->plot_image.data();
    // drag time cursor 1 by its tag onto a labelled tick column
    ASSERT_GT(d->time_tick_count, 3);
    const _Dia_Tick tick = d->time_ticks[1];
    const _Dia_Item& tag = d->tag_items[0];
    const QPoint grip(tag.left + 10, tag.top + 10);
    QTest::mousePress(img, Qt::LeftButton, Qt::NoModifier, grip);
    EXPECT_EQ(d->active_item, &d->tag_items[0]);
    QTest::mouseMove(img, QPoint(tick.pixel, grip.y()));
    EXPECT_EQ(t1.text(), chartx::format_float("0.0000000", tick.value));
    // one pixel off the tick: t_min plus the cursor's position
    QTest::mouseMove(img, QPoint(tick.pixel + 1, grip.y()));
    const double pos = double(tick.pixel + 1 - d.t().plot_left) * 10 / d.t().plot_width;
    EXPECT_EQ(t1.text(), chartx::format_float("0.0000000", pos));
    // beyond the right end: on the right edge
    QTest::mouseMove(img, QPoint(50000, grip.y()));
    QTest::mouseRelease(img, Qt::LeftButton, Qt::NoModifier, QPoint(50000, grip.y()));
    EXPECT_EQ(d->cursors[0].pixel, d.t().plot_width);
    EXPECT_EQ(t1.text(), "10.0000000");
    EXPECT_EQ(d->z_order[3], &d->tag_items[0]);  // the dragged tag is on top

    // value cursor 1 onto a labelled row of the left axis
    ASSERT_GT(d->value_tick_count, 3);
    const _Dia_Tick row = d->value_ticks[2];
    const _Dia_Item& vtag = d->tag_items[2];
    const QPoint vgrip(vtag.left + 10, vtag.top + 10);
    QTest::mousePress(img, Qt::LeftButton, Qt::NoModifier, vgrip);
    QTest::mouseMove(img, QPoint(vgrip.x(), row.pixel));
    QTest::mouseRelease(img, Qt::LeftButton, Qt::NoModifier, QPoint(vgrip.x(), row.pixel));
    EXPECT_EQ(y1[0].text(), chartx::format_float("0.0000000", row.value));
    save_shot(d.pic(), "diagramx_follow_cursors");

    // a zoom that halves the time range keeps the time cursors where they are on the plot
    const int pixel2 = d->cursors[1].pixel;
    d.zoom_to(0, 5);
    EXPECT_NEAR(d->cursors[1].pixel, pixel2, 1);
    EXPECT_NEAR(d->cursors[1].position, 3.75, 1e-9);
}

TEST(Diagramx, TriggerMarksPointAtTimesAndLevelsOutsideTheView)
{
    Dia d;
    d.fix(0, 0, 10);
    d.fill(10001, [](int i, int) { return 5 + 4 * std::sin(i * 0.01); });
    d->shown[3] = 0;  // its trace is red too
    d->trigger_mark_on = 1;
    d->trigger_index = 1000;  // 1 s
    d->trigger_level = 7;
    d->redraw();
    const QRgb red = pixel_of(CL_RED);
    const int pl = d.t().plot_left, pb = d.t().plot_bottom, pt = pb - d.t().plot_height;
    const int x = pl + chartx::round_px(d.t().plot_width * 0.1);
    EXPECT_EQ(d.pic().pixel(x + 5, pb + 1), red);                      // the flag on the time axis
    EXPECT_GT(count_in_column(d.pic(), x, pt + 5, pb - 20, red), 20);  // the dotted line
    save_shot(d.pic(), "diagramx_trigger_in_view");

    d.zoom_to(5, 8);         // the trigger instant lies before the view
    d->trigger_level = 100;  // above the channel's range
    d->redraw();
    EXPECT_EQ(d.pic().pixel(pl + 14, pb + 5), red);  // arrow pointing left at the left end
    EXPECT_EQ(d.pic().pixel(pl + 5, pt + 14), red);  // arrow pointing up at the top of the left edge
    EXPECT_EQ(count_in_column(d.pic(), x, pt + 5, pb - 20, red), 0);
    save_shot(d.pic(), "diagramx_zoom_trigger_outside");
}

TEST(Diagramx, ConstantTraceLandsOnItsRowOnScreenAndOnPaper)
{
    Dia d;
    d.fix(0, 0, 10);
    d.fill(10001, [](int, int) { return 5.0; });
    for (int c = 1; c < 4; ++c)
        d->shown[c] = 0;
    d->redraw();
    const QRgb green = pixel_of(0x008000);
    auto check = [&](const QImage& img, const _Dia_Time& t, int left, int top) {
        const int row = top + chartx::round_px(t.plot_bottom - t.plot_height * 0.5);
        const int x = left + t.plot_left + t.plot_width / 2;
        EXPECT_EQ(img.pixel(x, row), green);
        EXPECT_EQ(count_in_column(img, x, top, top + t.plot_bottom + 40, green), 1);
    };
    check(d.pic(), d.t(), 0, 0);

    // a hidden channel draws no trace
    d->show_channel(0, 0);
    EXPECT_EQ(count_in_column(d.pic(), d.t().plot_left + d.t().plot_width / 2, 0, d.pic().height() - 1, green), 0);
    d->show_channel(1, 0);
    d->show_channel(1, 7);  // no such channel: nothing
    EXPECT_EQ(d->shown[7], 0);

    // a canvas at printer resolution, drawn as the print preview does
    QImage paper(2480, 1600, QImage::Format_RGB32);
    paper.setDotsPerMeterX(11811);  // 300 dpi
    paper.setDotsPerMeterY(11811);
    {
        QPainter p(&paper);
        d->print_scales = d->scales;
        d->print_scales.time.background = 0xFFFFFF;
        d->print_scales.time.follow = 1;
        d->print_item.canvas = &p;
        d->print_item.left = 40;
        d->print_item.top = 30;
        d->print_item.width = 2400;
        d->print_item.height = 1500;
        d->draw(d->print_item, d->print_scales);
        d->print_item.canvas = nullptr;
    }
    EXPECT_EQ(d->print_scales.time.tick_length, 15);  // 5 screen pixels at 300 dpi
    check(paper, d->print_scales.time, 40, 30);
    save_shot(paper, "diagramx_paper_300dpi");

    // and into a PDF printer; the page is rendered back to pixels to look at the row
    ScratchDir dir;
    const QString pdf = QString::fromStdString(dir.file("chart.pdf"));
    _Dia_Time pt;
    {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        printer.setResolution(150);
        printer.setFullPage(true);
        QPainter p(&printer);
        d->print_scales = d->scales;
        d->print_scales.time.background = 0xFFFFFF;
        d->print_item.canvas = &p;
        d->print_item.left = 0;
        d->print_item.top = 0;
        d->print_item.width = p.viewport().width();
        d->print_item.height = p.viewport().height() / 2;
        d->draw(d->print_item, d->print_scales);
        d->print_item.canvas = nullptr;
        pt = d->print_scales.time;
    }
    ASSERT_GT(QFile(pdf).size(), 1000);
    EXPECT_EQ(pt.tick_length, 7);  // 5 screen pixels at 150 dpi
    const QString gs = QStandardPaths::findExecutable(QStringLiteral("gs"));
    if (gs.isEmpty())
        GTEST_SKIP() << "no PDF renderer on this machine; the PDF was written";
    const QString png = QString::fromStdString(dir.file("chart.png"));
    QProcess::execute(gs, {QStringLiteral("-q"), QStringLiteral("-dNOPAUSE"), QStringLiteral("-dBATCH"),
                           QStringLiteral("-sDEVICE=png16m"), QStringLiteral("-r150"),
                           QStringLiteral("-dGraphicsAlphaBits=1"), QStringLiteral("-sOutputFile=") + png, pdf});
    QImage page(png);
    ASSERT_FALSE(page.isNull());
    page = page.convertToFormat(QImage::Format_RGB32);
    const int row = chartx::round_px(pt.plot_bottom - pt.plot_height * 0.5);
    const int x = pt.plot_left + pt.plot_width / 2;
    EXPECT_GE(count_in_column(page, x, row - 1, row + 1, green), 1);
    EXPECT_EQ(count_in_column(page, x, 0, row - 3, green) + count_in_column(page, x, row + 3, pt.plot_bottom, green),
              0);
}

TEST(Diagramx, TooSmallTargetsShowOnlyTheBackground)
{
    struct Case {
        int width, height;
    } cases[] = {{70, 400}, {30, 400}, {400, 60}, {400, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        Dia d;
        d.fill(100, ramp);
        QImage img(c.width, c.height, QImage::Format_RGB32);
        img.fill(Qt::black);
        QPainter p(&img);
        d->print_scales = d->scales;
        d->print_item.canvas = &p;
        d->print_item.width = c.width;
        d->print_item.height = c.height;
        d->draw(d->print_item, d->print_scales);
        p.end();
        QImage expected(c.width, c.height, QImage::Format_RGB32);
        expected.fill(ui_color(0xDDDDDD));
        EXPECT_TRUE(img == expected);
    }
    // a height of 0: nothing at all, and no fault
    Dia d;
    QImage img(50, 50, QImage::Format_RGB32);
    QPainter p(&img);
    d->print_scales = d->scales;
    d->print_item.canvas = &p;
    d->print_item.width = 400;
    d->print_item.height = 0;
    d->draw(d->print_item, d->print_scales);
    EXPECT_EQ(d->print_scales.time.plot_width, 0);
}

TEST(Diagramx, RefusedChartsAndWideRows)
{
    QWidget panel;
    panel.resize(400, 300);
    {
        ExpectMessages box({"Errore numero diagram, max: 10!"}, UI_ID_OK, ExpectMessages::Required);
        Diagramx d(&panel, 11, 100);
        EXPECT_FALSE(d.built());
        const double v[11] = {};
        d.add_sample(v, 11);
        d.redraw();
        d.clear();
        EXPECT_EQ(panel.children().size(), 0);
    }
    {
        Diagramx d(&panel, 4, 1);  // no room for a sample and the free slot
        EXPECT_FALSE(d.built());
        const double v[4] = {};
        d.add_sample(v, 4);
        d.redraw();
        EXPECT_EQ(d.sample_count(), 0u);
    }
    // six channels: a row holds all six values
    Diagramx d(&panel, 6, 20);
    ASSERT_TRUE(d.built());
    const double a[6] = {1, 2, 3, 4, 5, 6}, b[6] = {7, 8, 9, 10, 11, 12};
    d.add_sample(a, 6);
    d.add_sample(b, 6);
    for (int c = 0; c < 6; ++c) {
        EXPECT_EQ(d.sample(0, c), a[c]);
        EXPECT_EQ(d.sample(1, c), b[c]);
    }
    d.redraw();
    EXPECT_NEAR(d.scales.channel[5].max, 12 + 0.05 * 6, 1e-12);
}

TEST(Diagramx, HugeFixedRangeDrawsWithoutTicks)
{
    Dia d;
    d.fix(0, 1e20, 1e20);  // widening by 1 leaves a zero range: no usable tick step
    d.fill(50, ramp);
    d->redraw();
    EXPECT_EQ(d->value_tick_count, 0);
    EXPECT_GT(d.t().plot_width, 0);
}
