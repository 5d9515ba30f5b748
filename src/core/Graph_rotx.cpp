/*
 * Draws the rotary pictures with QPainter: points are set up around the centre, turned by
 * graph_rotx_rotate_point and put on the screen with y reversed. Arcs keep fractional positions
 * through polar, while the pointer and the marker are cut to whole pixels by graph_rotx_screen.
 * The rotor picture is layered from the rim inwards on radii taken from the image height, and the
 * pen one layer leaves in the painter is seen by the next. The functions that take a Uimage draw
 * into its picture first and then call its update.
 */
#include "core/Graph_rotx.h"

#include <QFontMetrics>
#include <QPainterPath>
#include <QPolygonF>
#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/Uimage.h"
#include "platform/Uix.h"

namespace {
constexpr double PI = std::numbers::pi;

QPointF screen_f(int cx, int cy, RotxPoint p) { return QPointF(cx + p.x, cy - p.y); }

// Point at a radius and an angle (clockwise from 12 o'clock) on the screen.
QPointF polar(int cx, int cy, double radius, double angle)
{
    return screen_f(cx, cy, graph_rotx_rotate_point(0, radius, angle));
}

// Points of an arc of the radius from the angle over the sweep (clockwise when
// positive), about one per degree and at least two.
void add_arc(QPolygonF& poly, int cx, int cy, double radius, double from, double sweep)
{
    // Both ends are included, so n steps add n + 1 points: a sweep of 16.4 degrees gives 17 steps
    // and 18 points. Arcs added one after another at different radii are thereby joined by a
    // straight flank.
    const int n = std::max(2, int(std::ceil(std::fabs(sweep) * 180 / PI)));
    for (int i = 0; i <= n; ++i)
        poly << polar(cx, cy, radius, from + sweep * i / n);
}

QPainterPath circle(int cx, int cy, double radius)
{
    QPainterPath p;
    p.addEllipse(QPointF(cx, cy), radius, radius);
    return p;
}

// Ring between a closed outline and the hub circle in the ring colour, the hub in
// its colour, then the outline and the circle in black (pen width 2): the picture a
// flood fill of each region up to the black lines gives.
void ring_and_hub(QPainter& c, int cx, int cy, const QPolygonF& outline, std::uint16_t r3, std::uint32_t ring,
                  std::uint32_t hub)
{
    QPainterPath ring_path;
    // The hub circle lies inside the outline, so the odd-even rule counts its area twice and
    // leaves it out of the ring fill.
    ring_path.setFillRule(Qt::OddEvenFill);
    ring_path.addPolygon(outline);
    ring_path.closeSubpath();
    ring_path.addPath(circle(cx, cy, r3));
    c.fillPath(ring_path, ui_color(ring));
    c.fillPath(circle(cx, cy, r3), ui_color(hub));
    // The lines come after both fills, which would otherwise cover the part of their width lying
    // inside.
    c.setPen(QPen(Qt::black, 2, Qt::SolidLine));
    c.setBrush(Qt::NoBrush);
    c.drawPolygon(outline);
    c.drawEllipse(QPointF(cx, cy), r3, r3);
}
}  // namespace

RotxPoint graph_rotx_rotate_point(double x, double y, double angle)
{
    // With y pointing up this matrix turns clockwise: (0, 50) at a quarter turn becomes (50, 0),
    // which is 3 o'clock.
    const double s = std::sin(angle), co = std::cos(angle);
    return {x * co + y * s, -x * s + y * co};
}

QPoint graph_rotx_screen(int cx, int cy, RotxPoint p)
{
    // Truncation toward zero after the addition.
    return QPoint(int(double(cx) + p.x), int(double(cy) - p.y));
}

QPoint graph_rotx_centre(const GRect& r)
{
    return QPoint(r.left + ((r.right - r.left) >> 1), r.top + ((r.bottom - r.top) >> 1));
}

void graph_rotx_draw_pointer(QPainter& c, int cx, int cy, std::uint16_t radius, double angle)
{
    // Below 15 the base corners would fall on the far side of the centre.
    if (radius < 15)
        return;
    const QPoint pts[3] = {
        graph_rotx_screen(cx, cy, graph_rotx_rotate_point(0, radius, angle)),
        graph_rotx_screen(cx, cy, graph_rotx_rotate_point(-10, radius - 15, angle)),
        graph_rotx_screen(cx, cy, graph_rotx_rotate_point(10, radius - 15, angle)),
    };
    QPen pen = c.pen();
    pen.setColor(Qt::black);
    pen.setStyle(Qt::SolidLine);
    c.setPen(pen);
    c.setBrush(ui_color(ROTX_SKY_BLUE));
    c.drawPolygon(pts, 3);
}

void graph_rotx_draw_dial(Uimage* image, double value, double limit, const QString& format, const QString& unit)
{
    if (!image)
        return;
    QImage& img = image->picture();
    if (img.isNull())
        return;
    QFont f(QStringLiteral("Arial"));
    f.setPointSize(8);
    // The text height comes from the same font the painter gets below; a height of 14 asks for an
    // image of at least 44 x 20 pixels.
    const int h = QFontMetrics(f).height();
    // The caption box, the frames and one segment of the column.
    if (img.height() < h + 8 + 7 + 7 + 8 || img.width() < 2 * 7 + 2 * 2 + 2)
        return;
    QPainter c(&img);
    c.setFont(f);
    c.fillRect(img.rect(), ui_color(CL_BTNFACE));
    // Hundredths become units here: a limit of 400 is passed as 4.0, so the bar ends at 5.6 and
    // the warning band starts at 3.6.
    graph_draw_dial(c, GRect{0, 0, img.width(), img.height()}, value * 0.01, limit * 0.01, 1.4, 0.9, format, unit);
    c.end();
    image->update();
}

void graph_rotx_draw_sector(QPainter& c, const GRect& r, std::uint16_t radius, double angle, std::uint32_t colour)
{
    c.setPen(QPen(ui_color(colour), 1));
    if (angle == 0.0)
        return;
    // Brings the angle into the range above 0 up to a full turn. Minus a quarter turn sweeps 270
    // degrees clockwise, and an exact full turn leaves the remainder 0 and fills the whole disc;
    // only a plain 0 draws nothing.
    double a = std::fmod(angle, 2 * PI);
    if (a <= 0)
        a += 2 * PI;
    const QPoint o = graph_rotx_centre(r);
    QPolygonF pie;
    pie << QPointF(o);
    add_arc(pie, o.x(), o.y(), radius, 0, a);
    c.setBrush(ui_color(colour));
    c.drawPolygon(pie);
}

void graph_rotx_draw_marker(QPainter& c, const GRect& r, int a, std::uint16_t radius, std::uint16_t length,
                            std::uint16_t width, double angle, std::uint32_t colour)
{
    const QPoint o = graph_rotx_centre(r);
    const int h = width >> 1;
    // The marker is an arrow pointing at the centre: a shaft 2h wide and v long, then a head 4h
    // wide and 2h long. Length 10 and width 10 give h = 5 and v = 0, so the shaft vanishes and a
    // triangle remains.
    const double R = radius, v = double(length) - 2 * h;
    const RotxPoint frame[8] = {
        {double(a), R},          {double(a - h), R},         {double(a - h), R - v}, {double(a - 2 * h), R - v},
        {double(a), R - length}, {double(a + 2 * h), R - v}, {double(a + h), R - v}, {double(a + h), R}};
    QPoint pts[8];
    for (int i = 0; i < 8; ++i)
        pts[i] = graph_rotx_screen(o.x(), o.y(), graph_rotx_rotate_point(frame[i].x, frame[i].y, angle));
    QPen pen = c.pen();
    pen.setColor(Qt::black);
    pen.setStyle(Qt::SolidLine);
    c.setPen(pen);
    c.setBrush(ui_color(colour));
    c.drawPolygon(pts, 8);
}

void graph_rotx_draw_gear(QPainter& c, const GRect& r, std::uint16_t r1, std::uint16_t r2, std::uint16_t r3,
                          unsigned arcs, double angle, std::uint32_t ring, std::uint32_t hub)
{
    if (arcs < 2)
        return;
    const QPoint o = graph_rotx_centre(r);
    const double step = 2 * PI / arcs;
    QPolygonF outline;
    // Starting half a step back centres the first tooth on the angle. Teeth and gaps are counted
    // together, so 22 arcs make 11 pairs, and an even count is needed to fill the turn.
    double a = angle - step / 2;
    for (unsigned i = 0; i < (arcs >> 1); ++i) {
        add_arc(outline, o.x(), o.y(), r1, a, step);         // tooth
        add_arc(outline, o.x(), o.y(), r2, a + step, step);  // gap
        a += 2 * step;
    }
    ring_and_hub(c, o.x(), o.y(), outline, r3, ring, hub);
}

void graph_rotx_draw_keyed_disc(QPainter& c, const GRect& r, std::uint16_t r1, std::uint16_t r2, std::uint16_t r3,
                                unsigned divisions, double angle, std::uint32_t ring, std::uint32_t hub)
{
    if (divisions < 1)
        return;
    const QPoint o = graph_rotx_centre(r);
    const double step = 2 * PI / divisions;
    QPolygonF outline;
    // With 10 divisions the notch spans 18 degrees to either side of the angle and the rim takes
    // the other 324.
    add_arc(outline, o.x(), o.y(), r1, angle - step / 2, step);           // notch bottom
    add_arc(outline, o.x(), o.y(), r2, angle + step / 2, 2 * PI - step);  // the disc's rim
    ring_and_hub(c, o.x(), o.y(), outline, r3, ring, hub);
}

void graph_rotx_draw_rotor_image(QImage& img, double angle, unsigned flags)
{
    if (img.isNull() || img.height() < ROTX_ROTOR_MIN_HEIGHT)
        return;
    QPainter c(&img);
    const GRect rect{0, 0, img.width(), img.height()};
    c.fillRect(img.rect(), ui_color(ROTX_BACKGROUND));
    // At the minimum height of 144 the radius runs 72, 67, 64, 50 and 14, which leaves the keyed
    // disc a hub radius of 1.
    std::uint16_t r = std::uint16_t(img.height() >> 1);
    r = std::uint16_t(r - 5);
    // The sector reaches the centre, so it has to be painted before the wheel and the disc that
    // cover its inner part.
    if (flags & 2)
        graph_rotx_draw_sector(c, rect, r, angle, CL_YELLOW);
    r = std::uint16_t(r - 3);
    // Drawn ahead of the gear because the marker keeps the current pen width, and the gear leaves
    // a pen of width 2.
    if (flags & 1)
        graph_rotx_draw_marker(c, rect, 0, r, 10, 10, angle, CL_RED);
    r = std::uint16_t(r - 14);
    graph_rotx_draw_gear(c, rect, r, std::uint16_t(r - 6), std::uint16_t(r - 16), 22, angle, CL_SILVER, ROTX_OLIVE);
    r = std::uint16_t(r - 36);
    graph_rotx_draw_keyed_disc(c, rect, std::uint16_t(r - 5), r, std::uint16_t(r - 13), 10, angle, ROTX_BROWN_RED,
                               ROTX_DARK_BLUE);
}

void graph_rotx_draw_rotor(Uimage* image, double angle, unsigned flags)
{
    if (!image)
        return;
    graph_rotx_draw_rotor_image(image->picture(), angle, flags);
    image->update();
}
