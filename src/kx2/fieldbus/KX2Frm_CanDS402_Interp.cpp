// CANopen (and EtherCAT) DS402 interpolation page.
#include "kx2/fieldbus/KX2Frm_CanDS402_Interp.h"

#include <mutex>

#include "controls/Utxgraph.h"
#include "kx2/fieldbus/KX2Frm_CanDS402_Position.h"
#include "link/Busx.h"
#include "link/Comx.h"
#include "model/Kx2rt.h"
#include "platform/Uix.h"

namespace {

constexpr std::size_t OFF_MODE = 7156, OFF_POSITION = 7160, OFF_TIME_UNITS = 7168, OFF_TIME_INDEX = 7169;

_Kx2_Rt& R = KX2rt;

_Obj_Item obj_list[6] = {
    KX2page_item(OFF_MODE),
    KX2page_item(OFF_POSITION),
    KX2page_item(OFF_TIME_UNITS),
    KX2page_item(OFF_TIME_INDEX),
    KX2fb_rt_item(&R.can_6064, &R.can_6064_l),
    KX2fb_rt_item(&R.position_error, &R.position_error_l),
};

Msg3 txt_title = {"Interpolatore", "Interpolation", "Interpolation"};

}  // namespace

TKX2Frame_CanDS402_Interp::TKX2Frame_CanDS402_Interp(int img) : TKX2Frame_fbus(img, 560, 270, "GroupBox_DS402_Interpol")
{
    setObjectName(QStringLiteral("TKX2Frame_CanDS402_Interp"));
    GroupBox_DS402_Interpol = group;
    Panel_ip_interpol_mode_select_dat =
        add_value(group, "Panel_ip_interpol_mode_select_srt", "Panel_ip_interpol_mode_select_dat",
                  &Panel_ip_interpol_mode_select_srt);
    Panel_ip_interp_position_dat =
        add_value(group, "Panel_ip_interp_position_srt", "Panel_ip_interp_position_dat", &Panel_ip_interp_position_srt);
    Panel_ip_time_units_dat =
        add_value(group, "Panel_ip_time_units_srt", "Panel_ip_time_units_dat", &Panel_ip_time_units_srt);
    Panel_ip_time_index_dat =
        add_value(group, "Panel_ip_time_index_srt", "Panel_ip_time_index_dat", &Panel_ip_time_index_srt);
    Panel_pos_mis_dat = add_value(group, "Panel_pos_mis_str", "Panel_pos_mis_dat", &Panel_pos_mis_str);
    Panel_pos_error_dat = add_value(group, "Panel_pos_error_str", "Panel_pos_error_dat", &Panel_pos_error_str);
    finish_layout();
    fit_height();
}

void TKX2Frame_CanDS402_Interp::show_values()
{
    Filling guard(this);
    const std::uint8_t* raw = KX2page_image(image).raw;
    std::int16_t mode;
    std::int32_t position;
    std::memcpy(&mode, raw + OFF_MODE, 2);
    std::memcpy(&position, raw + OFF_POSITION, 4);
    ui_set_caption(Panel_ip_interpol_mode_select_dat, QString::number(mode));
    ui_set_caption(Panel_ip_interp_position_dat, QString::number(position));
    ui_set_caption(Panel_ip_time_units_dat, QString::number(raw[OFF_TIME_UNITS]));
    ui_set_caption(Panel_ip_time_index_dat, QString::number(std::int8_t(raw[OFF_TIME_INDEX])));
    if (KX2pos_show_live(image, Panel_pos_mis_dat, Panel_pos_error_dat))
        KX2page_resolve(obj_list, 6);
    start_timer(KX2PAGE_TIMER_MS);
    fit_height();
}

void TKX2Frame_CanDS402_Interp::set_texts()
{
    Filling guard(this);
    GroupBox_DS402_Interpol->setTitle(msg3(txt_title));
    // The page may outlive its fieldbus (the drive changed it): no objects to name then.
    if (!coe_bus())
        return;
    std::uint8_t* raw = KX2page_image(image).raw;
    utxgraph_set_par_label(raw + OFF_MODE, Panel_ip_interpol_mode_select_srt, image);
    utxgraph_set_par_label(raw + OFF_POSITION, Panel_ip_interp_position_srt, image);
    utxgraph_set_par_label(raw + OFF_TIME_UNITS, Panel_ip_time_units_srt, image);
    utxgraph_set_par_label(raw + OFF_TIME_INDEX, Panel_ip_time_index_srt, image);
    KX2pos_label_live(image, Panel_pos_mis_str, Panel_pos_error_str);
}

void TKX2Frame_CanDS402_Interp::tick()
{
    if (image != 0 || !coe_bus())
        return;
    if (!(kx2::L().image_flags.load() & IMG_READY))
        return;
    {
        // The drive's interpolation objects are shown as they change whoever is in
        // control; the time units are unsigned (1..255).
        std::lock_guard<std::mutex> g(kx2::L().data_lock);
        std::uint8_t* raw = KX2page_image(0).raw;
        utxgraph_update_value_text(raw + OFF_MODE, KX2page_landing(OFF_MODE), Panel_ip_interpol_mode_select_dat, 2);
        utxgraph_update_value_text(raw + OFF_POSITION, KX2page_landing(OFF_POSITION), Panel_ip_interp_position_dat, 4);
        utxgraph_update_value_num(raw + OFF_TIME_UNITS, KX2page_landing(OFF_TIME_UNITS), Panel_ip_time_units_dat, 1);
        utxgraph_update_value_text(raw + OFF_TIME_INDEX, KX2page_landing(OFF_TIME_INDEX), Panel_ip_time_index_dat, 1);
        KX2pos_update_live(Panel_pos_mis_dat, Panel_pos_error_dat);
    }
    KX2page_poll(obj_list, 6, last_request);
}

Vpage* KX2can_interp_make(const _Page_Node*, int image) { return new TKX2Frame_CanDS402_Interp(image); }
