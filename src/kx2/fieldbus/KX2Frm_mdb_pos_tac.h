#pragma once
// Modbus page of the position move started by the input x: its target position and
// its switch (bit 4 of the positioner input word 0600h), beside the actual position.
#include <QCheckBox>

#include "kx2/fieldbus/Kx2fbpage.h"

class TKX2Frame_mdb_pos_tac : public TKX2Frame_fbus {
public:
    explicit TKX2Frame_mdb_pos_tac(int image);

    QGroupBox* GroupBox_pos_tac = nullptr;
    Kx2fb_edit* pos_tac = nullptr;
    QCheckBox* CheckBox_enable_inx_tac = nullptr;
    QLabel *Panel_enable_inx_tac_on_off = nullptr, *Panel_flgx_pos = nullptr, *Panel_mdb_pos_mis_dat = nullptr;
    Upanel* Panel_mdb_pos_mis_str = nullptr;

    void CheckBox_enable_inx_tacClick();
    void show_values() override;
    void set_texts() override;
    void set_edit_state(std::uint8_t edit_state) override;
    void tick() override;

private:
    void show_flags();
};

// Factory of the page's tree node.
Vpage* KX2mdb_pos_tac_make(const _Page_Node* node, int image);
