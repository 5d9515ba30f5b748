// DS402 torque mode page.
#include "kx2/fieldbus/KX2Frm_CanDS402_Torque.h"

#include <QSignalBlocker>
#include <mutex>

#include "controls/Utxgraph.h"
#include "core/Utx.h"
#include "link/Busx.h"
#include "link/Comx.h"
#include "platform/Uix.h"

namespace {

constexpr std::size_t OFF_TARGET = 5370, OFF_SLOPE = 7140, OFF_PROFILE = 7144;
// The CANopen and EtherCAT dictionary class.
constexpr int DICT_DS402 = 2;

_Obj_Item obj_list[4] = {
    KX2page_item(OFF_TARGET),
    KX2fb_rt_item(&KX2rt.can_6077, &KX2rt.can_6077_l),
    KX2page_item(OFF_SLOPE),
    KX2page_item(OFF_PROFILE),
};

Msg3 txt_title = {"Modo Coppia", "Torque Mode", "Mode Couple "};
Msg3 items_profile[2] = {
    {"[-1] Immediato", "[-1] Immediate", "[-1] Imm\u00e9diat"},
    {"[ 0] Rampa lineare", "[ 0] Linear ramp", "[ 0] Linear ramp"},
};

std::int16_t read_i16(const std::uint8_t* p)
{
    std::int16_t v;
    std::memcpy(&v, p, 2);
    return v;
}
}  // namespace

int KX2can_torque_profile_item(std::int16_t value) { return utx_code_is_zero(value); }
std::int16_t KX2can_torque_profile_value(int item) { return item == 1 ? 0 : -1; }

TKX2Frame_CanDS402_Torque::TKX2Frame_CanDS402_Torque(int img) : TKX2Frame_fbus(img, 470, 230, "GroupBox_DS402_Torque")
{
    setObjectName(QStringLiteral("TKX2Frame_CanDS402_Torque"));
    GroupBox_DS402_Torque = group;
    target_torque = add_fedit<std::int16_t>(group, "FlowPanel_target_torque", OFF_TARGET, 0, -2500, 2500, 80);
    torque_slope = add_fedit<std::uint32_t>(group, "FlowPanel_torque_slope", OFF_SLOPE, 0, 1, 25000, 80);
    profile_type = add_combo(group, "Panel_torque_profile_type", "ComboBox_torque_profile_type", OFF_PROFILE, -1,
                             items_profile, 2, 170);
    Panel_prf_torque_actual_value_dat = add_value(group, "Panel_torque_actual_value_str",
                                                  "Panel_prf_torque_actual_value_dat", &Panel_torque_actual_value_str);
    connect(profile_type->box, qOverload<int>(&QComboBox::currentIndexChanged), this,
            [this](int) { ComboBox_torque_profile_typeChange(); });
    finish_layout();
    fit_height();
}

void TKX2Frame_CanDS402_Torque::select_profile_type()
{
    const QSignalBlocker block(profile_type->box);
    profile_type->box->setCurrentIndex(KX2can_torque_profile_item(read_i16(KX2page_image(image).raw + OFF_PROFILE)));
}

void TKX2Frame_CanDS402_Torque::ComboBox_torque_profile_typeChange()
{
    const int item = profile_type->box->currentIndex();
    if (filling() || item < 0)
        return;
    const std::int16_t v = KX2can_torque_profile_value(item);
    link_commit_edit(KX2page_image(image).raw + OFF_PROFILE, &v, sizeof v);
    if (image == 0)
        KX2com_write_par_cfg(KX2page_image(0).raw + OFF_PROFILE);
}

void TKX2Frame_CanDS402_Torque::tick()
{
    if (image != 0 || !coe_bus())
        return;
    if (kx2::L().image_flags.load() & IMG_READY) {
        std::lock_guard<std::mutex> g(kx2::L().data_lock);
        if (KX2page_refresh_allowed()) {
            if (utxgraph_update_value_num(KX2page_image(0).raw + OFF_PROFILE, KX2page_landing(OFF_PROFILE), nullptr, 2))
                select_profile_type();
            target_torque->update_from_drive();
            torque_slope->update_from_drive();
        }
        utxgraph_update_value_text(&KX2rt.can_6077, &KX2rt.can_6077_l, Panel_prf_torque_actual_value_dat, 2);
    }
    KX2page_poll(obj_list, 4, last_request, DICT_DS402);
}

void TKX2Frame_CanDS402_Torque::show_values()
{
    Filling guard(this);
    select_profile_type();
    target_torque->show_value();
    torque_slope->show_value();
    if (image == 0) {
        if (coe_bus())
            KX2page_resolve(obj_list, 4);
        std::lock_guard<std::mutex> g(kx2::L().data_lock);
        ui_set_caption(Panel_prf_torque_actual_value_dat, QString::number(KX2rt.can_6077));
        KX2rt.can_6077_l = KX2rt.can_6077;
    } else {
        ui_set_caption(Panel_prf_torque_actual_value_dat, QString::fromLatin1(KX2FB_DASH5));
    }
    start_timer(KX2PAGE_TIMER_MS);
}

void TKX2Frame_CanDS402_Torque::set_texts()
{
    GroupBox_DS402_Torque->setTitle(msg3(txt_title));
    {
        Filling guard(this);
        profile_type->fill();
        select_profile_type();
    }
    // The page may outlive its fieldbus (the drive changed it): no objects to name then.
    if (!coe_bus())
        return;
    profile_type->label(image);
    target_torque->set_caption_par(image);
    torque_slope->set_caption_par(image);
    utxgraph_set_par_label(&KX2rt.can_6077, Panel_torque_actual_value_str, image);
}

void TKX2Frame_CanDS402_Torque::set_edit_state(std::uint8_t)
{
    if (image != 0 || !coe_bus())
        return;
    const std::uint8_t e = Qx.kx2.app.edit_state;
    profile_type->set_state(e);
    target_torque->set_state_color(e);
    torque_slope->set_state_color(e);
}

Vpage* KX2can_torque_make(const _Page_Node*, int image) { return new TKX2Frame_CanDS402_Torque(image); }
