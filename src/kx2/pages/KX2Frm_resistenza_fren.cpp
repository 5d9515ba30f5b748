// Braking resistor page.
#include "kx2/pages/KX2Frm_resistenza_fren.h"

#include "kx2/pages/Kx2desc.h"
#include "model/Kx2busx.h"

namespace {
const char* const title[3] = {"Resist. frenatura", "Braking resistor", "R\xC3\xA9sisatnce freinage"};

// In the order of the rows from the top.
constexpr Pagerow rows[] = {
    pagerow_edit("FlowPanel_time_overload", KX2_OFF(overload_time), 1, 255, 0, 60),
    pagerow_edit("FlowPanel_power_nom", KX2_OFF(braking_nominal_power), 30, 10000, 0, 60),
    pagerow_edit("FlowPanel_resistenza", KX2_OFF(braking_resistor), 10, 10000, 0, 60),
};

// The object list: resistance, nominal power, overload time.
constexpr std::uint16_t poll[] = {KX2_OFF(braking_resistor), KX2_OFF(braking_nominal_power), KX2_OFF(overload_time)};

constexpr Pagedesc desc =
    kx2desc("TKX2Frame_resistenza_fren", "GroupBox_resistenza_fren", title, {393, 324, 392, 321}, rows, poll);
}  // namespace

Vpage* KX2res_fren_make(const _Page_Node*, int image) { return descpage_new(desc, image); }
