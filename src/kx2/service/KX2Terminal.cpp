/*
 * Runs a terminal to the drive: typed characters are sent one at a time, and text arriving in the
 * link's ring is appended to the edit. KX2terminal_poll is the motor and has to be called
 * repeatedly; while the link runs and the drive answers, it updates the readouts and empties the
 * ring through KX2terminal_take_chunk. The last drawn rate and connection state are kept so that
 * the rate cell is redrawn only on a change.
 */
#include "kx2/service/KX2Terminal.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextCursor>
#include <QToolButton>
#include <QVBoxLayout>
#include <mutex>

#include "core/Globvar.h"
#include "core/Graph_draw.h"
#include "core/Stbarx.h"
#include "kx2/service/Kx2svc.h"
#include "link/Comx.h"
#include "platform/Uimage.h"
#include "platform/Uix.h"
#include "service/Svcwin.h"

TKX2Form_terminal* KX2Form_terminal = nullptr;
// Set by KX2terminal_show and dropped by the first poll that finds the window hidden, so it stays
// true for a moment after closing.
bool KX2terminal_shown = false;

using kx2::L;

namespace {
bool running() { return L().link_state.load() == 2; }
bool answering() { return L().flags.load() & LNK_CONNECTED; }

// What the terminal remembers between polls.
float rate_drawn = -1.0f;
bool connected_shown = false;

// Stands in for a drawing hook that is not set, so a cell's draw pointer is never null.
void blank_cell(Uimage*, _Stb_Cell**, std::uint16_t) {}

_Stb_Cell cell_com{0, 0, 0, 140, blank_cell};
_Stb_Cell cell_drive{0, 0, 0, 210, blank_cell};
_Stb_Cell cell_rate{0, 0, 0, 80, KX2terminal_draw_rate_cell};
// The rate cell is at index 2, the number the poll passes to redraw_cell; the null ends the list.
_Stb_Cell* cells[4] = {&cell_com, &cell_drive, &cell_rate, nullptr};

}  // namespace

// Moves up to 499 bytes out of the 2048-byte ring, adds a terminating zero and returns the number
// taken, 0 when the ring is empty. Equal indexes mean empty. Example across the wrap: r = 2000 and
// w = 100 give 148 available, 48 copied from the end and 100 from the start, and r becomes 2148 %
// 2048 = 100.
int KX2terminal_take_chunk(_Text_Ring& ring, char (&out)[500])
{
    std::lock_guard<std::mutex> g(L().data_lock);  // the link moves the read index when it overwrites
    const std::uint16_t w = ring.w.load(), r = ring.r.load();
    const int available = r <= w ? w - r : 2048 - r + w;
    const int n = available < 499 ? available : 499;
    const int first = n < 2048 - r ? n : 2048 - r;
    std::memcpy(out, ring.buf + r, std::size_t(first));
    std::memcpy(out + first, ring.buf, std::size_t(n - first));
    out[n] = 0;
    ring.r = std::uint16_t((r + n) % 2048);
    return n;
}

TKX2Form_terminal::TKX2Form_terminal(QWidget* owner) : QDialog(owner)
{
    setObjectName("KX2Form_terminal");
    setWindowTitle("Terminal");
    setWindowFlags(Qt::Window);
    resize(760, 520);
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(2, 2, 2, 2);

    svc_terminal_bar(this, v, SpeedButton8, SpeedButton9, F);

    auto* values = new QHBoxLayout;
    Panel_vel_disp = svc_readout(this, values, QString::fromUtf8("Velocit\303\240[rpm]"), "Panel_vel_disp");
    Panel_corr_disp = svc_readout(this, values, "Corrente[A]", "Panel_corr_disp");
    Panel_volt_disp = svc_readout(this, values, "Tensione[V]", "Panel_volt_disp");
    Panel_giri_disp = svc_readout(this, values, "Giri", "Panel_giri_disp");
    Panel_offset_giro_disp = svc_readout(this, values, "Offset Giro", "Panel_offset_giro_disp");
    v->addLayout(values);

    auto* debug = new QHBoxLayout;
    for (int i = 0; i < 8; ++i) {
        d[std::size_t(i)] = new QLabel(QStringLiteral("d%1").arg(i + 1), this);
        d[std::size_t(i)]->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        debug->addWidget(d[std::size_t(i)]);
    }
    v->addLayout(debug);

    RichEdit_ser_rx = svc_terminal_edit(this, KX2TERMINAL_MAX_LINES);
    RichEdit_ser_rx->installEventFilter(this);
    v->addWidget(RichEdit_ser_rx, 1);

    PanelTermStb = new QWidget(this);
    PanelTermStb->setFixedHeight(22);
    v->addWidget(PanelTermStb);
    // The hooks are read only here, so they have to be set before the window is created.
    cell_com.draw = KX2svc_hooks.draw_com_cell ? KX2svc_hooks.draw_com_cell : blank_cell;
    cell_drive.draw = KX2svc_hooks.draw_drive_cell ? KX2svc_hooks.draw_drive_cell : blank_cell;
    // The bar slot is global, so a bar left in it is deleted before the new one takes its place.
    stbar_delete_bar(&Qx.kx2.stb[1]);
    Qx.kx2.stb[1] = new Stbarx(PanelTermStb, cells, 1);

    connect(SpeedButton8, &QToolButton::clicked, this, &QDialog::close);
    connect(SpeedButton9, &QToolButton::clicked, RichEdit_ser_rx, &QPlainTextEdit::clear);
}

TKX2Form_terminal::~TKX2Form_terminal()
{
    // Runs before the base class deletes the child widgets, so the bar goes before the panel it
    // was built on.
    stbar_delete_bar(&Qx.kx2.stb[1]);
    if (KX2Form_terminal == this)
        KX2Form_terminal = nullptr;
}

void TKX2Form_terminal::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    RichEdit_ser_rx->setFocus();
}

bool TKX2Form_terminal::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == RichEdit_ser_rx && e->type() == QEvent::KeyPress) {
        const QString text = static_cast<QKeyEvent*>(e)->text();
        // Keys without text, such as the arrows, fall through to the edit and still move its
        // cursor.
        if (!text.isEmpty()) {
            // The drive echoes what it wants shown; nothing is typed locally.
            const QByteArray bytes = text.toLatin1();
            for (char c : bytes)
                KX2com_send_terminal_char(std::uint8_t(c));
            return true;
        }
    }
    return QDialog::eventFilter(watched, e);
}

void TKX2Form_terminal::refresh()
{
    // One snapshot serves all five readouts, so they belong to the same status.
    const _Drv_Stat st = KX2com_get_status();
    svc_set_text(Panel_vel_disp, QString::number(st.speed));
    // The raw current is in hundredths: 250 shows as 2.50.
    svc_set_text(Panel_corr_disp, QString::number(st.current * 0.01, 'f', 2));
    svc_set_text(Panel_volt_disp, QString::number(st.dc_bus));
    // The upper 16 bits are signed turns, the lower 16 the unsigned offset within a turn:
    // 0xFFFF8000 shows -1 and 32768, half a turn before zero.
    svc_set_text(Panel_giri_disp, QString::number(std::int16_t(st.position >> 16)));
    svc_set_text(Panel_offset_giro_disp, QString::number(std::uint16_t(st.position & 0xFFFF)));

    _Text_Ring& ring = L().text;
    if (ring.r.load() == ring.w.load())
        return;
    RichEdit_ser_rx->setUpdatesEnabled(false);
    char chunk[500];
    // The count includes bytes of a dropped chunk, and the read index has already moved past them,
    // so the loop still advances.
    while (KX2terminal_take_chunk(ring, chunk) > 0) {
        if (chunk[0] == 0)
            continue;  // a chunk that starts with a zero byte is dropped whole
        // A separate cursor appends at the end wherever the user's own cursor or selection is.
        QTextCursor c(RichEdit_ser_rx->document());
        c.movePosition(QTextCursor::End);
        c.insertText(QString::fromLatin1(chunk));
    }
    QTextCursor end = RichEdit_ser_rx->textCursor();
    end.movePosition(QTextCursor::End);
    RichEdit_ser_rx->setTextCursor(end);
    RichEdit_ser_rx->setUpdatesEnabled(true);
}

void KX2terminal_create()
{
    if (!KX2Form_terminal)
        KX2Form_terminal = new TKX2Form_terminal(nullptr);
}

void KX2terminal_show()
{
    KX2terminal_create();
    KX2terminal_shown = true;
    KX2Form_terminal->show();
    KX2Form_terminal->raise();
}

void KX2terminal_destroy()
{
    delete KX2Form_terminal;
    KX2Form_terminal = nullptr;
    KX2terminal_shown = false;
    // No rate drawn yet: -1 differs from any rate of zero or more, so the next window's first poll
    // draws the cell.
    rate_drawn = -1.0f;
    connected_shown = false;
}

void KX2terminal_poll()
{
    if (!KX2Form_terminal)
        return;
    if (running() && answering()) {
        connected_shown = true;
        const float rate = L().queue.rate_smooth.load();
        if (rate != rate_drawn) {
            rate_drawn = rate;
            if (Qx.kx2.stb[1])
                Qx.kx2.stb[1]->redraw_cell(2);
        }
        KX2Form_terminal->refresh();
    } else if (connected_shown) {
        // Reset first, so a lost connection redraws the cell once and not on every poll.
        connected_shown = false;
        if (Qx.kx2.stb[1])
            Qx.kx2.stb[1]->redraw_cell(2);
    }
    if (KX2terminal_shown && !KX2Form_terminal->isVisible())
        KX2terminal_shown = false;
}

void KX2terminal_draw_rate_cell(Uimage* image, _Stb_Cell** cs, std::uint16_t index)
{
    // A link that is not running counts as off whatever the connected flag says; the flag only
    // separates the two running states.
    const SvcRateState state = !running() ? SVC_RATE_OFF : answering() ? SVC_RATE_ANSWERING : SVC_RATE_NO_ANSWER;
    svc_draw_rate_cell(image, cs, index, state, int(L().queue.rate_smooth.load()));
}
