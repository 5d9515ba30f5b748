// The three windows mid-procedure against the simulated drive in the three languages.
// With VANTREL_SHOTS naming a folder the windows are saved there as PNG files.
#include <gtest/gtest.h>

#include <QDir>

#include "calib_fixture.h"
#include "kx2/calib/KX2Formx_tar_cog.h"
#include "kx2/calib/KX2calib.h"
#include "kx2/calib/KX2calib_msg.h"
#include "kx2/calib/KX2pos_quote_test.h"
#include "kx2/calib/KX2tar_pos_sensor.h"
#include "kx2/calib/KX2tar_pos_sensor_ck.h"
#include "zeroing/Azzera_msg.h"

// One drive connection serves all three languages, so each block has to leave the drive idle for
// the next: calibration stopped, cogging count reset, power off.
TEST(CalibShots, ThreeWindowsMidProcedureInThreeLanguages)
{
    const char* shots = std::getenv("VANTREL_SHOTS");
    auto save = [shots](QWidget* w, const QString& name) {
        // Without the variable getenv gives null and nothing is saved, but the checks still run.
        if (shots)
            w->grab().save(QDir(shots).filePath(name + ".png"));
    };
    for (std::uint32_t n = 0; n < 5; ++n)
        SetDat.kx2_pt_rows[n] = {n * 65536u, 1000, 10000, 10000, 0};
    SetDat.kx2_pt_smoothing = 100;
    SetDat.kx2_pt_jerk = 10000;
    SimDrive d([](Kx2Sim& s) {
        SimDrive::wr16(s.image + KX2_OFF(feedback_type), 1);
        // The low three bits hold the number of rows, so the positioning test opens with four.
        SimDrive::wr16(s.image + KX2_OFF(pos_test_value2), 4);
        s.calib.queries_per_phase = 40;
        s.cog.chunk = 4;
        s.cog.zero_queries = 2;
    });
    ASSERT_TRUE(d.connect());
    for (std::uint8_t lang = 0; lang < 3; ++lang) {
        // Set before the windows of this pass are built, so they take their texts in this
        // language.
        SetDat.language = lang;
        {
            TKX2Form_tar_pos_sensor w(nullptr);
            w.show();
            EXPECT_EQ(w.windowTitle(), msg3(msgc_sensor_tuning, lang));
            ASSERT_TRUE(pump_until([&] { return w.BitBtn_start->isEnabled(); }));
            w.BitBtn_start->click();
            // The pole count appears while the run is still going on, which is why the text below
            // still ends in dots and the picture shows a run in progress.
            ASSERT_TRUE(pump_until([&] { return w.Panel_poli_motore->text() == "8  "; }));
            EXPECT_EQ(w.RichEdit_taratura->toPlainText(),
                      msg3(msgc_tuning, lang) + " " + msg3(msgc_mode_text[0], lang) + "....");
            save(&w, QStringLiteral("pos_sensor_%1").arg(lang));
            w.BitBtn_stop->click();
            ASSERT_TRUE(pump_until([&] { return !d.in_sim([&] { return d.sim.calib.running; }); }));
        }
        {
            TKX2Form_tar_cog w(nullptr);
            w.show();
            EXPECT_EQ(w.GroupBox_tabella->title(), msg3(msgc_table, lang));
            ASSERT_TRUE(pump_until([&] { return w.BitBtn_start->isEnabled(); }));
            w.BitBtn_start->click();
            // Both conditions matter: data has arrived and the run has not ended, so the picture
            // is taken midway.
            ASSERT_TRUE(pump_until([&] { return w.largest > 20 && w.running; }));
            save(&w, QStringLiteral("cogging_%1").arg(lang));
            ASSERT_TRUE(pump_until([&] { return w.prompt() == TKX2Form_tar_cog::Prompt::done; }));
            // Puts the simulated drive's count back to zero so that the next language's cogging
            // run starts from the beginning.
            d.in_sim([&] { return d.sim.cog.sent = 0; });
        }
        {
            KX2pos_open_test(nullptr);
            // Fetched again in each pass, because closing the test destroys the window and clears
            // this pointer.
            TKX2Form_pos_quote_test* w = KX2Form_pos_quote_test;
            pump_until([] { return KX2calib_queue_below(1); });
            EXPECT_EQ(w->CheckBox_enable_pos_fly->text(), msg3(msgc_pt_on_fly, lang));
            w->SpeedButton_power_on_off->click();
            ASSERT_TRUE(pump_until([] { return KX2calib_powered(); }));
            w->SpeedButton_test_on_off->click();
            ASSERT_TRUE(pump_until([] { return Qx.kx2.app.pos_test.row == 2; }));
            // The condition is never true, so this only lets events run for the full 60 and the
            // window repaint before it is saved.
            pump_until([] { return false; }, 60);
            save(w, QStringLiteral("pos_test_%1").arg(lang));
            w->SpeedButton_test_on_off->click();
            w->SpeedButton_power_on_off->click();
            // The next pass clicks the same on/off button and expects power to come on, so it must
            // be off by then.
            ASSERT_TRUE(pump_until([] { return !KX2calib_powered(); }));
            KX2pos_close_test();
        }
    }
}
