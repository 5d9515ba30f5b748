#pragma once
// The light line chart of the cogging windows and the motor page: samples of up to
// four (at most ten) channels in a ring of fixed rows, drawn against a horizontal
// axis of sample number times a time step, with automatic, fixed or zoomed vertical
// ranges, a left and an optional right scale, header and caption switches, zoom by
// rectangle, right-button pan and four measuring cursors with read-outs.
#include <QImage>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QtCore/qnamespace.h>
#include <cstdint>
#include <memory>
#include <vector>

class QPainter;
class QPoint;
class QTimer;
class QWidget;
class Uimage;
class DiagramxLt;

struct _Dlt_Axis {
    double first_tick = 0;
    double tick_step = 0;
    char label_format[50] = {};  // empty: no ticks
    std::uint16_t label_width = 0;
};

struct _Dlt_Tick {
    double value = 0;
    std::uint16_t pixel = 0;
};

struct _Dlt_Scale {
    double max = 0, min = 0;
    double fixed_max = 0, fixed_min = 0;
    double zoom_max = 0, zoom_min = 0;
    std::uint8_t fixed = 0;
    char name[50] = {};
    char unit[20] = {};
};

struct _Dlt_Layout {
    _Dlt_Scale scales[10];
    std::uint8_t left_channel = 0, right_channel = 0;
    double x_zoom_max = 0, x_zoom_min = 0;
    double x_max = 0, x_min = 0;
    double right_fraction = 0, left_fraction = 0;
    std::int32_t plot_width = 0, plot_height = 0, plot_left = 0, plot_bottom = 0;
    std::uint32_t max_span = 0;
    std::uint32_t zoom_count = 0, zoom_offset = 0;
    std::uint16_t margin = 5;
    std::uint32_t background = 0xDDDDDD;
    std::uint8_t full_view = 1;
};

using DltPress = void (DiagramxLt::*)(struct _Dlt_Spot*, Qt::MouseButton, Qt::MouseButtons, int, int);
using DltMove = void (DiagramxLt::*)(struct _Dlt_Spot*, Qt::MouseButtons, int, int);

// Hit area; the plot area is also the drawing target.
struct _Dlt_Spot {
    _Dlt_Spot* next = nullptr;
    _Dlt_Spot* child = nullptr;
    QPainter* canvas = nullptr;
    std::int32_t width = 0, height = 0, left = 0, top = 0;
    void* data = nullptr;
    DltPress on_press = nullptr;
    DltPress on_release = nullptr;
    DltMove on_move = nullptr;
};

struct _Dlt_Cursor {
    double pos = 0;
    double span = 0;
    std::int32_t pixel = -1;
    std::uint8_t number = 1;
};

class DiagramxLt {
public:
    static constexpr int MAX_CHANNELS = 10;

    DiagramxLt(QWidget* owner_panel, std::uint8_t channel_count, std::uint32_t capacity);
    ~DiagramxLt();
    DiagramxLt(const DiagramxLt&) = delete;
    DiagramxLt& operator=(const DiagramxLt&) = delete;

    // False when the constructor refused the chart (more than ten channels, capacity
    // below 2): every operation is then a no-op.
    bool built() const { return built_; }

    void add_sample(const double* values, std::uint8_t count);
    void set_sample(const double* values, std::uint8_t count, std::uint32_t index);
    void redraw();
    void draw(_Dlt_Spot& target, _Dlt_Layout& layout);

    std::uint32_t stored_count() const;
    std::uint32_t view_count() const;
    std::uint32_t ring_add(std::uint32_t i, std::uint32_t n) const;
    std::uint32_t ring_dist(std::uint32_t a, std::uint32_t b) const;
    double time_of(std::uint32_t row) const { return ring_dist(row, first) * time_step; }
    double value(std::uint32_t row, int c) const { return rows[std::size_t(row) * row_width + std::size_t(c)]; }
    void select_view();
    void set_zoom_window();

    void on_image_mouse_down(Qt::MouseButton button, Qt::MouseButtons shift, int x, int y);
    void on_image_mouse_move(Qt::MouseButtons shift, int x, int y);
    void on_image_mouse_up(Qt::MouseButton button, Qt::MouseButtons shift, int x, int y);
    _Dlt_Spot* hit_test(_Dlt_Spot* list, int x, int y);
    void plot_press(_Dlt_Spot* spot, Qt::MouseButton button, Qt::MouseButtons shift, int x, int y);
    void plot_move(_Dlt_Spot* spot, Qt::MouseButtons shift, int x, int y);
    void plot_release(_Dlt_Spot* spot, Qt::MouseButton button, Qt::MouseButtons shift, int x, int y);
    void drag_x_cursor(_Dlt_Spot* spot, Qt::MouseButtons shift, int x, int y);
    void drag_y_cursor(_Dlt_Spot* spot, Qt::MouseButtons shift, int x, int y);
    void on_pan_timer();
    void stop_pan();
    void on_panel_resize();
    void draw_cursors(_Dlt_Spot* raise);
    void draw_zoom_rect();
    int find_tick(const _Dlt_Tick* table, int count, int pixel, bool falling) const;

    QWidget* owner_panel = nullptr;
    QPointer<Uimage> image;
    QImage back_buffer;
    std::unique_ptr<QTimer> pan_timer;
    std::uint8_t channel_count = 0;
    std::uint32_t capacity = 0;
    // values per row: four, or the channel count when that is larger
    std::uint32_t row_width = 4;
    std::vector<double> rows;
    std::vector<QPoint> points;
    std::uint32_t colours[MAX_CHANNELS] = {};
    std::uint8_t visible[MAX_CHANNELS] = {};
    std::uint32_t first = 0, end = 0;
    double time_step = 1.0;
    _Dlt_Axis left_axis, right_axis, x_axis;
    std::uint32_t view_start = 0, view_end = 0;
    std::uint32_t trace_width = 1;
    std::uint16_t header_height = 0, top_margin = 0, bottom_reserve = 0;
    QString x_caption = QStringLiteral("T [s]");
    std::uint16_t x_caption_height = 0;
    std::uint8_t show_x_caption = 1;
    std::uint8_t show_channel_line = 1;
    std::uint8_t show_header = 1;
    std::uint8_t show_right_scale = 1;
    QString title = QStringLiteral("Analyzer");
    QPoint mouse_last, pan_target, zoom_anchor;
    QRect zoom_rect, zoom_rect_prev;  // corners: left, top, right, bottom
    std::uint8_t zoom_rect_shown = 0;
    _Dlt_Layout layout;
    _Dlt_Tick left_ticks[100];
    std::uint16_t left_tick_count = 0;
    _Dlt_Tick x_ticks[200];
    std::uint16_t x_tick_count = 0;
    QWidget* y_readouts[3][MAX_CHANNELS] = {};
    QWidget* x_readouts[3] = {};
    _Dlt_Cursor cursors[4];  // x 1, x 2, y 1, y 2
    std::uint8_t show_x_cursors = 0, show_y_cursors = 0;
    _Dlt_Spot spots[5];  // plot area, then the handles of x 1, x 2, y 1, y 2
    _Dlt_Spot* handle_order[4] = {};
    _Dlt_Spot* spot_list = nullptr;
    _Dlt_Spot* grabbed = nullptr;

private:
    class Events;
    int s(int n, const _Dlt_Spot& target) const;
    void reset();
    void apply_zoom_rect();
    void pan_step();
    void layout_scale(_Dlt_Spot& t, _Dlt_Layout& l, bool left);
    void place_cursor(int i);
    void fill_readouts_x();
    void fill_readouts_y(int channel);
    template <class F>
    void on_canvas(F f);

    // point buffers of the second and later shown channels (the first uses points)
    std::vector<QPoint> lane_points_[MAX_CHANNELS];
    bool built_ = false;
    bool drawing_own_ = false;
    std::unique_ptr<Events> events_;
};
