// Widget builders shared by the hand-built KX2 pages.
#include "kx2/pages/Kx2build.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include "platform/Uix.h"

namespace kx2build {
QBoxLayout* rows_of(QWidget* w) { return qobject_cast<QBoxLayout*>(w->layout()); }

// Passing w to the constructor installs the column on it. Qt refuses a second layout on a widget,
// so w must not have one yet.
QVBoxLayout* stack(QWidget* w, int top)
{
    auto* l = new QVBoxLayout(w);
    l->setContentsMargins(4, top, 4, 4);
    l->setSpacing(4);
    return l;
}

QGroupBox* navy_group(QWidget* into, const char* name, int pixels, QMargins margins)
{
    auto* box = new QGroupBox(into);
    box->setObjectName(QString::fromUtf8(name));
    box->setFont(ui_arial_px(pixels, true));
    ui_set_font_color(box, CL_NAVY);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(margins);
    column->setSpacing(4);
    // Without a layout in `into` the box is still its child and is deleted with it, but the caller
    // has to place it.
    if (into->layout())
        into->layout()->addWidget(box);
    return box;
}

QWidget* sheet(QTabWidget* tabs, const char* name, const char* caption)
{
    auto* w = new QWidget;
    w->setObjectName(QString::fromUtf8(name));
    stack(w);
    // The sheet is created without a parent; adding it as a tab hands it over to the tab widget,
    // which from then on owns and deletes it.
    tabs->addTab(w, QString::fromUtf8(caption ? caption : name));
    return w;
}

QHBoxLayout* button_bar(QWidget* parent, const char* name, const char* button_name, int margin_x, int margin_y,
                        QFrame*& bar, QPushButton*& button)
{
    // Both the bar and its button go back through the reference parameters. The bar is only a
    // child of the parent here, so placing it in a layout is left to the caller.
    bar = new QFrame(parent);
    bar->setObjectName(QString::fromUtf8(name));
    auto* line = new QHBoxLayout(bar);
    line->setContentsMargins(margin_x, margin_y, margin_x, margin_y);
    button = new QPushButton(bar);
    button->setObjectName(QString::fromUtf8(button_name));
    line->addWidget(button);
    return line;
}

QTableWidget* bare_grid(QWidget* parent, const char* name, int rows, std::span<const int> widths,
                        QAbstractItemView::SelectionMode selection)
{
    auto* g = new QTableWidget(rows, int(widths.size()), parent);
    g->setObjectName(QString::fromUtf8(name));
    g->horizontalHeader()->hide();
    g->verticalHeader()->hide();
    for (int c = 0; c < int(widths.size()); ++c)
        g->setColumnWidth(c, widths[std::size_t(c)]);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setSelectionMode(selection);
    g->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    return g;
}

void set_combo(QComboBox* c, int index)
{
    // The blocker lasts until the function returns, so handlers connected to the combo don't take
    // a value filled in by the program for a user's choice.
    const QSignalBlocker b(c);
    // With 5 items, index 4 is selected while 5 or -2 both become -1, which clears the selection.
    c->setCurrentIndex(index >= 0 && index < c->count() ? index : -1);
}
}  // namespace kx2build
