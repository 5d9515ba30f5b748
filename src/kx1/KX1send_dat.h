#pragma once
// Storing a whole KX1 parameter image in the drive: the block-write set-up of image 0
// and the dialog that sends it at once, follows the drive's write progress, starts
// again from the first piece after a link loss and closes itself one second after the
// drive reports the write finished.
//
// Caller: KX1main_prepare_send(), then KX1send_dat_show() with the title line.
#include <QDialog>
#include <QString>
#include <cstdint>

#include "core/Graph_draw.h"

class QGroupBox;
class QLabel;
class QTimer;
class Uimage;

// The image block of a whole-image send: bytes 28..2407, and the drive's progress count
// at which it has written them all (two counts per byte, and two for the end).
constexpr std::uint16_t KX1SEND_START = 28, KX1SEND_END = 2408, KX1SEND_LENGTH = KX1SEND_END - KX1SEND_START;
constexpr std::uint16_t KX1SEND_TARGET = 2 * KX1SEND_LENGTH + 2;

// Image copy 5 = image 0, copy 6 = copy 5 in the drive's byte order, and the link's
// block-write record set up to send bytes 28..2407 of copy 6.
void KX1main_prepare_send();
// The link's block-write record set up to send the whole copy 6 (already in the drive's
// byte order, size byte included); `on_done` runs once when the drive has written it.
void KX1main_prepare_send_image(void (*on_done)());

class TKX1Form_send_dat : public QDialog {
    Q_OBJECT
public:
    explicit TKX1Form_send_dat(QWidget* owner);
    ~TKX1Form_send_dat() override;

    QLabel* Panel_dat_send = nullptr;
    Uimage* Image_cgauge = nullptr;
    QGroupBox* GroupBox_attenzione = nullptr;
    QTimer* Timer_monitor_seriale = nullptr;  // 10 ms

    _Prog_Panel progress;
    bool lost = false;      // the link was lost: start again when it is back
    bool finished = false;  // the drive reported the end
    std::int64_t last_unfinished_ms = 0;

    void FormShow();
    void Timer_monitor_serialeTimer();

protected:
    void showEvent(QShowEvent* e) override;

private:
    bool shown_ = false;
    std::uint32_t drawn_done_ = 0xFFFFFFFF;
    friend void KX1send_dat_start(TKX1Form_send_dat* form);
    friend void KX1send_dat_monitor(TKX1Form_send_dat* form);
};

extern TKX1Form_send_dat* KX1Form_send_dat;
// Starts (or starts again) the block send: the drive's size code stored, then the first
// piece and the first progress query.
void KX1send_dat_start(TKX1Form_send_dat* form);
// One tick of the dialog's timer.
void KX1send_dat_monitor(TKX1Form_send_dat* form);
// Creates the dialog for the block set up by KX1main_prepare_send, with the title line
// (and a warning line in red below it, when given), shows it modally and frees it.
int KX1send_dat_show(QWidget* parent, const QString& title, const QString& warning = QString());
