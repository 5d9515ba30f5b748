// EtherCAT DC sync page.
#include "kx2/fieldbus/KX2Frm_Ecat_DC_Sync.h"

#include <QGroupBox>

#include "controls/Pagestyle.h"
#include "kx2/fieldbus/Kx2fbdesc.h"
#include "kx2/fieldbus/Kx2fbrows.h"
#include "model/Kx2busx.h"
#include "model/Kx2rt.h"
#include "platform/Uix.h"

namespace {
// Each text lists its Italian, English and French form in that order. The first one goes into the
// page descriptor, the other two become group titles in on_texts.
Msg3 txt_dc_sync = {"DC Sync", "DC Sync", "DC Sync"};
Msg3 txt_par = {"DC Sync parametri", "DC Sync parameters", "DC Sync Param\u00e8tres"};
Msg3 txt_ctrl = {"DC Sync Control", "DC Sync Control", "DC Sync Commande"};

// Being constexpr, the descriptor can refer to txt_dc_sync but cannot copy its strings, since that
// text is not constant. The text therefore has to keep static storage.
constexpr Pagedesc page_desc = KX2fb_hand_page("TKX2Frame_Ecat_DC_Sync", "GroupBox_DC_Sync", txt_dc_sync, 660, 470);

_Kx2_Rt& R = KX2rt;

// Pairs of mirror value and landing copy, handed to the base class by the constructor. A register
// shown on this page needs its pair here as well as its own test in show_registers, and both
// places must name the same two fields.
_Obj_Item registers[8] = {
    {.variable = &R.esc_dc_activation, .landing = &R.esc_dc_activation_l},
    {.variable = &R.esc_wd_divider, .landing = &R.esc_wd_divider_l},
    {.variable = &R.esc_wd_time_pd, .landing = &R.esc_wd_time_pd_l},
    {.variable = &R.esc_sync0_cycle, .landing = &R.esc_sync0_cycle_l},
    {.variable = &R.esc_systime_diff, .landing = &R.esc_systime_diff_l},
    {.variable = &R.esc_speed_counter_start, .landing = &R.esc_speed_counter_start_l},
    {.variable = &R.esc_systime_filter, .landing = &R.esc_systime_filter_l},
    {.variable = &R.esc_speed_counter_filter, .landing = &R.esc_speed_counter_filter_l},
};

// The value rows: caption panel, value panel and caption.
struct Row {
    // The first two are widget names passed on when the row is built; text is the visible caption,
    // the same in each language, so on_texts leaves it alone.
    const char *caption, *value, *text;
};
// The order is binding: entry k goes with captions[k] and values[k] in the constructor.
const Row par_rows[4] = {
    {"Panel_Reg_DC_Activation_str", "Panel_Reg_DC_Activation_dat", "[0981h][Reg] DC Activation"},
    {"Panel_Bit0_Sync_Out_Unit_activation_str", "Panel_Bit0_Sync_Out_Unit_activation_dat",
     "[0981h][Bit0] Sync Out Unit activation"},
    {"Panel_Bit1_SYNC0_generation_str", "Panel_Bit1_SYNC0_generation_dat", "[0981h][Bit1] SYNC0 generation"},
    {"Panel_cycleTimeSync0_str", "Panel_cycleTimeSync0_dat", "[09A0h][Reg] Cycle time Sync0 [ns]"},
};
// Continues par_rows: entry k here goes with captions[k + 4] and values[k + 4] in the constructor.
const Row ctrl_rows[4] = {
    {"Panel_Panel_SystemTimeDiff_str", "Panel_SystemTimeDiff_dat", "[092Ch][Reg] System Time Difference [ns]"},
    {"Panel_Speed_Counter_Start_str", "Panel_Speed_Counter_Start_dat", "[0930h][Reg] Speed Counter Start"},
    {"Panel_SysTimeDiffFilterDepth_str", "Panel_SysTimeDiffFilterDepth_dat",
     "[0934h][Reg] Sys Time Diff. Filter Depth"},
    {"Panel_SpeedCounterFilterDepth_str", "Panel_SpeedCounterFilterDepth_dat",
     "[0935h][Reg] Speed Counter Filter Depth"},
};

void set(QLabel* l, const QString& text) { ui_set_caption(l, text); }
// Shifts the wanted bit down to position 0 and masks off the rest: for v = 2, bit 0 gives "0" and
// bit 1 gives "1".
QString bit(unsigned v, unsigned n) { return QString::number((v >> n) & 1u); }
// Two digits is a minimum width, filled with zeros: 3 gives "03h". The upper-casing comes before
// the suffix is added, so 10 gives "0Ah" with a small h.
QString hex2(unsigned v) { return QStringLiteral("%1").arg(v, 2, 16, QChar('0')).toUpper() + "h"; }
}  // namespace

TKX2Frame_Ecat_DC_Sync::TKX2Frame_Ecat_DC_Sync(int img) : Kx2ecat_regpage(page_desc, img, registers)
{
    GroupBox_DC_Sync = title_group();
    GroupBox_DC_Sync_par = KX2fb_add_box(title_group(), "GroupBox_DC_Sync_par");
    GroupBox_DC_Sync_Ctrl = KX2fb_add_box(title_group(), "GroupBox_DC_Sync_Ctrl");
    // Addresses of the members, not their values, so that the loop can fill the members in. The
    // order has to follow par_rows and then ctrl_rows; a swap would put a register's value beside
    // another one's caption.
    Upanel** captions[8] = {&Panel_Reg_DC_Activation_str,      &Panel_Bit0_Sync_Out_Unit_activation_str,
                            &Panel_Bit1_SYNC0_generation_str,  &Panel_cycleTimeSync0_str,
                            &Panel_Panel_SystemTimeDiff_str,   &Panel_Speed_Counter_Start_str,
                            &Panel_SysTimeDiffFilterDepth_str, &Panel_SpeedCounterFilterDepth_str};
    QLabel** values[8] = {&Panel_Reg_DC_Activation_dat,      &Panel_Bit0_Sync_Out_Unit_activation_dat,
                          &Panel_Bit1_SYNC0_generation_dat,  &Panel_cycleTimeSync0_dat,
                          &Panel_SystemTimeDiff_dat,         &Panel_Speed_Counter_Start_dat,
                          &Panel_SysTimeDiffFilterDepth_dat, &Panel_SpeedCounterFilterDepth_dat};
    for (int k = 0; k < 8; ++k) {
        // Rows 0 to 3 go into the parameter box, 4 to 7 into the control box. For k = 5 this picks
        // ctrl_rows[1], the speed counter start. The caption panel is filled in through
        // captions[k] by the row call, so its text can be set only afterwards.
        const Row& r = k < 4 ? par_rows[k] : ctrl_rows[k - 4];
        *values[k] =
            KX2fb_add_value_row(k < 4 ? GroupBox_DC_Sync_par : GroupBox_DC_Sync_Ctrl, r.caption, r.value, captions[k]);
        (*captions[k])->setCaption(QString::fromLatin1(r.text));
    }
    // Comes last, when the rows and their captions are in place.
    kx2style_fit(this, panel());
}

// Goes through the registers one by one and rewrites a text only when changed() reports its
// register; all is passed on to each test. The texts are formatted from the mirror value, never
// from the landing copy, so the test has to come before the formatting.
void TKX2Frame_Ecat_DC_Sync::show_registers(bool all)
{
    // One register feeds three panels, so they are rewritten together: 03h shows "03h", "1" and
    // "1".
    if (changed(all, &R.esc_dc_activation, &R.esc_dc_activation_l, sizeof R.esc_dc_activation)) {
        set(Panel_Reg_DC_Activation_dat, hex2(R.esc_dc_activation));
        set(Panel_Bit0_Sync_Out_Unit_activation_dat, bit(R.esc_dc_activation, 0));
        set(Panel_Bit1_SYNC0_generation_dat, bit(R.esc_dc_activation, 1));
    }
    if (changed(all, &R.esc_sync0_cycle, &R.esc_sync0_cycle_l, sizeof R.esc_sync0_cycle))
        set(Panel_cycleTimeSync0_dat, QString::number(R.esc_sync0_cycle));
    // This register holds a sign bit and a magnitude, not a two's complement number. Without the
    // conversion, 80000005h would appear as a huge number instead of a difference of size 5.
    if (changed(all, &R.esc_systime_diff, &R.esc_systime_diff_l, sizeof R.esc_systime_diff))
        set(Panel_SystemTimeDiff_dat, QString::number(KX2ecat_sign_magnitude(R.esc_systime_diff)));
    if (changed(all, &R.esc_speed_counter_start, &R.esc_speed_counter_start_l, sizeof R.esc_speed_counter_start))
        set(Panel_Speed_Counter_Start_dat, QString::number(R.esc_speed_counter_start));
    if (changed(all, &R.esc_systime_filter, &R.esc_systime_filter_l, sizeof R.esc_systime_filter))
        set(Panel_SysTimeDiffFilterDepth_dat, QString::number(R.esc_systime_filter));
    if (changed(all, &R.esc_speed_counter_filter, &R.esc_speed_counter_filter_l, sizeof R.esc_speed_counter_filter))
        set(Panel_SpeedCounterFilterDepth_dat, QString::number(R.esc_speed_counter_filter));
}

// Writes captions only; the mirror and the landing copies stay as they are.
void TKX2Frame_Ecat_DC_Sync::show_dashes()
{
    // The SYNC0 cycle time keeps the text it had.
    for (QLabel* l : {Panel_Reg_DC_Activation_dat, Panel_SystemTimeDiff_dat, Panel_Speed_Counter_Start_dat})
        set(l, QStringLiteral("-----"));
    // The bits and filter depths are short values and get the short dashes.
    for (QLabel* l : {Panel_Bit0_Sync_Out_Unit_activation_dat, Panel_Bit1_SYNC0_generation_dat,
                      Panel_SysTimeDiffFilterDepth_dat, Panel_SpeedCounterFilterDepth_dat})
        set(l, QStringLiteral("--"));
}

void TKX2Frame_Ecat_DC_Sync::on_texts()
{
    // The base class sets its own texts first; this page adds just the titles of its two boxes,
    // because the row captions were fixed in the constructor.
    Kx2ecat_regpage::on_texts();
    GroupBox_DC_Sync_par->setTitle(msg3(txt_par) + "[Reg]");
    GroupBox_DC_Sync_Ctrl->setTitle(msg3(txt_ctrl) + "[Reg]");
}

// The node is not used. The page is returned as a plain pointer, and no owner is set here.
Vpage* KX2ecat_dc_make(const _Page_Node*, int image) { return new TKX2Frame_Ecat_DC_Sync(image); }
