#pragma once
// The PID tuning and waveform generator window of the oscilloscope: the current,
// speed and position gains of the connected drive (either family), and the drive's
// own generator (square, triangular or sinusoidal speed or current reference) whose
// amplitude and half period are set here. Switching the generator on puts the
// oscilloscope on the matching preset; switching it off puts the user's configuration
// back. Created on the first opening, hidden when closed, freed by
// oscx_close_pid_window.
#include <QDialog>
#include <cstdint>

#include "controls/MemoUpDwx.h"
#include "core/Stbarx.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QTabWidget;
class QTimer;
class QToolButton;
class QFrame;
class QPushButton;

class TForm_Oscx_PID : public QDialog {
    Q_OBJECT
public:
    explicit TForm_Oscx_PID(QWidget* owner);
    ~TForm_Oscx_PID() override;

    QFrame* ControlBar_main;
    QFrame* ToolBar_main;
    QPushButton* BitBtn_Close;
    QGroupBox* GroupBox_pid;
    QTabWidget* PageControl_pid;
    QWidget* TabSheet_pid_cor;
    QWidget* TabSheet_pid_vel;
    QWidget* TabSheet_pid_pos;
    QFrame* FlowPanel_gain[7];  // current Kp, Ki, Kd, speed Kp, Ki, Kd, position Kp
    QFrame* Panel_compatibility_pid;
    QCheckBox* CheckBox_compatibility_pid;
    QLabel* Panel_compatibility_pid_on_off;
    QGroupBox* GroupBox_waveg;
    QCheckBox* CheckBox_waveg_enable;
    QLabel* Label_waveg_type;
    QComboBox* ComboBox_waveg_type;
    QFrame* Panel_waveg_ampl;
    QFrame* FlowPanel_speed_ampl;
    QFrame* FlowPanel_current_ampl;
    QFrame* FlowPanel_half_period;
    QToolButton* SpeedButton_wvg_power;
    QToolButton* SpeedButton_wvg_operative;
    QToolButton* BitBtn_wvg_reset_alarm;
    QFrame* PanelOscxPIDStb;
    QTimer* Timer_monitor;  // 2 ms

    MemoUpDwx<std::uint16_t>* edit_gain[7] = {};
    MemoUpDwx<std::uint16_t>* edit_speed_ampl = nullptr;
    MemoUpDwx<std::uint16_t>* edit_current_ampl = nullptr;
    MemoUpDwx<std::uint16_t>* edit_half_period = nullptr;
    Stbarx* stbar = nullptr;

    // Window state.
    bool gains_changed = false;
    bool last_link = false;
    bool last_drive = false;

    void FormShow();
    void Timer_monitorTimer();
    void TabSheet_pid_corShow();
    void TabSheet_pid_velShow();
    void TabSheet_pid_posShow();
    void CheckBox_waveg_enableClick();
    void ComboBox_waveg_typeChange();
    void SpeedButton_wvg_powerClick();
    void SpeedButton_wvg_operativeClick();
    void BitBtn_wvg_reset_alarmClick();
    void CheckBox_compatibility_pidClick();
    void BitBtn_CloseClick();

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    bool filling_ = false;
};

// The window while it exists.
extern TForm_Oscx_PID* Form_Oscx_PID;

// Creates the window when there is none and shows it (modeless).
TForm_Oscx_PID* oscx_pid_show(QWidget* owner);

void oscx_pid_set_texts();
void oscx_pid_update_state();
void oscx_pid_refresh_loop_page();
void oscx_pid_show_compat_option();
void oscx_pid_show_amplitude_edit();
void oscx_pid_disable_generator();
void oscx_pid_reset_generator();
// Loads the oscilloscope preset of the stored waveform type and applies it.
void oscx_pid_apply_wave_scope();
// Puts the user's oscilloscope configuration back (restarting a running capture).
void oscx_pid_restore_scope();

// The generator presets of the oscilloscope: the speed or current waveform
// configuration of the settings with fixed scales of twice the amplitude and a record
// of three half periods.
void oscx_set_speed_wave_scope();
void oscx_set_current_wave_scope();

// Waveform names by language (types 0..5: square, triangular, sinusoidal speed;
// square, triangular, sinusoidal current).
extern const char* const oscx_pid_wave_names[3][6];

// The generator settings as the link numbers them (command 14); the whole block carries
// them in this order: on flag, waveform type, half period, current, speed.
enum : std::uint8_t {
    OSCX_WAVE_ALL = 0,
    OSCX_WAVE_ON = 1,
    OSCX_WAVE_TYPE = 2,
    OSCX_WAVE_HALF_PERIOD = 3,
    OSCX_WAVE_CURRENT = 4,
    OSCX_WAVE_SPEED = 5
};
