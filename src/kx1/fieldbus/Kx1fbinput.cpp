// The digital-input pages of both fieldbus kinds.
#include "kx1/fieldbus/Kx1fbinput.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QVBoxLayout>

#include "controls/Parctl.h"
#include "core/Linkedit.h"
#include "platform/Ucontrols.h"
#include "platform/Uix.h"

namespace kx1fb {
// Lays out the digital inputs as a grid and keeps it in step with the drive. The base class first
// builds the described rows; the constructor then moves their hosts into the grid, next to name
// and value panels of its own. The controls edit bits of one setting field, so an operator's click
// or a changed polled word refreshes the value panels together. Derived pages give the field
// width, the input names and the three measurement slots.
const char* const input_cw[3] = {"Fine Corsa CW", "Limit Switch CW", "Fin de course CW"};
const char* const input_ccw[3] = {"Fine Corsa CCW", "Limit Switch CCW", "Fin de Course CW"};
const char* const input_in5[3] = {"Misura posizione", "Measuring position", "Position de mesure"};
const char* const input_mode[3] = {"Modo misura posizione", "Measuring position mode", "Mode de mesure de position"};
const char* const input_levels[6] = {"Contat. 0 V",  "Contact 0 V",  "Contact 0 V",
                                     "Contat. 24 V", "Contact 24 V", "Contatc 24 V"};
const char* const input_modes[6] = {"Continuo", "Continuos", "Continu", "Singolo", "One Shot", "Un Coup"};
}  // namespace kx1fb

namespace {
const char* const t_measure_group[3] = {"Dati misura posizione", "Data measurement position",
                                        "Position de mesure des donn\u00e9es"};
}  // namespace

Kx1fb_input_page::Kx1fb_input_page(const Pagedesc& d, int image, const Kx1fb_input_rows& rows,
                                   const char* in5_value_name)
    : Descpage(d, image), rows_(rows)
{
    QGroupBox* group = title_group();
    // The cast relies on the title group having a vertical box layout; the insert positions 0 and
    // 1 used below put the grid and then the measurement box above the remaining rows.
    auto* box = static_cast<QVBoxLayout*>(group->layout());
    auto* grid_widget = new QWidget(group);
    grid_widget->setObjectName(QStringLiteral("Panel_inputs"));
    grid_ = new QGridLayout(grid_widget);
    grid_->setContentsMargins(0, 0, 0, 0);
    box->insertWidget(0, grid_widget);
    // Moves a row's host out of the group's layout into the grid widget. A row of -1 is not on
    // this page and gives null, which leaves its cell empty.
    auto take = [&](int row) -> QWidget* {
        if (row < 0)
            return nullptr;
        QWidget* w = host(d.rows[row].host);
        box->removeWidget(w);
        w->setParent(grid_widget);
        return w;
    };
    const char* value_names[5] = {"Panel_par_inset_fine_corsa_CW", "Panel_par_inset_fine_corsa_CCW",
                                  "Panel_par_inset_fine_corsa_home", in5_value_name, "Panel_in5_pos_mis_mode_dat"};
    // Both tables are indexed by input number: I.2 and I.3 hold the limit switch check boxes, I.4
    // the reverse one and I.5 the measuring one, while I.0 has only the power-mode combo and I.1
    // no control.
    const int checks[6] = {-1, -1, rows.cw, rows.ccw, rows.reverse, rows.in5};
    const int combos[6] = {rows.power_mode, -1, rows.cw_level, rows.ccw_level, rows.home_level, rows.in5_level};
    for (int i = 0; i < 6; ++i) {
        auto* tag = kx1fb::value_panel(grid_widget, QStringLiteral("Panel_I%1").arg(i).toUtf8().constData(), 36);
        tag->setText(QStringLiteral("I.%1").arg(i));
        QPalette p = tag->palette();
        p.setColor(QPalette::Window, QColor(0, 0, 255));
        p.setColor(QPalette::WindowText, Qt::white);
        tag->setPalette(p);
        grid_->addWidget(tag, i, 0);
        auto* cell = new QWidget(grid_widget);
        auto* line = new QHBoxLayout(cell);
        line->setContentsMargins(0, 0, 0, 0);
        Panel_input[i] = new QLabel(cell);
        Panel_input[i]->setObjectName(QStringLiteral("Panel_input_%1").arg(i));
        Panel_input[i]->setMinimumWidth(140);
        line->addWidget(Panel_input[i]);
        if (QWidget* c = take(checks[i]))
            line->addWidget(c, 1);
        grid_->addWidget(cell, i, 1);
        if (QWidget* c = take(combos[i]))
            grid_->addWidget(c, i, 2);
        // Inputs I.0 and I.1 have no value panel, so the index shifts by two: I.2 fills value[0]
        // and I.5 fills value[3]. value[4] belongs to the measuring-mode row, grid row 6.
        if (i >= 2) {
            value[i - 2] = kx1fb::value_panel(grid_widget, value_names[i - 2], 60);
            grid_->addWidget(value[i - 2], i, 3);
        }
    }
    if (QWidget* mode = take(rows.in5_mode))
        grid_->addWidget(mode, 6, 1, 1, 2);
    value[4] = kx1fb::value_panel(grid_widget, value_names[4], 60);
    grid_->addWidget(value[4], 6, 3);

    GroupBox_dati_misura_pos = new QGroupBox(group);
    GroupBox_dati_misura_pos->setObjectName(QStringLiteral("GroupBox_dati_misura_pos"));
    new QVBoxLayout(GroupBox_dati_misura_pos);
    box->insertWidget(1, GroupBox_dati_misura_pos);
    const char* captions[3] = {"Panel_pos_cmp_mis1_str", "Panel_pos_cmp_mis2_str", "Panel_pos_delta_mis_str"};
    const char* values[3] = {"Panel_pos_cmp_mis1_dat", "Panel_pos_cmp_mis2_dat", "Panel_pos_delta_mis_dat"};
    for (int i = 0; i < 3; ++i)
        measure_value[i] = kx1fb::caption_value(GroupBox_dati_misura_pos, captions[i], values[i], &measure_caption[i]);

    // After the rows' own store: the value panels show the new word.
    for (int r : {rows.cw, rows.ccw, rows.reverse, rows.in5})
        if (auto* c = dynamic_cast<Parcheck*>(control(r)))
            connect(c->box, &QCheckBox::clicked, this, [this] { show_value_panels(); });
    for (int r : {rows.cw_level, rows.ccw_level, rows.home_level, rows.power_mode, rows.in5_level, rows.in5_mode})
        if (auto* c = dynamic_cast<Parcombo*>(control(r)))
            connect(c->box, qOverload<int>(&QComboBox::activated), this, [this] { show_value_panels(); });
}

// A derived page must fill all three slots before the page is shown with image 0, because
// on_show() copies four bytes from each variable without testing the pointer.
void Kx1fb_input_page::add_measure(int i, void* variable, void* landing) { measures_[i] = {variable, landing}; }

std::uint16_t Kx1fb_input_page::setting(int image) const
{
    // The digit count doubles as the field width: two digits mean a one-byte field, any other
    // count a 16-bit word. on_tick() applies the same rule when it takes the polled value.
    return hex_digits() == 2 ? kx1fb::img(image)[offset()] : kx1fb::rd16(image, offset());
}

void Kx1fb_input_page::show_value_panels()
{
    // The value is padded with zeros to the digit count, and only the digits are put in upper
    // case: 26 gives "1Ah" with two digits and "001Ah" with four.
    const QString text =
        QStringLiteral("%1").arg(setting(image()), hex_digits(), 16, QChar('0')).toUpper() + QStringLiteral("h");
    // Each panel shows the whole field, not its own row's bit, so a change in one row alters all
    // five.
    for (QLabel* v : value)
        v->setText(text);
}

void Kx1fb_input_page::set_name(int input, const char* const* name, bool in_use)
{
    Panel_input[input]->setText(QString::fromUtf8(name[set_language()]));
    ui_set_font_color(Panel_input[input], in_use ? CL_BLACK : CL_GRAY);
    // Needed because clear_name() may have hidden the panel earlier; set_prefixed_name() does the
    // same.
    Panel_input[input]->setVisible(true);
}

void Kx1fb_input_page::set_prefixed_name(int input, const char* text)
{
    utxgraph_set_par_index_text(kx1fb::img(image()) + offset(), Panel_input[input], text, nullptr, image());
    ui_set_font_color(Panel_input[input], CL_BLACK);
    Panel_input[input]->setVisible(true);
}

// An input without a name (its check box names it): the check box takes the room.
void Kx1fb_input_page::clear_name(int input)
{
    Panel_input[input]->setText(QString());
    Panel_input[input]->setVisible(false);
}

void Kx1fb_input_page::show_row(int row, bool on)
{
    // Rows missing from this page carry -1, which must not reach the description array.
    if (row < 0)
        return;
    if (QWidget* w = host(desc().rows[row].host))
        w->setVisible(on);
}

void Kx1fb_input_page::on_show()
{
    show_value_panels();
    for (int i = 0; i < 3; ++i) {
        // Measurements are run-time values without a counterpart in the other images, so those
        // pages show dashes.
        if (image() != 0) {
            measure_value[i]->setText(QString::fromLatin1(kx1fb::DASH5));
            continue;
        }
        std::int32_t v;
        // The four bytes are read as a signed number, so positions can be negative.
        std::memcpy(&v, measures_[i].variable, 4);
        measure_value[i]->setText(QString::number(v));
    }
}

void Kx1fb_input_page::on_texts()
{
    ui_set_caption(GroupBox_dati_misura_pos, QString::fromUtf8(t_measure_group[set_language()]));
    for (int i = 0; i < 3; ++i)
        utxgraph_set_par_label(measures_[i].variable, measure_caption[i], image());
    // The derived page sets its own texts before the value panels are written again.
    texts_extra();
    show_value_panels();
}

void Kx1fb_input_page::on_edit_state(std::uint8_t edit_state)
{
    // The state is always looked up for the field of image 0, whichever image the page shows. It
    // marks the I.4 name panel and, where the page has one, the measuring-mode row.
    void* field = kx1fb::img(0) + offset();
    utxgraph_set_par_label_state(field, Panel_input[4], edit_state);
    if (rows_.in5_mode >= 0)
        utxgraph_set_par_label_state(field, host(desc().rows[rows_.in5_mode].host), edit_state);
}

void Kx1fb_input_page::on_tick()
{
    // Only the setting field and live_values() wait for this permission; the measurements and
    // tick_extra() below run on each tick.
    if (page_refresh_allowed(KX1)) {
        live_values();
        // The setting field is shared with the fieldbus master: it is taken whole from the
        // drive, so that a write of one of the page's bits carries the drive's other bits,
        // never stale ones. The rows of the bits the page follows show the new word.
        const std::uint8_t* landing = kx1fb::polled() + offset();
        // The size must match the field width, since two bytes taken for a one-byte field would
        // also overwrite its neighbour. The controls are redrawn only when the call reports a
        // value taken.
        if (link_take_value(kx1fb::img(0) + offset(), landing, hex_digits() == 2 ? 1 : 2)) {
            Filling guard(this);
            const int bit_rows[] = {rows_.cw,         rows_.cw_level, rows_.ccw, rows_.ccw_level, rows_.home_level,
                                    rows_.power_mode, rows_.reverse,  rows_.in5, rows_.in5_level, rows_.in5_mode};
            // takes_polled() also filters out the -1 rows before control() is called, so an
            // override has to keep rejecting negative rows.
            for (int r : bit_rows)
                if (takes_polled(r))
                    control(r)->show_value();
            show_value_panels();
        }
    }
    for (int i = 0; i < 3; ++i)
        utxgraph_update_value_text(measures_[i].variable, measures_[i].landing, measure_value[i], 4);
    tick_extra();
}
