// DS402 velocity mode page.
#include "kx2/fieldbus/KX2Frm_CanDS402_Velocity_Mode.h"

#include <mutex>

#include "controls/Utxgraph.h"
#include "kx2/fieldbus/Kx2pdomap.h"
#include "link/Busx.h"
#include "platform/Uix.h"

namespace {

constexpr std::size_t OFF_TARGET = 7088, OFF_ACC_SPEED = 7100, OFF_ACC_TIME = 7104, OFF_DEC_SPEED = 7108,
                      OFF_DEC_TIME = 7112, OFF_MIN = 7092, OFF_MAX = 7096, OFF_DIM_NUM = 7172, OFF_DIM_DEN = 7176;
constexpr double MAX_U32 = 4294967295.0, MAX_I32 = 2147483647.0;

// One list per tab sheet; both carry the live values shown outside the sheets.
_Obj_Item list_dat[7] = {
    KX2page_item(OFF_TARGET),
    KX2page_item(OFF_ACC_SPEED),
    KX2page_item(OFF_ACC_TIME),
    KX2page_item(OFF_DEC_SPEED),
    KX2page_item(OFF_DEC_TIME),
    KX2fb_rt_item(&KX2rt.can_6043, &KX2rt.can_6043_l),
    KX2fb_rt_item(&KX2rt.can_6044, &KX2rt.can_6044_l),
};
_Obj_Item list_set[6] = {
    KX2page_item(OFF_MIN),
    KX2page_item(OFF_MAX),
    KX2page_item(OFF_DIM_NUM),
    KX2page_item(OFF_DIM_DEN),
    KX2fb_rt_item(&KX2rt.can_6043, &KX2rt.can_6043_l),
    KX2fb_rt_item(&KX2rt.can_6044, &KX2rt.can_6044_l),
};

Msg3 txt_title = {"Velocity Mode", "Velocity Mode", "Velocity Mode"};

}  // namespace

TKX2Frame_CanDS402_Velocity_Mode::TKX2Frame_CanDS402_Velocity_Mode(int img)
    : TKX2Frame_fbus(img, 520, 340, "GroupBox_DS402_Profile_Vel")
{
    setObjectName(QStringLiteral("TKX2Frame_CanDS402_Velocity_Mode"));
    GroupBox_DS402_Profile_Vel = group;
    PageControl_prf_vel_control = new QTabWidget(group);
    PageControl_prf_vel_control->setObjectName(QStringLiteral("PageControl_prf_vel_control"));
    KX2fb_add_row(group, PageControl_prf_vel_control);
    // The sheets keep their designed captions in every language.
    TabSheet_vel_mode_dat =
        KX2pdo_add_tab(PageControl_prf_vel_control, "TabSheet_vel_mode_dat", QStringLiteral("Velocit\u00e0"));
    TabSheet_vel_mode_set =
        KX2pdo_add_tab(PageControl_prf_vel_control, "TabSheet_vel_mode_set", QStringLiteral("Impostazioni"));
    QWidget* d = TabSheet_vel_mode_dat;
    dat[0] = add_fedit<std::int16_t>(d, "FlowPanel_vel_mode_target_velocity", OFF_TARGET, 0, -32768, 32767, 0);
    dat[1] = add_fedit<std::uint32_t>(d, "FlowPanel_vel_mode_Acc_delta_speed", OFF_ACC_SPEED, 0, 1, MAX_U32, 120);
    dat[2] = add_fedit<std::uint16_t>(d, "FlowPanel_vel_mode_Acc_delta_time", OFF_ACC_TIME, 0, 0, 65535, 120);
    dat[3] = add_fedit<std::uint32_t>(d, "FlowPanel_vel_mode_Dec_delta_speed", OFF_DEC_SPEED, 0, 1, MAX_U32, 120);
    dat[4] = add_fedit<std::uint16_t>(d, "FlowPanel_vel_mode_Dec_delta_time", OFF_DEC_TIME, 0, 0, 65535, 120);
    QWidget* s = TabSheet_vel_mode_set;
    set[0] = add_fedit<std::uint32_t>(s, "FlowPanel_vel_mode_Amount_min", OFF_MIN, 0, 0, MAX_I32, 120);
    set[1] = add_fedit<std::uint32_t>(s, "FlowPanel_vel_mode_Amount_max", OFF_MAX, 0, 0, MAX_I32, 120);
    set[2] = add_fedit<std::int32_t>(s, "FlowPanel_vl_dimension_factor_num", OFF_DIM_NUM, 0, -MAX_I32, MAX_I32, 120);
    set[3] = add_fedit<std::int32_t>(s, "FlowPanel_vl_dimension_factor_den", OFF_DIM_DEN, 0, -MAX_I32, MAX_I32, 120);
    set[2]->set_zero_excluded(true);
    set[3]->set_zero_excluded(true);
    for (QWidget* tab : {d, s})
        if (auto* rows = qobject_cast<QBoxLayout*>(tab->layout()))
            rows->addStretch(1);
    Panel_vel_mode_velocity_demand_dat =
        add_value(group, "Panel_vel_mode_velocity_demand_str", "Panel_vel_mode_velocity_demand_dat",
                  &Panel_vel_mode_velocity_demand_str);
    Panel_vel_mode_control_effort_dat =
        add_value(group, "Panel_vel_mode_control_effort_str", "Panel_vel_mode_control_effort_dat",
                  &Panel_vel_mode_control_effort_str);
    connect(PageControl_prf_vel_control, &QTabWidget::currentChanged, this, [this](int tab) {
        if (tab == 0)
            TabSheet_vel_mode_datShow();
        else
            TabSheet_vel_mode_setShow();
    });
    finish_layout();
    fit_height();
}

void TKX2Frame_CanDS402_Velocity_Mode::TabSheet_vel_mode_datShow()
{
    if (filling())
        return;
    Filling guard(this);
    for (Kx2fb_edit* e : dat)
        e->show_value();
}

void TKX2Frame_CanDS402_Velocity_Mode::TabSheet_vel_mode_setShow()
{
    if (filling())
        return;
    Filling guard(this);
    for (Kx2fb_edit* e : set)
        e->show_value();
}

void TKX2Frame_CanDS402_Velocity_Mode::tick()
{
    if (image != 0 || !coe_bus())
        return;
    if (kx2::L().image_flags.load() & IMG_READY) {
        std::lock_guard<std::mutex> g(kx2::L().data_lock);
        if (KX2page_refresh_allowed()) {
            for (Kx2fb_edit* e : dat)
                e->update_from_drive();
            for (Kx2fb_edit* e : set)
                e->update_from_drive();
        }
        utxgraph_update_value_text(&KX2rt.can_6043, &KX2rt.can_6043_l, Panel_vel_mode_velocity_demand_dat, 2);
        utxgraph_update_value_text(&KX2rt.can_6044, &KX2rt.can_6044_l, Panel_vel_mode_control_effort_dat, 2);
    }
    if (PageControl_prf_vel_control->currentIndex() == 1)
        KX2fb_poll(list_set, 6, last_request, KX2FB_SPACING);
    else
        KX2fb_poll(list_dat, 7, last_request, KX2FB_SPACING);
}

void TKX2Frame_CanDS402_Velocity_Mode::show_values()
{
    Filling guard(this);
    for (Kx2fb_edit* e : dat)
        e->show_value();
    for (Kx2fb_edit* e : set)
        e->show_value();
    // Both windows show the runtime values as they are (the file window too).
    {
        std::lock_guard<std::mutex> g(kx2::L().data_lock);
        ui_set_caption(Panel_vel_mode_velocity_demand_dat, QString::number(KX2rt.can_6043));
        ui_set_caption(Panel_vel_mode_control_effort_dat, QString::number(KX2rt.can_6044));
    }
    if (image == 0 && coe_bus()) {
        KX2page_resolve(list_dat, 7);
        KX2page_resolve(list_set, 6);
    }
    start_timer(KX2PAGE_TIMER_MS);
}

void TKX2Frame_CanDS402_Velocity_Mode::set_texts()
{
    GroupBox_DS402_Profile_Vel->setTitle(msg3(txt_title));
    // The page may outlive its fieldbus (the drive changed it): no objects to name then.
    if (!coe_bus())
        return;
    for (Kx2fb_edit* e : dat)
        e->set_caption_par(image);
    for (Kx2fb_edit* e : set)
        e->set_caption_par(image);
    utxgraph_set_par_label(&KX2rt.can_6043, Panel_vel_mode_velocity_demand_str, image);
    utxgraph_set_par_label(&KX2rt.can_6044, Panel_vel_mode_control_effort_str, image);
}

void TKX2Frame_CanDS402_Velocity_Mode::set_edit_state(std::uint8_t)
{
    if (image != 0 || !coe_bus())
        return;
    const std::uint8_t e = Qx.kx2.app.edit_state;
    for (Kx2fb_edit* ed : dat)
        ed->set_state_color(e);
    for (Kx2fb_edit* ed : set)
        ed->set_state_color(e);
}

Vpage* KX2can_vel_mode_make(const _Page_Node*, int image) { return new TKX2Frame_CanDS402_Velocity_Mode(image); }
