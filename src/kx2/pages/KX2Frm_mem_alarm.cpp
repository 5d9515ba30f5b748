// Alarm memory page.
#include "kx2/pages/KX2Frm_mem_alarm.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPainter>
#include <QStyledItemDelegate>
#include <cstring>
#include <mutex>

#include "core/Kx2stat.h"
#include "kx2/pages/Kx2build.h"
#include "core/Messaggi.h"
#include "link/Comx.h"
#include "platform/Uix.h"

using kx2::L;

namespace {
// Turns the index byte and ring of an image into 16 text rows, which a delegate paints from item
// data. Showing the page or changing its texts redraws its own grid. A timer in each page requests
// fresh data for the connected drive and redraws the grid of image 0 when the connection state or
// the 17 bytes change. The last bytes shown and the live flag are file-level, so all pages share
// them; data_lock covers each copy out of an image.
constexpr std::size_t OFF_AREA = KX2_OFF(head_byte), AREA_SIZE = 17, RING = 16;
// Row 0 is the header; rows 1 to 16 show the ring entries.
constexpr int ROWS = 17;
const int col_widths[4] = {20, 133, 54, 65};

// The area last shown, and whether the grid shows drive data.
std::uint8_t last_shown[AREA_SIZE] = {};
// Shared by the timers of all pages: the first tick after a change of state redraws and sets it,
// and the other timers then find nothing to do.
std::uint8_t live = 0;

Msg3 txt_clear = {"Canc. Allarmi", "Canc. Allarmi", "Effacer Alarmes"};
Msg3 txt_list = {"Lista Allarmi", "Alarms List", "Liste Alarmes"};
Msg3 txt_code = {"Codice", "Code", "Code"};
const QString dashes = QStringLiteral("-----");

bool drive_read() { return (L().flags.load() & LNK_COMPATIBLE) && (L().image_flags.load() & IMG_READY); }

// The name of a six-bit alarm code: the catalogue names codes 1 to 29; the others have
// no name.
QString alarm_name(unsigned code)
{
    // Code 0 means no entry, and the upper test keeps the index inside the catalogue, as six bits
    // can reach 63. Code 1 uses element 0.
    if (code == 0 || code > std::size(msg_alarm_names))
        return dashes;
    return QString::fromUtf8(msg_alarm_names[code - 1][set_language()]);
}

// Draws the cells as the row records say: the texts, their colours and the type box.
class AlarmDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* p, const QStyleOptionViewItem& opt, const QModelIndex& index) const override
    {
        const QRect r = opt.rect;
        // The base paint is not called, so the background must be filled here or old text would
        // remain under the new.
        p->fillRect(r, Qt::white);
        const QString text = index.data(Qt::DisplayRole).toString();
        const QColor colour = index.data(Qt::ForegroundRole).value<QColor>();
        const int align = index.data(Qt::TextAlignmentRole).toInt();
        QFont font = opt.font;
        font.setBold(index.row() > 0);
        p->setFont(font);
        p->setPen(colour);
        p->drawText(r.adjusted(1, 0, -1, 0), align | Qt::AlignVCenter, text);
        const QVariant box = index.data(Qt::UserRole);
        // An invalid value means no box; StringGrid_alarmDrawCells stores a colour only in column
        // 3 of live rows.
        if (box.isValid()) {
            p->setPen(Qt::black);
            p->setBrush(ui_color(box.toUInt()));
            p->drawRect(QRect(QPoint(r.right() - 12, r.top() + 1), QPoint(r.right() - 1, r.bottom() - 1)));
        }
    }
};
}  // namespace

// Works on the caller's copy of the area and takes no lock. The row number is filled in for grey
// rows too.
KX2mem_alarm_row KX2mem_alarm_decode(const std::uint8_t* area, int row, bool live_data)
{
    KX2mem_alarm_row out;
    out.text[0] = QString::number(row);
    // An index byte beyond the ring addresses no entry: the rows stay grey.
    if (!live_data || area[0] >= RING || row < 1 || row > int(RING)) {
        for (int c = 1; c < 4; ++c)
            out.text[std::size_t(c)] = dashes;
        return out;
    }
    out.live = true;
    // Row 1 is the newest entry and each further row goes one step back, wrapping below 0. With
    // index 2, row 3 gives k = 0 and row 4 gives 2 - 3 + 16 = 15, which is byte 16 of the area.
    const int b = area[0], back = row - 1;
    const int k = b >= back ? b - back : b - back + int(RING);
    const std::uint8_t e = area[1 + k];
    // Bit 7 tells an alarm from a warning and the low six bits are the code; bit 6 is ignored.
    // 0x85 gives "FA - [05]" with a red box, 0x05 gives "F  - [05]" with a yellow one.
    const bool alarm = e & 0x80;
    const unsigned code = e & 0x3F;
    out.text[1] = alarm_name(code);
    // An empty entry of a drive that is read stays live, so it keeps the column colours and gets a
    // white box, unlike the grey rows above.
    if (code == 0) {
        out.text[2] = dashes;
        out.text[3] = dashes;
        out.box = CL_WHITE;
        return out;
    }
    out.text[2] = QString::fromLatin1(alarm ? "FA -" : "F  -") + QStringLiteral(" [") +
                  QString::number(code).rightJustified(2, QChar('0')) + QStringLiteral("]");
    out.text[3] = alarm ? msg3(msg_alarm) : QStringLiteral("Warning");
    out.box = alarm ? CL_RED : CL_YELLOW;
    return out;
}

TKX2Frame_mem_alarm::TKX2Frame_mem_alarm(int img)
    : TKX2Frame_page(img, 313, 380, 310, 377, "GroupBox_lista_alarm", txt_list)
{
    setObjectName(QStringLiteral("TKX2Frame_mem_alarm"));
    kx2build::button_bar(Panel_frm, "ControlBar_mem_alarm", "BitBtn_canc_mem_alarm", 2, 0, ControlBar_mem_alarm,
                         BitBtn_canc_mem_alarm)
        ->addStretch(1);
    static_cast<QVBoxLayout*>(Panel_frm->layout())->insertWidget(0, ControlBar_mem_alarm);
    connect(BitBtn_canc_mem_alarm, &QPushButton::clicked, this, [this] { BitBtn_canc_mem_alarmClick(); });

    StringGrid_alarm = kx2build::bare_grid(group, "StringGrid_alarm", ROWS, col_widths, QAbstractItemView::NoSelection);
    QTableWidget* g = StringGrid_alarm;
    g->verticalHeader()->setMinimumSectionSize(15);
    g->verticalHeader()->setDefaultSectionSize(17);
    g->setFocusPolicy(Qt::NoFocus);
    g->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(11);
    g->setFont(font);
    g->setItemDelegate(new AlarmDelegate(g));
    // The scroll bar is off, so the height must hold all rows: 17 * 17 + 4 = 293 pixels.
    g->setFixedHeight(17 * ROWS + 4);
    g->setFixedWidth(col_widths[0] + col_widths[1] + col_widths[2] + col_widths[3] + 4);
    // The drawing code uses item(r, c) without a null test, so each cell needs its item from the
    // start.
    for (int r = 0; r < ROWS; ++r)
        for (int c = 0; c < 4; ++c)
            g->setItem(r, c, new QTableWidgetItem);
    group->layout()->addWidget(g);

    Timer_monitor_seriale = add_timer(200, [this] { Timer_monitor_serialeTimer(); });
    Timer_monitor_seriale->start();
    finish_layout();
    KX2page_live<TKX2Frame_mem_alarm>::page[image] = this;
}

void TKX2Frame_mem_alarm::StringGrid_alarmDrawCells()
{
    QTableWidget* g = StringGrid_alarm;
    const QString header[4] = {QStringLiteral("N°"), msg3(msg_alarm), msg3(txt_code), msg3(msg_type)};
    for (int c = 0; c < 4; ++c) {
        QTableWidgetItem* it = g->item(0, c);
        it->setText(header[c]);
        it->setForeground(ui_color(CL_BLACK));
        it->setTextAlignment(Qt::AlignHCenter);
        it->setData(Qt::UserRole, QVariant());
    }
    std::uint8_t area[AREA_SIZE];
    {
        // The lock lasts for the copy only; index and ring then belong together, and the slower
        // text work runs without holding up other users of the image.
        std::lock_guard<std::mutex> lk(L().data_lock);
        std::memcpy(area, KX2page_image(image).raw + OFF_AREA, AREA_SIZE);
    }
    const bool data = drive_read();
    for (int r = 1; r < ROWS; ++r) {
        const KX2mem_alarm_row row = KX2mem_alarm_decode(area, r, data);
        const std::uint32_t colours[4] = {CL_BLACK, CL_NAVY, CL_RED, CL_NAVY};
        const Qt::Alignment aligns[4] = {Qt::AlignHCenter, Qt::AlignLeft, Qt::AlignRight, Qt::AlignLeft};
        for (int c = 0; c < 4; ++c) {
            QTableWidgetItem* it = g->item(r, c);
            it->setText(row.text[std::size_t(c)]);
            it->setForeground(ui_color(row.live ? colours[c] : CL_GRAY));
            it->setTextAlignment(row.live ? aligns[c] : Qt::Alignment(c == 0 ? Qt::AlignHCenter : Qt::AlignLeft));
            // The empty value also removes a box left from an earlier drawing, when the row turns
            // grey.
            it->setData(Qt::UserRole, row.live && c == 3 ? QVariant(row.box) : QVariant());
        }
    }
    g->viewport()->update();
}

void TKX2Frame_mem_alarm::Timer_monitor_serialeTimer()
{
    TKX2Frame_mem_alarm* f0 = KX2page_get<TKX2Frame_mem_alarm>(0);
    if (!f0)
        return;
    auto& k = L();
    const bool ready = (k.flags.load() & LNK_COMPATIBLE) && !(k.stat_flags.load() & DRV_BOOT) &&
                       k.link_mode.load() == 1 && (k.image_flags.load() & IMG_READY);
    if (ready) {
        // First ready tick after a break or a new showing: the grid is redrawn even if the bytes
        // are the same as before.
        if (!live)
            f0->StringGrid_alarmDrawCells();
        live = 1;
        // A tick comes every 200 ms in each page; the limit keeps requests from piling up when the
        // link is slower than that.
        if (KX2com_queue_count() < 10)
            KX2com_read_image_head();
    } else if (live) {
        live = 0;
        f0->StringGrid_alarmDrawCells();
    }
    if (k.image_flags.load() & IMG_HEAD) {
        // Cleared before the copy: a head that arrives meanwhile sets the flag again and is
        // handled on the next tick, whereas clearing afterwards could lose it.
        k.image_flags.fetch_and(std::uint8_t(~IMG_HEAD));
        std::uint8_t area[AREA_SIZE];
        {
            std::lock_guard<std::mutex> g(k.data_lock);
            std::memcpy(area, Qx.kx2.par[0].raw + OFF_AREA, AREA_SIZE);
        }
        // The comparison runs after the lock is released, which the redraw needs: it locks
        // data_lock itself, and a std::mutex must not be locked twice by one thread.
        if (std::memcmp(area, last_shown, AREA_SIZE) != 0) {
            std::memcpy(last_shown, area, AREA_SIZE);
            f0->StringGrid_alarmDrawCells();
        }
    }
}

// Clears the drive's alarm memory: only for the connected drive and with the service access.
void TKX2Frame_mem_alarm::BitBtn_canc_mem_alarmClick()
{
    if (image != 0 || !KX2page_service_access())
        return;
    // The grid is not touched here; the cleared memory appears once a later head read differs from
    // last_shown.
    KX2com_send_cmd_val(1, 1);
}

void TKX2Frame_mem_alarm::refresh_all()
{
    live = 0;
    TKX2Frame_page::refresh_all();
}

void TKX2Frame_mem_alarm::on_show()
{
    ControlBar_mem_alarm->setVisible(image == 0 && KX2page_service_access());
    // Drops a head that arrived earlier, so that the flag next seen by the timer belongs to a read
    // finished after this point.
    L().image_flags.fetch_and(std::uint8_t(~IMG_HEAD));
    KX2com_read_image_head();
    {
        std::lock_guard<std::mutex> g(L().data_lock);
        // Taken from image 0 whatever image this page shows, because the timer compares against
        // image 0.
        std::memcpy(last_shown, Qx.kx2.par[0].raw + OFF_AREA, AREA_SIZE);
    }
    StringGrid_alarmDrawCells();
}

void TKX2Frame_mem_alarm::on_texts()
{
    BitBtn_canc_mem_alarm->setText(msg3(txt_clear));
    StringGrid_alarmDrawCells();
}

TKX2Frame_mem_alarm* KX2mem_alarm_frame(int image) { return KX2page_get<TKX2Frame_mem_alarm>(image); }
