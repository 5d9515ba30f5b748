// CMxGraph: construction, the slot ring and the two interpolated curves.
#include "cam/CMxGraph.h"

#include <QFrame>
#include <QScrollBar>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <cmath>

#include "charts/Chartx.h"
#include "core/Messaggi.h"
#include "platform/Uimage.h"
#include "platform/Uix.h"

// Routes the widgets' events to the graph. It is also the context object of the scroll bar and
// timer connections, so those end when it is destroyed.
class CMxGraph::Events : public chartx::Events {
public:
    explicit Events(CMxGraph& g)
    {
        on_resize = [&g] { g.on_panel_resize(); };
        on_down = [&g](Qt::MouseButton b, Qt::MouseButtons bs, int x, int y) { g.on_image_mouse_down(b, bs, x, y); };
        on_move = [&g](Qt::MouseButtons bs, int x, int y) { g.on_image_mouse_move(bs, x, y); };
        on_up = [&g](Qt::MouseButton b, Qt::MouseButtons bs, int x, int y) { g.on_image_mouse_up(b, bs, x, y); };
    }
};

namespace {
constexpr std::uint32_t DEFAULT_COLOURS[CMxGraph::MAX_CHANNELS] = {0x008000, 0xFF0000, 0x000080, 0x0000FF, 0x800000,
                                                                   0x800080, 0xFF00FF, 0x00FF00, 0x000000, 0x00FFFF};
Msg3 msg_cam_title = {"CAMMA", "CAM", "CAM"};
constexpr int STRIP_HEIGHT = 44, BOTTOM_HEIGHT = 36;
}  // namespace

CMxGraph::CMxGraph(QWidget* panel, std::uint8_t n, std::uint32_t capacity)
{
    owner_panel = panel;
    // Each early return leaves built_ false and channel_count 0, which the data methods, the
    // resize and the destructor check before touching any widget.
    if (n > MAX_CHANNELS) {
        ui_message_box(nullptr, QStringLiteral("Errore numero diagram, max: %1!").arg(MAX_CHANNELS),
                       QStringLiteral("Warning"), UI_ICON_WARNING);
        return;
    }
    // A ring needs room for two points and the free slot.
    if (!panel || capacity < 2 * SLOTS_PER_POINT + 2)
        return;
    channel_count = n;
    N = capacity;
    title = msg3(msg_cam_title);
    events_ = std::make_unique<Events>(*this);
    events_->panel = panel;
    panel->installEventFilter(events_.get());

    strip = new Uimage(panel);
    bottom = new QFrame(panel);
    bottom->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    bottom->setFocusPolicy(Qt::NoFocus);
    scroll = new QScrollBar(Qt::Horizontal, bottom);
    scroll->setRange(0, 10000);
    scroll->setValue(0);
    scroll->setFocusPolicy(Qt::NoFocus);
    image = new Uimage(panel);
    events_->plot = image.data();
    image->installEventFilter(events_.get());
    // Connected after the range and value are set, so the set-up does not reach
    // on_scroll_change().
    QObject::connect(scroll.data(), &QScrollBar::valueChanged, events_.get(), [this] { on_scroll_change(); });

    drag_timer = std::make_unique<QTimer>();
    drag_timer->setInterval(5);
    QObject::connect(drag_timer.get(), &QTimer::timeout, events_.get(), [this] { on_drag_timer(); });
    scroll_timer = std::make_unique<QTimer>();
    scroll_timer->setInterval(5);
    QObject::connect(scroll_timer.get(), &QTimer::timeout, events_.get(), [this] { on_scroll_timer(); });

    std::copy(std::begin(DEFAULT_COLOURS), std::end(DEFAULT_COLOURS), colours);
    visible[0] = visible[1] = 1;
    ring.assign(N, _Cmx_Slot{});
    polyline.reserve(std::max<std::size_t>(10010, std::size_t(N) + 10));
    marks.reserve(MAX_MARKS);
    point_areas.assign(MAX_MARKS, _Cmx_Area{});

    view = _Cmx_View{};
    view.slot_limit = std::int32_t(N - 2);
    area.data = &view;
    area.on_down = &CMxGraph::graph_down;
    area.on_up = &CMxGraph::graph_up;
    area.on_move = &CMxGraph::graph_move;
    // Hit areas form a tree: the four cursor areas are a sibling list under the plot area, and the
    // point layer is the plot area's next sibling. The pointers lead into this object itself, so
    // it must stay where it was built.
    area.child = &cursor_areas[0];
    area.next = &point_layer;
    for (int i = 0; i < 4; ++i) {
        cursors[i] = _Cmx_Cursor{0, 0, -1, std::uint8_t(i % 2 + 1)};
        _Cmx_Area& a = cursor_areas[i];
        a.width = a.height = 20;
        a.data = &cursors[i];
        a.on_move = &CMxGraph::cursor_move;
        a.next = i < 3 ? &cursor_areas[i + 1] : nullptr;
    }
    // Starts as the reverse of the sibling list, with the last cursor area first.
    cursor_order[0] = &cursor_areas[3];
    cursor_order[1] = &cursor_areas[2];
    cursor_order[2] = &cursor_areas[1];
    cursor_order[3] = &cursor_areas[0];
    // The vector has its full MAX_MARKS size from the start and must not grow later, or pointers
    // to its areas would dangle.
    for (_Cmx_Area& a : point_areas) {
        a.width = a.height = 10;
        a.on_down = &CMxGraph::point_down;
        a.on_up = &CMxGraph::point_up;
        a.on_move = &CMxGraph::point_move;
    }
    // Set before the calls below, because on_panel_resize() and Clear() return at once while it is
    // false.
    built_ = true;
    strip->show();
    bottom->show();
    scroll->show();
    image->show();
    on_panel_resize();
    Clear();
}

CMxGraph::~CMxGraph()
{
    if (!built_)
        return;
    drag_timer->stop();
    scroll_timer->stop();
    if (owner_panel)
        owner_panel->removeEventFilter(events_.get());
    if (image)
        image->removeEventFilter(events_.get());
    // The QPointers turn null once their widget is gone, so a widget already destroyed by its
    // parent is not deleted twice. The scroll bar goes before the frame that holds it.
    delete image.data();
    delete scroll.data();
    delete bottom.data();
    delete strip.data();
}

void CMxGraph::Clear()
{
    if (!built_)
        return;
    // Both indexes at zero mean an empty ring. The old slots are not wiped; AddPoint() rewrites
    // each slot as it takes it into use.
    first = head = 0;
    view_first = view_end = 0;
    band_on = 0;
    band_rect = band_prev = QRect();
    band_press = QPoint();
    area.canvas = nullptr;
    area.left = area.top = 0;
    area.width = image->width();
    area.height = image->height();
    view.start_margin = view.end_margin = 0;
    view.plot_width = view.plot_height = view.plot_left = view.plot_bottom = 0;
    view.first_shown = 0;
    view.background = 0xDDDDDD;
    view.tick_len = 5;
    view.auto_view = 1;
    marks.clear();
    point_layer.child = nullptr;
}

std::uint32_t CMxGraph::GetCount() const
{
    if (!built_ || (first == 0 && head == 0))
        return 0;
    // When head has wrapped behind first, the count runs through the ring's end: N = 100, first =
    // 90 and head = 10 give 20.
    return first < head ? head - first : N + head - first;
}

// Distance from the oldest slot, with N added first so the unsigned subtraction cannot go below
// zero. One point interval is 1.0: with first = 0, slot 30 lies at 1.5.
double CMxGraph::slot_x(std::uint32_t slot) const { return double((slot + N - first) % N) * X_STEP; }

double CMxGraph::value(std::uint32_t slot, int channel) const
{
    // A slot carries the two cam curves; further channels have no data of their own.
    return channel < 2 ? ring[slot % N].value[channel] : 0.0;
}

// Writes the point at head and, unless it is the last, clears the 19 slots behind it for the
// curves. Points therefore sit at slots 0, 20, 40, and three points closed with `last` leave head
// at 41. The curves are not computed here; CalcLinear() and CalcSpline() do that once the points
// are in.
void CMxGraph::AddPoint(std::int32_t v, std::int32_t number, std::uint8_t last)
{
    if (!built_)
        return;
    // A full ring stores nothing more: the head would run into the oldest slot.
    if (GetCount() >= N - 1) {
        ui_message_box(nullptr, QStringLiteral("Error Num Point OverFlow"), QStringLiteral("Warning"), UI_ICON_WARNING);
        return;
    }
    const std::uint32_t at = head;
    _Cmx_Slot& sl = ring[at];
    sl.value[0] = sl.value[1] = v;
    sl.raw = v;
    sl.is_point = 1;
    sl.number = number;
    sl.index = at;
    head = ring_add(head, 1);
    // The point is already stored here and stays, with head just behind it. With N = 100 the point
    // at slot 80 sets head to 81, and 81 + 20 exceeds 99, so the message appears.
    if (std::uint64_t(head) + SLOTS_PER_POINT > N - 1) {
        ui_message_box(nullptr, QStringLiteral("Error Num Point OverFlow"), QStringLiteral("Warning"), UI_ICON_WARNING);
        return;
    }
    if (!last) {
        for (std::uint32_t i = 1; i < SLOTS_PER_POINT; ++i) {
            const std::uint32_t j = ring_add(at, i);
            // Resetting the whole slot also clears is_point and any curve values from an earlier
            // cam.
            ring[j] = _Cmx_Slot{};
            ring[j].index = j;
        }
        head = ring_add(at, SLOTS_PER_POINT);
    }
}

// Changes only the point's own slot; the curves on both sides keep their old values until they are
// calculated again. UpdatePoint() does both and redraws.
void CMxGraph::SetPoint(std::int32_t v, std::uint32_t k)
{
    const std::uint64_t i = std::uint64_t(k) * SLOTS_PER_POINT;
    if (!built_ || i >= head)
        return;
    ring[i].value[0] = ring[i].value[1] = v;
    ring[i].raw = v;
}

std::int32_t CMxGraph::GetPoint(std::uint32_t k) const
{
    const std::uint64_t i = std::uint64_t(k) * SLOTS_PER_POINT;
    // An index past the stored slots gives 0, which a caller cannot tell from a point whose value
    // is 0.
    return built_ && i < head ? ring[i].raw : 0;
}

void CMxGraph::calc_linear_segment(std::uint32_t s)
{
    // The segment needs its far end point stored too, so head must be at least s + 21.
    if (std::uint64_t(s) + SLOTS_PER_POINT + 1 > head)
        return;
    const double a = ring[s].raw, b = ring[s + SLOTS_PER_POINT].raw;
    // Between 100 and 300, slot s + 5 gets 100 + 0.25 * 200 = 150.
    for (int i = 1; i < SLOTS_PER_POINT; ++i)
        ring[s + i].value[0] = a + i * X_STEP * (b - a);
}

void CMxGraph::CalcLinear()
{
    if (!built_)
        return;
    for (std::uint32_t s = 0; std::uint64_t(s) + SLOTS_PER_POINT + 1 <= head; s += SLOTS_PER_POINT)
        calc_linear_segment(s);
}

void CMxGraph::calc_spline_segment(std::uint32_t s)
{
    if (head < 1 || std::uint64_t(s) + SLOTS_PER_POINT + 1 > head)
        return;
    // Number of points, whether or not the last one was closed: head 41 and head 60 both give 3.
    const long n = long((head - 1) / SLOTS_PER_POINT) + 1;
    const long k = long(s / SLOTS_PER_POINT);
    auto P = [&](long j) -> double {
        // The spline reads a point as 16-bit unsigned, while the straight-line curve uses the
        // signed raw value.
        return j < 0 || j >= n ? 0.0 : double(std::uint16_t(ring[std::size_t(j) * SLOTS_PER_POINT].raw));
    };
    const double p0 = P(0);
    double yp = P(k - 1) - p0, y0 = P(k) - p0, y1 = P(k + 1) - p0, y2 = P(k + 2) - p0;
    // The cam repeats with its total rise: the first and last segments see across the ends.
    if (k == 0)
        yp = P(n - 2) - P(n - 1);
    else if (k == n - 2)
        y2 = (P(n - 1) - p0) + (P(1) - p0);
    // Chord lengths between neighbouring points, which lie 1 apart in x. The + 1 also keeps the
    // divisors below above zero.
    const double A = std::sqrt((y0 - yp) * (y0 - yp) + 1), B = std::sqrt((y1 - y0) * (y1 - y0) + 1),
                 C = std::sqrt((y2 - y1) * (y2 - y1) + 1);
    double t0, t1;
    // The longer chord is cut to the length of the shorter, and the slope is taken between the two
    // ends, so the tangent halves the angle. A flat chord followed by a rise of 1.732 (60 degrees)
    // gives 0.577, which is 30 degrees. The next segment finds the same slope at the shared point,
    // so the curve has no kink there.
    if (A > B) {
        const double r = B / A;
        t0 = (y1 - (y0 + r * (yp - y0))) / (1 + r);
    } else {
        const double r = A / B;
        t0 = ((y0 + r * (y1 - y0)) - yp) / (1 + r);
    }
    if (B > C) {
        const double r = C / B;
        t1 = (y2 - (y1 + r * (y0 - y1))) / (1 + r);
    } else {
        const double r = B / C;
        t1 = ((y1 + r * (y2 - y1)) - y0) / (1 + r);
    }
    const double D = y1 - y0;
    // M0 and M1 are the second derivatives at the two ends of the cubic with end slopes t0 and t1.
    // c0 and c1 then make it pass through both points; c0 uses P(k), not y0, to bring back the
    // offset p0. With D = 10 and flat ends, the middle lies at P(k) + 5.
    const double M0 = -2 * (2 * t0 + t1) + 6 * D, M1 = 2 * (2 * t1 + t0) - 6 * D;
    const double c1 = D - (M1 - M0) / 6, c0 = P(k) - M0 / 6;
    for (int i = 1; i < SLOTS_PER_POINT; ++i) {
        const double u = i * X_STEP, w = 1 - u;
        ring[s + i].value[1] = (u * u * u * M1 + w * w * w * M0) / 6 + u * c1 + c0;
    }
}

void CMxGraph::CalcSpline()
{
    if (!built_)
        return;
    for (std::uint32_t s = 0; std::uint64_t(s) + SLOTS_PER_POINT + 1 <= head; s += SLOTS_PER_POINT)
        calc_spline_segment(s);
}

// A moved point changes the tangents at itself and at both neighbours, so spline segments two away
// can change. Segment numbers wrap because the cam repeats: with 5 segments, point 0 recalculates
// 1, 2, 0, 4 and 3. The straight lines change only next to the point.
void CMxGraph::recalc_around(std::uint32_t k)
{
    if (head < 1)
        return;
    const std::uint32_t i = k * SLOTS_PER_POINT, last = head - 1;
    const long segments = long(last / SLOTS_PER_POINT);  // points - 1
    if (segments >= 1) {
        const long b = i == last ? 0 : long(i / SLOTS_PER_POINT);
        for (long d : {1L, 2L, 0L, -1L, -2L}) {
            const long j = ((b + d) % segments + segments) % segments;
            calc_spline_segment(std::uint32_t(j * SLOTS_PER_POINT));
        }
    }
    if (k > 0)
        calc_linear_segment(i - SLOTS_PER_POINT);
    if (i != last)
        calc_linear_segment(i);
}

void CMxGraph::UpdatePoint(std::uint16_t v, std::uint32_t k)
{
    if (!built_)
        return;
    const std::uint64_t i = std::uint64_t(k) * SLOTS_PER_POINT;
    selected = std::int32_t(k);
    selection_valid = 1;
    // Holds the present value scales, since the request below turns the automatic view off; the
    // axes then stay put while a point is edited.
    for (_Cmx_Scale& sc : view.scales) {
        sc.held_max = sc.max;
        sc.held_min = sc.min;
    }
    if (i < head) {
        ring[i].raw = v;
        ring[i].value[0] = ring[i].value[1] = v;
        recalc_around(k);
    }
    view.req_x_start = view.x_min;
    view.req_x_end = view.x_max;
    set_view_from_request(view);
    Redraw();
}

void CMxGraph::set_view_from_request(_Cmx_View& v)
{
    const std::uint32_t count = GetCount();
    if (count < 2)
        return;
    double S = v.req_x_start, E = v.req_x_end;
    std::int64_t ws = 0, we;
    double sm = 0, em = 0;
    if (S > 0) {
        ws = std::int64_t(S / X_STEP);
        sm = S - double(ws) * X_STEP;
    } else
        S = 0;
    const double xl = double(count - 1) * X_STEP;
    if (E >= xl) {
        E = xl;
        we = count - 1;
    } else {
        we = std::int64_t(E / X_STEP) + 1;
        em = double(we) * X_STEP - E;
    }
    // The range is written back after clamping, so the caller can read what was really granted.
    v.req_x_start = S;
    v.req_x_end = E;
    v.shown_count = std::int32_t(we - ws);
    v.first_shown = std::int32_t(ws);
    v.start_margin = sm;
    v.end_margin = em;
    v.auto_view = 0;
}

void CMxGraph::Rescale()
{
    view.auto_view = 1;
    Redraw();
}

void CMxGraph::SetChannelVisible(std::uint8_t on, std::uint8_t channel)
{
    // Also covers a graph that was not built, as its channel_count is 0.
    if (channel >= channel_count)
        return;
    visible[channel] = on;
    Redraw();
}

void CMxGraph::SelectPoint(std::uint32_t k)
{
    selected = std::int32_t(k);
    selection_valid = 1;
    Redraw();
}

void CMxGraph::on_panel_resize()
{
    if (!built_)
        return;
    const int w = owner_panel->width(), h = owner_panel->height();
    // A panel 300 high gives the image 220, then the strip at 220 and the bottom frame at 264. A
    // panel lower than the two bars leaves the image at height 0.
    const int ih = std::max(0, h - STRIP_HEIGHT - BOTTOM_HEIGHT);
    image->setGeometry(0, 0, w, ih);
    strip->setGeometry(0, ih, w, STRIP_HEIGHT);
    bottom->setGeometry(0, ih + STRIP_HEIGHT, w, BOTTOM_HEIGHT);
    scroll->setGeometry(5, 5, std::max(0, w - 10), BOTTOM_HEIGHT - 10);
    back_buffer = image->picture().copy();
    scroll->setEnabled(false);
    // The plot area must follow the image's new size before Redraw().
    area.width = image->width();
    area.height = image->height();
    Redraw();
}
