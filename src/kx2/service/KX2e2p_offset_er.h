#pragma once
// EEPROM offset-error dialog: the drive reports a current-offset error or an error of
// the EEPROM that holds the offset data. It only informs; closing it disconnects the
// drive.
#include <QDialog>
#include <cstdint>

#include "service/Svcwin.h"

class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTimer;

class TKX2Form_e2p_offset_er : public QDialog {
    Q_OBJECT
public:
    explicit TKX2Form_e2p_offset_er(QWidget* owner);
    ~TKX2Form_e2p_offset_er() override;

    QGroupBox* GroupBox_attenzione;
    QGroupBox* GroupBox_assistenza;
    QPlainTextEdit* Memo_indirizzo;
    QLabel* Label_internet;
    QLabel* Label_sito_internet;
    QLabel* Panel_str_e2p_chk_er_line1;
    QLabel* Panel_str_e2p_chk_er_line2;
    QPushButton* BitBtn_close;
    QTimer* Timer_com;  // 30 ms
    QString error_text;

    void FormShow();
    void Timer_comTimer();
    void BitBtn_closeClick();
    void done(int result) override;  // FormClose

protected:
    void showEvent(QShowEvent* e) override;

private:
    SvcBlink blink_;
    SvcSupport support_;
    friend void KX2e2p_offset_set_texts(TKX2Form_e2p_offset_er* form);
};

// Set while the dialog is shown.
extern TKX2Form_e2p_offset_er* KX2Form_e2p_offset_er;

void KX2e2p_offset_set_texts(TKX2Form_e2p_offset_er* form);
// "Error: <what>. Contact support!" for an alarm word (bit 1 offset currents, bit 20 EEPROM).
QString KX2e2p_offset_error_text(std::uint32_t alarms);
