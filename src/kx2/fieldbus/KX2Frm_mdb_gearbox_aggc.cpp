// Modbus gear box Engaging page.
#include "kx2/fieldbus/KX2Frm_mdb_gearbox_aggc.h"

#include <mutex>

#include "core/Clock.h"
#include "link/Busx.h"

namespace {
constexpr std::size_t OFF_MODE = 1670, OFF_ACC = 1680, OFF_JERK = 1684, OFF_POS = 1688;

std::uint8_t* rt_bytes(void* p) { return static_cast<std::uint8_t*>(p); }

// The master encoder is polled with the page but not shown.
_Obj_Item obj_list[9] = {
    KX2page_item(OFF_MODE),
    KX2page_item(OFF_ACC),
    KX2page_item(OFF_ACC + 2),
    KX2page_item(OFF_JERK),
    KX2page_item(OFF_JERK + 2),
    KX2page_item(OFF_POS),
    KX2page_item(OFF_POS + 2),
    KX2fb_rt_item(&KX2rt.meas_imp_encoder, &KX2rt.meas_imp_encoder_l),
    KX2fb_rt_item(rt_bytes(&KX2rt.meas_imp_encoder) + 2, rt_bytes(&KX2rt.meas_imp_encoder_l) + 2),
};

// The DS402 list: one entry per object.
_Obj_Item obj_list_402[5] = {
    KX2page_item(OFF_MODE),
    KX2page_item(OFF_ACC),
    KX2page_item(OFF_JERK),
    KX2page_item(OFF_POS),
    KX2fb_rt_item(&KX2rt.meas_imp_encoder, &KX2rt.meas_imp_encoder_l),
};

Msg3 txt_title = {"Aggancio", "Engaging", "Engageant"};
Msg3 txt_vel = {"Dati aggancio velocit\u00e0", "Velocity engagement data", "Donn\u00e9es d'engagement de vitesse"};
Msg3 txt_pos = {"Dati aggancio posizione", "Position engagement data", "Donn\u00e9es d'engagement de position"};
Msg3 items_mode[3] = {
    {"[0] Immediato", "[0] Immediate", "[0] Imm\u00e9diat"},
    {"[1] Velocit\u00e0", "[1] Velocity", "[1] vitesse"},
    {"[2] Posizione", "[2] Position", "[2] Position"},
};
constexpr double MAX32 = 2147483647.0;

std::vector<Kx2fb_edit*> editors(TKX2Frame_mdb_gearbox_aggc* f)
{
    return {f->vel_aggc_acc, f->vel_aggc_jerk, f->pos_aggc_quota};
}
}  // namespace

TKX2Frame_mdb_gearbox_aggc::TKX2Frame_mdb_gearbox_aggc(int img) : TKX2Frame_mdb_gearbox_aggc(img, false) {}

TKX2Frame_mdb_gearbox_aggc::TKX2Frame_mdb_gearbox_aggc(int img, bool ds402_twin)
    : TKX2Frame_fbus(img, 470, 330, ds402_twin ? "GroupBox_DS402_GearBox_aggc" : "GroupBox_mdb_gearbox_aggc"),
      ds402(ds402_twin)
{
    const double acc_max = ds402 ? 6000000.0 : MAX32;
    setObjectName(QStringLiteral("TKX2Frame_mdb_gearbox_aggc"));
    GroupBox_mdb_gearbox_aggc = group;
    mode_aggc = add_combo(group, "Panel_grbx_mode_aggc", "ComboBox_grbx_mode_aggc", OFF_MODE, -1, items_mode, 3, 170);
    GroupBox_data_aggancio_vel = add_box(group, "GroupBox_data_aggancio_vel");
    vel_aggc_jerk = add_fedit<std::uint32_t>(GroupBox_data_aggancio_vel, "FlowPanel_grbx_vel_aggc_jerk", OFF_JERK, 0, 1,
                                             acc_max, 110);
    vel_aggc_acc = add_fedit<std::uint32_t>(GroupBox_data_aggancio_vel, "FlowPanel_grbx_vel_aggc_acc", OFF_ACC, 0, 1,
                                            acc_max, 110);
    GroupBox_data_aggancio_pos = add_box(group, "GroupBox_data_aggancio_pos");
    pos_aggc_quota =
        add_fedit<std::int32_t>(GroupBox_data_aggancio_pos, "FlowPanel_grbx_pos_aggc_quota", OFF_POS, 0, 0, MAX32, 110);
    connect(mode_aggc->box, qOverload<int>(&QComboBox::currentIndexChanged), this,
            [this](int) { ComboBox_grbx_mode_aggcChange(); });
    finish_layout();
    fit_height();
}

void TKX2Frame_mdb_gearbox_aggc::ComboBox_grbx_mode_aggcChange()
{
    if (!filling())
        mode_aggc->store();
}

bool TKX2Frame_mdb_gearbox_aggc::bus_ok() const
{
    if (!ds402)
        return true;
    return KX2fb_coe_bus(image);
}

void TKX2Frame_mdb_gearbox_aggc::tick()
{
    if (image != 0 || !bus_ok())
        return;
    if (KX2page_refresh_allowed()) {
        std::lock_guard<std::mutex> g(kx2::L().data_lock);
        mode_aggc->take_polled();
        for (Kx2fb_edit* e : editors(this))
            e->update_from_drive();
    }
    if (ds402)
        KX2fb_poll(obj_list_402, 5, last_request, KX2FB_SPACING);
    else
        KX2fb_poll(obj_list, 9, last_request, KX2FB_SPACING);
}

// Each time the page is shown, the first list read waits one spacing.
void TKX2Frame_mdb_gearbox_aggc::refresh_all()
{
    TKX2Frame_fbus::refresh_all();
    last_request = std::uint32_t(clock_now_ms());
}

void TKX2Frame_mdb_gearbox_aggc::show_values()
{
    Filling guard(this);
    for (Kx2fb_edit* e : editors(this))
        e->show_value();
    mode_aggc->select();
    if (image == 0 && bus_ok()) {
        if (ds402)
            KX2page_resolve(obj_list_402, 5);
        else
            KX2page_resolve(obj_list, 9);
    }
    start_timer(KX2PAGE_TIMER_MS);
}

void TKX2Frame_mdb_gearbox_aggc::set_texts()
{
    GroupBox_mdb_gearbox_aggc->setTitle(msg3(txt_title));
    GroupBox_data_aggancio_vel->setTitle(msg3(txt_vel));
    GroupBox_data_aggancio_pos->setTitle(msg3(txt_pos));
    if (bus_ok()) {
        mode_aggc->label(image);
        for (Kx2fb_edit* e : editors(this))
            e->set_caption_par(image);
    }
    Filling guard(this);
    mode_aggc->fill();
}

void TKX2Frame_mdb_gearbox_aggc::set_edit_state(std::uint8_t)
{
    if (image != 0 || !bus_ok())
        return;
    const std::uint8_t e = Qx.kx2.app.edit_state;
    mode_aggc->set_state(e);
    for (Kx2fb_edit* ed : editors(this))
        ed->set_state_color(e);
}

Vpage* KX2mdb_gearbox_aggc_make(const _Page_Node*, int image) { return new TKX2Frame_mdb_gearbox_aggc(image); }
