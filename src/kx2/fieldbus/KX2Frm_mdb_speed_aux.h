#pragma once
// Modbus auxiliary speed page: the auxiliary reference on or off (bit 2 of the speed
// flag word 0500h) and its kind: an analog speed, an internal speed, or a torque limit
// taken from analog input 2.
#include <QCheckBox>
#include <QTabWidget>

#include "controls/Descpage.h"

class TKX2Frame_mdb_speed_aux : public Descpage {
public:
    explicit TKX2Frame_mdb_speed_aux(int image);

    Parcombo *rif_aux_vel = nullptr, *set_type_input_7 = nullptr;
    QLabel *Panel_flgx_set_type_input_7 = nullptr, *Panel_dato_enable_aux_on_off = nullptr,
           *Panel_par_cm_vel_flg_dat_enable_aux_speed = nullptr;
    QCheckBox* CheckBox_enable_aux_speed = nullptr;
    QTabWidget* PageControl_rif_aux_vel = nullptr;

protected:
    void on_show() override;
    void on_texts() override;
    void on_edit_state(std::uint8_t edit_state) override;
    void on_tick() override;

private:
    void CheckBox_enable_aux_speedClick();
    void show_words();
    void set_check();
    void line_items();
    std::uint16_t kind_shown = 0, input_shown = 0;
};

// Factory of the page's tree node.
Vpage* KX2mdb_speed_aux_make(const _Page_Node* node, int image);
