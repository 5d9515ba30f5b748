#pragma once
// Modbus ramps page: acceleration and deceleration ramps of the speed reference for
// CW and CCW motion, ramps and S shape on or off (bits 3 and 4 of the speed flag word
// 0500h), the jerk of the S shape, and a drawing of the resulting speed profile that
// emphasises the segment the last change affected.
#include <QCheckBox>
#include <QTabWidget>

#include "controls/Rampdraw.h"
#include "kx2/fieldbus/Kx2fbpage.h"
#include "platform/Uimage.h"

class TKX2Frame_mdb_speed_rampe : public TKX2Frame_fbus {
public:
    explicit TKX2Frame_mdb_speed_rampe(int image);
    QGroupBox* GroupBox_rampe = nullptr;
    QTabWidget* PageControl_rampe = nullptr;
    QWidget *TabSheet_rampe_CW = nullptr, *TabSheet_rampe_CCW = nullptr, *TabSheet_rampe_S = nullptr;
    Kx2fb_edit *accel_cw = nullptr, *decel_cw = nullptr, *accel_ccw = nullptr, *decel_ccw = nullptr, *jerk = nullptr;
    QCheckBox *CheckBox_enable_rampe = nullptr, *CheckBox_enable_rampe_S = nullptr;
    QLabel *Panel_enable_rampe_on_off = nullptr, *Panel_enable_rampe_S_on_off = nullptr;
    QLabel *Panel_par_cm_vel_flg_dat_enable_rampe = nullptr, *Panel_par_cm_vel_flg_dat_enable_rampe_S = nullptr;
    Uimage* Image_ramp = nullptr;
    KX2mdb_ramp_draw drawing;

    void draw();
    void change_watch();
    void CheckBox_enable_rampeClick();
    void CheckBox_enable_rampe_SClick();
    void TabSheet_rampe_CWShow();
    void TabSheet_rampe_CCWShow();
    void TabSheet_rampe_SShow();
    void show_values() override;
    void set_texts() override;
    void set_edit_state(std::uint8_t edit_state) override;
    void tick() override;
};

// Factory of the page's tree node.
Vpage* KX2mdb_speed_rampe_make(const _Page_Node* node, int image);
