// CANopen (and EtherCAT) DS402 position setting page.
#include "kx2/fieldbus/KX2Frm_CanDS402_Pos_Crtl.h"

#include <QSignalBlocker>
#include <mutex>

#include "controls/Pagestyle.h"
#include "controls/Utxgraph.h"
#include "core/Utx.h"
#include "kx2/fieldbus/KX2Frm_CanDS402_Position.h"
#include "link/Busx.h"
#include "link/Comx.h"
#include "model/Kx2rt.h"
#include "platform/Uix.h"

namespace {

constexpr std::size_t OFF_ERROR_WIN = 1344, OFF_ERROR_TIME = 1352, OFF_MAX = 1760, OFF_MIN = 1756,
                      OFF_HOME_OFFSET = 1752;

_Kx2_Rt& R = KX2rt;

_Obj_Item obj_list[8] = {
    KX2page_item(OFF_ERROR_WIN),
    KX2page_item(OFF_ERROR_TIME),
    KX2page_item(OFF_MAX),
    KX2page_item(OFF_MIN),
    KX2page_item(OFF_HOME_OFFSET),
    KX2page_item(KX2POS_OFF_FLAGS),
    KX2fb_rt_item(&R.can_6064, &R.can_6064_l),
    KX2fb_rt_item(&R.position_error, &R.position_error_l),
};

Msg3 txt_title = {"Pos. Impostazioni", "Position Setting", "R\u00e9glage position"};
Msg3 txt_limits = {"Abilita limiti posizione", "Enable position limits", "Activer les limites de position"};
Msg3 txt_torque = {"Abilita Pos-limite coppia", "Enable Pos-Torque limit", "Activer Pos-Limite de couple"};

std::vector<Kx2fb_edit*> editors(TKX2Frame_CanDS402_Pos_Crtl* f)
{
    return {f->pos_error_win, f->pos_error_time_out, f->pos_LimitPosMax, f->pos_LimitPosMin, f->pos_home_offset};
}

// A row with a check box, its on/off panel and the flag byte's hex panel.
void check_row(TKX2Frame_CanDS402_Pos_Crtl* f, const char* row_name, const char* box_name, const char* panel_name,
               const char* hex_name, QCheckBox** box, QLabel** panel, QLabel** hex)
{
    Upanel* row = f->add_host(f->group, row_name);
    *hex = pagestyle_value_panel(row, hex_name, 50);
    row->addRight(*hex);
    *panel = pagestyle_value_panel(row, panel_name, 50);
    row->addRight(*panel);
    *box = new QCheckBox(row);
    (*box)->setObjectName(QString::fromUtf8(box_name));
    row->addRight(*box);
}

}  // namespace

TKX2Frame_CanDS402_Pos_Crtl::TKX2Frame_CanDS402_Pos_Crtl(int img)
    : TKX2Frame_fbus(img, 600, 380, "GroupBox_DS402_Pos_crtl")
{
    setObjectName(QStringLiteral("TKX2Frame_CanDS402_Pos_Crtl"));
    GroupBox_DS402_Pos_crtl = group;
    pos_error_win = add_fedit<std::uint32_t>(group, "FlowPanel_pos_error_win", OFF_ERROR_WIN, 0, 0, 4294967295.0, 110);
    pos_error_time_out =
        add_fedit<std::uint16_t>(group, "FlowPanel_pos_error_time_out", OFF_ERROR_TIME, 0, 1, 10000, 110);
    pos_LimitPosMax =
        add_fedit<std::int32_t>(group, "FlowPanel_pos_LimitPosMax", OFF_MAX, 0, -2147483648.0, 2147483647.0, 110);
    pos_LimitPosMin =
        add_fedit<std::int32_t>(group, "FlowPanel_pos_LimitPosMin", OFF_MIN, 0, -2147483648.0, 2147483647.0, 110);
    pos_home_offset = add_fedit<std::int32_t>(group, "FlowPanel_pos_home_offset", OFF_HOME_OFFSET, 0, -2147483648.0,
                                              2147483647.0, 110);
    check_row(this, "Panel_enable_pos_limit_row", "CheckBox_enable_pos_limit", "Panel_enable_pos_limit",
              "Panel_posflg_lim_pos", &CheckBox_enable_pos_limit, &Panel_enable_pos_limit, &Panel_posflg_lim_pos);
    check_row(this, "Panel_pos_torque_limit_row", "CheckBox_pos_torque_limit", "Panel_pos_torque_limit",
              "Panel_posflg_torque_lim", &CheckBox_pos_torque_limit, &Panel_pos_torque_limit, &Panel_posflg_torque_lim);
    Panel_pos_mis_dat = add_value(group, "Panel_pos_mis_str", "Panel_pos_mis_dat", &Panel_pos_mis_str);
    Panel_pos_error_dat = add_value(group, "Panel_pos_error_str", "Panel_pos_error_dat", &Panel_pos_error_str);
    connect(CheckBox_enable_pos_limit, &QCheckBox::clicked, this, [this] { CheckBox_enable_pos_limitClick(); });
    connect(CheckBox_pos_torque_limit, &QCheckBox::clicked, this, [this] { CheckBox_pos_torque_limitClick(); });
    finish_layout();
    fit_height();
}

void TKX2Frame_CanDS402_Pos_Crtl::show_flags()
{
    const std::uint8_t flags = KX2page_image(image).raw[KX2POS_OFF_FLAGS];
    const QSignalBlocker b1(CheckBox_enable_pos_limit), b2(CheckBox_pos_torque_limit);
    utx_set_on_off(CheckBox_enable_pos_limit, Panel_enable_pos_limit, (flags >> KX2POS_BIT_LIMITS) & 1u);
    utx_set_on_off(CheckBox_pos_torque_limit, Panel_pos_torque_limit, (flags >> KX2POS_BIT_TORQUE_LIMIT) & 1u);
    ui_set_caption(Panel_posflg_lim_pos, KX2pos_flags_hex(flags));
    ui_set_caption(Panel_posflg_torque_lim, KX2pos_flags_hex(flags));
}

void TKX2Frame_CanDS402_Pos_Crtl::CheckBox_enable_pos_limitClick()
{
    if (filling() || !CheckBox_enable_pos_limit->isEnabled())
        return;
    const bool on = utx_check_on_off(CheckBox_enable_pos_limit, Panel_enable_pos_limit) != 0;
    const QString hex = KX2pos_flags_hex(KX2pos_set_flag(image, KX2POS_BIT_LIMITS, on));
    ui_set_caption(Panel_posflg_lim_pos, hex);
    ui_set_caption(Panel_posflg_torque_lim, hex);
}

void TKX2Frame_CanDS402_Pos_Crtl::CheckBox_pos_torque_limitClick()
{
    if (filling() || !CheckBox_pos_torque_limit->isEnabled())
        return;
    const bool on = utx_check_on_off(CheckBox_pos_torque_limit, Panel_pos_torque_limit) != 0;
    const QString hex = KX2pos_flags_hex(KX2pos_set_flag(image, KX2POS_BIT_TORQUE_LIMIT, on));
    ui_set_caption(Panel_posflg_lim_pos, hex);
    ui_set_caption(Panel_posflg_torque_lim, hex);
}

void TKX2Frame_CanDS402_Pos_Crtl::show_values()
{
    Filling guard(this);
    for (Kx2fb_edit* e : editors(this))
        e->show_value();
    show_flags();
    if (KX2pos_show_live(image, Panel_pos_mis_dat, Panel_pos_error_dat))
        KX2page_resolve(obj_list, 8);
    start_timer(KX2PAGE_TIMER_MS);
    fit_height();
}

void TKX2Frame_CanDS402_Pos_Crtl::set_texts()
{
    Filling guard(this);
    GroupBox_DS402_Pos_crtl->setTitle(msg3(txt_title));
    // The page may outlive its fieldbus (the drive changed it): no objects to name then.
    if (!coe_bus())
        return;
    std::uint8_t* flags = KX2page_image(image).raw + KX2POS_OFF_FLAGS;
    utxgraph_set_par_index_text(flags, CheckBox_enable_pos_limit, msg3(txt_limits).toUtf8().constData(), nullptr,
                                image);
    utxgraph_set_par_index_text(flags, CheckBox_pos_torque_limit, msg3(txt_torque).toUtf8().constData(), nullptr,
                                image);
    for (Kx2fb_edit* e : editors(this))
        e->set_caption_par(image);
    KX2pos_label_live(image, Panel_pos_mis_str, Panel_pos_error_str);
}

void TKX2Frame_CanDS402_Pos_Crtl::set_edit_state(std::uint8_t)
{
    if (image != 0 || !KX2fb_coe_bus(0))
        return;
    const std::uint8_t e = Qx.kx2.app.edit_state;
    for (Kx2fb_edit* ed : editors(this))
        ed->set_state_color(e);
    std::uint8_t* flags = KX2page_image(0).raw + KX2POS_OFF_FLAGS;
    utxgraph_set_par_state_label(flags, CheckBox_enable_pos_limit, Panel_enable_pos_limit, e);
    utxgraph_set_par_state_label(flags, CheckBox_pos_torque_limit, Panel_pos_torque_limit, e);
}

void TKX2Frame_CanDS402_Pos_Crtl::tick()
{
    if (image != 0 || !KX2fb_coe_bus(0))
        return;
    if (!(kx2::L().image_flags.load() & IMG_READY))
        return;
    {
        std::lock_guard<std::mutex> g(kx2::L().data_lock);
        if (KX2page_refresh_allowed()) {
            for (Kx2fb_edit* e : editors(this))
                e->update_from_drive();
            if (KX2pos_take_flags()) {
                Filling guard(this);
                show_flags();
            }
        }
        KX2pos_update_live(Panel_pos_mis_dat, Panel_pos_error_dat);
    }
    KX2fb_poll(obj_list, 8, last_request, KX2FB_SPACING);
}

Vpage* KX2can_pos_ctrl_make(const _Page_Node*, int image) { return new TKX2Frame_CanDS402_Pos_Crtl(image); }
