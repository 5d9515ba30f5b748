// DS402 velocity mode page.
#include "kx2/fieldbus/KX2Frm_CanDS402_Velocity_Mode.h"

#include <QBoxLayout>

#include "kx2/fieldbus/Kx2fbdesc.h"

namespace {
const char* const title[3] = {"Velocity Mode", "Velocity Mode", "Velocity Mode"};
// The sheets keep their designed captions in every language.
const char* const txt_dat[3] = {"Velocit\u00e0", "Velocit\u00e0", "Velocit\u00e0"};
const char* const txt_set[3] = {"Impostazioni", "Impostazioni", "Impostazioni"};
constexpr double MAX_U32 = 4294967295.0, MAX_I32 = 2147483647.0;

// Takes the row by value and returns the changed copy, so the result of KX2fb_edit_row can be
// wrapped at compile time. Both dimension factor rows need it: their range runs from -2147483647
// to 2147483647 and so includes 0, which limits alone cannot exclude.
constexpr Pagerow nonzero(Pagerow r)
{
    // Or-ing the flag in keeps whatever flags the row builder has already set.
    r.flags |= ROW_NONZERO;
    return r;
}

// Each sheet has its read group; the live values are read with either.
constexpr Pagerow rows[] = {
    {.kind = Rowkind::Sheet, .host = "TabSheet_vel_mode_dat", .ctl = "PageControl_prf_vel_control", .text = txt_dat},
    KX2fb_edit_row("FlowPanel_vel_mode_target_velocity", 7088, Valtype::I16, 0, -32768, 32767, 0),
    KX2fb_edit_row("FlowPanel_vel_mode_Acc_delta_speed", 7100, Valtype::U32, 0, 1, MAX_U32, 120),
    KX2fb_edit_row("FlowPanel_vel_mode_Acc_delta_time", 7104, Valtype::U16, 0, 0, 65535, 120),
    KX2fb_edit_row("FlowPanel_vel_mode_Dec_delta_speed", 7108, Valtype::U32, 0, 1, MAX_U32, 120),
    KX2fb_edit_row("FlowPanel_vel_mode_Dec_delta_time", 7112, Valtype::U16, 0, 0, 65535, 120),
    {.kind = Rowkind::End},
    {.kind = Rowkind::Sheet, .host = "TabSheet_vel_mode_set", .text = txt_set},
    KX2fb_edit_row("FlowPanel_vel_mode_Amount_min", 7092, Valtype::U32, 0, 0, MAX_I32, 120),
    KX2fb_edit_row("FlowPanel_vel_mode_Amount_max", 7096, Valtype::U32, 0, 0, MAX_I32, 120),
    nonzero(KX2fb_edit_row("FlowPanel_vl_dimension_factor_num", 7172, Valtype::I32, 0, -MAX_I32, MAX_I32, 120)),
    nonzero(KX2fb_edit_row("FlowPanel_vl_dimension_factor_den", 7176, Valtype::I32, 0, -MAX_I32, MAX_I32, 120)),
    {.kind = Rowkind::End},
    // The file window shows the drive's values too.
    KX2fb_live_row("Panel_vel_mode_velocity_demand_str", "Panel_vel_mode_velocity_demand_dat", &KX2rt.can_6043,
                   &KX2rt.can_6043_l, Valtype::I16),
    KX2fb_live_row("Panel_vel_mode_control_effort_str", "Panel_vel_mode_control_effort_dat", &KX2rt.can_6044,
                   &KX2rt.can_6044_l, Valtype::I16),
};
// The row count is taken from the table itself, so adding or removing a row needs no second edit
// here.
constexpr Pagedesc page_desc =
    KX2fb_page("TKX2Frame_CanDS402_Velocity_Mode", "GroupBox_DS402_Profile_Vel", title, 520, 340, rows,
               pagedesc_count(rows), &KX2fb_coe_bus, Kx2fb_reads{.sheet_groups = true});

// The page is driven by the table above: Descpage receives the description, and this class adds
// just the spacing of the two sheets.
class Velocity_mode_page : public Descpage {
public:
    // The base constructor has to run first, because host() looks up sheets by name. Both names
    // must match the Sheet entries of the table.
    explicit Velocity_mode_page(int image) : Descpage(page_desc, image)
    {
        // The sheets' rows sit close and to the top.
        for (const char* sheet : {"TabSheet_vel_mode_dat", "TabSheet_vel_mode_set"}) {
            // The cast is unchecked, so each sheet must already carry a layout derived from
            // QBoxLayout. The local name hides the table of the same name.
            auto* rows = static_cast<QBoxLayout*>(host(sheet)->layout());
            rows->setContentsMargins(6, 6, 6, 6);
            rows->setSpacing(4);
            // The stretch after the last row takes up the spare height, which keeps the rows
            // together at the top.
            rows->addStretch(1);
        }
    }
};
}  // namespace

Vpage* KX2can_vel_mode_make(const _Page_Node*, int image) { return new Velocity_mode_page(image); }
