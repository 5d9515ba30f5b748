// The EtherCAT state, watchdog, DC sync and SyncManager pages on the fake link: the
// register decoding tables, the ESC register mirror rows, the list reads each page
// queues, what the pages show from polled values, for the file window and when the
// link stops and comes back.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>

#include <cstddef>
#include <cstring>
#include <string>

#include "core/Bytes.h"
#include "core/Globvar.h"
#include "core/Vpage.h"
#include "kx2/fieldbus/KX2Frm_Ecat_DC_Sync.h"
#include "kx2/fieldbus/KX2Frm_Ecat_SyncManager.h"
#include "kx2/fieldbus/KX2Frm_Ecat_WatchDog.h"
#include "kx2/fieldbus/KX2Frm_Ecat_bus.h"
#include "kx2/fieldbus/Kx2ecatctrl.h"
#include "kx2/main/Kx2treelist.h"
#include "kx2fieldbus/Fbpage.h"
#include "kx2pages/Kx2fakelink.h"
#include "model/Kx2busx.h"
#include "model/Kx2rt.h"

namespace {

using Entries = std::vector<std::pair<std::uint16_t, std::uint8_t>>;

// The casts are unchecked, so the caller must pass a widget that really is a QLabel here, or a
// Upanel for caption().
QString text(QWidget* w) { return static_cast<QLabel*>(w)->text(); }
QString caption(QWidget* w) { return static_cast<Upanel*>(w)->caption(); }

// ---- decoding tables -----------------------------------------------------------------------

TEST(EcatTexts, AlStateIndexAndName)
{
    // Status and index do not run in step: 02h gives 1, 04h gives 2 and 08h gives 3. 00h lands on
    // Pre-Operational rather than Init, and 03h on Init. 12h is 10h plus 02h and must give the
    // same index as plain 02h.
    struct Case {
        std::uint8_t status;
        int index;
        const char* name;
    } cases[] = {
        {0x00, 1, "Pre-Operational"},
        {0x01, 0, "Init"},
        {0x02, 1, "Pre-Operational"},
        {0x03, 0, "Init"},
        {0x04, 2, "Safe-Operational"},
        {0x08, 3, "Operational"},
        {0x12, 1, "Pre-Operational"},  // the error indication
                                       // bit is not decoded
        {0x14, 2, "Safe-Operational"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        // The name is looked up through the index just checked, the same path a status byte takes
        // to its text, so a shift in either table shows up here.
        EXPECT_EQ(KX2ecat_al_state_index(c.status), c.index);
        EXPECT_EQ(KX2ecat_state_name(KX2ecat_al_state_index(c.status)), c.name);
    }
    // Valid indexes are 0 to 3. The values just outside at both ends must give dashes instead of
    // reading past the names.
    EXPECT_EQ(KX2ecat_state_name(4), "-----");
    EXPECT_EQ(KX2ecat_state_name(-1), "-----");
}

TEST(EcatTexts, AlStatusCodeTableIsBoundsChecked)
{
    // Two kinds of unknown code are told apart. Gaps inside the table, such as 0003h or 005Fh,
    // carry filler texts of their own, while codes after the last entry, 0060h, give dashes. 0061h
    // is the first of those, and FFFFh is the largest a 16-bit register can hold.
    struct Case {
        unsigned code;
        const char* text;
    } cases[] = {
        {0x0000, "No error Any Current state"},
        {0x0003, "Null-code Status"},
        {0x0010, "Null-code Status"},
        {0x0011, "Invalid requested state change"},
        {0x0016, "Invalid mailbox configuration"},
        {0x001B, "Sync manager watchdog"},
        {0x002D, "No Sync error"},
        {0x002E, "No-code Status"},
        {0x0037, "DC Sync1 Cycle Time"},
        {0x0040, "No-code Status"},
        {0x0045, "MBX_SOE"},
        {0x004F, "MBX_VOE"},
        {0x0051, "EEPROM error"},
        {0x005F, "No-code Status"},
        {0x0060, "Slave restarted locally"},
        {0x0061, "-----"},
        {0xFFFF, "-----"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(KX2ecat_al_status_code_text(c.code), c.text) << std::hex << c.code;
}

TEST(EcatTexts, WatchdogSignMagnitudeAndSyncManagerFields)
{
    // The time is (divider + 2) * 40 ns * count, cut to whole milliseconds. Here 2500 * 40 ns is
    // 100 us, and 1000 of these make 100 ms.
    EXPECT_EQ(KX2ecat_watchdog_ms(2498, 1000), 100);
    EXPECT_EQ(KX2ecat_watchdog_ms(0, 1), 0);               // 0.00008 ms
    // 65537 * 65535 is 4294967295, which just fills 32 bits, so the factor of 40 ns needs a wider
    // type. The exact result is 171798.69 ms, which also shows that the fraction is dropped, not
    // rounded.
    EXPECT_EQ(KX2ecat_watchdog_ms(65535, 65535), 171798);  // no 16-bit or 32-bit overflow
    // Bit 31 is the sign and the lower 31 bits are the magnitude. 80000010h is therefore -16,
    // where a two's complement reading would give -2147483632.
    EXPECT_EQ(KX2ecat_sign_magnitude(0x80000010u), -16);
    EXPECT_EQ(KX2ecat_sign_magnitude(0x00000010u), 16);
    EXPECT_EQ(KX2ecat_sign_magnitude(0xFFFFFFFFu), -2147483647);
    // Bits 0-1 of the control byte give the mode and bits 2-3 the direction. 26h is 0010 0110b:
    // mode 10b is 2 and direction 01b is 1. 64h ends in 0100b, so its mode is 0 and its direction
    // 1.
    EXPECT_EQ(KX2ecat_sm_mode_text(0x26), "[2] Mailbox");
    EXPECT_EQ(KX2ecat_sm_direction_text(0x26), "[1] Write");
    EXPECT_EQ(KX2ecat_sm_mode_text(0x64), "[0] Buffered");
    EXPECT_EQ(KX2ecat_sm_direction_text(0x64), "[1] Write");
    EXPECT_EQ(KX2ecat_sm_mode_text(0x0F), "[3] Reserved");
    // 0Bh is 1011b, so bits 2-3 hold 10b, a direction without a meaning of its own.
    EXPECT_EQ(KX2ecat_sm_direction_text(0x0B), "[2] Reserved");
}

// Each parameter 0100h..0127h of the general dictionary is the runtime field of its ESC
// register, of that register's width, followed by its landing field.
TEST(EcatMirror, GeneralRowsPointAtTheRegisterFields)
{
    _Kx2_Rt& r = KX2rt;
    // The SyncManager rows follow a pattern: six parameters per manager, with widths 2, 2, 1, 1,
    // 1, 1, fill its 8 bytes in esc_sm. Parameter 0118h is 17 after 0107h, which is manager 2,
    // sixth parameter, so byte 2 * 8 + 7 = 23. The rows picked here check starts, ends and middles
    // of that pattern.
    struct Case {
        std::uint16_t parameter;
        const void* field;
        const void* landing;
        unsigned size;
    } cases[] = {
        {0x0100, &r.esc_al_control, &r.esc_al_control_l, 1},
        {0x0101, &r.esc_al_status, &r.esc_al_status_l, 1},
        {0x0102, &r.esc_al_status_code, &r.esc_al_status_code_l, 2},
        {0x0103, &r.esc_wd_divider, &r.esc_wd_divider_l, 2},
        {0x0104, &r.esc_wd_time_pd, &r.esc_wd_time_pd_l, 2},
        {0x0105, &r.esc_dc_activation, &r.esc_dc_activation_l, 1},
        {0x0106, &r.esc_sync0_cycle, &r.esc_sync0_cycle_l, 4},
        {0x0107, &r.esc_sm[0], &r.esc_sm_l[0], 2},
        {0x010A, &r.esc_sm[5], &r.esc_sm_l[5], 1},
        {0x010D, &r.esc_sm[8], &r.esc_sm_l[8], 2},
        {0x0118, &r.esc_sm[23], &r.esc_sm_l[23], 1},
        {0x0119, &r.esc_sm[24], &r.esc_sm_l[24], 2},
        {0x011C, &r.esc_sm[29], &r.esc_sm_l[29], 1},
        {0x011E, &r.esc_sm[31], &r.esc_sm_l[31], 1},
        {0x011F, &r.esc_wd_time_pdi, &r.esc_wd_time_pdi_l, 2},
        {0x0120, &r.esc_wd_status_pd, &r.esc_wd_status_pd_l, 2},
        {0x0121, &r.esc_wd_counter_pd, &r.esc_wd_counter_pd_l, 1},
        {0x0122, &r.esc_wd_counter_pdi, &r.esc_wd_counter_pdi_l, 1},
        {0x0123, &r.esc_dl_status, &r.esc_dl_status_l, 2},
        {0x0124, &r.esc_systime_diff, &r.esc_systime_diff_l, 4},
        {0x0125, &r.esc_speed_counter_start, &r.esc_speed_counter_start_l, 2},
        {0x0126, &r.esc_systime_filter, &r.esc_systime_filter_l, 1},
        {0x0127, &r.esc_speed_counter_filter, &r.esc_speed_counter_filter_l, 1},
    };
    const _Bus_Dict& general = KX2bus_dicts[0];
    for (const Case& c : cases) {
        SCOPED_TRACE(c.parameter);
        // The lookup returns a row number in the dictionary, or a negative value when the
        // parameter is absent. The assert must come first because the row is used as an array
        // index below.
        const int row = KX2find_bus_ob_index(c.parameter, 0, general.tpl, general.count);
        ASSERT_GE(row, 0);
        EXPECT_EQ(KX2bus_var_ptr(general.tpl[row]), c.field);
        EXPECT_EQ(obj_size(general.tpl[row].attribute), c.size);
        // The distance from field to landing field is fixed by the struct layout. A single
        // register is followed directly by its landing copy, so the distance is its own size. The
        // SyncManager bytes form one 32-byte array with the landing array behind it, so there the
        // distance is 32 whatever the width of the parameter.
        EXPECT_EQ(static_cast<const std::uint8_t*>(c.landing) - static_cast<const std::uint8_t*>(c.field),
                  c.parameter >= 0x0107 && c.parameter <= 0x011E ? 32 : std::ptrdiff_t(c.size));
        // Under EtherCAT a list entry of the field resolves to the general dictionary.
        KX2bus_set_current_type(KX2_BUS_ETHERCAT);
        // This is the reverse direction, from a field's address back to its parameter number. The
        // call below fills index and cls in the item, and the bus type has to be set before it.
        _Obj_Item item = KX2fb_rt_item(const_cast<void*>(c.field), nullptr);
        KX2get_bus_ob_list(&item, 1);
        EXPECT_EQ(item.index, c.parameter);
        EXPECT_EQ(item.cls, 0);
        // The bus type is global state, so it goes back to none before the next row and the tests
        // that follow.
        KX2bus_set_current_type(KX2_BUS_NONE);
    }
}

// ---- pages ---------------------------------------------------------------------------------

class Kx2Ecat : public ::testing::Test {
protected:
    // KX2rt, Qx and SetDat are globals that outlive a test, so the values these pages depend on
    // are set again here.
    void SetUp() override
    {
        SetDat.language = 1;
        link.set_bus_type(KX2_BUS_ETHERCAT);
        wr_le16(Qx.kx2.par[1].raw + 90, KX2_BUS_ETHERCAT);  // the drive file's fieldbus
        // Clears the byte range from esc_al_status_code up to, but not including, pn_ip. This
        // leans on the order of the fields in the struct: pn_ip must stay behind the registers,
        // and a field moved out of the range would keep its value from an earlier test.
        auto* first = reinterpret_cast<std::uint8_t*>(&KX2rt.esc_al_status_code);
        std::memset(first, 0, std::size_t(reinterpret_cast<std::uint8_t*>(&KX2rt.pn_ip) - first));
        KX2rt.can_2057 = KX2rt.can_2057_l = 0;
        area.resize(800, 900);
        area.show();
    }
    // Destroys both images of the four pages, whichever of them the test created, so page_destroy
    // has to accept a page that does not exist. It runs while area, the parent of the pages, is
    // still alive.
    void TearDown() override
    {
        for (const _Page_Node* n : {&KX2node_ecat_stm, &KX2node_ecat_wdog, &KX2node_ecat_dc, &KX2node_ecat_sm})
            for (int image : {0, 1})
                page_destroy(n, image);
        // Undoes the fieldbus word that SetUp wrote into the drive file, which is shared with
        // other tests.
        wr_le16(Qx.kx2.par[1].raw + 90, 0);
    }
    template <class P>
    P* show(const _Page_Node* node, int image)
    {
        // Creating a page may already send requests. They are thrown away so that a later take()
        // returns what the ticks queued. The result is null when the page is missing or of another
        // type.
        page_create(node, image, &area);
        link.take();
        return dynamic_cast<P*>(page_of(node, image));
    }
    // The list read the page queues on a tick `ms` later (answered at once), as its
    // dictionary class and entries; class 255 when none.
    std::pair<int, Entries> poll(Vpage* f, int ms)
    {
        // The clock moves first, then the page gets one tick. The request is taken before it is
        // answered, and the answer frees the link so that the next poll is not refused.
        link.tick(ms);
        fb_tick(f);
        auto reads = link.take(30);
        link.answer_list();
        if (reads.empty())
            return {255, {}};
        // Just the first list read is reported; a second one queued in the same tick would go
        // unnoticed.
        return {reads[0].cls, reads[0].entries};
    }

    // The link is declared before the widget area, so it is destroyed after it and outlives
    // anything still parented there.
    Kx2FakeLink link;
    QWidget area;
};

TEST_F(Kx2Ecat, StatePageShowsPolledRegistersAndReadsTheGeneralDictionary)
{
    auto* f = show<TKX2Frame_Ecat_bus>(&KX2node_ecat_stm, 0);
    ASSERT_TRUE(f);
    EXPECT_TRUE(fb_timer_active(f));
    EXPECT_EQ(caption(f->Panel_AlStatus_str), "[0130h] AL Status");
    EXPECT_EQ(caption(f->Panel_AlStatusCode1_str), "[0134h] AL Status Code");
    // 60 ms is long enough for the first read to be due. The three entries are the control, status
    // and status code registers, in class 0, the general dictionary.
    EXPECT_EQ(poll(f, 60), (std::pair<int, Entries>{0, {{0x0100, 0}, {0x0101, 0}, {0x0102, 0}}}));

    // Writing the landing fields by hand takes the place of a drive's answer. The next tick
    // carries them to the labels, and 10 ms is enough for that.
    KX2rt.esc_al_status_l = 0x08;
    KX2rt.esc_al_control_l = 0x08;
    KX2rt.esc_al_status_code_l = 0x001B;
    poll(f, 10);
    EXPECT_EQ(text(f->Panel_AlStatus_dat), "08h");
    EXPECT_EQ(text(f->Panel_AlControl_dat), "08h");
    EXPECT_EQ(text(f->Panel_state_machine_dat), "Operational");
    EXPECT_EQ(text(f->Panel_AlStatusCode1_dat), "001Bh");
    EXPECT_EQ(text(f->Panel_AlStatusCode2_dat), "Sync manager watchdog");
    // drawn_state is the state index the diagram was last drawn with, so 08h gives 3.
    EXPECT_EQ(f->drawn_state, 3);
    EXPECT_TRUE(f->drawn_online);

    // 0061h is the first code past the table and must show dashes, while the state is decoded
    // independently of it: 12h still gives Pre-Operational, index 1.
    KX2rt.esc_al_status_code_l = 0x0061;
    KX2rt.esc_al_status_l = 0x12;
    poll(f, 10);
    EXPECT_EQ(text(f->Panel_AlStatusCode2_dat), "-----");
    EXPECT_EQ(text(f->Panel_state_machine_dat), "Pre-Operational");
    EXPECT_EQ(f->drawn_state, 1);
}

// The page falls back to its inactive look once when the link stops; on reconnection it
// shows the drive's values again even when the AL status did not change.
TEST_F(Kx2Ecat, StatePageBlanksOnceAndRedrawsOnReconnection)
{
    auto* f = show<TKX2Frame_Ecat_bus>(&KX2node_ecat_stm, 0);
    KX2rt.esc_al_status_l = 0x04;
    KX2rt.esc_al_status_code_l = 0x001A;
    poll(f, 60);
    ASSERT_EQ(text(f->Panel_state_machine_dat), "Safe-Operational");

    link.set_connected(false);
    poll(f, 10);
    for (QLabel* l : {f->Panel_state_machine_dat, f->Panel_AlControl_dat, f->Panel_AlStatus_dat,
                      f->Panel_AlStatusCode1_dat, f->Panel_AlStatusCode2_dat})
        EXPECT_EQ(text(l), "-----") << l->objectName().toStdString();
    EXPECT_EQ(f->drawn_state, 0);
    EXPECT_FALSE(f->drawn_online);
    // The planted text acts as a marker: if the page blanked itself again on the next tick, it
    // would be overwritten with dashes.
    f->Panel_AlStatus_dat->setText("x");
    poll(f, 10);
    EXPECT_EQ(text(f->Panel_AlStatus_dat), "x") << "blanked once, not on every tick";

    // The landing fields have not been touched since the link stopped, so a page that compared
    // just old and new values would leave its dashes standing.
    link.set_connected(true);
    poll(f, 10);
    EXPECT_EQ(text(f->Panel_AlStatus_dat), "04h");
    EXPECT_EQ(text(f->Panel_state_machine_dat), "Safe-Operational");
    EXPECT_EQ(text(f->Panel_AlStatusCode2_dat), "Synchronization error");
    EXPECT_EQ(f->drawn_state, 2);
    EXPECT_TRUE(f->drawn_online);

    // Shown again without a drive: the diagram in its offline look.
    link.set_connected(false);
    // No tick runs here. drawn_state is still 2 from the reconnection, so show_values() alone has
    // to bring it back to 0.
    f->show_values();
    EXPECT_EQ(f->drawn_state, 0);
    EXPECT_FALSE(f->drawn_online);
}

TEST_F(Kx2Ecat, FileWindowShowsDashesAndPollsNothing)
{
    // The live fields get real values on purpose. A file page that read them by mistake would show
    // Operational or 2498 instead of dashes.
    KX2rt.esc_al_status = 0x08;
    KX2rt.esc_wd_divider = 2498;
    auto* st = show<TKX2Frame_Ecat_bus>(&KX2node_ecat_stm, 1);
    EXPECT_FALSE(fb_timer_active(st));
    EXPECT_EQ(text(st->Panel_state_machine_dat), "-----");
    EXPECT_EQ(text(st->Panel_AlStatusCode2_dat), "-----");
    EXPECT_FALSE(st->drawn_online);

    auto* wd = show<TKX2Frame_Ecat_WatchDog>(&KX2node_ecat_wdog, 1);
    EXPECT_FALSE(fb_timer_active(wd));
    EXPECT_EQ(text(wd->Panel_WD_Divider_dat), "-----");
    EXPECT_EQ(text(wd->Panel_WD_Time_PDI_dat_ms), "-----");
    EXPECT_EQ(text(wd->Panel_sync_mode_set_dat), "-----");
    // The counters and the DL status use a short dash text of two characters, the other fields
    // five. The DC page below makes the same difference for its bits and filter depths.
    EXPECT_EQ(text(wd->Panel_WD_Cnt_Proc_Data_dat), "--");
    EXPECT_EQ(text(wd->Panel_WD_Cnt_PDI_dat), "--");
    EXPECT_EQ(text(wd->Panel_WD_ESC_DL_Status_dat), "--");
    EXPECT_EQ(caption(wd->Panel_sync_mode_set_str), "[2057h,0] Sync type display");

    auto* dc = show<TKX2Frame_Ecat_DC_Sync>(&KX2node_ecat_dc, 1);
    // The cycle time is the exception among the DC fields: show_values() leaves its label alone in
    // the file window, so the text planted here must survive.
    dc->Panel_cycleTimeSync0_dat->setText("1000000");
    dc->show_values();
    EXPECT_EQ(text(dc->Panel_cycleTimeSync0_dat), "1000000") << "keeps its text";
    EXPECT_EQ(text(dc->Panel_Reg_DC_Activation_dat), "-----");
    EXPECT_EQ(text(dc->Panel_SystemTimeDiff_dat), "-----");
    for (QLabel* l : {dc->Panel_Bit0_Sync_Out_Unit_activation_dat, dc->Panel_Bit1_SYNC0_generation_dat,
                      dc->Panel_SysTimeDiffFilterDepth_dat, dc->Panel_SpeedCounterFilterDepth_dat})
        EXPECT_EQ(text(l), "--") << l->objectName().toStdString();

    auto* sm = show<TKX2Frame_Ecat_SyncManager>(&KX2node_ecat_sm, 1);
    EXPECT_FALSE(fb_timer_active(sm));
    // The file-window look, kept as artifacts under the build folder (not compared).
    const QString out = QCoreApplication::applicationDirPath() + "/screenshots";
    // The folder has to exist before the pages are saved, as QPixmap::save() does not create it.
    // The result of saving is not checked.
    QDir().mkpath(out);
    for (QWidget* page : std::initializer_list<QWidget*>{st, wd, dc, sm})
        page->grab().save(out + "/file_" + page->objectName() + ".png");
    for (auto& s : sm->sm)
        for (QLabel* l : s.dat)
            EXPECT_EQ(text(l), "-----") << l->objectName().toStdString();
}

// Watchdog and DC sync pages alternate the CoE object and the register list; a refused
// read (another one pending) keeps the time, so the next tick tries again.
TEST_F(Kx2Ecat, WatchdogAndDcPagesAlternateTheirTwoLists)
{
    // The CoE object is read through dictionary class 2 and the ESC registers through class 0, so
    // the two lists cannot share one request.
    const Entries coe = {{0x2057, 0}};
    struct Page {
        const _Page_Node* node;
        Entries registers;
    } pages[] = {
        {&KX2node_ecat_wdog,
         {{0x0105, 0}, {0x0103, 0}, {0x0104, 0}, {0x0120, 0}, {0x0121, 0}, {0x011F, 0}, {0x0122, 0}, {0x0123, 0}}},
        {&KX2node_ecat_dc,
         {{0x0105, 0}, {0x0103, 0}, {0x0104, 0}, {0x0106, 0}, {0x0124, 0}, {0x0125, 0}, {0x0126, 0}, {0x0127, 0}}},
    };
    for (const Page& p : pages) {
        SCOPED_TRACE(page_node_title(p.node, 1));
        page_create(p.node, 0, &area);
        Vpage* f = page_of(p.node, 0);
        link.take();
        // Answers a read that may be left from creating the page, so that the first poll starts
        // with a free link.
        link.answer_list();
        EXPECT_EQ(poll(f, 30), (std::pair<int, Entries>{2, coe}));
        EXPECT_EQ(poll(f, 30), (std::pair<int, Entries>{0, p.registers}));
        // 20 ms after the last read nothing is due. The following 10 ms bring the total to 30,
        // past the 25 ms spacing, and the CoE object has its turn again.
        EXPECT_EQ(poll(f, 20).first, 255) << "25 ms spacing";
        EXPECT_EQ(poll(f, 10), (std::pair<int, Entries>{2, coe}));
        // This tick is run by hand instead of through poll(), because poll() would answer the
        // read. Here it must stay pending; take() below removes the record of the request, not its
        // pending state.
        link.tick(30);
        fb_tick(f);
        ASSERT_TRUE(link.list_pending());
        link.take();
        link.tick(30);
        fb_tick(f);  // refused: the register list's turn passes
        EXPECT_TRUE(link.take(30).empty());
        link.answer_list();
        // The pending read was the register list, so the refused one was the CoE object's turn.
        // The turn moved on although nothing was sent, which is why the registers come twice in a
        // row. 1 ms is enough because the spacing still counts from the last read that was
        // accepted, 31 ms ago.
        EXPECT_EQ(poll(f, 1), (std::pair<int, Entries>{0, p.registers})) << "time kept on refusal";
        page_destroy(p.node, 0);
    }
}

TEST_F(Kx2Ecat, WatchdogPageShowsRegistersAndTimes)
{
    auto* f = show<TKX2Frame_Ecat_WatchDog>(&KX2node_ecat_wdog, 0);
    EXPECT_EQ(caption(f->Panel_sync_mode_set_str), "[2057h,0] Sync type display");
    EXPECT_EQ(caption(f->Panel_WD_Time_PDI_str), "[0x0410] Watchdog time PDI");
    EXPECT_EQ(f->GroupBox_WatchDog_process_data->title(), "Watchdog process data[Reg]");
    KX2rt.can_2057_l = 2;
    // With divider 2498 one step is 100 us. 1000 steps give the 100 ms expected for process data,
    // and the PDI time of 1 step is 0.1 ms, shown as 0 ms.
    KX2rt.esc_wd_divider_l = 2498;
    KX2rt.esc_wd_time_pd_l = 1000;
    KX2rt.esc_wd_time_pdi_l = 1;
    KX2rt.esc_wd_status_pd_l = 1;
    KX2rt.esc_wd_counter_pd_l = 7;
    KX2rt.esc_wd_counter_pdi_l = 255;
    // The label shows bit 1 of the DL status, not the word: 0002h gives 1. The later value 00FDh
    // has bits 0 and 2 to 7 set but bit 1 clear, and must give 0.
    KX2rt.esc_dl_status_l = 0x0002;
    poll(f, 30);
    EXPECT_EQ(text(f->Panel_sync_mode_set_dat), "[2] DC Sync0");
    EXPECT_EQ(text(f->Panel_WD_Divider_dat), "2498");
    EXPECT_EQ(text(f->Panel_WD_Time_Proc_Data_dat), "1000");
    EXPECT_EQ(text(f->Panel_WD_Time_Proc_Data_dat_ms), "100 ms");
    EXPECT_EQ(text(f->Panel_WD_Time_PDI_dat_ms), "0 ms");
    EXPECT_EQ(text(f->Panel_WD_Status_Proc_Data_dat), "1");
    EXPECT_EQ(text(f->Panel_WD_Cnt_Proc_Data_dat), "7");
    EXPECT_EQ(text(f->Panel_WD_Cnt_PDI_dat), "255");
    EXPECT_EQ(text(f->Panel_WD_ESC_DL_Status_dat), "1");
    // A divider change alone recomputes both times.
    KX2rt.esc_wd_divider_l = 0;
    // With divider 0 the process data time is 2 * 40 ns * 1000 = 0.08 ms, so it drops from 100 ms
    // to 0 ms though its own register did not change.
    KX2rt.esc_dl_status_l = 0x00FD;
    poll(f, 30);
    EXPECT_EQ(text(f->Panel_WD_Time_Proc_Data_dat_ms), "0 ms");
    EXPECT_EQ(text(f->Panel_WD_ESC_DL_Status_dat), "0");
    // 9 is not a known sync type, so the text falls back to dashes.
    KX2rt.can_2057_l = 9;
    poll(f, 30);
    EXPECT_EQ(text(f->Panel_sync_mode_set_dat), "-----");
    // The link stopped: the page keeps its last values.
    link.set_connected(false);
    // A new value lands after the link stopped. The label must stay at 7, unlike the state page,
    // which changes to dashes in the same situation.
    KX2rt.esc_wd_counter_pd_l = 8;
    poll(f, 30);
    EXPECT_EQ(text(f->Panel_WD_Cnt_Proc_Data_dat), "7");
}

TEST_F(Kx2Ecat, DcSyncPageDecodesActivationAndSignedDifference)
{
    auto* f = show<TKX2Frame_Ecat_DC_Sync>(&KX2node_ecat_dc, 0);
    EXPECT_EQ(caption(f->Panel_Bit1_SYNC0_generation_str), "[0981h][Bit1] SYNC0 generation");
    // The captions are set again by set_texts(); changing the language alone does not touch a page
    // that exists. SetUp puts the language back for the next test.
    SetDat.language = 2;
    f->set_texts();
    EXPECT_EQ(f->GroupBox_DC_Sync_par->title(), QString::fromUtf8("DC Sync Param\u00e8tres[Reg]"));
    KX2rt.esc_dc_activation_l = 0x03;
    // Read as a signed number this cycle time would show as -1. The difference below is sign and
    // magnitude instead: 80000010h is -16.
    KX2rt.esc_sync0_cycle_l = 0xFFFFFFFFu;
    KX2rt.esc_systime_diff_l = 0x80000010u;
    KX2rt.esc_speed_counter_start_l = 0x1000;
    KX2rt.esc_systime_filter_l = 4;
    KX2rt.esc_speed_counter_filter_l = 12;
    poll(f, 30);
    EXPECT_EQ(text(f->Panel_Reg_DC_Activation_dat), "03h");
    EXPECT_EQ(text(f->Panel_Bit0_Sync_Out_Unit_activation_dat), "1");
    EXPECT_EQ(text(f->Panel_Bit1_SYNC0_generation_dat), "1");
    EXPECT_EQ(text(f->Panel_cycleTimeSync0_dat), "4294967295") << "unsigned";
    EXPECT_EQ(text(f->Panel_SystemTimeDiff_dat), "-16");
    EXPECT_EQ(text(f->Panel_Speed_Counter_Start_dat), "4096");
    EXPECT_EQ(text(f->Panel_SysTimeDiffFilterDepth_dat), "4");
    EXPECT_EQ(text(f->Panel_SpeedCounterFilterDepth_dat), "12");
    // From 03h to 02h just bit 0 drops, so the activation label must change to 0. Without bit 31
    // the same magnitude now reads as +16.
    KX2rt.esc_dc_activation_l = 0x02;
    KX2rt.esc_systime_diff_l = 0x00000010u;
    poll(f, 30);
    EXPECT_EQ(text(f->Panel_Reg_DC_Activation_dat), "02h");
    EXPECT_EQ(text(f->Panel_Bit0_Sync_Out_Unit_activation_dat), "0");
    EXPECT_EQ(text(f->Panel_SystemTimeDiff_dat), "16");
}

TEST_F(Kx2Ecat, SyncManagerPageDecodesAndPollsOnlyTheVisibleTab)
{
    auto* f = show<TKX2Frame_Ecat_SyncManager>(&KX2node_ecat_sm, 0);
    using P = TKX2Frame_Ecat_SyncManager;
    // The register address in a caption is 0800h + 8 * manager + offset. Control is at offset 4,
    // so manager 1 gives 080Ch; the byte with Repeat Ack is at offset 7, so manager 3 gives 081Fh.
    EXPECT_EQ(caption(f->sm[1].str[P::CONTROL]), "[080Ch][Reg] Control register");
    EXPECT_EQ(caption(f->sm[3].str[P::REPEAT_ACK]), "[081Fh][Bit1] Repeat Ack");
    EXPECT_EQ(f->sm[0].dat[P::ADDRESS]->objectName(), "Panel_SM0_address_dat");
    EXPECT_EQ(f->sm[2].str[P::PDI_CONTROL]->objectName(), "Panel_SM2_PDI_Control_SyncManage_str");

    EXPECT_EQ(poll(f, 60), (std::pair<int, Entries>{
                               0, {{0x0107, 0}, {0x0108, 0}, {0x0109, 0}, {0x010A, 0}, {0x010B, 0}, {0x010C, 0}}}));
    // Each tab reads six parameters of its own manager, starting at 0107h + 6 * tab. Tab 2
    // therefore starts at 0113h and ends at 0118h.
    f->PageControl_SM->setCurrentIndex(2);
    EXPECT_EQ(poll(f, 60), (std::pair<int, Entries>{
                               0, {{0x0113, 0}, {0x0114, 0}, {0x0115, 0}, {0x0116, 0}, {0x0117, 0}, {0x0118, 0}}}));
    EXPECT_EQ(poll(f, 40).first, 255) << "50 ms spacing";

    // The bytes stand in register order, low byte first: address 1000h, length 0080h = 128,
    // control 26h, status 09h, activate 01h, PDI control 02h. In the control byte bits 4, 5 and 6
    // are the ECAT event, PDI event and watchdog trigger, so 26h gives 0, 1, 0.
    const std::uint8_t sm0[8] = {0x00, 0x10, 0x80, 0x00, 0x26, 0x09, 0x01, 0x02};
    const std::uint8_t sm1[8] = {0x00, 0x11, 0x08, 0x00, 0x64, 0x00, 0x02, 0x01};
    std::memcpy(&KX2rt.esc_sm_l[0], sm0, 8);
    // Despite the name of the array, byte 16 is the start of manager 2. Manager 1, at bytes 8 to
    // 15, stays zero, and its address 0000h shows that neighbours do not leak into it.
    std::memcpy(&KX2rt.esc_sm_l[16], sm1, 8);
    poll(f, 60);
    struct Case {
        int sm;
        P::Field field;
        const char* shown;
    } cases[] = {
        {0, P::ADDRESS, "1000h"},
        {0, P::LENGTH, "128"},
        {0, P::CONTROL, "26h"},
        {0, P::MODE, "[2] Mailbox"},
        {0, P::DIRECTION, "[1] Write"},
        {0, P::ECAT_EVENT, "0"},
        {0, P::PDI_EVENT, "1"},
        {0, P::WATCHDOG_TRIGGER, "0"},
        {0, P::STATUS, "09h"},
        {0, P::ACTIVATE, "01h"},
        {0, P::ENABLE, "1"},
        {0, P::REPEAT_REQUEST, "0"},
        {0, P::PDI_CONTROL, "02h"},
        {0, P::DEACTIVATE, "0"},
        {0, P::REPEAT_ACK, "1"},
        {2, P::ADDRESS, "1100h"},
        {2, P::LENGTH, "8"},
        {2, P::MODE, "[0] Buffered"},
        {2, P::DIRECTION, "[1] Write"},
        {2, P::WATCHDOG_TRIGGER, "1"},
        {2, P::ENABLE, "0"},
        {2, P::REPEAT_REQUEST, "1"},
        {2, P::DEACTIVATE, "1"},
        {1, P::ADDRESS, "0000h"},
    };
    // Tab 2 is still the visible one, yet managers 0 and 1 are checked as well: the tab limits
    // what is read from the drive, not which landing bytes are decoded into labels.
    for (const Case& c : cases)
        EXPECT_EQ(text(f->sm[c.sm].dat[c.field]), c.shown)
            << "SM" << c.sm << " " << f->sm[c.sm].dat[c.field]->objectName().toStdString();
}

}  // namespace
