#pragma once
// Voltage thresholds page (reserved): DC-bus over- and under-voltage thresholds with
// their hysteresis, the braking-resistor threshold and hysteresis, and on product line 2
// drives of voltage class 1 the DC-half delta threshold with its live value. The ranges
// follow the product line and the voltage class.
#include <QComboBox>

#include "kx2/pages/Kx2page.h"

class TKX2Frame_soglie_tensione : public TKX2Frame_page {
public:
    explicit TKX2Frame_soglie_tensione(int image);

    QGroupBox* GroupBox_soglie_tensioni_res_fren = nullptr;
    QGroupBox* GroupBox_Delta_DC_mezzi = nullptr;
    QLabel* Panel_tens_rete = nullptr;
    QComboBox* ComboBox_type_tens_rete = nullptr;  // never shown
    QLabel* Panel_tensione_drive = nullptr;
    QLabel* Panel_Delta_DC_mezzi_str = nullptr;
    QLabel* Panel_Delta_DC_mezzi_dat = nullptr;
    // Edits in creation order: 38, 40, 42, 44, 1298, 1300, 66.
    Kx2Edit* over_voltage = nullptr;
    Kx2Edit* over_hyst = nullptr;
    Kx2Edit* under_voltage = nullptr;
    Kx2Edit* under_hyst = nullptr;
    Kx2Edit* braking = nullptr;
    Kx2Edit* braking_hyst = nullptr;
    Kx2Edit* dc_half = nullptr;

    void on_show() override;
    void on_texts() override;
    void show_edit_state(std::uint8_t edit_state) override;
    void ComboBox_type_tens_reteChange();
    void Timer_comTimer();

private:
    // The edits' ranges for the product line and the image's voltage class.
    void set_ranges();
};

// The page shown for an image index, or null.
TKX2Frame_soglie_tensione* KX2soglie_tensione_frame(int image);
