// DiagramxLt: construction, the sample ring and the choice of view and ranges.
#include "charts/DiagramxLt.h"

#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <cmath>

#include "charts/Chartx.h"
#include "platform/Uimage.h"
#include "platform/Uix.h"

// The panel's resize and the plot image's mouse events reach the chart.
class DiagramxLt::Events : public chartx::Events {
public:
    // The handlers keep a reference to the chart, so this object must not outlive it; events_
    // holds it for the chart.
    explicit Events(DiagramxLt& d)
    {
        on_resize = [&d] { d.on_panel_resize(); };
        on_down = [&d](Qt::MouseButton b, Qt::MouseButtons bs, int x, int y) { d.on_image_mouse_down(b, bs, x, y); };
        on_move = [&d](Qt::MouseButtons bs, int x, int y) { d.on_image_mouse_move(bs, x, y); };
        on_up = [&d](Qt::MouseButton b, Qt::MouseButtons bs, int x, int y) { d.on_image_mouse_up(b, bs, x, y); };
    }
};

namespace {
constexpr std::uint32_t DEFAULT_COLOURS[DiagramxLt::MAX_CHANNELS] = {0xFF0000, 0x008000, 0x000080, 0x0000FF, 0x800000,
                                                                     0x800080, 0xFF00FF, 0x00FF00, 0x000000, 0x00FFFF};
}  // namespace

// Sets up the panel's event filter, the image, the spots, the timer and the ring in that order,
// and marks the chart built last. The early returns skip all of it; only too many channels brings
// up a message.
DiagramxLt::DiagramxLt(QWidget* panel, std::uint8_t n, std::uint32_t c)
{
    time_step = 1.0;
    trace_width = 1;
    first = end = 0;
    layout = _Dlt_Layout{};
    owner_panel = panel;
    if (n > MAX_CHANNELS) {
        ui_message_box(nullptr, QStringLiteral("Errore numero diagram, max: %1!").arg(MAX_CHANNELS),
                       QStringLiteral("Warning"), UI_ICON_ERROR);
        return;
    }
    // A ring needs room for one sample and the free row.
    if (c < 2 || !panel)
        return;
    channel_count = n;
    capacity = c;
    // A row has room for at least four values, so a single-channel chart still steps by 4 from one
    // row to the next.
    row_width = std::max<std::uint32_t>(4, n);
    // Two less than the capacity: add_sample lets the ring grow to max_span + 1 rows, which leaves
    // one free. A larger value would let end catch up with first, and a full ring would then count
    // as empty.
    layout.max_span = c - 2;
    events_ = std::make_unique<Events>(*this);
    events_->panel = panel;
    panel->installEventFilter(events_.get());
    image = new Uimage(panel);
    // The image fills the whole panel, and reset() later takes the size of spots[0] from it, so
    // the geometry has to be set first.
    image->setGeometry(0, 0, panel->width(), panel->height());
    image->show();  // made after the panel was shown it would stay hidden
    events_->plot = image.data();
    image->installEventFilter(events_.get());

    zoom_rect_shown = 0;
    layout.left_channel = layout.right_channel = 0;
    for (int i = 0; i < 5; ++i)
        spots[i] = _Dlt_Spot{};
    // spots[0] stands for the plot and carries the layout; the four cursor handles hang below it
    // as a chain that starts at its child.
    spots[0].data = &layout;
    spots[0].on_press = &DiagramxLt::plot_press;
    spots[0].on_release = &DiagramxLt::plot_release;
    spots[0].on_move = &DiagramxLt::plot_move;
    spots[0].child = &spots[1];
    // Cursor i belongs to spots[i + 1]. The first two handles drag along x and the last two along
    // y, numbered 1 and 2 within each pair.
    for (int i = 0; i < 4; ++i) {
        cursors[i] = _Dlt_Cursor{0, 0, -1, std::uint8_t(i % 2 + 1)};
        _Dlt_Spot& h = spots[i + 1];
        h.width = h.height = 20;
        h.data = &cursors[i];
        h.on_move = i < 2 ? &DiagramxLt::drag_x_cursor : &DiagramxLt::drag_y_cursor;
        if (i < 3)
            h.next = &spots[i + 2];
    }
    spot_list = &spots[0];
    // Lists the handles from the last in the chain to the first.
    handle_order[0] = &spots[4];
    handle_order[1] = &spots[3];
    handle_order[2] = &spots[2];
    handle_order[3] = &spots[1];
    show_x_cursors = show_y_cursors = 0;

    // The timer is only prepared here, not started. Its connection uses events_ as context and so
    // ends with that object.
    pan_timer = std::make_unique<QTimer>();
    pan_timer->setInterval(5);
    QObject::connect(pan_timer.get(), &QTimer::timeout, events_.get(), [this] { on_pan_timer(); });
    std::copy(std::begin(DEFAULT_COLOURS), std::end(DEFAULT_COLOURS), colours);
    for (int i = 0; i < 4; ++i)
        visible[i] = 1;
    // Widened before multiplying, so that a large capacity times the row width is not computed in
    // 32 bits.
    rows.assign(std::size_t(capacity) * row_width, 0.0);
    points.reserve(std::max<std::size_t>(capacity, 10000) + 10);
    back_buffer = image->picture().copy();
    built_ = true;
    reset();
}

DiagramxLt::~DiagramxLt()
{
    // Without a finished construction there may be no timer or image to take down.
    if (!built_)
        return;
    pan_timer->stop();
    if (owner_panel)
        owner_panel->removeEventFilter(events_.get());
    // The panel may have deleted its child image already; the guarded pointer is then null, and
    // the delete below does nothing.
    if (image)
        image->removeEventFilter(events_.get());
    delete image.data();
}

// Forgets the samples by index only, leaving the rows' contents, and goes back to the full view.
// max_span, the colours and the scales are kept.
void DiagramxLt::reset()
{
    first = end = 0;
    view_start = view_end = 0;
    zoom_rect_shown = 0;
    spots[0].canvas = nullptr;
    spots[0].width = image->width();
    spots[0].height = image->height();
    spots[0].left = spots[0].top = 0;
    layout.right_fraction = layout.left_fraction = 0;
    layout.zoom_offset = 0;
    layout.plot_width = layout.plot_height = layout.plot_left = layout.plot_bottom = 0;
    layout.background = 0xDDDDDD;
    layout.full_view = 1;
    layout.margin = 5;
}

// One subtraction is enough only while i is below capacity and n does not exceed it; callers
// reduce larger counts first.
std::uint32_t DiagramxLt::ring_add(std::uint32_t i, std::uint32_t n) const
{
    const std::uint64_t sum = std::uint64_t(i) + n;
    return std::uint32_t(sum >= capacity ? sum - capacity : sum);
}

std::uint32_t DiagramxLt::ring_dist(std::uint32_t a, std::uint32_t b) const
{
    return a >= b ? a - b : capacity - (b - a);
}

// Equal indices mean empty here, which is why one row always has to stay free. The capacity test
// avoids a remainder by zero on a refused chart.
std::uint32_t DiagramxLt::stored_count() const { return capacity ? ring_dist(end, first) % capacity : 0; }

std::uint32_t DiagramxLt::view_count() const { return capacity ? ring_dist(view_end, view_start) % capacity : 0; }

// Stores into the free row, advances first if the ring is at its limit, then advances end. The
// count must match channel_count exactly, otherwise a message appears and nothing is stored.
void DiagramxLt::add_sample(const double* values, std::uint8_t count)
{
    if (!built_)
        return;
    if (count != channel_count || !values) {
        ui_message_box(nullptr, QStringLiteral("Error Diagram Num. Dat"), QStringLiteral("Warning"), UI_ICON_ERROR);
        return;
    }
    std::copy(values, values + count, rows.begin() + std::ptrdiff_t(std::size_t(end) * row_width));
    const std::uint32_t n = ring_dist(end, first);
    // n leaves out the row just written, so after end advances the ring holds at most max_span + 1
    // samples.
    if (n > layout.max_span)
        first = ring_add(first, n - layout.max_span);
    end = ring_add(end, 1);
}

// Overwrites a row in place without moving first or end. The index counts from row 0 of the ring,
// and one at or beyond stored_count() is ignored without a message.
void DiagramxLt::set_sample(const double* values, std::uint8_t count, std::uint32_t index)
{
    if (!built_)
        return;
    if (count != channel_count || !values) {
        ui_message_box(nullptr, QStringLiteral("Error Diagram Num. Dat"), QStringLiteral("Warning"), UI_ICON_ERROR);
        return;
    }
    if (index < stored_count())
        std::copy(values, values + count, rows.begin() + std::ptrdiff_t(std::size_t(index) * row_width));
}

// Chooses the rows to show and the limits of both axes. A zoomed view reuses what set_zoom_window
// stored, along with each scale's zoom_max and zoom_min; the full view works them out from the
// samples.
void DiagramxLt::select_view()
{
    _Dlt_Layout& l = layout;
    const std::uint32_t count = stored_count();
    if (!l.full_view) {
        for (int c = 0; c < channel_count; ++c) {
            l.scales[c].max = l.scales[c].zoom_max;
            l.scales[c].min = l.scales[c].zoom_min;
        }
        view_start = ring_add(first, l.zoom_offset % capacity);
        view_end = ring_add(view_start, l.zoom_count % capacity);
        // The fractions move the edges inward from whole samples, so the axis begins and ends
        // exactly where the zoom was asked for.
        l.x_min = time_of(view_start) + l.left_fraction;
        l.x_max = time_of(view_end) - l.right_fraction;
        return;
    }
    if (count == 0)
        view_start = view_end = 0;
    else {
        view_start = first;
        // Limits the view to max_span + 1 rows from the oldest, for when max_span was reduced
        // after the samples were stored.
        view_end = l.max_span + 1 < count ? ring_add(view_start, l.max_span + 1) : end;
    }
    chartx::ValueSpan spans[MAX_CHANNELS];
    chartx::SlotRuns::of_ring(rows.data(), capacity, row_width, view_start, view_count())
        .scan_all(channel_count, spans);
    for (int c = 0; c < channel_count; ++c) {
        _Dlt_Scale& sc = l.scales[c];
        if (sc.fixed) {
            sc.max = sc.fixed_max;
            sc.min = sc.fixed_min;
        } else {
            // the finite values only: a lost or corrupt value does not take the range with it
            const chartx::ValueSpan& vs = spans[c];
            const double d = vs.hi - vs.lo;
            // Values from 2 to 4 give 1.9 to 4.1; a channel with no usable value gets -1 to 1.
            sc.max = vs.any ? vs.hi + 0.05 * d : 1.0;
            sc.min = vs.any ? vs.lo - 0.05 * d : -1.0;
        }
        // Covers both a fixed range with equal limits and a flat trace, whose margin is zero: a
        // constant 5 is shown from 4 to 6.
        if (sc.max == sc.min) {
            sc.max += 1;
            sc.min -= 1;
        }
    }
    if (count == 0) {
        l.x_min = 0;
        l.x_max = l.max_span * time_step;
    } else {
        l.x_min = time_of(view_start);
        // Steps back from view_end to the last row shown, wrapping from row 0 to capacity - 1.
        l.x_max = time_of(ring_dist(view_end, 1));
        if (l.x_max == l.x_min) {
            l.x_max += 1;
            l.x_min -= 1;
        }
    }
}

// With time_step 1, a zoom from 2.3 to 7.6 gives k0 = 2 and k1 = 8, fractions 0.3 and 0.4, offset
// 2 and count 6; select_view then gets 8 - 0.4 = 7.6 back as the right edge. With fewer than two
// samples the view is left as it was.
void DiagramxLt::set_zoom_window()
{
    if (!built_ || stored_count() <= 1)
        return;
    _Dlt_Layout& l = layout;
    double k0 = 0;
    if (l.x_zoom_min > 0) {
        k0 = std::floor(l.x_zoom_min / time_step);
        l.left_fraction = l.x_zoom_min - k0 * time_step;
    } else {
        l.x_zoom_min = 0;
        l.left_fraction = 0;
    }
    // end is the next row to write, so the newest sample lies one row before it, across the wrap
    // when end is 0.
    const double t_last = time_of(end == 0 ? capacity - 1 : end - 1);
    double k1;
    if (l.x_zoom_max < t_last) {
        k1 = std::floor(l.x_zoom_max / time_step) + 1;
        l.right_fraction = k1 * time_step - l.x_zoom_max;
    } else {
        l.x_zoom_max = t_last;
        l.right_fraction = 0;
        // The quotient can land slightly below a whole number through rounding; the addend keeps
        // floor from dropping a step.
        k1 = std::floor(t_last / time_step + 1e-9);
    }
    // The limits are applied before the conversion, because a negative or oversized double has no
    // defined value as an unsigned integer.
    l.zoom_count = std::uint32_t(std::min(std::max(0.0, k1 - k0), double(capacity - 1)));
    l.zoom_offset = std::uint32_t(std::min(k0, double(capacity - 1)));
    // Makes the next select_view take the zoomed branch, so it comes after the offset and count
    // are in place.
    l.full_view = 0;
}
