// KX1 transfer and communication-check windows.
#include "kx1/files/KX1dattxrx.h"

#include <QApplication>
#include <QProgressBar>
#include <QTimer>

#include "core/Globvar.h"
#include "core/Messaggi.h"
#include "kx1/factor/KX1Frm_factor.h"
#include "link/Kx1check.h"
#include "link/Sercom.h"
#include "platform/Uiform.h"

using kx1::L;

// Set while the window exists, from its constructor to its destructor; the wait function tests it
// to refuse a second window.
TKX1Form_DatTxRx* KX1Form_DatTxRx = nullptr;
TKX1Form_DatChk* KX1Form_DatChk = nullptr;

namespace {
Msg3 t_transfer = {"Trasferimento dati", "Data transfer", "Le transfert de données"};
Msg3 t_check = {"Verifica comunicazione", "Comunication verify", "Comunication verify"};

// Reads the link's flags afresh on each call, so a tick sees a connection lost during the wait.
bool connected() { return L().flags.load() & KX1_LINK_CONNECTED; }

// The factor dialogs, in a library below this one, wait through this window.
[[maybe_unused]] const bool factor_wait_hooked = (KX1fct_wait_send = &KX1dattxrx_wait_send, true);
}  // namespace

TKX1Form_DatTxRx::TKX1Form_DatTxRx(QWidget* owner)
    : TFormx_ProgressWait(owner, "KX1Form_DatTxRx", "ProgressBar_DatTxRx", 263)
{
    ProgressBar_DatTxRx = bar;
    KX1Form_DatTxRx = this;
}

TKX1Form_DatTxRx::~TKX1Form_DatTxRx() { ui_forget(KX1Form_DatTxRx, this); }

// With 40 entries queued at the start and a mark of 1, the bar stands at 40 + 1 - 40 = 1, and at
// 31 once 10 are left. The counts are signed 64-bit, so the difference can go below zero without
// wrapping.
void TKX1Form_DatTxRx::Timer_comTimer()
{
    const long long queued = KX1ser_queue_count();
    const long long limit = L().xfer.queue_mark.load();
    set_position(bar->maximum() + limit - queued);
    // The connection is tested first: a lost link rejects the wait even if the queue has fallen
    // below the mark.
    if (!connected())
        finish(QDialog::Rejected);
    else if (queued < limit)
        finish(QDialog::Accepted);
}

// Blocks until fewer than `n` entries are queued. False means that the link was lost or that a
// transfer window was already open, in which case nothing was waited for.
bool KX1dattxrx_wait_send(std::uint16_t n)
{
    if (KX1Form_DatTxRx)
        return false;
    auto* d = new TKX1Form_DatTxRx(QApplication::activeWindow());
    // A mark of 0 could not be passed, as no count is below it; 1 waits for an empty queue.
    L().xfer.queue_mark = n ? n : 1;
    d->setWindowTitle(msg3(t_transfer));
    d->bar->setMaximum(KX1ser_queue_count());
    // Started before `exec`, which returns only when a tick finishes the dialog.
    d->Timer_com->start();
    const bool drained = d->exec() == QDialog::Accepted;
    delete d;
    return drained;
}

TKX1Form_DatChk::TKX1Form_DatChk(QWidget* owner)
    : TFormx_ProgressWait(owner, "KX1Form_DatChk", "ProgressBar_DatChk", 334)
{
    ProgressBar_DatChk = bar;
    KX1Form_DatChk = this;
}

TKX1Form_DatChk::~TKX1Form_DatChk() { ui_forget(KX1Form_DatChk, this); }

// Ends only on elapsed count, in the unit of the bar's maximum; the connection plays no part.
void TKX1Form_DatChk::Timer_comTimer()
{
    const long long elapsed = KX1ser_check_elapsed.load();
    set_position(elapsed);
    if (elapsed >= bar->maximum())
        finish(QDialog::Accepted);
}

// Modal: returns when the check has run its length, or at once if its window is already open.
void KX1datchk_show(std::uint32_t maximum, const QString& caption)
{
    if (KX1Form_DatChk)
        return;
    auto* d = new TKX1Form_DatChk(QApplication::activeWindow());
    d->setWindowTitle(caption);
    d->bar->setMaximum(int(maximum));
    d->Timer_com->start();
    d->exec();
    delete d;
}

QString KX1datchk_caption() { return msg3(t_check); }
