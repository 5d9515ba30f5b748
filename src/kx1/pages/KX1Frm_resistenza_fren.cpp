// KX1 braking-resistor page.
#include "kx1/pages/KX1Frm_resistenza_fren.h"

#include "controls/Descpage.h"
#include "core/Globvar.h"

namespace {
const char* const t_group[3] = {"Resist. frenatura", "Braking resistor", "R\u00e9sisatnce freinage"};
constexpr Pagerow rows[] = {
    {.kind = Rowkind::Edit,
     .host = "FlowPanel_resistenza",
     .offset = KX1_OFF(braking_resistor),
     .min = 10,
     .max = 10000,
     .width = 60,
     .flags = ROW_POLL},
    {.kind = Rowkind::Edit,
     .host = "FlowPanel_power_nom",
     .offset = KX1_OFF(nominal_power),
     .min = 30,
     .max = 10000,
     .width = 60,
     .flags = ROW_POLL},
    {.kind = Rowkind::Edit,
     .host = "FlowPanel_time_overload",
     .offset = KX1_OFF(overload_time),
     .min = 1,
     .max = 255,
     .width = 60,
     .flags = ROW_POLL},
};
constexpr Pagedesc desc = {.family = Vpage::KX1,
                           .name = "KX1Frame_resistenza_fren",
                           .group = "GroupBox_resistenza_fren",
                           .title = t_group,
                           .rows = rows,
                           .row_count = pagedesc_count(rows)};
}  // namespace

Vpage* KX1resistenza_fren_make(const _Page_Node*, int image) { return descpage_new(desc, image); }
