// EtherCAT sync-manager PDO page.
#include "kx2/fieldbus/KX2Frm_CanDS301_ECat_SyncMan_PDO.h"

#include <QGroupBox>
#include <QVBoxLayout>
#include <mutex>

#include "controls/Pagestyle.h"
#include "controls/Utxgraph.h"
#include "core/Linkedit.h"
#include "kx2/fieldbus/Kx2fbdesc.h"
#include "kx2/fieldbus/Kx2fbrows.h"
#include "kx2/fieldbus/Kx2pdomap.h"
#include "kx2/pages/Kx2page.h"
#include "model/Kx2busx.h"
#include "model/Kx2rt.h"
#include "platform/Uix.h"

namespace {

// Each list is four 16-bit entries with its count right behind: receive entries fill 6900 to 6907
// and the count is at 6908, transmit entries fill 6910 to 6917 and the count is at 6918.
constexpr std::size_t OFF_RPDO_COUNT = 6908, OFF_RPDO = 6900, OFF_TPDO_COUNT = 6918, OFF_TPDO = 6910;
// The object list: the two counts, then the receive and the transmit assignments.
constexpr std::size_t POLLED[10] = {OFF_RPDO_COUNT, OFF_TPDO_COUNT, OFF_RPDO,     OFF_RPDO + 2, OFF_RPDO + 4,
                                    OFF_RPDO + 6,   OFF_TPDO,       OFF_TPDO + 2, OFF_TPDO + 4, OFF_TPDO + 6};

Msg3 txt_title = {"Sync Manager PDO", "Sync Manager PDO", "Sync Manager PDO"};
constexpr Pagedesc page_desc = KX2fb_hand_page("TKX2Frame_CanDS301_ECat_SyncMan_PDO", "GroupBox_DS301_Sync_Manager_PDO",
                                               txt_title, 490, 520, KX2FB_DICT_DS402, KX2fb_coe_bus);

Msg3 txt_com_type = {"Tipo com. Sync Manager", "Sync Manager comm. type", "Type com. Sync Manager"};
Msg3 txt_assign = {"Assegnazione PDO", "PDO assignation", "Attribution PDO"};
Msg3 txt_rpdo_list = {"Lista RPDO assegnati", "Assigned RPDO List", "Liste RPDO assign\u00e9"};
Msg3 txt_tpdo_list = {"Lista TPDO assegnati", "Assigned TPDO List", "Liste TPDO assign\u00e9"};
Msg3 txt_sm_type = {"Tipo Sync Manager", "Sync Manager type", "Type Sync Manager"};
Msg3 txt_rpdo_title = {"RPDO assegnato", "Assigned RPDO", "RPDO assign\u00e9"};
Msg3 txt_tpdo_title = {"TPDO assegnato", "Assigned TPDO", "TPDO assign\u00e9"};
// Indexed by sync manager number minus one, then by language in the same Italian, English, French
// order as the Msg3 texts.
const char* const com_types[4][3] = {
    {"1 Mailbox ricezione (master to slave)", "1 Mailbox receive (master to slave)",
     "1 Mailbox recevoir (ma\u00eetriser \u00e0 l'esclave)"},
    {"2 Mailbox invio (slave to master)", "2 Mailbox send (slave to master)",
     "2 Mailbox envoie (l'esclave au ma\u00eetriser)"},
    {"3 Dati Processo output (master to slave)", "3 Process data output (master to slave)",
     "3 Donn\u00e9es de proces. output (ma\u00eetriser \u00e0 l'esclave)"},
    {"4 Dati Processo input (slave to master)", "4 Process data input (slave to master)",
     "4 Donn\u00e9es de proces. input (l'esclave au ma\u00eetriser)"},
};

// The number of sync managers is a constant row of the CANopen dictionary (1C00h sub 0).
const void* sm_number_var()
{
    // The row is searched by object index and sub-index, so it does not depend on its position in
    // the dictionary. A failed search gives null, which on_texts checks before it sets the label.
    const _Bus_Dict& can = KX2bus_dicts[KX2_DICT_CANOPEN];
    const int r = KX2find_bus_ob_index(0x1C00, 0, can.tpl, can.count);
    return r >= 0 ? KX2bus_var_ptr(can.tpl[r]) : nullptr;
}

// A group box as a row of `into`; its rows end in a stretch only where added (the grids
// go in after the box is made).
QGroupBox* box_row(QWidget* into, const char* name)
{
    QGroupBox* box = kx2style_group(into, name, 15);
    KX2fb_add_widget_row(into, box);
    return box;
}

}  // namespace

// Row 3 takes com_types[2], the process data output text. Rows outside 1..4, the title row 0
// included, give an empty string instead of indexing past the table.
QString KX2sm_com_type_text(int row)
{
    return row >= 1 && row <= 4 ? QString::fromUtf8(com_types[row - 1][set_language()]) : QString();
}

// Builds the page from the top down: the sync manager count, the grid of communication types, then
// the tab control with one assignment list per direction. Captions are left to on_texts, and
// values to on_show and on_tick.
TKX2Frame_CanDS301_ECat_SyncMan_PDO::TKX2Frame_CanDS301_ECat_SyncMan_PDO(int img) : Descpage(page_desc, img)
{
    QGroupBox* group = GroupBox_DS301_Sync_Manager_PDO = title_group();
    Panel_smcomtype_number_dat = KX2fb_add_value_row(group, "Panel_smcomtype_number_str", "Panel_smcomtype_number_dat",
                                                     &Panel_smcomtype_number_str);
    GroupBox_sync_manager_com_type = box_row(group, "GroupBox_sync_manager_com_type");
    // Five rows are the title row and one for each of the four sync managers; the assignment grids
    // below are sized the same way.
    StringGrid_smcomtype = KX2pdo_add_grid(GroupBox_sync_manager_com_type, "StringGrid_smcomtype", {25, 340}, 5);
    // This grid paints from the fixed text table and not from the image, so it needs no captured
    // page and changes only with the language.
    StringGrid_smcomtype->setDrawCell([](QPainter& p, int col, int row, const GRect& r, bool) {
        const GRect t = KX2pdo_clear_cell(p, r);
        if (row == 0) {
            if (col == 1)
                KX2pdo_draw_title(p, t, msg3(txt_sm_type));
        } else if (col == 0) {
            KX2pdo_draw_row_number(p, t, row);
        } else {
            KX2pdo_draw_text(p, t, KX2sm_com_type_text(row), CL_BLACK, 0);
        }
    });
    GroupBox_can_assegnazione_PDO = box_row(group, "GroupBox_can_assegnazione_PDO");
    // Despite the tpdo in their names, this control holds both directions: TabSheet_tpdo1_map is
    // the receive tab and TabSheet_tpdo2_map the transmit tab.
    PageControl_tpdo_map = KX2fb_add_tabs(GroupBox_can_assegnazione_PDO, "PageControl_tpdo_map");
    PageControl_tpdo_map->setFont(ui_arial_px(14));
    TabSheet_tpdo1_map = KX2pdo_add_tab(PageControl_tpdo_map, "TabSheet_tpdo1_map", QStringLiteral("RPDO"));
    TabSheet_tpdo2_map = KX2pdo_add_tab(PageControl_tpdo_map, "TabSheet_tpdo2_map", QStringLiteral("TPDO"));
    Panel_rpdo_num_pdo_assign_dat = KX2fb_add_value_row(TabSheet_tpdo1_map, "Panel_rpdo_num_pdo_assign",
                                                        "Panel_rpdo_num_pdo_assign_dat", &Panel_rpdo_num_pdo_assign);
    GroupBox_list_rpdo_assign = box_row(TabSheet_tpdo1_map, "GroupBox_list_rpdo_assign");
    StringGrid_rpdo_SMPDOassign =
        KX2pdo_add_grid(GroupBox_list_rpdo_assign, "StringGrid_rpdo_SMPDOassign", {36, 321}, 5);
    Panel_tpdo_num_pdo_assign_dat = KX2fb_add_value_row(TabSheet_tpdo2_map, "Panel_tpdo_num_pdo_assign",
                                                        "Panel_tpdo_num_pdo_assign_dat", &Panel_tpdo_num_pdo_assign);
    GroupBox_list_tpdo_assign = box_row(TabSheet_tpdo2_map, "GroupBox_list_tpdo_assign");
    StringGrid_tpdo_SMPDOassign =
        KX2pdo_add_grid(GroupBox_list_tpdo_assign, "StringGrid_tpdo_SMPDOassign", {36, 321}, 5);
    for (bool tx : {false, true}) {
        TKX2Grid* g = tx ? StringGrid_tpdo_SMPDOassign : StringGrid_rpdo_SMPDOassign;
        // `tx` is captured by value because the grid paints long after the loop variable has gone.
        // The cell text is fetched at paint time, so a repaint is enough to show new image
        // contents.
        g->setDrawCell([this, tx](QPainter& p, int col, int row, const GRect& r, bool) {
            const GRect t = KX2pdo_clear_cell(p, r);
            if (row == 0) {
                if (col == 1)
                    KX2pdo_draw_title(p, t, assign_cell_text(tx, 1, 0));
            } else if (col == 0) {
                KX2pdo_draw_row_number(p, t, row);
            } else {
                KX2pdo_draw_text(p, t, assign_cell_text(tx, col, row), CL_BLACK, 1);
            }
        });
    }
    // Stretches are added only now that every row is in place; added earlier, they would sit above
    // later rows and push them down.
    for (QWidget* sheet : {TabSheet_tpdo1_map, TabSheet_tpdo2_map})
        static_cast<QVBoxLayout*>(sheet->layout())->addStretch(1);
    for (QGroupBox* box : {GroupBox_sync_manager_com_type, GroupBox_can_assegnazione_PDO})
        static_cast<QVBoxLayout*>(box->layout())->addStretch(1);
    kx2style_fit(this, panel());
    // All ten objects are polled whichever tab is in front. The target is image 0, while the page
    // itself may show another image.
    for (std::size_t offset : POLLED)
        add_rt_poll(KX2page_image(0).raw + offset, KX2page_landing(offset));
}

// Text for both the title row and the data rows, so the drawing code and other callers get the
// same strings. Reads the page's own image, not necessarily image 0.
QString TKX2Frame_CanDS301_ECat_SyncMan_PDO::assign_cell_text(bool tx, int col, int row) const
{
    // Only column 1 has a title; the number column stays blank.
    if (row == 0)
        return col != 1 ? QString() : tx ? msg3(txt_tpdo_title) : msg3(txt_rpdo_title);
    if (row < 1 || row > 4)
        return QString();
    if (col == 0)
        return QString::number(row);
    // Entries are two bytes apart and rows count from 1: transmit row 3 is at 6910 + 2 * 2 = 6914.
    // The value is shown with four hex digits. The range check above must come first, since row 0
    // would make the unsigned cast wrap.
    return KX2pdo_hex(*KX2page_field16(image(), (tx ? OFF_TPDO : OFF_RPDO) + 2 * std::size_t(row - 1)), 4);
}

// Shows the counts of the page's image as they stand; each is a single byte. Called from on_show
// and on_texts, while on_tick updates the same labels from polled data.
void TKX2Frame_CanDS301_ECat_SyncMan_PDO::show_counts()
{
    const std::uint8_t* raw = KX2page_image(image()).raw;
    ui_set_caption(Panel_rpdo_num_pdo_assign_dat, QString::number(raw[OFF_RPDO_COUNT]));
    ui_set_caption(Panel_tpdo_num_pdo_assign_dat, QString::number(raw[OFF_TPDO_COUNT]));
}

void TKX2Frame_CanDS301_ECat_SyncMan_PDO::on_show()
{
    // The counts follow the image too: a drive file loaded under the page shows its own.
    show_counts();
    // The grids hold no text of their own, so a repaint makes them read the image again.
    for (TKX2Grid* g : {StringGrid_smcomtype, StringGrid_rpdo_SMPDOassign, StringGrid_tpdo_SMPDOassign})
        g->update();
}

// Sets everything that depends on the language. The parameter names need an active bus, but the
// titles, counts and grids are refreshed without one.
void TKX2Frame_CanDS301_ECat_SyncMan_PDO::on_texts()
{
    const int image = this->image();
    const bool named = bus_active();
    if (const void* sm = sm_number_var(); sm && named)
        utxgraph_set_par_label(sm, Panel_smcomtype_number_str, image);
    // The number is fixed here and not read from the image; it matches the four rows of the type
    // grid.
    ui_set_caption(Panel_smcomtype_number_dat, QStringLiteral("4"));
    GroupBox_sync_manager_com_type->setTitle(QStringLiteral("[1C00h,1..4] ") + msg3(txt_com_type));
    GroupBox_can_assegnazione_PDO->setTitle(msg3(txt_assign));
    GroupBox_list_rpdo_assign->setTitle(QStringLiteral("[1C12h,1..4] ") + msg3(txt_rpdo_list));
    GroupBox_list_tpdo_assign->setTitle(QStringLiteral("[1C13h,1..4] ") + msg3(txt_tpdo_list));
    const std::uint8_t* raw = KX2page_image(image).raw;
    if (named) {
        utxgraph_set_par_label(raw + OFF_RPDO_COUNT, Panel_rpdo_num_pdo_assign, image);
        utxgraph_set_par_label(raw + OFF_TPDO_COUNT, Panel_tpdo_num_pdo_assign, image);
    }
    show_counts();
    // Needed here too, because the grid titles and communication types are picked by language
    // while painting.
    for (TKX2Grid* g : {StringGrid_smcomtype, StringGrid_rpdo_SMPDOassign, StringGrid_tpdo_SMPDOassign})
        g->update();
    // The captions decide how high the rows are.
    kx2style_fit(this, panel());
}

// Takes over both directions under one hold of the data lock, so a count and its list are handled
// together. Nothing is copied while the bus is inactive or the link is not live.
void TKX2Frame_CanDS301_ECat_SyncMan_PDO::on_tick()
{
    if (bus_active() && KX2fb_live()) {
        std::lock_guard<std::mutex> g(kx2::L().data_lock);
        std::uint8_t* raw = KX2page_image(0).raw;
        for (bool tx : {false, true}) {
            const std::size_t count = tx ? OFF_TPDO_COUNT : OFF_RPDO_COUNT, list = tx ? OFF_TPDO : OFF_RPDO;
            utxgraph_update_value_num(raw + count, KX2page_landing(count),
                                      tx ? Panel_tpdo_num_pdo_assign_dat : Panel_rpdo_num_pdo_assign_dat, 1);
            // The four 16-bit entries are taken as one 8-byte block starting at the first, and the
            // grid is repainted only when the call reports that a value was taken.
            if (link_take_value(raw + list, KX2page_landing(list), 8))
                (tx ? StringGrid_tpdo_SMPDOassign : StringGrid_rpdo_SMPDOassign)->update();
        }
    }
}

Vpage* KX2ecat_sm_pdo_make(const _Page_Node*, int image) { return new TKX2Frame_CanDS301_ECat_SyncMan_PDO(image); }
