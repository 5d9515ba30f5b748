// Diagramx: mouse routing, rubber-band zoom, right-button pan, the history scroll
// bar, the cursors with their read-outs and the trigger marks.
#include <QCursor>
#include <QPainter>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTimer>
#include <algorithm>
#include <cmath>

#include "charts/Chartx.h"
#include "charts/Diagramx.h"
#include "platform/Uimage.h"
#include "platform/Uix.h"

using chartx::round_px;

// Turns mouse and scroll input into changes of the visible window, and draws what lies on top of
// the chart: rubber band, cursors and trigger marks. A press picks the item that receives the
// moves and the release, and its handlers store zoom limits, call window_from_zoom and then
// redraw. Overlays are erased by copying from the backing picture and painted through
// screen_item.canvas, which is set just while a painter is open. on_plot_canvas supplies that
// painter to a callback, opening one on the picture or sharing the one of a running redraw.
template <class F>
void Diagramx::on_plot_canvas(F f)
{
    // A second painter on the same image would fail while redraw's is active. In that case redraw
    // also ends the painter and updates the widget, so neither is done here.
    if (drawing_screen_ && screen_item.canvas) {
        f(*screen_item.canvas);
        return;
    }
    QPainter p(&plot_image->picture());
    screen_item.canvas = &p;
    f(p);
    p.end();
    screen_item.canvas = nullptr;
    plot_image->update();
}

// ---- mouse routing ----

void Diagramx::on_mouse_down(Qt::MouseButton button, Qt::MouseButtons shift, int x, int y)
{
    if (!built_)
        return;
    // The item under the press keeps the mouse until release, so a drag goes on when the pointer
    // leaves it. A press on nothing stores null, and the moves that follow are ignored.
    active_item = hit_item(item_list, x, y);
    if (active_item && active_item->on_down)
        (this->*active_item->on_down)(active_item, button, shift, x, y);
}

void Diagramx::on_mouse_move(Qt::MouseButtons shift, int x, int y)
{
    if (active_item && active_item->on_move)
        (this->*active_item->on_move)(active_item, shift, x, y);
}

void Diagramx::on_mouse_up(Qt::MouseButton button, Qt::MouseButtons shift, int x, int y)
{
    if (active_item && active_item->on_up)
        (this->*active_item->on_up)(active_item, button, shift, x, y);
    active_item = nullptr;
}

// Tests an item's children before the item itself, so a cursor handle wins over the plot it lies
// on. The right and bottom edges count as inside. The result is null when nothing is hit.
_Dia_Item* Diagramx::hit_item(_Dia_Item* item, int x, int y)
{
    auto contains = [x, y](const _Dia_Item* i) {
        return i->left <= x && x <= i->left + i->width && i->top <= y && y <= i->top + i->height;
    };
    // Tags of a pair that is not shown do not take the mouse from the plot beneath.
    auto shown_tag = [this](const _Dia_Item* i) {
        // The first two tags belong to the time cursors, the others to the value cursors. A pixel
        // of -1 marks a cursor that has not been placed yet, so its tag has no position to hit.
        const bool time_tag = i == &tag_items[0] || i == &tag_items[1];
        const _Dia_Cursor* cur = static_cast<const _Dia_Cursor*>(i->data);
        return (time_tag ? time_cursors_on : value_cursors_on) && cur->pixel != -1;
    };
    for (; item; item = item->next) {
        for (_Dia_Item* c = item->child; c; c = c->next)
            if (shown_tag(c) && contains(c))
                return c;
        if (contains(item))
            return item;
    }
    return nullptr;
}

// ---- rubber band and pan ----

void Diagramx::plot_mouse_down(_Dia_Item*, Qt::MouseButton button, Qt::MouseButtons, int x, int y)
{
    if (button == Qt::LeftButton) {
        // Keeps the pressed corner apart from band_rect, which is sorted on each move. apply_zoom
        // compares the two to learn the direction of the drag.
        band_x = x;
        band_y = y;
        band_rect = band_prev = QRect(QPoint(x, y), QPoint(x, y));
        zooming = 1;
    } else if (button == Qt::RightButton && window_size() != 0) {
        // last_x and last_y hold the position already applied and pan_x and pan_y the latest one;
        // pan_step moves the view by their difference when the timer fires.
        pan_x = last_x = x;
        pan_y = last_y = y;
        plot_image->setCursor(Qt::SizeAllCursor);
        pan_timer->start();
    }
}

// A left drag redraws the frame at once. A right drag just notes the position, so the costly
// redraws follow the timer and not the number of mouse events.
void Diagramx::plot_mouse_move(_Dia_Item*, Qt::MouseButtons shift, int x, int y)
{
    if ((shift & Qt::LeftButton) && zooming) {
        // Sorts the corners, whichever way the drag goes: a press at (100, 80) and a move to (60,
        // 120) give left 60, top 80, right 100, bottom 120. The old rectangle is kept so that its
        // outline can be erased.
        const QRect r(QPoint(std::min(band_x, x), std::min(band_y, y)),
                      QPoint(std::max(band_x, x), std::max(band_y, y)));
        band_prev = band_rect;
        band_rect = r;
        on_plot_canvas([this](QPainter&) { draw_zoom_frame(); });
    } else if (shift & Qt::RightButton) {
        pan_x = x;
        pan_y = y;
    }
}

void Diagramx::plot_mouse_up(_Dia_Item*, Qt::MouseButton, Qt::MouseButtons, int, int)
{
    if (zooming)
        apply_zoom(band_rect.left(), band_rect.top(), band_rect.right(), band_rect.bottom());
    stop_mouse_action();
}

// Needs an open screen_item.canvas, so it is called from draw or inside on_plot_canvas. The old
// outline is erased before the new one is drawn, and the cursors are painted again because the
// restored strips may have cut through them.
void Diagramx::draw_zoom_frame()
{
    QPainter& c = *screen_item.canvas;
    chartx::restore_strips(c, backing, band_prev.left(), band_prev.top(), band_prev.right(), band_prev.bottom());
    c.setPen(QPen(Qt::white, 1));
    c.setBrush(Qt::NoBrush);
    c.drawRect(band_rect.left(), band_rect.top(), band_rect.right() - band_rect.left(),
               band_rect.bottom() - band_rect.top());
    draw_cursors(nullptr);
}

// Ends the rubber band. A drag to the right and down zooms to the rectangle, a drag in another
// direction sets follow, and a band without width or height just vanishes.
void Diagramx::apply_zoom(int x0, int y0, int x1, int y1)
{
    if (!zooming)
        return;
    on_plot_canvas([&](QPainter& c) { chartx::restore_strips(c, backing, x0, y0, x1, y1); });
    // Cleared before the redraws below, since draw paints the frame again as long as it is set.
    zooming = 0;
    if (x1 <= x0 || y1 <= y0)
        return;
    _Dia_Time& t = scales.time;
    // x1 and y1 are the larger coordinates, so they exceed the pressed corner just when the drag
    // went right and down. A press at (100, 80) released at (60, 120) has x1 = 100, equal to
    // band_x, and so sets follow.
    if (!(band_x < x1) || !(band_y < y1)) {
        t.follow = 1;
        redraw();
        return;
    }
    // Limits the rectangle to the plot. One lying wholly in a margin collapses to zero width or
    // height and is dropped by the next test.
    x0 = std::clamp(x0, t.plot_left, t.plot_left + t.plot_width);
    x1 = std::clamp(x1, t.plot_left, t.plot_left + t.plot_width);
    y0 = std::clamp(y0, t.plot_bottom - t.plot_height, t.plot_bottom);
    y1 = std::clamp(y1, t.plot_bottom - t.plot_height, t.plot_bottom);
    if (x1 == x0 || y1 == y0) {
        redraw();
        return;
    }
    const double d = t.t_max - t.t_min;
    if (!(d >= 1e-12))
        return;
    // Linear from pixels to time: with 0 to 10 shown over 400 px from plot_left = 40, x0 = 140
    // becomes 2.5 and x1 = 240 becomes 5.
    t.zoom_start = t.t_min + d * (x0 - t.plot_left) / t.plot_width;
    t.zoom_end = t.t_min + d * (x1 - t.plot_left) / t.plot_width;
    // The channels are checked in a loop of their own before one is changed, so a range that is
    // too small or not a number cannot leave some channels zoomed and others not.
    for (int c = 0; c < channels; ++c)
        if (!(scales.channel[c].max - scales.channel[c].min >= 1e-12))
            return;
    for (int c = 0; c < channels; ++c) {
        _Dia_Chn& ch = scales.channel[c];
        const double r = ch.max - ch.min;
        // The lower edge y1 gives the minimum, as rows count downward. With plot_bottom = 350, a
        // height of 300 and a range of 0 to 10, y1 = 275 gives 2.5. The channels thus zoom by the
        // same share of their own range.
        const double lo = ch.min + (t.plot_bottom - y1) * r / t.plot_height;
        const double hi = ch.min + (t.plot_bottom - y0) * r / t.plot_height;
        ch.zoom_min = lo;
        ch.zoom_max = hi;
    }
    window_from_zoom();
    redraw();
}

// Applies the last movement first and then ends the pan if the pointer has left the plot.
void Diagramx::on_pan_timer()
{
    pan_step();
    if (!mouse_inside())
        stop_mouse_action();
}

// Shifts the window by the pixels moved since the last applied step, so the traces follow the
// pointer. The zoom limits must be stored before window_from_zoom and redraw run.
void Diagramx::pan_step()
{
    _Dia_Time& t = scales.time;
    // Besides skipping idle ticks, this keeps the divisions below from a zero width or height and
    // makes sure that a newest sample exists.
    if ((pan_x == last_x && pan_y == last_y) || t.plot_height <= 0 || t.plot_width <= 0 || sample_count() == 0)
        return;
    const int v = pan_y - last_y, h = pan_x - last_x;
    for (int c = 0; c < channels; ++c) {
        _Dia_Chn& ch = scales.channel[c];
        // Moving down raises the range, which lowers the traces. 30 px of 300 with a range of 0 to
        // 10 give 1 to 11, and the value 5 drops from 150 to 120 px above the bottom.
        const double shift = v * (ch.max - ch.min) / t.plot_height;
        const double lo = ch.min + shift, hi = ch.max + shift;
        ch.zoom_min = lo;
        ch.zoom_max = hi;
    }
    const double d = t.t_max - t.t_min;
    const double newest = time_of(end == 0 ? capacity - 1 : end - 1);
    // Moving right shows earlier times: 100 px of 400 turn a window of 2 to 4 into 1.5 to 3.5. A
    // window that would pass the newest sample or time 0 is held at that end with its width
    // unchanged.
    const double s = h * d / t.plot_width;
    const double e = t.t_max - s;
    if (e <= newest && t.t_min - s >= 0) {
        t.zoom_start = t.t_min - s;
        t.zoom_end = e;
    } else if (e > newest) {
        t.zoom_start = newest - d;
        t.zoom_end = newest;
    } else {
        t.zoom_start = 0;
        t.zoom_end = d;
    }
    window_from_zoom();
    redraw();
    last_x = pan_x;
    last_y = pan_y;
}

void Diagramx::stop_mouse_action()
{
    if (!built_)
        return;
    plot_image->unsetCursor();
    pan_timer->stop();
}

bool Diagramx::mouse_inside() const
{
    if (!built_)
        return false;
    // One pixel is added to width and height, so the right and bottom edges count as inside, as
    // they do in hit_item.
    const QRect r(plot_image->mapToGlobal(QPoint(0, 0)), plot_image->size() + QSize(1, 1));
    return r.contains(QCursor::pos());
}

// ---- scroll bar ----

void Diagramx::on_scroll_change()
{
    // A running timer is not started again, as that would put off its next tick for as long as the
    // bar keeps moving.
    if (!scroll_timer->isActive())
        scroll_timer->start();
}

void Diagramx::on_scroll_timer()
{
    if (!built_)
        return;
    const int pos = scroll_bar->value();
    // A tick that finds the bar where it was last applied ends the polling. A fast drag therefore
    // causes at most one scroll per tick.
    if (pos == scroll_applied) {
        scroll_timer->stop();
        return;
    }
    scroll_to(pos, SCROLL_MAX);
    scroll_applied = pos;
}

void Diagramx::set_scroll_position(int position)
{
    // Positions the chart sets do not count as moves of the user's: they must not
    // start the scroll timer, which would shift the view to the bar's rounded place.
    const QSignalBlocker block(scroll_bar.data());
    scroll_bar->setValue(position);
    // Read back rather than copied from position, because the bar limits a value to its range and
    // on_scroll_timer compares with what the bar reports.
    scroll_applied = scroll_bar->value();
}

void Diagramx::update_scrollbar()
{
    // While the timer runs, the bar is being moved by the user, and setting it here would pull it
    // away from the pointer.
    if (!built_ || scroll_timer->isActive())
        return;
    const std::uint32_t count = sample_count();
    const std::uint32_t span = std::min(scales.time.span, capacity - 2);
    // The stored time covers one interval fewer than there are samples: 1001 samples with a period
    // of 0.01 make 10.
    const double S = count == 0 ? 0 : period * std::min(count - 1, span);
    const double D = scales.time.t_max - scales.time.t_min;
    if (!(S > D)) {
        scroll_bar->setEnabled(false);
        return;
    }
    // The thumb stands for the visible share: a window of 2 out of 10 takes a fifth of SCROLL_MAX.
    // The range ends at SCROLL_MAX - page, so value plus page reaches SCROLL_MAX at the far end.
    int page = int(D * SCROLL_MAX / S);
    if (page <= 0)
        page = 1;
    {
        // A new range can force the bar to another value, which would signal a change and start
        // the scroll timer.
        const QSignalBlocker block(scroll_bar.data());
        scroll_bar->setRange(0, SCROLL_MAX - page);
        scroll_bar->setPageStep(page);
    }
    scroll_bar->setEnabled(true);
    int pos;
    // The two ends are matched exactly, because the truncating division below could stop a step
    // short of the end.
    if (scales.time.t_max == S)
        pos = SCROLL_MAX - page;
    else if (scales.time.t_min == 0)
        pos = 0;
    else
        pos = int(scales.time.t_min * SCROLL_MAX / S);
    set_scroll_position(pos);
}

// Moves the window's start to p parts in m of the stored time and keeps its width. The test for m
// guards the division.
void Diagramx::scroll_to(int p, int m)
{
    if (!built_ || m <= 0)
        return;
    _Dia_Time& t = scales.time;
    const std::uint32_t count = sample_count();
    const std::uint32_t span = std::min(t.span, capacity - 2);
    const double S = count == 0 ? 0 : period * std::min(count - 1, span);
    const double D = t.t_max - t.t_min;
    const double start = p * S / m;
    t.zoom_start = start;
    t.zoom_end = start + D;
    // With 10 stored and a width of 2, a start of 9 would end at 11, so the window becomes 8 to 10
    // and the bar is set back to 8 tenths of m.
    if (t.zoom_end > S) {
        t.zoom_end = S;
        t.zoom_start = S - D;
        if (S > 0)
            set_scroll_position(int(m * (S - D) / S));
    }
    for (int c = 0; c < channels; ++c) {
        // Scrolling changes the time alone, so the present value ranges are carried into the zoom
        // limits in place of those left by an earlier zoom.
        scales.channel[c].zoom_max = scales.channel[c].max;
        scales.channel[c].zoom_min = scales.channel[c].min;
    }
    window_from_zoom();
    redraw();
}

void Diagramx::resize()
{
    if (!built_)
        return;
    // The layout comes first, since the sizes read below are those it gives to the widgets. The
    // old backing no longer fits the picture and is taken anew.
    layout_children();
    backing = plot_image->picture().copy();
    overview_image->picture();
    scroll_bar->setEnabled(false);
    screen_item.width = plot_image->width();
    screen_item.height = plot_image->height();
    redraw();
}

// ---- cursors ----

void Diagramx::draw_cursors(_Dia_Item* raise)
{
    if (!screen_item.canvas)
        return;
    for (int i = 0; i < 3; ++i)
        if (raise && z_order[i] == raise) {
            // Moves the raised tag to the end of z_order, where it is drawn last and lies on top,
            // and keeps the order of the others: A, B, C, D with B raised becomes A, C, D, B. A
            // tag already in the last place needs no move.
            std::rotate(z_order + i, z_order + i + 1, z_order + 4);
            break;
        }
    if (scales.time.plot_width <= 0 || scales.time.plot_height <= 0)
        return;
    // Placing also draws the cursor lines. This is done for the cursors before the trigger marks
    // and the handles, so that no line crosses a handle.
    if (time_cursors_on) {
        place_time_cursor(&tag_items[0], scales);
        place_time_cursor(&tag_items[1], scales);
    }
    if (value_cursors_on) {
        place_value_cursor(&tag_items[2], scales);
        place_value_cursor(&tag_items[3], scales);
    }
    draw_trigger_marker();
    for (int i = 0; i < 4; ++i) {
        _Dia_Item* e = z_order[i];
        const bool time_tag = e == &tag_items[0] || e == &tag_items[1];
        if (value_cursors_on) {
            if (!time_tag)
                draw_value_tag(e);
            // Here i serves as a channel number, not as a place in z_order: the four passes also
            // refresh the read-outs of channels 0 to 3, and those beyond the channel count are
            // skipped.
            show_value_readouts(scales, i);
        }
        if (time_cursors_on && time_tag)
            draw_time_tag(e, scales);
    }
}

// Keeps a cursor at the same share of the plot when the window changes. position is the distance
// from the left edge in time and range the window width it refers to, so a position of 2.5 in 10
// becomes 1 in a window of 4.
void Diagramx::place_time_cursor(_Dia_Item* tag, _Dia_Scales& s)
{
    _Dia_Cursor& cur = *static_cast<_Dia_Cursor*>(tag->data);
    const _Dia_Time& t = s.time;
    const double d = t.t_max - t.t_min;
    // A cursor not yet placed starts at a quarter of the width if it is number 1, otherwise at
    // three quarters.
    if (cur.pixel == -1 || cur.range == 0) {
        cur.range = d;
        cur.position = cur.number == 1 ? d / 4 : 3 * d / 4;
    } else if (cur.range != d) {
        cur.position = cur.position * d / cur.range;
        cur.range = d;
    }
    const int offset = round_px(t.plot_width * cur.position / d);
    tag->left = t.plot_left + offset - 10;
    tag->top = t.plot_bottom - t.plot_height - 10;
    // Remembers where the line was drawn, so that a drag can erase it there. A value other than -1
    // also makes the tag eligible in hit_item.
    cur.pixel = std::clamp(offset, 0, t.plot_width);
    QPainter& c = *screen_item.canvas;
    c.setPen(QPen(Qt::black, 1));
    c.drawLine(tag->left + 10, tag->top + 20, tag->left + 10, t.plot_bottom);
}

// Works like place_time_cursor, but position counts upward from the plot's lower edge in units of
// the left channel, and the handle sits at the right edge.
void Diagramx::place_value_cursor(_Dia_Item* tag, _Dia_Scales& s)
{
    _Dia_Cursor& cur = *static_cast<_Dia_Cursor*>(tag->data);
    const _Dia_Time& t = s.time;
    const _Dia_Chn& lc = s.channel[t.left_channel < channels ? t.left_channel : 0];
    const double d = lc.max - lc.min;
    if (cur.pixel == -1 || cur.range == 0) {
        cur.range = d;
        cur.position = cur.number == 1 ? d / 4 : 3 * d / 4;
    } else if (cur.range != d) {
        cur.position = cur.position * d / cur.range;
        cur.range = d;
    }
    const int offset = round_px(t.plot_height * cur.position / d);
    tag->left = t.plot_left + t.plot_width - 10;
    tag->top = t.plot_bottom - offset - 10;
    cur.pixel = std::clamp(offset, 0, t.plot_height);
    QPainter& c = *screen_item.canvas;
    c.setPen(QPen(Qt::black, 1));
    c.drawLine(tag->left, tag->top + 10, t.plot_left, tag->top + 10);
}

void Diagramx::draw_time_tag(_Dia_Item* tag, _Dia_Scales& s)
{
    chartx::draw_handle(*screen_item.canvas, true, tag->left, tag->top, static_cast<_Dia_Cursor*>(tag->data)->number);
    auto value = [&](int i) {
        // The line runs 10 px inside the tag's left edge. On a grid line the tick's own value is
        // shown, free of pixel rounding: over 333 px for 0 to 1 the line for 0.2 is 67 px in,
        // which as a position would read 0.2012.
        const int k = find_time_tick(tag_items[i].left + 10);
        return k >= 0 ? time_ticks[k].value : s.time.t_min + cursors[i].position;
    };
    const double t1 = value(0), t2 = value(1);
    if (t1_out)
        ui_set_caption(t1_out, chartx::format_float("0.0000000", t1));
    if (t2_out)
        ui_set_caption(t2_out, chartx::format_float("0.0000000", t2));
    // The sign is kept, so the difference is negative when the first time is the earlier one.
    if (dt_out)
        ui_set_caption(dt_out, chartx::format_float("0.0000000", t1 - t2));
}

void Diagramx::draw_value_tag(_Dia_Item* tag)
{
    chartx::draw_handle(*screen_item.canvas, false, tag->left, tag->top, static_cast<_Dia_Cursor*>(tag->data)->number);
}

void Diagramx::show_value_readouts(_Dia_Scales& s, int channel)
{
    if (channel >= channels)
        return;
    const int lci = s.time.left_channel < channels ? s.time.left_channel : 0;
    const _Dia_Chn& lc = s.channel[lci];
    const _Dia_Chn& ch = s.channel[channel];
    auto value = [&](int i) {
        const _Dia_Cursor& cur = cursors[i];
        if (channel == lci) {
            // value_ticks holds the left channel's ticks, so other channels cannot use it. They
            // take the same height in their own range: 2.5 out of 0 to 10 is -0.5 on a channel
            // from -1 to 1.
            const int k = find_value_tick(tag_items[i].top + 10);
            return k >= 0 ? value_ticks[k].value : lc.min + cur.position;
        }
        return cur.position * (ch.max - ch.min) / (lc.max - lc.min) + ch.min;
    };
    const double y1 = value(2), y2 = value(3);
    if (y1_out[channel])
        ui_set_caption(y1_out[channel], chartx::format_float("0.0000000", y1));
    if (y2_out[channel])
        ui_set_caption(y2_out[channel], chartx::format_float("0.0000000", y2));
    if (dy_out[channel])
        ui_set_caption(dy_out[channel], chartx::format_float("0.0000000", y1 - y2));
}

// Binary search for a grid line on exactly this row, or -1. For the rows 300, 225, 150, 75 a
// search for 75 tries 225, then 150, then finds entry 3. An empty table gives -1 at once.
int Diagramx::find_value_tick(int row) const
{
    int lo = 0, hi = value_tick_count - 1;
    while (lo <= hi) {
        const int mid = (lo + hi) / 2;
        const int p = value_ticks[mid].pixel;
        if (p == row)
            return mid;
        if (p > row)
            lo = mid + 1;  // rows fall as the values rise
        else
            hi = mid - 1;
    }
    return -1;
}

// The same search for columns, which rise with the values, so the comparison is turned round.
int Diagramx::find_time_tick(int column) const
{
    int lo = 0, hi = time_tick_count - 1;
    while (lo <= hi) {
        const int mid = (lo + hi) / 2;
        const int p = time_ticks[mid].pixel;
        if (p == column)
            return mid;
        if (p < column)
            lo = mid + 1;
        else
            hi = mid - 1;
    }
    return -1;
}

void Diagramx::drag_time_cursor(_Dia_Item* item, Qt::MouseButtons, int x, int y)
{
    if (item != active_item || (x == last_x && y == last_y))
        return;
    _Dia_Time& t = scales.time;
    _Dia_Cursor& cur = *static_cast<_Dia_Cursor*>(item->data);
    // std::clamp requires an upper limit not below the lower one, hence the inner maximum for a
    // plot without width.
    const int offset = std::clamp(x - t.plot_left, 0, std::max(0, t.plot_width));
    if (t.plot_width == 0)
        return;
    cur.position = offset * cur.range / t.plot_width;
    on_plot_canvas([&](QPainter& c) {
        // Handle and line are erased at their old place, which item->left and cur.pixel still
        // hold; draw_cursors then overwrites both. The patch is a pixel larger than the handle on
        // its sides.
        chartx::restore_rect(c, backing, item->left - 1, item->top - 1, item->left + 21, item->top + 21);
        const int lx = t.plot_left + cur.pixel;
        chartx::restore_rect(c, backing, lx - 1, t.plot_bottom - t.plot_height, lx + 1, t.plot_bottom + 1);
        draw_cursors(item);
    });
    last_x = x;
    last_y = y;
}

void Diagramx::drag_value_cursor(_Dia_Item* item, Qt::MouseButtons, int x, int y)
{
    if (item != active_item || (x == last_x && y == last_y))
        return;
    _Dia_Time& t = scales.time;
    _Dia_Cursor& cur = *static_cast<_Dia_Cursor*>(item->data);
    // Measured upward from the bottom: y = 275 with plot_bottom = 350 gives 75, which in a height
    // of 300 and a range of 10 is a position of 2.5.
    const int offset = std::clamp(t.plot_bottom - y, 0, std::max(0, t.plot_height));
    if (t.plot_height == 0)
        return;
    cur.position = offset * cur.range / t.plot_height;
    on_plot_canvas([&](QPainter& c) {
        chartx::restore_rect(c, backing, item->left - 1, item->top - 1, item->left + 21, item->top + 21);
        const int ly = t.plot_bottom - cur.pixel;
        chartx::restore_rect(c, backing, t.plot_left, ly - 1, t.plot_left + t.plot_width, ly + 1);
        draw_cursors(item);
    });
    last_x = x;
    last_y = y;
}

// ---- trigger marks ----

void Diagramx::draw_trigger_marker()
{
    const _Dia_Time& t = scales.time;
    if (!trigger_mark_on || t.plot_width <= 0 || t.plot_height <= 0)
        return;
    QPainter& c = *screen_item.canvas;
    // Saved and restored so that the pens, brush and font set here do not carry over to the cursor
    // handles drawn next.
    c.save();
    const int pl = t.plot_left, pr = t.plot_left + t.plot_width, pb = t.plot_bottom, pt = t.plot_bottom - t.plot_height;
    auto mark = [&](std::vector<QPoint> poly, std::uint32_t outline, QPoint text_centre) {
        c.setPen(QPen(ui_color(outline), 1));
        c.setBrush(ui_color(CL_RED));
        c.drawPolygon(poly.data(), int(poly.size()));
        c.setFont(chartx::arial(8));
        c.setPen(Qt::white);
        c.drawText(QRect(text_centre.x() - 10, text_centre.y() - 10, 20, 20), Qt::AlignCenter, QStringLiteral("T"));
    };
    const QPen dotted(ui_color(CL_RED), 1, Qt::DotLine);
    const double T = trigger_index * period;
    // A trigger time in view gets a dotted line and a mark on the time axis. Otherwise an
    // arrowhead in the lower left or right corner points to the side where it lies.
    if (T >= t.t_min && T <= t.t_max) {
        const int x = pl + round_px(t.plot_width * (T - t.t_min) / (t.t_max - t.t_min));
        // On the plot's edge the line would cover the frame, so just the mark is drawn there.
        if (x > pl && x < pr) {
            c.setPen(dotted);
            c.drawLine(x, pt, x, pb);
        }
        mark({{x, pb - 11}, {x + 7, pb - 4}, {x + 7, pb + 3}, {x - 7, pb + 3}, {x - 7, pb - 4}}, CL_YELLOW,
             {x, pb - 2});
    } else if (T < t.t_min)
        mark({{pl + 2, pb}, {pl + 16, pb - 7}, {pl + 16, pb + 7}}, CL_BLACK, {pl + 11, pb});
    else
        mark({{pr - 2, pb}, {pr - 16, pb - 7}, {pr - 16, pb + 7}}, CL_BLACK, {pr - 11, pb});

    const _Dia_Chn& ch = scales.channel[trigger_channel < channels ? trigger_channel : 0];
    if (trigger_level >= ch.min && trigger_level <= ch.max) {
        // Uses the range of the trigger's own channel, which need not be the one labelled on the
        // left axis. A level outside that range gets an arrowhead at the top or bottom of the left
        // edge instead.
        const int y = pb - round_px(t.plot_height * (trigger_level - ch.min) / (ch.max - ch.min));
        if (y > pt && y < pb) {
            c.setPen(dotted);
            c.drawLine(pl, y, pr, y);
        }
        mark({{pl - 3, y - 7}, {pl + 4, y - 7}, {pl + 11, y}, {pl + 4, y + 7}, {pl - 3, y + 7}}, CL_YELLOW,
             {pl + 3, y});
    } else if (trigger_level > ch.max)
        mark({{pl, pt + 2}, {pl + 7, pt + 16}, {pl - 7, pt + 16}}, CL_BLACK, {pl, pt + 11});
    else
        mark({{pl, pb - 2}, {pl + 7, pb - 16}, {pl - 7, pb - 16}}, CL_BLACK, {pl, pb - 11});
    c.restore();
}
