#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

#include "core/Fz_cmp.h"
#include "core/Globvar.h"
#include "oscx/Oscxtrig.h"
#include "testutil.h"

namespace {
// A plot that records what the trigger shows: channel 0 carries the waveform, channel 1
// the sample's number, so a record tells where it was cut.
struct Plot {
    std::vector<double> wave, number;
    int clears = 0, redraws = 0, states = 0;
    _Osc_Plot_Sink sink()
    {
        _Osc_Plot_Sink s;
        s.ctx = this;
        s.clear = [](void* p) {
            auto* self = static_cast<Plot*>(p);
            self->wave.clear();
            self->number.clear();
            ++self->clears;
        };
        s.append = [](void* p, const double v[4]) {
            static_cast<Plot*>(p)->wave.push_back(v[0]);
            static_cast<Plot*>(p)->number.push_back(v[1]);
        };
        s.redraw = [](void* p) { ++static_cast<Plot*>(p)->redraws; };
        s.state_changed = [](void* p) { ++static_cast<Plot*>(p)->states; };
        return s;
    }
};

struct Trigger : ::testing::Test {
    _Smp_Var vars[4] = {};
    _Osc_Cfg& cfg = Qx.osc.cfg;
    Plot plot;
    std::uint32_t pushed = 0;

    void SetUp() override
    {
        for (int c = 0; c < 4; ++c) {
            vars[c] = {};
            vars[c].code = std::uint16_t(c + 1);
            vars[c].num = vars[c].den = 1;
            cfg.chn[c].var_index = std::uint16_t(c);
        }
        Qx.osc.var_list = vars;
        Qx.osc.var_count = 4;
        cfg.trig_min = -100;
        cfg.trig_max = 100;
        cfg.trig_level = 0.5f;  // L = 0
        cfg.trig_pos = 0.5f;
        cfg.length = 10;   // N = 10, P = 5
        cfg.flags = 0x04;  // rising, no dynamic display
        cfg.trig_type = 1;
        cfg.trig_channel = 0;
        Qx.osc.stream.capturing = 1;
        oscx_arm_capture();
    }
    // Samples of a waveform, numbered on from the last one pushed.
    void push(const std::vector<double>& wave)
    {
        for (double w : wave) {
            const double v[4] = {w, double(pushed++), 0, 0};
            fz_cmp_ring_push(Qx.osc.ring, v);
        }
    }
    static std::vector<double> run(double value, int count) { return std::vector<double>(std::size_t(count), value); }
    static std::vector<double> cat(std::vector<double> a, const std::vector<double>& b)
    {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    }
    void tick() { oscx_diagram_tick(cfg, plot.sink()); }
    // Back to the state of SetUp for the next case of a table.
    void reset_case()
    {
        test_reset_globals();
        plot = Plot{};
        pushed = 0;
        SetUp();
    }
    std::uint8_t state() const { return Qx.osc.trig.trig_state; }
    // The numbers of the samples of the record on the plot: first and count.
    void expect_record(double first, std::size_t count)
    {
        ASSERT_EQ(plot.number.size(), count);
        for (std::size_t i = 0; i < count; ++i)
            ASSERT_EQ(plot.number[i], first + double(i)) << i;
    }
};
}  // namespace

TEST_F(Trigger, EdgesAtTheLevelSplitTheRecordAtThePreTriggerPosition)
{
    const struct {
        const char* name;
        std::uint8_t slope_flags;
        float position;
        std::vector<double> wave;
        double trigger_sample;  // -1: never fires
    } cases[] = {
        {"rising edge", 0x04, 0.5f, cat(run(-10, 20), run(10, 20)), 20},
        {"falling edge", 0x00, 0.5f, cat(run(10, 20), run(-10, 20)), 20},
        {"rising edge, falling slope", 0x00, 0.5f, cat(run(-10, 20), run(10, 20)), -1},
        {"flat at the level: first sample examined", 0x04, 0.5f, run(0, 30), 5},
        {"L + 1 twice does not fire", 0x04, 0.5f, run(1, 30), -1},
        {"L - 1 then L fires", 0x04, 0.5f, cat(run(-1, 12), run(0, 10)), 12},
        {"pre-trigger position 0", 0x04, 0.0f, cat(run(-10, 20), run(10, 20)), 20},
        {"pre-trigger position 1: the record ends with the trigger", 0x04, 1.0f, cat(run(-10, 20), run(10, 20)), 20},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        reset_case();
        cfg.flags = c.slope_flags;
        cfg.trig_pos = c.position;
        cfg.trig_type = 2;
        push(c.wave);
        tick();  // examines and fires
        tick();  // collects
        const std::uint32_t pre = std::uint32_t(10 * c.position);
        if (c.trigger_sample < 0) {
            EXPECT_EQ(state(), 0);
            EXPECT_TRUE(plot.number.empty());
            continue;
        }
        EXPECT_EQ(state(), 2);
        expect_record(c.trigger_sample - pre, 11);  // P before the trigger sample, N - P + 1 from it
    }
}

TEST_F(Trigger, AutomaticReArmSkipsWhatArrivedWhileTheRecordCompleted)
{
    // Square wave of period 20: rising edges at 10, 30, 50 ...
    std::vector<double> square;
    for (int i = 0; i < 200; ++i)
        square.push_back((i / 10) % 2 ? 10 : -10);
    push(std::vector<double>(square.begin(), square.begin() + 30));
    tick();
    EXPECT_EQ(state(), 1);
    push(std::vector<double>(square.begin() + 30, square.begin() + 50));  // the edge at 30 comes meanwhile
    tick();
    EXPECT_EQ(state(), 0);  // record done and re-armed at once
    expect_record(5, 11);
    tick();  // what arrived before the re-arm (the edge at 30) is not examined
    EXPECT_EQ(state(), 0);
    push(std::vector<double>(square.begin() + 50, square.begin() + 80));
    tick();
    tick();
    expect_record(45, 11);  // the edge at 50
    EXPECT_EQ(plot.clears, 2);
}

TEST_F(Trigger, OneShotHoldsTheRecordUntilRetrigger)
{
    cfg.trig_type = 2;
    push(cat(run(-10, 10), run(10, 20)));
    tick();
    tick();
    EXPECT_EQ(state(), 2);
    expect_record(5, 11);
    push(cat(run(-10, 10), run(10, 10)));  // another edge: the record stays
    tick();
    EXPECT_EQ(state(), 2);
    expect_record(5, 11);
    oscx_retrigger(cfg, plot.sink());
    EXPECT_EQ(state(), 0);
    // Waits for P new samples before it examines any: an edge within them is missed.
    push(cat(run(-10, 2), run(10, 4)));
    tick();
    EXPECT_EQ(state(), 0);
    push(cat(run(-10, 5), run(10, 10)));
    tick();
    tick();
    EXPECT_EQ(state(), 2);
    expect_record(double(pushed - 15 + 5 - 5), 11);

    // Retrigger does nothing in automatic mode or while waiting.
    cfg.trig_type = 1;
    oscx_retrigger(cfg, plot.sink());
    EXPECT_EQ(state(), 2);
}

TEST_F(Trigger, ForceTriggerRecordsTheNextSamplesAsTheyArrive)
{
    push(run(-10, 50));
    tick();
    oscx_force_trigger(plot.sink());
    EXPECT_EQ(state(), 1);
    EXPECT_EQ(plot.clears, 1);
    push(run(-10, 4));  // samples after the force: the ring was emptied before them
    tick();
    EXPECT_EQ(plot.number.size(), 4u);  // plotted while collecting, without dynamic display
    push(run(-10, 20));
    tick();
    EXPECT_EQ(state(), 0);  // automatic: re-armed after the record
    expect_record(50, 11);
    EXPECT_EQ(Qx.osc.trig.forced, 0);
}

TEST_F(Trigger, DynamicDisplayShowsThePreTriggerPartAtOnce)
{
    cfg.flags = 0x04 | 0x02;
    cfg.trig_type = 2;
    push(cat(run(-10, 12), run(10, 2)));
    tick();
    EXPECT_EQ(state(), 1);
    expect_record(7, 5);  // the P samples before the trigger sample
    tick();
    expect_record(7, 7);
    push(run(10, 10));
    tick();
    EXPECT_EQ(state(), 2);
    expect_record(7, 11);
}

TEST_F(Trigger, RollingPlotsEverySampleAndIdlesWithoutCaptureOrOnOverflow)
{
    cfg.trig_type = 0;
    push(run(3, 7));
    tick();
    expect_record(0, 7);
    EXPECT_EQ(plot.redraws, 1);
    tick();  // nothing new: no redraw
    EXPECT_EQ(plot.redraws, 1);

    Qx.osc.stream.drv_buf_flags = OSC_DRV_OVERFLOW;
    push(run(3, 2));
    tick();
    EXPECT_EQ(plot.number.size(), 7u);
    Qx.osc.stream.drv_buf_flags = 0;
    Qx.osc.stream.capturing = 0;
    tick();
    EXPECT_EQ(plot.number.size(), 7u);
    Qx.osc.stream.capturing = 1;
    tick();  // what waited is shown when the capture goes on
    expect_record(0, 9);

    // Force Trigger in rolling mode only clears the plot.
    oscx_force_trigger(plot.sink());
    push(run(3, 3));
    tick();
    expect_record(9, 3);
}

TEST_F(Trigger, ATypeChangeEmptiesRingAndPlot)
{
    push(run(-10, 8));
    oscx_set_trigger_type(cfg, 1, plot.sink());  // unchanged: nothing emptied
    EXPECT_EQ(plot.clears, 0);
    oscx_set_trigger_type(cfg, 0, plot.sink());
    EXPECT_EQ(plot.clears, 1);
    EXPECT_EQ(cfg.trig_type, 0);
    tick();
    EXPECT_TRUE(plot.number.empty());
    push(run(1, 2));
    tick();
    expect_record(8, 2);
}

TEST_F(Trigger, ScalingTakesAZeroDenominatorAsOneAndKeepsNonFiniteValuesOut)
{
    const struct {
        const char* name;
        std::uint32_t num, den;
        float factor;
        double raw, shown;
    } cases[] = {
        {"plain", 1, 1, 0, 42, 42},
        {"numerator and denominator", 600000, 65536, 0, 65536, 600000},
        {"zero denominator", 3, 0, 0, 5, 15},
        {"factor", 1, 10, 2.5f, 100, 25},
        {"infinite factor", 1, 1, std::numeric_limits<float>::infinity(), 7, 0},
        {"not-a-number factor", 1, 1, std::numeric_limits<float>::quiet_NaN(), 7, 0},
    };
    cfg.trig_type = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        reset_case();
        cfg.trig_type = 0;
        vars[0].num = c.num;
        vars[0].den = c.den;
        vars[0].factor = c.factor;
        const double v[4] = {c.raw, 0, 0, 0};
        fz_cmp_ring_push(Qx.osc.ring, v);
        tick();
        ASSERT_EQ(plot.wave.size(), 1u);
        EXPECT_EQ(plot.wave[0], c.shown);
        EXPECT_TRUE(std::isfinite(plot.wave[0]));
    }
    // A value that cannot be shown repeats the channel's last finite one.
    reset_case();
    cfg.trig_type = 0;
    push({4, 6});
    tick();
    vars[0].factor = std::numeric_limits<float>::quiet_NaN();
    push({8});
    tick();
    ASSERT_EQ(plot.wave.size(), 3u);
    EXPECT_EQ(plot.wave[2], 6);
}

TEST(TriggerParams, FractionsAndLengthAreTakenWithinTheirRanges)
{
    _Osc_Cfg cfg{};
    cfg.trig_min = -2000;
    cfg.trig_max = 4000;
    cfg.trig_decimals = 2;
    const struct {
        std::uint32_t length;
        float pos, level;
        std::uint32_t n, p;
        float l;
    } cases[] = {
        {100, 0.5f, 0.5f, 100, 50, 10},
        {100, 0.0f, 0.0f, 100, 0, -20},
        {100, 1.0f, 1.0f, 100, 100, 40},
        {0, 0.5f, 0.25f, 10, 5, -5},
        {99999, 2.0f, -1, 40000, 40000, -20},
        {40, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::quiet_NaN(), 40, 0, -20},
        {7, 0.33f, 0.75f, 10, 3, 25},
    };
    for (const auto& c : cases) {
        cfg.length = c.length;
        cfg.trig_pos = c.pos;
        cfg.trig_level = c.level;
        const _Osc_Trig_Par p = oscx_trigger_params(cfg);
        EXPECT_EQ(p.length, c.n) << c.length;
        EXPECT_EQ(p.pre, c.p) << c.length;
        EXPECT_FLOAT_EQ(p.level, c.l) << c.length;
    }
}

TEST(TriggerMarkers, DivisionsAreGuardedOnTinyImages)
{
    // Level image of height 224: scale 200 long from y = 12.
    EXPECT_FLOAT_EQ(oscx_level_from_y(12, 224, 0.3f), 1.0f);
    EXPECT_FLOAT_EQ(oscx_level_from_y(112, 224, 0.3f), 0.5f);
    EXPECT_FLOAT_EQ(oscx_level_from_y(300, 224, 0.3f), 0.0f);
    EXPECT_EQ(oscx_level_marker_top(224, 0.5f), 200 - 100 - 9 + 12);
    // Time image of width 218: bar 200 long from x = 8.
    EXPECT_FLOAT_EQ(oscx_position_from_x(108, 218, 0.3f), 0.5f);
    EXPECT_FLOAT_EQ(oscx_position_from_x(0, 218, 0.3f), 0.0f);
    EXPECT_EQ(oscx_time_marker_left(217, 0.5f), 100);
    // Images too small for a scale keep the fraction and draw at the ends.
    for (int size : {0, 1, 17, 18, 24}) {
        EXPECT_FLOAT_EQ(oscx_level_from_y(5, size, 0.3f), size > 24 ? 0.0f : 0.3f) << size;
        EXPECT_FLOAT_EQ(oscx_position_from_x(5, size, 0.3f), size > 18 ? 0.0f : 0.3f) << size;
        EXPECT_EQ(oscx_time_marker_left(size, 0.7f), size > 17 ? int((size - 17) * 0.7f) : 0);
        EXPECT_EQ(oscx_level_marker_top(size, 0.7f), 3 + (size > 24 ? size - 24 : 0));
    }
    int rows[64];
    EXPECT_EQ(oscx_level_ticks(224, rows, 64), 21);
    EXPECT_EQ(rows[20], 212);
    ASSERT_EQ(oscx_level_ticks(30, rows, 64), 2);  // 6 pixels: only the two ends
    EXPECT_EQ(rows[0], 12);
    EXPECT_EQ(rows[1], 18);
    ASSERT_EQ(oscx_level_ticks(10, rows, 64), 2);
    EXPECT_EQ(rows[1], 12);
}
