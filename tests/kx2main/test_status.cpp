#include <gtest/gtest.h>

#include <cstring>

#include "core/Globvar.h"
#include "kx2/main/KX2main.h"
#include "link/Comx.h"
#include "platform/Uix.h"
#include "testutil.h"

namespace {
// Link and drive records as the link thread leaves them, without a thread.
struct Status : ::testing::Test {
    void SetUp() override
    {
        globvar_reset(Qx.kx2);
        SetDat = _Set_Dat{};
        SetDat.family = 1;
        SetDat.language = 1;
        KX2com_queue_init();
    }
    void TearDown() override
    {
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
        std::lock_guard<std::mutex> g(Qx.kx2.link.data_lock);
        Qx.kx2.link.stat.state = state;
        Qx.kx2.link.stat.alarms = alarms;
        Qx.kx2.link.stat_flags = state;
    }
    static int queued(int cmd)
    {
        int n = 0;
        for (_Tx_Node* q = Qx.kx2.link.queue.head; q; q = q->next)
            n += q->cmd() == cmd;
        return n;
    }
};

constexpr std::uint8_t OK = LNK_CONNECTED | LNK_COMPATIBLE;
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
    const Case cases[] = {
        {0, 0, 0, 0, 0, "COM - OFF", CL_BTNFACE, "", CL_BLACK, CL_BTNFACE},
        {2, OK, 0, 0, 0, "COM - OK", CL_LIME, "Drive-OK", CL_BLACK, CL_LIME},
        {2, 0, 0, 0, 0, "", CL_BTNFACE, "", CL_BLACK, CL_BTNFACE},                            // lost, blink off
        {2, 0x10, 0, 0, 0, "COM - ER", CL_RED, "", CL_BLACK, CL_BTNFACE},                     // lost, blink on
        {2, LNK_CONNECTED, 0, 0x01, 0, "COM - OK", CL_LIME, "BootLoader Control", CL_BLUE, CL_LIME},
        {2, OK, 0x01, 0, 0x00000004, "COM - OK", CL_LIME, " AL - Overcurrent [3]", CL_RED, CL_RED},
        {2, OK, 0x01, 0, 0x00008004, "COM - OK", CL_LIME, " AL - Overcurrent [3]", CL_RED, CL_RED},
        {2, OK, 0x01, 0, 0x00008000, "COM - OK", CL_LIME, " WR - WR-I2t motor [16]", CL_RED, CL_YELLOW},
        {2, OK, 0x01, 0, 0x80000000, "COM - OK", CL_LIME, " WR - AL-DC Bus half [29]", CL_RED, CL_YELLOW},
        {2, OK, 0x00, 0, 0x80000000, "COM - OK", CL_LIME, "", CL_RED, CL_BTNFACE},            // blink phase off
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
    Qx.kx2.app.drive_state = 3;
    EXPECT_EQ(KX2stb_drive_state_view().text, "Power On");
    EXPECT_EQ(KX2stb_drive_state_view().indicator, std::uint32_t(CL_ORANGE));
    Qx.kx2.link.link_mode = 0;  // programming
    EXPECT_EQ(KX2stb_drive_state_view().text, "Prog");
}

TEST_F(Status, EditStateFlags)
{
    struct Case { std::uint8_t e; std::uint8_t a, b, c; };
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
    EXPECT_EQ(Qx.kx2.app.edit_state, 0x01 | 0x02 | 0x08);
    EXPECT_EQ(Qx.kx2.app.drive_state, 3);

    Qx.kx2.par[0].raw[300] = 9;
    KX2main_update_status(nullptr);
    EXPECT_EQ(Qx.kx2.par[4].raw[300], 7);  // not again
}

TEST_F(Status, UnsavedChangesFlag)
{
    TKX2Form_main window(nullptr);
    link(2, OK, IMG_READY);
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
    link(0, 0);
}

TEST_F(Status, AlarmBlinksEvery500Ms)
{
    TestClock clock;
    link(2, OK, IMG_READY);
    drive(0, 0x4);
    auto phase = [] { return bool(Qx.kx2.link.image_flags.load() & 0x01); };
    KX2main_update_status(nullptr);
    const bool first = phase();
    clock.advance(500);
    KX2main_update_status(nullptr);
    EXPECT_EQ(phase(), first);  // too early to toggle
    clock.advance(1);
    KX2main_update_status(nullptr);
    EXPECT_NE(phase(), first);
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
    EXPECT_EQ(queued(30), 1);
    clock.advance(1);
    KX2main_poll_live_values(nullptr);
    EXPECT_EQ(queued(30), 2);
}
