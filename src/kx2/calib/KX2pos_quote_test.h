#pragma once
// Positioning test: takes the drive over (positioning, homing, input functions, unit
// factors and control mode are saved and replaced by a test set-up), runs two to five
// target rows or jogs through the digital inputs the PC forces, and puts the drive's
// own settings back when the window goes. The drive's settings are saved once per
// window: a reconnect or a second showing applies the test set-up again without
// saving it over them; a restore that cannot be sent keeps them for the next test.
#include <QGroupBox>
#include <QLabel>
#include <QTabWidget>
#include <QTimer>
#include <cstdint>

#include "calib/Calib_pos_test.h"

class TKX2Form_pos_quote_test : public TCalib_pos_test {
    Q_OBJECT
public:
    explicit TKX2Form_pos_quote_test(QWidget* owner);
    ~TKX2Form_pos_quote_test() override;

    QWidget* ToolBar_pos;
    QGroupBox* GroupBox_settings;
    QLabel* Label_type_profilo;
    QLabel* Label_jerk_time;
    Upanel* FlowPanel_pos_jerk;
    Upanel* FlowPanel_pos_time_smooth;
    QLabel* Panel_on_off_fly;
    Upanel* Panel_numq;
    QLabel* Panel_numq_dat;
    Upanel* Panel_numq_max;
    QLabel* Panel_numq_max_dat;
    Upanel* Panel_imp_giro;
    QLabel* Panel_imp_giro_dat;
    QWidget* FlowPanel_pos_grid;
    QWidget* FlowPanel_dat_grid_u32;
    QTabWidget* PageControl_pos;
    QGroupBox* GroupBox_monitor;
    Upanel* Panel_speed_cap;
    Upanel* Panel_pos_cap;
    QLabel* Panel_pos_mis;
    Upanel* Panel_corr_cap;
    QTimer* Timer_ctrl;  // 20 ms

    MemoUpDwx<std::int32_t>* edit_grid_pos = nullptr;
    MemoUpDwx<std::uint32_t>* edit_grid_u32 = nullptr;
    MemoUpDwx<std::uint32_t>* edit_jerk = nullptr;
    MemoUpDwx<std::uint16_t>* edit_time_smooth = nullptr;
    MemoUpDwx<std::int32_t>* edit_jog_rif = nullptr;

    // Show handler: also re-run by the main window after every image read.
    void FormShow() override;
    void SpeedButton_test_on_offClick() override;
    void SpeedButton_jog_piuClick() override;
    void SpeedButton_jog_menoClick() override;
    void BitBtn_set_homeClick() override;
    void Timer_ctrlTimer();
    void refresh_grid();
    void show_values();

protected:
    void resizeEvent(QResizeEvent* e) override;

    void repaint_rows() override { refresh_grid(); }
    void profile_changed() override { fit_columns(); }
    void jerk_time_changed(bool time) override;
    void show_fly(bool on) override;
    void cell_changed(int, int) override { place_cell_edit(); }
    void show_jog_speed() override { edit_jog_rif->show_value(); }

private:
    void build_edits();
    void place_cell_edit();
    bool powered_shown_ = false;
    bool powered_seen_ = true;
    bool placing_ = false;
};

extern TKX2Form_pos_quote_test* KX2Form_pos_quote_test;

void KX2pos_set_texts(TKX2Form_pos_quote_test* form);
// Take-over of the drive for the test and the restore of its own settings.
void KX2pos_take_over();
// False when the restore writes could not be sent (the settings are kept for the
// next test and the user was warned).
bool KX2pos_restore_drive_state();
// The I.5 pulse (alarm reset) while the link is open.
void KX2pos_reset_pulse();
void KX2pos_set_home();
// Unit factors of the test: linear motors from the pole pitch, rotary motors fixed.
void KX2pos_unit_factors(bool linear, std::uint32_t pole_pitch, std::uint32_t out[6]);
