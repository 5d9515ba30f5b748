// CANopen (and EtherCAT) DS402 page of the position move started by the input x.
#include "kx2/fieldbus/KX2Frm_CanDS402_Pos_Inx_Tac.h"

#include "kx2/fieldbus/KX2Frm_CanDS402_Position.h"
#include "kx2/fieldbus/Kx2fbdesc.h"
#include "kx2/fieldbus/Kx2fbtexts.h"

namespace {

// The target is a signed 32-bit value at byte 1748, limited only by its type's own range. The
// switch is bit 3 (KX2POS_BIT_INPUT_X) of the byte at KX2POS_OFF_FLAGS, which the positioner
// page's rounding row also uses, so both must keep the same width, Valtype::U8.
constexpr Pagerow rows[] = {
    KX2fb_edit_row("FlowPanel_pos_tac", 1748, Valtype::I32, 0, -2147483648.0, 2147483647.0, 110),
    KX2fb_flag_row("Panel_enable_inx_tac_row", "CheckBox_enable_inx_tac", "Panel_enable_inx_tac_on_off",
                   "Panel_flgx_pos", KX2POS_OFF_FLAGS, Valtype::U8, KX2POS_BIT_INPUT_X, kx2text::enable_pos_input),
    KX2fb_pos_mis_row,
    KX2fb_pos_error_row,
};
constexpr Pagedesc desc =
    KX2fb_page("TKX2Frame_CanDS402_Pos_Inx_Tac", "GroupBox_Inx_posizionamento", kx2text::pos_input, 600, 330, rows,
               pagedesc_count(rows), &KX2fb_coe_bus, Kx2fb_reads{.spacing = KX2FB_SPACING_SLOW_MS});
}  // namespace

Vpage* KX2can_pos_inx_make(const _Page_Node*, int image) { return descpage_new(desc, image); }
