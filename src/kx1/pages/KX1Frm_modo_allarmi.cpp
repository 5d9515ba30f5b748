// KX1 alarm mode page.
#include "kx1/pages/KX1Frm_modo_allarmi.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

#include "controls/Utxgraph.h"
#include "controls/MemoUpDwx.h"
#include "core/Messaggi.h"
#include "core/Utx.h"
#include "kx1/KX1page.h"
#include "kx1/pages/KX1Frm_util.h"
#include "link/Busx.h"
#include "link/Sercom.h"
#include "platform/Ucontrols.h"
#include "platform/Uix.h"

namespace {
Msg3 t_group = {"Modo Allarmi", "Alarm Mode", "Mode Alarmes"};
Msg3 t_voltage = {"Allarme tensione", "Voltage Alarm", "Alarme Tension"};
Msg3 t_i2t = {"Allarme I2t", "Alarm I2t", "Alarme I2t"};
Msg3 t_secure = {"Allarme Secure Disable", "Secure Disable Alarm", "Alarme Secure D\u00e9sactiver"};
const char* const t_panels[4][3] = {{"Sovra-tensione", "Over voltage", "Surtension"},
                                    {"Sotto-Tensione", "Undervoltage", "Sous-tension"},
                                    {"I2t Drive", "I2t Drive", "I2t Variateur"},
                                    {"Secure Disable", "Secure Disable", "Secure D\u00e9sactiver"}};
Msg3 t_enable_i2t = {"Abilita allarme I2t", "Enable alarm I2t", "Activer alarm I2t"};
const char* const t_items[2][3] = {{"[0] memorizzato", "[0] stored", "[0] stock\u00e9e"},
                                   {"[1] auto reset", "[1] auto reset", "[1] autoreset"}};
const char* const t_items_i2t[2][3] = {{"[0]Limite - Corr. Nom.", "[0]Limit - Nom. Curr.", "[0]Limite Courant Nom."},
                                       {"[1]Auto Reset Cicli", "[1]Auto Reset Cyclic", "[1]Auto-Reset Cycles"}};
constexpr std::size_t OPT = KX1_OFF(loop_flags);  // the alarm option word
constexpr std::size_t TIME = 266;                 // the I2t alarm time
constexpr unsigned combo_bits[4] = {0, 1, 2, 3};
constexpr std::uint16_t BIT_I2T = 0x20;

TKX1Frame_modo_allarmi* frames[2] = {};
std::uint8_t ready = 1;
_Kx1_Obj_Item list[2];
std::int64_t last_read = 0;

std::uint16_t& option(int image) { return *kx1pg::u16(image, OPT); }

void select_combos(TKX1Frame_modo_allarmi* f, int image)
{
    for (int i = 0; i < 4; ++i)
        f->ComboBox_modo_al[i]->setCurrentIndex((option(image) >> combo_bits[i]) & 1);
}

void combo_change(int which, int index)
{
    const int k = kx1pg::cur_image();
    if (!ready || index < 0)
        return;
    const std::uint16_t bit = std::uint16_t(1u << combo_bits[which]);
    option(k) = std::uint16_t((index & 1) ? option(k) | bit : option(k) & ~bit);
    KX1modo_allarmi_show_flags(k);
    if (k == 0)
        KX1ser_write_par_cfg(&option(0));
}

void i2t_click()
{
    const int k = kx1pg::cur_image();
    TKX1Frame_modo_allarmi* f = frames[k];
    if (!ready || !f || !f->CheckBox_enable_alarm_i2t->isEnabled())
        return;
    const bool on = utx_check_on_off(f->CheckBox_enable_alarm_i2t, f->Panel_enable_alarm_i2t_on_off) != 0;
    option(k) = std::uint16_t(on ? option(k) | BIT_I2T : option(k) & ~BIT_I2T);
    KX1modo_allarmi_show_flags(k);
    if (k == 0)
        KX1ser_write_par_cfg(&option(0));
}

QLabel* hex_panel(QWidget* parent, int i)
{
    static const char* const names[5] = {
        "Panel_par_cm_var_alflg_modo_al_overvolt", "Panel_par_cm_var_alflg_modo_al_undervolt",
        "Panel_par_cm_var_alflg_modo_al_i2t_drive", "Panel_par_cm_var_alflg_modo_al_secure_disable",
        "Panel_par_cm_var_alflg_enable_alarm_i2t"};
    QLabel* l = kx1pg::value_panel(parent, names[i], 60);
    l->setAlignment(Qt::AlignCenter);
    return l;
}

TKX1Frame_modo_allarmi* make_frame(int image)
{
    auto* f = new TKX1Frame_modo_allarmi;
    QVBoxLayout* box = nullptr;
    f->frame = kx1pg::make_frame("KX1Frame_modo_allarmi", "GroupBox_modo_alarm", &f->GroupBox_modo_alarm, &box);
    auto group = [&](const char* name) {
        auto* g = new QGroupBox(f->GroupBox_modo_alarm);
        g->setObjectName(name);
        box->addWidget(g);
        return g;
    };
    f->GroupBox_alarm_tensioni = group("GroupBox_alarm_tensioni");
    f->GroupBox_alarm_I2t = group("GroupBox_alarm_I2t");
    f->GroupBox_alarm_secure_disable = group("GroupBox_alarm_secure_disable");
    QGroupBox* owners[4] = {f->GroupBox_alarm_tensioni, f->GroupBox_alarm_tensioni, f->GroupBox_alarm_I2t,
                            f->GroupBox_alarm_secure_disable};
    auto* lt = new QVBoxLayout(f->GroupBox_alarm_tensioni);
    auto* li = new QVBoxLayout(f->GroupBox_alarm_I2t);
    auto* ls = new QVBoxLayout(f->GroupBox_alarm_secure_disable);
    QVBoxLayout* layouts[4] = {lt, lt, li, ls};
    static const char* const panels[4] = {"Panel_modo_al_overvolt", "Panel_modo_al_undervolt",
                                          "Panel_modo_al_i2t_drive", "Panel_modo_al_secure_disable"};
    static const char* const combos[4] = {"ComboBox_modo_al_overvolt", "ComboBox_modo_al_undervolt",
                                          "ComboBox_modo_al_i2t_drive", "ComboBox_modo_al_secure_disable"};
    for (int i = 0; i < 4; ++i) {
        f->Panel_modo_al[i] = kx1pg::flow_panel(owners[i], layouts[i], panels[i], 520);
        f->ComboBox_modo_al[i] = new QComboBox(f->Panel_modo_al[i]);
        f->ComboBox_modo_al[i]->setObjectName(combos[i]);
        f->ComboBox_modo_al[i]->setMinimumWidth(190);
        f->Panel_par_cm_var_alflg[i] = hex_panel(f->Panel_modo_al[i], i);
        f->Panel_modo_al[i]->addRight(f->ComboBox_modo_al[i]);
        f->Panel_modo_al[i]->addRight(f->Panel_par_cm_var_alflg[i]);
        QObject::connect(f->ComboBox_modo_al[i], &QComboBox::activated, f->frame,
                         [i](int index) { combo_change(i, index); });
    }
    auto* row = new QWidget(f->GroupBox_alarm_I2t);
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    f->CheckBox_enable_alarm_i2t = new QCheckBox(row);
    f->CheckBox_enable_alarm_i2t->setObjectName("CheckBox_enable_alarm_i2t");
    f->Panel_enable_alarm_i2t_on_off = new QLabel(row);
    f->Panel_enable_alarm_i2t_on_off->setObjectName("Panel_enable_alarm_i2t_on_off");
    f->Panel_par_cm_var_alflg[4] = hex_panel(row, 4);
    f->CheckBox_enable_alarm_i2t->setMinimumWidth(220);
    h->addWidget(f->CheckBox_enable_alarm_i2t);
    h->addWidget(f->Panel_enable_alarm_i2t_on_off);
    h->addStretch(1);
    h->addWidget(f->Panel_par_cm_var_alflg[4]);
    li->addWidget(row);
    f->FlowPanel_time_al_i2t = kx1pg::flow_panel(f->GroupBox_alarm_I2t, li, "FlowPanel_time_al_i2t", 520);
    f->edit_time = kx1pg::edit16(f->FlowPanel_time_al_i2t, image, TIME, 0, 60000, 2, 70);
    QObject::connect(f->CheckBox_enable_alarm_i2t, &QCheckBox::clicked, f->frame, [] { i2t_click(); });
    f->Timer_com = new QTimer(f->frame);
    f->Timer_com->setObjectName("Timer_com");
    f->Timer_com->setInterval(100);
    QObject::connect(f->Timer_com, &QTimer::timeout, f->frame, [] { KX1modo_allarmi_timer_tick(); });
    return f;
}
}  // namespace

TKX1Frame_modo_allarmi* KX1modo_allarmi_frame(int image) { return kx1pg::valid(image) ? frames[image] : nullptr; }

void KX1modo_allarmi_create(int image, QWidget* parent)
{
    if (!kx1pg::valid(image))
        return;
    ready = 0;
    if (image == 0) {
        last_read = 0;
        constexpr std::size_t offsets[2] = {OPT, TIME};
        kx1pg::fill_list(list, offsets, 2);
    }
    if (!frames[image])
        frames[image] = make_frame(image);
    kx1page_place(frames[image]->frame, parent);
    KX1modo_allarmi_show_values(image);
    KX1modo_allarmi_set_texts(image);
    if (image == 0)
        KX1modo_allarmi_set_edit_state(Qx.kx1.main.edit_state);
    ready = 1;
}

void KX1modo_allarmi_destroy(int image)
{
    if (!kx1pg::valid(image) || !frames[image])
        return;
    TKX1Frame_modo_allarmi* f = frames[image];
    frames[image] = nullptr;
    if (image == 0)
        KX1ser_cancel_obj_list(list);
    delete f->edit_time;
    delete f->frame;
    delete f;
}

void KX1modo_allarmi_show_flags(int image)
{
    TKX1Frame_modo_allarmi* f = KX1modo_allarmi_frame(image);
    if (!f)
        return;
    const QString hex = QString::number(option(image), 16).toUpper().rightJustified(4, QChar('0')) + "h";
    for (QLabel* l : f->Panel_par_cm_var_alflg)
        l->setText(hex);
}

void KX1modo_allarmi_show_values(int image)
{
    TKX1Frame_modo_allarmi* f = KX1modo_allarmi_frame(image);
    if (!f)
        return;
    ready = 0;
    f->GroupBox_alarm_secure_disable->setVisible(kx1pg::drive_line() != 0);
    select_combos(f, image);
    utx_set_on_off(f->CheckBox_enable_alarm_i2t, f->Panel_enable_alarm_i2t_on_off, (option(image) & BIT_I2T) != 0);
    f->edit_time->show_value();
    KX1modo_allarmi_show_flags(image);
    if (image == 0) {
        f->Timer_com->setInterval(10);
        f->Timer_com->start();
    } else {
        f->Timer_com->stop();
    }
    ready = 1;
}

void KX1modo_allarmi_set_texts(int image)
{
    TKX1Frame_modo_allarmi* f = KX1modo_allarmi_frame(image);
    if (!f)
        return;
    const std::uint8_t was = ready;
    ready = 0;
    const unsigned lang = set_language();
    ui_set_caption(f->GroupBox_modo_alarm, msg3(t_group));
    ui_set_caption(f->GroupBox_alarm_tensioni, msg3(t_voltage));
    ui_set_caption(f->GroupBox_alarm_I2t, msg3(t_i2t));
    ui_set_caption(f->GroupBox_alarm_secure_disable, msg3(t_secure));
    for (int i = 0; i < 4; ++i) {
        utxgraph_set_par_index_text(&option(image), f->Panel_modo_al[i], t_panels[i][lang], nullptr, image);
        QComboBox* c = f->ComboBox_modo_al[i];
        const auto& items = i == 2 ? t_items_i2t : t_items;
        c->clear();
        c->addItem(QString::fromUtf8(items[0][lang]));
        c->addItem(QString::fromUtf8(items[1][lang]));
    }
    select_combos(f, image);
    char buf[30];
    busx_get_bus_ob_index_str(&option(image), image, buf, sizeof buf);
    f->CheckBox_enable_alarm_i2t->setText(QString::fromUtf8(buf) + msg3(t_enable_i2t));
    f->edit_time->set_caption_par(image);
    ready = was;
}

void KX1modo_allarmi_set_edit_state(std::uint8_t edit_state)
{
    TKX1Frame_modo_allarmi* f = frames[0];
    if (!f)
        return;
    for (int i = 0; i < 4; ++i)
        utxgraph_set_par_state_label(&option(0), f->ComboBox_modo_al[i], f->Panel_modo_al[i], edit_state);
    utxgraph_set_par_state(&option(0), f->CheckBox_enable_alarm_i2t, edit_state);
    f->edit_time->set_state_color(edit_state);
}

void KX1modo_allarmi_get_size(int image, _Page_Size* size)
{
    if (TKX1Frame_modo_allarmi* f = KX1modo_allarmi_frame(image))
        kx1pg::get_size(f->frame, size);
}

void KX1modo_allarmi_refresh()
{
    TKX1Frame_modo_allarmi* f = frames[0];
    if (!f || !kx1page_live_values())
        return;
    std::uint16_t& w = option(0);
    const std::uint16_t landed = *kx1pg::polled16(OPT);
    ready = 0;
    // Bits 0, 1, 2, 5 and then 3; the hexadecimal panels follow all but bit 3.
    for (unsigned bit : {0u, 1u, 2u, 5u, 3u}) {
        const std::uint16_t m = std::uint16_t(1u << bit);
        if (!((w ^ landed) & m))
            continue;
        w = std::uint16_t((w & ~m) | (landed & m));
        if (bit == 5)
            utx_set_on_off(f->CheckBox_enable_alarm_i2t, f->Panel_enable_alarm_i2t_on_off, (w & m) != 0);
        else
            f->ComboBox_modo_al[bit]->setCurrentIndex((w >> bit) & 1);
        if (bit != 3)
            KX1modo_allarmi_show_flags(0);
    }
    ready = 1;
    f->edit_time->update_from_drive(kx1pg::u16(0, TIME), kx1pg::polled16(TIME), 2);
}

void KX1modo_allarmi_timer_tick()
{
    if (!frames[0])
        return;
    KX1modo_allarmi_refresh();
    kx1pg::poll(list, 2, last_read);
}
