#pragma once
// CANopen (and EtherCAT) DS402 position setting page: following-error window and
// time-out, software position limits, home offset and the switches of the position
// limits and the position-torque limit.
#include <QCheckBox>

#include "kx2/fieldbus/Kx2fbpage.h"

class TKX2Frame_CanDS402_Pos_Crtl : public TKX2Frame_fbus {
public:
    explicit TKX2Frame_CanDS402_Pos_Crtl(int image);

    QGroupBox* GroupBox_DS402_Pos_crtl = nullptr;
    Kx2fb_edit *pos_error_win = nullptr, *pos_error_time_out = nullptr, *pos_LimitPosMax = nullptr,
               *pos_LimitPosMin = nullptr, *pos_home_offset = nullptr;
    QCheckBox *CheckBox_enable_pos_limit = nullptr, *CheckBox_pos_torque_limit = nullptr;
    QLabel *Panel_enable_pos_limit = nullptr, *Panel_pos_torque_limit = nullptr, *Panel_posflg_lim_pos = nullptr,
           *Panel_posflg_torque_lim = nullptr;
    Upanel *Panel_pos_mis_str = nullptr, *Panel_pos_error_str = nullptr;
    QLabel *Panel_pos_mis_dat = nullptr, *Panel_pos_error_dat = nullptr;

    void CheckBox_enable_pos_limitClick();
    void CheckBox_pos_torque_limitClick();
    void show_values() override;
    void set_texts() override;
    void set_edit_state(std::uint8_t edit_state) override;
    void tick() override;

private:
    void show_flags();
};

Vpage* KX2can_pos_ctrl_make(const _Page_Node* node, int image);
