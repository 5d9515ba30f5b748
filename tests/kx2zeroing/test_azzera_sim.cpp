// Both wizards end to end against the simulated drive over the simulated USB device
// and the real link thread: a run to the in-position prompt and Stop, Stop in the
// middle, an alarm and a dropped link. The window's clock is the test's; the link
// thread answers in its own time, and every wait is for a state, not for a time.
#include <gtest/gtest.h>

#include <QDir>
#include <cstdlib>
#include <memory>

#include "core/Globvar.h"
#include "zeroing/Formx_Azzera_Enc.h"
#include "zeroing/Formx_Azzera_Enc_ABS.h"
#include "kx2/zeroing/KX2azzera.h"
#include "zeroing/Azzera_msg.h"
#include "link/Comx.h"
#include "link/Usbtx.h"
#include "platform/Usb.h"
#include "press_key.h"
#include "sim/Kx2sim.h"
#include "testutil.h"

namespace {
using Prompt = TForm_Azzera_Base::Prompt;

struct Run : ::testing::TestWithParam<bool> {  // false incremental, true absolute
    ScratchDir dir;
    Kx2Sim sim;
    std::unique_ptr<Kx2SimServer> server;
    std::unique_ptr<TestClock> clock;
    std::unique_ptr<TForm_Azzera_Base> w;

    bool absolute() const { return GetParam(); }
    int query() const { return absolute() ? 10 : 8; }

    void SetUp() override
    {
        setenv("VANTREL_DRIVESIM_DIR", dir.path().c_str(), 1);
        SetDat.language = 1;
        Qx.cm.access = ACCESS_RESERVED;
        {
            std::lock_guard lk(sim.m);
            sim.status[offsetof(_Drv_Stat, state)] = 0;  // power stage off
            wr16(sim.image + KX2_OFF(feedback_type), absolute() ? 3 : 1);
            wr16(sim.image + KX2_OFF(nominal_current), 500);
        }
        KX2com_open();
        server = std::make_unique<Kx2SimServer>(sim, "zeroing");
        server->attach(USB_VID_KX2, USB_PID_KX2);
        KX2usb_scan_devices(KX2usb_drive_pattern());
        _Usb_Dev dev;
        ASSERT_TRUE(KX2usb_test_device(dev, 0));
        KX2usb_set_selected(dev);
        KX2link_connect(1);
        ASSERT_TRUE(pump_until([] { return (Qx.kx2.link.image_flags.load() & IMG_READ_DONE) != 0; }));
        {
            std::lock_guard lk(Qx.kx2.link.data_lock);
            Qx.kx2.par[0] = Qx.kx2.par[5];
        }
        clock = std::make_unique<TestClock>();
        if (absolute())
            w = std::make_unique<TKX2Form_Azzera_Enc_ABS>(nullptr);
        else
            w = std::make_unique<TKX2Form_Azzera_Enc>(nullptr);
        w->show();
        ASSERT_TRUE(pump_until([&] { return w->BitBtn_start->isEnabled(); }));
    }
    void TearDown() override
    {
        w.reset();
        {
            std::lock_guard lk(sim.m);
            sim.mute = 0;
        }
        KX2com_close();
        server.reset();
        clock.reset();
    }
    static void wr16(std::uint8_t* p, std::uint16_t v)
    {
        p[0] = std::uint8_t(v);
        p[1] = std::uint8_t(v >> 8);
    }
    template <class F>
    auto in_sim(F f)
    {
        std::lock_guard lk(sim.m);
        return f();
    }
    // The drive's commands (code, value) the simulator received.
    std::vector<std::pair<int, int>> commands()
    {
        std::vector<std::pair<int, int>> out;
        std::lock_guard lk(sim.m);
        for (const Kx2Frame& f : sim.requests)
            if ((f[1] >> 2) == 8 && f.size() >= 5 && f[2] != 10 && f[2] != 1)
                out.emplace_back(f[2], f[3] | (f[4] << 8));
        return out;
    }
    bool wait(const std::function<bool()>& done) { return pump_until(done, 10000); }
    // Moves the window's clock in steps while the link works, until the condition holds.
    bool wait_ticking(const std::function<bool()>& done, std::int64_t step_ms = 50)
    {
        for (int i = 0; i < 2000; ++i) {
            if (done())
                return true;
            clock->advance(step_ms);
            pump_until([] { return false; }, 2);
        }
        return done();
    }
    // The drive ended the procedure and the window saw it (the Stop handler itself
    // enables Start at once, so the window's buttons alone prove nothing).
    bool stopped_in_drive()
    {
        return in_sim([&] { return sim.zero.query; }) == 0 && w->monitor().proc_code == 0 && !w->running &&
               w->BitBtn_start->isEnabled();
    }
    std::pair<int, int> start_cmd() const { return {absolute() ? 9 : 7, 1}; }
    std::pair<int, int> stop_cmd() const { return {absolute() ? 9 : 0, 0}; }
};
}  // namespace

TEST_P(Run, ReachesThePositionShowsTheOffsetAndStops)
{
    w->BitBtn_start->click();
    EXPECT_EQ(w->prompt(), Prompt::waiting);
    // The drive is powered by the procedure: Stop instead of Start.
    ASSERT_TRUE(wait([&] { return w->running && !w->BitBtn_start->isEnabled() && w->BitBtn_stop->isEnabled(); }));
    ASSERT_TRUE(wait_ticking([&] { return w->ProgressBar_tar_sensor->value() >= 10; }));
    ASSERT_TRUE(wait([&] { return w->prompt() == Prompt::in_position; }));
    EXPECT_GE(w->monitor().step, absolute() ? 2 : 4);
    EXPECT_EQ(w->shown_current, 350);
    // Once in position the offset follows the sensor the operator turns.
    const QString offset = w->Panel_offset_pos_sensor_count->text();
    ASSERT_TRUE(wait([&] { return w->Panel_offset_pos_sensor_count->text() != offset; }));
    EXPECT_EQ(w->Panel_deb1->text(), QString::number(absolute() ? 7 : 5));

    w->BitBtn_stop->click();
    EXPECT_EQ(w->prompt(), Prompt::stopped);
    ASSERT_TRUE(wait([&] { return stopped_in_drive(); }));
    EXPECT_EQ(commands(), (std::vector<std::pair<int, int>>{start_cmd(), stop_cmd()}));
    EXPECT_EQ(in_sim([&] { return sim.zero.query; }), 0);
    EXPECT_EQ(w->ProgressBar_tar_sensor->value(), 0);
    EXPECT_EQ(w->prompt(), Prompt::stopped);
}

TEST_P(Run, StopWhileTheRotorIsPositionedAndCloseWhileRunning)
{
    in_sim([&] { return sim.zero.queries_per_step = 100000; });  // never in position
    w->BitBtn_start->click();
    ASSERT_TRUE(wait([&] { return w->running && w->BitBtn_stop->isEnabled(); }));
    ASSERT_TRUE(wait_ticking([&] { return w->prompt() == Prompt::waiting_blank; }));  // the heading blinks
    w->BitBtn_stop->click();
    ASSERT_TRUE(wait([&] { return stopped_in_drive(); }));
    EXPECT_EQ(w->prompt(), Prompt::stopped);

    w->BitBtn_start->click();
    // Running as the drive reports it (Close is disabled then), and the window closed
    // by its frame: the window stops the procedure.
    ASSERT_TRUE(wait(
        [&] { return w->monitor().proc_code == (absolute() ? 7 : 5) && w->running && !w->BitBtn_close->isEnabled(); }));
    w->close();
    ASSERT_TRUE(wait([&] { return commands().size() == 4 && in_sim([&] { return sim.zero.query; }) == 0; }))
        << commands().size() << " " << in_sim([&] { return sim.zero.query; });
    const std::pair<int, int> close{absolute() ? 9 : 7, 0};
    EXPECT_EQ(commands(), (std::vector<std::pair<int, int>>{start_cmd(), stop_cmd(), start_cmd(), close}));
}

TEST_P(Run, AnAlarmEndsTheRunIncomplete)
{
    in_sim([&] { return sim.zero.alarm_at = 5; });
    w->BitBtn_start->click();
    ASSERT_TRUE(wait([&] { return w->prompt() == Prompt::incomplete; }));
    EXPECT_EQ(w->ProgressBar_tar_sensor->value(), 0);
    ASSERT_TRUE(wait([&] { return !w->BitBtn_start->isEnabled() && !w->BitBtn_stop->isEnabled(); }));
    EXPECT_TRUE(w->BitBtn_close->isEnabled());
    pump_until([] { return false; }, 50);
    EXPECT_EQ(w->prompt(), Prompt::incomplete);
    w->BitBtn_startClick();  // refused while the alarm lasts
    w->BitBtn_stopClick();
    EXPECT_EQ(commands(), (std::vector<std::pair<int, int>>{start_cmd()}));
}

TEST_P(Run, ADroppedLinkEndsTheRunIncompleteOnce)
{
    in_sim([&] { return sim.zero.drop_at = 4; });
    w->BitBtn_start->click();
    ASSERT_TRUE(wait([&] { return w->running; }));
    ASSERT_TRUE(wait([] { return !(Qx.kx2.link.flags.load() & LNK_COMPATIBLE); }));
    pump_until([] { return false; }, 20);
    EXPECT_NE(w->prompt(), Prompt::incomplete);  // under 300 ms nothing yet
    clock->advance(300);
    ASSERT_TRUE(wait([&] { return w->prompt() == Prompt::incomplete; }));
    EXPECT_FALSE(w->running);
    EXPECT_FALSE(w->BitBtn_start->isEnabled());
    EXPECT_FALSE(w->BitBtn_stop->isEnabled());
    EXPECT_TRUE(w->BitBtn_close->isEnabled());
    EXPECT_EQ(w->shown_current, 0);
    w->BitBtn_close->click();
    EXPECT_EQ(commands(), (std::vector<std::pair<int, int>>{start_cmd()}));  // nothing sent without the link
}

// Esc stops a run wherever the focus is: the incremental wizard opened for halls only,
// with the focus in its offset edit, and the absolute wizard.
TEST_P(Run, EscStopsTheRunAlsoFromTheOffsetEdit)
{
    if (!absolute()) {
        w.reset();
        Qx.kx2.par[0].f.feedback_type = 2;  // halls only: the offset edit is shown
        w = std::make_unique<TKX2Form_Azzera_Enc>(nullptr);
        w->show();
        ASSERT_TRUE(pump_until([&] { return w->BitBtn_start->isEnabled(); }));
    }
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    press_key(w.get(), Qt::Key_Return);
    ASSERT_TRUE(wait([&] { return w->running && !w->BitBtn_start->isEnabled() && w->BitBtn_stop->isEnabled(); }));
    if (!absolute()) {
        QLineEdit* memo = static_cast<TForm_Azzera_Enc&>(*w).edit_hall_offset->memo;
        memo->setFocus();
        ASSERT_EQ(w->focusWidget(), memo);
    }
    press_key(w.get(), Qt::Key_Escape);
    EXPECT_FALSE(w->BitBtn_stop->isEnabled());
    EXPECT_EQ(w->prompt(), Prompt::stopped);
    ASSERT_TRUE(wait([&] { return stopped_in_drive(); }));
    EXPECT_EQ(commands(), (std::vector<std::pair<int, int>>{start_cmd(), stop_cmd()}));
    EXPECT_TRUE(w->isVisible());
}

INSTANTIATE_TEST_SUITE_P(Wizards, Run, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "Absolute" : "Incremental"; });

// Both wizards mid-procedure in the three languages. With VANTREL_SHOTS naming a
// folder the windows are saved there as PNG files.
TEST(RunShots, BothWizardsMidProcedureInThreeLanguages)
{
    ScratchDir dir;
    setenv("VANTREL_DRIVESIM_DIR", dir.path().c_str(), 1);
    const char* shots = std::getenv("VANTREL_SHOTS");
    for (bool absolute : {false, true}) {
        Kx2Sim sim;
        {
            std::lock_guard lk(sim.m);
            sim.status[offsetof(_Drv_Stat, state)] = 0;
            sim.image[KX2_OFF(feedback_type)] = absolute ? 3 : 1;
            sim.image[KX2_OFF(nominal_current)] = 0xF4;  // 5.00 A
            sim.image[KX2_OFF(nominal_current) + 1] = 0x01;
        }
        Qx.cm.access = ACCESS_RESERVED;
        KX2com_open();
        Kx2SimServer server(sim, "shots");
        server.attach(USB_VID_KX2, USB_PID_KX2);
        KX2usb_scan_devices(KX2usb_drive_pattern());
        _Usb_Dev dev;
        ASSERT_TRUE(KX2usb_test_device(dev, 0));
        KX2usb_set_selected(dev);
        KX2link_connect(1);
        ASSERT_TRUE(pump_until([] { return (Qx.kx2.link.image_flags.load() & IMG_READ_DONE) != 0; }));
        {
            std::lock_guard lk(Qx.kx2.link.data_lock);
            Qx.kx2.par[0] = Qx.kx2.par[5];
        }
        for (std::uint8_t lang = 0; lang < 3; ++lang) {
            SetDat.language = lang;
            std::unique_ptr<TForm_Azzera_Base> w;
            if (absolute)
                w = std::make_unique<TKX2Form_Azzera_Enc_ABS>(nullptr);
            else
                w = std::make_unique<TKX2Form_Azzera_Enc>(nullptr);
            w->show();
            EXPECT_EQ(w->windowTitle(), msg3(msgz_caption, lang));
            EXPECT_EQ(w->BitBtn_close->text(), msg3(msg_close, lang));
            ASSERT_TRUE(pump_until([&] { return w->BitBtn_start->isEnabled(); }));
            {
                std::lock_guard lk(sim.m);
                sim.zero.queries_per_step = 6;
            }
            w->BitBtn_start->click();
            ASSERT_TRUE(pump_until([&] { return w->prompt() == Prompt::in_position; }));
            EXPECT_TRUE(
                pump_until([&] { return w->RichEdit_taratura->toPlainText().contains(msg3(msgz_in_position, lang)); }));
            if (shots)
                w->grab().save(QDir(shots).filePath(
                    QStringLiteral("%1_%2.png").arg(absolute ? "absolute" : "incremental").arg(lang)));
            w->BitBtn_stop->click();
            ASSERT_TRUE(pump_until([&] { return w->monitor().proc_code == 0 && !KX2azzera_drive_powered(); }));
        }
        KX2com_close();
    }
}
