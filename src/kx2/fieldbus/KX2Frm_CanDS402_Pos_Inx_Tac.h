#pragma once
// CANopen (and EtherCAT) DS402 page of the position move started by the input x.
#include <QCheckBox>

#include "kx2/fieldbus/Kx2fbpage.h"

class TKX2Frame_CanDS402_Pos_Inx_Tac : public TKX2Frame_fbus {
public:
    explicit TKX2Frame_CanDS402_Pos_Inx_Tac(int image);

    QGroupBox* GroupBox_Inx_posizionamento = nullptr;
    Kx2fb_edit* pos_tac = nullptr;
    QCheckBox* CheckBox_enable_inx_tac = nullptr;
    QLabel *Panel_enable_inx_tac_on_off = nullptr, *Panel_flgx_pos = nullptr;
    Upanel *Panel_pos_mis_str = nullptr, *Panel_pos_error_str = nullptr;
    QLabel *Panel_pos_mis_dat = nullptr, *Panel_pos_error_dat = nullptr;

    void CheckBox_enable_inx_tacClick();
    void show_values() override;
    void set_texts() override;
    void set_edit_state(std::uint8_t edit_state) override;
    void tick() override;

private:
    void show_flags();
};

Vpage* KX2can_pos_inx_make(const _Page_Node* node, int image);
