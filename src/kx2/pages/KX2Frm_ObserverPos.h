#pragma once
// Position observer page: its enable (bit 0 of the observer flags word at 1504), gain
// and bandwidth.
#include "controls/Descpage.h"

// Rows: 0 Panelx1 (CheckBox_enable_ObserverPos, Panel_ObserverPos_off,
// Panel_par_cm_var_flg_dat), 1 FlowPanel_observ_pos_gain (1506), 2
// FlowPanel_observ_pos_bpHz (1508).
enum { KX2OBSERVER_ENABLE, KX2OBSERVER_GAIN, KX2OBSERVER_BANDWIDTH };
Vpage* KX2observer_pos_make(const _Page_Node* node, int image);
