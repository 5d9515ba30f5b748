// CMxGraph: hit areas, point dragging, rubber-band zoom, panning, the measuring
// cursors and the scroll bar.
#include <QCursor>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>
#include <algorithm>
#include <cmath>

#include "cam/CMxGraph.h"
#include "charts/Chartx.h"
#include "platform/Uimage.h"
#include "platform/Uix.h"

// Turns mouse and scroll bar input into a new view, an edited point or a moved cursor. A press
// picks one area through hit_test, and that area's handlers receive the moves until the release.
// Pan and point drags only record mouse_pos; on_drag_timer does the work in steps. Zoom, pan,
// point drag and scrolling store held y limits and requested x limits, then call
// set_view_from_request and Redraw in that order. The band and the cursors skip the full redraw:
// they paint through on_canvas and wipe their old traces from back_buffer.
template <class F>
void CMxGraph::on_canvas(F f)
{
    // Qt allows one active painter per image, so a call made during Redraw uses the painter that
    // is already open.
    if (drawing_own_ && area.canvas) {
        f(*area.canvas);
        return;
    }
    QPainter p(&image->picture());
    area.canvas = &p;
    f(p);
    p.end();
    area.canvas = nullptr;
    image->update();
}

// Goes through the layers from area along next and takes the first live child that contains the
// point, so earlier layers win. Without a child it falls back to area, or to null outside it. Both
// borders count as inside.
_Cmx_Area* CMxGraph::hit_test(int x, int y)
{
    auto contains = [x, y](const _Cmx_Area* a) {
        return a->left <= x && x <= a->left + a->width && a->top <= y && y <= a->top + a->height;
    };
    // Cursor handles take the mouse only while shown; points only while their markers are.
    auto live = [this](const _Cmx_Area* a) {
        for (int i = 0; i < 4; ++i)
            if (a == &cursor_areas[i])
                return (i < 2 ? x_cursors_shown : y_cursors_shown) && cursors[i].pixel != -1;
        return true;
    };
    for (_Cmx_Area* list = &area; list; list = list->next) {
        for (_Cmx_Area* c = list->child; c; c = c->next)
            if (live(c) && contains(c))
                return c;
    }
    return contains(&area) ? &area : nullptr;
}

void CMxGraph::on_image_mouse_down(Qt::MouseButton button, Qt::MouseButtons shift, int x, int y)
{
    if (!built_)
        return;
    // Kept until the release, so a drag that leaves the point or handle still reaches its
    // handlers.
    captured = hit_test(x, y);
    if (captured && captured->on_down)
        (this->*captured->on_down)(captured, button, shift, x, y);
}

void CMxGraph::on_image_mouse_move(Qt::MouseButtons shift, int x, int y)
{
    if (captured && captured->on_move)
        (this->*captured->on_move)(captured, shift, x, y);
}

void CMxGraph::on_image_mouse_up(Qt::MouseButton button, Qt::MouseButtons shift, int x, int y)
{
    if (captured && captured->on_up)
        (this->*captured->on_up)(captured, button, shift, x, y);
    captured = nullptr;
}

// Left starts the rubber band. Right starts a pan, provided some slots are in view. drag_state 1
// means a pan and 2 a point drag; drag_step chooses by it.
void CMxGraph::graph_down(_Cmx_Area*, Qt::MouseButton button, Qt::MouseButtons, int x, int y)
{
    if (button == Qt::LeftButton) {
        band_press = QPoint(x, y);
        band_rect = band_prev = QRect(QPoint(x, y), QPoint(x, y));
        band_on = 1;
    } else if (button == Qt::RightButton && view_end != view_first) {
        drag_state = 1;
        mouse_pos = last_pos = QPoint(x, y);
        image->setCursor(Qt::SizeAllCursor);
        drag_timer->start();
    }
}

void CMxGraph::graph_move(_Cmx_Area*, Qt::MouseButtons shift, int x, int y)
{
    if ((shift & Qt::LeftButton) && band_on) {
        // The old rectangle is saved before the new one is set, because draw_band wipes band_prev
        // and draws band_rect.
        band_prev = band_rect;
        band_rect = QRect(QPoint(std::min(band_press.x(), x), std::min(band_press.y(), y)),
                          QPoint(std::max(band_press.x(), x), std::max(band_press.y(), y)));
        on_canvas([this](QPainter&) { draw_band(); });
    } else if (shift & Qt::RightButton)
        mouse_pos = QPoint(x, y);
}

void CMxGraph::graph_up(_Cmx_Area*, Qt::MouseButton, Qt::MouseButtons, int, int)
{
    if (band_on)
        zoom();
    stop_drag();
}

void CMxGraph::stop_drag()
{
    if (image)
        image->unsetCursor();
    drag_timer->stop();
    drag_state = 0;
}

// Needs area.canvas to be set, so it is called from on_canvas or from Draw. The cursors are
// redrawn last, since wiping the old outline can cut through them.
void CMxGraph::draw_band()
{
    QPainter& c = *area.canvas;
    const QRect& p = band_prev;
    chartx::restore_strips(c, back_buffer, p.left(), p.top(), p.right(), p.bottom());
    c.setPen(QPen(Qt::white, 1));
    c.setBrush(Qt::NoBrush);
    c.drawRect(band_rect.left(), band_rect.top(), band_rect.right() - band_rect.left(),
               band_rect.bottom() - band_rect.top());
    draw_cursors(nullptr);
}

// The direction of the drag decides: from (100,100) to (200,150) zooms into the band, while ending
// left of or above the press returns to the automatic view. A band without width or height changes
// nothing.
void CMxGraph::zoom()
{
    int l = band_rect.left(), t = band_rect.top(), r = band_rect.right(), b = band_rect.bottom();
    on_canvas([&](QPainter& c) { chartx::restore_strips(c, back_buffer, l, t, r, b); });
    band_on = 0;
    if (r <= l || b <= t)
        return;
    _Cmx_View& v = view;
    if (band_press.x() < r && band_press.y() < b) {
        const int Pl = v.plot_left, Wp = v.plot_width, Pb = v.plot_bottom, Hp = v.plot_height;
        // Only the part over the plot counts; a band entirely beside it shrinks to nothing and the
        // view stays.
        l = std::clamp(l, Pl, Pl + Wp);
        r = std::clamp(r, Pl, Pl + Wp);
        t = std::clamp(t, Pb - Hp, Pb);
        b = std::clamp(b, Pb - Hp, Pb);
        if (r - l != 0 && b - t != 0) {
            const double xr = v.x_max - v.x_min;
            // Ends zooming at a range of 1e-12. The negated comparison also refuses NaN.
            if (!(xr >= 1e-12))
                return;
            v.req_x_start = v.x_min + xr * (l - Pl) / Wp;
            v.req_x_end = v.x_min + xr * (r - Pl) / Wp;
            // The channels are checked before the first held limit is written, so a refusal leaves
            // the held ranges as they were.
            for (int c = 0; c < channel_count; ++c)
                if (!(v.scales[c].max - v.scales[c].min >= 1e-12))
                    return;
            for (int c = 0; c < channel_count; ++c) {
                _Cmx_Scale& sc = v.scales[c];
                const double rg = sc.max - sc.min;
                // Pb - b is the height above the plot's bottom: 50 of 200 pixels in a range of
                // 0..100 gives a lower limit of 25.
                const double lo = sc.min + (Pb - b) * rg / Hp, hi = sc.min + (Pb - t) * rg / Hp;
                sc.held_min = lo;
                sc.held_max = hi;
            }
            set_view_from_request(v);
        }
    } else
        v.auto_view = 1;
    Redraw();
}

void CMxGraph::drag_step()
{
    if (drag_state == 1)
        pan_step();
    else if (drag_state == 2)
        point_drag_step();
}

void CMxGraph::on_drag_timer()
{
    drag_step();
    if (!built_ || !image)
        return;
    const QRect r(image->mapToGlobal(QPoint(0, 0)), image->size() + QSize(1, 1));
    // The pointer is read from the system, so the drag also ends when it has left the image
    // without a move event.
    if (!r.contains(QCursor::pos()))
        stop_drag();
}

// Shifts the view by the travel since last_pos, so the curve follows the mouse: 20 pixels down on
// a 200 pixel plot turns 0..100 into 10..110.
void CMxGraph::pan_step()
{
    _Cmx_View& v = view;
    if (mouse_pos == last_pos || v.plot_height <= 0 || v.plot_width <= 0 || GetCount() == 0)
        return;
    const int dy = mouse_pos.y() - last_pos.y();
    for (int c = 0; c < channel_count; ++c) {
        _Cmx_Scale& sc = v.scales[c];
        const double e = dy * (sc.max - sc.min) / v.plot_height;
        const double lo = sc.min + e, hi = sc.max + e;
        sc.held_min = lo;
        sc.held_max = hi;
    }
    const double xr = v.x_max - v.x_min;
    const double g = (mouse_pos.x() - last_pos.x()) * xr / v.plot_width;
    const double h = v.x_max - g;
    const double last = double(GetCount() - 1) * X_STEP;
    // The window keeps its width and stays within 0 and the last point: a view of 70..100 that
    // ends at the last point stays there when dragged further left.
    if (h <= last && v.x_min - g >= 0) {
        v.req_x_start = v.x_min - g;
        v.req_x_end = h;
    } else if (h > last) {
        v.req_x_start = last - xr;
        v.req_x_end = last;
    } else {
        v.req_x_start = 0;
        v.req_x_end = xr;
    }
    set_view_from_request(v);
    Redraw();
    last_pos = mouse_pos;
}

void CMxGraph::point_down(_Cmx_Area* a, Qt::MouseButton button, Qt::MouseButtons, int x, int y)
{
    if (button != Qt::LeftButton || !points_shown || !point_edit)
        return;
    const _Cmx_Mark& m = *static_cast<const _Cmx_Mark*>(a->data);
    drag_state = 2;
    mouse_pos = last_pos = QPoint(x, y);
    // The drag is measured from these press values, not from the previous step, so rounding does
    // not add up.
    press_y = y;
    press_value = ring[m.slot % N].raw;
    selected = m.number;
    selection_valid = 1;
    drag_slot = m.slot % N;
    image->setCursor(Qt::PointingHandCursor);
    drag_timer->start();
    // This rebuilds marks, so m must not be used after it; the callback gets the member selected
    // instead.
    Redraw();
    if (on_point_selected)
        on_point_selected(selected);
}

void CMxGraph::point_move(_Cmx_Area*, Qt::MouseButtons shift, int x, int y)
{
    if (shift & Qt::LeftButton)
        mouse_pos = QPoint(x, y);
}

void CMxGraph::point_up(_Cmx_Area*, Qt::MouseButton, Qt::MouseButtons, int, int) { stop_drag(); }

void CMxGraph::point_drag_step()
{
    _Cmx_View& v = view;
    if (mouse_pos.y() == last_pos.y() || v.plot_height <= 0)
        return;
    const std::int32_t number = ring[drag_slot].number;
    // Converts pixels to whole units: 10 pixels up on a 200 pixel plot with a range of 1000 gives
    // d = -50, so the value becomes press_value + 50.
    const double d = (mouse_pos.y() - press_y) * (v.scales[0].max - v.scales[0].min) / v.plot_height;
    const double c = std::round(d);  // half away from zero
    double nv = press_value - c;
    if (ring[drag_slot].raw == nv)
        return;
    nv = std::clamp(nv, 0.0, 65535.0);
    const auto value16 = std::uint16_t(nv);
    // Freezes the ranges and the x window at what is shown, so the plot does not rescale under the
    // mouse.
    for (_Cmx_Scale& sc : v.scales) {
        sc.held_max = sc.max;
        sc.held_min = sc.min;
    }
    _Cmx_Slot& sl = ring[drag_slot];
    sl.raw = value16;
    // At a point's own slot both curves have the point's value; recalc_around then works out the
    // surroundings from the point's index.
    sl.value[0] = sl.value[1] = value16;
    recalc_around(drag_slot / SLOTS_PER_POINT);
    v.req_x_start = v.x_min;
    v.req_x_end = v.x_max;
    set_view_from_request(v);
    Redraw();
    last_pos = QPoint(0, mouse_pos.y());
    if (on_point_value)
        on_point_value(value16, number);
}

// ---- cursors ----

void CMxGraph::place_cursor(int i)
{
    // Cursors 0 and 1 move along x, 2 and 3 along y. The offset is in axis units from the lower
    // limit. New cursors start at a quarter or three quarters, and a changed range rescales the
    // offset: 25 of 100 becomes 50 of 200, the same pixel.
    _Cmx_View& v = view;
    _Cmx_Cursor& cur = cursors[i];
    _Cmx_Area& a = cursor_areas[i];
    const bool xc = i < 2;
    const _Cmx_Scale& ys = v.scales[v.axis_channel < channel_count ? v.axis_channel : 0];
    const double r = xc ? v.x_max - v.x_min : ys.max - ys.min;
    const int size = xc ? v.plot_width : v.plot_height;
    if (cur.pixel == -1 || cur.range == 0) {
        cur.range = r;
        cur.offset = r * (cur.number == 1 ? 0.25 : 0.75);
    } else if (cur.range != r) {
        cur.offset = cur.offset * r / cur.range;
        cur.range = r;
    }
    cur.pixel = std::min(chartx::cut_px(size * cur.offset / cur.range + 0.5), size);
    if (xc) {
        // The handle is 20 pixels wide, so 10 is taken off to centre it on the cursor's line.
        a.left = v.plot_left + cur.pixel - 10;
        a.top = v.plot_bottom - v.plot_height - 10;
    } else {
        a.left = v.plot_left + v.plot_width - 10;
        a.top = v.plot_bottom - cur.pixel - 10;
    }
    QPainter& c = *area.canvas;
    c.setPen(QPen(Qt::black, 1));
    if (xc)
        c.drawLine(a.left + 10, a.top + 20, a.left + 10, v.plot_bottom);
    else
        c.drawLine(a.left, a.top + 10, v.plot_left, a.top + 10);
}

void CMxGraph::draw_cursors(_Cmx_Area* raise)
{
    if (!area.canvas)
        return;
    for (int i = 0; i < 4; ++i)
        if (raise && cursor_order[i] == raise) {
            // Moves the raised handle to the end of the order, where it is painted last and so on
            // top: raising the second of 0,1,2,3 gives 0,2,3,1.
            std::rotate(cursor_order + i, cursor_order + i + 1, cursor_order + 4);
            break;
        }
    if (view.plot_width <= 0 || view.plot_height <= 0)
        return;
    if (x_cursors_shown) {
        place_cursor(0);
        place_cursor(1);
    }
    if (y_cursors_shown) {
        place_cursor(2);
        place_cursor(3);
    }
    QPainter& c = *area.canvas;
    for (_Cmx_Area* a : cursor_order) {
        const bool xc = a == &cursor_areas[0] || a == &cursor_areas[1];
        if ((xc && x_cursors_shown) || (!xc && y_cursors_shown))
            chartx::draw_handle(c, xc, a->left, a->top, static_cast<_Cmx_Cursor*>(a->data)->number);
    }
    fill_readouts();
}

void CMxGraph::fill_readouts()
{
    const _Cmx_View& v = view;
    auto tick_value = [](const std::vector<_Cmx_Tick>& list, int pixel, double fallback) {
        // A cursor standing on a tick's pixel shows the tick's exact value, not one recomputed
        // from the pixel.
        for (const _Cmx_Tick& t : list)
            if (t.pixel == pixel)
                return t.value;
        return fallback;
    };
    auto put = [](QWidget* const* out, double a, double b) {
        const double vals[3] = {a, b, a - b};
        for (int k = 0; k < 3; ++k)
            if (out[k])
                ui_set_caption(out[k], chartx::format_float("0.0000000", vals[k]));
    };
    if (x_cursors_shown) {
        const double a = tick_value(x_tick_list, cursor_areas[0].left + 10, v.x_min + cursors[0].offset);
        const double b = tick_value(x_tick_list, cursor_areas[1].left + 10, v.x_min + cursors[1].offset);
        put(x_readouts, a, b);
    }
    if (y_cursors_shown) {
        const int ac = v.axis_channel < channel_count ? v.axis_channel : 0;
        const _Cmx_Scale& as = v.scales[ac];
        for (int ch = 0; ch < std::min<int>(4, channel_count); ++ch) {
            const _Cmx_Scale& sc = v.scales[ch];
            auto val = [&](int i) {
                if (ch == ac)
                    return tick_value(y_tick_list, cursor_areas[i].top + 10, sc.min + cursors[i].offset);
                // Offsets are in the axis channel's units: with an axis range of 100, an offset of
                // 50 is 5 above the minimum of a channel whose range is 10.
                return sc.min + cursors[i].offset * ((sc.max - sc.min) / (as.max - as.min));
            };
            QWidget* const out[3] = {y_readouts[0][ch], y_readouts[1][ch], y_readouts[2][ch]};
            put(out, val(2), val(3));
        }
    }
}

void CMxGraph::cursor_move(_Cmx_Area* a, Qt::MouseButtons, int x, int y)
{
    if (QPoint(x, y) == last_pos)
        return;
    const _Cmx_View& v = view;
    _Cmx_Cursor& cur = *static_cast<_Cmx_Cursor*>(a->data);
    const bool xc = a == &cursor_areas[0] || a == &cursor_areas[1];
    const int size = xc ? v.plot_width : v.plot_height;
    const int p =
        xc ? std::clamp(x - v.plot_left, 0, std::max(0, size)) : std::clamp(v.plot_bottom - y, 0, std::max(0, size));
    if (size <= 0)
        return;
    cur.offset = p * cur.range / size;
    on_canvas([&](QPainter& c) {
        chartx::restore_rect(c, back_buffer, a->left - 1, a->top - 1, a->left + 21, a->top + 21);
        if (xc) {
            // cur.pixel and the handle's position are still the old ones here; place_cursor
            // changes them inside draw_cursors, so the wiping must come first.
            const int lx = v.plot_left + cur.pixel;
            chartx::restore_rect(c, back_buffer, lx - 1, v.plot_bottom - v.plot_height, lx + 1, v.plot_bottom + 1);
        } else {
            const int ly = v.plot_bottom - cur.pixel;
            chartx::restore_rect(c, back_buffer, v.plot_left, ly - 1, v.plot_left + v.plot_width, ly + 1);
        }
        draw_cursors(a);
    });
    last_pos = QPoint(x, y);
}

// ---- scroll bar ----

void CMxGraph::on_scroll_change()
{
    if (built_)
        scroll_timer->start();
}

// Follows the bar until its value is unchanged for one tick, then stops. A burst of slider moves
// thus costs one redraw per tick.
void CMxGraph::on_scroll_timer()
{
    if (!built_)
        return;
    const int pos = scroll->value();
    if (pos == last_scroll) {
        scroll_timer->stop();
        return;
    }
    const std::uint32_t count = GetCount();
    const double total = count ? (count - 1) * X_STEP : 0;
    const double shown = view.x_max - view.x_min;
    const int mx = scroll->maximum();
    if (total <= 0 || mx <= 0) {
        scroll_timer->stop();
        return;
    }
    double start = pos * total / mx, end = start + shown;
    // Past the end the window is pushed back with its width kept, and the bar is set to match
    // without a signal.
    if (end > total) {
        end = total;
        start = total - shown;
        const QSignalBlocker block(scroll.data());
        scroll->setValue(int(mx * (total - shown) / total));
    }
    for (_Cmx_Scale& sc : view.scales) {
        sc.held_max = sc.max;
        sc.held_min = sc.min;
    }
    view.req_x_start = start;
    view.req_x_end = end;
    set_view_from_request(view);
    Redraw();
    last_scroll = scroll->value();
}
