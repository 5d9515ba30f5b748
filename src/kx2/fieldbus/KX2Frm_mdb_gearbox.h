#pragma once
// Modbus GearBox Mode page: gear ratio, master encoder type and resolution, pulses of
// position reached, phase shift (with a button that sends it again) and the live
// master encoder count. Its DS402 twin (KX2Frm_CanDS402_GearBox.h) is the same page
// built for the CANopen dictionary: one object per entry, no pulses of position
// reached, the measured position and position error shown live as well.
#include <QPushButton>

#include "kx2/fieldbus/Kx2fbpage.h"

class TKX2Frame_mdb_gearbox : public TKX2Frame_fbus {
public:
    explicit TKX2Frame_mdb_gearbox(int image);
    QGroupBox* GroupBox_mdb_gearbox = nullptr;
    QGroupBox* GroupBox_Sfasamento = nullptr;
    Upanel* Panel_grbx_enc_master_str = nullptr;
    QLabel* Panel_grbx_enc_master_dat = nullptr;
    // DS402 twin only.
    Upanel *Panel_pos_mis_str = nullptr, *Panel_pos_error_str = nullptr;
    QLabel *Panel_pos_mis_dat = nullptr, *Panel_pos_error_dat = nullptr;
    Kx2fb_edit *ratio_num = nullptr, *ratio_den = nullptr, *enc_imp = nullptr, *pos_reach = nullptr,
               *imp_sfasa = nullptr, *sfasa_vel = nullptr, *sfasa_acc = nullptr;
    Kx2fb_combo* mode_enc = nullptr;
    QWidget* Panel_invia_sfasa = nullptr;
    QPushButton* BitBtn_invia_sfasamento = nullptr;
    void ComboBox_grbx_mode_encChange();
    void BitBtn_invia_sfasamentoClick();
    void show_values() override;
    void set_texts() override;
    void set_edit_state(std::uint8_t edit_state) override;
    void tick() override;
    void refresh_all() override;

protected:
    TKX2Frame_mdb_gearbox(int image, bool ds402);
    const bool ds402;
    // The DS402 twin works only on a CANopen or EtherCAT drive; the Modbus page always.
    bool bus_ok() const;
};

// Factory of the page's tree node.
Vpage* KX2mdb_gearbox_make(const _Page_Node* node, int image);
