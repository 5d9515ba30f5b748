// DiagramxLt: drawing of the whole chart into its own image or another target.
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <optional>

#include "charts/Chartx.h"
#include "charts/DiagramxLt.h"
#include "charts/Tracelines.h"
#include "platform/Uimage.h"
#include "platform/Uix.h"

using chartx::arial;
using chartx::cut_px;
using chartx::format_float;
using chartx::round_px;
using chartx::text_box;

namespace {
// Turns the rounding residue of repeated stepping into an exact zero. Starting at -0.3 and adding
// 0.1 three times ends near 2.8e-17, not at 0, and the tick and its label would carry that
// residue.
double snap(double v) { return std::fabs(v) < 1e-16 ? 0 : v; }

// Reads up to the terminating zero or n bytes, whichever comes first, so a name or unit that fills
// its whole array is still read within bounds.
QString text50(const char* s, std::size_t n) { return QString::fromLatin1(s, int(qstrnlen(s, uint(n)))); }

// Upper limit for the label loops. They end when the value passes the scale's maximum, which might
// never happen if the step were too small to change the value.
constexpr double MAX_LABELS = 1000;
}  // namespace

// Converts a distance meant for the chart's own picture to the resolution of the target. With 96
// dpi here and 300 dpi there, 5 becomes 1500 / 96 = 15 after integer division; on the own picture
// n comes back unchanged.
int DiagramxLt::s(int n, const _Dlt_Spot& t) const
{
    const int target_dpi = t.canvas && t.canvas->device() ? t.canvas->device()->logicalDpiY() : 96;
    const int own_dpi = image ? image->picture().logicalDpiY() : 96;
    return own_dpi > 0 ? n * target_dpi / own_dpi : n;
}

// The painter lives only in this method, so the canvas pointer is set just for the call of draw
// and cleared again before anything else can use it. While drawing_own_ is set, on_canvas paints
// with this same painter, because Qt allows one active painter per image.
void DiagramxLt::redraw()
{
    if (!built_)
        return;
    QImage& pic = image->picture();
    QPainter p(&pic);
    spots[0].canvas = &p;
    spots[0].width = pic.width();
    spots[0].height = pic.height();
    drawing_own_ = true;
    draw(spots[0], layout);
    drawing_own_ = false;
    p.end();
    spots[0].canvas = nullptr;
    image->update();
}

// The hit area takes the widget's size here, but redraw then sets it from the picture, and the
// draw it starts also refreshes the back buffer.
void DiagramxLt::on_panel_resize()
{
    if (!built_)
        return;
    image->setGeometry(0, 0, owner_panel->width(), owner_panel->height());
    back_buffer = image->picture().copy();
    spots[0].width = image->width();
    spots[0].height = image->height();
    redraw();
}

// Finds the ticks of one scale and the width of its widest label, then derives the plot's left
// edge or its width from that. It needs plot_height to be set, and the left side must run before
// the right, whose width calculation subtracts plot_left.
void DiagramxLt::layout_scale(_Dlt_Spot& T, _Dlt_Layout& l, bool left)
{
    QPainter& c = *T.canvas;
    _Dlt_Axis& axis = left ? left_axis : right_axis;
    int ci = left ? l.left_channel : l.right_channel;
    if (ci >= channel_count)
        ci = 0;
    const _Dlt_Scale& sc = l.scales[ci];
    c.setFont(arial(8));
    const QFontMetrics fm = c.fontMetrics();
    // Asks for about one label per three text heights: a plot of 300 pixels with 14 pixel text
    // gives 300 / 42 = 7.
    const int n = l.plot_height / (3 * fm.height());
    // Clearing the axis first matters when value_step refuses the range: tick_step then stays 0,
    // which draw takes as a scale without ticks, and the label width becomes 0.
    axis = _Dlt_Axis{};
    chartx::ValueStep vs;
    int widest = 0;
    if (chartx::value_step(sc.min, sc.max, n, vs)) {
        axis.first_tick = vs.first;
        axis.tick_step = vs.step;
        chartx::label_format(vs.step, vs.quarter && vs.step != std::trunc(vs.step), sc.max, vs.first,
                             axis.label_format);
        // Bounds the number of steps by the range. For 0 to 10 in steps of 2 this is 5 + 2 = 7,
        // one more than the six labels needed, which leaves room for rounding.
        const double most = std::min(MAX_LABELS, std::trunc((sc.max - sc.min) / vs.step) + 2);
        double v = vs.first;
        for (int i = 0; v <= sc.max && i < most; ++i) {
            widest = std::max(widest, chartx::text_width(c, format_float(axis.label_format, v)));
            v = snap(v + vs.step);
        }
    }
    axis.label_width = std::uint16_t(widest);
    // With a margin of 5 and labels 30 pixels wide, the plot starts at 5 + 30 + 3 + 2 = 40 on the
    // own picture.
    if (left)
        l.plot_left = s(5, T) + widest + s(3, T) + l.margin / 2;
    else {
        // Continuing with a width of 600 and plot_left 40, the plot gets 600 - 51 = 549 pixels,
        // and a right scale with labels 30 wide takes another 32, leaving 517.
        l.plot_width = T.width - (s(6, T) + l.plot_left + s(5, T));
        if (show_right_scale)
            l.plot_width -= widest + l.margin / 2;
    }
}

// Works from the outside in: text heights fix the plot's height, the height fixes the value ticks,
// their labels fix the width, and only then can grid, traces and scales be placed. The axes and
// tick tables are members, so they describe the target drawn last.
void DiagramxLt::draw(_Dlt_Spot& T, _Dlt_Layout& l)
{
    if (!built_ || !T.canvas)
        return;
    QPainter& c = *T.canvas;
    c.save();
    c.translate(T.left, T.top);
    const int W = T.width, H = T.height;
    l.margin = std::uint16_t(s(5, T));
    c.fillRect(QRect(0, 0, W, H), ui_color(l.background));
    c.setFont(arial(10, true));
    bottom_reserve = std::uint16_t(show_header ? 2 * s(2, T) : 0);
    if (show_x_caption) {
        x_caption_height = std::uint16_t(c.fontMetrics().height());
        bottom_reserve = std::uint16_t(bottom_reserve + s(5, T) + x_caption_height);
    }
    c.setFont(arial(9, true));
    const int th = c.fontMetrics().height();
    header_height = std::uint16_t(show_channel_line ? 2 * th : th);
    // Without a header, half a text line stays free, because a label at the top of the scale is
    // centred on its tick and reaches above the plot.
    top_margin = std::uint16_t(show_header ? header_height : th / 2);
    // With a height of 400, a header of 28, a margin of 5, text of 14 and a bottom reserve of 25,
    // the plot gets 400 - (4 + 28 + 5 + 14 + 25) = 324 pixels.
    l.plot_height = H - (s(4, T) + top_margin + l.margin + th + bottom_reserve);
    const bool own = &T == &spots[0];
    // Runs on each way out once the painter state is saved. The back buffer is copied before the
    // zoom rectangle and the cursors are painted, so it holds the chart without them, and the
    // mouse code can erase them by copying strips back.
    auto finish = [&] {
        c.restore();
        if (own) {
            chartx::keep_copy(back_buffer, image->picture());
            if (l.plot_width > 0 && l.plot_height > 0) {
                if (zoom_rect_shown)
                    draw_zoom_rect();
                draw_cursors(nullptr);
            }
        }
    };
    if (l.plot_height <= 0 || W <= 2 * s(35, T)) {
        // too small for a plot: the background only, and nothing to hit or measure
        l.plot_height = l.plot_width = 0;
        left_tick_count = x_tick_count = 0;
        finish();
        return;
    }
    l.plot_bottom = top_margin + l.plot_height;
    select_view();
    layout_scale(T, l, true);
    layout_scale(T, l, false);
    // Wide labels can use up the width even when the target passed the size test above, so this
    // exit also empties the tick tables.
    if (l.plot_width <= 0) {
        left_tick_count = x_tick_count = 0;
        finish();
        return;
    }
    const int pl = l.plot_left, pw = l.plot_width, pb = l.plot_bottom, ph = l.plot_height, pr = pl + pw;
    const int m2 = l.margin / 2;
    c.setFont(arial(8));
    const QFontMetrics fm8 = c.fontMetrics();
    chartx::TimeStep ts;
    chartx::time_step(l.x_min, l.x_max, pw, s(14, T), c, true, ts);
    x_axis.first_tick = ts.first;
    x_axis.tick_step = ts.step;
    std::copy(std::begin(ts.format), std::end(ts.format), x_axis.label_format);

    // grid
    const int lci = l.left_channel < channel_count ? l.left_channel : 0;
    const _Dlt_Scale& lc = l.scales[lci];
    const double lr = lc.max - lc.min;
    const double xr = l.x_max - l.x_min;
    c.setPen(QPen(ui_color(CL_GRAY), 1, Qt::DotLine));
    left_tick_count = 0;
    if (left_axis.tick_step > 0)
        for (double v = left_axis.first_tick; v <= lc.max && left_tick_count < 100; v = snap(v + left_axis.tick_step)) {
            // Rows count downwards, so the value is subtracted from the bottom. On a scale of 0 to
            // 10 over 300 pixels with the bottom at 330, 2.5 lands on 330 - 75 = 255. The row is
            // kept in the table for the labels and for matching cursors to ticks.
            const int y = pb - round_px((v - lc.min) * ph / lr);
            left_ticks[left_tick_count++] = _Dlt_Tick{v, chartx::px16(y)};
            chartx::pattern_line(c, pl, y, pl + pw, y);
        }
    x_tick_count = 0;
    if (x_axis.label_format[0])
        for (double v = x_axis.first_tick; v <= l.x_max && x_tick_count < 200; v = snap(v + x_axis.tick_step)) {
            const int x = pl + round_px((v - l.x_min) * pw / xr);
            x_ticks[x_tick_count++] = _Dlt_Tick{v, chartx::px16(x)};
            chartx::pattern_line(c, x, pb, x, pb - ph);
        }

    // traces
    c.save();
    // Samples may lie outside a fixed or zoomed range, and the last point may lie beyond the right
    // edge. The clip cuts their lines at the plot's border.
    c.setClipRect(QRect(pl, pb - ph, pw, ph), Qt::IntersectClip);
    if (view_count() != 0 || stored_count() != 0) {
        // The samples drawn: from the view's first up to the first at or beyond the right
        // edge, or to the ring's end. Each pixel column is placed once, and of its
        // samples only the first, the highest, the lowest and the last become points (a
        // row falls as the value rises, so the extremes of the values are the extremes
        // of the rows). The shown channels are reduced in one pass over the rows.
        const std::uint32_t d0 = ring_dist(view_start, first);
        // The index counts from the start of the view, and d0 adds the view's distance from the
        // oldest sample, so the result agrees with time_of. With d0 at 100 and a step of 0.5,
        // sample 10 is at 55.
        auto time = [&](std::uint32_t i) { return (d0 + i) * time_step; };
        auto column = [&](std::uint32_t i) { return cut_px(pw * (time(i) - l.x_min) / xr + pl); };
        std::uint32_t n = ring_dist(end, view_start);
        {
            // the first sample at or beyond the edge (times rise with i)
            std::uint32_t lo = 0, hi = n;
            while (lo < hi) {
                const std::uint32_t mid = lo + (hi - lo) / 2;
                if (!(time(mid) < l.x_max))
                    hi = mid;
                else
                    lo = mid + 1;
            }
            // The sample at or beyond the edge is kept so that the trace runs up to the border.
            // With a step of 1 from time 0 and an edge at 9.5, lo is 10 and eleven samples remain.
            if (lo < n)
                n = lo + 1;
        }
        // A lane is a position among the visible channels. With channels 0 and 2 visible, lanes
        // holds 0 and 2, and lane 1 is channel 2. The entries rise, so the last one is the highest
        // channel that has to be scanned.
        int lanes[MAX_CHANNELS];
        double lane_min[MAX_CHANNELS], lane_range[MAX_CHANNELS];
        int lane_count = 0;
        for (int ch = 0; ch < channel_count; ++ch)
            if (visible[ch]) {  // its points would not be drawn
                lane_min[lane_count] = l.scales[ch].min;
                lane_range[lane_count] = l.scales[ch].max - l.scales[ch].min;
                lanes[lane_count++] = ch;
            }
        std::vector<QPoint>* out[MAX_CHANNELS];
        std::optional<chartx::PolyBuilder> poly[MAX_CHANNELS];
        for (int a = 0; a < lane_count; ++a) {
            out[a] = a == 0 ? &points : &lane_points_[a];
            poly[a].emplace(*out[a]);
        }
        auto row = [&](int a, double v) { return cut_px(pb - ph * (v - lane_min[a]) / lane_range[a]); };
        // Samples per pixel column, handed to column_end. A range of 10 over 500 pixels with a
        // time step of 0.001 gives 10 / 0.5 = 20. The test keeps a zero step from becoming a
        // division by zero.
        const double per_column = pw * time_step / xr > 0 ? xr / (pw * time_step) : 0;
        // Each pass handles one pixel column and continues at j, so column_end has to return an
        // index above i. With no visible channel the loop is skipped, which also keeps lanes from
        // being read at -1.
        for (std::uint32_t i = 0; i < n && lane_count;) {
            const int cx = column(i);
            const std::uint32_t j = chartx::column_end(i, n, per_column, column);
            const chartx::SlotRuns runs =
                chartx::SlotRuns::of_ring(rows.data(), capacity, row_width, ring_add(view_start, i), j - i);
            chartx::ValueSpan spans[MAX_CHANNELS];
            // The spans are indexed by channel, not by lane, and the scan covers hidden channels
            // below the highest visible one too.
            runs.scan_all(lanes[lane_count - 1] + 1, spans);
            for (int a = 0; a < lane_count; ++a) {
                const chartx::ValueSpan& vs = spans[lanes[a]];
                if (!vs.any)
                    continue;
                // whether the highest value comes before the lowest
                bool high_first = true;
                // The order of the two extremes decides how the line runs inside the column. For
                // 3, 1, 5 the first match is the lowest value, 1, so high_first becomes false. A
                // flat column needs no search.
                if (vs.hi != vs.lo)
                    runs.find_first(lanes[a], [&](double v) {
                        high_first = v == vs.hi;
                        return v == vs.hi || v == vs.lo;
                    });
                // the highest value is the lowest row
                poly[a]->add_column(cx, row(a, vs.first), row(a, vs.hi), row(a, vs.lo), high_first, row(a, vs.last));
            }
            i = j;
        }
        // Lanes are painted in rising channel order, so where traces cross, the higher channel
        // covers the lower one.
        for (int a = 0; a < lane_count; ++a) {
            poly[a]->finish();
            if (out[a]->empty())
                continue;
            if (trace_width == 1) {
                chartx::trace_polyline(c, ui_color(colours[lanes[a]]).rgb(), out[a]->data(), int(out[a]->size()));
                continue;
            }
            c.setPen(QPen(ui_color(colours[lanes[a]]), int(trace_width)));
            c.drawPolyline(out[a]->data(), int(out[a]->size()));
        }
    }
    // Drops the clip, since the scales and texts that follow lie outside the plot.
    c.restore();

    const QPen grey(ui_color(CL_GRAY), 1), black(Qt::black, 1);
    const int th8 = fm8.height();
    c.setFont(arial(9, true));
    // Leaves the bold font set, so the callers choose the small font again before they write the
    // scale labels.
    auto legend = [&](int ci, bool right) {
        const _Dlt_Scale& sc = l.scales[ci];
        const QString name = text50(sc.name, sizeof sc.name);
        const QString line = QStringLiteral("CH %1 [%2]").arg(ci + 1).arg(text50(sc.unit, sizeof sc.unit));
        c.setFont(arial(9, true));
        const QFontMetrics fm = c.fontMetrics();
        int x = th / 2;
        // The right legend is placed by its wider line. With a name of 40, a channel line of 50
        // and th at 14, it needs 50 + 3 + 14 + 7 = 74 pixels, so it starts at 526 in a width of
        // 600.
        if (right)
            x = W - (std::max(fm.horizontalAdvance(name), fm.horizontalAdvance(line) + s(3, T) + th) + th / 2);
        const int top = (top_margin - header_height) / 2;
        c.setPen(ui_color(CL_NAVY));
        text_box(c, x, top, W, th, 0, name);
        if (show_channel_line) {
            c.setPen(QPen(Qt::black, 2));
            c.setBrush(ui_color(colours[ci]));
            c.drawEllipse(QRect(x + 1, top + th + 1, th - 2, th - 2));
            c.setBrush(ui_color(l.background));
            c.setPen(ui_color(CL_NAVY));
            text_box(c, x + th + s(3, T), top + th, W, th, 0, line);
        }
        c.setBrush(Qt::NoBrush);
    };

    // left scale
    if (show_header)
        legend(lci, false);
    c.setFont(arial(8));
    if (left_axis.tick_step > 0) {
        // The pixel distance between two labelled ticks decides how many parts they are split
        // into: 300 pixels for a range of 10 with a step of 2 gives 60.
        const int m = chartx::minor_parts(ph * left_axis.tick_step / lr);
        const double minor = left_axis.tick_step / m;
        // Undoes the sum that made plot_left, so the box is as wide as the widest label: 40 - 5 -
        // 5 = 30.
        const int box_left = s(5, T), box_w = pl - (s(3, T) + m2) - box_left;
        c.setPen(grey);
        // The labelled ticks start above the minimum in general, so the short ticks below the
        // first one are drawn separately, going down. With a first tick at 2, parts of 0.5 and a
        // minimum of 0.7, they are at 1.5 and 1.0.
        double v = left_axis.first_tick - minor;
        for (int i = 0; i < m && v > lc.min; ++i, v -= minor) {
            const int y = pb - round_px((v - lc.min) * ph / lr);
            c.drawLine(pl - m2, y, pl, y);
        }
        for (int k = 0; k < left_tick_count; ++k) {
            const _Dlt_Tick& tick = left_ticks[k];
            c.setPen(black);
            text_box(c, box_left, tick.pixel - th8 / 2, box_w, th8, 1,
                     format_float(left_axis.label_format, tick.value));
            c.drawLine(pl - m2 - 1, tick.pixel, pl + l.margin - 1, tick.pixel);
            c.setPen(grey);
            for (int i = 1; i < m; ++i) {
                const double mv = tick.value + i * minor;
                // Stops before the next labelled tick, which has its own longer line, and before
                // the upper border.
                if (mv >= tick.value + left_axis.tick_step || mv >= lc.max)
                    break;
                const int y = pb - cut_px((mv - lc.min) * ph / lr);
                c.drawLine(pl - m2, y, pl, y);
            }
        }
    }

    // right scale
    if (show_right_scale) {
        const int rci = l.right_channel < channel_count ? l.right_channel : 0;
        if (show_header)
            legend(rci, true);
        c.setFont(arial(8));
        const _Dlt_Scale& rc = l.scales[rci];
        const double rr = rc.max - rc.min;
        if (right_axis.tick_step > 0) {
            const int m = chartx::minor_parts(ph * right_axis.tick_step / rr);
            const double minor = right_axis.tick_step / m;
            auto row = [&](double v) { return pb - round_px((v - rc.min) * ph / rr); };
            c.setPen(grey);
            double v = right_axis.first_tick - minor;
            for (int i = 0; i < m && v > rc.min; ++i, v -= minor)
                c.drawLine(pr + 1, row(v), pr + m2 + 1, row(v));
            // These ticks are stepped through again, under the same limit as in layout_scale, and
            // not stored: the cursor read-outs look up only the left and the horizontal table.
            const double most = std::min(MAX_LABELS, std::trunc(rr / right_axis.tick_step) + 2);
            v = right_axis.first_tick;
            for (int k = 0; v <= rc.max && k < most; ++k, v = snap(v + right_axis.tick_step)) {
                const int y = row(v);
                c.setPen(black);
                text_box(c, pr + s(6, T) + m2, y - th8 / 2, right_axis.label_width, th8, 1,
                         format_float(right_axis.label_format, v));
                c.drawLine(pr - m2 - 1, y, pr + l.margin - 1, y);
                c.setPen(grey);
                for (int i = 1; i < m; ++i) {
                    const double mv = v + i * minor;
                    if (mv >= v + right_axis.tick_step || mv >= rc.max)
                        break;
                    c.drawLine(pr + 1, row(mv), pr + m2 + 1, row(mv));
                }
            }
        }
    }

    // horizontal scale, title and caption
    c.setFont(arial(8));
    if (x_axis.label_format[0]) {
        const int m = chartx::minor_parts(pw * x_axis.tick_step / xr);
        const double minor = x_axis.tick_step / m;
        auto col = [&](double v) { return pl + cut_px((v - l.x_min) * pw / xr); };
        c.setPen(grey);
        double v = x_axis.first_tick - minor;
        for (int i = 0; i < m && v > l.x_min; ++i, v -= minor)
            c.drawLine(col(v), pb + m2, col(v), pb);
        for (int k = 0; k < x_tick_count; ++k) {
            const _Dlt_Tick& tick = x_ticks[k];
            c.setPen(black);
            // A box of 400 pixels centred on the tick saves measuring each label.
            text_box(c, tick.pixel - 200, pb + l.margin + 4, 400, th8, 2,
                     format_float(x_axis.label_format, tick.value));
            c.drawLine(tick.pixel, pb + m2 + 1, tick.pixel, pb - l.margin);
            c.setPen(grey);
            for (int i = 1; i < m; ++i) {
                const double mv = tick.value + i * minor;
                if (mv >= tick.value + x_axis.tick_step || mv >= l.x_max)
                    break;
                c.drawLine(col(mv), pb + m2, col(mv), pb);
            }
        }
    }
    if (show_header) {
        c.setFont(arial(10, true));
        c.setPen(ui_color(CL_NAVY));
        const int tth = c.fontMetrics().height();
        text_box(c, 0, (top_margin - tth) / 2, W, tth, 2, title);
    }
    if (show_x_caption) {
        c.setFont(arial(10, true));
        c.setPen(ui_color(CL_BLUE));
        text_box(c, 0, H - bottom_reserve + 2, W, x_caption_height, 2, x_caption);
    }
    c.setPen(black);
    c.setBrush(Qt::NoBrush);
    // The frame comes after the grid, traces and ticks so that it covers them along the border,
    // and before finish so that the back buffer includes it.
    c.drawRect(pl, pb - ph, pw, ph);
    finish();
}
