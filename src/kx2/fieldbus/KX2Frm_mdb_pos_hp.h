#pragma once
// Modbus homing page (also on a Profinet or Profibus drive): the homing method, home
// shift, search and exit speeds, acceleration, and the current and time limits of the
// methods on a mechanical stop.
#include "kx2/fieldbus/Kx2fbpage.h"

class TKX2Frame_mdb_pos_hp : public TKX2Frame_fbus {
public:
    explicit TKX2Frame_mdb_pos_hp(int image);

    QGroupBox *GroupBox_pos_hp = nullptr, *GroupBox_speed_accel = nullptr, *GroupBox_battura_mec = nullptr;
    Kx2fb_combo* hp_modo = nullptr;  // Panel_hp_modo + ComboBox_hp_modo
    Kx2fb_edit *hp_pos = nullptr, *vel_search = nullptr, *vel_sensor = nullptr, *accel_decel = nullptr,
               *hp_cor_bm = nullptr, *hp_time_bm = nullptr;

    void ComboBox_hp_modoChange();
    // The method item of the image's method word (item 4, no homing, for a code the
    // list lacks).
    void select_method();
    void show_values() override;
    void set_texts() override;
    void set_edit_state(std::uint8_t edit_state) override;
    void tick() override;

    // The image's fieldbus has these objects: none (Modbus registers), Modbus, Profinet
    // or Profibus (parameter numbers).
    bool own_bus() const;
};

// Factory of the page's tree nodes.
Vpage* KX2mdb_pos_hp_make(const _Page_Node* node, int image);
