#pragma once
// Modbus gear box Disengaging page: how the axis uncouples from the master, and the
// position type (bit 0 of the position type word 0700h, shown whole in hexadecimal).
// The DS402 twin is in KX2Frm_CanDS402_GearBox.h.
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
    void ComboBox_grbx_mode_sgncChange();
    void ComboBox_grbx_pos_sgnc_as_relChange();
    void show_values() override;
    void set_texts() override;
    void set_edit_state(std::uint8_t edit_state) override;
    void refresh_all() override;
    void tick() override;

protected:
    // The DS402 twin: one object per list entry, the DS402 ranges, only on a CANopen or
    // EtherCAT drive.
    TKX2Frame_mdb_gearbox_sgnc(int image, bool ds402);
    const bool ds402;
    bool bus_ok() const;
};

// Factory of the page's tree node.
Vpage* KX2mdb_gearbox_sgnc_make(const _Page_Node* node, int image);
