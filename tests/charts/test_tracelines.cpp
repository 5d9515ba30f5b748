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

// Grid lines and labels set from the pixels the painter made of them before: the same
// pictures as the painter's own drawing, also where the painter must draw them itself
// (a pen that blends, a line reaching out of the clip, a label over other drawing).
namespace {
// A picture with something on it already, so that the pixels a line leaves out show.
QImage patterned(QSize size, QImage::Format format = QImage::Format_RGB32)
{
    QImage img(size, format);
    img.fill(PAPER);
    QPainter p(&img);
    for (int x = 0; x < size.width(); x += 7)
        p.fillRect(x, 0, 3, size.height(), QColor(0xE0, 0xF0, 0xE0));
    return img;
}
}  // namespace

TEST(PatternLines, SetThePixelsThePainterDraws)
{
    const QPen pens[] = {QPen(QColor(0x80, 0x80, 0x80), 1, Qt::DotLine), QPen(Qt::black, 1, Qt::DashLine),
                         QPen(Qt::darkRed, 2), QPen(QColor(0, 0, 255, 128), 1, Qt::DotLine)};
    const QLine lines[] = {{5, 10, 90, 10}, {90, 20, 5, 20},  {30, 5, 30, 70},   {40, 70, 40, 5},
                           {5, 5, 60, 40},  {50, 50, 50, 50}, {10, 60, 200, 60}, {-20, 30, 20, 30}};
    for (const QImage::Format format : {QImage::Format_RGB32, QImage::Format_ARGB32_Premultiplied})
        for (const QPen& pen : pens) {
            SCOPED_TRACE(pen.style() * 100 + pen.color().alpha());
            QImage ours = patterned({100, 80}, format), want = ours;
            for (QImage* img : {&ours, &want}) {
                QPainter p(img);
                p.setClipRect(0, 0, 95, 80);
                p.setPen(pen);
                for (int round = 0; round < 2; ++round)  // the second time from what the first kept
                    for (const QLine& l : lines) {
                        const QLine at = l.translated(round, 3 * round);
                        if (img == &ours)
                            chartx::pattern_line(p, at.x1(), at.y1(), at.x2(), at.y2());
                        else
                            p.drawLine(at);
                    }
            }
            EXPECT_EQ(ours, want);
        }
}

TEST(TextStamps, SetThePixelsThePainterDraws)
{
    const QString texts[] = {QStringLiteral("-0.25"), QStringLiteral("1.000e+3"), QStringLiteral("T [s]"),
                             QStringLiteral("")};
    struct Case {
        const char* name;
        QImage::Format format;
        QColor ink;
        bool over_drawing;  // other drawing under the labels' place
        bool opaque_mode;
    } cases[] = {
        {"plain paper", QImage::Format_RGB32, Qt::black, false, false},
        {"another colour", QImage::Format_RGB32, Qt::darkBlue, false, false},
        {"premultiplied", QImage::Format_ARGB32_Premultiplied, Qt::black, false, false},
        {"over other drawing", QImage::Format_RGB32, Qt::black, true, false},
        {"opaque background", QImage::Format_RGB32, Qt::black, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QImage ours(200, 120, c.format);
        ours.fill(PAPER);
        if (c.over_drawing) {
            QPainter p(&ours);
            p.setPen(QPen(Qt::red, 1, Qt::DotLine));
            for (int y = 8; y < 120; y += 20)
                p.drawLine(0, y, 199, y);
        }
        QImage want = ours;
        for (QImage* img : {&ours, &want}) {
            QPainter p(img);
            p.setClipRect(0, 0, 190, 110);
            p.setFont(QFont(QStringLiteral("Arial"), 8));
            p.setBackgroundMode(c.opaque_mode ? Qt::OpaqueMode : Qt::TransparentMode);
            p.setBackground(Qt::yellow);
            for (int k = 0; k < 2; ++k) {  // black first: the colour is part of what is kept
                p.setPen(k == 0 ? QColor(Qt::black) : c.ink);
                for (int i = 0; i < 4; ++i) {
                    // in the clear, twice; then reaching out of the clip
                    const QPoint at[] = {{5 + 45 * i, 15 + 50 * k}, {5 + 45 * i, 35 + 50 * k}, {175, 20 + 50 * k}};
                    for (const QPoint& o : at)
                        if (img == &ours)
                            chartx::stamp_text(p, o.x(), o.y(), texts[i]);
                        else
                            p.drawText(o, texts[i]);
                }
            }
        }
        EXPECT_EQ(ours, want);
    }
}
