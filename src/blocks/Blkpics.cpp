// Pictures of the picture blocks, drawn with the painter in the blocks' own style.
#include "blocks/Blkpics.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

#include "blocks/Blkengine.h"

namespace {
const QColor ink(0, 0, 128);
const QColor trace(200, 0, 0);

// Paints into img on the first call and returns the same address each time after, so later calls
// cost only the null test. The address is handed out, so img must outlive the call; each caller
// passes its own function-local static.
template <class Draw>
const QImage* make(QImage& img, int w, int h, Draw draw)
{
    if (img.isNull()) {
        img = QImage(w, h, QImage::Format_ARGB32_Premultiplied);
        // A new QImage has undefined pixels, so it is cleared before anything is painted on it.
        img.fill(Qt::transparent);
        // The painter lives only inside this block, so it has finished with the image before the
        // address is returned.
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing, true);
        draw(p, w, h);
    }
    return &img;
}

// Both lines start at (3, h - 3). Callers draw the axes first so that the curve lies on top of
// them.
void axes(QPainter& p, int w, int h)
{
    p.setPen(QPen(Qt::black, 1));
    p.drawLine(3, h - 3, w - 2, h - 3);
    p.drawLine(3, h - 3, 3, 1);
}
}  // namespace

const QImage* blkpic_ramps()
{
    static QImage img;
    return make(img, 51, 25, [](QPainter& p, int w, int h) {
        axes(p, w, h);
        p.setPen(QPen(trace, 2));
        // With h = 25 the line climbs from (4, 21) to (16, 5), stays level up to x = 34 and falls
        // back to (46, 21).
        p.drawPolyline(QPolygon({QPoint(4, h - 4), QPoint(16, 5), QPoint(34, 5), QPoint(46, h - 4)}));
    });
}

const QImage* blkpic_limit()
{
    static QImage img;
    return make(img, 51, 26, [](QPainter& p, int w, int h) {
        p.setPen(QPen(Qt::gray, 1, Qt::DotLine));
        p.drawLine(2, h / 2, w - 2, h / 2);
        p.drawLine(w / 2, 1, w / 2, h - 2);
        p.setPen(QPen(trace, 2));
        // With w = 51 and h = 26 the slope runs from (16, 21) to (35, 4). Its middle, about (25.5,
        // 12.5), falls on the crossing of the dotted lines at (25, 13), so moving one end alone
        // puts the curve off centre.
        p.drawPolyline(QPolygon({QPoint(3, h - 5), QPoint(16, h - 5), QPoint(35, 4), QPoint(w - 3, 4)}));
    });
}

const QImage* blkpic_notch()
{
    static QImage img;
    return make(img, 50, 27, [](QPainter& p, int w, int h) {
        axes(p, w, h);
        QPainterPath path(QPointF(4, 6));
        path.lineTo(18, 6);
        // The control points lie at the height of the ends they belong to, so both curves are
        // level where they meet at (25, h - 5) and the bottom of the dip has no corner.
        path.cubicTo(22, 6, 23, h - 5, 25, h - 5);
        path.cubicTo(27, h - 5, 28, 6, 32, 6);
        path.lineTo(w - 3, 6);
        p.setPen(QPen(trace, 2));
        p.drawPath(path);
    });
}

const QImage* blkpic_iq_filter()
{
    static QImage img;
    return make(img, 47, 27, [](QPainter& p, int w, int h) {
        axes(p, w, h);
        QPainterPath path(QPointF(4, h - 4));
        // Exponential rise with a constant of 7 pixels. With h = 27 it starts at y = 23 and can
        // rise 17 pixels: at x = 11 it has covered 63 percent, about y = 12, and at the last x,
        // 44, it is almost at y = 6.
        for (int x = 4; x < w - 2; ++x)
            path.lineTo(x, (h - 4) - (h - 10) * (1 - std::exp(-(x - 4) / 7.0)));
        p.setPen(QPen(trace, 2));
        p.drawPath(path);
    });
}

const QImage* blkpic_power()
{
    static QImage img;
    // The coordinates are fixed and the size arguments are ignored, so a change of the image size
    // does not scale the drawing.
    return make(img, 55, 53, [](QPainter& p, int, int) {
        p.setPen(QPen(ink, 2));
        p.drawLine(20, 4, 20, 14);   // collector lead
        p.drawLine(20, 14, 28, 20);  // collector
        p.drawLine(20, 48, 20, 38);  // emitter lead
        p.drawLine(20, 38, 28, 32);  // emitter
        p.drawLine(28, 16, 28, 36);  // channel
        p.drawLine(32, 16, 32, 36);  // gate plate
        p.drawLine(32, 26, 46, 26);  // gate lead
        // The brush stays set for the rest of the picture and fills the diode triangle as well as
        // the arrow.
        p.setBrush(ink);
        p.drawPolygon(QPolygon({QPoint(20, 38), QPoint(23, 33), QPoint(25, 38)}));  // emitter arrow
        // free-wheeling diode across collector and emitter
        p.drawLine(20, 4, 8, 4);
        p.drawLine(8, 4, 8, 48);
        p.drawLine(8, 48, 20, 48);
        // The tip at y = 22 touches the bar drawn at y = 21, so the diode points up towards the
        // collector side.
        p.drawPolygon(QPolygon({QPoint(3, 32), QPoint(13, 32), QPoint(8, 22)}));
        p.drawLine(3, 21, 13, 21);
    });
}

const QImage* blkpic_motor()
{
    static QImage img;
    return make(img, 56, 28, [](QPainter& p, int, int h) {
        p.setPen(QPen(Qt::black, 1));
        // The gradient runs from top to bottom only, light to dark, which makes the housing look
        // round.
        QLinearGradient g(0, 2, 0, h - 2);
        g.setColorAt(0, QColor(170, 190, 220));
        g.setColorAt(0.5, QColor(90, 110, 160));
        g.setColorAt(1, QColor(50, 60, 100));
        p.setBrush(g);
        p.drawRoundedRect(QRectF(4, 2, 36, h - 5), 3, 3);  // housing
        p.setPen(QPen(QColor(40, 40, 60), 1));
        for (int x = 10; x < 38; x += 5)  // cooling fins
            p.drawLine(x, 4, x, h - 5);
        p.setPen(QPen(Qt::black, 1));
        p.setBrush(QColor(150, 150, 150));
        p.drawRect(QRectF(40, 8, 4, h - 17));      // flange
        // With h = 28 the shaft covers y = 12 to 16, close to the middle of the housing and of the
        // flange.
        p.drawRect(QRectF(44, h / 2 - 2, 10, 4));  // shaft
    });
}

const QImage* blkpic_derivative()
{
    static QImage img;
    return make(img, 47, 30, [](QPainter& p, int w, int h) {
        const QString formula = QString::fromUtf8("\xCF\x89 = d\xCE\xB8/dt");
        int size = 10;
        // Shrinks the font until the formula fits w - 2, here 45 pixels. The search ends at size
        // 5, which is used even if the text is still wider.
        while (size > 5 && QFontMetrics(blk_font("Arial", size, true)).horizontalAdvance(formula) > w - 2)
            --size;
        p.setPen(ink);
        p.setFont(blk_font("Arial", size, true));
        p.drawText(QRect(0, 0, w, h), Qt::AlignCenter, formula);
    });
}

const QImage* blkpic_positioner()
{
    static QImage img;
    return make(img, 100, 64, [](QPainter& p, int, int) {
        p.setPen(QPen(Qt::black, 1));
        p.setBrush(QColor(210, 210, 215));
        p.drawRoundedRect(QRectF(8, 4, 84, 56), 4, 4);  // housing
        p.setBrush(QColor(30, 60, 40));
        p.drawRect(QRectF(16, 10, 44, 18));  // display
        p.setPen(QColor(120, 255, 120));
        p.setFont(blk_font("Arial", 8, true));
        p.drawText(QRectF(16, 10, 44, 18), Qt::AlignCenter, QStringLiteral("1250.0"));
        // Sets the black pen again; the text colour would otherwise outline the keys and terminals
        // too.
        p.setPen(QPen(Qt::black, 1));
        const QColor keys[3] = {QColor(220, 40, 40), QColor(40, 160, 40), QColor(60, 90, 200)};
        // The keys stand 9 pixels apart, at y = 10, 19 and 28, each 7 high.
        for (int i = 0; i < 3; ++i) {  // keys
            p.setBrush(keys[i]);
            p.drawEllipse(QRectF(68, 10 + i * 9, 7, 7));
        }
        p.setBrush(QColor(90, 90, 90));
        for (int i = 0; i < 6; ++i)  // terminals
            p.drawRect(QRectF(16 + i * 11, 40, 7, 12));
    });
}

namespace {
// Builds the outline from four points per tooth, two on the outer radius and two at 0.78 of it,
// and joins them with straight lines. The phase, in radians, turns the whole wheel.
void gear(QPainter& p, QPointF c, double r, int teeth, double phase, const QColor& colour)
{
    QPainterPath path;
    for (int i = 0; i < teeth * 4; ++i) {
        // One step is a quarter of a tooth: 10 teeth give 40 points, 9 degrees apart, which closes
        // exactly one turn.
        const double a = phase + i * M_PI / (teeth * 2);
        const double rr = (i % 4 < 2) ? r : r * 0.78;
        const QPointF pt(c.x() + rr * std::cos(a), c.y() + rr * std::sin(a));
        if (i == 0)
            path.moveTo(pt);
        else
            path.lineTo(pt);
    }
    path.closeSubpath();
    // The circle is part of the same path, and the default odd-even fill leaves it open, so the
    // hub shows what lies behind.
    path.addEllipse(c, r * 0.25, r * 0.25);
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(colour);
    p.drawPath(path);
}
}  // namespace

const QImage* blkpic_gear_box()
{
    static QImage img;
    return make(img, 61, 39, [](QPainter& p, int, int) {
        gear(p, QPointF(19, 19), 17, 10, 0, QColor(150, 160, 180));
        // The centres are about 27 pixels apart while the radii add up to 29, so the teeth overlap
        // by about 2 pixels. The second wheel is painted over the first.
        gear(p, QPointF(46, 21), 12, 7, 0.2, QColor(200, 170, 90));
    });
}

const QImage* blkpic_cam()
{
    static QImage img;
    return make(img, 66, 94, [](QPainter& p, int, int) {
        // follower rod in its guide, resting on the cam
        p.setPen(QPen(Qt::black, 1));
        p.setBrush(QColor(190, 190, 190));
        p.drawRect(QRectF(26, 6, 14, 6));  // guide
        p.drawRect(QRectF(30, 2, 6, 44));  // rod
        // Drawn after the rod, so the roller covers the rod's lower end.
        p.setBrush(QColor(240, 240, 240));
        p.drawEllipse(QRectF(27, 42, 12, 12));  // roller
        // egg-shaped cam on its shaft
        QPainterPath cam;
        for (int i = 0; i <= 72; ++i) {
            const double a = i * 2 * M_PI / 72;
            // The sine term equals cos(a), so the lobe points right: the radius is 24 at a = 0 and
            // 16 over the left half. Straight up it is also 16, which puts the cam's top at y =
            // 54, just where the roller ends.
            const double r = 16 + 8 * std::pow(std::max(0.0, std::sin(a - M_PI / 2 + M_PI)), 2);
            const QPointF pt(33 + r * std::cos(a), 70 + r * std::sin(a));
            if (i == 0)
                cam.moveTo(pt);
            else
                cam.lineTo(pt);
        }
        cam.closeSubpath();
        p.setBrush(QColor(200, 170, 90));
        p.drawPath(cam);
        p.setBrush(QColor(80, 80, 80));
        p.drawEllipse(QPointF(33, 70), 4, 4);
    });
}
