#pragma once
// Modbus jog page: jog speed, acceleration and deceleration. The same page serves the
// jog nodes of the positioner, the gear box and the cam.
#include "kx2/fieldbus/Kx2fbpage.h"

class TKX2Frame_mdb_pos_jog : public TKX2Frame_fbus {
public:
    explicit TKX2Frame_mdb_pos_jog(int image);

    QGroupBox* GroupBox_pos_jog = nullptr;
    Kx2fb_edit *pos_jog_rif = nullptr, *pos_jog_acc = nullptr, *pos_jog_dec = nullptr;

    void show_values() override;
    void set_texts() override;
    void set_edit_state(std::uint8_t edit_state) override;
    void tick() override;
};

// The image's fieldbus names the Modbus registers (no fieldbus, or Modbus).
bool KX2mdb_own_bus(int image);

// Factory of the page's tree nodes.
Vpage* KX2mdb_pos_jog_make(const _Page_Node* node, int image);
