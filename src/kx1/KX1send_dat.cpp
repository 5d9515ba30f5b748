// Storing the whole KX1 image in the drive: the self-running send dialog.
#include "kx1/KX1send_dat.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <cstring>
#include <mutex>
#include <utility>

#include "core/Clock.h"
#include "core/Globvar.h"
#include "core/Messaggi.h"
#include "link/Sercom.h"
#include "model/Kx1init.h"
#include "platform/Uimage.h"
#include "platform/Uiform.h"

using kx1::L;

TKX1Form_send_dat* KX1Form_send_dat = nullptr;

namespace {
const char* const t_finished[3] = {"Scrittura terminata", "Write finished", "\u00c9criture termin\u00e9e"};
const char* const t_cancel[3] = {"Annulla", "Cancel", "Annuler"};
constexpr int query_limit = 10;  // progress query only below this queue length

// The block under way: the drive's progress count at its end, whether the size code is
// stored first (a send of image 0 without its head), and what runs when it is written.
std::uint16_t send_target = KX1SEND_TARGET;
bool send_size_first = true;
void (*send_done)() = nullptr;

// The drive answers and takes block writes (identified, compatible, not in its loader).
bool connected() { return (L().flags.load() & KX1_LINK_CONNECTED) && KX1ser_link_ready(); }
}  // namespace

bool KX1send_report_set() { return L().image_flags.load() & KX1_IMG_WR_PROGRESS; }

// Clears this one bit in a single atomic step, so that flags set elsewhere at the same moment are
// not lost.
void KX1send_clear_report() { L().image_flags.fetch_and(std::uint8_t(~KX1_IMG_WR_PROGRESS)); }

bool KX1send_unfinished(std::uint16_t target)
{
    // For image 0 the target is 2 * 2380 + 2 = 4762: a count of 4761 is still unfinished, and so
    // is 4762 while status bit 0x08 is set.
    return L().xfer.confirmed.load() < target || (KX1ser_stat().flags & 0x08);
}

void KX1send_query_progress()
{
    // The flag is cleared before the query is queued, so that the clearing cannot wipe out the
    // answer. With a full queue the flag stays set, and the next tick of the monitor comes back
    // here to try again.
    if (KX1ser_queue_count() < query_limit) {
        KX1send_clear_report();
        KX1ser_send_cmd(1);
    }
}

void KX1send_draw_report(_Prog_Panel& p, std::uint32_t& drawn)
{
    const _Kx1_Drv_Data d = KX1ser_drv_data();
    if (d.wr_progress[1] == drawn)
        return;
    drawn = d.wr_progress[1];
    p.total = d.wr_progress[0];
    p.done = d.wr_progress[1];
    graph_draw_progress_panel(p);
}

QLabel* KX1send_title_panel(QWidget* dialog)
{
    auto* panel = ui_named<QLabel>("Panel_dat_send", dialog);
    panel->setAlignment(Qt::AlignCenter);
    panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    panel->setMinimumHeight(26);
    QFont f = panel->font();
    f.setBold(true);
    panel->setFont(f);
    return panel;
}

Uimage* KX1send_gauge(QWidget* dialog)
{
    auto* gauge = ui_named<Uimage>("Image_cgauge", dialog);
    gauge->setFixedHeight(24);
    gauge->setMinimumWidth(300);
    return gauge;
}

void KX1send_reset_bar(_Prog_Panel& p, Uimage* image, std::uint32_t& drawn)
{
    p.image = image;
    p.colour = 0;
    p.total = 0;
    p.done = 0;
    // The complement of 0 is a count that a first report of 0 cannot match.
    drawn = ~p.done;
    graph_draw_progress_panel(p);
}

void KX1main_prepare_send() { KX1send_prepare_image(Qx.kx1.par[0]); }

void KX1send_prepare_image(const _Kx1_Par& image)
{
    // The lock covers both image copies and the transfer record, so that a holder of par_lock
    // never meets a half-prepared block.
    std::lock_guard<std::mutex> g(L().par_lock);
    Qx.kx1.par[5] = image;
    Qx.kx1.par[6] = Qx.kx1.par[5];
    // The swap works in place on copy 6; copy 5 keeps the PC byte order.
    KX1swap_drive_data(Qx.kx1.par[6]);
    _Kx1_Xfer& x = L().xfer;
    // Bytes keep their image offsets inside x.data, so current and end (28 and 2408) index the
    // buffer and the image alike.
    std::memcpy(x.data + KX1SEND_START, kx1par_bytes(Qx.kx1.par[6]) + KX1SEND_START, KX1SEND_LENGTH);
    x.total = KX1SEND_LENGTH;
    x.current = KX1SEND_START;
    x.end = KX1SEND_END;
    x.chunk = 0;
    x.confirmed = 0;
    x.chunk_sent = 0;
    // These three put back the defaults that KX1main_prepare_send_image changes; a callback left
    // from an earlier send must not run for this one.
    send_target = KX1SEND_TARGET;
    send_size_first = true;
    send_done = nullptr;
}

void KX1main_prepare_send_image(void (*on_done)())
{
    std::lock_guard<std::mutex> g(L().par_lock);
    _Kx1_Xfer& x = L().xfer;
    std::memcpy(x.data, kx1par_bytes(Qx.kx1.par[6]), KX1_PAR_SIZE);
    x.total = std::uint16_t(KX1_PAR_SIZE);
    x.current = 0;
    x.end = std::uint16_t(KX1_PAR_SIZE);
    x.chunk = 0;
    x.confirmed = 0;
    x.chunk_sent = 0;
    send_target = std::uint16_t(2 * KX1_PAR_SIZE + 2);
    // The size byte already travels inside the block here, so it is not written separately first.
    send_size_first = false;
    send_done = on_done;
}

TKX1Form_send_dat::TKX1Form_send_dat(QWidget* owner) : KX1first_show(owner)
{
    setObjectName("KX1Form_send_dat");
    auto* v = new QVBoxLayout(this);
    Panel_dat_send = KX1send_title_panel(this);
    v->addWidget(Panel_dat_send);
    Image_cgauge = KX1send_gauge(this);
    v->addWidget(Image_cgauge);
    GroupBox_attenzione = new QGroupBox(this);
    GroupBox_attenzione->setMinimumHeight(24);
    v->addWidget(GroupBox_attenzione);
    BitBtn_cancel = ui_named<QPushButton>("BitBtn_cancel", this);
    BitBtn_cancel->hide();
    v->addWidget(BitBtn_cancel, 0, Qt::AlignHCenter);
    connect(BitBtn_cancel, &QPushButton::clicked, this, [this] {
        // Stopped first, so that no further tick can start the send again once the dialog is
        // rejected.
        Timer_monitor_seriale->stop();
        reject();
    });
    Timer_monitor_seriale = new QTimer(this);
    Timer_monitor_seriale->setInterval(10);
    connect(Timer_monitor_seriale, &QTimer::timeout, this, [this] { Timer_monitor_serialeTimer(); });
    KX1Form_send_dat = this;
}

TKX1Form_send_dat::~TKX1Form_send_dat() { ui_forget(KX1Form_send_dat, this); }

void TKX1Form_send_dat::FormShow()
{
    KX1send_reset_bar(progress, Image_cgauge, drawn_done_);
    GroupBox_attenzione->setTitle(msg_qtext(msg_caption_attention, 0));
    BitBtn_cancel->setText(msg_qtext(t_cancel, 0));
    KX1send_dat_start(this);
    Timer_monitor_seriale->start();
}

void TKX1Form_send_dat::Timer_monitor_serialeTimer() { KX1send_dat_monitor(this); }

void KX1send_dat_start(TKX1Form_send_dat* form)
{
    // The drive's own size code, stored, so that the drive keeps its size with the block.
    if (send_size_first)
        KX1ser_write_par(&Qx.kx1.par[0].drive_size, 0, 1);
    _Kx1_Xfer& x = L().xfer;
    // A restart needs no new preparation: the buffer still holds the bytes, and only the position
    // and the counts go back to the beginning.
    x.current = send_size_first ? KX1SEND_START : 0;
    x.confirmed = 0;
    form->progress.total = 0;
    form->progress.done = 0;
    // Matches the empty bar drawn next, so a report with count 0 causes no redraw.
    form->drawn_done_ = 0;
    graph_draw_progress_panel(form->progress);
    // A report left from an earlier query would otherwise pass for progress of this send.
    KX1send_clear_report();
    x.chunk = 0;
    KX1ser_write_block(x, 3);
    KX1ser_send_cmd(1);
    form->lost = false;
    form->finished = false;
    form->last_unfinished_ms = clock_now_ms();
}

void KX1send_dat_monitor(TKX1Form_send_dat* form)
{
    if (!form)
        return;
    if (!connected()) {
        form->lost = true;
        form->BitBtn_cancel->show();
        return;
    }
    form->BitBtn_cancel->hide();
    // A link lost after the end was reported does not start the block again.
    if (form->lost && !form->finished)
        KX1send_dat_start(form);
    // Without a new report there is nothing to judge. This also paces the queries, since the next
    // one is queued only after a report has come.
    if (!KX1send_report_set())
        return;
    KX1send_draw_report(form->progress, form->drawn_done_);
    const std::int64_t now = clock_now_ms();
    if (KX1send_unfinished(send_target)) {
        KX1send_query_progress();
        form->last_unfinished_ms = now;
        return;
    }
    if (!form->finished) {
        form->Panel_dat_send->setText(msg_qtext(t_finished, 0));
        form->finished = true;
        // The pointer is emptied before the call, so that the callback runs once, although later
        // ticks still pass through here until the dialog closes.
        if (void (*done)() = std::exchange(send_done, nullptr))
            done();
    }
    // No query follows the final report, so its flag stays set and the ticks keep reaching this
    // test. With the last unfinished report at 5000 ms, the dialog closes on the first tick after
    // 6000 ms.
    if (now - form->last_unfinished_ms > 1000) {
        form->Timer_monitor_seriale->stop();
        form->accept();
    }
}

int KX1send_dat_show(QWidget* parent, const QString& title, const QString& warning)
{
    auto* d = new TKX1Form_send_dat(parent);
    d->Panel_dat_send->setText(title);
    if (!warning.isEmpty()) {
        auto* line = ui_named<QLabel>("Label_warning", warning, d->GroupBox_attenzione);
        line->setStyleSheet("color: red; font-weight: bold;");
        (new QVBoxLayout(d->GroupBox_attenzione))->addWidget(line);
    }
    // exec() returns only when the dialog has been accepted or rejected, so the dialog can be
    // freed right after it.
    const int r = d->exec();
    delete d;
    return r;
}
