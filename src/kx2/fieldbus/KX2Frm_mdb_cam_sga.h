#pragma once
// Modbus cam disengaging page: how the cam disengages in cyclic and in acyclic
// operation (at the end of the cam or at once, by a deceleration or by a positioning).
#include <QTabWidget>

#include "kx2/fieldbus/Kx2fbpage.h"

class TKX2Frame_mdb_cam_sga : public TKX2Frame_fbus {
public:
    explicit TKX2Frame_mdb_cam_sga(int image);
    QGroupBox *GroupBox_camma_sgancio = nullptr, *GroupBox_sgancio_dec_speed_inx = nullptr,
              *GroupBox_dati_pos_inx = nullptr, *GroupBox_sgancio_dec_speed_acy = nullptr,
              *GroupBox_dati_pos_acy = nullptr;
    QTabWidget *PageControl_cam_set = nullptr, *PageControl_modo_sgancio_inx = nullptr,
               *PageControl_modo_sgancio_acy = nullptr;
    QWidget *TabSheet_cam_ciclico = nullptr, *TabSheet_cam_aciclico = nullptr, *TabSheet_dec_inx_sgx = nullptr,
            *TabSheet_pos_inx = nullptr, *TabSheet_dec_acy_sgx = nullptr, *TabSheet_pos_acy = nullptr;
    Kx2fb_combo *modo_sgancio_inx = nullptr, *modo_sgancio_acy = nullptr, *pos_inx_ass_rel = nullptr,
                *pos_acy_ass_rel = nullptr;
    QLabel *Panel_cam_flg_pos_inx_ass_rel = nullptr, *Panel_cam_flg_pos_acy_ass_rel = nullptr;
    Kx2fb_edit *dec_inx_sgx = nullptr, *pos_inx = nullptr, *pos_inx_vel = nullptr, *pos_inx_acc = nullptr,
               *dec_acy_sgx = nullptr, *pos_acy = nullptr, *pos_acy_vel = nullptr, *pos_acy_acc = nullptr;

    // Each tab's sheet by its disengaging type (another value keeps the shown one).
    void show_sheets();
    void show_flags();
    void ComboBox_modo_sgancio_inxChange();
    void ComboBox_modo_sgancio_acyChange();
    void ComboBox_pos_inx_ass_relChange();
    void ComboBox_pos_acy_ass_relChange();
    void show_values() override;
    void set_texts() override;
    void set_edit_state(std::uint8_t edit_state) override;
    void refresh_all() override;
    void tick() override;
};

// Factory of the page's tree node.
Vpage* KX2mdb_cam_sga_make(const _Page_Node* node, int image);
