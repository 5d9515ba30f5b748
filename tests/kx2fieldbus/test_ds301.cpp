// The DS301 identity, communication data and alarm store pages on the fake link: the
// store sequence (pause, signature write, progress, the button rule, when the state is
// asked for, requests dropped with the link or the drive), the identity queries riding
// on accepted list reads, the alarm names of the error field and the clear button, and
// what the drive file window shows.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <cstring>
#include <mutex>

#include "core/Globvar.h"
#include "core/Vpage.h"
#include "kx2/fieldbus/KX2Frm_CanDS301.h"
#include "kx2/fieldbus/KX2Frm_CanDS301_Dat_Com.h"
#include "kx2/fieldbus/KX2Frm_CanDS301_Emerg_Store.h"
#include "kx2/main/Kx2treelist.h"
#include "kx2fieldbus/Fbpage.h"
#include "kx2pages/Kx2fakelink.h"
#include "link/Comx.h"
#include "link/Kx2ident.h"
#include "model/Kx2rt.h"

namespace {

constexpr std::uint32_t SIGNATURE = 0x65766173u;

template <class P>
P* page(const _Page_Node* node, int image)
{
    return dynamic_cast<P*>(page_of(node, image));
}

void set_store_landing(std::uint32_t value, std::uint16_t done, std::uint16_t total)
{
    std::lock_guard<std::mutex> g(Qx.kx2.link.data_lock);
    std::memcpy(KX2rt.can_store_l, &value, 4);
    std::memcpy(KX2rt.can_store_l + 4, &done, 2);
    std::memcpy(KX2rt.can_store_l + 6, &total, 2);
}

std::uint32_t store_value()
{
    std::uint32_t v;
    std::memcpy(&v, KX2rt.can_store, 4);
    return v;
}

void set_drive_state(std::uint8_t state)
{
    std::lock_guard<std::mutex> g(Qx.kx2.link.data_lock);
    Qx.kx2.link.stat.state = state;
}

// Drive queries (command 7) among requests, by sub-code.
std::vector<int> queries(const std::vector<Kx2Request>& sent)
{
    std::vector<int> out;
    for (const Kx2Request& r : sent)
        if (r.cmd == 7)
            out.push_back(r.frame[2]);
    return out;
}

int count_cmd(const std::vector<Kx2Request>& sent, std::uint8_t cmd)
{
    int n = 0;
    for (const Kx2Request& r : sent)
        n += r.cmd == cmd;
    return n;
}

class Ds301 : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetDat.language = 1;
        saved_flags = SetDat.kx2_flags;
        saved_file_bus = kx2_image16(1, 90);
        link.set_bus_type(KX2_BUS_CANOPEN);
        kx2_set_image16(1, 90, KX2_BUS_CANOPEN);  // a CANopen drive file
        link.set_edit_state(0x09);
        set_drive_state(0);
        std::memset(KX2rt.can_store, 0, sizeof KX2rt.can_store);
        std::memset(KX2rt.can_store_l, 0, sizeof KX2rt.can_store_l);
        area.resize(800, 700);
        area.show();
    }
    void TearDown() override
    {
        for (const _Page_Node* n : {&KX2node_can_ds301, &KX2node_ds301_comm, &KX2node_ds301_alarm})
            for (int image : {0, 1})
                page_destroy(n, image);
        SetDat.kx2_flags = saved_flags;
        kx2_set_image16(1, 90, saved_file_bus);
        set_drive_state(0);
    }
    TKX2Frame_CanDS301_Dat_Com* comm(int image = 0)
    {
        page_create(&KX2node_ds301_comm, image, &area);
        auto* f = page<TKX2Frame_CanDS301_Dat_Com>(&KX2node_ds301_comm, image);
        link.take();
        return f;
    }
    // One tick after the store spacing.
    std::vector<Kx2Request> store_tick(TKX2Frame_CanDS301_Dat_Com* f)
    {
        link.tick(21);
        f->tick();
        return link.take();
    }

    Kx2FakeLink link;
    QWidget area;
    std::uint8_t saved_flags = 0;
    std::uint16_t saved_file_bus = 0;
};

// ---- communication data: store ----------------------------------------------------------

// The click raises the request; the next store run puts the signature in with zero
// progress (entry and landing copy), rests the page timer and its reads and starts the
// single-shot pause without writing; the end of the pause restarts the timer and writes the
// signature to 1010h,1 once. The grid then follows the progress the drive reports.
TEST_F(Ds301, StoreSequencePauseThenSignatureWriteThenProgress)
{
    TKX2Frame_CanDS301_Dat_Com* f = comm();
    ASSERT_TRUE(f->BitBtn_save0->isEnabled());
    set_store_landing(0, 3, 9);
    store_tick(f);  // old progress taken
    link.answer_list();
    link.tick(50);  // a list read would be due
    f->BitBtn_save0->click();
    EXPECT_TRUE(f->store_requested());
    const auto sent = store_tick(f);
    EXPECT_EQ(count_cmd(sent, 4), 0) << "no write before the pause ended";
    EXPECT_EQ(count_cmd(sent, 30), 0) << "no list read once the pause starts";
    EXPECT_FALSE(f->store_requested());
    EXPECT_TRUE(f->store_pause->isActive());
    EXPECT_TRUE(f->store_pause->isSingleShot());
    EXPECT_EQ(f->store_pause->interval(), 500);
    EXPECT_FALSE(fb_timer_active(f));
    EXPECT_EQ(store_value(), SIGNATURE);
    EXPECT_EQ(std::memcmp(KX2rt.can_store + 4, "\0\0\0\0", 4), 0);
    EXPECT_EQ(std::memcmp(KX2rt.can_store_l + 4, "\0\0\0\0", 4), 0);
    Can_cell bar = f->store_cell(3, 1);
    EXPECT_EQ(bar.kind, Can_cell::Progress);
    EXPECT_EQ(bar.total, 100u) << "zero progress: an empty bar";
    EXPECT_EQ(bar.done, 0u);

    f->store_pause_done();
    const auto writes = link.take(4);
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes[0].index, 0x1010);
    EXPECT_EQ(writes[0].subindex, 1);
    EXPECT_EQ(writes[0].value, SIGNATURE);
    EXPECT_TRUE(fb_timer_active(f));
    f->store_pause_done();  // a second timeout writes nothing more
    EXPECT_TRUE(link.take(4).empty());

    set_store_landing(SIGNATURE, 2, 4);
    store_tick(f);
    bar = f->store_cell(3, 1);
    EXPECT_EQ(bar.kind, Can_cell::Progress);
    EXPECT_EQ(bar.done, 2u);
    EXPECT_EQ(bar.total, 4u);
    EXPECT_EQ(f->store_cell(1, 1).text, "65766173h");
    EXPECT_EQ(f->store_cell(2, 1).text, "Save all");
}

// The button is enabled exactly while the drive answers, the PC may edit and the drive
// does not hold writes back; a click that reaches the handler while the rule says no
// raises no request.
TEST_F(Ds301, StoreButtonRuleAndClickRecheck)
{
    struct Case {
        std::uint8_t edit, drive_state;
        bool allowed;
    } cases[] = {
        {0x09, 0x00, true}, {0x0F, 0x60, true}, {0x01, 0x00, false}, {0x08, 0x00, false}, {0x09, 0x08, false},
    };
    TKX2Frame_CanDS301_Dat_Com* f = comm();
    for (const Case& c : cases) {
        SCOPED_TRACE("edit " + std::to_string(c.edit) + " state " + std::to_string(c.drive_state));
        link.set_edit_state(c.edit);
        set_drive_state(c.drive_state);
        store_tick(f);
        EXPECT_EQ(f->BitBtn_save0->isEnabled(), c.allowed);
        f->BitBtn_save0Click();
        EXPECT_EQ(f->store_requested(), c.allowed);
        f->show_values();  // drops it
        EXPECT_FALSE(f->store_requested());
    }
    // The rule turns false during the pause: nothing is written.
    link.set_edit_state(0x09);
    set_drive_state(0);
    store_tick(f);
    f->BitBtn_save0Click();
    store_tick(f);
    ASSERT_TRUE(f->store_pause->isActive());
    set_drive_state(0x08);
    f->store_pause_done();
    EXPECT_TRUE(link.take(4).empty());
}

// The drive's store state is asked for while fewer than 2 requests wait in the queue.
TEST_F(Ds301, StoreStateQueryOnlyWithShortQueue)
{
    TKX2Frame_CanDS301_Dat_Com* f = comm();
    EXPECT_EQ(queries(store_tick(f)), std::vector<int>{6});
    KX2com_send_cmd_val(1, 1);
    EXPECT_EQ(queries(store_tick(f)), std::vector<int>{6});
    KX2com_send_cmd_val(1, 1);
    KX2com_send_cmd_val(2, 2);
    EXPECT_TRUE(queries(store_tick(f)).empty());
}

// A request belongs to the drive it was raised for: a link stop or an identification
// (another drive, or the link back) before the store run or during the pause drops it.
TEST_F(Ds301, StoreRequestDroppedOnLinkStopOrIdentityChange)
{
    enum When { LinkStopBeforeRun, IdentityBeforeRun, LinkStopInPause, ReconnectInPause, IdentityInPause };
    for (When w : {LinkStopBeforeRun, IdentityBeforeRun, LinkStopInPause, ReconnectInPause, IdentityInPause}) {
        SCOPED_TRACE(int(w));
        TKX2Frame_CanDS301_Dat_Com* f = comm();
        store_tick(f);
        f->BitBtn_save0Click();
        ASSERT_TRUE(f->store_requested());
        const bool in_pause = w >= LinkStopInPause;
        if (in_pause) {
            store_tick(f);
            ASSERT_TRUE(f->store_pause->isActive());
        }
        if (w == LinkStopBeforeRun || w == LinkStopInPause || w == ReconnectInPause)
            link.set_connected(false);
        if (w == LinkStopBeforeRun)
            store_tick(f);  // the run sees the link down
        if (w != LinkStopInPause) {
            // the link identifies the drive again (or another one) when it comes back
            ++KX2com_ident_count;
            link.set_connected(true);
        }
        if (in_pause)
            f->store_pause_done();
        else
            store_tick(f);
        link.set_connected(true);
        store_tick(f);
        EXPECT_FALSE(f->store_pause->isActive());
        EXPECT_TRUE(link.take(4).empty());
        EXPECT_FALSE(f->store_requested());
        page_destroy(&KX2node_ds301_comm, 0);
    }
}

// ---- identity ---------------------------------------------------------------------------

// Every 200 ms the 4-entry list read, and the name and version queries only when the
// read was accepted: none while another list read is pending.
TEST_F(Ds301, IdentityQueriesOnlyAfterAcceptedListRead)
{
    page_create(&KX2node_can_ds301, 0, &area);
    auto* f = page<TKX2Frame_CanDS301>(&KX2node_can_ds301, 0);
    link.take();
    link.answer_list();
    link.tick(201);
    f->tick();
    auto sent = link.take();
    ASSERT_EQ(count_cmd(sent, 30), 1);
    for (const Kx2Request& r : sent) {
        if (r.cmd == 30) {
            EXPECT_EQ(r.entries, (std::vector<std::pair<std::uint16_t, std::uint8_t>>{
                                     {0x1000, 0}, {0x1018, 1}, {0x1018, 2}, {0x1018, 3}}));
        }
    }
    EXPECT_EQ(queries(sent), (std::vector<int>{4, 5}));
    link.tick(100);
    f->tick();
    EXPECT_TRUE(link.take().empty()) << "within the spacing";
    link.tick(150);  // the read still pending: refused
    f->tick();
    EXPECT_TRUE(link.take().empty());
    link.answer_list();
    link.tick(10);
    f->tick();
    sent = link.take();
    EXPECT_EQ(count_cmd(sent, 30), 1);
    EXPECT_EQ(queries(sent), (std::vector<int>{4, 5}));
}

// Landing texts and values reach the panels; a 32-byte field without terminator is shown
// as its 32 characters and no more.
TEST_F(Ds301, IdentityRefreshFromLandingValues)
{
    page_create(&KX2node_can_ds301, 0, &area);
    auto* f = page<TKX2Frame_CanDS301>(&KX2node_can_ds301, 0);
    {
        std::lock_guard<std::mutex> g(Qx.kx2.link.data_lock);
        std::memcpy(KX2rt.can_device_name_l, "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345", 32);  // no room for a terminator
        std::memcpy(KX2rt.can_sw_version_l, "Software Vers: 4.11\0", 20);
        const std::uint32_t code = 787556;
        std::memcpy(&KX2rt.can_product_code_l, &code, 4);
    }
    f->tick();
    EXPECT_EQ(f->Panel_can_device_name_dat->text(), "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345");
    EXPECT_EQ(f->Panel_can_software_version_dat->text(), "Software Vers: 4.11");
    EXPECT_EQ(f->Panel_can_product_code_dat->text(), "000C0464h");
}

// ---- alarm store ------------------------------------------------------------------------

// The alarm of an entry comes from its upper 16 bits whatever the lower ones hold, on
// both product-line tables; unknown codes, code 0 (the tables' unused slots) and codes
// beyond the named alarms show "-----" with the code still shown; 0 shows "0h".
TEST_F(Ds301, AlarmGridNamesFromUpperBits)
{
    struct Case {
        std::uint32_t entry;
        const char *code, *alarm;
        std::uint32_t colour;
    } cases[] = {
        {0x23400012u, "23400012h", "Overcurrent", 0x0000FFu},
        {0x2340FFFFu, "2340FFFFh", "Overcurrent", 0x0000FFu},
        {0x76000000u, "76000000h", "E2prom", 0x0000FFu},
        {0x00002340u, "00002340h", "-----", 0},
        {0x12340000u, "12340000h", "-----", 0},
        {0xFF140000u, "FF140000h", "-----", 0},
        {0u, "0h", "-----", 0},
    };
    for (unsigned line : {0u, 2u}) {
        SetDat.kx2_flags = std::uint8_t((SetDat.kx2_flags & ~0x18u) | (line << 3));
        page_create(&KX2node_ds301_alarm, 0, &area);
        auto* f = page<TKX2Frame_CanDS301_Emerg_Store>(&KX2node_ds301_alarm, 0);
        for (int row = 1; row <= 7; ++row) {
            const Case& c = cases[row - 1];
            std::memcpy(Qx.kx2.par[4].raw + 6476 + 4 * (row - 1), &c.entry, 4);
        }
        f->tick();  // the polled field taken
        for (int row = 1; row <= 7; ++row) {
            const Case& c = cases[row - 1];
            SCOPED_TRACE("line " + std::to_string(line) + " row " + std::to_string(row));
            EXPECT_EQ(f->alarm_cell(1, row).text, c.code);
            EXPECT_EQ(f->alarm_cell(2, row).text, c.alarm);
            EXPECT_EQ(f->alarm_cell(2, row).colour, c.colour);
        }
        page_destroy(&KX2node_ds301_alarm, 0);
    }
}

// The clear button writes 0 to 1003h,0 for the connected drive only while the access
// rule of 1001h allows it; the drive file's copy is disabled and writes nothing.
TEST_F(Ds301, ClearButtonWritesOnlyForImage0WhenAllowed)
{
    struct Case {
        int image;
        std::uint8_t edit;
        bool writes;
    } cases[] = {{0, 0x09, true}, {0, 0x01, false}, {0, 0x00, false}, {1, 0x09, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE("image " + std::to_string(c.image) + " edit " + std::to_string(c.edit));
        link.set_edit_state(c.edit);
        Qx.kx2.par[c.image].raw[6508] = 3;
        page_create(&KX2node_ds301_alarm, c.image, &area);
        auto* f = page<TKX2Frame_CanDS301_Emerg_Store>(&KX2node_ds301_alarm, c.image);
        link.take();
        EXPECT_EQ(f->BitBtn_canc_mem_alarm->isEnabled(), c.writes);
        f->BitBtn_canc_mem_alarmClick();  // also when a stale click comes
        const auto w = link.take(4);
        if (c.writes) {
            ASSERT_EQ(w.size(), 1u);
            EXPECT_EQ(w[0].index, 0x1003);
            EXPECT_EQ(w[0].subindex, 0);
            EXPECT_EQ(w[0].value & 0xFF, 0u);
        } else {
            EXPECT_TRUE(w.empty());
            EXPECT_EQ(Qx.kx2.par[c.image].raw[6508], 3);
        }
        page_destroy(&KX2node_ds301_alarm, c.image);
    }
}

// ---- drive file window ------------------------------------------------------------------

// Image 1: device type and vendor ID and COB-ID SYNC from the last values, dashes for
// the drive's own identity and for the alarm values, grey grids, no store, no clear.
TEST_F(Ds301, DriveFileWindowShowsDashes)
{
    KX2rt.can_device_type = 0x00020192u;
    KX2rt.can_cob_sync = 0x80u;
    page_create(&KX2node_can_ds301, 1, &area);
    auto* id = page<TKX2Frame_CanDS301>(&KX2node_can_ds301, 1);
    EXPECT_EQ(id->Panel_can_device_type_dat->text(), "00020192h");
    for (QLabel* l : {id->Panel_can_product_code_dat, id->Panel_can_revision_number_dat, id->Panel_can_device_name_dat,
                      id->Panel_can_software_version_dat})
        EXPECT_EQ(l->text(), "-----") << l->objectName().toStdString();
    EXPECT_FALSE(fb_timer_active(id));

    TKX2Frame_CanDS301_Dat_Com* c = comm(1);
    EXPECT_EQ(c->Panel_can_cob_id_sync_dat->text(), "00000080h");
    EXPECT_FALSE(c->BitBtn_save0->isEnabled());
    EXPECT_EQ(c->store_cell(1, 1).text, "-----");
    EXPECT_EQ(c->store_cell(0, 1).colour, 0x808080u);

    page_create(&KX2node_ds301_alarm, 1, &area);
    auto* a = page<TKX2Frame_CanDS301_Emerg_Store>(&KX2node_ds301_alarm, 1);
    for (QLabel* l : {a->Panel_can_error_register_dat, a->Panel_can_error_code_dat, a->Panel_can_number_errors_dat})
        EXPECT_EQ(l->text(), "-----") << l->objectName().toStdString();
    EXPECT_EQ(a->alarm_cell(2, 1).text, "-----");
    EXPECT_FALSE(a->BitBtn_canc_mem_alarm->isEnabled());
    EXPECT_TRUE(link.take().empty());
}

}  // namespace

namespace {
// A drive of another fieldbus comes while a DS301 page is still shown (the tree follows
// later): the pages look nothing up in a dictionary that lacks their objects (no
// message box) and ask nothing of the drive.
TEST_F(Ds301, PagesKeepStillUnderAnotherFieldbus)
{
    for (const _Page_Node* n : {&KX2node_can_ds301, &KX2node_ds301_comm, &KX2node_ds301_alarm}) {
        page_create(n, 0, &area);
        Vpage* f = page_of(n, 0);
        ASSERT_TRUE(f);
        link.set_bus_type(KX2_BUS_MODBUS);
        link.take();
        page_show_values(n, 0);
        page_set_texts(n, 0);
        page_set_edit_state(n, 0x09);
        link.tick(300);
        fb_tick(f);
        EXPECT_TRUE(link.take().empty());
        page_destroy(n, 0);
        link.set_bus_type(KX2_BUS_CANOPEN);
    }
}
}  // namespace
