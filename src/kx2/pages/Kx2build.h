#pragma once
// Widget builders shared by the hand-built KX2 pages (motor data, position regulator,
// drive size, alarm memory, resolver settings): the column layout, a titled group
// inside a group, a tab sheet, a bar with a button, a bare grid and a silent combo
// selection.
#include <QAbstractItemView>
#include <QMargins>
#include <QString>
#include <QWidget>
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

namespace kx2build {
// The box layout of a widget that has one.
QBoxLayout* rows_of(QWidget* w);
// A column layout on w: 4 pixels around (top as given), 4 between rows.
QVBoxLayout* stack(QWidget* w, int top = 4);
// A bold navy group box in Arial of `pixels` at the end of the column of `into` (when it
// has one), with a column of its own `margins` in from its frame and 4 between rows.
QGroupBox* navy_group(QWidget* into, const char* name, int pixels, QMargins margins);
// The group of the pages' look: 15 pixels, 4 in from the sides and 14 from the top.
inline QGroupBox* inner_group(QWidget* into, const char* name) { return navy_group(into, name, 15, {4, 14, 4, 4}); }
// A widget `name` (the sheet of a tab or stacked control) whose `Box` layout (QHBoxLayout,
// QVBoxLayout) holds its children `margin` pixels in from its sides.
template <class Box>
QWidget* pane(const char* name, int margin)
{
    auto* w = new QWidget;
    w->setObjectName(QString::fromUtf8(name));
    (new Box(w))->setContentsMargins(margin, margin, margin, margin);
    return w;
}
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
