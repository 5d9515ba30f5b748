#pragma once
// The drive and motor temperatures that a KX1 drive reports on request (query 3), asked
// for while the window is visible. Made on first use of "Monitor I2t"; closing hides it.
#include <QDialog>
#include <cstdint>

class QGroupBox;
class QLabel;
class QPushButton;
class QTimer;

class TKX1Form_monitor_I2t : public QDialog {
    Q_OBJECT
public:
    explicit TKX1Form_monitor_I2t(QWidget* owner);
    ~TKX1Form_monitor_I2t() override;

    QGroupBox* GroupBoxmonitor_dati;
    QGroupBox* GroupBox_I2t_drive;
    QLabel* Panel_I2t_drive;
    QGroupBox* GroupBox_I2t_motor;
    QLabel* Panel_I2t_motore;
    QPushButton* BitBtn_close;
    QTimer* Timer_check_i2t;  // 50 ms

    void FormShow();
    void Timer_check_i2tTimer();

protected:
    void showEvent(QShowEvent* e) override;

private:
    std::uint8_t shadow_[2] = {};  // drive, motor byte last shown
};

// Set while the window exists.
extern TKX1Form_monitor_I2t* KX1Form_monitor_I2t;

// Creates it when there is none and shows it.
void KX1monitor_i2t_show();
void KX1monitor_i2t_destroy();
