// The speed-ramp drawing of the ramps pages.
#include "controls/Rampdraw.h"

#include <QPainter>
#include <QPolygon>
#include <algorithm>

#include "platform/Uix.h"

namespace {
constexpr std::uint32_t BACKGROUND = 0xF1F9FA;  // red 250, green 249, blue 241
constexpr std::uint32_t DARK_BLUE = 0xA00000;   // red 0, green 0, blue 160
constexpr double THIRD = 1.0 / 3.0;
constexpr double JERK_MAX = 2147483647.0;

// Collects the lines of the profile, scaled to the drawing area.
struct Polyline {
    std::vector<Ramp_seg> segs;
    int wd, hd;
    // Full time and top speed, which map to wd and hd. The profile functions set both before their
    // first to(), which divides by them.
    double ttot = 1, vtop = 1;
    Ramp_seg pen;

    void set_pen(std::uint32_t colour, std::uint8_t width, bool dotted)
    {
        pen.colour = colour;
        // A dotted line is one pixel wide whatever width is asked, so its emphasis shows in the
        // colour alone.
        pen.width = dotted ? 1 : width;
        pen.dotted = dotted;
    }
    // Offsets truncate toward zero and stay inside the area (rounding of the last
    // points, and a profile whose values are at the ends of their ranges).
    static std::int32_t pixels(double v, int limit)
    {
        if (!(v > 0))  // also NaN
            return 0;
        // The limit is tested before the cast, because converting a double outside the int32 range
        // is undefined; infinity ends at the limit too.
        return v >= limit ? limit : std::int32_t(v);
    }
    void to(double t, double v)
    {
        Ramp_seg s = pen;
        s.px = pixels(wd * t / ttot, wd);
        s.py = pixels(hd * v / vtop, hd);
        segs.push_back(s);
    }
};

void slope_pen(Polyline& p, bool emphasised, bool dotted)
{
    p.set_pen(emphasised ? CL_BLUE : DARK_BLUE, emphasised ? 2 : 1, dotted);
}

// Builds seven lines up to a nominal top speed of 1000, so the picture depends on the ratio of A
// to D and not on their size. A = D = 1000 gives ta = td = 1, flat 0.4 and ttot 2.4.
void linear(Polyline& p, double A, double D, std::uint8_t h)
{
    p.vtop = 1000;
    const double ta = 1000 / A, td = 1000 / D, T = ta + td, flat = 0.2 * T;
    p.ttot = T + flat;
    double v = 0;
    for (int i = 1; i <= 3; ++i) {
        slope_pen(p, h == 1, i == 2);
        v += ta * A * THIRD;
        p.to(i == 3 ? ta : i * ta * THIRD, v);
    }
    p.set_pen(CL_BLUE, 1, true);
    p.to(ta + flat, v);
    for (int i = 1; i <= 3; ++i) {
        slope_pen(p, h == 2, i == 2);
        v -= td * D * THIRD;
        p.to(ta + flat + (i == 3 ? td : i * td * THIRD), v);
    }
}

// Builds 47 lines: curve, straight part and curve for the rise, a dotted plateau, then the same
// three parts for the fall. With A 200, D 100 and J 100, ta is 2, td is 1, tca is close to 0, tcd
// about 3 and the top speed about 400.
void s_profile(Polyline& p, double A, double D, double J, std::uint8_t h)
{
    const double ta = A / J, td = D / J;
    double tca, tcd;
    // The ramp with the larger rate gets its straight part from J; the other one is solved so that
    // the fall removes exactly the speed the rise gained. Choosing by the larger rate keeps the
    // solved time from going negative, since that ramp also has the larger J * t * t.
    if (A > D) {
        tca = 2 * ta * (J + 1000) / ((JERK_MAX - J) + 1);
        tcd = (J * ta * ta + A * tca - J * td * td) / D;
    } else {
        tcd = 2 * td * (J + 1000) / ((JERK_MAX - J) + 1);
        tca = (J * td * td + D * tcd - J * ta * ta) / A;
    }
    const double T = (ta + td) * 2 + tca + tcd, flat = 0.1 * T;
    p.ttot = T + flat;
    p.vtop = J * ta * ta + tca * A;
    auto jerk_pen = [&] { p.set_pen(CL_RED, h == 3 ? 2 : 1, false); };

    jerk_pen();
    const double h1 = 0.1 * ta;
    double t = 0, v = 0;
    for (int i = 1; i <= 10; ++i) {
        t += h1;
        // The slope J * t reaches J * ta = A at the end of this phase, so the curve meets the
        // straight part without a kink.
        v = J * t * t * 0.5;
        p.to(t, v);
    }
    for (int i = 1; i <= 3; ++i) {
        slope_pen(p, h == 1, i == 2);
        v += tca * A * THIRD;
        p.to((i == 3 ? tca : i * tca * THIRD) + ta, v);
    }
    jerk_pen();
    const double va = v;
    // u is the time left in this phase, running from 0.9 * ta down to 0, so the curve flattens
    // towards the top and adds J * ta * ta / 2 in total.
    double u = ta - h1;
    for (int i = 1; i <= 10; ++i) {
        v = va + J * ta * ta * 0.5 - J * u * u * 0.5;
        p.to(i * h1 + ta + tca, v);
        u -= h1;
    }
    p.set_pen(CL_BLUE, 1, true);
    const double vtop = v, ttop = 2 * ta + tca + flat;
    p.to(ttop, vtop);
    jerk_pen();
    const double h2 = 0.1 * td;
    u = h2;
    for (int i = 1; i <= 10; ++i) {
        v = vtop - J * u * u * 0.5;
        p.to(ttop + u, v);
        u += h2;
    }
    const double t3 = 2 * ta + tca + td + flat;
    for (int i = 1; i <= 3; ++i) {
        slope_pen(p, h == 2, i == 2);
        v -= tcd * D * THIRD;
        p.to(t3 + (i == 3 ? tcd : i * tcd * THIRD), v);
    }
    jerk_pen();
    const double vd = v, t4 = 2 * ta + tca + td + tcd + flat;
    u = td - h2;
    for (int i = 1; i <= 10; ++i) {
        // Mirrors the first curve of the fall: at u = 0 the last J * td * td / 2 is gone and v is
        // back at 0 but for rounding, which pixels() clamps.
        v = vd - (J * td * td * 0.5 - J * u * u * 0.5);
        p.to(i * h2 + t4, v);
        u -= h2;
    }
}

void set_pen(QPainter& p, std::uint32_t colour, int width, Qt::PenStyle style)
{
    p.setPen(QPen(ui_color(colour), width, style));
}
}  // namespace

void KX2mdb_draw_ramp_segment(KX2mdb_canvas& c, std::int32_t x0, std::int32_t y0, std::int32_t xoff, std::int32_t yoff,
                              std::uint8_t direction)
{
    const QPoint to(x0 + xoff, direction == 1 ? y0 - yoff : y0 + yoff + 1);
    if (c.painter)
        c.painter->drawLine(c.pen, to);
    c.pen = to;
}

std::vector<Ramp_seg> ramp_polyline(std::uint32_t acc, std::uint32_t dec, std::uint32_t jerk, std::uint8_t emphasis,
                                    bool s_shape, int wd, int hd)
{
    Polyline p;
    p.wd = std::max(wd, 0);
    p.hd = std::max(hd, 0);
    const double A = acc ? acc : 1, D = dec ? dec : 1;
    if (s_shape)
        s_profile(p, A, D, std::clamp(double(jerk), 2.0, JERK_MAX), emphasis);
    else
        linear(p, A, D, emphasis);
    return std::move(p.segs);
}

void KX2mdb_draw_ramp(QImage& picture, std::uint32_t A, std::uint32_t D, std::uint32_t J, std::uint8_t k,
                      std::uint8_t dir, bool s_shape)
{
    const int W = picture.width(), H = picture.height();
    // A smaller picture is left untouched; from 40 pixels on, the 15-pixel margins leave at least
    // 10 pixels each way for the axes.
    if (W < 40 || H < 40)
        return;
    QPainter p(&picture);
    p.fillRect(0, 0, W, H, ui_color(BACKGROUND));
    KX2mdb_canvas c{&p, QPoint()};
    // The origin is at the bottom for direction 1 and at the top otherwise; up is the sign of
    // rising speed in y. With H 130 and direction 1, oy is 115 and the grid rows fall at 90, 65,
    // 40 and 15.
    const int ox = 15, oy = dir == 1 ? H - 15 : 15, a = W - 30, b = H - 30, up = dir == 1 ? -1 : 1;
    // Grid.
    set_pen(p, CL_SILVER, 1, Qt::DotLine);
    for (int i = 1; i <= 4; ++i) {
        const int y = oy + up * (i * b / 4);
        p.drawLine(ox, y, ox + a, y);
        const int x = ox + i * a / 4;
        c.pen = QPoint(x, oy);
        KX2mdb_draw_ramp_segment(c, x, oy, 0, b, dir);
    }
    // Axes with their arrow heads.
    set_pen(p, CL_BLACK, 1, Qt::SolidLine);
    p.setBrush(Qt::black);
    p.drawLine(12, oy, ox + a - 3, oy);
    p.drawPolygon(QPolygon({QPoint(ox + a - 3, oy - 3), QPoint(ox + a, oy), QPoint(ox + a - 3, oy + 3)}));
    const int tip = oy + up * b, base = tip - up * 3;
    p.drawLine(ox, oy - up * 3, ox, base);
    p.drawPolygon(QPolygon({QPoint(ox - 3, base), QPoint(ox, tip), QPoint(ox + 3, base)}));
    p.setBrush(Qt::white);

    // The profile, from its origin.
    const int x0 = 18, y0 = oy;
    c.pen = QPoint(x0, y0);
    // From x0 = 18 a width of a - 6 ends at ox + a - 3, the base of the time axis arrow; b - 5
    // likewise stops short of the speed axis arrow.
    for (const Ramp_seg& s : ramp_polyline(A, D, J, k, s_shape, a - 6, b - 5)) {
        set_pen(p, s.colour, s.width, s.dotted ? Qt::DotLine : Qt::SolidLine);
        KX2mdb_draw_ramp_segment(c, x0, y0, s.px, s.py, dir);
    }
}

int KX2mdb_ramp_check(KX2mdb_ramp_draw& d, const Ramp_values& v)
{
    if (v.acc_cw != d.seen_cw_acc || v.dec_cw != d.seen_cw_dec) {
        // When both values of the pair differ, acceleration takes the emphasis; both are recorded
        // below, so the deceleration is not reported again.
        d.emphasis = v.acc_cw != d.seen_cw_acc ? 1 : 2;
        d.direction = 1;
        d.seen_cw_acc = d.acc = v.acc_cw;
        d.seen_cw_dec = d.dec = v.dec_cw;
        return 1;
    }
    if (v.acc_ccw != d.seen_ccw_acc || v.dec_ccw != d.seen_ccw_dec) {
        d.emphasis = v.acc_ccw != d.seen_ccw_acc ? 1 : 2;
        d.direction = 2;
        d.seen_ccw_acc = d.acc = v.acc_ccw;
        d.seen_ccw_dec = d.dec = v.dec_ccw;
        return 2;
    }
    if (v.jerk != d.seen_jerk) {
        // The jerk belongs to both pairs, so direction, acc and dec keep the pair taken last.
        d.emphasis = 3;
        d.seen_jerk = v.jerk;
        return 3;
    }
    return 0;
}
