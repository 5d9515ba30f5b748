// Grids shared by the PDO and sync-manager pages, and the PDO map frame.
#include "kx2/fieldbus/Kx2pdomap.h"

#include <QVBoxLayout>
#include <tuple>
#include <mutex>
#include <string>

#include "controls/Pagestyle.h"
#include "controls/Utxgraph.h"
#include "core/Graph_draw.h"
#include "core/Linkedit.h"
#include "link/Busx.h"
#include "link/Comx.h"
#include "model/Kx2busx.h"
#include "platform/Uix.h"

namespace {

// Builds the four-tab PDO map page and the drawing helpers its grids use. The constructor gives
// each tab its byte offsets in the parameter image, creates the controls and registers the values
// to poll; on_texts then sets the captions and on_show fills in the values. On each tick, refresh
// compares freshly landed values with image 0 and updates what changed, under the shared data
// lock. The grids keep no copy of the mapping: each cell is formatted from the image block when it
// is painted, so a change needs just a repaint.
constexpr int ROW_HEIGHT = 20;

// Copying through memcpy lets p have any alignment, which a cast to a 32-bit pointer would not.
// The bytes are taken in the host's own order.
std::uint32_t u32(const std::uint8_t* p)
{
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

// Indexed first by set_language(), then by grid column, so the rows must stay in the order
// Italian, English, French.
const char* const map_titles[3][3] = {
    {"N\u00b0", "Dati Mappati", "Nome Parametro"},
    {"N\u00b0", "Mapped Data", "Parameter Name"},
    {"N\u00b0", "Donn\u00e9es Cart.", "Nom Param\u00e8tre"},
};

Msg3 txt_pdo_list = {"Lista PDO", "PDO List", "Liste PDO"};

}  // namespace

// ---- grid pieces -------------------------------------------------------------------------

TKX2Grid* KX2pdo_add_grid(QWidget* into, const char* name, std::vector<int> widths, int rows)
{
    auto* g = new TKX2Grid(into);
    g->setObjectName(QString::fromUtf8(name));
    g->setRowSelect(false);
    g->setColumnWidths(std::move(widths));
    g->setRowHeight(ROW_HEIGHT);
    g->setRowCount(rows);
    g->setFont(ui_arial_px(13));
    // Fixed after the widths, row height, row count and font are set, so that the size hint can
    // take them into account.
    g->setFixedSize(g->sizeHint());
    KX2fb_add_widget_row(into, g);
    return g;
}

QWidget* KX2pdo_add_tab(QTabWidget* pages, const char* name, const QString& caption)
{
    // Created without a parent; addTab below hands it to the tab widget, which then owns it.
    auto* w = new QWidget;
    w->setObjectName(QString::fromUtf8(name));
    auto* rows = new QVBoxLayout(w);
    rows->setContentsMargins(6, 6, 6, 6);
    rows->setSpacing(4);
    pages->addTab(w, caption);
    return w;
}

GRect KX2pdo_clear_cell(QPainter& p, const GRect& r)
{
    p.fillRect(QRect(r.left, r.top, r.width(), r.height()), Qt::white);
    // A cell of 0, 0, 28, 20 gives a text rectangle of 1, 1, 27, 19.
    return GRect{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
}

void KX2pdo_draw_title(QPainter& p, const GRect& r, const QString& text)
{
    QFont f = p.font();
    f.setBold(true);
    p.setFont(f);
    p.setPen(ui_color(CL_BLUE));
    // Alignment 2 is centred, beside the 0 for left and 1 for right that KX2pdo_draw_text passes
    // on.
    graph_draw_text_rect(p, r, 2, text);
}

void KX2pdo_draw_row_number(QPainter& p, const GRect& r, int row)
{
    QFont f = p.font();
    f.setBold(true);
    p.setFont(f);
    can_draw_raised_box(p, r, QString::number(row), CL_NAVY);
}

void KX2pdo_draw_text(QPainter& p, const GRect& r, const QString& text, std::uint32_t colour, int alignment)
{
    QFont f = p.font();
    // The painter may still hold the bold font set for a title or row number, so bold is switched
    // off explicitly.
    f.setBold(false);
    p.setFont(f);
    p.setPen(ui_color(colour));
    graph_draw_text_rect(p, r, alignment, text);
}

QString KX2pdo_hex(std::uint32_t value, int digits, bool short_zero)
{
    if (value == 0 && short_zero)
        return QStringLiteral("0h");
    // The digits are padded with zeros on the left but a longer value is not cut. Upper-casing
    // comes before the suffix is added, which keeps the h small: 0x607A0020 with 8 digits gives
    // 607A0020h.
    return QStringLiteral("%1").arg(value, digits, 16, QChar('0')).toUpper() + "h";
}

// ---- mapping grid ------------------------------------------------------------------------

QString KX2pdo_mapped_name(std::uint32_t entry)
{
    if (entry == 0)
        return QString();
    const _Bus_Dict& can = KX2bus_dicts[KX2_DICT_CANOPEN];
    // Entry 0x60400010 is looked up as index 0x6040, subindex 0x00. Its low byte, 0x10, is the
    // object's length in bits and plays no part in the search.
    const int row =
        KX2find_bus_ob_index(std::uint16_t(entry >> 16), std::uint16_t((entry >> 8) & 0xFFu), can.tpl, can.count);
    if (row < 0)
        return QString::fromLatin1(KX2FB_DASH5);
    // A dictionary row can lack a name in the current language; the cell is then empty, unlike the
    // dashes for an object that is not found.
    const char* name = can.tpl[row].name[set_language()];
    return name ? QString::fromUtf8(name) : QString();
}

// The comparison includes the count itself: with a count of 3, rows 1 to 3 are mapped and row 4 is
// not. A count above 8 simply makes all eight rows mapped.
bool KX2pdo_map_row_mapped(const std::uint8_t* block, int row) { return row <= int(block[KX2PDO_MAP_COUNT]); }

QString KX2pdo_map_cell_text(const std::uint8_t* block, int col, int row)
{
    // Keeps the read below inside the block: row 8 starts at byte 28 and ends at 31, just before
    // the count byte at 32.
    if (col < 0 || col > 2 || row < 0 || row > 8)
        return QString();
    if (row == 0)
        return QString::fromUtf8(map_titles[set_language()][col]);
    if (col == 0)
        return QString::number(row);
    const std::uint32_t entry = u32(block + 4 * (row - 1));
    return col == 1 ? KX2pdo_hex(entry, 8) : KX2pdo_mapped_name(entry);
}

void KX2pdo_draw_map_cell(QPainter& p, const std::uint8_t* block, int col, int row, const GRect& r)
{
    // The title row is drawn over the full cell, without the white clearing and the one-pixel
    // inset of the numbered rows.
    if (row == 0) {
        KX2pdo_draw_title(p, r, KX2pdo_map_cell_text(block, col, 0));
        return;
    }
    const GRect t = KX2pdo_clear_cell(p, r);
    if (col == 0)
        KX2pdo_draw_row_number(p, t, row);
    else
        KX2pdo_draw_text(p, t, KX2pdo_map_cell_text(block, col, row),
                         KX2pdo_map_row_mapped(block, row) ? CL_BLACK : CL_GRAY, 0);
}

// ---- PDO map page ------------------------------------------------------------------------

namespace {
const char* const t_tpdo[3] = {"TPDO Map", "TPDO Map", "TPDO Map"};
const char* const t_rpdo[3] = {"RPDO Map", "RPDO Map", "RPDO Map"};
// The page's title is its tree title, as on the other pages.
constexpr Pagedesc tpdo_desc = KX2fb_hand_page("TKX2Frame_CanDS301_TPDO_Map", "GroupBox_DS301_TPDO_Map", t_tpdo, 440,
                                               500, KX2FB_DICT_DS402, KX2fb_coe_bus);
constexpr Pagedesc rpdo_desc = KX2fb_hand_page("TKX2Frame_CanDS301_RPDO_Map", "GroupBox_DS301_RPDO_Map", t_rpdo, 440,
                                               420, KX2FB_DICT_DS402, KX2fb_coe_bus);

// Handed to the inhibit time and event timer edits as their write callback.
void write_par(void* field) { KX2com_write_par_cfg(field); }
}  // namespace

// The order inside matters: a tab's offsets are set before the edits, grid and polls that use
// them, and the tab signal is connected after all tabs exist, so that adding them does not run its
// handler on a half-built page.
TKX2Frame_pdo_map::TKX2Frame_pdo_map(int img, bool tx) : Descpage(tx ? tpdo_desc : rpdo_desc, img), transmit(tx)
{
    const int image = this->image();
    const char* const kind = tx ? "tpdo" : "rpdo";
    PageControl = KX2fb_add_tabs(title_group(), tx ? "PageControl_tpdo_map" : "PageControl_rpdo_map");
    PageControl->setFont(ui_arial_px(14));
    // The receive page's form named its last three tabs by hand.
    static const char* const rx_tabs[4] = {"TabSheet_rpdo1_map", "TabSheet_pos_hp", "TabSheet1", "TabSheet2"};
    for (int n = 0; n < 4; ++n) {
        KX2pdo_tab& t = pdo[n];
        // Two numberings go into the control names: panels and tabs count from 1, the flow panels
        // of the edits from 0.
        const std::string d = std::to_string(n + 1), e = std::to_string(n);
        const std::string pre = std::string("Panel_") + kind + d + "_";
        const std::string tab_name = tx ? "TabSheet_tpdo" + d + "_map" : rx_tabs[n];
        t.sheet = KX2pdo_add_tab(PageControl, tab_name.c_str(), QString::fromLatin1(tx ? "TPDO" : "RPDO") + d.c_str());
        if (tx) {
            // Each transmit PDO has a 12-byte record, so n = 3 gives COB-ID 6740, inhibit time
            // 6744, event timer 6746 and type 6748. The four records end at 6752, where the
            // mapping blocks begin, 36 bytes apart.
            t.cob_id = 6704 + 12 * n;
            t.type = 6712 + 12 * n;
            t.inhibit = 6708 + 12 * n;
            t.event = 6710 + 12 * n;
            t.map = 6752 + 36 * n;
        } else {
            // Receive records have no timers and are 8 bytes long. The four end at 6560, where
            // their mapping blocks start; those end at 6704, the first transmit record.
            t.cob_id = 6528 + 8 * n;
            t.type = 6532 + 8 * n;
            t.map = 6560 + 36 * n;
        }
        t.cob_id_dat =
            KX2fb_add_value_row(t.sheet, (pre + "cob_id_str").c_str(), (pre + "cob_id_dat").c_str(), &t.cob_id_str);
        t.transmission_type_dat =
            KX2fb_add_value_row(t.sheet, (pre + "transmission_type_str").c_str(),
                                (pre + "transmission_type_dat").c_str(), &t.transmission_type_str);
        t.transmission_type_dat->setMinimumWidth(150);
        if (tx) {
            // Inhibit time in 100 us, shown in ms with one decimal; event timer in ms.
            for (auto [edit, offset, decimals, name] :
                 {std::tuple{&t.inhibit_time, t.inhibit, 1, "FlowPanel_inhibit_time"},
                  std::tuple{&t.event_timer, t.event, 0, "FlowPanel_event_timer"}}) {
                Upanel* host = KX2fb_add_host_row(t.sheet, (name + e).c_str());
                // The edit works directly on the field inside this page's image, not on a copy.
                auto* field = reinterpret_cast<std::uint16_t*>(KX2page_image(image).raw + offset);
                // edits_ owns the edit, while the tab keeps a plain pointer to it. That pointer
                // stays valid when the vector grows, because only the unique_ptr moves.
                edits_.push_back(std::make_unique<Kx2fb_edit>(
                    std::make_unique<MemoUpDwx<std::uint16_t>>(host, field, std::int16_t(image), 65535, 0,
                                                               std::uint8_t(decimals), 80, 0, &write_par),
                    offset));
                *edit = edits_.back().get();
            }
        }
        t.number_dat =
            KX2fb_add_value_row(t.sheet, (pre + "number_str").c_str(), (pre + "number_dat").c_str(), &t.number_str);
        t.list_box = kx2style_group(t.sheet, (std::string("GroupBox_") + kind + d + "_list").c_str(), 15);
        KX2fb_add_widget_row(t.sheet, t.list_box);
        t.grid = KX2pdo_add_grid(t.list_box, (std::string("StringGrid_") + kind + d).c_str(), {28, 115, 172}, 9);
        // n is captured by value, since the loop variable is gone by the time a cell is painted.
        // The block is looked up again at each call.
        t.grid->setDrawCell([this, n](QPainter& p, int col, int row, const GRect& r, bool) {
            KX2pdo_draw_map_cell(p, map_block(n), col, row, r);
        });
        static_cast<QVBoxLayout*>(t.sheet->layout())->addStretch(1);
        // Read group n: COB-ID, type, (inhibit time, event timer,) count, entries 1 to 8.
        std::vector<std::size_t> polled = {t.cob_id, t.type};
        if (tx)
            polled.insert(polled.end(), {t.inhibit, t.event});
        polled.push_back(t.map + KX2PDO_MAP_COUNT);
        for (std::size_t e8 = 0; e8 < 8; ++e8)
            polled.push_back(t.map + 4 * e8);
        for (std::size_t offset : polled) {
            // Polling reads into image 0's landing area whatever image the page shows. The tab
            // number is stored in the same step, so that entry k of tab_of_ belongs to polled
            // value k.
            add_rt_poll(KX2page_image(0).raw + offset, KX2page_landing(offset));
            tab_of_.push_back(std::uint8_t(n));
        }
    }
    // A tab that comes to the front gets its edits' values shown again, and the poll is reselected
    // because poll_group now gives another number.
    connect(PageControl, &QTabWidget::currentChanged, this, [this](int) {
        if (transmit)
            show_edits();
        reselect_poll();
    });
    kx2style_fit(this, panel());
}

TKX2Frame_pdo_map::~TKX2Frame_pdo_map()
{
    // The tab control may report its last tab going while the page's children are deleted.
    disconnect(PageControl, nullptr, this, nullptr);
    // The edits delete their memos and up-downs while their panels still exist.
    edits_.clear();
}

std::uint8_t* TKX2Frame_pdo_map::map_block(int n) const { return KX2page_image(image()).raw + pdo[n].map; }

// Gives -1 while there is no tab control; no stored tab number equals that, so nothing is selected
// for polling.
int TKX2Frame_pdo_map::poll_group() const { return PageControl ? PageControl->currentIndex() : -1; }

// A transmit tab registers 13 values and a receive tab 11. On the transmit page k = 14 therefore
// belongs to the second tab and is polled while that tab is in front.
bool TKX2Frame_pdo_map::rt_polled(std::size_t k) const { return k < tab_of_.size() && tab_of_[k] == poll_group(); }

void TKX2Frame_pdo_map::show_edits()
{
    for (auto& e : edits_)
        e->show_value();
}

void TKX2Frame_pdo_map::on_show()
{
    show_edits();
    const std::uint8_t* raw = KX2page_image(image()).raw;
    for (KX2pdo_tab& t : pdo) {
        // The COB-ID is shown at full width even when zero, as 00000000h, unlike the 0h of the
        // grid cells.
        ui_set_caption(t.cob_id_dat, KX2pdo_hex(u32(raw + t.cob_id), 8, false));
        ui_set_caption(t.transmission_type_dat, utxgraph_pdo_type_text(raw[t.type]));
        ui_set_caption(t.number_dat, QString::number(raw[t.map + KX2PDO_MAP_COUNT]));
        t.grid->update();
    }
}

void TKX2Frame_pdo_map::on_texts()
{
    const int image = this->image();
    const std::uint8_t* raw = KX2page_image(image).raw;
    for (int n = 0; n < 4; ++n) {
        KX2pdo_tab& t = pdo[n];
        // For the third transmit PDO, n = 2, the title starts with [1A02h,1..8].
        t.list_box->setTitle(
            QStringLiteral("[%1h,1..8] ").arg(QString::number((transmit ? 0x1A00 : 0x1600) + n, 16).toUpper()) +
            msg3(txt_pdo_list));
        t.grid->update();
        // Continues instead of returning, so the remaining tabs still get their list titles when
        // the bus is not active.
        if (!bus_active())
            continue;
        utxgraph_set_par_label(raw + t.cob_id, t.cob_id_str, image);
        utxgraph_set_par_label(raw + t.type, t.transmission_type_str, image);
        utxgraph_set_par_label(raw + t.map + KX2PDO_MAP_COUNT, t.number_str, image);
        // Both pointers are null on the receive page, which has no such edits.
        for (Kx2fb_edit* e : {t.inhibit_time, t.event_timer})
            if (e)
                e->set_caption_par(image);
    }
    // The captions decide how high the rows are.
    kx2style_fit(this, panel());
}

void TKX2Frame_pdo_map::on_edit_state(std::uint8_t edit_state)
{
    if (!bus_active())
        return;
    for (auto& e : edits_)
        e->set_state_color(edit_state);
}

void TKX2Frame_pdo_map::refresh(KX2pdo_tab& t)
{
    std::uint8_t* raw = KX2page_image(0).raw;
    utxgraph_update_value_hex(raw + t.cob_id, KX2page_landing(t.cob_id), t.cob_id_dat, 4);
    utxgraph_update_pdo_type(raw + t.type, KX2page_landing(t.type), t.transmission_type_dat);
    // A changed count also needs a repaint, because it decides which rows are black and which
    // grey.
    bool redraw = utxgraph_update_value_num(raw + t.map + KX2PDO_MAP_COUNT, KX2page_landing(t.map + KX2PDO_MAP_COUNT),
                                            t.number_dat, 1);
    // The eight entries are taken whole at their first difference.
    if (link_take_value(raw + t.map, KX2page_landing(t.map), KX2PDO_MAP_COUNT))
        redraw = true;
    if (redraw)
        t.grid->update();
}

void TKX2Frame_pdo_map::on_tick()
{
    // A page that outlived its fieldbus asks for nothing.
    if (!bus_active()) {
        skip_poll();
        return;
    }
    if (!KX2fb_live())
        return;
    // Held until the function returns, so the landed values cannot change under this lock between
    // comparison and copying.
    std::lock_guard<std::mutex> g(kx2::L().data_lock);
    // Asked once, so all four tabs follow the same answer. The transmit test below is needed as
    // well: the edit pointers are null for receive PDOs.
    const bool edits = KX2page_refresh_allowed();
    for (KX2pdo_tab& t : pdo) {
        if (edits && transmit) {
            t.inhibit_time->update_from_drive();
            t.event_timer->update_from_drive();
        }
        refresh(t);
    }
}

// The flag picks the direction, and the caller receives the new page as a plain pointer.
Vpage* KX2ds301_rpdo_make(const _Page_Node*, int image) { return new TKX2Frame_pdo_map(image, false); }
Vpage* KX2ds301_tpdo_make(const _Page_Node*, int image) { return new TKX2Frame_pdo_map(image, true); }
