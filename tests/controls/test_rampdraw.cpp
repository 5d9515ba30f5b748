// The ramp drawing as lines: both profiles fill the drawing area whatever the values, the
// S profile ends at zero speed, the jerk is clamped before computing, the emphasis pens;
// and the change check that picks what is redrawn.
#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>

#include "controls/Rampdraw.h"
#include "platform/Uix.h"

namespace {
constexpr int WD = 339, HD = 176;  // drawing area of the 375 x 211 picture
constexpr std::uint32_t MAX32 = 2147483647u;

struct Extent {
    int max_px = 0, max_py = 0;
    bool inside = true;
};
Extent extent(const std::vector<Ramp_seg>& segs)
{
    Extent e;
    for (const Ramp_seg& s : segs) {
        e.max_px = std::max(e.max_px, s.px);
        e.max_py = std::max(e.max_py, s.py);
        e.inside = e.inside && s.px >= 0 && s.px <= WD && s.py >= 0 && s.py <= HD;
    }
    return e;
}
// Index of the profile's top line (dotted blue) among the lines.
std::size_t top_index(bool s_shape) { return s_shape ? 23 : 3; }
}  // namespace

TEST(RampDraw, ProfilesFillTheAreaWhateverTheValues)
{
    struct Case {
        std::uint32_t acc, dec, jerk;
        bool s;
    };
    const Case cases[] = {
        {1000, 1000, 5000, false}, {1, MAX32, 0, false},      {0, 0, 0, false},           {0xFFFFFFFFu, 7, 0, false},
        {1000, 1000, 5000, true},  {50000, 2000, 100, true},  {2000, 50000, 100, true},   {0, 0, 0, true},
        {MAX32, 1, MAX32, true},   {1, 1, 0xFFFFFFFFu, true}, {100, 100, 1u << 31, true}, {7, 3, 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.acc << " " << c.dec << " " << c.jerk << " S " << c.s);
        const std::vector<Ramp_seg> segs = ramp_polyline(c.acc, c.dec, c.jerk, 0, c.s, WD, HD);
        ASSERT_EQ(segs.size(), c.s ? 47u : 7u);
        const Extent e = extent(segs);
        EXPECT_TRUE(e.inside);
        EXPECT_GE(e.max_px, WD - 1);
        EXPECT_GE(e.max_py, HD - 1);
        // Back at zero speed at the end of the drawn time.
        EXPECT_LE(segs.back().py, 1);
        EXPECT_GE(segs.back().px, WD - 1);
    }
}

TEST(RampDraw, TopLastsItsShareOfTheDrawnTime)
{
    // Linear: 0.2 T of 1.2 T; S: 0.1 T of 1.1 T.
    for (bool s : {false, true}) {
        const std::vector<Ramp_seg> segs = ramp_polyline(3000, 1000, 1000, 0, s, WD, HD);
        const std::size_t i = top_index(s);
        EXPECT_TRUE(segs[i].dotted && segs[i].colour == CL_BLUE && segs[i].width == 1) << s;
        EXPECT_EQ(segs[i].py, segs[i - 1].py) << s;
        const double share = s ? 1.0 / 11 : 1.0 / 6;
        EXPECT_NEAR(segs[i].px - segs[i - 1].px, WD * share, 1.5) << s;
    }
}

TEST(RampDraw, JerkIsClampedBeforeComputing)
{
    const auto same = [](const std::vector<Ramp_seg>& a, const std::vector<Ramp_seg>& b) {
        return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                          [](const Ramp_seg& x, const Ramp_seg& y) { return x.px == y.px && x.py == y.py; });
    };
    // At 2^31 and above the S profile's divisor would be zero or negative.
    EXPECT_TRUE(
        same(ramp_polyline(500, 400, 1u << 31, 0, true, WD, HD), ramp_polyline(500, 400, MAX32, 0, true, WD, HD)));
    EXPECT_TRUE(
        same(ramp_polyline(500, 400, 0xFFFFFFFFu, 0, true, WD, HD), ramp_polyline(500, 400, MAX32, 0, true, WD, HD)));
    EXPECT_TRUE(same(ramp_polyline(500, 400, 0, 0, true, WD, HD), ramp_polyline(500, 400, 2, 0, true, WD, HD)));
    EXPECT_TRUE(same(ramp_polyline(500, 400, 1, 0, true, WD, HD), ramp_polyline(500, 400, 2, 0, true, WD, HD)));
    EXPECT_TRUE(same(ramp_polyline(0, 0, 9, 0, true, WD, HD), ramp_polyline(1, 1, 9, 0, true, WD, HD)));
}

TEST(RampDraw, EmphasisPens)
{
    const auto widths = [](const std::vector<Ramp_seg>& segs) {
        std::vector<int> w;
        for (const Ramp_seg& s : segs)
            w.push_back(s.width);
        return w;
    };
    // Linear: acceleration lines 0-2, top 3, deceleration 4-6; the middle third dotted.
    EXPECT_EQ(widths(ramp_polyline(10, 10, 0, 1, false, WD, HD)), (std::vector<int>{2, 1, 2, 1, 1, 1, 1}));
    EXPECT_EQ(widths(ramp_polyline(10, 10, 0, 2, false, WD, HD)), (std::vector<int>{1, 1, 1, 1, 2, 1, 2}));
    // The jerk emphasis changes nothing in the linear profile.
    EXPECT_EQ(widths(ramp_polyline(10, 10, 0, 3, false, WD, HD)), widths(ramp_polyline(10, 10, 0, 0, false, WD, HD)));
    const std::vector<Ramp_seg> lin = ramp_polyline(10, 10, 0, 1, false, WD, HD);
    EXPECT_EQ(lin[0].colour, std::uint32_t(CL_BLUE));
    EXPECT_TRUE(lin[1].dotted);
    EXPECT_EQ(lin[4].colour, 0xA00000u);

    // S: the four jerk phases are red, width 2 only when emphasised.
    for (std::uint8_t h : {0, 3}) {
        const std::vector<Ramp_seg> s = ramp_polyline(100, 100, 50, h, true, WD, HD);
        int red = 0;
        for (const Ramp_seg& seg : s)
            if (seg.colour == CL_RED) {
                ++red;
                EXPECT_EQ(seg.width, h == 3 ? 2 : 1);
            }
        EXPECT_EQ(red, 40);
    }
}

TEST(RampDraw, CcwDrawsTheMirrorImageOneLineLower)
{
    QImage cw(375, 211, QImage::Format_RGB32), ccw(375, 211, QImage::Format_RGB32);
    KX2mdb_draw_ramp(cw, 1000, 1000, 0, 0, 1, false);
    KX2mdb_draw_ramp(ccw, 1000, 1000, 0, 0, 2, false);
    // The end of the first (solid) acceleration line: CW at y0 - py, CCW at y0 + py + 1.
    const std::vector<Ramp_seg> segs = ramp_polyline(1000, 1000, 0, 0, false, WD, HD);
    const int x = 18 + segs[0].px, py = segs[0].py;
    const QRgb background = cw.pixel(200, 100);
    EXPECT_NE(cw.pixel(x, 196 - py), background);
    EXPECT_NE(ccw.pixel(x, 15 + py + 1), background);
    EXPECT_EQ(ccw.pixel(x, 196 - py), background);
}

TEST(RampDraw, ChangeCheckTakesOneChangePerCall)
{
    KX2mdb_ramp_draw d;  // zero at program start
    // The first check finds the jerk changed (its copy starts at 0).
    EXPECT_EQ(KX2mdb_ramp_check(d, {0, 0, 0, 0, 40}), 3);
    EXPECT_EQ(d.emphasis, 3);
    EXPECT_EQ(KX2mdb_ramp_check(d, {0, 0, 0, 0, 40}), 0);

    // Both pairs changed: CW on this call, CCW on the next, then nothing.
    const Ramp_values v{100, 200, 300, 400, 40};
    EXPECT_EQ(KX2mdb_ramp_check(d, v), 1);
    EXPECT_EQ(d.direction, 1);
    EXPECT_EQ(d.emphasis, 1);
    EXPECT_EQ(d.acc, 100u);
    EXPECT_EQ(KX2mdb_ramp_check(d, v), 2);
    EXPECT_EQ(d.direction, 2);
    EXPECT_EQ(d.dec, 400u);
    EXPECT_EQ(KX2mdb_ramp_check(d, v), 0);

    // Only a deceleration: the deceleration is emphasised.
    EXPECT_EQ(KX2mdb_ramp_check(d, {100, 250, 300, 400, 40}), 1);
    EXPECT_EQ(d.emphasis, 2);
    EXPECT_EQ(KX2mdb_ramp_check(d, {100, 250, 300, 450, 40}), 2);
    EXPECT_EQ(d.emphasis, 2);
}
