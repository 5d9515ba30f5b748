// KX1 DS301 PDO map pages.
#include "kx1/fieldbus/KX1Frm_CanDS301_PDO_Map.h"

#include <QGroupBox>
#include <QLabel>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <cstring>
#include <mutex>

#include "controls/Utxgraph.h"
#include "core/Linkedit.h"
#include "core/Globvar.h"
#include "link/Sercom.h"
#include "platform/Ucontrols.h"
#include "platform/Uix.h"

namespace {
// Shows the COB-ID, type, number of entries and mapped objects of four PDOs, one tab each; the
// transmit flag selects the receive or the transmit records and adds the inhibit time. The
// constructor works out the image offsets of each tab once, and the other methods go through
// those, so they need hardly any case of their own for the direction. show_values builds one read
// list per PDO and then starts the timer. A tick takes landed values for all four tabs but queues
// a read only for the tab in front.
constexpr std::int64_t LIST_SPACING = 100;
constexpr int ENTRIES = 8;
// The four blocks follow one another in the image: 1628 - 1596 = 32 bytes for the receive
// parameters, 144 for their maps, 64 for the transmit parameters. A shift in the record must fail
// here, since the page reads by offset.
static_assert(KX1_OFF(can_rpdo_com) == 1596 && KX1_OFF(can_rpdo_map) == 1628 && KX1_OFF(can_tpdo_com) == 1772 &&
              KX1_OFF(can_tpdo_map) == 1836);
// A map is eight 4-byte entries, 32 bytes, with the entry count behind them.
static_assert(offsetof(_Kx1_Tpdo_Com, inhibit_time) == 6 && offsetof(_Kx1_Pdo_Map, count) == 32);

// The read groups live as long as the program: a read the link has in hand may answer
// after the page is gone. Receive PDOs 11 entries, transmit PDOs 12.
_Kx1_Obj_Item rpdo_lists[4][11];
// COB-ID, type, inhibit time, count and eight entries make 12; receive PDOs have no inhibit time
// here and so need 11.
_Kx1_Obj_Item tpdo_lists[4][12];

Msg3 txt_list = {"Lista PDO", "PDO List", "Liste PDO"};

// Object names by PDO index. The receive names follow no pattern, so they cannot be composed from
// the number like the other names on the page.
const char* const rpdo_sheets[4] = {"TabSheet_rpdo1_map", "TabSheet_pos_hp", "TabSheet1", "TabSheet2"};
const char* const tpdo_sheets[4] = {"TabSheet_tpdo1_map", "TabSheet_tpdo2_map", "TabSheet_tpdo3_map",
                                    "TabSheet_tpdo4_map"};

std::uint32_t u32_at(const std::uint8_t* p)
{
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}
// Copies the bytes for the same reason as u32_at: no assumption about alignment.
std::uint16_t u16_at(const std::uint8_t* p)
{
    std::uint16_t v;
    std::memcpy(&v, p, 2);
    return v;
}
}  // namespace

// DS301 counts the inhibit time in steps of 100 microseconds, so dividing by ten gives
// milliseconds with one decimal: 15 becomes "1.5" and 10 becomes "1.0".
QString KX1pdo_map_page::inhibit_text(std::uint16_t units) { return QString::number(units / 10.0, 'f', 1); }

KX1pdo_map_page::KX1pdo_map_page(int img, bool tx)
    : KX1ds301_page(img, tx ? "TKX1Frame_CanDS301_TPDO_Map" : "TKX1Frame_CanDS301_RPDO_Map",
                    tx ? "GroupBox_DS301_TPDO_Map" : "GroupBox_DS301_RPDO_Map"),
      transmit(tx)
{
    group->setTitle(tx ? QStringLiteral("DS 301 TPDO Map") : QStringLiteral("DS 301 RPDO Map"));
    PageControl = new QTabWidget(group);
    PageControl->setObjectName(tx ? QStringLiteral("PageControl_tpdo_map") : QStringLiteral("PageControl_rpdo_map"));
    rows->addWidget(PageControl);
    const char* kind = tx ? "tpdo" : "rpdo";
    for (int n = 0; n < 4; ++n) {
        KX1pdo_tab& t = pdo[n];
        if (tx) {
            // For the first transmit PDO this gives COB-ID 1772, type 1776, inhibit time 1778, map
            // 1836 and count 1868.
            t.cob_id = KX1_OFF(can_tpdo_com) + sizeof(_Kx1_Tpdo_Com) * std::size_t(n);
            t.inhibit = t.cob_id + offsetof(_Kx1_Tpdo_Com, inhibit_time);
            t.map = KX1_OFF(can_tpdo_map) + sizeof(_Kx1_Pdo_Map) * std::size_t(n);
        } else {
            // No inhibit offset is set for a receive PDO. The later code must therefore test the
            // inhibit widgets before it uses t.inhibit.
            t.cob_id = KX1_OFF(can_rpdo_com) + sizeof(_Kx1_Rpdo_Com) * std::size_t(n);
            t.map = KX1_OFF(can_rpdo_map) + sizeof(_Kx1_Pdo_Map) * std::size_t(n);
        }
        // The type byte directly follows the 4-byte COB-ID in both kinds of record.
        t.type = t.cob_id + 4;
        t.count = t.map + offsetof(_Kx1_Pdo_Map, count);

        t.sheet = new QWidget;
        t.sheet->setObjectName(QString::fromUtf8(tx ? tpdo_sheets[n] : rpdo_sheets[n]));
        auto* v = new QVBoxLayout(t.sheet);
        PageControl->addTab(t.sheet, QStringLiteral("%1%2").arg(tx ? "TPDO" : "RPDO").arg(n + 1));
        auto name = [&](const char* what) { return QStringLiteral("Panel_%1%2_%3").arg(kind).arg(n + 1).arg(what); };
        auto value = [&](const char* what, Upanel** caption) {
            // The byte arrays need names of their own: add_value takes plain char pointers, which
            // stay valid only as long as the arrays live. A result is "Panel_tpdo1_cob_id_str".
            const QByteArray c = name(what).append("_str").toUtf8(), d = name(what).append("_dat").toUtf8();
            return add_value(t.sheet, v, c.constData(), d.constData(), caption);
        };
        t.cob_id_dat = value("cob_id", &t.cob_id_str);
        t.transmission_type_dat = value("transmission_type", &t.transmission_type_str);
        t.transmission_type_dat->setMinimumWidth(190);
        if (tx)
            t.inhibit_time_dat = value("inhibit_time", &t.inhibit_time_str);
        t.number_dat = value("number", &t.number_str);
        t.list_box = new QGroupBox(t.sheet);
        t.list_box->setObjectName(QStringLiteral("GroupBox_%1%2_list").arg(kind).arg(n + 1));
        auto* lv = new QVBoxLayout(t.list_box);
        t.grid = new Can_grid(t.list_box, QStringLiteral("StringGrid_%1%2").arg(kind).arg(n + 1).toUtf8().constData(),
                              {36, 229}, 9, 20);
        t.grid->setFont(ui_arial_px(13));
        // n is captured by value, because the grid calls this long after the loop has ended. The
        // title row gets 0, as it has no entry.
        t.grid->cell = [this, n](int c, int r) { return ds301_map_cell(c, r, r > 0 ? entry(n, r) : 0); };
        lv->addWidget(t.grid);
        v->addWidget(t.list_box);
        v->addStretch(1);
    }
    // All four lists are registered, since any of them may have been queued while its tab was in
    // front.
    for (int n = 0; n < 4; ++n)
        forget_list(tx ? tpdo_lists[n] : rpdo_lists[n]);
}

// k counts from 1 like the grid rows and the subindexes, so entry(0, 3) on the receive page reads
// at 1628 + 8 = 1636. An index out of range gives 0 instead of reading beside the map.
std::uint32_t KX1pdo_map_page::entry(int n, int k) const
{
    if (n < 0 || n > 3 || k < 1 || k > ENTRIES)
        return 0;
    return u32_at(img() + pdo[n].map + 4 * std::size_t(k - 1));
}

void KX1pdo_map_page::show_values()
{
    Filling guard(this);
    const std::uint8_t* p = img();
    for (KX1pdo_tab& t : pdo) {
        ui_set_caption(t.cob_id_dat, ds301_hex32(u32_at(p + t.cob_id)));
        ui_set_caption(t.transmission_type_dat, utxgraph_pdo_type_text(p[t.type]));
        if (t.inhibit_time_dat)
            ui_set_caption(t.inhibit_time_dat, inhibit_text(u16_at(p + t.inhibit)));
        ui_set_caption(t.number_dat, QString::number(p[t.count]));
        t.grid->redraw();
    }
    if (image() == 0) {
        std::uint8_t* i0 = img();
        std::uint8_t* q = polled();
        for (int n = 0; n < 4; ++n) {
            const KX1pdo_tab& t = pdo[n];
            // Sized for the longer transmit list. k counts the rows really filled, and only those
            // are passed to resolve_list; on a receive page the last row stays unset.
            void* vars[12][2];
            int k = 0;
            // The same offset serves the image and the polled copy, which tick depends on when it
            // compares the two.
            auto add = [&](std::size_t off) {
                vars[k][0] = i0 + off;
                vars[k][1] = q + off;
                ++k;
            };
            add(t.cob_id);
            add(t.type);
            if (transmit)
                add(t.inhibit);
            add(t.count);
            for (int e = 0; e < ENTRIES; ++e)
                add(t.map + 4 * std::size_t(e));
            resolve_list(transmit ? tpdo_lists[n] : rpdo_lists[n], vars, std::size_t(k));
        }
    }
    start_timer();
}

void KX1pdo_map_page::set_texts()
{
    // The map objects are numbered in sequence, so the third transmit PDO is titled "[1A02h,1..8]
    // ".
    const int base = transmit ? 0x1A00 : 0x1600;
    for (int n = 0; n < 4; ++n) {
        KX1pdo_tab& t = pdo[n];
        utxgraph_set_par_label(img() + t.cob_id, t.cob_id_str, image());
        utxgraph_set_par_label(img() + t.type, t.transmission_type_str, image());
        if (t.inhibit_time_str)
            utxgraph_set_par_label(img() + t.inhibit, t.inhibit_time_str, image());
        utxgraph_set_par_label(img() + t.count, t.number_str, image());
        t.list_box->setTitle("[" + QString::number(base + n, 16).toUpper() + "h,1..8] " + msg3(txt_list));
        t.grid->redraw();
    }
}

void KX1pdo_map_page::tick()
{
    if (image() != 0)
        return;
    if (live_link()) {
        std::uint8_t* p = img();
        const std::uint8_t* q = polled();
        // Hidden tabs are gone through as well, so an answer that lands after the user has changed
        // tabs is still taken.
        for (KX1pdo_tab& t : pdo) {
            bool redraw = false;
            {
                // Taken anew for each tab and released before the redraw, which keeps each hold
                // short for the link.
                std::lock_guard<std::mutex> g(Qx.kx1.link.list_lock);
                utxgraph_update_value_hex(p + t.cob_id, q + t.cob_id, t.cob_id_dat, 4);
                utxgraph_update_pdo_type(p + t.type, q + t.type, t.transmission_type_dat);
                utxgraph_update_value_num(p + t.count, q + t.count, t.number_dat, 1);
                // The widget test comes first on purpose: on a receive tab it is null, and the
                // take on an unset offset is never reached.
                if (t.inhibit_time_dat && link_take_value(p + t.inhibit, q + t.inhibit, 2)) {
                    ui_set_caption(t.inhibit_time_dat, inhibit_text(u16_at(p + t.inhibit)));
                }
                // A change in any entry takes the whole map.
                redraw = link_take_value(p + t.map, q + t.map, 4 * ENTRIES);
            }
            if (redraw)
                t.grid->redraw();
        }
    }
    // Only the visible PDO is polled, so the values on hidden tabs age until their tab is chosen.
    // The index is -1 when no tab is current.
    const int n = PageControl->currentIndex();
    if (n < 0 || n > 3)
        return;
    // The counts must match the list sizes. The spacing belongs to the page and not to the tab, so
    // changing tabs does not bring reads closer together than 100 ms.
    if (transmit)
        poll(tpdo_lists[n], 12, LIST_SPACING);
    else
        poll(rpdo_lists[n], 11, LIST_SPACING);
}

Vpage* KX1ds301_rpdo_make(const _Page_Node*, int image) { return new TKX1Frame_CanDS301_RPDO_Map(image); }
Vpage* KX1ds301_tpdo_make(const _Page_Node*, int image) { return new TKX1Frame_CanDS301_TPDO_Map(image); }
