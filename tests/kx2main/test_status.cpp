/*
 * Checks how the link and drive records become what the user sees: status cells, edit rights, the
 * unsaved-changes flag, alarm blinking, live-value polling and size-list choice. Each test writes
 * the records by hand, calls the update or view function directly, and then reads back the
 * returned view, the flags, the images or the queued request. Everything meets in the global
 * Qx.kx2 and SetDat, which the fixture resets before each test. Image 0 is the working copy and
 * image 4 receives the polled values, so several tests plant different bytes in the two to see
 * which way data moves.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <map>

#include "core/Globvar.h"
#include "kx2/calib/KX2calib.h"
#include "kx2/calib/KX2pos_quote_test.h"
#include "kx2/main/KX2main.h"
#include "kx2/main/KX2main_status.h"
#include "kx2/main/KX2main_menus.h"
#include "kx2/main/KX2main_panels.h"
#include "core/Stbarx.h"
#include "oscx/Oscx.h"
#include "platform/Uimage.h"
#include "link/Comx.h"
#include "model/Kx2busx.h"
#include "model/Kx2size.h"
#include "platform/Uix.h"
#include "testutil.h"

namespace {
// Link and drive records as the link thread leaves them, without a thread.
struct Status : ::testing::Test {
    void SetUp() override
    {
        // Records go back to their reset state first and the queue is set up last, because the
        // queue lives inside Qx.kx2 and a later reset would wipe what the init had prepared.
        globvar_reset(Qx.kx2);
        SetDat = _Set_Dat{};
        SetDat.family = 1;
        SetDat.language = 1;
        KX2com_queue_init();
    }
    void TearDown() override
    {
        // The queue is emptied while its head still leads to the nodes; after the reset that
        // pointer could no longer be relied on to reach them.
        KX2com_queue_clear();
        globvar_reset(Qx.kx2);
    }
    static void link(std::uint8_t state, std::uint8_t flags, std::uint8_t image_flags = 0)
    {
        Qx.kx2.link.link_state = state;
        Qx.kx2.link.flags = flags;
        Qx.kx2.link.image_flags = image_flags;
    }
    static void drive(std::uint8_t state, std::uint32_t alarms)
    {
        // The lock covers the status fields as a group. The same state byte goes into stat.state
        // and stat_flags, so code reading either one sees the same drive.
        std::lock_guard<std::mutex> g(Qx.kx2.link.data_lock);
        Qx.kx2.link.stat.state = state;
        Qx.kx2.link.stat.alarms = alarms;
        Qx.kx2.link.stat_flags = state;
    }
    static int queued(int cmd)
    {
        // Walks the linked nodes from the head and adds 1 for each whose command matches. Nodes
        // stay queued, so repeated calls give a running total, not the number added since the last
        // call.
        int n = 0;
        for (_Tx_Node* q = Qx.kx2.link.queue.head; q; q = q->next)
            n += q->cmd() == cmd;
        return n;
    }
};

constexpr std::uint8_t OK = LNK_CONNECTED | LNK_COMPATIBLE;

// A compatible drive with the given fieldbus whose whole image has just been read.
void loaded(std::uint16_t bus)
{
    struct Board {
        std::uint8_t code, flags;
        std::uint32_t product;
    };
    // Indexed by bus, so bus must be 0 to 5. Types 1 and 2 share board code 1 and differ only in
    // bit 0x10 of the flags byte; type 5 is the one with another product number.
    const Board boards[] = {{0, 0, 787556},    {1, 0x08, 787556}, {1, 0x18, 787556},
                            {3, 0x08, 787556}, {4, 0x08, 787556}, {2, 0x08, 787600}};
    Qx.kx2.par[0].raw[88] = boards[bus].flags;
    Qx.kx2.link.option_board = boards[bus].code;
    KX2bus_product_id = boards[bus].product;
    Qx.kx2.link.link_state = 2;
    Qx.kx2.link.flags = LNK_CONNECTED | LNK_COMPATIBLE;
    Qx.kx2.link.image_flags = IMG_READ_DONE;
    // This update turns the planted bytes into bus_type, so they must all be in place before it. A
    // failed ASSERT leaves only this helper, and the calling test goes on.
    KX2main_update_status(nullptr);
    ASSERT_EQ(Qx.kx2.app.bus_type[0], bus);
}
// Offsets in image 0 of the entries of the list read just queued, with their widths.
std::map<int, int> polled()
{
    std::map<int, int> out;
    const _Obj_Item* list = Qx.kx2.link.list_pending.load();
    // The pointer distance from the start of image 0 is the offset, and bits 5 to 7 of the
    // attribute are the width: an attribute of 0x40 gives 2. With no pending list the loop does
    // not run and the map stays empty.
    for (int i = 0; list && i < Qx.kx2.link.list_count.load(); ++i)
        out[int(static_cast<std::uint8_t*>(list[i].variable) - Qx.kx2.par[0].raw)] = (list[i].attribute >> 5) & 7;
    return out;
}
}  // namespace

TEST_F(Status, CellViews)
{
    struct Case {
        std::uint8_t link_state, flags, image_flags, drv_state;
        std::uint32_t alarms;
        const char* com;
        std::uint32_t com_ind;
        const char* drive;
        std::uint32_t drive_colour, drive_ind;
    };
    // The alarm rows fix the priority and the numbering. 0x8004 has bits 2 and 15 set, and the
    // alarm of bit 2 wins over the warning of bit 15. The number in brackets is not simply the bit
    // plus one: bit 2 shows 3 and bit 15 shows 16, but bit 31 shows 29. Bit 0x01 of the image
    // flags is the blink phase; without it the text is empty while the text colour stays red.
    const Case cases[] = {
        {0, 0, 0, 0, 0, "COM - OFF", CL_BTNFACE, "", CL_BLACK, CL_BTNFACE},
        {2, OK, 0, 0, 0, "COM - OK", CL_LIME, "Drive-OK", CL_BLACK, CL_LIME},
        {2, 0, 0, 0, 0, "", CL_BTNFACE, "", CL_BLACK, CL_BTNFACE},         // lost, blink off
        {2, 0x10, 0, 0, 0, "COM - ER", CL_RED, "", CL_BLACK, CL_BTNFACE},  // lost, blink on
        {2, LNK_CONNECTED, 0, 0x01, 0, "COM - OK", CL_LIME, "BootLoader Control", CL_BLUE, CL_LIME},
        {2, OK, 0x01, 0, 0x00000004, "COM - OK", CL_LIME, " AL - Overcurrent [3]", CL_RED, CL_RED},
        {2, OK, 0x01, 0, 0x00008004, "COM - OK", CL_LIME, " AL - Overcurrent [3]", CL_RED, CL_RED},
        {2, OK, 0x01, 0, 0x00008000, "COM - OK", CL_LIME, " WR - WR-I2t motor [16]", CL_RED, CL_YELLOW},
        {2, OK, 0x01, 0, 0x80000000, "COM - OK", CL_LIME, " WR - AL-DC Bus half [29]", CL_RED, CL_YELLOW},
        {2, OK, 0x00, 0, 0x80000000, "COM - OK", CL_LIME, "", CL_RED, CL_BTNFACE},  // blink phase off
    };
    for (const Case& c : cases) {
        link(c.link_state, c.flags, c.image_flags);
        drive(c.drv_state, c.alarms);
        const KX2CellView com = KX2main_com_view(), drv = KX2main_drive_view();
        EXPECT_EQ(com.text, c.com) << c.com << " / " << c.drive;
        EXPECT_EQ(com.indicator, c.com_ind) << c.com;
        EXPECT_EQ(drv.text, c.drive);
        EXPECT_EQ(drv.colour, c.drive_colour) << c.drive;
        EXPECT_EQ(drv.indicator, c.drive_ind) << c.drive;
    }
    // The other windows' link cell wants a compatible drive, not only an answering one.
    link(2, LNK_CONNECTED | 0x10);
    EXPECT_EQ(KX2stb_com_view().text, "COM - ER");
}

TEST_F(Status, DriveStateCellInEveryLanguage)
{
    link(0, 0);
    const char* off[3] = {"----", "--------", ""};
    for (int lang = 0; lang < 3; ++lang) {
        SetDat.language = std::uint8_t(lang);
        EXPECT_EQ(KX2stb_drive_state_view().text, off[lang]);
        EXPECT_FALSE(KX2stb_drive_state_view().bold);
    }
    // The link is still down and the language is still 2 from the loop, so a known drive state is
    // shown by name even without a connection. Programming mode, set next, takes precedence over
    // that same state 3.
    Qx.kx2.app.drive_state = 3;
    EXPECT_EQ(KX2stb_drive_state_view().text, "Power On");
    EXPECT_EQ(KX2stb_drive_state_view().indicator, std::uint32_t(CL_ORANGE));
    Qx.kx2.link.link_mode = 0;  // programming
    EXPECT_EQ(KX2stb_drive_state_view().text, "Prog");
}

TEST_F(Status, EditStateFlags)
{
    struct Case {
        std::uint8_t e;
        std::uint8_t a, b, c;
    };
    // Bit 0 is needed for all three results. Bit 1 takes away the first, and bit 2 takes away the
    // second only when bit 1 is set too: 0x07 leaves just the third, while 0x05 still gives all
    // three.
    const Case cases[] = {{0x00, 0, 0, 0}, {0x01, 1, 1, 1}, {0x03, 0, 1, 1}, {0x07, 0, 0, 1}, {0x05, 1, 1, 1}};
    for (const Case& c : cases) {
        std::uint8_t a, b, cc;
        std::uint32_t ca, cb, ccol;
        KX2main_get_edit_state3(c.e, a, b, cc, ca, cb, ccol);
        EXPECT_EQ(a, c.a) << int(c.e);
        EXPECT_EQ(b, c.b) << int(c.e);
        EXPECT_EQ(cc, c.c) << int(c.e);
        EXPECT_EQ(ca, c.a ? std::uint32_t(CL_WINDOWTEXT) : std::uint32_t(CL_GRAY));
    }
    Qx.kx2.cur_image = 1;  // the drive file is always editable
    std::uint8_t a, b, c;
    std::uint32_t ca, cb, cc;
    // State 0 gave no rights in the table above; with image 1 selected the same 0 must give all
    // three, hence the sum of 3.
    KX2main_get_edit_state3(0, a, b, c, ca, cb, cc);
    EXPECT_EQ(a + b + c, 3);
}

TEST_F(Status, ImageLoadedProcessingRunsOnceAndBuildsTheEditState)
{
    link(2, OK, IMG_READ_DONE);
    drive(0x20, 0);  // powered
    Qx.kx2.par[0].raw[300] = 7;
    KX2main_update_status(nullptr);
    EXPECT_TRUE(Qx.kx2.link.image_flags.load() & IMG_READY);
    EXPECT_FALSE(Qx.kx2.link.image_flags.load() & IMG_READ_DONE);
    EXPECT_EQ(Qx.kx2.par[4].raw[300], 7);  // image 0 copied into the polling image
    // The expected state is 0x0B, which depends on the drive being powered as well as on the
    // loaded image.
    EXPECT_EQ(Qx.kx2.app.edit_state, 0x01 | 0x02 | 0x08);
    EXPECT_EQ(Qx.kx2.app.drive_state, 3);

    // IMG_READ_DONE was cleared by the first update, so this one must not copy again. Otherwise
    // the 9 would overwrite image 4, which by then holds values of its own.
    Qx.kx2.par[0].raw[300] = 9;
    KX2main_update_status(nullptr);
    EXPECT_EQ(Qx.kx2.par[4].raw[300], 7);  // not again
}

TEST_F(Status, UnsavedChangesFlag)
{
    TKX2Form_main window(nullptr);
    link(2, OK, IMG_READY);
    // One differing byte is enough. The three calls share this difference and vary only the
    // setting, so the flag has to go from clear to set and then stay set.
    Qx.kx2.par[0].raw[400] = 1;  // differs from the stored image 2
    SetDat.kx2_flags = 0x02;     // stored permanently: never unsaved
    KX2main_check_unsaved(&window);
    EXPECT_FALSE(Qx.kx2.app.main_flags & 0x40);
    SetDat.kx2_flags = 0;
    KX2main_check_unsaved(&window);
    EXPECT_TRUE(Qx.kx2.app.main_flags & 0x40);
    SetDat.kx2_flags = 0x02;  // switching it on later keeps the flag
    KX2main_check_unsaved(&window);
    EXPECT_TRUE(Qx.kx2.app.main_flags & 0x40);
    // The window is destroyed at the end of the scope, after this line, so its destructor runs
    // with the link already down.
    link(0, 0);
}

TEST_F(Status, AlarmBlinksEvery500Ms)
{
    TestClock clock;
    link(2, OK, IMG_READY);
    drive(0, 0x4);
    // Reads only the phase bit. The test compares it with the phase found after the first update,
    // so it does not depend on whether blinking starts on or off.
    auto phase = [] { return bool(Qx.kx2.link.image_flags.load() & 0x01); };
    KX2main_update_status(nullptr);
    const bool first = phase();
    clock.advance(500);
    KX2main_update_status(nullptr);
    EXPECT_EQ(phase(), first);  // too early to toggle
    clock.advance(1);
    KX2main_update_status(nullptr);
    EXPECT_NE(phase(), first);
    // The interval is counted from the last toggle and must be exceeded, not just reached: 500 ms
    // changed nothing, 501 ms did, and another 501 ms brings the first phase back.
    clock.advance(501);
    KX2main_update_status(nullptr);
    EXPECT_EQ(phase(), first);
    drive(0, 0);
    KX2main_update_status(nullptr);
    EXPECT_FALSE(Qx.kx2.link.image_flags.load() & 0x02);  // alarm no longer shown
}

TEST_F(Status, LiveValuesAreAskedAtMostEvery51Ms)
{
    TestClock clock;
    link(2, OK, IMG_READ_DONE);
    KX2main_update_status(nullptr);  // fills the live-value list
    KX2main_poll_live_values(nullptr);
    ASSERT_EQ(queued(30), 1);
    Qx.kx2.link.list_pending = nullptr;  // as if the reply had come
    Qx.kx2.link.list_count = 0;
    clock.advance(50);
    KX2main_poll_live_values(nullptr);
    // Nothing takes requests off the queue here, so the count is cumulative: still 1 means no
    // request was added at 50 ms, and 2 after one more millisecond means exactly one was.
    EXPECT_EQ(queued(30), 1);
    clock.advance(1);
    KX2main_poll_live_values(nullptr);
    EXPECT_EQ(queued(30), 2);
}

TEST_F(Status, LiveEveryBusTypePollsOnlyRowsItHasWithTheirOwnWidths)
{
    struct Case {
        std::uint16_t bus;
        std::vector<int> must;  // offsets that must be polled
    };
    // The lists name offsets that must be present, not the whole poll. Whatever else is polled is
    // judged by the row lookup below.
    const Case cases[] = {
        {0, {1360, 1392, 1476, 1592, 1788}},
        {1, {1360, 1392, 1592, 1788}},
        {2, {1360, 7154, 7204, 7205, 7206, 7207, 7208}},
        {3, {1360, 7154, 7205, 7207}},
        {4, {1360, 7872, 7381, 7382, 7383, 7878, 7879}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bus);
        loaded(c.bus);
        // Clears the time of the last list read, so the request made for the previous bus type
        // does not hold this one back.
        Qx.kx2.app.t_list_read = 0;
        KX2main_poll_live_values(nullptr);
        const std::map<int, int> list = polled();
        ASSERT_FALSE(list.empty());
        for (int off : c.must)
            EXPECT_TRUE(list.count(off)) << "offset " << off << " not polled";
        for (auto [off, width] : list) {
            // the entry is the row of its own field under the bus type, at its width
            int row = -1;
            const _Obj_Rec* t = KX2bus_lookup(c.bus, Qx.kx2.par[0].raw + off, &row, nullptr, nullptr);
            ASSERT_TRUE(t && row >= 0) << off;
            EXPECT_EQ(width, (t[row].attribute >> 5) & 7) << off;
            EXPECT_GT(width, 0) << off;
        }
        // no two entries cover the same byte
        int end = 0;
        for (auto [off, width] : list) {
            EXPECT_GE(off, end) << off;
            end = off + width;
        }
        // A list left pending would be read by polled() in the next pass and judged against the
        // wrong bus type.
        Qx.kx2.link.list_pending = nullptr;
        Qx.kx2.link.list_count = 0;
        KX2com_queue_clear();
    }
}

TEST_F(Status, LiveProfibusPollsNothing)
{
    loaded(5);
    KX2main_poll_live_values(nullptr);
    EXPECT_TRUE(polled().empty());
}

TEST_F(Status, LiveOnlyPolledBytesAreCopiedBack)
{
    loaded(0);
    Qx.kx2.app.t_list_read = 0;
    KX2main_poll_live_values(nullptr);
    const std::map<int, int> list = polled();
    // a byte of the input-function run that the list does not poll
    int unpolled = -1;
    // Takes the first byte from 6414 to 6429 that lies in no polled range, each range running from
    // o up to but not including o + w. If every byte is covered, unpolled stays -1 and that half
    // of the test is skipped.
    for (int off = 6414; off < 6430 && unpolled < 0; ++off) {
        bool covered = false;
        for (auto [o, w] : list)
            covered = covered || (off >= o && off < o + w);
        if (!covered)
            unpolled = off;
    }
    ASSERT_TRUE(list.count(1592));
    Qx.kx2.par[0].raw[1592] = 1;
    Qx.kx2.par[4].raw[1592] = 2;  // the drive's new value
    if (unpolled >= 0) {
        Qx.kx2.par[0].raw[unpolled] = 5;  // the user's edit
        Qx.kx2.par[4].raw[unpolled] = 6;  // stale bytes of the last whole-image copy
    }
    // The second call does the copying from image 4 to image 0. The list from the first call is
    // still pending and tells which bytes may be taken over; copying the whole run would replace
    // the user's 5 with the stale 6.
    KX2main_poll_live_values(nullptr);
    EXPECT_EQ(Qx.kx2.par[0].raw[1592], 2);
    if (unpolled >= 0) {
        EXPECT_EQ(Qx.kx2.par[0].raw[unpolled], 5) << unpolled;
    }
}

TEST_F(Status, SizeListFollowsTheIdentification)
{
    struct Case {
        std::uint32_t product;
        std::uint8_t size_list;
        unsigned line_before, line_after;
    };
    // An unknown product keeps the chosen line but takes the first size list.
    for (const Case c : {Case{787587, 1, 0, 1}, Case{787600, 2, 0, 2}, Case{123456, 0, 2, 2}}) {
        SetDat.kx2_flags = std::uint8_t(c.line_before << 3);
        KX2size_active = KX2size_list_of_line(c.line_before);
        {
            std::lock_guard<std::mutex> g(Qx.kx2.link.data_lock);
            Qx.kx2.link.product_code = c.product;
        }
        Qx.kx2.link.size_list = c.size_list;
        KX2main_follow_product_id();
        EXPECT_EQ((SetDat.kx2_flags >> 3) & 3, c.line_after) << c.product;
        EXPECT_EQ(KX2size_active.count, KX2size_list_of_line(c.size_list).count) << c.product;
        EXPECT_EQ(KX2size_active.table, KX2size_list_of_line(c.size_list).table) << c.product;
    }
}

namespace {
// The windows beside the main window (the oscilloscope, the positioning test) show the
// drive state as it changes, not as it was when their bar was last drawn for another
// reason.
TEST_F(Status, WindowsBesideTheMainWindowFollowTheDriveState)
{
    KX2main_connect_calib_hooks();
    oscx_show(nullptr, {KX2stb_draw_com_state, KX2stb_draw_alarm_state, KX2stb_draw_drive_state});
    auto* pos_test = new TKX2Form_pos_quote_test(nullptr);
    // Both windows must exist before this array is built, because it stores the bar pointers as
    // they are at that moment.
    const std::pair<const char*, Stbarx*> bars[] = {{"oscilloscope", oscx_stbar()},
                                                    {"positioning test", Qx.kx2.stb[4]}};
    for (const auto& [name, bar] : bars) {
        SCOPED_TRACE(name);
        ASSERT_NE(bar, nullptr);
        link(2, OK, IMG_READY);
        drive(0, 0);
        KX2main_update_drive_state();
        ASSERT_EQ(Qx.kx2.app.drive_state, 2);
        // A full redraw first brings every cell up to date, so the drive state is the only thing
        // that can differ later. copy() gives the snapshot its own pixels, which later drawing on
        // the bar cannot change.
        bar->redraw();
        const QImage stopped = bar->image->picture().copy();
        drive(0x60, 0);  // powered and operational
        // No redraw is asked for between this call and the next picture, so a changed picture
        // proves that the update itself reached the bar. The full redraw afterwards must then
        // change nothing.
        KX2main_update_drive_state();
        ASSERT_EQ(Qx.kx2.app.drive_state, 4);
        const QImage shown = bar->image->picture().copy();
        EXPECT_NE(shown, stopped) << "the state cell was drawn again";
        bar->redraw();
        EXPECT_EQ(shown, bar->image->picture()) << "nothing else on the bar was stale";
    }
    delete pos_test;
    oscx_destroy();
    // The hooks are a global outside Qx.kx2, so TearDown does not reset them and they would stay
    // connected for later tests.
    KX2calib_hooks = {};
}
}  // namespace
