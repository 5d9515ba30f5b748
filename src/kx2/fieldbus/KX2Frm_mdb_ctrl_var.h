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
    void Timer_comTimer();
    void ComboBox_modo_haltChange();
    void ComboBox_modo_com_time_outChange();
    void ComboBox_modo_fault_reactionChange();
};

void KX2mdb_ctrl_var_create(int image, QWidget* parent);
void KX2mdb_ctrl_var_destroy(int image);
void KX2mdb_ctrl_var_show_values(int image);
void KX2mdb_ctrl_var_set_texts(int image);
void KX2mdb_ctrl_var_set_edit_state(std::uint8_t edit_state);
void KX2mdb_ctrl_var_get_size(int image, _Page_Size* size);
TKX2Frame_mdb_ctrl_var* KX2mdb_ctrl_var_frame(int image);
