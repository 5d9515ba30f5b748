// Active and custom telegram map pages: the shared frame.
#include "kx2/fieldbus/Kx2prfmappage.h"

#include <QHBoxLayout>
#include <QLabel>
#include <cstring>
#include <mutex>

#include "controls/Utxgraph.h"
#include "core/Clock.h"
#include "core/Kx2link.h"
#include "core/Linkedit.h"
#include "kx2/fieldbus/Kx2fbtexts.h"
#include "link/Comx.h"
#include "model/Kx2busx.h"
#include "model/Kx2rt.h"
#include "controls/Pagestyle.h"
#include "kx2/fieldbus/Kx2fbrows.h"
#include "platform/Ucontrols.h"
#include "platform/Uix.h"

namespace {

// Paints one _Tlg_Map record as two grids with a count under each and keeps it in step with the
// drive. on_show hands the link a read request whose landing buffer is separate from the shown
// record; on_tick compares the two under data_lock, copies landing over shown when they differ,
// repaints and sends the next read. The grids hold no map data: their draw callback copies the
// record through shown_map on each paint. Landing buffers belong to image 0, so the polling needs
// bus_active() to be false for other images.
constexpr std::uint16_t MAP_BYTES = sizeof(_Tlg_Map);
// Shortest time between two reads of the map and the telegram.
constexpr std::uint8_t SPACING_MS = 50;

Msg3 txt_set_count = {"Numero riferimenti", "References Number", "Nombre r\u00e9f\u00e9rences"};
Msg3 txt_act_count = {"Numero valori misurati", "Number actual value", "Nombre valeur r\u00e9elle"};
Msg3 txt_map_change = {"Modifica Map", "Map Change", "Changer Map"};

// The reads live as long as the program: the link may answer one after the page is gone.
_Obj_Req map_reads[2];  // active page, custom page

// Also serves as an address: on_texts passes pointers into this very record, not into a copy, when
// it looks up PNUs and labels.
std::uint8_t* active_record() { return reinterpret_cast<std::uint8_t*>(&KX2rt.prf_tlg); }
std::uint8_t* active_landing() { return reinterpret_cast<std::uint8_t*>(&KX2rt.prf_tlg_l); }

// Goes through memcpy because p may point at any byte of a raw buffer, where a direct 16-bit read
// could be misaligned. The bytes are taken in host order.
std::uint16_t word_at(const std::uint8_t* p)
{
    std::uint16_t v;
    std::memcpy(&v, p, 2);
    return v;
}

QString dashes() { return QStringLiteral("---"); }

bool profinet(int image) { return KX2page_bus_type(image) == KX2_BUS_PROFINET; }

const char* const title_active[3] = {"Mappatura Attiva", "Mappatura Attiva", "Mappatura Attiva"};
const char* const title_custom[3] = {"Mappatura Custom", "Mappatura Custom", "Mappatura Custom"};
// The active telegram number (PNU 922), whoever controls the drive.
constexpr Pagerow telegram_row[] = {
    KX2fb_value_row("Panel_telegram_str", "Panel_telegram_dat", KX2PRF_ACTIVE_TELEGRAM, Valtype::U16)};
// Both pages share one description and differ only in name and title. SPACING_MS goes to the base
// class here and is used again in on_tick, so the two must stay the same value.
constexpr Pagedesc map_desc(const char* name, const char* const* title)
{
    return KX2fb_page(name, "GroupBox_ActiveMap", title, 720, 680, telegram_row, 1, &profinet,
                      Kx2fb_reads{.spacing = SPACING_MS});
}
constexpr Pagedesc active_desc = map_desc("TKX2Frame_PrfNet_MapActive", title_active);
constexpr Pagedesc custom_desc = map_desc("TKX2Frame_PrfNet_MapCustom", title_custom);

// The PNU of the dictionary row of a runtime value, as text.
QString pnu_of(const void* variable)
{
    // Starts at -1 so that a lookup which leaves the row unset is caught below; rec[row] is read
    // only when both the table and the row are valid.
    int row = -1;
    const _Obj_Rec* rec = KX2get_bus_ob_rec2(variable, &row, KX2_BUS_PROFINET);
    return rec && row >= 0 ? QString::number(rec[row].index) : dashes();
}

}  // namespace

// The description is chosen from the parameter is_custom, not from the member custom, because the
// base class is initialised before the members.
TKX2Frame_prfnet_map::TKX2Frame_prfnet_map(int img, bool is_custom)
    : Descpage(is_custom ? custom_desc : active_desc, img), custom(is_custom)
{
    Panel_telegram_str = static_cast<Upanel*>(host("Panel_telegram_str"));
    // control(0) is the single entry of telegram_row. A row added ahead of it would make this
    // label show another value.
    Panel_telegram_dat = static_cast<Parvalue*>(control(0))->label;

    auto* sides = new QWidget(title_group());
    sides->setObjectName(QStringLiteral("Panel_maps"));
    auto* cols = new QHBoxLayout(sides);
    cols->setContentsMargins(0, 0, 0, 0);
    cols->setSpacing(8);
    KX2fb_add_widget_row(title_group(), sides);
    // Holds the addresses of the members to fill, so that one loop builds both sides and they
    // cannot drift apart in layout.
    struct Side {
        const char *box, *grid, *str, *dat;
        QGroupBox** group;
        TKX2Grid** table;
        Upanel** caption;
        QLabel** value;
        bool setpoint;
    } made[2] = {
        {"GroupBox_MapSet", "StringGrid_MapParSet", "Panel_NumSet_str", "Panel_NumSet_dat", &GroupBox_MapSet,
         &StringGrid_MapParSet, &Panel_NumSet_str, &Panel_NumSet_dat, true},
        {"GroupBox_MapMis", "StringGrid_MapParMis", "Panel_NumMis_str", "Panel_NumMis_dat", &GroupBox_MapMis,
         &StringGrid_MapParMis, &Panel_NumMis_str, &Panel_NumMis_dat, false},
    };
    for (Side& s : made) {
        *s.group = kx2style_group(sides, s.box, 15);
        cols->addWidget(*s.group);
        auto* rows = static_cast<QVBoxLayout*>((*s.group)->layout());
        auto* g = new TKX2Grid(*s.group);
        g->setObjectName(QString::fromLatin1(s.grid));
        g->setRowSelect(false);
        g->setColumnWidths(KX2prfnet_map_columns);
        g->setRowHeight(18);
        g->setRowCount(KX2PRF_MAP_ROWS);
        g->setFont(ui_arial_px(13));
        g->setFixedSize(g->sizeHint());
        rows->addWidget(g);
        // Copied out of s because the callback below outlives the local array made.
        const bool setpoint = s.setpoint;
        // Runs at paint time, long after the constructor. The cell drawer gets a pointer into the
        // local copy m, valid for that call only, or null when the page has no map.
        g->setDrawCell([this, setpoint](QPainter& p, int col, int row, const GRect& r, bool selected) {
            // Nothing while the page is being filled.
            if (filling())
                return;
            _Tlg_Map m;
            const bool has = shown_map(m);
            KX2prfnet_draw_map_cell(p, has ? (setpoint ? m.setpoint : m.actual) : nullptr, col, row, r, selected,
                                    false);
        });
        *s.table = g;
        *s.value = KX2fb_add_value_row(*s.group, s.str, s.dat, s.caption);
        (*s.value)->setMinimumWidth(70);
    }
    if (custom) {
        BitBtn_map_set = new QPushButton(title_group());
        BitBtn_map_set->setObjectName(QStringLiteral("BitBtn_map_set"));
        BitBtn_map_set->setFont(ui_arial_px(14, true));
        BitBtn_map_set->setMinimumSize(140, 30);
        auto* row = new QWidget(title_group());
        auto* h = new QHBoxLayout(row);
        h->setContentsMargins(0, 0, 0, 0);
        h->addWidget(BitBtn_map_set);
        h->addStretch(1);
        KX2fb_add_widget_row(title_group(), row);
    }
    // The fit comes after the last row is added; on_texts repeats it because new captions may need
    // other widths.
    kx2style_fit(this, panel());
}

// A custom map is part of the raw bytes of each image, whereas the active telegram is known for
// image 0 only, which makes null a normal result on the active page.
std::uint8_t* TKX2Frame_prfnet_map::shown() const
{
    if (custom)
        return KX2page_image(image()).raw + KX2PRF_MAP_OFFSET;
    return image() == 0 ? active_record() : nullptr;
}

std::uint8_t* TKX2Frame_prfnet_map::landing() const
{
    if (image() != 0)
        return nullptr;
    return custom ? KX2page_landing(KX2PRF_MAP_OFFSET) : active_landing();
}

bool TKX2Frame_prfnet_map::shown_map(_Tlg_Map& out) const
{
    const std::uint8_t* from = shown();
    if (!from)
        return false;
    std::memcpy(&out, from, sizeof out);
    return true;
}

void TKX2Frame_prfnet_map::redraw_grids()
{
    // update() merely schedules a paint, so the draw callbacks run later from the event loop, not
    // inside this call.
    ++redraws;
    StringGrid_MapParSet->update();
    StringGrid_MapParMis->update();
}

// Needs a record: shown() is not checked for null here. Both callers hold data_lock, so the two
// counts come from the same state of the record.
void TKX2Frame_prfnet_map::show_counts()
{
    const std::uint8_t* rec = shown();
    ui_set_caption(Panel_NumSet_dat, QString::number(word_at(rec + offsetof(_Tlg_Map, setpoint_count))));
    ui_set_caption(Panel_NumMis_dat, QString::number(word_at(rec + offsetof(_Tlg_Map, actual_count))));
}

void TKX2Frame_prfnet_map::on_show()
{
    // The custom page polls the active telegram without showing it.
    Panel_telegram_str->setVisible(!custom);
    StringGrid_MapParSet->setRowCount(KX2PRF_MAP_ROWS);
    StringGrid_MapParMis->setRowCount(KX2PRF_MAP_ROWS);
    if (image() == 0) {
        if (bus_active()) {
            // One request per page kind, so the active and the custom page do not overwrite each
            // other's addresses. The fields must be filled before KX2get_bus_ob gets the request,
            // which on_tick later sends again with its cls.
            _Obj_Req& r = map_reads[custom ? 1 : 0];
            r.variable = shown();
            r.landing = landing();
            r.length = MAP_BYTES;
            KX2get_bus_ob(&r);
        }
        // Held to the end of this branch, thus released before the grids are asked to repaint.
        std::lock_guard<std::mutex> g(kx2::L().data_lock);
        show_counts();
    } else {
        for (QLabel* l : {Panel_telegram_dat, Panel_NumSet_dat, Panel_NumMis_dat})
            ui_set_caption(l, dashes());
    }
    redraw_grids();
}

// The custom page has fixed captions that need no bus. Those of the active page come from the
// dictionary, so they are set only after the bus_active() check.
void TKX2Frame_prfnet_map::on_texts()
{
    if (custom) {
        GroupBox_MapSet->setTitle(msg3(kx2text::map_set));
        GroupBox_MapMis->setTitle(msg3(kx2text::map_act));
        Panel_NumSet_str->setCaption(msg3(txt_set_count));
        Panel_NumMis_str->setCaption(msg3(txt_act_count));
        BitBtn_map_set->setText(msg3(txt_map_change));
    }
    redraw_grids();
    if (!bus_active())
        return;
    if (!custom) {
        std::uint8_t* rec = active_record();
        // A lookup without a row still gives a readable title: pnu_of returns dashes and the text
        // begins with "[---,0..23]".
        GroupBox_MapSet->setTitle("[" + pnu_of(rec + offsetof(_Tlg_Map, setpoint)) + ",0..23]" +
                                  msg3(kx2text::map_set));
        GroupBox_MapMis->setTitle("[" + pnu_of(rec + offsetof(_Tlg_Map, actual)) + ",0..23]" + msg3(kx2text::map_act));
        utxgraph_set_par_label(rec + offsetof(_Tlg_Map, setpoint_count), Panel_NumSet_str, image());
        utxgraph_set_par_label(rec + offsetof(_Tlg_Map, actual_count), Panel_NumMis_str, image());
    }
    kx2style_fit(this, panel());
}

void TKX2Frame_prfnet_map::on_edit_state(std::uint8_t)
{
    if (!custom || !bus_active())
        return;
    // The button follows the edit state of the setpoint count in image 0. The state is taken from
    // Qx.kx2.app, not from the unnamed argument.
    utxgraph_set_par_state(KX2page_image(0).raw + KX2PRF_MAP_SET_COUNT, BitBtn_map_set, Qx.kx2.app.edit_state);
}

void TKX2Frame_prfnet_map::on_tick()
{
    if (!bus_active())
        return;
    if (kx2::L().image_flags.load() & IMG_READY) {
        bool changed = false;
        {
            // Compare, copy and counts form one step under the lock, so a reply landing meanwhile
            // cannot leave the record half old and half new.
            std::lock_guard<std::mutex> g(kx2::L().data_lock);
            // The drive's map is what the page and image 0 show, also while the PC holds
            // control: a drive file saved then carries the map the drive has.
            if (std::memcmp(shown(), landing(), MAP_BYTES) != 0) {
                std::memcpy(shown(), landing(), MAP_BYTES);
                show_counts();
                changed = true;
            }
        }
        if (changed)
            redraw_grids();
    }
    // The map is read with the list read of the telegram that follows, both once a
    // spacing passed since the last accepted list read.
    if (std::uint32_t(std::uint32_t(clock_now_ms()) - last_request()) > SPACING_MS) {
        // The unsigned 32-bit difference tested above survives a wrap of the millisecond count:
        // last request 0xFFFFFFF0 and now 0x30 give 0x40, that is 64 ms, which is over 50, so the
        // read goes out.
        _Obj_Req& r = map_reads[custom ? 1 : 0];
        KX2com_read_obj(&r, r.cls);
    }
}
