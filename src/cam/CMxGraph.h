#pragma once
// The cam editor's chart: the points of one cam in a ring of slots (20 slots per
// point, the 19 between two points carrying a straight-line and a spline curve),
// drawn with automatic scale and tick choice onto its own image or a printer, with
// point dragging, rubber-band zoom, right-button panning, two pairs of measuring
// cursors, a navigator strip and a scroll bar.
#include <QImage>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QtCore/qnamespace.h>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QPainter;
class QScrollBar;
class QFrame;
class QTimer;
class QWidget;
class Uimage;
class CMxGraph;

struct _Cmx_Slot {
    double value[2] = {};  // 0 straight-line curve, 1 spline curve
    std::int32_t raw = 0;  // the cam point value
    std::uint8_t is_point = 0;
    std::int32_t number = 0;
    std::uint32_t index = 0;
};

struct _Cmx_Scale {
    double max = 0, min = 0;              // shown by the last drawing
    double fixed_max = 0, fixed_min = 0;  // set by the owner
    double held_max = 0, held_min = 0;    // used while the view is not automatic
    std::uint8_t fixed = 0;
};

struct _Cmx_View {
    _Cmx_Scale scales[10];
    std::uint8_t axis_channel = 0;
    double req_x_start = 0, req_x_end = 0;
    double x_min = 0, x_max = 0;
    double start_margin = 0, end_margin = 0;
    std::int32_t plot_width = 0, plot_height = 0, plot_left = 0, plot_bottom = 0;
    std::int32_t slot_limit = 0;
    std::int32_t shown_count = 0, first_shown = 0;
    std::uint16_t tick_len = 5;
    std::uint32_t background = 0xDDDDDD;
    std::uint8_t auto_view = 1;
};

struct _Cmx_Tick {
    double value = 0;
    std::int32_t pixel = 0;
};

struct _Cmx_Mark {
    std::int32_t px = 0, py = 0;
    std::int32_t raw = 0;
    std::int32_t number = 0;
    std::uint32_t slot = 0;
};

struct _Cmx_Cursor {
    double offset = 0;
    double range = 0;
    std::int32_t pixel = -1;
    std::uint8_t number = 1;
};

struct _Cmx_Area;
using CmxPress = void (CMxGraph::*)(_Cmx_Area*, Qt::MouseButton, Qt::MouseButtons, int, int);
using CmxMove = void (CMxGraph::*)(_Cmx_Area*, Qt::MouseButtons, int, int);

// A drawing target and, on the screen, a hit area.
struct _Cmx_Area {
    _Cmx_Area* next = nullptr;
    _Cmx_Area* child = nullptr;
    QPainter* canvas = nullptr;
    std::int32_t width = 0, height = 0, left = 0, top = 0;
    void* data = nullptr;
    CmxPress on_down = nullptr;
    CmxPress on_up = nullptr;
    CmxMove on_move = nullptr;
};

// Tick choice of an axis: first tick, step and label pattern.
struct CmxTicks {
    double first = 0, step = 0;
    char pattern[50] = {};
};
// The value axis for min..max with room for m labels; false when the range has no step.
bool cmx_value_ticks(double min, double max, int m, CmxTicks& out);

class CMxGraph {
public:
    static constexpr int MAX_CHANNELS = 10;
    static constexpr int SLOTS_PER_POINT = 20;
    static constexpr double X_STEP = 0.05;
    static constexpr int MAX_MARKS = 999;

    CMxGraph(QWidget* owner_panel, std::uint8_t channel_count, std::uint32_t capacity);
    ~CMxGraph();
    CMxGraph(const CMxGraph&) = delete;
    CMxGraph& operator=(const CMxGraph&) = delete;
    bool built() const { return built_; }

    // Data
    void Clear();
    void AddPoint(std::int32_t value, std::int32_t number, std::uint8_t last);
    void SetPoint(std::int32_t value, std::uint32_t k);
    std::int32_t GetPoint(std::uint32_t k) const;
    void CalcLinear();
    void CalcSpline();
    void UpdatePoint(std::uint16_t value, std::uint32_t k);
    std::uint32_t GetCount() const;

    // Display
    void Redraw();
    void Rescale();
    void SetChannelVisible(std::uint8_t visible, std::uint8_t channel);
    void SelectPoint(std::uint32_t k);
    void Draw(_Cmx_Area& target, _Cmx_View& view);

    // Mouse, timers and resize (the widgets' events come here; tests call them too).
    void on_image_mouse_down(Qt::MouseButton button, Qt::MouseButtons shift, int x, int y);
    void on_image_mouse_move(Qt::MouseButtons shift, int x, int y);
    void on_image_mouse_up(Qt::MouseButton button, Qt::MouseButtons shift, int x, int y);
    void drag_step();      // one drag timer tick without the pointer check
    void on_drag_timer();  // drag_step, then the drag ends when the pointer left the image
    void on_scroll_timer();
    void on_scroll_change();
    void on_panel_resize();
    void set_view_from_request(_Cmx_View& v);

    double slot_x(std::uint32_t slot) const;
    double value(std::uint32_t slot, int channel) const;
    std::uint32_t ring_add(std::uint32_t i, std::uint32_t n) const { return std::uint32_t((std::uint64_t(i) + n) % N); }

    // Settings the owner writes directly
    std::uint32_t colours[MAX_CHANNELS] = {};
    std::uint8_t visible[MAX_CHANNELS] = {};
    std::uint32_t selected_colour = 0x0000FF;
    std::uint32_t interval_colour = 0x00FFFF;
    std::uint8_t points_shown = 0;
    std::uint8_t point_edit = 1;
    std::int32_t interval_start = 0, interval_end = 2;
    std::uint8_t interval_on = 0;
    std::uint8_t x_cursors_shown = 0, y_cursors_shown = 0;
    QWidget* x_readouts[3] = {};
    QWidget* y_readouts[3][4] = {};
    std::function<void(std::int32_t)> on_point_selected;
    std::function<void(std::uint16_t, std::int32_t)> on_point_value;
    QString y_title = QStringLiteral("F( x )");
    QString x_title = QStringLiteral("[x]");
    QString title;

    // State
    QWidget* owner_panel = nullptr;
    QPointer<Uimage> image;
    QPointer<Uimage> strip;
    QPointer<QFrame> bottom;
    QPointer<QScrollBar> scroll;
    QImage back_buffer;
    std::unique_ptr<QTimer> drag_timer, scroll_timer;
    std::uint8_t channel_count = 0;
    std::uint32_t N = 0;
    std::uint32_t first = 0, head = 0;
    std::vector<_Cmx_Slot> ring;  // the slot ring
    std::vector<QPoint> polyline;
    _Cmx_View view, print_view;
    _Cmx_Area area, print_area;
    // derived axis data of the last drawing
    CmxTicks y_ticks, x_ticks;
    std::int32_t y_label_width = 0;
    std::uint32_t view_first = 0, view_end = 0;
    std::vector<_Cmx_Tick> y_tick_list, x_tick_list;
    std::vector<_Cmx_Mark> marks;
    // hit areas: cursors (x1, x2, y1, y2), the point layer and its points
    _Cmx_Cursor cursors[4];
    _Cmx_Area cursor_areas[4];
    _Cmx_Area* cursor_order[4] = {};
    _Cmx_Area point_layer;
    std::vector<_Cmx_Area> point_areas;
    _Cmx_Area* captured = nullptr;
    // interaction
    std::uint8_t drag_state = 0;
    QPoint mouse_pos, last_pos;
    int press_y = 0;
    std::int32_t press_value = 0;
    std::uint32_t drag_slot = 0;  // slot of the point being dragged
    std::uint8_t band_on = 0;
    QPoint band_press;
    QRect band_rect, band_prev;  // corners kept as left, top, right, bottom
    std::int32_t selected = 0;
    std::uint8_t selection_valid = 0;
    int last_scroll = 10001;

private:
    class Events;
    int s(int n, const _Cmx_Area& t) const;
    void calc_linear_segment(std::uint32_t s);
    void calc_spline_segment(std::uint32_t s);
    void recalc_around(std::uint32_t k);
    void autoscale(_Cmx_View& v);
    void draw_strip();
    void update_scroll();
    void draw_band();
    void draw_cursors(_Cmx_Area* raise);
    void place_cursor(int i);
    void fill_readouts();
    void zoom();
    void pan_step();
    void point_drag_step();
    void stop_drag();
    void graph_down(_Cmx_Area*, Qt::MouseButton, Qt::MouseButtons, int, int);
    void graph_move(_Cmx_Area*, Qt::MouseButtons, int, int);
    void graph_up(_Cmx_Area*, Qt::MouseButton, Qt::MouseButtons, int, int);
    void point_down(_Cmx_Area*, Qt::MouseButton, Qt::MouseButtons, int, int);
    void point_move(_Cmx_Area*, Qt::MouseButtons, int, int);
    void point_up(_Cmx_Area*, Qt::MouseButton, Qt::MouseButtons, int, int);
    void cursor_move(_Cmx_Area*, Qt::MouseButtons, int, int);
    _Cmx_Area* hit_test(int x, int y);
    template <class F>
    void on_canvas(F f);

    bool built_ = false;
    bool drawing_own_ = false;
    std::unique_ptr<Events> events_;
};
