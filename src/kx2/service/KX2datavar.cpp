/*
 * Shows sixteen words of a drive image as hex cells beside the same bytes as text, and lets them
 * be edited. Painting and filling read the image directly. An edit goes from the delegate to
 * KX2datavar_commit_cell, which writes the word back through set_word. On the page of image 0 a
 * timer also requests the words from the drive into a separate landing buffer, and copies that
 * buffer into the image under data_lock when the two differ. The Filling guard marks changes made
 * by the program, so that the change handlers do not take them for user input. show_values must
 * run before polling means anything, because it builds the request and starts the timer.
 */
#include "kx2/service/KX2datavar.h"

#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <cctype>
#include <cstring>
#include <mutex>

#include "controls/MemoUpDwx.h"
#include "controls/Utxgraph.h"
#include "core/Clock.h"
#include "core/Globvar.h"
#include "core/Graph_draw.h"
#include "core/Messaggi.h"
#include "core/Utx.h"
#include "kx2/service/Kx2grid.h"
#include "link/Comx.h"
#include "platform/Uix.h"

using kx2::A;
using kx2::L;

namespace {
// Octal escapes end after three digits, so the letter "e" after the accented one in the French
// text stays a letter; a hex escape would swallow it.
Msg3 t_generic = {"Dati generici", "Generic data", "Donn\303\251es g\303\251n\303\251riques"};
Msg3 t_table = {"Tabella dati", "Table data", "Table de donn\303\251es"};
Msg3 t_show = {"Visualizza dati", "Show data", "Voir les donn\303\251es"};

// One page per image index. QPointer turns null by itself when its page is destroyed, so
// KX2datavar_frame never hands out a dangling pointer.
QPointer<TKX2Frame_data_var> frames[2];
// Landing buffer of the poll, 32 bytes for the 16 words. Like the request record it has static
// storage, so both stay valid if a page is destroyed while a request is open.
std::uint8_t poll_landing[32] = {};
_Obj_Req poll_rec;

std::uint16_t* words(int image) { return Qx.kx2.par[image].f.generic_data; }

std::uint16_t word(int image, int n)
{
    std::uint16_t v;
    std::memcpy(&v, words(image) + n, 2);
    return v;
}

// n counts words from 0 to 15, so grid row 2, column 3 is 4 * 1 + 2 = 6. Image 0 is also written
// by the poll timer, hence the lock for that image alone.
void set_word(int image, int n, std::uint16_t v)
{
    if (image == 0) {
        std::lock_guard<std::mutex> g(L().data_lock);
        std::memcpy(words(0) + n, &v, 2);
    } else {
        std::memcpy(words(image) + n, &v, 2);
    }
}

// Without a bus type the rows have no address: the grid shows plain row numbers, the first column
// is narrower and polled values are not taken over.
bool has_bus_type(int image) { return A().bus_type[image] != 0; }

// Hex cells filter their keys, and commit what was typed or pasted when the edit ends.
class HexDelegate : public QStyledItemDelegate {
public:
    explicit HexDelegate(TKX2Frame_data_var* frame) : QStyledItemDelegate(frame), frame_(frame) {}
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& o, const QModelIndex& i) const override
    {
        QWidget* e = QStyledItemDelegate::createEditor(parent, o, i);
        // The editor is a widget of its own and receives its keys directly, so the filter on the
        // grid would not see them; both lead to the frame's eventFilter.
        e->installEventFilter(frame_);
        return e;
    }
    // The base class must store the editor's text in the item first, because
    // KX2datavar_commit_cell reads the text back from the item and not from the editor.
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& i) const override
    {
        QStyledItemDelegate::setModelData(editor, model, i);
        if (!frame_->filling())
            KX2datavar_commit_cell(frame_, i.row(), i.column());
    }
    // Row 0 and column 0 are drawn here and their items stay empty. QRect's right() is the last
    // pixel inside while GRect's right is one past it: a cell at 40 with width 60 has right() 99
    // and becomes 40 to 100.
    void paint(QPainter* p, const QStyleOptionViewItem& o, const QModelIndex& i) const override
    {
        if (i.row() > 0 && i.column() > 0) {
            QStyledItemDelegate::paint(p, o, i);
            return;
        }
        // The fixed row and column.
        const GRect r{o.rect.left(), o.rect.top(), o.rect.right() + 1, o.rect.bottom() + 1};
        p->fillRect(o.rect, ui_color(CL_BTNFACE));
        const int image = frame_->image;
        const unsigned lang = set_language();
        p->save();
        if (i.row() == 0) {
            p->setPen(ui_color(CL_BLUE));
            const QString t = i.column() == 0 ? (has_bus_type(image) ? msg3(msg_address, lang) : QString())
                                              : QString::number(i.column());
            graph_draw_text_rect(*p, r, 2, t);
        } else if (has_bus_type(image)) {
            char buf[40];
            // Each row starts four words after the one above, so row 3 takes its address from word
            // 8.
            KX2bus_array_text(words(image) + 4 * (i.row() - 1), buf, sizeof buf, std::uint16_t(image), 0);
            QFont f = p->font();
            f.setPointSize(10);
            p->setFont(f);
            p->setPen(ui_color(CL_NAVY));
            graph_draw_text_rect(*p, r, 2, QString::fromUtf8(buf));
        } else {
            p->setPen(Qt::black);
            graph_draw_text_rect(*p, r, 2, QString::number(i.row()));
        }
        p->restore();
    }

private:
    TKX2Frame_data_var* frame_;
};

// Only cells whose text differs are set. The text grid draws straight from the image, so it has no
// items to fill and just needs a repaint.
void fill_cells(TKX2Frame_data_var* f)
{
    {
        TKX2Frame_data_var::Filling guard(f);
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c) {
                QTableWidgetItem* it = f->StringGrid_data_var->item(r + 1, c + 1);
                const QString t = QStringLiteral("%1").arg(word(f->image, 4 * r + c), 4, 16, QChar('0')).toUpper();
                if (it->text() != t)
                    it->setText(t);
            }
    }
    f->StringGrid_data_ascii->update();
}

// Sizes of the grids, the panel and the frame.
void fit(TKX2Frame_data_var* f)
{
    QTableWidget* g = f->StringGrid_data_var;
    // With addresses the width comes to 113 + 4 * 63 = 365 pixels, without them to 43 + 4 * 63 =
    // 295. The height of 5 * 28 rests on the row height set in the constructor, so the two must
    // change together.
    g->setColumnWidth(0, has_bus_type(f->image) ? 110 : 40);
    for (int c = 1; c < 5; ++c)
        g->setColumnWidth(c, 60);
    int w = 0;
    for (int c = 0; c < 5; ++c)
        w += g->columnWidth(c) + 3;
    g->setFixedSize(w, 5 * 28 + 6);
    const int ff = f->StringGrid_data_ascii->fontMetrics().horizontalAdvance("FF");
    // Eight hex slots of ff + 2 take 8 * ff + 16 pixels; the column of tw - 10 is 8 * ff + 42,
    // which leaves 26 for centring.
    const int tw = ff * 8 + 52;
    f->StringGrid_data_ascii->setColumnWidths({tw - 10});
    f->StringGrid_data_ascii->setFixedSize(tw, 5 * 29 + 1);
    f->Panel_frm->setMinimumWidth(w + tw + 40);
    f->adjustSize();
}

// The three widgets are tied to the address of the first word, so the whole table shares one state
// instead of one per cell.
void apply_state(TKX2Frame_data_var* f, std::uint8_t edit_state)
{
    const void* var = words(f->image);
    for (QWidget* w : {static_cast<QWidget*>(f->StringGrid_data_var), static_cast<QWidget*>(f->StringGrid_data_ascii),
                       static_cast<QWidget*>(f->BitBtn_Salva)})
        utxgraph_set_par_state(var, w, edit_state);
    f->StringGrid_data_ascii->update();
}

bool service_access() { return Qx.cm.access & ACCESS_RESERVED; }
}  // namespace

// Each digit shifts the earlier ones up by four bits: "12G4" gives 0x0124, and "12345" would give
// 0x2345. KX2datavar_commit_cell therefore counts the digits before it calls this. Characters
// outside Latin-1 become 0 and are skipped too.
std::uint16_t KX2datavar_parse_hex(const QString& text)
{
    std::uint16_t v = 0;
    for (QChar ch : text) {
        const char c = ch.toLatin1();
        int d;
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (c >= 'a' && c <= 'f')
            d = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            d = c - 'A' + 10;
        else
            continue;  // pasted text may hold anything else
        v = std::uint16_t((v << 4) | d);
    }
    return v;
}

// The low byte comes first, as in memory: 0x4142 gives "BA" as text and "4241" as hex. The result
// has no separators, 8 or 16 characters, and draw_text_row relies on that when it cuts it in
// pairs. Row 0 would index before the first word.
QString KX2datavar_row_text(int image, int row, bool hex)
{
    QString s;
    for (int k = 0; k < 4; ++k) {
        const std::uint16_t w = word(image, 4 * (row - 1) + k);
        for (std::uint8_t b : {std::uint8_t(w & 0xFF), std::uint8_t(w >> 8)}) {
            if (hex) {
                s += QStringLiteral("%1").arg(b, 2, 16, QChar('0')).toUpper();
            } else {
                const bool plain =
                    b == ' ' || (b >= '0' && b <= '9') || (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z');
                s += plain ? QChar(b) : QChar('.');
            }
        }
    }
    return s;
}

// Any index other than 1 becomes 0, which keeps the later accesses to frames and to the per-image
// settings in range.
TKX2Frame_data_var::TKX2Frame_data_var(int img) : Vpage(img, Vpage::KX2), image(std::uint8_t(img == 1 ? 1 : 0))
{
    setObjectName("KX2Frame_data_var");
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    Panel_frm = new QWidget(this);
    outer->addWidget(Panel_frm);
    auto* v = new QVBoxLayout(Panel_frm);
    GroupBox_dati_generici = new QGroupBox(Panel_frm);
    v->addWidget(GroupBox_dati_generici);
    auto* vg = new QVBoxLayout(GroupBox_dati_generici);

    ToolBar = new QWidget(GroupBox_dati_generici);
    auto* tb = new QHBoxLayout(ToolBar);
    tb->setContentsMargins(0, 0, 0, 0);
    Panel_show_dati = new QLabel(ToolBar);
    ComboBox_show_dati = new QComboBox(ToolBar);
    ComboBox_show_dati->setObjectName("ComboBox_show_dati");
    ComboBox_show_dati->addItems({"Hex", "Ascii"});
    BitBtn_Salva = new QPushButton(ToolBar);
    BitBtn_Salva->setObjectName("BitBtn_Salva");
    tb->addWidget(Panel_show_dati);
    tb->addWidget(ComboBox_show_dati);
    tb->addWidget(BitBtn_Salva);
    tb->addStretch();
    vg->addWidget(ToolBar);

    GroupBox_tabella_dati = new QGroupBox(GroupBox_dati_generici);
    auto* ht = new QHBoxLayout(GroupBox_tabella_dati);
    StringGrid_data_var = new QTableWidget(5, 5, GroupBox_tabella_dati);
    StringGrid_data_var->setObjectName("StringGrid_data_var");
    StringGrid_data_var->horizontalHeader()->hide();
    StringGrid_data_var->verticalHeader()->hide();
    StringGrid_data_var->verticalHeader()->setDefaultSectionSize(28);
    StringGrid_data_var->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    StringGrid_data_var->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    StringGrid_data_var->setSelectionMode(QAbstractItemView::SingleSelection);
    // Typing on a cell opens its editor. The grid has the frame as event filter as well, so a key
    // that is swallowed there does not open one.
    StringGrid_data_var->setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked |
                                         QAbstractItemView::EditKeyPressed);
    StringGrid_data_var->setItemDelegate(new HexDelegate(this));
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 5; ++c) {
            auto* it = new QTableWidgetItem;
            // Heading cells are enabled but neither selectable nor editable.
            if (r == 0 || c == 0)
                it->setFlags(Qt::ItemIsEnabled);
            else
                it->setTextAlignment(Qt::AlignCenter);
            StringGrid_data_var->setItem(r, c, it);
        }
    StringGrid_data_var->installEventFilter(this);
    StringGrid_data_ascii = new TKX2Grid(GroupBox_tabella_dati);
    StringGrid_data_ascii->setObjectName("StringGrid_data_ascii");
    StringGrid_data_ascii->setRowHeight(28);
    StringGrid_data_ascii->setRowCount(5);
    StringGrid_data_ascii->setRowSelect(false);
    StringGrid_data_ascii->setDrawCell(
        [this](QPainter& p, int, int row, const GRect& r, bool) { draw_text_row(p, row, r); });
    ht->addWidget(StringGrid_data_var);
    ht->addWidget(StringGrid_data_ascii);
    ht->addStretch();
    vg->addWidget(GroupBox_tabella_dati);
    v->addStretch();

    Timer_com = new QTimer(this);
    Timer_com->setInterval(100);
    connect(Timer_com, &QTimer::timeout, this, &TKX2Frame_data_var::Timer_comTimer);
    connect(ComboBox_show_dati, &QComboBox::currentIndexChanged, this, &TKX2Frame_data_var::ComboBox_show_datiChange);
    connect(BitBtn_Salva, &QPushButton::clicked, this, &TKX2Frame_data_var::BitBtn_SalvaClick);
    // Remembers the cell that draw_text_row highlights. Moves made while filling are ignored, so
    // show_values sets sel_row and sel_col itself.
    connect(StringGrid_data_var, &QTableWidget::currentCellChanged, this, [this](int row, int col, int, int) {
        if (filling() || row < 1 || col < 1)
            return;
        sel_row = row;
        sel_col = col;
        StringGrid_data_ascii->update();
    });
    frames[image] = this;
}

// Keys without text, such as the arrows, pass untouched, as do Escape and Tab. The filter works on
// a copy of the character and reports a refusal by setting it to 0.
bool TKX2Frame_data_var::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        const QString t = k->text();
        if (t.size() == 1 && k->key() != Qt::Key_Escape && k->key() != Qt::Key_Tab) {
            char c = t[0].toLatin1();
            utx_filter_key_hex(c);
            if (c == 0)
                return true;  // not a hex digit: swallowed
            // A cell holds the four digits of a word: a fifth typed digit is dropped.
            auto* editor = qobject_cast<QLineEdit*>(watched);
            // Selected characters are about to be replaced and do not count: with "12AB" in the
            // editor and "AB" selected, two remain and another digit is accepted. When the grid
            // itself is watched, editor is null and the limit does not apply.
            if (editor && std::isxdigit(static_cast<unsigned char>(c)) &&
                editor->text().size() - editor->selectedText().size() >= 4)
                return true;
        }
    }
    return Vpage::eventFilter(watched, e);
}

// Hex mode draws eight slots of one byte, text mode four slots of one word; either way a slot
// takes two characters of the row text. With sel_col 3 the highlight covers hex slots 4 and 5, or
// text slot 2.
void TKX2Frame_data_var::draw_text_row(QPainter& p, int row, const GRect& r)
{
    const bool hex = ComboBox_show_dati->currentIndex() == 0;
    if (row == 0) {
        p.setPen(ui_color(CL_BLUE));
        graph_draw_text_rect(p, r, 2, hex ? "Hex" : "Ascii");
        return;
    }
    p.fillRect(QRect(r.left, r.top, r.width(), r.height()), Qt::white);
    const QString text = KX2datavar_row_text(image, row, hex);
    const int ff = p.fontMetrics().horizontalAdvance("FF");
    const int n_slots = hex ? 8 : 4;
    const int slot = ff + (hex ? 2 : 4);
    // If the slots are wider than the cell, drawing starts at its left edge instead of left of it.
    int x = r.left + std::max(0, (r.width() - n_slots * slot) / 2);
    const bool enabled = StringGrid_data_ascii->isEnabled();
    for (int s = 0; s < n_slots; ++s, x += slot) {
        const QString part = text.mid(2 * s, 2);  // a word's two characters, or a byte's two digits
        const int w = hex ? s / 2 : s;            // the word this slot shows
        const GRect g{x, r.top, x + slot, r.bottom};
        if (row == sel_row && w == sel_col - 1) {
            p.fillRect(QRect(g.left, g.top + 3, g.width(), g.height() - 6), palette().color(QPalette::Highlight));
            p.setPen(palette().color(QPalette::HighlightedText));
        } else {
            p.setPen(enabled ? ui_color(CL_WINDOWTEXT) : ui_color(CL_GRAY));
        }
        graph_draw_text_rect(p, g, 2, part);
    }
}

// The choice is stored per image, and show_values reads it back when it refreshes the page. An
// index below 0 means that nothing is selected.
void TKX2Frame_data_var::ComboBox_show_datiChange(int index)
{
    if (filling() || index < 0)
        return;
    SetDat.generic_display[image] = std::uint8_t(index);
    StringGrid_data_ascii->update();
}

// The block is 32 bytes, all sixteen words at once, whichever cells were edited.
void TKX2Frame_data_var::BitBtn_SalvaClick()
{
    if (image != 0 || !(L().flags.load() & LNK_CONNECTED))
        return;
    KX2com_write_block_store(words(0), 32);
}

void TKX2Frame_data_var::Timer_comTimer()
{
    if (image != 0)
        return;
    // Values the drive holds now, when a fieldbus makes them reachable.
    if ((L().image_flags.load() & IMG_READY) && !(A().main_flags.load() & 0x10) && A().bus_type[0] != 0) {
        // The lock covers just the comparison and the copy; the cells are refilled after it is
        // released.
        bool changed = false;
        {
            std::lock_guard<std::mutex> g(L().data_lock);
            if (std::memcmp(poll_landing, words(0), sizeof poll_landing) != 0) {
                std::memcpy(words(0), poll_landing, sizeof poll_landing);
                changed = true;
            }
        }
        if (changed)
            fill_cells(this);
    }
    // The time advances only when the read call returns true, so a refused request is tried again
    // at the next 10 ms tick. After one at 1000 ms the next is due from 1051 ms.
    const std::int64_t now = clock_now_ms();
    if (now - t_poll > 50 && KX2com_read_obj(&poll_rec, poll_rec.cls))
        t_poll = now;
}

TKX2Frame_data_var* KX2datavar_frame(int image) { return image == 0 || image == 1 ? frames[image].data() : nullptr; }

// The page is created without a parent widget, so the caller has to place it.
Vpage* KX2datavar_make(const _Page_Node*, int image) { return new TKX2Frame_data_var(image); }

// Fixed cells are turned away first, since row or column 0 would give a wrong word index.
void KX2datavar_commit_cell(TKX2Frame_data_var* f, int row, int col)
{
    if (!f || row < 1 || col < 1 || row > 4 || col > 4)
        return;
    QTableWidgetItem* it = f->StringGrid_data_var->item(row, col);
    int digits = 0;
    // Counts digits, not characters: "12 34" has four and is accepted as 1234. Codes of 128 and
    // above are mapped to 0 because isxdigit is undefined for negative char values.
    for (QChar ch : it->text())
        digits += std::isxdigit(ch.unicode() < 128 ? ch.toLatin1() : 0) ? 1 : 0;
    if (digits > 4) {
        // More hex digits than a word holds (a pasted text): refused with the range
        // message, the cell shows the stored word again, never its low digits.
        ui_message_box(f, msg_qtext(memoupdwx::msg_exit_range, 0) + "[0000" + msg_qtext(msg_and, 0) + "FFFF] !",
                       msg_qtext(msg_caption_attention, 0), UI_ICON_WARNING, UI_OK);
        // The word is read after the message box has closed, so the cell shows what the image
        // holds at that moment.
        TKX2Frame_data_var::Filling guard(f);
        it->setText(QStringLiteral("%1").arg(word(f->image, 4 * (row - 1) + (col - 1)), 4, 16, QChar('0')).toUpper());
        return;
    }
    const std::uint16_t v = KX2datavar_parse_hex(it->text());
    set_word(f->image, 4 * (row - 1) + (col - 1), v);
    {
        TKX2Frame_data_var::Filling guard(f);
        it->setText(QStringLiteral("%1").arg(v, 4, 16, QChar('0')).toUpper());
    }
    f->StringGrid_data_ascii->update();
}

// Filling guards nest here: show_values takes another, and fill_cells a third.
void TKX2Frame_data_var::refresh_all()
{
    Filling guard(this);
    set_texts();
    show_values();
}

void TKX2Frame_data_var::show_values()
{
    Filling guard(this);
    TKX2Frame_data_var* f = this;
    fit(f);
    // A stored value above 1 falls back to index 0, Hex. The change signal this may send is
    // ignored under the guard, so the stored value is not overwritten.
    f->ComboBox_show_dati->setCurrentIndex(SetDat.generic_display[image] <= 1 ? SetDat.generic_display[image] : 0);
    fill_cells(f);
    f->sel_row = 1;
    f->sel_col = 1;
    f->StringGrid_data_var->setCurrentCell(1, 1);
    if (image == 0) {
        // The record is cleared and its variable set before KX2get_bus_ob works on it; the length
        // is set afterwards, so the full 32 bytes stand.
        poll_rec = _Obj_Req{};
        poll_rec.variable = words(0);
        poll_rec.landing = poll_landing;
        KX2get_bus_ob(&poll_rec);
        poll_rec.length = sizeof poll_landing;
        {
            // Starting from a copy of the image, the timer finds no difference until the landing
            // buffer or the image changes; otherwise the zeros it starts with could replace the
            // words.
            std::lock_guard<std::mutex> g(L().data_lock);
            std::memcpy(poll_landing, words(0), sizeof poll_landing);
        }
        f->BitBtn_Salva->setVisible(true);
        f->Timer_com->setInterval(10);
        f->Timer_com->start();
    } else {
        f->BitBtn_Salva->setVisible(false);
        f->Timer_com->stop();
        // A drive file does not follow the drive's edit state, so its state depends on service
        // access alone.
        apply_state(f, service_access() ? 9 : 0);
    }
    // Done on either page's refresh, so refreshing the file page also brings the connected drive's
    // page up to date.
    if (TKX2Frame_data_var* f0 = KX2datavar_frame(0))
        f0->set_edit_state(A().edit_state);
}

void TKX2Frame_data_var::set_texts()
{
    TKX2Frame_data_var* f = this;
    f->GroupBox_dati_generici->setTitle(msg3(t_generic));
    f->BitBtn_Salva->setText(msg3(msg_save));
    f->GroupBox_tabella_dati->setTitle(msg3(t_table) + " [Hex]");
    f->Panel_show_dati->setText(msg3(t_show));
    // The corner caption is painted by the delegate from the current language, so a language
    // change needs a repaint rather than a new item text.
    f->StringGrid_data_var->viewport()->update();
}

void TKX2Frame_data_var::set_edit_state(std::uint8_t edit_state)
{
    if (image != 0)
        return;
    apply_state(this, service_access() ? edit_state : 0);
}

// Height comes before width in this initialiser. The hint includes the minimum panel width that
// fit last set.
_Page_Size TKX2Frame_data_var::page_size() const { return {sizeHint().height(), sizeHint().width(), 3}; }
