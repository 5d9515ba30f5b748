#pragma once
// Modbus auxiliary speed page: the auxiliary reference on or off (bit 2 of the speed
// flag word 0500h) and its kind: an analog speed, an internal speed, or a torque limit
// taken from analog input 2.
#include <QCheckBox>
#include <QTabWidget>

#include "kx2/fieldbus/Kx2fbpage.h"

class TKX2Frame_mdb_speed_aux : public TKX2Frame_fbus {
public:
    explicit TKX2Frame_mdb_speed_aux(int image);

    QGroupBox* GroupBox_rif_speed = nullptr;
    Kx2fb_combo *rif_aux_vel = nullptr, *set_type_input_7 = nullptr;
    QLabel *Panel_flgx_set_type_input_7 = nullptr, *Panel_dato_enable_aux_on_off = nullptr,
           *Panel_par_cm_vel_flg_dat_enable_aux_speed = nullptr;
    QCheckBox* CheckBox_enable_aux_speed = nullptr;
    QTabWidget* PageControl_rif_aux_vel = nullptr;
    QWidget *TabSheet_rif_aux_speed_analog = nullptr, *TabSheet_rif_aux_speed_interno = nullptr,
            *TabSheet_rif_aux_lim_coppia = nullptr;
    Kx2fb_edit *vel_aux_analog_FS = nullptr, *vel_aux_analog_Offset = nullptr, *vel_aux_interna = nullptr,
               *coppia_lim_FS = nullptr, *coppia_lim_Offset = nullptr;

    void ComboBox_rif_aux_velChange();
    void CheckBox_enable_aux_speedClick();
    void ComboBox_set_type_input_7Change();
    void show_values() override;
    void set_texts() override;
    void set_edit_state(std::uint8_t edit_state) override;
    void tick() override;
};

// Factory of the page's tree node.
Vpage* KX2mdb_speed_aux_make(const _Page_Node* node, int image);
