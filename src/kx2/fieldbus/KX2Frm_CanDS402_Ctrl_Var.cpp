// CANopen (and EtherCAT) DS402 Control Setting page.
#include "kx2/fieldbus/KX2Frm_CanDS402_Ctrl_Var.h"

#include "core/Utx.h"
#include "kx2/fieldbus/Kx2fbdesc.h"
#include "kx2/fieldbus/Kx2fbtexts.h"

namespace {

// Describes one setting page as constant data: the text tables feed the option-code rows, the rows
// feed the page description, and the factory hands that description to the generic page builder
// together with the image index. There is no page class here, so the tables alone decide what the
// page offers. Only the quick stop code brings its own conversion functions, because its values
// are not consecutive.
const char* const items_abort[4 * 3] = {
    "[0] Nessuna azione",     "[0] No action",       "[0] Aucune action",
    "[1] Malfunzionamento",   "[1] Malfunction",     "[1] Anomalie",
    "[2] Disabilta Tensione", "[2] Disable Voltage", "[2] D\u00e9sactiver la tension",
    "[3] Stop veloce",        "[3] Quick stop",      "[3] Arr\u00eat rapide",
};
// The halt option offers the first three of these.
const char* const items_quick_stop[5 * 3] = {
    "[0] Disabilita drive",   "[0] Disable drive",         "[0] D\u00e9sactiver drive",
    "[1] Rampa lenta",        "[1] Slow down ramp",        "[1] Ralent. rampe",
    "[2] Rampa veloce",       "[2] Quick stop ramp",       "[2] Arr\u00eat rapide",
    "[5] Rampa lenta(Q.S.)",  "[5] Slow stop ramp(Q.S.)",  "[5] Ralent. rampe(Q.S.)",
    "[6] Rampa veloce(Q.S.)", "[6] Quick stop ramp(Q.S.)", "[6] Arr\u00eat rapide(Q.S.)",
};
// Three strings make one item, in the order Italian, English, French. The line breaks do not
// follow the items: item 1 starts with the last string of the first line.
const char* const items_fault[4 * 3] = {
    "[0] Disabilita drive",  "[0] Disable drive", "[0] D\u00e9sactiver drive", "[1] Rampa lenta",
    "[1] Slow down ramp",    "[1] Ralent. rampe", "[2] Rampa veloce",          "[2] Quick stop ramp",
    "[2] Arr\u00eat rapide", "[3] Limite coppia", "[3] Torque limit",          "[3] Limite couple",
};

// An option code: its item is the value itself (none for a value without an item) unless
// a mapping is given.
constexpr Pagerow option(const char* host, const char* combo, std::uint16_t offset, const char* const* items,
                         std::uint8_t count, int (*item_of)(int) = nullptr, int (*value_of)(int) = nullptr)
{
    return KX2fb_combo_row(host, combo, offset, Valtype::I16, 230, items, count, item_of, value_of);
}
// Halt shares the quick stop texts without a mapping because its values 0, 1 and 2 equal their
// item numbers. Quick stop needs the mapping: its fourth item has number 3 but stands for value 5.
constexpr Pagerow rows[] = {
    option("Panel_abort_connection_option_code", "ComboBox_abort_connection_option_code", 7084, items_abort, 4),
    option("Panel_quick_stop_option_code", "ComboBox_quick_stop_option_code", 7124, items_quick_stop, 5,
           &KX2can_quick_stop_item, &KX2can_quick_stop_value),
    option("Panel_halt_option_code", "ComboBox_halt_option_code", 7126, items_quick_stop, 3),
    option("Panel_fault_reaction_option_code", "ComboBox_fault_reaction_option_code", 7188, items_fault, 4),
    KX2fb_edit_row("FlowPanel_vl_velocity_reference", 7180, Valtype::U32, 0, 0, 2147483647.0, 120),
    KX2fb_edit_row("FlowPanel_vl_slow_down_time", 7116, Valtype::U32, 0, 0, 60000, 120),
    KX2fb_edit_row("FlowPanel_vl_quick_stop_time", 7120, Valtype::U32, 0, 0, 60000, 120),
    KX2fb_edit_row("FlowPanel_emerg_lim_torque", 7190, Valtype::U16, 1, 1, 3000, 60),
    {.kind = Rowkind::Group, .host = "GroupBox_setting_signal_vel_zero", .text = kx2text::zero_speed_signal},
    KX2fb_edit_row("FlowPanel_prf_vel_velocity_threshold", 7134, Valtype::U16, 0, 0, 65535, 80),
    KX2fb_edit_row("FlowPanel_prf_vel_velocity_threshold_time", 7136, Valtype::U16, 0, 0, 20000, 80),
    {.kind = Rowkind::End},
};
constexpr Pagedesc desc = KX2fb_page("TKX2Frame_CanDS402_Ctrl_Var", "GroupBox_DS402_ctrl_var", kx2text::control_setting,
                                     520, 450, rows, pagedesc_count(rows), &KX2fb_coe_bus,
                                     Kx2fb_reads{.spacing = KX2FB_SPACING_SLOW_MS, .first_read_waits = true});
}  // namespace

int KX2can_quick_stop_item(int value)
{
    // The positions must match the order of items_quick_stop and the opposite conversion below.
    // Value 5 is found at i = 3 and gives item 3; value 3 matches nothing and gives -1.
    static constexpr int values[5] = {0, 1, 2, 5, 6};
    for (int i = 0; i < 5; ++i)
        if (values[i] == value)
            return i;
    return -1;
}

// Must stay the inverse of KX2can_quick_stop_item, otherwise a chosen item would stand for a code
// other than the one in its text.
int KX2can_quick_stop_value(int item) { return utx_index_to_option(item); }

Vpage* KX2can_ctrl_var_make(const _Page_Node*, int image) { return descpage_new(desc, image); }
