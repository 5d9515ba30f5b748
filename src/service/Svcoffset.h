#pragma once
// The offset-error dialog both families show when the drive reports a current-offset
// error (alarm bit 1) or an error of the memory that holds the offset data (bit 20): it
// only tells the user to contact support, and closing it disconnects the drive. Each
// family says what its link reports and how it disconnects.
#include <QDialog>
#include <QString>
#include <cstdint>

#include "service/Svcwin.h"

class QGroupBox;
class QLabel;
class QPushButton;
class QTimer;

class Svc_offset_form : public QDialog {
    Q_OBJECT
public:
    // bold: the error line blinks in bold (the KX1 window's style).
    Svc_offset_form(QWidget* owner, const char* object_name, bool bold);

    QGroupBox* GroupBox_attenzione;
    SvcSupport support;
    QLabel* Panel_str_e2p_chk_er_line1;
    QLabel* Panel_str_e2p_chk_er_line2;
    QPushButton* BitBtn_close;
    QTimer* Timer_com;   // 30 ms
    QString error_text;  // line 2, made when the dialog is shown

    void set_texts();
    void FormShow();
    void Timer_comTimer();
    void done(int result) override;  // FormClose

protected:
    void showEvent(QShowEvent* e) override;
    virtual std::uint32_t drive_alarms() const = 0;
    virtual bool drive_linked() const = 0;
    virtual void disconnect_drive() = 0;

private:
    SvcBlink blink_;
    bool bold_;
};
