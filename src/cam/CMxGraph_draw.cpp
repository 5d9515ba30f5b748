// CMxGraph: drawing of the whole graph onto its own image or a printer canvas, the
// navigator strip and the scroll bar's update from the view.
#include <QPainter>
#include <QScrollBar>
#include <algorithm>
#include <cmath>
#include <cstring>

#include "cam/CMxGraph.h"
#include "charts/Chartx.h"
#include "core/Graph_draw.h"
#include "platform/Uimage.h"
#include "platform/Uix.h"

using chartx::arial;
using chartx::format_float;
using chartx::round_px;
using chartx::text_box;

namespace {
// Adding steps can miss zero by a rounding residue: -0.3 + 0.1 + 0.1 + 0.1 gives about 2.8e-17.
// Sizes below 1e-16 become exact zero, so the tick at the origin is placed and labelled as 0.
double snap(double v) { return std::fabs(v) < 1e-16 ? 0 : v; }
// Upper bound for each tick list; it also ends the grid loops in Draw when the step is tiny
// against the range.
constexpr int MAX_TICKS = 50;
}  // namespace

// Clears out before value_step is tried, so a false return leaves nothing of the previous
// drawing's ticks in it.
bool cmx_value_ticks(double min, double max, int m, CmxTicks& out)
{
    out = CmxTicks{};
    chartx::ValueStep vs;
    if (!chartx::value_step(min, max, m, vs))
        return false;
    out.first = vs.first;
    out.step = vs.step;
    // vs.quarter is passed on only for a step with a fraction: 0.25 keeps the flag, while 25
    // equals its own truncation and passes false.
    chartx::label_format(vs.step, vs.quarter && vs.step != std::trunc(vs.step), max, vs.first, out.pattern);
    return true;
}

// Converts a length meant for the graph's own image to the dots of the target canvas, so margins
// keep their size on paper: 5 on a 96 dpi image becomes 5 * 600 / 96 = 31 on a 600 dpi printer. On
// the own image the ratio is 1.
int CMxGraph::s(int n, const _Cmx_Area& t) const
{
    const int target_dpi = t.canvas && t.canvas->device() ? t.canvas->device()->logicalDpiY() : 96;
    const int own_dpi = image ? image->picture().logicalDpiY() : 96;
    return own_dpi > 0 ? n * target_dpi / own_dpi : n;
}

void CMxGraph::Redraw()
{
    if (!built_)
        return;
    QImage& pic = image->picture();
    QPainter p(&pic);
    // Draw and the cursor code paint through area.canvas. While drawing_own_ is set, on_canvas
    // reuses this open painter instead of starting a second one on the same image. The pointer is
    // cleared afterwards because the painter is local.
    area.canvas = &p;
    area.left = area.top = 0;
    area.width = pic.width();
    area.height = pic.height();
    drawing_own_ = true;
    Draw(area, view);
    drawing_own_ = false;
    p.end();
    area.canvas = nullptr;
    image->update();
}

// Runs in three passes whose order matters: measure the automatic channels from view_first up to,
// not including, view_end; merge channels 0 and 1; then add margins or put in the fixed limits.
// Fixed limits come last so that the merge cannot change them.
void CMxGraph::autoscale(_Cmx_View& v)
{
    const int n = channel_count;
    if (GetCount() == 0) {
        for (int c = 0; c < n; ++c) {
            _Cmx_Scale& sc = v.scales[c];
            if (sc.fixed) {
                sc.max = sc.fixed_max;
                sc.min = sc.fixed_min;
                // Equal limits would give a zero range, by which Draw divides; 5 and 5 become 4
                // and 6.
                if (sc.max == sc.min) {
                    sc.max += 1;
                    sc.min -= 1;
                }
            } else {
                sc.max = 1.0;
                sc.min = -1.0;
            }
        }
        return;
    }
    for (int c = 0; c < n; ++c) {
        _Cmx_Scale& sc = v.scales[c];
        if (sc.fixed)
            continue;
        sc.max = sc.min = value(view_first, c);
        for (std::uint32_t i = view_first; i != view_end; i = ring_add(i, 1)) {
            const double x = value(i, c);
            sc.max = std::max(sc.max, x);
            sc.min = std::min(sc.min, x);
        }
    }
    if (n >= 2) {
        // With both channels automatic, a value lies at the same height on either curve: 0..100
        // and -10..90 both become -10..100, and the 5 % margin then makes -15.5..105.5.
        const double hi = std::max(v.scales[0].max, v.scales[1].max), lo = std::min(v.scales[0].min, v.scales[1].min);
        v.scales[0].max = v.scales[1].max = hi;
        v.scales[0].min = v.scales[1].min = lo;
    }
    for (int c = 0; c < n; ++c) {
        _Cmx_Scale& sc = v.scales[c];
        if (sc.fixed) {
            sc.max = sc.fixed_max;
            sc.min = sc.fixed_min;
            if (sc.max == sc.min) {
                sc.max += 1;
                sc.min -= 1;
            }
            continue;
        }
        const double r = sc.max - sc.min;
        if (r != 0) {
            sc.max += 0.05 * r;
            sc.min -= 0.05 * r;
        } else {
            // A flat curve has no range to take a percentage of; a constant 100 gets 90..110.
            sc.max += 10;
            sc.min -= 10;
        }
    }
}

// Lays out and paints the graph in T, and leaves the plot's geometry in V for the mouse handlers
// to convert pixels with. Only when T is the member area itself does it also rebuild the point
// marks and hit areas, save the back buffer, and draw the cursors and the strip.
void CMxGraph::Draw(_Cmx_Area& T, _Cmx_View& V)
{
    if (!built_ || !T.canvas)
        return;
    QPainter& c = *T.canvas;
    const bool own = &T == &area;
    c.save();
    c.translate(T.left, T.top);
    const int W = T.width, H = T.height;
    const int L = s(5, T);
    V.tick_len = std::uint16_t(L);
    c.fillRect(QRect(0, 0, W, H), ui_color(V.background));
    c.setFont(arial(10, true));
    const int hx = c.fontMetrics().height();
    const int B = s(2, T) + hx + s(5, T);
    c.setFont(arial(9, true));
    const int h = c.fontMetrics().height();
    const int Tb = 3 * h;
    // The plot gets what the title band, the marks, the label line and the x title leave: with H
    // 330, h 15, hx 16 and a ratio of 1 that is 330 - 4 - 45 - 5 - 15 - 23 = 238.
    V.plot_height = H - s(4, T) - Tb - L - h - B;
    // Run on each way out once the layout is known. The image is copied before the band and the
    // cursors are painted, so those can later be wiped by copying pieces of back_buffer over them.
    auto finish = [&] {
        c.restore();
        if (own) {
            back_buffer = image->picture().copy();
            if (V.plot_width > 0 && V.plot_height > 0) {
                if (band_on)
                    draw_band();
                draw_cursors(nullptr);
            }
            draw_strip();
        }
    };
    y_tick_list.clear();
    x_tick_list.clear();
    if (own) {
        marks.clear();
        // The old point areas hold pointers into marks, which has just been emptied, so the chain
        // is cut before an early exit can leave it reachable.
        point_layer.child = nullptr;
    }
    // Too small to plot: zero sizes tell the cursor and pan code to do nothing.
    if (V.plot_height <= 0 || 2 * s(35, T) >= W) {
        V.plot_height = V.plot_width = 0;
        finish();
        return;
    }
    V.plot_bottom = Tb + V.plot_height;

    // the view window and the ranges
    const std::uint32_t count = GetCount();
    if (V.auto_view) {
        if (count == 0)
            view_first = view_end = 0;
        else {
            view_first = first;
            view_end =
                std::uint32_t(V.slot_limit) + 1 < count ? ring_add(first, std::uint32_t(V.slot_limit) + 1) : head;
        }
        autoscale(V);
        if (count) {
            V.x_min = slot_x(view_first);
            // The last x comes from the slot before view_end; adding N first keeps the unsigned
            // index from dropping below zero when view_end is 0.
            V.x_max = slot_x(view_end + N - 1);
            if (V.x_min == V.x_max) {
                V.x_max += 1;
                V.x_min -= 1;
            }
        } else {
            V.x_min = 0.0;
            V.x_max = 1.0;
        }
    } else {
        for (int ch = 0; ch < channel_count; ++ch) {
            V.scales[ch].max = V.scales[ch].held_max;
            V.scales[ch].min = V.scales[ch].held_min;
        }
        view_first = ring_add(first, std::uint32_t(std::max(0, V.first_shown)));
        view_end = ring_add(view_first, std::uint32_t(std::max(0, V.shown_count)));
        V.x_min = slot_x(view_first) + V.start_margin;
        V.x_max = slot_x(view_end) - V.end_margin;
    }

    // y ticks and the plot's left side
    const int ac = V.axis_channel < channel_count ? V.axis_channel : 0;
    const _Cmx_Scale& ys = V.scales[ac];
    const double R = ys.max - ys.min;
    c.setFont(arial(8));
    const int h8 = c.fontMetrics().height();
    // Allows one y tick per three label heights: a plot of 238 pixels with labels 14 high gives 5.
    const int M = V.plot_height / (3 * h8);
    y_label_width = 0;
    if (cmx_value_ticks(ys.min, ys.max, M, y_ticks)) {
        const double most = std::trunc(R / y_ticks.step) + 2;
        double t = y_ticks.first;
        for (int i = 0; t <= ys.max && i < most && i < 1000; ++i, t = snap(t + y_ticks.step))
            y_label_width = std::max(y_label_width, chartx::text_width(c, format_float(y_ticks.pattern, t)));
    }
    // The plot starts right of the widest y label, so the y ticks must be known first; the x ticks
    // need the resulting width and follow later.
    V.plot_left = s(5, T) + y_label_width + s(3, T) + L / 2;
    V.plot_width = W - (s(5, T) + V.plot_left + s(6, T) + L / 2);
    if (V.plot_width <= 0) {
        V.plot_width = 0;
        finish();
        return;
    }
    const int Pl = V.plot_left, Wp = V.plot_width, Pb = V.plot_bottom, Hp = V.plot_height;
    const double xr = V.x_max - V.x_min;

    // x ticks
    chartx::TimeStep ts;
    chartx::time_step(V.x_min, V.x_max, Wp, s(14, T), c, false, ts);
    x_ticks.first = ts.first;
    x_ticks.step = ts.step;
    std::memcpy(x_ticks.pattern, ts.format, sizeof x_ticks.pattern);

    // grid
    c.setPen(QPen(ui_color(CL_GRAY), 1, Qt::DotLine));
    if (y_ticks.step > 0)
        for (double t = y_ticks.first; t <= ys.max && y_tick_list.size() < MAX_TICKS; t = snap(t + y_ticks.step)) {
            // Pixels grow downwards, so the height is taken off the bottom: 50 in a range of
            // 0..100 on 238 pixels lies 119 above Pb. The pair is kept so that fill_readouts can
            // show the exact tick value for a cursor on that pixel.
            const int y = Pb - round_px(Hp * (t - ys.min) / R);
            y_tick_list.push_back(_Cmx_Tick{t, y});
            c.drawLine(Pl, y, Pl + Wp, y);
        }
    if (x_ticks.pattern[0])
        for (double t = x_ticks.first; t <= V.x_max && x_tick_list.size() < MAX_TICKS; t = snap(t + x_ticks.step)) {
            const int x = Pl + round_px(Wp * (t - V.x_min) / xr);
            x_tick_list.push_back(_Cmx_Tick{t, x});
            c.drawLine(x, Pb, x, Pb - Hp);
        }
    c.setPen(QPen(Qt::black, 1));

    // curves and points
    c.save();
    // The extra pixel keeps the right and bottom border inside the clip, and intersecting respects
    // a clip the canvas already has.
    c.setClipRect(QRect(Pl, Pb - Hp, Wp + 1, Hp + 1), Qt::IntersectClip);
    std::vector<_Cmx_Mark> local_marks;
    // Drawing on another canvas collects its marks locally, so the screen's hit areas stay valid.
    std::vector<_Cmx_Mark>& mk = own ? marks : local_marks;
    mk.clear();
    if (count)
        for (int ch = 0; ch < channel_count; ++ch) {
            polyline.clear();
            const _Cmx_Scale& sc = V.scales[ch];
            const double yr = sc.max - sc.min;
            // The first slot at or beyond x_max is still added before the loop ends, so the line
            // runs on to the plot's edge and is cut there by the clip.
            for (std::uint32_t i = view_first;; i = ring_add(i, 1)) {
                if (i == head)
                    break;
                const double x = slot_x(i);
                const double px = chartx::limit_px(Pl + (x - V.x_min) * Wp / xr);
                const double py = chartx::limit_px(Pb - (value(i, ch) - sc.min) * Hp / yr);
                const QPoint q(int(px + 0.5), int(py + 0.5));
                // Neighbouring slots that fall on the same pixel add one vertex.
                if (polyline.empty() || polyline.back() != q)
                    polyline.push_back(q);
                // Marks come from channel 0 even when its curve is hidden, since visible is tested
                // only for the line.
                if (ch == 0 && ring[i].is_point && mk.size() < MAX_MARKS)
                    mk.push_back(_Cmx_Mark{q.x(), q.y(), ring[i].raw, ring[i].number, i});
                if (x >= V.x_max)
                    break;
            }
            if (visible[ch] && !polyline.empty()) {
                c.setPen(QPen(ui_color(colours[ch]), 1));
                c.drawPolyline(polyline.data(), int(polyline.size()));
            }
        }
    if (own) {
        // the point layer's chain: exactly the points of this drawing
        point_layer = _Cmx_Area{};
        point_layer.width = area.width;
        point_layer.height = area.height;
        for (std::size_t k = 0; k < mk.size(); ++k) {
            _Cmx_Area& a = point_areas[k];
            a.left = mk[k].px - 5;
            a.top = mk[k].py - 5;
            // Points into mk, so mk must not grow or be cleared while these areas are in use.
            a.data = &mk[k];
            a.next = k + 1 < mk.size() ? &point_areas[k + 1] : nullptr;
        }
        point_layer.child = mk.empty() ? nullptr : &point_areas[0];
    }
    if (points_shown) {
        c.setBrush(Qt::NoBrush);
        for (const _Cmx_Mark& m : mk) {
            // The selection wins over the interval colour, so a selected point inside the interval
            // stays recognisable.
            if (m.number == selected && selection_valid && point_edit)
                c.setPen(QPen(ui_color(selected_colour), 2));
            else if (interval_on && m.number >= interval_start && m.number <= interval_end)
                c.setPen(QPen(ui_color(interval_colour), 1));
            else
                c.setPen(QPen(Qt::black, 1));
            c.drawEllipse(QRect(QPoint(m.px - 5, m.py - 5), QPoint(m.px + 5, m.py + 5)));
        }
        c.setPen(QPen(Qt::black, 1));
    }
    c.restore();

    const QPen black(Qt::black, 1), grey(ui_color(CL_GRAY), 1);
    // y axis: title, labels, major and minor marks
    c.setFont(arial(9, true));
    {
        const int tw = c.fontMetrics().horizontalAdvance(y_title);
        c.fillRect(QRect(h / 2, Tb - 2 * h, tw + 2, h), ui_color(V.background));
        c.setPen(ui_color(CL_BLUE));
        graph_draw_text_rect(c, GRect{h / 2, Tb - 2 * h, h / 2 + tw + 2, Tb - h}, 0, y_title);
    }
    c.setFont(arial(8));
    if (y_ticks.step > 0 && R > 0) {
        auto row = [&](double v) { return Pb - round_px(Hp * (v - ys.min) / R); };
        for (const _Cmx_Tick& t : y_tick_list) {
            c.setPen(black);
            text_box(c, s(5, T), t.pixel - h8 / 2, Pl - s(3, T) - L / 2 - s(5, T), h8, 1,
                     format_float(y_ticks.pattern, t.value));
            c.drawLine(Pl - L / 2 - 1, t.pixel, Pl + L - 1, t.pixel);
        }
        // The pixel length of one major step decides into how many parts it is split. Marks below
        // the first tick are drawn separately, as the range can begin before it.
        const int v = chartx::minor_parts(Hp * y_ticks.step / R);
        const double minor = y_ticks.step / v;
        c.setPen(grey);
        for (double t = y_ticks.first - minor; t > ys.min; t -= minor)
            c.drawLine(Pl - L / 2, row(t), Pl, row(t));
        for (const _Cmx_Tick& t : y_tick_list)
            for (int i = 1; i < v; ++i) {
                const double mv = t.value + i * minor;
                // Stops before the next major tick, so rounding cannot put a grey mark on top of a
                // black one.
                if (mv >= t.value + y_ticks.step || mv >= ys.max)
                    break;
                c.drawLine(Pl - L / 2, row(mv), Pl, row(mv));
            }
    }

    // title and x axis
    c.setFont(arial(12, true));
    c.setPen(ui_color(CL_NAVY));
    text_box(c, 0, (Tb - c.fontMetrics().height()) / 2, W, c.fontMetrics().height(), 2, title);
    c.setFont(arial(10, true));
    c.setPen(ui_color(CL_BLUE));
    text_box(c, 0, H - B + 2, W, hx, 2, x_title);
    c.setFont(arial(8));
    if (x_ticks.pattern[0] && xr > 0) {
        auto col = [&](double v) { return Pl + chartx::cut_px((v - V.x_min) * Wp / xr); };
        const int v = chartx::minor_parts(Wp * x_ticks.step / xr);
        const double minor = x_ticks.step / v;
        c.setPen(grey);
        for (double t = x_ticks.first - minor; t > V.x_min; t -= minor)
            c.drawLine(col(t), Pb + L / 2, col(t), Pb);
        for (const _Cmx_Tick& t : x_tick_list) {
            c.setPen(black);
            text_box(c, t.pixel - 200, Pb + L + 4, 400, h8, 2, format_float(x_ticks.pattern, t.value));
            c.drawLine(t.pixel, Pb + L / 2 + 1, t.pixel, Pb - L);
            c.setPen(grey);
            for (int i = 1; i < v; ++i) {
                const double mv = t.value + i * minor;
                if (mv >= t.value + x_ticks.step || mv >= V.x_max)
                    break;
                c.drawLine(col(mv), Pb + L / 2, col(mv), Pb);
            }
        }
    }
    c.setPen(black);
    c.setBrush(Qt::NoBrush);
    c.drawRect(Pl, Pb - Hp, Wp, Hp);
    finish();
}

// Shows the whole x range as a bar with the visible window as a box on it. The scroll bar is
// updated last, also when the strip's picture is null.
void CMxGraph::draw_strip()
{
    if (!strip)
        return;
    QImage& pic = strip->picture();
    if (pic.isNull()) {
        update_scroll();
        return;
    }
    QPainter p(&pic);
    p.fillRect(pic.rect(), ui_color(0xDDDDDD));
    const int Ws = pic.width();
    _Bevel_Box box;
    box.canvas = &p;
    box.left = 10;
    box.top = 10;
    box.right = Ws - 10;
    box.bottom = 22;
    box.face = 0xFFFFFF;
    box.width = 1;
    box.raised = 0;
    box.outline = 1;
    box.align = 2;
    graph_draw_bevel_box(box);
    const std::uint32_t count = GetCount();
    if (count > 1) {
        const double total = (count - 1) * X_STEP;
        const int il = 12, it = 12, w = std::max(2, Ws - 24), ib = 20;
        _Bevel_Box inner = box;
        inner.left = il;
        inner.top = it;
        inner.right = il + w;
        inner.bottom = ib;
        inner.face = 0xFF0000;
        inner.outline = 0;
        graph_draw_bevel_box(inner);
        _Bevel_Box win = box;
        // Scales the view onto the bar: with w 600, total 100 and a view of 25..75, the box starts
        // at 12 + 150 = 162 and is 300 wide. It is kept at least 4 pixels wide.
        win.left = il + int(w * view.x_min / total + 0.5);
        win.right = win.left + std::max(4, int(w * (view.x_max - view.x_min) / total + 0.5));
        win.top = it;
        win.bottom = ib - 1;
        win.face = 0x008000;
        win.width = 2;
        win.raised = 1;
        win.outline = 1;
        graph_draw_bevel_box(win);
        // the dimension line from x 0 to the last point
        const int a = il - 2, b = il + w + 1, y = ib + 8;
        p.setPen(QPen(Qt::black, 1));
        p.drawLine(a, ib + 2, a, ib + 18);
        p.drawLine(b, ib + 2, b, ib + 18);
        if (b - a > 14) {
            p.drawLine(a, y, b, y);
            ui_fill_polygon(p, {QPoint(a + 1, y), QPoint(a + 6, y - 3), QPoint(a + 6, y + 3)}, CL_BLACK);
            ui_fill_polygon(p, {QPoint(b - 1, y), QPoint(b - 6, y - 3), QPoint(b - 6, y + 3)}, CL_BLACK);
            p.setFont(arial(8));
            const QString t0 = format_float("0.000", 0.0), t1 = format_float("0.000", total);
            const int w0 = chartx::text_width(p, t0), w1 = chartx::text_width(p, t1), th = p.fontMetrics().height();
            // The two end labels appear only when both fit between the arrows; each gets a filled
            // background that interrupts the line.
            if (w0 + w1 + 22 + 16 < b - a) {
                p.fillRect(QRect(a + 8, y - th / 2, w0, th), ui_color(0xDDDDDD));
                text_box(p, a + 8, y - th / 2, w0, th, 0, t0);
                p.fillRect(QRect(b - 8 - w1, y - th / 2, w1, th), ui_color(0xDDDDDD));
                text_box(p, b - 8 - w1, y - th / 2, w1, th, 1, t1);
            }
        }
    }
    p.end();
    strip->update();
    update_scroll();
}

// Leaves the bar alone while scroll_timer runs, because the user is then moving it and
// on_scroll_timer drives the view. Signals are blocked so that setting the value does not start
// that timer.
void CMxGraph::update_scroll()
{
    if (!scroll || scroll_timer->isActive())
        return;
    const std::uint32_t count = GetCount();
    const double total = count ? (count - 1) * X_STEP : 0;
    const double shown = view.x_max - view.x_min;
    const QSignalBlocker block(scroll.data());
    if (total <= shown) {
        scroll->setEnabled(false);
        return;
    }
    const int mx = scroll->maximum();
    // A view of 25 in a total of 100 with a maximum of 1000 gives a page of 250.
    const int page = std::max(1, int(shown * mx / total));
    scroll->setPageStep(page);
    scroll->setEnabled(true);
    int pos = 0;
    // At the right end the position is set from the page, so the rounding of x_min cannot leave
    // the bar short of it.
    if (view.x_max == total)
        pos = mx - page;
    else if (view.x_min != 0)
        pos = int(view.x_min * mx / total);
    scroll->setValue(pos);
    // Read back after the bar has applied its own limits, so on_scroll_timer compares with the
    // value really held.
    last_scroll = scroll->value();
}
