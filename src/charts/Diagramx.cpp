// Diagramx: construction, the sample ring, the shown window and its ranges.
#include "charts/Diagramx.h"

#include <QFrame>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <cstring>

#include "charts/Chartx.h"
#include "platform/Uimage.h"
#include "platform/Uix.h"

// The panel's resize and the plot image's mouse events reach the chart.
class Diagramx::Events : public chartx::Events {
public:
    // The handlers capture the chart by reference; the chart owns this object through events_, so
    // the reference holds for as long as they can run.
    explicit Events(Diagramx& d)
    {
        on_resize = [&d] { d.resize(); };
        on_down = [&d](Qt::MouseButton b, Qt::MouseButtons bs, int x, int y) { d.on_mouse_down(b, bs, x, y); };
        on_move = [&d](Qt::MouseButtons bs, int x, int y) { d.on_mouse_move(bs, x, y); };
        on_up = [&d](Qt::MouseButton b, Qt::MouseButtons bs, int x, int y) { d.on_mouse_up(b, bs, x, y); };
    }
};

namespace {
constexpr std::uint32_t DEFAULT_COLOURS[Diagramx::MAX_CHANNELS] = {0x008000, 0xFF0000, 0x000080, 0x0000FF, 0x800000,
                                                                   0x800080, 0xFF00FF, 0x00FF00, 0x000000, 0x00FFFF};
constexpr int OVERVIEW_HEIGHT = 44;
constexpr int SCROLL_HEIGHT = 36;
}  // namespace

// Builds the controls as children of panel, then the tags, timers and ring. An early return leaves
// built_ false with no timers or ring, the state that methods such as add_sample and clear test
// for first.
Diagramx::Diagramx(QWidget* panel, std::uint8_t n, std::uint32_t c)
{
    period = 0.001;
    scales = _Dia_Scales{};
    owner_panel = panel;
    first = end = 0;
    // Too many channels is reported in a message box; a capacity below 2 or a null panel, further
    // down, is refused without one.
    if (n > MAX_CHANNELS) {
        ui_message_box(nullptr, QStringLiteral("Errore numero diagram, max: %1!").arg(MAX_CHANNELS),
                       QStringLiteral("Warning"), UI_ICON_ERROR);
        return;
    }
    // A ring needs room for the newest sample and the free slot.
    if (c < 2 || !panel)
        return;
    channels = n;
    // Slots hold at least four values even with fewer channels. With 2 channels, slot 3 starts at
    // index 12 of samples.
    slot_width = std::max<std::uint32_t>(4, n);
    events_ = std::make_unique<Events>(*this);
    events_->panel = panel;
    panel->installEventFilter(events_.get());

    overview_image = new Uimage(panel);
    scroll_panel = new QFrame(panel);
    scroll_panel->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    scroll_panel->setFocusPolicy(Qt::NoFocus);
    auto* lay = new QVBoxLayout(scroll_panel);
    lay->setContentsMargins(5, 5, 5, 5);
    scroll_bar = new QScrollBar(Qt::Horizontal, scroll_panel);
    scroll_bar->setFocusPolicy(Qt::NoFocus);
    scroll_bar->setRange(0, SCROLL_MAX);
    scroll_bar->setValue(0);
    lay->addWidget(scroll_bar);
    // Connected after the range and value are set, so the setup itself cannot call
    // on_scroll_change. With events_ as context the connection ends when that object is destroyed.
    QObject::connect(scroll_bar, &QScrollBar::valueChanged, events_.get(), [this] { on_scroll_change(); });
    // One past the bar's range, so it equals no position the bar can report.
    scroll_applied = SCROLL_MAX + 1;
    capacity = c;
    // The ring keeps span + 1 samples: capacity 1000 gives span 998 and 999 samples, with one slot
    // free.
    scales.time.span = c - 2;
    plot_image = new Uimage(panel);
    plot_image->setMouseTracking(false);
    events_->plot = plot_image.data();
    plot_image->installEventFilter(events_.get());

    scales.time.left_channel = scales.time.right_channel = 0;
    scales.time.background = 0xDDDDDD;
    scales.time.tick_length = 5;
    scales.time.follow = 1;

    // Tags 0 and 1 drag along time, 2 and 3 along value, and i % 2 + 1 numbers each pair 1 and 2.
    // The data pointers refer to this object's own cursors, which holds because the chart cannot
    // be copied.
    for (int i = 0; i < 4; ++i) {
        cursors[i] = _Dia_Cursor{0, 0, -1, std::uint8_t(i % 2 + 1)};
        _Dia_Item& t = tag_items[i];
        t = _Dia_Item{};
        t.width = t.height = 20;
        t.data = &cursors[i];
        t.on_move = i < 2 ? &Diagramx::drag_time_cursor : &Diagramx::drag_value_cursor;
        if (i < 3)
            t.next = &tag_items[i + 1];
    }
    screen_item = _Dia_Item{};
    screen_item.child = &tag_items[0];
    screen_item.data = &scales;
    screen_item.on_down = &Diagramx::plot_mouse_down;
    screen_item.on_up = &Diagramx::plot_mouse_up;
    screen_item.on_move = &Diagramx::plot_mouse_move;
    item_list = &screen_item;
    // The same four tags in the reverse of their next chain.
    z_order[0] = &tag_items[3];
    z_order[1] = &tag_items[2];
    z_order[2] = &tag_items[1];
    z_order[3] = &tag_items[0];
    active_item = nullptr;
    zooming = 0;
    trigger_mark_on = 0;

    pan_timer = std::make_unique<QTimer>();
    pan_timer->setInterval(5);
    QObject::connect(pan_timer.get(), &QTimer::timeout, events_.get(), [this] { on_pan_timer(); });
    scroll_timer = std::make_unique<QTimer>();
    scroll_timer->setInterval(5);
    QObject::connect(scroll_timer.get(), &QTimer::timeout, events_.get(), [this] { on_scroll_timer(); });
    std::copy(std::begin(DEFAULT_COLOURS), std::end(DEFAULT_COLOURS), colours);
    time_caption = QStringLiteral("T [s]");
    title = QStringLiteral("Analyzer");

    // Channels from the fifth on start hidden until show_channel turns them on.
    for (int i = 0; i < 4; ++i)
        shown[i] = 1;
    samples.assign(std::size_t(capacity) * slot_width, 0.0);
    points.reserve(std::max<std::size_t>(10010, std::size_t(capacity) + 10));
    // Must precede clear() below, which returns at once while built_ is false. The layout also
    // comes before it, because clear() copies the plot image's size into screen_item.
    built_ = true;
    layout_children();
    // children made after the panel was shown stay hidden unless told
    overview_image->show();
    scroll_panel->show();
    plot_image->show();
    backing = plot_image->picture().copy();

    for (_Dia_Chn& ch : scales.channel) {
        ch.name[0] = 0;
        ch.unit[0] = 0;
    }
    band_x = band_y = 0;
    band_rect = band_prev = QRect();
    clear();
}

Diagramx::~Diagramx()
{
    // A refused chart has null timers, so nothing below may run for it.
    if (!built_)
        return;
    pan_timer->stop();
    scroll_timer->stop();
    if (owner_panel)
        owner_panel->removeEventFilter(events_.get());
    if (plot_image)
        plot_image->removeEventFilter(events_.get());
    // The widgets belong to the owner panel; they are gone already when the panel went first.
    delete plot_image.data();
    delete overview_image.data();
    delete scroll_panel.data();
}

// Stacks the children from the bottom up. In a panel 300 high the scroll strip starts at 264, the
// overview at 220, and the plot takes the 220 above; below a height of 80 the plot gets 0.
void Diagramx::layout_children()
{
    const int w = owner_panel->width(), h = owner_panel->height();
    scroll_panel->setGeometry(0, h - SCROLL_HEIGHT, w, SCROLL_HEIGHT);
    overview_image->setGeometry(0, h - SCROLL_HEIGHT - OVERVIEW_HEIGHT, w, OVERVIEW_HEIGHT);
    plot_image->setGeometry(0, 0, w, std::max(0, h - SCROLL_HEIGHT - OVERVIEW_HEIGHT));
    overview_drawn_ = OverviewKey{};  // its picture may have been made anew
}

void Diagramx::show_channel(std::uint8_t flag, std::uint8_t channel)
{
    if (!built_ || channel >= channels)
        return;
    shown[channel] = flag;
    redraw();
}

// Needs a below capacity and n at most capacity, since it wraps only once. The 64-bit sum keeps
// large capacities from overflowing before the wrap.
std::uint32_t Diagramx::ring_add(std::uint32_t a, std::uint32_t n) const
{
    const std::uint64_t s = std::uint64_t(a) + n;
    return std::uint32_t(s >= capacity ? s - capacity : s);
}

// Steps forward from b to a. With capacity 10, from slot 8 to slot 2 is 10 - 6 = 4.
std::uint32_t Diagramx::ring_distance(std::uint32_t a, std::uint32_t b) const
{
    return a >= b ? a - b : capacity - (b - a);
}

// Both indices at 0 mean empty, the state clear() sets. Equal indices elsewhere would count as a
// full ring, which the free slot kept by add_sample prevents.
std::uint32_t Diagramx::sample_count() const
{
    if (first == 0 && end == 0)
        return 0;
    if (first < end)
        return end - first;
    return capacity - first + end;
}

std::uint32_t Diagramx::window_size() const
{
    if (window_first == 0 && window_end == 0)
        return 0;
    if (window_first < window_end)
        return window_end - window_first;
    return capacity - window_first + window_end;
}

// Empties the ring by resetting its indices; the stored values stay in samples until overwritten.
// Returns to follow mode but keeps span, period and the channel ranges, and does not redraw.
void Diagramx::clear()
{
    if (!built_)
        return;
    first = end = 0;
    window_first = window_end = 0;
    zooming = 0;
    screen_item.canvas = nullptr;
    screen_item.width = plot_image->width();
    screen_item.height = plot_image->height();
    screen_item.left = screen_item.top = 0;
    _Dia_Time& t = scales.time;
    t.trim_end = t.trim_start = 0;
    t.window_offset = 0;
    t.plot_width = t.plot_height = t.plot_left = t.plot_bottom = 0;
    t.background = 0xDDDDDD;
    t.follow = 1;
    t.tick_length = 5;
    band_x = band_y = 0;
    band_rect = band_prev = QRect();
}

// Writes the free slot first, then drops the oldest samples, then moves end. Does not redraw.
void Diagramx::add_sample(const double* v, std::uint8_t k)
{
    if (!built_)
        return;
    if (k != channels || !v) {
        ui_message_box(nullptr, QStringLiteral("Error Diagram Num. Dat"), QStringLiteral("Warning"), UI_ICON_ERROR);
        return;
    }
    std::copy(v, v + k, samples.begin() + std::ptrdiff_t(std::size_t(end) * slot_width));
    // The owner may set span up to the ring's size; the ring keeps one slot free.
    const std::uint32_t span = std::min(scales.time.span, capacity - 2);
    // Measured before end moves, so the new sample is not in n. With capacity 5 and span 3, the
    // fifth sample finds n = 4, first moves to 1, end wraps to 0, and 4 samples remain. A span
    // lowered by the owner drops the whole surplus at once.
    const std::uint32_t n = ring_distance(end, first);
    if (n > span)
        first = ring_add(first, n - span);
    end = ring_add(end, 1);
}

void Diagramx::rescale()
{
    if (!built_)
        return;
    scales.time.follow = 1;
    redraw();
}

// Sets window_first, window_end and the axis limits in s. Zoom mode replays the values that
// window_from_zoom left in s.time and each channel's zoom_max and zoom_min; follow mode derives
// them from the ring.
void Diagramx::window_and_ranges(_Dia_Scales& s)
{
    _Dia_Time& t = s.time;
    const std::uint32_t count = sample_count();
    const std::uint32_t span = std::min(t.span, capacity - 2);
    if (!t.follow) {
        for (int c = 0; c < channels; ++c) {
            s.channel[c].max = s.channel[c].zoom_max;
            s.channel[c].min = s.channel[c].zoom_min;
        }
        // The remainders keep both counts within what ring_add can wrap. Here window_end is the
        // slot whose time, less trim_end, is the right edge; in follow mode it lies one past the
        // last sample shown.
        window_first = ring_add(first, t.window_offset % capacity);
        window_end = ring_add(window_first, t.window_count % capacity);
        t.t_min = time_of(window_first) + t.trim_start;
        t.t_max = time_of(window_end) - t.trim_end;
        return;
    }
    if (count == 0)
        window_first = window_end = 0;
    else {
        window_first = first;
        // More than span + 1 samples can be stored if span was lowered after they arrived; the
        // window then covers the first span + 1 of them.
        window_end = span + 1 < count ? ring_add(first, span + 1) : end;
    }
    // The free channels' extremes over the window's finite values (a lost or corrupt
    // value does not take the range with it).
    const std::uint32_t n = count != 0 ? window_size() : 0;
    chartx::ValueSpan spans[MAX_CHANNELS];
    chartx::SlotRuns::of_ring(samples.data(), capacity, slot_width, window_first, n).scan_all(channels, spans);
    for (int c = 0; c < channels; ++c) {
        _Dia_Chn& ch = s.channel[c];
        if (ch.fixed) {
            ch.max = ch.set_max;
            ch.min = ch.set_min;
            // Equal limits would give the axis no height, so a fixed range of 5 to 5 becomes 4 to
            // 6.
            if (ch.max == ch.min) {
                ch.max += 1;
                ch.min -= 1;
            }
            continue;
        }
        const chartx::ValueSpan& vs = spans[c];
        if (!vs.any) {
            ch.max = 1;
            ch.min = -1;
            continue;
        }
        const double d = vs.hi - vs.lo;
        // A 5 % margin on both sides: values from 0 to 10 give -0.5 to 10.5.
        if (d != 0) {
            ch.max = vs.hi + 0.05 * d;
            ch.min = vs.lo - 0.05 * d;
        } else {
            // A flat trace gets one unit either way. The clamp keeps that unit effective: at 1e17
            // a double plus 1 is unchanged, and max would equal min.
            ch.max = std::clamp(vs.hi, -2147483648.0, 2147483648.0) + 1;
            ch.min = std::clamp(vs.lo, -2147483648.0, 2147483648.0) - 1;
        }
    }
    if (count == 0) {
        t.t_min = 0;
        t.t_max = span * period;
    } else {
        t.t_min = time_of(window_first);
        // ring_distance(window_end, 1) steps back one slot with wrap, so window_end 0 gives
        // capacity - 1.
        t.t_max = time_of(ring_distance(window_end, 1));
        // A single sample has both ends at time 0; the axis then runs from -1 to 1.
        if (t.t_max == t.t_min) {
            t.t_max += 1;
            t.t_min -= 1;
        }
    }
}

// Turns the zoom times into whole sample steps plus the trims that restore the exact edges. It
// also pulls zoom_start and zoom_end into the stored time range. Only the time side is handled, so
// each channel's zoom_max and zoom_min must be set separately. Needs a positive period.
void Diagramx::window_from_zoom()
{
    if (!built_ || sample_count() < 2)
        return;
    _Dia_Time& t = scales.time;
    double k0 = 0;
    if (t.zoom_start > 0) {
        k0 = std::floor(t.zoom_start / period);
        t.trim_start = t.zoom_start - k0 * period;
    } else {
        t.zoom_start = 0;
        t.trim_start = 0;
    }
    const double last = time_of(end == 0 ? capacity - 1 : end - 1);
    double k1;
    if (t.zoom_end >= last) {
        t.zoom_end = last;
        t.trim_end = 0;
        // The small addend stops a quotient just under a whole number from losing the newest
        // sample.
        k1 = std::floor(last / period + 1e-9);
    } else {
        // Rounds to the step after zoom_end, which still exists because zoom_end lies before the
        // newest sample.
        k1 = std::floor(t.zoom_end / period) + 1;
        t.trim_end = k1 * period - t.zoom_end;
    }
    const double count = std::max(0.0, k1 - k0);
    // Bounded while still a double, since converting one too large for 32 bits is undefined.
    t.window_count = std::uint32_t(std::min(count, double(capacity - 1)));
    t.window_offset = std::uint32_t(std::min(k0, double(capacity - 1)));
    t.follow = 0;
}
