#pragma once
// Widget builders shared by the hand-built KX2 pages (motor data, position regulator,
// drive size, alarm memory, resolver settings): the column layout, a titled group
// inside a group, a tab sheet, a bar with a button, a bare grid and a silent combo
// selection.
#include <QAbstractItemView>
#include <span>

class QBoxLayout;
class QComboBox;
class QFrame;
class QGroupBox;
class QHBoxLayout;
class QPushButton;
class QTableWidget;
class QTabWidget;
class QVBoxLayout;
class QWidget;

namespace kx2build {
// The box layout of a widget that has one.
QBoxLayout* rows_of(QWidget* w);
// A column layout on w: 4 pixels around (top as given), 4 between rows.
QVBoxLayout* stack(QWidget* w, int top = 4);
// A bold navy group box at the end of a column, with a column of its own.
QGroupBox* inner_group(QWidget* into, const char* name);
// A tab sheet with a column, captioned `caption` (its name without one).
QWidget* sheet(QTabWidget* tabs, const char* name, const char* caption = nullptr);
// A bar frame with a push button at its left, `margin_x` from its sides and `margin_y`
// from top and bottom; returns its row for what follows the button.
QHBoxLayout* button_bar(QWidget* parent, const char* name, const char* button_name, int margin_x, int margin_y,
                        QFrame*& bar, QPushButton*& button);
// A grid of `rows` rows and a column for each of `widths`, without headers or a
// horizontal scroll bar, whose cells are not edited in place.
QTableWidget* bare_grid(QWidget* parent, const char* name, int rows, std::span<const int> widths,
                        QAbstractItemView::SelectionMode selection);
// Selects an item without its change signal; none for an index that is no item.
void set_combo(QComboBox* c, int index);
}  // namespace kx2build
