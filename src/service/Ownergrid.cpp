/*
 * Draws a table whose cell contents come from a callback, and turns clicks into a row selection.
 * The size setters store the geometry and ask for a new layout and a repaint; paintEvent then
 * places each cell through cellRect. Row 0 is the header, which can be neither selected nor
 * dropped. A click emits rowSelected, while setSelectedRow changes the selection without a signal.
 */
#include "service/Ownergrid.h"

#include <QMouseEvent>
#include <QPainter>
#include <numeric>

#include "platform/Uix.h"

TOwnerGrid::TOwnerGrid(QWidget* parent) : QWidget(parent)
{
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
}

void TOwnerGrid::setColumnWidths(std::vector<int> widths)
{
    widths_ = std::move(widths);
    updateGeometry();
    update();
}

void TOwnerGrid::setRowHeight(int h)
{
    row_height_ = h;
    updateGeometry();
    update();
}

void TOwnerGrid::setRowCount(int n)
{
    rows_ = n < 1 ? 1 : n;
    if (selected_ >= rows_)
        selected_ = -1;
    updateGeometry();
    update();
}

void TOwnerGrid::setSelectedRow(int row)
{
    selected_ = row >= 1 && row < rows_ ? row : -1;
    update();
}

GRect TOwnerGrid::cellRect(int col, int row) const
{
    // One pixel after each column and row is left for the grid line. With widths 50 and 80 and row
    // height 18, column 1 of row 2 spans x 51 to 131 and y 38 to 56.
    int x = 0;
    for (int c = 0; c < col && c < int(widths_.size()); ++c)
        x += widths_[std::size_t(c)] + 1;
    const int y = row * (row_height_ + 1);
    const int w = col < int(widths_.size()) ? widths_[std::size_t(col)] : 0;
    return GRect{x, y, x + w, y + row_height_};
}

QSize TOwnerGrid::sizeHint() const
{
    const int w = std::accumulate(widths_.begin(), widths_.end(), 0) + int(widths_.size()) + 1;
    return QSize(w, rows_ * (row_height_ + 1) + 1);
}

void TOwnerGrid::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    for (int r = 0; r < rows_; ++r) {
        for (int c = 0; c < int(widths_.size()); ++c) {
            const GRect g = cellRect(c, r);
            const bool selected = row_select_ && r >= 1 && r == selected_;
            const QRect q(g.left, g.top, g.width(), g.height());
            if (r == 0)
                p.fillRect(q, ui_color(CL_BTNFACE));
            else if (selected)
                p.fillRect(q, palette().color(QPalette::Highlight));
            p.setPen(ui_color(CL_SILVER));
            p.drawLine(g.left, g.bottom, g.right, g.bottom);
            p.drawLine(g.right, g.top, g.right, g.bottom);
            if (draw_) {
                p.save();
                // Clipping keeps a long text out of the neighbouring cells, and restore undoes the
                // callback's pen or font changes.
                p.setClipRect(q);
                draw_(p, c, r, g, selected);
                p.restore();
            }
        }
    }
}

void TOwnerGrid::mousePressEvent(QMouseEvent* e)
{
    // Uses the same pitch as cellRect: at row height 18 it is 19, so y 40 gives row 2.
    const int row = int(e->position().y()) / (row_height_ + 1);
    if (row_select_ && row >= 1 && row < rows_ && isEnabled()) {
        selected_ = row;
        update();
        emit rowSelected(row);
    }
    QWidget::mousePressEvent(e);
}
