// DiagramxLt: mouse dispatch, zoom rectangle, right-button pan and the cursors.
#include <QCursor>
#include <QPainter>
#include <QTimer>
#include <algorithm>
#include <cmath>

#include "charts/Chartx.h"
#include "charts/DiagramxLt.h"
#include "platform/Uimage.h"
#include "platform/Uix.h"

// Gives f a painter on the chart's picture and publishes it as spots[0].canvas, which the cursor
// and zoom rectangle drawing uses. During redraw the painter already open is used; otherwise a
// local one is opened, and the pointer must be cleared afterwards because that painter ends with
// this call.
template <class F>
void DiagramxLt::on_canvas(F f)
{
    if (drawing_own_ && spots[0].canvas) {
        f(*spots[0].canvas);
        return;
    }
    QPainter p(&image->picture());
    spots[0].canvas = &p;
    f(p);
    p.end();
    spots[0].canvas = nullptr;
    image->update();
}

// The spot hit by the press stays grabbed until the button is released, so a drag keeps going to
// the same handler even when the pointer leaves the spot.
void DiagramxLt::on_image_mouse_down(Qt::MouseButton button, Qt::MouseButtons shift, int x, int y)
{
    if (!built_)
        return;
    grabbed = hit_test(spot_list, x, y);
    if (grabbed && grabbed->on_press)
        (this->*grabbed->on_press)(grabbed, button, shift, x, y);
}

void DiagramxLt::on_image_mouse_move(Qt::MouseButtons shift, int x, int y)
{
    if (grabbed && grabbed->on_move)
        (this->*grabbed->on_move)(grabbed, shift, x, y);
}

void DiagramxLt::on_image_mouse_up(Qt::MouseButton button, Qt::MouseButtons shift, int x, int y)
{
    if (grabbed && grabbed->on_release)
        (this->*grabbed->on_release)(grabbed, button, shift, x, y);
    grabbed = nullptr;
}

// Children are tried before their parent, so a cursor handle wins over the plot area beneath it.
// Both borders count as inside: a spot at 90 with width 20 takes 90 to 110. Null means that
// nothing was hit.
_Dlt_Spot* DiagramxLt::hit_test(_Dlt_Spot* list, int x, int y)
{
    auto contains = [x, y](const _Dlt_Spot* a) {
        return a->left <= x && x <= a->left + a->width && a->top <= y && y <= a->top + a->height;
    };
    // Handles of cursors that are not shown do not take the mouse from the plot.
    auto shown = [this](const _Dlt_Spot* a) {
        const bool x_handle = a == &spots[1] || a == &spots[2];
        // A pixel of -1 marks a cursor that has not been placed yet, so its handle has no position
        // to hit. The data of each child must point to a _Dlt_Cursor for this cast.
        return (x_handle ? show_x_cursors : show_y_cursors) && static_cast<const _Dlt_Cursor*>(a->data)->pixel != -1;
    };
    for (; list; list = list->next) {
        for (_Dlt_Spot* c = list->child; c; c = c->next)
            if (shown(c) && contains(c))
                return c;
        if (contains(list))
            return list;
    }
    return nullptr;
}

// The left button starts a zoom rectangle of a single point. The right button starts a pan,
// provided there is something in view; both pan points start equal, so the timer does nothing
// until the mouse moves.
void DiagramxLt::plot_press(_Dlt_Spot*, Qt::MouseButton button, Qt::MouseButtons, int x, int y)
{
    if (button == Qt::LeftButton) {
        zoom_anchor = QPoint(x, y);
        zoom_rect = zoom_rect_prev = QRect(QPoint(x, y), QPoint(x, y));
        zoom_rect_shown = 1;
    } else if (button == Qt::RightButton && view_count() != 0) {
        pan_target = mouse_last = QPoint(x, y);
        image->setCursor(Qt::SizeAllCursor);
        pan_timer->start();
    }
}

// A zoom drag is painted at once, while a pan only records where the pointer is. The timer does
// the moving, so several mouse moves between two ticks cost one redraw.
void DiagramxLt::plot_move(_Dlt_Spot*, Qt::MouseButtons shift, int x, int y)
{
    if ((shift & Qt::LeftButton) && zoom_rect_shown) {
        // The old rectangle must be saved before the new one is set, because draw_zoom_rect erases
        // the outline found in zoom_rect_prev.
        zoom_rect_prev = zoom_rect;
        zoom_rect = QRect(QPoint(std::min(zoom_anchor.x(), x), std::min(zoom_anchor.y(), y)),
                          QPoint(std::max(zoom_anchor.x(), x), std::max(zoom_anchor.y(), y)));
        on_canvas([this](QPainter&) { draw_zoom_rect(); });
    } else if (shift & Qt::RightButton)
        pan_target = QPoint(x, y);
}

// Ends whichever gesture was running without looking at the button. Without a pan, stop_pan just
// resets the pointer shape and stops an idle timer.
void DiagramxLt::plot_release(_Dlt_Spot*, Qt::MouseButton, Qt::MouseButtons, int, int)
{
    if (zoom_rect_shown)
        apply_zoom_rect();
    stop_pan();
}

void DiagramxLt::stop_pan()
{
    if (!built_)
        return;
    image->unsetCursor();
    pan_timer->stop();
}

// Needs spots[0].canvas, so it is called through on_canvas or at the end of a draw. It copies the
// old outline away from the back buffer, draws the new one and then repaints the cursors, whose
// lines the copied strips may have cut.
void DiagramxLt::draw_zoom_rect()
{
    QPainter& c = *spots[0].canvas;
    const QRect& p = zoom_rect_prev;
    chartx::restore_strips(c, back_buffer, p.left(), p.top(), p.right(), p.bottom());
    c.setPen(QPen(Qt::white, 1));
    c.setBrush(Qt::NoBrush);
    // Plain differences are used because QRect's width() is one larger. With corners at 10 and 50
    // the width is 40, and drawRect puts the right line on column 50.
    c.drawRect(zoom_rect.left(), zoom_rect.top(), zoom_rect.right() - zoom_rect.left(),
               zoom_rect.bottom() - zoom_rect.top());
    draw_cursors(nullptr);
}

// The direction of the drag selects the action: to the lower right zooms in, any other slanted
// drag returns to the full view. A click or a straight line only removes the outline.
void DiagramxLt::apply_zoom_rect()
{
    int l = zoom_rect.left(), t = zoom_rect.top(), r = zoom_rect.right(), b = zoom_rect.bottom();
    on_canvas([&](QPainter& c) { chartx::restore_strips(c, back_buffer, l, t, r, b); });
    // Cleared before the redraw below, which would otherwise paint the rectangle again.
    zoom_rect_shown = 0;
    if (l >= r || t >= b)
        return;
    _Dlt_Layout& lay = layout;
    // The corners are sorted, so only the anchor tells the direction. From (100, 100) to (60, 150)
    // the right edge is 100, the anchor is not left of it, and the full view is chosen.
    if (zoom_anchor.x() < r && zoom_anchor.y() < b) {
        // Only the part over the plot counts. A rectangle wholly in the margin collapses to equal
        // edges and sets no zoom.
        l = std::clamp(l, lay.plot_left, lay.plot_left + lay.plot_width);
        r = std::clamp(r, lay.plot_left, lay.plot_left + lay.plot_width);
        t = std::clamp(t, lay.plot_bottom - lay.plot_height, lay.plot_bottom);
        b = std::clamp(b, lay.plot_bottom - lay.plot_height, lay.plot_bottom);
        if (l != r && t != b) {
            const double xr = lay.x_max - lay.x_min;
            // Written as a negation so that a NaN range is refused along with one that is too
            // small.
            if (!(xr >= 1e-12))
                return;
            // With the plot starting at 40, 500 pixels wide and showing 0 to 10, edges at 140 and
            // 290 give 2 and 5.
            lay.x_zoom_min = (l - lay.plot_left) * xr / lay.plot_width + lay.x_min;
            lay.x_zoom_max = (r - lay.plot_left) * xr / lay.plot_width + lay.x_min;
            // The ranges of all channels are checked before the next loop writes to one, so the
            // vertical limits are set for all of them or for none.
            for (int c = 0; c < channel_count; ++c)
                if (!(lay.scales[c].max - lay.scales[c].min >= 1e-12))
                    return;
            // Each channel, visible or not, is cut to the same share of its own range. For a
            // rectangle from a quarter to half of the height, 0 to 8 becomes 2 to 4 and -1 to 1
            // becomes -0.5 to 0.
            for (int c = 0; c < channel_count; ++c) {
                _Dlt_Scale& sc = lay.scales[c];
                const double rg = sc.max - sc.min;
                const double lo = (lay.plot_bottom - b) * rg / lay.plot_height + sc.min;
                const double hi = (lay.plot_bottom - t) * rg / lay.plot_height + sc.min;
                sc.zoom_min = lo;
                sc.zoom_max = hi;
            }
            set_zoom_window();
        }
    } else
        lay.full_view = 1;
    redraw();
}

void DiagramxLt::on_pan_timer()
{
    pan_step();
    if (!built_)
        return;
    // The rectangle is one pixel larger each way, so the right and lower borders count as inside,
    // as in hit_test.
    const QRect r(image->mapToGlobal(QPoint(0, 0)), image->size() + QSize(1, 1));
    if (!r.contains(QCursor::pos()))
        stop_pan();
}

// Shifts all ranges by the distance the pointer has moved since the last step. It returns early
// when the pointer rests, when the plot has no size to divide by, or when no samples are stored.
void DiagramxLt::pan_step()
{
    _Dlt_Layout& l = layout;
    if (!built_ || pan_target == mouse_last || l.plot_height <= 0 || l.plot_width <= 0 || stored_count() == 0)
        return;
    const int my = pan_target.y() - mouse_last.y();
    for (int c = 0; c < channel_count; ++c) {
        _Dlt_Scale& sc = l.scales[c];
        // The traces follow the pointer: 30 pixels down in a plot of 300 turns a range of 0 to 10
        // into 1 to 11.
        const double sh = (sc.max - sc.min) * my / l.plot_height;
        const double lo = sc.min + sh, hi = sc.max + sh;
        sc.zoom_min = lo;
        sc.zoom_max = hi;
    }
    const int mx = pan_target.x() - mouse_last.x();
    const double w = l.x_max - l.x_min;
    const double xs = w * mx / l.plot_width;
    // end is the row after the newest sample, so when it is 0 the newest one lies in the last row
    // of the ring.
    const double t_last = time_of(end == 0 ? capacity - 1 : end - 1);
    double lo = l.x_min - xs, hi = l.x_max - xs;
    // At either end the window is pushed back with its width unchanged. Moving 5.5 to 9.5 by 1
    // gives 6.5 to 10.5, and with the last sample at 10 this becomes 6 to 10.
    if (hi > t_last) {
        lo = t_last - w;
        hi = t_last;
    } else if (lo < 0) {
        lo = 0;
        hi = w;
    }
    l.x_zoom_min = lo;
    l.x_zoom_max = hi;
    set_zoom_window();
    redraw();
    // The next step then measures only the movement made after this one.
    mouse_last = pan_target;
}

// ---- cursors ----

void DiagramxLt::place_cursor(int i)
{
    _Dlt_Layout& l = layout;
    _Dlt_Cursor& cur = cursors[i];
    _Dlt_Spot& h = spots[i + 1];
    const bool x_cursor = i < 2;
    const _Dlt_Scale& lc = l.scales[l.left_channel < channel_count ? l.left_channel : 0];
    const double r = x_cursor ? l.x_max - l.x_min : lc.max - lc.min;
    const int n = x_cursor ? l.plot_width : l.plot_height;
    // pos is a distance from the axis minimum, and span is the range it was measured in. A cursor
    // placed for the first time goes to a quarter or three quarters of the axis.
    if (cur.pixel == -1 || cur.span == 0) {
        cur.span = r;
        cur.pos = r * (cur.number == 1 ? 0.25 : 0.75);
    } else if (cur.span != r) {
        // Keeps the cursor at the same place on the screen when the range changes: pos 2 in a span
        // of 8 becomes 1 in a span of 4.
        cur.pos = cur.pos * r / cur.span;
        cur.span = r;
    }
    cur.pixel = chartx::round_px(n * cur.pos / cur.span);
    if (x_cursor) {
        // The handle's centre lies 10 pixels inside its box. The read-outs add this 10 again to
        // recover the cursor's row or column, and hit_test uses the same box.
        h.left = l.plot_left + cur.pixel - 10;
        h.top = l.plot_bottom - l.plot_height - 10;
    } else {
        h.left = l.plot_left + l.plot_width - 10;
        h.top = l.plot_bottom - cur.pixel - 10;
    }
    // The lower limit also keeps a placed cursor from getting -1, the mark of an unplaced one.
    cur.pixel = std::clamp(cur.pixel, 0, n);
    QPainter& c = *spots[0].canvas;
    c.setPen(QPen(Qt::black, 1));
    if (x_cursor)
        c.drawLine(h.left + 10, h.top + 20, h.left + 10, l.plot_bottom);
    else
        c.drawLine(h.left, h.top + 10, l.plot_left, h.top + 10);
}

void DiagramxLt::draw_cursors(_Dlt_Spot* raise)
{
    if (!spots[0].canvas)
        return;
    for (int i = 0; i < 4; ++i)
        if (raise && handle_order[i] == raise) {
            // Moves the raised handle to the end so that it is painted on top: raising the second
            // of a, b, c, d gives a, c, d, b.
            std::rotate(handle_order + i, handle_order + i + 1, handle_order + 4);
            break;
        }
    if (layout.plot_width <= 0 || layout.plot_height <= 0)
        return;
    // All lines are placed and drawn before the first handle, so no line crosses a handle's face.
    if (show_x_cursors) {
        place_cursor(0);
        place_cursor(1);
    }
    if (show_y_cursors) {
        place_cursor(2);
        place_cursor(3);
    }
    QPainter& c = *spots[0].canvas;
    for (int i = 0; i < 4; ++i) {
        _Dlt_Spot* e = handle_order[i];
        const bool x_handle = e == &spots[1] || e == &spots[2];
        const int number = static_cast<_Dlt_Cursor*>(e->data)->number;
        if (show_y_cursors) {
            if (!x_handle)
                chartx::draw_handle(c, false, e->left, e->top, number);
            // The loop counter serves as a channel number here, so the passes address channels 0
            // to 3, and fill_readouts_y ignores numbers beyond the channel count.
            fill_readouts_y(i);
        }
        if (show_x_cursors && x_handle) {
            chartx::draw_handle(c, true, e->left, e->top, number);
            fill_readouts_x();
        }
    }
}

// Binary search for an exact pixel; -1 means no tick there or an empty table. falling is for the
// vertical table, whose rows shrink as the values grow: for 210 in 330, 270, 210 the middle entry
// is too large, so the search goes on to the right.
int DiagramxLt::find_tick(const _Dlt_Tick* table, int count, int pixel, bool falling) const
{
    int lo = 0, hi = count - 1;
    while (lo <= hi) {
        const int mid = (lo + hi) / 2;
        const int p = table[mid].pixel;
        if (p == pixel)
            return mid;
        if ((p < pixel) != falling)
            lo = mid + 1;
        else
            hi = mid - 1;
    }
    return -1;
}

void DiagramxLt::fill_readouts_x()
{
    auto value = [&](int i) {
        // On a tick the read-out shows the tick's own value, so it agrees with the label;
        // elsewhere it is calculated from the cursor's position. place_cursor must have set the
        // handle first.
        const int k = find_tick(x_ticks, x_tick_count, spots[i + 1].left + 10, false);
        return k >= 0 ? x_ticks[k].value : layout.x_min + cursors[i].pos;
    };
    const double v1 = value(0), v2 = value(1);
    const double v[3] = {v1, v2, v1 - v2};
    for (int k = 0; k < 3; ++k)
        if (x_readouts[k])
            ui_set_caption(x_readouts[k], chartx::format_float("0.0000000", v[k]));
}

void DiagramxLt::fill_readouts_y(int channel)
{
    if (channel >= channel_count)
        return;
    const int lci = layout.left_channel < channel_count ? layout.left_channel : 0;
    const _Dlt_Scale& lc = layout.scales[lci];
    const _Dlt_Scale& sc = layout.scales[channel];
    auto value = [&](int i) {
        if (channel == lci) {
            const int k = find_tick(left_ticks, left_tick_count, spots[i + 1].top + 10, true);
            return k >= 0 ? left_ticks[k].value : sc.min + cursors[i].pos;
        }
        // Cursor positions are in units of the left channel and are rescaled for the others. With
        // 0 to 10 on the left, pos 2.5 reads -1 + 2.5 * 2 / 10 = -0.5 on a channel from -1 to 1.
        return sc.min + cursors[i].pos * (sc.max - sc.min) / (lc.max - lc.min);
    };
    const double v1 = value(2), v2 = value(3);
    const double v[3] = {v1, v2, v1 - v2};
    for (int k = 0; k < 3; ++k)
        if (y_readouts[k][channel])
            ui_set_caption(y_readouts[k][channel], chartx::format_float("0.0000000", v[k]));
}

void DiagramxLt::drag_x_cursor(_Dlt_Spot* spot, Qt::MouseButtons, int x, int y)
{
    if (spot != grabbed || QPoint(x, y) == mouse_last)
        return;
    const _Dlt_Layout& l = layout;
    _Dlt_Cursor& cur = *static_cast<_Dlt_Cursor*>(spot->data);
    const int p = std::clamp(x - l.plot_left, 0, std::max(0, l.plot_width));
    if (l.plot_width == 0)
        return;
    cur.pos = p * cur.span / l.plot_width;
    // The handle's box and the line's strip are erased while spot and cur.pixel still hold the old
    // position; draw_cursors then moves both to the new one and raises this handle.
    on_canvas([&](QPainter& c) {
        chartx::restore_rect(c, back_buffer, spot->left - 1, spot->top - 1, spot->left + 21, spot->top + 21);
        const int lx = l.plot_left + cur.pixel;
        chartx::restore_rect(c, back_buffer, lx - 1, l.plot_bottom - l.plot_height, lx + 1, l.plot_bottom + 1);
        draw_cursors(spot);
    });
    mouse_last = QPoint(x, y);
}

void DiagramxLt::drag_y_cursor(_Dlt_Spot* spot, Qt::MouseButtons, int x, int y)
{
    if (spot != grabbed || QPoint(x, y) == mouse_last)
        return;
    const _Dlt_Layout& l = layout;
    _Dlt_Cursor& cur = *static_cast<_Dlt_Cursor*>(spot->data);
    // Rows count downwards, so the distance is taken from the plot's bottom, and a pointer outside
    // the plot leaves the cursor at its border.
    const int p = std::clamp(l.plot_bottom - y, 0, std::max(0, l.plot_height));
    if (l.plot_height == 0)
        return;
    cur.pos = p * cur.span / l.plot_height;
    on_canvas([&](QPainter& c) {
        chartx::restore_rect(c, back_buffer, spot->left - 1, spot->top - 1, spot->left + 21, spot->top + 21);
        const int ly = l.plot_bottom - cur.pixel;
        chartx::restore_rect(c, back_buffer, l.plot_left, ly - 1, l.plot_left + l.plot_width, ly + 1);
        draw_cursors(spot);
    });
    mouse_last = QPoint(x, y);
}
