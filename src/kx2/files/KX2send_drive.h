#pragma once
// The dialogs that let the GUI wait for the drive while a block write or queued
// requests travel over the link:
// - TKX2Form_send_drive: writes the block set up in the link's transfer record
//   (_Xfer_Rec, L().xfer) when the user presses "Invia Dati", shows the drive's write
//   progress and runs the record's completion routine when the drive has finished;
// - TKX2Form_send_dat: the same without a button, storing the drive size as well; it
//   starts at once, starts again after a link loss and closes itself when done;
// - TKX2Form_DatTxRx: a progress bar while queued requests drain.
//
// Caller of the send dialog: set up L().xfer (flags, image, start, current, end,
// total, expected, done = 0, on_done), then KX2send_drive_show().
#include <QDialog>
#include <QString>
#include <cstdint>

#include "core/Graph_draw.h"
#include "core/Progwait.h"
#include "core/Stbarx.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QTextEdit;
class QTimer;
class Uimage;
class Stbarx;

// Cells of the dialogs' status bars, drawn by the main window (link state and
// alarm state); blank while unset.
struct _Kx2_Send_Hooks {
    StbDrawFn draw_com_state = nullptr;
    StbDrawFn draw_alarm_state = nullptr;
};
extern _Kx2_Send_Hooks KX2send_hooks;

class TKX2Form_send_drive : public QDialog {
    Q_OBJECT
public:
    explicit TKX2Form_send_drive(QWidget* owner);
    ~TKX2Form_send_drive() override;

    QLabel* Panel_dat_send = nullptr;
    Uimage* Image_drive = nullptr;
    Uimage* Image_cgauge = nullptr;
    QGroupBox* GroupBox_attenzione = nullptr;
    QTextEdit* RichEdit_dialog = nullptr;
    QWidget* Panel_overwrite_generic_data = nullptr;
    QCheckBox* CheckBox_overwrite_generic_data = nullptr;
    QLabel* Panel_overwrite_generic_data_on_off = nullptr;
    QWidget* Panel_buttons = nullptr;
    QPushButton* BitBtn_send_all = nullptr;
    QPushButton* BitBtn_close = nullptr;
    QWidget* PanelSend_DRVStb = nullptr;
    QTimer* Timer_monitor_seriale = nullptr;

    bool sending = false;   // a write started by Send All is under way
    bool link_seen = true;  // the drive was identified at the last tick

    // The three lines of RichEdit_dialog (the second shows the state of the write).
    void set_lines(const QString& first, const QString& second, const QString& third);
    QString line(int n) const;

    void FormShow();
    void BitBtn_send_allClick();
    void BitBtn_closeClick();
    void CheckBox_overwrite_generic_dataClick();
    void Timer_monitor_serialeTimer();

    // Used by the monitor: the drive's report into the progress bar; the finished text.
    void take_report();
    void finish();

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    bool shown_ = false;
    std::uint32_t drawn_done_ = 0xFFFFFFFF;
    QString lines_[3];
    std::uint32_t colour_ = 0;
    void render();
    void set_state_line(const QString& text, std::uint32_t colour);
    void apply_texts();
};

// The open send dialog (null when none).
extern TKX2Form_send_drive* KX2Form_send_drive;
// Progress of the send dialog.
extern _Prog_Panel KX2send_drive_progress;

// One tick of the send dialog (its 10 ms timer).
void KX2send_drive_monitor(TKX2Form_send_drive* form);
// Creates the send dialog for the transfer set up in L().xfer, with the title line and
// the first and third lines of the text, shows it modally and frees it.
int KX2send_drive_show(QWidget* parent, const QString& title, const QString& first_line,
                       const QString& third_line = QString());

class TKX2Form_send_dat : public QDialog {
    Q_OBJECT
public:
    explicit TKX2Form_send_dat(QWidget* owner);
    ~TKX2Form_send_dat() override;

    QLabel* Panel_dat_send = nullptr;
    Uimage* Image_drive = nullptr;
    Uimage* Image_drive_open = nullptr;
    Uimage* Image_cgauge = nullptr;
    QGroupBox* GroupBox_attenzione = nullptr;
    QWidget* PanelSend_DRVStb = nullptr;
    QTimer* Timer_monitor_seriale = nullptr;

    _Prog_Panel progress;
    bool restart = false;   // the link was lost: start again when it is back
    bool finished = false;  // the drive reported the end
    std::int64_t last_unfinished_ms = 0;

    void FormShow();
    void Timer_monitor_serialeTimer();

    // Used by the monitor: the drive's report into the progress bar; progress reset.
    void take_report();
    void reset();

protected:
    void showEvent(QShowEvent* e) override;

private:
    bool shown_ = false;
    std::uint32_t drawn_done_ = 0xFFFFFFFF;
    Stbarx* bar_ = nullptr;
};

extern TKX2Form_send_dat* KX2Form_send_dat;
void KX2send_dat_start(TKX2Form_send_dat* form);
void KX2send_dat_monitor(TKX2Form_send_dat* form);
// Creates the dialog for the transfer set up in L().xfer, shows it modally, frees it.
int KX2send_dat_show(QWidget* parent, const QString& title);

class TKX2Form_DatTxRx : public TFormx_ProgressWait {
    Q_OBJECT
public:
    explicit TKX2Form_DatTxRx(QWidget* owner);
    ~TKX2Form_DatTxRx() override;

    QProgressBar* ProgressBar_DatTxRx = nullptr;
    std::uint8_t mode = 0;  // 0 wait for sending, 1 wait for a reply
    std::uint8_t command = 0;
    std::uint16_t start_count = 0;

    void Timer_comTimer() override;
};

extern TKX2Form_DatTxRx* KX2Form_DatTxRx;
// Returns when fewer than n frames are queued (n = 0 counts as 1) or the drive is no
// longer connected; nothing when the dialog is already open.
void KX2dattxrx_wait_send(std::uint16_t n);
// Returns when no request with the command code is queued or the drive is gone.
void KX2dattxrx_wait_receive(std::uint8_t command);
