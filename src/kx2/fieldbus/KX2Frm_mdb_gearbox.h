#pragma once
// Modbus GearBox Mode page: gear ratio, master encoder type and resolution, pulses of
// position reached, phase shift (with a button that sends it again) and the live
// master encoder count.
#include <QPushButton>

#include "kx2/fieldbus/Kx2fbpage.h"

class TKX2Frame_mdb_gearbox : public TKX2Frame_fbus {
public:
    explicit TKX2Frame_mdb_gearbox(int image);
    QGroupBox* GroupBox_mdb_gearbox = nullptr;
    QGroupBox* GroupBox_Sfasamento = nullptr;
    Upanel* Panel_grbx_enc_master_str = nullptr;
    QLabel* Panel_grbx_enc_master_dat = nullptr;
    Kx2fb_edit *ratio_num = nullptr, *ratio_den = nullptr, *enc_imp = nullptr, *pos_reach = nullptr,
               *imp_sfasa = nullptr, *sfasa_vel = nullptr, *sfasa_acc = nullptr;
    Kx2fb_combo* mode_enc = nullptr;
    QWidget* Panel_invia_sfasa = nullptr;
    QPushButton* BitBtn_invia_sfasamento = nullptr;
    void Timer_comTimer();
    void ComboBox_grbx_mode_encChange();
    void BitBtn_invia_sfasamentoClick();
};

void KX2mdb_gearbox_create(int image, QWidget* parent);
void KX2mdb_gearbox_destroy(int image);
void KX2mdb_gearbox_show_values(int image);
void KX2mdb_gearbox_set_texts(int image);
void KX2mdb_gearbox_set_edit_state(std::uint8_t edit_state);
void KX2mdb_gearbox_get_size(int image, _Page_Size* size);
TKX2Frame_mdb_gearbox* KX2mdb_gearbox_frame(int image);
