// Diagramx: drawing of the whole chart onto a screen, printer or PDF canvas.
#include <QPainter>
#include <QPolygon>
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <optional>

#include "charts/Chartx.h"
#include "charts/Diagramx.h"
#include "charts/Tracelines.h"
#include "core/Graph_draw.h"
#include "platform/Uimage.h"
#include "platform/Uix.h"

using chartx::arial;
using chartx::cut_px;
using chartx::format_float;
using chartx::round_px;
using chartx::text_box;

namespace {
// Paints a whole chart from samples held in a ring buffer, onto the screen picture or another
// painter. redraw opens a painter on the screen picture and calls draw, which sizes the bands,
// fixes the time window and value ranges, picks the axis steps, then paints grid, traces, axes and
// titles. That order matters, because plot_left, plot_width, the axis records and the tick tables
// are shared state that one step fills and a later one reads. On the screen, a copy is kept before
// the zoom frame and cursors go on top, and the overview bar comes last.
double snap(double v) { return std::fabs(v) < 1e-16 ? 0 : v; }

// Most labels a value axis measures or draws: its room allows far fewer.
constexpr double MAX_LABELS = 1000;
}  // namespace

// Converts a length in screen-picture pixels to the pixels of the item's device, so that gaps and
// ticks keep their physical size. With the plot at 96 dpi and a printer at 600, 5 becomes 5 * 600
// / 96 = 31, the fraction being dropped. A missing canvas, device or picture counts as 96 dpi.
int Diagramx::scale_px(int n, const _Dia_Item& item) const
{
    const int item_dpi = item.canvas && item.canvas->device() ? item.canvas->device()->logicalDpiY() : 96;
    const int plot_dpi = plot_image ? plot_image->picture().logicalDpiY() : 96;
    return plot_dpi > 0 ? n * item_dpi / plot_dpi : n;
}

void Diagramx::redraw()
{
    // The painter is a local, so screen_item.canvas is valid just for the length of draw and is
    // set back to null afterwards. While drawing_screen_ is set, on_plot_canvas borrows this
    // painter, since Qt allows one active painter per image.
    if (!built_)
        return;
    QImage& pic = plot_image->picture();
    QPainter p(&pic);
    screen_item.canvas = &p;
    screen_item.width = pic.width();
    screen_item.height = pic.height();
    drawing_screen_ = true;
    draw(screen_item, scales);
    drawing_screen_ = false;
    p.end();
    screen_item.canvas = nullptr;
    plot_image->update();
}

// The backing holds the chart without zoom frame or cursors. Mouse code copies pieces of it back
// to erase those overlays, so it must be taken after the chart is painted and before an overlay
// is.
void Diagramx::save_backing() { chartx::keep_copy(backing, plot_image->picture()); }

void Diagramx::draw(_Dia_Item& I, _Dia_Scales& S)
{
    if (!built_ || !I.canvas)
        return;
    QPainter& c = *I.canvas;
    _Dia_Time& t = S.time;
    const bool screen = &I == &screen_item;
    // The tick length, band heights and plot rectangle set from here on are read by the later
    // drawing steps and, for the screen, by the mouse code, so they are computed before anything
    // but the background is painted.
    t.tick_length = std::uint16_t(scale_px(5, I));
    c.fillRect(QRect(I.left, I.top, I.width, I.height), ui_color(t.background));

    c.setFont(arial(10, true));
    caption_height = std::uint16_t(c.fontMetrics().height());
    caption_band = std::uint16_t(scale_px(2, I) + caption_height + scale_px(5, I));
    c.setFont(arial(9, true));
    const int h = c.fontMetrics().height();
    two_line_height = std::uint16_t(2 * h);
    header_height = std::uint16_t(3 * h);

    // What remains after a 4 px gap, the header of three text lines, a tick, one line of time
    // labels and the caption band. With h = 15 and a 16 px caption at scale 1 that is 4 + 45 + 5 +
    // 15 + 23 = 92, so a 400 px item leaves a plot of 308.
    t.plot_height = I.height - (scale_px(4, I) + header_height + t.tick_length + h + caption_band);
    if (t.plot_height <= 0 || 2 * scale_px(35, I) >= I.width) {
        // too small for a plot: the background only, and nothing to hit or measure
        t.plot_height = t.plot_width = 0;
        value_tick_count = time_tick_count = 0;
        // Even the blank picture becomes the backing, otherwise a later restore would paint pieces
        // of the previous chart onto it.
        if (screen)
            save_backing();
        return;
    }
    t.plot_bottom = header_height + t.plot_height;
    // The ranges must be settled before the axes are measured. The left axis comes before the
    // right one because the right-hand call subtracts plot_left, which the left-hand call
    // computes.
    window_and_ranges(S);
    value_axis_ticks(I, S, true);
    value_axis_ticks(I, S, false);
    // Wide value labels can use up the whole width, which shows only after both axes are measured,
    // hence this second test besides the one above.
    if (t.plot_width <= 0) {
        value_tick_count = time_tick_count = 0;
        if (screen)
            save_backing();
        return;
    }
    // time_step receives the painter, so the font in which the time labels are drawn later is set
    // first.
    c.setFont(arial(8));
    chartx::TimeStep ts;
    chartx::time_step(t.t_min, t.t_max, t.plot_width, scale_px(14, I), c, false, ts);
    time_axis.first = ts.first;
    time_axis.step = ts.step;
    std::copy(std::begin(ts.format), std::end(ts.format), time_axis.format);
    // draw_grid fills value_ticks and time_ticks, which draw_left_axis and draw_titles then walk,
    // so it has to run first. It also puts the grid beneath the traces. The frame is drawn last to
    // stay whole where traces touch it.
    draw_grid(I, S);
    draw_traces(I, S);
    draw_left_axis(I, S);
    draw_right_axis(I, S);
    draw_titles(I, S);
    c.setPen(QPen(Qt::black, 1));
    c.setBrush(Qt::NoBrush);
    c.drawRect(I.left + t.plot_left, I.top + t.plot_bottom - t.plot_height, t.plot_width, t.plot_height);
    // Zoom frame, cursors and overview belong to the screen alone; another canvas gets the bare
    // chart. The copy is saved before they are drawn, so it contains none of them.
    if (screen) {
        save_backing();
        if (zooming)
            draw_zoom_frame();
        draw_cursors(nullptr);
        if (!overview_image.isNull())
            draw_overview();
    }
}

// Picks the label step for one value axis, measures its widest label and derives the plot's
// horizontal extent from that. draw calls it for the left side first, then for the right, whose
// call replaces the provisional plot_width.
void Diagramx::value_axis_ticks(_Dia_Item& I, _Dia_Scales& S, bool left)
{
    QPainter& c = *I.canvas;
    _Dia_Time& t = S.time;
    _Dia_Axis& axis = left ? left_axis : right_axis;
    int ch_index = left ? t.left_channel : t.right_channel;
    if (ch_index >= channels)
        ch_index = 0;
    const _Dia_Chn& ch = S.channel[ch_index];
    c.setFont(arial(8));
    const QFontMetrics fm = c.fontMetrics();
    // Allows one label per three text heights: a plot 300 px high with a 14 px font gives 300 / 42
    // = 7.
    const int n = t.plot_height / (3 * fm.height());
    chartx::ValueStep vs;
    // Reset first, so that when value_step fails, no step or format of the previous drawing is
    // left for the axis methods to use.
    axis = _Dia_Axis{};
    int widest = 0;
    if (chartx::value_step(ch.min, ch.max, n, vs)) {
        axis.first = vs.first;
        axis.step = vs.step;
        // The second argument is true just for a step with a fraction and vs.quarter set: 2.5 then
        // passes, 25 does not.
        chartx::label_format(vs.step, vs.quarter && vs.step != std::trunc(vs.step), ch.max, vs.first, axis.format);
        // Bounds the loop by count as well as by value, because a step too small to change v would
        // otherwise keep it running. For a range of 10 and a step of 2.5 the bound is 4 + 2 = 6,
        // enough for the five labels 0 to 10.
        const double most = std::min(MAX_LABELS, std::trunc((ch.max - ch.min) / vs.step) + 2);
        double v = vs.first;
        for (int i = 0; v <= ch.max && i < most; ++i) {
            widest = std::max(widest, chartx::text_width(c, format_float(axis.format, v)));
            // Repeated adding leaves rounding dust where zero is meant: -0.3 plus three times 0.1
            // gives about 2.8e-17. snap turns that into 0, so the zero label is formatted from a
            // true zero.
            v = snap(v + vs.step);
        }
    }
    axis.label_width = std::uint16_t(widest);
    if (left) {
        // Margin, widest label, gap and half a tick. With a 30 px label and a 5 px tick at scale 1
        // this is 5 + 30 + 3 + 2 = 40. draw_left_axis subtracts the same parts to get its label
        // box, so the two must change together.
        t.plot_left = scale_px(5, I) + widest + scale_px(3, I) + t.tick_length / 2;
        // Provisional width that leaves room at the right for half a long number; the right-hand
        // call then overwrites it with the room its own labels need.
        t.plot_width = I.width - (fm.horizontalAdvance(QStringLiteral("-0.000e+0")) / 2 + t.plot_left + scale_px(5, I));
    } else
        t.plot_width = I.width - (scale_px(5, I) + t.plot_left + widest + scale_px(6, I) + t.tick_length / 2);
}

// Draws the dotted grid and records the value and pixel of its lines. The left axis, the time
// labels and the cursor read-outs reuse these records, so labels, ticks and read-outs agree with
// the lines to the pixel.
void Diagramx::draw_grid(_Dia_Item& I, _Dia_Scales& S)
{
    QPainter& c = *I.canvas;
    const _Dia_Time& t = S.time;
    const _Dia_Chn& ch = S.channel[t.left_channel < channels ? t.left_channel : 0];
    const int x0 = I.left + t.plot_left, yb = I.top + t.plot_bottom;
    c.setPen(QPen(ui_color(CL_GRAY), 1, Qt::DotLine));
    value_tick_count = 0;
    if (left_axis.step > 0)
        for (double v = left_axis.first; v <= ch.max && value_tick_count < VALUE_TICKS; v = snap(v + left_axis.step)) {
            // Rows count downward, so the offset is subtracted from the plot's bottom. For a range
            // of 0 to 10 over 300 px, the value 2.5 lies 75 px above it.
            const int y = yb - round_px(t.plot_height * (v - ch.min) / (ch.max - ch.min));
            // Stored in order of rising value, so the pixels fall from entry to entry.
            // find_value_tick relies on that order for its binary search, and the count test in
            // the loop keeps the write inside the table.
            value_ticks[value_tick_count++] = _Dia_Tick{v, chartx::px16(y)};
            chartx::pattern_line(c, x0, y, x0 + t.plot_width, y);
        }
    time_tick_count = 0;
    if (time_axis.format[0])
        for (double v = time_axis.first; v <= t.t_max && time_tick_count < TIME_TICKS; v = snap(v + time_axis.step)) {
            const int x = x0 + round_px(t.plot_width * (v - t.t_min) / (t.t_max - t.t_min));
            time_ticks[time_tick_count++] = _Dia_Tick{v, chartx::px16(x)};
            chartx::pattern_line(c, x, yb, x, yb - t.plot_height);
        }
    c.setPen(QPen(ui_color(CL_GRAY), 1, Qt::SolidLine));
}

// Draws the shown channels as polylines, reducing the samples that share a pixel column to their
// first, lowest, highest and last row. The cost of drawing thus follows the plot's width more than
// the number of samples.
void Diagramx::draw_traces(_Dia_Item& I, _Dia_Scales& S)
{
    QPainter& c = *I.canvas;
    const _Dia_Time& t = S.time;
    c.save();
    c.setClipRect(QRect(I.left + t.plot_left, I.top + t.plot_bottom - t.plot_height, t.plot_width, t.plot_height),
                  Qt::IntersectClip);
    const double x0 = I.left + t.plot_left, y0 = I.top + t.plot_bottom;
    const double kx = t.plot_width / (t.t_max - t.t_min);
    // Number of samples from the ring's first to the window's first. Sample i of the window
    // therefore has the time (d0 + i) * period, and column turns that into a pixel.
    const std::uint32_t d0 = ring_distance(window_first, first);
    auto column = [&](std::uint32_t i) { return round_px(x0 + ((d0 + i) * period - t.t_min) * kx); };
    // The samples drawn: from the window's first up to the first at or beyond the
    // right edge (so the line reaches it), or to the ring's end.
    std::uint32_t n = window_first == end ? 0 : ring_distance(end, window_first);
    // A window that starts at or beyond the right edge has nothing to draw. Written as a negated
    // less-than, the test also catches a time that is not a number.
    if (n && !(d0 * period < t.t_max))
        n = 0;
    if (n) {
        // Estimates the first sample at or past the right edge by division, then the two loops
        // correct it for rounding. With t_max = 10, period = 0.5 and d0 = 5 it is 20 - 5 = 15,
        // whose time is exactly 10, so n becomes at most 16.
        const double at = std::ceil(t.t_max / period) - d0;
        std::uint32_t m = at <= 0 ? 0 : at >= n ? n - 1 : std::uint32_t(at);
        while (m > 0 && (d0 + m - 1) * period >= t.t_max)
            --m;
        while (m < n && (d0 + m) * period < t.t_max)
            ++m;
        n = std::min(n, m + 1);
    }
    // Samples per pixel column, to find where a column ends without placing every sample.
    const double per_column = kx * period > 0 ? 1 / (kx * period) : 0;
    // The shown channels are reduced in one pass over the samples: a slot holds the
    // values of every channel side by side, so each slot is read from memory once.
    int lanes[MAX_CHANNELS];
    double lane_min[MAX_CHANNELS], lane_ky[MAX_CHANNELS];
    int lane_count = 0;
    for (int ch = 0; ch < channels; ++ch)
        if (shown[ch]) {  // a hidden channel's points would not be drawn
            lane_min[lane_count] = S.channel[ch].min;
            lane_ky[lane_count] = t.plot_height / (S.channel[ch].max - S.channel[ch].min);
            lanes[lane_count++] = ch;
        }
    std::vector<QPoint>* out[MAX_CHANNELS];
    std::optional<chartx::PolyBuilder> poly[MAX_CHANNELS];
    for (int a = 0; a < lane_count; ++a) {
        // The first lane uses the member points, the others their own vector in lane_points_. The
        // builders are optionals, so one is constructed for a shown channel and the rest stay
        // empty.
        out[a] = a == 0 ? &points : &lane_points_[a];
        poly[a].emplace(*out[a]);
    }
    // Rows fall as values rise (ky > 0), so a column's lowest and highest row come from
    // its highest and lowest value: only the values are compared per sample, and rows
    // are placed for the column's first, last and extreme values. Which extreme row
    // comes first is found by placing samples from the column's start up to the first
    // that lands on one of them. A channel with a range that is not positive has its
    // every sample placed.
    auto row_of = [&](int a, double v) { return round_px(y0 - (v - lane_min[a]) * lane_ky[a]); };
    bool by_value[MAX_CHANNELS];
    bool any_by_value = false;
    for (int a = 0; a < lane_count; ++a) {
        // A zero range makes lane_ky infinite or not a number, and a reversed range makes it
        // negative. In these cases the highest value need not have the lowest row, so the channel
        // takes the slower path below.
        by_value[a] = lane_ky[a] > 0 && std::isfinite(lane_ky[a]);
        any_by_value = any_by_value || by_value[a];
    }
    for (std::uint32_t i = 0; i < n && lane_count;) {
        const int cx = column(i);
        const std::uint32_t j = chartx::column_end(i, n, per_column, column);
        const chartx::SlotRuns runs =
            chartx::SlotRuns::of_ring(samples.data(), capacity, slot_width, ring_add(window_first, i), j - i);
        chartx::ValueSpan spans[MAX_CHANNELS];
        // lanes is in ascending order, so its last entry is the highest shown channel. With
        // channels 0 and 3 shown, four lanes are scanned and the spans of 1 and 2 go unused.
        if (any_by_value)
            runs.scan_all(lanes[lane_count - 1] + 1, spans);
        for (int a = 0; a < lane_count; ++a) {
            const int lane = lanes[a];
            if (by_value[a]) {
                const chartx::ValueSpan& vs = spans[lane];
                if (!vs.any)
                    continue;
                // The names refer to rows, not values: lo is the upper row, made from the highest
                // value, and hi the lower row, made from the lowest.
                const int lo = row_of(a, vs.hi), hi = row_of(a, vs.lo);
                bool lo_first = true;
                // Equal rows have no order to find. For the values 2, 9, 1, 5 the row of 9 is met
                // before that of 1, so lo_first is true and the line goes up before it goes down.
                if (lo != hi)
                    runs.find_first(lane, [&](double v) {
                        const int y = row_of(a, v);
                        lo_first = y == lo;
                        return y == lo || y == hi;
                    });
                poly[a]->add_column(cx, row_of(a, vs.first), lo, hi, lo_first, row_of(a, vs.last));
                continue;
            }
            int y_first = 0, lo = INT_MAX, hi = INT_MIN, y_last = 0;
            std::uint32_t q = 0, lo_at = 0, hi_at = 0;
            bool any = false;
            runs.each(lane, [&](double v) {
                const int y = row_of(a, v);
                if (!any) {
                    y_first = y;
                    any = true;
                }
                // The position is updated before the minimum, because the test needs the old
                // minimum. The strict comparison keeps the earliest sample on a row, and lo_at <=
                // hi_at later tells which extreme came first, with a tie counting as lo first.
                lo_at = y < lo ? q : lo_at;
                lo = std::min(lo, y);
                hi_at = y > hi ? q : hi_at;
                hi = std::max(hi, y);
                y_last = y;
                ++q;
            });
            if (any)
                poly[a]->add_column(cx, y_first, lo, hi, lo_at <= hi_at, y_last);
        }
        i = j;
    }
    for (int a = 0; a < lane_count; ++a) {
        // finish has to come after the last column and before the points are read. A channel that
        // yielded no points is skipped.
        poly[a]->finish();
        if (!out[a]->empty())
            chartx::trace_polyline(c, ui_color(colours[lanes[a]]).rgb(), out[a]->data(), int(out[a]->size()));
    }
    // Ends the clipping to the plot; the axes, legends and titles drawn next lie outside that
    // rectangle.
    c.restore();
}

// Writes the channel's name and, beneath it, a coloured dot with number and unit, at the left or
// right end of the header. It changes the painter's font, so the axis methods set theirs after
// calling it.
void Diagramx::draw_legend(_Dia_Item& I, _Dia_Scales& S, int ch_index, bool right)
{
    QPainter& c = *I.canvas;
    const _Dia_Chn& ch = S.channel[ch_index];
    c.setFont(arial(9, true));
    const QFontMetrics fm = c.fontMetrics();
    const int h = fm.height();
    // The length is bounded by the array's size, so a name that fills the array without a
    // terminating zero is not read past its end.
    const QString name = QString::fromLatin1(ch.name, int(qstrnlen(ch.name, sizeof ch.name)));
    const QString line = QStringLiteral("CH %1 [%2]")
                             .arg(ch_index + 1)
                             .arg(QString::fromLatin1(ch.unit, int(qstrnlen(ch.unit, sizeof ch.unit))));
    int x = I.left + h / 2;
    if (right) {
        // The block is as wide as the longer of the name and the dot, gap and second line
        // together. With 40 and 60 px of text, h = 14 and a 3 px gap, w is 77, and in an 800 px
        // item x is 800 - 77 - 7 = 716.
        const int w = std::max(fm.horizontalAdvance(name), fm.horizontalAdvance(line) + scale_px(3, I) + h);
        x = I.left + I.width - w - h / 2;
    }
    const int top = I.top + (header_height - two_line_height) / 2;
    c.setPen(ui_color(CL_NAVY));
    text_box(c, x, top, I.width, h, 0, name);
    c.setPen(QPen(Qt::black, 2));
    c.setBrush(ui_color(colours[ch_index]));
    c.drawEllipse(QRect(x + 1, top + h + 1, h - 2, h - 2));
    c.setPen(QPen(Qt::black, 1));
    c.setBrush(ui_color(S.time.background));
    c.setPen(ui_color(CL_NAVY));
    text_box(c, x + h + scale_px(3, I), top + h, I.width, h, 0, line);
    c.setBrush(Qt::NoBrush);
}

// Labels the ticks that draw_grid recorded instead of computing them again, and adds minor ticks.
// The legend is drawn even when no step was found.
void Diagramx::draw_left_axis(_Dia_Item& I, _Dia_Scales& S)
{
    QPainter& c = *I.canvas;
    const _Dia_Time& t = S.time;
    const int lc = t.left_channel < channels ? t.left_channel : 0;
    const _Dia_Chn& ch = S.channel[lc];
    draw_legend(I, S, lc, false);
    if (left_axis.step <= 0)
        return;
    c.setFont(arial(8));
    const QFontMetrics fm = c.fontMetrics();
    const int th0 = fm.height();
    const int box_left = I.left + scale_px(5, I);
    const int pl = I.left + t.plot_left, yb = I.top + t.plot_bottom;
    const int box_w = pl - (scale_px(3, I) + t.tick_length / 2) - box_left;
    const double r = ch.max - ch.min;
    // minor_parts is given the distance in pixels between two labelled ticks: 300 px, a step of
    // 2.5 and a range of 10 make 75.
    const int m = chartx::minor_parts(t.plot_height * left_axis.step / r);
    const double minor = left_axis.step / m;
    const QPen grey(ui_color(CL_GRAY), 1), black(Qt::black, 1);
    c.setPen(grey);
    // The loop over the recorded ticks adds minor ticks above each of them, so the stretch between
    // the range's lower end and the first label is covered here, going downward.
    double v = left_axis.first - minor;
    for (int i = 0; i < m && v > ch.min; ++i, v -= minor) {
        const int y = yb - round_px(t.plot_height * (v - ch.min) / r);
        c.drawLine(pl - t.tick_length / 2, y, pl, y);
    }
    for (int k = 0; k < value_tick_count; ++k) {
        const _Dia_Tick& tick = value_ticks[k];
        const int y = tick.pixel;
        c.setPen(black);
        text_box(c, box_left, y - th0 / 2, box_w, th0, 1, format_float(left_axis.format, tick.value));
        c.drawLine(pl - t.tick_length / 2 - 1, y, pl + t.tick_length - 1, y);
        c.setPen(grey);
        for (int i = 1; i < m; ++i) {
            const double mv = tick.value + i * minor;
            if (mv >= tick.value + left_axis.step || mv >= ch.max)
                break;
            const int my = yb - cut_px(t.plot_height * (mv - ch.min) / r);
            c.drawLine(pl - t.tick_length / 2, my, pl, my);
        }
    }
}

// Has no tick table to read, since the grid follows the left axis. It steps through its own axis
// with the start, step and bound that value_axis_ticks used, so the labels drawn are those that
// were measured.
void Diagramx::draw_right_axis(_Dia_Item& I, _Dia_Scales& S)
{
    QPainter& c = *I.canvas;
    const _Dia_Time& t = S.time;
    const int rc = t.right_channel < channels ? t.right_channel : 0;
    const _Dia_Chn& ch = S.channel[rc];
    draw_legend(I, S, rc, true);
    if (right_axis.step <= 0)
        return;
    c.setFont(arial(8));
    const int th0 = c.fontMetrics().height();
    const int pr = I.left + t.plot_left + t.plot_width, yb = I.top + t.plot_bottom;
    const int box_left = pr + t.tick_length / 2 + scale_px(6, I);
    const double r = ch.max - ch.min;
    const int m = chartx::minor_parts(t.plot_height * right_axis.step / r);
    const double minor = right_axis.step / m;
    const QPen grey(ui_color(CL_GRAY), 1), black(Qt::black, 1);
    auto row = [&](double v) { return yb - round_px(t.plot_height * (v - ch.min) / r); };
    c.setPen(grey);
    double v = right_axis.first - minor;
    for (int i = 0; i < m && v > ch.min; ++i, v -= minor)
        c.drawLine(pr + 1, row(v), pr + t.tick_length / 2 + 1, row(v));
    const double most = std::min(MAX_LABELS, std::trunc(r / right_axis.step) + 2);
    v = right_axis.first;
    for (int k = 0; v <= ch.max && k < most; ++k, v = snap(v + right_axis.step)) {
        const int y = row(v);
        c.setPen(black);
        text_box(c, box_left, y - th0 / 2, right_axis.label_width, th0, 1, format_float(right_axis.format, v));
        c.drawLine(pr - t.tick_length / 2 - 1, y, pr + t.tick_length - 1, y);
        c.setPen(grey);
        for (int i = 1; i < m; ++i) {
            const double mv = v + i * minor;
            if (mv >= v + right_axis.step || mv >= ch.max)
                break;
            c.drawLine(pr + 1, row(mv), pr + t.tick_length / 2 + 1, row(mv));
        }
    }
}

// Centres the title in the header and the caption in its band, then labels the time axis from the
// columns draw_grid recorded. Without a time format the two texts are still drawn.
void Diagramx::draw_titles(_Dia_Item& I, _Dia_Scales& S)
{
    QPainter& c = *I.canvas;
    const _Dia_Time& t = S.time;
    c.setFont(arial(12, true));
    c.setPen(ui_color(CL_NAVY));
    const int th = c.fontMetrics().height();
    text_box(c, I.left, I.top + (header_height - th) / 2, I.width, th, 2, title);
    c.setFont(arial(10, true));
    c.setPen(ui_color(CL_BLUE));
    text_box(c, I.left, I.top + I.height - caption_band + 2, I.width, caption_height, 2, time_caption);
    if (!time_axis.format[0])
        return;
    c.setFont(arial(8));
    const int th1 = c.fontMetrics().height();
    const int label_top = I.top + t.plot_bottom + t.tick_length + 4;
    const int x0 = I.left + t.plot_left, yb = I.top + t.plot_bottom;
    const double d = t.t_max - t.t_min;
    const int m = chartx::minor_parts(t.plot_width * time_axis.step / d);
    const double minor = time_axis.step / m;
    const QPen grey(ui_color(CL_GRAY), 1), black(Qt::black, 1);
    auto col = [&](double v) { return x0 + cut_px(t.plot_width * (v - t.t_min) / d); };
    c.setPen(grey);
    double v = time_axis.first - minor;
    for (int i = 0; i < m && v > t.t_min; ++i, v -= minor)
        c.drawLine(col(v), yb + t.tick_length / 2, col(v), yb);
    for (int k = 0; k < time_tick_count; ++k) {
        const _Dia_Tick& tick = time_ticks[k];
        const int x = tick.pixel;
        c.setPen(black);
        // A box reaching 200 px to both sides of the tick, so its middle is the tick's column
        // whatever the label's length.
        text_box(c, x - 200, label_top, 400, th1, 2, format_float(time_axis.format, tick.value));
        c.drawLine(x, yb + t.tick_length / 2 + 1, x, yb - t.tick_length);
        c.setPen(grey);
        for (int i = 1; i < m; ++i) {
            const double mv = tick.value + i * minor;
            if (mv >= tick.value + time_axis.step || mv >= t.t_max)
                break;
            c.drawLine(col(mv), yb + t.tick_length / 2, col(mv), yb);
        }
    }
}

// Shows how much of the possible time span is stored, as a blue bar, and which part of it is in
// view, as a green box on the same scale. Both ways out also bring the scroll bar up to date.
void Diagramx::draw_overview()
{
    QImage& pic = overview_image->picture();
    const int w = pic.width();
    const std::uint32_t count = sample_count();
    const _Dia_Time& t = scales.time;
    // update_scrollbar and scroll_to apply the same cap, so bar, thumb and scrolled window refer
    // to one span; change the three together.
    const std::uint32_t span = std::min(t.span, capacity - 2);
    // The bar shows the stored and the shown part: while neither changed since it was
    // last drawn onto this picture, it is not drawn again.
    const std::uint32_t stored = count > 1 ? std::min(count - 1, span) : 0;
    // Includes the address of the pixels, so a replaced picture is drawn again even at the same
    // size. constBits is used because bits would detach a shared image. The newest time matters
    // just while the span is not yet full, as the right label shows it then.
    const OverviewKey key{
        pic.constBits(), pic.width(), pic.height(),
        stored,          span,        period,
        t.t_min,         t.t_max,     stored && stored < span ? time_of(end == 0 ? capacity - 1 : end - 1) : 0};
    if (key == overview_drawn_) {
        update_scrollbar();
        return;
    }
    overview_drawn_ = key;
    pic.fill(ui_color(0xDDDDDD));
    QPainter c(&pic);
    _Bevel_Box box;
    box.canvas = &c;
    box.left = 10;
    box.top = 10;
    box.right = w - 10;
    box.bottom = 22;
    box.face = CL_WHITE;
    box.width = 1;
    box.raised = 0;
    box.outline = 1;
    graph_draw_bevel_box(box);
    if (count > 1 && span > 0) {
        const std::uint32_t n = count - 1;
        const int il = 12, it = 12, ir = w - 12, ib = 20;
        const int W = ir - il;
        const std::uint32_t f = std::min(n, span);
        // At least 2 px, so a short recording stays visible. With W = 400, 250 of 1000 intervals
        // give 100 px.
        const int blue_w = std::max(2, round_px(double(W) * f / span));
        _Bevel_Box bar;
        bar.canvas = &c;
        bar.left = il;
        bar.top = it;
        bar.right = il + blue_w;
        bar.bottom = ib;
        bar.face = CL_BLUE;
        bar.width = 1;
        bar.raised = 0;
        graph_draw_bevel_box(bar);
        const double full = span * period;
        _Bevel_Box shown_box;
        shown_box.canvas = &c;
        // For a full span of 10 and W = 400, a window from 2 to 4 starts 80 px in and is 80 px
        // wide. One that rounds to no width is left out below.
        shown_box.left = il + round_px(W * t.t_min / full);
        shown_box.right = shown_box.left + round_px(W * (t.t_max - t.t_min) / full);
        shown_box.top = it;
        shown_box.bottom = ib - 1;
        shown_box.face = CL_GREEN;
        shown_box.width = 2;
        shown_box.raised = 1;
        shown_box.outline = 1;
        if (shown_box.right > shown_box.left)
            graph_draw_bevel_box(shown_box);
        const int x1 = il - 2, x2 = il + blue_w + 1, y0 = ib + 2;
        c.setPen(QPen(Qt::black, 1));
        c.drawLine(x1, y0, x1, y0 + 15);
        c.drawLine(x2, y0, x2, y0 + 15);
        if (x2 - x1 > 14) {
            const int ty = y0 + 8;
            ui_fill_polygon(c, {{x1, ty}, {x1 + 5, ty - 5}, {x1 + 5, ty + 5}}, CL_BLACK);
            ui_fill_polygon(c, {{x2, ty}, {x2 - 5, ty - 5}, {x2 - 5, ty + 5}}, CL_BLACK);
        }
        c.setFont(arial(8));
        const QFontMetrics fm = c.fontMetrics();
        const QString lt = format_float("0.000", 0);
        const QString rt = format_float("0.000", n < span ? time_of(end == 0 ? capacity - 1 : end - 1) : full);
        const int wl = fm.horizontalAdvance(lt), wr = fm.horizontalAdvance(rt);
        // The 22 px are the two 8 px margins used below plus a gap of 6 between the texts; with
        // less room both labels are dropped.
        if (wl + wr + 22 < x2 - x1) {
            c.setBackgroundMode(Qt::OpaqueMode);
            c.setBackground(ui_color(0xDDDDDD));
            const int cy = ib + 10 - fm.height() / 2;
            c.drawText(x1 + 8, cy + fm.ascent(), lt);
            c.drawText(x2 - 8 - wr, cy + fm.ascent(), rt);
        }
    }
    c.end();
    overview_image->update();
    update_scrollbar();
}
