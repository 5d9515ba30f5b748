#pragma once
// Profidrive digital input pages. The Profinet page is the DS402 input page on the
// Profidrive parameters (the same rows, functions and exclusivity); the Profibus page
// has fixed input roles: only the limit switches, the home-switch level and output 2 of
// the shared terminal are set, in the input setting word.
#include <QCheckBox>
#include <memory>
#include <vector>

#include "controls/Descpage.h"
#include "kx2/fieldbus/KX2Frm_CanDS402_input.h"
#include "kx2/fieldbus/Kx2fbedit.h"

class TKX2Frame_PrfNet_input : public TKX2Frame_CanDS402_input {
public:
    explicit TKX2Frame_PrfNet_input(int image);
};

class TKX2Frame_PrfBus_input : public Descpage {
public:
    explicit TKX2Frame_PrfBus_input(int image);

    QGroupBox* GroupBox_input_digitali = nullptr;
    // Fixed rows I.0 .. I.7.
    Upanel* Panel_input[8] = {};
    // I.1 / I.2 limit switches (enable bits 0 / 1, level bits 2 / 3), I.6 home level (bit 4).
    QCheckBox* CheckBox_fine_corsa_CW_enable = nullptr;
    QCheckBox* CheckBox_fine_corsa_CCW_enable = nullptr;
    QLabel* Panel_fine_corsa_CW_enable_on_off = nullptr;
    QLabel* Panel_fine_corsa_CCW_enable_on_off = nullptr;
    Kx2fb_combo* cw_volt = nullptr;
    Kx2fb_combo* ccw_volt = nullptr;
    Kx2fb_combo* home_volt = nullptr;
    QLabel* Panel_par_inset[3] = {};  // the setting word in hexadecimal: CW, CCW, home rows
    Kx2fb_combo* out2 = nullptr;
    QLabel* Panel_var_flg_set_brn_out2_analog2 = nullptr;
    QWidget* Panel_adcx = nullptr;
    Upanel* Panel_adc_str[3] = {};
    QLabel* Panel_adc_dat[3] = {};
    Upanel* Panel_digital_inputs_str = nullptr;
    QLabel* Panel_digital_inputs_dat = nullptr;

    void CheckBoxClick(unsigned bit);
    void ComboBox_levelChange(Kx2fb_combo* c);
    void ComboBox_set_brn_out2_analog2Change();

protected:
    void on_show() override;
    void on_texts() override;
    void on_edit_state(std::uint8_t edit_state) override;
    void on_tick() override;

private:
    void show_setting();
    void show_out2();
    std::vector<std::unique_ptr<Kx2fb_combo>> combos_;
};

// Factories of the tree nodes.
Vpage* KX2prfnet_input_make(const _Page_Node* node, int image);
Vpage* KX2prfbus_input_make(const _Page_Node* node, int image);
