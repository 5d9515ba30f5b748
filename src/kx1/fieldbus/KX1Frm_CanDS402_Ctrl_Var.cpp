// DS402 control-setting page ("Control Setting"): the CiA 402 stop and fault reactions,
// the velocity-mode reference and ramps, the fault torque limit and the zero-speed signal.
#include "controls/Pagerows.h"
#include "kx1/blocks/KX1pagedesc.h"
#include "kx1/fieldbus/KX1fieldbus.h"
#include "kx1/fieldbus/Kx1fbpage.h"

namespace {
using T3 = const char* const[3];
// Each item takes three consecutive strings, in Italian, English and French. The count given in
// the rows is that of items, not strings: these 12 strings make 4 items. A new item needs all
// three texts, or the later ones shift language.
const char* const items_abort[12] = {"[0] Nessuna azione",     "[0] No action",       "[0] Aucune action",
                                     "[1] Malfunzionamento",   "[1] Malfunction",     "[1] Anomalie",
                                     "[2] Disabilta Tensione", "[2] Disable Voltage", "[2] D\u00e9sactiver la tension",
                                     "[3] Stop veloce",        "[3] Quick stop",      "[3] Arr\u00eat rapide"};
// Fifteen strings for five items. The bracketed numbers jump from 2 to 5, so the item index is not
// the option code; the fourth item has index 3 but code 5. The code table that follows has to keep
// the same order and length.
const char* const items_quick_stop[15] = {
    "[0] Disabilita drive",   "[0] Disable drive",         "[0] D\u00e9sactiver drive",  "[1] Rampa lenta",
    "[1] Slow down ramp",     "[1] Ralent. rampe",         "[2] Rampa veloce",           "[2] Quick stop ramp",
    "[2] Arr\u00eat rapide",  "[5] Rampa lenta(Q.S.)",     "[5] Slow stop ramp(Q.S.)",   "[5] Ralent. rampe(Q.S.)",
    "[6] Rampa veloce(Q.S.)", "[6] Quick stop ramp(Q.S.)", "[6] Arr\u00eat rapide(Q.S.)"};
// Quick stop option codes of the items.
constexpr std::int16_t quick_stop_codes[5] = {0, 1, 2, 5, 6};
// The halt and fault-reaction items are the first three and four of these.
const char* const items_reaction[12] = {"[0] Disabilita drive", "[0] Disable drive",   "[0] D\u00e9sactiver drive",
                                        "[1] Rampa lenta",      "[1] Slow down ramp",  "[1] Ralent. rampe",
                                        "[2] Rampa veloce",     "[2] Quick stop ramp", "[2] Arr\u00eat rapide",
                                        "[3] Limite coppia",    "[3] Torque limit",    "[3] Limite couple"};

// codes stays null for the lists whose bracketed numbers run 0, 1, 2 in step with the index. Only
// the quick stop row passes a table.
constexpr Pagerow combo(const char* host, const char* ctl, std::uint16_t offset, const char* const* items,
                        std::uint8_t count, const std::int16_t* codes = nullptr)
{
    return kx1fb::combo(host, ctl, offset, items, count, 220, nullptr, codes);
}
// Marks each numeric row with ROW_POLL. decimals and width are given per row, since the torque
// limit is the only one here with a decimal place.
constexpr Pagerow edit(const char* host, std::uint16_t offset, Valtype type, double min, double max,
                       std::uint8_t decimals, std::int16_t width)
{
    return pagerow_edit(host, offset, min, max, decimals, width, ROW_POLL, type);
}
// The halt and fault-reaction rows share one item list and differ in the count, 3 against 4, so
// halt doesn't offer the torque limit. A Group row takes in the rows after it up to its End, which
// here puts the two threshold edits inside the zero-speed box.
constexpr Pagerow rows[] = {
    combo("Panel_abort_connection_option_code", "ComboBox_abort_connection_option_code", 2000, items_abort, 4),
    combo("Panel_quick_stop_option_code", "ComboBox_quick_stop_option_code", 2048, items_quick_stop, 5,
          quick_stop_codes),
    combo("Panel_halt_option_code", "ComboBox_halt_option_code", 2050, items_reaction, 3),
    edit("FlowPanel_vl_velocity_reference", 2252, Valtype::U32, 0, 2147483647.0, 0, 120),
    edit("FlowPanel_vl_slow_down_time", 2040, Valtype::U32, 0, 60000, 0, 120),
    edit("FlowPanel_vl_quick_stop_time", 2044, Valtype::U32, 0, 60000, 0, 120),
    combo("Panel_fault_reaction_option_code", "ComboBox_fault_reaction_option_code", 2308, items_reaction, 4),
    edit("FlowPanel_emerg_lim_torque", 2310, Valtype::U16, 1, 3000, 1, 60),
    {.kind = Rowkind::Group, .host = "GroupBox_setting_signal_vel_zero", .text = kx1fb::zero_speed_text},
    edit("FlowPanel_prf_vel_velocity_threshold", 2092, Valtype::U16, 0, 65535, 0, 0),
    edit("FlowPanel_prf_vel_velocity_threshold_time", 2094, Valtype::U16, 0, 20000, 0, 0),
    {.kind = Rowkind::End},
};
// Names the offset of each value row once, but not in display order: the fault reaction at 2308 is
// read before the velocity reference at 2252, although it stands below it on the page. A row added
// above needs its offset considered here too.
constexpr std::uint16_t poll_order[] = {2000, 2048, 2050, 2308, 2252, 2040, 2044, 2310, 2092, 2094};
constexpr Pagedesc page_desc =
    kx1_desc("TKX1Frame_CanDS402_Ctrl_Var", "GroupBox_DS402_ctrl_var", kx1fb::control_setting_title, rows, poll_order);
}  // namespace

// The page has no behaviour beyond its rows, so the generic description page is enough and no
// class is derived.
Vpage* KX1ds402_ctrl_var_make(const _Page_Node*, int image) { return descpage_new(page_desc, image); }
