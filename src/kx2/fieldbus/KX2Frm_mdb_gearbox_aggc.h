#pragma once
// Modbus gear box Engaging page: how the axis couples to the master.
// The DS402 twin is in KX2Frm_CanDS402_GearBox.h.
#include "kx2/fieldbus/Kx2fbpage.h"

class TKX2Frame_mdb_gearbox_aggc : public TKX2Frame_fbus {
public:
    explicit TKX2Frame_mdb_gearbox_aggc(int image);
    QGroupBox *GroupBox_mdb_gearbox_aggc = nullptr, *GroupBox_data_aggancio_vel = nullptr,
              *GroupBox_data_aggancio_pos = nullptr;
    Kx2fb_combo* mode_aggc = nullptr;
    Kx2fb_edit *vel_aggc_jerk = nullptr, *vel_aggc_acc = nullptr, *pos_aggc_quota = nullptr;
    void ComboBox_grbx_mode_aggcChange();
    void show_values() override;
    void set_texts() override;
    void set_edit_state(std::uint8_t edit_state) override;
    void refresh_all() override;
    void tick() override;

protected:
    // The DS402 twin: one object per list entry, the DS402 ranges, only on a CANopen or
    // EtherCAT drive.
    TKX2Frame_mdb_gearbox_aggc(int image, bool ds402);
    const bool ds402;
    bool bus_ok() const;
};

// Factory of the page's tree node.
Vpage* KX2mdb_gearbox_aggc_make(const _Page_Node* node, int image);
