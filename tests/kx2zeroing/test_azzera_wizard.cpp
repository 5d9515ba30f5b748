// The wizards' own rules without a drive: the commands they queue, the monitor query,
// the link supervision and the buttons, on a link without a thread whose status and
// monitor records the test writes as the reply handlers would.
#include <gtest/gtest.h>

#include <memory>

#include "core/Globvar.h"
#include "kx2/zeroing/KX2azzera.h"
#include "zeroing/Formx_Azzera_Enc_ABS.h"
#include "link/Kx2_testutil.h"
#include "testutil.h"

namespace {
struct Wizard : ::testing::Test {
    TestClock clock;
    void SetUp() override
    {
        SetDat.language = 1;
        kx2_test_link_up();
        Qx.kx2.link.flags |= LNK_COMPATIBLE;
        Qx.cm.access = ACCESS_RESERVED;
        Qx.kx2.par[0].f.nominal_current = 500;
        Qx.kx2.par[0].f.feedback_type = 1;
        set_status(0x00, 0);
    }
    static void set_status(std::uint8_t state, std::uint32_t alarms, std::int16_t current = 0)
    {
        _Drv_Stat st{};
        st.state = state;
        st.alarms = alarms;
        st.current = current;
        KX2com_store_status(st);
    }
    // The drive's commands (command 8: code, value) queued since the last call.
    static std::vector<std::pair<int, int>> commands()
    {
        std::vector<std::pair<int, int>> out;
        while (KX2com_queue_count()) {
            const auto f = kx2_test_take();
            if ((f[1] >> 2) == 8)
                out.emplace_back(f[2], f[3] | (f[4] << 8));
        }
        return out;
    }
    static std::unique_ptr<TForm_Azzera_Base> open(bool absolute)
    {
        std::unique_ptr<TForm_Azzera_Base> w;
        if (absolute)
            w = std::make_unique<TKX2Form_Azzera_Enc_ABS>(nullptr);
        else
            w = std::make_unique<TKX2Form_Azzera_Enc>(nullptr);
        w->Timer_monitor_seriale->stop();  // the test runs the ticks itself
        w->show();
        return w;
    }
};
}  // namespace

TEST_F(Wizard, StartStopAndCloseSendTheirCommands)
{
    struct Case {
        bool absolute;
        std::pair<int, int> start, stop, close;
    };
    for (const Case& c : {Case{false, {7, 1}, {0, 0}, {7, 0}}, Case{true, {9, 1}, {9, 0}, {9, 0}}}) {
        auto w = open(c.absolute);
        commands();
        w->BitBtn_startClick();
        EXPECT_EQ(commands(), (std::vector<std::pair<int, int>>{c.start})) << c.absolute;
        EXPECT_TRUE(w->running);
        EXPECT_EQ(w->prompt(), TForm_Azzera_Base::Prompt::waiting);
        w->BitBtn_stopClick();
        EXPECT_EQ(commands(), (std::vector<std::pair<int, int>>{c.stop})) << c.absolute;
        EXPECT_EQ(w->prompt(), TForm_Azzera_Base::Prompt::stopped);
        w->BitBtn_startClick();
        commands();
        w->reject();  // closing while running stops the procedure
        EXPECT_EQ(commands(), (std::vector<std::pair<int, int>>{c.close})) << c.absolute;
    }
}

// Start refuses on an alarm, a powered drive, a drive that does not answer, and
// without the service access; Stop on an alarm or a drive that does not answer.
TEST_F(Wizard, StartAndStopCheckTheDriveAndTheAccess)
{
    auto w = open(false);
    commands();
    struct Case {
        std::uint8_t state;
        std::uint32_t alarms;
        bool compatible;
        std::uint16_t access;
        bool start, stop;
    };
    const Case cases[] = {
        {0x00, 0, true, ACCESS_RESERVED, true, true},
        {0x20, 0, true, ACCESS_RESERVED, false, true},
        {0x00, 4, true, ACCESS_RESERVED, false, false},
        {0x00, 0, false, ACCESS_RESERVED, false, false},
        {0x00, 0, true, 0, false, false},
    };
    for (const Case& c : cases) {
        set_status(c.state, c.alarms);
        Qx.cm.access = c.access;
        if (c.compatible)
            Qx.kx2.link.flags |= LNK_COMPATIBLE;
        else
            Qx.kx2.link.flags &= std::uint8_t(~LNK_COMPATIBLE);
        w->BitBtn_startClick();
        EXPECT_EQ(commands().size(), c.start ? 1u : 0u) << int(c.state) << " " << c.alarms << c.compatible;
        w->BitBtn_stopClick();
        EXPECT_EQ(commands().size(), c.stop ? 1u : 0u) << int(c.state) << " " << c.alarms << c.compatible;
    }
}

TEST_F(Wizard, QueryOnlyWhileFewerThanTenFramesWait)
{
    auto w = open(true);
    commands();
    for (int i = 0; i < 15; ++i)
        w->monitor_step();
    EXPECT_EQ(KX2com_queue_count(), 10);
    int queries = 0;
    while (KX2com_queue_count()) {
        const auto f = kx2_test_take();
        queries += (f[1] >> 2) == 7 && f[2] == 10;
    }
    EXPECT_EQ(queries, 10);
}

// Stop is the opposite of Start, Close follows Start; Start is off while the drive is
// powered; an alarm leaves only Close; a link gap below 300 ms changes nothing, a
// longer one during a run shows the incomplete prompt once.
TEST_F(Wizard, ButtonsFollowPowerAlarmAndLink)
{
    auto w = open(false);
    w->monitor_step();
    EXPECT_TRUE(w->BitBtn_start->isEnabled());
    EXPECT_FALSE(w->BitBtn_stop->isEnabled());
    EXPECT_TRUE(w->BitBtn_close->isEnabled());
    set_status(0x20, 0, 250);
    w->monitor_step();
    EXPECT_FALSE(w->BitBtn_start->isEnabled());
    EXPECT_TRUE(w->BitBtn_stop->isEnabled());
    EXPECT_FALSE(w->BitBtn_close->isEnabled());
    EXPECT_EQ(w->shown_current, 250);
    set_status(0x20, 4);
    w->monitor_step();
    EXPECT_FALSE(w->BitBtn_start->isEnabled());
    EXPECT_FALSE(w->BitBtn_stop->isEnabled());
    EXPECT_TRUE(w->BitBtn_close->isEnabled());

    set_status(0x20, 0, 250);
    {
        std::lock_guard lk(Qx.kx2.link.data_lock);
        Qx.kx2.link.query.proc_code = 5;  // the drive runs the procedure
    }
    w->monitor_step();
    EXPECT_TRUE(w->running);
    Qx.kx2.link.flags &= std::uint8_t(~LNK_COMPATIBLE);
    clock.advance(299);
    w->monitor_step();
    EXPECT_TRUE(w->BitBtn_stop->isEnabled());  // a short gap is ignored
    EXPECT_NE(w->prompt(), TForm_Azzera_Base::Prompt::incomplete);
    clock.advance(1);
    w->monitor_step();
    EXPECT_EQ(w->prompt(), TForm_Azzera_Base::Prompt::incomplete);
    EXPECT_FALSE(w->running);
    EXPECT_FALSE(w->BitBtn_start->isEnabled());
    EXPECT_FALSE(w->BitBtn_stop->isEnabled());
    EXPECT_EQ(w->shown_current, 0);
    w->show_prompt(TForm_Azzera_Base::Prompt::none);
    clock.advance(500);
    w->monitor_step();
    EXPECT_EQ(w->prompt(), TForm_Azzera_Base::Prompt::none);  // once per loss
}

// With halls only the electrical angle reads 270 degrees, the sensor-offset panel is
// hidden and the hall-offset edit accepts 0.00 to 360.00.
TEST_F(Wizard, HallsOnlyShowsTheHallOffsetEdit)
{
    Qx.kx2.par[0].f.feedback_type = 2;
    _Drv_Stat st{};
    st.pos_row = 0x50;  // hall index 5
    KX2com_store_status(st);
    {
        std::lock_guard lk(Qx.kx2.link.data_lock);
        Qx.kx2.link.query.angle = 1234;
    }
    TKX2Form_Azzera_Enc w(nullptr);
    w.Timer_monitor_seriale->stop();
    w.show();
    const int full = w.height();
    EXPECT_FALSE(w.Panel_offset_sensor->isVisible());
    EXPECT_TRUE(w.FlowPanel_encoder_offset_only_halls->isVisible());
    EXPECT_EQ(w.Panel_encoder_and_hall_indice_hall_dat->text(), "5");
    EXPECT_EQ(w.Panel_angolo_elettrico_count->text(), "49152");
    EXPECT_EQ(w.Panel_angolo_elettrico_grad->text(), QString::fromUtf8("270.00\u00b0"));
    ASSERT_NE(w.edit_hall_offset, nullptr);
    EXPECT_EQ(w.edit_hall_offset->raw_max, 36000);
    EXPECT_EQ(w.edit_hall_offset->raw_min, 0);
    Qx.kx2.par[0].f.feedback_type = 1;
    TKX2Form_Azzera_Enc enc(nullptr);
    enc.Timer_monitor_seriale->stop();
    enc.show();
    EXPECT_TRUE(enc.Panel_offset_sensor->isVisible());
    EXPECT_FALSE(enc.FlowPanel_encoder_offset_only_halls->isVisible());
    EXPECT_LT(full, 547);
}
