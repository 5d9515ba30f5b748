/*
 * Checks the oscilloscope's variable lists, configuration presets, motor scaling and
 * sampling-period tables. The lists are global and get regrouped in place, so the tests that read
 * them or load a preset call regroup_once() first and can then run in any order or alone. Two of
 * them also point Qx.osc at list 0 before asking for a preset, because the preset call receives
 * only the configuration. Motor scaling writes into the list records themselves as well as into
 * the configuration, so its effects outlive a call.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "core/Bytes.h"
#include "core/Globvar.h"
#include "oscx/Oscxset.h"

namespace {
// The start-up regrouping runs once for the whole program.
void regroup_once()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    // Taken by reference, so that a count changed by the sort stays in the global list and not in
    // a copy.
    for (_Smp_List& l : oscxset_var_lists)
        oscxset_sort_var_list(l.list, l.count);
}
}  // namespace

TEST(Oscxset, RegroupingDropsRemovedRecordsAndKeepsOrder)
{
    regroup_once();
    EXPECT_EQ(oscxset_var_lists[0].count, 106);
    EXPECT_EQ(oscxset_var_lists[1].count, 106);
    EXPECT_EQ(oscxset_var_lists[2].count, 116);
    for (const _Smp_List& l : oscxset_var_lists) {
        EXPECT_STREQ(l.list[0].name[1], "Speed Ref.");
        EXPECT_EQ(l.list[0].code, 1);
        // Groups may repeat or skip but not fall: 0, 0, 2, 3 passes, while 2 followed by 1 fails.
        int last_group = 0;
        for (int i = 0; i < l.count; ++i) {
            EXPECT_GE(l.list[i].group, last_group);
            EXPECT_LE(l.list[i].group, 3);
            last_group = l.list[i].group;
        }
        EXPECT_STREQ(l.list[l.count - 1].name[1], "0803h-Torque inside");
    }
    // "Cam Module" stays only in list 0, "Output: 2" only in lists 1 and 2.
    auto has = [](const _Smp_List& l, const char* name) {
        for (int i = 0; i < l.count; ++i)
            if (std::strcmp(l.list[i].name[1], name) == 0)
                return true;
        return false;
    };
    EXPECT_TRUE(has(oscxset_var_lists[0], "Cam Module"));
    EXPECT_FALSE(has(oscxset_var_lists[1], "Cam Module"));
    EXPECT_FALSE(has(oscxset_var_lists[0], "Output: 2"));
    EXPECT_TRUE(has(oscxset_var_lists[2], "Output: 6"));
    // Regrouping keeps codes: index and code differ afterwards.
    const _Smp_List& l0 = oscxset_var_lists[0];
    // The search takes a code and returns a position, so code 9 is found at index 8.
    EXPECT_EQ(oscxset_find_var_code(l0.list, l0.count, 9), 8);
}

TEST(Oscxset, PresetsSelectTheFirstFourVariables)
{
    regroup_once();
    Qx.osc.var_list = oscxset_var_lists[0].list;
    Qx.osc.var_count = oscxset_var_lists[0].count;
    _Osc_Cfg general{};
    oscxset_set_default_config(general);
    for (int c = 0; c < 4; ++c) {
        EXPECT_EQ(general.chn[c].var_index, c);
        EXPECT_EQ(general.chn[c].var_code, c + 1);
        EXPECT_EQ(general.chn[c].flags, 0x01);
    }
    EXPECT_EQ(general.chn[2].scale_max, 1000);
    EXPECT_EQ(general.chn[2].decimals, 2);
    EXPECT_EQ(general.length, 40000u);

    _Osc_Cfg current{};
    // Lies inside the accepted 10 to 40000, so a changed value could only come from the preset
    // overwriting it.
    current.length = 1234;
    oscxset_set_current_wave_config(current);
    EXPECT_EQ(current.length, 1234u);  // left as it was
    EXPECT_EQ(current.trig_channel, 2);
    // Limits are integers scaled by the decimals: 1000 with 2 decimals means 10.00.
    EXPECT_EQ(current.trig_max, 1000);
    EXPECT_EQ(current.trig_decimals, 2);
    EXPECT_EQ(current.chn[0].flags, 0x02);
    EXPECT_EQ(current.chn[3].flags, 0x03);
}

TEST(Oscxset, MotorScalingFollowsTheMotorKind)
{
    regroup_once();
    Qx.osc.var_list = oscxset_var_lists[0].list;
    Qx.osc.var_count = oscxset_var_lists[0].count;
    const _Smp_List& l = oscxset_var_lists[0];
    const std::uint16_t pos = oscxset_find_var_code(l.list, l.count, 7);
    _Osc_Cfg cfg{};
    oscxset_set_default_config(cfg);
    // Channel 1 must select the scaled variable, or its decimals would not show whether the
    // scaling reaches the configuration.
    cfg.chn[1].var_index = pos;

    SetDat.family = 1;                    // KX2: the KX2 drive's motor
    wr_le16(Qx.kx2.par[0].raw + 218, 1);  // linear motor
    // The pole pitch becomes the numerator and 1000 times 65536 the denominator, so this value
    // gives a ratio of 1/1000.
    wr_le32(Qx.kx2.par[0].raw + 200, 65536);
    oscxset_apply_motor_scaling(cfg);
    EXPECT_EQ(l.list[pos].num, 65536u);
    EXPECT_EQ(l.list[pos].den, 65536000u);
    EXPECT_EQ(l.list[pos].decimals, 2);
    EXPECT_EQ(cfg.chn[1].decimals, 2);

    // Going back must restore 1/1 and 0 decimals, since the linear values are still stored in the
    // shared record.
    wr_le16(Qx.kx2.par[0].raw + 218, 0);  // rotary again
    oscxset_apply_motor_scaling(cfg);
    EXPECT_EQ(l.list[pos].num, 1u);
    EXPECT_EQ(l.list[pos].den, 1u);
    EXPECT_EQ(cfg.chn[1].decimals, 0);

    SetDat.family = 0;  // KX1: the KX1 drive's motor, the KX2 image does not count
    wr_le16(Qx.kx2.par[0].raw + 218, 1);
    Qx.kx1.par[0].type_motor = 1;
    // Differs from the 65536 still held in the KX2 image, so the numerator shows which drive was
    // read.
    Qx.kx1.par[0].pole_pitch = 131072;
    oscxset_apply_motor_scaling(cfg);
    EXPECT_EQ(l.list[pos].num, 131072u);
    EXPECT_EQ(cfg.chn[1].decimals, 2);
    // The KX2 image still says linear here, so a numerator of 1 proves that it is ignored.
    Qx.kx1.par[0].type_motor = 0;
    oscxset_apply_motor_scaling(cfg);
    EXPECT_EQ(l.list[pos].num, 1u);
}

TEST(Oscxset, PresetsKeepTheCaptureLengthWithinWhatACaptureTakes)
{
    regroup_once();
    const struct {
        // Requested and resulting length: values below 10 rise to 10 and values above 40000 drop
        // to 40000, with both limits and their neighbours tried.
        std::uint32_t before, after;
    } cases[] = {{0, 10}, {9, 10}, {10, 10}, {1234, 1234}, {40000, 40000}, {40001, 40000}, {0xFFFFFFFF, 40000}};
    for (const auto& c : cases) {
        _Osc_Cfg cfg{};
        cfg.length = c.before;
        oscxset_set_speed_wave_config(cfg);
        EXPECT_EQ(cfg.length, c.after) << c.before;
    }
}

TEST(Oscxset, LegacyListAndPeriodTables)
{
    const _Smp_List& legacy = oscxset_legacy_var_list;
    ASSERT_EQ(legacy.count, 26);
    EXPECT_STREQ(legacy.list[9].name[1], "Input: 0");
    EXPECT_STREQ(legacy.list[18].name[2], "Output: 0");
    EXPECT_STREQ(legacy.list[25].name[0], "I2t Drive");
    EXPECT_STREQ(legacy.list[24].unit, "\u00b0");
    EXPECT_STREQ(legacy.list[24].unit_lin, "---");
    EXPECT_STREQ(legacy.list[1].unit_lin, "rpm");
    EXPECT_EQ(legacy.list[25].code, 25);

    // Codes count milliseconds for family 0 and 100 us steps for families 1 and 2: 80 gives 0.08 s
    // in the first, 2000 gives 0.2 s in the others. The last row uses index 38, one past the 38
    // entries, and expects the first entry.
    const struct {
        unsigned family, index;
        std::uint16_t code;
        const char *name, *unit;
        double seconds;
    } periods[] = {
        {0, 0, 1, "1", "ms", 0.001},     {0, 12, 80, "80", "ms", 0.08},   {0, 27, 1500, "1.5", "s", 1.5},
        {1, 0, 1, "100", "us", 0.0001},  {1, 9, 10, "1.0", "ms", 0.001},  {1, 13, 100, "10", "ms", 0.01},
        {2, 28, 2000, "200", "ms", 0.2}, {2, 37, 15000, "1.5", "s", 1.5}, {1, 38, 1, "100", "us", 0.0001},
    };
    EXPECT_EQ(oscxset_period_tables[0].count, 28u);
    EXPECT_EQ(oscxset_period_tables[1].count, 38u);
    for (const auto& p : periods) {
        SCOPED_TRACE(testing::Message() << p.family << "/" << p.index);
        const _Smp_Per* e = oscxset_period_entry(p.family, p.index);
        // Stops the test here on null, because the next lines dereference the entry.
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->code, p.code);
        EXPECT_STREQ(e->name, p.name);
        EXPECT_STREQ(e->unit, p.unit);
        EXPECT_DOUBLE_EQ(oscxset_period_seconds(p.family, p.index), p.seconds);
    }
    // An unknown family yields null, unlike an index past the table, which falls back to the first
    // entry.
    EXPECT_EQ(oscxset_period_entry(3, 0), nullptr);
}
