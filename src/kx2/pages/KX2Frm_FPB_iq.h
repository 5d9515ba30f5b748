#pragma once
// Iq filter page: the low-pass filter time of the current reference and its enable
// (bit 1 of the filter flags word at 1360).
#include "controls/Descpage.h"

// Switching the filter redraws the control diagram, which shows the filter block only
// while the filter is on.
class KX2fpb_iq_page : public Descpage {
public:
    explicit KX2fpb_iq_page(int image);
    MemoUpDwx<std::uint16_t>* time() const;  // FlowPanel_time_FPB_iq (1382)
    // Panelx1: CheckBox_enable_FPB_iq, Panel_FPB_iq_off, Panel_par_cm_var_flg_dat.
    Parcheck* enable() const;
};

Vpage* KX2fpb_iq_make(const _Page_Node* node, int image);
