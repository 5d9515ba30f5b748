/*
 * Shared body of the position test window: it builds the controls in pieces, paints the table of
 * positions and turns clicks into changes of one table word that holds the row count and the
 * options. Texts, values and drive commands go through family_, while look_ carries the
 * differences in appearance. The builders come first: begin_tabs before end_tabs, build_footer
 * before build_status_bar, and connect_controls once all the controls exist. An option handler
 * changes the table word, updates the window and then sends the word.
 */
#include "calib/Calib_pos_test.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QShowEvent>
#include <QVBoxLayout>
#include <algorithm>

#include "calib/Calib_util.h"

// Makes no controls; the build functions fill the pointers afterwards. Because closing the window
// deletes it, it must be created with new, and a pointer kept elsewhere is dead after the close.
TCalib_pos_test::TCalib_pos_test(QWidget* owner, const CalibPosFamily& family)
    : QDialog(owner), family_(family), look_(family.look)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
}

TCalib_pos_test::~TCalib_pos_test() = default;

// With reset_last the order is Power, Test, Jog +, Jog -, Set H., Reset, Close; without it Reset
// comes third, right after Test. The flag is tested in both the creation and the layout part, and
// the two must agree or the Tab key would jump about the row.
void TCalib_pos_test::build_buttons(QWidget* bar, QHBoxLayout* row, bool reset_last)
{
    SpeedButton_power_on_off = calib_toggle(bar, "SpeedButton_power_on_off", "Power OFF");
    SpeedButton_test_on_off = calib_toggle(bar, "SpeedButton_test_on_off", "Test OFF");
    if (!reset_last)
        BitBtn_pos_test_reset = calib_button(bar, "BitBtn_pos_test_reset", "Reset");
    SpeedButton_jog_piu = calib_toggle(bar, "SpeedButton_jog_piu", "Jog +");
    SpeedButton_jog_meno = calib_toggle(bar, "SpeedButton_jog_meno", "Jog -");
    BitBtn_set_home = calib_button(bar, "BitBtn_set_home", "Set H.");
    if (reset_last)
        BitBtn_pos_test_reset = calib_button(bar, "BitBtn_pos_test_reset", "Reset");
    BitBtn_Close = calib_button(bar, "BitBtn_Close", QString());
    // Laid out in the order they were made, which is also their tab order.
    QWidget* const first[2] = {SpeedButton_power_on_off, SpeedButton_test_on_off};
    QWidget* const jog_home[3] = {SpeedButton_jog_piu, SpeedButton_jog_meno, BitBtn_set_home};
    for (QWidget* b : first)
        row->addWidget(b);
    if (!reset_last)
        row->addWidget(BitBtn_pos_test_reset);
    for (QWidget* b : jog_home)
        row->addWidget(b);
    if (reset_last)
        row->addWidget(BitBtn_pos_test_reset);
    // The stretch takes the spare width, which keeps Close apart at the far end.
    row->addStretch(1);
    row->addWidget(BitBtn_Close);
}

// Sets the columns but no rows; those come with set_rows. Both Qt headers are hidden because grid
// row 0 carries the headings and column 0 the row numbers.
void TCalib_pos_test::build_grid(QVBoxLayout* top, int columns)
{
    StringGrid_pos_dati = new QTableWidget(this);
    StringGrid_pos_dati->setObjectName("StringGrid_pos_dati");
    StringGrid_pos_dati->setColumnCount(columns);
    StringGrid_pos_dati->horizontalHeader()->hide();
    StringGrid_pos_dati->verticalHeader()->hide();
    StringGrid_pos_dati->verticalHeader()->setDefaultSectionSize(26);
    StringGrid_pos_dati->setColumnWidth(0, 50);
    StringGrid_pos_dati->setEditTriggers(QAbstractItemView::NoEditTriggers);
    StringGrid_pos_dati->setSelectionMode(QAbstractItemView::SingleSelection);
    // Room for the heading and the maximum of five positions: 6 x 26 + 6 = 162 pixels, so the
    // height stays the same when rows are added or removed.
    StringGrid_pos_dati->setFixedHeight(6 * 26 + 6);
    top->addWidget(StringGrid_pos_dati);
}

// Split from end_tabs so that the caller can fill TabSheet_pos in between. The page has no parent
// until end_tabs adds it to the tabs.
QTabWidget* TCalib_pos_test::begin_tabs(const char* name)
{
    auto* tabs = new QTabWidget(this);
    tabs->setObjectName(name);
    TabSheet_pos = new QWidget;
    return tabs;
}

void TCalib_pos_test::end_tabs(QTabWidget* tabs, QHBoxLayout* bottom, bool jog_stretch)
{
    TabSheet_jog = new QWidget;
    auto* tj = new QVBoxLayout(TabSheet_jog);
    stack_panels(TabSheet_jog, tj,
                 {{&FlowPanel_pos_jog_rif, "FlowPanel_pos_jog_rif"},
                  {&FlowPanel_pos_jog_acc, "FlowPanel_pos_jog_acc"},
                  {&FlowPanel_pos_jog_dec, "FlowPanel_pos_jog_dec"}});
    if (jog_stretch)
        tj->addStretch(1);
    // Pos must stay at index 0, since the page-change handler in connect_controls tells the pages
    // apart by that number.
    tabs->addTab(TabSheet_pos, QStringLiteral("Pos"));
    tabs->addTab(TabSheet_jog, QStringLiteral("Jog"));
    bottom->addWidget(tabs, 1);
}

// Each entry pairs the address of a panel pointer with an object name; the new panel is stored
// through that address, then all are added to the column in list order.
void TCalib_pos_test::stack_panels(QWidget* parent, QVBoxLayout* column,
                                   std::initializer_list<std::pair<Upanel**, const char*>> panels)
{
    for (auto [slot, name] : panels)
        *slot = calib_panel(parent, name);
    for (auto [slot, name] : panels)
        column->addWidget(*slot);
}

void TCalib_pos_test::build_footer(QVBoxLayout* top)
{
    Panel_debug = new QWidget(this);
    Panel_debug->setObjectName("Panel_debug");
    top->addWidget(Panel_debug);
    PanelPosTestStb = new QWidget(this);
    PanelPosTestStb->setObjectName("PanelPosTestStb");
    PanelPosTestStb->setFixedHeight(20);
    top->addWidget(PanelPosTestStb);
}

// Does nothing while there is no status bar, so a caller need not know whether build_status_bar
// has run.
void TCalib_pos_test::redraw_state_cell()
{
    if (bar_)
        bar_->redraw_cell(2);
}

// Needs PanelPosTestStb from build_footer as the bar's parent. The draw functions go into the
// cells before the bar is built on them.
void TCalib_pos_test::build_status_bar(StbDrawFn com, StbDrawFn drive, StbDrawFn state)
{
    stb_com_.draw = com;
    stb_drive_.draw = drive;
    stb_state_.draw = state;
    bar_ = new Stbarx(PanelPosTestStb, stb_cells_, 1);
}

// Every control used here must exist by now, also those the build functions above do not make,
// such as the insert and remove buttons, the combos and the check box: connecting a null sender
// makes no connection.
void TCalib_pos_test::connect_controls(QTabWidget* tabs)
{
    connect(SpeedButton_power_on_off, &QToolButton::clicked, this, [this] { SpeedButton_power_on_offClick(); });
    connect(SpeedButton_test_on_off, &QToolButton::clicked, this, [this] { SpeedButton_test_on_offClick(); });
    connect(SpeedButton_jog_piu, &QToolButton::clicked, this, [this] { SpeedButton_jog_piuClick(); });
    connect(SpeedButton_jog_meno, &QToolButton::clicked, this, [this] { SpeedButton_jog_menoClick(); });
    connect(BitBtn_set_home, &QPushButton::clicked, this, [this] { BitBtn_set_homeClick(); });
    connect(BitBtn_pos_test_reset, &QPushButton::clicked, this, [this] { family_.reset_alarm(); });
    connect(BitBtn_ins, &QPushButton::clicked, this, [this] { BitBtn_insClick(); });
    connect(BitBtn_canc, &QPushButton::clicked, this, [this] { BitBtn_cancClick(); });
    connect(BitBtn_Close, &QPushButton::clicked, this, [this] { close(); });
    // The activated signal comes from a choice by the user, not from setCurrentIndex, so
    // set_common_texts can refill the combos without sending the table word.
    connect(ComboBox_type_profilo, qOverload<int>(&QComboBox::activated), this,
            [this] { ComboBox_type_profiloChange(); });
    connect(ComboBox_jerk_time, qOverload<int>(&QComboBox::activated), this, [this] { ComboBox_jerk_timeChange(); });
    connect(CheckBox_enable_pos_fly, &QCheckBox::clicked, this, [this] { CheckBox_enable_pos_flyClick(); });
    // Row and column are those of the new current cell, and both are -1 when the grid is left
    // without one.
    connect(StringGrid_pos_dati, &QTableWidget::currentCellChanged, this,
            [this](int row, int col) { cell_changed(row, col); });
    connect(tabs, &QTabWidget::currentChanged, this, [this](int i) {
        if (i == 0) {
            edit_dpos_fly->show_value();
            edit_error_max->show_value();
            edit_error_time->show_value();
        } else {
            show_jog_speed();
            edit_jog_acc->show_value();
            edit_jog_dec->show_value();
        }
    });
}

// A spontaneous show comes from the window system, for example when a minimised window is
// restored; FormShow must not run again for that.
void TCalib_pos_test::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (!e->spontaneous())
        FormShow();
}

// Clamps what is read, not the word itself: row bits of 0 count as 2 rows until step_rows writes a
// new number.
int TCalib_pos_test::rows_in_use() const { return std::clamp(family_.table_word() & CALIB_POS_ROWS, 2, 5); }

// One grid row more than positions, for the heading: 5 positions give 6 rows. Rows added here have
// no items until paint_rows makes them, and the table word is left alone.
void TCalib_pos_test::set_rows(int count)
{
    StringGrid_pos_dati->setRowCount(count + 1);
    rows_max_->setText(QString::number(count));
}

// Rewrites the whole grid from the family's texts. Positions count from 1, like the grid rows
// below the heading, so an executing value of 0 or less marks no row.
void TCalib_pos_test::paint_rows(int executing)
{
    QTableWidget* g = StringGrid_pos_dati;
    QFont hf(QStringLiteral("Arial"));
    hf.setPointSize(9);
    hf.setBold(look_.bold_heads);
    const QColor face = g->palette().color(QPalette::Button);
    // Gives the cell's item, making it on first use. The grid owns it after setItem, so later
    // repaints reuse it. The flags leave out editing.
    auto item = [g](int r, int c) {
        QTableWidgetItem* it = g->item(r, c);
        if (!it) {
            it = new QTableWidgetItem;
            it->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            g->setItem(r, c, it);
        }
        return it;
    };
    // The grid may have no rows yet (its row count comes with the table): an item of a
    // row it does not have would not be taken, and leak.
    for (int c = 0; g->rowCount() > 0 && c < g->columnCount(); ++c) {
        QTableWidgetItem* it = item(0, c);
        it->setText(family_.header_text(c));
        it->setFont(hf);
        it->setForeground(Qt::blue);
        it->setTextAlignment(Qt::AlignCenter);
        it->setBackground(face);
    }
    // The marker is 8 pixels smaller than the row: 26 - 8 = 18 with the height set in build_grid.
    const int side = std::max(8, g->verticalHeader()->defaultSectionSize() - 8);
    const QString pad = QString::fromLatin1(look_.pad);
    for (int r = 1; r < g->rowCount(); ++r) {
        QTableWidgetItem* n = item(r, 0);
        n->setText(QString::number(r));
        if (look_.number_font)
            n->setFont(hf);
        n->setForeground(QColor(0, 0, 128));
        n->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        n->setBackground(face);
        // The empty QVariant removes the marker from a row that is no longer executing; without it
        // old markers would stay behind.
        n->setData(Qt::DecorationRole, r == executing ? QVariant(calib_row_marker(side)) : QVariant());
        for (int c = 1; c < g->columnCount(); ++c) {
            QTableWidgetItem* it = item(r, c);
            // The padding becomes part of the item's text, so code that reads a cell back gets it
            // too.
            it->setText(family_.cell_text(r, c) + pad);
            if (look_.black_values)
                it->setForeground(Qt::black);
            it->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        }
    }
}

// Shares the width left by column 0 and a 30 pixel reserve equally among the others: 640 wide with
// 6 columns gives (640 - 50 - 30) / 5 = 112. It needs at least two columns because of the division
// by count - 1.
void TCalib_pos_test::fit_columns()
{
    QTableWidget* g = StringGrid_pos_dati;
    const int count = g->columnCount();
    const int w = std::max(40, (g->width() - g->columnWidth(0) - 30) / (count - 1));
    for (int c = 1; c < count; ++c)
        g->setColumnWidth(c, w);
}

// Lays the edit panel over a cell, with the text field at the left and the up-down control at the
// right. visualRect answers in coordinates of the grid's viewport, while setGeometry counts from
// the panel's parent.
void TCalib_pos_test::fit_editor(QWidget* panel, QLineEdit* memo, QWidget* updown, int row, int col)
{
    QTableWidget* g = StringGrid_pos_dati;
    const QRect cell = g->visualRect(g->model()->index(row, col));
    panel->setGeometry(cell.left() + 2, cell.top() + 2, cell.width() - look_.editor_trim, cell.height());
    // A look width of 0 means the control's own width. The field gets the rest: a 110 pixel panel
    // and a 16 pixel control leave 110 - 16 - 6 = 88.
    const int ud = look_.updown_width ? look_.updown_width : updown->width();
    memo->setFixedSize(std::max(20, panel->width() - ud - 6), std::max(10, cell.height() - look_.memo_trim));
    memo->move(0, look_.memo_top);
    updown->setFixedHeight(std::max(10, cell.height() - look_.updown_trim));
    updown->move(panel->width() - ud - look_.updown_gap, 0);
    panel->show();
    panel->raise();
    if (isVisible())
        memo->setFocus();
}

// Can be called again to change the language, as each text is set afresh. Units follow
// family_.linear(): millimetres for a linear motor, otherwise counts and rpm.
void TCalib_pos_test::set_common_texts(const CalibPosTexts& t)
{
    const bool lin = family_.linear();
    SpeedButton_power_on_off->setToolTip(msg3(*t.hint_power));
    SpeedButton_test_on_off->setToolTip(msg3(*t.hint_test));
    BitBtn_pos_test_reset->setToolTip(msg3(*t.hint_reset));
    SpeedButton_jog_piu->setToolTip(msg3(*t.hint_jog_plus));
    SpeedButton_jog_meno->setToolTip(msg3(*t.hint_jog_minus));
    BitBtn_set_home->setToolTip(msg3(*t.hint_home));
    for (auto [b, m] :
         {std::pair<QPushButton*, Msg3*>{BitBtn_Close, t.close}, {BitBtn_ins, t.insert}, {BitBtn_canc, t.remove}}) {
        b->setText(msg3(*m));
        b->setToolTip(msg3(*m));
    }
    CheckBox_enable_pos_fly->setText(msg3(*t.on_fly));
    FlowPanel_error_time->setCaption(msg3(*t.error_time) + " [ms]");
    const QString pos_unit = lin ? QStringLiteral(" [mm]") : " [" + msg3(*t.counts) + "]";
    FlowPanel_dpos_fly->setCaption(msg3(*t.threshold) + pos_unit);
    FlowPanel_error_max->setCaption(msg3(*t.pos_error) + pos_unit);
    FlowPanel_pos_jog_rif->setCaption(msg3(*t.vel) + (lin ? " [mm/s]" : " [rpm]"));
    FlowPanel_pos_jog_acc->setCaption(msg3(*t.acc) + (lin ? QString::fromUtf8(" [mm/s\u00b2]") : " [rpm/s]"));
    FlowPanel_pos_jog_dec->setCaption(msg3(*t.dec) + (lin ? QString::fromUtf8(" [mm/s\u00b2]") : " [rpm/s]"));
    ComboBox_type_profilo->clear();
    ComboBox_jerk_time->clear();
    for (int i = 0; i < 2; ++i) {
        ComboBox_type_profilo->addItem(msg3(t.profile[i]));
        ComboBox_jerk_time->addItem(msg3(t.jerk_time[i]));
    }
    // Clearing the combos lost their selection, so it is taken again from the table word; a set
    // bit selects item 1.
    const std::uint16_t tw = family_.table_word();
    ComboBox_type_profilo->setCurrentIndex((tw & CALIB_POS_TRAPEZOID) ? 1 : 0);
    ComboBox_jerk_time->setCurrentIndex((tw & CALIB_POS_TIME_COLUMN) ? 1 : 0);
}

void TCalib_pos_test::SpeedButton_power_on_offClick()
{
    if (!family_.link_open())
        return;
    const bool down = SpeedButton_power_on_off->isChecked();
    SpeedButton_power_on_off->setText(down ? QStringLiteral("Power ON") : QStringLiteral("Power OFF"));
    family_.power_request(down);
    // While the test button is down, the test command is sent again after the power request,
    // whichever way the power button went.
    if (SpeedButton_test_on_off->isChecked()) {
        family_.send_test_on();
        SpeedButton_test_on_off->setText(QStringLiteral("Test ON"));
    }
}

void TCalib_pos_test::BitBtn_insClick() { step_rows(1); }
void TCalib_pos_test::BitBtn_cancClick() { step_rows(-1); }

// Adds or removes one position within 2 to 5: from 3, a step of 1 gives 4, while from 5 it would
// give 6, so it returns with nothing changed or sent.
void TCalib_pos_test::step_rows(int step)
{
    const int n = rows_in_use() + step;
    if (n < 2 || n > 5)
        return;
    std::uint16_t& tw = family_.table_word();
    // table_word gives a reference, so this changes the family's own word. Clearing the row bits
    // first keeps the old count from mixing with the new one, and the option bits survive.
    tw = std::uint16_t((tw & ~CALIB_POS_ROWS) | n);
    set_rows(n);
    repaint_rows();
    family_.send_table_word();
}

// Changes the bit in the family's word without sending it; the caller must follow with
// send_table_word.
void TCalib_pos_test::set_option(std::uint16_t bit, bool on)
{
    std::uint16_t& tw = family_.table_word();
    tw = std::uint16_t(on ? (tw | bit) : (tw & ~bit));
}

void TCalib_pos_test::ComboBox_type_profiloChange()
{
    set_option(CALIB_POS_TRAPEZOID, ComboBox_type_profilo->currentIndex() == 1);
    // Runs after the bit is set, so it already sees the new profile in the table word, and before
    // the word is sent.
    profile_changed();
    family_.send_table_word();
}

void TCalib_pos_test::ComboBox_jerk_timeChange()
{
    const bool time = ComboBox_jerk_time->currentIndex() == 1;
    set_option(CALIB_POS_TIME_COLUMN, time);
    jerk_time_changed(time);
    family_.send_table_word();
}

void TCalib_pos_test::CheckBox_enable_pos_flyClick()
{
    const bool on = CheckBox_enable_pos_fly->isChecked();
    set_option(CALIB_POS_ON_FLY, on);
    show_fly(on);
    family_.send_table_word();
}
