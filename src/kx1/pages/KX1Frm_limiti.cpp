// KX1 limits page.
#include "kx1/pages/KX1Frm_limiti.h"

#include "controls/Descpage.h"
#include "controls/Pagerows.h"
#include "core/Globvar.h"
#include "kx1/blocks/KX1pagedesc.h"

namespace {
const char* const t_group[3] = {"Limiti", "Limit", "Limites"};
constexpr Pagerow rows[] = {
    pagerow_edit("FlowPanel_limite_corrente", KX1_OFF(current_limit), 0, 3000, 1, 70),
    pagerow_edit("FlowPanel_limite_vel", KX1_OFF(speed_limit), 0, 20000, 0, 70),
};
// The list reads the speed limit first, then the current limit.
constexpr std::uint16_t poll_order[] = {KX1_OFF(speed_limit), KX1_OFF(current_limit)};
constexpr Pagedesc desc = kx1_desc("KX1Frame_limiti", "GroupBox_limiti", t_group, rows, poll_order);
}  // namespace

Vpage* KX1limiti_make(const _Page_Node*, int image) { return descpage_new(desc, image); }
