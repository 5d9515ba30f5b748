/*
 * Paints the two zeroing pictures into an image the caller owns, keeping no state between calls.
 * Both work from the outside in: the offset sector and reference line come first, then filled
 * discs and rings cover their inner part, and the hub goes on last. The order of the drawing calls
 * is therefore part of the result. Small helpers turn a radius and a clockwise angle into screen
 * points and polygons, and share one painter whose pen, brush and font stay as the last call left
 * them.
 */
#include "zeroing/Azzera_picture.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <cmath>
#include <numbers>

#include "core/Graph_draw.h"
#include "core/Graph_rotx.h"
#include "platform/Uix.h"
#include "zeroing/Azzera.h"

namespace {
constexpr double PI = std::numbers::pi;
constexpr double DEG = PI / 180;
constexpr std::uint32_t MAROON = 0x000080, GREY = 0x808080, NAVY = 0x800000;

// The full 16-bit range is one turn, so 16384 counts give PI/2 and the result stays below 2*PI.
double counts_to_rad(std::uint16_t c) { return double(c) * 2 * PI / 65536; }

// Polar drawing around a fixed centre. It holds a reference to the painter, so it must not outlive
// it, and its drawing methods leave their own pen and brush set.
struct Canvas {
    QPainter& c;
    int cx, cy;
    QPointF at(double radius, double angle) const
    {
        // The rotated point has y pointing up while the screen has it pointing down, hence the
        // minus on y only.
        const RotxPoint p = graph_rotx_rotate_point(0, radius, angle);
        return QPointF(cx + p.x, cy - p.y);
    }
    QPoint at_int(double radius, double angle) const
    {
        // Whole pixels, for line ends, text places and the test whether two points coincide; the
        // polygons use the unrounded points of at().
        return graph_rotx_screen(cx, cy, graph_rotx_rotate_point(0, radius, angle));
    }
    // Appends points at most one degree apart, both ends included: a sweep of 10.5 degrees gives
    // 11 steps and 12 points. A negative sweep runs anticlockwise, which segment() uses to come
    // back along the inner circle without crossing its own outline.
    void arc(QPolygonF& poly, double radius, double from, double sweep) const
    {
        const int n = std::max(2, int(std::ceil(std::fabs(sweep) / DEG)));
        for (int i = 0; i <= n; ++i)
            poly << at(radius, from + sweep * i / n);
    }
    void disc(double radius, QBrush brush, QPen pen) const
    {
        c.setPen(pen);
        c.setBrush(brush);
        c.drawEllipse(QPointF(cx, cy), radius, radius);
    }
    // Annular segment centred on the angle: half widths on the outer and inner circle.
    QPolygonF segment(double ro, double ri, double centre, double half_out, double half_in) const
    {
        QPolygonF p;
        arc(p, ro, centre - half_out, 2 * half_out);
        arc(p, ri, centre + half_in, -2 * half_in);
        return p;
    }
    // Region filled with the brush and outlined, as a fill up to its outline shows it.
    void region(const QPolygonF& p, const QBrush& fill, const QPen& outline, bool white_under = false) const
    {
        // A pattern brush paints only its lines and leaves the spaces as they were; the white pass
        // hides what lies beneath.
        if (white_under) {
            c.setBrush(Qt::white);
            c.setPen(Qt::NoPen);
            c.drawPolygon(p);
        }
        c.setPen(outline);
        c.setBrush(fill);
        c.drawPolygon(p);
    }
};

// Offset sector of the radius from the angle E by S, the short way: red outline,
// yellow inside. Nothing when its two ends meet on the same pixel.
void offset_sector(const Canvas& k, double r, double E, double S)
{
    // The test is made in pixels, so a tiny offset, or one just short of a full turn, leaves no
    // stray red line.
    if (k.at_int(r, E) == k.at_int(r, E + S))
        return;
    QPolygonF pie;
    pie << QPointF(k.cx, k.cy);
    // From half a turn upwards the sector goes the other way round: S = 270 degrees is drawn as
    // -90 degrees from E, ending at the same point.
    if (S < PI)
        k.arc(pie, r, E, S);
    else
        k.arc(pie, r, E, -(2 * PI - S));
    k.region(pie, ui_color(CL_YELLOW), QPen(ui_color(CL_RED), 2));
}

// The two 150-degree pole bands (maroon on E, grey on E + pi) and the pointer.
void pole_bands(const Canvas& k, double ri, double E)
{
    const QPen black(Qt::black, 2);
    // Two bands of 150 degrees leave a 30-degree gap on either side between the poles.
    const double half = 75 * DEG;
    k.region(k.segment(ri - 5, ri - 12, E, half, half), ui_color(MAROON), black);
    k.region(k.segment(ri - 5, ri - 12, E + PI, half, half), ui_color(GREY), black);
    // The pointer ends two pixels inside the bands. The cast needs ri of at least 14; the minimum
    // sizes of both pictures give ri = 29.
    graph_rotx_draw_pointer(k.c, k.cx, k.cy, std::uint16_t(ri - 14), E);
}

void hub(const Canvas& k)
{
    k.disc(10, ui_color(NAVY), Qt::NoPen);
    k.disc(5, Qt::white, Qt::NoPen);
}

QFont arial(int size)
{
    QFont f(QStringLiteral("Arial"));
    f.setPointSize(size);
    return f;
}

// Label box right-aligned at the given place, on the picture background.
void label(QPainter& c, const GRect& box, const QString& text, std::uint32_t colour)
{
    c.setPen(ui_color(colour));
    c.setBrush(ui_color(ROTX_BACKGROUND));
    graph_draw_text_rect(c, box, 1, text);
}

QString degrees_text(double v, int decimals) { return QString::number(v, 'f', decimals) + QString::fromUtf8("\u00b0"); }

// Canvas preparation: R from the smaller side, the background, "Arial" 8. False when
// the image is too small for the picture.
bool prepare(QImage& img, QPainter& c, int min_r, int& R)
{
    // A 269 x 230 image gives R = 115 - 2 = 113. The size test comes before the fill, so a refused
    // image is not touched.
    R = (std::min(img.width(), img.height()) >> 1) - 2;
    if (R < min_r)
        return false;
    graph_draw_fill_canvas(c, ROTX_BACKGROUND);
    // The absolute picture measures this font right after the call to place its reference line, so
    // the font set here also affects geometry.
    c.setFont(arial(8));
    c.setRenderHint(QPainter::Antialiasing, false);
    return true;
}
}  // namespace

void azzera_enc_draw_picture(QImage& img, unsigned hall, std::uint16_t A, std::uint16_t O, std::uint16_t type,
                             bool highlight, bool halls_only_turned)
{
    if (img.isNull())
        return;
    QPainter c(&img);
    int R = 0;
    if (!prepare(img, c, AZZERA_ENC_MIN_R, R))
        return;
    const int w = img.width(), h = img.height();
    // Only the three hall bits count; anything above them is dropped before the sector lookups.
    hall &= 7;
    const double E = counts_to_rad(A);
    double S;
    std::uint16_t t;
    int cx = w >> 1;
    if (type == 1) {
        S = counts_to_rad(O);
        t = O;
    } else {
        // Without the encoder the offset comes from the hall sector and the argument O is not
        // used.
        t = azzera_hall_sector_counts(hall);
        S = azzera_hall_sector_degrees(hall) * DEG;
        cx += 5;
    }
    const Canvas k{c, cx, h >> 1};
    const double r1 = R - 7;

    // Drawn before the white disc of radius r1 - 10, which later covers all but a ten-pixel rim of
    // the sector and the inner part of the reference line.
    offset_sector(k, r1, E, S);

    // Reference line and the angle label at its end.
    const QPoint end = k.at_int(r1 + 5, type == 1 ? PI / 6 : 3 * PI / 2);
    c.setPen(QPen(ui_color(CL_BLUE), 3));
    c.drawLine(QPoint(k.cx, k.cy), end);
    c.setFont(arial(10));
    const QFontMetrics fm(c.font());
    const int th = fm.height();
    double deg = double(t) * 360 / 65536;
    // Shown as a signed angle: 49152 counts are 270 degrees and read -90, while exactly 32768
    // stays +180.
    if (t > 32768)
        deg -= 360;
    if (type == 1) {
        // Width of the longest expected text, so the box keeps its size and place whatever the
        // value.
        const int bw = fm.horizontalAdvance(QString::fromUtf8("-000,00 \u00b0"));
        label(c, GRect{end.x() + 10, end.y() - th / 2, end.x() + 10 + bw, end.y() - th / 2 + th}, degrees_text(deg, 2),
              CL_BLACK);
    } else {
        const int bw = fm.horizontalAdvance(QString::fromUtf8("-000\u00b0"));
        const int top = end.y() - (th + 10);
        label(c, GRect{2, top, 2 + bw, top + th}, degrees_text(deg, 0), CL_BLACK);
    }

    // Hall box: the letters over the bits of the hall index.
    c.setFont(arial(8));
    {
        const QFontMetrics f8(c.font());
        const int bw = std::max(f8.horizontalAdvance("A"), f8.height()) + 2, bh = f8.height();
        const char* names[3] = {"C", "B", "A"};
        c.setPen(ui_color(NAVY));
        for (int i = 0; i < 3; ++i) {
            _Bevel_Box b;
            b.canvas = &c;
            b.left = 5 + i * bw;
            b.top = 5;
            b.right = b.left + bw;
            b.bottom = 5 + bh;
            b.face = CL_BTNFACE;
            b.raised = 1;
            b.align = 2;
            b.caption = names[i];
            graph_draw_bevel_box(b);
            b.top = 5 + bh;
            b.bottom = b.top + bh;
            b.face = CL_WHITE;
            b.raised = 0;
            b.outline = 1;
            // Column 0 shows bit 2 under C and column 2 shows bit 0 under A: hall 6 reads 1, 1, 0.
            b.caption = QString::number((hall >> (2 - i)) & 1);
            graph_draw_bevel_box(b);
        }
    }

    const QPen black(Qt::black, 2);
    k.disc(r1 - 10, Qt::white, black);

    // Hall ring: six segments, gaps of 4 degrees on the outer circle.
    const double Sr = type == 2 && !halls_only_turned ? 0 : S;
    const double ro = r1 - 15, ri = r1 - 43;
    // The inner gap is widened by ro / ri so that it is as wide in pixels as the outer one. With R
    // = 113, ro = 91 and ri = 63: the gap is 5.78 degrees and the half width 27.11.
    const double half_out = 28 * DEG, half_in = (60 - 4 * ro / ri) / 2 * DEG;
    // A sector value outside 0..5 matches no segment, and none turns red.
    const std::uint8_t lit = azzera_hall_sector(hall);
    for (int i = 0; i < 6; ++i) {
        const double centre = Sr + i * 60 * DEG;
        const bool red = highlight && lit == i;
        k.region(k.segment(ro, ri, centre, half_out, half_in), red ? ui_color(CL_RED) : QBrush(Qt::white), black);
    }
    c.setFont(arial(8));
    const QFontMetrics f8(c.font());
    for (int i = 0; i < 6; ++i) {
        const QString text = QString::number(azzera_sector_hall(unsigned(i)));
        // Numbers sit halfway across the ring, on radius 77 for ro = 91 and ri = 63. Negative
        // coordinates are then moved 1.5 pixels towards the centre axes before rounding, -60
        // becoming -58.5.
        RotxPoint p = graph_rotx_rotate_point(0, double((int(ro) + int(ri)) >> 1), Sr + i * 60 * DEG);
        if (p.x < 0)
            p.x += 1.5;
        if (p.y < 0)
            p.y += 1.5;
        const QPoint m = graph_rotx_screen(k.cx, k.cy, p);
        const int d = std::max(f8.horizontalAdvance(text), f8.height());
        const GRect box{m.x() - d / 2, m.y() - d / 2, m.x() - d / 2 + d, m.y() - d / 2 + d};
        c.setPen(QPen(Qt::black, 1));
        c.setBrush(Qt::white);
        c.drawEllipse(QRect(QPoint(box.left - 3, box.top - 2), QPoint(box.right + 2, box.bottom + 3)));
        c.setBrush(Qt::white);
        graph_draw_text_rect(c, box, 2, text);
    }

    k.disc(ri - 5, ui_color(ROTX_OLIVE), black);
    // The bands begin at the rim of the olive disc, so they have to follow it.
    if (type == 1 && highlight)
        pole_bands(k, ri, E);
    hub(k);
}

void azzera_abs_draw_picture(QImage& img, std::uint8_t n, std::uint16_t A, std::uint16_t O, bool highlight)
{
    if (img.isNull())
        return;
    QPainter c(&img);
    int R = 0;
    if (!prepare(img, c, AZZERA_ABS_MIN_R, R))
        return;
    // Before this step the picture is provisional: no offset sector, a grey value, red hatching
    // and a hatched centre.
    const bool in_position = n >= 2;
    const double E = counts_to_rad(A), S = counts_to_rad(O);
    const Canvas k{c, img.width() >> 1, img.height() >> 1};
    const double r = R - 16;
    const int th8 = QFontMetrics(c.font()).height();

    c.setPen(QPen(ui_color(CL_BLUE), 3));
    c.drawLine(QPointF(k.cx, k.cy), QPointF(k.cx, k.cy - (r + th8)));
    // As in the other picture, the sector comes before the discs, which leave only its outer rim
    // of 20 pixels visible.
    if (in_position)
        offset_sector(k, r, E, S);

    c.setFont(arial(10));
    const QFontMetrics fm(c.font());
    const int bw = fm.horizontalAdvance(QString::fromUtf8("-000,00 \u00b0"));
    const int top = int(k.cy - (r + th8));
    label(c, GRect{k.cx + 10, top, k.cx + 10 + bw, top + fm.height()}, degrees_text(azzera_offset_degrees(O), 2),
          in_position ? CL_BLACK : CL_GRAY);

    const QPen black(Qt::black, 2);
    k.disc(r - 20, Qt::white, black);
    const double ro = r - 25, ri = r - 45;
    const double half_out = 28 * DEG, half_in = (60 - 4 * ro / ri) / 2 * DEG;
    const QBrush hatch(ui_color(in_position ? CL_BLUE : CL_RED), Qt::DiagCrossPattern);
    for (int i = 0; i < 6; ++i)
        k.region(k.segment(ro, ri, S + i * 60 * DEG, half_out, half_in), hatch, black, true);
    if (in_position) {
        k.disc(ri - 5, ui_color(ROTX_OLIVE), black);
    } else {
        // White first, because the hatched disc alone would let the earlier drawing show through.
        k.disc(ri - 5, Qt::white, black);
        k.disc(ri - 5, QBrush(ui_color(ROTX_OLIVE), Qt::DiagCrossPattern), black);
    }
    if (highlight)
        pole_bands(k, ri, E);
    hub(k);
}
