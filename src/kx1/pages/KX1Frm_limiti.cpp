// KX1 limits page.
#include "kx1/pages/KX1Frm_limiti.h"

#include "controls/Descpage.h"
#include "core/Globvar.h"

namespace {
const char* const t_group[3] = {"Limiti", "Limit", "Limites"};
constexpr Pagerow rows[] = {
    {.kind = Rowkind::Edit,
     .host = "FlowPanel_limite_corrente",
     .offset = KX1_OFF(current_limit),
     .decimals = 1,
     .min = 0,
     .max = 3000,
     .width = 70,
     .flags = ROW_POLL},
    {.kind = Rowkind::Edit,
     .host = "FlowPanel_limite_vel",
     .offset = KX1_OFF(speed_limit),
     .min = 0,
     .max = 20000,
     .width = 70,
     .flags = ROW_POLL},
};
// The list reads the speed limit first, then the current limit.
constexpr std::uint16_t poll_order[] = {KX1_OFF(speed_limit), KX1_OFF(current_limit)};
constexpr Pagedesc desc = {.family = Vpage::KX1,
                           .name = "KX1Frame_limiti",
                           .group = "GroupBox_limiti",
                           .title = t_group,
                           .rows = rows,
                           .row_count = pagedesc_count(rows),
                           .poll = poll_order,
                           .poll_count = 2};
}  // namespace

Vpage* KX1limiti_make(const _Page_Node*, int image) { return descpage_new(desc, image); }
