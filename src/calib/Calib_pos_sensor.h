#pragma once
// Position-sensor calibration as both drive families run it: the settings dialog (the
// encoder-zeroing settings dialog with a choice of what to measure, poles and offset or
// the poles only) and the run window. The drive measures the motor's pole count and the
// offset between the sensor and the rotor's magnetic axis; the run window starts it
// with command 8, follows it through query 2 every millisecond, shows the rotor, the
// poles and the offset, and stores the result in image 0 (no parameter write). What
// differs between the families comes through a CalibFamily record.
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTextEdit>
#include <QTimer>
#include <cstdint>

#include "platform/Ucontrols.h"
#include "zeroing/Formx_Azzera_Enc_Ck.h"

class Stbarx;
class Uimage;

// The drive's calibration record of query 2.
struct CalibRecord {
    std::uint8_t step = 0;  // 0 to 6, 6 finished
    std::uint8_t pole_pairs = 0;
    std::uint16_t offset = 0;  // electrical angle, 65,536 per electrical turn
    std::uint8_t status = 0;   // 3 while the measurement runs correctly
    bool fresh = false;        // a reply came since the last look (the flag is consumed)
};

struct CalibFamily {
    const AzzeraFamily* drive;  // link, status, queue, commands and the status-bar cells
    unsigned (*mode)();         // 0 poles and offset, 1 poles only
    void (*set_mode)(unsigned mode);
    CalibRecord (*take_record)();  // the record, consuming the new-data flag
    void (*clear_record)();        // zeroes the record and clears the flag
    // Stores the result in image 0: the pole pairs, and with_offset the offset in
    // hundredths of a degree.
    void (*store_result)(std::uint8_t pole_pairs, std::uint16_t offset, bool with_offset);
    void (*show_results)();  // the motor and feedback pages redraw image 0 (optional)
    Stbarx** bar_slot;       // where the main window finds the bar to redraw (optional)
};

// Settings dialog: the family's own show decides the mode from the feedback type.
class TForm_tar_pos_sensor_ck : public TForm_Azzera_Enc_Ck {
    Q_OBJECT
public:
    TForm_tar_pos_sensor_ck(QWidget* owner, const CalibFamily& calib);
    ~TForm_tar_pos_sensor_ck() override;

    Upanel* Panel_modo;
    QComboBox* ComboBox_modo_tar;
    const CalibFamily& calib;

    void ComboBox_modo_tarChange();
    void BitBtn_conferma_correnteClick();
    // The mode combo: open or grey, and the mode it starts with.
    void set_mode_choice(bool open, unsigned mode);
};

void calib_pos_sensor_ck_set_texts(TForm_tar_pos_sensor_ck* form);

class TForm_tar_pos_sensor : public QDialog {
    Q_OBJECT
public:
    TForm_tar_pos_sensor(QWidget* owner, const CalibFamily& calib);
    ~TForm_tar_pos_sensor() override;

    QGroupBox* GroupBox_taratura;
    Uimage* Image_rotor;
    Upanel* Panel_pos;
    QLabel* Panel_posizione;
    Upanel* Panel_poli;
    QLabel* Panel_poli_motore;
    Upanel* Panel_offset;
    QLabel* Panel_offset_pos_sensor_grad;
    QLabel* Panel_offset_pos_sensor;
    QPushButton* BitBtn_start;
    QPushButton* BitBtn_stop;
    QPushButton* BitBtn_close;
    QPushButton* BitBtn_terminal;  // hidden
    QProgressBar* ProgressBar_tar_resolv;
    QTextEdit* RichEdit_taratura;
    QWidget* PanelTar_Pos_SensorStb;
    QTimer* Timer_monitor_seriale;  // 1 ms

    enum class Prompt { none, started, done, stopped, incomplete };
    Prompt prompt() const { return prompt_; }

    const CalibFamily& calib;
    bool running = false;
    bool monitor_ran = false;  // armed: cleared once a link loss has been reported
    std::uint8_t last_pole = 0;
    std::uint8_t last_code = 0;
    std::uint32_t last_link_ok = 0;
    std::uint32_t last_progress = 0;
    std::uint32_t last_blink = 0;
    bool blink_bit = false;
    unsigned mode = 0;  // calibration mode of this run: 0 poles and offset, 1 poles only

    void FormShow();
    void BitBtn_startClick();
    void BitBtn_stopClick();
    void Timer_monitor_serialeTimer();
    void show_prompt(Prompt p);

protected:
    void showEvent(QShowEvent* e) override;
    void done(int result) override;
    // Enter presses Start (the default button), Esc presses Stop and never closes the
    // window (the window's Esc shortcut takes the key first while the window is active).
    void keyPressEvent(QKeyEvent* e) override;

private:
    void FormClose();
    void draw_rotor(std::uint16_t angle, unsigned flags);
    Stbarx* bar_ = nullptr;
    bool closed_ = false;
    Prompt prompt_ = Prompt::none;
};

void calib_pos_sensor_set_texts(TForm_tar_pos_sensor* form);
// "#0.00 °" of an electrical angle in counts: (angle x 1125 >> 11) / 100.
QString calib_pos_sensor_degrees(std::uint16_t angle);
// The offset field value of an angle: angle x 36000 / 65536, rounded down.
std::uint16_t calib_pos_sensor_offset(std::uint16_t angle);

// The calibration command of a family main window: nothing without a compatible drive;
// an alarm or a feedback of Hall sensors only (type 2) refuses it with a message;
// otherwise the settings dialog and, when it ended with OK and there is still no alarm,
// the run window. The family gives both windows through the two factories.
void calib_open_pos_sensor(QWidget* owner, const CalibFamily& calib, std::uint16_t feedback_type,
                           TForm_tar_pos_sensor_ck* (*make_ck)(QWidget*), TForm_tar_pos_sensor* (*make_run)(QWidget*));
