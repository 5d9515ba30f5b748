#pragma once
// CANopen (and EtherCAT) DS402 homing page: the homing method, home shift, search
// speeds, acceleration, the current and time limits of the methods on a mechanical
// stop, and the live measured position.
#include "kx2/fieldbus/Kx2fbpage.h"

class TKX2Frame_CanDS402_Homing : public TKX2Frame_fbus {
public:
    explicit TKX2Frame_CanDS402_Homing(int image);

    // Whether the image's fieldbus is CANopen or EtherCAT (the one whose objects the page shows).

    QGroupBox *GroupBox_DS402_Homing = nullptr, *GroupBox_battura_mec = nullptr;
    Kx2fb_combo* homing_method = nullptr;  // Panel_hp_homing_method + ComboBox_hp_homing_method
    Kx2fb_edit *hp_pos = nullptr, *hp_speed_switch_search = nullptr, *hp_speed_zero_search = nullptr,
               *hp_accel = nullptr, *hp_cor_bm = nullptr, *hp_time_bm = nullptr;
    Upanel* Panel_pos_mis_str = nullptr;
    QLabel* Panel_pos_mis_dat = nullptr;

    void ComboBox_hp_homing_methodChange();
    // The method item of the image's method byte (none for a code without an item).
    void select_method();
    void show_values() override;
    void set_texts() override;
    void set_edit_state(std::uint8_t edit_state) override;
    void tick() override;
};

// Method list texts of the current language (36 items, in the order of KX2homing_methods).
QString KX2homing_method_text(int item);

// Factory of the page's tree node.
Vpage* KX2can_homing_make(const _Page_Node* node, int image);
