#pragma once
// The KX1 windows that hold the user interface while the link works:
// - TKX1Form_DatTxRx ("Trasferimento dati"): until the queued frames have drained
//   below a level, or the link is lost;
// - TKX1Form_DatChk ("Verifica comunicazione"): while the firmware loader's
//   communication check waits for a drive's answer.
#include <QString>
#include <cstdint>

#include "core/Progwait.h"

class TKX1Form_DatTxRx : public TFormx_ProgressWait {
    Q_OBJECT
public:
    explicit TKX1Form_DatTxRx(QWidget* owner);
    ~TKX1Form_DatTxRx() override;

    QProgressBar* ProgressBar_DatTxRx = nullptr;
    void Timer_comTimer() override;
};

class TKX1Form_DatChk : public TFormx_ProgressWait {
    Q_OBJECT
public:
    explicit TKX1Form_DatChk(QWidget* owner);
    ~TKX1Form_DatChk() override;

    QProgressBar* ProgressBar_DatChk = nullptr;
    void Timer_comTimer() override;
};

// Non-null exactly while the window exists.
extern TKX1Form_DatTxRx* KX1Form_DatTxRx;
extern TKX1Form_DatChk* KX1Form_DatChk;

// Shows the transfer window until fewer than n frames (n = 0 counts as 1) are queued
// or the link is lost. The level is the link's wait limit: a whole-image read that
// completes meanwhile moves it to the queue length + 1 and so ends the wait. True when
// the queue drained; false when the link was lost, the user closed the window or a
// transfer window was already open (then at once).
bool KX1dattxrx_wait_send(std::uint16_t n);

// Shows the check window with the caption, its bar running from 0 to maximum with the
// link's check time; it closes when that reaches the maximum. Nothing when one is open.
void KX1datchk_show(std::uint32_t maximum, const QString& caption);
// The caption the main window gives it: "Verifica comunicazione".
QString KX1datchk_caption();
