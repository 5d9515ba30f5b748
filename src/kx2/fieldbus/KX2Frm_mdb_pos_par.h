#pragma once
// Modbus position parameters page: motion profile, rounding by jerk or by time, home
// offset, software position limits, the position-torque limit switch and how the
// positioner restarts and ends a position. Bits 1-3 of the positioner input word
// (0600h) are this page's; the other bits belong to other pages and stay as they are.
#include <QCheckBox>
#include <QTabWidget>

#include "kx2/fieldbus/Kx2fbpage.h"

class TKX2Frame_mdb_pos_par : public TKX2Frame_fbus {
public:
    explicit TKX2Frame_mdb_pos_par(int image);

    QGroupBox *GroupBox_pos_par = nullptr, *GroupBox_rounding = nullptr, *GroupBox_limiti_pos = nullptr,
              *GroupBox_quote_setting = nullptr;
    QTabWidget* PageControl_modo_position = nullptr;
    QWidget *TabSheet_par_pos = nullptr, *TabSheet_par_quote = nullptr;
    Kx2fb_combo *pos_profile_type = nullptr, *pos_jerk_time = nullptr, *mode_restart_quota = nullptr,
                *mode_end_quota = nullptr;
    Kx2fb_edit *pos_jerk = nullptr, *pos_time_smooth = nullptr, *pos_home_offset = nullptr, *pos_limit_max = nullptr,
               *pos_limit_min = nullptr, *delta_pos_reached = nullptr;
    QCheckBox *CheckBox_pos_torque_limit = nullptr, *CheckBox_limit_pos = nullptr;
    QLabel *Panel_pos_torque_limit = nullptr, *Panel_enable_limit_pos_on_off = nullptr,
           *Panel_flgx_pos_jerk_time = nullptr, *Panel_par_pos_flg_dat_enable_limit_pos = nullptr,
           *Panel_par_pos_flg_dat_enable_torque_limit = nullptr;

    void ComboBox_pos_profile_typeChange();
    void ComboBox_pos_jerk_timeChange();
    void CheckBox_limit_posClick();
    void CheckBox_pos_torque_limitClick();
    void ComboBox_mode_restart_quotaChange();
    void ComboBox_mode_end_quotaChange();
    void TabSheet_par_posShow();
    void TabSheet_par_quoteShow();
    void show_values() override;
    void set_texts() override;
    void set_edit_state(std::uint8_t edit_state) override;
    void tick() override;

private:
    void show_flags();
    void rounding_rule();
    void check_click(QCheckBox* box, QLabel* on_off, unsigned bit);
};

// Factory of the page's tree node.
Vpage* KX2mdb_pos_par_make(const _Page_Node* node, int image);
