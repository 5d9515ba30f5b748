#pragma once
// DS402 torque mode page (CANopen and EtherCAT): target torque (raw, unscaled), torque
// slope, torque profile type and the live actual torque.
#include "kx2/fieldbus/Kx2fbpage.h"

class TKX2Frame_CanDS402_Torque : public TKX2Frame_fbus {
public:
    explicit TKX2Frame_CanDS402_Torque(int image);
    QGroupBox* GroupBox_DS402_Torque = nullptr;
    Kx2fb_edit *target_torque = nullptr, *torque_slope = nullptr;
    Kx2fb_combo* profile_type = nullptr;  // ComboBox_torque_profile_type in Panel_torque_profile_type
    Upanel* Panel_torque_actual_value_str = nullptr;
    QLabel* Panel_prf_torque_actual_value_dat = nullptr;
    void ComboBox_torque_profile_typeChange();
    void show_values() override;
    void set_texts() override;
    void set_edit_state(std::uint8_t edit_state) override;
    void tick() override;

private:
    void select_profile_type();
};

// Profile type value <-> item: 0 is item 1 ("linear ramp"), any other value item 0
// ("immediate"); item 0 stores -1, item 1 stores 0.
int KX2can_torque_profile_item(std::int16_t value);
std::int16_t KX2can_torque_profile_value(int item);

// Factory of the page's tree node.
Vpage* KX2can_torque_make(const _Page_Node* node, int image);
