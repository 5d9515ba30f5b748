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
constexpr std::size_t OFF_FLAGS = KX2_OFF(loop_options), OFF_TIME = 1464, OFF_OPTIONS = KX2_OFF(drive_options);

const KX2page_edit_def def_time = {"FlowPanel_time_al_i2t", OFF_TIME, 2, 0, 60000, 70};

_Obj_Item obj_list[2] = {KX2page_item(OFF_FLAGS), KX2page_item(OFF_TIME)};

Msg3 txt_title = {"Modo Allarmi", "Alarm Mode", "Mode Alarmes"};
Msg3 txt_voltage = {"Allarme tensione", "Voltage Alarm", "Alarme Tension"};
Msg3 txt_i2t = {"Allarme I2t", "Alarm I2t", "Alarme I2t"};
Msg3 txt_secure = {"Allarme Secure Disable", "Secure Disable Alarm", "Alarme Secure D\xC3\xA9sactiver"};
Msg3 txt_mains = {"Mancanza tensione / Mancanza fase", "Voltage fault / Phase fault",
                  "Manque de tension / D\u00e9faut de phase"};
Msg3 txt_overvolt = {"Sovra-tensione", "Over voltage", "Surtension"};
Msg3 txt_undervolt = {"Sotto-Tensione", "Undervoltage", "Sous-tension"};
Msg3 txt_i2t_drive = {"I2t Drive", "I2t Drive", "I2t Variateur"};
Msg3 txt_i2t_enable = {"Abilita allarme I2t", "Enable alarm I2t", "Activer alarm I2t"};
Msg3 txt_secure_row = {"Secure Disable", "Secure Disable", "Secure D\xC3\xA9sactiver"};
Msg3 txt_24v = {"Abilita verifica 24V", "Enable check 24V", "Activer contr\xC3\xB4le 24V"};
Msg3 txt_mains_mode = {"Modo mancanza tensione", "Voltage fault mode", "Mode manque de tension"};
Msg3 txt_voltage_fault = {"Mancanza tensione", "Voltage fault", "Manque de tension"};
Msg3 txt_phase_fault = {"Mancanza fase", "Phase fault", "D\u00e9faut de phase"};
Msg3 txt_disabled = {" Disabilitato", "Disabled", "D\xC3\xA9sactiv\xC3\xA9s"};
const char* const txt_stored[2][3] = {{"[0] memorizzato", "[0] stored", "[0] stock\u00e9e"},
                                      {"[1] auto reset", "[1] auto reset", "[1] autoreset"}};
const char* const txt_i2t_items[2][3] = {{"[0]Limite - Corr. Nom.", "[0]Limit - Nom. Curr.", "[0]Limite Courant Nom."},
                                         {"[1]Auto Reset Cicli", "[1]Auto Reset Cyclic", "[1]Auto-Reset Cycles"}};

void write_par(void* field) { KX2com_write_par_cfg(field); }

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

KX2modo_combo_row combo_row(QGroupBox* into, const char* row_name, const char* combo_name, const char* hex_name,
                            unsigned bit)
{
    KX2modo_combo_row r;
    r.bit = bit;
    QFrame* row = nullptr;
    QHBoxLayout* line = KX2page_hbox_row(into, row_name, &row);
    r.row = row;
    r.caption = new QLabel(row);
    r.caption->setObjectName(QString::fromUtf8(row_name) + QStringLiteral("_caption"));
    line->addWidget(r.caption, 1);
    r.combo = new QComboBox(row);
    r.combo->setObjectName(QString::fromUtf8(combo_name));
    r.combo->setMinimumWidth(195);
    line->addWidget(r.combo);
    r.hex = pagestyle_value_panel(row, hex_name, 60);
    line->addWidget(r.hex);
    into->layout()->addWidget(row);
    return r;
}

void show_flags(TKX2Frame_modo_allarmi* f)
{
    const QString text = KX2page_hex_word(word(f->image));
    for (KX2modo_combo_row* r : f->combos())
        r->hex->setText(text);
    for (KX2page_on_off* r : {&f->enable_i2t, &f->enable_24v, &f->mancanza_fase, &f->enable_mancanza_tensione})
        r->hex->setText(text);
}

void fill_combo(KX2modo_combo_row& r, int image, const char* const items[2][3])
{
    r.combo->clear();
    for (int k = 0; k < 2; ++k)
        r.combo->addItem(QString::fromUtf8(items[k][set_language()]));
    r.combo->setCurrentIndex(bit_of(image, r.bit) ? 1 : 0);
}

void layout_page(TKX2Frame_modo_allarmi* f, int image)
{
    auto* rows = static_cast<QVBoxLayout*>(f->group->layout());
    const unsigned line = KX2page_line();
    if (line > 2)
        return;
    // Line 2 has the mains-loss group and the 24 V row, lines 1 and 2 the secure disable.
    const bool mains = line == 2, secure = line >= 1;
    f->GroupBox_mancanza_tens_fase_fault->setVisible(mains);
    f->GroupBox_alarm_secure_disable->setVisible(secure);
    f->Panel_modo_al_mancanza_24V->setVisible(mains);
    QWidget* order[5] = {f->GroupBox_alarm_tensioni, mains ? f->GroupBox_mancanza_tens_fase_fault : nullptr,
                         f->GroupBox_alarm_I2t, secure ? f->GroupBox_alarm_secure_disable : nullptr,
                         mains ? f->Panel_modo_al_mancanza_24V : nullptr};
    if (mains) {
        const bool option = KX2page_image(image).raw[OFF_OPTIONS] & 1;
        f->mancanza_tensione.combo->setVisible(option);
        f->Panel_modo_mancanza_tensione_disable->setVisible(!option);
    }
    int at = 0;
    for (QWidget* w : order)
        if (w) {
            rows->removeWidget(w);
            rows->insertWidget(at++, w);
        }
}

void show_bits(TKX2Frame_modo_allarmi* f, int image)
{
    for (KX2modo_combo_row* r : f->combos())
        r->combo->setCurrentIndex(bit_of(image, r->bit) ? 1 : 0);
    utx_set_on_off(f->enable_mancanza_tensione.box, f->enable_mancanza_tensione.on_off, bit_of(image, 9));
    utx_set_on_off(f->mancanza_fase.box, f->mancanza_fase.on_off, bit_of(image, 8));
    utx_set_on_off(f->enable_i2t.box, f->enable_i2t.on_off, bit_of(image, 5));
    utx_set_on_off(f->enable_24v.box, f->enable_24v.on_off, bit_of(image, 6));
}
}  // namespace

TKX2Frame_modo_allarmi::TKX2Frame_modo_allarmi(int img) : TKX2Frame_page(img, 480, 420, 477, 417, "GroupBox_modo_alarm")
{
    setObjectName(QStringLiteral("TKX2Frame_modo_allarmi"));
    auto* rows = static_cast<QVBoxLayout*>(group->layout());
    GroupBox_alarm_tensioni = inner_group(this, "GroupBox_alarm_tensioni");
    overvolt = combo_row(GroupBox_alarm_tensioni, "Panel_modo_al_overvolt", "ComboBox_modo_al_overvolt",
                         "Panel_par_cm_var_alflg_overvolt", 0);
    undervolt = combo_row(GroupBox_alarm_tensioni, "Panel_modo_al_undervolt", "ComboBox_modo_al_undervolt",
                          "Panel_par_cm_var_alflg_undervolt", 1);
    GroupBox_mancanza_tens_fase_fault = inner_group(this, "GroupBox_mancanza_tens_fase_fault");
    mancanza_tensione = combo_row(GroupBox_mancanza_tens_fase_fault, "Panel_modo_al_mancanza_tensione",
                                  "ComboBox_modo_al_mancanza_tensione", "Panel_par_cm_var_alflg_mancanza_tensione", 7);
    Panel_modo_mancanza_tensione_disable = new QLabel(mancanza_tensione.row);
    Panel_modo_mancanza_tensione_disable->setObjectName(QStringLiteral("Panel_modo_mancanza_tensione_disable"));
    Panel_modo_mancanza_tensione_disable->setMinimumWidth(160);
    static_cast<QHBoxLayout*>(mancanza_tensione.row->layout())->insertWidget(2, Panel_modo_mancanza_tensione_disable);
    mancanza_fase =
        add_on_off(GroupBox_mancanza_tens_fase_fault, "Panel_mancanza_fase", "CheckBox_enable_al_mancanza_fase",
                   "Panel_mancanza_fase_on_off", "Panel_par_cm_var_alflg_mancanza_fase");
    enable_mancanza_tensione =
        add_on_off(GroupBox_mancanza_tens_fase_fault, "Panel_mancanza_tensione", "CheckBox_enable_al_mancanza_tensione",
                   "Panel_mancanza_tensione_on_off", "Panel_par_cm_var_alflg_enable_mancanza_tensione");
    GroupBox_alarm_I2t = inner_group(this, "GroupBox_alarm_I2t");
    i2t_drive = combo_row(GroupBox_alarm_I2t, "Panel_modo_al_i2t_drive", "ComboBox_modo_al_i2t_drive",
                          "Panel_par_cm_var_alflg_i2t_drive", 2);
    enable_i2t = add_on_off(GroupBox_alarm_I2t, "Panel_enable_alarm_i2t", "CheckBox_enable_alarm_i2t",
                            "Panel_enable_alarm_i2t_on_off", "Panel_par_cm_var_alflg_enable_i2t");
    time_al_i2t = add_edit(GroupBox_alarm_I2t, def_time, write_par);
    GroupBox_alarm_secure_disable = inner_group(this, "GroupBox_alarm_secure_disable");
    secure_disable = combo_row(GroupBox_alarm_secure_disable, "Panel_modo_al_secure_disable",
                               "ComboBox_modo_al_secure_disable", "Panel_par_cm_var_alflg_secure_disable", 3);
    auto* panel_24v = inner_group(this, "Panel_modo_al_mancanza_24V");
    panel_24v->setFlat(true);
    Panel_modo_al_mancanza_24V = panel_24v;
    enable_24v = add_on_off(panel_24v, "Panel_enable_al_mancanza_24V", "CheckBox_enable_al_mancanza_24V",
                            "Panel_enable_al_mancanza_24V_on_off", "Panel_par_cm_var_alflg_mancanza_24V");
    for (QWidget* w :
         {static_cast<QWidget*>(GroupBox_alarm_tensioni), static_cast<QWidget*>(GroupBox_mancanza_tens_fase_fault),
          static_cast<QWidget*>(GroupBox_alarm_I2t), static_cast<QWidget*>(GroupBox_alarm_secure_disable),
          Panel_modo_al_mancanza_24V})
        rows->addWidget(w);

    for (KX2modo_combo_row* r : combos())
        connect(r->combo, &QComboBox::activated, this, [this, r] { ComboChange(*r); });
    connect(enable_i2t.box, &QCheckBox::clicked, this, [this] { CheckClick(enable_i2t, 5); });
    connect(enable_24v.box, &QCheckBox::clicked, this, [this] { CheckClick(enable_24v, 6); });
    connect(mancanza_fase.box, &QCheckBox::clicked, this, [this] { CheckClick(mancanza_fase, 8); });
    connect(enable_mancanza_tensione.box, &QCheckBox::clicked, this,
            [this] { CheckClick(enable_mancanza_tensione, 9); });
    Timer_com = new QTimer(this);
    connect(Timer_com, &QTimer::timeout, this, [this] { Timer_comTimer(); });
    rows->addStretch(1);
    KX2page_live<TKX2Frame_modo_allarmi>::page[image] = this;
}

void TKX2Frame_modo_allarmi::ComboChange(KX2modo_combo_row& r)
{
    if (busy() || r.combo->currentIndex() < 0)
        return;
    KX2page_set_bit(image, OFF_FLAGS, r.bit, r.combo->currentIndex() == 1);
    show_flags(this);
    if (image == 0)
        KX2com_write_par_cfg(KX2page_field16(0, OFF_FLAGS));
}

void TKX2Frame_modo_allarmi::CheckClick(KX2page_on_off& r, unsigned bit)
{
    if (busy() || !r.box->isEnabled())
        return;
    KX2page_set_bit(image, OFF_FLAGS, bit, utx_check_on_off(r.box, r.on_off));
    show_flags(this);
    if (image == 0)
        KX2com_write_par_cfg(KX2page_field16(0, OFF_FLAGS));
}

void TKX2Frame_modo_allarmi::Timer_comTimer()
{
    if (image != 0)
        return;
    if (KX2page_refresh_allowed()) {
        std::lock_guard<std::mutex> g(L().data_lock);
        bool changed = false;
        for (unsigned bit : {0u, 1u, 2u, 5u, 3u, 6u, 7u, 9u, 8u})
            changed |= KX2page_take_bit(OFF_FLAGS, bit);
        if (changed) {
            Filling guard(this);
            show_bits(this, 0);
            show_flags(this);
        }
        time_al_i2t->update_from_drive(KX2page_field16(0, OFF_TIME), KX2page_landing(OFF_TIME), 2);
    }
    KX2page_poll(obj_list, 2, last_request);
}

void TKX2Frame_modo_allarmi::show_values()
{
    Filling guard(this);
    layout_page(this, image);
    show_bits(this, image);
    time_al_i2t->show_value();
    show_flags(this);
    Panel_modo_al_mancanza_24V->setVisible(KX2page_line() == 2);
    if (image == 0)
        KX2page_resolve(obj_list, 2);
    run_timer(image == 0);
    fit_height();
}

void TKX2Frame_modo_allarmi::set_texts()
{
    Filling guard(this);
    group->setTitle(msg3(txt_title));
    GroupBox_alarm_tensioni->setTitle(msg3(txt_voltage));
    GroupBox_alarm_I2t->setTitle(msg3(txt_i2t));
    GroupBox_alarm_secure_disable->setTitle(msg3(txt_secure));
    GroupBox_mancanza_tens_fase_fault->setTitle(msg3(txt_mains));
    void* field = KX2page_field16(image, OFF_FLAGS);
    const int img = image;
    auto caption = [field, img](QWidget* w, Msg3& t) {
        utxgraph_set_par_index_text(field, w, t[set_language()], nullptr, img);
    };
    caption(overvolt.caption, txt_overvolt);
    caption(undervolt.caption, txt_undervolt);
    caption(i2t_drive.caption, txt_i2t_drive);
    caption(enable_i2t.box, txt_i2t_enable);
    caption(secure_disable.caption, txt_secure_row);
    caption(enable_24v.box, txt_24v);
    caption(mancanza_tensione.caption, txt_mains_mode);
    caption(enable_mancanza_tensione.box, txt_voltage_fault);
    caption(mancanza_fase.box, txt_phase_fault);
    Panel_modo_mancanza_tensione_disable->setText(msg3(txt_disabled));
    fill_combo(overvolt, image, txt_stored);
    fill_combo(undervolt, image, txt_stored);
    fill_combo(secure_disable, image, txt_stored);
    fill_combo(mancanza_tensione, image, txt_stored);
    fill_combo(i2t_drive, image, txt_i2t_items);
    time_al_i2t->set_caption_par(image);
}

void TKX2Frame_modo_allarmi::show_edit_state(std::uint8_t)
{
    const std::uint8_t e = Qx.kx2.app.edit_state;
    void* field = KX2page_field16(0, OFF_FLAGS);
    for (KX2modo_combo_row* r : combos())
        utxgraph_set_par_state_label(field, r->combo, r->caption, e);
    for (KX2page_on_off* r : {&enable_i2t, &enable_24v, &enable_mancanza_tensione, &mancanza_fase})
        utxgraph_set_par_state(field, r->box, e);
    time_al_i2t->set_state_color(e);
}

TKX2Frame_modo_allarmi* KX2modo_allarmi_frame(int image) { return KX2page_get<TKX2Frame_modo_allarmi>(image); }
