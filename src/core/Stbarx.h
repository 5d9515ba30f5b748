#pragma once
// The status bar of the program's windows: a row of owner-drawn cells painted into a
// bitmap on a panel at the bottom of the window. The bar lays out the cells, paints
// their sunken frames, the filler and the size grip; each cell's drawer paints what
// the cell shows.
#include <QObject>
#include <QPainter>
#include <QString>
#include <cstdint>
#include <string>

#include "core/Graph_draw.h"

class QWidget;
class Uimage;
struct _Stb_Cell;

using StbDrawFn = void (*)(Uimage* image, _Stb_Cell** cells, std::uint16_t index);

struct _Stb_Cell {
    std::uint16_t x;
    std::uint16_t y;
    std::uint16_t height;
    std::uint16_t width;
    StbDrawFn draw;
};

class Stbarx {
public:
    Stbarx(QWidget* panel, _Stb_Cell** cells, std::uint8_t size_grip);
    ~Stbarx();
    Stbarx(const Stbarx&) = delete;
    Stbarx& operator=(const Stbarx&) = delete;

    QWidget* panel = nullptr;
    Uimage* image = nullptr;
    _Stb_Cell** cells = nullptr;
    std::int32_t panel_width = 0;
    std::uint16_t cell_count = 0;
    std::uint8_t size_grip = 0;
    std::uint32_t error_bits = 0;

    void init(QWidget* panel, _Stb_Cell** cells, std::uint8_t size_grip);
    // Returns the bits found by this run (0: all there).
    std::uint32_t check();
    void layout_cells();
    void redraw();
    void redraw_cell(std::uint16_t index);
    void draw_size_grip();
    void resize();
    void on_panel_resize();

private:
    QObject* resize_filter_ = nullptr;
    void draw_cell_frame(int left, int right);
    int image_height() const;
};

// Deletes the bar when the pointer is set and clears it.
void stbar_delete_bar(Stbarx** bar);

// Painter of one cell: clears the cell's text rectangle (x + 1 .. x + width - 1,
// y + 1 .. y + height - 2) to the button face and draws texts and the state lamp in it.
struct StbCellPaint {
    QPainter p;
    GRect r;
    StbCellPaint(Uimage* image, _Stb_Cell** cells, std::uint16_t index);
    // Text in a colour and weight; alignment 0 left, 1 right, 2 centred.
    void text(const QString& t, std::uint32_t colour, bool bold, int align, GRect area);
    void text(const QString& t, std::uint32_t colour, bool bold, int align = 0) { text(t, colour, bold, align, r); }
    // Width of a text in the current font with the given weight.
    int text_width(const QString& t, bool bold);
    // The lamp at the right: black frame, filled with the colour.
    void indicator(std::uint32_t colour);
};

// The cells of the file windows: "Modificato" centred in bold red on light grey while
// the data differ from the file (an empty cell otherwise), and "File: " with the file
// part of a path (nothing for an empty path).
void stbar_draw_modified_cell(Uimage* image, _Stb_Cell** cells, std::uint16_t index, bool modified);
void stbar_draw_file_cell(Uimage* image, _Stb_Cell** cells, std::uint16_t index, const std::string& path);
