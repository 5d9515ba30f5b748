/*
 * Builds and refreshes the widgets that several service windows share. The builder functions
 * create Qt widgets under a given parent, which owns and deletes them, and hand back plain
 * pointers. The step functions are meant for a timer: each call compares the wanted state with
 * what the label shows and writes only on a change. What must last between steps lives with the
 * caller, in a SvcBlink or a shadow array, and in the label texts themselves, so changing a text
 * such as "-----" changes the logic too.
 */
#include "service/Svcwin.h"

#include <QBoxLayout>
#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/Clock.h"
#include "core/Graph_draw.h"
#include "core/Maker.h"
#include "core/Messaggi.h"
#include "platform/Uimage.h"
#include "platform/Uix.h"

namespace {
Msg3 t_support = {"Assistenza", "Support", "Support"};
Msg3 t_error = {"Errore", "Error", "Error"};
Msg3 t_offset = {"Offset correnti", "Offset currents", "Offset courants"};
Msg3 t_contact = {"Contattare assistenza!", "Contact support!", "Contacter le support!"};
Msg3 t_alarm = {"ALLARME", "ALARM", "ALARME"};
Msg3 t_error_line = {"Errore checksum e2prom. Contattare assistenza!", "E2p checksum e2prom. Contact support!",
                     "checksum error e2prom. Contacter le support!"};
// The octal escapes are the two UTF-8 bytes of an accented e. An octal escape ends after three
// digits, so the letters that follow cannot be drawn into it.
Msg3 t_drive = {"Temperatura Drive", "Drive Temperature", "Temp\303\251rature Variateur"};
Msg3 t_motor = {"Temperatura Motore", "Motor Temperature", "Temp\303\251rature Moteur"};

// Opens the maker's page when the web label is released.
class WebClick : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (e->type() == QEvent::MouseButtonRelease) {
            maker_open_web();
            // The release is consumed here; other events, the press included, go on to the label.
            return true;
        }
        return QObject::eventFilter(watched, e);
    }
};
}  // namespace

void svc_set_line(QLabel* l, const QString& text, std::uint32_t colour, bool bold)
{
    l->setText(text);
    ui_set_font_color(l, colour);
    // Starting from the label's own font keeps its family and size; only the weight changes.
    QFont f = l->font();
    f.setBold(bold);
    l->setFont(f);
}

QLabel* svc_panel(QWidget* parent, const char* name)
{
    auto* l = new QLabel(parent);
    l->setObjectName(name);
    l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    l->setMinimumHeight(22);
    return l;
}

// The group comes back without title, address or web text until svc_support_texts fills them, and
// the caller still has to place it in a layout.
SvcSupport svc_support_group(QWidget* parent)
{
    SvcSupport s;
    s.GroupBox_assistenza = new QGroupBox(parent);
    s.GroupBox_assistenza->setObjectName("GroupBox_assistenza");
    auto* v = new QVBoxLayout(s.GroupBox_assistenza);
    s.Memo_indirizzo = new QPlainTextEdit(s.GroupBox_assistenza);
    s.Memo_indirizzo->setObjectName("Memo_indirizzo");
    s.Memo_indirizzo->setReadOnly(true);
    s.Memo_indirizzo->setFixedHeight(80);
    auto* web = new QHBoxLayout;
    s.Label_internet = new QLabel(" Internet Site:", s.GroupBox_assistenza);
    s.Label_sito_internet = new QLabel(s.GroupBox_assistenza);
    s.Label_sito_internet->setObjectName("Label_sito_internet");
    s.Label_sito_internet->setCursor(Qt::PointingHandCursor);
    s.Label_sito_internet->setStyleSheet("color: blue; font-weight: bold;");
    // QLabel has no clicked signal, hence the filter; as a child of the label it is deleted with
    // it.
    s.Label_sito_internet->installEventFilter(new WebClick(s.Label_sito_internet));
    web->addWidget(s.Label_internet);
    web->addWidget(s.Label_sito_internet);
    web->addStretch();
    v->addWidget(s.Memo_indirizzo);
    v->addLayout(web);
    return s;
}

void svc_support_texts(const SvcSupport& s)
{
    s.GroupBox_assistenza->setTitle(msg3(t_support));
    s.Memo_indirizzo->setPlainText(maker_postal_address());
    s.Label_sito_internet->setText(maker_web_label());
}

QString svc_offset_error_text(std::uint32_t alarms)
{
    const bool offset = alarms & 0x02, eprom = alarms & 0x00100000;
    // With neither bit set the text still names "Eprom", so callers should have seen one of the
    // two bits. Alarm word 0x00100002 gives "Error: Offset currents, Eprom. Contact support!" in
    // English.
    const QString what = offset && eprom ? msg3(t_offset) + ", Eprom" : offset ? msg3(t_offset) : QString("Eprom");
    return msg3(t_error) + ": " + what + ". " + msg3(t_contact);
}

void svc_e2p_status_step(QLabel* l, bool linked, bool checksum_error, SvcBlink& blink, bool bold)
{
    if (!linked) {
        // The text test keeps the 30 ms ticks from setting text, colour and font again when
        // nothing changed.
        if (l->text() != "-----")
            svc_set_line(l, "-----", CL_BLACK, bold);
        return;
    }
    if (!checksum_error) {
        if (l->text() != "E2prom ok")
            svc_set_line(l, "E2prom ok", CL_GREEN, bold);
        return;
    }
    const std::int64_t now = clock_now_ms();
    if (blink.last != 0 && now - blink.last < 1000)
        return;
    blink.last = now;
    // The next phase comes from the label, not from blink.on. Coming from "E2prom ok" at 5000 ms,
    // the line first goes blank, and the error text appears with the first step at or after 6000
    // ms.
    blink.on = l->text().isEmpty();
    svc_set_line(l, blink.on ? msg3(t_error_line) : QString(), CL_RED, true);
}

void svc_offset_lines_step(QLabel* l1, QLabel* l2, const QString& error_text, bool linked, SvcBlink& blink, bool bold)
{
    if (linked) {
        if (l2->text() == "-----" || l2->text().isEmpty())
            svc_set_line(l2, error_text, CL_RED, true);
        const std::int64_t now = clock_now_ms();
        if (blink.last == 0 || now - blink.last >= 1000) {
            blink.last = now;
            blink.on = l1->text().isEmpty();
            svc_set_line(l1, blink.on ? msg3(t_alarm) : QString(), CL_RED, true);
        }
    } else if (l1->text() != "-----") {
        svc_set_line(l1, "-----", CL_BLACK, bold);
        svc_set_line(l2, "-----", CL_BLACK, bold);
    }
}

QPlainTextEdit* svc_terminal_edit(QWidget* parent, int max_lines)
{
    auto* e = new QPlainTextEdit(parent);
    e->setObjectName("RichEdit_ser_rx");
    QFont courier("Courier New");
    courier.setStyleHint(QFont::Monospace);
    e->setFont(courier);
    e->setLineWrapMode(QPlainTextEdit::NoWrap);
    e->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    e->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Each received line is one block, so this caps the lines kept; a limit also turns off the
    // undo history, and 0 would mean no limit.
    e->document()->setMaximumBlockCount(max_lines);
    return e;
}

void svc_terminal_append(QPlainTextEdit* edit, const QByteArray& text)
{
    QByteArray bytes = text;
    // Dropping the carriage returns turns a CR LF pair into one line break. A chunk of nothing but
    // carriage returns ends up empty and leaves the caret alone.
    bytes.replace('\r', QByteArray());
    if (bytes.isEmpty())
        return;
    // A separate cursor puts the text at the end of the document wherever the user's caret or
    // selection is. Latin-1 maps each byte to one character, so a chunk may end at any byte.
    QTextCursor c(edit->document());
    c.movePosition(QTextCursor::End);
    c.insertText(QString::fromLatin1(bytes));
    QTextCursor end = edit->textCursor();
    end.movePosition(QTextCursor::End);
    edit->setTextCursor(end);
}

// The buttons come back through the reference parameters with no signal connected; keys[0] is F1
// and keys[6] is F7.
void svc_terminal_bar(QWidget* parent, QBoxLayout* into, QToolButton*& close, QToolButton*& clear,
                      std::array<QToolButton*, 7>& keys)
{
    auto* bar = new QHBoxLayout;
    close = new QToolButton(parent);
    close->setObjectName("SpeedButton8");
    close->setText("X");
    clear = new QToolButton(parent);
    clear->setObjectName("SpeedButton9");
    clear->setText("Clr");
    bar->addWidget(close);
    bar->addWidget(clear);
    for (std::size_t i = 0; i < keys.size(); ++i) {
        keys[i] = new QToolButton(parent);
        keys[i]->setText(QStringLiteral("F%1").arg(i + 1));
        bar->addWidget(keys[i]);
    }
    bar->addStretch();
    into->addLayout(bar);
}

QLabel* svc_readout(QWidget* parent, QBoxLayout* row, const QString& title, const char* name)
{
    auto* g = new QGroupBox(title, parent);
    auto* l = new QLabel("-----", g);
    l->setObjectName(name);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    auto* v = new QVBoxLayout(g);
    v->setContentsMargins(4, 2, 4, 2);
    v->addWidget(l);
    row->addWidget(g);
    return l;
}

void svc_set_text(QLabel* l, const QString& s)
{
    if (l->text() != s)
        l->setText(s);
}

void svc_draw_rate_cell(Uimage* image, _Stb_Cell** cs, std::uint16_t index, SvcRateState state, int rate)
{
    const _Stb_Cell* c = cs[index];
    // Stays inside the cell's border. A cell at 10,5 sized 60 x 20 gives left 11, top 6, right 69,
    // bottom 23; the text then ends at x 57, where the lamp starts, 11 wide and 14 high.
    const GRect r{c->x + 1, c->y + 1, c->x + c->width - 1, c->y + c->height - 2};
    QPainter p(&image->picture());
    // The old content is wiped first, since a shorter text would leave parts of a longer one.
    p.fillRect(QRect(r.left, r.top, r.width(), r.height()), ui_color(CL_BTNFACE));
    QFont f = image->font();
    std::uint32_t lamp = CL_BTNFACE;
    QString text = QString::fromUtf8("N\302\260:0");
    if (state == SVC_RATE_ANSWERING) {
        text = QString::fromUtf8("N\302\260:") + QString::number(rate);
        f.setBold(true);
        lamp = CL_LIME;
    } else if (state == SVC_RATE_NO_ANSWER) {
        lamp = CL_RED;
    }
    p.setFont(f);
    p.setPen(ui_color(CL_NAVY));
    graph_draw_text_rect(p, GRect{r.left + 3, r.top + 2, r.right - 12, r.bottom}, 0, text);
    p.setPen(Qt::black);
    p.setBrush(ui_color(lamp));
    p.drawRect(r.right - 12, r.top + 1, 11, r.bottom - r.top - 3);
    // Painting must be finished before the widget is asked to show the picture.
    p.end();
    image->update();
}

// The sum is made in int and cannot wrap: byte 0 reads 25 and byte 255 reads 280.
QString svc_temperature_text(std::uint8_t t) { return QString::number(int(t) + 25) + QStringLiteral(" \u00B0"); }

QString svc_no_temperature() { return QStringLiteral("----- \u00B0"); }

QLabel* svc_temperature_panel(QGroupBox* g, const char* name)
{
    auto* l = new QLabel(svc_no_temperature(), g);
    l->setObjectName(name);
    l->setAlignment(Qt::AlignCenter);
    l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    l->setMinimumSize(120, 28);
    QFont f = l->font();
    f.setPointSize(f.pointSize() + 4);
    f.setBold(true);
    l->setFont(f);
    // The layout installs itself on the group, so the group must not have one already.
    auto* v = new QVBoxLayout(g);
    v->addWidget(l);
    return l;
}

QString svc_drive_temperature_title() { return msg3(t_drive); }
QString svc_motor_temperature_title() { return msg3(t_motor); }

void svc_temperature_step(QLabel* const panels[2], std::uint8_t shadow[2], const std::uint8_t now[2], bool compatible)
{
    for (int i = 0; i < 2; ++i) {
        if (compatible) {
            if (now[i] != shadow[i]) {
                shadow[i] = now[i];
                panels[i]->setText(svc_temperature_text(now[i]));
            }
        } else if (panels[i]->text() != svc_no_temperature()) {
            panels[i]->setText(svc_no_temperature());
            // With byte 40 the shadow becomes 215, so a drive that returns still reporting 40 is
            // seen as a change and drawn. A new panel already shows the placeholder and skips
            // this, leaving the caller's initial shadow in force.
            shadow[i] = std::uint8_t(~now[i]);
        }
    }
}
