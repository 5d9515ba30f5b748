#pragma once
// Speed regulator page: the three speed-loop gains and, for the KESTA VEX and BRANOL VEX
// lines, the PID compatibility option (bit 3 of the input options word at 1466).
#include "controls/Descpage.h"

// The compatibility row is shown on product lines 0 and 1 only, its caption naming the
// line; it stays in the object list on every line.
class KX2pid_vel_page : public Descpage {
public:
    explicit KX2pid_vel_page(int image);
    MemoUpDwx<std::uint16_t>* kp() const;  // FlowPanel_PID_speed_kp (1364)
    MemoUpDwx<std::uint16_t>* ki() const;  // FlowPanel_PID_speed_ki (1366)
    MemoUpDwx<std::uint16_t>* kd() const;  // FlowPanel_PID_speed_kd (1368)
    // Panel_compatibility_pid: CheckBox_compatibility_pid, its on/off panel and the hex
    // panel Panel_flg_compatibility_pid.
    Parcheck* compat() const;

protected:
    void on_show() override;
    void on_texts() override;

private:
    void show_compat();
};

Vpage* KX2pid_vel_make(const _Page_Node* node, int image);
