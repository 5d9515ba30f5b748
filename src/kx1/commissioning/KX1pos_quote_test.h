#pragma once
// Positioning test of the KX1 drive ("Serie Quote"): takes the drive over (Modbus
// control of its positioner by the PC, unit factors of the motor, jog and following
// error from the program settings), edits a table of two to five targets in a grid with
// an in-cell editor, and runs it with Power, Test, Jog, Set H. and Reset while a monitor
// shows speed, position and current. Its close puts back every parameter it changed.
//
// The copy of the drive's own parameters is taken from image 0 at the first take-over
// that reaches a drive (before any test write) and kept for the window's life: a
// reconnect takes the drive over again without a new copy, and the copy is restored
// only into the drive it came from. A restore that cannot be sent warns and keeps the
// copy for the next test of that drive.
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
class CalibSteps;

class TKX1Form_pos_quote_test : public QDialog {
    Q_OBJECT
public:
    explicit TKX1Form_pos_quote_test(QWidget* owner);
    ~TKX1Form_pos_quote_test() override;

    QWidget* ControlBar_main;
    QWidget* ToolBar_uno;
    QWidget* ToolBar_due;
    QToolButton* SpeedButton_power_on_off;
    QToolButton* SpeedButton_test_on_off;
    QPushButton* BitBtn_pos_test_reset;
    QToolButton* SpeedButton_jog_piu;
    QToolButton* SpeedButton_jog_meno;
    QPushButton* BitBtn_set_home;
    QPushButton* BitBtn_Close;
    Upanel* Panel_type_profilo;
    QComboBox* ComboBox_type_profilo;
    Upanel* Panel_jerk_time;
    QComboBox* ComboBox_jerk_time;
    QPushButton* BitBtn_ins;
    QPushButton* BitBtn_canc;
    Upanel* Panel8;
    QLabel* Panel_numq;
    QLabel* Panel_numq_max;
    QTableWidget* StringGrid_pos_dati;
    QWidget* FlowPanel_dat_grid;
    QTabWidget* PageControl_pos_test;
    QWidget* TabSheet_pos;
    QWidget* TabSheet_jog;
    Upanel* FlowPanel_dpos_fly;
    QCheckBox* CheckBox_enable_pos_fly;
    QLabel* Panel_enable_pos_fly;
    QGroupBox* GroupBox_pos_set;
    Upanel* FlowPanel_error_max;
    Upanel* FlowPanel_error_time;
    Upanel* FlowPanel_pos_jog_rif;
    Upanel* FlowPanel_pos_jog_acc;
    Upanel* FlowPanel_pos_jog_dec;
    QGroupBox* GroupBoxmonitor_dati;
    Upanel* Panel_vel_mis;
    QLabel* Panel_speed;
    QLabel* Panel_vel_unit_mis;
    Upanel* Panel_pos_mis;
    QLabel* Panel_giri;
    QLabel* Panel_offset_giro;
    QLabel* Panel_pos_unit_mis;
    Upanel* Panel_current_mis;
    QLabel* Panel_corr;
    QLabel* Panel3;
    Upanel* Panel_Impulsi_giro_Normalizzati;
    QLabel* Panel_encoder_risoluzione_giro_dat;
    QWidget* Panel_debug;
    QWidget* PanelPosTestStb;
    QTimer* Timer_test;     // 10 ms
    QTimer* Timer_monitor;  // 30 ms

    MemoUpDwx<std::int32_t>* edit_grid = nullptr;
    MemoUpDwx<std::uint16_t>* edit_error_time = nullptr;
    MemoUpDwx<std::int32_t>* edit_dpos_fly = nullptr;
    MemoUpDwx<std::uint32_t>* edit_error_max = nullptr;
    MemoUpDwx<std::int16_t>* edit_jog_rif = nullptr;
    MemoUpDwx<std::uint32_t>* edit_jog_acc = nullptr;
    MemoUpDwx<std::uint32_t>* edit_jog_dec = nullptr;

    // The pauses the drive needs between writes (test start, set home, power off after
    // a reconnect) run here, one after the other.
    CalibSteps* steps;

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
    void Timer_testTimer();
    void Timer_monitorTimer();
    // Paints the grid from image 0 (every cell, the marker of the executing row).
    void repaint_grid();
    void place_grid_editor(int column, int row);
    void set_grid_columns();
    void show_values();
    void show_monitor();
    // Rows in use as shown: the stored count kept between two and five.
    int rows_in_use() const;

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void build_edits();
    void set_rows(int count);
    void update_profile_lock();
    Stbarx* bar_ = nullptr;
    int profile_locked_ = -1;
    bool placing_ = false;
};

extern TKX1Form_pos_quote_test* KX1Form_pos_quote_test;

void KX1pos_set_texts(TKX1Form_pos_quote_test* form);
// The take-over, the copy of the drive's own parameters and its restore.
void KX1pos_setup_drive();
void KX1pos_save_drive_setup();
// False when the copy could not be sent (it is kept and the user is warned by the caller).
bool KX1pos_restore_drive_setup();
void KX1pos_set_home();
void KX1pos_reset_alarm();
// Index of the table row the drive executes (0-based), from status bits 9-11.
int KX1pos_executing_row();
// Whether a copy of a drive's parameters is held (taken and not yet restored).
bool KX1pos_copy_held();
// Forgets the copy (tests; a new program session starts without one).
void KX1pos_forget_copy();
