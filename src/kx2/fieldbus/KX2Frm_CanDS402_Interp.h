#pragma once
// CANopen (and EtherCAT) DS402 interpolation page: read-only view of the interpolated
// position objects with the measured position and the position error.
#include "kx2/fieldbus/Kx2fbpage.h"

class TKX2Frame_CanDS402_Interp : public TKX2Frame_fbus {
public:
    explicit TKX2Frame_CanDS402_Interp(int image);

    QGroupBox* GroupBox_DS402_Interpol = nullptr;
    Upanel *Panel_ip_interpol_mode_select_srt = nullptr, *Panel_ip_interp_position_srt = nullptr,
           *Panel_ip_time_units_srt = nullptr, *Panel_ip_time_index_srt = nullptr, *Panel_pos_mis_str = nullptr,
           *Panel_pos_error_str = nullptr;
    QLabel *Panel_ip_interpol_mode_select_dat = nullptr, *Panel_ip_interp_position_dat = nullptr,
           *Panel_ip_time_units_dat = nullptr, *Panel_ip_time_index_dat = nullptr, *Panel_pos_mis_dat = nullptr,
           *Panel_pos_error_dat = nullptr;

    void show_values() override;
    void set_texts() override;
    void tick() override;
};

// Factory of the page's tree node.
Vpage* KX2can_interp_make(const _Page_Node* node, int image);
