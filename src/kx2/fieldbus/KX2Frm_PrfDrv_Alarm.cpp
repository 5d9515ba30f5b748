// Profidrive alarm and fault-buffer pages.
#include "kx2/fieldbus/KX2Frm_PrfDrv_Alarm.h"

#include <QGroupBox>
#include <QPainter>
#include <QScrollArea>
#include <cstring>
#include <mutex>

#include "controls/Pagestyle.h"
#include "controls/Utxgraph.h"
#include "core/Clock.h"
#include "core/Graph_draw.h"
#include "kx2/fieldbus/Kx2fbdesc.h"
#include "kx2/fieldbus/Kx2fbedit.h"
#include "kx2/fieldbus/Kx2fbrows.h"
#include "kx2/fieldbus/Kx2prfinfo.h"
#include "kx2/pages/Kx2page.h"
#include "kx2/service/Kx2grid.h"
#include "link/Comx.h"
#include "model/Kx2busx.h"
#include "model/Kx2rt.h"
#include "platform/Uix.h"

using kx2::L;

namespace {

// The read lives as long as the program: a read the link has in hand may answer after
// the page is gone.
_Obj_Req fault_req = KX2fb_block_req(KX2flt_buffer(), KX2flt_landing(), kx2flt::SIZE);

Msg3 txt_alarm = {"Allarme", "Alarm", "Alarme"};
// Indexed by grid column, so the order has to match the cases of KX2prf_alarm_cell.
Msg3 txt_alarm_titles[4] = {
    {"N\u00b0", "N\u00b0", "N\u00b0"},
    {"Allarme", "Alarm", "Alarme"},
    {"Codice", "Code", "Code"},
    {"Tipo", "Type", "Type"},
};
Msg3 txt_fault_number = {"Numero fault", "Fault number", "Fault nombre"};
Msg3 txt_fault_code = {"Codice fault", "Fault code", "Fault code"};
const char* const title_alarms[3] = {"Allarmi", "Alarms", "Alarmes"};
const char* const title_faults[3] = {"Fault Buffer", "Fault Buffer", "Fault Buffer"};

const QString none = QStringLiteral("---");

bool profidrive(int image)
{
    const std::uint16_t t = KX2page_bus_type(image);
    return t == KX2_BUS_PROFINET || t == KX2_BUS_PROFIBUS;
}
bool profinet(int image) { return KX2page_bus_type(image) == KX2_BUS_PROFINET; }
// Both on_tick methods test this before they take landing data over into the shown values.
bool image_loaded() { return (L().image_flags.load() & IMG_READY) != 0; }

constexpr Pagedesc alarm_desc =
    KX2fb_hand_page("TKX2Frame_PrfDrv_Alarm", "GroupBox_Alarm", title_alarms, 560, 420, -1, &profidrive);
constexpr Pagedesc fault_desc =
    KX2fb_hand_page("TKX2Frame_PrfDrv_AlarmAse", "GroupBox_AlarmAse", title_faults, 560, 470, -1, &profinet);

// The marker is not set here and keeps its default of 0, so paint_cell draws no square unless the
// caller adds a colour.
Kx2prf_cell cell(const QString& t, std::uint32_t colour, bool bold, int align) { return {t, colour, bold, align}; }

// Header and fixed column in Arial 10, data cells narrowed by `inset` and drawn with
// `data_font`; the marker of the alarm kind at the cell's right edge.
void paint_cell(QPainter& p, const GRect& r, int col, int row, const Kx2prf_cell& c, const QFont& data_font,
                int inset_left, int inset_right)
{
    // The header row and the number column keep the background the grid gave them and ignore
    // `data_font` and the insets.
    const bool fixed = row == 0 || col == 0;
    if (!fixed)
        p.fillRect(QRect(r.left, r.top, r.width(), r.height()), Qt::white);
    QFont f = fixed ? QFont(QStringLiteral("Arial"), 10) : data_font;
    f.setBold(c.bold);
    p.setFont(f);
    p.setPen(ui_color(c.colour));
    // The insets move only the text, not the white fill: with 0 and 4, as the fault page passes
    // them, right-aligned text ends 4 pixels before the cell's right edge.
    const GRect t = fixed ? r : GRect{r.left + inset_left, r.top, r.right - inset_right, r.bottom};
    graph_draw_text_rect(p, t, c.align, c.text);
    if (c.marker) {
        p.setPen(Qt::black);
        p.setBrush(ui_color(c.marker));
        // The outline pen adds a pixel to the width and height given. In a cell rectangle 22 high
        // the square runs from top + 1 to top + 20, and it ends one pixel short of the right edge.
        p.drawRect(r.right - 12, r.top + 1, 11, r.height() - 3);
    }
}

}  // namespace

std::uint8_t* KX2flt_buffer() { return reinterpret_cast<std::uint8_t*>(&KX2rt) + offsetof(_Kx2_Rt, flt_buf); }
std::uint8_t* KX2flt_landing() { return reinterpret_cast<std::uint8_t*>(&KX2rt) + offsetof(_Kx2_Rt, flt_buf_l); }

// The tests run from the outside in: range, header row, number column, placeholder. Only what
// passes all of them reads the list, so a new case has to keep this order.
Kx2prf_cell KX2prf_alarm_cell(const _Alarm_List& list, bool live, int col, int row)
{
    if (col < 0 || col > 3 || row < 0)
        return {};
    if (row == 0)
        return cell(msg3(txt_alarm_titles[col]), CL_BLUE, true, 2);
    if (col == 0)
        return cell(QString::number(row), CL_NAVY, false, 2);
    // The row test guards the entry access below. With an empty list the grid still has one data
    // row, which ends here and shows its number beside the dashes.
    if (!live || list.count == 0 || row > list.count)
        return cell(none, CL_BLACK, false, col == 2 ? 2 : 0);
    // Row 1 reads entry 0. Bit 7 tells alarm from warning: 0x83 gives a red marker, 0x03 a yellow
    // one. The name and code lookups get the whole byte, bit 7 included.
    const std::uint8_t e = list.entry[row - 1];
    const bool alarm = (e & 0x80) != 0;
    switch (col) {
    case 1: return cell(KX2alarm_name(e), CL_NAVY, true, 0);
    case 2: return cell(KX2allarmi_code_text(e), CL_RED, true, 2);
    default: {
        Kx2prf_cell c = cell(alarm ? msg3(txt_alarm) : QStringLiteral("Warning"), CL_NAVY, true, 0);
        c.marker = alarm ? CL_RED : CL_YELLOW;
        return c;
    }
    }
}

Kx2prf_cell KX2prf_fault_cell(const std::uint8_t* buffer, bool live, int col, int row)
{
    // The last row is checked too, because the buffer has a fixed number of entries and no count
    // that could limit the access below. Row 64 is the last valid one.
    if (col < 0 || col > 2 || row < 0 || row > int(kx2flt::ENTRIES))
        return {};
    if (row == 0) {
        if (col == 0)
            return cell(QStringLiteral("N\u00b0"), CL_BLUE, true, 2);
        // the PNUs of the arrays as the Profinet dictionary gives them
        const void* array = col == 1 ? &KX2rt.flt_buf[kx2flt::NUMBERS] : &KX2rt.flt_buf[kx2flt::CODES];
        // The row index starts at -1 and is tested together with the table, so an array that is
        // not found gives "?" instead of an access to the table.
        int at = -1;
        const _Obj_Rec* table = KX2get_bus_ob_rec2(array, &at, KX2_BUS_PROFINET);  // the table and the row
        const QString pnu = table && at >= 0 ? QString::number(table[at].index) : QStringLiteral("?");
        // With 64 entries the caption reads "[n,0..63]Fault number", n being the index found in
        // the dictionary.
        return cell("[" + pnu + ",0.." + QString::number(kx2flt::ENTRIES - 1) + "]" +
                        msg3(col == 1 ? txt_fault_number : txt_fault_code),
                    CL_BLUE, true, 2);
    }
    // Counts from 0, unlike the alarm list: row 1 shows 0 and row 64 shows 63, in line with the
    // 0..63 of the header.
    if (col == 0)
        return cell(QString::number(row - 1), CL_NAVY, false, 2);
    if (!live)
        return cell(none, CL_BLACK, false, 1);
    if (col == 1)
        return cell(QString::number(KX2flt_number(buffer, row - 1)), CL_BLACK, false, 1);
    // Four digits with leading zeros, so 0x1A appears as "001Ah".
    return cell(QStringLiteral("%1").arg(KX2flt_code(buffer, row - 1), 4, 16, QChar('0')).toUpper() + "h", CL_BLACK,
                false, 1);
}

// Has to run in the constructor, because repaint_grid and on_texts use the grid without a null
// test. The value pointer is kept, not the value, so it must stay valid; both pages pass an
// address inside KX2rt.
void Kx2prf_alarm_page::set_parts(TKX2Grid* grid, Upanel* caption, const void* value)
{
    grid_ = grid;
    caption_ = caption;
    value_ = value;
}

// update() only schedules the painting. The draw callback runs later and reads the list or the
// buffer as it is then, so new data has to be in place by that time; several requests may end in
// one paint.
void Kx2prf_alarm_page::repaint_grid()
{
    grid_->update();
    ++repaints;
}

void Kx2prf_alarm_page::on_texts()
{
    // The grid's captions are looked up while painting, so a repaint is enough to change their
    // language. It is not counted in `repaints`.
    grid_->update();
    if (bus_active())
        utxgraph_set_par_label(value_, caption_, image());
}

// ---- alarms ----------------------------------------------------------------------------

TKX2Frame_PrfDrv_Alarm::TKX2Frame_PrfDrv_Alarm(int img) : Kx2prf_alarm_page(alarm_desc, img)
{
    QGroupBox* group = title_group();
    Panel_alarm_dat = KX2fb_add_value_row(group, "Panel_alarm_str", "Panel_alarm_dat", &Panel_alarm_str);
    Panel_alarm_dat->setMinimumWidth(130);
    Panel_alarm_dat->setStyleSheet(QStringLiteral("background-color: white;"));
    StringGrid_Alarm = new TKX2Grid(group);
    StringGrid_Alarm->setObjectName(QStringLiteral("StringGrid_Alarm"));
    StringGrid_Alarm->setColumnWidths({33, 222, 90, 105});
    StringGrid_Alarm->setRowHeight(22);
    StringGrid_Alarm->setRowSelect(true);
    StringGrid_Alarm->setRowCount(2);
    StringGrid_Alarm->setMinimumHeight(10 * 23 + 1);
    StringGrid_Alarm->setFixedWidth(StringGrid_Alarm->sizeHint().width());
    // The callback reads the member `list` at paint time, so replacing the list and asking for a
    // repaint is all an update takes.
    StringGrid_Alarm->setDrawCell([this](QPainter& p, int c, int r, const GRect& g, bool) {
        paint_cell(p, g, c, r, KX2prf_alarm_cell(list, image() == 0, c, r), QFont(QStringLiteral("Arial"), 10), 2, 2);
    });
    KX2fb_add_widget_row(group, StringGrid_Alarm);
    kx2style_fit(this, panel());
    add_rt_poll(&KX2rt.prf_12, &KX2rt.prf_12_l);
    set_parts(StringGrid_Alarm, Panel_alarm_str, &KX2rt.prf_12);
}

void TKX2Frame_PrfDrv_Alarm::show_word(std::uint32_t word)
{
    ui_set_caption(Panel_alarm_dat, QStringLiteral("%1").arg(word, 8, 16, QChar('0')).toUpper() + "h");
    list = KX2alarm_list_build(word);
    // One row more than the entries for the header, but at least two: three entries give 4 rows,
    // none gives 2, the second for the dashes.
    StringGrid_Alarm->setRowCount(list.count ? list.count + 1 : 2);
}

void TKX2Frame_PrfDrv_Alarm::on_show()
{
    if (!bus_active()) {
        // Off its bus the page stops its own timer and leaves the panels as they were.
        tick_timer()->stop();
        return;
    }
    if (image() == 0) {
        std::uint32_t word;
        {
            std::lock_guard<std::mutex> g(L().data_lock);
            // The landing copy is made equal to the shown word, so on_tick reacts only to a value
            // that arrives after this. Both copies are made under the lock that on_tick takes too.
            std::memcpy(&KX2rt.prf_12_l, &KX2rt.prf_12, sizeof word);
            std::memcpy(&word, &KX2rt.prf_12, sizeof word);
        }
        // Works on the local copy after the lock is released, so building the list and the
        // captions does not hold up other users of data_lock.
        show_word(word);
    } else {
        list = {};
        StringGrid_Alarm->setRowCount(2);
        ui_set_caption(Panel_alarm_dat, QString::fromLatin1(KX2FB_DASH5));
    }
    repaint_grid();
}

void TKX2Frame_PrfDrv_Alarm::on_tick()
{
    if (!bus_active() || !image_loaded())
        return;
    std::uint32_t word = 0;
    bool changed = false;
    {
        std::lock_guard<std::mutex> g(L().data_lock);
        // A difference between landing and shown value is the sign of new data. Copying it over
        // makes them equal again, so each change is reported once.
        if (std::memcmp(&KX2rt.prf_12_l, &KX2rt.prf_12, sizeof word) != 0) {
            std::memcpy(&KX2rt.prf_12, &KX2rt.prf_12_l, sizeof word);
            std::memcpy(&word, &KX2rt.prf_12, sizeof word);
            changed = true;
        }
    }
    if (changed) {
        show_word(word);
        repaint_grid();
    }
}

// ---- fault buffer ----------------------------------------------------------------------

TKX2Frame_PrfDrv_AlarmAse::TKX2Frame_PrfDrv_AlarmAse(int img) : Kx2prf_alarm_page(fault_desc, img)
{
    QGroupBox* group = title_group();
    Panel_fault_counter_dat =
        KX2fb_add_value_row(group, "Panel_fault_counter", "Panel_fault_counter_dat", &Panel_fault_counter);
    Panel_fault_counter_dat->setStyleSheet(QStringLiteral("background-color: white;"));
    // Made without a parent because setWidget below hands it to the scroll area, which then owns
    // and deletes it.
    StringGrid_AlarmAse = new TKX2Grid;
    StringGrid_AlarmAse->setObjectName(QStringLiteral("StringGrid_AlarmAse"));
    StringGrid_AlarmAse->setColumnWidths({40, 215, 215});
    StringGrid_AlarmAse->setRowHeight(20);
    StringGrid_AlarmAse->setRowCount(int(kx2flt::ENTRIES) + 1);
    // The grid keeps the full height of its 65 rows, so the scrolling is done by the scroll area,
    // whose view is 15 * 21 + 4 = 319 pixels high.
    StringGrid_AlarmAse->setFixedSize(StringGrid_AlarmAse->sizeHint());
    StringGrid_AlarmAse->setDrawCell([this](QPainter& p, int c, int r, const GRect& g, bool) {
        QFont courier(QStringLiteral("Courier New"), 11);
        courier.setStyleHint(QFont::Monospace);
        paint_cell(p, g, c, r, KX2prf_fault_cell(KX2flt_buffer(), image() == 0, c, r), courier, 0, 4);
    });
    scroll = new QScrollArea(group);
    scroll->setObjectName(QStringLiteral("ScrollBox_AlarmAse"));
    scroll->setWidget(StringGrid_AlarmAse);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setFixedSize(StringGrid_AlarmAse->width() + 22, 15 * 21 + 4);
    KX2fb_add_widget_row(group, scroll);
    kx2style_fit(this, panel());
    // No variable is registered for polling here; on_tick asks for the buffer itself and therefore
    // needs the timer.
    use_timer();
    set_parts(StringGrid_AlarmAse, Panel_fault_counter, &KX2rt.flt_buf[kx2flt::COUNTER]);
}

void TKX2Frame_PrfDrv_AlarmAse::on_show()
{
    if (!bus_active()) {
        tick_timer()->stop();
        return;
    }
    if (image() == 0) {
        // The request goes through the bus object lookup here, when the page is shown, and on_tick
        // then passes its `cls` to the link.
        KX2get_bus_ob(&fault_req);
        std::uint16_t counter;
        {
            // the refresh waits for a new reply: the landing copy starts as the buffer
            std::lock_guard<std::mutex> g(L().data_lock);
            std::memcpy(KX2flt_landing(), KX2flt_buffer(), kx2flt::SIZE);
            counter = KX2flt_counter(KX2flt_buffer());
        }
        ui_set_caption(Panel_fault_counter_dat, QString::number(counter));
    } else {
        ui_set_caption(Panel_fault_counter_dat, QString::fromLatin1(KX2FB_DASH5));
    }
    repaint_grid();
}

void TKX2Frame_PrfDrv_AlarmAse::on_tick()
{
    if (!bus_active())
        return;
    if (image_loaded()) {
        bool changed = false;
        std::uint16_t counter = 0;
        {
            std::lock_guard<std::mutex> g(L().data_lock);
            // Compares the whole buffer, so a changed number or code is taken over even if the
            // counter stays the same.
            if (std::memcmp(KX2flt_landing(), KX2flt_buffer(), kx2flt::SIZE) != 0) {
                std::memcpy(KX2flt_buffer(), KX2flt_landing(), kx2flt::SIZE);
                counter = KX2flt_counter(KX2flt_buffer());
                changed = true;
            }
        }
        if (changed) {
            ui_set_caption(Panel_fault_counter_dat, QString::number(counter));
            repaint_grid();
        }
    }
    // The buffer is one object of its own, read alone (not in a list).
    const std::uint32_t now = std::uint32_t(clock_now_ms());
    // The unsigned difference stays right when the clock wraps: from 0xFFFFFF00 to 0x00000100 it
    // is 512. The time moves on only if the link took the read, so a refused one is tried again at
    // the next tick.
    if (std::uint32_t(now - last_read) > KX2FB_SPACING && KX2com_read_obj(&fault_req, fault_req.cls))
        last_read = now;
}

Vpage* KX2prfdrv_alarm_make(const _Page_Node*, int image) { return new TKX2Frame_PrfDrv_Alarm(image); }
Vpage* KX2prfnet_fault_buffer_make(const _Page_Node*, int image) { return new TKX2Frame_PrfDrv_AlarmAse(image); }
