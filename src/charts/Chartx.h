#pragma once
// Pieces both charts share: the float formats of the axis labels and read-outs, the
// choice of tick steps for value and time axes, pixel rounding that stays inside the
// drawing system's coordinate range, the polyline builder of the traces, the cursor
// handles and the restoring of overlay strips from the finished picture.
#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QObject>
#include <QPainter>
#include <QPoint>
#include <QString>
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace chartx {

// Far-out points are limited to this many pixels before rounding.
constexpr double PX_LIMIT = 1048576.0;

// Formats v by a pattern of the class library's float formatting: "0." followed by k
// zeros gives k decimals (no separator for k = 0); "0.###e+" one integer digit, up to
// three decimals and a signed exponent. A result that shows zero carries no sign.
QString format_float(const char* pattern, double v);

// Pixel conversions of a double: limited to +-PX_LIMIT (NaN gives 0), then
// rounded (add 0.5, truncate toward zero) or cut (truncate).
inline double limit_px(double v) { return v != v ? 0 : v < -PX_LIMIT ? -PX_LIMIT : v > PX_LIMIT ? PX_LIMIT : v; }
inline int round_px(double v) { return int(limit_px(v) + 0.5); }
inline int cut_px(double v) { return int(limit_px(v)); }
// The same for a 16-bit pixel table entry.
std::uint16_t px16(int v);

// 10 to the power of log10(|d|) truncated toward zero; 0 for a zero or non-finite d.
double decade(double d);

// Tick step of a value axis for the range min..max and room for n labels; false when
// the range gives no usable step (zero, not finite).
struct ValueStep {
    double step = 0;
    double first = 0;
    bool quarter = false;  // a quarter step was taken
};
bool value_step(double min, double max, int n, ValueStep& out);

// Label format of a step: exponent form when |e| > 3 or the largest or the first
// tick reach 1000; else "0." with -e zeros (e < 0) and one more when extra_zero.
void label_format(double step, bool extra_zero, double largest, double first, char (&format)[50]);

// Minor subdivisions of a labelled step that spans p pixels: 5, 4, 3, 2 or 1.
int minor_parts(double p);

// Time-axis step search. Each trial measures its labels with fm; a trial fits when
// (widest label + gap) x labels is below the plot width. lt_rule selects the light
// chart's format rules (largest multiple below the end, extra zero for a fractional
// quarter step) instead of the chart's (extra zero for a quarter step below 1).
struct TimeStep {
    double step = 0;
    double first = 0;
    char format[50] = {};  // empty: no time labels, ticks or vertical grid lines
};
void time_step(double t_min, double t_max, int plot_width, int gap, QPainter& p, bool lt_rule, TimeStep& out);

// Width of a label in the painter's font. Labels repeat from one redraw to the next,
// so the widths are kept instead of shaping the text again.
int text_width(QPainter& p, const QString& text);

// Builds the polyline of a trace from points in rising x: a point equal to the
// previous one is dropped, and the points of one pixel column shrink to the first,
// the lowest and the highest (in the order they came) and the last, which covers the
// same pixels as the whole row.
class PolyBuilder {
public:
    explicit PolyBuilder(std::vector<QPoint>& out);
    void add(int x, int y)
    {
        ++n_;
        if (open_ && x == x_) {
            if (y < lo_) {
                lo_ = y;
                lo_at_ = n_;
            }
            if (y > hi_) {
                hi_ = y;
                hi_at_ = n_;
            }
            last_ = y;
            return;
        }
        start(x, y);
    }
    // A whole pixel column at once: its first, lowest, highest and last point.
    void add_column(int x, int first, int lo, int hi, bool lo_first, int last)
    {
        finish();
        put(x, first);
        put(x, lo_first ? lo : hi);
        put(x, lo_first ? hi : lo);
        put(x, last);
    }
    void finish();

private:
    void put(int x, int y)
    {
        if (out_.empty() || out_.back().x() != x || out_.back().y() != y)
            out_.emplace_back(x, y);
    }
    void start(int x, int y);
    std::vector<QPoint>& out_;
    bool open_ = false;
    int x_ = 0, first_ = 0, lo_ = 0, hi_ = 0, last_ = 0;
    unsigned n_ = 0, lo_at_ = 0, hi_at_ = 0;
};

// The end of the pixel column that sample i starts: the first sample up to n placed in
// another column (column(k) rises with k). The end is guessed from the samples per
// column and then checked with the exact placement, so that a column costs a few
// placements and not one per sample.
template <class Column>
std::uint32_t column_end(std::uint32_t i, std::uint32_t n, double per_column, Column column)
{
    const int cx = column(i);
    std::uint32_t j = i + 1;
    if (per_column > 2)
        j = i + std::max<std::uint32_t>(1, std::uint32_t(std::min(per_column - 1, double(n))));
    j = std::min(j, n);
    while (j > i + 1 && column(j - 1) != cx)
        --j;
    while (j < n && column(j) == cx)
        ++j;
    return j;
}

// First, last, lowest and highest of the finite values of a run of samples.
struct ValueSpan {
    double first = 0, last = 0, lo = 0, hi = 0;
    bool any = false;
};

// The slots of one pixel column in a sample ring: a run from `a` and, where the ring
// wraps inside the column, a second run from `b`; each slot is `width` doubles, one
// per channel.
struct SlotRuns {
    const double* a;
    std::uint32_t a_count;
    const double* b;
    std::uint32_t b_count;
    std::uint32_t width;

    // The slots of `count` samples from sample `first` of a ring of `capacity` slots at
    // `base` (`first` below `capacity`).
    static SlotRuns of_ring(const double* base, std::uint32_t capacity, std::uint32_t width, std::uint32_t first,
                            std::uint32_t count)
    {
        const std::uint32_t a = std::min(count, capacity - first);
        return SlotRuns{base + std::size_t(first) * width, a, base, count - a, width};
    }
    // Extends span by the finite values of one channel.
    void scan(int channel, ValueSpan& span) const
    {
        scan_run(a + channel, a_count, span);
        scan_run(b + channel, b_count, span);
    }
    // Extends spans[c] by the finite values of channel c for the first `count` channels,
    // as scan does, in one pass: each slot is read once and the channels' comparisons
    // do not wait on each other.
    void scan_all(int count, ValueSpan* spans) const
    {
        if (count > LANES) {
            for (int c = 0; c < count; ++c)
                scan(c, spans[c]);
            return;
        }
        scan_all_run(a, a_count, count, spans);
        scan_all_run(b, b_count, count, spans);
    }
    // Calls f(v) for each finite value of the channel, in order.
    template <class F>
    void each(int channel, F f) const
    {
        for (const double *p = a + channel, *e = p + std::size_t(a_count) * width; p != e; p += width)
            if (*p - *p == 0)
                f(*p);
        for (const double *p = b + channel, *e = p + std::size_t(b_count) * width; p != e; p += width)
            if (*p - *p == 0)
                f(*p);
    }
    // Calls f(v) for the finite values of the channel in order until f returns true.
    template <class F>
    void find_first(int channel, F f) const
    {
        for (const double *p = a + channel, *e = p + std::size_t(a_count) * width; p != e; p += width)
            if (*p - *p == 0 && f(*p))
                return;
        for (const double *p = b + channel, *e = p + std::size_t(b_count) * width; p != e; p += width)
            if (*p - *p == 0 && f(*p))
                return;
    }

private:
    static constexpr int LANES = 16;
    void scan_all_run(const double* p, std::uint32_t n, int count, ValueSpan* spans) const
    {
        if (n == 0)
            return;
        const double* e = p + std::size_t(n) * width;
        double lo[LANES], hi[LANES];
        for (int c = 0; c < count; ++c) {
            ValueSpan& s = spans[c];
            if (!s.any)  // the first finite value starts the span
                for (const double* q = p + c; q < e; q += width)
                    if (*q - *q == 0) {
                        s.first = s.last = s.lo = s.hi = *q;
                        s.any = true;
                        break;
                    }
            lo[c] = s.lo;
            hi[c] = s.hi;
        }
        // the channel count fixed at compile time keeps every extreme in a register
        switch (count) {
        case 1: scan_lanes<1>(p, e, lo, hi); break;
        case 2: scan_lanes<2>(p, e, lo, hi); break;
        case 3: scan_lanes<3>(p, e, lo, hi); break;
        case 4: scan_lanes<4>(p, e, lo, hi); break;
        case 5: scan_lanes<5>(p, e, lo, hi); break;
        case 6: scan_lanes<6>(p, e, lo, hi); break;
        case 7: scan_lanes<7>(p, e, lo, hi); break;
        case 8: scan_lanes<8>(p, e, lo, hi); break;
        default:
            for (; p != e; p += width)
                for (int c = 0; c < count; ++c)
                    step(p[c], lo[c], hi[c]);
            p = e - std::size_t(n) * width;
        }
        for (int c = 0; c < count; ++c) {
            ValueSpan& s = spans[c];
            if (!s.any)
                continue;
            s.lo = lo[c];
            s.hi = hi[c];
            // the last finite value, looked for from the end
            for (const double* q = e - width + c; q >= p; q -= width)
                if (*q - *q == 0) {
                    s.last = *q;
                    break;
                }
        }
    }
    // A value that is not finite becomes NaN (infinity times zero), which neither
    // comparison takes: the extremes follow without a branch per value.
    static void step(double v, double& lo, double& hi)
    {
        const double w = v + v * 0.0;
        lo = w < lo ? w : lo;
        hi = w > hi ? w : hi;
    }
    template <int N>
    void scan_lanes(const double* p, const double* e, double* lo, double* hi) const
    {
#if defined(__SSE2__)
        if constexpr (N >= 2) {
            scan_pairs<N>(p, e, lo, hi);
            return;
        }
#endif
        double l[N], h[N];
#pragma GCC unroll 8
        for (int c = 0; c < N; ++c) {
            l[c] = lo[c];
            h[c] = hi[c];
        }
        for (; p != e; p += width) {
#pragma GCC unroll 8
            for (int c = 0; c < N; ++c)
                step(p[c], l[c], h[c]);
        }
#pragma GCC unroll 8
        for (int c = 0; c < N; ++c) {
            lo[c] = l[c];
            hi[c] = h[c];
        }
    }
#if defined(__SSE2__)
    // scan_lanes two channels to a register, the channels' pairs side by side and two
    // slots at a time in separate registers, so that no comparison waits on the one
    // before: the memory-bound scans of a redraw then run at the speed of the loads.
    // min/max of SSE2 keep their second operand when the first is NaN, which is step's
    // rule; an odd last channel goes the scalar way.
    template <int N>
    void scan_pairs(const double* p, const double* e, double* lo, double* hi) const
    {
        constexpr int P = N / 2;
        const __m128d zero = _mm_setzero_pd();
        __m128d l0[P], h0[P], l1[P], h1[P];
        double lt = lo[N - 1], ht = hi[N - 1];
#pragma GCC unroll 4
        for (int k = 0; k < P; ++k) {
            l0[k] = l1[k] = _mm_loadu_pd(lo + 2 * k);
            h0[k] = h1[k] = _mm_loadu_pd(hi + 2 * k);
        }
        const std::size_t w = width;
        for (; e - p >= std::ptrdiff_t(2 * w); p += 2 * w) {
#pragma GCC unroll 4
            for (int k = 0; k < P; ++k) {
                __m128d a = _mm_loadu_pd(p + 2 * k), b = _mm_loadu_pd(p + w + 2 * k);
                a = _mm_add_pd(a, _mm_mul_pd(a, zero));
                b = _mm_add_pd(b, _mm_mul_pd(b, zero));
                l0[k] = _mm_min_pd(a, l0[k]);
                h0[k] = _mm_max_pd(a, h0[k]);
                l1[k] = _mm_min_pd(b, l1[k]);
                h1[k] = _mm_max_pd(b, h1[k]);
            }
            if constexpr (N % 2 != 0) {
                step(p[N - 1], lt, ht);
                step(p[w + N - 1], lt, ht);
            }
        }
        for (; p != e; p += w) {
#pragma GCC unroll 4
            for (int k = 0; k < P; ++k) {
                __m128d a = _mm_loadu_pd(p + 2 * k);
                a = _mm_add_pd(a, _mm_mul_pd(a, zero));
                l0[k] = _mm_min_pd(a, l0[k]);
                h0[k] = _mm_max_pd(a, h0[k]);
            }
            if constexpr (N % 2 != 0)
                step(p[N - 1], lt, ht);
        }
#pragma GCC unroll 4
        for (int k = 0; k < P; ++k) {
            _mm_storeu_pd(lo + 2 * k, _mm_min_pd(l1[k], l0[k]));
            _mm_storeu_pd(hi + 2 * k, _mm_max_pd(h1[k], h0[k]));
        }
        if constexpr (N % 2 != 0) {
            lo[N - 1] = lt;
            hi[N - 1] = ht;
        }
    }
#endif
    void scan_run(const double* p, std::uint32_t count, ValueSpan& span) const
    {
        const double* e = p + std::size_t(count) * width;
        if (!span.any) {
            for (; p != e && !(*p - *p == 0); p += width) {
            }
            if (p == e)
                return;
            span.first = span.last = span.lo = span.hi = *p;
            span.any = true;
        }
        double lo = span.lo, hi = span.hi, last = span.last;
        for (; p != e; p += width) {
            const double v = *p;
            const bool finite = v - v == 0;  // false for infinities and NaN
            lo = finite && v < lo ? v : lo;
            hi = finite && v > hi ? v : hi;
            last = finite ? v : last;
        }
        span.lo = lo;
        span.hi = hi;
        span.last = last;
    }
};

// A cursor handle: a 20 x 20 pentagon pointing down (time/x cursor) or left
// (value/y cursor) at its line, yellow, grey shadow and white face, with the number.
void draw_handle(QPainter& p, bool points_down, int left, int top, int number);

// Makes copy a copy of picture, reusing its memory when the size and format match (a
// chart keeps its finished picture at display rate).
void keep_copy(QImage& copy, const QImage& picture);

// Copies rectangle r (inclusive corners) from the finished picture onto the canvas.
void restore_rect(QPainter& p, const QImage& backing, int left, int top, int right, int bottom);
// Erases a one-pixel frame l,t,r,b by restoring its four border strips.
void restore_strips(QPainter& p, const QImage& backing, int l, int t, int r, int b);

// Arial of the given size as the charts use it.
QFont arial(int point_size, bool bold = false);

// Text in a box, aligned left (0), right (1) or centred (2), vertically centred; it
// may run past the box.
void text_box(QPainter& p, int left, int top, int width, int height, int align, const QString& text);

// Forwards an owner panel's resize and a plot image's mouse events to a chart. Plain
// pointers: the filter also sees the widgets' last events while they are destroyed.
class Events : public QObject {
public:
    using Press = std::function<void(Qt::MouseButton, Qt::MouseButtons, int, int)>;
    using Move = std::function<void(Qt::MouseButtons, int, int)>;
    QObject* panel = nullptr;
    QObject* plot = nullptr;
    std::function<void()> on_resize;
    Press on_down, on_up;
    Move on_move;

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
};

}  // namespace chartx
