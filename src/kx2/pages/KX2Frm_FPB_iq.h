#pragma once
// Iq filter page: the low-pass filter time of the current reference and its enable
// (bit 1 of the filter flags word at 1360).
#include "kx2/pages/Kx2page.h"

class TKX2Frame_FPB_iq : public TKX2Frame_page {
public:
    explicit TKX2Frame_FPB_iq(int image);
    Kx2Edit* time = nullptr;  // FlowPanel_time_FPB_iq
    KX2page_on_off enable;    // Panelx1: CheckBox_enable_FPB_iq, Panel_FPB_iq_off, Panel_par_cm_var_flg_dat
    void Timer_comTimer();
    void CheckBox_enable_FPB_iqClick();
};

void KX2fpb_iq_create(int image, QWidget* parent);
void KX2fpb_iq_destroy(int image);
void KX2fpb_iq_show_values(int image);
void KX2fpb_iq_set_texts(int image);
void KX2fpb_iq_set_edit_state(std::uint8_t edit_state);
void KX2fpb_iq_get_size(int image, _Page_Size* size);
TKX2Frame_FPB_iq* KX2fpb_iq_frame(int image);
