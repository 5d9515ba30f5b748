#pragma once
// Input filter page: the filter time of each digital input I.0 .. I.10.
#include "kx2/pages/Kx2page.h"

class TKX2Frame_input_flt : public TKX2Frame_page {
public:
    explicit TKX2Frame_input_flt(int image);
    QGroupBox* GroupBox_input_digitali = nullptr;
    Kx2Edit* filter[11] = {};  // FlowPanel_input_flt_timer0 .. 10
    void Timer_comTimer();
};

void KX2input_flt_create(int image, QWidget* parent);
void KX2input_flt_destroy(int image);
void KX2input_flt_show_values(int image);
void KX2input_flt_set_texts(int image);
void KX2input_flt_set_edit_state(std::uint8_t edit_state);
void KX2input_flt_get_size(int image, _Page_Size* size);
TKX2Frame_input_flt* KX2input_flt_frame(int image);
