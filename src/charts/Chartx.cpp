/*
 * Turns axis ranges into tick steps and label texts, closes the pixel columns of trace polylines,
 * and paints or erases chart overlays. For a time axis, time_step runs trial steps, each of which
 * picks a pattern with label_format, renders its labels with format_float and measures them with
 * text_width. Value axes use value_step, which works from a label count and needs no painter.
 * text_width and arial keep results in static tables without locking, so they must stay on one
 * thread. Erasing an overlay relies on a finished picture, such as keep_copy maintains, from which
 * restore_rect copies pixels back.
 */
#include "charts/Chartx.h"

#include <QEvent>
#include <QHash>
#include <QMouseEvent>
#include <algorithm>
#include <cmath>
#include <cstring>

#include "charts/Tracelines.h"
#include "platform/Uix.h"

namespace chartx {

// An 'e' or 'E' anywhere in the pattern selects the exponent form; otherwise only the digits after
// the dot count. Non-finite values are answered first because neither branch could format them.
QString format_float(const char* pattern, double v)
{
    if (!std::isfinite(v))
        return std::isnan(v) ? QStringLiteral("NAN") : (v > 0 ? QStringLiteral("INF") : QStringLiteral("-INF"));
    const char* dot = std::strchr(pattern, '.');
    if (std::strchr(pattern, 'e') || std::strchr(pattern, 'E')) {
        int optional = 0;
        for (const char* c = dot ? dot + 1 : pattern; *c == '#' || *c == '0'; ++c)
            ++optional;
        int e = 0;
        double m = 0;
        if (v != 0) {
            // Splits v into a mantissa and a power of ten. With "0.###e+", 12346 gives e = 4 and m
            // = 1.2346, rounded to 1.235, hence "1.235e+4".
            e = int(std::floor(std::log10(std::fabs(v))));
            m = v / std::pow(10.0, e);
            const double scale = std::pow(10.0, optional);
            m = std::round(m * scale) / scale;
            // Rounding can carry the mantissa to 10: 9999.6 becomes 9.9996, then 10.000, and is
            // renormalised to "1e+4".
            if (std::fabs(m) >= 10) {
                m /= 10;
                ++e;
            }
        }
        QString mant = QString::number(m, 'f', optional);
        // Only digits behind a decimal point may be trimmed, hence the test for one before zeros
        // are removed.
        if (mant.contains('.')) {
            while (mant.endsWith('0'))
                mant.chop(1);
            if (mant.endsWith('.'))
                mant.chop(1);
        }
        if (mant == QStringLiteral("-0"))
            mant = QStringLiteral("0");
        return mant + (e < 0 ? QStringLiteral("e-") : QStringLiteral("e+")) + QString::number(std::abs(e));
    }
    int decimals = 0;
    if (dot)
        for (const char* c = dot + 1; *c == '0' || *c == '#'; ++c)
            ++decimals;
    QString s = QString::number(v, 'f', decimals);
    // A small negative value can round to zero: -0.04 with one decimal gives "-0.0", which loses
    // its sign here. Any non-zero digit keeps the sign.
    if (s.startsWith('-')) {
        bool zero = true;
        for (QChar c : s)
            if (c.isDigit() && c != '0')
                zero = false;
        if (zero)
            s.remove(0, 1);
    }
    return s;
}

std::uint16_t px16(int v) { return std::uint16_t(v); }

// Truncation toward zero makes the result differ on the two sides of 1: 250 gives 100, below d,
// but 0.05 gives 0.1, above it.
double decade(double d)
{
    if (!std::isfinite(d) || d == 0)
        return 0;
    const double s = std::pow(10.0, std::trunc(std::log10(std::fabs(d))));
    return std::isfinite(s) ? s : 0;
}

// Starts from the decade of the range, refines it while there is ample room, then tries a fifth, a
// quarter and a half. For 0..250 and n = 10 the decade is 100; a fifth would need 12 steps, a
// quarter needs 10, so the step is 25 and quarter is set.
bool value_step(double min, double max, int n, ValueStep& out)
{
    out = ValueStep{};
    const double d = max - min;
    double s = decade(d);
    if (s == 0 || !std::isfinite(min) || !std::isfinite(max))
        return false;
    // each pass divides by 10; a usable step never needs more than a few hundred
    for (int guard = 0; n > 10 * d / s && guard < 400; ++guard)
        s *= 0.1;
    if (std::trunc(5 * d / s) <= n)
        s *= 0.2;
    else if (std::trunc(4 * d / s) <= n) {
        s *= 0.25;
        out.quarter = true;
    } else if (std::trunc(2 * d / s) <= n)
        s *= 0.5;
    if (!std::isfinite(s) || s <= 0)
        return false;
    out.step = s;
    // The first tick is the first multiple of the step not below min. Truncation already rounds a
    // negative min up: with step 25, -30 gives -25, while 30 gives 25 and needs one more step to
    // reach 50.
    out.first = s * std::trunc(min / s);
    if (min > out.first)
        out.first += s;
    return std::isfinite(out.first);
}

void label_format(double step, bool extra_zero, double largest, double first, char (&format)[50])
{
    const int e = step > 0 && std::isfinite(step) ? int(std::floor(std::log10(std::fabs(step)))) : 0;
    if (std::abs(e) > 3 || std::fabs(largest) >= 1000 || std::fabs(first) >= 1000) {
        std::strcpy(format, "0.###e+");
        return;
    }
    // Here e is at least -3, so the text always fits the buffer. A step of 0.025 has e = -2 and
    // gives "0.00"; extra_zero makes it "0.000", enough to show the 5.
    std::strcpy(format, "0.");
    std::size_t n = 2;
    for (int i = 0; e < 0 && i < -e; ++i)
        format[n++] = '0';
    if (extra_zero)
        format[n++] = '0';
    format[n] = 0;
}

// Takes the finest division whose parts are still at least 8 pixels wide. For p = 30, fifths (6)
// and quarters (7.5) are too narrow, so the result is 3 parts of 10 pixels.
int minor_parts(double p)
{
    if (p * 0.2 >= 8)
        return 5;
    if (p * 0.25 >= 8)
        return 4;
    if (p / 3 >= 8)
        return 3;
    if (p * 0.5 >= 8)
        return 2;
    return 1;
}

namespace {
// One trial step of the time axis: its first tick and format, and whether its
// labels fit the plot width.
bool time_trial(double s, int kind, double t_min, double t_max, int plot_width, int gap, QPainter& p, bool lt_rule,
                TimeStep& t)
{
    if (!std::isfinite(s) || s <= 0 || gap <= 0)
        return false;
    t.step = s;
    t.first = s * std::trunc(t_min / s);
    if (t_min > t.first)
        t.first += s;
    const int e = int(std::floor(std::log10(s)));
    // The two roundings differ only for a negative end: with s = 10 and t_max = -15, floor gives
    // -20 and trunc gives -10.
    const double largest = lt_rule ? s * std::floor(t_max / s) : s * std::trunc(t_max / s);
    const bool extra = lt_rule ? (kind == 4 && s != std::trunc(s)) : (kind == 4 && e < 0);
    label_format(s, extra, largest, t.first, t.format);
    // Caps the measuring work for tiny steps. Once this many labels are counted their gaps alone
    // exceed the plot width, so the trial fails anyway: 500 / 10 + 1 = 51 labels need 510 pixels
    // of gaps.
    const int most = plot_width / gap + 1;
    int count = 0, widest = 0;
    for (double v = t.first; v <= t_max && count < most; v += s) {
        // Repeated addition can leave a tiny remainder where the tick should be 0; without this
        // the exponent form would print and measure that remainder.
        widest = std::max(widest, text_width(p, format_float(t.format, std::fabs(v) < 1e-16 ? 0 : v)));
        ++count;
    }
    return std::int64_t(widest + gap) * count < plot_width;
}
}  // namespace

// Divides the decade step by 10 for as long as the labels fit, then tries intermediate factors. If
// no trial fits, out keeps its cleared state with an empty format.
void time_step(double t_min, double t_max, int plot_width, int gap, QPainter& fm, bool lt_rule, TimeStep& out)
{
    out = TimeStep{};
    const double d = t_max - t_min;
    if (!std::isfinite(d) || !std::isfinite(t_min))
        return;
    const double base = d == 0 ? 1 : decade(d);
    TimeStep trial, taken;
    bool any = false;
    double a;
    if (time_trial(base, 10, t_min, t_max, plot_width, gap, fm, lt_rule, trial)) {
        taken = trial;
        any = true;
        a = base;
        for (int guard = 0; guard < 400; ++guard) {
            if (!time_trial(a / 10, 10, t_min, t_max, plot_width, gap, fm, lt_rule, trial))
                break;
            taken = trial;
            a /= 10;
        }
    } else
        a = d;
    // If even the decade step was too dense, a is the whole range: for a range of 250 the trials
    // are 50, 62.5 and 125 until one fits. An accepted factor also shortens a, so the later
    // factors apply to the shortened step.
    const struct {
        double f;
        int kind;
    } steps[] = {{0.2, 5}, {0.25, 4}, {0.5, 2}};
    for (auto st : steps)
        if (time_trial(a * st.f, st.kind, t_min, t_max, plot_width, gap, fm, lt_rule, trial)) {
            taken = trial;
            any = true;
            a *= st.f;
        }
    if (any)
        out = taken;
}

// Widths are looked up by font and horizontal resolution first, then by text, and measured only on
// a miss.
int text_width(QPainter& p, const QString& text)
{
    // one table per font and resolution for the GUI thread; the charts use a handful
    // of fonts, so they are told apart by comparing them, not by building their keys
    struct Table {
        QFont font;
        int dpi;
        QHash<QString, int> widths;
    };
    static std::vector<Table> tables;
    const QFont& font = p.font();
    const int dpi = p.device() ? p.device()->logicalDpiX() : 0;
    auto it =
        std::find_if(tables.begin(), tables.end(), [&](const Table& t) { return t.dpi == dpi && t.font == font; });
    if (it == tables.end()) {
        // Both limits, this one and the 4096 texts per table, bound the memory by dropping
        // everything; the entries are simply measured again.
        if (tables.size() >= 16)
            tables.clear();
        tables.push_back(Table{font, dpi, {}});
        // push_back may move the tables, so the iterator is taken afresh.
        it = tables.end() - 1;
    }
    const auto w = it->widths.constFind(text);
    if (w != it->widths.constEnd())
        return *w;
    if (it->widths.size() > 4096)
        it->widths.clear();
    const int width = p.fontMetrics().horizontalAdvance(text);
    it->widths.insert(text, width);
    return width;
}

// Only a reference is kept, so the vector must outlive the builder; its earlier contents are
// discarded.
PolyBuilder::PolyBuilder(std::vector<QPoint>& out) : out_(out) { out_.clear(); }

// add has already counted this point in n_, so both extremes start at its position in the
// sequence.
void PolyBuilder::start(int x, int y)
{
    finish();
    open_ = true;
    x_ = x;
    first_ = lo_ = hi_ = last_ = y;
    lo_at_ = hi_at_ = n_;
}

// Writes the open column, which is not in the output until then, so a trace needs this call after
// its last add. Heights 5, 2, 9, 4 come out as 5, 2, 9, 4; a single point comes out once because
// put drops repeats.
void PolyBuilder::finish()
{
    if (!open_)
        return;
    put(x_, first_);
    if (lo_at_ <= hi_at_) {
        put(x_, lo_);
        put(x_, hi_);
    } else {
        put(x_, hi_);
        put(x_, lo_);
    }
    put(x_, last_);
    open_ = false;
}

// The tip lies at (left + 10, top + 20) when pointing down and at (left, top + 10) when pointing
// left. The three polygons overlap, so they must be painted in the order outer, shadow, face.
void draw_handle(QPainter& p, bool points_down, int left, int top, int number)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    std::vector<QPoint> outer, shadow, face;
    if (points_down) {
        const int cx = left + 10, yb = top + 20;
        outer = {{cx, yb}, {cx - 10, yb - 10}, {cx - 10, yb - 20}, {cx + 10, yb - 20}, {cx + 10, yb - 10}};
        shadow = {{cx, yb - 1}, {cx, top + 10}, {cx - 8, yb - 19}, {cx + 9, yb - 19}, {cx + 9, yb - 10}};
        face = {{cx, yb - 3}, {cx - 8, yb - 11}, {cx - 8, yb - 18}, {cx + 8, yb - 18}, {cx + 8, yb - 11}};
    } else {
        const int xl = left, cy = top + 10;
        outer = {{xl, cy}, {xl + 10, cy - 10}, {xl + 20, cy - 10}, {xl + 20, cy + 10}, {xl + 10, cy + 10}};
        shadow = {{xl + 1, cy}, {xl + 10, cy}, {xl + 19, cy + 8}, {xl + 19, cy - 9}, {xl + 10, cy - 9}};
        face = {{xl + 3, cy}, {xl + 11, cy - 8}, {xl + 18, cy - 8}, {xl + 18, cy + 8}, {xl + 11, cy + 8}};
    }
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(ui_color(CL_YELLOW));
    p.drawPolygon(outer.data(), int(outer.size()));
    p.setPen(QPen(ui_color(CL_GRAY), 1));
    p.setBrush(ui_color(CL_GRAY));
    p.drawPolygon(shadow.data(), int(shadow.size()));
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(Qt::white);
    p.drawPolygon(face.data(), int(face.size()));
    p.setFont(arial(8));
    p.setPen(Qt::black);
    const QString text = QString::number(number);
    const QFontMetrics fm = p.fontMetrics();
    const int tw = fm.horizontalAdvance(text);
    const int x = points_down ? left + 10 - tw / 2 : left + 11;
    const int y = (points_down ? top + 7 : top + 10) - fm.height() / 2;
    p.drawText(x, y + fm.ascent(), text);
    p.restore();
}

// The row length must match too, because the pixels are copied as one block including any row
// padding. On a mismatch copy() allocates separate memory, so later painting on the picture does
// not reach the copy.
void keep_copy(QImage& copy, const QImage& picture)
{
    if (copy.size() != picture.size() || copy.format() != picture.format() ||
        copy.bytesPerLine() != picture.bytesPerLine()) {
        copy = picture.copy();
        return;
    }
    std::memcpy(copy.bits(), picture.constBits(), std::size_t(picture.sizeInBytes()));
}

void restore_rect(QPainter& p, const QImage& backing, int left, int top, int right, int bottom)
{
    if (right < left || bottom < top)
        return;
    // The corners are inclusive, so 10 to 12 is 3 pixels wide. The same rectangle serves as source
    // and target, which requires canvas and backing to share coordinates.
    const QRect r(left, top, right - left + 1, bottom - top + 1);
    const QPainter::CompositionMode mode = p.compositionMode();
    // Source mode replaces the pixels; blending would let an overlay show through wherever the
    // backing is translucent.
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(r, backing, r);
    p.setCompositionMode(mode);
}

// Each strip is 3 pixels thick, the frame line plus one pixel on either side.
void restore_strips(QPainter& p, const QImage& backing, int l, int t, int r, int b)
{
    restore_rect(p, backing, l - 1, t - 1, r + 1, t + 1);
    restore_rect(p, backing, l - 1, b - 1, r + 1, b + 1);
    restore_rect(p, backing, l - 1, t - 1, l + 1, b + 1);
    restore_rect(p, backing, r - 1, t - 1, r + 1, b + 1);
}

QFont arial(int point_size, bool bold)
{
    // the charts use a handful of sizes; resolving a font each draw costs more than the text
    static QHash<int, QFont> fonts;
    // Size and weight share one key: 8 regular is 16 and 8 bold is 17, so they cannot collide.
    const int key = point_size * 2 + (bold ? 1 : 0);
    const auto it = fonts.constFind(key);
    if (it != fonts.constEnd())
        return *it;
    QFont f(QStringLiteral("Arial"));
    f.setStyleHint(QFont::SansSerif);
    f.setPointSize(point_size);
    f.setBold(bold);
    fonts.insert(key, f);
    return f;
}

void text_box(QPainter& p, int left, int top, int width, int height, int align, const QString& text)
{
    const QFontMetrics fm = p.fontMetrics();
    const int tw = text_width(p, text);
    const int x = align == 1 ? left + width - tw : align == 2 ? left + (width - tw) / 2 : left;
    // drawText-style positions refer to the baseline, so the ascent is added to the centred top
    // edge.
    const int y = top + (height - fm.height()) / 2 + fm.ascent();
    stamp_text(p, x, y, text);
}

// Compares the object pointers without dereferencing them. A resize is passed on so the panel
// still handles it, whereas the plot's press, release and move events are consumed even when no
// callback is set.
bool Events::eventFilter(QObject* o, QEvent* e)
{
    if (o == panel && e->type() == QEvent::Resize) {
        if (on_resize)
            on_resize();
        return false;
    }
    if (o != plot)
        return false;
    switch (e->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease: {
        auto* m = static_cast<QMouseEvent*>(e);
        const Press& f = e->type() == QEvent::MouseButtonPress ? on_down : on_up;
        if (f)
            f(m->button(), m->buttons(), int(m->position().x()), int(m->position().y()));
        return true;
    }
    case QEvent::MouseMove: {
        auto* m = static_cast<QMouseEvent*>(e);
        if (on_move)
            on_move(m->buttons(), int(m->position().x()), int(m->position().y()));
        return true;
    }
    default: return false;
    }
}

}  // namespace chartx
