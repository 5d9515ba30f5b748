// The KX1 CANopen DS301 pages: identity, communication data with the store commands,
// the error history and the PDO maps; the cells their grids show, what a click sends,
// the polling by tab, and the pages end to end against the simulated drive on a pty.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <algorithm>
#include <cstring>

#include "canopen/Ds301.h"
#include "controls/MemoUpDwx.h"
#include "core/Globvar.h"
#include "core/Utx.h"
#include "kx1/KX1main.h"
#include "kx1/KX1tree.h"
#include "kx1/fieldbus/KX1Frm_CanDS301.h"
#include "kx1/fieldbus/KX1Frm_CanDS301_Dat_Com.h"
#include "kx1/fieldbus/KX1Frm_CanDS301_Emerg_Store.h"
#include "kx1/fieldbus/KX1Frm_CanDS301_PDO_Map.h"
#include "link/Sercom.h"
#include "model/Kx1busx.h"
#include "model/Kx1init.h"
#include "platform/Ucontrols.h"
#include "platform/Uix.h"
#include "sim/Kx1sim.h"
#include "testutil.h"

namespace {

// A frame the link queued: command and payload.
struct Frame {
    std::uint8_t cmd;
    // The length, the command and the last two bytes of the frame are left out, so offsets here
    // are two lower than in the raw frame.
    std::vector<std::uint8_t> body;
};
std::vector<Frame> drain()
{
    std::vector<Frame> out;
    while (KX1ser_queue_count() > 0) {
        _Kx1_Tx_Node n;
        KX1ser_queue_next(n);
        const unsigned len = n.bytes[0];
        // The lower limit of 4 keeps the end of the range from falling before its start: a length
        // of 4 or less gives an empty body. A length of 12 gives bytes 2 to 9, the eight that
        // writes() asks for.
        out.push_back({n.bytes[1], std::vector<std::uint8_t>(n.bytes + 2, n.bytes + std::max(len, 4u) - 2)});
        KX1ser_queue_pop();
    }
    KX1ser_cancel_obj_list(nullptr);
    return out;
}
// A parameter write: index, subindex and value (drive byte order in the frame).
struct Write {
    std::uint16_t index;
    std::uint8_t sub;
    std::uint32_t value;
};
// The index is in body bytes 0 and 1, the subindex in 2 and the value in 4 to 7, high byte first;
// byte 3 is skipped. Bytes 10 0C 00 xx 00 00 FF FF read as 100Ch, subindex 0, value 65535. Shorter
// bodies are passed over.
std::vector<Write> writes(const std::vector<Frame>& frames)
{
    std::vector<Write> w;
    for (const Frame& f : frames)
        if (f.cmd == 4 && f.body.size() >= 8)
            w.push_back({std::uint16_t(f.body[0] << 8 | f.body[1]), f.body[2],
                         std::uint32_t(f.body[4]) << 24 | std::uint32_t(f.body[5]) << 16 | f.body[6] << 8 | f.body[7]});
    return w;
}
// The first object of each list read.
std::vector<std::uint16_t> list_heads(const std::vector<Frame>& frames)
{
    // Byte 0 of the body comes before the first entry, so the first index is in bytes 1 and 2.
    // Each list read adds one element, which lets a test check both how many were queued and where
    // they start.
    std::vector<std::uint16_t> h;
    for (const Frame& f : frames)
        if (f.cmd == 30 && f.body.size() >= 3)
            h.push_back(std::uint16_t(f.body[1] << 8 | f.body[2]));
    return h;
}
// Counts command 7 frames whose first body byte is the given subcode.
int queries(const std::vector<Frame>& frames, std::uint8_t sub)
{
    int n = 0;
    for (const Frame& f : frames)
        n += f.cmd == 7 && !f.body.empty() && f.body[0] == sub;
    return n;
}

std::uint8_t* img(int k) { return kx1par_bytes(Qx.kx1.par[k]); }
// The value goes in with the host's byte order, unlike the values in frames, which travel high
// byte first.
void put32(int k, std::size_t off, std::uint32_t v) { std::memcpy(img(k) + off, &v, 4); }

// The link as the pages see a served CANopen drive whose image was read: the port is
// open, but no link thread runs, so that writes and reads stay queued and can be looked at.
class Kx1Ds301 : public ::testing::Test {
protected:
    void SetUp() override
    {
        port = kx1sim_serve_pty(sim);
        // A fatal failure here makes gtest skip the test body, but TearDown() still runs.
        ASSERT_FALSE(port.empty());
        // Clearing the buffer and copying at most its size less one keeps the name terminated even
        // if it is cut short.
        std::memset(SetDat.com_port, 0, sizeof SetDat.com_port);
        std::memcpy(SetDat.com_port, port.data(), std::min(port.size(), sizeof SetDat.com_port - 1));
        ASSERT_EQ(KX1ser_open_port(115200), 1);
        SetDat.language = 1;
        // Type 2 is the CANopen one, set in both the drive image and the file image.
        Qx.kx1.par[0].bus_type = 2;
        Qx.kx1.par[1].bus_type = 2;
        Qx.kx1.link.tx_state = 2;
        Qx.kx1.link.flags = KX1_LINK_CONNECTED | KX1_LINK_IDENTIFIED | KX1_LINK_COMPATIBLE;
        Qx.kx1.link.image_flags = KX1_IMG_READY;
        Qx.kx1.link.link_mode = 1;
        // Bits 0x01 and 0x08 are both needed before the store buttons are enabled; 0x01 alone is
        // not enough.
        Qx.kx1.main.edit_state = 0x09;
    }
    void TearDown() override
    {
        // The queue is emptied first, then the port is closed, and only then is the simulator's
        // end of the pty taken away.
        drain();
        KX1ser_init_globals();  // closes the port
        kx1sim_stop_pty(port);
    }
    // The page is built directly for an image, 0 for the drive and 1 for the file, and refreshed
    // once, so a test sets the values it wants shown before calling this.
    template <class P>
    std::unique_ptr<P> page(int image)
    {
        auto p = std::make_unique<P>(image);
        p->refresh_all();
        p->Timer_com->stop();  // the test drives the ticks
        return p;
    }
    Kx1Sim sim;
    std::string port;
    TestClock clock;
};

// ---- cells and names ---------------------------------------------------------------------

TEST(Ds301Cells, StoreAlarmAndMappingCells)
{
    // These cell functions are called without a page or a link, so the language is the one global
    // set here.
    SetDat.language = 1;
    struct Bar {
        std::uint16_t done, total;
        std::uint32_t shown_total, shown_done;
    } bars[] = {{0, 0, 100, 0}, {2, 4, 4, 2}, {7, 4, 4, 7}};
    // A total of 0 is shown as 100, which gives an empty bar instead of one with no range. A done
    // count above the total, 7 of 4, is passed on unclamped.
    for (const Bar& b : bars) {
        const Ds301_store_entry e{0x65766173, b.done, b.total};
        const Can_cell c = ds301_store_cell(3, 2, &e, true, ds301_store_names[1]);
        EXPECT_EQ(c.kind, Can_cell::Progress);
        EXPECT_EQ(c.total, b.shown_total);
        EXPECT_EQ(c.done, b.shown_done);  // the painter fills a bar whose done passes its total
    }
    // Column 1 shows the value in hex, column 2 the name passed in and column 3 the progress. A
    // false fourth argument gives dashes in the progress column, and a null entry gives grey
    // cells, column 0 included.
    const Ds301_store_entry e{0x65766173, 1, 2};
    EXPECT_EQ(ds301_store_cell(1, 1, &e, true, ds301_store_names[0]).text, "65766173h");
    EXPECT_EQ(ds301_store_cell(2, 3, &e, true, ds301_store_names[2]).text, "Save DS402");
    EXPECT_EQ(ds301_store_cell(3, 1, &e, false, ds301_store_names[0]).text, "- - - - - - -");
    const Can_cell grey = ds301_store_cell(1, 1, nullptr, true, ds301_store_names[0]);
    EXPECT_EQ(grey.text, "-----");
    EXPECT_EQ(grey.colour, std::uint32_t(CL_GRAY));
    EXPECT_EQ(ds301_store_cell(0, 1, nullptr, true, ds301_store_names[0]).colour, std::uint32_t(CL_GRAY));

    // A value of 0 is an empty slot: "0h" with dashes for the name. Other values are padded to
    // eight digits and their name is red, unless the third argument is false, which turns the cell
    // grey.
    EXPECT_EQ(ds301_alarm_cell(1, 1, true, 0, {}).text, "0h");
    EXPECT_EQ(ds301_alarm_cell(2, 1, true, 0, {}).text, "-----");
    EXPECT_EQ(ds301_alarm_cell(1, 1, true, 0xFF05, {}).text, "0000FF05h");
    EXPECT_EQ(ds301_alarm_cell(2, 1, true, 0xFF05, "Overspeed").colour, std::uint32_t(CL_RED));
    EXPECT_EQ(ds301_alarm_cell(1, 1, false, 0xFF05, {}).colour, std::uint32_t(CL_GRAY));

    // Row 0 is the header, so its value is ignored; in the other rows 0 shows as "0h" without
    // padding.
    EXPECT_EQ(ds301_map_cell(1, 1, 0x60400010).text, "60400010h");
    EXPECT_EQ(ds301_map_cell(1, 8, 0).text, "0h");
    EXPECT_EQ(ds301_map_cell(1, 0, 0).text, "Mapped Data");
}

// The name depends on all 32 bits: FF05h is Overspeed, but 0001FF05h has none, and FF052340h has
// none although each of its halves is a known code. Zero and unknown codes give null, which
// callers must expect.
TEST(Ds301Cells, EmergencyValuesNameTheirAlarm)
{
    struct Case {
        std::uint32_t value;
        unsigned lang;
        const char* name;  // null: no alarm
    } cases[] = {
        {0x2340, 1, "Overcurrent"},
        {0xFF05, 1, "Overspeed"},
        {0xFF05, 0, "Sovravelocit\u00e0"},
        {0x8400, 2, "Vitesse d'erreur"},
        {0x7600, 1, "E2prom"},
        {0x8130, 2, "Node Guard"},
        {0x0001FF05, 1, nullptr},
        {0xFF052340, 1, nullptr},
        {0, 1, nullptr},
        {0xFF42, 1, nullptr},
    };
    for (const Case& c : cases) {
        const char* n = KX1can_emcy_alarm_name(c.value, c.lang);
        if (c.name)
            EXPECT_STREQ(n, c.name) << std::hex << c.value;
        else
            EXPECT_EQ(n, nullptr) << std::hex << c.value;
    }
}

// ---- identity --------------------------------------------------------------------------

TEST_F(Kx1Ds301, IdentityShowsDriveTextsPlainAndDashesOnTheFilePage)
{
    // Device type and vendor ID appear on both pages, while product code, revision, name and
    // version are dashed on the file page, even though the same globals are filled for both.
    KX1rt.can_device_type = 0x00020192;
    KX1rt.identity[0] = 0xA5;
    KX1rt.identity[1] = 0x10203;
    {
        std::lock_guard<std::mutex> g(Qx.kx1.link.rec_lock);
        // exactly 32 characters, then the version: the name must not run into it
        std::memcpy(Qx.kx1.link.drv.text1, "<b>ABCDEFGHIJKLMNOPQRSTUVWXYZ</b", 32);
        std::strcpy(Qx.kx1.link.drv.text2, "V 1.02");
    }
    auto p = page<TKX1Frame_CanDS301>(0);
    EXPECT_EQ(p->Panel_can_device_name_dat->text(), "<b>ABCDEFGHIJKLMNOPQRSTUVWXYZ</b");
    // With Qt's automatic format a text such as "<b>..." could be taken for markup, and the tags
    // would vanish from the name.
    EXPECT_EQ(p->Panel_can_device_name_dat->textFormat(), Qt::PlainText);
    EXPECT_EQ(p->Panel_can_software_version_dat->text(), "V 1.02");
    EXPECT_EQ(p->Panel_can_product_code_dat->text(), "00010203h");
    // The page is not shown on screen, so isVisible() would be false for every child;
    // isVisibleTo() tells whether this label itself was hidden.
    EXPECT_FALSE(p->Panel_can_serial_number_srt->isVisibleTo(p.get()));

    auto f = page<TKX1Frame_CanDS301>(1);
    EXPECT_EQ(f->Panel_can_device_type_dat->text(), "00020192h");
    EXPECT_EQ(f->Panel_can_vendor_ID_dat->text(), "000000A5h");
    for (QLabel* l : {f->Panel_can_product_code_dat, f->Panel_can_revision_number_dat, f->Panel_can_device_name_dat,
                      f->Panel_can_software_version_dat})
        EXPECT_EQ(l->text(), "-----");
    EXPECT_FALSE(f->Timer_com->isActive());
}

// The first tick and drain fix the starting point. At 150 ms the next tick queues nothing; 60 ms
// later, at 210, the 200 ms period has passed and one list read goes out with the two text
// queries.
TEST_F(Kx1Ds301, IdentityPollsEvery200msWithTheTextQueries)
{
    auto p = page<TKX1Frame_CanDS301>(0);
    p->tick();
    drain();
    clock.advance(150);
    p->tick();
    EXPECT_TRUE(drain().empty());
    clock.advance(60);
    p->tick();
    std::vector<Frame> f = drain();
    EXPECT_EQ(list_heads(f), std::vector<std::uint16_t>{0x1000});
    EXPECT_EQ(queries(f, 4), 1);
    EXPECT_EQ(queries(f, 5), 1);
    // a drive that stops answering leaves the values as they were
    const QString shown = p->Panel_can_revision_number_dat->text();
    // identity_l holds the polled values and identity the ones on show. Adding 1 makes them
    // differ, so a tick that copies is visible in the label.
    KX1rt.identity_l[2] = KX1rt.identity[2] + 1;
    Qx.kx1.link.flags = 0;
    p->tick();
    EXPECT_EQ(p->Panel_can_revision_number_dat->text(), shown);
    // The identified flag is left out, yet the polled value is taken: connected and compatible are
    // enough here.
    Qx.kx1.link.flags = KX1_LINK_CONNECTED | KX1_LINK_COMPATIBLE;
    p->tick();
    EXPECT_EQ(p->Panel_can_revision_number_dat->text(), ds301_hex32(KX1rt.identity_l[2]));
}

// ---- communication data and store commands -----------------------------------------------

TEST_F(Kx1Ds301, StoreButtonsFollowEditStateAndMemoryWrite)
{
    // The buttons need edit-state bits 0x01 and 0x08 together, so 0x09 and 0x0F enable them while
    // 0x01 or 0x08 alone does not. Bit 0x08 of stat_flags disables them even when the edit state
    // allows storing.
    auto p = page<TKX1Frame_CanDS301_Dat_Com>(0);
    struct Case {
        std::uint8_t edit_state;
        std::uint16_t stat_flags;
        bool enabled;
    } cases[] = {{0x09, 0, true}, {0x0F, 0, true}, {0x01, 0, false}, {0x08, 0, false}, {0x09, 0x08, false}};
    for (const Case& c : cases) {
        Qx.kx1.main.edit_state = c.edit_state;
        Qx.kx1.link.stat_flags = c.stat_flags;
        clock.advance(25);
        p->tick();
        for (QPushButton* b : {p->BitBtn_save0, p->BitBtn_save1, p->BitBtn_save2})
            EXPECT_EQ(b->isEnabled(), c.enabled) << int(c.edit_state) << " " << c.stat_flags;
    }
    // The last case leaves the busy bit set. It is cleared so that the file page is shown to be
    // disabled by its image and not by that bit.
    Qx.kx1.link.stat_flags = 0;
    auto f = page<TKX1Frame_CanDS301_Dat_Com>(1);
    EXPECT_FALSE(f->BitBtn_save0->isEnabled());
    EXPECT_EQ(f->store_cell(1, 1).text, "-----");
    EXPECT_EQ(f->store_cell(0, 2).colour, std::uint32_t(CL_GRAY));
    EXPECT_FALSE(f->Timer_com->isActive());
}

// Grid row r shows can_tab[r - 1] and belongs to subindex r of 1010h, so BitBtn_save1, row 2 and
// can_tab[1] are the same store command.
TEST_F(Kx1Ds301, StoreClickSendsTheSignatureAndTheGridShowsTheDrive)
{
    auto p = page<TKX1Frame_CanDS301_Dat_Com>(0);
    {
        std::lock_guard<std::mutex> g(Qx.kx1.link.rec_lock);
        for (int i = 0; i < 3; ++i)
            Qx.kx1.link.drv.can_tab[i] = {1, 0, 0};
    }
    clock.advance(25);
    p->tick();
    EXPECT_EQ(p->store_cell(1, 2).text, "00000001h");
    // Drops the frames the tick queued, so that what is counted next comes from the click.
    drain();
    p->BitBtn_save1->click();
    const std::vector<Write> w = writes(drain());
    ASSERT_EQ(w.size(), 1u);
    EXPECT_EQ(w[0].index, 0x1010);
    EXPECT_EQ(w[0].sub, 2);
    EXPECT_EQ(w[0].value, DS301_STORE_SIGNATURE);
    // the record differs from the last answer: the next refresh shows the drive's answer
    clock.advance(25);
    // The cell reads the same before the click and after the refresh, so the redraw count is what
    // shows that the grid was painted again.
    const int before = p->StringGrid_par_write->redraws;
    p->tick();
    EXPECT_EQ(p->store_cell(1, 2).text, "00000001h");
    EXPECT_GT(p->StringGrid_par_write->redraws, before);
    {
        std::lock_guard<std::mutex> g(Qx.kx1.link.rec_lock);
        // The fields are value, done and total: 3 of 4 becomes the progress cell in column 3.
        Qx.kx1.link.drv.can_tab[1] = {DS301_STORE_SIGNATURE, 3, 4};
    }
    clock.advance(25);
    p->tick();
    const Can_cell bar = p->store_cell(3, 2);
    EXPECT_EQ(bar.kind, Can_cell::Progress);
    EXPECT_EQ(bar.done, 3u);
    EXPECT_EQ(bar.total, 4u);
    EXPECT_GE(queries(drain(), 6), 1);  // the store status is asked for while the queue is short
    // without PC control nothing is sent
    Qx.kx1.main.edit_state = 0x01;
    p->set_edit_state(0x01);
    // The slot is called directly because Qt ignores click() on a disabled button; this way the
    // check inside the slot is what gets tested.
    p->BitBtn_save0Click();
    EXPECT_TRUE(writes(drain()).empty());
}

TEST_F(Kx1Ds301, CommunicationEditsRangeAndCobIds)
{
    // Both values are set before the page is made, because its first refresh reads them from the
    // image.
    Qx.kx1.par[0].can_guard_time = 100;
    Qx.kx1.par[0].can_cob_emcy = 0x81;
    auto p = page<TKX1Frame_CanDS301_Dat_Com>(0);
    EXPECT_EQ(p->Panel_can_COB_ID_emergency_dat->text(), "00000081h");
    drain();
    // 65535 is the largest 16-bit value and has to reach the frame whole. The writes are queued in
    // the order the fields were entered.
    type_enter(p->guard_time.get(), "65535");
    type_enter(p->life_time_factor.get(), "3");
    const std::vector<Write> w = writes(drain());
    ASSERT_EQ(w.size(), 2u);
    EXPECT_EQ(w[0].index, 0x100C);
    EXPECT_EQ(w[0].value, 65535u);
    EXPECT_EQ(w[1].index, 0x100D);
    EXPECT_EQ(w[1].value, 3u);
    // polled COB-IDs are taken whenever the image is valid
    Qx.kx1.par[4].can_sdo_server = 0x601;
    p->tick();
    EXPECT_EQ(p->Panel_sdo_cob_id_Server_dat->text(), "00000601h");
}

// ---- error history ---------------------------------------------------------------------

TEST_F(Kx1Ds301, ErrorHistoryGridAndClear)
{
    // The 33 bytes are eight 4-byte entries, 1540 to 1571, and the byte at 1572. Images 0 and 4
    // start out equal, so the first difference is the one the test makes.
    std::memset(img(0) + 1540, 0, 33);
    std::memset(img(4) + 1540, 0, 33);
    auto p = page<TKX1Frame_CanDS301_Emerg_Store>(0);
    for (int r = 1; r <= 8; ++r) {
        EXPECT_EQ(p->alarm_cell(1, r).text, "0h");
        EXPECT_EQ(p->alarm_cell(2, r).text, "-----");
    }
    // only the last entry changes: the whole list is taken and the grid repainted
    put32(4, 1540 + 28, 0xFF05);
    const int before = p->StringGrid_alarm->redraws;
    p->tick();
    EXPECT_EQ(p->StringGrid_alarm->redraws, before + 1);
    EXPECT_EQ(p->alarm_cell(2, 8).text, "Overspeed");
    EXPECT_EQ(p->alarm_cell(2, 8).colour, std::uint32_t(CL_RED));
    // The change has been taken over, so both images agree again and this tick must not repaint.
    p->tick();
    EXPECT_EQ(p->StringGrid_alarm->redraws, before + 1);

    SetDat.language = 0;
    // set_texts() renews the fixed titles, while the alarm names are looked up in the current
    // language when a cell is asked for.
    p->set_texts();
    EXPECT_EQ(p->GroupBox_can_alarm_lis->title(), "[1003h,1..8] Lista Allarmi");
    EXPECT_EQ(p->alarm_cell(2, 8).text, "Sovravelocit\u00e0");
    SetDat.language = 1;

    drain();
    img(0)[1572] = 1;
    // Enabled by hand, since a disabled button would swallow the click and no tick has run since
    // the byte at 1572 was set.
    p->BitBtn_canc_mem_alarm->setEnabled(true);
    p->BitBtn_canc_mem_alarm->click();
    const std::vector<Write> w = writes(drain());
    // In CANopen, writing 0 to subindex 0 of 1003h clears the error history.
    ASSERT_EQ(w.size(), 1u);
    EXPECT_EQ(w[0].index, 0x1003);
    EXPECT_EQ(w[0].sub, 0);
    EXPECT_EQ(w[0].value, 0u);

    // the drive-file page: dashes, no button, grey grid
    auto f = page<TKX1Frame_CanDS301_Emerg_Store>(1);
    EXPECT_EQ(f->Panel_can_number_errors_dat->text(), "-----");
    EXPECT_FALSE(f->BitBtn_canc_mem_alarm->isEnabled());
    EXPECT_EQ(f->alarm_cell(1, 3).colour, std::uint32_t(CL_GRAY));
    // no drive: grey on the drive page too
    Qx.kx1.link.flags = 0;
    // No tick is needed: the cell checks the link flags each time it is asked for.
    EXPECT_EQ(p->alarm_cell(2, 8).text, "-----");
    EXPECT_EQ(p->alarm_cell(2, 8).colour, std::uint32_t(CL_GRAY));
}

// ---- PDO maps --------------------------------------------------------------------------

TEST_F(Kx1Ds301, PdoPagesShowTypesInhibitAndMappings)
{
    // Everything is set in image 1, the file image, so the texts come from stored values with no
    // polling involved.
    const std::uint8_t types[4] = {0, 240, 252, 255};
    for (int n = 0; n < 4; ++n) {
        Qx.kx1.par[1].can_tpdo_com[n].trans_type = types[n];
        Qx.kx1.par[1].can_rpdo_com[n].trans_type = types[n];
    }
    // The stored number is ten times the one shown, so 100 reads "10.0" and 5 reads "0.5".
    Qx.kx1.par[1].can_tpdo_com[0].inhibit_time = 100;
    Qx.kx1.par[1].can_tpdo_com[1].inhibit_time = 5;
    Qx.kx1.par[1].can_tpdo_com[2].cob_id = 0x381;
    Qx.kx1.par[1].can_tpdo_map[2].entry[0] = 0x60400010;
    // Grid row r shows entry[r - 1]: row 1 has the mapped object, and row 2, which was not set,
    // shows "0h".
    Qx.kx1.par[1].can_tpdo_map[2].count = 1;
    auto t = page<TKX1Frame_CanDS301_TPDO_Map>(1);
    const char* type_texts[4] = {"0 - (Acyclic-Sync)", "240 - (Cyclic-Sync)", "252 - (Sync-RTR)",
                                 "255 - (Async-Device)"};
    for (int n = 0; n < 4; ++n)
        EXPECT_EQ(t->pdo[n].transmission_type_dat->text(), type_texts[n]);
    EXPECT_EQ(t->pdo[0].inhibit_time_dat->text(), "10.0");
    EXPECT_EQ(t->pdo[1].inhibit_time_dat->text(), "0.5");
    EXPECT_EQ(t->pdo[2].cob_id_dat->text(), "00000381h");
    EXPECT_EQ(t->pdo[2].number_dat->text(), "1");
    EXPECT_EQ(t->pdo[2].grid->at(1, 1).text, "60400010h");
    EXPECT_EQ(t->pdo[2].grid->at(1, 2).text, "0h");
    // The object number is the base plus the zero-based PDO index: 1A00h + 3 for the fourth TPDO,
    // and 1600h + 0 for the first RPDO below.
    EXPECT_EQ(t->pdo[3].list_box->title(), "[1A03h,1..8] PDO List");
    EXPECT_FALSE(t->Timer_com->isActive());

    auto r = page<TKX1Frame_CanDS301_RPDO_Map>(1);
    // Receive PDOs have no inhibit time field, so this pointer is null and code that handles both
    // pages must check it.
    EXPECT_EQ(r->pdo[1].inhibit_time_dat, nullptr);
    EXPECT_EQ(r->pdo[0].list_box->title(), "[1600h,1..8] PDO List");
    EXPECT_EQ(r->PageControl->tabText(3), "RPDO4");
}

// Each tab change followed by 150 ms gives exactly one list read, starting at the communication
// object of that tab: 1802h for tab 2. Reading just the PDO in view keeps the others off the
// queue.
TEST_F(Kx1Ds301, OnlyTheSelectedPdoIsPolled)
{
    auto p = page<TKX1Frame_CanDS301_TPDO_Map>(0);
    for (int tab : {0, 2, 3}) {
        drain();
        p->PageControl->setCurrentIndex(tab);
        clock.advance(150);
        p->tick();
        EXPECT_EQ(list_heads(drain()), std::vector<std::uint16_t>{std::uint16_t(0x1800 + tab)}) << tab;
    }
    // a polled mapping change of another PDO is taken, its grid repainted
    Qx.kx1.par[4].can_tpdo_map[1].entry[7] = 0x60410010;
    const int before = p->pdo[1].grid->redraws;
    p->tick();
    EXPECT_EQ(p->pdo[1].grid->redraws, before + 1);
    // The polled entry is also copied into image 0, the one the page shows.
    EXPECT_EQ(Qx.kx1.par[0].can_tpdo_map[1].entry[7], 0x60410010u);
    Qx.kx1.par[4].can_tpdo_com[1].inhibit_time = 25;
    // The clock has not moved since the last poll: taking values over from image 4 happens on each
    // of these ticks and does not wait for the polling period.
    p->tick();
    EXPECT_EQ(p->pdo[1].inhibit_time_dat->text(), "2.5");
}

}  // namespace
