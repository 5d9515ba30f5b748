// EtherCAT DC sync page.
#include "kx2/fieldbus/KX2Frm_Ecat_DC_Sync.h"

#include "controls/Utxgraph.h"
#include "kx2/fieldbus/Kx2ecatctrl.h"
#include "model/Kx2rt.h"
#include "platform/Uix.h"

namespace {
Msg3 txt_par = {"DC Sync parametri", "DC Sync parameters", "DC Sync Param\u00e8tres"};
Msg3 txt_ctrl = {"DC Sync Control", "DC Sync Control", "DC Sync Commande"};

_Kx2_Rt& R = KX2rt;

// Registers of the general dictionary, then the CANopen object: a list read carries
// one dictionary class.
_Obj_Item registers[8] = {
    KX2fb_rt_item(&R.esc_dc_activation, &R.esc_dc_activation_l),
    KX2fb_rt_item(&R.esc_wd_divider, &R.esc_wd_divider_l),
    KX2fb_rt_item(&R.esc_wd_time_pd, &R.esc_wd_time_pd_l),
    KX2fb_rt_item(&R.esc_sync0_cycle, &R.esc_sync0_cycle_l),
    KX2fb_rt_item(&R.esc_systime_diff, &R.esc_systime_diff_l),
    KX2fb_rt_item(&R.esc_speed_counter_start, &R.esc_speed_counter_start_l),
    KX2fb_rt_item(&R.esc_systime_filter, &R.esc_systime_filter_l),
    KX2fb_rt_item(&R.esc_speed_counter_filter, &R.esc_speed_counter_filter_l),
};
_Obj_Item objects[1] = {KX2fb_rt_item(&R.can_2057, &R.can_2057_l)};

void set(QLabel* l, const QString& text) { ui_set_caption(l, text); }
QString bit(unsigned v, unsigned n) { return QString::number((v >> n) & 1u); }
QString hex2(unsigned v) { return QStringLiteral("%1").arg(v, 2, 16, QChar('0')).toUpper() + "h"; }
}  // namespace

TKX2Frame_Ecat_DC_Sync::TKX2Frame_Ecat_DC_Sync(int img) : TKX2Frame_fbus(img, 660, 470, "GroupBox_DC_Sync")
{
    setObjectName(QStringLiteral("TKX2Frame_Ecat_DC_Sync"));
    GroupBox_DC_Sync = group;
    Panel_sync_mode_set_dat =
        add_value(group, "Panel_sync_mode_set_str", "Panel_sync_mode_set_dat", &Panel_sync_mode_set_str);
    Panel_sync_mode_set_dat->setMinimumWidth(150);
    GroupBox_DC_Sync_par = add_box(group, "GroupBox_DC_Sync_par");
    QGroupBox* par = GroupBox_DC_Sync_par;
    Panel_Reg_DC_Activation_dat =
        add_value(par, "Panel_Reg_DC_Activation_str", "Panel_Reg_DC_Activation_dat", &Panel_Reg_DC_Activation_str);
    Panel_Bit0_Sync_Out_Unit_activation_dat =
        add_value(par, "Panel_Bit0_Sync_Out_Unit_activation_str", "Panel_Bit0_Sync_Out_Unit_activation_dat",
                  &Panel_Bit0_Sync_Out_Unit_activation_str);
    Panel_Bit1_SYNC0_generation_dat = add_value(par, "Panel_Bit1_SYNC0_generation_str",
                                                "Panel_Bit1_SYNC0_generation_dat", &Panel_Bit1_SYNC0_generation_str);
    Panel_cycleTimeSync0_dat =
        add_value(par, "Panel_cycleTimeSync0_str", "Panel_cycleTimeSync0_dat", &Panel_cycleTimeSync0_str);
    GroupBox_DC_Sync_Ctrl = add_box(group, "GroupBox_DC_Sync_Ctrl");
    QGroupBox* ctrl = GroupBox_DC_Sync_Ctrl;
    Panel_SystemTimeDiff_dat =
        add_value(ctrl, "Panel_Panel_SystemTimeDiff_str", "Panel_SystemTimeDiff_dat", &Panel_Panel_SystemTimeDiff_str);
    Panel_Speed_Counter_Start_dat = add_value(ctrl, "Panel_Speed_Counter_Start_str", "Panel_Speed_Counter_Start_dat",
                                              &Panel_Speed_Counter_Start_str);
    Panel_SysTimeDiffFilterDepth_dat = add_value(ctrl, "Panel_SysTimeDiffFilterDepth_str",
                                                 "Panel_SysTimeDiffFilterDepth_dat", &Panel_SysTimeDiffFilterDepth_str);
    Panel_SpeedCounterFilterDepth_dat =
        add_value(ctrl, "Panel_SpeedCounterFilterDepth_str", "Panel_SpeedCounterFilterDepth_dat",
                  &Panel_SpeedCounterFilterDepth_str);
    finish_layout();
    fit_height();
}

void TKX2Frame_Ecat_DC_Sync::show_activation()
{
    set(Panel_Reg_DC_Activation_dat, hex2(R.esc_dc_activation));
    set(Panel_Bit0_Sync_Out_Unit_activation_dat, bit(R.esc_dc_activation, 0));
    set(Panel_Bit1_SYNC0_generation_dat, bit(R.esc_dc_activation, 1));
}

void TKX2Frame_Ecat_DC_Sync::tick()
{
    if (image != 0)
        return;
    if (KX2fb_live()) {
        if (KX2ecat_take(&R.esc_dc_activation, &R.esc_dc_activation_l, sizeof R.esc_dc_activation))
            show_activation();
        if (KX2ecat_take(&R.esc_sync0_cycle, &R.esc_sync0_cycle_l, sizeof R.esc_sync0_cycle))
            set(Panel_cycleTimeSync0_dat, QString::number(R.esc_sync0_cycle));
        if (KX2ecat_take(&R.can_2057, &R.can_2057_l, sizeof R.can_2057))
            set(Panel_sync_mode_set_dat, KX2ecat_sync_mode_text(R.can_2057));
        if (KX2ecat_take(&R.esc_systime_diff, &R.esc_systime_diff_l, sizeof R.esc_systime_diff))
            set(Panel_SystemTimeDiff_dat, QString::number(KX2ecat_sign_magnitude(R.esc_systime_diff)));
        if (KX2ecat_take(&R.esc_speed_counter_start, &R.esc_speed_counter_start_l, sizeof R.esc_speed_counter_start))
            set(Panel_Speed_Counter_Start_dat, QString::number(R.esc_speed_counter_start));
        if (KX2ecat_take(&R.esc_systime_filter, &R.esc_systime_filter_l, sizeof R.esc_systime_filter))
            set(Panel_SysTimeDiffFilterDepth_dat, QString::number(R.esc_systime_filter));
        if (KX2ecat_take(&R.esc_speed_counter_filter, &R.esc_speed_counter_filter_l, sizeof R.esc_speed_counter_filter))
            set(Panel_SpeedCounterFilterDepth_dat, QString::number(R.esc_speed_counter_filter));
    }
    KX2ecat_poll_alternate(registers, 8, objects, 1, alternate, last_request, KX2ECAT_SPACING_ALT);
}

void TKX2Frame_Ecat_DC_Sync::show_values()
{
    Filling guard(this);
    if (image == 0) {
        KX2page_resolve(registers, 8);
        KX2page_resolve(objects, 1);
        set(Panel_sync_mode_set_dat, KX2ecat_sync_mode_text(R.can_2057));
        show_activation();
        set(Panel_cycleTimeSync0_dat, QString::number(R.esc_sync0_cycle));
        set(Panel_SystemTimeDiff_dat, QString::number(KX2ecat_sign_magnitude(R.esc_systime_diff)));
        set(Panel_Speed_Counter_Start_dat, QString::number(R.esc_speed_counter_start));
        set(Panel_SysTimeDiffFilterDepth_dat, QString::number(R.esc_systime_filter));
        set(Panel_SpeedCounterFilterDepth_dat, QString::number(R.esc_speed_counter_filter));
    } else {
        // The mirror holds the connected drive's registers only; the SYNC0 cycle time
        // keeps the text it had.
        for (QLabel* l : {Panel_sync_mode_set_dat, Panel_Reg_DC_Activation_dat, Panel_SystemTimeDiff_dat,
                          Panel_Speed_Counter_Start_dat})
            set(l, QString::fromLatin1(KX2FB_DASH5));
        for (QLabel* l : {Panel_Bit0_Sync_Out_Unit_activation_dat, Panel_Bit1_SYNC0_generation_dat,
                          Panel_SysTimeDiffFilterDepth_dat, Panel_SpeedCounterFilterDepth_dat})
            set(l, QStringLiteral("--"));
    }
    start_timer(KX2PAGE_TIMER_MS);
}

void TKX2Frame_Ecat_DC_Sync::set_texts()
{
    GroupBox_DC_Sync->setTitle(QStringLiteral("DC Sync"));
    GroupBox_DC_Sync_par->setTitle(msg3(txt_par) + "[Reg]");
    GroupBox_DC_Sync_Ctrl->setTitle(msg3(txt_ctrl) + "[Reg]");
    utxgraph_set_par_label(&R.can_2057, Panel_sync_mode_set_str, image);
    Panel_Reg_DC_Activation_str->setCaption(QStringLiteral("[0981h][Reg] DC Activation"));
    Panel_Bit0_Sync_Out_Unit_activation_str->setCaption(QStringLiteral("[0981h][Bit0] Sync Out Unit activation"));
    Panel_Bit1_SYNC0_generation_str->setCaption(QStringLiteral("[0981h][Bit1] SYNC0 generation"));
    Panel_cycleTimeSync0_str->setCaption(QStringLiteral("[09A0h][Reg] Cycle time Sync0 [ns]"));
    Panel_Panel_SystemTimeDiff_str->setCaption(QStringLiteral("[092Ch][Reg] System Time Difference [ns]"));
    Panel_Speed_Counter_Start_str->setCaption(QStringLiteral("[0930h][Reg] Speed Counter Start"));
    Panel_SysTimeDiffFilterDepth_str->setCaption(QStringLiteral("[0934h][Reg] Sys Time Diff. Filter Depth"));
    Panel_SpeedCounterFilterDepth_str->setCaption(QStringLiteral("[0935h][Reg] Speed Counter Filter Depth"));
}

Vpage* KX2ecat_dc_make(const _Page_Node*, int image) { return new TKX2Frame_Ecat_DC_Sync(image); }
