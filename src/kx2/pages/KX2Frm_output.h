#pragma once
// Digital outputs page: the function of each output, whether the function or the
// fieldbus drives it, the BRANOL shared terminal, the settings of the functions that
// need them (speed zero, motor brake, the encoder divider of the position-frequency
// output, output times) and the drive's live output state.
#include <QComboBox>
#include <QLabel>
#include <QTabWidget>

#include "kx2/pages/Kx2page.h"

constexpr unsigned KX2OUTPUT_COUNT = 7;

class TKX2Frame_output : public TKX2Frame_page {
public:
    explicit TKX2Frame_output(int image);

    // Texts before values: the function lists are filled in the language first.
    void refresh_all() override { refresh_texts_first(); }
    void on_show() override;
    void on_texts() override;
    void show_edit_state(std::uint8_t edit_state) override;

    QGroupBox* GroupBox_configurazione_output = nullptr;
    Upanel* Panel_config_out[KX2OUTPUT_COUNT] = {};
    QComboBox* ComboBox_config_out[KX2OUTPUT_COUNT] = {};
    QLabel* Panel_var_flg_config_out[KX2OUTPUT_COUNT] = {};
    Upanel* Panel_set_brn_out2_analog2 = nullptr;
    QComboBox* ComboBox_set_brn_out2_analog2 = nullptr;
    QLabel* Panel_var_flg_set_brn_out2_analog2 = nullptr;
    QGroupBox* GroupBox_output_setting = nullptr;
    Upanel* Panel_outset[KX2OUTPUT_COUNT] = {};
    QComboBox* ComboBox_outset[KX2OUTPUT_COUNT] = {};
    Upanel* Panel_digital_output_str = nullptr;
    QLabel* Panel_digital_output_dat = nullptr;
    QTabWidget* PageControl_output = nullptr;
    QWidget* TabSheet_speed0 = nullptr;
    QWidget* TabSheet_motbrake = nullptr;
    QWidget* TabSheet_pos_freq = nullptr;
    QWidget* TabSheet_out_time = nullptr;
    Upanel* Panel_freq_pos_div_out = nullptr;
    QComboBox* ComboBox_freq_pos_div_out = nullptr;
    Kx2Edit* vel0set_win = nullptr;           // 1356
    Kx2Edit* vel0set_dtime = nullptr;         // 1358
    Kx2Edit* time_brake_on = nullptr;         // 1384
    Kx2Edit* time_brake_off = nullptr;        // 1386
    Kx2Edit* decel = nullptr;                 // 1388
    Kx2Edit* vel_brake_on = nullptr;          // 1390
    Kx2Edit* out_time[KX2OUTPUT_COUNT] = {};  // 1490 + 2k

    void ComboBox_outsetChange(unsigned k);
    void ComboBox_config_outChange(unsigned k);
    void ComboBox_set_brn_out2_analog2Change();
    void ComboBox_freq_pos_div_outChange();
    // TabSheet_speed0Show, TabSheet_motbrakeShow, TabSheet_out_timeShow.
    void TabSheetShow();
    void Timer_comTimer();
};

// The page shown for an image index, or null.
TKX2Frame_output* KX2output_frame(int image);
