// KX1 braking-resistor page.
#include "kx1/pages/KX1Frm_resistenza_fren.h"

#include "controls/Descpage.h"
#include "controls/Pagerows.h"
#include "core/Globvar.h"
#include "kx1/blocks/KX1pagedesc.h"

namespace {
// Describes the braking-resistor page as a title and three rows, from which descpage_new builds
// the page, so ranges and fields are changed in the table and not in widget code.
const char* const t_group[3] = {"Resist. frenatura", "Braking resistor", "R\u00e9sisatnce freinage"};
// The minimums of 10, 30 and 1 keep zero out of all three fields.
constexpr Pagerow rows[] = {
    pagerow_edit("FlowPanel_resistenza", KX1_OFF(braking_resistor), 10, 10000, 0, 60),
    pagerow_edit("FlowPanel_power_nom", KX1_OFF(nominal_power), 30, 10000, 0, 60),
    pagerow_edit("FlowPanel_time_overload", KX1_OFF(overload_time), 1, 255, 0, 60),
};
constexpr Pagedesc desc = kx1_desc("KX1Frame_resistenza_fren", "GroupBox_resistenza_fren", t_group, rows);
}  // namespace

Vpage* KX1resistenza_fren_make(const _Page_Node*, int image) { return descpage_new(desc, image); }
