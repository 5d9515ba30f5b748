// Owner-drawn grid of the fieldbus pages.
#include "kx2/fieldbus/Kx2fbgrid.h"

#include <QPainter>
#include <numeric>

#include "core/Graph_draw.h"
#include "kx2/fieldbus/Kx2pdomap.h"
#include "platform/Uix.h"

namespace {
// Paints a table of fixed size and asks at(column, row) for each cell while painting, so a page
// changes what is shown by changing what at() returns and then calling redraw. The constructor
// fixes the outer size from the column widths and the row height, and paintEvent walks the same
// measures, so both must count the lines alike.
constexpr int LINE = 1;  // grid line width
}

Kx2fb_grid::Kx2fb_grid(QWidget* parent, const char* name, std::vector<int> widths, int rows, int row_height)
    : QFrame(parent), widths_(std::move(widths)), rows_(rows), row_height_(row_height)
{
    setObjectName(QString::fromUtf8(name));
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setLineWidth(1);
    // One line more than there are columns, plus the one-pixel frame on both sides: widths 50 and
    // 70 give 120 + 3 + 2 = 125.
    const int w = std::accumulate(widths_.begin(), widths_.end(), 0) + LINE * (int(widths_.size()) + 1) + 2;
    const int h = rows_ * row_height_ + LINE * (rows_ + 1) + 2;
    setFixedSize(w, h);
}

void Kx2fb_grid::redraw() { update(); }

void Kx2fb_grid::paintEvent(QPaintEvent* e)
{
    QFrame::paintEvent(e);
    QPainter p(this);
    const QRect inner = contentsRect();
    p.fillRect(inner, ui_color(CL_GRAY));  // the grid lines show between the cells
    int top = inner.top() + LINE;
    for (int r = 0; r < rows_; ++r) {
        int left = inner.left() + LINE;
        for (int c = 0; c < int(widths_.size()); ++c) {
            const GRect cell_rect{left, top, left + widths_[c], top + row_height_};
            const Kx2fb_cell d = at(c, r);
            p.fillRect(QRect(cell_rect.left, cell_rect.top, cell_rect.width(), cell_rect.height()),
                       ui_color(r == 0 ? CL_BTNFACE : CL_WHITE));
            // Starts from the widget's own font for each cell, so bold does not carry over to the
            // next.
            QFont f = font();
            f.setBold(d.bold);
            p.setFont(f);
            // the text rectangle one pixel in on the left and on the right
            const GRect text_rect{cell_rect.left + 1, cell_rect.top, cell_rect.right - 1, cell_rect.bottom};
            switch (d.kind) {
            case Kx2fb_cell::Box: KX2pdo_draw_raised_box(p, text_rect, d.text, d.colour); break;
            case Kx2fb_cell::Progress: graph_draw_progress_bar(p, text_rect, d.colour, d.total, d.done, 9); break;
            case Kx2fb_cell::Text:
                p.setPen(ui_color(d.colour));
                graph_draw_text_rect(p, text_rect, d.align, d.text);
                break;
            }
            // Counts cells, not paint events: one pass over 3 rows of 2 columns adds 6.
            ++paints;
            left += widths_[c] + LINE;
        }
        top += row_height_ + LINE;
    }
}
