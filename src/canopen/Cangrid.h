#pragma once
// A small owner-drawn grid of the CANopen pages (the DS301 store, alarm and mapping
// grids): fixed column widths and row height, no editing, a title row; every cell is
// described by the page (text with colour, weight and alignment, a raised numbered box,
// or a progress bar) and painted here. The description is what a user sees, so tests
// read it.
#include <QFrame>
#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

#include "core/Graph_draw.h"

class QPainter;

struct Can_cell {
    enum Kind { Text, Box, Progress };
    Kind kind = Text;
    QString text;
    std::uint32_t colour = 0;  // class-library colour of the text (and of the bar)
    bool bold = false;
    int align = 0;  // 0 left, 1 right, 2 centred
    std::uint32_t total = 0, done = 0;

    // A text cell.
    static Can_cell text_of(const QString& t, std::uint32_t colour, bool bold, int align)
    {
        Can_cell c;
        c.text = t;
        c.colour = colour;
        c.bold = bold;
        c.align = align;
        return c;
    }
    // A numbered raised box.
    static Can_cell box_of(const QString& t, std::uint32_t colour)
    {
        Can_cell c = text_of(t, colour, true, 2);
        c.kind = Box;
        return c;
    }
};

class Can_grid : public QFrame {
public:
    Can_grid(QWidget* parent, const char* name, std::vector<int> widths, int rows, int row_height);

    // The page's description of a cell (column, row); row 0 is the title row.
    std::function<Can_cell(int col, int row)> cell;
    // Paints the grid again (the page's "redraw").
    void redraw();
    int columns() const { return int(widths_.size()); }
    int rows() const { return rows_; }
    Can_cell at(int col, int row) const { return cell ? cell(col, row) : Can_cell{}; }
    int paints = 0;   // cells painted (tests)
    int redraws = 0;  // redraws asked for (tests)

protected:
    void paintEvent(QPaintEvent*) override;

private:
    std::vector<int> widths_;
    int rows_;
    int row_height_;
};

// A raised button-face box with `text` centred in `colour` (the row-number cell of the
// fieldbus grids), in the painter's font.
void can_draw_raised_box(QPainter& p, const GRect& r, const QString& text, std::uint32_t colour);
