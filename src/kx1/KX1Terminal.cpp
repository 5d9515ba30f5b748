/*
 * Moves text from the link's receive ring into a window and sends typed keys back to the drive.
 * KX1term_tick drives it: it measures the rate of answered frames and calls KX1term_refresh, which
 * updates the live values and empties the ring in chunks. The ring is shared with the link under
 * term_lock, and the read position is kept as a running byte total rather than an index, so an
 * overrun can be told from an empty ring. The window must be created before reading starts, since
 * creation sets that position.
 */
#include "kx1/KX1Terminal.h"

#include <QHBoxLayout>
#include <QHideEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QShowEvent>
#include <QToolButton>
#include <QVBoxLayout>
#include <mutex>

#include "core/Clock.h"
#include "core/Globvar.h"
#include "core/Stbarx.h"
#include "kx1/KX1main.h"
#include "link/Sercom.h"
#include "service/Svcwin.h"
#include "platform/Uiform.h"

TKX1Form_terminal* KX1Form_terminal = nullptr;
bool KX1term_shown = false;
const char KX1TERM_GAP_MARK[] = "\n[...]\n";

using kx1::L;

namespace {
// Frame-rate state and the read position (bytes of the ring's total count read so far).
struct TermState {
    std::uint16_t rate = 0;
    std::int64_t last = 0;
    bool shown = false;
    std::uint32_t read_total = 0;
};
TermState ts;

bool running() { return L().tx_state.load() == 2; }
bool connected() { return L().flags.load() & KX1_LINK_CONNECTED; }

_Stb_Cell cell_com{0, 0, 0, 140, KX1main_draw_com_cell};
_Stb_Cell cell_drive{0, 0, 0, 210, KX1main_draw_drive_cell};
_Stb_Cell cell_rate{0, 0, 0, 80, KX1term_draw_rate_cell};
// The rate cell must stay third, because redraw_rate_cell asks for index 2.
_Stb_Cell* cells[4] = {&cell_com, &cell_drive, &cell_rate, nullptr};

void redraw_rate_cell()
{
    if (KX1Form_terminal && KX1Form_terminal->stb)
        KX1Form_terminal->stb->redraw_cell(2);
}
}  // namespace

bool KX1term_take_chunk(QByteArray& out, bool& gap)
{
    out.clear();
    gap = false;
    _Kx1_Link& l = L();
    std::lock_guard<std::mutex> g(l.term_lock);
    const std::uint32_t total = l.term_total.load();
    // The subtraction is unsigned, so it stays right when the total wraps: a total of 5 with
    // 4294967290 already read gives 11 unread bytes.
    std::uint32_t unread = total - ts.read_total;
    if (unread == 0)
        return false;
    if (unread > KX1_TERM_SIZE) {
        // The drive wrote more than the ring holds since the last read: go on from the
        // oldest byte still there.
        gap = true;
        unread = KX1_TERM_SIZE;
        ts.read_total = total - unread;
    }
    const unsigned w = l.term_wr.load();
    // Steps back from the write position by the unread count. In a ring of 4200 bytes, write
    // position 10 with 30 unread starts at 4180; a full ring gives a step of 0, and the write
    // position itself is then the oldest byte.
    unsigned r = (w + KX1_TERM_SIZE - unread % KX1_TERM_SIZE) % KX1_TERM_SIZE;
    while (unread > 0 && out.size() < KX1TERM_CHUNK) {
        const char c = l.term[r];
        r = (r + 1) % KX1_TERM_SIZE;
        --unread;
        ++ts.read_total;
        // The zero byte is already counted as read, so the next call starts behind it. The chunk
        // can therefore be empty although the result is true; callers must go by the result, not
        // by the length.
        if (c == 0)
            break;
        out.append(c);
    }
    return true;
}

void KX1term_reset_read()
{
    std::lock_guard<std::mutex> g(L().term_lock);
    ts.read_total = L().term_total.load();
}

std::uint16_t KX1term_rate(std::uint32_t frames, std::uint32_t elapsed_ms)
{
    if (elapsed_ms == 0)
        return 0;
    // Half the interval is added to round: 5 frames in 152 ms give 5076 / 152 = 33, where plain
    // division would give 32.
    return std::uint16_t((frames * 1000u + elapsed_ms / 2) / elapsed_ms);
}

std::uint16_t KX1term_current_rate() { return ts.rate; }

TKX1Form_terminal::TKX1Form_terminal(QWidget* owner) : QDialog(owner)
{
    setObjectName("KX1Form_terminal");
    setWindowTitle("Terminal");
    setWindowFlags(Qt::Window);
    resize(507, 473);
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(2, 2, 2, 2);

    svc_terminal_bar(this, v, SpeedButton8, SpeedButton9, F);

    auto* body = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    Panel_vel_disp = svc_readout(this, left, QString::fromUtf8("Velocit\303\240[rpm]"), "Panel_vel_disp");
    Panel_corr_disp = svc_readout(this, left, "Corrente[A]", "Panel_corr_disp");
    Panel_volt_disp = svc_readout(this, left, "Tensione[V]", "Panel_volt_disp");
    Panel_giri_disp = svc_readout(this, left, "Giri", "Panel_giri_disp");
    Panel_offset_giro_disp = svc_readout(this, left, "Offset Giro", "Panel_offset_giro_disp");
    for (int i = 0; i < 8; ++i) {
        auto* d = new QLabel(QStringLiteral("d%1").arg(i + 1), this);
        d->setObjectName(QStringLiteral("Panel_deb%1").arg(i + 1));
        d->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        Panel_deb[std::size_t(i)] = d;
        left->addWidget(d);
    }
    left->addStretch();
    body->addLayout(left);
    RichEdit_ser_rx = svc_terminal_edit(this, KX1TERM_MAX_LINES);
    RichEdit_ser_rx->installEventFilter(this);
    body->addWidget(RichEdit_ser_rx, 1);
    v->addLayout(body, 1);

    PanelTermStb = ui_named<QWidget>("PanelTermStb", this);
    PanelTermStb->setFixedHeight(22);
    v->addWidget(PanelTermStb);
    stb = new Stbarx(PanelTermStb, cells, 1);

    connect(SpeedButton8, &QToolButton::clicked, this, &QDialog::close);
    connect(SpeedButton9, &QToolButton::clicked, RichEdit_ser_rx, &QPlainTextEdit::clear);
}

TKX1Form_terminal::~TKX1Form_terminal()
{
    // The bar goes first, while the panel it was built on still exists; Qt deletes that panel with
    // the window's other children after this body.
    stbar_delete_bar(&stb);
    ui_forget(KX1Form_terminal, this);
}

void TKX1Form_terminal::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    RichEdit_ser_rx->setFocus();
}

void TKX1Form_terminal::hideEvent(QHideEvent* e)
{
    QDialog::hideEvent(e);
    // A spontaneous hide comes from the window system, for example on minimising. The terminal
    // then still counts as shown.
    if (!e->spontaneous())
        KX1term_shown = false;
}

// Keys that carry text go to the drive and are kept from the editor. Keys without text, such as
// the arrows, pass on so that the user can move through the output.
bool TKX1Form_terminal::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == RichEdit_ser_rx && e->type() == QEvent::KeyPress) {
        const QString text = static_cast<QKeyEvent*>(e)->text();
        if (!text.isEmpty()) {
            // The drive echoes what it wants shown; nothing is typed locally. The link
            // sends keys only while the drive answers.
            for (char c : text.toLatin1())
                KX1ser_send_terminal_char(std::uint8_t(c));
            return true;
        }
    }
    return QDialog::eventFilter(watched, e);
}

void KX1term_create()
{
    if (KX1Form_terminal)
        return;
    ts = TermState{};
    // The fresh state has a read total of 0, which would make everything received earlier count as
    // unread.
    KX1term_reset_read();
    KX1Form_terminal = new TKX1Form_terminal(nullptr);
}

void KX1term_destroy()
{
    delete KX1Form_terminal;
    KX1Form_terminal = nullptr;
    KX1term_shown = false;
}

void KX1term_show()
{
    KX1term_create();
    KX1term_shown = true;
    KX1Form_terminal->show();
    KX1Form_terminal->raise();
}

void KX1term_tick()
{
    if (running() && connected()) {
        ts.shown = true;
        const std::int64_t now = clock_now_ms();
        // The rate is averaged over more than 150 ms, since a single tick holds too few frames for
        // a steady figure.
        if (now - ts.last > 150) {
            const std::int64_t elapsed = now - ts.last;
            ts.last = now;
            // Taken and cleared at once: the send thread counts on meanwhile.
            ts.rate = KX1term_rate(L().reply_count.exchange(0), std::uint32_t(elapsed));
            redraw_rate_cell();
        }
        if (KX1Form_terminal)
            KX1term_refresh();
    } else if (ts.shown) {
        // Cleared so that the cell is redrawn once when the link stops, not on each later tick.
        ts.shown = false;
        redraw_rate_cell();
    }
}

// While the window is hidden the text stays in the ring. If more arrives than the ring holds, the
// next visible refresh begins with the gap mark.
void KX1term_refresh()
{
    TKX1Form_terminal* t = KX1Form_terminal;
    if (!t || !t->isVisible() || !connected())
        return;
    const _Ser_Stat st = KX1ser_stat();
    svc_set_text(t->Panel_vel_disp, QString::number(st.speed));
    svc_set_text(t->Panel_corr_disp, QString::number(st.current * 0.01, 'f', 2));
    // Read as a signed 16-bit number, so 0xFFFF is shown as -1.
    svc_set_text(t->Panel_volt_disp, QString::number(std::int16_t(st.bar_value)));
    svc_set_text(t->Panel_giri_disp, QString::number(st.turns));
    svc_set_text(t->Panel_offset_giro_disp, QString::number(st.turn_pos));

    QByteArray chunk;
    bool gap = false;
    bool moved = false;
    while (KX1term_take_chunk(chunk, gap)) {
        // Painting is held back only once there is text, so the appended chunks appear in one
        // repaint and a tick without text leaves the editor alone.
        if (!moved) {
            moved = true;
            t->RichEdit_ser_rx->setUpdatesEnabled(false);
        }
        if (gap)
            svc_terminal_append(t->RichEdit_ser_rx, KX1TERM_GAP_MARK);
        svc_terminal_append(t->RichEdit_ser_rx, chunk);
    }
    if (moved)
        t->RichEdit_ser_rx->setUpdatesEnabled(true);
}

void KX1term_draw_rate_cell(Uimage* image, _Stb_Cell** cs, std::uint16_t index)
{
    const SvcRateState state = !running() ? SVC_RATE_OFF : connected() ? SVC_RATE_ANSWERING : SVC_RATE_NO_ANSWER;
    svc_draw_rate_cell(image, cs, index, state, ts.rate);
}

void KX1term_redraw_bar()
{
    if (KX1Form_terminal && KX1Form_terminal->stb)
        KX1Form_terminal->stb->redraw();
}
