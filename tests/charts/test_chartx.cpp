// Axis tick choice, number formats and the trace polyline shared by both charts.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "charts/Chartx.h"

using namespace chartx;

TEST(Chartx, ValueAxisStepAndFormatFollowTheExamples)
{
    struct Case {
        double min, max;
        int room;
        double step, first;
        const char* format;
    } cases[] = {
        {0, 250, 7, 50, 0, "0."},               // 100 stays, 2 d / s = 5 fits: half step
        {-1, 1, 10, 0.2, -1, "0.0"},            // 5 d / s = 10 fits
        {0, 1, 4, 0.25, 0, "0.00"},             // quarter step with a fraction: one more decimal
        {-1, 1, 8, 0.25, -1, "0.00"},           // light chart example
        {0, 10, 10, 2, 0, "0."},                // light chart example
        {0, 1500, 7, 200, 0, "0.###e+"},        // a maximum of 1000 or more
        {1000, 1001, 5, 0.2, 1000, "0.###e+"},  // a first tick of 1000 or more
        {0, 0.05, 5, 0.02, 0, "0.00"},
        {-0.37, 0.81, 6, 0.2, -0.2, "0.0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.min << ".." << c.max << " room " << c.room);
        ValueStep vs;
        ASSERT_TRUE(value_step(c.min, c.max, c.room, vs));
        EXPECT_DOUBLE_EQ(vs.step, c.step);
        EXPECT_NEAR(vs.first, c.first, 1e-12);
        char f[50];
        label_format(vs.step, vs.quarter && vs.step != std::trunc(vs.step), c.max, vs.first, f);
        EXPECT_STREQ(f, c.format);
    }
}

TEST(Chartx, RangesWithoutAUsableStepGiveNoTicks)
{
    ValueStep vs;
    EXPECT_FALSE(value_step(5, 5, 10, vs));
    EXPECT_FALSE(value_step(1e20, 1e20 + 1, 10, vs));  // the widened range is still zero
    EXPECT_FALSE(value_step(0, NAN, 10, vs));
    EXPECT_FALSE(value_step(-INFINITY, 1, 10, vs));
    QImage img(10, 10, QImage::Format_RGB32);
    QPainter p(&img);
    TimeStep ts;
    time_step(0, NAN, 1000, 14, p, false, ts);
    EXPECT_EQ(ts.format[0], 0);
}

TEST(Chartx, FloatFormats)
{
    struct Case {
        const char* pattern;
        double v;
        const char* text;
    } cases[] = {
        {"0.", 50, "50"},
        {"0.", -0.2, "0"},  // rounds to zero: no sign
        {"0.0", 0.2, "0.2"},
        {"0.00", -1, "-1.00"},
        {"0.0000000", 0.5, "0.5000000"},
        {"0.0000000", -0.25, "-0.2500000"},
        {"0.000", 0, "0.000"},
        {"0.###e+", 1500, "1.5e+3"},
        {"0.###e+", 2000, "2e+3"},
        {"0.###e+", -0.00012346, "-1.235e-4"},
        {"0.###e+", 9.9996e5, "1e+6"},
        {"0.###e+", 0, "0e+0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(format_float(c.pattern, c.v).toStdString(), c.text) << c.pattern << " " << c.v;
}

TEST(Chartx, TimeAxisKeepsLabelsApartOrDropsThem)
{
    QImage img(10, 10, QImage::Format_RGB32);
    QPainter p(&img);
    p.setFont(arial(8));
    TimeStep ts;
    time_step(0, 40, 1000, 14, p, false, ts);
    ASSERT_NE(ts.format[0], 0);
    const int labels = int(std::floor(40 / ts.step)) + 1;
    EXPECT_GE(labels, 5);
    EXPECT_LT(labels * 14, 1000);
    // a plot narrower than one label and its gap: no step fits
    time_step(0, 40, 20, 14, p, false, ts);
    EXPECT_EQ(ts.format[0], 0);
    // a quarter step with a fraction: one decimal on the light chart; the chart adds one only below 1
    char f[50];
    label_format(2.5, true, 10, 0, f);
    EXPECT_STREQ(f, "0.0");
    EXPECT_EQ(format_float(f, 5).toStdString(), "5.0");
}

TEST(Chartx, ColumnReductionCoversTheSamePixelsAsTheFullPolyline)
{
    // dense noisy data, several hundred samples per column, and a sparse stretch
    std::mt19937 rng(7);
    std::normal_distribution<double> noise(0, 12);
    std::vector<QPoint> full, reduced;
    PolyBuilder poly(reduced);
    for (int i = 0; i < 200000; ++i) {
        const int x = i < 150000 ? i / 300 : 500 + (i - 150000) / 20;
        const int y = 150 + int(std::lround(60 * std::sin(i * 0.0005) + noise(rng)));
        if (full.empty() || full.back() != QPoint(x, y))
            full.emplace_back(x, y);
        poly.add(x, y);
    }
    poly.finish();
    EXPECT_LT(reduced.size() * 10, full.size());
    auto render = [](const std::vector<QPoint>& pts) {
        QImage img(3100, 300, QImage::Format_RGB32);
        img.fill(Qt::white);
        QPainter p(&img);
        p.setPen(QPen(Qt::blue, 1));
        p.drawPolyline(pts.data(), int(pts.size()));
        return img;
    };
    EXPECT_TRUE(render(full) == render(reduced));
}

// The ranges of all channels taken in one pass equal each channel's own scan: a ring
// that wraps, lost values first, a channel with no finite value, and a span carried on,
// for even and odd channel counts (channels go two to a register, an odd last one alone)
// and runs of an odd and an even number of slots.
TEST(Chartx, OnePassRangesMatchEachChannelsScan)
{
    const double nan = std::nan(""), inf = std::numeric_limits<double>::infinity();
    constexpr std::uint32_t WIDTH = 9, CAPACITY = 40;
    std::vector<double> ring(std::size_t(WIDTH) * CAPACITY);
    std::mt19937 rng(3);
    std::uniform_real_distribution<double> any(-5, 5);
    for (std::uint32_t i = 0; i < CAPACITY; ++i)
        for (std::uint32_t c = 0; c < WIDTH; ++c) {
            double v = any(rng);
            if ((c == 1 || c == 4) && i % 3 == 0)
                v = c == 1 ? nan : -inf;
            if (c == 2)
                v = i % 2 ? nan : inf;  // nothing finite
            if ((c == 3 || c == 6) && (i == 30 || i == 31))
                v = i == 30 ? -inf : nan;  // lost at the run's start
            ring[std::size_t(i) * WIDTH + c] = v;
        }
    for (const int channels : {1, 2, 3, 4, 5, 7, 8})
        for (const std::uint32_t first : {0u, 30u, 39u})
            for (const std::uint32_t count : {0u, 1u, 10u, 11u, 40u}) {
                SCOPED_TRACE(testing::Message()
                             << channels << " channels from " << first << ", " << count << " samples");
                const SlotRuns runs = SlotRuns::of_ring(ring.data(), CAPACITY, WIDTH, first, count);
                ValueSpan one[8], each[8];
                one[0] = each[0] = ValueSpan{1, 1, 1, 1, true};  // a span carried on from before
                runs.scan_all(channels, one);
                for (int c = 0; c < channels; ++c) {
                    runs.scan(c, each[c]);
                    EXPECT_EQ(one[c].any, each[c].any) << c;
                    if (each[c].any) {
                        EXPECT_TRUE(one[c].first == each[c].first && one[c].last == each[c].last &&
                                    one[c].lo == each[c].lo && one[c].hi == each[c].hi)
                            << c;
                    }
                }
            }
}
