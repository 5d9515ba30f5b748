#pragma once
// Speed regulator page: the three speed-loop gains and, for the KESTA VEX and BRANOL VEX
// lines, the PID compatibility option (bit 3 of the input options word at 1466).
#include "kx2/pages/Kx2page.h"

class TKX2Frame_pid_vel : public TKX2Frame_page {
public:
    explicit TKX2Frame_pid_vel(int image);

    Kx2Edit* kp = nullptr;  // FlowPanel_PID_speed_kp
    Kx2Edit* ki = nullptr;  // FlowPanel_PID_speed_ki
    Kx2Edit* kd = nullptr;  // FlowPanel_PID_speed_kd
    KX2page_on_off compat;  // Panel_compatibility_pid: CheckBox_compatibility_pid, on/off and hex panels

    void Timer_comTimer();
    void CheckBox_compatibility_pidClick();
};

void KX2pid_vel_create(int image, QWidget* parent);
void KX2pid_vel_destroy(int image);
void KX2pid_vel_show_values(int image);
void KX2pid_vel_set_texts(int image);
void KX2pid_vel_set_edit_state(std::uint8_t edit_state);
void KX2pid_vel_get_size(int image, _Page_Size* size);

// The page's frame for an image index, or null while it is not shown.
TKX2Frame_pid_vel* KX2pid_vel_frame(int image);
