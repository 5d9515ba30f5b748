// DS402 torque mode page.
#include "kx2/fieldbus/KX2Frm_CanDS402_Torque.h"

#include "core/Utx.h"
#include "kx2/fieldbus/Kx2fbdesc.h"
#include "model/Kx2rt.h"

namespace {
const char* const title[3] = {"Modo Coppia", "Torque Mode", "Mode Couple "};
// Item order is fixed by the two mapping functions below: item 0 is -1, item 1 is 0.
const char* const items_profile[2 * 3] = {"[-1] Immediato",     "[-1] Immediate",   "[-1] Imm\u00e9diat",
                                          "[ 0] Rampa lineare", "[ 0] Linear ramp", "[ 0] Linear ramp"};

// poll_rows addresses these rows by position, so reordering them means renumbering it.
constexpr Pagerow rows[] = {
    {.kind = Rowkind::Edit,
     .host = "FlowPanel_target_torque",
     .offset = 5370,
     .type = Valtype::I16,
     .min = -2500,
     .max = 2500,
     .width = 80,
     .flags = ROW_POLL},
    {.kind = Rowkind::Edit,
     .host = "FlowPanel_torque_slope",
     .offset = 7140,
     .type = Valtype::U32,
     .min = 1,
     .max = 25000,
     .width = 80,
     .flags = ROW_POLL},
    KX2fb_combo_row("Panel_torque_profile_type", "ComboBox_torque_profile_type", 7144, Valtype::I16, 170, items_profile,
                    2, &KX2can_torque_profile_item, &KX2can_torque_profile_value),
    KX2fb_live_row("Panel_torque_actual_value_str", "Panel_prf_torque_actual_value_dat", &KX2rt.can_6077,
                   &KX2rt.can_6077_l, Valtype::I16, ROW_FILE_DASH),
};
// Target torque, actual torque, slope, profile type.
constexpr std::uint8_t poll_rows[] = {0, 3, 1, 2};
// poll_count is a literal and must follow the length of poll_rows.
constexpr Pagedesc desc =
    KX2fb_page("TKX2Frame_CanDS402_Torque", "GroupBox_DS402_Torque", title, 470, 230, rows, pagedesc_count(rows),
               &KX2fb_coe_bus, Kx2fb_reads{.poll_rows = poll_rows, .poll_count = 4, .list_class = KX2FB_DICT_DS402});
}  // namespace

// Cut to 16 bits first, the width of the stored field, so only the low half of value decides.
int KX2can_torque_profile_item(int value) { return utx_code_is_zero(std::int16_t(value)); }
// Any item but 1, a missing selection (-1) included, gives -1. A stored 5 is therefore shown as
// item 0, and storing that item writes -1.
int KX2can_torque_profile_value(int item) { return item == 1 ? 0 : -1; }

Vpage* KX2can_torque_make(const _Page_Node*, int image) { return descpage_new(desc, image); }
