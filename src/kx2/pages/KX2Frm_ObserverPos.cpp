// Position observer page.
#include "kx2/pages/KX2Frm_ObserverPos.h"

#include "kx2/pages/Kx2desc.h"
#include "model/Kx2busx.h"

namespace {
const char* const title[3] = {"Observer posizione", "Position observer", "Observateur position"};
const char* const enable_text[3] = {"Abilita", "Enable", "Activer"};

// The order has to match the enum in the header (enable 0, gain 1, bandwidth 2), which callers use
// to find a row.
constexpr Pagerow rows[] = {
    pagerow_switch("Panelx1", "CheckBox_enable_ObserverPos", "Panel_ObserverPos_off", "Panel_par_cm_var_flg_dat",
                   KX2_OFF(axis_1504), 0, enable_text),
    pagerow_edit("FlowPanel_observ_pos_gain", KX2_OFF(gain), 1, 65535),
    pagerow_edit("FlowPanel_observ_pos_bpHz", KX2_OFF(bandwith), 1, 60000, 1),
};

// The object list: gain, bandwidth, then the flags word.
constexpr std::uint16_t poll[] = {KX2_OFF(gain), KX2_OFF(bandwith), KX2_OFF(axis_1504)};

constexpr Pagedesc page_desc =
    kx2desc("TKX2Frame_ObserverPos", "GroupBox_ObserverPos", title, {362, 325, 360, 321}, rows, poll);
// Bandwidth is row 2, so 2 + 1 must equal the three rows. A row added without extending the enum
// stops the build; swapped rows do not.
static_assert(KX2OBSERVER_BANDWIDTH + 1 == pagedesc_count(rows));
}  // namespace

Vpage* KX2observer_pos_make(const _Page_Node*, int image) { return descpage_new(page_desc, image); }
