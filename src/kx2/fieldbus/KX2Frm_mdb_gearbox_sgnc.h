#pragma once
// Modbus gear box Disengaging page: how the axis uncouples from the master, and the
// position type (bit 0 of the position type word 0700h, shown whole in hexadecimal).
#include "kx2/fieldbus/Kx2fbpage.h"

class TKX2Frame_mdb_gearbox_sgnc : public TKX2Frame_fbus {
public:
    explicit TKX2Frame_mdb_gearbox_sgnc(int image);
    QGroupBox *GroupBox_mdb_gearbox_sgnc = nullptr, *GroupBox_data_sgancio_vel = nullptr,
              *GroupBox_data_sgancio_pos = nullptr;
    Kx2fb_combo *mode_sgnc = nullptr, *pos_sgnc_as_rel = nullptr;
    QLabel* Panel_par_cm_vel_flg_dat_pos_sgnc_as_rel = nullptr;
    Kx2fb_edit *vel_sgnc_jerk = nullptr, *vel_sgnc_acc = nullptr, *pos_sgnc_quota = nullptr, *pos_sgnc_acc = nullptr,
               *pos_sgnc_vel = nullptr;
    void Timer_comTimer();
    void ComboBox_grbx_mode_sgncChange();
    void ComboBox_grbx_pos_sgnc_as_relChange();
};

void KX2mdb_gearbox_sgnc_create(int image, QWidget* parent);
void KX2mdb_gearbox_sgnc_destroy(int image);
void KX2mdb_gearbox_sgnc_show_values(int image);
void KX2mdb_gearbox_sgnc_set_texts(int image);
void KX2mdb_gearbox_sgnc_set_edit_state(std::uint8_t edit_state);
void KX2mdb_gearbox_sgnc_get_size(int image, _Page_Size* size);
TKX2Frame_mdb_gearbox_sgnc* KX2mdb_gearbox_sgnc_frame(int image);
