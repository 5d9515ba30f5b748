// The monitor tick the zeroing wizards of both families share, on a drive family whose
// link is a recording fake: the test sets what the link reports, runs the ticks on its
// own clock and reads what the window queued and shows.
#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include "core/Setdat.h"
#include "press_key.h"
#include "testutil.h"
#include "zeroing/Azzera_msg.h"
#include "zeroing/Formx_Azzera_Enc.h"
#include "zeroing/Formx_Azzera_Enc_ABS.h"

namespace {
using Prompt = TForm_Azzera_Base::Prompt;

// What the fake link reports and what it was asked to send.
struct Fake {
    bool link = true;
    AzzeraDrive drive;
    unsigned queue = 0;
    AzzeraMonitor mon;
    bool new_data = false;
    std::vector<std::pair<int, int>> cmds;  // command 8: code, value
    int queries = 0;
    std::uint16_t nominal = 500, poles = 4, type = 1, single = 13, multi = 12, motor = 0, offset = 0;
    std::uint32_t pulses = 2500;
};
Fake F;

const AzzeraFamily fake_family = {
    .drive_answers = [] { return F.link; },
    .drive = [] { return F.drive; },
    .queue_count = [] { return F.queue; },
    .send_cmd = [](std::uint8_t) { ++F.queries; },
    .send_cmd_val = [](std::uint8_t c, std::uint8_t v) { F.cmds.emplace_back(c, v); },
    .monitor = [](std::uint8_t) { return F.mon; },
    .clear_monitor =
        [](std::uint8_t, bool phase_only) {
            F.mon.step = 0;
            if (!phase_only)
                F.mon.offset = F.mon.angle = 0;
        },
    .take_new_data = [] { return std::exchange(F.new_data, false); },
    .clear_new_data = [] { F.new_data = false; },
    .service_access = [] { return true; },
    .edit_state = nullptr,
    .fields =
        [] { return AzzeraFields{&F.nominal, &F.poles, &F.pulses, &F.type, &F.single, &F.multi, &F.motor, &F.offset}; },
    .write_par = [](void*) {},
    .draw_com_state = nullptr,
    .draw_alarm_state = nullptr,
    .open_terminal = nullptr,
    .show_hall_offset = nullptr,
    .show_motor_data = nullptr,
    .calib_bar = nullptr,
    .abs_debug_panel = false,
    .enc_height = 537,
    .hall_ring_turned = true,
};

// One tick: `dt` ms later, with the link and the drive as given.
struct Tick {
    int dt = 2;
    bool link = true;
    std::uint8_t proc = 5;  // procedure code the monitor reports (5: incremental zeroing)
    std::uint8_t phase = 0;
    bool reply = true;  // a monitor reply arrived since the last tick
    std::uint32_t alarm = 0;
    unsigned queue = 0;
    bool powered = true;
    int progress = -1;  // the bar's position before the tick (-1: as it is)
};

struct Case {
    const char* name;
    bool start;  // Start pressed before the ticks
    std::vector<Tick> ticks;
    Prompt prompt;
    int progress;
    int queries;
    bool start_on, stop_on, close_on;
};

// A wizard on the fake family, shown, its monitor timer stopped (the tests step it).
std::unique_ptr<TForm_Azzera_Base> shown_wizard(bool absolute)
{
    std::unique_ptr<TForm_Azzera_Base> w;
    if (absolute)
        w = std::make_unique<TForm_Azzera_Enc_ABS>(nullptr, fake_family);
    else
        w = std::make_unique<TForm_Azzera_Enc>(nullptr, fake_family);
    w->Timer_monitor_seriale->stop();
    w->show();
    return w;
}

struct Monitor : ::testing::TestWithParam<Case> {
    std::unique_ptr<TestClock> clock;
    void SetUp() override
    {
        SetDat.language = 1;
        F = Fake{};
        clock = std::make_unique<TestClock>();
    }
};

TEST_P(Monitor, Scenario)
{
    const Case& c = GetParam();
    TForm_Azzera_Enc w(nullptr, fake_family);
    w.Timer_monitor_seriale->stop();  // the test runs the ticks
    w.show();
    w.monitor_step();  // idle, link up: the reference time of the link supervision
    F.queries = 0;
    if (c.start) {
        w.BitBtn_startClick();
        ASSERT_EQ(F.cmds, (std::vector<std::pair<int, int>>{{7, 1}}));
    }
    for (const Tick& t : c.ticks) {
        clock->advance(t.dt);
        F.link = t.link;
        F.mon.proc_code = t.proc;
        F.mon.step = t.phase;
        F.new_data = t.reply;
        F.drive.alarms = t.alarm;
        F.drive.powered = t.powered;
        F.queue = t.queue;
        if (t.progress >= 0)
            w.ProgressBar_tar_sensor->setValue(t.progress);
        w.monitor_step();
    }
    EXPECT_EQ(w.prompt(), c.prompt);
    EXPECT_EQ(w.ProgressBar_tar_sensor->value(), c.progress);
    EXPECT_EQ(F.queries, c.queries);
    EXPECT_EQ(w.BitBtn_start->isEnabled(), c.start_on);
    EXPECT_EQ(w.BitBtn_stop->isEnabled(), c.stop_on);
    EXPECT_EQ(w.BitBtn_close->isEnabled(), c.close_on);
}

INSTANTIATE_TEST_SUITE_P(
    Wizard, Monitor,
    ::testing::Values(
        // The first reply of a run: progress advances, the prompt waits for the rotor.
        Case{"FirstReply", true, {{.dt = 301}}, Prompt::waiting, 5, 1, false, true, false},
        // Rotor positioned from phase 4 on; phase 3 still waits.
        Case{"Phase3Waits", true, {{.phase = 3}}, Prompt::waiting, 5, 1, false, true, false},
        Case{"Phase4Positioned", true, {{.phase = 4}}, Prompt::in_position, 5, 1, false, true, false},
        // The warning word blinks: after more than a second the prompt loses it, and back.
        Case{"BlinkOff", true, {{.dt = 1001}}, Prompt::waiting_blank, 5, 1, false, true, false},
        Case{"BlinkOn", true, {{.dt = 1001}, {.dt = 1001}}, Prompt::waiting, 10, 2, false, true, false},
        // A full bar starts again from 0.
        Case{"ProgressWraps", true, {{.dt = 301, .progress = 100}}, Prompt::waiting, 0, 1, false, true, false},
        // Ten frames waiting: no query on that tick.
        Case{"FullQueue", true, {{.queue = 10}, {.queue = 9}}, Prompt::waiting, 5, 1, false, true, false},
        // An alarm ends the run at the next reply; only Close stays.
        Case{"Alarm",
             true,
             {{.alarm = 4, .powered = false, .progress = 40}},
             Prompt::incomplete,
             0,
             1,
             false,
             false,
             true},
        // The link gone for 299 ms is no loss yet: the tick goes on and queries.
        Case{"LinkGapBelow300",
             true,
             {{}, {.dt = 299, .link = false, .reply = false}},
             Prompt::waiting,
             5,
             2,
             false,
             true,
             false},
        // 300 ms without the link while running: incomplete once, no query, only Close.
        Case{"LinkLossRunning",
             true,
             {{}, {.dt = 300, .link = false, .reply = false}, {.dt = 400, .link = false, .reply = false}},
             Prompt::incomplete,
             5,
             1,
             false,
             false,
             true},
        // A loss while idle shows nothing.
        Case{"LinkLossIdle",
             false,
             {{.proc = 0, .reply = false, .powered = false}, {.dt = 300, .link = false, .proc = 0, .reply = false}},
             Prompt::none,
             0,
             1,
             false,
             false,
             true},
        // The drive left the procedure: the run ends, the bar returns to 0, the buttons
        // follow the power stage.
        Case{"EndedByDrive",
             true,
             {{.proc = 0, .powered = false, .progress = 35}},
             Prompt::waiting,
             0,
             1,
             true,
             false,
             true}),
    [](const ::testing::TestParamInfo<Case>& i) { return std::string(i.param.name); });

TEST(MonitorOnce, ThePositionedPromptIsWrittenOncePerRun)
{
    TestClock clock;
    SetDat.language = 1;
    F = Fake{};
    TForm_Azzera_Enc w(nullptr, fake_family);
    w.Timer_monitor_seriale->stop();
    w.show();
    w.monitor_step();
    w.BitBtn_startClick();
    F.mon.proc_code = 5;
    F.mon.step = 4;
    F.drive.powered = true;
    F.new_data = true;
    w.monitor_step();
    ASSERT_EQ(w.prompt(), Prompt::in_position);
    w.RichEdit_taratura->setPlainText("marker");
    clock.advance(2000);
    F.new_data = true;
    w.monitor_step();
    EXPECT_EQ(w.RichEdit_taratura->toPlainText(), "marker");
    // A new Start shows the positioning prompt again, then the positioned one.
    F.drive.powered = false;
    w.monitor_step();
    w.BitBtn_startClick();
    EXPECT_EQ(w.prompt(), Prompt::waiting);
    EXPECT_EQ(F.mon.step, 0);  // Start cleared the phase of the last run
    F.mon.step = 4;
    F.drive.powered = true;
    F.new_data = true;
    w.monitor_step();
    EXPECT_EQ(w.prompt(), Prompt::in_position);
}

TEST(MonitorFrames, StartStopAndCloseOfBothWizards)
{
    struct Row {
        bool absolute;
        std::pair<int, int> start, stop, close;
        std::uint8_t running;
    };
    for (const Row& r : {Row{false, {7, 1}, {0, 0}, {7, 0}, 5}, Row{true, {9, 1}, {9, 0}, {9, 0}, 7}}) {
        SCOPED_TRACE(r.absolute ? "absolute" : "incremental");
        TestClock clock;
        F = Fake{};
        std::unique_ptr<TForm_Azzera_Base> w = shown_wizard(r.absolute);
        // An alarm blocks both buttons' commands.
        F.drive.alarms = 1;
        w->BitBtn_startClick();
        w->BitBtn_stopClick();
        EXPECT_TRUE(F.cmds.empty());
        F.drive.alarms = 0;
        w->BitBtn_startClick();
        w->BitBtn_stopClick();
        EXPECT_EQ(w->prompt(), Prompt::stopped);
        // Closing while the drive runs the procedure stops it; idle or without a link, not.
        F.mon.proc_code = r.running;
        w->monitor_step();
        w->reject();
        EXPECT_EQ(F.cmds, (std::vector<std::pair<int, int>>{r.start, r.stop, r.close}));
    }
}

// Keys as a user presses them: Enter presses Start, Esc presses Stop (its command and
// the stopped prompt) and never closes the window, also not while Close is locked.
TEST(MonitorKeys, EnterPressesStartAndEscPressesStop)
{
    struct Row {
        bool absolute;
        std::pair<int, int> start, stop;
        std::uint8_t running;
    };
    for (const Row& r : {Row{false, {7, 1}, {0, 0}, 5}, Row{true, {9, 1}, {9, 0}, 7}}) {
        SCOPED_TRACE(r.absolute ? "absolute" : "incremental");
        TestClock clock;
        SetDat.language = 1;
        F = Fake{};
        std::unique_ptr<TForm_Azzera_Base> w = shown_wizard(r.absolute);
        w->monitor_step();
        press_key(w.get(), Qt::Key_Escape);  // idle: Stop is off, nothing happens
        EXPECT_TRUE(w->isVisible());
        EXPECT_TRUE(F.cmds.empty());
        press_key(w.get(), Qt::Key_Return);
        EXPECT_EQ(F.cmds, (std::vector<std::pair<int, int>>{r.start}));
        // The drive runs the procedure: Stop on, Close locked.
        F.mon.proc_code = r.running;
        F.drive.powered = true;
        F.new_data = true;
        clock.advance(2);
        w->monitor_step();
        ASSERT_TRUE(w->BitBtn_stop->isEnabled());
        ASSERT_FALSE(w->BitBtn_close->isEnabled());
        F.cmds.clear();
        press_key(w.get(), Qt::Key_Escape);
        EXPECT_TRUE(w->isVisible());
        EXPECT_EQ(F.cmds, (std::vector<std::pair<int, int>>{r.stop}));
        EXPECT_EQ(w->prompt(), Prompt::stopped);
        EXPECT_TRUE(w->RichEdit_taratura->toPlainText().contains("Procedure completed"));
    }
}

// Esc during a run presses Stop wherever the focus is, also in the halls-only offset
// edit, whose own keys do not include Esc: the stop command goes out, Stop goes off.
TEST(MonitorKeys, EscDuringARunPressesStopWhereverTheFocusIs)
{
    struct Row {
        const char* name;
        bool absolute;
        std::uint16_t type;
        bool focus_in_edit;
        std::pair<int, int> stop;
        std::uint8_t running;
    };
    const Row rows[] = {
        {"halls only, focus in the offset edit", false, 2, true, {0, 0}, 5},
        {"halls only, focus where Start left it", false, 2, false, {0, 0}, 5},
        {"encoder with halls", false, 1, false, {0, 0}, 5},
        {"absolute", true, 3, false, {9, 0}, 7},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        TestClock clock;
        SetDat.language = 1;
        F = Fake{};
        F.type = r.type;
        std::unique_ptr<TForm_Azzera_Base> w = shown_wizard(r.absolute);
        ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
        w->monitor_step();
        press_key(w.get(), Qt::Key_Return);
        ASSERT_EQ(F.cmds.size(), 1u);
        F.mon.proc_code = r.running;
        F.drive.powered = true;
        F.new_data = true;
        clock.advance(2);
        w->monitor_step();
        ASSERT_TRUE(w->BitBtn_stop->isEnabled());
        if (r.focus_in_edit) {
            QLineEdit* memo = static_cast<TForm_Azzera_Enc&>(*w).edit_hall_offset->memo;
            ASSERT_TRUE(memo->isVisible());
            memo->setFocus();
            ASSERT_EQ(w->focusWidget(), memo);
        }
        F.cmds.clear();
        press_key(w.get(), Qt::Key_Escape);
        EXPECT_EQ(F.cmds, (std::vector<std::pair<int, int>>{r.stop}));
        EXPECT_FALSE(w->BitBtn_stop->isEnabled());
        EXPECT_FALSE(w->running);
        EXPECT_EQ(w->prompt(), Prompt::stopped);
        EXPECT_TRUE(w->isVisible());
    }
}

// The incremental wizard is as high as its family gives it, less the offset row it
// does not show; the absolute one 441 x 453.
TEST(MonitorSizes, WindowsTakeTheirClientSizes)
{
    SetDat.language = 1;
    for (std::uint16_t type : {1, 2}) {
        F = Fake{};
        F.type = type;
        TForm_Azzera_Enc w(nullptr, fake_family);
        w.Timer_monitor_seriale->stop();
        w.show();
        const int hidden = type == 2 ? w.Panel_offset_sensor->sizeHint().height() : w.edit_hall_offset->memo->height();
        EXPECT_EQ(w.size(), QSize(441, 537 - hidden)) << type;
        EXPECT_GT(hidden, 10) << type;
    }
    F = Fake{};
    TForm_Azzera_Enc_ABS a(nullptr, fake_family);
    a.Timer_monitor_seriale->stop();
    a.show();
    EXPECT_EQ(a.size(), QSize(441, 453));
}
}  // namespace
