#pragma once
// Notch filter page: notch frequency, notch width R on a scroll bar (shown x 0.0001)
// and the enable (bit 0 of the filter flags word at 1360).
#include <QScrollBar>

#include "kx2/pages/Kx2page.h"

class TKX2Frame_filtro_notch : public TKX2Frame_page {
public:
    explicit TKX2Frame_filtro_notch(int image);
    Kx2Edit* freq = nullptr;  // FlowPanel_freq_notch
    QGroupBox* GroupBox_r_notch = nullptr;
    QLabel* Panel_r_notch = nullptr;
    QScrollBar* ScrollBar_r_notch = nullptr;
    KX2page_on_off enable;  // Panelx1: CheckBox_enable_filtro_notch, Panel_dato_filtro_notch, Panel_par_cm_var_flg_dat
    void on_show() override;
    void on_texts() override;
    void show_edit_state(std::uint8_t edit_state) override;
    void Timer_comTimer();
    void ScrollBar_r_notchChange();
    void CheckBox_enable_filtro_notchClick();

private:
    void show_r();
    void show_bit();
    // Enable state of the scroll bar as show_edit_state last computed it.
    bool scroll_enabled_ = true;
};

// The page shown for an image index, or null.
TKX2Frame_filtro_notch* KX2notch_frame(int image);
