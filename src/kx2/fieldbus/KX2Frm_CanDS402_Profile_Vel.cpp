// DS402 profile velocity page.
#include "kx2/fieldbus/KX2Frm_CanDS402_Profile_Vel.h"

#include <cstring>
#include <QSignalBlocker>
#include <mutex>

#include "controls/Pagestyle.h"
#include "controls/Utxgraph.h"
#include "core/Utx.h"
#include "kx2/fieldbus/Kx2pdomap.h"
#include "link/Busx.h"
#include "link/Comx.h"
#include "platform/Uix.h"
#include "model/Kx2rt.h"

namespace {

constexpr std::size_t OFF_TARGET = 1552, OFF_ACC = 1736, OFF_DEC = 1740, OFF_WIN = 7130, OFF_WIN_TIME = 7132,
                      OFF_THR = 7134, OFF_THR_TIME = 7136, OFF_FLAGS = 7192, OFF_FAULT_WIN = 7196,
                      OFF_FAULT_TIME = 7200;
constexpr double MAX_U32 = 4294967295.0, MAX_I32 = 2147483647.0;

// One list per tab sheet; each carries the velocity actual value shown outside them.
_Obj_Item list_dat[4] = {
    KX2page_item(OFF_TARGET),
    KX2page_item(OFF_ACC),
    KX2page_item(OFF_DEC),
    KX2fb_rt_item(&KX2rt.can_606c, &KX2rt.can_606c_l),
};
_Obj_Item list_set[8] = {
    KX2page_item(OFF_WIN),        KX2page_item(OFF_WIN_TIME),
    KX2page_item(OFF_THR),        KX2page_item(OFF_THR_TIME),
    KX2page_item(OFF_FLAGS),      KX2page_item(OFF_FAULT_WIN),
    KX2page_item(OFF_FAULT_TIME), KX2fb_rt_item(&KX2rt.can_606c, &KX2rt.can_606c_l),
};
_Obj_Item list_view[3] = {
    KX2fb_rt_item(&KX2rt.can_6069, &KX2rt.can_6069_l),
    KX2fb_rt_item(&KX2rt.can_606b, &KX2rt.can_606b_l),
    KX2fb_rt_item(&KX2rt.can_606c, &KX2rt.can_606c_l),
};

Msg3 txt_title = {"Profile Velocity", "Profile Velocity", "Profile Velocity"};
Msg3 txt_rif = {"Impostazione segnale riferimento velocit\u00e0", "Setting speed reference signal",
                "R\u00e9glage du signal de r\u00e9f\u00e9rence de vitesse"};
Msg3 txt_zero = {"Impostazione segnale velocit\u00e0 zero", "Zero speed setting signal",
                 "Signal de r\u00e9glage de la vitesse z\u00e9ro"};
Msg3 txt_error = {"Impostazione errore velocit\u00e0", "Velocity error setting", "Erreur de vitesse param\u00e8tres"};
Msg3 txt_tab_dat = {"Velocit\u00e0", "Velocity", "Vitesse"};
Msg3 txt_tab_set = {"Impostazioni", "Setting", "Configurations"};
Msg3 txt_tab_view = {"Dati", "Data", "Donn\u00e9es"};
Msg3 txt_enable = {"Abilita errore velocit\u00e0", "Enable error speed", "Activer vitesse d'erreur"};

struct Live {
    void *value, *landing;
};
const Live live[3] = {
    {&KX2rt.can_6069, &KX2rt.can_6069_l},
    {&KX2rt.can_606b, &KX2rt.can_606b_l},
    {&KX2rt.can_606c, &KX2rt.can_606c_l},
};

}  // namespace

TKX2Frame_CanDS402_Profile_Vel::TKX2Frame_CanDS402_Profile_Vel(int img)
    : TKX2Frame_fbus(img, 560, 520, "GroupBox_DS402_Profile_Vel")
{
    setObjectName(QStringLiteral("TKX2Frame_CanDS402_Profile_Vel"));
    GroupBox_DS402_Profile_Vel = group;
    PageControl_prf_vel_control = new QTabWidget(group);
    PageControl_prf_vel_control->setObjectName(QStringLiteral("PageControl_prf_vel_control"));
    KX2fb_add_row(group, PageControl_prf_vel_control);
    TabSheet_prf_vel_dat = KX2pdo_add_tab(PageControl_prf_vel_control, "TabSheet_prf_vel_dat", QString());
    TabSheet_prf_vel_set = KX2pdo_add_tab(PageControl_prf_vel_control, "TabSheet_prf_vel_set", QString());
    TabSheet_prf_vel_view = KX2pdo_add_tab(PageControl_prf_vel_control, "TabSheet_prf_vel_view", QString());

    QWidget* d = TabSheet_prf_vel_dat;
    rif_speed = add_fedit<std::int32_t>(d, "FlowPanel_prf_vel_rif_speed", OFF_TARGET, 0, -MAX_I32, MAX_I32, 120);
    accel = add_fedit<std::uint32_t>(d, "FlowPanel_prf_vel_accel", OFF_ACC, 0, 1, MAX_U32, 0);
    decel = add_fedit<std::uint32_t>(d, "FlowPanel_prf_vel_decel", OFF_DEC, 0, 1, MAX_U32, 0);

    QWidget* s = TabSheet_prf_vel_set;
    GroupBox_vel_error_setting = add_box(s, "GroupBox_vel_error_setting");
    {
        Upanel* row = add_host(GroupBox_vel_error_setting, "Panel_enable_error_vel");
        row->setFrameStyle(QFrame::NoFrame);
        Panel_varflg = pagestyle_value_panel(row, "Panel_varflg", 60);
        row->addRight(Panel_varflg);
        Panel_enable_error_vel_on_off = pagestyle_value_panel(row, "Panel_enable_error_vel_on_off", 50);
        row->addRight(Panel_enable_error_vel_on_off);
        CheckBox_enable_error_vel = new QCheckBox(row);
        CheckBox_enable_error_vel->setObjectName(QStringLiteral("CheckBox_enable_error_vel"));
        row->addRight(CheckBox_enable_error_vel);
        connect(CheckBox_enable_error_vel, &QCheckBox::clicked, this, [this] { CheckBox_enable_error_velClick(); });
    }
    vel_fault_win = add_fedit<std::uint32_t>(GroupBox_vel_error_setting, "FlowPanel_vel_fault_win", OFF_FAULT_WIN, 0, 0,
                                             MAX_I32, 0);
    vel_fault_time = add_fedit<std::uint16_t>(GroupBox_vel_error_setting, "FlowPanel_vel_fault_time", OFF_FAULT_TIME, 0,
                                              1, 60000, 0);
    GroupBox_setting_signal_vel_zero = add_box(s, "GroupBox_setting_signal_vel_zero");
    vel_threshold = add_fedit<std::uint16_t>(GroupBox_setting_signal_vel_zero, "FlowPanel_prf_vel_velocity_threshold",
                                             OFF_THR, 0, 0, 65535, 0);
    vel_threshold_time = add_fedit<std::uint16_t>(
        GroupBox_setting_signal_vel_zero, "FlowPanel_prf_vel_velocity_threshold_time", OFF_THR_TIME, 0, 0, 20000, 0);
    GroupBox_setting_signal_vel_rif = add_box(s, "GroupBox_setting_signal_vel_rif");
    vel_window = add_fedit<std::uint16_t>(GroupBox_setting_signal_vel_rif, "FlowPanel_prf_vel_velocity_window", OFF_WIN,
                                          0, 0, 65535, 0);
    vel_window_time = add_fedit<std::uint16_t>(GroupBox_setting_signal_vel_rif,
                                               "FlowPanel_prf_vel_velocity_window_time", OFF_WIN_TIME, 0, 0, 20000, 0);

    QWidget* v = TabSheet_prf_vel_view;
    Panel_prf_vel_velocity_sensor_actual_value_dat =
        add_value(v, "Panel_prf_vel_velocity_sensor_actual_value_str", "Panel_prf_vel_velocity_sensor_actual_value_dat",
                  &Panel_prf_vel_velocity_sensor_actual_value_str);
    Panel_prf_vel_velocity_demand_value_dat =
        add_value(v, "Panel_prf_vel_velocity_demand_value_str", "Panel_prf_vel_velocity_demand_value_dat",
                  &Panel_prf_vel_velocity_demand_value_str);
    for (QWidget* tab : {d, s, v})
        if (auto* rows = qobject_cast<QBoxLayout*>(tab->layout()))
            rows->addStretch(1);
    Panel_prf_vel_velocity_actual_value_dat =
        add_value(group, "Panel_prf_vel_velocity_actual_value_str", "Panel_prf_vel_velocity_actual_value_dat",
                  &Panel_prf_vel_velocity_actual_value_str);
    connect(PageControl_prf_vel_control, &QTabWidget::currentChanged, this, [this](int tab) {
        if (tab == 0)
            TabSheet_prf_vel_datShow();
        else if (tab == 1)
            TabSheet_prf_vel_setShow();
    });
    finish_layout();
    fit_height();
}

void TKX2Frame_CanDS402_Profile_Vel::show_dat()
{
    rif_speed->show_value();
    accel->show_value();
    decel->show_value();
}

void TKX2Frame_CanDS402_Profile_Vel::show_flag()
{
    const std::uint16_t w = KX2fb_word(image, OFF_FLAGS);
    {
        const QSignalBlocker block(CheckBox_enable_error_vel);
        utx_set_on_off(CheckBox_enable_error_vel, Panel_enable_error_vel_on_off, (w & 1u) != 0);
    }
    Panel_varflg->setText(KX2page_hex_word(w));
}

void TKX2Frame_CanDS402_Profile_Vel::show_set()
{
    for (Kx2fb_edit* e : {vel_window, vel_window_time, vel_threshold, vel_threshold_time})
        e->show_value();
    show_flag();
    vel_fault_win->show_value();
    vel_fault_time->show_value();
}

void TKX2Frame_CanDS402_Profile_Vel::TabSheet_prf_vel_datShow()
{
    if (filling())
        return;
    Filling guard(this);
    show_dat();
}

void TKX2Frame_CanDS402_Profile_Vel::TabSheet_prf_vel_setShow()
{
    if (filling())
        return;
    Filling guard(this);
    show_set();
}

// Only the enable bit changes; the other bits of the word are written back as they are.
void TKX2Frame_CanDS402_Profile_Vel::CheckBox_enable_error_velClick()
{
    if (filling() || !CheckBox_enable_error_vel->isEnabled())
        return;
    const bool on = utx_check_on_off(CheckBox_enable_error_vel, Panel_enable_error_vel_on_off) != 0;
    const std::uint16_t w = KX2page_set_bit(image, OFF_FLAGS, 0, on);
    Panel_varflg->setText(KX2page_hex_word(w));
    if (image == 0)
        KX2com_write_par_cfg(KX2page_image(0).raw + OFF_FLAGS);
}

void TKX2Frame_CanDS402_Profile_Vel::tick()
{
    if (image != 0 || !coe_bus())
        return;
    if (kx2::L().image_flags.load() & IMG_READY) {
        std::lock_guard<std::mutex> g(kx2::L().data_lock);
        if (KX2page_refresh_allowed()) {
            for (Kx2fb_edit* e :
                 {rif_speed, accel, decel, vel_window, vel_window_time, vel_threshold, vel_threshold_time})
                e->update_from_drive();
            if (utxgraph_update_value_num(KX2page_image(0).raw + OFF_FLAGS, KX2page_landing(OFF_FLAGS), nullptr, 2))
                show_flag();
            vel_fault_win->update_from_drive();
            vel_fault_time->update_from_drive();
        }
        QLabel* panels[3] = {Panel_prf_vel_velocity_sensor_actual_value_dat, Panel_prf_vel_velocity_demand_value_dat,
                             Panel_prf_vel_velocity_actual_value_dat};
        for (int k = 0; k < 3; ++k)
            utxgraph_update_value_text(live[k].value, live[k].landing, panels[k], 4);
    }
    switch (PageControl_prf_vel_control->currentIndex()) {
    case 1: KX2fb_poll(list_set, 8, last_request, KX2FB_SPACING); break;
    case 2: KX2fb_poll(list_view, 3, last_request, KX2FB_SPACING); break;
    default: KX2fb_poll(list_dat, 4, last_request, KX2FB_SPACING); break;
    }
}

void TKX2Frame_CanDS402_Profile_Vel::show_values()
{
    Filling guard(this);
    show_dat();
    show_set();
    QLabel* panels[3] = {Panel_prf_vel_velocity_sensor_actual_value_dat, Panel_prf_vel_velocity_demand_value_dat,
                         Panel_prf_vel_velocity_actual_value_dat};
    if (image == 0) {
        if (coe_bus()) {
            KX2page_resolve(list_dat, 4);
            KX2page_resolve(list_set, 8);
            KX2page_resolve(list_view, 3);
        }
        std::lock_guard<std::mutex> g(kx2::L().data_lock);
        for (int k = 0; k < 3; ++k) {
            // the runtime record is packed: its fields are copied, not dereferenced
            ui_set_caption(panels[k], QString::number(KX2rt_get<std::int32_t>(live[k].value)));
            std::memcpy(live[k].landing, live[k].value, sizeof(std::int32_t));
        }
    } else {
        for (QLabel* p : panels)
            ui_set_caption(p, QString::fromLatin1(KX2FB_DASH5));
    }
    start_timer(KX2PAGE_TIMER_MS);
}

void TKX2Frame_CanDS402_Profile_Vel::set_texts()
{
    GroupBox_DS402_Profile_Vel->setTitle(msg3(txt_title));
    GroupBox_setting_signal_vel_rif->setTitle(msg3(txt_rif));
    GroupBox_setting_signal_vel_zero->setTitle(msg3(txt_zero));
    GroupBox_vel_error_setting->setTitle(msg3(txt_error));
    PageControl_prf_vel_control->setTabText(0, msg3(txt_tab_dat));
    PageControl_prf_vel_control->setTabText(1, msg3(txt_tab_set));
    PageControl_prf_vel_control->setTabText(2, msg3(txt_tab_view));
    // The page may outlive its fieldbus (the drive changed it): no objects to name then.
    if (!coe_bus()) {
        CheckBox_enable_error_vel->setText(msg3(txt_enable));
        return;
    }
    for (Kx2fb_edit* e : {rif_speed, accel, decel, vel_window, vel_window_time, vel_threshold, vel_threshold_time,
                          vel_fault_win, vel_fault_time})
        e->set_caption_par(image);
    utxgraph_set_par_index_text(KX2page_image(image).raw + OFF_FLAGS, CheckBox_enable_error_vel,
                                msg3(txt_enable).toUtf8().constData(), nullptr, image);
    utxgraph_set_par_label(&KX2rt.can_6069, Panel_prf_vel_velocity_sensor_actual_value_str, image);
    utxgraph_set_par_label(&KX2rt.can_606b, Panel_prf_vel_velocity_demand_value_str, image);
    utxgraph_set_par_label(&KX2rt.can_606c, Panel_prf_vel_velocity_actual_value_str, image);
}

void TKX2Frame_CanDS402_Profile_Vel::set_edit_state(std::uint8_t)
{
    if (image != 0 || !coe_bus())
        return;
    const std::uint8_t e = Qx.kx2.app.edit_state;
    for (Kx2fb_edit* ed : {rif_speed, accel, decel, vel_window, vel_window_time, vel_threshold, vel_threshold_time,
                           vel_fault_win, vel_fault_time})
        ed->set_state_color(e);
    utxgraph_set_par_state(KX2page_image(0).raw + OFF_FLAGS, CheckBox_enable_error_vel, e);
}

Vpage* KX2can_profile_vel_make(const _Page_Node*, int image) { return new TKX2Frame_CanDS402_Profile_Vel(image); }
