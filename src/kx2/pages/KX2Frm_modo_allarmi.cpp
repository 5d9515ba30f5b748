// Alarm modes page.
#include "kx2/pages/KX2Frm_modo_allarmi.h"

#include <QHBoxLayout>
#include <mutex>

#include "controls/Pagestyle.h"
#include "controls/Utxgraph.h"
#include "core/Messaggi.h"
#include "core/Utx.h"
#include "link/Comx.h"

using kx2::L;

namespace {
// Edits single bits of one 16-bit flag word, plus the alarm time. The row table drives everything:
// the constructor builds the controls from it, and the display and change handlers look up the bit
// of control k through row_def(). A user's change goes into the image and, for image 0, to the
// drive as a whole word. For image 0 a timer polls both fields and brings the drive's values back
// into the controls. Showing the page picks the groups for the product line before the height is
// fitted.
constexpr std::size_t OFF_FLAGS = KX2_OFF(loop_options), OFF_TIME = 1464, OFF_OPTIONS = KX2_OFF(drive_options);

const KX2page_edit_def def_time = {"FlowPanel_time_al_i2t", OFF_TIME, 2, 0, 60000, 70};

_Obj_Item obj_list[2] = {KX2page_item(OFF_FLAGS), KX2page_item(OFF_TIME)};

Msg3 txt_title = {"Modo Allarmi", "Alarm Mode", "Mode Alarmes"};
// The groups in page order, and the titles of all but the 24 V panel, which has none.
const char* const group_names[5] = {"GroupBox_alarm_tensioni", "GroupBox_mancanza_tens_fase_fault",
                                    "GroupBox_alarm_I2t", "GroupBox_alarm_secure_disable",
                                    "Panel_modo_al_mancanza_24V"};
const char* const group_titles[4][3] = {
    {"Allarme tensione", "Voltage Alarm", "Alarme Tension"},
    {"Mancanza tensione / Mancanza fase", "Voltage fault / Phase fault", "Manque de tension / D\u00e9faut de phase"},
    {"Allarme I2t", "Alarm I2t", "Alarme I2t"},
    {"Allarme Secure Disable", "Secure Disable Alarm", "Alarme Secure D\xC3\xA9sactiver"},
};
Msg3 txt_disabled = {" Disabilitato", "Disabled", "D\xC3\xA9sactiv\xC3\xA9s"};
// The position in the list is the value of the bit, so the combo index is used directly as the bit
// and back; the same holds for the I2t items.
const char* const txt_stored[2][3] = {{"[0] memorizzato", "[0] stored", "[0] stock\u00e9e"},
                                      {"[1] auto reset", "[1] auto reset", "[1] autoreset"}};
const char* const txt_i2t_items[2][3] = {{"[0]Limite - Corr. Nom.", "[0]Limit - Nom. Curr.", "[0]Limite Courant Nom."},
                                         {"[1]Auto Reset Cicli", "[1]Auto Reset Cyclic", "[1]Auto-Reset Cycles"}};

// A row of the page, in page order: a combo row (with its two items) or a check-box row
// (with its on/off panel), each choosing one bit of the flag word.
struct Row_def {
    // Compared with the group's position in the constructor, so it must follow the order of
    // group_names.
    KX2modo_group group;
    const char* row;
    const char* ctl;
    // Null for combo rows, which have no on/off panel.
    const char* on_off;
    const char* hex;
    unsigned bit;
    // Also tells the two kinds apart: row_def() and the constructor take a row with null items as
    // a check-box row.
    const char* const (*items)[3];
    const char* text[3];  // the caption in the three languages, last in the row
};
// The rows must stay sorted by group. The constructor numbers the controls group by group while
// row_def() counts in plain table order, so a row out of place would tie controls to the wrong
// bits. KX2MODO_MAINS_MODE must also remain the number of the mains mode combo. Bit 4 of the word
// has no row here, and edits leave it alone.
const Row_def row_defs[] = {
    {KX2MODO_VOLTAGE,
     "Panel_modo_al_overvolt",
     "ComboBox_modo_al_overvolt",
     nullptr,
     "Panel_par_cm_var_alflg_overvolt",
     0,
     txt_stored,
     {"Sovra-tensione", "Over voltage", "Surtension"}},
    {KX2MODO_VOLTAGE,
     "Panel_modo_al_undervolt",
     "ComboBox_modo_al_undervolt",
     nullptr,
     "Panel_par_cm_var_alflg_undervolt",
     1,
     txt_stored,
     {"Sotto-Tensione", "Undervoltage", "Sous-tension"}},
    {KX2MODO_MAINS,
     "Panel_modo_al_mancanza_tensione",
     "ComboBox_modo_al_mancanza_tensione",
     nullptr,
     "Panel_par_cm_var_alflg_mancanza_tensione",
     7,
     txt_stored,
     {"Modo mancanza tensione", "Voltage fault mode", "Mode manque de tension"}},
    {KX2MODO_MAINS,
     "Panel_mancanza_fase",
     "CheckBox_enable_al_mancanza_fase",
     "Panel_mancanza_fase_on_off",
     "Panel_par_cm_var_alflg_mancanza_fase",
     8,
     nullptr,
     {"Mancanza fase", "Phase fault", "D\u00e9faut de phase"}},
    {KX2MODO_MAINS,
     "Panel_mancanza_tensione",
     "CheckBox_enable_al_mancanza_tensione",
     "Panel_mancanza_tensione_on_off",
     "Panel_par_cm_var_alflg_enable_mancanza_tensione",
     9,
     nullptr,
     {"Mancanza tensione", "Voltage fault", "Manque de tension"}},
    {KX2MODO_I2T,
     "Panel_modo_al_i2t_drive",
     "ComboBox_modo_al_i2t_drive",
     nullptr,
     "Panel_par_cm_var_alflg_i2t_drive",
     2,
     txt_i2t_items,
     {"I2t Drive", "I2t Drive", "I2t Variateur"}},
    {KX2MODO_I2T,
     "Panel_enable_alarm_i2t",
     "CheckBox_enable_alarm_i2t",
     "Panel_enable_alarm_i2t_on_off",
     "Panel_par_cm_var_alflg_enable_i2t",
     5,
     nullptr,
     {"Abilita allarme I2t", "Enable alarm I2t", "Activer alarm I2t"}},
    {KX2MODO_SECURE,
     "Panel_modo_al_secure_disable",
     "ComboBox_modo_al_secure_disable",
     nullptr,
     "Panel_par_cm_var_alflg_secure_disable",
     3,
     txt_stored,
     {"Secure Disable", "Secure Disable", "Secure D\xC3\xA9sactiver"}},
    {KX2MODO_24V,
     "Panel_enable_al_mancanza_24V",
     "CheckBox_enable_al_mancanza_24V",
     "Panel_enable_al_mancanza_24V_on_off",
     "Panel_par_cm_var_alflg_mancanza_24V",
     6,
     nullptr,
     {"Abilita verifica 24V", "Enable check 24V", "Activer contr\xC3\xB4le 24V"}},
};

void write_par(void* field) { KX2com_write_par_cfg(field); }

// Timer_comTimer reaches this with data_lock held, so locking that mutex here would deadlock.
std::uint16_t word(int image) { return *KX2page_field16(image, OFF_FLAGS); }
bool bit_of(int image, unsigned bit) { return (word(image) >> bit) & 1u; }

QGroupBox* inner_group(TKX2Frame_modo_allarmi* f, const char* name)
{
    auto* box = new QGroupBox(f->group);
    box->setObjectName(QString::fromUtf8(name));
    auto* rows = new QVBoxLayout(box);
    rows->setContentsMargins(8, 14, 8, 6);
    rows->setSpacing(4);
    return box;
}

KX2modo_combo_row combo_row(QGroupBox* into, const Row_def& d)
{
    KX2modo_combo_row r;
    QFrame* row = nullptr;
    // The row holds caption, combo and value panel at positions 0, 1 and 2; the constructor relies
    // on this when it adds a label to the mains row.
    QHBoxLayout* line = KX2page_box_row<QHBoxLayout>(into, d.row, &row);
    r.caption = new QLabel(row);
    r.caption->setObjectName(QString::fromUtf8(d.row) + QStringLiteral("_caption"));
    line->addWidget(r.caption, 1);
    r.combo = new QComboBox(row);
    r.combo->setObjectName(QString::fromUtf8(d.ctl));
    r.combo->setMinimumWidth(195);
    line->addWidget(r.combo);
    r.hex = pagestyle_value_panel(row, d.hex, 60);
    line->addWidget(r.hex);
    into->layout()->addWidget(row);
    return r;
}

// The definition of the k-th combo row (with items) or check-box row (without).
const Row_def& row_def(bool combo, std::size_t k)
{
    // k is counted down only on rows of the wanted kind, because && stops before k-- on the
    // others. row_def(false, 1) passes the phase check box, taking k from 1 to 0, and returns the
    // next check-box row, bit 9.
    for (const Row_def& d : row_defs)
        if ((d.items != nullptr) == combo && k-- == 0)
            return d;
    // A number past the last row of its kind ends here, so that the reference returned still names
    // a real row.
    return row_defs[0];
}

void show_flags(TKX2Frame_modo_allarmi* f)
{
    // All rows show the same whole word, not their own bit, so one change has to refresh every
    // value panel.
    const QString text = KX2page_hex_word(word(f->image));
    for (KX2modo_combo_row& r : f->combos)
        r.hex->setText(text);
    for (KX2page_on_off& r : f->checks)
        r.hex->setText(text);
}

void layout_page(TKX2Frame_modo_allarmi* f, int image)
{
    auto* rows = static_cast<QVBoxLayout*>(f->group->layout());
    const unsigned line = KX2page_line();
    // For these lines the visibility and order of the groups stay as they were; on_show still
    // decides the 24 V panel by itself.
    if (line > 2)
        return;
    // Line 2 has the mains-loss group and the 24 V row, lines 1 and 2 the secure disable.
    const bool mains = line == 2, secure = line >= 1;
    const bool shown[5] = {true, mains, true, secure, mains};
    if (mains) {
        // Bit 0 of the drive options decides whether the mains mode can be chosen; without it the
        // "Disabled" label takes the place of the combo.
        const bool option = KX2page_image(image).raw[OFF_OPTIONS] & 1;
        f->combos[KX2MODO_MAINS_MODE].combo->setVisible(option);
        f->Panel_modo_mancanza_tensione_disable->setVisible(!option);
    }
    int at = 0;
    for (std::size_t k = 0; k < f->groups.size(); ++k) {
        f->groups[k]->setVisible(shown[k]);
        if (shown[k]) {
            rows->removeWidget(f->groups[k]);
            rows->insertWidget(at++, f->groups[k]);
        }
    }
}

void show_bits(TKX2Frame_modo_allarmi* f, int image)
{
    // setCurrentIndex does not emit activated, so showing a value here does not run ComboChange
    // and writes nothing to the drive.
    for (std::size_t k = 0; k < f->combos.size(); ++k)
        f->combos[k].combo->setCurrentIndex(bit_of(image, row_def(true, k).bit) ? 1 : 0);
    for (std::size_t k = 0; k < f->checks.size(); ++k)
        utx_set_on_off(f->checks[k].box, f->checks[k].on_off, bit_of(image, row_def(false, k).bit));
}
}  // namespace

TKX2Frame_modo_allarmi::TKX2Frame_modo_allarmi(int img)
    : TKX2Frame_page(img, 480, 420, 477, 417, "GroupBox_modo_alarm", txt_title)
{
    setObjectName(QStringLiteral("TKX2Frame_modo_allarmi"));
    auto* rows = static_cast<QVBoxLayout*>(group->layout());
    // Each group with its rows in page order; the I2t group ends with the alarm time.
    std::size_t combo = 0, check = 0;
    // combo and check run on across the groups, so a control's number counts all earlier rows of
    // its kind and not just those of its own group.
    for (std::size_t k = 0; k < groups.size(); ++k) {
        groups[k] = inner_group(this, group_names[k]);
        for (const Row_def& d : row_defs) {
            if (d.group != KX2modo_group(k))
                continue;
            if (d.items)
                combos[combo++] = combo_row(groups[k], d);
            else
                checks[check++] = add_on_off(groups[k], d.row, d.ctl, d.on_off, d.hex);
        }
        // Added after the loop over the rows, which places the time under the I2t combo and check
        // box.
        if (k == KX2MODO_I2T)
            time_al_i2t = add_edit(groups[k], def_time, write_par);
    }
    groups[KX2MODO_24V]->setFlat(true);
    QWidget* mains_row = combos[KX2MODO_MAINS_MODE].combo->parentWidget();
    Panel_modo_mancanza_tensione_disable = new QLabel(mains_row);
    Panel_modo_mancanza_tensione_disable->setObjectName(QStringLiteral("Panel_modo_mancanza_tensione_disable"));
    Panel_modo_mancanza_tensione_disable->setMinimumWidth(160);
    // Position 2 lies between the combo and the value panel, so label and combo appear in the same
    // place as layout_page switches them.
    static_cast<QHBoxLayout*>(mains_row->layout())->insertWidget(2, Panel_modo_mancanza_tensione_disable);
    for (QGroupBox* g : groups)
        rows->addWidget(g);

    // activated and clicked report user actions, not setCurrentIndex or setChecked, so filling the
    // page does not come back as a change.
    for (int k = 0; k < int(combos.size()); ++k)
        connect(combos[std::size_t(k)].combo, &QComboBox::activated, this, [this, k] { ComboChange(k); });
    for (int k = 0; k < int(checks.size()); ++k)
        connect(checks[std::size_t(k)].box, &QCheckBox::clicked, this, [this, k] { CheckClick(k); });
    Timer_com = add_timer(KX2PAGE_TIMER_MS, [this] { Timer_comTimer(); });
    // The stretch follows the groups and takes the spare height; layout_page inserts in front of
    // it.
    rows->addStretch(1);
    KX2page_live<TKX2Frame_modo_allarmi>::page[image] = this;
}

void TKX2Frame_modo_allarmi::ComboChange(int k)
{
    QComboBox* combo = combos[std::size_t(k)].combo;
    // An index of -1 means that nothing is selected, which must not be stored as a 0 bit.
    if (busy() || combo->currentIndex() < 0)
        return;
    // Changes one bit in the image and keeps the rest; the write below then sends the complete
    // word. For other images the change stays in the image.
    KX2page_set_bit(image, OFF_FLAGS, row_def(true, std::size_t(k)).bit, combo->currentIndex() == 1);
    show_flags(this);
    if (image == 0)
        KX2com_write_par_cfg(KX2page_field16(0, OFF_FLAGS));
}

void TKX2Frame_modo_allarmi::CheckClick(int k)
{
    KX2page_on_off& r = checks[std::size_t(k)];
    if (busy() || !r.box->isEnabled())
        return;
    // The new state of the box is both shown on its on/off panel and used as the bit.
    KX2page_set_bit(image, OFF_FLAGS, row_def(false, std::size_t(k)).bit, utx_check_on_off(r.box, r.on_off));
    show_flags(this);
    if (image == 0)
        KX2com_write_par_cfg(KX2page_field16(0, OFF_FLAGS));
}

void TKX2Frame_modo_allarmi::Timer_comTimer()
{
    if (image != 0)
        return;
    if (KX2page_refresh_allowed()) {
        // Held while the drive's values are moved into the image and the controls; the block ends
        // before the poll, so requests are made without the lock.
        std::lock_guard<std::mutex> g(L().data_lock);
        // The alarm flag word is the fieldbus master's too: taken whole, so that a change
        // writes the drive's other bits, never stale ones.
        if (KX2page_take_field(OFF_FLAGS)) {
            Filling guard(this);
            show_bits(this, 0);
            show_flags(this);
        }
        // Outside the test above, because the time is a field of its own and can change while the
        // flag word does not.
        time_al_i2t->update_from_drive(KX2page_field16(0, OFF_TIME), KX2page_landing(OFF_TIME), 2);
    }
    // Runs even when refreshing is not allowed, so polling goes on and just the takeover of values
    // pauses.
    KX2page_poll(obj_list, 2, last_request);
}

void TKX2Frame_modo_allarmi::on_show()
{
    layout_page(this, image);
    show_bits(this, image);
    time_al_i2t->show_value();
    show_flags(this);
    // Repeated because layout_page returns early for lines above 2 and would leave this panel
    // visible there.
    groups[KX2MODO_24V]->setVisible(KX2page_line() == 2);
    // The object list has to be resolved before the timer starts to poll it.
    if (image == 0)
        KX2page_resolve(obj_list, 2);
    run_timer(image == 0);
    // Comes last, since the height depends on which groups are visible.
    fit_height();
}

void TKX2Frame_modo_allarmi::on_texts()
{
    // Runs over the four titles, not the five groups: the 24 V panel keeps none.
    for (std::size_t k = 0; k < std::size(group_titles); ++k)
        groups[k]->setTitle(QString::fromUtf8(group_titles[k][set_language()]));
    void* field = KX2page_field16(image, OFF_FLAGS);
    for (std::size_t k = 0; k < combos.size(); ++k) {
        const Row_def& d = row_def(true, k);
        utxgraph_set_par_index_text(field, combos[k].caption, d.text[set_language()], nullptr, image);
        // Changing the language means refilling the list, and clear() loses the selection, so the
        // index is set again from the image below.
        combos[k].combo->clear();
        for (int i = 0; i < 2; ++i)
            combos[k].combo->addItem(QString::fromUtf8(d.items[i][set_language()]));
        combos[k].combo->setCurrentIndex(bit_of(image, d.bit) ? 1 : 0);
    }
    for (std::size_t k = 0; k < checks.size(); ++k)
        utxgraph_set_par_index_text(field, checks[k].box, row_def(false, k).text[set_language()], nullptr, image);
    Panel_modo_mancanza_tensione_disable->setText(msg3(txt_disabled));
    time_al_i2t->set_caption_par(image);
}

void TKX2Frame_modo_allarmi::show_edit_state(std::uint8_t)
{
    // The state comes from the application data rather than from the argument, and is applied with
    // the flag field of image 0.
    const std::uint8_t e = Qx.kx2.app.edit_state;
    void* field = KX2page_field16(0, OFF_FLAGS);
    for (KX2modo_combo_row& r : combos)
        utxgraph_set_par_state_label(field, r.combo, r.caption, e);
    // A check box carries its own caption, so there is no separate label to pass as for the
    // combos.
    for (KX2page_on_off& r : checks)
        utxgraph_set_par_state(field, r.box, e);
    time_al_i2t->set_state_color(e);
}

TKX2Frame_modo_allarmi* KX2modo_allarmi_frame(int image) { return KX2page_get<TKX2Frame_modo_allarmi>(image); }
