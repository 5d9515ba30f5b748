// KX1 send dialogs of an image block and of a motor set.
#include "kx1/files/KX1send_drive.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>
#include <cstring>
#include <mutex>

#include "core/Globvar.h"
#include "core/Messaggi.h"
#include "core/Stbarx.h"
#include "kx1/KX1main.h"
#include "kx1/KX1send_dat.h"
#include "kx1/files/KX1dattxrx.h"
#include "link/Sercom.h"
#include "platform/Uimage.h"
#include "platform/Uix.h"
#include "platform/Uiform.h"

using kx1::L;

// Both pointers are non-null only while the matching show function is inside exec(): they are set
// just before it and cleared before the dialog is deleted, so code that tests them does not meet a
// freed dialog.
TKX1Form_send_drive* KX1Form_send_drive = nullptr;
TKX1Form_send_motor* KX1Form_send_motor = nullptr;

namespace {
Msg3 t_send = {"Invia Dati", "Data Send", "Envoye Données"};
Msg3 t_writing = {"Scrittura Dati...", "Data Writing...", "Écriture Données.."};
Msg3 t_finished = {"Scrittura terminata", "Write finished", "Écriture terminée"};

// Length of the one motor frame and the basis of the motor dialog's target: 60 bytes give 2 * 60 +
// 2 = 122.
constexpr std::uint16_t motor_length = sizeof(_Kx1_Mot);

bool compatible() { return L().flags.load() & KX1_LINK_COMPATIBLE; }
bool power_on() { return KX1ser_stat().flags & 0x20; }
}  // namespace

// Builds what both dialogs share; motor selects the object names and the polling period, 1 ms
// instead of 10 ms. The timer is only configured here and starts in FormShow, after the derived
// constructor has set target and the show function has filled in the texts and data.
TKX1Form_send_base::TKX1Form_send_base(QWidget* owner, bool motor) : KX1first_show(owner), motor_(motor)
{
    auto* v = new QVBoxLayout(this);
    Panel_dat_send = KX1send_title_panel(this);
    Panel_dat_send->setTextFormat(Qt::PlainText);
    v->addWidget(Panel_dat_send);

    GroupBox_attenzione = ui_named<QGroupBox>("GroupBox_attenzione", this);
    auto* va = new QVBoxLayout(GroupBox_attenzione);
    RichEdit_dialog = ui_named<QTextEdit>("RichEdit_dialog", GroupBox_attenzione);
    RichEdit_dialog->setReadOnly(true);
    RichEdit_dialog->setFixedHeight(60);
    va->addWidget(RichEdit_dialog);
    v->addWidget(GroupBox_attenzione);

    Image_cgauge = KX1send_gauge(this);
    v->addWidget(Image_cgauge);

    Panel_buttons = ui_named<QWidget>("Panel_buttons", this);
    Panel_buttons->setFixedHeight(40);
    start_button = ui_named<QPushButton>(motor ? "BitBtn_continua" : "BitBtn_send_all", Panel_buttons);
    BitBtn_close = ui_named<QPushButton>("BitBtn_close", Panel_buttons);
    v->addWidget(Panel_buttons);

    status_panel = ui_named<QWidget>(motor ? "PanelSend_MOTStb" : "PanelSend_DRVStb", this);
    status_panel->setFixedHeight(22);
    v->addWidget(status_panel);
    // FormCreate: the link-state and alarm cells of the main window.
    static _Stb_Cell cell_com{0, 0, 0, 115, KX1stb_draw_com_cell};
    static _Stb_Cell cell_alarm{0, 0, 0, 115, KX1stb_draw_alarm_cell};
    // The cells are static, so their addresses stay valid after the constructor returns; one set
    // serves both kinds of dialog. The null entry ends the list.
    static _Stb_Cell* cells[3] = {&cell_com, &cell_alarm, nullptr};
    bar_ = new Stbarx(status_panel, cells, 0);

    Timer_monitor_seriale = new QTimer(this);
    Timer_monitor_seriale->setInterval(motor ? 1 : 10);
    connect(start_button, &QPushButton::clicked, this, [this] { start_click(); });
    connect(BitBtn_close, &QPushButton::clicked, this, [this] { BitBtn_closeClick(); });
    connect(Timer_monitor_seriale, &QTimer::timeout, this, [this] { Timer_monitor_serialeTimer(); });
}

TKX1Form_send_base::~TKX1Form_send_base()
{
    // FormClose: the status bar goes with the dialog.
    stbar_delete_bar(&bar_);
}

// Text, colour and weight are kept as well as drawn, because set_state_line later replaces one
// line and renders the whole box again.
void TKX1Form_send_base::set_lines(const QStringList& lines, std::uint32_t colour, bool bold)
{
    lines_ = lines;
    colour_ = colour;
    bold_ = bold;
    render();
}

QString TKX1Form_send_base::line(int n) const { return n >= 0 && n < lines_.size() ? lines_[n] : QString(); }

void TKX1Form_send_base::render()
{
    QString html;
    const QString weight = bold_ ? "font-weight:bold;" : "";
    // Escaping must come before the space replacement, otherwise the ampersand of each &nbsp;
    // would itself be escaped and shown as text. The non-breaking spaces keep runs of blanks that
    // HTML would collapse into one.
    for (const QString& l : lines_)
        html += "<p align=\"center\" style=\"margin:0;" + weight + "color:" + ui_color(colour_).name() + "\">" +
                l.toHtmlEscaped().replace(" ", "&nbsp;") + "</p>";
    RichEdit_dialog->setHtml(html);
}

void TKX1Form_send_base::set_state_line(const QString& text, std::uint32_t colour)
{
    while (lines_.size() < 2)
        lines_.append(QString());
    lines_[1] = text;
    colour_ = colour;
    render();
}

void TKX1Form_send_base::FormShow()
{
    KX1send_reset_bar(progress, Image_cgauge, drawn_done_);
    GroupBox_attenzione->setTitle(msg3(msg_caption_attention));
    ui_set_caption(start_button, msg3(t_send));
    ui_set_caption(BitBtn_close, msg3(msg_close));
    // buttons centred vertically, an eighth of the free width from the edges
    const int pw = Panel_buttons->width();
    const QSize sa = start_button->sizeHint(), cl = BitBtn_close->sizeHint();
    start_button->resize(sa);
    BitBtn_close->resize(cl);
    // With a panel 400 wide and two buttons of 80, m is (400 - 160) / 8 = 30: the start button
    // sits at x = 30 and the close button at 400 - 80 - 30 = 290.
    const int m = (pw - sa.width() - cl.width()) / 8;
    start_button->move(m, (Panel_buttons->height() - sa.height()) / 2);
    BitBtn_close->move(pw - cl.width() - m, (Panel_buttons->height() - cl.height()) / 2);
    sending = false;
    // Starting as true lets the first tick without a compatible drive take the link-loss branch
    // and disable the start button.
    link_mark = true;
    L().xfer.confirmed = 0;
    Timer_monitor_seriale->start();
}

void TKX1Form_send_base::start_click()
{
    L().xfer.confirmed = 0;
    progress.total = 0;
    progress.done = 0;
    drawn_done_ = 0;
    graph_draw_progress_panel(progress);
    // The old report is dropped before the new data are queued, since the timer takes any report
    // that is set as progress of the running send.
    KX1send_clear_report();
    start_send();
    KX1ser_send_cmd(1);
    set_state_line(msg3(t_writing), CL_RED);
    sending = true;
    start_button->setEnabled(false);
}

void TKX1Form_send_base::BitBtn_closeClick() { done(QDialog::Accepted); }

void TKX1Form_send_base::done(int result)
{
    // The timer stops first, so no tick changes the dialog while end_early waits. QDialog::done
    // comes last, which keeps exec() from returning to the caller until that wait is over.
    Timer_monitor_seriale->stop();
    if (sending)
        end_early();
    QDialog::done(result);
}

// Closed before the drive confirmed the end: the pieces still queued go out (the link
// keeps continuing the block), then the drive's image is read again, so that image 0
// shows what the drive holds rather than what it held before.
void TKX1Form_send_base::end_early()
{
    // Cleared before the wait, so a second call of done during it would not enter here again.
    sending = false;
    if (!KX1dattxrx_wait_send(1))
        return;
    std::uint16_t n = std::uint16_t(KX1_PAR_SIZE);
    KX1ser_read_block(0, n);
}

void TKX1Form_send_base::Timer_monitor_serialeTimer()
{
    if (!compatible()) {
        // Runs once per loss of the link. The send is abandoned, not resumed: on_finished is not
        // called for it and closing no longer waits. When the link returns, the user has to press
        // start again.
        if (link_mark) {
            link_mark = false;
            start_button->setEnabled(false);
            sending = false;
        }
        return;
    }
    // While idle the button follows the drive's power state at each tick; during a send it stays
    // disabled as start_click left it.
    if (!sending)
        start_button->setEnabled(!power_on());
    if (sending && KX1send_report_set()) {
        KX1send_draw_report(progress, drawn_done_);
        // The next progress query goes out only after a report has arrived and still falls short
        // of target.
        if (KX1send_unfinished(target)) {
            KX1send_query_progress();
        } else {
            // Cleared before on_finished, so that a completion routine closing this dialog does
            // not make done treat the send as ended early.
            sending = false;
            set_state_line(msg3(t_finished), CL_GREEN);
            start_button->setEnabled(true);
            on_finished();
        }
    }
    link_mark = true;
}

TKX1Form_send_drive::TKX1Form_send_drive(QWidget* owner) : TKX1Form_send_base(owner, false)
{
    setObjectName("KX1Form_send_drive");
    BitBtn_send_all = start_button;
    PanelSend_DRVStb = status_panel;
    target = KX1SEND_TARGET;
}

void TKX1Form_send_drive::start_send()
{
    // The drive's own size code, stored; queued only while image 0 is the visible one.
    if (!whole_image)
        KX1ser_write_par(&Qx.kx1.par[0].drive_size, 0, 1);
    // This is the link's shared record, whose remaining fields must be prepared before the dialog
    // opens. Resetting current and chunk makes a repeated press send the block from its beginning.
    _Kx1_Xfer& x = L().xfer;
    x.current = whole_image ? 0 : KX1SEND_START;
    x.chunk = 0;
    KX1ser_write_block(x, 3);
}

void TKX1Form_send_drive::on_finished()
{
    // Once, and only for a block whose pieces the drive confirmed.
    if (!completion || !L().xfer.chunk_sent.load())
        return;
    // The routine is moved to a local and the member emptied before the call, so a later finish,
    // even one reached from inside the routine, cannot run it twice.
    auto run = std::move(completion);
    completion = nullptr;
    run();
}

TKX1Form_send_motor::TKX1Form_send_motor(QWidget* owner) : TKX1Form_send_base(owner, true)
{
    setObjectName("KX1Form_send_motor");
    BitBtn_continua = start_button;
    PanelSend_MOTStb = status_panel;
    target = 2 * motor_length + 2;
}

void TKX1Form_send_motor::start_send()
{
    // The swap works in place, so it is done on a copy: on_finished still needs motor in the PC's
    // byte order for image 0.
    _Kx1_Mot wire = motor;
    KX1swap_motor_data(wire);
    KX1ser_send_raw(reinterpret_cast<const std::uint8_t*>(&wire), motor_length);
}

void TKX1Form_send_motor::on_finished()
{
    {
        // Image 0 is shared, so the section is replaced under its lock and no other holder of the
        // lock sees it half copied.
        std::lock_guard<std::mutex> g(L().par_lock);
        kx1par_motor(Qx.kx1.par[0]) = motor;
    }
    L().image_flags.fetch_or(KX1_IMG_COMPLETE);
}

namespace {
// Everything is set before exec(), which blocks until the dialog closes. The result tells how it
// was closed, not whether the send succeeded: the close button gives Accepted even if nothing was
// sent.
int show_drive_dialog(QWidget* parent, const QString& title, const QStringList& lines, std::function<void()> completion,
                      bool whole_image)
{
    auto* d = new TKX1Form_send_drive(parent);
    KX1Form_send_drive = d;
    d->whole_image = whole_image;
    if (whole_image)
        d->target = std::uint16_t(2 * KX1_PAR_SIZE + 2);
    d->Panel_dat_send->setText(title);
    d->set_lines(lines, CL_RED, true);
    d->completion = std::move(completion);
    const int r = d->exec();
    KX1Form_send_drive = nullptr;
    delete d;
    return r;
}
}  // namespace

int KX1send_drive_show(QWidget* parent, const QString& title, const QStringList& lines,
                       std::function<void()> completion)
{
    return show_drive_dialog(parent, title, lines, std::move(completion), false);
}

int KX1send_whole_image_show(QWidget* parent, const QString& title, const QStringList& lines,
                             std::function<void()> completion)
{
    return show_drive_dialog(parent, title, lines, std::move(completion), true);
}

int KX1send_motor_show(QWidget* parent, const QString& title, const QStringList& lines, const _Kx1_Mot& motor)
{
    auto* d = new TKX1Form_send_motor(parent);
    KX1Form_send_motor = d;
    d->Panel_dat_send->setText(title);
    d->set_lines(lines, CL_RED, true);
    // The dialog keeps its own copy, so the set stored in image 0 at the end is the same one that
    // was sent.
    d->motor = motor;
    const int r = d->exec();
    KX1Form_send_motor = nullptr;
    delete d;
    return r;
}
