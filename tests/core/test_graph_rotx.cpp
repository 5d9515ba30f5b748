#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <cmath>
#include <numbers>

#include "core/Graph_rotx.h"
#include "platform/Uimage.h"
#include "platform/Uix.h"

namespace {
constexpr double PI = std::numbers::pi;

QImage blank(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Qt::magenta);
    return img;
}

// Colour at a radius and an angle (clockwise from 12 o'clock) about the centre.
QColor at(const QImage& img, double radius, double angle)
{
    const QPoint c = graph_rotx_centre(GRect{0, 0, img.width(), img.height()});
    const QPoint p = graph_rotx_screen(c.x(), c.y(), graph_rotx_rotate_point(0, radius, angle));
    return img.pixelColor(p);
}

int count(const QImage& img, QColor c)
{
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            n += img.pixelColor(x, y) == c;
    return n;
}

QColor col(std::uint32_t c) { return ui_color(c); }
}  // namespace

TEST(GraphRotx, RotationTurnsClockwiseAndTheScreenTruncatesTowardZero)
{
    const RotxPoint p = graph_rotx_rotate_point(0, 50, PI / 2);  // 12 o'clock to 3 o'clock
    EXPECT_NEAR(p.x, 50, 1e-9);
    EXPECT_NEAR(p.y, 0, 1e-9);
    const RotxPoint q = graph_rotx_rotate_point(0, 50, PI);
    EXPECT_NEAR(q.x, 0, 1e-9);
    EXPECT_NEAR(q.y, -50, 1e-9);
    EXPECT_EQ(graph_rotx_screen(100, 100, {10.7, -3.6}), QPoint(110, 103));
    EXPECT_EQ(graph_rotx_screen(-5, 0, {4.5, 0.2}), QPoint(0, 0));  // -0.5 truncates to 0
    EXPECT_EQ(graph_rotx_centre(GRect{0, 0, 269, 230}), QPoint(134, 115));
}

// The layers at their radii, with the rotor turned half a turn: sector on the right
// half, marker and first tooth at 6 o'clock, the notch of the keyed disc there too.
TEST(GraphRotx, RotorPictureLayersLieAtTheirRadii)
{
    QImage img = blank(320, 300);
    graph_rotx_draw_rotor_image(img, PI, 3);
    const double r0 = 150;
    EXPECT_EQ(at(img, r0 - 7, PI / 2), col(CL_YELLOW));                   // swept sector, right half
    EXPECT_EQ(at(img, r0 - 7, 3 * PI / 2), col(ROTX_BACKGROUND));         // not on the left
    EXPECT_EQ(at(img, r0 - 13, PI), col(CL_RED));                         // marker r0-8 .. r0-18
    EXPECT_EQ(at(img, r0 - 25, PI), col(CL_SILVER));                      // tooth centred on the angle
    EXPECT_EQ(at(img, r0 - 25, PI + 2 * PI / 22), col(ROTX_BACKGROUND));  // the gap beside it
    EXPECT_EQ(at(img, r0 - 25, PI + 4 * PI / 22), col(CL_SILVER));        // the next tooth
    EXPECT_EQ(at(img, r0 - 48, 0.3), col(ROTX_OLIVE));                    // gear hub
    EXPECT_EQ(at(img, r0 - 61, PI), col(ROTX_OLIVE));                     // notch shows the gear hub
    EXPECT_EQ(at(img, r0 - 66, PI / 2), col(ROTX_BROWN_RED));             // keyed disc ring
    EXPECT_EQ(at(img, r0 - 80, 1.0), col(ROTX_DARK_BLUE));                // inner hub
}

TEST(GraphRotx, FlagsChooseMarkerAndSector)
{
    for (unsigned flags : {0u, 1u, 2u, 3u}) {
        QImage img = blank(300, 300);
        graph_rotx_draw_rotor_image(img, 2.0, flags);
        EXPECT_EQ(count(img, col(CL_RED)) > 0, bool(flags & 1)) << flags;
        EXPECT_EQ(count(img, col(CL_YELLOW)) > 0, bool(flags & 2)) << flags;
    }
    // A sector of exactly 0 draws nothing, any other angle a pie; a negative angle is
    // the same sector as angle + 2 pi.
    QImage zero = blank(200, 200), tiny = blank(200, 200), neg = blank(200, 200), pos = blank(200, 200);
    for (QImage* i : {&zero, &tiny, &neg, &pos}) {
        QPainter p(i);
        const double a = i == &zero ? 0.0 : i == &tiny ? 0.05 : i == &neg ? -PI / 2 : 3 * PI / 2;
        graph_rotx_draw_sector(p, GRect{0, 0, 200, 200}, 90, a, CL_YELLOW);
    }
    EXPECT_EQ(count(zero, col(CL_YELLOW)), 0);
    EXPECT_GT(count(tiny, col(CL_YELLOW)), 0);
    EXPECT_EQ(neg, pos);
}

TEST(GraphRotx, PointerAndDialInTheirPlaces)
{
    QImage img = blank(200, 200);
    {
        QPainter p(&img);
        graph_rotx_draw_pointer(p, 100, 100, 60, PI / 2);  // points to 3 o'clock
    }
    EXPECT_EQ(img.pixelColor(100 + 52, 100), col(ROTX_SKY_BLUE));
    EXPECT_EQ(img.pixelColor(100 - 52, 100), QColor(Qt::magenta));

    Uimage bar;
    bar.setFixedSize(50, 230);
    graph_rotx_draw_dial(&bar, 0, 500, "0.00", "A");
    EXPECT_GT(count(bar.picture(), col(CL_SILVER)), 0);  // no current: every segment silver
    EXPECT_EQ(count(bar.picture(), col(CL_GREEN)), 0);
    graph_rotx_draw_dial(&bar, 5000, 500, "0.00", "A");  // far above 1.4 x limit: a full bar
    EXPECT_GT(count(bar.picture(), col(CL_GREEN)), 0);
}

// Images too small for the radii: nothing is drawn (the radii would wrap to huge
// unsigned values).
TEST(GraphRotx, TooSmallImagesStayUntouched)
{
    for (int h : {0, 60, ROTX_ROTOR_MIN_HEIGHT - 1}) {
        QImage img = h ? blank(300, h) : QImage();
        const QImage before = img;
        graph_rotx_draw_rotor_image(img, 1.0, 3);
        EXPECT_EQ(img, before) << h;
    }
    QImage ok = blank(300, ROTX_ROTOR_MIN_HEIGHT);
    graph_rotx_draw_rotor_image(ok, 1.0, 3);
    EXPECT_EQ(count(ok, QColor(Qt::magenta)), 0);

    Uimage small;
    small.setFixedSize(10, 20);
    small.picture().fill(Qt::magenta);
    const QImage before = small.picture();
    graph_rotx_draw_dial(&small, 100, 500, "0.00", "A");
    EXPECT_EQ(small.picture(), before);

    QImage img = blank(100, 100);
    {
        QPainter p(&img);
        graph_rotx_draw_pointer(p, 50, 50, 14, 0);
    }
    EXPECT_EQ(count(img, QColor(Qt::magenta)), 100 * 100);
}
