#pragma once
// Positioning test: takes the drive over (positioning, homing, input functions, unit
// factors and control mode are saved and replaced by a test set-up), runs two to five
// target rows or jogs through the digital inputs the PC forces, and puts the drive's
// own settings back when the window goes. The drive's settings are saved once per
// window: a reconnect or a second showing applies the test set-up again without
// saving it over them; a restore that cannot be sent keeps them for the next test.
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <cstdint>

#include "controls/MemoUpDwx.h"
#include "platform/Ucontrols.h"

class Stbarx;

class TKX2Form_pos_quote_test : public QDialog {
    Q_OBJECT
public:
    explicit TKX2Form_pos_quote_test(QWidget* owner);
    ~TKX2Form_pos_quote_test() override;

    QWidget* ToolBar_pos;
    QToolButton* SpeedButton_power_on_off;
    QToolButton* SpeedButton_test_on_off;
    QToolButton* SpeedButton_jog_piu;
    QToolButton* SpeedButton_jog_meno;
    QPushButton* BitBtn_set_home;
    QPushButton* BitBtn_pos_test_reset;
    QPushButton* BitBtn_ins;
    QPushButton* BitBtn_canc;
    QPushButton* BitBtn_Close;
    QGroupBox* GroupBox_settings;
    QLabel* Label_type_profilo;
    QComboBox* ComboBox_type_profilo;
    QLabel* Label_jerk_time;
    QComboBox* ComboBox_jerk_time;
    Upanel* FlowPanel_pos_jerk;
    Upanel* FlowPanel_pos_time_smooth;
    QCheckBox* CheckBox_enable_pos_fly;
    QLabel* Panel_on_off_fly;
    Upanel* Panel_numq;
    QLabel* Panel_numq_dat;
    Upanel* Panel_numq_max;
    QLabel* Panel_numq_max_dat;
    Upanel* Panel_imp_giro;
    QLabel* Panel_imp_giro_dat;
    QTableWidget* StringGrid_pos_dati;
    QWidget* FlowPanel_pos_grid;
    QWidget* FlowPanel_dat_grid_u32;
    QTabWidget* PageControl_pos;
    QWidget* TabSheet_pos;
    QWidget* TabSheet_jog;
    Upanel* FlowPanel_dpos_fly;
    Upanel* FlowPanel_error_max;
    Upanel* FlowPanel_error_time;
    Upanel* FlowPanel_pos_jog_rif;
    Upanel* FlowPanel_pos_jog_acc;
    Upanel* FlowPanel_pos_jog_dec;
    QGroupBox* GroupBox_monitor;
    Upanel* Panel_speed_cap;
    QLabel* Panel_speed;
    Upanel* Panel_pos_cap;
    QLabel* Panel_pos_mis;
    Upanel* Panel_corr_cap;
    QLabel* Panel_corr;
    QWidget* Panel_debug;
    QWidget* PanelPosTestStb;
    QTimer* Timer_ctrl;  // 20 ms

    MemoUpDwx<std::int32_t>* edit_grid_pos = nullptr;
    MemoUpDwx<std::uint32_t>* edit_grid_u32 = nullptr;
    MemoUpDwx<std::uint16_t>* edit_error_time = nullptr;
    MemoUpDwx<std::uint32_t>* edit_jerk = nullptr;
    MemoUpDwx<std::uint16_t>* edit_time_smooth = nullptr;
    MemoUpDwx<std::int32_t>* edit_dpos_fly = nullptr;
    MemoUpDwx<std::uint32_t>* edit_error_max = nullptr;
    MemoUpDwx<std::int32_t>* edit_jog_rif = nullptr;
    MemoUpDwx<std::uint32_t>* edit_jog_acc = nullptr;
    MemoUpDwx<std::uint32_t>* edit_jog_dec = nullptr;

    // Show handler: also re-run by the main window after every image read.
    void FormShow();
    void SpeedButton_power_on_offClick();
    void SpeedButton_test_on_offClick();
    void SpeedButton_jog_piuClick();
    void SpeedButton_jog_menoClick();
    void BitBtn_set_homeClick();
    void BitBtn_insClick();
    void BitBtn_cancClick();
    void ComboBox_type_profiloChange();
    void ComboBox_jerk_timeChange();
    void CheckBox_enable_pos_flyClick();
    void Timer_ctrlTimer();
    void refresh_grid();
    void show_values();
    int rows_in_use() const;

protected:
    void showEvent(QShowEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void build_edits();
    void place_cell_edit();
    void fit_columns();
    void set_rows(int count);
    QString value_text(int row, int col) const;
    Stbarx* bar_ = nullptr;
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
