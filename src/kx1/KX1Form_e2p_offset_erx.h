#pragma once
// The KX1 drive reports a current-offset error (alarm bit 1) or a memory error (bit 20):
// the dialog only tells the user to contact support; closing it disconnects the drive.
#include <QDialog>
#include <QString>
#include <cstdint>

#include "service/Svcwin.h"

class QGroupBox;
class QLabel;
class QPushButton;
class QTimer;

class TKX1Form_e2p_offset_er : public QDialog {
    Q_OBJECT
public:
    explicit TKX1Form_e2p_offset_er(QWidget* owner);
    ~TKX1Form_e2p_offset_er() override;

    QGroupBox* GroupBox_attenzione;
    SvcSupport support;
    QLabel* Panel_str_e2p_chk_er_line1;
    QLabel* Panel_str_e2p_chk_er_line2;
    QPushButton* BitBtn_close;
    QTimer* Timer_com;   // 30 ms
    QString error_text;  // line 2, made when the dialog is shown

    void FormShow();
    void Timer_comTimer();
    void done(int result) override;  // FormClose

protected:
    void showEvent(QShowEvent* e) override;

private:
    SvcBlink blink_;
};

// Set while the dialog is shown.
extern TKX1Form_e2p_offset_er* KX1Form_e2p_offset_er;

void KX1e2p_offset_set_texts(TKX1Form_e2p_offset_er* form);

// The control timer's step: a drive answering in normal mode with alarm bit 1 or 20 gets
// the offset dialog, else with bit 0 the checksum dialog (modal; the timer waits); the
// drive line follows the drive first. Without such a drive the alarm word is cleared.
void KX1e2p_check_alarms(QWidget* owner, QTimer* ctrl_timer);
// Closes an open EEPROM dialog when the drive no longer answers.
void KX1e2p_close_if_link_lost();
