// Fan control page. A reserved page: the tree lists it only with the service access,
// and its edits write and enable only with it as well. It polls nothing.
#include "kx2/pages/KX2Frm_fan_ctrl.h"

#include "kx2/pages/Kx2desc.h"
#include "model/Kx2busx.h"

namespace {
const char* const title[3] = {"Ventola radiatore", "Radiator fan", "Ventilateur du radiateur"};

constexpr Pagerow rows[] = {
    pagerow_edit("FlowPanel_fan_temp_max", KX2_OFF(temp_fan_on), 0, 2000, 1, 60, ROW_RESERVED),
    pagerow_edit("FlowPanel_fan_temp_ist", KX2_OFF(temp_fan_hyst), 10, 2000, 1, 60, ROW_RESERVED),
};

constexpr Pagedesc desc = kx2desc("TKX2Frame_fan_ctrl", "GroupBox_fan_ctrl", title, {394, 324, 392, 321}, rows);
}  // namespace

Vpage* KX2fan_ctrl_make(const _Page_Node*, int image) { return descpage_new(desc, image); }
