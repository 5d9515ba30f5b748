// CANopen (and EtherCAT) DS402 position setting page.
#include "kx2/fieldbus/KX2Frm_CanDS402_Pos_Crtl.h"

#include "kx2/fieldbus/KX2Frm_CanDS402_Position.h"
#include "kx2/fieldbus/Kx2fbdesc.h"
#include "kx2/fieldbus/Kx2fbtexts.h"

namespace {
// Describes the position setting page as a row table: error window and time-out, position limits,
// home offset, two enable flags and the live position values. The generic page builder makes the
// page from it. A separate list of row indices chooses what is polled, so it must be kept in step
// with the table.
constexpr double MIN32 = -2147483648.0, MAX32 = 2147483647.0;

constexpr Pagerow rows[] = {
    KX2fb_edit_row("FlowPanel_pos_error_win", 1344, Valtype::U32, 0, 0, 4294967295.0, 110),
    KX2fb_edit_row("FlowPanel_pos_error_time_out", 1352, Valtype::U16, 0, 1, 10000, 110),
    KX2fb_edit_row("FlowPanel_pos_LimitPosMax", 1760, Valtype::I32, 0, MIN32, MAX32, 110),
    KX2fb_edit_row("FlowPanel_pos_LimitPosMin", 1756, Valtype::I32, 0, MIN32, MAX32, 110),
    KX2fb_edit_row("FlowPanel_pos_home_offset", 1752, Valtype::I32, 0, MIN32, MAX32, 110),
    KX2fb_flag_row("Panel_enable_pos_limit_row", "CheckBox_enable_pos_limit", "Panel_enable_pos_limit",
                   "Panel_posflg_lim_pos", KX2POS_OFF_FLAGS, Valtype::U8, KX2POS_BIT_LIMITS, kx2text::enable_limits),
    KX2fb_flag_row("Panel_pos_torque_limit_row", "CheckBox_pos_torque_limit", "Panel_pos_torque_limit",
                   "Panel_posflg_torque_lim", KX2POS_OFF_FLAGS, Valtype::U8, KX2POS_BIT_TORQUE_LIMIT,
                   kx2text::enable_pos_torque),
    KX2fb_pos_mis_row,
    KX2fb_pos_error_row,
};
// The flag byte once, then the live values.
constexpr std::uint8_t poll_rows[] = {0, 1, 2, 3, 4, 5, 7, 8};
// Row 6 is absent from poll_rows because rows 5 and 6 show bits of the same flag byte, so one read
// serves both. The count must equal the eight entries of that list.
constexpr Pagedesc desc =
    KX2fb_page("TKX2Frame_CanDS402_Pos_Crtl", "GroupBox_DS402_Pos_crtl", kx2text::pos_setting, 600, 380, rows,
               pagedesc_count(rows), &KX2fb_coe_bus, Kx2fb_reads{.poll_rows = poll_rows, .poll_count = 8});
}  // namespace

Vpage* KX2can_pos_ctrl_make(const _Page_Node*, int image) { return descpage_new(desc, image); }
