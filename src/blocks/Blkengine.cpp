// Block primitives: geometry, bound values, block drawing, frames, selector tracking,
// connectors, the response chart and the state-machine boxes.
#include "blocks/Blkengine.h"

#include <QFontMetrics>
#include <QPolygon>
#include <cmath>
#include <cstring>
#include <vector>

#include "core/Messaggi.h"
#include "platform/Uix.h"

using namespace blkpaint;

namespace {
// One value shared by all blocks: tracking a selector row sets it, and resetting any block or
// calling blk_default_cursor clears it. Callers fetch it through blk_screen_cursor and have to
// apply it themselves.
int cursor_shape = 0;  // 0 default, -21 hand point
}  // namespace

namespace blkpaint {
// QPainter's one-pixel outline covers one column and row more than the rectangle's size, hence the
// extra minus 1: left 10 and right 20 give a width of 9, painted on columns 10 to 19.
QRect qr(const GRect& r) { return QRect(r.left, r.top, r.right - r.left - 1, r.bottom - r.top - 1); }

// The canvas's Rectangle: outline with the pen, inside with the brush, right and bottom
// exclusive.
void rect(QPainter& c, const GRect& r) { c.drawRect(qr(r)); }
void pen(QPainter& c, std::uint32_t colour, int width, Qt::PenStyle style)
{
    QPen p(ui_color(colour));
    p.setWidth(width);
    p.setStyle(style);
    p.setJoinStyle(Qt::MiterJoin);
    c.setPen(p);
}
void brush(QPainter& c, std::uint32_t colour) { c.setBrush(ui_color(colour)); }
// Text is drawn in the pen's colour, so choosing a font also replaces the pen. An outline drawn
// after this call needs its own pen() first.
void font(QPainter& c, const char* family, int size, bool bold, std::uint32_t colour)
{
    c.setFont(blk_font(family, size, bold));
    pen(c, colour);
}
int text_height(QPainter& c) { return QFontMetrics(c.font()).height(); }
int text_width(QPainter& c, const QString& s) { return QFontMetrics(c.font()).horizontalAdvance(s); }
// The pointer must address three consecutive strings, because it is reinterpreted as an array of
// three for msg3. Null stands for an absent text and yields an empty string, so callers need not
// test an optional title first.
QString tr3(const char* const* t) { return t ? msg3(*reinterpret_cast<const char* const(*)[3]>(t)) : QString(); }
// Text in a rectangle without a background; the text colour is the pen's.
void text(QPainter& c, const GRect& r, int align, const QString& s)
{
    const QBrush old = c.brush();
    c.setBrush(Qt::NoBrush);
    graph_draw_text_rect(c, r, align, s);
    c.setBrush(old);
}
// Same as text(), but with the given colour as the brush while drawing. Pen and brush are both put
// back, so the caller's settings survive the call.
void text_on(QPainter& c, const GRect& r, int align, const QString& s, std::uint32_t back)
{
    const QBrush old = c.brush();
    brush(c, back);
    const QPen p = c.pen();
    graph_draw_text_rect(c, r, align, s);
    c.setPen(p);
    c.setBrush(old);
}

// Title bar of the selector and of the gain and ratio blocks: the ends beside a short
// title are shaded.
void title_bar(QPainter& c, const GRect& inner, int bar_height, const QString& title)
{
    const QPen tp = c.pen();
    pen(c, CL_BLACK);
    brush(c, CL_WHITE);
    rect(c, GRect{inner.left, inner.top, inner.right, inner.top + bar_height});
    // Width of the free part on either side of the title, less a gap of 4 pixels. The title is
    // measured in the painter's current font, so that font must be set before the call. With an
    // inner width of 100 and a title of 40, m is 26 and each shaded end is 25 pixels wide, inside
    // the one-pixel outline. At m of 1 or less there is nothing left to shade.
    const int m = (inner.width() - text_width(c, title)) / 2 - 4;
    if (m > 1) {
        c.fillRect(QRect(inner.left + 1, inner.top + 1, m - 1, bar_height - 2), ui_color(0xE6E6E6));
        c.fillRect(QRect(inner.right - m, inner.top + 1, m - 1, bar_height - 2), ui_color(0xE6E6E6));
    }
    // The pen returns to the caller's, but the brush stays white.
    c.setPen(tp);
}

}  // namespace blkpaint

namespace {
// memcpy rather than a cast, because a bound value may lie at an odd offset in its image. The
// signed type makes the return extend the sign: the bytes of 0xFFFF come back as -1.
std::int32_t rd16s(const std::uint8_t* p)
{
    std::int16_t v;
    std::memcpy(&v, p, 2);
    return v;
}
std::uint32_t rd16(const std::uint8_t* p)
{
    std::uint16_t v;
    std::memcpy(&v, p, 2);
    return v;
}

// ---- connector shapes --------------------------------------------------------------

int sgn(int v) { return (v > 0) - (v < 0); }

// Outline of a shaft of half-width hw along the right-angled polyline, with a head of
// half-width 2 hw ending in the last point when head is set.
QPolygon shaft(std::vector<QPoint> p, int hw, bool head)
{
    // drop zero-length segments and straight-through points
    std::vector<QPoint> q;
    // A repeated point would give a segment without direction, and so no normal to offset the
    // outline by.
    for (const QPoint& pt : p)
        if (q.empty() || pt != q.back())
            q.push_back(pt);
    // After an erase the next point moves into place i, so the index advances only when the point
    // is kept. The two end points are never removed here.
    for (std::size_t i = 1; i + 1 < q.size();) {
        const QPoint d1(sgn(q[i].x() - q[i - 1].x()), sgn(q[i].y() - q[i - 1].y()));
        const QPoint d2(sgn(q[i + 1].x() - q[i].x()), sgn(q[i + 1].y() - q[i].y()));
        if (d1 == d2)
            q.erase(q.begin() + std::ptrdiff_t(i));
        else
            ++i;
    }
    // All points were the same: the empty polygon tells draw_shape to draw nothing.
    if (q.size() < 2)
        return {};
    const std::size_t n = q.size() - 1;  // segments
    std::vector<QPoint> dir(n), nor(n);
    for (std::size_t i = 0; i < n; ++i) {
        dir[i] = QPoint(sgn(q[i + 1].x() - q[i].x()), sgn(q[i + 1].y() - q[i].y()));
        // The direction turned by a quarter. A segment running right, (1, 0), gets the normal (0,
        // 1), which points down on the screen because y grows downwards.
        nor[i] = QPoint(-dir[i].y(), dir[i].x());
    }
    q[0] += dir[0];  // the outline starts one pixel inside the start point
    const QPoint end = q[n];
    QPoint base = end;
    // The shaft stops short of the end point by the length of the head, so the tip and not the
    // base touches the target.
    if (head)
        base = end - dir[n - 1] * (2 * hw);
    QPolygon poly;
    poly << q[0] + nor[0] * hw;
    // At a right-angled corner the sum of both normals is the diagonal that keeps both edges hw
    // away from the centre line. Going right and then down gives (0, 1) + (-1, 0) = (-1, 1), so
    // with hw 3 this side passes through (-3, +3) from the corner and the way back through (+3,
    // -3). Slanted segments would break this.
    for (std::size_t i = 1; i < n; ++i)
        poly << q[i] + (nor[i - 1] + nor[i]) * hw;
    poly << base + nor[n - 1] * hw;
    // For the points (10, 20) to (50, 20) with hw 3, the start moves to x 11 and the base to x 44.
    // The outline is then (11, 23), (44, 23), (44, 26), (50, 20), (44, 14), (44, 17), (11, 17).
    if (head)
        poly << base + nor[n - 1] * (2 * hw) << end << base - nor[n - 1] * (2 * hw);
    poly << base - nor[n - 1] * hw;
    // The other side is walked backwards so that the polygon closes without crossing itself.
    // Stopping at 1 also keeps the unsigned index from running below zero.
    for (std::size_t i = n - 1; i >= 1; --i)
        poly << q[i] - (nor[i - 1] + nor[i]) * hw;
    poly << q[0] - nor[0] * hw;
    return poly;
}

// Works inside save and restore, so the caller's pen, brush and render hints are unchanged
// afterwards.
void draw_shape(QPainter& c, const QPolygon& poly, std::uint32_t colour, Qt::PenStyle style)
{
    if (poly.isEmpty())
        return;
    c.save();
    c.setRenderHint(QPainter::Antialiasing, false);
    brush(c, colour);
    pen(c, CL_BLACK, 1, style);
    c.drawPolygon(poly);
    c.restore();
}

void shape(QPainter& c, int width, const int* xs, const int* ys, int points, bool head, std::uint32_t colour,
           Qt::PenStyle style)
{
    std::vector<QPoint> p;
    for (int i = 0; i < points; ++i)
        p.emplace_back(xs[i], ys[i]);
    // The half-width is a whole number, so widths 6 and 7 give the same shape.
    draw_shape(c, shaft(p, width / 2, head), colour, style);
}

struct Box {
    int left, top, right, bottom;
};

// Start and end of a straight connector from box a to box b.
void straight_points(const Box& a, const Box& b, int side, int f, int xs[2], int ys[2])
{
    // The side names the edge of a that the connector leaves; it ends on the opposite edge of b.
    // The other coordinate is copied from start to end, so b has to cover that row or column to be
    // met. Leaving to the right from a box with right 60, top 20, bottom 80 and f 1, towards a box
    // with left 100, gives (60, 50) to (100, 50). Any unlisted side counts as down.
    switch (side) {
    case BLK_LEFT:
        xs[0] = a.left, ys[0] = a.top + blk_side_fraction(std::uint16_t(a.bottom - a.top), f);
        xs[1] = b.right, ys[1] = ys[0];
        break;
    case BLK_RIGHT:
        xs[0] = a.right, ys[0] = a.top + blk_side_fraction(std::uint16_t(a.bottom - a.top), f);
        xs[1] = b.left, ys[1] = ys[0];
        break;
    case BLK_UP:
        xs[0] = a.left + blk_side_fraction(std::uint16_t(a.right - a.left), f), ys[0] = a.top;
        xs[1] = xs[0], ys[1] = b.bottom;
        break;
    default:
        xs[0] = a.left + blk_side_fraction(std::uint16_t(a.right - a.left), f), ys[0] = a.bottom;
        xs[1] = xs[0], ys[1] = b.top;
        break;
    }
}

// Three points of an elbow from box a to box b; the corner lies at the given column
// (sides 0, 1) or row (sides 2, 3) of b.
void elbow_points(const Box& a, const Box& b, int side, int f, int corner, int xs[3], int ys[3])
{
    // The first leg leaves a at the fraction f and runs to the corner; the second turns at a right
    // angle and stops at the nearer edge of b. A start at row 50 meets a box from 90 to 130 at its
    // top, 90, and a start at row 200 meets it at 130. A start level with the inside of b goes to
    // the bottom or right edge.
    if (side == BLK_LEFT || side == BLK_RIGHT) {
        xs[0] = side == BLK_LEFT ? a.left : a.right;
        ys[0] = a.top + blk_side_fraction(std::uint16_t(a.bottom - a.top), f);
        xs[1] = corner, ys[1] = ys[0];
        xs[2] = corner, ys[2] = ys[0] < b.top ? b.top : b.bottom;
    } else {
        xs[0] = a.left + blk_side_fraction(std::uint16_t(a.right - a.left), f);
        ys[0] = side == BLK_UP ? a.top : a.bottom;
        xs[1] = xs[0], ys[1] = corner;
        xs[2] = xs[0] < b.left ? b.left : b.right, ys[2] = corner;
    }
}

Box box_of(const GRect& r) { return {r.left, r.top, r.right, r.bottom}; }
}  // namespace

QFont blk_font(const char* family, int point_size, bool bold)
{
    QFont f(QString::fromLatin1(family));
    // Converts points to pixels at a fixed 96 per inch, rounded to the nearest: 9 points give 900
    // / 72 = 12 pixels, 8 points give 11. Fixed pixels keep the text in proportion to the blocks,
    // whose sizes are in pixels too. The lower limit of 1 is there because Qt accepts no pixel
    // size of zero.
    f.setPixelSize(std::max(1, (point_size * 96 + 36) / 72));
    f.setBold(bold);
    return f;
}

// ---- geometry -----------------------------------------------------------------------

GRect blk_block_rect(const _Blk_Rec* b, int ox, int oy)
{
    // The origin is reduced to an unsigned 16-bit number before the block's own position is added,
    // so ox and oy have to lie between 0 and 65535.
    const int l = int(std::uint16_t(ox)) + b->x, t = int(std::uint16_t(oy)) + b->y;
    return {l, t, l + b->width, t + b->height};
}

GRect blk_bounds(_Blk_Rec* const* list, std::uint16_t count)
{
    // The union starts from the origin, not from the first block, so the result includes the point
    // (0, 0): a single block at (50, 40) of size 100 by 60 gives 0, 0, 150, 100. An empty list
    // gives an empty rectangle. A null entry ends the list early.
    GRect u{0, 0, 0, 0};
    for (std::uint16_t i = 0; i < count && list[i]; ++i) {
        const GRect r = blk_block_rect(list[i], 0, 0);
        u.left = std::min(u.left, r.left);
        u.top = std::min(u.top, r.top);
        u.right = std::max(u.right, r.right);
        u.bottom = std::max(u.bottom, r.bottom);
    }
    return u;
}

_Blk_Rec* blk_hit_test(const _Blk_Diag* diag, int x, int y)
{
    // The position is in the diagram's own coordinates, without a drawing offset. The limits are
    // strict, so a point on the left or top edge of a block misses it.
    if (!diag || x <= 0 || y <= 0)
        return nullptr;
    // Where blocks overlap, the one earlier in the list wins.
    for (std::uint16_t i = 0; i < diag->count && diag->list[i]; ++i) {
        const GRect r = blk_block_rect(diag->list[i], 0, 0);
        if (r.left < x && x < r.right && r.top < y && y < r.bottom)
            return diag->list[i];
    }
    return nullptr;
}

std::uint16_t blk_side_fraction(std::uint16_t length, int code)
{
    // Code 0 is one third, 1 the half and anything else two thirds, rounded down: a length of 100
    // gives 33, 50 or 66.
    switch (code) {
    case 0: return std::uint16_t(length / 3);
    case 1: return std::uint16_t(length / 2);
    default: return std::uint16_t(2u * length / 3);
    }
}

void blk_rotate_point(int& x, int& y, double a)
{
    // Both results are computed from the old x and y before either is overwritten. With y growing
    // downwards a positive angle turns anticlockwise on the screen: (10, 0) turned by a quarter
    // becomes (0, -10). The fractions are cut off towards zero.
    const double nx = x * std::cos(a) + y * std::sin(a);
    const double ny = -x * std::sin(a) + y * std::cos(a);
    x = int(nx);
    y = int(ny);
}

double blk_min_max(const double* v, int n, double& maximum, double& minimum)
{
    // With no values the array is not read and both limits, like the returned span, are 0.
    maximum = minimum = n > 0 ? v[0] : 0.0;
    for (int i = 1; i < n; ++i) {
        maximum = std::max(maximum, v[i]);
        minimum = std::min(minimum, v[i]);
    }
    return maximum - minimum;
}

// ---- bound values ---------------------------------------------------------------------

std::uint8_t* blk_bound(const _Blk_Rec* b, int image)
{
    // Four bytes must fit behind the offset whatever the value type, since blk_store_value may
    // write that many: in an image of 100 bytes the last usable offset is 96. A negative offset
    // means the block has no value. The readers and writers below rely on this null result as
    // their range check.
    if (!b || !b->family || b->bound < 0 || (image != 0 && image != 1) ||
        std::size_t(b->bound) + 4 > b->family->image_size)
        return nullptr;
    return b->family->image(image) + b->bound;
}

// Any answer of the family other than 1 counts as image 0, as does a block without a family.
int blk_current_image(const _Blk_Rec* b) { return b && b->family && b->family->current_image() == 1 ? 1 : 0; }

int blk_get_value(const _Blk_Rec* b, int image)
{
    const std::uint8_t* p = blk_bound(b, image);
    if (!p)
        return 0;
    // The type decides width and sign: 0 and 1 are one byte, 2 and 3 are two bytes, with the odd
    // types signed. An unbound value reads as 0, which a caller cannot tell from a stored 0.
    switch (b->value_type) {
    case 0: return *p;
    case 1: return std::int8_t(*p);
    case 2: return int(rd16(p));
    case 3: return rd16s(p);
    default: return 0;
    }
}

void blk_store_value(_Blk_Rec* b, int image, std::int32_t v)
{
    std::uint8_t* p = blk_bound(b, image);
    if (!p)
        return;
    // Signed and unsigned types of one width share a branch because the stored bits are the same:
    // -1 becomes 0xFF or 0xFFFF, and blk_get_value restores the sign when it reads.
    switch (b->value_type) {
    case 0:
    case 1: *p = std::uint8_t(v); break;
    case 2:
    case 3: {
        const std::uint16_t w = std::uint16_t(v);
        std::memcpy(p, &w, 2);
        break;
    }
    default: std::memcpy(p, &v, 4); break;
    }
}

void blk_send_value(_Blk_Rec* b)
{
    // The callback receives an address inside image 0 and not a value, so the new value has to be
    // stored before this call. While image 1 is the current one nothing is sent.
    if (blk_current_image(b) == 0 && b->family->write)
        if (std::uint8_t* p = blk_bound(b, 0))
            b->family->write(p);
}

void blk_set_value(_Blk_Rec* b, int image)
{
    // Takes the row last found by blk_track_position as the new value. A row has to be tracked at
    // this point: after blk_reset_position the field holds -1, and that is what would be stored.
    blk_store_value(b, image, b->tracked);
    blk_send_value(b);
}

int blk_get_bit0(const _Blk_Rec* b, int image)
{
    // Reads a 16-bit word whatever the block's value type says.
    const std::uint8_t* p = blk_bound(b, image);
    return p ? int(rd16(p) & 1u) : 0;
}

void blk_set_bit0(_Blk_Rec* b, int image)
{
    std::uint8_t* p = blk_bound(b, image);
    if (!p)
        return;
    std::uint16_t w = std::uint16_t(rd16(p));
    // Replaces bit 0 and keeps the other fifteen: 0x0006 with row 1 tracked becomes 0x0007, and
    // 0x0007 with row 0 becomes 0x0006.
    w = std::uint16_t((w & ~1u) | (std::uint16_t(b->tracked) & 1u));
    std::memcpy(p, &w, 2);
    blk_send_value(b);
}

bool blk_edit_allowed(const _Blk_Rec* b, int image)
{
    // Image 1 can be edited without asking. For image 0 the family decides by the address of the
    // value, and a missing binding or a missing callback means no.
    if (image != 0)
        return true;
    const std::uint8_t* p = blk_bound(b, 0);
    return p && b->family->drive_editable && b->family->drive_editable(p);
}

// Size of an uncompressed 24-bit BMP file: 14 bytes of file header, 40 of info header, and rows
// padded to a multiple of 4 bytes. A picture of 10 by 5 has rows of 30 bytes padded to 32, so 54 +
// 160 = 214.
std::size_t blk_bmp_length(int w, int h) { return 54 + std::size_t((w * 3 + 3) / 4 * 4) * std::size_t(h); }

// ---- frames -------------------------------------------------------------------------

void blk_frame_plain(QPainter& c, const GRect& r)
{
    pen(c, CL_BLACK);
    graph_draw_block_rect(c, GRect{r.left, r.top, r.right - 1, r.bottom - 1}, 3, CL_WHITE, CL_WHITE, CL_GRAY, 0xDADADA);
}

void blk_frame_hover(QPainter& c, const GRect& r)
{
    pen(c, CL_BLUE);
    graph_draw_block_rect(c, GRect{r.left, r.top, r.right - 1, r.bottom - 1}, 3, CL_YELLOW, CL_YELLOW, CL_SILVER,
                          0xDADADA);
}

// Hover on and off repaint just the frame, over a block that is already drawn, so the offsets must
// be those it was drawn with. The blue row of a selector needs blk_draw_selector with hover set.
void blk_hover_on(QPainter& c, const _Blk_Rec* b, int ox, int oy) { blk_frame_hover(c, blk_block_rect(b, ox, oy)); }
void blk_hover_off(QPainter& c, const _Blk_Rec* b, int ox, int oy) { blk_frame_plain(c, blk_block_rect(b, ox, oy)); }

// ---- blocks -------------------------------------------------------------------------

void blk_draw_block(QPainter& c, _Blk_Rec* b, int image, const GRect& r)
{
    switch (b->kind) {
    case BLK_CHART: blk_draw_chart_block(c, b, image, r); break;
    // Drawn here in its resting state, without the hover frame or the tracked row.
    case BLK_SELECTOR: blk_draw_selector(c, b, image, r, false); break;
    case BLK_PICTURE: blk_draw_picture_block(c, b, image, r); break;
    case BLK_JUNCTION: blk_draw_junction(c, b, image, r); break;
    case BLK_TEXT_BOX: blk_draw_text_box(c, b, image, r); break;
    case BLK_ROUND_BOX: blk_draw_round_box(c, b, image, r); break;
    default:
        // Kinds unknown to this switch belong to the family; without its callback nothing is
        // drawn.
        if (b->family && b->family->draw_other)
            b->family->draw_other(c, b, image, r);
        break;
    }
}

void blk_draw_selector(QPainter& c, _Blk_Rec* b, int image, const GRect& r, bool hover)
{
    const bool allowed = blk_edit_allowed(b, image);
    // Without a value callback the first item is shown as the selected one.
    const int value = b->value ? b->value(b, image) : 0;
    const unsigned lang = set_language();
    c.save();
    pen(c, CL_BLACK);
    brush(c, CL_WHITE);
    rect(c, r);
    if (hover)
        blk_frame_hover(c, r);
    else
        blk_frame_plain(c, r);
    const GRect in{r.left + 3, r.top + 3, r.right - 2, r.bottom - 2};
    // Set before title_bar, which measures the title in the current font.
    font(c, "Arial", b->font_size + 1, true, CL_GREEN);
    const QString title = tr3(b->text1);
    title_bar(c, in, 15, title);
    // Repeats the calculation in title_bar so that the text area falls between the shaded ends. A
    // change to one has to be made in both.
    const int m = (in.width() - text_width(c, title)) / 2 - 4;
    pen(c, CL_GREEN);
    text_on(c, GRect{in.left + m + 2, in.top + 2, in.right - m - 2, in.top + 13}, 2, title, CL_WHITE);
    font(c, "Arial", b->font_size, false, CL_GRAY);
    const int th = (text_height(c) + 2) / 2;
    // The band that holds the rows, below the title bar. blk_track_position derives its own band
    // from fixed distances to the block's edges, so a change of title height or border has to be
    // carried over there.
    const double top = in.top + 16, bottom = in.bottom - 2;
    // The pitch keeps its fraction, so rounding does not add up from row to row: 100 pixels for 3
    // items start the rows at 0, 33 and 66. The test avoids a division by zero for an empty list.
    const double pitch = b->item_count ? (bottom - top) / b->item_count : 0;
    double run = top;
    for (int i = 0; i < b->item_count; ++i, run += pitch) {
        const int rt = int(run), rb = int(run) + int(pitch);
        const int cy = (rt + rb) / 2;
        const GRect marker{r.left + 9, cy - 1, r.left + 11, cy + 1};
        bool bold = false;
        std::uint32_t colour = CL_GRAY;
        // A value outside the list matches no row, and then no item is marked as selected.
        if (i == value) {
            pen(c, CL_RED, 2);
            brush(c, 0xDCFBFC);
            rect(c, GRect{r.left + 6, cy - th - 1, r.right - 4, cy + th + 2});
            pen(c, CL_RED, 1);
            rect(c, marker);
            bold = true;
            colour = CL_BLACK;
        } else {
            pen(c, CL_GRAY);
            brush(c, CL_WHITE);
            rect(c, marker);
            // The row under the pointer turns blue if a click could change the value. The selected
            // row keeps its red box instead, as it is handled first.
            if (allowed && hover && i == b->tracked) {
                bold = true;
                colour = CL_BLUE;
            }
        }
        font(c, "Arial", b->font_size, bold, colour);
        // The table holds all items of the first language, then all of the next: with 4 items,
        // item 2 of language 1 is entry 1 * 4 + 2 = 6.
        const char* item = b->items ? b->items[lang * b->item_count + unsigned(i)] : "";
        text(c, GRect{r.left + 12, cy - th, r.right - 7, cy + th}, 0, QString::fromUtf8(item).left(b->item_length));
    }
    c.restore();
}

void blk_draw_chart_block(QPainter& c, _Blk_Rec* b, int, const GRect& r)
{
    c.save();
    pen(c, CL_BLACK);
    brush(c, CL_WHITE);
    rect(c, r);
    blk_frame_plain(c, r);
    const GRect in{r.left + 3, r.top + 3, r.right - 2, r.bottom - 2};
    pen(c, CL_BLACK);
    brush(c, 0xB1E4DD);
    rect(c, GRect{in.left, in.top, in.left + 6, in.bottom});
    rect(c, GRect{in.right - 6, in.top, in.right, in.bottom});
    const int l = in.left + 6, rr = in.right - 6;
    font(c, "Arial", b->font_size, true, CL_NAVY);
    const int lh = text_height(c);
    // Running lower edge of the titles: a second title pushes it down by one line, and the chart
    // gets the height that remains.
    int bottom = in.top + 1 + lh;
    text(c, GRect{l, in.top + 1, rr, bottom}, 2, tr3(b->text1));
    if (b->text2) {
        text(c, GRect{l, bottom, rr, bottom + lh}, 2, tr3(b->text2));
        bottom += lh;
    }
    // For this kind of block position_count is the number of samples in all three arrays, not a
    // number of selectable rows.
    if (b->data1)
        blk_draw_chart(c, GRect{l + 3, bottom + 2, rr - 3, in.bottom - 2}, b->data1, b->data2, b->data3,
                       b->position_count);
    c.restore();
}

void blk_draw_chart(QPainter& c, const GRect& r, const double* x, const double* red, const double* blue, int n)
{
    c.save();
    c.setRenderHint(QPainter::Antialiasing, false);
    const GRect p{r.left + 4, r.top + 4, r.right - 4, r.bottom - 4};
    pen(c, 0xE0E2E2, 1, Qt::DotLine);
    const int my = (p.top + p.bottom) / 2, mx = (p.left + p.right) / 2;
    c.drawLine(p.left - 2, my, p.right, my);
    c.drawLine(mx, p.bottom + 2, mx, p.top);
    pen(c, CL_BLACK);
    brush(c, CL_BLACK);
    c.drawLine(p.left - 2, p.bottom, p.right - 2, p.bottom);
    c.drawPolygon(
        QPolygon({QPoint(p.right - 2, p.bottom - 2), QPoint(p.right, p.bottom), QPoint(p.right - 2, p.bottom + 2)}));
    c.drawLine(p.left, p.bottom + 2, p.left, p.top + 2);
    c.drawPolygon(QPolygon({QPoint(p.left - 2, p.top + 2), QPoint(p.left, p.top), QPoint(p.left + 2, p.top + 2)}));
    // The grid and axes above are drawn even without data.
    if (x && red && blue && n > 0) {
        double xmax, xmin, ymax, ymin, bmax, bmin;
        const double xr = blk_min_max(x, n, xmax, xmin);
        blk_min_max(red, n, ymax, ymin);
        blk_min_max(blue, n, bmax, bmin);
        // Both curves share one vertical scale, so they can be compared directly.
        ymax = std::max(ymax, bmax);
        ymin = std::min(ymin, bmin);
        const double yr = ymax - ymin;
        auto curve = [&](const double* y, std::uint32_t colour) {
            pen(c, colour);
            // The first line starts in the corner of the axes and leads to the first sample.
            QPoint last(p.left, p.bottom);
            for (int i = 0; i < n; ++i) {
                // Scales to the plot width and rounds to the nearest pixel: x 5 in a range of 0 to
                // 10 on 200 pixels lands at 100. A range of zero would divide by zero, so equal x
                // values all fall on the left axis and flat curves on the bottom one.
                const int px = p.left + (xr != 0 ? int((x[i] - xmin) * p.width() / xr + 0.5) : 0);
                const int py = p.bottom - (yr != 0 ? int((y[i] - ymin) * p.height() / yr + 0.5) : 0);
                c.drawLine(last, QPoint(px, py));
                last = QPoint(px, py);
            }
        };
        // Blue goes first, so red stays visible where the two coincide.
        curve(blue, CL_BLUE);
        curve(red, CL_RED);
    }
    c.restore();
}

void blk_draw_picture_block(QPainter& c, _Blk_Rec* b, int, const GRect& r)
{
    c.save();
    pen(c, CL_BLACK);
    brush(c, b->outer);
    rect(c, r);
    blk_frame_plain(c, r);
    const GRect panel{r.left + 6, r.top + 6, r.right - 5, r.bottom - 5};
    pen(c, CL_BLACK);
    brush(c, CL_WHITE);
    rect(c, panel);
    font(c, "Arial", b->font_size, true, CL_NAVY);
    const int lh = text_height(c);
    int bottom = panel.top + 1;
    // A missing title takes no height, which leaves more room for the picture.
    for (const char* const* t : {b->text1, b->text2})
        if (t) {
            text(c, GRect{panel.left + 1, bottom, panel.right - 1, bottom + lh}, 2, tr3(t));
            bottom += lh;
        }
    const GRect pic{panel.left + 2, bottom + 2, panel.right - 2, panel.bottom - 2};
    pen(c, CL_BLACK);
    brush(c, b->inner);
    rect(c, pic);
    // The callback may be absent or return null; the panel then stays plain in the inner colour.
    if (b->picture)
        if (const QImage* img = b->picture()) {
            // The picture is centred at its own size without scaling. One larger than the panel
            // starts outside it and is cut by this clip, which the final restore removes.
            c.setClipRect(qr(pic));
            c.drawImage(pic.left + (pic.width() - img->width()) / 2, pic.top + (pic.height() - img->height()) / 2,
                        *img);
        }
    c.restore();
}

void blk_draw_junction(QPainter& c, _Blk_Rec* b, int, const GRect& r0)
{
    // Equal inner and outer colours mark a junction that is not to be seen: neither circle nor
    // signs are drawn.
    if (b->inner == b->outer)
        return;
    c.save();
    const GRect r{r0.left, r0.top + 1, r0.right, r0.bottom + 1};
    font(c, "MS Serif", b->font_size, true, b->text_colour);
    const QFontMetrics fm(c.font());
    // Places a sign at a corner, shifted by fractions of its own size: a sign 10 pixels wide with
    // fx -0.6 starts 6 pixels left of the corner. Just the first string is used, so signs do not
    // follow the language. drawText expects the baseline, hence the added ascent.
    auto sign = [&](const char* const* s, double fx, double fy, bool right, bool low) {
        if (!s)
            return;
        const QString t = QString::fromUtf8(s[0]);
        const int w = fm.horizontalAdvance(t), h = fm.height();
        const int x = int((right ? r.right : r.left) + fx * w);
        const int y = int((low ? r.bottom : r.top) + fy * h);
        c.drawText(x, y + fm.ascent(), t);
    };
    // The four signs go clockwise from the top left corner.
    sign(b->text1, -0.6, -0.5, false, false);
    sign(b->text2, -0.3, -0.5, true, false);
    sign(b->sign3, -0.3, -0.3, true, true);
    sign(b->sign4, -0.6, -0.3, false, true);
    // The circle comes after the signs and covers whatever part of them reaches into it.
    brush(c, b->inner);
    pen(c, b->outer);
    c.setRenderHint(QPainter::Antialiasing, true);
    c.drawEllipse(QRect(r.left + 1, r.top + 1, r.width() - 3, r.height() - 3));
    c.restore();
}

namespace {
void box_texts(QPainter& c, const GRect& a, const char* const* t1, const char* const* t2)
{
    if (!t2) {
        text(c, a, 2, tr3(t1));
        return;
    }
    // With an odd height the lower text gets the extra pixel: a height of 21 splits into 10 and
    // 11.
    const int mid = a.top + a.height() / 2;
    text(c, GRect{a.left, a.top, a.right, mid}, 2, tr3(t1));
    text(c, GRect{a.left, mid, a.right, a.bottom}, 2, tr3(t2));
}
}  // namespace

void blk_draw_text_box(QPainter& c, _Blk_Rec* b, int, const GRect& r)
{
    c.save();
    pen(c, CL_BLACK);
    brush(c, b->outer);
    rect(c, r);
    graph_draw_block_rect(c, GRect{r.left, r.top, r.right - 1, r.bottom - 1}, 2, CL_WHITE, CL_WHITE, CL_GRAY, 0xDADADA);
    const GRect in{r.left + 4, r.top + 4, r.right - 3, r.bottom - 3};
    pen(c, CL_BLACK);
    brush(c, b->inner);
    rect(c, in);
    font(c, "Arial", b->font_size, true, b->text_colour);
    box_texts(c, GRect{in.left + 1, in.top + 1, in.right - 1, in.bottom - 1}, b->text1, b->text2);
    c.restore();
}

void blk_draw_round_box(QPainter& c, _Blk_Rec* b, int, const GRect& r)
{
    c.save();
    pen(c, CL_BLACK);
    brush(c, b->inner);
    c.setRenderHint(QPainter::Antialiasing, true);
    c.drawRoundedRect(qr(r), 5, 5);
    // Smoothing is wanted for the rounded corners alone and is off again before the texts.
    c.setRenderHint(QPainter::Antialiasing, false);
    font(c, "Arial", b->font_size, true, b->text_colour);
    box_texts(c, GRect{r.left + 3, r.top + 3, r.right - 3, r.bottom - 3}, b->text1, b->text2);
    c.restore();
}

// ---- selector tracking ------------------------------------------------------------------

bool blk_track_position(_Blk_Rec* b, int y)
{
    // Returns true when the tracked row has changed, which tells the caller that a redraw is due.
    // There is no test of x, so the caller must already know that the pointer is over this block.
    const int image = blk_current_image(b);
    if (blk_edit_allowed(b, image) && y > 0 && b->position_count != 0) {
        // Has to agree with the rows drawn by blk_draw_selector. That function divides its band by
        // item_count and this one by position_count, so the pointer meets the right item when both
        // are equal.
        const int top = b->y + 21, bottom = b->y + b->height - 5;
        if (top < y && y < bottom) {
            const float pitch = float(bottom - top) / float(b->position_count);
            // A block at y 100 with height 96 has the band 121 to 191; 5 rows make a pitch of 14,
            // and the pointer at 150 gives 29 / 14, row 2. The strict limits keep the result
            // between 0 and the last row.
            const int pos = int(float(y - top) / pitch);
            if (pos == b->tracked)
                return false;
            b->tracked = std::int16_t(pos);
            cursor_shape = -21;
            return true;
        }
    }
    // Outside the band, or where editing is not allowed, the cursor goes back but the tracked row
    // stays. Clearing it takes blk_reset_position.
    cursor_shape = 0;
    return false;
}

void blk_reset_position(_Blk_Rec* b)
{
    // No row has the number -1, so none is drawn as tracked, and the next row entered counts as a
    // change.
    b->tracked = -1;
    cursor_shape = 0;
}

int blk_screen_cursor() { return cursor_shape; }
void blk_default_cursor() { cursor_shape = 0; }

// ---- connectors ---------------------------------------------------------------------

void blk_straight_arrow(QPainter& c, int width, const int* xs, const int* ys, std::uint32_t colour, Qt::PenStyle pen)
{
    // The arrays must hold as many points as the connector has: two for straight ones, three for
    // elbows, four for paths. In the arrow forms the head ends in the last point.
    shape(c, width, xs, ys, 2, true, colour, pen);
}
void blk_straight_band(QPainter& c, int width, const int* xs, const int* ys, std::uint32_t colour, Qt::PenStyle pen)
{
    shape(c, width, xs, ys, 2, false, colour, pen);
}
void blk_elbow_arrow(QPainter& c, int width, const int* xs, const int* ys, std::uint32_t colour, Qt::PenStyle pen)
{
    shape(c, width, xs, ys, 3, true, colour, pen);
}
void blk_elbow_band(QPainter& c, int width, const int* xs, const int* ys, std::uint32_t colour, Qt::PenStyle pen)
{
    shape(c, width, xs, ys, 3, false, colour, pen);
}
void blk_path_arrow(QPainter& c, int width, const int* xs, const int* ys, std::uint32_t colour, Qt::PenStyle pen)
{
    shape(c, width, xs, ys, 4, true, colour, pen);
}

void blk_link_arrow(QPainter& c, const _Blk_Rec* a, const _Blk_Rec* b, int side, int f, int width, std::uint32_t colour,
                    Qt::PenStyle pen, int ox, int oy)
{
    int xs[2], ys[2];
    straight_points(box_of(blk_block_rect(a, ox, oy)), box_of(blk_block_rect(b, ox, oy)), side, f, xs, ys);
    blk_straight_arrow(c, width, xs, ys, colour, pen);
}

void blk_link_band(QPainter& c, const _Blk_Rec* a, const _Blk_Rec* b, int side, int f, int width, std::uint32_t colour,
                   Qt::PenStyle pen, int ox, int oy)
{
    int xs[2], ys[2];
    straight_points(box_of(blk_block_rect(a, ox, oy)), box_of(blk_block_rect(b, ox, oy)), side, f, xs, ys);
    blk_straight_band(c, width, xs, ys, colour, pen);
}

namespace {
void elbow_link(QPainter& c, const _Blk_Rec* a, const _Blk_Rec* b, int side, int f, int width, std::uint32_t colour,
                Qt::PenStyle pen, int ox, int oy, bool head)
{
    const Box A = box_of(blk_block_rect(a, ox, oy)), B = box_of(blk_block_rect(b, ox, oy));
    // The corner lies on the middle line of b, so the second leg meets that box at the middle of
    // an edge. The comparison relies on left and right being numbered below up and down.
    const int corner = side <= BLK_RIGHT ? (B.left + B.right) / 2 : (B.top + B.bottom) / 2;
    int xs[3], ys[3];
    elbow_points(A, B, side, f, corner, xs, ys);
    shape(c, width, xs, ys, 3, head, colour, pen);
}
}  // namespace

void blk_link_elbow_arrow(QPainter& c, const _Blk_Rec* a, const _Blk_Rec* b, int side, int f, int width,
                          std::uint32_t colour, Qt::PenStyle pen, int ox, int oy)
{
    elbow_link(c, a, b, side, f, width, colour, pen, ox, oy, true);
}

void blk_link_elbow_band(QPainter& c, const _Blk_Rec* a, const _Blk_Rec* b, int side, int f, int width,
                         std::uint32_t colour, Qt::PenStyle pen, int ox, int oy)
{
    elbow_link(c, a, b, side, f, width, colour, pen, ox, oy, false);
}

void blk_link_angled(QPainter& c, const _Blk_Rec* a, const _Blk_Rec* b, int width, std::uint32_t colour,
                     Qt::PenStyle style, int ox, int oy)
{
    const double c1x = a->x + a->width / 2, c1y = a->y + a->height / 2;
    const double c2x = b->x + b->width / 2, c2y = b->y + b->height / 2;
    // Half the diagonal of the block: a circle of this radius around the centre encloses it, so
    // the arrow starts clear of the corners at any angle.
    const double r1 = std::sqrt(double((a->width / 2) * (a->width / 2) + (a->height / 2) * (a->height / 2)));
    const double r2 = std::sqrt(double((b->width / 2) * (b->width / 2) + (b->height / 2) * (b->height / 2)));
    // Blocks with the same centre give no direction, and the division by d below would fail.
    const double d = std::hypot(c2x - c1x, c2y - c1y);
    if (d <= 0)
        return;
    // The arrow fills the gap between the two circles. Two blocks of 60 by 80 have a radius of 50
    // each, so with centres 200 apart the length is 101.
    const int len = int(d - (r1 + r2) + 1);
    const int hw = width / 2, hd = width & ~1;
    const int r = int(r1);
    // The arrow is first laid out along the x axis with the centre of a as origin, its tip at r +
    // len, and then turned as a whole.
    const int px[7] = {r, r + len - hd, r + len - hd, r + len, r + len - hd, r + len - hd, r};
    const int py[7] = {-hw, -hw, -hd, 0, hd, hw, hw};
    // The arcsine of the vertical share gives a slope between 0 and a quarter turn; the
    // comparisons below place it in the right quadrant for blk_rotate_point. With b 30 to the
    // right and 40 above, d is 50 and the angle asin(0.8), which points along (0.6, -0.8).
    const double s = std::asin(std::fabs(c1y - c2y) / d);
    double angle;
    if (c1x >= c2x)
        angle = c1y >= c2y ? M_PI - s : M_PI + s;
    else
        angle = c1y > c2y ? s : -s;
    QPolygon poly;
    for (int i = 0; i < 7; ++i) {
        int x = px[i], y = py[i];
        blk_rotate_point(x, y, angle);
        // The points are turned around the origin first and moved to the centre of a afterwards;
        // the other order would swing the arrow around the canvas corner.
        poly << QPoint(int(c1x) + x + int(std::uint16_t(ox)), int(c1y) + y + int(std::uint16_t(oy)));
    }
    draw_shape(c, poly, colour, style);
}

// ---- state-machine boxes -------------------------------------------------------------

GRect blk_box_rect(const _Stm_Box* b, int ox, int oy)
{
    // Offsets are added as signed numbers here, so negative ones shift the box left or up, unlike
    // in blk_block_rect.
    const int l = ox + b->x, t = oy + b->y;
    return {l, t, l + b->width, t + b->height};
}

GRect blk_box_bounds(const _Stm_Box* boxes, int count)
{
    // Starts from the origin as blk_bounds does, so the area reaches at least from (0, 0) to the
    // outermost right and bottom edges.
    GRect u{0, 0, 0, 0};
    for (int i = 0; i < count; ++i) {
        const GRect r = blk_box_rect(&boxes[i], 0, 0);
        u.left = std::min(u.left, r.left);
        u.top = std::min(u.top, r.top);
        u.right = std::max(u.right, r.right);
        u.bottom = std::max(u.bottom, r.bottom);
    }
    return u;
}

void blk_box_draw(QPainter& c, const _Stm_Box* b, int ox, int oy)
{
    if (b->kind != BLK_TEXT_BOX && b->kind != BLK_ROUND_BOX)
        return;
    // A temporary block record lets the two drawing functions serve both kinds of diagram. It
    // carries just the fields they read; if one of them comes to use another field, it has to be
    // filled here as well.
    _Blk_Rec r;
    r.kind = b->kind;
    r.text1 = b->line1;
    r.text2 = b->line2;
    r.outer = b->frame;
    r.inner = b->inner;
    r.text_colour = b->text_colour;
    r.font_size = 9;
    const GRect rc = blk_box_rect(b, ox, oy);
    c.save();
    if (b->kind == BLK_TEXT_BOX) {
        blk_draw_text_box(c, &r, 0, rc);
    } else {
        blk_draw_round_box(c, &r, 0, rc);
    }
    c.restore();
}

namespace {
Box sbox(const _Stm_Box* b, int ox, int oy) { return box_of(blk_box_rect(b, ox, oy)); }
}  // namespace

void blk_box_link_arrow(QPainter& c, const _Stm_Box* a, const _Stm_Box* b, int side, int f, int width,
                        std::uint32_t colour, int ox, int oy)
{
    int xs[2], ys[2];
    straight_points(sbox(a, ox, oy), sbox(b, ox, oy), side, f, xs, ys);
    blk_straight_arrow(c, width, xs, ys, colour, Qt::SolidLine);
}

void blk_box_link_elbow(QPainter& c, const _Stm_Box* a, const _Stm_Box* b, int side, int fa, int fb, int width,
                        std::uint32_t colour, int ox, int oy)
{
    const Box A = sbox(a, ox, oy), B = sbox(b, ox, oy);
    // Unlike the elbows between blocks, the point of entry can be chosen: fb 0 on a box from 100
    // to 190 puts the corner at column 130, a third of the way along.
    const int corner = side <= BLK_RIGHT ? B.left + blk_side_fraction(std::uint16_t(B.right - B.left), fb)
                                         : B.top + blk_side_fraction(std::uint16_t(B.bottom - B.top), fb);
    int xs[3], ys[3];
    elbow_points(A, B, side, fa, corner, xs, ys);
    blk_elbow_arrow(c, width, xs, ys, colour, Qt::SolidLine);
}

void blk_box_link_path(QPainter& c, const _Stm_Box* a, const _Stm_Box* b, int side, int fa, int fb, int width,
                       int distance, std::uint32_t colour, int ox, int oy)
{
    const Box A = sbox(a, ox, oy), B = sbox(b, ox, oy);
    // The path leaves a and enters b on the same side, going around like a bracket. A side other
    // than left is treated as right.
    const int y0 = A.top + blk_side_fraction(std::uint16_t(A.bottom - A.top), fa);
    const int y1 = B.top + blk_side_fraction(std::uint16_t(B.bottom - B.top), fb);
    int xs[4], ys[4];
    if (side == BLK_LEFT) {
        // With A.left 100, distance 20 and B.left 110 the columns are 100, 80, 80, 110. The
        // distance has to bring the outer column clear of b as well, with room for the head on the
        // last leg; otherwise the arrow would not point into the box.
        const int out = A.left - distance;
        xs[0] = A.left, xs[1] = out, xs[2] = out, xs[3] = B.left;
    } else {
        const int out = A.right + distance;
        xs[0] = A.right, xs[1] = out, xs[2] = out, xs[3] = B.right;
    }
    ys[0] = y0, ys[1] = y0, ys[2] = y1, ys[3] = y1;
    blk_path_arrow(c, width, xs, ys, colour, Qt::SolidLine);
}
