// Modbus position parameters page.
#include "kx2/fieldbus/KX2Frm_mdb_pos_par.h"

#include <QSignalBlocker>
#include <QVBoxLayout>
#include <mutex>

#include "controls/Pagestyle.h"
#include "controls/Utxgraph.h"
#include "core/Utx.h"
#include "kx2/fieldbus/KX2Frm_mdb_pos_ctrl.h"
#include "link/Comx.h"
#include "platform/Uix.h"

namespace {

constexpr std::size_t OFF_PROFILE = 1784, OFF_FLAGS = 1780, OFF_POS_FLAGS = 1782, OFF_JERK = 1744,
                      OFF_TIME_SMOOTH = 1786, OFF_HOME_OFFSET = 1752, OFF_LIMIT_MAX = 1760, OFF_LIMIT_MIN = 1756,
                      OFF_RESTART = 1794, OFF_END = 1796, OFF_DELTA_REACHED = 1776;
// Bits of the positioner input word that this page sets.
constexpr unsigned BIT_LIMITS = 1, BIT_TORQUE_LIMIT = 2, BIT_ROUNDING_TIME = 3;

// Each 32-bit value by its low register, then its high word.
_Obj_Item obj_list[16] = {
    KX2page_item(OFF_PROFILE),       KX2page_item(OFF_FLAGS),
    KX2page_item(OFF_POS_FLAGS),     KX2page_item(OFF_JERK),
    KX2page_item(OFF_JERK + 2),      KX2page_item(OFF_TIME_SMOOTH),
    KX2page_item(OFF_HOME_OFFSET),   KX2page_item(OFF_HOME_OFFSET + 2),
    KX2page_item(OFF_LIMIT_MAX),     KX2page_item(OFF_LIMIT_MAX + 2),
    KX2page_item(OFF_LIMIT_MIN),     KX2page_item(OFF_LIMIT_MIN + 2),
    KX2page_item(OFF_RESTART),       KX2page_item(OFF_END),
    KX2page_item(OFF_DELTA_REACHED), KX2page_item(OFF_DELTA_REACHED + 2),
};

Msg3 txt_title = {"Parametri Posizione", "Position Parameters", "Param\u00e8tres Position"};
Msg3 txt_limits_box = {"Limiti posizione", "Position limits", "Limites de position"};
Msg3 txt_tab_pos = {"Par. Posizione", "Position Par.", "Par. Position"};
Msg3 txt_tab_quote = {"Par. Quote", "Positions Set.", "Conf. Positions"};
Msg3 txt_rounding = {"Modo arrotondamento", "Mode rounding", "Mode d'arrondi"};
Msg3 txt_limits = {"Abilita limiti pos.", "Enable limits pos.", "Activer limites pos."};
Msg3 txt_torque = {"Abilita Pos-limite coppia", "Enable Pos-Torque limit", "Activer Pos-Limite de couple"};

Msg3 items_profile[2] = {
    {"[0] Profilo \"S\"", "[0] Profile \"S\"", "[0] Profil \"S\""},
    {"[1] Profilo Trap.", "[1] Profile Trap.", "[1] Profil Trap."},
};
Msg3 items_rounding[2] = {
    {"Jerk", "Jerk", "Jerk"},
    {"Tempo", "Time", "Temps"},
};
Msg3 items_restart[5] = {
    {"Nessuna azione", "No action", "Pas d'action"},
    {"Aspetta Ricerca Origine", "Wait Home Position", "Attendre Posit. Initiale"},
    {"Quota Corrente", "Current Position", "Position. Courant"},
    {"Quota Sucessiva", "Next Position", "Position Succ\u00e9ssif"},
    {"Azzera Origine", "Reset Home Position", "Remettre Posit. Initiale"},
};
Msg3 items_end[4] = {
    {"Stop immediato", "Stop immediately", "Arr\u00eatez imm\u00e9diate"},
    {"Decelerazione quota", "Position deceleration", "Position d\u00e9c\u00e9l\u00e9ration"},
    {"Termina quota", "Ending position", "Position de fin"},
    {"Termina ciclo", "Ending cycle", "Cycle sans fin"},
};

constexpr double MAX32 = 2147483647.0, MIN32 = -2147483648.0;

std::vector<Kx2fb_edit*> editors(TKX2Frame_mdb_pos_par* f)
{
    return {f->pos_jerk,      f->pos_time_smooth, f->pos_home_offset,
            f->pos_limit_max, f->pos_limit_min,   f->delta_pos_reached};
}

std::vector<Kx2fb_combo*> choosers(TKX2Frame_mdb_pos_par* f)
{
    return {f->pos_profile_type, f->pos_jerk_time, f->mode_restart_quota, f->mode_end_quota};
}

QLabel* hex_panel(Upanel* row, const char* name)
{
    QLabel* l = pagestyle_value_panel(row, name, 60);
    row->addRight(l);
    return l;
}

// A row with a check box, its on/off panel and the word's hex panel.
QCheckBox* check_row(TKX2Frame_mdb_pos_par* f, QWidget* into, const char* row_name, const char* box_name,
                     const char* panel_name, const char* hex_name, QLabel** panel, QLabel** hex)
{
    Upanel* row = f->add_host(into, row_name);
    *hex = hex_panel(row, hex_name);
    *panel = pagestyle_value_panel(row, panel_name, 50);
    row->addRight(*panel);
    auto* box = new QCheckBox(row);
    box->setObjectName(QString::fromUtf8(box_name));
    row->addRight(box);
    return box;
}

}  // namespace

TKX2Frame_mdb_pos_par::TKX2Frame_mdb_pos_par(int img) : TKX2Frame_fbus(img, 640, 600, "GroupBox_pos_par")
{
    setObjectName(QStringLiteral("TKX2Frame_mdb_pos_par"));
    GroupBox_pos_par = group;
    PageControl_modo_position = new QTabWidget(group);
    PageControl_modo_position->setObjectName(QStringLiteral("PageControl_modo_position"));
    KX2fb_add_row(group, PageControl_modo_position);
    TabSheet_par_pos = KX2fb_add_tab(PageControl_modo_position, "TabSheet_par_pos");
    TabSheet_par_quote = KX2fb_add_tab(PageControl_modo_position, "TabSheet_par_quote");

    pos_profile_type = add_combo(TabSheet_par_pos, "Panel_pos_profile_type", "ComboBox_pos_profile_type", OFF_PROFILE,
                                 -1, items_profile, 2, 190);
    GroupBox_rounding = add_box(TabSheet_par_pos, "GroupBox_rounding");
    GroupBox_rounding->setTitle(QStringLiteral("Arrotondamento"));
    pos_jerk_time = add_combo(GroupBox_rounding, "Panel_rounding_mode", "ComboBox_pos_jerk_time", OFF_FLAGS,
                              int(BIT_ROUNDING_TIME), items_rounding, 2, 110);
    Panel_flgx_pos_jerk_time = hex_panel(pos_jerk_time->panel, "Panel_flgx_pos_jerk_time");
    pos_jerk = add_fedit<std::uint32_t>(GroupBox_rounding, "FlowPanel_pos_jerk", OFF_JERK, 0, 1, MAX32, 110);
    pos_time_smooth =
        add_fedit<std::uint16_t>(GroupBox_rounding, "FlowPanel_pos_time_smooth", OFF_TIME_SMOOTH, 0, 1, 65535, 0);
    pos_home_offset =
        add_fedit<std::int32_t>(TabSheet_par_pos, "FlowPanel_pos_home_offset", OFF_HOME_OFFSET, 0, MIN32, MAX32, 0);
    CheckBox_pos_torque_limit =
        check_row(this, TabSheet_par_pos, "Panel_pos_torque_limit_row", "CheckBox_pos_torque_limit",
                  "Panel_pos_torque_limit", "Panel_par_pos_flg_dat_enable_torque_limit", &Panel_pos_torque_limit,
                  &Panel_par_pos_flg_dat_enable_torque_limit);
    GroupBox_limiti_pos = add_box(TabSheet_par_pos, "GroupBox_limiti_pos");
    pos_limit_max =
        add_fedit<std::int32_t>(GroupBox_limiti_pos, "FlowPanel_pos_limit_max", OFF_LIMIT_MAX, 0, MIN32, MAX32, 0);
    pos_limit_min =
        add_fedit<std::int32_t>(GroupBox_limiti_pos, "FlowPanel_pos_limit_min", OFF_LIMIT_MIN, 0, MIN32, MAX32, 0);
    CheckBox_limit_pos = check_row(this, GroupBox_limiti_pos, "Panel_limit_pos_row", "CheckBox_limit_pos",
                                   "Panel_enable_limit_pos_on_off", "Panel_par_pos_flg_dat_enable_limit_pos",
                                   &Panel_enable_limit_pos_on_off, &Panel_par_pos_flg_dat_enable_limit_pos);

    GroupBox_quote_setting = add_box(TabSheet_par_quote, "GroupBox_quote_setting");
    GroupBox_quote_setting->setTitle(QStringLiteral("Impostazione Quote"));
    mode_restart_quota = add_combo(GroupBox_quote_setting, "Panel_mode_restart_quota", "ComboBox_mode_restart_quota",
                                   OFF_RESTART, -1, items_restart, 5, 220);
    mode_end_quota = add_combo(GroupBox_quote_setting, "Panel_mode_end_quota", "ComboBox_mode_end_quota", OFF_END, -1,
                               items_end, 4, 220);
    delta_pos_reached = add_fedit<std::uint32_t>(GroupBox_quote_setting, "FlowPanel_delta_pos_reached",
                                                 OFF_DELTA_REACHED, 0, 1, MAX32, 120);
    for (QWidget* sheet : {TabSheet_par_pos, TabSheet_par_quote})
        static_cast<QVBoxLayout*>(sheet->layout())->addStretch(1);
    // A value without an item shows dashes instead of a blank box.
    for (Kx2fb_combo* c : choosers(this))
        c->box->setPlaceholderText(QString::fromLatin1(KX2FB_DASH5));

    auto on_change = [this](Kx2fb_combo* c, void (TKX2Frame_mdb_pos_par::*handler)()) {
        connect(c->box, qOverload<int>(&QComboBox::currentIndexChanged), this,
                [this, handler](int) { (this->*handler)(); });
    };
    on_change(pos_profile_type, &TKX2Frame_mdb_pos_par::ComboBox_pos_profile_typeChange);
    on_change(pos_jerk_time, &TKX2Frame_mdb_pos_par::ComboBox_pos_jerk_timeChange);
    on_change(mode_restart_quota, &TKX2Frame_mdb_pos_par::ComboBox_mode_restart_quotaChange);
    on_change(mode_end_quota, &TKX2Frame_mdb_pos_par::ComboBox_mode_end_quotaChange);
    connect(CheckBox_limit_pos, &QCheckBox::clicked, this, [this] { CheckBox_limit_posClick(); });
    connect(CheckBox_pos_torque_limit, &QCheckBox::clicked, this, [this] { CheckBox_pos_torque_limitClick(); });
    connect(PageControl_modo_position, &QTabWidget::currentChanged, this, [this](int i) {
        if (i == 0)
            TabSheet_par_posShow();
        else
            TabSheet_par_quoteShow();
    });
    finish_layout();
    // The tab pages take the page's height (their rows would be squeezed otherwise).
    static_cast<QBoxLayout*>(group->layout())->setStretchFactor(PageControl_modo_position, 10);
    fit_height();
}

void TKX2Frame_mdb_pos_par::show_flags()
{
    const std::uint16_t w = KX2fb_word(image, OFF_FLAGS);
    const QSignalBlocker b1(CheckBox_limit_pos), b2(CheckBox_pos_torque_limit);
    utx_set_on_off(CheckBox_limit_pos, Panel_enable_limit_pos_on_off, (w >> BIT_LIMITS) & 1u);
    utx_set_on_off(CheckBox_pos_torque_limit, Panel_pos_torque_limit, (w >> BIT_TORQUE_LIMIT) & 1u);
    const QString hex = KX2page_hex_word(w);
    for (QLabel* l :
         {Panel_flgx_pos_jerk_time, Panel_par_pos_flg_dat_enable_limit_pos, Panel_par_pos_flg_dat_enable_torque_limit})
        ui_set_caption(l, hex);
}

// Jerk rounds the profile while bit 3 is clear, the smoothing time while it is set;
// the other edit is greyed out.
void TKX2Frame_mdb_pos_par::rounding_rule()
{
    const bool by_time = (KX2fb_word(image, OFF_FLAGS) >> BIT_ROUNDING_TIME) & 1u;
    Kx2fb_edit* on = by_time ? pos_time_smooth : pos_jerk;
    Kx2fb_edit* off = by_time ? pos_jerk : pos_time_smooth;
    off->set_active(false);
    on->set_active(true);
    if (image == 0)
        on->set_state_color(Qx.kx2.app.edit_state);
}

void TKX2Frame_mdb_pos_par::check_click(QCheckBox* box, QLabel* on_off, unsigned bit)
{
    if (filling() || !box->isEnabled())
        return;
    const bool on = utx_check_on_off(box, on_off) != 0;
    KX2mdb_pos_set_flag(image, bit, on);
    show_flags();
}

void TKX2Frame_mdb_pos_par::CheckBox_limit_posClick()
{
    check_click(CheckBox_limit_pos, Panel_enable_limit_pos_on_off, BIT_LIMITS);
}

void TKX2Frame_mdb_pos_par::CheckBox_pos_torque_limitClick()
{
    check_click(CheckBox_pos_torque_limit, Panel_pos_torque_limit, BIT_TORQUE_LIMIT);
}

void TKX2Frame_mdb_pos_par::ComboBox_pos_profile_typeChange()
{
    if (!filling())
        pos_profile_type->store();
}

void TKX2Frame_mdb_pos_par::ComboBox_pos_jerk_timeChange()
{
    if (filling() || !pos_jerk_time->store())
        return;
    Filling guard(this);
    show_flags();
    rounding_rule();
}

void TKX2Frame_mdb_pos_par::ComboBox_mode_restart_quotaChange()
{
    if (!filling())
        mode_restart_quota->store();
}

void TKX2Frame_mdb_pos_par::ComboBox_mode_end_quotaChange()
{
    if (!filling())
        mode_end_quota->store();
}

void TKX2Frame_mdb_pos_par::TabSheet_par_posShow()
{
    for (Kx2fb_edit* e : {pos_jerk, pos_time_smooth, pos_home_offset, pos_limit_max, pos_limit_min})
        e->show_value();
}

void TKX2Frame_mdb_pos_par::TabSheet_par_quoteShow() { delta_pos_reached->show_value(); }

void TKX2Frame_mdb_pos_par::show_values()
{
    Filling guard(this);
    for (Kx2fb_combo* c : choosers(this))
        c->select();
    for (Kx2fb_edit* e : editors(this))
        e->show_value();
    rounding_rule();
    show_flags();
    if (image == 0 && KX2fb_mdb_bus(0))
        KX2page_resolve(obj_list, 16);
    start_timer(KX2PAGE_TIMER_MS);
    fit_height();
}

void TKX2Frame_mdb_pos_par::set_texts()
{
    Filling guard(this);
    GroupBox_pos_par->setTitle(msg3(txt_title));
    GroupBox_limiti_pos->setTitle(msg3(txt_limits_box));
    PageControl_modo_position->setTabText(0, msg3(txt_tab_pos));
    PageControl_modo_position->setTabText(1, msg3(txt_tab_quote));
    PageControl_modo_position->setCurrentIndex(0);
    for (Kx2fb_combo* c : choosers(this))
        c->fill();
    // The page may outlive its fieldbus (the drive changed it): no registers to name then.
    if (!KX2fb_mdb_bus(image))
        return;
    pos_profile_type->label(image);
    mode_restart_quota->label(image);
    mode_end_quota->label(image);
    pos_jerk_time->label_text(image, txt_rounding);
    std::uint8_t* flags = KX2page_image(image).raw + OFF_FLAGS;
    utxgraph_set_par_index_text(flags, CheckBox_limit_pos, msg3(txt_limits).toUtf8().constData(), nullptr, image);
    utxgraph_set_par_index_text(flags, CheckBox_pos_torque_limit, msg3(txt_torque).toUtf8().constData(), nullptr,
                                image);
    for (Kx2fb_edit* e : editors(this))
        e->set_caption_par(image);
}

void TKX2Frame_mdb_pos_par::set_edit_state(std::uint8_t)
{
    if (image != 0 || !KX2fb_mdb_bus(0))
        return;
    const std::uint8_t e = Qx.kx2.app.edit_state;
    for (Kx2fb_edit* ed : editors(this))
        ed->set_state_color(e);
    for (Kx2fb_combo* c : choosers(this))
        c->set_state(e);
    std::uint8_t* flags = KX2page_image(0).raw + OFF_FLAGS;
    utxgraph_set_par_state_label(flags, CheckBox_limit_pos, Panel_enable_limit_pos_on_off, e);
    utxgraph_set_par_state_label(flags, CheckBox_pos_torque_limit, Panel_pos_torque_limit, e);
    rounding_rule();
}

void TKX2Frame_mdb_pos_par::tick()
{
    if (image != 0 || !KX2fb_mdb_bus(0))
        return;
    if (KX2page_refresh_allowed()) {
        std::lock_guard<std::mutex> g(kx2::L().data_lock);
        Filling guard(this);
        for (Kx2fb_edit* e : editors(this))
            e->update_from_drive();
        pos_profile_type->take_polled();
        mode_restart_quota->take_polled();
        mode_end_quota->take_polled();
        // The word shared with the positioner and input-x pages is taken whole: a later
        // write of this page's bits carries what the drive has in the others. Shown again
        // too when one of those pages took it first.
        const bool shown = Panel_flgx_pos_jerk_time->text() == KX2page_hex_word(KX2fb_word(0, OFF_FLAGS));
        if (take_shared(OFF_FLAGS) || !shown) {
            pos_jerk_time->select();
            rounding_rule();
            show_flags();
        }
    }
    KX2fb_poll(obj_list, 16, last_request, KX2FB_SPACING);
}

Vpage* KX2mdb_pos_par_make(const _Page_Node*, int image) { return new TKX2Frame_mdb_pos_par(image); }
