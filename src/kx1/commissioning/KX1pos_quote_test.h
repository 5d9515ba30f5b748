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
#include <QGroupBox>
#include <QLabel>
#include <QTabWidget>
#include <QTimer>
#include <cstdint>

#include "calib/Calib_pos_test.h"

class CalibSteps;

class TKX1Form_pos_quote_test : public TCalib_pos_test {
    Q_OBJECT
public:
    explicit TKX1Form_pos_quote_test(QWidget* owner);
    ~TKX1Form_pos_quote_test() override;

    QWidget* ControlBar_main;
    QWidget* ToolBar_uno;
    QWidget* ToolBar_due;
    Upanel* Panel_type_profilo;
    Upanel* Panel_jerk_time;
    Upanel* Panel8;
    QLabel* Panel_numq;
    QLabel* Panel_numq_max;
    QWidget* FlowPanel_dat_grid;
    QTabWidget* PageControl_pos_test;
    QLabel* Panel_enable_pos_fly;
    QGroupBox* GroupBox_pos_set;
    QGroupBox* GroupBoxmonitor_dati;
    Upanel* Panel_vel_mis;
    QLabel* Panel_vel_unit_mis;
    Upanel* Panel_pos_mis;
    QLabel* Panel_giri;
    QLabel* Panel_offset_giro;
    QLabel* Panel_pos_unit_mis;
    Upanel* Panel_current_mis;
    QLabel* Panel3;
    Upanel* Panel_Impulsi_giro_Normalizzati;
    QLabel* Panel_encoder_risoluzione_giro_dat;
    QTimer* Timer_test;     // 10 ms
    QTimer* Timer_monitor;  // 30 ms

    MemoUpDwx<std::int32_t>* edit_grid = nullptr;
    MemoUpDwx<std::int16_t>* edit_jog_rif = nullptr;

    // The pauses the drive needs between writes (test start, set home, power off after
    // a reconnect) run here, one after the other.
    CalibSteps* steps;

    void FormShow() override;
    void SpeedButton_test_on_offClick() override;
    void SpeedButton_jog_piuClick() override;
    void SpeedButton_jog_menoClick() override;
    void BitBtn_set_homeClick() override;
    void Timer_testTimer();
    void Timer_monitorTimer();
    // Paints the grid from image 0 (every cell, the marker of the executing row).
    void repaint_grid();
    void place_grid_editor(int column, int row);
    void set_grid_columns();
    void show_values();
    void show_monitor();

protected:
    void closeEvent(QCloseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

    void repaint_rows() override { repaint_grid(); }
    void profile_changed() override { set_grid_columns(); }
    void jerk_time_changed(bool time) override;
    void show_fly(bool on) override;
    void cell_changed(int row, int col) override { place_grid_editor(col, row); }
    void show_jog_speed() override { edit_jog_rif->show_value(); }

private:
    void build_edits();
    void update_profile_lock();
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
