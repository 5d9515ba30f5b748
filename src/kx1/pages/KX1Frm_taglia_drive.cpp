// KX1 drive-size page.
#include "kx1/pages/KX1Frm_taglia_drive.h"

#include <QGroupBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "controls/Utxgraph.h"
#include "controls/MemoUpDwx.h"
#include "core/Messaggi.h"
#include "kx1/KX1main.h"
#include "kx1/KX1page.h"
#include "kx1/KX1tree.h"
#include "kx1/pages/KX1Frm_util.h"
#include "link/Sercom.h"
#include "model/Kx1size.h"
#include "platform/Ucontrols.h"
#include "platform/Uix.h"
#include "platform/Uiform.h"

namespace {
// Lists the current sizes of the active table and lets the user set one. show_values fills the
// grid from the sorted list, puts the cursor on the size in use and decides whether the choice is
// open; set_size, reached by the button or by Enter, stores the chosen size and its temperature
// limit. Two numberings meet here: drive_size and the ID column hold the index in the unsorted
// table, while grid rows follow the sorted list, so each crossing needs a conversion. Only image 0
// also sends its changes to the drive.
Msg3 t_list = {"Lista Taglie Correnti", "Currents Sizes List", "Liste Type Courants"};
Msg3 t_set = {"Imposta taglia", "Set currents Sizes ", "Select. variateur"};
Msg3 t_unknown = {"Taglia drive sconosciuta. Aggiornare il software!", "Drive size unknown. Update the software!",
                  "Variateur taille inconnue. Mettre \u00e0 jour le logiciel!"};
// One entry per grid column, in the same order as texts in fill_grid and widths in the
// constructor; the inner index is the language.
const char* const t_headers[7][3] = {{"N\u00b0", "N\u00b0", "N\u00b0"},
                                     {"Nome", "Name", "Nom"},
                                     {"Sonda", "Probe", "Sonde"},
                                     {"I(pk)", "I(pk)", "I(pk)"},
                                     {"I(Nom)", "I(Nom)", "I(Nom)"},
                                     {"T. Max", "T. Max", "T. Max"},
                                     {"ID", "ID", "ID"}};

// Folds size_list to 0 or 1, so any non-zero value selects the second table.
unsigned active_list() { return Qx.kx1.link.size_list.load() == 0 ? 0 : 1; }
unsigned list_count() { return KX1size_tables[active_list()].count; }
// The mask keeps the class within 0 to 3, and both t_max and KX1taglia_voltage_text handle all
// four values.
unsigned voltage_class(int image) { return kx1pg::par(image).drive_options & 3u; }

// Maximum temperature of a record for a voltage class: the tables hold classes 0 and 1;
// classes 2 and 3 take the value of class 1.
std::uint16_t t_max(const _Kx1_Size_Rec& r, unsigned cls) { return r.value[cls == 0 ? 8 : 9]; }

// A name may fill its whole field without a closing zero; qstrnlen stops at the field size, so the
// read stays inside the record.
QString name_of(const _Kx1_Size_Rec& r) { return QString::fromLatin1(r.name, int(qstrnlen(r.name, sizeof r.name))); }
// Expects the row number counted from 1, as in the first grid column, not the grid's own index
// from 0.
QString row_text(int row) { return QStringLiteral(" [ %1\u00b0 ] ").arg(row); }

// Enter in the grid sets the size of its current row.
class EnterFilter : public QObject {
public:
    // The grid is passed as parent and deletes the filter with itself; page_ is only borrowed.
    EnterFilter(KX1taglia_page* page, QObject* parent) : QObject(parent), page_(page) {}
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(e)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                page_->set_size();
                // Returning true ends the handling of the key here, so the table does not act on
                // Enter as well.
                return true;
            }
        }
        return QObject::eventFilter(o, e);
    }

private:
    KX1taglia_page* page_;
};
}  // namespace

KX1taglia_page::KX1taglia_page(int image) : KX1hand_page(image, "KX1Frame_taglia_drive", "GroupBox_taglia")
{
    QVBoxLayout* box = rows();
    auto* top = new QGridLayout;
    box->addLayout(top);
    Panel_taglia_drive = kx1pg::value_panel(title_group(), "Panel_taglia_drive", 150);
    Panel_nome_taglia_corrente = kx1pg::value_panel(title_group(), "Panel_nome_taglia_corrente", 110);
    Panel_num_taglia_corrente = kx1pg::value_panel(title_group(), "Panel_num_taglia_corrente", 60);
    Panel_tens_rete = kx1pg::value_panel(title_group(), "Panel_tens_rete", 150);
    Panel_tensione_drive = kx1pg::value_panel(title_group(), "Panel_tensione_drive", 110);
    top->addWidget(Panel_taglia_drive, 0, 0);
    top->addWidget(Panel_nome_taglia_corrente, 0, 1);
    top->addWidget(Panel_num_taglia_corrente, 0, 2);
    top->addWidget(Panel_tens_rete, 1, 0);
    top->addWidget(Panel_tensione_drive, 1, 1);

    GroupBox_lista_taglia_correnti = ui_named<QGroupBox>("GroupBox_lista_taglia_correnti", title_group());
    box->addWidget(GroupBox_lista_taglia_correnti);
    auto* lv = new QVBoxLayout(GroupBox_lista_taglia_correnti);
    Panel_taglia_corrente = ui_named<QWidget>("Panel_taglia_corrente", GroupBox_lista_taglia_correnti);
    auto* pv = new QVBoxLayout(Panel_taglia_corrente);
    pv->setContentsMargins(0, 0, 0, 0);
    auto* g = ui_named<QTableWidget>("StringGrid_taglia_corrente", 0, 7, Panel_taglia_corrente);
    g->verticalHeader()->hide();
    g->verticalHeader()->setDefaultSectionSize(20);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    const int widths[7] = {30, 72, 62, 59, 60, 54, 29};
    int total = 6;
    for (int c = 0; c < 7; ++c) {
        g->setColumnWidth(c, widths[c]);
        total += widths[c];
    }
    // The widths add up to 366, so total is 372 with its starting 6 and the minimum width is 392.
    // The minimum height is 21 * 7 + 4 = 151.
    g->setMinimumSize(total + 20, 21 * 7 + 4);
    g->installEventFilter(new EnterFilter(this, g));
    StringGrid_taglia_corrente = g;
    pv->addWidget(g);
    lv->addWidget(Panel_taglia_corrente);
    ControlBar_set_taglia_cor = ui_named<QWidget>("ControlBar_set_taglia_cor", GroupBox_lista_taglia_correnti);
    auto* bar = new QHBoxLayout(ControlBar_set_taglia_cor);
    bar->setContentsMargins(0, 0, 0, 0);
    BitBtn_carica_drive = ui_named<QPushButton>("BitBtn_carica_drive", ControlBar_set_taglia_cor);
    Panel_taglia_corrente_select = kx1pg::value_panel(ControlBar_set_taglia_cor, "Panel_taglia_corrente_select");
    Panel_num_taglia_corrente_select =
        kx1pg::value_panel(ControlBar_set_taglia_cor, "Panel_num_taglia_corrente_select", 60);
    bar->addWidget(BitBtn_carica_drive);
    bar->addWidget(Panel_taglia_corrente_select);
    bar->addWidget(Panel_num_taglia_corrente_select);
    bar->addStretch(1);
    lv->addWidget(ControlBar_set_taglia_cor);

    FlowPanel_time_i2t_drive = kx1pg::flow_panel(title_group(), box, "FlowPanel_time_i2t_drive");
    FlowPanel_lim_freq_I2t = kx1pg::flow_panel(title_group(), box, "FlowPanel_lim_freq_I2t");
    FlowPanel_overtemp_alarm = kx1pg::flow_panel(title_group(), box, "FlowPanel_overtemp_alarm");
    edit[0] = kx1pg::edit16(FlowPanel_time_i2t_drive, image, KX1_OFF(i2t_time_drive), 1, 250, 1, 60);
    edit[1] = kx1pg::edit16(FlowPanel_lim_freq_I2t, image, KX1_OFF(i2t_freq_limit), 0, 1000, 2, 60);
    // set_size redraws this edit as edit[2], so its place in the array matters. The raw value is
    // in tenths of a degree, the same scale as the record's maximum temperature.
    edit[2] = kx1pg::edit16(FlowPanel_overtemp_alarm, image, KX1_OFF(over_temp_alarm), 10, 2000, 1, 60);

    Timer_ctrl = ui_named<QTimer>("Timer_ctrl", this);
    Timer_ctrl->setInterval(30);
    // As a single shot started by show_values, the warning opens from the event loop after the
    // page has been filled, not in the middle of it. Starting a running timer restarts it, so
    // refreshes less than 30 ms apart give one message.
    Timer_ctrl->setSingleShot(true);
    connect(Timer_ctrl, &QTimer::timeout, this,
            [] { ui_message_box(nullptr, msg3(t_unknown), msg_qtext(msg_caption_attention, 0), UI_ICON_WARNING); });
    connect(BitBtn_carica_drive, &QPushButton::clicked, this, [this] { set_size(); });
    // Filling the grid moves the current cell as well; those signals are skipped, and show_values
    // calls show_selection itself at its end.
    connect(g, &QTableWidget::currentCellChanged, this, [this] {
        if (!filling())
            show_selection();
    });
}

KX1taglia_page::~KX1taglia_page()
{
    Timer_ctrl->stop();
    // The page deletes its edits by hand. This runs before the base destructor, so they go while
    // the page's widgets still exist.
    for (auto* e : edit)
        delete e;
}

Vpage* KX1taglia_make(const _Page_Node*, int image) { return new KX1taglia_page(image); }

// The cast is right only while this node builds its page with KX1taglia_make; a null pointer stays
// null.
KX1taglia_page* KX1taglia_of(int image) { return static_cast<KX1taglia_page*>(page_of(&KX1node_taglia_drive, image)); }

QString KX1taglia_voltage_text(unsigned line, unsigned voltage_class)
{
    if (voltage_class > 1)
        return QString();
    if (line == 0)
        return QStringLiteral("60 V");
    return voltage_class == 0 ? QStringLiteral("230 V") : QStringLiteral("460 V");
}

void KX1taglia_page::fill_grid()
{
    QTableWidget* g = StringGrid_taglia_corrente;
    const _Kx1_Size_Sorted* s = KX1size_sorted(active_list());
    const int n = int(list_count());
    const unsigned cls = voltage_class(image());
    // Going to a shorter list drops the surplus rows together with their items; new rows stay
    // empty until the loop fills them.
    g->setRowCount(n);
    for (int r = 0; r < n; ++r) {
        const _Kx1_Size_Rec& rec = s[r].rec;
        // Currents are stored in hundredths of an ampere and temperatures in tenths of a degree,
        // so 1250 reads 12.50 A and 850 reads 85.0. The current columns take values 0, 2 and 1 in
        // that order, to match the headers.
        const QString texts[7] = {QString::number(r + 1),
                                  name_of(rec),
                                  QString::number(rec.value[0] * 0.01, 'f', 2) + " A",
                                  QString::number(rec.value[2] * 0.01, 'f', 2) + " A",
                                  QString::number(rec.value[1] * 0.01, 'f', 2) + " A",
                                  QString::number(t_max(rec, cls) * 0.1, 'f', 1) + "\u00b0",
                                  QString::number(s[r].index)};
        for (int c = 0; c < 7; ++c) {
            auto* it = new QTableWidgetItem(texts[c]);
            it->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            it->setTextAlignment((c == 0 ? Qt::AlignHCenter : Qt::AlignRight) | Qt::AlignVCenter);
            if (c == 0 || c == 1)
                it->setForeground(ui_color(CL_BLUE));
            if (c == 1) {
                QFont fb = g->font();
                fb.setBold(true);
                it->setFont(fb);
            }
            // The table takes ownership of the item and deletes the one it replaces, so repeated
            // fills do not pile up items.
            g->setItem(r, c, it);
        }
    }
}

void KX1taglia_page::show_selection()
{
    // With no current cell, currentRow is -1 and row becomes 0, which fails the test below and
    // leaves both panels as they were.
    const int row = StringGrid_taglia_corrente->currentRow() + 1;
    const _Kx1_Size_Sorted* s = KX1size_sorted(active_list());
    if (row >= 1 && row <= int(list_count())) {
        Panel_taglia_corrente_select->setText(name_of(s[row - 1].rec) + " ");
        Panel_num_taglia_corrente_select->setText(row_text(row));
    }
}

void KX1taglia_page::show_values()
{
    // Has to come before fill_grid and setCurrentCell, which can change the current cell and would
    // otherwise set off show_selection halfway through the fill.
    Filling guard(this);
    const int image = this->image();
    const unsigned s = kx1pg::par(image).drive_size;
    const unsigned n = list_count();
    fill_grid();
    QTableWidget* g = StringGrid_taglia_corrente;
    if (s < n) {
        // Turns the stored table index into a place in the sorted list. If drive_size 7 sits at
        // place 2, the cursor goes to grid row 2 and the panel shows number 3.
        const std::uint16_t p = KX1size_find_index(active_list(), std::uint16_t(s));
        Panel_nome_taglia_corrente->setText(name_of(KX1size_sorted(active_list())[p].rec) + " ");
        Panel_num_taglia_corrente->setText(row_text(p + 1));
        g->setCurrentCell(p, 0);
    } else {
        Panel_nome_taglia_corrente->setText("-----");
        Panel_num_taglia_corrente->setText("--");
        // The size in use is not in the list, so the cursor just takes the first row; drive_size
        // itself is left alone.
        g->setCurrentCell(0, 0);
        Timer_ctrl->start();
    }
    show_selection();
    const unsigned line = kx1pg::drive_line();
    const bool fixed = line != 0 || (KX1ser_ident().flags & 0x02);
    ControlBar_set_taglia_cor->setVisible(!fixed);
    Panel_taglia_corrente->setEnabled(!fixed);
    QString v = KX1taglia_voltage_text(line, voltage_class(image));
    if (v.isEmpty())
        v = line != 0 ? QStringLiteral("----") : QStringLiteral("-----");
    Panel_tensione_drive->setText(" " + v);
    for (auto* e : edit)
        e->show_value();
}

void KX1taglia_page::set_texts()
{
    const unsigned lang = set_language();
    Panel_taglia_drive->setText(msg3(msg_drive_size));
    ui_set_caption(title_group(), msg3(msg_drive_size));
    ui_set_caption(GroupBox_lista_taglia_correnti, msg3(t_list));
    BitBtn_carica_drive->setText(msg3(t_set));
    Panel_tens_rete->setText(msg3(msg_drive_voltage));
    QStringList h;
    // The headers must be in the same language as the other captions, so lang comes from
    // set_language and has to stay below 3, the number of texts per column.
    for (const auto& t : t_headers)
        h << QString::fromUtf8(t[lang]);
    StringGrid_taglia_corrente->setHorizontalHeaderLabels(h);
    for (auto* e : edit)
        e->set_caption_par(image());
}

void KX1taglia_page::on_edit_state(std::uint8_t edit_state)
{
    const kx1pg::Access a = kx1pg::access(edit_state);
    utxgraph_set_par_state(&Qx.kx1.par[0].drive_size, BitBtn_carica_drive, edit_state);
    // Qt counts a widget as enabled only if its parents are too, so this cannot reopen a grid
    // whose panel show_values has disabled.
    StringGrid_taglia_corrente->setEnabled(a.enable_a);
    ui_set_font_color(Panel_num_taglia_corrente_select, a.colour_a);
    ui_set_font_color(Panel_taglia_corrente_select, a.colour_a);
    ui_set_font_color(Panel_tens_rete, a.colour_b);
    ui_set_font_color(Panel_tensione_drive, a.colour_b);
    for (auto* e : edit)
        e->set_state_color(edit_state);
}

void KX1taglia_page::set_size()
{
    const int k = image();
    const int row = StringGrid_taglia_corrente->currentRow() + 1;
    // Enter may arrive with no current cell, which gives row 0; nothing is stored or sent then.
    if (row < 1 || row > int(list_count()))
        return;
    // The grid row is converted back to the index in the unsorted table. Storing row - 1 instead
    // would select a different size wherever sorting has moved a record.
    const std::uint8_t index = KX1size_sorted(active_list())[row - 1].index;
    const _Kx1_Size_Rec& rec = KX1size_tables[active_list()].recs[index];
    _Kx1_Par& p = kx1pg::par(k);
    p.drive_size = index;
    Panel_nome_taglia_corrente->setText(name_of(rec) + " ");
    Panel_num_taglia_corrente->setText(row_text(row));
    // A new size replaces the alarm limit, including one entered by hand. For class 0 the value
    // comes from value[8]: 850 there sets the alarm to 850, which the T. Max column shows as 85.0.
    p.over_temp_alarm = t_max(rec, voltage_class(k));
    // The parameter was changed directly and not through its edit, so the edit has to be told to
    // show it.
    edit[2]->show_value();
    // Other images change in memory only. For image 0 the size is passed on first, then the alarm
    // limit that depends on it.
    if (k == 0) {
        KX1ser_write_par_cfg(&Qx.kx1.par[0].drive_size);
        KX1ser_write_par_cfg(&Qx.kx1.par[0].over_temp_alarm);
    }
}
