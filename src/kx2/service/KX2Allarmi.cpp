/*
 * Keeps the system-state window in step with the drive's alarm word. A timer compares the word
 * with the one last listed, and only a difference rebuilds KX2allarmi_list and the row count. The
 * grid holds no texts: draw_cell reads the list and the language at each paint. The alarm panel
 * runs apart from this, from text and colour stored at file level, so they can be set before a
 * window exists.
 */
#include "kx2/service/KX2Allarmi.h"

#include <QGroupBox>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>
#include <cstring>

#include "core/Globvar.h"
#include "core/Graph_draw.h"
#include "core/Messaggi.h"
#include "kx2/service/Kx2grid.h"
#include "link/Comx.h"
#include "platform/Uix.h"

TKX2Form_allarmi* KX2Form_allarmi = nullptr;
_Alarm_List KX2allarmi_list;

using kx2::A;
using kx2::L;

namespace {
// The octal escapes are UTF-8 bytes: \303\211 is É. An octal escape ends after three digits, so
// the letters behind it are not drawn in.
Msg3 t_state = {"STATO SISTEMA", "SYSTEM STATE", "\303\211TAT SYST\303\210ME"};
// The first subscript is the grid column, the second the language.
const char* const t_headers[4][3] = {{"N\302\260", "N\302\260", "N\302\260"},
                                     {"Allarme", "Alarm", "Alarme"},
                                     {"Codice", "Code", "Code"},
                                     {"Tipo", "Type", "Type"}};

QString panel_text;
std::uint32_t panel_colour = CL_BLACK;

// The alarm word last listed: the alarm slot of the main window's status copy.
std::uint32_t listed()
{
    // Copies four bytes at the field's offset, which needs neither alignment nor a typed view of
    // the status copy.
    std::uint32_t v;
    std::memcpy(&v, A().stat_copy + offsetof(_Drv_Stat, alarms), 4);
    return v;
}
// This slot alone decides whether refresh_list sees a change, so it has to be written together
// with the list.
void set_listed(std::uint32_t v) { std::memcpy(A().stat_copy + offsetof(_Drv_Stat, alarms), &v, 4); }

void show_panel(QLabel* l)
{
    l->setText(panel_text);
    ui_set_font_color(l, panel_colour);
}
}  // namespace

TKX2Form_allarmi::TKX2Form_allarmi(QWidget* owner) : QDialog(owner)
{
    setObjectName("KX2Form_allarmi");
    setWindowFlags(Qt::Window);
    auto* v = new QVBoxLayout(this);
    GroupBox_stato = new QGroupBox(this);
    auto* vg = new QVBoxLayout(GroupBox_stato);
    Panel_alarm = new QLabel(GroupBox_stato);
    Panel_alarm->setObjectName("Panel_alarm");
    Panel_alarm->setAlignment(Qt::AlignCenter);
    Panel_alarm->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Panel_alarm->setMinimumHeight(28);
    QFont f = Panel_alarm->font();
    f.setBold(true);
    f.setPointSize(f.pointSize() + 2);
    Panel_alarm->setFont(f);
    vg->addWidget(Panel_alarm);
    StringGrid_alarm = new TKX2Grid(GroupBox_stato);
    StringGrid_alarm->setObjectName("StringGrid_alarm");
    StringGrid_alarm->setColumnWidths({33, 222, 71, 95});
    StringGrid_alarm->setRowHeight(23);
    StringGrid_alarm->setRowSelect(false);
    // Header plus one blank row, the layout of an empty list.
    StringGrid_alarm->setRowCount(2);
    StringGrid_alarm->setMinimumHeight(8 * 24);
    StringGrid_alarm->setMinimumWidth(StringGrid_alarm->sizeHint().width());
    // The captured this stays valid because the grid is a descendant of the dialog and is
    // destroyed with it.
    StringGrid_alarm->setDrawCell([this](QPainter& p, int c, int r, const GRect& g, bool) { draw_cell(p, c, r, g); });
    vg->addWidget(StringGrid_alarm, 1);
    v->addWidget(GroupBox_stato, 1);
    BitBtn_close = new QPushButton(this);
    BitBtn_close->setObjectName("BitBtn_close");
    v->addWidget(BitBtn_close, 0, Qt::AlignRight);
    Timer_monitor_seriale = new QTimer(this);
    Timer_monitor_seriale->setInterval(100);
    // The timer also runs while the window is hidden; refresh_list then returns at once.
    connect(Timer_monitor_seriale, &QTimer::timeout, this, &TKX2Form_allarmi::refresh_list);
    connect(BitBtn_close, &QPushButton::clicked, this, &QDialog::close);
    show_panel(Panel_alarm);
    Timer_monitor_seriale->start();
}

TKX2Form_allarmi::~TKX2Form_allarmi()
{
    // Clears the global pointer only if it names this window, so deleting another instance leaves
    // it alone.
    if (KX2Form_allarmi == this)
        KX2Form_allarmi = nullptr;
}

void TKX2Form_allarmi::set_texts()
{
    setWindowTitle(msg3(t_state));
    GroupBox_stato->setTitle(msg3(t_state));
    BitBtn_close->setText(msg3(msg_close));
    // Headers are drawn in the current language at paint time, so a repaint is all they need.
    StringGrid_alarm->update();
}

void TKX2Form_allarmi::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // A spontaneous show comes from the window system, for example on restoring a minimised
    // window, and needs no new setup.
    if (e->spontaneous())
        return;
    set_texts();
    if (!sized_) {  // the first showing fits the texts; later the user's size stays
        sized_ = true;
        adjustSize();
    }
    // Fills the list at once instead of waiting for the next timer tick.
    refresh_list();
}

void TKX2Form_allarmi::refresh_list()
{
    if (!isVisible() || !(L().flags.load() & LNK_COMPATIBLE))
        return;
    const std::uint32_t a = KX2com_get_status().alarms;
    const std::uint32_t l = listed();
    if (a != 0 && a != l) {
        set_listed(a);
        KX2allarmi_list = KX2alarm_list_build(a);
        // One row more than the entries, for the header: two alarms give three rows.
        StringGrid_alarm->setRowCount(KX2allarmi_list.count + 1);
        StringGrid_alarm->update();
    } else if (a == 0 && l != 0) {
        set_listed(0);
        KX2allarmi_list = {};
        StringGrid_alarm->setRowCount(2);
        StringGrid_alarm->update();
    }
}

void TKX2Form_allarmi::draw_cell(QPainter& p, int col, int row, const GRect& r)
{
    const unsigned lang = set_language();
    if (row == 0) {
        p.setPen(Qt::black);
        graph_draw_text_rect(p, r, 2, QString::fromUtf8(t_headers[col][lang]));
        return;
    }
    // Painted before the test below, so a row without an entry comes out blank.
    p.fillRect(QRect(r.left, r.top, r.width(), r.height()), Qt::white);
    // The grid can have more rows than the list, as with the blank row of an empty list; this
    // keeps entry[row - 1] within the filled part.
    if (KX2allarmi_list.count == 0 || row > KX2allarmi_list.count)
        return;
    const std::uint8_t entry = KX2allarmi_list.entry[row - 1];
    // Bit 7 marks an alarm, otherwise the entry is a warning: 0x85 gives the alarm text and a red
    // box, 0x05 gives "Warning" and a yellow one.
    const bool stop = entry & 0x80;
    const GRect t{r.left + 2, r.top + 2, r.right - 2, r.bottom - 2};
    QFont f = font();
    f.setBold(true);
    p.setFont(f);
    switch (col) {
    case 0:
        p.setPen(Qt::black);
        graph_draw_text_rect(p, t, 2, QString::number(row));
        break;
    case 1:
        p.setPen(ui_color(CL_NAVY));
        graph_draw_text_rect(p, t, 0, KX2alarm_name(entry));
        break;
    case 2:
        p.setPen(ui_color(CL_RED));
        graph_draw_text_rect(p, t, 2, KX2allarmi_code_text(entry));
        break;
    default:
        p.setPen(ui_color(CL_NAVY));
        // Gives up 12 pixels on the right for the coloured box drawn below.
        graph_draw_text_rect(p, GRect{t.left, t.top, t.right - 12, t.bottom}, 0,
                             stop ? msg3(msg_alarm) : QString("Warning"));
        p.setPen(Qt::black);
        p.setBrush(ui_color(stop ? CL_RED : CL_YELLOW));
        p.drawRect(r.right - 12, r.top + 5, 10, r.height() - 11);
        break;
    }
}

void KX2allarmi_create()
{
    if (!KX2Form_allarmi)
        KX2Form_allarmi = new TKX2Form_allarmi(nullptr);
}

void KX2allarmi_show()
{
    KX2allarmi_create();
    KX2Form_allarmi->show();
    KX2Form_allarmi->raise();
}

void KX2allarmi_destroy()
{
    delete KX2Form_allarmi;
    KX2Form_allarmi = nullptr;
    KX2allarmi_list = {};
}

void KX2allarmi_set_alarm_panel(const QString& text, std::uint32_t colour)
{
    // Stored before the window is tested, since the constructor reads both values.
    panel_text = text;
    panel_colour = colour;
    if (KX2Form_allarmi)
        show_panel(KX2Form_allarmi->Panel_alarm);
}

void KX2allarmi_clear_list() { KX2allarmi_list = {}; }
