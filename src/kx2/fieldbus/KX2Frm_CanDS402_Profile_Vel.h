#pragma once
// DS402 profile velocity page (CANopen and EtherCAT): target velocity, profile
// acceleration and deceleration, the velocity window and threshold signals, the
// velocity-error monitor (enable bit 0 of word 204Ch, window and time) and three live
// velocities. Only the list of the visible tab sheet is polled.
#include <QCheckBox>
#include <QTabWidget>

#include "kx2/fieldbus/Kx2fbpage.h"

class TKX2Frame_CanDS402_Profile_Vel : public TKX2Frame_fbus {
public:
    explicit TKX2Frame_CanDS402_Profile_Vel(int image);
    QGroupBox* GroupBox_DS402_Profile_Vel = nullptr;
    QTabWidget* PageControl_prf_vel_control = nullptr;
    QWidget *TabSheet_prf_vel_dat = nullptr, *TabSheet_prf_vel_set = nullptr, *TabSheet_prf_vel_view = nullptr;
    QGroupBox *GroupBox_vel_error_setting = nullptr, *GroupBox_setting_signal_vel_zero = nullptr,
              *GroupBox_setting_signal_vel_rif = nullptr;
    Kx2fb_edit *rif_speed = nullptr, *accel = nullptr, *decel = nullptr;
    Kx2fb_edit *vel_window = nullptr, *vel_window_time = nullptr, *vel_threshold = nullptr,
               *vel_threshold_time = nullptr, *vel_fault_win = nullptr, *vel_fault_time = nullptr;
    QCheckBox* CheckBox_enable_error_vel = nullptr;
    QLabel *Panel_enable_error_vel_on_off = nullptr, *Panel_varflg = nullptr;
    Upanel *Panel_prf_vel_velocity_sensor_actual_value_str = nullptr,
           *Panel_prf_vel_velocity_demand_value_str = nullptr, *Panel_prf_vel_velocity_actual_value_str = nullptr;
    QLabel *Panel_prf_vel_velocity_sensor_actual_value_dat = nullptr,
           *Panel_prf_vel_velocity_demand_value_dat = nullptr, *Panel_prf_vel_velocity_actual_value_dat = nullptr;
    void TabSheet_prf_vel_datShow();
    void TabSheet_prf_vel_setShow();
    void CheckBox_enable_error_velClick();
    void show_values() override;
    void set_texts() override;
    void set_edit_state(std::uint8_t edit_state) override;
    void tick() override;

private:
    void show_dat();
    void show_set();
    void show_flag();
};

// Factory of the page's tree node.
Vpage* KX2can_profile_vel_make(const _Page_Node* node, int image);
