// KX1 system-state dialog and the alarm table.
#include "kx1/KX1Allarmi.h"

#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QShowEvent>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "core/Clock.h"
#include "core/Globvar.h"
#include "core/Messaggi.h"
#include "link/Sercom.h"
#include "platform/Uix.h"
#include "platform/Uiform.h"

// Shows the state of the KX1 link on a label and lists the set bits of the drive's alarm word in a
// four-column grid. While the dialog lives, its timer calls the refresh, which compares the word
// with the one last listed, packs the set bits into the shared list and redraws the rows from it.
// The panel update works apart from that timer: it derives a text and colour from the link state,
// and empties the list when the link is stopped. Both reach the dialog through the global pointer,
// so they can run when there is none.
TKX1Form_allarmi* KX1Form_allarmi = nullptr;
_Kx1_Alarm_List KX1allarmi_list;

namespace {
Msg3 t_state = {"STATO SISTEMA", "SYSTEM STATE", "\u00c9TAT SYST\u00c8ME"};
const char* const t_headers[4][3] = {{"N\u00b0", "N\u00b0", "N\u00b0"},
                                     {"Allarme", "Alarm", "Alarme"},
                                     {"Codice", "Code", "Code"},
                                     {"Tipo", "Type", "Type"}};
// Item data under this role holds the box colour as an unsigned number; an invalid value means the
// cell has no box.
constexpr int BOX_ROLE = Qt::UserRole + 1;

// Paints the kind box at the right edge of a cell that has one.
class BoxDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* p, const QStyleOptionViewItem& o, const QModelIndex& i) const override
    {
        // The normal cell is drawn first, so that the box lies on top of its background and text.
        QStyledItemDelegate::paint(p, o, i);
        const QVariant v = i.data(BOX_ROLE);
        if (!v.isValid())
            return;
        const QRect r = o.rect;
        // The view uses one painter for many cells, so pen and brush must be restored or they
        // would carry over into the next ones.
        p->save();
        p->setPen(Qt::black);
        p->setBrush(ui_color(v.toUInt()));
        // An outlined rectangle covers one pixel more than its width and height, so this one runs
        // from right - 12 to right - 1 and ends one pixel above the cell's bottom edge.
        p->drawRect(r.right() - 12, r.top() + 1, 11, r.height() - 3);
        p->restore();
    }
};

// Returns the item of a cell, creating it on first use, since a table widget has none until one is
// set. The item is enabled but neither selectable nor editable.
QTableWidgetItem* cell(QTableWidget* g, int row, int col)
{
    QTableWidgetItem* it = g->item(row, col);
    if (!it) {
        it = new QTableWidgetItem;
        it->setFlags(Qt::ItemIsEnabled);
        g->setItem(row, col, it);
    }
    // Reusing a cell removes its old box, so a box colour has to be set after the text, not
    // before.
    it->setData(BOX_ROLE, QVariant());
    QFont f = g->font();
    f.setBold(true);
    it->setFont(f);
    return it;
}

void put(QTableWidget* g, int row, int col, const QString& text, std::uint32_t colour, Qt::Alignment align)
{
    QTableWidgetItem* it = cell(g, row, col);
    it->setText(text);
    it->setForeground(ui_color(colour));
    it->setTextAlignment(align | Qt::AlignVCenter);
}

// True when the transmit state is 2 and the link is both connected and compatible. The flags are
// loaded once, so both bits come from the same moment.
bool link_compatible()
{
    const std::uint8_t f = Qx.kx1.link.flags.load();
    return Qx.kx1.link.tx_state.load() == 2 && (f & KX1_LINK_CONNECTED) && (f & KX1_LINK_COMPATIBLE);
}

// The text and colour last given to the panel. They are compared instead of the label itself and
// are kept up to date even while no dialog exists.
QString panel_text;
std::uint32_t panel_colour = CL_BLACK;
std::int64_t blink_time = 0;
bool blink_on = false;
}  // namespace

QString KX1alarm_name(unsigned code, unsigned language)
{
    // Codes 1 to 29 index the name table at code - 1; a language above 2 falls back to column 1.
    if (code == 0 || code > 29)
        return QStringLiteral("-----");
    return QString::fromUtf8(msg_alarm_names[code - 1][language <= 2 ? language : 1u]);
}

QString KX1alarm_code_text(bool alarm, unsigned code)
{
    // Two digits are a minimum, padded with zeros: code 3 gives "[03]". The two spaces after "F"
    // keep both prefixes the same length.
    return QString(alarm ? "FA -" : "F  -") + QStringLiteral(" [%1]").arg(code, 2, 10, QChar('0'));
}

QTableWidget* KX1alarm_make_grid(QWidget* parent, const char* name, const int widths[4], int row_height)
{
    auto* g = ui_named<QTableWidget>(name, 0, 4, parent);
    g->verticalHeader()->hide();
    g->verticalHeader()->setDefaultSectionSize(row_height);
    g->setSelectionMode(QAbstractItemView::NoSelection);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setFocusPolicy(Qt::NoFocus);
    // The view does not take ownership of a delegate, so the grid is made its parent and deletes
    // it.
    g->setItemDelegateForColumn(3, new BoxDelegate(g));
    int total = 4;
    for (int c = 0; c < 4; ++c) {
        g->setColumnWidth(c, widths[c]);
        total += widths[c];
    }
    // With the dialog's widths 33, 222, 71 and 95 the total is 4 + 421 = 425, which gives a
    // minimum width of 445 pixels.
    g->setMinimumWidth(total + 20);
    return g;
}

void KX1alarm_set_headers(QTableWidget* grid)
{
    const unsigned lang = set_language();
    QStringList h;
    // The language indexes three texts directly, so it must be 0, 1 or 2 here.
    for (const auto& t : t_headers)
        h << QString::fromUtf8(t[lang]);
    grid->setHorizontalHeaderLabels(h);
}

void KX1alarm_set_row(QTableWidget* g, int row, unsigned code, bool alarm, int code_alignment)
{
    const unsigned lang = set_language();
    put(g, row, 0, QString::number(row + 1), CL_BLACK, Qt::AlignHCenter);
    const bool empty = code == 0;
    put(g, row, 1, empty ? QStringLiteral("-----") : KX1alarm_name(code, lang), CL_NAVY, Qt::AlignLeft);
    put(g, row, 2, empty ? QStringLiteral("-----") : KX1alarm_code_text(alarm, code), CL_RED,
        Qt::Alignment(code_alignment));
    put(g, row, 3,
        empty   ? QStringLiteral("-----")
        : alarm ? msg3(msg_alarm)
                : QStringLiteral("Warning"),
        CL_NAVY, Qt::AlignLeft);
    // This must follow the put() for column 3, which clears the box role.
    g->item(row, 3)->setData(BOX_ROLE, empty ? CL_WHITE : alarm ? CL_RED : CL_YELLOW);
}

void KX1alarm_set_grey_row(QTableWidget* g, int row)
{
    // No box colour is set in this row, and put() removes one left by an earlier alarm row.
    put(g, row, 0, QString::number(row + 1), CL_GRAY, Qt::AlignHCenter);
    for (int c = 1; c < 4; ++c)
        put(g, row, c, QStringLiteral("-----"), CL_GRAY, Qt::AlignLeft);
}

std::uint32_t KX1alarm_box_colour(QTableWidget* grid, int row)
{
    QTableWidgetItem* it = grid->item(row, 3);
    const QVariant v = it ? it->data(BOX_ROLE) : QVariant();
    return v.isValid() ? v.toUInt() : 0xFFFFFFFFu;
}

TKX1Form_allarmi::TKX1Form_allarmi(QWidget* owner) : QDialog(owner)
{
    setObjectName("KX1Form_allarmi");
    setWindowFlags(Qt::Window);
    auto* v = new QVBoxLayout(this);
    GroupBox_Allarme = ui_named<QGroupBox>("GroupBox_Allarme", this);
    auto* vg = new QVBoxLayout(GroupBox_Allarme);
    Panel_cornice_alarm0 = ui_named<QWidget>("Panel_cornice_alarm0", GroupBox_Allarme);
    auto* hc = new QVBoxLayout(Panel_cornice_alarm0);
    hc->setContentsMargins(0, 0, 0, 0);
    Panel_alarm = ui_named<QLabel>("Panel_alarm", Panel_cornice_alarm0);
    Panel_alarm->setAlignment(Qt::AlignCenter);
    Panel_alarm->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Panel_alarm->setMinimumHeight(28);
    QFont f = Panel_alarm->font();
    f.setBold(true);
    f.setPointSize(f.pointSize() + 2);
    Panel_alarm->setFont(f);
    hc->addWidget(Panel_alarm);
    vg->addWidget(Panel_cornice_alarm0);
    static const int widths[4] = {33, 222, 71, 95};
    StringGrid_alarm = KX1alarm_make_grid(GroupBox_Allarme, "StringGrid_alarm", widths, 23);
    // One blank row stands in the grid until a first alarm word is listed.
    StringGrid_alarm->setRowCount(1);
    StringGrid_alarm->setMinimumHeight(8 * 24);
    vg->addWidget(StringGrid_alarm, 1);
    v->addWidget(GroupBox_Allarme, 1);
    auto* Panel36 = ui_named<QWidget>("Panel36", this);
    auto* hb = new QHBoxLayout(Panel36);
    hb->addStretch(1);
    BitBtn_chiudi = ui_named<QPushButton>("BitBtn_chiudi", Panel36);
    hb->addWidget(BitBtn_chiudi);
    v->addWidget(Panel36);
    Timer_monitor_seriale = ui_named<QTimer>("Timer_monitor_seriale", this);
    Timer_monitor_seriale->setInterval(300);
    connect(Timer_monitor_seriale, &QTimer::timeout, this, [] { KX1allarmi_refresh(); });
    connect(BitBtn_chiudi, &QPushButton::clicked, this, &QDialog::close);
    // A new dialog lists the next alarm word it sees and shows the current link state.
    KX1allarmi_list = {};
    // A text the panel never shows, so the update below finds a difference and writes to the new,
    // still empty label.
    panel_text = QStringLiteral("?");
    // The pointer must be set before the update, which finds the label through it.
    KX1Form_allarmi = this;
    KX1allarmi_update_panel();
    Timer_monitor_seriale->start();
}

TKX1Form_allarmi::~TKX1Form_allarmi() { ui_forget(KX1Form_allarmi, this); }

void TKX1Form_allarmi::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // Spontaneous show events come from the window system, for instance when a minimized window is
    // restored; texts and list need no renewal then.
    if (e->spontaneous())
        return;
    KX1allarmi_set_texts();
    // The refresh does nothing while the dialog is hidden, so a word that changed meanwhile is
    // picked up here without waiting for the timer.
    KX1allarmi_refresh();
}

void KX1allarmi_set_texts()
{
    TKX1Form_allarmi* d = KX1Form_allarmi;
    if (!d)
        return;
    d->setWindowTitle(msg3(t_state));
    d->GroupBox_Allarme->setTitle(msg3(t_state));
    d->BitBtn_chiudi->setText(msg3(msg_close));
    KX1alarm_set_headers(d->StringGrid_alarm);
    // The names and kinds follow the language.
    for (int r = 0; r < KX1allarmi_list.count && r < d->StringGrid_alarm->rowCount(); ++r) {
        const std::uint8_t e = KX1allarmi_list.entry[r];
        // The low six bits are the bit number and the code is one more: entry 0x82 is bit 2 with
        // the alarm mark, so code 3.
        KX1alarm_set_row(d->StringGrid_alarm, r, (e & 0x3Fu) + 1, e & 0x80, Qt::AlignHCenter);
    }
}

namespace {
void repaint_list(TKX1Form_allarmi* d)
{
    QTableWidget* g = d->StringGrid_alarm;
    g->clearContents();
    // An empty list still keeps one blank row.
    g->setRowCount(KX1allarmi_list.count == 0 ? 1 : KX1allarmi_list.count);
    for (int r = 0; r < KX1allarmi_list.count; ++r) {
        const std::uint8_t e = KX1allarmi_list.entry[r];
        KX1alarm_set_row(g, r, (e & 0x3Fu) + 1, e & 0x80, Qt::AlignHCenter);
    }
    ++d->repaints;
}
}  // namespace

void KX1allarmi_refresh()
{
    TKX1Form_allarmi* d = KX1Form_allarmi;
    // On these early exits the listed word stays as it was, so a change missed now is found by a
    // later call.
    if (!d || !d->isVisible() || !link_compatible())
        return;
    const std::uint32_t a = KX1ser_stat().alarm;
    _Kx1_Alarm_List& l = KX1allarmi_list;
    if (a == l.listed)
        return;
    l.listed = a;
    l.count = 0;
    // The 28 bits tested match the size of the entry array, so the count cannot run past it.
    // Example: word 0x4004 has bits 2 and 14 set; bit 2 is in the stop mask and bit 14 is not, so
    // the entries are 0x82 and 0x0E, shown as "FA - [03]" and "F  - [15]".
    for (unsigned b = 0; b < 28; ++b)
        if (a & (1u << b))
            l.entry[l.count++] = std::uint8_t(b | ((KX1ALARM_STOP_MASK & (1u << b)) ? 0x80 : 0));
    // Bits 28 to 31 are never listed: such a word leaves the grid without entries.
    repaint_list(d);
    // This takes away the blank row that the repaint left, so a word such as 0x10000000 looks
    // different from word 0, which keeps it.
    if (a != 0 && l.count == 0)
        d->StringGrid_alarm->setRowCount(0);
}

void KX1allarmi_show(QWidget* owner) { ui_show_one(KX1Form_allarmi, owner); }

void KX1allarmi_update_panel()
{
    QString text;
    std::uint32_t colour = CL_BLACK;
    if (Qx.kx1.link.tx_state.load() != 2) {
        text = QStringLiteral("COM - OFF");
        // Only the list is reset; rows already drawn stay in the grid until the next repaint.
        KX1allarmi_list.count = 0;
        KX1allarmi_list.listed = 0xFFFFFFFF;
    } else if (Qx.kx1.link.flags.load() & KX1_LINK_CONNECTED) {
        text = QStringLiteral("DRIVE - OK");
        colour = CL_GREEN;
    } else {
        const std::int64_t now = clock_now_ms();
        // The phase flips only when this function is called, so the caller's rate sets the real
        // period: called every 200 ms, it flips every 600 ms.
        if (now - blink_time >= 500) {
            blink_time = now;
            blink_on = !blink_on;
        }
        text = blink_on ? QStringLiteral("COM - ER") : QString();
        colour = CL_RED;
    }
    // Frequent calls with an unchanged state end here and leave the label alone.
    if (text == panel_text && colour == panel_colour)
        return;
    panel_text = text;
    panel_colour = colour;
    if (TKX1Form_allarmi* d = KX1Form_allarmi) {
        d->Panel_alarm->setText(text);
        ui_set_font_color(d->Panel_alarm, colour);
    }
}
