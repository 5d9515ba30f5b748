#pragma once
// Modbus cam sync and phase-shift page: the phase shift sent on demand with its speed
// and ramp, the synchronism and the slave-module correction with their measured values,
// and the actual position.
#include <QCheckBox>
#include <QPushButton>

#include "kx2/fieldbus/Kx2fbpage.h"

class TKX2Frame_mdb_cam_set : public TKX2Frame_fbus {
public:
    explicit TKX2Frame_mdb_cam_set(int image);
    QGroupBox *GroupBox_sync_sfasa = nullptr, *GroupBox_Sfasamento = nullptr, *GroupBox_sincronismo = nullptr,
              *GroupBox_mod_slave = nullptr;
    Kx2fb_edit *imp_sfasa = nullptr, *sfasa_vel = nullptr, *sfasa_acc = nullptr, *sync_ctrl_max = nullptr,
               *fase_sync = nullptr;
    Upanel* Panel_invia_sfasa = nullptr;
    QPushButton* BitBtn_invia_sfasamento = nullptr;
    QCheckBox *CheckBox_enable_sync = nullptr, *CheckBox_enable_sync_mod_slave = nullptr;
    QLabel *Panel_enable_sync_on_off = nullptr, *Panel_cam_flg_enable_sync = nullptr,
           *Panel_enable_sync_mod_slave_on_off = nullptr, *Panel_cam_flg_enable_sync_mod_slave = nullptr;
    QLabel *Panel_cam_dat_fase_sync_mis = nullptr, *Panel_mod_slave_mis_dat = nullptr, *Panel_mdb_pos_mis_dat = nullptr;
    Upanel *Panel_cam_fase_sync_mis = nullptr, *Panel_mod_slave_mis = nullptr, *Panel_mdb_pos_mis_str = nullptr;

    void CheckBox_enable_syncClick();
    void CheckBox_enable_sync_mod_slaveClick();
    void BitBtn_invia_sfasamentoClick();
    void show_values() override;
    void set_texts() override;
    void set_edit_state(std::uint8_t edit_state) override;
    void refresh_all() override;
    void tick() override;

private:
    void show_flags();
    // The measured phase, or "-----" while the synchronism is off.
    void show_phase();
};

// Factory of the page's tree node.
Vpage* KX2mdb_cam_set_make(const _Page_Node* node, int image);
