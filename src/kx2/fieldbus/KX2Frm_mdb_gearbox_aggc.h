#pragma once
// Modbus gear box Engaging page: how the axis couples to the master.
#include "kx2/fieldbus/Kx2fbpage.h"

class TKX2Frame_mdb_gearbox_aggc : public TKX2Frame_fbus {
public:
    explicit TKX2Frame_mdb_gearbox_aggc(int image);
    QGroupBox *GroupBox_mdb_gearbox_aggc = nullptr, *GroupBox_data_aggancio_vel = nullptr,
              *GroupBox_data_aggancio_pos = nullptr;
    Kx2fb_combo* mode_aggc = nullptr;
    Kx2fb_edit *vel_aggc_jerk = nullptr, *vel_aggc_acc = nullptr, *pos_aggc_quota = nullptr;
    void Timer_comTimer();
    void ComboBox_grbx_mode_aggcChange();
};

void KX2mdb_gearbox_aggc_create(int image, QWidget* parent);
void KX2mdb_gearbox_aggc_destroy(int image);
void KX2mdb_gearbox_aggc_show_values(int image);
void KX2mdb_gearbox_aggc_set_texts(int image);
void KX2mdb_gearbox_aggc_set_edit_state(std::uint8_t edit_state);
void KX2mdb_gearbox_aggc_get_size(int image, _Page_Size* size);
TKX2Frame_mdb_gearbox_aggc* KX2mdb_gearbox_aggc_frame(int image);
