#pragma once
// CANopen (and EtherCAT) DS402 Control Setting page: the option codes and times that
// decide how the drive stops, and the zero-speed signal settings.
#include "kx2/fieldbus/Kx2fbpage.h"

class TKX2Frame_CanDS402_Ctrl_Var : public TKX2Frame_fbus {
public:
    explicit TKX2Frame_CanDS402_Ctrl_Var(int image);
    QGroupBox *GroupBox_DS402_ctrl_var = nullptr, *GroupBox_setting_signal_vel_zero = nullptr;
    Kx2fb_combo *abort_connection = nullptr, *quick_stop = nullptr, *halt = nullptr, *fault_reaction = nullptr;
    Kx2fb_edit *vl_velocity_reference = nullptr, *vl_slow_down_time = nullptr, *vl_quick_stop_time = nullptr,
               *emerg_lim_torque = nullptr, *velocity_threshold = nullptr, *velocity_threshold_time = nullptr;
    void ComboBox_abort_connection_option_codeChange();
    void ComboBox_quick_stop_option_codeChange();
    void ComboBox_halt_option_codeChange();
    void ComboBox_fault_reaction_option_codeChange();
    void show_values() override;
    void set_texts() override;
    void set_edit_state(std::uint8_t edit_state) override;
    void tick() override;
    void refresh_all() override;

private:
    void select_quick_stop();
};

// Quick stop option code <-> combo item: items 0..4 are the values 0, 1, 2, 5, 6; a
// value without an item gives -1, an item outside the list 0.
int KX2can_quick_stop_item(int value);
int KX2can_quick_stop_value(int item);

// Factory of the page's tree node.
Vpage* KX2can_ctrl_var_make(const _Page_Node* node, int image);
