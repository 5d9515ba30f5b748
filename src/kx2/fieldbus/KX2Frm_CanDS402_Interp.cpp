// CANopen (and EtherCAT) DS402 interpolation page: the drive's interpolation objects are
// shown as they change whoever is in control.
#include "kx2/fieldbus/KX2Frm_CanDS402_Interp.h"

#include "kx2/fieldbus/Kx2fbdesc.h"
#include "model/Kx2rt.h"

namespace {
const char* const title[3] = {"Interpolatore", "Interpolation", "Interpolation"};

constexpr Pagerow rows[] = {
    KX2fb_value_row("Panel_ip_interpol_mode_select_srt", "Panel_ip_interpol_mode_select_dat", 7156, Valtype::I16),
    KX2fb_value_row("Panel_ip_interp_position_srt", "Panel_ip_interp_position_dat", 7160, Valtype::I32),
    // The time units are unsigned (1..255), the time index signed.
    KX2fb_value_row("Panel_ip_time_units_srt", "Panel_ip_time_units_dat", 7168, Valtype::U8),
    KX2fb_value_row("Panel_ip_time_index_srt", "Panel_ip_time_index_dat", 7169, Valtype::I8),
    KX2fb_pos_mis_row,
    KX2fb_pos_error_row,
};
constexpr Pagedesc desc = KX2fb_page("TKX2Frame_CanDS402_Interp", "GroupBox_DS402_Interpol", title, 560, 270, rows,
                                     pagedesc_count(rows), &KX2fb_coe_bus);
}  // namespace

Vpage* KX2can_interp_make(const _Page_Node*, int image) { return descpage_new(desc, image); }
