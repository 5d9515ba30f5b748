// KX1 radiator fan page.
#include "kx1/pages/KX1Frm_fan_ctrl.h"

#include "controls/Descpage.h"
#include "controls/Pagerows.h"
#include "core/Globvar.h"
#include "kx1/blocks/KX1pagedesc.h"

namespace {
const char* const t_group[3] = {"Ventola radiatore", "Radiator fan", "Ventilateur du radiateur"};
// The order of the entries is the order of the rows. The page has no handlers of its own, since
// descpage_new builds it from this table.
constexpr Pagerow rows[] = {
    pagerow_edit("FlowPanel_fan_temp_max", KX1_OFF(temp_fan_on), 0, 2000, 1, 60, 0),
    pagerow_edit("FlowPanel_fan_temp_ist", KX1_OFF(temp_fan_hyst), 10, 2000, 1, 60, 0),
};
constexpr Pagedesc desc = kx1_desc("KX1Frame_fan_ctrl", "GroupBox_fan_ctrl", t_group, rows);
}  // namespace

// The node is not used; the image number alone selects the data.
Vpage* KX1fan_ctrl_make(const _Page_Node*, int image) { return descpage_new(desc, image); }
