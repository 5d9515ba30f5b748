#pragma once
// Modbus Control Setting page: the decelerations, option codes and speed-window
// settings that decide how the drive stops. Also in the tree of a drive without
// fieldbus, where it shows only the Halt and Fault reaction groups.
#include "kx2/fieldbus/Kx2fbpage.h"

class TKX2Frame_mdb_ctrl_var : public TKX2Frame_fbus {
public:
    explicit TKX2Frame_mdb_ctrl_var(int image);
    QGroupBox *GroupBox_mdb_ctrl_var = nullptr, *GroupBox_halt = nullptr, *GroupBox_timeout_comunicazione = nullptr,
              *GroupBox_fault_reaction = nullptr, *GroupBox_verification_speed = nullptr;
    Kx2fb_edit *decel_op = nullptr, *decel_halt = nullptr, *dec_com_time_out = nullptr, *emerg_lim_torque = nullptr,
               *dec_fault_reaction = nullptr, *vel_window = nullptr, *vel_win_dtime = nullptr;
    Kx2fb_combo *modo_com_time_out = nullptr, *modo_fault_reaction = nullptr, *modo_halt = nullptr;
    void ComboBox_modo_haltChange();
    void ComboBox_modo_com_time_outChange();
    void ComboBox_modo_fault_reactionChange();
    void show_values() override;
    void set_texts() override;
    void set_edit_state(std::uint8_t edit_state) override;
    void tick() override;
    void refresh_all() override;
};

// Factory of the page's tree node.
Vpage* KX2mdb_ctrl_var_make(const _Page_Node* node, int image);
