// CANopen (and EtherCAT) DS402 page of the position move started by the input x.
#include "kx2/fieldbus/KX2Frm_CanDS402_Pos_Inx_Tac.h"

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

constexpr std::size_t OFF_POS_TAC = 1748;

_Kx2_Rt& R = KX2rt;

_Obj_Item obj_list[4] = {
    KX2page_item(OFF_POS_TAC),
    KX2page_item(KX2POS_OFF_FLAGS),
    KX2fb_rt_item(&R.can_6064, &R.can_6064_l),
    KX2fb_rt_item(&R.position_error, &R.position_error_l),
};

Msg3 txt_title = {"Posizionamento - Input x", "Positioning - Input x", "Positionnement - Entr\u00e9e x"};
Msg3 txt_enable = {"Abilita posizionamento - input x", "Enable positioning - input x",
                   "Activer positionnement - Entr\u00e9e x"};

}  // namespace

TKX2Frame_CanDS402_Pos_Inx_Tac::TKX2Frame_CanDS402_Pos_Inx_Tac(int img)
    : TKX2Frame_fbus(img, 600, 330, "GroupBox_Inx_posizionamento")
{
    setObjectName(QStringLiteral("TKX2Frame_CanDS402_Pos_Inx_Tac"));
    GroupBox_Inx_posizionamento = group;
    pos_tac = add_fedit<std::int32_t>(group, "FlowPanel_pos_tac", OFF_POS_TAC, 0, -2147483648.0, 2147483647.0, 110);
    Upanel* row = add_host(group, "Panel_enable_inx_tac_row");
    Panel_flgx_pos = pagestyle_value_panel(row, "Panel_flgx_pos", 50);
    row->addRight(Panel_flgx_pos);
    Panel_enable_inx_tac_on_off = pagestyle_value_panel(row, "Panel_enable_inx_tac_on_off", 50);
    row->addRight(Panel_enable_inx_tac_on_off);
    CheckBox_enable_inx_tac = new QCheckBox(row);
    CheckBox_enable_inx_tac->setObjectName(QStringLiteral("CheckBox_enable_inx_tac"));
    row->addRight(CheckBox_enable_inx_tac);
    Panel_pos_mis_dat = add_value(group, "Panel_pos_mis_str", "Panel_pos_mis_dat", &Panel_pos_mis_str);
    Panel_pos_error_dat = add_value(group, "Panel_pos_error_str", "Panel_pos_error_dat", &Panel_pos_error_str);
    connect(CheckBox_enable_inx_tac, &QCheckBox::clicked, this, [this] { CheckBox_enable_inx_tacClick(); });
    finish_layout();
    fit_height();
}

void TKX2Frame_CanDS402_Pos_Inx_Tac::show_flags()
{
    const std::uint8_t flags = KX2page_image(image).raw[KX2POS_OFF_FLAGS];
    const QSignalBlocker block(CheckBox_enable_inx_tac);
    utx_set_on_off(CheckBox_enable_inx_tac, Panel_enable_inx_tac_on_off, (flags >> KX2POS_BIT_INPUT_X) & 1u);
    ui_set_caption(Panel_flgx_pos, KX2pos_flags_hex(flags));
}

void TKX2Frame_CanDS402_Pos_Inx_Tac::CheckBox_enable_inx_tacClick()
{
    if (filling() || !CheckBox_enable_inx_tac->isEnabled())
        return;
    const bool on = utx_check_on_off(CheckBox_enable_inx_tac, Panel_enable_inx_tac_on_off) != 0;
    ui_set_caption(Panel_flgx_pos, KX2pos_flags_hex(KX2pos_set_flag(image, KX2POS_BIT_INPUT_X, on)));
}

void TKX2Frame_CanDS402_Pos_Inx_Tac::show_values()
{
    Filling guard(this);
    show_flags();
    pos_tac->show_value();
    if (KX2pos_show_live(image, Panel_pos_mis_dat, Panel_pos_error_dat))
        KX2page_resolve(obj_list, 4);
    start_timer(KX2PAGE_TIMER_MS);
    fit_height();
}

void TKX2Frame_CanDS402_Pos_Inx_Tac::set_texts()
{
    Filling guard(this);
    GroupBox_Inx_posizionamento->setTitle(msg3(txt_title));
    // The page may outlive its fieldbus (the drive changed it): no objects to name then.
    if (!coe_bus())
        return;
    utxgraph_set_par_index_text(KX2page_image(image).raw + KX2POS_OFF_FLAGS, CheckBox_enable_inx_tac,
                                msg3(txt_enable).toUtf8().constData(), nullptr, image);
    pos_tac->set_caption_par(image);
    KX2pos_label_live(image, Panel_pos_mis_str, Panel_pos_error_str);
}

void TKX2Frame_CanDS402_Pos_Inx_Tac::set_edit_state(std::uint8_t)
{
    if (image != 0 || !KX2fb_coe_bus(0))
        return;
    const std::uint8_t e = Qx.kx2.app.edit_state;
    pos_tac->set_state_color(e);
    utxgraph_set_par_state_label(KX2page_image(0).raw + KX2POS_OFF_FLAGS, CheckBox_enable_inx_tac,
                                 Panel_enable_inx_tac_on_off, e);
}

void TKX2Frame_CanDS402_Pos_Inx_Tac::tick()
{
    if (image != 0 || !KX2fb_coe_bus(0))
        return;
    if (!(kx2::L().image_flags.load() & IMG_READY))
        return;
    {
        std::lock_guard<std::mutex> g(kx2::L().data_lock);
        if (KX2page_refresh_allowed()) {
            if (KX2pos_take_flags()) {
                Filling guard(this);
                show_flags();
            }
            pos_tac->update_from_drive();
        }
        KX2pos_update_live(Panel_pos_mis_dat, Panel_pos_error_dat);
    }
    KX2fb_poll(obj_list, 4, last_request, KX2FB_SPACING_SLOW);
}

Vpage* KX2can_pos_inx_make(const _Page_Node*, int image) { return new TKX2Frame_CanDS402_Pos_Inx_Tac(image); }
