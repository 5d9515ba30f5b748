// Position observer page.
#include "kx2/pages/KX2Frm_ObserverPos.h"

#include "model/Kx2busx.h"

namespace {
const char* const title[3] = {"Observer posizione", "Position observer", "Observateur position"};
const char* const enable_text[3] = {"Abilita", "Enable", "Activer"};

constexpr Pagerow rows[] = {
    {.kind = Rowkind::Check,
     .host = "Panelx1",
     .ctl = "CheckBox_enable_ObserverPos",
     .aux = "Panel_ObserverPos_off",
     .aux2 = "Panel_par_cm_var_flg_dat",
     .offset = KX2_OFF(axis_1504),
     .bit = 0,
     .text = enable_text,
     .flags = ROW_POLL | ROW_HEX | ROW_INDEX_CAPTION | ROW_VALUE_COLOUR},
    {.kind = Rowkind::Edit,
     .host = "FlowPanel_observ_pos_gain",
     .offset = KX2_OFF(gain),
     .min = 1,
     .max = 65535,
     .flags = ROW_POLL},
    {.kind = Rowkind::Edit,
     .host = "FlowPanel_observ_pos_bpHz",
     .offset = KX2_OFF(bandwith),
     .decimals = 1,
     .min = 1,
     .max = 60000,
     .flags = ROW_POLL},
};

// The object list: gain, bandwidth, then the flags word.
constexpr std::uint16_t poll[] = {KX2_OFF(gain), KX2_OFF(bandwith), KX2_OFF(axis_1504)};

constexpr Pagedesc page_desc = {.family = Vpage::KX2,
                                .name = "TKX2Frame_ObserverPos",
                                .group = "GroupBox_ObserverPos",
                                .title = title,
                                .width = 362,
                                .height = 325,
                                .panel_width = 360,
                                .panel_height = 321,
                                .rows = rows,
                                .row_count = pagedesc_count(rows),
                                .poll = poll,
                                .poll_count = 3};
static_assert(KX2OBSERVER_BANDWIDTH + 1 == pagedesc_count(rows));
}  // namespace

Vpage* KX2observer_pos_make(const _Page_Node*, int image) { return descpage_new(page_desc, image); }
