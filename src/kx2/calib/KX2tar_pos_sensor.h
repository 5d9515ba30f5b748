#pragma once
// Position-sensor calibration wizard: starts the drive's measurement of the motor's
// pole count and of the offset between the sensor and the rotor's magnetic axis,
// follows it through query 2 every millisecond, and shows the rotor, the poles and
// the offset. A completed run stores both in image 0 (no parameter write).
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTextEdit>
#include <QTimer>
#include <cstdint>

#include "platform/Ucontrols.h"

class Stbarx;
class Uimage;

class TKX2Form_tar_pos_sensor : public QDialog {
    Q_OBJECT
public:
    explicit TKX2Form_tar_pos_sensor(QWidget* owner);
    ~TKX2Form_tar_pos_sensor() override;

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

    bool running = false;
    bool monitor_ran = false;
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

private:
    void FormClose();
    void draw_rotor(std::uint16_t angle, unsigned flags);
    Stbarx* bar_ = nullptr;
    bool closed_ = false;
    Prompt prompt_ = Prompt::none;
};

extern TKX2Form_tar_pos_sensor* KX2Form_tar_pos_sensor;

void KX2tar_pos_sensor_set_texts(TKX2Form_tar_pos_sensor* form);
// "#0.00 °" of an electrical angle in counts: (angle x 1125 >> 11) / 100.
QString KX2tar_pos_sensor_degrees(std::uint16_t angle);
// The offset field value of an angle: angle x 36000 / 65536, rounded down.
std::uint16_t KX2tar_pos_sensor_offset(std::uint16_t angle);
