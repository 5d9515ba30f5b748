#pragma once
// The oscilloscope's chart: a ring of samples of up to four (at most ten) signals,
// drawn as coloured traces over a grid with a value axis on each side, a time axis,
// title, channel legends, an overview bar and a history scroll bar. Follow mode shows
// the newest span with automatic or fixed ranges; zoom mode shows a window chosen by
// rubber band, right-button pan or the scroll bar. Two time and two value cursors
// with read-outs, and trigger time and level marks, are drawn over the finished
// picture on the screen. draw() also paints onto any other canvas (printer, PDF) at
// that canvas's resolution.
#include <QImage>
#include <QtCore/qnamespace.h>
#include <QPointer>
#include <QRect>
#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

class QFrame;
class QPainter;
class QPoint;
class QScrollBar;
class QTimer;
class QWidget;
class Uimage;
class Diagramx;

struct _Dia_Chn {
    double max = 0, min = 0;
    double set_max = 0, set_min = 0;
    double zoom_max = 0, zoom_min = 0;
    std::uint8_t fixed = 0;
    char name[50] = {};
    char unit[20] = {};
};

struct _Dia_Time {
    std::uint8_t left_channel = 0, right_channel = 0;
    double zoom_end = 0, zoom_start = 0;
    double t_max = 0, t_min = 0;
    double trim_end = 0, trim_start = 0;
    std::int32_t plot_width = 0, plot_height = 0, plot_left = 0, plot_bottom = 0;
    std::uint32_t span = 0;
    std::uint32_t window_count = 0, window_offset = 0;
    std::uint16_t tick_length = 5;
    std::uint32_t background = 0xDDDDDD;
    std::uint8_t follow = 1;
};

// One block without pointers: the print preview copies it whole.
struct _Dia_Scales {
    _Dia_Chn channel[10];
    _Dia_Time time;
};

using DiaDown = void (Diagramx::*)(struct _Dia_Item*, Qt::MouseButton, Qt::MouseButtons, int, int);
using DiaMove = void (Diagramx::*)(struct _Dia_Item*, Qt::MouseButtons, int, int);

// Mouse target and drawing target.
struct _Dia_Item {
    _Dia_Item* next = nullptr;
    _Dia_Item* child = nullptr;
    QPainter* canvas = nullptr;
    std::int32_t width = 0, height = 0, left = 0, top = 0;
    void* data = nullptr;
    DiaDown on_down = nullptr;
    DiaDown on_up = nullptr;
    DiaMove on_move = nullptr;
};

struct _Dia_Cursor {
    double position = 0;  // from t_min (time) or from min of the left channel (value)
    double range = 0;     // axis range when the position was set
    std::int32_t pixel = -1;
    std::uint8_t number = 1;
};

struct _Dia_Tick {
    double value = 0;
    std::uint16_t pixel = 0;
};

// Ticks of one axis as the last draw chose them.
struct _Dia_Axis {
    double first = 0, step = 0;
    char format[50] = {};
    std::uint16_t label_width = 0;
};

class Diagramx {
public:
    static constexpr int MAX_CHANNELS = 10;
    static constexpr int SCROLL_MAX = 10000;
    static constexpr int VALUE_TICKS = 100;
    static constexpr int TIME_TICKS = 200;

    Diagramx(QWidget* owner_panel, std::uint8_t channels, std::uint32_t capacity);
    ~Diagramx();
    Diagramx(const Diagramx&) = delete;
    Diagramx& operator=(const Diagramx&) = delete;

    // False when the constructor refused the chart (too many channels, capacity
    // below 2): it then has no controls, ring or timers and every operation is a no-op.
    bool built() const { return built_; }

    void show_channel(std::uint8_t shown_flag, std::uint8_t channel);
    std::uint32_t sample_count() const;
    void clear();
    void add_sample(const double* values, std::uint8_t count);
    void draw(_Dia_Item& item, _Dia_Scales& s);
    void redraw();
    void rescale();

    // Ring arithmetic and the time base.
    std::uint32_t ring_add(std::uint32_t a, std::uint32_t n) const;
    std::uint32_t ring_distance(std::uint32_t a, std::uint32_t b) const;
    double time_of(std::uint32_t k) const { return ring_distance(k, first) * period; }
    std::uint32_t window_size() const;
    // Value of channel c in ring slot k.
    double sample(std::uint32_t k, int c) const { return samples[std::size_t(k) * slot_width + std::size_t(c)]; }
    // Turns zoom_start/zoom_end of the live scale set into the zoomed window.
    void window_from_zoom();

    // Mouse routing (the plot image's events) and its handlers.
    void on_mouse_down(Qt::MouseButton button, Qt::MouseButtons shift, int x, int y);
    void on_mouse_move(Qt::MouseButtons shift, int x, int y);
    void on_mouse_up(Qt::MouseButton button, Qt::MouseButtons shift, int x, int y);
    _Dia_Item* hit_item(_Dia_Item* first_item, int x, int y);
    void plot_mouse_down(_Dia_Item* item, Qt::MouseButton button, Qt::MouseButtons shift, int x, int y);
    void plot_mouse_move(_Dia_Item* item, Qt::MouseButtons shift, int x, int y);
    void plot_mouse_up(_Dia_Item* item, Qt::MouseButton button, Qt::MouseButtons shift, int x, int y);
    void on_pan_timer();
    void stop_mouse_action();
    bool mouse_inside() const;
    void on_scroll_change();
    void on_scroll_timer();
    void update_scrollbar();
    void scroll_to(int position, int maximum);
    void resize();

    // Cursors and trigger marks.
    void draw_cursors(_Dia_Item* raise);
    void drag_time_cursor(_Dia_Item* item, Qt::MouseButtons shift, int x, int y);
    void drag_value_cursor(_Dia_Item* item, Qt::MouseButtons shift, int x, int y);
    int find_value_tick(int row) const;
    int find_time_tick(int column) const;

    // Interface fields (owners read and write them directly).
    QWidget* owner_panel = nullptr;
    QPointer<Uimage> plot_image;
    QImage backing;
    std::unique_ptr<QTimer> pan_timer;
    QPointer<QFrame> scroll_panel;
    QPointer<QScrollBar> scroll_bar;
    std::unique_ptr<QTimer> scroll_timer;
    std::int32_t scroll_applied = SCROLL_MAX + 1;
    QPointer<Uimage> overview_image;
    std::uint8_t channels = 0;
    std::uint32_t capacity = 0;
    // values per ring slot: four, or the channel count when that is larger
    std::uint32_t slot_width = 4;
    std::vector<double> samples;
    std::vector<QPoint> points;
    std::uint32_t colours[MAX_CHANNELS] = {};
    std::uint8_t shown[MAX_CHANNELS] = {};
    std::uint32_t first = 0, end = 0;
    double period = 0.001;
    _Dia_Axis left_axis, right_axis, time_axis;
    std::uint32_t window_first = 0, window_end = 0;
    std::uint16_t two_line_height = 0, header_height = 0, caption_band = 0;
    QString time_caption = QStringLiteral("T [s]");
    std::uint16_t caption_height = 0;
    QString title = QStringLiteral("Analyzer");
    std::int32_t last_x = 0, last_y = 0, pan_x = 0, pan_y = 0;
    std::int32_t band_x = 0, band_y = 0;
    QRect band_rect, band_prev;  // left, top, right, bottom as corners
    std::uint8_t zooming = 0;
    _Dia_Scales scales;
    _Dia_Scales print_scales;
    _Dia_Item print_item;
    _Dia_Tick value_ticks[VALUE_TICKS];
    std::uint16_t value_tick_count = 0;
    _Dia_Tick time_ticks[TIME_TICKS];
    std::uint16_t time_tick_count = 0;
    QWidget* y1_out[MAX_CHANNELS] = {};
    QWidget* y2_out[MAX_CHANNELS] = {};
    QWidget* dy_out[MAX_CHANNELS] = {};
    QWidget* t1_out = nullptr;
    QWidget* t2_out = nullptr;
    QWidget* dt_out = nullptr;
    _Dia_Cursor cursors[4];  // time 1, time 2, value 1, value 2
    std::uint8_t time_cursors_on = 0, value_cursors_on = 0;
    _Dia_Item screen_item;
    _Dia_Item tag_items[4];  // time 1, time 2, value 1, value 2
    _Dia_Item* z_order[4] = {};
    _Dia_Item* item_list = nullptr;
    _Dia_Item* active_item = nullptr;
    std::uint8_t trigger_mark_on = 0;
    std::uint32_t trigger_index = 0;
    double trigger_level = 0;
    std::uint8_t trigger_channel = 0;

private:
    class Events;
    int scale_px(int n, const _Dia_Item& item) const;
    void layout_children();
    void window_and_ranges(_Dia_Scales& s);
    void value_axis_ticks(_Dia_Item& item, _Dia_Scales& s, bool left);
    void draw_grid(_Dia_Item& item, _Dia_Scales& s);
    void draw_traces(_Dia_Item& item, _Dia_Scales& s);
    void draw_left_axis(_Dia_Item& item, _Dia_Scales& s);
    void draw_right_axis(_Dia_Item& item, _Dia_Scales& s);
    void draw_legend(_Dia_Item& item, _Dia_Scales& s, int channel, bool right);
    void draw_titles(_Dia_Item& item, _Dia_Scales& s);
    void draw_overview();
    void save_backing();
    void draw_zoom_frame();
    void apply_zoom(int x0, int y0, int x1, int y1);
    void pan_step();
    void place_time_cursor(_Dia_Item* tag, _Dia_Scales& s);
    void place_value_cursor(_Dia_Item* tag, _Dia_Scales& s);
    void draw_time_tag(_Dia_Item* tag, _Dia_Scales& s);
    void draw_value_tag(_Dia_Item* tag);
    void show_value_readouts(_Dia_Scales& s, int channel);
    void draw_trigger_marker();
    void set_scroll_position(int position);
    // Runs f with the plot canvas open (the draw's painter while drawing).
    template <class F>
    void on_plot_canvas(F f);

    // What the overview bar was last drawn from.
    struct OverviewKey {
        const uchar* bits = nullptr;
        int width = 0, height = 0;
        std::uint32_t stored = 0, span = 0;
        double period = 0, t_min = 0, t_max = 0, newest = 0;
        bool operator==(const OverviewKey&) const = default;
    };
    OverviewKey overview_drawn_;
    // point buffers of the second and later shown channels (the first uses points)
    std::vector<QPoint> lane_points_[MAX_CHANNELS];
    bool built_ = false;
    bool drawing_screen_ = false;
    std::unique_ptr<Events> events_;
};
