// Drive size page. A reserved page: the tree lists it only with the service access,
// and its handlers refuse to change the drive without it as well.
#include "kx2/pages/KX2Frm_taglia_drive.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <algorithm>
#include <cstring>

#include "controls/Utxgraph.h"
#include "core/Messaggi.h"
#include "core/Utx.h"
#include "kx2/pages/Kx2build.h"
#include "link/Comx.h"
#include "model/Kx2size.h"
#include "platform/Uix.h"

namespace {
// Lists the sizes of the active list in a sorted grid and stores the chosen one in a drive image,
// together with the over-temperature limit that belongs to it. Grid rows, sorted positions and
// stored size indexes are three different numbers: entry_of_row leads from a row to its entry,
// KX2size_find_index from a stored index to its sorted position. on_show selects the image's size
// and adapts the page height; moving through the grid updates the selection panels, and Enter or
// the button runs load_size. Changes go into the image first and are sent for image 0 alone, after
// a check of the service access.
constexpr std::size_t OFF_SIZE = KX2_OFF(drive_size), OFF_OPTIONS = KX2_OFF(drive_options),
                      OFF_OVERTEMP = KX2_OFF(over_temp_alarm);

// In the order they are created, top to bottom.
const KX2page_edit_def edit_defs[4] = {
    {"FlowPanel_freq_pwm", KX2_OFF(freq_pwm), 1, 20, 200, 60},
    {"FlowPanel_time_i2t_drive", KX2_OFF(i2t_time_drive), 1, 1, 250, 60},
    {"FlowPanel_lim_freq_I2t", KX2_OFF(i2t_freq_limit), 2, 0, 1000, 60},
    {"FlowPanel_overtemp_alarm", OFF_OVERTEMP, 1, 10, 2000, 60},
};

constexpr int GRID_ROW_H = 20;
constexpr int GROUP_MAX_H = 320;
// Column widths in pixels, in the order of the header texts in
// StringGrid_taglia_correnteDrawCells; the loops there count on seven columns.
const int grid_widths[7] = {30, 72, 62, 59, 60, 54, 29};

Msg3 txt_list = {"Lista Taglie Correnti", "Currents Sizes List", "Liste Type Courants"};
Msg3 txt_load = {"Imposta taglia", "Set currents Sizes ", "Select. variateur"};
Msg3 txt_fault = {"Allarme mancanza tensione", "Voltage fault alarm", "Alarme manque de tension"};
Msg3 txt_probe = {"Sonda", "Probe", "Sonde"};
Msg3 txt_unknown = {"Taglia drive sconosciuta. Aggiornare il software!", "Drive size unknown. Update the software!",
                    "Variateur taille inconnue. Mettre \xC3\xA0 jour le logiciel!"};

// Sends only with the service access.
void write_reserved(void* field)
{
    if (KX2page_service_access())
        KX2com_write_par_cfg(field);
}

// Reads no further than the name array, which may be full and without a terminating zero.
QString size_name(const _Size_Rec& r) { return QString::fromLatin1(r.name, int(strnlen(r.name, sizeof r.name))); }

QString number_text(int position) { return QStringLiteral(" [ ") + QString::number(position) + QStringLiteral("° ] "); }

// The raw value counts hundredths of an ampere: 1250 becomes "12.50 A", with the decimal separator
// of the program's settings in place of the point.
QString amps(std::uint16_t raw)
{
    return QString::number(raw * 0.01, 'f', 2).replace('.', memoupdwx::decimal_separator()) + QStringLiteral(" A");
}

// The maximum temperature of a size for the image's voltage class; classes 2 and 3
// have no column of their own and take that of class 1, as every class but 0 does.
std::uint16_t t_max_of(const _Size_Rec& r, int image) { return r.t_max[KX2page_voltage_class(image) == 0 ? 0 : 1]; }

// Sorted entry of a grid row (row r shows sorted entry r-1), or null.
const _Size_Work* entry_of_row(int row)
{
    // Row 0 is the header and -1 means that no cell is current; both give null, as does a list
    // that has not been sorted. The upper limit is count itself, since the entries start at row 1.
    if (row < 1 || row > KX2size_active.count || !KX2size_active.sorted)
        return nullptr;
    return &KX2size_active.sorted[row - 1];
}

QFont freq_font()
{
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(15);
    return f;
}

KX2taglia_size_panels size_panels(QWidget* parent, const char* number, const char* name)
{
    return {KX2page_text_panel(parent, number, 60), KX2page_text_panel(parent, name, 110)};
}

// A size in its panels: its position at `row` of the grid and its name after a blank.
void show_size(const KX2taglia_size_panels& p, int row, const _Size_Rec& rec)
{
    p.number->setText(number_text(row));
    p.name->setText(QStringLiteral(" ") + size_name(rec));
}

// The name becomes empty when the row has no entry, while the number panel shows the row number in
// either case.
void show_selection(TKX2Frame_taglia_drive* f)
{
    const int r = f->StringGrid_taglia_corrente->currentRow();
    const _Size_Work* e = entry_of_row(r);
    f->selected.name->setText(e ? QStringLiteral(" ") + size_name(e->rec) : QString());
    f->selected.number->setText(number_text(r));
}

// Group height for the own list of product line L (it never grows beyond 320 pixels);
// the page ends below its last visible row.
void size_page(TKX2Frame_taglia_drive* f, unsigned line)
{
    // Counts the sizes of the line's own list, which need not be the active list that fills the
    // grid.
    const int own_count = KX2size_list_of_line(line).count;
    // One row of 21 pixels per size plus one for the header, and 10 pixels of margin. Example: 12
    // sizes give 21 * 13 + 10 = 283.
    const int wanted = (GRID_ROW_H + 1) * (own_count + 1) + 10;
    f->group->setMaximumHeight(GROUP_MAX_H);
    f->StringGrid_taglia_corrente->setFixedHeight(wanted);
    // Makes the layout take in the new heights at once; otherwise the size hint read next could
    // still be the old one.
    f->Panel_frm->layout()->activate();
    const int h = f->Panel_frm->layout()->sizeHint().height();
    f->Panel_frm->resize(f->Panel_frm->width(), h + 8);
    // The page follows the height just given to its inner frame, so this must come after the
    // resize.
    f->setFixedSize(f->width(), f->Panel_frm->height() + 1);
}
}  // namespace

TKX2Frame_taglia_drive::TKX2Frame_taglia_drive(int img)
    : TKX2Frame_page(img, 428, 522, 425, 519, "GroupBox_lista_taglia_correnti", txt_list)
{
    setObjectName(QStringLiteral("TKX2Frame_taglia_drive"));
    auto* rows = static_cast<QVBoxLayout*>(group->layout());

    auto* size_row = new QFrame(group);
    size_row->setObjectName(QStringLiteral("Panel_taglia_drive_row"));
    auto* line = new QHBoxLayout(size_row);
    line->setContentsMargins(0, 0, 0, 0);
    Panel_taglia_drive = KX2page_text_panel(size_row, "Panel_taglia_drive");
    current = size_panels(size_row, "Panel_num_taglia_corrente", "Panel_nome_taglia_corrente");
    line->addWidget(Panel_taglia_drive, 1);
    line->addWidget(current.number);
    line->addWidget(current.name);
    rows->addWidget(size_row);

    // Fills in the bar and the button through its last two arguments. The selection panels below
    // are children of that bar, so they are created after it.
    QHBoxLayout* bar = kx2build::button_bar(group, "ControlBar_set_taglia_cor", "BitBtn_carica_drive", 0, 0,
                                            ControlBar_set_taglia_cor, BitBtn_carica_drive);
    selected =
        size_panels(ControlBar_set_taglia_cor, "Panel_num_taglia_corrente_select", "Panel_taglia_corrente_select");
    bar->addWidget(selected.number);
    bar->addWidget(selected.name, 1);
    rows->addWidget(ControlBar_set_taglia_cor);
    ControlBar_set_taglia_cor->hide();
    connect(BitBtn_carica_drive, &QPushButton::clicked, this, [this] { BitBtn_carica_driveClick(); });

    StringGrid_taglia_corrente =
        kx2build::bare_grid(group, "StringGrid_taglia_corrente", 1, grid_widths, QAbstractItemView::SingleSelection);
    QTableWidget* g = StringGrid_taglia_corrente;
    g->verticalHeader()->setDefaultSectionSize(GRID_ROW_H + 1);
    g->verticalHeader()->setMinimumSectionSize(GRID_ROW_H);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setFont(QFont(QStringLiteral("Arial"), 9));
    // Lets eventFilter see the grid's keys before the table handles them.
    g->installEventFilter(this);
    rows->addWidget(g);
    // This signal is also emitted when code moves the current cell, so the handler is skipped
    // while the page is busy.
    connect(g, &QTableWidget::currentCellChanged, this, [this](int, int, int, int) {
        if (!busy())
            StringGrid_taglia_correnteClick();
    });

    // The voltage class, the edits and the mains-loss option below the list.
    auto* rest = new QGroupBox(Panel_frm);
    rest->setObjectName(QStringLiteral("Panel_parametri"));
    rest->setFlat(true);
    rest->setStyleSheet(QStringLiteral("QGroupBox#Panel_parametri { border: 0; }"));
    auto* rest_rows = new QVBoxLayout(rest);
    rest_rows->setContentsMargins(8, 0, 8, 0);
    Panel_frm->layout()->addWidget(rest);

    auto* voltage = new QFrame(rest);
    voltage->setFont(freq_font());
    voltage->setObjectName(QStringLiteral("Panel_tens_rete_row"));
    auto* vline = new QHBoxLayout(voltage);
    vline->setContentsMargins(0, 0, 0, 0);
    Panel_tens_rete = KX2page_text_panel(voltage, "Panel_tens_rete");
    Panel_tensione_drive = KX2page_text_panel(voltage, "Panel_tensione_drive", 70);
    Panel_tensione_drive->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    vline->addWidget(Panel_tens_rete, 1);
    vline->addWidget(Panel_tensione_drive);
    rest_rows->addWidget(voltage);

    for (const KX2page_edit_def& def : edit_defs)
        add_edit(rest, def, write_reserved);
    // Valid right after the loop, while the last table entry is still the newest edit. load_size
    // uses this pointer to show the limit of a newly chosen size.
    overtemp = edits.back().get();
    fault = add_on_off(rest, "Panel_fault_mancanza_tensione", "CheckBox_fault_mancanza_tensione",
                       "Panel_fault_mancanza_tensione_on_off", nullptr);
    connect(fault.box, &QCheckBox::clicked, this, [this] { CheckBox_fault_mancanza_tensioneClick(); });
    rest_rows->addStretch(1);

    // Not started here; on_show starts it when the image holds a size that the active list does
    // not know.
    Timer_ctrl = add_timer(30, [this] { Timer_ctrlTimer(); });
    static_cast<QVBoxLayout*>(Panel_frm->layout())->addStretch(1);
    KX2page_live<TKX2Frame_taglia_drive>::page[image] = this;
}

bool TKX2Frame_taglia_drive::eventFilter(QObject* o, QEvent* e)
{
    // Enter on the grid does the same as the button. Returning true ends the event, so the table
    // does not also act on the key; other events go on to the base class.
    if (o == StringGrid_taglia_corrente && KX2page_enter_key(e)) {
        load_size();
        return true;
    }
    return TKX2Frame_page::eventFilter(o, e);
}

// The grid shows the sorted entries of the active list; the row of the image's size
// is highlighted.
void TKX2Frame_taglia_drive::StringGrid_taglia_correnteDrawCells()
{
    QTableWidget* g = StringGrid_taglia_corrente;
    const QString header[7] = {QStringLiteral("N°"),    msg3(msg_name),           msg3(txt_probe),
                               QStringLiteral("I(pk)"), QStringLiteral("I(Nom)"), QStringLiteral("T. Max"),
                               QStringLiteral("ID")};
    const std::uint16_t found = KX2size_find_index(KX2size_active, KX2page_image(image).raw[OFF_SIZE]);
    // Turns a sorted position into a grid row by adding 1 for the header. Example: position 4 is
    // row 5. With no match the value is -1, which equals no row, so nothing is highlighted.
    const int highlight = found == 0xFFFF ? -1 : found + 1;
    QFont head_font(QStringLiteral("Arial"));
    head_font.setPixelSize(13);
    head_font.setBold(true);
    QFont cell_font(QStringLiteral("Arial"));
    cell_font.setPixelSize(12);
    QFont name_font = cell_font;
    name_font.setBold(true);
    // Creates a cell's item the first time and reuses it afterwards, so repeated redraws do not
    // replace items. The table owns the items passed to setItem.
    auto item = [g](int r, int c) {
        QTableWidgetItem* it = g->item(r, c);
        if (!it) {
            it = new QTableWidgetItem;
            g->setItem(r, c, it);
        }
        return it;
    };
    for (int c = 0; c < 7; ++c) {
        QTableWidgetItem* it = item(0, c);
        it->setText(header[c]);
        it->setFont(head_font);
        it->setForeground(ui_color(CL_NAVY));
        it->setBackground(ui_color(CL_BTNFACE));
        it->setTextAlignment(Qt::AlignCenter);
        it->setFlags(Qt::ItemIsEnabled);
    }
    for (int r = 1; r < g->rowCount(); ++r) {
        const _Size_Work* e = entry_of_row(r);
        QTableWidgetItem* num = item(r, 0);
        num->setText(QString::number(r));
        num->setForeground(ui_color(CL_NAVY));
        num->setBackground(ui_color(CL_BTNFACE));
        num->setTextAlignment(Qt::AlignCenter);
        // Unlike the header cells, the number cells are selectable, so that they are part of the
        // row selection.
        num->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        for (int c = 1; c < 7; ++c) {
            QTableWidgetItem* it = item(r, c);
            const bool mark = r == highlight;
            it->setBackground(mark ? g->palette().color(QPalette::Highlight) : QColor(Qt::white));
            it->setForeground(ui_color(mark ? CL_WHITE : c == 1 ? CL_BLUE : CL_BLACK));
            it->setFont(c == 1 ? name_font : cell_font);
            it->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            it->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            // A row without an entry is blanked, since a reused item could still hold the text of
            // an earlier list. Colours and flags are set before this point and apply to empty rows
            // too.
            if (!e) {
                it->setText(QString());
                continue;
            }
            switch (c) {
            case 1: it->setText(size_name(e->rec) + QStringLiteral("  ")); break;
            case 2: it->setText(amps(e->rec.probe)); break;
            case 3: it->setText(amps(e->rec.peak)); break;
            case 4: it->setText(amps(e->rec.nominal)); break;
            case 5:
                // Temperatures are held in tenths of a degree: 850 is shown as "85.0°". The column
                // depends on the voltage class of the image, so the grid must be redrawn when that
                // class changes.
                it->setText(QString::number(t_max_of(e->rec, image) * 0.1, 'f', 1)
                                .replace('.', memoupdwx::decimal_separator()) +
                            QStringLiteral("°"));
                break;
            // Column 6 shows the index that is stored in the image, which differs from the row
            // number wherever sorting has moved the entry.
            default: it->setText(QString::number(e->index)); break;
            }
        }
    }
}

void TKX2Frame_taglia_drive::StringGrid_taglia_correnteClick() { show_selection(this); }

void TKX2Frame_taglia_drive::BitBtn_carica_driveClick() { load_size(); }

// Stops the timer before opening the box: a modal box runs its own event loop, in which a timer
// left running would fire again after 30 ms and open another one.
void TKX2Frame_taglia_drive::Timer_ctrlTimer()
{
    Timer_ctrl->stop();
    ui_message_box(this, msg3(txt_unknown), msg3(msg_caption_attention), UI_ICON_WARNING);
}

void TKX2Frame_taglia_drive::CheckBox_fault_mancanza_tensioneClick()
{
    if (busy() || !fault.box->isEnabled())
        return;
    if (!KX2page_service_access()) {
        // The click has already changed the box, so without the access it is put back to bit 0 of
        // the image.
        utx_set_on_off(fault.box, fault.on_off, KX2page_image(image).raw[OFF_OPTIONS] & 1);
        return;
    }
    std::uint8_t& b = KX2page_image(image).raw[OFF_OPTIONS];
    // Changes bit 0 alone. Example: 0x02 with the box checked becomes 0x03; bits 1-2 are edited by
    // the voltage thresholds page and must survive.
    b = std::uint8_t((b & ~1u) | (utx_check_on_off(fault.box, fault.on_off) ? 1u : 0u));
    // Sent as the 16-bit field at that offset, although only one byte was changed.
    if (image == 0)
        KX2com_write_par_cfg(KX2page_field16(0, OFF_OPTIONS));
}

void TKX2Frame_taglia_drive::on_show()
{
    const std::uint8_t s = KX2page_image(image).raw[OFF_SIZE];
    const int n = KX2size_active.count;
    QTableWidget* g = StringGrid_taglia_corrente;
    // One row more than there are sizes, for the header. It must be set before setCurrentCell,
    // which needs the row to exist.
    g->setRowCount(n + 1);
    // A stored size is an index into the active table, so a value of count or above is unknown
    // without searching. Example: with 12 sizes, 12 and above give 0xFFFF.
    const std::uint16_t p = s < n ? KX2size_find_index(KX2size_active, s) : 0xFFFF;
    if (p != 0xFFFF) {
        show_size(current, p + 1, KX2size_active.sorted[p].rec);
        g->setCurrentCell(p + 1, 1);
    } else {
        current.name->setText(QStringLiteral("-----"));
        current.number->setText(QStringLiteral("--"));
        // Falls back to the first size, or to the header row when the list is empty. This moves
        // the selection only; the image keeps its unknown size until the user loads another.
        g->setCurrentCell(n > 0 ? 1 : 0, 1);
        // The warning is left to the timer, so the page is completely filled before the message
        // box opens.
        Timer_ctrl->start();
    }
    // Called directly because the signal may not do it: it is ignored while the page is busy and
    // not emitted when the current cell stays the same.
    show_selection(this);
    ControlBar_set_taglia_cor->hide();

    const unsigned line = KX2page_line();
    fault.row->setVisible(line == 2);
    Panel_tensione_drive->setText(KX2page_voltage_text(image, "-----"));
    show_edits();
    utx_set_on_off(fault.box, fault.on_off, KX2page_image(image).raw[OFF_OPTIONS] & 1);
    StringGrid_taglia_correnteDrawCells();
    // Comes last, since the height depends on the fault row being visible or hidden: a hidden row
    // takes no space in the layout.
    size_page(this, line);
}

void TKX2Frame_taglia_drive::on_texts()
{
    Panel_taglia_drive->setText(msg3(msg_drive_size));
    BitBtn_carica_drive->setText(msg3(txt_load));
    Panel_tens_rete->setText(msg3(msg_drive_voltage));
    caption_edits();
    fault.box->setText(msg3(txt_fault));
    // The grid header has translated texts, so the cells are written again on a language change.
    StringGrid_taglia_correnteDrawCells();
}

// Works from the global edit state and not from the argument, and looks up the fields of image 0
// even on the page of image 1.
void TKX2Frame_taglia_drive::show_edit_state(std::uint8_t)
{
    const std::uint8_t e = Qx.kx2.app.edit_state;
    std::uint8_t a = 0, b = 0;
    std::uint32_t ca = 0, cb = 0;
    // Yields two colours: ca goes to the panels of the selected size, cb to the voltage caption
    // and value. The two state values a and b are not needed here.
    KX2main_get_edit_state(e, a, b, ca, cb);
    utxgraph_set_par_state(KX2page_image(0).raw + OFF_SIZE, BitBtn_carica_drive, e);
    ui_set_font_color(selected.number, ca);
    ui_set_font_color(selected.name, ca);
    ui_set_font_color(Panel_tens_rete, cb);
    ui_set_font_color(Panel_tensione_drive, cb);
    colour_edits(e);
    utxgraph_set_par_state(KX2page_field16(0, OFF_OPTIONS), fault.box, e);
}

// Stores the selected size and its temperature limit, brings the page up to date and, for image 0,
// sends both. Without the service access, or on a row that has no entry, it returns before
// changing anything.
void TKX2Frame_taglia_drive::load_size()
{
    if (!KX2page_service_access())
        return;
    const int r = StringGrid_taglia_corrente->currentRow();
    const _Size_Work* e = entry_of_row(r);
    if (!e)
        return;
    _Kx2_Par& par = KX2page_image(image);
    // Stores the entry's own index and not its place in the grid. Example: if row 3 shows the
    // entry with index 7, the image receives 7.
    par.raw[OFF_SIZE] = e->index;
    const _Size_Rec& rec = KX2size_active.table[e->index];
    show_size(current, r, rec);
    // The alarm limit follows the size, so a value typed in by the user earlier is replaced by the
    // size's maximum for the current voltage class.
    KX2page_commit16(image, OFF_OVERTEMP, t_max_of(rec, image));
    overtemp->show_value();
    if (image == 0) {
        // The size is sent first and its alarm limit second. Both are already in the image by
        // then, so what is sent matches what the page shows.
        KX2com_write_par_cfg(par.raw + OFF_SIZE);
        KX2com_write_par_cfg(KX2page_field16(0, OFF_OVERTEMP));
    }
    // Moves the highlight to the row of the size just stored.
    StringGrid_taglia_correnteDrawCells();
}

TKX2Frame_taglia_drive* KX2taglia_drive_frame(int image) { return KX2page_get<TKX2Frame_taglia_drive>(image); }
