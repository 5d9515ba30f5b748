// The traces' 1-pixel lines, stroked into the picture's scanlines with the painter's
// own pixel rules (fixed point 26.6 ends, 16.16 steps, caps at the line's ends and
// where it turns back, one pixel added or dropped where segments meet).
#include "charts/Tracelines.h"

#include <QFontMetrics>
#include <QHash>
#include <QImage>
#include <QPaintEngine>
#include <QRegion>
#include <algorithm>
#include <cstdlib>
#include <utility>
#include <vector>

namespace chartx {

namespace {
int fixed_div(int a, int b)
{
    return std::abs(a) > 0x7fff ? int(static_cast<long long>(a) * (1 << 16) / b) : a * (1 << 16) / b;
}
int swap_caps(int caps) { return ((caps & 1) << 1) | ((caps & 2) >> 1); }

// Whether the painter's state is one the scanline stroker stands in for, and the
// image and clip it draws into then.
QImage* plain_image(QPainter& c, QRect& clip)
{
    QPaintDevice* device = c.device();
    if (!device || device->devType() != QInternal::Image || c.paintEngine()->type() != QPaintEngine::Raster)
        return nullptr;
    auto* img = static_cast<QImage*>(device);
    const QImage::Format f = img->format();
    if ((f != QImage::Format_RGB32 && f != QImage::Format_ARGB32 && f != QImage::Format_ARGB32_Premultiplied) ||
        !img->isDetached() || img->devicePixelRatio() != 1.0)
        return nullptr;
    if (!c.transform().isIdentity() || c.testRenderHint(QPainter::Antialiasing) ||
        c.compositionMode() != QPainter::CompositionMode_SourceOver || c.opacity() != 1.0)
        return nullptr;
    clip = img->rect();
    if (c.hasClipping()) {
        const QRegion r = c.clipRegion();
        if (r.rectCount() != 1)
            return nullptr;
        clip &= r.boundingRect();
    }
    return img;
}

// The painter's target when its state is a plain one and its pen one opaque colour.
QImage* plain_ink(QPainter& c, QRect& clip)
{
    const QPen& pen = c.pen();
    if (pen.style() == Qt::NoPen || pen.brush().style() != Qt::SolidPattern || !pen.brush().isOpaque())
        return nullptr;
    return plain_image(c, clip);
}

QImage scratch_like(const QImage& target, int width, int height, QRgb fill)
{
    QImage s(width, height, target.format());
    s.setDotsPerMeterX(target.dotsPerMeterX());
    s.setDotsPerMeterY(target.dotsPerMeterY());
    s.fill(fill);
    return s;
}

void copy_state(QPainter& to, const QPainter& from)
{
    to.setRenderHints(to.renderHints(), false);
    to.setRenderHints(from.renderHints(), true);
    to.setLayoutDirection(from.layoutDirection());
    to.setFont(from.font());
    to.setPen(from.pen());
}

// The pixels a line from the origin to (dx, dy) covers in a pen, as the painter set
// them (all the same value); none usable when it blended any or reached the margin.
struct LinePattern {
    QPen pen;
    int dx = 0, dy = 0;
    QImage::Format format = QImage::Format_Invalid;
    bool usable = false;
    QRgb ink = 0;
    QRect box;  // around the pixels, from the origin
    std::vector<QPoint> pixels;
};

const LinePattern& line_pattern(const QPainter& c, const QImage& target, int dx, int dy)
{
    static std::vector<LinePattern> patterns;
    for (const LinePattern& p : patterns)
        if (p.dx == dx && p.dy == dy && p.format == target.format() && p.pen == c.pen())
            return p;
    if (patterns.size() >= 64)
        patterns.clear();
    LinePattern p;
    p.pen = c.pen();
    p.dx = dx;
    p.dy = dy;
    p.format = target.format();
    const int margin = 4 + int(c.pen().widthF() + 1);
    const QRgb fill = c.pen().color().rgb() ^ 0x00ffffffu;
    QImage s = scratch_like(target, std::abs(dx) + 2 * margin + 1, std::abs(dy) + 2 * margin + 1, fill);
    const QPoint o(margin + std::max(0, -dx), margin + std::max(0, -dy));
    {
        QPainter sp(&s);
        copy_state(sp, c);
        sp.drawLine(o, o + QPoint(dx, dy));
    }
    const QRgb background = *reinterpret_cast<const QRgb*>(s.constScanLine(0));
    bool first = true;
    p.usable = true;
    for (int y = 0; y < s.height() && p.usable; ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(s.constScanLine(y));
        for (int x = 0; x < s.width(); ++x) {
            if (row[x] == background)
                continue;
            if (first)
                p.ink = row[x];
            first = false;
            if (row[x] != p.ink || x == 0 || y == 0 || x == s.width() - 1 || y == s.height() - 1) {
                p.usable = false;
                break;
            }
            p.pixels.emplace_back(x - o.x(), y - o.y());
            p.box |= QRect(x - o.x(), y - o.y(), 1, 1);
        }
    }
    patterns.push_back(std::move(p));
    return patterns.back();
}

// A text's pixels drawn by the painter onto one background colour, from the text's
// origin; not usable when they reached the margin.
struct TextStamp {
    bool usable = false;
    QRect box;
    std::vector<QRgb> pixels;  // box's rows
};

struct StampTable {
    QFont font;
    QPen pen;
    QPainter::RenderHints hints;
    Qt::LayoutDirection direction;
    QImage::Format format;
    int dpm_x, dpm_y;
    QRgb background;
    QHash<QString, TextStamp> stamps;
    bool matches(const QPainter& c, const QImage& target, QRgb bg) const
    {
        return background == bg && format == target.format() && dpm_x == target.dotsPerMeterX() &&
               dpm_y == target.dotsPerMeterY() && hints == c.renderHints() && direction == c.layoutDirection() &&
               pen == c.pen() && font == c.font();
    }
};

const TextStamp& text_stamp(QPainter& c, const QImage& target, QRgb bg, const QString& text)
{
    // for the GUI thread, like the text widths
    static std::vector<StampTable> tables;
    auto it = std::find_if(tables.begin(), tables.end(), [&](const StampTable& t) { return t.matches(c, target, bg); });
    if (it == tables.end()) {
        if (tables.size() >= 16)
            tables.clear();
        tables.push_back(StampTable{c.font(),
                                    c.pen(),
                                    c.renderHints(),
                                    c.layoutDirection(),
                                    target.format(),
                                    target.dotsPerMeterX(),
                                    target.dotsPerMeterY(),
                                    bg,
                                    {}});
        it = tables.end() - 1;
    }
    const auto found = it->stamps.constFind(text);
    if (found != it->stamps.constEnd())
        return *found;
    if (it->stamps.size() > 2048)
        it->stamps.clear();
    TextStamp stamp;
    const QFontMetrics fm = c.fontMetrics();
    const int margin = fm.height() + 4;
    QImage s = scratch_like(target, fm.horizontalAdvance(text) + 2 * margin, fm.height() + 2 * margin, bg);
    const QPoint o(margin, margin + fm.ascent());
    const QRgb background = *reinterpret_cast<const QRgb*>(s.constScanLine(0));
    {
        QPainter sp(&s);
        copy_state(sp, c);
        sp.drawText(o, text);
    }
    stamp.usable = true;
    QRect box;
    for (int y = 0; y < s.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(s.constScanLine(y));
        for (int x = 0; x < s.width(); ++x)
            if (row[x] != background)
                box |= QRect(x, y, 1, 1);
    }
    if (box.left() <= 0 || box.top() <= 0 || box.right() >= s.width() - 1 || box.bottom() >= s.height() - 1)
        stamp.usable = box.isEmpty();
    if (stamp.usable && !box.isEmpty()) {
        stamp.pixels.reserve(std::size_t(box.width()) * std::size_t(box.height()));
        for (int y = box.top(); y <= box.bottom(); ++y) {
            const auto* row = reinterpret_cast<const QRgb*>(s.constScanLine(y));
            stamp.pixels.insert(stamp.pixels.end(), row + box.left(), row + box.right() + 1);
        }
        stamp.box = box.translated(-o);
    }
    return *it->stamps.insert(text, std::move(stamp));
}
}  // namespace

void pattern_line(QPainter& c, int x1, int y1, int x2, int y2)
{
    QRect clip;
    if (QImage* img = plain_ink(c, clip)) {
        const LinePattern& p = line_pattern(c, *img, x2 - x1, y2 - y1);
        if (p.usable && clip.contains(p.box.translated(x1, y1))) {
            auto* bits = reinterpret_cast<QRgb*>(img->bits());
            const std::ptrdiff_t stride = img->bytesPerLine() / 4;
            for (const QPoint& q : p.pixels)
                bits[std::ptrdiff_t(y1 + q.y()) * stride + (x1 + q.x())] = p.ink;
            return;
        }
    }
    c.drawLine(x1, y1, x2, y2);
}

void stamp_text(QPainter& c, int x, int y, const QString& text)
{
    QRect clip;
    QImage* img = c.backgroundMode() == Qt::TransparentMode ? plain_ink(c, clip) : nullptr;
    if (img && clip.contains(x, y)) {
        const auto* bits = reinterpret_cast<const QRgb*>(img->constBits());
        const std::ptrdiff_t stride = img->bytesPerLine() / 4;
        const QRgb bg = bits[std::ptrdiff_t(y) * stride + x];
        const TextStamp& s = text_stamp(c, *img, bg, text);
        const QRect at = s.box.translated(x, y);
        bool plain = s.usable && clip.contains(at);
        for (int r = at.top(); plain && r <= at.bottom(); ++r) {
            const QRgb* row = bits + std::ptrdiff_t(r) * stride;
            plain = std::all_of(row + at.left(), row + at.right() + 1, [bg](QRgb v) { return v == bg; });
        }
        if (plain) {
            if (s.box.isEmpty())
                return;
            auto* out = reinterpret_cast<QRgb*>(img->bits());
            const QRgb* from = s.pixels.data();
            for (int r = at.top(); r <= at.bottom(); ++r, from += at.width())
                std::copy(from, from + at.width(), out + std::ptrdiff_t(r) * stride + at.left());
            return;
        }
    }
    c.drawText(x, y, text);
}

void trace_polyline(QPainter& c, QRgb colour, const QPoint* p, int n)
{
    QRect clip;
    QImage* img = qAlpha(colour) == 255 && n > 1 && p[0] != p[n - 1] ? plain_image(c, clip) : nullptr;
    if (img && !clip.isEmpty()) {
        const QRect reach = clip.adjusted(-1, -1, 1, 1);
        for (int i = 0; i < n && img; ++i)
            if (!reach.contains(p[i]))
                img = nullptr;
    }
    if (!img) {
        c.save();
        c.setPen(QPen(QColor::fromRgba(colour), 1));
        c.drawPolyline(p, n);
        c.restore();
        return;
    }
    if (clip.isEmpty())
        return;
    LineRaster(reinterpret_cast<QRgb*>(img->bits()), int(img->bytesPerLine() / 4), clip, colour).polyline(p, n);
}

void LineRaster::polyline(const QPoint* p, int n)
{
    last_ = {INT_MIN, INT_MIN};
    last_dir_ = NO_DIR;
    last_aligned_ = false;
    column_x_ = INT_MIN;
    if (n < 2)
        return;
    int caps = CAP_BEGIN;
    QPoint from = p[0];
    for (int i = 1; i < n; ++i) {
        if (i == n - 1)
            caps |= CAP_END;
        const int x1 = from.x() * 64, y1 = from.y() * 64, x2 = p[i].x() * 64, y2 = p[i].y() * 64;
        // a segment that covers no pixel leaves the next one starting where it started
        const bool drawn = std::abs(x2 - x1) < std::abs(y2 - y1) ? segment(y1, x1, y2, x2, caps, true)
                                                                 : segment(x1, y1, x2, y2, caps, false);
        if (drawn)
            from = p[i];
        caps = NO_CAPS;
    }
}

// A segment along its major axis a (y for a steep one, x for a flat one), the minor
// axis b following in 16.16 steps; both ends in 26.6. False when it covers no pixel.
bool LineRaster::segment(int a1, int b1, int a2, int b2, int caps, bool steep)
{
    const int forward = steep ? DOWN : RIGHT, mask = steep ? VERTICAL : HORIZONTAL;
    auto major = [steep](Px q) { return steep ? q.y : q.x; };
    auto minor = [steep](Px q) { return steep ? q.x : q.y; };
    auto at = [steep](int a, int b) { return steep ? Px{b, a} : Px{a, b}; };
    if (a1 == a2)
        return false;  // a single point: nothing to stroke
    int dir = forward;
    bool swapped = false;
    if (a1 > a2) {
        swapped = true;
        std::swap(a1, a2);
        std::swap(b1, b2);
        caps = swap_caps(caps);
        dir = forward << 1;
    }
    const int inc = fixed_div(b2 - b1, a2 - a1);
    int b = b1 * (1 << 10);
    if ((last_dir_ ^ mask) == dir)  // turning back: the turn's pixel is capped
        caps |= swapped ? CAP_END : CAP_BEGIN;
    if (caps & CAP_BEGIN) {
        a1 -= 32;
        b -= inc >> 1;
    }
    if (caps & CAP_END)
        a2 += 32;
    int a = (a1 + 32) >> 6;
    int as = (a2 + 32) >> 6;
    if ((caps & CAP_BEGIN) && major(last_) == a + 1)
        ++a;
    if (a == as) {
        return false;
    }
    b += ((a * (1 << 6)) + (inc > 0 ? 32 : 0) - a1) * inc >> 6;
    Px first = at(a, b >> 16);
    Px last = at(as - 1, (b + (as - a - 1) * inc) >> 16);
    if (swapped)
        std::swap(first, last);
    const bool aligned = std::abs(inc) < (1 << 14);
    if (last_.x > INT_MIN) {
        const int d_major = std::abs(major(last_) - major(first)), d_minor = std::abs(minor(last_) - minor(first));
        if (first.x == last_.x && first.y == last_.y) {
            // the joint's pixel was drawn by the previous segment
            if (swapped)
                --as;
            else {
                ++a;
                b += inc;
            }
        } else if (last_dir_ != dir && ((aligned && last_aligned_ && last_.x != first.x && last_.y != first.y) ||
                                        d_major > 1 || d_minor > 1)) {
            // a gap at the joint: one more pixel
            if (swapped)
                ++as;
            else {
                --a;
                b -= inc;
            }
        } else if (last_dir_ == dir && d_minor <= 1 && d_major > 1) {
            b += inc >> 1;
            if (swapped)
                last = at(major(last), b >> 16);
            else
                last = at(major(last), (b + (as - a - 1) * inc) >> 16);
        }
    }
    last_dir_ = dir;
    last_aligned_ = aligned;
    last_ = last;
    // The pixels from a up to as (at least the one at a), kept to the clip: the major
    // axis is cut to it once, and the minor axis is tested per pixel only where it moves.
    const int stop = std::max(as, a + 1);
    const int a_lo = steep ? clip_.top() : clip_.left(), a_hi = steep ? clip_.bottom() : clip_.right();
    const int b_lo = steep ? clip_.left() : clip_.top(), b_hi = steep ? clip_.right() : clip_.bottom();
    if (a < a_lo) {
        b = int(b + static_cast<long long>(a_lo - a) * inc);
        a = a_lo;
    }
    const int end = std::min(stop, a_hi + 1);
    if (a >= end)
        return true;
    // one step along the major axis, and one along the minor axis, in pixels of the picture
    const std::ptrdiff_t major_step = steep ? stride_ : 1, minor_step = steep ? 1 : stride_;
    QRgb* row = bits_ + (steep ? std::ptrdiff_t(a) * stride_ : std::ptrdiff_t(a));
    if (inc == 0) {
        const int m = b >> 16;
        if (m < b_lo || m > b_hi)
            return true;
        QRgb* q = row + std::ptrdiff_t(m) * minor_step;
        if (!steep) {
            for (int k = a; k < end; ++k, q += major_step)
                *q = colour_;
            return true;
        }
        // A pixel column of a long recording goes down and up over the same rows a few
        // times: the rows this line already set in the column are not set again.
        const int last_row = end - 1;
        if (m == column_x_) {
            for (int k = a; k < std::min(end, column_top_); ++k, q += major_step)
                *q = colour_;
            q = row + std::ptrdiff_t(m) * minor_step + std::ptrdiff_t(std::max(a, column_bottom_ + 1) - a) * major_step;
            for (int k = std::max(a, column_bottom_ + 1); k < end; ++k, q += major_step)
                *q = colour_;
            if (a <= column_bottom_ + 1 && last_row >= column_top_ - 1) {
                column_top_ = std::min(column_top_, a);
                column_bottom_ = std::max(column_bottom_, last_row);
                return true;
            }
        } else {
            for (int k = a; k < end; ++k, q += major_step)
                *q = colour_;
        }
        column_x_ = m;
        column_top_ = a;
        column_bottom_ = last_row;
        return true;
    }
    for (int k = a; k < end; ++k, row += major_step, b += inc) {
        const int m = b >> 16;
        if (m >= b_lo && m <= b_hi)
            row[std::ptrdiff_t(m) * minor_step] = colour_;
    }
    return true;
}

}  // namespace chartx
