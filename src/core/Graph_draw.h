#pragma once
// Drawing helpers shared by every window: text in a rectangle, text size, fills,
// bevelled frames and boxes, the progress bar with its percentage, the segmented
// level bar and a JPEG held in memory. The canvas is a QPainter; its pen, brush
// and font are the canvas's current ones.
#include <QFont>
#include <QPainter>
#include <QRect>
#include <QString>
#include <cstddef>
#include <cstdint>

class Uimage;

// Progress display of the send and flash dialogs.
struct _Prog_Panel {
    Uimage* image = nullptr;
    std::uint32_t colour = 0;
    std::uint32_t total = 0;
    std::uint32_t done = 0;
    std::int32_t last = -1;  // kept by the owner to redraw only on change
};

// Argument of graph_draw_bevel_box.
struct _Bevel_Box {
    QPainter* canvas = nullptr;
    std::int32_t left = 0, top = 0, right = 0, bottom = 0;  // right and bottom exclusive
    std::uint32_t face = 0;
    std::uint8_t width = 1;
    std::uint8_t raised = 1;
    std::uint8_t outline = 0;
    std::uint8_t align = 0;  // as graph_draw_text_rect
    QString caption;
};

// Rectangles as the canvas takes them: left, top, right, bottom (right/bottom exclusive).
struct GRect {
    int left, top, right, bottom;
    int width() const { return right - left; }
    int height() const { return bottom - top; }
};

// alignment 0 left (1 px in), 1 right, 2 centred; vertically centred.
void graph_draw_text_rect(QPainter& c, const GRect& r, int alignment, const QString& text);
void graph_draw_text_size(const QString& text, const QFont& font, int& width, int& height);
void graph_draw_text_size_font(const QString& text, const QString& font_name, int font_size, int ppi, int& width,
                               int& height);
void graph_draw_fill_canvas(QPainter& c, std::uint32_t colour);
void graph_draw_block_rect(QPainter& c, const GRect& r, int w, std::uint32_t left, std::uint32_t top,
                           std::uint32_t right, std::uint32_t bottom);
void graph_draw_bevel_frame(QPainter& c, int x1, int y1, int x2, int y2, int w, std::uint32_t left, std::uint32_t top,
                            std::uint32_t right, std::uint32_t bottom);
void graph_draw_bevel_box(const _Bevel_Box& box);
void graph_draw_progress_bar(QPainter& c, const GRect& r, std::uint32_t colour, std::uint32_t total, std::uint32_t done,
                             int font_size);
// What a progress bar of that width shows: the filled length in pixels and the whole
// percentage of its text. Equal for two values, the bar looks the same for both.
struct GProgress {
    int filled = 0;
    std::uint32_t percent = 0;
    bool operator==(const GProgress&) const = default;
};
GProgress graph_progress_shown(int width, std::uint32_t total, std::uint32_t done);
void graph_draw_progress_panel(_Prog_Panel& panel);
void graph_draw_dial(QPainter& c, const GRect& r, double value, double limit, double scale, double warning,
                     const QString& format, const QString& unit);
// Draws the JPEG centred into the image control (top-left where it is larger).
void graph_draw_jpeg_centred(Uimage* image, const std::uint8_t* data, std::size_t length);

// Font of the percentage text and the dials.
QFont graph_draw_ui_font(int point_size, bool bold = false);
