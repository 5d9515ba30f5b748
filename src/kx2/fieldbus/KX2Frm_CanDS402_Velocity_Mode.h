#pragma once
// DS402 velocity mode page (CANopen and EtherCAT): target velocity, acceleration and
// deceleration as speed steps per time, velocity limits and the velocity dimension
// factor, with the velocity demand and control effort as live values. Only the list of
// the visible tab sheet is polled.
#include <QTabWidget>

#include "kx2/fieldbus/Kx2fbpage.h"

class TKX2Frame_CanDS402_Velocity_Mode : public TKX2Frame_fbus {
public:
    explicit TKX2Frame_CanDS402_Velocity_Mode(int image);
    QGroupBox* GroupBox_DS402_Profile_Vel = nullptr;
    QTabWidget* PageControl_prf_vel_control = nullptr;
    QWidget *TabSheet_vel_mode_dat = nullptr, *TabSheet_vel_mode_set = nullptr;
    // Tab sheet 0: target velocity, acc. delta speed/time, dec. delta speed/time.
    Kx2fb_edit* dat[5] = {};
    // Tab sheet 1: min and max amount, dimension factor numerator and denominator.
    Kx2fb_edit* set[4] = {};
    Upanel *Panel_vel_mode_velocity_demand_str = nullptr, *Panel_vel_mode_control_effort_str = nullptr;
    QLabel *Panel_vel_mode_velocity_demand_dat = nullptr, *Panel_vel_mode_control_effort_dat = nullptr;
    void TabSheet_vel_mode_datShow();
    void TabSheet_vel_mode_setShow();
    void show_values() override;
    void set_texts() override;
    void set_edit_state(std::uint8_t edit_state) override;
    void tick() override;

private:
};

// Factory of the page's tree node.
Vpage* KX2can_vel_mode_make(const _Page_Node* node, int image);
