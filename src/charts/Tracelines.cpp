// The traces' 1-pixel lines, stroked into the picture's scanlines with the painter's
// own pixel rules (fixed point 26.6 ends, 16.16 steps, caps at the line's ends and
// where it turns back, one pixel added or dropped where segments meet).
#include "charts/Tracelines.h"

#include <QImage>
#include <QPaintEngine>
#include <QRegion>
#include <cstdlib>
#include <utility>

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
}  // namespace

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
    do {
        const Px q = at(a, b >> 16);
        pixel(q.x, q.y);
        b += inc;
    } while (++a < as);
    last_ = last;
    return true;
}

}  // namespace chartx
