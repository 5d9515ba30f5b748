// Braking resistor page.
#include "kx2/pages/KX2Frm_resistenza_fren.h"

#include "model/Kx2busx.h"

namespace {
const char* const title[3] = {"Resist. frenatura", "Braking resistor", "R\xC3\xA9sisatnce freinage"};

// In the order of the rows from the top.
constexpr Pagerow rows[] = {
    {.kind = Rowkind::Edit,
     .host = "FlowPanel_time_overload",
     .offset = KX2_OFF(overload_time),
     .min = 1,
     .max = 255,
     .width = 60,
     .flags = ROW_POLL},
    {.kind = Rowkind::Edit,
     .host = "FlowPanel_power_nom",
     .offset = KX2_OFF(braking_nominal_power),
     .min = 30,
     .max = 10000,
     .width = 60,
     .flags = ROW_POLL},
    {.kind = Rowkind::Edit,
     .host = "FlowPanel_resistenza",
     .offset = KX2_OFF(braking_resistor),
     .min = 10,
     .max = 10000,
     .width = 60,
     .flags = ROW_POLL},
};

// The object list: resistance, nominal power, overload time.
constexpr std::uint16_t poll[] = {KX2_OFF(braking_resistor), KX2_OFF(braking_nominal_power), KX2_OFF(overload_time)};

constexpr Pagedesc desc = {.family = Vpage::KX2,
                           .name = "TKX2Frame_resistenza_fren",
                           .group = "GroupBox_resistenza_fren",
                           .title = title,
                           .width = 393,
                           .height = 324,
                           .panel_width = 392,
                           .panel_height = 321,
                           .rows = rows,
                           .row_count = pagedesc_count(rows),
                           .poll = poll,
                           .poll_count = 3};
}  // namespace

Vpage* KX2res_fren_make(const _Page_Node*, int image) { return descpage_new(desc, image); }
