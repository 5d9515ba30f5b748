#pragma once
// Storing a whole KX1 parameter image in the drive: the block-write set-up of image 0
// and the dialog that sends it at once, follows the drive's write progress, starts
// again from the first piece after a link loss and closes itself one second after the
// drive reports the write finished.
//
// Caller: KX1main_prepare_send(), then KX1send_dat_show() with the title line; it
// returns QDialog::Accepted when the drive stored the block, Rejected when the user
// gave up while the drive was gone.
#include <QDialog>
#include <QString>
#include <cstdint>

#include "core/Graph_draw.h"
#include "core/Kx1par.h"
#include "kx1/KX1first_show.h"

class QGroupBox;
class QLabel;
class QPushButton;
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
// The same from another image (PC byte order), which becomes copy 5.
void KX1send_prepare_image(const _Kx1_Par& image);

// What every KX1 send dialog reads of the drive's write progress: a report came since
// the last query; forget it (before a new query); redraw the bar when its done count
// moved; the drive still writes (its count below the target, or the store bit set).
bool KX1send_report_set();
void KX1send_clear_report();
void KX1send_draw_report(_Prog_Panel& p, std::uint32_t& drawn);
// An empty bar on `image`, drawn, with the next report drawn whatever its count.
void KX1send_reset_bar(_Prog_Panel& p, Uimage* image, std::uint32_t& drawn);
bool KX1send_unfinished(std::uint16_t target);
// The bold title panel and the progress gauge of a send dialog, for the dialog to lay out.
QLabel* KX1send_title_panel(QWidget* dialog);
Uimage* KX1send_gauge(QWidget* dialog);
// Queues the next progress query when fewer than 10 frames wait.
void KX1send_query_progress();

class TKX1Form_send_dat : public KX1first_show<QDialog> {
    Q_OBJECT
public:
    explicit TKX1Form_send_dat(QWidget* owner);
    ~TKX1Form_send_dat() override;

    QLabel* Panel_dat_send = nullptr;
    Uimage* Image_cgauge = nullptr;
    QGroupBox* GroupBox_attenzione = nullptr;
    QTimer* Timer_monitor_seriale = nullptr;  // 10 ms
    // Shown while the drive is gone, so that the user is not held by a drive that
    // never comes back.
    QPushButton* BitBtn_cancel = nullptr;

    _Prog_Panel progress;
    bool lost = false;      // the link was lost: start again when it is back
    bool finished = false;  // the drive reported the end
    std::int64_t last_unfinished_ms = 0;

    void FormShow() override;
    void Timer_monitor_serialeTimer();

private:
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
