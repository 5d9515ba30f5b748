// The DS301 PDO map pages and the EtherCAT sync-manager pages on the fake link, with
// real widgets: transmission-type classes, mapping grid texts and colours, the list of
// the visible tab polled, the refresh from polled values, the inhibit-time and event-timer
// edits, the assignment counts and grids, and the sync-mode texts.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <cstring>
#include <string>
#include <vector>

#include "controls/Utxgraph.h"
#include "core/Bytes.h"
#include "core/Globvar.h"
#include "core/Vpage.h"
#include "kx2/fieldbus/KX2Frm_CanDS301_ECat_SMSyncro.h"
#include "kx2/fieldbus/KX2Frm_CanDS301_ECat_SyncMan_PDO.h"
#include "kx2/fieldbus/Kx2pdomap.h"
#include "kx2/main/Kx2treelist.h"
#include "kx2fieldbus/Fbpage.h"
#include "kx2pages/Kx2fakelink.h"
#include "link/Comx.h"
#include "testutil.h"

namespace {

using Entries = std::vector<std::pair<std::uint16_t, std::uint8_t>>;

constexpr std::size_t OFF_BUS_TYPE = 90;
// First and last byte of the DS301 and sync-manager objects in the image.
constexpr std::size_t PDO_FIRST = 6528, PDO_END = 6984;

std::uint8_t* raw(int image) { return Qx.kx2.par[image].raw; }

QString caption(QWidget* w)
{
    if (auto* p = dynamic_cast<Upanel*>(w))
        return p->caption();
    return static_cast<QLabel*>(w)->text();
}

QString dec(const char* text) { return QString::fromLatin1(text).replace('.', memoupdwx::decimal_separator()); }

class Kx2Pdo : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetDat.language = 1;
        link.set_bus_type(KX2_BUS_CANOPEN);
        Qx.kx2.cur_image = 0;
        for (int image : {0, 1, 4})
            std::memset(raw(image) + PDO_FIRST, 0, PDO_END - PDO_FIRST);
        wr_le16(raw(1) + OFF_BUS_TYPE, KX2_BUS_CANOPEN);
        area.resize(900, 800);
        area.show();
    }
    void TearDown() override
    {
        for (const _Page_Node* n :
             {&KX2node_ds301_rpdo, &KX2node_ds301_tpdo, &KX2node_ecat_sm_pdo, &KX2node_ecat_sm_sync})
            for (int image : {0, 1})
                page_destroy(n, image);
    }
    template <class P>
    P* make(const _Page_Node* node, int image)
    {
        page_create(node, image, &area);
        link.take();
        return dynamic_cast<P*>(page_of(node, image));
    }
    // The entries of the next list read the page queues (the previous one answered, more
    // than the spacing later).
    Entries next_poll(Vpage* f)
    {
        link.answer_list();
        link.tick(60);
        fb_tick(f);
        const std::vector<Kx2Request> reads = link.take(30);
        if (reads.size() != 1)
            return {};
        EXPECT_EQ(reads[0].cls, KX2_DICT_CANOPEN);
        return reads[0].entries;
    }

    Kx2FakeLink link;
    QWidget area;
};

// ---- PDO map pages -----------------------------------------------------------------------

// Transmission type: decimal value, " - " and the text of its class, per language.
TEST_F(Kx2Pdo, TransmissionTypeClasses)
{
    struct Case {
        std::uint8_t type;
        unsigned language;
        const char* text;
    } cases[] = {
        {0, 1, "0 - (Acyclic-Sync)"},
        {0, 0, "0 - (Aciclica-Sync)"},
        {0, 2, "0 - (Acyclique-Sync)"},
        {1, 1, "1 - (Cyclic-Sync)"},
        {240, 0, "240 - (Ciclica-Sync)"},
        {241, 1, "241 - ---"},
        {251, 2, "251 - ---"},
        {252, 1, "252 - (Sync-RTR)"},
        {253, 1, "253 - (Async-RTR)"},
        {254, 1, "254 - (Async-Munfact)"},
        {255, 1, "255 - (Async-Device)"},
    };
    auto* f = make<TKX2Frame_pdo_map>(&KX2node_ds301_tpdo, 0);
    auto* r = make<TKX2Frame_pdo_map>(&KX2node_ds301_rpdo, 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        SetDat.language = std::uint8_t(c.language);
        raw(0)[6712 + 12 * 3] = c.type;  // TPDO4 of the drive
        raw(1)[6532 + 8 * 1] = c.type;   // RPDO2 of the file
        page_show_values(&KX2node_ds301_tpdo, 0);
        page_show_values(&KX2node_ds301_rpdo, 1);
        EXPECT_EQ(f->pdo[3].transmission_type_dat->text(), QString::fromUtf8(c.text));
        EXPECT_EQ(r->pdo[1].transmission_type_dat->text(), QString::fromUtf8(c.text));
    }
}

// Mapping grid: entries in hexadecimal named from the CANopen dictionary (unknown object
// "-----", entry 0 "0h" without a name); rows beyond the count are grey whatever they hold.
TEST_F(Kx2Pdo, MappingGridCells)
{
    std::uint8_t block[33] = {};
    wr_le32(block + 0, 0x60400010);  // control word
    wr_le32(block + 4, 0x60640020);  // measured position
    wr_le32(block + 8, 0x12340008);  // no such object
    wr_le32(block + 16, 0x60410010);
    block[KX2PDO_MAP_COUNT] = 3;
    struct Case {
        int col, row;
        const char* text;
    } cases[] = {
        {1, 1, "60400010h"},
        {2, 1, "Control word"},
        {2, 2, "Meas. Position"},
        {1, 3, "12340008h"},
        {2, 3, "-----"},
        {1, 4, "0h"},
        {2, 4, ""},
        {0, 8, "8"},
        {2, 5, "Status word"},
        {0, 0, "N\u00b0"},
        {1, 0, "Mapped Data"},
        {2, 0, "Parameter Name"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(KX2pdo_map_cell_text(block, c.col, c.row), QString::fromUtf8(c.text)) << c.col << "," << c.row;
    SetDat.language = 0;
    EXPECT_EQ(KX2pdo_map_cell_text(block, 1, 0), "Dati Mappati");
    SetDat.language = 2;
    EXPECT_EQ(KX2pdo_map_cell_text(block, 1, 0), QString::fromUtf8("Donn\u00e9es Cart."));
    for (int row = 1; row <= 8; ++row)
        EXPECT_EQ(KX2pdo_map_row_mapped(block, row), row <= 3) << row;
}

// The grid of a PDO draws its own image's entries: black rows within the count, grey
// rows beyond, on the drive file's page as on the drive's.
TEST_F(Kx2Pdo, GridDrawsTheImageMap)
{
    wr_le32(raw(1) + 6752 + 36, 0x60640020);  // TPDO2 entry 1 of the file
    wr_le32(raw(1) + 6752 + 36 + 4, 0x60410010);
    raw(1)[6752 + 36 + 32] = 1;
    auto* f = make<TKX2Frame_pdo_map>(&KX2node_ds301_tpdo, 1);
    f->PageControl->setCurrentIndex(1);
    TKX2Grid* g = f->pdo[1].grid;
    const QImage shot = g->grab().toImage();
    // Darkest pixel of the text in column 1 of a row.
    auto darkest = [&](int row) {
        const GRect r = g->cellRect(1, row);
        int best = 255 * 3;
        QColor colour;
        for (int y = r.top + 2; y < r.bottom - 2; ++y)
            for (int x = r.left + 2; x < r.right - 2; ++x) {
                const QColor c = shot.pixelColor(x, y);
                if (c.red() + c.green() + c.blue() < best) {
                    best = c.red() + c.green() + c.blue();
                    colour = c;
                }
            }
        return colour;
    };
    EXPECT_LT(darkest(1).red(), 60) << "mapped row in black";
    const QColor grey = darkest(2);
    EXPECT_GT(grey.red(), 90) << "row beyond the count in grey";
    EXPECT_LT(grey.red(), 200) << "row beyond the count still shows its entry";
}

// Only the visible tab's PDO is polled, with its objects in list order; switching tabs
// changes the next read. A page without a visible tab reads nothing.
TEST_F(Kx2Pdo, PollsTheVisibleTabsPdo)
{
    struct Case {
        const _Page_Node* node;
        int tab;
        Entries entries;
    } cases[] = {
        {&KX2node_ds301_tpdo,
         0,
         {{0x1800, 1},
          {0x1800, 2},
          {0x1800, 3},
          {0x1800, 5},
          {0x1A00, 0},
          {0x1A00, 1},
          {0x1A00, 2},
          {0x1A00, 3},
          {0x1A00, 4},
          {0x1A00, 5},
          {0x1A00, 6},
          {0x1A00, 7},
          {0x1A00, 8}}},
        {&KX2node_ds301_tpdo,
         2,
         {{0x1802, 1},
          {0x1802, 2},
          {0x1802, 3},
          {0x1802, 5},
          {0x1A02, 0},
          {0x1A02, 1},
          {0x1A02, 2},
          {0x1A02, 3},
          {0x1A02, 4},
          {0x1A02, 5},
          {0x1A02, 6},
          {0x1A02, 7},
          {0x1A02, 8}}},
        {&KX2node_ds301_rpdo,
         3,
         {{0x1403, 1},
          {0x1403, 2},
          {0x1603, 0},
          {0x1603, 1},
          {0x1603, 2},
          {0x1603, 3},
          {0x1603, 4},
          {0x1603, 5},
          {0x1603, 6},
          {0x1603, 7},
          {0x1603, 8}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tab);
        auto* f = make<TKX2Frame_pdo_map>(c.node, 0);
        ASSERT_TRUE(fb_timer_active(f));
        const Entries first = next_poll(f);
        ASSERT_FALSE(first.empty());
        EXPECT_EQ(first.front().first, f->transmit ? 0x1800 : 0x1400) << "first tab at start";
        f->PageControl->setCurrentIndex(c.tab);
        EXPECT_EQ(next_poll(f), c.entries);
        page_destroy(c.node, 0);
    }
    auto* f = make<TKX2Frame_pdo_map>(&KX2node_ds301_tpdo, 0);
    while (f->PageControl->count())
        f->PageControl->removeTab(0);
    EXPECT_TRUE(next_poll(f).empty());
    EXPECT_EQ(f->last_request(), std::uint32_t(link.now())) << "the spacing starts again";
}

// Polled values of the drive reach the panels and the grid; the image of the file does
// not poll.
TEST_F(Kx2Pdo, RefreshTakesPolledValues)
{
    auto* f = make<TKX2Frame_pdo_map>(&KX2node_ds301_rpdo, 0);
    wr_le32(raw(4) + 6528 + 8, 0x00000281);  // RPDO2 COB-ID
    raw(4)[6532 + 8] = 254;
    wr_le32(raw(4) + 6560 + 36 + 4, 0x607A0020);
    raw(4)[6560 + 36 + 32] = 2;
    f->tick();
    EXPECT_EQ(f->pdo[1].cob_id_dat->text(), "00000281h");
    EXPECT_EQ(f->pdo[1].transmission_type_dat->text(), "254 - (Async-Munfact)");
    EXPECT_EQ(f->pdo[1].number_dat->text(), "2");
    EXPECT_EQ(rd_le32(raw(0) + 6560 + 36 + 4), 0x607A0020u);
    EXPECT_EQ(KX2pdo_map_cell_text(f->map_block(1), 2, 2), "Target Position");

    auto* file = make<TKX2Frame_pdo_map>(&KX2node_ds301_rpdo, 1);
    EXPECT_FALSE(fb_timer_active(file));
    EXPECT_EQ(file->pdo[1].cob_id_dat->text(), "00000000h");
}

// Inhibit time in 100 us shown in ms with one decimal; an edit of the drive writes the
// object, one of the file only its image; polled values reach the edits.
TEST_F(Kx2Pdo, InhibitTimeAndEventTimerEdits)
{
    wr_le16(raw(0) + 6708 + 12, 15);  // TPDO2 inhibit time
    wr_le16(raw(0) + 6710 + 12, 100);
    wr_le16(raw(1) + 6708, 7);
    link.set_edit_state(0x09);  // the PC edits the drive
    auto* f = make<TKX2Frame_pdo_map>(&KX2node_ds301_tpdo, 0);
    ASSERT_TRUE(f->pdo[1].inhibit_time->memo()->isEnabled());
    EXPECT_EQ(f->pdo[1].inhibit_time->memo()->text(), dec("1.5"));
    EXPECT_EQ(f->pdo[1].event_timer->memo()->text(), "100");
    EXPECT_EQ(caption(f->pdo[1].inhibit_time->host()), "[1801h,3] Inhibit time");
    EXPECT_EQ(caption(f->pdo[1].cob_id_str), "[1801h,1] Cob-ID");
    EXPECT_EQ(f->pdo[1].list_box->title(), "[1A01h,1..8] PDO List");

    type_enter(f->pdo[1].inhibit_time, dec("2.5"));
    type_enter(f->pdo[3].event_timer, "250");
    const std::vector<Kx2Request> w = link.take(4);
    ASSERT_EQ(w.size(), 2u);
    EXPECT_EQ(std::make_pair(w[0].index, w[0].subindex), std::make_pair(std::uint16_t(0x1801), std::uint8_t(3)));
    EXPECT_EQ(w[0].value, 25u);
    EXPECT_EQ(std::make_pair(w[1].index, w[1].subindex), std::make_pair(std::uint16_t(0x1803), std::uint8_t(5)));
    EXPECT_EQ(w[1].value, 250u);

    auto* file = make<TKX2Frame_pdo_map>(&KX2node_ds301_tpdo, 1);
    EXPECT_EQ(file->pdo[0].inhibit_time->memo()->text(), dec("0.7"));
    type_enter(file->pdo[0].inhibit_time, dec("0.9"));
    EXPECT_EQ(rd_le16(raw(1) + 6708), 9u);
    EXPECT_TRUE(link.take(4).empty()) << "the file's edits stay in the file";

    // With the master in control its value comes back through the list read.
    link.set_edit_state(0x01);
    link.set_polled16(6708 + 12, 40);
    f->tick();
    EXPECT_EQ(f->pdo[1].inhibit_time->memo()->text(), dec("4.0"));
}

// A page that outlives its fieldbus (the drive went to Modbus) names and polls nothing
// and shows no message about objects the Modbus dictionary lacks.
TEST_F(Kx2Pdo, PagesWithoutTheirFieldbusStayQuiet)
{
    link.set_bus_type(KX2_BUS_MODBUS);
    for (const _Page_Node* node :
         {&KX2node_ds301_rpdo, &KX2node_ds301_tpdo, &KX2node_ecat_sm_pdo, &KX2node_ecat_sm_sync}) {
        auto* f = make<Vpage>(node, 0);
        ASSERT_TRUE(f);
        EXPECT_TRUE(next_poll(f).empty()) << page_node_title(node, 1);
        page_destroy(node, 0);
    }
}

// ---- sync-manager PDO page ---------------------------------------------------------------

// Counts of the shown image filled with the texts (the drive file's own), the assignment
// grids in hexadecimal with "0h" rows, the fixed number of sync managers.
TEST_F(Kx2Pdo, AssignmentCountsAndGrids)
{
    link.set_bus_type(KX2_BUS_ETHERCAT);
    wr_le16(raw(1) + OFF_BUS_TYPE, KX2_BUS_ETHERCAT);
    raw(1)[6908] = 2;
    raw(1)[6918] = 1;
    wr_le16(raw(1) + 6900, 0x1600);
    wr_le16(raw(1) + 6902, 0x1602);
    wr_le16(raw(1) + 6910, 0x1A03);
    auto* f = make<TKX2Frame_CanDS301_ECat_SyncMan_PDO>(&KX2node_ecat_sm_pdo, 1);
    EXPECT_EQ(f->Panel_rpdo_num_pdo_assign_dat->text(), "2");
    EXPECT_EQ(f->Panel_tpdo_num_pdo_assign_dat->text(), "1");
    EXPECT_EQ(f->Panel_smcomtype_number_dat->text(), "4");
    EXPECT_EQ(caption(f->Panel_smcomtype_number_str), "[1C00h,0] Sync Manager type number");
    EXPECT_EQ(caption(f->Panel_tpdo_num_pdo_assign), "[1C13h,0] Assigned RPDO number");
    const char* rpdo[5] = {"Assigned RPDO", "1600h", "1602h", "0h", "0h"};
    const char* tpdo[5] = {"Assigned TPDO", "1A03h", "0h", "0h", "0h"};
    for (int row = 0; row < 5; ++row) {
        EXPECT_EQ(f->assign_cell_text(false, 1, row), rpdo[row]);
        EXPECT_EQ(f->assign_cell_text(true, 1, row), tpdo[row]);
    }
    EXPECT_EQ(KX2sm_com_type_text(3), "3 Process data output (master to slave)");

    // The texts fill the counts again; a file loaded under the page shows its counts at once.
    raw(1)[6918] = 3;
    page_set_texts(&KX2node_ecat_sm_pdo, 1);
    EXPECT_EQ(f->Panel_tpdo_num_pdo_assign_dat->text(), "3");
    raw(1)[6908] = 4;
    page_show_values(&KX2node_ecat_sm_pdo, 1);
    EXPECT_EQ(f->Panel_rpdo_num_pdo_assign_dat->text(), "4");
}

// The drive's page polls its ten objects and takes the assignment the master changed.
TEST_F(Kx2Pdo, AssignmentFollowsTheDrive)
{
    link.set_bus_type(KX2_BUS_ETHERCAT);
    auto* f = make<TKX2Frame_CanDS301_ECat_SyncMan_PDO>(&KX2node_ecat_sm_pdo, 0);
    EXPECT_EQ(next_poll(f), (Entries{{0x1C12, 0},
                                     {0x1C13, 0},
                                     {0x1C12, 1},
                                     {0x1C12, 2},
                                     {0x1C12, 3},
                                     {0x1C12, 4},
                                     {0x1C13, 1},
                                     {0x1C13, 2},
                                     {0x1C13, 3},
                                     {0x1C13, 4}}));
    raw(4)[6918] = 2;
    wr_le16(raw(4) + 6912, 0x1A01);
    f->tick();
    EXPECT_EQ(f->Panel_tpdo_num_pdo_assign_dat->text(), "2");
    EXPECT_EQ(f->assign_cell_text(true, 1, 2), "1A01h");
}

// ---- sync-manager synchronisation page ---------------------------------------------------

// Output sync modes 0..2 by their table text, any other "-----"; the input sync mode
// the same way, filled and refreshed; times in decimal, supported modes in hexadecimal.
TEST_F(Kx2Pdo, SyncModesAndValues)
{
    link.set_bus_type(KX2_BUS_ETHERCAT);
    auto* f = make<TKX2Frame_CanDS301_ECat_SMSyncro>(&KX2node_ecat_sm_sync, 0);
    using Tab = KX2sm_sync_tab;
    const std::pair<std::uint16_t, const char*> modes[] = {
        {0, "[0] Free Run"}, {1, "[1] SM2 event"}, {2, "[2] DC Sync0"}, {7, "-----"}, {0xFFFF, "-----"}};
    for (const auto& [mode, text] : modes) {
        wr_le16(raw(0) + 6920, mode);
        wr_le16(raw(0) + 6952, mode);
        page_show_values(&KX2node_ecat_sm_sync, 0);
        EXPECT_EQ(f->tabs[0].dat[Tab::SYNC_MODE]->text(), text) << mode;
        EXPECT_EQ(f->tabs[1].dat[Tab::SYNC_MODE]->text(), text) << mode;
    }
    wr_le16(raw(4) + 6952, 2);
    wr_le32(raw(4) + 6956, 1000000);
    wr_le16(raw(4) + 6960, 0x0807);
    f->tick();
    EXPECT_EQ(f->tabs[1].dat[Tab::SYNC_MODE]->text(), "[2] DC Sync0");
    EXPECT_EQ(f->tabs[1].dat[Tab::CYCLE_TIME]->text(), "1000000");
    EXPECT_EQ(f->tabs[1].dat[Tab::SYNC_MODE_SUPP]->text(), "0807h");
    EXPECT_EQ(caption(f->tabs[1].str[Tab::DELAY_TIME]), "[1C33h,9] Delay time");
    EXPECT_EQ(f->GroupBox_DS301_synchronization->title(), "Synchronization");
}

// The visible tab's list is polled: output 1C32h, input 1C33h, subs 1, 2, 4, 5, 6, 9.
TEST_F(Kx2Pdo, SyncPagePollsTheVisibleTab)
{
    link.set_bus_type(KX2_BUS_ETHERCAT);
    auto* f = make<TKX2Frame_CanDS301_ECat_SMSyncro>(&KX2node_ecat_sm_sync, 0);
    const Entries output{{0x1C32, 1}, {0x1C32, 2}, {0x1C32, 4}, {0x1C32, 5}, {0x1C32, 6}, {0x1C32, 9}};
    const Entries input{{0x1C33, 1}, {0x1C33, 2}, {0x1C33, 4}, {0x1C33, 5}, {0x1C33, 6}, {0x1C33, 9}};
    EXPECT_EQ(next_poll(f), output);
    f->PageControl_smsyncro->setCurrentIndex(1);
    EXPECT_EQ(next_poll(f), input);
    f->PageControl_smsyncro->setCurrentIndex(0);
    EXPECT_EQ(next_poll(f), output);
}

}  // namespace
