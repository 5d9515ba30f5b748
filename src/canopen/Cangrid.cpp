// Owner-drawn grid of the CANopen pages.
#include "canopen/Cangrid.h"

#include <QPainter>
#include <numeric>

#include "core/Graph_draw.h"
#include "platform/Uix.h"

namespace {
constexpr int LINE = 1;  // grid line width
}

// The size is fixed here from the column widths and row count, so the grid never scrolls or
// stretches.
Can_grid::Can_grid(QWidget* parent, const char* name, std::vector<int> widths, int rows, int row_height)
    : QFrame(parent), widths_(std::move(widths)), rows_(rows), row_height_(row_height)
{
    setObjectName(QString::fromUtf8(name));
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setLineWidth(1);
    // There is one more line than columns, and the last 2 is the one-pixel frame on both sides:
    // widths 50 and 30 give 80 + 3 + 2 = 85.
    const int w = std::accumulate(widths_.begin(), widths_.end(), 0) + LINE * (int(widths_.size()) + 1) + 2;
    const int h = rows_ * row_height_ + LINE * (rows_ + 1) + 2;
    setFixedSize(w, h);
}

// Only requests a paint: Qt may merge several requests into one paint event, so this counter can
// run ahead of the real repaints.
void Can_grid::redraw()
{
    ++redraws;
    update();
}

void can_draw_raised_box(QPainter& p, const GRect& r, const QString& text, std::uint32_t colour)
{
    // The box structure is given no text colour, so the colour is handed over through the
    // painter's pen.
    p.setPen(ui_color(colour));
    _Bevel_Box box;
    box.canvas = &p;
    box.left = r.left;
    box.top = r.top;
    box.right = r.right;
    box.bottom = r.bottom;
    box.face = CL_BTNFACE;
    box.width = 1;
    box.raised = 1;
    box.align = 2;
    box.caption = text;
    graph_draw_bevel_box(box);
}

void Can_grid::paintEvent(QPaintEvent* e)
{
    // The base class draws the frame first; the cells then stay inside contentsRect, which leaves
    // the frame out.
    QFrame::paintEvent(e);
    QPainter p(this);
    const QRect inner = contentsRect();
    p.fillRect(inner, ui_color(CL_GRAY));  // the grid lines show between the cells
    // Starts one line in and moves on by cell plus line, leaving grey gaps: columns of 50 and 30
    // start at 1 and 52 from the inner edge.
    int top = inner.top() + LINE;
    for (int r = 0; r < rows_; ++r) {
        int left = inner.left() + LINE;
        for (int c = 0; c < int(widths_.size()); ++c) {
            const GRect cell_rect{left, top, left + widths_[c], top + row_height_};
            // Asked for again at each paint, so a changed value appears after the next redraw
            // without being stored here.
            const Can_cell d = at(c, r);
            // Row 0 is the heading and gets the button colour.
            p.fillRect(QRect(cell_rect.left, cell_rect.top, cell_rect.width(), cell_rect.height()),
                       ui_color(r == 0 ? CL_BTNFACE : CL_WHITE));
            // Taken afresh from the widget for each cell, so bold in one cell does not carry over
            // to the next.
            QFont f = font();
            f.setBold(d.bold);
            p.setFont(f);
            // the text rectangle one pixel in on the left and on the right
            const GRect text_rect{cell_rect.left + 1, cell_rect.top, cell_rect.right - 1, cell_rect.bottom};
            switch (d.kind) {
            case Can_cell::Box: can_draw_raised_box(p, text_rect, d.text, d.colour); break;
            case Can_cell::Progress: graph_draw_progress_bar(p, text_rect, d.colour, d.total, d.done, 9); break;
            case Can_cell::Text:
                p.setPen(ui_color(d.colour));
                graph_draw_text_rect(p, text_rect, d.align, d.text);
                break;
            }
            // Counts cells, not paint events: a grid of 2 columns and 3 rows adds 6 each time.
            ++paints;
            left += widths_[c] + LINE;
        }
        top += row_height_ + LINE;
    }
}
