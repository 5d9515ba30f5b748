// The oscilloscope window: the command bytes of start, channel and period changes and
// close (fake KX2 link, KX1 send queue), the trigger page, the buffer-overflow prompt,
// the test presets, and captures against the KX2 simulator over the simulated USB
// device (trigger position, link drop and reconnect).
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollBar>
#include <QToolButton>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "charts/Diagramx.h"
#include "core/Bytes.h"
#include "core/Fz_cmp.h"
#include "core/Graph_draw.h"
#include "core/Globvar.h"
#include "kx2pages/Kx2fakelink.h"
#include "link/Busx.h"
#include "link/Comx.h"
#include "link/Kx1queue_priv.h"
#include "link/Sercom.h"
#include "link/Usbtx.h"
#include "oscx/Oscx.h"
#include "oscx/Oscxtrace.h"
#include "platform/Devenum_usb.h"
#include "platform/Uimage.h"
#include "oscx/Oscxset.h"
#include "oscx/Oscxtrig.h"
#include "sim/Kx2sim.h"
#include "sim/Simscope.h"
#include "testutil.h"

namespace {
using Bytes = std::vector<std::uint8_t>;

// Five named variables of scale 1: code 1..5, the third with one decimal.
struct Vars {
    _Smp_Var v[5] = {};
    Vars()
    {
        static const char* const names[5] = {"Speed", "Current", "Voltage", "Position", "Input"};
        for (int i = 0; i < 5; ++i) {
            _Smp_Var& x = v[i];
            x.code = std::uint16_t(i + 1);
            for (const char*& n : x.name)
                n = names[i];
            std::strcpy(x.unit, i == 4 ? "---" : "rpm");
            std::strcpy(x.unit_lin, "mm/s");
            x.num = x.den = 1;
            x.def_max = 2000 * (i + 1);
            x.def_min = -2000 * (i + 1);
            x.decimals = i == 2 ? 1 : 0;
        }
        Qx.osc.var_list = v;
        Qx.osc.var_count = 5;
        oscxset_set_default_config(Qx.osc.cfg);
    }
};

// Guards against a hang only: every wait ends on its condition.
bool wait_for(const std::function<bool()>& cond, const std::function<void()>& step = {}, int ms = 20000)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!cond()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        if (step)
            step();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Value of channel c of the k-th sample the plot holds.
double plotted(int k, int c)
{
    Diagramx* p = oscx_plot();
    return p->sample(p->ring_add(p->first, std::uint32_t(k)), c);
}

void set_drive_state(std::uint8_t state)
{
    std::lock_guard<std::mutex> g(Qx.kx2.link.data_lock);
    Qx.kx2.link.stat.state = state;
}

// A square wave of +-1000 with 20 samples per period, rising at multiples of 20.
void push_square(int n, int from = 0)
{
    for (int k = from; k < from + n; ++k) {
        const double v = (k % 20) < 10 ? -1000 : 1000;
        const double s[4] = {v, 300 * std::sin(k * 0.1), double(k % 40) * 50 - 1000, k % 50 < 25 ? 0.0 : 1.0};
        fz_cmp_ring_push(Qx.osc.ring, s);
    }
}

void mouse(QWidget* w, QEvent::Type type, int x, int y)
{
    const QPointF pos(x, y);
    QMouseEvent e(type, pos, w->mapToGlobal(pos), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                  type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &e);
}

struct OscxKx2 : ::testing::Test {
    Vars vars;
    Kx2FakeLink link;
    TForm_Oscx* w = nullptr;

    void SetUp() override
    {
        SetDat.language = 1;
        w = oscx_show(nullptr);
        link.take();
        w->Timer_monitorTimer();
    }
    void TearDown() override { oscx_destroy(); }
};
}  // namespace

TEST_F(OscxKx2, StartChannelAndPeriodChangesSendTheSetUpStopSendsNothing)
{
    _Osc_Cfg& cfg = Qx.osc.cfg;
    cfg.period_index = 0;
    ASSERT_TRUE(w->BitBtn_cmp_start->isEnabled());
    w->BitBtn_cmp_start->click();
    std::vector<Kx2Request> sent = link.take();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].cmd, 12);
    EXPECT_EQ(sent[0].frame, (Bytes{8, 12 << 2, 1, 2, 3, 4, 0x00, 0x01}));
    EXPECT_EQ(Qx.osc.stream.start_requested.load(), 1);

    // The drive accepted: the commands follow the capture.
    Qx.osc.stream.capturing = 1;
    w->Timer_monitorTimer();
    EXPECT_FALSE(w->BitBtn_cmp_start->isEnabled());
    EXPECT_TRUE(w->BitBtn_cmp_stop->isEnabled());
    EXPECT_TRUE(w->BitBtn_forza_trigger->isEnabled());
    EXPECT_FALSE(w->BitBtn_retrigger->isEnabled());

    // Channel 2 shows variable 5: its code and default scale, sent as an update.
    w->ComboBox_CH[1]->setCurrentIndex(4);
    emit w->ComboBox_CH[1]->activated(4);
    sent = link.take();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].cmd, 13);
    EXPECT_EQ(sent[0].frame, (Bytes{8, 13 << 2, 1, 5, 3, 4, 0x00, 0x01}));
    EXPECT_EQ(+cfg.chn[1].var_code, 5);
    EXPECT_EQ(+cfg.chn[1].scale_max, 10000);
    EXPECT_EQ(+cfg.chn[1].scale_min, -10000);

    // 15000 x 100 us: the code goes high byte first.
    w->ComboBox_time_cmp->setCurrentIndex(37);
    emit w->ComboBox_time_cmp->activated(37);
    sent = link.take();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].frame, (Bytes{8, 13 << 2, 1, 5, 3, 4, 0x3A, 0x98}));
    EXPECT_DOUBLE_EQ(oscx_plot()->period, 1.5);

    w->BitBtn_cmp_stop->click();
    EXPECT_TRUE(link.take().empty());
    EXPECT_EQ(Qx.osc.stream.capturing.load(), 0);
    EXPECT_EQ(Qx.osc.stream.start_requested.load(), 0);
    w->Timer_monitorTimer();
    EXPECT_TRUE(w->BitBtn_cmp_start->isEnabled());
    EXPECT_EQ(oscx_capture_box_shown(), 1);  // "Off"
}

TEST_F(OscxKx2, CloseSwitchesTheGeneratorOffOnlyWhenTheDriveStateAsks)
{
    struct Case {
        std::uint8_t state;
        std::vector<std::uint8_t> cmds;
    };
    for (const Case& c : {Case{0x00, {}}, Case{0x20 | 0x40, {}}, Case{0x10, {14, 8}}}) {
        Qx.osc.stream.capturing = 1;
        Qx.osc.stream.start_requested = 1;
        set_drive_state(c.state);
        w->close();
        ASSERT_EQ(Form_Oscx, nullptr);  // gone for its opener at once
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        std::vector<Kx2Request> sent = link.take();
        std::vector<std::uint8_t> cmds;
        for (const Kx2Request& r : sent)
            cmds.push_back(r.cmd);
        EXPECT_EQ(cmds, c.cmds) << int(c.state);
        if (cmds.size() == 2) {
            EXPECT_EQ(sent[0].frame[2], 1);  // generator on/off
            EXPECT_EQ(sent[0].frame[3] * 256 + sent[0].frame[4], 0);
            EXPECT_EQ(sent[1].code, 10);  // PC control flags
            EXPECT_EQ(sent[1].value, 0u);
        }
        EXPECT_EQ(Qx.osc.stream.capturing.load(), 0);
        EXPECT_EQ(Qx.osc.stream.start_requested.load(), 0);
        w = oscx_show(nullptr);
        link.take();
    }
}

// The trigger as the window runs it on a synthetic ring: type, slope, pre-trigger
// split, Force Trigger and Retrigger, and what the state image and commands show.
TEST_F(OscxKx2, OneShotRecordSplitsAtThePreTriggerPositionAndRetriggers)
{
    _Osc_Cfg& cfg = Qx.osc.cfg;
    w->ComboBox_trigger_type->setCurrentIndex(2);
    emit w->ComboBox_trigger_type->activated(2);
    EXPECT_EQ(+cfg.trig_type, 2);
    EXPECT_TRUE(w->ComboBox_trigger_pendenza->isEnabled());
    cfg.trig_level = 0.5f;  // 0 in -2000..2000
    w->ScrollBar_time_data_set->setValue(40);
    EXPECT_EQ(+cfg.length, 40u);
    cfg.trig_pos = 0.25f;  // P = 10
    w->BitBtn_cmp_start->click();
    Qx.osc.stream.capturing = 1;
    push_square(200);
    for (int i = 0; i < 3; ++i)
        w->Timer_diagramxTimer();
    EXPECT_EQ(Qx.osc.trig.trig_state, 2);
    ASSERT_EQ(oscx_plot()->sample_count(), 41u);
    EXPECT_EQ(plotted(9, 0), -1000);
    EXPECT_EQ(plotted(10, 0), 1000);  // the trigger sample
    EXPECT_EQ(oscx_plot()->trigger_index, 10u);
    w->Timer_monitorTimer();
    EXPECT_TRUE(w->BitBtn_retrigger->isEnabled());
    EXPECT_EQ(oscx_capture_box_shown(), 5);  // done

    // Falling slope after Retrigger: the record starts at the falling edge.
    w->ComboBox_trigger_pendenza->setCurrentIndex(0);
    emit w->ComboBox_trigger_pendenza->activated(0);
    w->BitBtn_retrigger->click();
    EXPECT_EQ(Qx.osc.trig.trig_state, 0);
    EXPECT_EQ(oscx_capture_box_shown(), 3);  // waiting "T"
    push_square(200, 200);
    for (int i = 0; i < 3; ++i)
        w->Timer_diagramxTimer();
    EXPECT_EQ(Qx.osc.trig.trig_state, 2);
    EXPECT_EQ(plotted(9, 0), 1000);
    EXPECT_EQ(plotted(10, 0), -1000);

    // Force Trigger: the next N + 1 samples are the record, drawn as they come.
    w->Timer_monitorTimer();
    w->BitBtn_forza_trigger->click();
    EXPECT_EQ(oscx_plot()->sample_count(), 0u);
    push_square(25);
    w->Timer_diagramxTimer();
    EXPECT_EQ(oscx_plot()->sample_count(), 25u);
    EXPECT_EQ(Qx.osc.trig.trig_state, 1);
}

// A rolling capture that brings samples at every 1 ms tick is drawn once per display
// frame (60 Hz offscreen), evenly, and not at all while no samples come.
TEST_F(OscxKx2, RollingPlotIsDrawnOncePerDisplayFrame)
{
    TestClock clock;
    Qx.osc.cfg.trig_type = 0;
    w->BitBtn_cmp_start->click();
    Qx.osc.stream.capturing = 1;
    auto run = [&](int ms, bool samples) {
        const std::uint64_t before = oscx_plot_draws();
        std::int64_t last = -1, widest = 0;
        for (int i = 0; i < ms; ++i) {
            if (samples)
                push_square(10, i * 10);
            const std::uint64_t n = oscx_plot_draws();
            w->Timer_diagramxTimer();
            if (oscx_plot_draws() != n) {
                if (last >= 0)
                    widest = std::max(widest, clock.now() - last);
                last = clock.now();
            }
            clock.advance(1);
        }
        return std::make_pair(oscx_plot_draws() - before, widest);
    };
    run(100, true);  // settles the pacing
    const auto [frames, widest_gap] = run(3000, true);
    EXPECT_GE(frames, 179u);
    EXPECT_LE(frames, 181u);
    EXPECT_LE(widest_gap, 17);
    EXPECT_LE(run(100, false).first, 1u);  // what the last ticks brought
    EXPECT_EQ(run(500, false).first, 0u);
    // the first samples after a pause are drawn at once
    EXPECT_EQ(run(1, true).first, 1u);
}

TEST_F(OscxKx2, MarkersAreDraggedOnlyOutsideRollingMode)
{
    _Osc_Cfg& cfg = Qx.osc.cfg;
    Uimage* level = w->Image_trigger_asse_y;  // 202 high: scale from 12, 178 long
    Uimage* time = w->Image_time_set;         // 179 wide: bar from 8, 161 long
    cfg.trig_level = 0.5f;
    cfg.trig_pos = 0.5f;
    const int marker_y = oscx_level_marker_top(level->height(), 0.5f) + 9;
    const int marker_x = oscx_time_marker_left(time->width(), 0.5f) + 8;

    // Rolling (the default preset): the markers stay.
    mouse(level, QEvent::MouseButtonPress, 14, marker_y);
    mouse(level, QEvent::MouseMove, 14, 12);
    EXPECT_FLOAT_EQ(cfg.trig_level, 0.5f);
    mouse(level, QEvent::MouseButtonRelease, 14, 12);

    w->ComboBox_trigger_type->setCurrentIndex(1);
    emit w->ComboBox_trigger_type->activated(1);
    // A press beside the marker does not grab it.
    mouse(level, QEvent::MouseButtonPress, 14, 190);
    mouse(level, QEvent::MouseMove, 14, 12);
    EXPECT_FLOAT_EQ(cfg.trig_level, 0.5f);
    mouse(level, QEvent::MouseButtonRelease, 14, 12);
    // Dragged to the top: 100 %, the range maximum.
    mouse(level, QEvent::MouseButtonPress, 14, marker_y);
    mouse(level, QEvent::MouseMove, 14, 5);
    mouse(level, QEvent::MouseButtonRelease, 14, 5);
    EXPECT_FLOAT_EQ(cfg.trig_level, 1.0f);
    EXPECT_EQ(w->Panel_trigger_y_asse_percent->text(), "100.0 %");
    EXPECT_EQ(w->Panel_trigger_y_asse_set->text(), "2000 rpm");
    // Released: further moves change nothing.
    mouse(level, QEvent::MouseMove, 14, 150);
    EXPECT_FLOAT_EQ(cfg.trig_level, 1.0f);

    // Time marker to a quarter of the bar: P = 9 of 40 samples at 200 us.
    w->ScrollBar_time_data_set->setValue(40);
    mouse(time, QEvent::MouseButtonPress, marker_x, 10);
    mouse(time, QEvent::MouseMove, 8 + 161 / 4, 10);
    mouse(time, QEvent::MouseButtonRelease, 8 + 161 / 4, 10);
    EXPECT_NEAR(cfg.trig_pos, 40.0f / 161.0f, 1e-6);
    EXPECT_EQ(w->Panel_trigger_time_percent->text(), "24.8 %");
    EXPECT_EQ(w->Panel_trigger_time_sec->text(), "0.002 s");
    EXPECT_EQ(w->Panel_time_data_set->text(), "0.008 s");
}

TEST_F(OscxKx2, TriggerChannelAndPageLoadTheVariableRange)
{
    _Osc_Cfg& cfg = Qx.osc.cfg;
    w->ComboBox_trigger_type->setCurrentIndex(1);
    emit w->ComboBox_trigger_type->activated(1);
    w->ComboBox_trigger_ch->setCurrentIndex(2);  // "Voltage", one decimal
    emit w->ComboBox_trigger_ch->activated(2);
    EXPECT_EQ(+cfg.trig_channel, 2);
    EXPECT_EQ(+cfg.trig_max, 6000);
    EXPECT_EQ(+cfg.trig_min, -6000);
    EXPECT_EQ(+cfg.trig_decimals, 1);
    EXPECT_EQ(oscx_plot()->trigger_channel, 2);
    EXPECT_EQ(w->Panel_trigger_y_asse_set->text(), "0.0 rpm");
    // A range typed earlier gives way to the variable's when the page is shown again.
    cfg.trig_max = 100;
    w->TabSheet_triggerShow();
    EXPECT_EQ(+cfg.trig_max, 6000);
    // A variable without a unit shows the level alone.
    w->ComboBox_CH[2]->setCurrentIndex(4);
    emit w->ComboBox_CH[2]->activated(4);
    w->TabSheet_triggerShow();
    EXPECT_EQ(w->Panel_trigger_y_asse_set->text(), "0");
    EXPECT_EQ(w->Panel_trigger_ch->text(), "CH [---]");
}

TEST_F(OscxKx2, LanguagesAndStatusBar)
{
    struct Case {
        std::uint8_t lang;
        const char* caption;
        const char* type;
        const char* slope;
    };
    for (const Case& c : {Case{0, "Oscilloscopio", "Continuo", "Salita"}, Case{1, "Scope", "Rolling", "Rising"},
                          Case{2, "Oscilloscope", "Rolling", "Mont\u00e9e"}}) {
        SetDat.language = c.lang;
        oscx_set_texts();
        EXPECT_EQ(w->windowTitle(), c.caption);
        EXPECT_EQ(w->ComboBox_trigger_type->currentText(), c.type);
        EXPECT_EQ(w->ComboBox_trigger_pendenza->currentText(), QString::fromUtf8(c.slope));
    }
    ASSERT_NE(oscx_stbar(), nullptr);
    EXPECT_EQ(w->ComboBox_time_cmp->currentText(), "200 us");  // preset period index 1
    EXPECT_EQ(w->ComboBox_time_cmp->count(), 38);
}

// The link load bar is drawn at most once per display frame (60 Hz offscreen), with the
// newest average; one that it shows alike leaves it as it is; a new percentage, or the
// overflow colour at the same one, draws it as a forced redraw does.
TEST_F(OscxKx2, LinkLoadBarShowsTheLatestLoadAndColourOncePerFrame)
{
    TestClock clock;
    const int width = w->Image_buf_cmp->picture().width() - 4;
    const std::uint32_t total = 1023;  // a KX2 link frame
    auto look = [&](std::uint32_t load) { return graph_progress_shown(width, total, load); };
    std::uint16_t a = 100, b;
    while (look(a) != look(a + 1))
        ++a;
    for (b = std::uint16_t(a + 2); look(b) == look(a);)
        ++b;
    auto show = [&](std::uint16_t load, int ms = 17, bool forced = false) {
        clock.advance(ms);
        Qx.kx2.link.queue.len_smooth = load;
        if (forced)
            Qx.osc.stream.load_shown = 0xFFFF;
        w->Timer_monitorTimer();
        return w->Image_buf_cmp->picture().copy();
    };
    const QImage at_a = show(a);
    EXPECT_EQ(show(a + 1), at_a);
    const QImage at_b = show(b);
    EXPECT_NE(at_b, at_a);
    EXPECT_EQ(show(b, 17, true), at_b);
    EXPECT_EQ(show(a), at_a);
    // within a frame the bar waits; the next frame shows the newest value
    EXPECT_EQ(show(b, 2), at_a);
    EXPECT_EQ(show(b, 2), at_a);
    EXPECT_EQ(show(b, 13), at_b);
    EXPECT_EQ(show(a), at_a);
    Qx.osc.stream.drv_buf_flags = OSC_DRV_OVERFLOW;
    const QImage red = show(a + 1);
    EXPECT_NE(red, at_a);
    EXPECT_EQ(show(a + 1, 17, true), red);
    Qx.osc.stream.drv_buf_flags = 0;
}

TEST(OscxPresets, TestPresetsLoadTheirSettingsAndScaleTheirChannels)
{
    Vars vars;
    oscxset_set_current_wave_config(SetDat.osc_wave_current);
    oscxset_set_speed_wave_config(SetDat.osc_wave_speed);
    SetDat.gen_current_amp = 500;
    SetDat.gen_speed_amp = 100;
    SetDat.family = 1;
    wr_le16(Qx.kx2.par[0].raw + 222, 3000);  // speed scale of the motor
    struct Case {
        std::uint8_t family;
        std::uint16_t period;
        std::uint32_t current_length, speed_length;
    };
    for (const Case& c : {Case{1, 0, 15000, 600}, Case{0, 0, 1500, 60}, Case{1, 37, 10, 10}, Case{1, 9, 1500, 60}}) {
        SetDat.family = c.family;
        SetDat.osc_wave_current.period_index = SetDat.osc_wave_speed.period_index = c.period;
        oscx_preset_current_test();
        const _Osc_Cfg& cfg = Qx.osc.cfg;
        EXPECT_EQ(+cfg.trig_channel, 2);  // the current preset
        EXPECT_EQ(+cfg.chn[2].scale_max, 1000);
        EXPECT_EQ(+cfg.chn[3].scale_min, -1000);
        EXPECT_EQ(+cfg.chn[0].scale_max, SetDat.osc_wave_current.chn[0].scale_max);
        EXPECT_EQ(+cfg.length, c.current_length) << int(c.family) << " " << c.period;
        EXPECT_EQ(SetDat.gen_period, 50);
        oscx_preset_speed_test();
        EXPECT_EQ(+cfg.trig_channel, 0);  // the speed preset
        if (c.family == 1) {
            EXPECT_EQ(+cfg.chn[0].scale_max, 600);  // 2 x 3000 x 100 / 1000
            EXPECT_EQ(+cfg.chn[1].scale_min, -600);
        }
        EXPECT_EQ(+cfg.length, c.speed_length) << int(c.family) << " " << c.period;
        EXPECT_EQ(SetDat.gen_period, 2);
    }
}

TEST(OscxHelpers, FindVarIndexAndTestBit)
{
    Vars vars;
    EXPECT_EQ(oscx_find_var_index(3, vars.v, 5), 2);
    EXPECT_EQ(oscx_find_var_index(99, vars.v, 5), 0);
    EXPECT_EQ(oscx_find_var_index(3, nullptr, 5), 0);
    const std::uint8_t set[2] = {0x01, 0x10};  // elements 0 and 12
    const int in[] = {0, 12}, out[] = {1, 11, 13, -1};
    for (int n : in)
        EXPECT_EQ(oscx_test_bit(set, n), 1) << n;
    for (int n : out)
        EXPECT_EQ(oscx_test_bit(set, n), 0) << n;
}

// ---- KX1 --------------------------------------------------------------------------------

namespace {
struct OscxKx1 : ::testing::Test {
    Vars vars;
    TForm_Oscx* w = nullptr;

    void SetUp() override
    {
        SetDat.family = 0;
        SetDat.language = 1;
        KX1ser_queue_clear();
        kx1_queue_make_standing(3, 22);
        _Kx1_Link& l = Qx.kx1.link;
        l.flags = KX1_LINK_CONNECTED | KX1_LINK_COMPATIBLE;
        l.link_mode = 1;
        l.req_mode = 1;
        l.tx_state = 2;
        w = oscx_show(nullptr);
        w->Timer_monitorTimer();
    }
    void TearDown() override
    {
        oscx_destroy();
        KX1ser_queue_clear();
    }
    // The frames queued (not the standing poll), in order; the queue is emptied.
    static std::vector<Bytes> take()
    {
        std::vector<Bytes> out;
        while (KX1ser_queue_count() > 0) {
            _Kx1_Tx_Node n;
            KX1ser_queue_next(n);
            out.emplace_back(n.bytes, n.bytes + n.len);
            KX1ser_queue_pop();
        }
        return out;
    }
};
}  // namespace

TEST_F(OscxKx1, SetUpSendsThePeriodIndexAndChangesRestartTheStream)
{
    _Osc_Cfg& cfg = Qx.osc.cfg;
    w->ComboBox_time_cmp->setCurrentIndex(22);  // 1.0 s, code 1000
    emit w->ComboBox_time_cmp->activated(22);
    EXPECT_TRUE(take().empty());  // a KX1 drive takes the period with the next start
    EXPECT_EQ(+cfg.period_index, 22);
    w->BitBtn_cmp_start->click();
    std::vector<Bytes> sent = take();
    ASSERT_EQ(sent.size(), 1u);
    ASSERT_GE(sent[0].size(), 8u);
    EXPECT_EQ(Bytes(sent[0].begin() + 1, sent[0].begin() + 8), (Bytes{12, 1, 2, 3, 4, 0, 22}));

    // While capturing a channel change restarts the stream with the new set-up.
    Qx.osc.stream.capturing = 1;
    w->ComboBox_CH[3]->setCurrentIndex(0);
    emit w->ComboBox_CH[3]->activated(0);
    sent = take();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(Bytes(sent[0].begin() + 1, sent[0].begin() + 8), (Bytes{12, 1, 2, 3, 1, 0, 22}));
    EXPECT_EQ(Qx.osc.stream.capturing.load(), 0);
    // Not capturing: nothing goes out.
    w->ComboBox_CH[3]->setCurrentIndex(3);
    emit w->ComboBox_CH[3]->activated(3);
    EXPECT_TRUE(take().empty());
}

TEST_F(OscxKx1, BufferOverflowAsksOnceAndRestartsOnYes)
{
    for (int answer : {UI_ID_NO, UI_ID_YES}) {
        Qx.osc.stream.capturing = 0;  // the stream handler stopped the capture
        Qx.osc.stream.drv_buf_flags = OSC_DRV_OVERFLOW;
        w->Timer_monitorTimer();
        ASSERT_TRUE(w->Timer_buffer_overflow->isActive());
        {
            ExpectMessages box({"Buffer Overflow! Restart Sampling?"}, answer, ExpectMessages::Required);
            w->Timer_buffer_overflowTimer();
            w->Timer_buffer_overflowTimer();  // the bit is clear now: no second box
        }
        EXPECT_EQ(Qx.osc.stream.drv_buf_flags.load() & OSC_DRV_OVERFLOW, 0);
        EXPECT_EQ(oscx_plot()->sample_count(), 0u);
        const std::vector<Bytes> sent = take();
        if (answer == UI_ID_YES) {
            ASSERT_EQ(sent.size(), 1u);
            EXPECT_EQ(sent[0][1], 12);
            EXPECT_EQ(Qx.osc.stream.start_requested.load(), 1);
        } else {
            EXPECT_TRUE(sent.empty());
        }
    }
}

// ---- against the KX2 simulator -------------------------------------------------------------

namespace {
struct OscxSim : ::testing::Test {
    ScratchDir dir;
    Kx2Sim sim;
    std::unique_ptr<Kx2SimServer> server;
    Vars vars;
    TForm_Oscx* w = nullptr;

    void SetUp() override
    {
        SetDat.family = 1;
        SetDat.language = 1;
        setenv("VANTREL_DRIVESIM_DIR", dir.path().c_str(), 1);
        KX2com_open();
        server = std::make_unique<Kx2SimServer>(sim, "oscxtest");
        server->attach(USB_VID_KX2, USB_PID_KX2);
        KX2usb_scan_devices(KX2usb_drive_pattern());
        _Usb_Dev dev;
        ASSERT_TRUE(KX2usb_test_device(dev, 0));
        KX2usb_set_selected(dev);
        KX2link_connect(1);
        ASSERT_TRUE(wait_for([] { return (Qx.kx2.link.image_flags.load() & IMG_READ_DONE) != 0; }));
        Qx.kx2.link.image_flags |= IMG_READY;
        w = oscx_show(nullptr);
    }
    void TearDown() override
    {
        oscx_destroy();
        KX2com_close();
        server.reset();
    }
    void timers()
    {
        w->Timer_monitorTimer();
        w->Timer_diagramxTimer();
    }
    int setups()
    {
        std::lock_guard lk(sim.m);
        int n = 0;
        for (const auto& f : sim.requests)
            n += f.size() > 1 && (f[1] >> 2) == 12;
        return n;
    }
};
}  // namespace

TEST_F(OscxSim, SquareWaveAtOneMillisecondTriggersOnTheRisingEdgeAtThePreTriggerPosition)
{
    sim.scope.wave[0] = {SimWave::Square, 1000, 0, 0.02};  // rising every 20 ms
    _Osc_Cfg& cfg = Qx.osc.cfg;
    cfg.trig_type = 2;
    cfg.trig_channel = 0;
    cfg.flags = 0x05;  // rising, marks shown
    cfg.trig_level = 0.5f;
    cfg.period_index = 9;  // 1 ms
    cfg.trig_pos = 0.25f;
    oscx_apply_config(cfg);
    w->ScrollBar_time_data_set->setValue(60);  // P = 15
    w->Timer_monitorTimer();
    w->BitBtn_cmp_start->click();
    ASSERT_TRUE(wait_for([] { return Qx.osc.trig.trig_state == 2; }, [this] { timers(); }));
    EXPECT_DOUBLE_EQ(sim.scope.period(), 0.001);
    ASSERT_EQ(oscx_plot()->sample_count(), 61u);
    // The half period low before the edge, the high one before that.
    EXPECT_EQ(plotted(4, 0), 1000);
    for (int k = 5; k < 15; ++k)
        EXPECT_EQ(plotted(k, 0), -1000) << k;
    EXPECT_EQ(plotted(15, 0), 1000);  // the trigger sample at the pre-trigger position
    EXPECT_EQ(oscx_plot()->trigger_index, 15u);
    EXPECT_EQ(oscx_capture_box_shown(), 5);
    EXPECT_EQ(Qx.osc.ring.dropped.load(), 0u);
}

TEST_F(OscxSim, LinkDropAndReconnectRestartsTheCapture)
{
    sim.scope.wave[0] = {SimWave::Ramp, 500, 0, 0.05};
    Qx.osc.cfg.period_index = 9;
    w->Timer_monitorTimer();
    w->BitBtn_cmp_start->click();
    ASSERT_TRUE(wait_for([] { return oscx_plot()->sample_count() > 50; }, [this] { timers(); }));
    ASSERT_EQ(setups(), 1);
    server->set_present(false);  // unplugged
    ASSERT_TRUE(wait_for([] { return !busx_is_link_run(); }, [this] { timers(); }));
    timers();
    EXPECT_FALSE(w->BitBtn_cmp_start->isEnabled());
    EXPECT_EQ(Qx.osc.stream.capturing.load(), 1);  // the capture waits for the link
    EXPECT_EQ(oscx_capture_box_shown(), 0);
    const double mark[4] = {12345, 12345, 12345, 12345};  // on the plot before the restart
    oscx_plot()->add_sample(mark, 4);
    // Plugged in again: the link opens the drive, and the window starts the capture again.
    server->set_present(true);
    KX2usb_scan_devices(KX2usb_drive_pattern());
    const auto step = [this] {
        if (Qx.kx2.link.image_flags.load() & IMG_READ_DONE)
            Qx.kx2.link.image_flags |= IMG_READY;  // as the main window does
        timers();
    };
    ASSERT_TRUE(wait_for([this] { return setups() == 2; }, step));
    const std::uint32_t after_restart = oscx_plot()->sample_count();
    ASSERT_TRUE(wait_for([&] { return oscx_plot()->sample_count() > after_restart + 50; }, step));
    for (std::uint32_t k = 0; k < oscx_plot()->sample_count(); ++k)
        ASSERT_NE(plotted(int(k), 0), 12345) << "the plot was not emptied";
    EXPECT_EQ(Qx.osc.stream.capturing.load(), 1);
    EXPECT_TRUE(w->BitBtn_cmp_stop->isEnabled());
}

// The simulated drive's own motor on the traces: the measured speed of an operational
// drive rises to its reference and the currents move; a saved trace holds them.
TEST_F(OscxSim, TheDrivesMotorMovesTheTracesAndASavedTraceHoldsThem)
{
    {
        std::lock_guard lk(sim.m);
        sim.clock.hold();      // the drive's time moves only with the test
        sim.status[0] = 0x60;  // powered and operational
        sim.motor.reference = 1500;
    }
    Qx.osc.cfg.period_index = 9;  // 1 ms
    w->Timer_monitorTimer();
    w->BitBtn_cmp_start->click();
    // 300 steps of the drive's clock, each with a redraw: slow in an instrumented build
    // on a busy machine, hence the long limit.
    ASSERT_TRUE(wait_for([] { return oscx_plot()->sample_count() >= 300; },
                         [this] {
                             sim.clock.advance(0.001);
                             timers();
                         },
                         90000));
    const double at_speed = std::round(1500 * 65536.0 / 600000.0);  // Meas. Speed in its raw steps
    EXPECT_EQ(plotted(0, 0), 1500);
    EXPECT_LT(plotted(0, 1), at_speed / 2);
    EXPECT_EQ(plotted(299, 1), at_speed);
    EXPECT_GT(plotted(1, 2), 5.0) << "the current reference in amperes while accelerating";
    EXPECT_NEAR(plotted(299, 3), 1.23, 0.03) << "the measured current at speed";

    const QString p = QString::fromStdString(dir.file("motor"));
    ui_set_file_hook([p](const UiFileRequest&) { return p; });
    {
        ExpectMessages saved({"Data saved!"}, UI_ID_OK, ExpectMessages::Required);
        EXPECT_TRUE(oscx_trace_save(nullptr, *oscx_plot()));
    }
    ui_set_file_hook(nullptr);
    _Trc_Loaded t;
    ASSERT_EQ(oscx_trace_read(p + ".osq", t), TRC_OK);
    ASSERT_GE(t.count, 300u);
    double lo[4], hi[4];
    for (int c = 0; c < 4; ++c) {
        lo[c] = hi[c] = t.samples[std::size_t(c)];
        for (std::uint32_t k = 0; k < t.count; ++k) {
            lo[c] = std::min(lo[c], t.samples[4 * k + std::size_t(c)]);
            hi[c] = std::max(hi[c], t.samples[4 * k + std::size_t(c)]);
        }
    }
    EXPECT_EQ(lo[0], 1500) << "a steady reference";
    EXPECT_EQ(hi[0], 1500);
    EXPECT_LT(lo[1], at_speed / 2);
    EXPECT_EQ(hi[1], at_speed);
    EXPECT_GT(hi[2] - lo[2], 5.0);
    EXPECT_GT(hi[3] - lo[3], 5.0);
}

// Pictures of a captured square wave in each trigger mode, written to the folder named
// by VANTREL_SCREENSHOTS (nothing is written without it).
TEST_F(OscxKx2, CapturedSquareWaveInEachTriggerMode)
{
    const char* folder = std::getenv("VANTREL_SCREENSHOTS");
    _Osc_Cfg& cfg = Qx.osc.cfg;
    struct Case {
        std::uint8_t type;
        const char* file;
        int box;
    };
    for (const Case& c :
         {Case{0, "oscx_rolling.png", 2}, Case{1, "oscx_automatic.png", 3}, Case{2, "oscx_one_shot.png", 5}}) {
        w->ComboBox_trigger_type->setCurrentIndex(c.type);
        emit w->ComboBox_trigger_type->activated(c.type);
        w->ScrollBar_time_data_set->setValue(100);
        cfg.trig_pos = 0.3f;
        cfg.trig_level = 0.5f;
        w->Timer_monitorTimer();
        w->BitBtn_cmp_start->click();
        Qx.osc.stream.capturing = 1;
        push_square(c.type == 1 ? 230 : 150);
        for (int i = 0; i < 3; ++i)
            w->Timer_diagramxTimer();
        oscx_draw_capture_state(1);
        EXPECT_EQ(oscx_capture_box_shown(), c.box) << c.file;
        EXPECT_GT(oscx_plot()->sample_count(), 0u);
        oscx_plot()->redraw();
        if (folder)
            w->grab().save(QDir(QString::fromUtf8(folder)).filePath(c.file));
        w->BitBtn_cmp_stop->click();
    }
}
