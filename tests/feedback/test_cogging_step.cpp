// The monitor step of the cogging acquisition window on a recording family (no link):
// the window's clock is the test's, each reply is handed over by the test, and what the
// window sends is recorded. The KX1 rules: the run completes at step 4.
#include <gtest/gtest.h>

#include <QDialog>
#include <functional>
#include <vector>

#include "charts/DiagramxLt.h"
#include "core/Setdat.h"
#include "feedback/Formx_cog_dat.h"
#include "feedback/Formx_tar_cog.h"
#include "feedback/Formx_tar_cog_ck.h"
#include "press_key.h"
#include "testutil.h"

namespace {
using Prompt = TForm_tar_cog::Prompt;

struct Fake {
    bool link = true;
    std::uint32_t alarm = 0;
    bool enabled = false, autophased = true;
    std::uint16_t feedback_type = 1;
    int queued = 0;
    CogMonitor reply;                           // handed over once (fresh) by give()
    std::vector<std::pair<int, int>> commands;  // command 8 (code, value); queries as (9, -1)
    std::int8_t table[256] = {};
    int feedback_shown = 0;
};
Fake fake;

const CogFamily family = {
    .link_up = [] { return fake.link; },
    .alarm_word = [] { return fake.alarm; },
    .enabled = [] { return fake.enabled; },
    .autophased = [] { return fake.autophased; },
    .feedback_type = [] { return fake.feedback_type; },
    .queue_below = [](int frames) { return fake.queued < frames; },
    .send_cmd = [](std::uint8_t q) { fake.commands.emplace_back(q, -1); },
    .send_cmd_val = [](std::uint8_t c, std::uint8_t v) { fake.commands.emplace_back(c, v); },
    .take_monitor =
        [] {
            CogMonitor m = fake.reply;
            fake.reply.fresh = fake.reply.table_ready = false;
            return m;
        },
    .reset_monitor = [] { fake.reply = {}; },
    .table = [](int) -> const std::int8_t* { return fake.table; },
    .current_image = [] { return 0; },
    .done_step = 4,
    .acq_legend_off = true,
    .before_start = nullptr,
    .start_stop_keys = true,
    .acq_size = QSize(429, 556),
    .ck_size = QSize(334, 205),
    .dat_size = QSize(617, 305),
    .draw_com_cell = nullptr,
    .draw_alarm_cell = nullptr,
    .acq_bar = nullptr,
    .dat_bar = nullptr,
    .show_motor_values = nullptr,
    .show_feedback_values = [](int image) { fake.feedback_shown += image == 0 ? 1 : 100; },
};

struct Step : ::testing::Test {
    TestClock clock{5000};
    std::unique_ptr<TForm_tar_cog> w;

    void SetUp() override
    {
        SetDat.language = 1;
        fake = Fake{};
    }
    void open()
    {
        w = std::make_unique<TForm_tar_cog>(nullptr, family);
        w->show();
        w->Timer_monitor_seriale->stop();  // the test steps
        tick();
    }
    void tick(std::int64_t ms = 1)
    {
        clock.advance(ms);
        w->Timer_monitor_serialeTimer();
    }
    void start()
    {
        w->BitBtn_startClick();
        fake.commands.clear();
    }
    // One reply of the drive, consumed by the next step.
    void give(std::uint8_t step, std::uint8_t proc = 6, std::int64_t counter = 0, std::uint16_t angle = 0)
    {
        fake.reply = {step, proc, angle, counter, true, false};
        tick();
    }
    int queries() const
    {
        int n = 0;
        for (auto& c : fake.commands)
            n += c.first == 9;
        return n;
    }
    std::vector<std::pair<int, int>> procedure_commands() const
    {
        std::vector<std::pair<int, int>> out;
        for (auto& c : fake.commands)
            if (c.first == 8)
                out.push_back(c);
        return out;
    }
};
}  // namespace

TEST_F(Step, ZeroSearchCounterFailsOnlyPastItsLimit)
{
    struct Case {
        std::int64_t counter;
        bool fails;
    };
    for (const Case c : {Case{196608, false}, Case{196609, true}, Case{-5, false}}) {
        SCOPED_TRACE(c.counter);
        open();
        start();
        give(1, 6, c.counter);
        if (!c.fails)
            give(1, 6, c.counter);  // the step's message follows the first reply
        EXPECT_EQ(w->running, !c.fails);
        EXPECT_EQ(w->Timer_ctrl->isActive(), c.fails);
        EXPECT_EQ(w->prompt(), c.fails ? Prompt::incomplete : Prompt::phase);
        if (c.fails) {
            ExpectMessages box({"Error: search for zero sensor!"}, UI_ID_OK, ExpectMessages::Required);
            w->Timer_ctrlTimer();
            w->Timer_ctrlTimer();  // handled once
            EXPECT_EQ(procedure_commands(), (std::vector<std::pair<int, int>>{{8, 0}}));
            EXPECT_TRUE(w->BitBtn_start->isEnabled());
            EXPECT_EQ(w->ProgressBar_cog->value(), 0);
        } else {
            EXPECT_TRUE(w->RichEdit_taratura->toPlainText().contains("Search for zero sensor"));
        }
        w.reset();
    }
}

TEST_F(Step, ProcedureNumberAlarmAndCompletion)
{
    // The drive leaves procedure 6 before its last step: incomplete, no stop command.
    open();
    start();
    give(1, 5);
    EXPECT_EQ(w->prompt(), Prompt::incomplete);
    EXPECT_FALSE(w->running);
    EXPECT_TRUE(procedure_commands().empty());
    w.reset();

    // An alarm during the run ends it at the next reply; Start does nothing meanwhile.
    open();
    start();
    give(2);
    fake.alarm = 4;
    give(2);
    EXPECT_EQ(w->prompt(), Prompt::incomplete);
    EXPECT_FALSE(w->BitBtn_start->isEnabled());
    w->BitBtn_startClick();
    w->BitBtn_stopClick();
    EXPECT_TRUE(procedure_commands().empty());
    fake.alarm = 0;
    w.reset();

    // Step 4 completes: the feedback page of the drive is redisplayed once.
    open();
    start();
    give(2);
    give(4, 6, 0, 0x8000);
    EXPECT_EQ(w->prompt(), Prompt::done);
    EXPECT_FALSE(w->running);
    EXPECT_EQ(w->ProgressBar_cog->value(), 100);
    EXPECT_EQ(fake.feedback_shown, 1);
    EXPECT_TRUE(w->RichEdit_taratura->toPlainText().contains("Acquisition motor cogging Ok!"));
    EXPECT_EQ(w->Panel_posizione->text(), QString::fromUtf8("180.00 \u00b0"));
}

TEST_F(Step, QueriesFollowTheQueueAndTheAutophasing)
{
    open();
    start();
    fake.queued = 10;
    tick();
    EXPECT_EQ(queries(), 0);
    fake.queued = 9;
    tick();
    EXPECT_EQ(queries(), 1);
    // Encoder without halls and no autophasing yet: nothing is asked, Close stays on.
    fake.feedback_type = 0;
    fake.autophased = false;
    tick();
    EXPECT_EQ(queries(), 1);
    EXPECT_TRUE(w->BitBtn_close->isEnabled());
}

TEST_F(Step, LinkLossAfter300msEndsTheRunOnce)
{
    open();
    start();
    give(1);
    fake.link = false;
    tick(299);
    EXPECT_TRUE(w->running);
    tick(1);
    EXPECT_FALSE(w->running);
    EXPECT_EQ(w->prompt(), Prompt::incomplete);
    EXPECT_FALSE(w->BitBtn_start->isEnabled());
    EXPECT_FALSE(w->BitBtn_stop->isEnabled());
    EXPECT_TRUE(w->BitBtn_close->isEnabled());
    const int asked = queries();
    tick(500);
    EXPECT_EQ(queries(), asked);
    // Closing with the link down sends nothing.
    w->reject();
    EXPECT_TRUE(procedure_commands().empty());
}

TEST_F(Step, ClosingARunStopsTheDriveOnce)
{
    open();
    start();
    give(2);
    w->reject();
    w.reset();
    EXPECT_EQ(procedure_commands(), (std::vector<std::pair<int, int>>{{8, 0}}));
}

TEST_F(Step, TableMagnitudeWidensTheChartOnly)
{
    fake.table[3] = 50;
    open();
    EXPECT_DOUBLE_EQ(w->chart->layout.scales[0].fixed_max, 75);  // 1.5 x at creation
    start();
    fake.table[7] = -128;
    fake.reply = {2, 6, 0, 0, true, true};
    tick();
    EXPECT_DOUBLE_EQ(w->largest, 128);
    EXPECT_NEAR(w->chart->layout.scales[0].fixed_max, 153.6, 1e-9);
    EXPECT_EQ(w->StringGrid_cog->item(8, 1)->text().trimmed(), "-128");
    // A smaller table later does not narrow the range.
    fake.table[7] = 1;
    fake.reply = {2, 6, 0, 0, true, true};
    tick();
    EXPECT_NEAR(w->chart->layout.scales[0].fixed_max, 153.6, 1e-9);
}

// Keys as a user presses them: Enter presses Start, Esc presses Stop (its command and
// the stopped message) while Close is locked, and does nothing when Stop is off.
TEST_F(Step, EnterPressesStartAndEscPressesStop)
{
    open();
    press_key(w.get(), Qt::Key_Escape);
    EXPECT_TRUE(w->isVisible());
    press_key(w.get(), Qt::Key_Return);
    EXPECT_EQ(procedure_commands(), (std::vector<std::pair<int, int>>{{8, 1}}));
    EXPECT_TRUE(w->running);
    fake.enabled = true;  // the procedure powers the drive
    give(1);
    ASSERT_TRUE(w->BitBtn_stop->isEnabled());
    ASSERT_FALSE(w->BitBtn_close->isEnabled());
    fake.commands.clear();
    press_key(w.get(), Qt::Key_Escape);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(procedure_commands(), (std::vector<std::pair<int, int>>{{8, 0}}));
    EXPECT_EQ(w->prompt(), Prompt::stopped);
    EXPECT_TRUE(w->RichEdit_taratura->toPlainText().contains("Procedure completed"));
}

// Enter in the confirmation is its Close button: the answer no.
TEST_F(Step, EnterInTheConfirmationAnswersNo)
{
    Msg3 line = {"", "", ""};
    CogFamily f = family;
    f.before_start = &line;
    TForm_tar_cog_ck ck(nullptr, f);
    ck.show();
    press_key(&ck, Qt::Key_Return);
    EXPECT_FALSE(ck.isVisible());
    EXPECT_EQ(ck.result(), 7);
}

// The three windows take their family's client sizes, with room for what they show.
TEST_F(Step, WindowsTakeTheirFamilysSizes)
{
    open();
    EXPECT_EQ(w->size(), QSize(429, 556));
    EXPECT_GE(w->Panel_graph->height(), 100);
    EXPECT_GE(w->StringGrid_cog->height(), 100);
    Msg3 line = {"", "", ""};
    CogFamily f = family;
    f.before_start = &line;
    TForm_tar_cog_ck ck(nullptr, f);
    ck.show();
    EXPECT_EQ(ck.size(), QSize(334, 205));
    TForm_cog_dat dat(nullptr, family);
    dat.show();
    EXPECT_EQ(dat.size(), QSize(617, 305));
    EXPECT_EQ(dat.BitBtn2_zoom_in->toolTip(), "Zoom In");
    EXPECT_EQ(dat.BitBtn1->toolTip(), "Zoom Out");
    dat.close();
}

TEST(CogAngle, HundredthsOfADegree)
{
    for (auto [counts, text] : {std::pair{0, "0.00"}, {65535, "359.99"}, {32768, "180.00"}, {1, "0.00"}})
        EXPECT_EQ(cog_angle_text(std::uint16_t(counts)), QString::fromUtf8(text) + QString::fromUtf8(" \u00b0"));
}
