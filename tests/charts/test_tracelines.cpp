// The traces' scanline stroker against the painter it stands in for: the same pixels
// as QPainter::drawPolyline with a 1-pixel pen, for the shapes the charts draw and for
// lines of any shape, and the painter's own drawing wherever the stroker cannot stand in.
#include <gtest/gtest.h>

#include <QPainter>
#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "charts/Tracelines.h"

namespace {
constexpr QRgb INK = 0xFF0000FFu, PAPER = 0xFFFFFFFFu;

QImage paper(QSize size)
{
    QImage img(size, QImage::Format_RGB32);
    img.fill(PAPER);
    return img;
}

// What the painter draws: the reference.
QImage by_painter(QSize size, const QRect& clip, const std::vector<QPoint>& pts)
{
    QImage img = paper(size);
    QPainter p(&img);
    p.setClipRect(clip);
    p.setPen(QPen(QColor::fromRgba(INK), 1));
    p.drawPolyline(pts.data(), int(pts.size()));
    return img;
}

std::string describe(const std::vector<QPoint>& pts)
{
    std::string s;
    for (const QPoint& q : pts)
        s += " (" + std::to_string(q.x()) + "," + std::to_string(q.y()) + ")";
    return s;
}

// Random polylines of one kind, inside clip widened by a pixel, never closed.
std::vector<QPoint> shape(int kind, std::mt19937& rng, const QRect& reach)
{
    std::vector<QPoint> pts;
    auto add = [&](QPoint q) {
        q.setX(std::clamp(q.x(), reach.left(), reach.right()));
        q.setY(std::clamp(q.y(), reach.top(), reach.bottom()));
        if (pts.empty() || pts.back() != q)
            pts.push_back(q);
    };
    auto any_x = [&] { return reach.left() + int(rng() % unsigned(reach.width())); };
    auto any_y = [&] { return reach.top() + int(rng() % unsigned(reach.height())); };
    const int n = 2 + int(rng() % 14);
    switch (kind) {
    case 0:  // a long recording reduced to pixel columns: up to four points per column
        for (int i = 0, x = reach.left() + int(rng() % 4); i < n; ++i, ++x)
            for (int k = 1 + int(rng() % 4); k > 0; --k)
                add({x, any_y()});
        break;
    case 1:  // a short recording: samples a few columns apart
        for (int i = 0, x = reach.left(); i < n; ++i, x += int(rng() % 9))
            add({x, any_y()});
        break;
    case 2:  // short steps in every direction, turning back on themselves
        add({reach.center()});
        for (int i = 0; i < n; ++i)
            add(pts.back() + QPoint(int(rng() % 5) - 2, int(rng() % 5) - 2));
        break;
    default:  // anywhere: long lines of every slope
        for (int i = 0; i < n; ++i)
            add({any_x(), any_y()});
    }
    if (pts.size() > 1 && pts.front() == pts.back())
        pts.pop_back();
    return pts;
}
}  // namespace

TEST(TraceLines, SamePixelsAsThePainter)
{
    struct Case {
        const char* name;
        QSize size;
        QRect clip;
        int kind;
        int rounds;
    } cases[] = {
        {"pixel columns", {60, 40}, {5, 5, 50, 30}, 0, 3000},
        {"sparse samples", {60, 40}, {5, 5, 50, 30}, 1, 2000},
        {"short turns", {60, 40}, {5, 5, 50, 30}, 2, 3000},
        {"any line", {60, 40}, {5, 5, 50, 30}, 3, 2000},
        {"any line, wide plot", {1100, 600}, {60, 40, 980, 500}, 3, 100},
        {"clip at the image's edges", {40, 30}, {0, 0, 40, 30}, 3, 1000},
    };
    std::mt19937 rng(11);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QRect reach = c.clip.adjusted(-1, -1, 1, 1) & QRect(QPoint(-1, -1), c.size + QSize(2, 2));
        int failures = 0;
        for (int round = 0; round < c.rounds && failures < 3; ++round) {
            const std::vector<QPoint> pts = shape(c.kind, rng, reach);
            QImage ours = paper(c.size);
            chartx::LineRaster(reinterpret_cast<QRgb*>(ours.bits()), ours.bytesPerLine() / 4, c.clip & ours.rect(), INK)
                .polyline(pts.data(), int(pts.size()));
            if (ours != by_painter(c.size, c.clip, pts)) {
                ++failures;
                ADD_FAILURE() << "differs for" << describe(pts);
            }
        }
    }
}

// Through the painter: the stroker where it stands in, the painter's own drawing where
// it does not (a line that turns back to its start, points far outside the clip, a
// transform, antialiasing); every time the painter's pixels.
TEST(TraceLines, PainterStateDecidesWhoDraws)
{
    const QSize size(80, 60);
    const QRect clip(10, 10, 60, 40);
    const std::vector<QPoint> open{{12, 12}, {12, 40}, {13, 20}, {30, 45}, {60, 11}},
        closed{{12, 12}, {40, 40}, {60, 12}, {12, 12}}, far_out{{12, 12}, {-500, 30}, {40, 900}, {60, 20}},
        single{{20, 20}};
    struct Case {
        const char* name;
        const std::vector<QPoint>* pts;
        bool antialias;
        QTransform transform;
    } cases[] = {
        {"open line", &open, false, {}},
        {"closed line", &closed, false, {}},
        {"far outside the clip", &far_out, false, {}},
        {"a single point", &single, false, {}},
        {"antialiased", &open, true, {}},
        {"translated", &open, false, QTransform::fromTranslate(3, -2)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QImage ours = paper(size), want = paper(size);
        for (QImage* img : {&ours, &want}) {
            QPainter p(img);
            p.setClipRect(clip);
            p.setRenderHint(QPainter::Antialiasing, c.antialias);
            p.setTransform(c.transform);
            if (img == &ours)
                chartx::trace_polyline(p, INK, c.pts->data(), int(c.pts->size()));
            else {
                p.setPen(QPen(QColor::fromRgba(INK), 1));
                p.drawPolyline(c.pts->data(), int(c.pts->size()));
            }
        }
        EXPECT_EQ(ours, want);
    }
}
