// Modbus gear box Disengaging page.
#include "kx2/fieldbus/KX2Frm_mdb_gearbox_sgnc.h"

#include <mutex>

#include "core/Clock.h"
#include "link/Busx.h"
#include "platform/Uix.h"

namespace {

constexpr std::size_t OFF_POS_TYPE = 1664, OFF_MODE = 1672, OFF_DECEL = 1692, OFF_JERK = 1696, OFF_VEL = 1700,
                      OFF_ACC = 1702, OFF_POS = 1704;

std::uint8_t* rt_bytes(void* p) { return static_cast<std::uint8_t*>(p); }

// The master encoder is polled with the page but not shown.
_Obj_Item obj_list[12] = {
    KX2page_item(OFF_POS_TYPE),
    KX2page_item(OFF_MODE),
    KX2page_item(OFF_DECEL),
    KX2page_item(OFF_DECEL + 2),
    KX2page_item(OFF_JERK),
    KX2page_item(OFF_JERK + 2),
    KX2page_item(OFF_VEL),
    KX2page_item(OFF_ACC),
    KX2page_item(OFF_POS),
    KX2page_item(OFF_POS + 2),
    KX2fb_rt_item(&KX2rt.meas_imp_encoder, &KX2rt.meas_imp_encoder_l),
    KX2fb_rt_item(rt_bytes(&KX2rt.meas_imp_encoder) + 2, rt_bytes(&KX2rt.meas_imp_encoder_l) + 2),
};

// The DS402 list: one entry per object.
_Obj_Item obj_list_402[8] = {
    KX2page_item(OFF_MODE),     KX2page_item(OFF_DECEL),
    KX2page_item(OFF_POS_TYPE), KX2page_item(OFF_JERK),
    KX2page_item(OFF_VEL),      KX2page_item(OFF_ACC),
    KX2page_item(OFF_POS),      KX2fb_rt_item(&KX2rt.meas_imp_encoder, &KX2rt.meas_imp_encoder_l),
};

Msg3 txt_title = {"Sgancio", "Disengaging", "D\u00e9sengager"};
Msg3 txt_vel = {"Dati sgancio velocit\u00e0", "Velocity disengagement data",
                "Donn\u00e9es d\u00e9sengagement de vitesse"};
Msg3 txt_pos = {"Dati sgancio posizione", "Position disengagement data", "Donn\u00e9es d\u00e9sengagement de position"};
Msg3 txt_pos_type = {"Tipo Posizione", "Position type", "Type Position"};
Msg3 items_mode[3] = {
    {"[0] Immediato", "[0] Immediate", "[0] Imm\u00e9diat"},
    {"[1] Velocit\u00e0", "[1] Velocity", "[1] vitesse"},
    {"[2] Posizione", "[2] Position", "[2] Position"},
};
Msg3 items_pos_type[2] = {
    {"Assoluta", "Absolute", "Absolue"},
    {"Relativa", "Relative", "R\u00e9lative"},
};
constexpr double MAX32 = 2147483647.0;

std::vector<Kx2fb_edit*> editors(TKX2Frame_mdb_gearbox_sgnc* f)
{
    return {f->vel_sgnc_acc, f->vel_sgnc_jerk, f->pos_sgnc_vel, f->pos_sgnc_acc, f->pos_sgnc_quota};
}

void show_word(TKX2Frame_mdb_gearbox_sgnc* f)
{
    if (!f->Panel_par_cm_vel_flg_dat_pos_sgnc_as_rel)
        return;
    ui_set_caption(f->Panel_par_cm_vel_flg_dat_pos_sgnc_as_rel, KX2page_hex_word(KX2fb_word(f->image, OFF_POS_TYPE)));
}
}  // namespace

TKX2Frame_mdb_gearbox_sgnc::TKX2Frame_mdb_gearbox_sgnc(int img) : TKX2Frame_mdb_gearbox_sgnc(img, false) {}

TKX2Frame_mdb_gearbox_sgnc::TKX2Frame_mdb_gearbox_sgnc(int img, bool ds402_twin)
    : TKX2Frame_fbus(img, 470, 480, ds402_twin ? "GroupBox_DS402_GearBox_sgnc" : "GroupBox_mdb_gearbox_sgnc"),
      ds402(ds402_twin)
{
    const double acc_max = ds402 ? 6000000.0 : MAX32;
    setObjectName(QStringLiteral("TKX2Frame_mdb_gearbox_sgnc"));
    GroupBox_mdb_gearbox_sgnc = group;
    mode_sgnc = add_combo(group, "Panel_grbx_mode_sgnc", "ComboBox_grbx_mode_sgnc", OFF_MODE, -1, items_mode, 3, 170);
    GroupBox_data_sgancio_vel = add_box(group, "GroupBox_data_sgancio_vel");
    vel_sgnc_jerk = add_fedit<std::uint32_t>(GroupBox_data_sgancio_vel, "FlowPanel_grbx_vel_sgnc_jerk", OFF_JERK, 0, 1,
                                             acc_max, 110);
    vel_sgnc_acc = add_fedit<std::uint32_t>(GroupBox_data_sgancio_vel, "FlowPanel_grbx_vel_sgnc_acc", OFF_DECEL, 0, 1,
                                            acc_max, 110);
    GroupBox_data_sgancio_pos = add_box(group, "GroupBox_data_sgancio_pos");
    pos_sgnc_quota = add_fedit<std::int32_t>(GroupBox_data_sgancio_pos, "FlowPanel_grbx_pos_sgnc_quota", OFF_POS, 0,
                                             -2147483648.0, MAX32, 110);
    pos_sgnc_acc =
        add_fedit<std::uint16_t>(GroupBox_data_sgancio_pos, "FlowPanel_grbx_pos_sgnc_acc", OFF_ACC, 0, 1, 60000, 70);
    pos_sgnc_vel =
        add_fedit<std::uint16_t>(GroupBox_data_sgancio_pos, "FlowPanel_grbx_pos_sgnc_vel", OFF_VEL, 0, 1, 10000, 70);
    pos_sgnc_as_rel = add_combo(GroupBox_data_sgancio_pos, "Panel_grbx_pos_sgnc_as_rel",
                                "ComboBox_grbx_pos_sgnc_as_rel", OFF_POS_TYPE, 0, items_pos_type, 2, 110);
    // The DS402 twin has no panel of the whole position type word.
    if (!ds402) {
        Panel_par_cm_vel_flg_dat_pos_sgnc_as_rel = new QLabel(pos_sgnc_as_rel->panel);
        Panel_par_cm_vel_flg_dat_pos_sgnc_as_rel->setObjectName(
            QStringLiteral("Panel_par_cm_vel_flg_dat_pos_sgnc_as_rel"));
        Panel_par_cm_vel_flg_dat_pos_sgnc_as_rel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        Panel_par_cm_vel_flg_dat_pos_sgnc_as_rel->setAlignment(Qt::AlignCenter);
        Panel_par_cm_vel_flg_dat_pos_sgnc_as_rel->setMinimumWidth(60);
        pos_sgnc_as_rel->panel->addRight(Panel_par_cm_vel_flg_dat_pos_sgnc_as_rel);
    }
    connect(mode_sgnc->box, qOverload<int>(&QComboBox::currentIndexChanged), this,
            [this](int) { ComboBox_grbx_mode_sgncChange(); });
    connect(pos_sgnc_as_rel->box, qOverload<int>(&QComboBox::currentIndexChanged), this,
            [this](int) { ComboBox_grbx_pos_sgnc_as_relChange(); });
    finish_layout();
    fit_height();
}

void TKX2Frame_mdb_gearbox_sgnc::ComboBox_grbx_mode_sgncChange()
{
    if (!filling())
        mode_sgnc->store();
}

// Only bit 0 of the position type word changes; the word panel shows it at the next
// show or when a changed bit arrives from the drive.
void TKX2Frame_mdb_gearbox_sgnc::ComboBox_grbx_pos_sgnc_as_relChange()
{
    if (!filling())
        pos_sgnc_as_rel->store();
}

bool TKX2Frame_mdb_gearbox_sgnc::bus_ok() const
{
    if (!ds402)
        return true;
    return KX2fb_coe_bus(image);
}

void TKX2Frame_mdb_gearbox_sgnc::tick()
{
    if (image != 0 || !bus_ok())
        return;
    if (KX2page_refresh_allowed()) {
        std::lock_guard<std::mutex> g(kx2::L().data_lock);
        mode_sgnc->take_polled();
        if (pos_sgnc_as_rel->take_polled())
            show_word(this);
        for (Kx2fb_edit* e : editors(this))
            e->update_from_drive();
    }
    if (ds402)
        KX2fb_poll(obj_list_402, 8, last_request, KX2FB_SPACING);
    else
        KX2fb_poll(obj_list, 12, last_request, KX2FB_SPACING);
}

// Each time the page is shown, the first list read waits one spacing.
void TKX2Frame_mdb_gearbox_sgnc::refresh_all()
{
    TKX2Frame_fbus::refresh_all();
    last_request = std::uint32_t(clock_now_ms());
}

void TKX2Frame_mdb_gearbox_sgnc::show_values()
{
    Filling guard(this);
    for (Kx2fb_edit* e : editors(this))
        e->show_value();
    mode_sgnc->select();
    pos_sgnc_as_rel->select();
    show_word(this);
    if (image == 0 && bus_ok()) {
        if (ds402)
            KX2page_resolve(obj_list_402, 8);
        else
            KX2page_resolve(obj_list, 12);
    }
    start_timer(KX2PAGE_TIMER_MS);
}

void TKX2Frame_mdb_gearbox_sgnc::set_texts()
{
    GroupBox_mdb_gearbox_sgnc->setTitle(msg3(txt_title));
    GroupBox_data_sgancio_vel->setTitle(msg3(txt_vel));
    GroupBox_data_sgancio_pos->setTitle(msg3(txt_pos));
    if (bus_ok()) {
        mode_sgnc->label(image);
        if (ds402)
            pos_sgnc_as_rel->label(image);
        else
            pos_sgnc_as_rel->label_text(image, txt_pos_type);
        for (Kx2fb_edit* e : editors(this))
            e->set_caption_par(image);
    }
    {
        Filling guard(this);
        mode_sgnc->fill();
        pos_sgnc_as_rel->fill();
    }
}

void TKX2Frame_mdb_gearbox_sgnc::set_edit_state(std::uint8_t)
{
    if (image != 0 || !bus_ok())
        return;
    const std::uint8_t e = Qx.kx2.app.edit_state;
    mode_sgnc->set_state(e);
    pos_sgnc_as_rel->set_state(e);
    for (Kx2fb_edit* ed : editors(this))
        ed->set_state_color(e);
}

Vpage* KX2mdb_gearbox_sgnc_make(const _Page_Node*, int image) { return new TKX2Frame_mdb_gearbox_sgnc(image); }
