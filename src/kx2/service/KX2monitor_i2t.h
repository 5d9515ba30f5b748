#pragma once
// Temperature monitor: the drive and motor temperatures that the drive reports for
// its I2t protection, asked for while the window is visible. Created on first use by
// the main window's "Monitor I2t" item; closing hides it.
#include <QDialog>
#include <cstdint>

class QGroupBox;
class QLabel;
class QPushButton;
class QTimer;

class TKX2Form_monitor_I2t : public QDialog {
    Q_OBJECT
public:
    explicit TKX2Form_monitor_I2t(QWidget* owner);
    ~TKX2Form_monitor_I2t() override;

    QGroupBox* GroupBox_monitor;
    QGroupBox* GroupBox_drive;
    QLabel* Panel_I2t_drive;
    QGroupBox* GroupBox_motore;
    QLabel* Panel_I2t_motore;
    QPushButton* BitBtn_close;
    QTimer* Timer_check_i2t;  // 50 ms

    void set_texts();
    void Timer_check_i2tTimer();

protected:
    void showEvent(QShowEvent* e) override;

private:
    bool sized_ = false;
    std::uint8_t shown_[2] = {};  // drive, motor byte last shown
};

// Set while the window exists.
extern TKX2Form_monitor_I2t* KX2Form_monitor_I2t;

// Creates it when there is none and shows it.
void KX2monitor_i2t_show();
void KX2monitor_i2t_destroy();
// "<t + 25> °" of a reported byte.
QString KX2monitor_i2t_text(std::uint8_t t);
