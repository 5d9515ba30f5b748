// The record table grid of the Modbus motion pages.
#include "kx2/fieldbus/Kx2fbtable.h"

#include <QApplication>
#include <QEvent>
#include <QPainter>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyledItemDelegate>
#include <QTimer>
#include <cstring>

#include "controls/Utxgraph.h"
#include "core/Graph_draw.h"
#include "kx2/fieldbus/Kx2fbedit.h"
#include "kx2/fieldbus/Kx2fbrows.h"
#include "kx2/pages/Kx2page.h"
#include "link/Comx.h"
#include "model/Kx2busx.h"
#include "platform/Uix.h"

namespace {

// Title row painted by the page.
class TitleRow : public QHeaderView {
public:
    // The header keeps only a pointer to the table and paints through its draw callback, so the
    // table deletes the grid, and this header with it, before it is gone itself.
    TitleRow(Kx2fb_table* t, QWidget* parent) : QHeaderView(Qt::Horizontal, parent), table(t) {}

protected:
    void paintSection(QPainter* p, const QRect& r, int section) const override
    {
        p->save();
        p->fillRect(r, palette().button());
        p->setPen(palette().mid().color());
        p->drawRect(r.adjusted(0, 0, -1, -1));
        // While set_columns() swaps the layout, ready() is false and only the plain button face is
        // drawn, so the callback is not asked for a section whose column is being replaced.
        if (table->draw && table->ready())
            table->draw(*p, section, 0, r);
        p->restore();
    }

private:
    Kx2fb_table* table;
};

// Paints the entry cells wholly through the table's draw callback. The base class paint is not
// called, so neither item text nor the usual selection colour appears.
class Cells : public QStyledItemDelegate {
public:
    Cells(Kx2fb_table* t, QObject* parent) : QStyledItemDelegate(parent), table(t) {}
    void paint(QPainter* p, const QStyleOptionViewItem& opt, const QModelIndex& index) const override
    {
        if (!table->draw || !table->ready())
            return;
        p->save();
        // The model counts entry rows from 0, the callback from 1 because its row 0 is the title:
        // model row 4 is drawn as row 5.
        table->draw(*p, index.column(), index.row() + 1, opt.rect);
        p->restore();
    }

private:
    Kx2fb_table* table;
};

// Checks what is typed or pasted before the edit takes it: text that is no number
// (digits, a leading minus where the range has negatives) is refused.
class TextGuard : public QObject {
public:
    std::function<bool()> refuse;  // true: the text was refused (and shown again)
    // Returning true swallows the key, so a refused text neither confirms the edit nor moves the
    // cell. A focus loss is let through after the check, because the widget must still learn that
    // it lost the focus.
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        // An edit being destroyed loses the focus too: it is no line edit any more then.
        if (!qobject_cast<QLineEdit*>(watched))
            return false;
        if (e->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(e)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Tab || key == Qt::Key_Backtab)
                return refuse && refuse();
        } else if (e->type() == QEvent::FocusOut) {
            if (refuse)
                refuse();  // the edit then leaves with the stored value
        }
        return false;
    }
};

// Tests the form only, not the range: "-5" passes when negatives are allowed, while "-", "+5",
// "1.5" and "- 5" fail.
bool is_number(const QString& text, bool negative)
{
    QString t = text.trimmed();
    if (negative && t.startsWith('-'))
        t.remove(0, 1);
    if (t.isEmpty())
        return false;
    for (QChar c : t)
        if (c < '0' || c > '9')
            return false;
    return true;
}

// A numeric edit sized to its cell's host, bound to the field `f` with the column's
// range, and (on the bus of the address hints) hinted with the field's address; returns
// the widget that takes the focus.
template <class T>
QWidget* place_edit(MemoUpDwx<T>& e, Upanel* host, std::uint8_t* f, const Kx2fb_table_col& k, int image,
                    std::uint16_t bus)
{
    e.updown->setFixedHeight(std::max(4, host->height() - 3));
    // The lower limits keep the sizes positive when the column is narrow or the row very low.
    e.memo->setFixedSize(std::max(10, host->width() - e.updown->width() - 6), std::max(4, host->height() - 3));
    // The column's kind must fit T, since the edit reads and writes the image bytes at `f`
    // directly as that type. The upper limit is passed before the lower one.
    e.rebind(reinterpret_cast<T*>(f), 0, k.max, k.min);
    if (KX2page_bus_type(image) != bus)
        return e.memo;
    char buf[41];
    // The address is looked up from the field just bound, so this has to follow rebind().
    KX2get_bus_ob_index_str(e.bound, buf, sizeof buf, std::uint16_t(image));
    const QString addr = msg_qtext(msg_address, 0) + ": " + QString::fromUtf8(buf);
    if (e.memo->isEnabled()) {
        e.memo->setToolTip(addr + " " + e.memo->toolTip());
        // The address now stands in the edit's own hint; clearing the host's removes one left from
        // a cell where the edit was disabled.
        host->setToolTip(QString());
    } else {
        host->setToolTip(addr);
    }
    return e.memo;
}

// As children of the viewport the hosts share the coordinates of visualRect(), which place() uses
// to lay them over a cell. They start hidden until a cell needs one.
Upanel* host_panel(QWidget* viewport, const char* name)
{
    auto* p = new Upanel(viewport);
    p->setObjectName(QString::fromUtf8(name));
    p->setFont(ui_arial_px(13));
    p->setFrameStyle(QFrame::NoFrame);
    p->hide();
    return p;
}

}  // namespace

// Builds the grid, one host panel per kind of editor and the editors themselves. Nothing is
// painted or placed until set_columns() has given the columns and set the ready flag.
Kx2fb_table::Kx2fb_table(QWidget* into, const char* name, int image, int row_height, void (*write)(void*))
    : QObject(into), image_(image), write_(write)
{
    grid = new QTableWidget(KX2MDB_TABLE_RECORDS, 1, into);
    grid->setObjectName(QString::fromUtf8(name));
    grid->setHorizontalHeader(new TitleRow(this, grid));
    grid->horizontalHeader()->setFixedHeight(row_height);
    grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    grid->horizontalHeader()->setSectionsClickable(false);
    grid->verticalHeader()->hide();
    grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    grid->verticalHeader()->setDefaultSectionSize(row_height);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    grid->setItemDelegate(new Cells(this, grid));
    grid->setFont(ui_arial_px(13));
    // Tab in an edit moves over the data columns only.
    grid->setProperty("fixedRows", 0);
    grid->setProperty("fixedCols", 1);

    QWidget* vp = grid->viewport();
    FlowPanel_rifpw_grid = host_panel(vp, "FlowPanel_rifpw_grid");
    FlowPanel_dat_grid_u32 = host_panel(vp, "FlowPanel_dat_grid_u32");
    FlowPanel_dat_grid_u16 = host_panel(vp, "FlowPanel_dat_grid_u16");
    Panel_CombBox_grid = host_panel(vp, "Panel_CombBox_grid");
    // The edits need a field to be bound to from the start, so they get fields of record 0.
    // place() binds them to the current cell's field and range before showing them.
    std::uint8_t* rec0 = KX2page_image(image).raw + KX2mdb_table_offset(0, 0);
    const std::int16_t img = std::int16_t(image);
    edit_i32 = std::make_unique<MemoUpDwx<std::int32_t>>(FlowPanel_rifpw_grid, reinterpret_cast<std::int32_t*>(rec0),
                                                         img, 2147483647.0, -2147483648.0, 0, 80, 0, write);
    edit_u32 = std::make_unique<MemoUpDwx<std::uint32_t>>(
        FlowPanel_dat_grid_u32, reinterpret_cast<std::uint32_t*>(rec0 + 4), img, 2147483647.0, 1, 0, 80, 0, write);
    edit_u16 = std::make_unique<MemoUpDwx<std::uint16_t>>(
        FlowPanel_dat_grid_u16, reinterpret_cast<std::uint16_t*>(rec0 + 16), img, 60000, 0, 0, 60, 0, write);
    ComboBox_grid = new QComboBox(Panel_CombBox_grid);
    ComboBox_grid->setObjectName(QStringLiteral("ComboBox_grid"));
    ComboBox_grid->setPlaceholderText(QStringLiteral("-----"));  // a field value without a text
    Panel_CombBox_grid->addRight(ComboBox_grid);
    Panel_CombBox_grid->layout()->setContentsMargins(0, 0, 0, 0);

    // Cells are painted from the image, so the whole grid is repainted after an edit: other cells
    // may depend on the new value. The page is told afterwards.
    auto after_edit = [this] {
        repaint();
        if (edited)
            edited();
    };
    // Takes the edit as `auto*` because the three edits have different value types. The filter is
    // a child of the line edit and is deleted with it.
    auto guard = [this](QLineEdit* memo, auto* edit) {
        auto* g = new TextGuard;
        g->setParent(memo);
        g->refuse = [this, memo, edit] {
            // Blank text is not refused here; it passes on to the edit itself.
            if (is_number(memo->text(), edit->raw_min < 0) || memo->text().trimmed().isEmpty())
                return false;
            // refuse_text() returns true in every case, so show_value() runs after the message box
            // and puts the stored value back before the refusal is reported.
            return refuse_text(memo, edit->raw_min, edit->raw_max) && (edit->show_value(), true);
        };
        memo->installEventFilter(g);  // after the edit's own filter, so it sees the keys first
    };
    auto hooks = [&](auto& e) {
        e->set_grid(grid);
        e->on_exit_hook = after_edit;
        e->on_return_hook = after_edit;
        e->on_step_hook = after_edit;
        e->parent->layout()->setContentsMargins(0, 0, 0, 0);
        guard(e->memo, e.get());
    };
    hooks(edit_i32);
    hooks(edit_u32);
    hooks(edit_u16);

    // Qt sends activated() for a choice by the user and not for setCurrentIndex(), so filling the
    // combo in place() stores nothing.
    connect(ComboBox_grid, qOverload<int>(&QComboBox::activated), this, [this](int i) { combo_changed(i); });
    connect(grid, &QTableWidget::currentCellChanged, this, [this](int row, int col, int, int) {
        // Column 0 holds the row numbers and cannot be edited, so the current cell is pushed on to
        // column 1. Signals are blocked for that move, and the place() below then runs once, for
        // the corrected cell.
        if (col < 1 && cols_.size() > 1) {
            const QSignalBlocker b(grid);
            grid->setCurrentCell(std::max(row, 0), 1);
        }
        if (ready_)
            place();
    });
    Timer_chk = new QTimer(this);
    // Only the interval is set here; supervise() runs from the timer once start() is called on it.
    Timer_chk->setInterval(30);
    connect(Timer_chk, &QTimer::timeout, this, [this] { supervise(); });
}

// The order matters: the timer and the ready flag go first so that no placing starts during the
// teardown, then the edits, whose widgets live in panels of the grid, and the grid last.
Kx2fb_table::~Kx2fb_table()
{
    Timer_chk->stop();
    ready_ = false;
    edit_i32.reset();
    edit_u32.reset();
    edit_u16.reset();
    delete grid;  // its painters point here
}

void Kx2fb_table::set_columns(std::vector<Kx2fb_table_col> cols, const std::vector<int>& widths)
{
    // While this is false the painters, place() and supervise() return at once, so none of them
    // sees the new column count with the old descriptions or the reverse.
    ready_ = false;
    hide_editors();
    cols_ = std::move(cols);
    {
        const QSignalBlocker b(grid);
        grid->setColumnCount(int(cols_.size()));
        int total = 0;
        for (int c = 0; c < int(cols_.size()); ++c) {
            // A column without a width in the list gets 80 pixels.
            const int w = c < int(widths.size()) ? widths[std::size_t(c)] : 80;
            grid->setColumnWidth(c, w);
            total += w;
        }
        // The grid is made just wide enough for the columns, the vertical scroll bar and the
        // frame, as the horizontal scroll bar is switched off.
        grid->setFixedWidth(total + grid->verticalScrollBar()->sizeHint().width() + 2 * grid->frameWidth());
        // The current row is kept where there is one; a column outside the new layout, or the
        // number column, becomes column 1.
        if (grid->currentColumn() < 1 || grid->currentColumn() >= int(cols_.size()) || grid->currentRow() < 0)
            grid->setCurrentCell(std::max(grid->currentRow(), 0), 1);
    }
    // No editor is placed here. The seen cell of -1 matches no current cell, so the next
    // supervise() places the editor for the new layout.
    seen_row_ = seen_col_ = -1;
    ready_ = true;
    repaint();
}

// Takes an entry row, counted from 1. A real change of cell signals currentCellChanged, which
// places the editor.
void Kx2fb_table::set_current(int row, int c) { grid->setCurrentCell(row - 1, c); }

void Kx2fb_table::set_records(int n)
{
    const QSignalBlocker b(grid);
    // One row stays even for 0 records, so that there can be a current cell and height_for() has a
    // row to measure.
    grid->setRowCount(std::max(1, n));
    if (grid->currentRow() < 0)
        grid->setCurrentCell(0, 1);
}

int Kx2fb_table::records() const { return grid->rowCount(); }

// Returns a pointer into the image itself, not a copy, or null for the title row and for cells
// outside the grid. Without `locate`, entry row 3 with field 4 gives image byte 1800 + 2 * 20 + 4
// = 1844.
std::uint8_t* Kx2fb_table::field(int row, int c) const
{
    if (row < 1 || row > records() || c < 0 || c >= int(cols_.size()))
        return nullptr;
    if (locate)
        return KX2page_image(image_).raw + locate(row - 1, c);
    return KX2page_image(image_).raw + KX2mdb_table_offset(row - 1, cols_[std::size_t(c)].field);
}

namespace {
unsigned bit_shift(const Kx2fb_table_col& k, int record)
{
    // With shift_by_record and a shift of 2, record 5 uses bit 7 of the shared word.
    return k.shift + (k.shift_by_record ? unsigned(record) : 0u);
}
}  // namespace

// `record` counts from 0 while field() takes the entry row, hence the + 1. With shift 2 and mask 3
// a word of 0x0009 gives 2; a cell outside the table gives 0.
unsigned Kx2fb_table::bits(int record, int c) const
{
    const Kx2fb_table_col& k = cols_[std::size_t(c)];
    const std::uint8_t* f = field(record + 1, c);
    if (!f)
        return 0;
    std::uint16_t w;
    std::memcpy(&w, f, 2);
    return (w >> bit_shift(k, record)) & k.mask;
}

// Hiding the editor that has the focus would let the grid pass the focus on as a Tab
// key does, moving the current cell: the grid takes the focus first.
void Kx2fb_table::hide_editor(QWidget* w)
{
    // isHidden() asks whether the host itself was hidden, not whether it is on screen, so an
    // editor on a page out of view is still put away.
    if (w->isHidden())
        return;
    QWidget* focus = QApplication::focusWidget();
    if (focus && w->isAncestorOf(focus))
        grid->setFocus(Qt::OtherFocusReason);
    w->hide();
}

void Kx2fb_table::hide_editors()
{
    for (QWidget* w : {static_cast<QWidget*>(FlowPanel_rifpw_grid), static_cast<QWidget*>(FlowPanel_dat_grid_u32),
                       static_cast<QWidget*>(FlowPanel_dat_grid_u16), static_cast<QWidget*>(Panel_CombBox_grid)})
        hide_editor(w);
}

// place() hides the other hosts before it shows one, so the first one found is the editor in use.
QWidget* Kx2fb_table::shown_editor() const
{
    for (QWidget* w : {static_cast<QWidget*>(FlowPanel_rifpw_grid), static_cast<QWidget*>(FlowPanel_dat_grid_u32),
                       static_cast<QWidget*>(FlowPanel_dat_grid_u16), static_cast<QWidget*>(Panel_CombBox_grid)})
        if (!w->isHidden())
            return w;
    return nullptr;
}

// Picks the host for the column's kind, lays it over the current cell, binds its editor to the
// field and shows it. It may be called again for the same cell, which refreshes the binding, the
// hints and the combo's items.
void Kx2fb_table::place()
{
    // Moving the focus while hiding or showing an editor can change the current cell and lead back
    // here; the flag stops that nested call.
    if (!ready_ || placing_)
        return;
    const int r = row(), c = col();
    if (r < 1 || c < 1 || c >= int(cols_.size()) || (editable && !editable()) ||
        cols_[std::size_t(c)].kind == Kx2fb_table_col::Index) {
        hide_editors();
        // The cell counts as seen although it has no editor, otherwise supervise() would come back
        // here on every tick.
        seen_row_ = r;
        seen_col_ = c;
        return;
    }
    placing_ = true;
    seen_row_ = r;
    seen_col_ = c;
    const Kx2fb_table_col& k = cols_[std::size_t(c)];
    Upanel* host = k.kind == Kx2fb_table_col::I32   ? FlowPanel_rifpw_grid
                   : k.kind == Kx2fb_table_col::U32 ? FlowPanel_dat_grid_u32
                   : k.kind == Kx2fb_table_col::U16 ? FlowPanel_dat_grid_u16
                                                    : Panel_CombBox_grid;
    const QRect cell = grid->visualRect(grid->model()->index(r - 1, c));
    host->setGeometry(cell.left() + 2, cell.top() + 2, cell.width(), grid->rowHeight(r - 1));
    for (QWidget* w : {static_cast<QWidget*>(FlowPanel_rifpw_grid), static_cast<QWidget*>(FlowPanel_dat_grid_u32),
                       static_cast<QWidget*>(FlowPanel_dat_grid_u16), static_cast<QWidget*>(Panel_CombBox_grid)})
        if (w != host)
            hide_editor(w);
    std::uint8_t* f = field(r, c);
    QWidget* focus = nullptr;
    switch (k.kind) {
    case Kx2fb_table_col::I32: focus = place_edit(*edit_i32, host, f, k, image_, hint_bus); break;
    case Kx2fb_table_col::U32: focus = place_edit(*edit_u32, host, f, k, image_, hint_bus); break;
    case Kx2fb_table_col::U16: focus = place_edit(*edit_u16, host, f, k, image_, hint_bus); break;
    default: {
        const QSignalBlocker b(ComboBox_grid);
        ComboBox_grid->clear();
        if (k.items)
            ComboBox_grid->addItems(k.items());
        // The stored bits are the list position, so the items must stand in the order of the
        // values. A value beyond the list, such as 3 with three items, selects none and the
        // placeholder shows.
        ComboBox_grid->setCurrentIndex(int(bits(r - 1, c)));
        ComboBox_grid->setFixedSize(std::max(10, host->width() - 2), std::max(4, host->height() - 3));
        if (KX2page_bus_type(image_) == hint_bus) {
            char buf[41];
            KX2get_bus_ob_index_str(f, buf, sizeof buf, std::uint16_t(image_));
            host->setToolTip(msg_qtext(msg_address, 0) + ": " + QString::fromUtf8(buf));
        }
        focus = ComboBox_grid;
        break;
    }
    }
    host->show();
    host->raise();
    // The focus moves into the editor only if it is already somewhere in the grid, so a call from
    // the timer or from set_state() does not take it from another control of the page.
    if (focus->isEnabled() && focus->focusPolicy() != Qt::NoFocus && grid->isVisible() && ui_has_focus_within(grid))
        focus->setFocus();
    placing_ = false;
}

// Stores the user's choice in the bits of the current cell's word: ask `accept`, merge and commit
// the word, tell `stored`, repaint, then write to the drive.
void Kx2fb_table::combo_changed(int item)
{
    const int r = row(), c = col();
    if (r < 1 || c < 1 || c >= int(cols_.size()) || cols_[std::size_t(c)].kind != Kx2fb_table_col::Bits || item < 0)
        return;
    const Kx2fb_table_col& k = cols_[std::size_t(c)];
    const int record = r - 1;
    const unsigned old = bits(record, c);
    if (accept && !accept(c, record, item)) {
        // The combo already shows the refused item, so it is set back to the stored one.
        const QSignalBlocker b(ComboBox_grid);
        ComboBox_grid->setCurrentIndex(int(old));
        return;
    }
    std::uint8_t* f = field(r, c);
    std::uint16_t w;
    std::memcpy(&w, f, 2);
    const unsigned shift = bit_shift(k, record);
    // Only the column's bits change, the neighbours in the word stay: with shift 2, mask 3 and
    // item 2, 0x0005 is cleared to 0x0001 and becomes 0x0009.
    w = std::uint16_t((w & ~(k.mask << shift)) | ((unsigned(item) & k.mask) << shift));
    link_commit_edit(f, &w, 2);
    const bool changed = old != (unsigned(item) & k.mask);
    // Called for an unchanged value too, with `changed` false, and before the write to the drive.
    if (stored)
        stored(c, record, changed);
    repaint();
    // The drive file (image 1) is changed in memory only. For the drive, choosing the same value
    // again is sent only if the column asks for it.
    if (image_ == 0 && write_ && (changed || k.write_always))
        write_(f);
}

bool Kx2fb_table::refuse_text(QLineEdit* memo, double min, double max)
{
    // Going through qint64 prints the limits in full; a double such as 2147483647 would come out
    // in exponent form.
    const QString range =
        "[" + QString::number(qint64(min)) + msg_qtext(msg_and, 0) + QString::number(qint64(max)) + "]" + " !";
    ui_message_box(memo, msg_qtext(memoupdwx::msg_enter_range, 0) + range, msg_qtext(msg_caption_attention, 0),
                   UI_ICON_WARNING, UI_OK);
    return true;
}

// With rows of 24 pixels and a viewport of 100, unscrolled, the row at the bottom is grid row 4,
// which ends at 120 and is cut off, so the result is entry rows 1 to 4.
std::pair<int, int> Kx2fb_table::visible_rows() const
{
    const int h = grid->viewport()->height();
    const int first_table_row = grid->rowAt(0);
    if (first_table_row < 0)
        return {1, records()};
    int first = first_table_row;
    if (grid->rowViewportPosition(first) < 0 && first + 1 < records())
        ++first;  // partly scrolled away at the top
    int last = grid->rowAt(h - 1);
    // No row lies at the bottom edge when the rows end above it; the last record is then in view.
    if (last < 0)
        last = records() - 1;
    else if (grid->rowViewportPosition(last) + grid->rowHeight(last) > h && last > first)
        --last;
    return {first + 1, last + 1};
}

void Kx2fb_table::supervise()
{
    if (!ready_)
        return;
    if (editable && !editable()) {
        // no input while the drive does not answer
        hide_editors();
        // Forgetting the seen cell makes the editor come back at the first step after input is
        // possible again, even if the current cell has not moved.
        seen_row_ = seen_col_ = -1;
    } else if (row() != seen_row_ || col() != seen_col_) {
        place();
    }
    const auto [first, last] = visible_rows();
    // After scrolling, the current row follows the view, and the change of cell takes the editor
    // along. Column 0 is replaced by 1 here too.
    if (row() < first)
        set_current(first, std::max(col(), 1));
    else if (row() > last)
        set_current(last, std::max(col(), 1));
}

void Kx2fb_table::repaint()
{
    grid->viewport()->update();
    // The title row has a viewport of its own, which an update of the grid's does not reach.
    grid->horizontalHeader()->viewport()->update();
}

void Kx2fb_table::set_state(std::uint8_t edit_state, const void* combo_field)
{
    utxgraph_set_par_state_label(combo_field, ComboBox_grid, Panel_CombBox_grid, edit_state);
    edit_i32->set_state_color(edit_state);
    edit_u32->set_state_color(edit_state);
    edit_u16->set_state_color(edit_state);
    // Placed after the states are set, because placing looks at whether the edit is enabled to
    // choose where the address hint goes and whether to give it the focus.
    place();
    repaint();
}

// Takes the height of the first row for all: a title and 10 rows of 24 pixels with a 1-pixel frame
// give 24 + 240 + 2 = 266.
int Kx2fb_table::height_for(int rows) const
{
    return grid->horizontalHeader()->height() + rows * grid->rowHeight(0) + 2 * grid->frameWidth();
}

void Kx2fb_table::fit_page(QWidget* page, QWidget* panel)
{
    // The filter and the stored widgets are set only when the page changes, so this can be called
    // on each show.
    if (fit_page_ != page) {
        fit_page_ = page;
        fit_panel_ = panel;
        grid->installEventFilter(this);
    }
    refit();
    // A second pass runs from the event loop, once the layout work now pending has been done.
    QTimer::singleShot(0, this, [this] { refit(); });
}

void Kx2fb_table::refit()
{
    // Resizing the page can move the grid, and its move event calls this again; the flag ends that
    // recursion.
    if (fitting_ || !fit_page_)
        return;
    fitting_ = true;
    // A larger page may be laid out anew with the grid further down, so the fit is checked again,
    // at most three times.
    for (int pass = 0; pass < 3 && grid->isVisibleTo(fit_page_); ++pass) {
        // Layout requests still queued are carried out first, otherwise the grid's position below
        // would be an old one.
        QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        fit_panel_->layout()->activate();
        const int bottom = grid->mapTo(fit_page_, QPoint(0, grid->height())).y() + 12;
        // The page only grows. A grid ending at 500 needs 512: a page 480 high becomes 512 and its
        // panel 509, while a page of 600 stays as it is.
        if (bottom <= fit_page_->height())
            break;
        fit_page_->setFixedSize(fit_page_->width(), bottom);
        fit_panel_->resize(fit_panel_->width(), bottom - 3);
    }
    fitting_ = false;
}

bool Kx2fb_table::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == grid && e->type() == QEvent::Move)
        refit();
    return QObject::eventFilter(watched, e);
}

// Prepares the two requests on the drive's image, at bytes 1800 and 2440, each 640 bytes long and
// with its own landing place.
Kx2fb_table_poll::Kx2fb_table_poll()
{
    for (int h = 0; h < 2; ++h) {
        const std::size_t offset = KX2MDB_TABLE_OFFSET + h * KX2MDB_TABLE_HALF;
        halves[h] = KX2fb_block_req(KX2page_image(0).raw + offset, KX2page_landing(offset), KX2MDB_TABLE_HALF);
    }
}

void Kx2fb_table_poll::resolve()
{
    for (_Obj_Req& h : halves)
        KX2get_bus_ob(&h);
}

// The list must have at least one entry, since its first one supplies the class for the read.
bool Kx2fb_table_poll::step(const _Obj_Item* list, std::uint16_t count)
{
    const bool accepted = phase == 0 ? KX2com_read_obj_list(list, count, list[0].cls)
                                     : KX2com_read_obj(&halves[phase - 1], halves[phase - 1].cls);
    // The phase moves on even if the link refused the request; that part then waits for its next
    // turn and does not hold up the other two.
    phase = std::uint8_t((phase + 1) % 3);
    return accepted;
}

// Record 0 opens program 0, and each later record is judged by the setting of the one before it.
// With settings 1, 0, 2 in records 0 to 2, records 0 and 1 form program 0, record 2 is program 1
// and record 3 program 2.
int Kx2fb_table_programs(int image, Kx2fb_program_marks& out)
{
    std::uint8_t program = 0, parity = 1;
    out[0] = {0, KX2FB_PROG_PARITY};
    for (int k = 1; k < KX2MDB_TABLE_RECORDS; ++k) {
        std::uint16_t flags;
        std::memcpy(&flags, KX2page_image(image).raw + KX2mdb_table_offset(k - 1, 18), 2);
        const unsigned setting = (flags >> 2) & 3u;
        std::uint8_t mark = 0;
        if (setting == 1 || setting == 3) {
            mark = KX2FB_PROG_CONTINUES;
        } else {
            // The number and the parity change together, so neighbouring programs differ in
            // colour.
            parity ^= 1;
            ++program;
        }
        out[std::size_t(k)] = {program, std::uint8_t(mark | (parity ? KX2FB_PROG_PARITY : 0))};
    }
    return program;
}

namespace {
// A bevel box of `face` over `r` on `p`.
_Bevel_Box bevel(QPainter& p, const QRect& r, std::uint32_t face)
{
    _Bevel_Box box;
    box.canvas = &p;
    box.left = r.left();
    box.top = r.top();
    // QRect::right() is the last pixel inside the rectangle; the + 1 gives the edge just past it,
    // and likewise for the bottom.
    box.right = r.right() + 1;
    box.bottom = r.bottom() + 1;
    box.face = face;
    return box;
}
}  // namespace

void Kx2fb_draw_program_cell(QPainter& p, const QRect& rect, bool current, int program, std::uint32_t program_colour,
                             int row, std::uint32_t number_colour)
{
    // The empty number leaves only the background, drawn first because it fills the whole cell.
    // This call also turns on the smoothing that the circle below relies on.
    Kx2fb_draw_row_number(p, rect, current, QString(), number_colour, true);
    p.setFont(ui_arial_px(12, true));
    const QFontMetrics fm(p.font());
    // The width is that of two digits whatever the number, so the boxes and circles of all rows
    // line up.
    const int bw = fm.horizontalAdvance(QStringLiteral("00")) + 10, bh = fm.height();
    const QRect box_rect(rect.left() + 5, rect.top() + (rect.height() - bh) / 2, bw, bh);
    // Rows that continue a program leave the box's place empty, and their circle stays in the same
    // column.
    if (program >= 0) {
        _Bevel_Box box = bevel(p, box_rect, CL_BTNFACE);
        box.width = 2;
        box.raised = 0;
        box.outline = 1;
        graph_draw_bevel_box(box);
        p.setPen(ui_color(program_colour));
        p.drawText(box_rect, Qt::AlignCenter, QString::number(program));
    }
    const int d = bh + 4;
    const QRect circle(box_rect.right() + 6, rect.top() + (rect.height() - d) / 2, d, d);
    p.setPen(Qt::black);
    p.setBrush(current ? QColor(Qt::yellow) : QColor(Qt::white));
    p.drawEllipse(circle);
    p.setFont(ui_arial_px(11));
    p.setPen(ui_color(number_colour));
    p.drawText(circle, Qt::AlignCenter, QString::number(row));
}

void Kx2fb_draw_row_number(QPainter& p, const QRect& rect, bool current, const QString& number,
                           std::uint32_t number_colour, bool outline)
{
    if (current) {
        _Bevel_Box box = bevel(p, rect, KX2FB_ROW_HIGHLIGHT);
        box.outline = std::uint8_t(outline);
        graph_draw_bevel_box(box);
    } else {
        p.fillRect(rect, Qt::white);
    }
    // Set before the early return so that it holds for the caller's drawing as well.
    p.setRenderHint(QPainter::Antialiasing);
    if (number.isEmpty())
        return;
    const int d = rect.height() - 3;
    const QRect circle(rect.left() + (rect.width() - d) / 2, rect.top() + 1, d, d);
    p.setPen(Qt::black);
    p.setBrush(current ? QColor(Qt::yellow) : QColor(Qt::white));
    p.drawEllipse(circle);
    p.setFont(ui_arial_px(12, true));
    p.setPen(ui_color(number_colour));
    p.drawText(circle, Qt::AlignCenter, number);
}

namespace {
// Gives the parameter write the plain function form that the table's constructor takes.
void write_par(void* field) { KX2com_write_par_cfg(field); }
}  // namespace

Kx2fb_table_page::Kx2fb_table_page(const Pagedesc& desc, int image, int table_group)
    : Descpage(desc, image), table_group_(table_group)
{}

// The grid goes first: its editors are children of the page's widgets.
Kx2fb_table_page::~Kx2fb_table_page() { table.reset(); }

// The page owns the combo through combos_. The returned pointer stays valid when more are added,
// since only the owning pointers move as the list grows.
Kx2fb_combo* Kx2fb_table_page::add_combo(QWidget* into, const char* panel, const char* box, std::size_t offset, int bit,
                                         const Msg3* items, int count, int width)
{
    combos_.push_back(KX2fb_add_combo(into, panel, box, image(), offset, bit, items, count, width));
    return combos_.back().get();
}

Kx2fb_edit* Kx2fb_table_page::add_edit(QWidget* into, const char* panel, char type, std::size_t offset, double min,
                                       double max, int width, unsigned decimals)
{
    edits_.push_back(KX2fb_add_edit(into, panel, type, image(), offset, min, max, width, decimals));
    return edits_.back().get();
}

void Kx2fb_table_page::add_table(QWidget* into, const char* name, int row_height, int rows)
{
    table = std::make_unique<Kx2fb_table>(into, name, image(), row_height, &write_par);
    // The height can be worked out only now, from the title row and the row size of the finished
    // grid.
    table->grid->setFixedHeight(table->height_for(rows));
    KX2fb_add_widget_row(into, table->grid);
}

// Flattens the lists into one run of polled entries and notes the group of each: lists of 3 and 2
// entries give 0, 0, 0, 1, 1. rt_polled() looks entries up by this position, so both must be added
// in step.
void Kx2fb_table_page::add_lists(std::initializer_list<std::pair<const _Obj_Item*, int>> lists)
{
    std::uint8_t group = 0;
    for (const auto& [list, count] : lists) {
        for (int i = 0; i < count; ++i) {
            add_rt_poll(list[i].variable, list[i].landing);
            group_of_.push_back(group);
        }
        ++group;
    }
}

// Only entries of the group in use are polled. A negative group stops them all, and an entry
// without a noted group is not polled.
bool Kx2fb_table_page::rt_polled(std::size_t k) const
{
    const int group = poll_group();
    return group >= 0 && k < group_of_.size() && group_of_[k] == group;
}

// For the table's group the class passed in is not used: the rotation takes it from the list's
// first entry or from the half being read. Other groups are read in the usual way.
bool Kx2fb_table_page::read_list(const _Obj_Item* list, std::uint16_t count, std::uint8_t cls)
{
    if (poll_group() == table_group_)
        return table_poll.step(list, count);
    return Descpage::read_list(list, count, cls);
}

// The drive file has no drive behind it to poll, so only the drive's page looks up the two halves,
// and only while its fieldbus is active.
void Kx2fb_table_page::resolve_table()
{
    if (image() == 0 && bus_active())
        table_poll.resolve();
}
