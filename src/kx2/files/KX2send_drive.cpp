// Send dialog of block writes (Send All) and the self-running store dialog.
#include "kx2/files/KX2send_drive.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>
#include <cstring>
#include <mutex>

#include "core/Bytes.h"
#include "core/Clock.h"
#include "core/Globvar.h"
#include "core/Messaggi.h"
#include "core/Utx.h"
#include "link/Comx.h"
#include "platform/Uimage.h"
#include "platform/Uix.h"

using kx2::L;

// Writes a prepared block to the drive and follows it from 10 ms timers in two modal dialogs.
// start_transfer rewinds the shared record L().xfer and sends the first chunk with a progress
// query; later ticks find IMG_WR_PROGRESS set, draw the report and query again until the confirmed
// amount reaches the expected one and the drive holds no writes back. The send dialog waits for
// its button and gives up on a link loss, while the store dialog starts when shown, restarts after
// a loss and closes itself. L().xfer must be filled in before either opens.
_Kx2_Send_Hooks KX2send_hooks;
TKX2Form_send_drive* KX2Form_send_drive = nullptr;
TKX2Form_send_dat* KX2Form_send_dat = nullptr;
_Prog_Panel KX2send_drive_progress;

namespace {
Msg3 t_send_all = {"Invia Dati", "Data Send", "Envoye Données"};
Msg3 t_overwrite = {"Sovrascrivi dati generici", "Overwrite generic data", "Remplacer les données par défaut"};
Msg3 t_writing = {"Scrittura Dati...", "Data Writing...", "Écriture Données.."};
Msg3 t_finished = {"Scrittura terminata", "Write finished", "Écriture terminée"};

constexpr std::size_t generic_off = 1424, generic_len = 32;  // generic data: 16 words
constexpr int query_limit = 10;                              // progress query only below this queue length

// The drive is identified and compatible, and the link has done with a new
// identification (which empties the send queue).
bool identified() { return (L().flags.load() & (LNK_COMPATIBLE | LNK_NEW_IDENT)) == LNK_COMPATIBLE; }
// Ready for a transfer: identified, and the image read that follows an identification
// is over.
bool connected() { return identified() && (L().image_flags.load() & (IMG_READ_DONE | IMG_READY)); }
// This flag paces the polling: it is cleared before each new query, and a tick that finds it unset
// has no report to act on.
bool report_set() { return L().image_flags.load() & IMG_WR_PROGRESS; }
// An atomic AND drops this one bit and keeps changes made to the other flags at the same moment.
void clear_report() { L().image_flags.fetch_and(std::uint8_t(~IMG_WR_PROGRESS)); }

// The drive's last write-progress report: total and done.
void report(std::uint32_t& total, std::uint32_t& done)
{
    // The lock makes total and done come from the same report.
    std::lock_guard<std::mutex> g(L().data_lock);
    // Two little-endian words: the bytes 2C 01 90 00 give total 300 and done 144.
    total = rd_le16(L().query.progress);
    done = rd_le16(L().query.progress + 2);
}

std::uint8_t drive_state() { return KX2com_get_status().state; }

// Still writing: the drive has confirmed less than expected, or holds writes back.
bool unfinished() { return L().xfer.confirmed.load() < L().xfer.expected || (drive_state() & DRV_HOLD_WRITES); }

// Stands in for an unset hook, so a status bar cell has a draw function to call in any case.
void blank_cell(Uimage*, _Stb_Cell**, std::uint16_t) {}

Uimage* gauge(QWidget* parent)
{
    auto* g = new Uimage(parent);
    g->setObjectName("Image_cgauge");
    g->setFixedHeight(24);
    g->setMinimumWidth(300);
    return g;
}

Uimage* picture(QWidget* parent, const char* name)
{
    auto* p = new Uimage(parent);
    p->setObjectName(name);
    p->setFixedSize(48, 48);
    return p;
}

// Takes the report into a progress record and redraws it when the done count moved.
void show_report(_Prog_Panel& p, std::uint32_t& drawn)
{
    std::uint32_t total, done;
    report(total, done);
    // Only the done count decides: a report with a new total but the same done count is not drawn.
    if (done == drawn)
        return;
    drawn = done;
    p.total = total;
    p.done = done;
    graph_draw_progress_panel(p);
}

void reset_progress(_Prog_Panel& p, Uimage* image, std::uint32_t& drawn)
{
    p.image = image;
    p.colour = 0;
    p.total = 0;
    p.done = 0;
    // Gives 0xFFFFFFFF, which no 16-bit done count can equal, so the first report is drawn even
    // when it says 0. It relies on p.done having been cleared just before.
    drawn = ~p.done;
    graph_draw_progress_panel(p);
}

// First chunk and the first progress query of the transfer set up in L().xfer.
void start_transfer()
{
    _Xfer_Rec& x = L().xfer;
    // Held over the reset and the first sends, so another holder of the lock does not see a
    // half-reset record.
    std::lock_guard lk(L().xfer_lock);
    // Back to the first byte to send, so a repeated start writes the whole block again. The
    // confirmed amount must drop to 0 as well, or unfinished() could take the previous transfer's
    // count for the end of this one.
    x.current = x.start;
    x.confirmed = 0;
    x.done = 0;
    // Must come before the query below; a report left from earlier would otherwise be read as
    // progress of this transfer.
    clear_report();
    x.chunk = 0;
    KX2com_send_block_chunk(x);
    KX2com_send_cmd(1);
}
}  // namespace

// ---- send dialog -------------------------------------------------------------------------

TKX2Form_send_drive::TKX2Form_send_drive(QWidget* owner) : QDialog(owner)
{
    setObjectName("KX2Form_send_drive");
    auto* v = new QVBoxLayout(this);
    Panel_dat_send = new QLabel(this);
    Panel_dat_send->setObjectName("Panel_dat_send");
    Panel_dat_send->setAlignment(Qt::AlignCenter);
    Panel_dat_send->setFrameStyle(QFrame::Panel | QFrame::Raised);
    Panel_dat_send->setMinimumHeight(26);
    QFont f = Panel_dat_send->font();
    f.setBold(true);
    Panel_dat_send->setFont(f);
    v->addWidget(Panel_dat_send);

    auto* top = new QHBoxLayout;
    Image_drive = picture(this, "Image_drive");
    top->addWidget(Image_drive);
    Image_cgauge = gauge(this);
    top->addWidget(Image_cgauge, 1);
    v->addLayout(top);

    GroupBox_attenzione = new QGroupBox(this);
    auto* va = new QVBoxLayout(GroupBox_attenzione);
    RichEdit_dialog = new QTextEdit(GroupBox_attenzione);
    RichEdit_dialog->setObjectName("RichEdit_dialog");
    RichEdit_dialog->setReadOnly(true);
    RichEdit_dialog->setFixedHeight(70);
    RichEdit_dialog->setStyleSheet("background-color: #ffffe1;");
    va->addWidget(RichEdit_dialog);
    v->addWidget(GroupBox_attenzione);

    Panel_overwrite_generic_data = new QWidget(this);
    Panel_overwrite_generic_data->setObjectName("Panel_overwrite_generic_data");
    auto* ho = new QHBoxLayout(Panel_overwrite_generic_data);
    ho->setContentsMargins(4, 2, 4, 2);
    CheckBox_overwrite_generic_data = new QCheckBox(Panel_overwrite_generic_data);
    CheckBox_overwrite_generic_data->setObjectName("CheckBox_overwrite_generic_data");
    Panel_overwrite_generic_data_on_off = new QLabel(Panel_overwrite_generic_data);
    Panel_overwrite_generic_data_on_off->setObjectName("Panel_overwrite_generic_data_on_off");
    ho->addWidget(CheckBox_overwrite_generic_data);
    ho->addStretch();
    ho->addWidget(Panel_overwrite_generic_data_on_off);
    v->addWidget(Panel_overwrite_generic_data);

    Panel_buttons = new QWidget(this);
    Panel_buttons->setObjectName("Panel_buttons");
    Panel_buttons->setFixedHeight(40);
    BitBtn_send_all = new QPushButton(Panel_buttons);
    BitBtn_send_all->setObjectName("BitBtn_send_all");
    BitBtn_close = new QPushButton(Panel_buttons);
    BitBtn_close->setObjectName("BitBtn_close");
    v->addWidget(Panel_buttons);

    PanelSend_DRVStb = new QWidget(this);
    PanelSend_DRVStb->setObjectName("PanelSend_DRVStb");
    PanelSend_DRVStb->setFixedHeight(22);
    v->addWidget(PanelSend_DRVStb);

    Timer_monitor_seriale = new QTimer(this);
    Timer_monitor_seriale->setInterval(10);

    // FormCreate: the status bar with the link and alarm cells.
    static _Stb_Cell cell_com{0, 0, 0, 115, blank_cell};
    // The cells are static and so outlive each dialog; the bar is handed pointers to them.
    static _Stb_Cell cell_alarm{0, 0, 0, 115, blank_cell};
    static _Stb_Cell* cells[3] = {&cell_com, &cell_alarm, nullptr};
    // Assigned on each construction, since a static initialiser runs once and the hooks may have
    // been set after the first dialog.
    cell_com.draw = KX2send_hooks.draw_com_state ? KX2send_hooks.draw_com_state : blank_cell;
    cell_alarm.draw = KX2send_hooks.draw_alarm_state ? KX2send_hooks.draw_alarm_state : blank_cell;
    // The slot is shared through Qx, so a bar still in it has to go before the new pointer
    // overwrites it.
    stbar_delete_bar(&Qx.kx2.stb[5]);
    Qx.kx2.stb[5] = new Stbarx(PanelSend_DRVStb, cells, 0);

    connect(BitBtn_send_all, &QPushButton::clicked, this, [this] { BitBtn_send_allClick(); });
    connect(BitBtn_close, &QPushButton::clicked, this, [this] { BitBtn_closeClick(); });
    connect(CheckBox_overwrite_generic_data, &QCheckBox::clicked, this,
            [this] { CheckBox_overwrite_generic_dataClick(); });
    connect(Timer_monitor_seriale, &QTimer::timeout, this, [this] { Timer_monitor_serialeTimer(); });
    KX2Form_send_drive = this;
}

TKX2Form_send_drive::~TKX2Form_send_drive()
{
    // FormClose: the status bar goes with the dialog.
    stbar_delete_bar(&Qx.kx2.stb[5]);
    // The progress record is global and outlives the dialog, so it must not keep a pointer to the
    // gauge, which is destroyed with its parent.
    if (KX2send_drive_progress.image == Image_cgauge)
        KX2send_drive_progress.image = nullptr;
    // Cleared only if it still names this dialog; a newer one may have put itself there.
    if (KX2Form_send_drive == this)
        KX2Form_send_drive = nullptr;
}

void TKX2Form_send_drive::set_lines(const QString& first, const QString& second, const QString& third)
{
    lines_[0] = first;
    lines_[1] = second;
    lines_[2] = third;
    render();
}

QString TKX2Form_send_drive::line(int n) const { return n >= 0 && n < 3 ? lines_[n] : QString(); }

void TKX2Form_send_drive::render()
{
    QString html;
    // Escaping comes before the spaces are replaced; the other way round the ampersand of each
    // "&nbsp;" would be escaped too and show as text. Hard spaces keep runs of blanks that HTML
    // would fold into one.
    for (const QString& l : lines_)
        html += "<p align=\"center\" style=\"margin:0\">" + l.toHtmlEscaped().replace(" ", "&nbsp;") + "</p>";
    RichEdit_dialog->setHtml(html);
    ui_set_font_color(RichEdit_dialog, colour_);
    QPalette pal = RichEdit_dialog->palette();
    pal.setColor(QPalette::Text, ui_color(colour_));
    RichEdit_dialog->setPalette(pal);
}

void TKX2Form_send_drive::set_state_line(const QString& text, std::uint32_t colour)
{
    lines_[1] = text;
    colour_ = colour;
    render();
}

void TKX2Form_send_drive::apply_texts()
{
    ui_set_caption(BitBtn_close, msg3(msg_close));
    ui_set_caption(BitBtn_send_all, msg3(t_send_all));
    CheckBox_overwrite_generic_data->setText(msg3(t_overwrite));
    GroupBox_attenzione->setTitle(msg3(msg_caption_attention));
}

void TKX2Form_send_drive::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // A window can get more than one show event. Running FormShow again would clear sending and
    // the confirmed amount in the middle of a write.
    if (!shown_) {
        shown_ = true;
        FormShow();
    }
}

void TKX2Form_send_drive::closeEvent(QCloseEvent* e)
{
    Timer_monitor_seriale->stop();
    QDialog::closeEvent(e);
}

void TKX2Form_send_drive::FormShow()
{
    // Without bit 0x04 in the transfer flags there is no choice to offer. A visible panel also
    // gives its height back: a dialog 300 high with a panel of 30 becomes 270. A hidden one is
    // just kept hidden.
    if (!(L().xfer.flags & 0x04) && Panel_overwrite_generic_data->isVisible()) {
        const int h = Panel_overwrite_generic_data->height();
        Panel_overwrite_generic_data->hide();
        resize(width(), height() - h);
    } else if (!(L().xfer.flags & 0x04)) {
        Panel_overwrite_generic_data->hide();
    }
    reset_progress(KX2send_drive_progress, Image_cgauge, drawn_done_);
    apply_texts();
    // buttons: centred vertically, an eighth of the free width from the edges
    const int pw = Panel_buttons->width();
    const QSize sa = BitBtn_send_all->sizeHint(), cl = BitBtn_close->sizeHint();
    BitBtn_send_all->resize(sa);
    BitBtn_close->resize(cl);
    // For a panel 400 wide and two buttons of 80 the margin is (400 - 160) / 8 = 30, which puts
    // the left button at 30 and the right one at 290.
    const int m = (pw - sa.width() - cl.width()) / 8;
    BitBtn_send_all->move(m, (Panel_buttons->height() - sa.height()) / 2);
    BitBtn_close->move(pw - cl.width() - m, (Panel_buttons->height() - cl.height()) / 2);
    // Bit 0x04 here is the user's stored choice, distinct from bit 0x04 of the transfer flags,
    // which decides whether the choice is shown.
    utx_set_on_off(CheckBox_overwrite_generic_data, Panel_overwrite_generic_data_on_off, SetDat.kx2_flags & 0x04);
    // Starts as true so that a drive absent at the first tick goes through the loss branch of the
    // monitor, which disables the button.
    link_seen = true;
    sending = false;
    L().xfer.confirmed = 0;
    Timer_monitor_seriale->start();
}

void TKX2Form_send_drive::CheckBox_overwrite_generic_dataClick()
{
    if (utx_check_on_off(CheckBox_overwrite_generic_data, Panel_overwrite_generic_data_on_off))
        SetDat.kx2_flags |= 0x04;
    else
        SetDat.kx2_flags = std::uint8_t(SetDat.kx2_flags & ~0x04);
}

void TKX2Form_send_drive::BitBtn_send_allClick()
{
    _Xfer_Rec& x = L().xfer;
    // Both bits count: the block must include the generic data and the user must not have asked to
    // overwrite it.
    if ((x.flags & 0x04) && !(SetDat.kx2_flags & 0x04)) {
        // the drive keeps its own generic data
        std::lock_guard xl(L().xfer_lock);
        // xfer_lock covers the target image and data_lock the source. Both are released at the end
        // of this block, before start_transfer takes xfer_lock itself.
        std::lock_guard<std::mutex> g(L().data_lock);
        // Bytes 1424 to 1455 of the outgoing image are replaced by those of parameter image 0, so
        // the write puts back the values held there.
        std::memcpy(x.image + generic_off, Qx.kx2.par[0].raw + generic_off, generic_len);
    }
    KX2send_drive_progress.total = 0;
    KX2send_drive_progress.done = 0;
    // Set to 0, not to the value reset_progress uses, because the empty bar is drawn right here; a
    // first report of 0 then needs no redraw.
    drawn_done_ = 0;
    graph_draw_progress_panel(KX2send_drive_progress);
    set_state_line(msg3(t_writing), CL_RED);
    start_transfer();
    // From here on the monitor acts on reports. The button stays off until the write ends or the
    // link is lost.
    sending = true;
    BitBtn_send_all->setEnabled(false);
}

void TKX2Form_send_drive::BitBtn_closeClick()
{
    Timer_monitor_seriale->stop();
    done(QDialog::Accepted);
}

void TKX2Form_send_drive::Timer_monitor_serialeTimer() { KX2send_drive_monitor(this); }

// Each tick does two jobs while the drive is identified: it switches the button with bit 0x20 of
// the drive state, and it advances a running write by one report.
void KX2send_drive_monitor(TKX2Form_send_drive* form)
{
    if (!form)
        return;
    if (identified()) {
        if (drive_state() & 0x20)
            form->BitBtn_send_all->setEnabled(false);
        else if (!form->BitBtn_send_all->isEnabled() && !form->sending)
            form->BitBtn_send_all->setEnabled(true);
        // Without the test of sending, a report set while no write of this dialog runs would be
        // taken for the end of one.
        if (form->sending && report_set()) {
            form->take_report();
            if (unfinished()) {
                // With 10 or more requests queued the flag is left set, so the next tick takes the
                // same report and tries the query again instead of stalling.
                if (KX2com_queue_count() < query_limit) {
                    clear_report();
                    KX2com_send_cmd(1);
                }
            } else {
                // Cleared before on_done, so the write already counts as over when the routine
                // runs. The form is used again afterwards, so on_done must not delete it.
                form->sending = false;
                form->finish();
                _Xfer_Rec& x = L().xfer;
                // start_transfer set done to 0, so the routine runs only if done has been set
                // during this transfer.
                if (x.done.load() && x.on_done)
                    x.on_done();
                form->BitBtn_send_all->setEnabled(true);
            }
        }
        form->link_seen = true;
    } else if (form->link_seen) {
        // A write cut by a link loss is abandoned; Send All again once the drive is back.
        form->link_seen = false;
        form->BitBtn_send_all->setEnabled(false);
        form->sending = false;
    }
}

void TKX2Form_send_drive::take_report() { show_report(KX2send_drive_progress, drawn_done_); }

void TKX2Form_send_drive::finish() { set_state_line(msg3(t_finished), CL_GREEN); }

// The result tells how the dialog was closed, not whether the write succeeded: the end of a write
// leaves it open, and the close button gives Accepted at any time.
int KX2send_drive_show(QWidget* parent, const QString& title, const QString& first_line, const QString& third_line)
{
    auto* d = new TKX2Form_send_drive(parent);
    d->Panel_dat_send->setText(title);
    d->set_lines(first_line, QString(), third_line);
    d->BitBtn_send_all->setVisible(true);
    const int r = d->exec();
    delete d;
    return r;
}

// ---- store dialog ------------------------------------------------------------------------

TKX2Form_send_dat::TKX2Form_send_dat(QWidget* owner) : QDialog(owner)
{
    setObjectName("KX2Form_send_dat");
    auto* v = new QVBoxLayout(this);
    Panel_dat_send = new QLabel(this);
    Panel_dat_send->setObjectName("Panel_dat_send");
    Panel_dat_send->setAlignment(Qt::AlignCenter);
    Panel_dat_send->setFrameStyle(QFrame::Panel | QFrame::Raised);
    Panel_dat_send->setMinimumHeight(26);
    v->addWidget(Panel_dat_send);
    auto* top = new QHBoxLayout;
    Image_drive = picture(this, "Image_drive");
    Image_drive_open = picture(this, "Image_drive_open");
    Image_drive_open->hide();
    top->addWidget(Image_drive);
    top->addWidget(Image_drive_open);
    Image_cgauge = gauge(this);
    top->addWidget(Image_cgauge, 1);
    v->addLayout(top);
    GroupBox_attenzione = new QGroupBox(this);
    GroupBox_attenzione->setMinimumHeight(24);
    v->addWidget(GroupBox_attenzione);
    PanelSend_DRVStb = new QWidget(this);
    PanelSend_DRVStb->setObjectName("PanelSend_DRVStb");
    PanelSend_DRVStb->setFixedHeight(22);
    v->addWidget(PanelSend_DRVStb);
    static _Stb_Cell cell_com{0, 0, 0, 115, blank_cell};
    static _Stb_Cell cell_alarm{0, 0, 0, 115, blank_cell};
    static _Stb_Cell* cells[3] = {&cell_com, &cell_alarm, nullptr};
    cell_com.draw = KX2send_hooks.draw_com_state ? KX2send_hooks.draw_com_state : blank_cell;
    cell_alarm.draw = KX2send_hooks.draw_alarm_state ? KX2send_hooks.draw_alarm_state : blank_cell;
    bar_ = new Stbarx(PanelSend_DRVStb, cells, 0);
    Timer_monitor_seriale = new QTimer(this);
    Timer_monitor_seriale->setInterval(10);
    connect(Timer_monitor_seriale, &QTimer::timeout, this, [this] { Timer_monitor_serialeTimer(); });
    KX2Form_send_dat = this;
}

TKX2Form_send_dat::~TKX2Form_send_dat()
{
    // The bar is deleted by hand in the destructor body, which runs before the base class destroys
    // the child widgets, so its panel still exists at this point.
    delete bar_;
    if (KX2Form_send_dat == this)
        KX2Form_send_dat = nullptr;
}

void TKX2Form_send_dat::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // A second run of FormShow would send the whole block again.
    if (!shown_) {
        shown_ = true;
        FormShow();
    }
}

void TKX2Form_send_dat::FormShow()
{
    reset_progress(progress, Image_cgauge, drawn_done_);
    GroupBox_attenzione->setTitle(msg3(msg_caption_attention));
    // Started before the timer, so the first tick already finds the transfer set up and the old
    // report flag cleared.
    KX2send_dat_start(this);
    Timer_monitor_seriale->start();
}

void TKX2Form_send_dat::Timer_monitor_serialeTimer() { KX2send_dat_monitor(this); }

void TKX2Form_send_dat::take_report() { show_report(progress, drawn_done_); }

void TKX2Form_send_dat::reset() { reset_progress(progress, Image_cgauge, drawn_done_); }

// Serves both the first start and a restart after a link loss, so it must reset all that the
// monitor tests. The drive size is sent ahead of the block each time.
void KX2send_dat_start(TKX2Form_send_dat* form)
{
    KX2com_write_par(&Qx.kx2.par[0].f.drive_size, false, true);
    form->reset();
    start_transfer();
    form->restart = false;
    form->finished = false;
    // The closing delay of the monitor is measured from this time until an unfinished report
    // renews it.
    form->last_unfinished_ms = clock_now_ms();
}

void KX2send_dat_monitor(TKX2Form_send_dat* form)
{
    if (!form)
        return;
    // connected() asks for more than identification: a restart also waits for the image read that
    // follows it. Until then each tick just keeps the request to restart.
    if (!connected()) {
        form->restart = true;
        return;
    }
    // A loss after the end was reported does not start the write again. After a restart the report
    // flag has been cleared, so this tick normally ends at the next check.
    if (form->restart && !form->finished)
        KX2send_dat_start(form);
    if (!report_set())
        return;
    form->take_report();
    const std::int64_t now = clock_now_ms();
    if (unfinished()) {
        if (KX2com_queue_count() < query_limit) {
            clear_report();
            KX2com_send_cmd(1);
        }
        // A later report that is unfinished again, for instance because the drive holds writes
        // back, pushes the closing time out.
        form->last_unfinished_ms = now;
        return;
    }
    if (!form->finished)
        form->Panel_dat_send->setText(msg3(t_finished));
    form->finished = true;
    // The finished state must last over a second: with the last unfinished report at 5000 ms, a
    // tick at 6000 waits and one at 6001 closes. The report flag stays set meanwhile, which lets
    // each tick come this far.
    if (now - form->last_unfinished_ms > 1000) {
        form->Timer_monitor_seriale->stop();
        form->accept();
    }
}

// Accepted means that the monitor saw the write through; closing the window earlier gives
// Rejected.
int KX2send_dat_show(QWidget* parent, const QString& title)
{
    auto* d = new TKX2Form_send_dat(parent);
    d->Panel_dat_send->setText(title);
    const int r = d->exec();
    delete d;
    return r;
}
