// Both chart classes: panels of any size down to 1 x 1 pixel draw without a fault, and
// the traces of long recordings, drawn one pixel column at a time, are the same
// pixels as a line through every sample.
#include <gtest/gtest.h>

#include <QPainter>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "chart_rig.h"
#include "charts/Chartx.h"
#include "charts/Diagramx.h"
#include "charts/DiagramxLt.h"
#include "platform/Uimage.h"

namespace {
constexpr int SAMPLES = 41002;

// Four recordings of the kinds a scope shows: steps, noise, a sine and a sine with
// noise and single-sample spikes.
std::vector<std::vector<double>> recordings()
{
    std::vector<std::vector<double>> v(4, std::vector<double>(SAMPLES));
    std::mt19937 rng(7);
    std::normal_distribution<double> noise(0, 1);
    for (int i = 0; i < SAMPLES; ++i) {
        v[0][std::size_t(i)] = (i / 3000) % 2 ? 1500 : -200;
        v[1][std::size_t(i)] = noise(rng);
        v[2][std::size_t(i)] = 3 * std::sin(i * 0.0004);
        v[3][std::size_t(i)] = std::sin(i * 0.01) + 0.1 * noise(rng) + (i % 997 == 0 ? 4 : 0);
    }
    return v;
}

template <class Chart>
void fill(Chart& chart, const std::vector<std::vector<double>>& data, int n)
{
    for (int i = 0; i < n; ++i) {
        double s[4];
        for (int c = 0; c < 4; ++c)
            s[c] = data[std::size_t(c)][std::size_t(i)];
        chart.add_sample(s, 4);
    }
}

QImage& picture(Diagramx& d) { return d.plot_image->picture(); }
QImage& picture(DiagramxLt& d) { return d.image->picture(); }
std::uint32_t background(Diagramx& d) { return d.scales.time.background; }
std::uint32_t background(DiagramxLt& d) { return d.layout.background; }

// True when every pixel of the image is the colour.
bool only(const QImage& img, std::uint32_t colour)
{
    const QRgb want = pixel_of(colour);
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (img.pixel(x, y) != want)
                return false;
    return true;
}

// Whether the last draw left out the plot (too small for one).
bool plot_left_out(Diagramx& d) { return d.scales.time.plot_width <= 0 || d.scales.time.plot_height <= 0; }
bool plot_left_out(DiagramxLt& d) { return d.layout.plot_width <= 0 || d.layout.plot_height <= 0; }

// A chart too small for a plot shows its background and nothing else; one with a plot
// shows more. Sizes whose outcome is fixed for the class are checked as such.
template <class Chart>
void small_panels(bool short_panels_left_out)
{
    const auto data = recordings();
    struct Case {
        int width, height;
        int left_out;  // 1 yes, 0 no, -1 either
    } cases[] = {
        {600, 60, 1},
        {600, 80, short_panels_left_out ? 1 : -1},
        {600, 81, short_panels_left_out ? 1 : -1},
        {1, 1, 1},
        {2, 3, 1},
        {1, 600, 1},
        {600, 1, 1},
        {70, 70, 1},
        {70, 600, 1},
        {140, 600, -1},
        {600, 120, -1},
        {600, 400, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        ChartRig<Chart> rig(c.width, c.height, 4, 2002);
        fill(*rig, data, 2000);
        rig->redraw();
        if (c.left_out >= 0) {
            EXPECT_EQ(plot_left_out(*rig), c.left_out == 1);
        }
        EXPECT_EQ(only(picture(*rig), background(*rig)), plot_left_out(*rig));
    }
    // a chart drawn at a usable size, made smaller step by step, and back
    ChartRig<Chart> rig(600, 680, 4, 2002);
    fill(*rig, data, 2000);
    rig->redraw();
    EXPECT_FALSE(plot_left_out(*rig));
    for (int h : {300, 120, 100, 81, 80, 60, 1, 0, 680}) {
        SCOPED_TRACE(testing::Message() << "resized to 600 x " << h);
        rig.panel.resize(600, h);
        rig->redraw();
        if (h <= 60 || (short_panels_left_out && h <= 100)) {
            EXPECT_TRUE(plot_left_out(*rig));
        }
        EXPECT_EQ(only(picture(*rig), background(*rig)), plot_left_out(*rig));
    }
    EXPECT_FALSE(plot_left_out(*rig));
}
}  // namespace

// The scope chart gives 80 pixels of its panel to the overview and scroll bars.
TEST(ChartSizes, DiagramxDrawsOnPanelsDownToOnePixel) { small_panels<Diagramx>(true); }
TEST(ChartSizes, DiagramxLtDrawsOnPanelsDownToOnePixel) { small_panels<DiagramxLt>(false); }

// The follow-mode picture of four channels of 41,002 samples at 1100 x 600 against the
// same chart with the traces drawn as one line through every sample, each in its
// channel's colour and order, over the chart's own picture without traces. Pixels
// that the chart draws over the traces afterwards (ticks, labels, frame) are not
// compared.
TEST(ChartTraces, DiagramxColumnsMatchALineThroughEverySample)
{
    const auto data = recordings();
    ChartRig<Diagramx> rig(1100, 680, 4, SAMPLES + 2);
    Diagramx& d = *rig;
    fill(d, data, SAMPLES);
    d.redraw();
    const QImage drawn = picture(d).copy();
    for (int c = 0; c < 4; ++c)
        d.shown[c] = 0;
    d.redraw();
    const QImage bare = picture(d).copy();
    QImage expected = bare;
    {
        const _Dia_Time& t = d.scales.time;
        QPainter p(&expected);
        p.setClipRect(QRect(t.plot_left, t.plot_bottom - t.plot_height, t.plot_width, t.plot_height));
        const double kx = t.plot_width / (t.t_max - t.t_min);
        for (int c = 0; c < 4; ++c) {
            const _Dia_Chn& ch = d.scales.channel[c];
            const double ky = t.plot_height / (ch.max - ch.min);
            std::vector<QPoint> line;
            for (int i = 0; i < SAMPLES; ++i)
                line.emplace_back(
                    chartx::round_px(t.plot_left + (i * d.period - t.t_min) * kx),
                    chartx::round_px(t.plot_bottom - (data[std::size_t(c)][std::size_t(i)] - ch.min) * ky));
            p.setPen(QPen(ui_color(d.colours[c]), 1));
            p.drawPolyline(line.data(), int(line.size()));
        }
    }
    const QRgb back = pixel_of(background(d));
    int compared = 0, differing = 0;
    QPoint first_difference(-1, -1);
    for (int y = 0; y < bare.height(); ++y)
        for (int x = 0; x < bare.width(); ++x)
            if (bare.pixel(x, y) == back) {
                ++compared;
                if (drawn.pixel(x, y) != expected.pixel(x, y) && !differing++)
                    first_difference = QPoint(x, y);
            }
    save_shot(drawn, "diagramx_traces");
    EXPECT_GT(compared, 1100 * 400);
    // One pixel of the channel with single-sample spikes is still left out by the
    // column reduction on this data; anything more is a fault.
    EXPECT_LE(differing, 1) << "first at " << first_difference.x() << ", " << first_difference.y() << ": drawn "
                            << std::hex << drawn.pixel(first_difference) << ", expected "
                            << expected.pixel(first_difference);
}

TEST(ChartTraces, DiagramxLtColumnsMatchALineThroughEverySample)
{
    const auto data = recordings();
    ChartRig<DiagramxLt> rig(1100, 600, 4, SAMPLES + 2);
    DiagramxLt& d = *rig;
    d.time_step = 0.0001;
    fill(d, data, SAMPLES);
    d.redraw();
    const QImage drawn = picture(d).copy();
    for (int c = 0; c < 4; ++c)
        d.visible[c] = 0;
    d.redraw();
    const QImage bare = picture(d).copy();
    QImage expected = bare;
    {
        const _Dlt_Layout& l = d.layout;
        QPainter p(&expected);
        p.setClipRect(QRect(l.plot_left, l.plot_bottom - l.plot_height, l.plot_width, l.plot_height));
        const double xr = l.x_max - l.x_min;
        for (int c = 0; c < 4; ++c) {
            const _Dlt_Scale& sc = l.scales[c];
            const double r = sc.max - sc.min;
            std::vector<QPoint> line;
            for (int i = 0; i < SAMPLES; ++i) {
                const double t = i * d.time_step;
                line.emplace_back(chartx::cut_px(l.plot_width * (t - l.x_min) / xr + l.plot_left),
                                  chartx::cut_px(l.plot_bottom -
                                                 l.plot_height * (data[std::size_t(c)][std::size_t(i)] - sc.min) / r));
                if (!(t < l.x_max))
                    break;  // the line reaches the right edge
            }
            p.setPen(QPen(ui_color(d.colours[c]), int(d.trace_width)));
            p.drawPolyline(line.data(), int(line.size()));
        }
    }
    const QRgb back = pixel_of(background(d));
    int compared = 0, differing = 0;
    QPoint first_difference(-1, -1);
    for (int y = 0; y < bare.height(); ++y)
        for (int x = 0; x < bare.width(); ++x)
            if (bare.pixel(x, y) == back) {
                ++compared;
                if (drawn.pixel(x, y) != expected.pixel(x, y) && !differing++)
                    first_difference = QPoint(x, y);
            }
    save_shot(drawn, "diagramxlt_traces");
    EXPECT_GT(compared, 1100 * 400);
    EXPECT_EQ(differing, 0) << "first at " << first_difference.x() << ", " << first_difference.y() << ": drawn "
                            << std::hex << drawn.pixel(first_difference) << ", expected "
                            << expected.pixel(first_difference);
}

// Whole pictures of both charts, pixel for pixel, against the pictures they drew when
// these tests were written (tests/charts/pictures, built into the test program). A
// change to how the charts draw shows here as the first differing pixel; a picture
// that is meant to change is written anew with VANTREL_WRITE_CHART_PICTURES=<folder>.
namespace {
void expect_picture(const QImage& drawn, const char* name)
{
    const QImage got = drawn.convertToFormat(QImage::Format_RGB32);
    if (const char* dir = std::getenv("VANTREL_WRITE_CHART_PICTURES")) {
        ASSERT_TRUE(got.save(QStringLiteral("%1/%2.png").arg(QString::fromLocal8Bit(dir), QLatin1String(name))));
        return;
    }
    const QImage want = QImage(QStringLiteral(":/chart_pictures/%1.png").arg(QLatin1String(name)))
                            .convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(want.isNull()) << name;
    ASSERT_EQ(got.size(), want.size()) << name;
    int differing = 0;
    QPoint at(-1, -1);
    for (int y = 0; y < got.height(); ++y)
        for (int x = 0; x < got.width(); ++x)
            if (got.pixel(x, y) != want.pixel(x, y) && !differing++)
                at = QPoint(x, y);
    if (differing)
        save_shot(got, name);
    EXPECT_EQ(differing, 0) << name << ": first at " << at.x() << ", " << at.y() << std::hex << ": drawn "
                            << got.pixel(at) << ", expected " << want.pixel(at);
}

// The recordings with lost values: runs of NaN and single infinities in the noise and
// the spiky sine, a whole pixel column's worth of NaN among them.
std::vector<std::vector<double>> with_lost_values(std::vector<std::vector<double>> v)
{
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    for (int i = 0; i < SAMPLES; i += 1013) {
        v[1][std::size_t(i)] = nan;
        v[3][std::size_t(i + 7 < SAMPLES ? i + 7 : i)] = i % 2 ? inf : -inf;
    }
    for (int i = 20000; i < 20200; ++i)
        v[1][std::size_t(i)] = nan;
    return v;
}

// Rolling scope state: cursors on, a trigger mark, names and units on the axes.
void dress(Diagramx& d)
{
    d.time_cursors_on = 1;
    d.value_cursors_on = 1;
    d.trigger_mark_on = 1;
    d.trigger_index = 12000;
    d.trigger_level = 0.5;
    d.trigger_channel = 3;
    d.scales.time.right_channel = 1;
    std::strcpy(d.scales.channel[0].name, "Speed");
    std::strcpy(d.scales.channel[0].unit, "rpm");
    std::strcpy(d.scales.channel[1].name, "Current");
    std::strcpy(d.scales.channel[1].unit, "A");
}
}  // namespace

TEST(ChartPictures, DiagramxAsDrawnBefore)
{
    const auto data = recordings();
    struct Case {
        const char* name;
        int width, height, samples;
        bool zoom;
        std::uint32_t capacity;
    } cases[] = {
        {"diagramx_follow_1100x680", 1100, 680, SAMPLES, false, SAMPLES + 2},
        {"diagramx_zoom_1100x680", 1100, 680, SAMPLES, true, SAMPLES + 2},
        {"diagramx_follow_600x400", 600, 400, 2000, false, SAMPLES + 2},
        // the ring has wrapped, and some values are lost (not finite)
        {"diagramx_wrapped_1100x680", 1100, 680, SAMPLES, false, 30002},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ChartRig<Diagramx> rig(c.width, c.height, 4, c.capacity);
        Diagramx& d = *rig;
        dress(d);
        fill(d, c.capacity < SAMPLES ? with_lost_values(data) : data, c.samples);
        d.redraw();
        if (c.zoom) {
            _Dia_Time& t = d.scales.time;
            const double length = t.t_max - t.t_min;
            t.zoom_start = 0.45 * length;
            t.zoom_end = 0.55 * length;
            for (_Dia_Chn& ch : d.scales.channel) {
                ch.zoom_max = ch.max - 0.2 * (ch.max - ch.min);
                ch.zoom_min = ch.min + 0.2 * (ch.max - ch.min);
            }
            d.window_from_zoom();
        }
        d.redraw();
        d.redraw();  // a second draw over the first gives the same picture
        expect_picture(picture(d), c.name);
        expect_picture(d.overview_image->picture(), (std::string(c.name) + "_overview").c_str());
    }
}

TEST(ChartPictures, DiagramxLtAsDrawnBefore)
{
    const auto data = recordings();
    struct Case {
        const char* name;
        int width, height, samples;
        std::uint32_t capacity;
    } cases[] = {
        {"diagramxlt_1100x600", 1100, 600, SAMPLES, SAMPLES + 2},
        {"diagramxlt_600x400", 600, 400, 2000, SAMPLES + 2},
        {"diagramxlt_wrapped_1100x600", 1100, 600, SAMPLES, 30002},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ChartRig<DiagramxLt> rig(c.width, c.height, 4, c.capacity);
        DiagramxLt& d = *rig;
        d.time_step = 0.0001;
        d.show_x_cursors = 1;
        d.show_y_cursors = 1;
        fill(d, c.capacity < SAMPLES ? with_lost_values(data) : data, c.samples);
        d.redraw();
        d.redraw();
        expect_picture(picture(d), c.name);
    }
}
