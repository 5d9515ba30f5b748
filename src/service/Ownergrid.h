#pragma once
// An owner-drawn string grid: fixed first row, columns of given widths, rows of one
// height, whole-row selection by click; every cell is painted by the owner's drawer.
#include <QWidget>
#include <functional>
#include <vector>

#include "core/Graph_draw.h"

class TOwnerGrid : public QWidget {
    Q_OBJECT
public:
    // Paints one cell: the painter, column, row, the cell's rectangle, selected or not.
    using DrawCell = std::function<void(QPainter& p, int col, int row, const GRect& r, bool selected)>;

    explicit TOwnerGrid(QWidget* parent = nullptr);

    void setColumnWidths(std::vector<int> widths);
    int columnWidth(int col) const { return widths_[std::size_t(col)]; }
    int columnCount() const { return int(widths_.size()); }
    void setRowHeight(int h);
    int rowHeight() const { return row_height_; }
    void setRowCount(int n);
    int rowCount() const { return rows_; }
    // Selected data row (>= 1), or -1 for none.
    void setSelectedRow(int row);
    int selectedRow() const { return selected_; }
    void setRowSelect(bool on) { row_select_ = on; }
    void setDrawCell(DrawCell draw) { draw_ = std::move(draw); }
    // Rectangle of a cell in the widget.
    GRect cellRect(int col, int row) const;
    QSize sizeHint() const override;

signals:
    void rowSelected(int row);

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;

private:
    std::vector<int> widths_;
    int row_height_ = 18;
    int rows_ = 1;
    int selected_ = -1;
    bool row_select_ = true;
    DrawCell draw_;
};
