// Progress bar while queued requests drain.
#include <QApplication>
#include <QProgressBar>
#include <QTimer>

#include "core/Globvar.h"
#include "core/Messaggi.h"
#include "kx2/files/KX2send_drive.h"
#include "link/Comx.h"

using kx2::L;

// Holds the caller in a modal progress dialog until the link queue has drained, judged by length
// or by command code. run notes the queue length and starts the timer before exec; each tick moves
// the bar and tests for the end. This pointer doubles as the guard against a second dialog.
TKX2Form_DatTxRx* KX2Form_DatTxRx = nullptr;

namespace {
Msg3 t_transfer = {"Trasferimento dati", "Data transfer", "Le transfert de données"};

// Threshold of the send wait, shared by both modes.
std::uint16_t threshold = 0;

bool connected() { return L().flags.load() & LNK_CONNECTED; }

void run(std::uint8_t mode, std::uint8_t command)
{
    if (KX2Form_DatTxRx)
        return;
    auto* d = new TKX2Form_DatTxRx(QApplication::activeWindow());
    d->mode = mode;
    d->command = command;
    d->setWindowTitle(msg3(t_transfer));
    d->start_count = KX2com_queue_count();
    d->ProgressBar_DatTxRx->setMaximum(d->start_count);
    d->Timer_com->start();
    d->exec();
    delete d;
}
}  // namespace

TKX2Form_DatTxRx::TKX2Form_DatTxRx(QWidget* owner)
    : TFormx_ProgressWait(owner, "KX2Form_DatTxRx", "ProgressBar_DatTxRx", 300)
{
    ProgressBar_DatTxRx = bar;
    KX2Form_DatTxRx = this;
}

TKX2Form_DatTxRx::~TKX2Form_DatTxRx()
{
    if (KX2Form_DatTxRx == this)
        KX2Form_DatTxRx = nullptr;
}

void TKX2Form_DatTxRx::Timer_comTimer()
{
    // With 20 queued at the start and threshold 5, 8 left gives 20 + 5 - 8 = 17 and the wait goes
    // on; 4 left ends it.
    const int queued = KX2com_queue_count();
    // Receive mode counts from the queue length at the start.
    const int pos = mode == 0 ? ProgressBar_DatTxRx->maximum() + threshold - queued : start_count - queued;
    set_position(pos);
    // A lost connection also ends in Accepted, so callers cannot tell it from a drained queue.
    const bool end = !connected() || (mode == 0 ? queued < threshold : !KX2com_queue_has_cmd(command));
    if (end)
        finish(QDialog::Accepted);
}

void KX2dattxrx_wait_send(std::uint16_t n)
{
    if (KX2Form_DatTxRx)
        return;
    // A threshold of 0 could never be undercut. It is set after the guard, so an open wait keeps
    // its own.
    threshold = n ? n : 1;
    run(0, 0);
}

void KX2dattxrx_wait_receive(std::uint8_t command) { run(1, command); }
