// KX1 field bus page.
#include "kx1/pages/KX1Frm_field_bus.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "controls/Utxgraph.h"
#include "core/Clock.h"
#include "controls/MemoUpDwx.h"
#include "core/Messaggi.h"
#include "core/Utx.h"
#include "kx1/KX1main.h"
#include "kx1/KX1page.h"
#include "kx1/KX1tree.h"
#include "kx1/pages/KX1Frm_util.h"
#include "link/Sercom.h"
#include "platform/Ucontrols.h"
#include "platform/Uix.h"

namespace {
Msg3 t_group = {"Bus di Campo", "Field Bus", "Bus de Terrain"};
const char* const t_types[3][3] = {
    {"Controllo Input/OutPut", "Remote Input/OutPut", "Commande Entr\u00e9es/Sortie"},
    {"Controllo Remoto MODBUS", "MODBUS Remote Control", "MODBUS Commande \u00e0 Distance"},
    {"Controllo Remoto CanOpen", "CanOpen Remote Control", "CanOpen Commade \u00e0 Distance"}};
Msg3 t_mode = {"Modo indirizzo/bit-rate", "Mode address/bit-rate", "Adresse en mode/d\u00e9bit binaire"};
const char* const t_modes[2][3] = {{"Da selettore", "From selector", "Le s\u00e9lecteur de"},
                                   {"Da memoria", "From memory", "\u00e0 partir la m\u00e9moire"}};
Msg3 t_bit_rate = {"Bit-rate", "Bit-rate", "D\u00e9bit binaire"};
Msg3 t_memory = {"Memoria", "Memory", "M\u00e9moire"};
Msg3 t_selector = {"Selettore", "Selector", "S\u00e9lecteur"};
Msg3 t_parity = {"Bit Parit\u00e0", "Parity Bit", "Bit de Parit\u00e9"};
const char* const t_parities[3][3] = {
    {"No-Parit\u00e0", "No-Parity", "Pas-de Parit\u00e9"}, {"Dispari", "Odd", "Impair"}, {"Pari", "Even", "Pair"}};
Msg3 t_timeout_alarm = {"Allarme Timeout", "Timeout Alarm", "Alarme Timeout"};
Msg3 t_timeout_enable = {"Abilita Timeout", "Timeout Enable", "Activer Timeout"};
constexpr int mdb_rates[6] = {9600, 14400, 19200, 38400, 57600, 115200};
constexpr int can_rates[9] = {10, 20, 50, 100, 125, 250, 500, 800, 1000};
constexpr int mdb_selector_rates[4] = {9600, 19200, 38400, 57600};
constexpr int can_selector_rates[4] = {250, 500, 800, 1000};

TKX1Frame_field_bus* frames[2] = {};
std::uint8_t ready = 1;
std::uint8_t selector_copy = 0;
std::int64_t last_query = 0;

_Kx1_Par& P(int image) { return kx1pg::par(image); }
std::uint16_t& field(int image, std::size_t off) { return *kx1pg::u16(image, off); }
constexpr std::size_t F_PARITY = KX1_OFF(mdb_parity), F_MDB_RATE = KX1_OFF(mdb_bitrate),
                      F_CAN_RATE = KX1_OFF(can_bitrate), F_FLAGS = KX1_OFF(comm_flags), F_TYPE = KX1_OFF(bus_type);

void write_field(std::size_t off)
{
    if (kx1pg::cur_image() == 0)
        KX1ser_write_par_cfg(kx1pg::u16(0, off));
}

void set_index(QComboBox* c, unsigned v) { c->setCurrentIndex(int(v) < c->count() ? int(v) : -1); }

void show_selector_panels(TKX1Frame_field_bus* f, bool live)
{
    if (!live) {
        for (QLabel* l : {f->Panel_mdb_addr_selector_dat, f->Panel_can_addr_selector_dat,
                          f->Panel_mdb_bit_rate_selector_dat, f->Panel_can_bit_rate_selector_dat})
            l->setText("---");
        return;
    }
    const QString addr = QString::number(selector_copy & 0x0F);
    const unsigned code = (selector_copy >> 4) & 3u;
    f->Panel_mdb_addr_selector_dat->setText(addr);
    f->Panel_can_addr_selector_dat->setText(addr);
    f->Panel_mdb_bit_rate_selector_dat->setText(QString::number(mdb_selector_rates[code]));
    f->Panel_can_bit_rate_selector_dat->setText(QString::number(can_selector_rates[code]));
}

void type_change(int index)
{
    const int k = kx1pg::cur_image();
    if (!ready || index < 0 || index == P(k).bus_type)
        return;
    P(k).bus_type = std::uint16_t(index);
    KX1field_bus_show_bus_type(k);
    KX1tree_update_bus(k);
    if (k == 0) {
        KX1ser_write_par_cfg(kx1pg::u16(0, F_TYPE));
        // The pages of the new fieldbus read their fields again with the whole image.
        if (kx1pg::drive_connected()) {
            Qx.kx1.main.sh_bus = 0xFFFF;
            std::uint16_t n = std::uint16_t(KX1_PAR_SIZE);
            KX1ser_read_block(0, n);
        }
    }
}

void mode_change(int index)
{
    const int k = kx1pg::cur_image();
    if (!ready || index < 0)
        return;
    std::uint16_t& w = field(k, F_FLAGS);
    w = std::uint16_t((w & ~1u) | (unsigned(index) & 1u));
    if (k == 0) {
        KX1ser_write_par_cfg(kx1pg::u16(0, F_FLAGS));
        KX1field_bus_set_edit_state(Qx.kx1.main.edit_state);
    }
}

void combo_change(std::size_t off, int index)
{
    const int k = kx1pg::cur_image();
    if (!ready || index < 0 || field(k, off) == index)
        return;
    field(k, off) = std::uint16_t(index);
    write_field(off);
}

void timeout_click(QCheckBox* box, QLabel* label, std::uint16_t bit)
{
    const int k = kx1pg::cur_image();
    if (!ready)
        return;
    std::uint16_t& w = field(k, F_FLAGS);
    w = std::uint16_t(utx_check_on_off(box, label) ? w | bit : w & ~bit);
    write_field(F_FLAGS);
}

Upanel* combo_row(QWidget* parent, QLayout* box, const char* panel, const char* combo, QComboBox** out, int width)
{
    Upanel* p = kx1pg::flow_panel(parent, box, panel, 420);
    *out = new QComboBox(p);
    (*out)->setObjectName(combo);
    (*out)->setMinimumWidth(width);
    p->addRight(*out);
    return p;
}

Upanel* value_row(QWidget* parent, QLayout* box, const char* panel, const char* value, QLabel** out)
{
    Upanel* p = kx1pg::flow_panel(parent, box, panel, 360);
    *out = kx1pg::value_panel(p, value, 80);
    (*out)->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    p->addRight(*out);
    return p;
}

QGroupBox* sub_group(QWidget* parent, QLayout* box, const char* name, QVBoxLayout** layout)
{
    auto* g = new QGroupBox(parent);
    g->setObjectName(name);
    box->addWidget(g);
    *layout = new QVBoxLayout(g);
    return g;
}

QCheckBox* check_row(QWidget* parent, QLayout* box, const char* name, QLabel** on_off)
{
    auto* row = new QWidget(parent);
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    auto* c = new QCheckBox(row);
    c->setObjectName(name);
    *on_off = new QLabel(row);
    (*on_off)->setObjectName(QString::fromLatin1(name) + "_on_off");
    h->addWidget(c);
    h->addWidget(*on_off);
    h->addStretch(1);
    box->addWidget(row);
    return c;
}

TKX1Frame_field_bus* make_frame(int image)
{
    auto* f = new TKX1Frame_field_bus;
    QVBoxLayout* box = nullptr;
    f->frame = kx1pg::make_frame("KX1Frame_field_bus", "GroupBox_bus_campo", &f->GroupBox_bus_campo, &box);
    QWidget* g = f->GroupBox_bus_campo;
    f->Panel_bus_control_type =
        combo_row(g, box, "Panel_bus_control_type", "ComboBox_bus_control_type", &f->ComboBox_bus_control_type, 230);
    f->Panel_mode_addr_bit_rate = combo_row(g, box, "Panel_mode_addr_bit_rate", "ComboBox_mode_addr_bit_rate",
                                            &f->ComboBox_mode_addr_bit_rate, 180);
    f->PageControl_filed_bus = new QTabWidget(g);
    f->PageControl_filed_bus->setObjectName("PageControl_filed_bus");
    box->addWidget(f->PageControl_filed_bus);
    f->TabSheet_ModBus = new QWidget;
    f->TabSheet_ModBus->setObjectName("TabSheet_ModBus");
    f->TabSheet_CanOpen = new QWidget;
    f->TabSheet_CanOpen->setObjectName("TabSheet_CanOpen");
    f->PageControl_filed_bus->addTab(f->TabSheet_ModBus, "Modbus");
    f->PageControl_filed_bus->addTab(f->TabSheet_CanOpen, "CanOpen");

    auto* mb = new QVBoxLayout(f->TabSheet_ModBus);
    QVBoxLayout* l = nullptr;
    f->GroupBox_mdb_memoria = sub_group(f->TabSheet_ModBus, mb, "GroupBox_mdb_memoria", &l);
    f->FlowPanel_mdb_addr_mem = kx1pg::flow_panel(f->GroupBox_mdb_memoria, l, "FlowPanel_mdb_addr_mem", 360);
    f->Panel_modbus_bit_rate = combo_row(f->GroupBox_mdb_memoria, l, "Panel_modbus_bit_rate",
                                         "ComboBox_modbus_bit_rate", &f->ComboBox_modbus_bit_rate, 90);
    f->GroupBox_mdb_selettore = sub_group(f->TabSheet_ModBus, mb, "GroupBox_mdb_selettore", &l);
    f->Panel_mdb_addr_selector = value_row(f->GroupBox_mdb_selettore, l, "Panel_mdb_addr_selector",
                                           "Panel_mdb_addr_selector_dat", &f->Panel_mdb_addr_selector_dat);
    f->Panel_mdb_bit_rate_selector = value_row(f->GroupBox_mdb_selettore, l, "Panel_mdb_bit_rate_selector",
                                               "Panel_mdb_bit_rate_selector_dat", &f->Panel_mdb_bit_rate_selector_dat);
    f->Panel_modbus_parity = combo_row(f->TabSheet_ModBus, mb, "Panel_modbus_parity", "ComboBox_modbus_parity",
                                       &f->ComboBox_modbus_parity, 120);
    f->GroupBox_mdb_alarm_timeout = sub_group(f->TabSheet_ModBus, mb, "GroupBox_mdb_alarm_timeout", &l);
    f->FlowPanel_mdb_timeout = kx1pg::flow_panel(f->GroupBox_mdb_alarm_timeout, l, "FlowPanel_mdb_timeout", 360);
    f->CheckBox_mdb_timeout_enable =
        check_row(f->GroupBox_mdb_alarm_timeout, l, "CheckBox_mdb_timeout_enable", &f->Panel_mdb_timeout_on_off);
    mb->addStretch(1);

    auto* cb = new QVBoxLayout(f->TabSheet_CanOpen);
    f->GroupBox_can_memoria = sub_group(f->TabSheet_CanOpen, cb, "GroupBox_can_memoria", &l);
    f->FlowPanel_canbus_node_id = kx1pg::flow_panel(f->GroupBox_can_memoria, l, "FlowPanel_canbus_node_id", 360);
    f->Panel_canopen_bit_rate = combo_row(f->GroupBox_can_memoria, l, "Panel_canopen_bit_rate",
                                          "ComboBox_canopen_bit_rate", &f->ComboBox_canopen_bit_rate, 90);
    f->GroupBox_can_selettore = sub_group(f->TabSheet_CanOpen, cb, "GroupBox_can_selettore", &l);
    f->Panel_can_addr_selector = value_row(f->GroupBox_can_selettore, l, "Panel_can_addr_selector",
                                           "Panel_can_addr_selector_dat", &f->Panel_can_addr_selector_dat);
    f->Panel_can_bit_rate_selector = value_row(f->GroupBox_can_selettore, l, "Panel_can_bit_rate_selector",
                                               "Panel_can_bit_rate_selector_dat", &f->Panel_can_bit_rate_selector_dat);
    f->GroupBox_can_alarm_timeout = sub_group(f->TabSheet_CanOpen, cb, "GroupBox_can_alarm_timeout", &l);
    f->FlowPanel_can_timeout = kx1pg::flow_panel(f->GroupBox_can_alarm_timeout, l, "FlowPanel_can_timeout", 360);
    f->CheckBox_can_timeout_enable =
        check_row(f->GroupBox_can_alarm_timeout, l, "CheckBox_can_timeout_enable", &f->Panel_can_timeout_on_off);
    cb->addStretch(1);

    f->edit_node_id = kx1pg::edit16(f->FlowPanel_canbus_node_id, image, KX1_OFF(can_node_id), 1, 127, 0, 60);
    f->edit_mdb_addr = kx1pg::edit16(f->FlowPanel_mdb_addr_mem, image, KX1_OFF(mdb_address), 1, 247, 0, 60);
    f->edit_mdb_timeout = kx1pg::edit16(f->FlowPanel_mdb_timeout, image, KX1_OFF(mdb_timeout), 10, 4000, 0, 60);
    f->edit_can_timeout = kx1pg::edit16(f->FlowPanel_can_timeout, image, KX1_OFF(can_timeout), 10, 4000, 0, 60);

    QObject::connect(f->ComboBox_bus_control_type, &QComboBox::activated, f->frame, type_change);
    QObject::connect(f->ComboBox_mode_addr_bit_rate, &QComboBox::activated, f->frame, mode_change);
    QObject::connect(f->ComboBox_modbus_parity, &QComboBox::activated, f->frame,
                     [](int i) { combo_change(F_PARITY, i); });
    QObject::connect(f->ComboBox_modbus_bit_rate, &QComboBox::activated, f->frame,
                     [](int i) { combo_change(F_MDB_RATE, i); });
    QObject::connect(f->ComboBox_canopen_bit_rate, &QComboBox::activated, f->frame,
                     [](int i) { combo_change(F_CAN_RATE, i); });
    QObject::connect(f->CheckBox_mdb_timeout_enable, &QCheckBox::clicked, f->frame,
                     [f] { timeout_click(f->CheckBox_mdb_timeout_enable, f->Panel_mdb_timeout_on_off, 0x02); });
    QObject::connect(f->CheckBox_can_timeout_enable, &QCheckBox::clicked, f->frame,
                     [f] { timeout_click(f->CheckBox_can_timeout_enable, f->Panel_can_timeout_on_off, 0x04); });
    QObject::connect(f->PageControl_filed_bus, &QTabWidget::currentChanged, f->frame, [](int tab) {
        if (tab == 0)
            KX1field_bus_show_modbus(kx1pg::cur_image());
        else if (tab == 1)
            KX1field_bus_show_canopen(kx1pg::cur_image());
    });
    f->Timer_com = new QTimer(f->frame);
    f->Timer_com->setObjectName("Timer_com");
    f->Timer_com->setInterval(100);
    QObject::connect(f->Timer_com, &QTimer::timeout, f->frame, [] { KX1field_bus_timer_tick(); });
    return f;
}

void fill_combos(TKX1Frame_field_bus* f, int image)
{
    const unsigned lang = set_language();
    f->ComboBox_bus_control_type->clear();
    for (const auto& t : t_types)
        f->ComboBox_bus_control_type->addItem(QString::fromUtf8(t[lang]));
    f->ComboBox_mode_addr_bit_rate->clear();
    for (const auto& t : t_modes)
        f->ComboBox_mode_addr_bit_rate->addItem(QString::fromUtf8(t[lang]));
    f->ComboBox_modbus_parity->clear();
    for (const auto& t : t_parities)
        f->ComboBox_modbus_parity->addItem(QString::fromUtf8(t[lang]));
    f->ComboBox_modbus_bit_rate->clear();
    for (int r : mdb_rates)
        f->ComboBox_modbus_bit_rate->addItem(QString::number(r));
    f->ComboBox_canopen_bit_rate->clear();
    for (int r : can_rates)
        f->ComboBox_canopen_bit_rate->addItem(QString::number(r));
    const _Kx1_Par& p = P(image);
    set_index(f->ComboBox_bus_control_type, p.bus_type);
    set_index(f->ComboBox_mode_addr_bit_rate, p.comm_flags & 1u);
    set_index(f->ComboBox_modbus_parity, p.mdb_parity);
    set_index(f->ComboBox_modbus_bit_rate, p.mdb_bitrate);
    set_index(f->ComboBox_canopen_bit_rate, p.can_bitrate);
}
}  // namespace

TKX1Frame_field_bus* KX1field_bus_frame(int image) { return kx1pg::valid(image) ? frames[image] : nullptr; }

void KX1field_bus_create(int image, QWidget* parent)
{
    if (!kx1pg::valid(image))
        return;
    ready = 0;
    if (!frames[image])
        frames[image] = make_frame(image);
    kx1page_place(frames[image]->frame, parent);
    KX1field_bus_show_values(image);
    KX1field_bus_set_texts(image);
    if (image == 0)
        KX1field_bus_set_edit_state(Qx.kx1.main.edit_state);
    ready = 1;
}

void KX1field_bus_destroy(int image)
{
    if (!kx1pg::valid(image) || !frames[image])
        return;
    TKX1Frame_field_bus* f = frames[image];
    frames[image] = nullptr;
    delete f->edit_node_id;
    delete f->edit_mdb_addr;
    delete f->edit_mdb_timeout;
    delete f->edit_can_timeout;
    delete f->frame;
    delete f;
}

void KX1field_bus_show_modbus(int image)
{
    TKX1Frame_field_bus* f = KX1field_bus_frame(image);
    if (!f)
        return;
    const std::uint8_t was = ready;
    ready = 0;
    f->edit_mdb_addr->show_value();
    f->edit_mdb_timeout->show_value();
    utx_set_on_off(f->CheckBox_mdb_timeout_enable, f->Panel_mdb_timeout_on_off, (P(image).comm_flags & 0x02) != 0);
    ready = was;
}

void KX1field_bus_show_canopen(int image)
{
    TKX1Frame_field_bus* f = KX1field_bus_frame(image);
    if (!f)
        return;
    const std::uint8_t was = ready;
    ready = 0;
    f->edit_node_id->show_value();
    f->edit_can_timeout->show_value();
    utx_set_on_off(f->CheckBox_can_timeout_enable, f->Panel_can_timeout_on_off, (P(image).comm_flags & 0x04) != 0);
    ready = was;
}

void KX1field_bus_show_bus_type(int image)
{
    TKX1Frame_field_bus* f = KX1field_bus_frame(image);
    if (!f)
        return;
    const std::uint16_t type = P(image).bus_type;
    f->PageControl_filed_bus->setVisible(type != 0);
    f->Panel_mode_addr_bit_rate->setVisible(type != 0);
    f->PageControl_filed_bus->setCurrentIndex(type == 2 ? 1 : 0);
}

void KX1field_bus_show_values(int image)
{
    TKX1Frame_field_bus* f = KX1field_bus_frame(image);
    if (!f)
        return;
    ready = 0;
    const _Kx1_Par& p = P(image);
    set_index(f->ComboBox_bus_control_type, p.bus_type);
    set_index(f->ComboBox_mode_addr_bit_rate, p.comm_flags & 1u);
    set_index(f->ComboBox_modbus_parity, p.mdb_parity);
    set_index(f->ComboBox_modbus_bit_rate, p.mdb_bitrate);
    KX1field_bus_show_modbus(image);
    set_index(f->ComboBox_canopen_bit_rate, p.can_bitrate);
    KX1field_bus_show_canopen(image);
    KX1field_bus_show_bus_type(image);
    if (image == 0) {
        selector_copy = KX1ser_drv_data().q7_byte;
        show_selector_panels(f, true);
        f->Timer_com->setInterval(10);
        f->Timer_com->start();
    } else {
        show_selector_panels(f, false);
        f->Timer_com->stop();
    }
    ready = 1;
}

void KX1field_bus_set_texts(int image)
{
    TKX1Frame_field_bus* f = KX1field_bus_frame(image);
    if (!f)
        return;
    const std::uint8_t was = ready;
    ready = 0;
    ui_set_caption(f->GroupBox_bus_campo, msg3(t_group));
    ui_set_caption(f->Panel_bus_control_type, msg3(msg_type));
    ui_set_caption(f->Panel_mode_addr_bit_rate, msg3(t_mode));
    ui_set_caption(f->FlowPanel_mdb_addr_mem, msg3(msg_address));
    ui_set_caption(f->Panel_mdb_addr_selector, msg3(msg_address));
    for (Upanel* p : {f->Panel_modbus_bit_rate, f->Panel_mdb_bit_rate_selector})
        ui_set_caption(p, msg3(t_bit_rate) + "[Bits/s]");
    for (Upanel* p : {f->Panel_canopen_bit_rate, f->Panel_can_bit_rate_selector})
        ui_set_caption(p, msg3(t_bit_rate) + "[Kbits/s]");
    for (QGroupBox* g : {f->GroupBox_mdb_memoria, f->GroupBox_can_memoria})
        ui_set_caption(g, msg3(t_memory));
    for (QGroupBox* g : {f->GroupBox_mdb_selettore, f->GroupBox_can_selettore})
        ui_set_caption(g, msg3(t_selector));
    ui_set_caption(f->Panel_modbus_parity, msg3(t_parity));
    for (QGroupBox* g : {f->GroupBox_mdb_alarm_timeout, f->GroupBox_can_alarm_timeout})
        ui_set_caption(g, msg3(t_timeout_alarm));
    for (Upanel* p : {f->FlowPanel_mdb_timeout, f->FlowPanel_can_timeout})
        ui_set_caption(p, "Timeout [ms]");
    for (QCheckBox* c : {f->CheckBox_mdb_timeout_enable, f->CheckBox_can_timeout_enable})
        c->setText(msg3(t_timeout_enable));
    ui_set_caption(f->FlowPanel_canbus_node_id, "Node-ID");
    ui_set_caption(f->Panel_can_addr_selector, "Node-ID");
    fill_combos(f, image);
    ready = was;
}

void KX1field_bus_set_edit_state(std::uint8_t edit_state)
{
    TKX1Frame_field_bus* f = frames[0];
    if (!f)
        return;
    bool en_a = false, en_b = false;
    std::uint32_t col_a = CL_BLACK, col_b = CL_BLACK;
    KX1main_get_edit_state(edit_state, en_a, en_b, col_a, col_b);
    auto editor = [](MemoUpDwx<std::uint16_t>* e, std::uint32_t colour, bool enabled) {
        ui_set_font_color(e->parent, colour);
        e->updown->setEnabled(enabled);
        e->memo->setEnabled(enabled);
        ui_set_font_color(e->memo, colour);
    };
    auto combo = [](QComboBox* c, std::uint32_t colour, bool enabled) {
        c->setEnabled(enabled);
        ui_set_font_color(c, colour);
    };
    auto group = [](QGroupBox* g, bool active) {
        ui_set_font_color(g, active ? CL_GREEN : CL_GRAY);
        QFont font = g->font();
        font.setBold(active);
        g->setFont(font);
    };
    ui_set_font_color(f->Panel_bus_control_type, col_a);
    combo(f->ComboBox_bus_control_type, col_a, en_a);
    utxgraph_set_par_state_label(kx1pg::u16(0, F_FLAGS), f->ComboBox_mode_addr_bit_rate, f->Panel_mode_addr_bit_rate,
                                 edit_state);
    const bool answers = (edit_state & 0x01) != 0;
    const bool memory = (Qx.kx1.par[0].comm_flags & 1u) != 0;
    QWidget* selector_panels[8] = {f->Panel_mdb_addr_selector,     f->Panel_mdb_addr_selector_dat,
                                   f->Panel_mdb_bit_rate_selector, f->Panel_mdb_bit_rate_selector_dat,
                                   f->Panel_can_addr_selector,     f->Panel_can_addr_selector_dat,
                                   f->Panel_can_bit_rate_selector, f->Panel_can_bit_rate_selector_dat};
    editor(f->edit_mdb_addr, memory ? col_a : CL_GRAY, memory && en_a);
    editor(f->edit_node_id, memory ? col_a : CL_GRAY, memory && en_a);
    for (Upanel* p : {f->Panel_modbus_bit_rate, f->Panel_canopen_bit_rate})
        ui_set_font_color(p, memory ? col_a : CL_GRAY);
    combo(f->ComboBox_modbus_bit_rate, memory ? col_a : CL_GRAY, memory && en_a);
    combo(f->ComboBox_canopen_bit_rate, memory ? col_a : CL_GRAY, memory && en_a);
    for (QWidget* w : selector_panels)
        ui_set_font_color(w, memory ? CL_GRAY : col_b);
    group(f->GroupBox_mdb_memoria, memory && answers);
    group(f->GroupBox_can_memoria, memory && answers);
    group(f->GroupBox_mdb_selettore, !memory && answers);
    group(f->GroupBox_can_selettore, !memory && answers);
    ui_set_font_color(f->Panel_modbus_parity, col_a);
    combo(f->ComboBox_modbus_parity, col_a, en_a);
    editor(f->edit_mdb_timeout, col_a, en_a);
    editor(f->edit_can_timeout, col_a, en_a);
    for (QCheckBox* c : {f->CheckBox_mdb_timeout_enable, f->CheckBox_can_timeout_enable}) {
        c->setEnabled(en_a);
        ui_set_font_color(c, col_a);
    }
}

void KX1field_bus_get_size(int image, _Page_Size* size)
{
    if (TKX1Frame_field_bus* f = KX1field_bus_frame(image))
        kx1pg::get_size(f->frame, size);
}

void KX1field_bus_show_selector()
{
    TKX1Frame_field_bus* f = frames[0];
    if (!f || !KX1ser_port_open() || !kx1pg::drive_connected())
        return;
    const std::uint8_t s = KX1ser_drv_data().q7_byte;
    if (s == selector_copy)
        return;
    selector_copy = s;
    show_selector_panels(f, true);
}

void KX1field_bus_timer_tick()
{
    if (!frames[0])
        return;
    KX1field_bus_show_selector();
    const std::int64_t now = clock_now_ms();
    if (now - last_query > 100) {
        last_query = now;
        if (kx1page_image_valid() && Qx.kx1.link.link_mode.load() == 1 && KX1ser_queue_count() < 10)
            KX1ser_send_cmd(7);
    }
}
