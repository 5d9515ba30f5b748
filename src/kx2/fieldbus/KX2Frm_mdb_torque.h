#pragma once
// Modbus torque page: the torque reference (analog input 1 with full scale and offset,
// or an internal value) and the function of analog input 1 (analog or digital input).
#include <QTabWidget>

#include "kx2/fieldbus/Kx2fbpage.h"

class TKX2Frame_mdb_torque : public TKX2Frame_fbus {
public:
    explicit TKX2Frame_mdb_torque(int image);
    QGroupBox* GroupBox_rif_torque = nullptr;
    Kx2fb_combo *rif_coppia = nullptr, *set_type_input_6 = nullptr;
    QLabel *Panel_par_cm_trq_flg_dat_rif_torque = nullptr, *Panel_flgx_set_type_input_6 = nullptr;
    QTabWidget* PageControl_rif_coppia = nullptr;
    QWidget *TabSheet8 = nullptr, *TabSheet6 = nullptr;
    Kx2fb_edit *coppia_analog_FS = nullptr, *coppia_analog_Offset = nullptr, *coppia_interna = nullptr;
    void ComboBox_rif_coppiaChange();
    void ComboBox_set_type_input_6Change();
    void TabSheet8Show();
    void TabSheet6Show();
    void show_values() override;
    void set_texts() override;
    void set_edit_state(std::uint8_t edit_state) override;
    void tick() override;
};

// Factory of the page's tree node.
Vpage* KX2mdb_torque_make(const _Page_Node* node, int image);
