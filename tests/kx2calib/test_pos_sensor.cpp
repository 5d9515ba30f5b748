// Position-sensor calibration: the settings dialog's mode by feedback type, the
// command's refusals, and the wizard against the simulated drive (offset and poles
// stored in image 0, poles only, an alarm, a short link gap).
#include <gtest/gtest.h>

#include "calib_fixture.h"
#include "kx2/calib/KX2calib.h"
#include "kx2/calib/KX2calib_msg.h"
#include "kx2/calib/KX2tar_pos_sensor.h"
#include "kx2/calib/KX2tar_pos_sensor_ck.h"
#include "press_key.h"
#include "zeroing/Azzera_msg.h"

namespace {
using Prompt = TKX2Form_tar_pos_sensor::Prompt;

// Each row pairs a feedback type with the mode the dialog must settle on. Types 1 and 0 leave the
// choice open but still start at mode 0, types 4 and 6 impose mode 1, types 3 and 5 impose mode 0,
// and type 5 also hides the pages.
TEST(PosSensorCk, ModeFollowsTheFeedbackType)
{
    struct Case {
        std::uint16_t feedback;
        unsigned mode;
        bool combo_enabled;
        bool pages_shown;
    };
    for (const Case c : {Case{1, 0, true, true}, Case{0, 0, true, true}, Case{3, 0, false, true},
                         Case{4, 1, false, true}, Case{5, 0, false, false}, Case{6, 1, false, true}}) {
        SCOPED_TRACE(c.feedback);
        Qx.kx2.par[0].f.feedback_type = c.feedback;
        // Starts from the opposite mode, 1 for an expected 0 and 0 for an expected 1, so a match
        // afterwards can only come from the dialog and not from a value left by the previous row.
        KX2tar_pos_sensor_set_mode(1 - c.mode);
        TKX2Form_tar_pos_sensor_ck w(nullptr);
        // isVisible is false for every child of a window that is not shown, so without this the
        // pages_shown rows would fail and the check on Panel_poli_motore would prove nothing.
        w.show();
        EXPECT_EQ(KX2tar_pos_sensor_mode(), c.mode);
        EXPECT_EQ(w.ComboBox_modo_tar->currentIndex(), int(c.mode));
        EXPECT_EQ(w.ComboBox_modo_tar->isEnabled(), c.combo_enabled);
        EXPECT_EQ(w.PageControl_feedback_type->isVisible(), c.pages_shown);
        EXPECT_FALSE(w.Panel_poli_motore->isVisible());
        EXPECT_EQ(w.BitBtn_conferma_corrente->text(), msg3(msgz_ck_confirm));
    }
}

TEST(PosSensorCk, ChoosingAModeKeepsItAndTheCurrentIsConfirmedAlone)
{
    // Set before the dialog is built, because the French item text is expected with no later call
    // to refresh the texts.
    SetDat.language = 2;
    Qx.kx2.par[0].f.feedback_type = 1;
    TKX2Form_tar_pos_sensor_ck w(nullptr);
    w.show();
    EXPECT_EQ(w.ComboBox_modo_tar->itemText(1), QString::fromUtf8("P\u00f4les Moteur"));
    w.ComboBox_modo_tar->setCurrentIndex(1);
    // Setting the index from code does not emit the combo's activated signal, so the handler is
    // called directly, whatever signal it is connected to.
    w.ComboBox_modo_tarChange();
    EXPECT_EQ(KX2tar_pos_sensor_mode(), 1u);
    // Choosing a mode is not enough to go on: Continue stays off until the current has been
    // confirmed.
    EXPECT_FALSE(w.BitBtn_continua->isEnabled());
    {
        ExpectMessages warn({msg3(msgz_ck_warn_current)}, UI_ID_OK, ExpectMessages::Required);
        w.BitBtn_conferma_corrente->click();
    }
    EXPECT_TRUE(w.BitBtn_continua->isEnabled());
}

TEST(PosSensorCommand, RefusesWithAnAlarmOrHallSensorsOnly)
{
    SimDrive d([](Kx2Sim& s) { SimDrive::wr16(s.image + KX2_OFF(feedback_type), 2); });
    ASSERT_TRUE(d.connect());
    {
        ExpectMessages refuse({msg3(msgz_not_possible)}, UI_ID_OK, ExpectMessages::Required);
        KX2calib_open_pos_sensor(nullptr);
    }
    // The comma expression makes the lambda return 0, which gives in_sim a plain value to hand
    // back.
    d.in_sim([&] { return wr_le32(d.sim.status + offsetof(_Drv_Stat, alarms), 4), 0; });
    // The alarm has to travel over the link before the command can see it. The feedback type is
    // still 2 here, so the alarm message expected next also shows that the alarm takes precedence
    // over the feedback refusal.
    ASSERT_TRUE(pump_until([] { return KX2calib_alarm_word() != 0; }));
    ExpectMessages alarm({msg3(msgz_alarm_system) + " !"}, UI_ID_OK, ExpectMessages::Required);
    KX2calib_open_pos_sensor(nullptr);
}

struct Wizard : ::testing::Test {
    std::unique_ptr<SimDrive> d;
    std::unique_ptr<TestClock> clock;
    std::unique_ptr<TKX2Form_tar_pos_sensor> w;

    // Brings a test to the point where Start can be pressed. The setup function runs after the
    // default values are written and may override them; it may also be left out. The function
    // returns void because the ASSERT macros need that.
    void open(unsigned mode, const std::function<void(Kx2Sim&)>& setup = nullptr)
    {
        SetDat.language = 1;
        d = std::make_unique<SimDrive>([&](Kx2Sim& s) {
            SimDrive::wr16(s.image + KX2_OFF(feedback_type), 1);
            // The starting offset 1234 and pole value 1 differ from what a run stores (35999 and 4
            // in the first test), so a stored result cannot be confused with an untouched one.
            SimDrive::wr16(s.image + KX2_OFF(encoder_offset), 1234);
            SimDrive::wr16(s.image + KX2_OFF(motor_poles), 1);
            if (setup)
                setup(s);
        });
        ASSERT_TRUE(d->connect());
        KX2tar_pos_sensor_set_mode(mode);
        clock = std::make_unique<TestClock>();
        w = std::make_unique<TKX2Form_tar_pos_sensor>(nullptr);
        w->show();
        // A click on a disabled button is ignored, so the tests may press Start only after this
        // wait.
        ASSERT_TRUE(pump_until([&] { return w->BitBtn_start->isEnabled(); }));
    }
    void TearDown() override
    {
        // The window goes first, while the drive and the clock it worked with still exist. Left to
        // the member destructors, the clock would go before the drive.
        w.reset();
        d.reset();
        clock.reset();
    }
    // Moves the test clock in steps of 50 and lets events run between them, 2000 rounds at most,
    // so the clock advances by no more than 100000. The condition is tested before each step, and
    // once more at the end because the last round may have met it.
    bool wait_ticking(const std::function<bool()>& done)
    {
        for (int i = 0; i < 2000; ++i) {
            if (done())
                return true;
            clock->advance(50);
            pump_until([] { return false; }, 2);
        }
        return done();
    }
};

TEST_F(Wizard, PolesAndOffsetStoreTheMeasuredValues)
{
    open(0, [](Kx2Sim& s) { s.calib.offset = 65535; });
    w->BitBtn_start->click();
    EXPECT_EQ(w->prompt(), Prompt::started);
    EXPECT_EQ(w->RichEdit_taratura->toPlainText(), "Tuning Motor Poles + Offset....");
    ASSERT_TRUE(wait_ticking([&] { return w->prompt() == Prompt::done; }));
    EXPECT_EQ(Qx.kx2.par[0].f.encoder_offset, 35999);  // 65535 x 36000 / 65536, rounded down
    EXPECT_EQ(Qx.kx2.par[0].f.motor_poles, 4);
    // The panel shows twice the stored value, 8 for a stored 4, and the two trailing spaces are
    // part of its text.
    EXPECT_EQ(w->Panel_poli_motore->text(), "8  ");
    EXPECT_EQ(w->Panel_offset_pos_sensor_grad->text(), QString::fromUtf8("359.99 \u00b0"));
    EXPECT_EQ(w->Panel_offset_pos_sensor->text(), "65535");
    EXPECT_EQ(w->ProgressBar_tar_resolv->value(), 100);
    EXPECT_EQ(w->RichEdit_taratura->toPlainText(), "Tuning Motor Poles + Offset Ok!");
    // One start and nothing else: a run that completes by itself sends no stop, which would appear
    // as {0, 0}.
    EXPECT_EQ(d->commands(), (std::vector<std::pair<int, int>>{{0, 1}}));
    EXPECT_FALSE(w->running);
}

TEST_F(Wizard, PolesOnlyLeavesTheOffsetAlone)
{
    open(1);
    w->BitBtn_start->click();
    ASSERT_TRUE(wait_ticking([&] { return w->prompt() == Prompt::done; }));
    EXPECT_EQ(Qx.kx2.par[0].f.encoder_offset, 1234);
    EXPECT_EQ(Qx.kx2.par[0].f.motor_poles, 4);
    EXPECT_EQ(w->Panel_offset_pos_sensor_grad->text(), "-----");
    EXPECT_EQ(w->Panel_offset_pos_sensor->text(), "-----");
    // Poles only is a different command, 5 instead of 0, and not a flag on the same one.
    EXPECT_EQ(d->commands(), (std::vector<std::pair<int, int>>{{5, 1}}));
}

TEST_F(Wizard, AnAlarmEndsTheRunIncompleteAndStopDoesNothing)
{
    open(0, [](Kx2Sim& s) { s.calib.alarm_at = 4; });
    w->BitBtn_start->click();
    ASSERT_TRUE(wait_ticking([&] { return w->prompt() == Prompt::incomplete; }));
    EXPECT_FALSE(w->running);
    EXPECT_EQ(Qx.kx2.par[0].f.encoder_offset, 1234);
    // Calls the handler instead of clicking, since a click on a disabled button would never reach
    // the refusal being tested.
    w->BitBtn_stopClick();  // refused while the alarm lasts
    EXPECT_EQ(d->commands(), (std::vector<std::pair<int, int>>{{0, 1}}));
}

TEST_F(Wizard, StopAndCloseWhileRunningStopTheDrive)
{
    // So many queries per phase keep the drive in its first phase, so the run cannot finish before
    // Stop or the close arrives.
    open(0, [](Kx2Sim& s) { s.calib.queries_per_phase = 1000000; });
    w->BitBtn_start->click();
    ASSERT_TRUE(pump_until([&] { return w->BitBtn_stop->isEnabled(); }));
    w->BitBtn_stop->click();
    EXPECT_EQ(w->prompt(), Prompt::stopped);
    EXPECT_TRUE(w->RichEdit_taratura->toPlainText().contains(msg3(msgc_restart)));
    // The prompt changes with the click, but the drive stops only when the command reaches it, so
    // its own running flag is awaited separately.
    ASSERT_TRUE(pump_until([&] { return !d->in_sim([&] { return d->sim.calib.running; }); }));
    ASSERT_TRUE(pump_until([&] { return w->BitBtn_start->isEnabled(); }));
    w->BitBtn_start->click();
    // Closing before the drive runs would not test a close during a run.
    ASSERT_TRUE(pump_until([&] { return d->in_sim([&] { return d->sim.calib.running; }); }));
    w->close();
    ASSERT_TRUE(pump_until([&] { return d->commands().size() == 4; }));
    EXPECT_EQ(d->commands(), (std::vector<std::pair<int, int>>{{0, 1}, {0, 0}, {0, 1}, {0, 0}}));
}

// Keys as a user presses them on the active window: Enter presses Start while it is on;
// Esc presses Stop wherever the focus is (the stop reaches the drive, Stop goes off)
// and never closes the window, also while Stop is off.
TEST_F(Wizard, EnterPressesStartAndEscPressesStopWhereverTheFocusIs)
{
    open(0, [](Kx2Sim& s) { s.calib.queries_per_phase = 1000000; });
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    ASSERT_TRUE(pump_until([&] { return !w->BitBtn_stop->isEnabled(); }));  // the first tick settles it
    press_key(w.get(), Qt::Key_Escape);
    EXPECT_TRUE(w->isVisible());
    struct Row {
        const char* name;
        QWidget* focus;  // null: where pressing Start left it
    };
    const Row rows[] = {
        {"focus where Start left it", nullptr},
        {"focus on Stop", w->BitBtn_stop},
        {"focus in the message area", w->RichEdit_taratura},
    };
    // The expected commands grow with each key that should send one. A second start from the extra
    // Enter, or a stop from an Esc while Stop is off, would make the lists differ.
    std::vector<std::pair<int, int>> sent;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        ASSERT_TRUE(pump_until([&] { return w->BitBtn_start->isEnabled(); }));
        w->BitBtn_start->setFocus();
        press_key(w.get(), Qt::Key_Return);
        sent.push_back({0, 1});
        ASSERT_TRUE(pump_until([&] { return w->BitBtn_stop->isEnabled(); }));
        press_key(w.get(), Qt::Key_Return);  // Start is off while the drive runs
        if (r.focus) {
            r.focus->setFocus();
            ASSERT_EQ(w->focusWidget(), r.focus);
        }
        press_key(w.get(), Qt::Key_Escape);
        sent.push_back({0, 0});
        EXPECT_FALSE(w->BitBtn_stop->isEnabled());
        EXPECT_FALSE(w->running);
        EXPECT_EQ(w->prompt(), Prompt::stopped);
        EXPECT_TRUE(w->isVisible());
        ASSERT_TRUE(pump_until([&] { return d->commands() == sent; }));
        // The drive has stopped: Start on, Stop off; Esc does nothing, the window stays.
        ASSERT_TRUE(pump_until([&] { return w->BitBtn_start->isEnabled(); }));
        ASSERT_FALSE(w->BitBtn_stop->isEnabled());
        press_key(w.get(), Qt::Key_Escape);
        EXPECT_TRUE(w->isVisible());
        EXPECT_EQ(w->prompt(), Prompt::stopped);
    }
    // Repeated after the loop because the last Esc comes after the last row's comparison.
    EXPECT_EQ(d->commands(), sent);
}

TEST(PosSensorTexts, AngleAndOffsetConversions)
{
    EXPECT_EQ(KX2tar_pos_sensor_degrees(65535), QString::fromUtf8("359.99 \u00b0"));
    EXPECT_EQ(KX2tar_pos_sensor_degrees(0), QString::fromUtf8("0.00 \u00b0"));
    EXPECT_EQ(KX2tar_pos_sensor_degrees(16384), QString::fromUtf8("90.00 \u00b0"));
    // 65535 x 36000 is 2359260000, more than a signed 32-bit integer holds, so this case also
    // guards the width of the product. The result is in hundredths of a degree.
    EXPECT_EQ(KX2tar_pos_sensor_offset(65535), 35999);
    EXPECT_EQ(KX2tar_pos_sensor_offset(32768), 18000);
}
}  // namespace
