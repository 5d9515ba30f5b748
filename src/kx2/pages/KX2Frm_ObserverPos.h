#pragma once
// Position observer page: its enable (bit 0 of the observer flags word at 1504), gain
// and bandwidth.
#include "kx2/pages/Kx2page.h"

class TKX2Frame_ObserverPos : public TKX2Frame_page {
public:
    explicit TKX2Frame_ObserverPos(int image);
    KX2page_on_off enable;    // Panelx1: CheckBox_enable_ObserverPos, Panel_ObserverPos_off, Panel_par_cm_var_flg_dat
    Kx2Edit* gain = nullptr;  // FlowPanel_observ_pos_gain
    Kx2Edit* bandwidth = nullptr;  // FlowPanel_observ_pos_bpHz
    void Timer_comTimer();
    void CheckBox_enable_ObserverPosClick();
};

void KX2observer_pos_create(int image, QWidget* parent);
void KX2observer_pos_destroy(int image);
void KX2observer_pos_show_values(int image);
void KX2observer_pos_set_texts(int image);
void KX2observer_pos_set_edit_state(std::uint8_t edit_state);
void KX2observer_pos_get_size(int image, _Page_Size* size);
TKX2Frame_ObserverPos* KX2observer_pos_frame(int image);
