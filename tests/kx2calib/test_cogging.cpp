// Cogging: the zoom of the viewer, the chart range of a fill, and the acquisition
// against the simulated drive (the table arrives in image 0, its writes wrapping at
// 256; a runaway zero search stops the drive and warns).
#include <gtest/gtest.h>

#include "calib_fixture.h"
#include "charts/DiagramxLt.h"
#include "kx2/calib/KX2Formx_cog_dat.h"
#include "kx2/calib/KX2Formx_tar_cog.h"
#include "kx2/calib/KX2Formx_tar_cog_ck.h"
#include "kx2/calib/KX2calib.h"
#include "kx2/calib/KX2calib_msg.h"
#include "zeroing/Azzera_msg.h"

namespace {
using Prompt = TKX2Form_tar_cog::Prompt;

// The half-width of the range is multiplied by 1 + x while its centre stays put: 30 to 10 has
// centre 20 and half-width 10, so x = -0.2 gives 8 and the range 28 to 12.
TEST(CogZoom, StepsAndBounds)
{
    // Where changed is false, the new bounds equal the old ones, so a refused zoom must leave the
    // range untouched.
    struct Case {
        double max, min, x;
        bool changed;
        double new_max, new_min;
    };
    for (const Case c : {
             Case{10, -10, -0.2, true, 8, -8},             // in
             Case{10, -10, 0.2, true, 12, -12},            // out
             Case{120, -120, 0.2, true, 127, -127},        // out, capped
             Case{127, -127, 0.2, false, 127, -127},       // nothing left to zoom out
             Case{0, 0, -0.2, true, 0.01, -0.01},          // an all-zero table
             Case{0.01, -0.01, -0.2, false, 0.01, -0.01},  // in no further than 0.01 from the centre
             Case{30, 10, -0.2, true, 28, 12},             // around the centre 20
         }) {
        // cog_zoom changes both bounds in place, so it gets copies of the constant case.
        double hi = c.max, lo = c.min;
        SCOPED_TRACE(QStringLiteral("%1 %2 %3").arg(c.max).arg(c.min).arg(c.x).toStdString());
        EXPECT_EQ(cog_zoom(hi, lo, c.x), c.changed);
        EXPECT_NEAR(hi, c.new_max, 1e-9);
        EXPECT_NEAR(lo, c.new_min, 1e-9);
    }
}

TEST(CogViewer, ShowsTheSelectedImageAndZooms)
{
    for (int i = 0; i < 256; ++i)
        Qx.kx2.par[1].f.cogging[i] = std::int8_t(i % 2 ? -20 : 10);
    // The viewer takes no image argument and finds its table through this global, which therefore
    // has to be set before the form is built.
    Qx.kx2.cur_image = 1;  // the drive-file image
    TKX2Form_cog_dat w(nullptr);
    w.show();
    EXPECT_EQ(w.StringGrid_cog->rowCount(), 257);
    // Row 0 is the heading, so table index i stands in row i + 1; row 2 holds index 1, an odd one,
    // hence -20.
    EXPECT_EQ(w.StringGrid_cog->item(2, 1)->text().trimmed(), "-20");
    // The range is symmetric about zero even though the values run from -20 to 10. One zoom step
    // then takes 30 to 30 x 0.8 = 24, and unzoom brings back the full range.
    EXPECT_DOUBLE_EQ(w.range_max(), 30);
    EXPECT_DOUBLE_EQ(w.range_min(), -30);
    w.BitBtn2_zoom_in->click();
    EXPECT_DOUBLE_EQ(w.range_max(), 24);
    w.BitBtn_unzoom->click();
    EXPECT_DOUBLE_EQ(w.range_max(), 30);
    Qx.kx2.par[1].f.cogging[0] = 0;
    std::fill(std::begin(Qx.kx2.par[1].f.cogging), std::end(Qx.kx2.par[1].f.cogging), std::int8_t(0));
    TKX2Form_cog_dat z(nullptr);
    z.show();
    // A flat table gives a range of no width, which multiplying could never widen; the first zoom
    // in has to open it to 0.01 either side.
    EXPECT_DOUBLE_EQ(z.range_max(), 0);
    EXPECT_DOUBLE_EQ(z.range_min(), 0);
    z.BitBtn2_zoom_in->click();
    EXPECT_NEAR(z.range_max(), 0.01, 1e-12);
    EXPECT_NEAR(z.range_min(), -0.01, 1e-12);
}

TEST(CogCk, ChiudiSaysNoAndContinuaOk)
{
    SetDat.language = 0;
    TForm_tar_cog_ck w(nullptr, KX2cog_family);
    w.show();
    EXPECT_EQ(w.windowTitle(), "Acquisizione cogging motore");
    EXPECT_TRUE(w.RichEdit_dialog->toPlainText().contains("prima di iniziare l'acquisizione!"));
    w.BitBtn_close->click();
    EXPECT_EQ(w.result(), 7);
    // The same form is shown a second time, so its new result has to replace the 7 left by the
    // close button.
    w.show();
    w.BitBtn_continua->click();
    EXPECT_EQ(w.result(), int(QDialog::Accepted));
}

struct Acquisition : ::testing::Test {
    std::unique_ptr<SimDrive> d;
    std::unique_ptr<TKX2Form_tar_cog> w;

    // Brings up drive, link and window in that order. The simulator is filled before the link
    // opens, so the image read by connect() already has the feedback type; the test's own setup
    // runs last and can override these defaults.
    void open(const std::function<void(Kx2Sim&)>& setup = nullptr)
    {
        SetDat.language = 1;
        d = std::make_unique<SimDrive>([&](Kx2Sim& s) {
            SimDrive::wr16(s.image + KX2_OFF(feedback_type), 1);
            // Values run from -50 to 50 and neighbours always differ (index 0 gives -50, 1 gives
            // -43, 15 gives 105 % 101 - 50 = -46), so an entry stored one place off is noticed.
            for (int i = 0; i < 256; ++i)
                s.cog.table[i] = std::int8_t((i * 7) % 101 - 50);
            if (setup)
                setup(s);
        });
        ASSERT_TRUE(d->connect());
        w = std::make_unique<TKX2Form_tar_cog>(nullptr);
        w->show();
        ASSERT_TRUE(pump_until([&] { return w->BitBtn_start->isEnabled(); }));
    }
    void TearDown() override
    {
        // The window goes first, while the link and the simulated drive still exist. Both resets
        // do nothing if open() stopped early.
        w.reset();
        d.reset();
    }
};

TEST_F(Acquisition, TheTableArrivesInImageZeroAndTheChart)
{
    open();
    w->BitBtn_start->click();
    ASSERT_TRUE(pump_until([&] { return w->prompt() == Prompt::done; }));
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(Qx.kx2.par[0].f.cogging[i], std::int8_t((i * 7) % 101 - 50)) << i;
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(w->chart->value(std::uint32_t(i), 0), double(Qx.kx2.par[0].f.cogging[i])) << i;
    EXPECT_EQ(w->StringGrid_cog->item(1, 1)->text().trimmed(), "-50");
    EXPECT_DOUBLE_EQ(w->largest, 50);
    EXPECT_DOUBLE_EQ(w->chart->layout.scales[0].fixed_max, 60);  // 1.2 x the largest
    EXPECT_TRUE(w->RichEdit_taratura->toPlainText().contains("Acquisition motor cogging Ok!"));
    EXPECT_EQ(w->ProgressBar_cog->value(), 100);
    // Only the start command is expected: a procedure that runs to its end needs no {8, 0} to stop
    // it.
    EXPECT_EQ(d->commands(), (std::vector<std::pair<int, int>>{{8, 1}}));
}

TEST_F(Acquisition, ARunawayZeroSearchStopsTheDriveOnce)
{
    open([](Kx2Sim& s) {
        s.cog.counter_step = 0x20000;  // above 0x30000 at the second phase-1 reply
        s.cog.zero_queries = 1000000;
    });
    {
        // The expectation must be in place before the click, and the wait inside this block keeps
        // it alive until the message has appeared.
        ExpectMessages err({msg3(msgc_zero_search_error)}, UI_ID_OK, ExpectMessages::Required);
        w->BitBtn_start->click();
        ASSERT_TRUE(pump_until([&] { return !err.seen().empty(); }));
    }
    // The simulator is shared with the link, so its state is read under its lock; the stop takes
    // effect some time after the message.
    ASSERT_TRUE(pump_until([&] { return !d->in_sim([&] { return d->sim.cog.running; }); }));
    EXPECT_EQ(w->prompt(), Prompt::incomplete);
    EXPECT_FALSE(w->running);
    EXPECT_EQ(w->ProgressBar_cog->value(), 0);
    // The condition is never true, so events run for the whole timeout; a repeated stop command
    // would then show up in the list compared below.
    pump_until([] { return false; }, 100);
    EXPECT_EQ(d->commands(), (std::vector<std::pair<int, int>>{{8, 1}, {8, 0}}));
}

TEST_F(Acquisition, ClosingDuringTheZeroSearchStopsTheProcedure)
{
    // So many queries keep the zero search going until the window is closed.
    open([](Kx2Sim& s) { s.cog.zero_queries = 1000000; });
    w->BitBtn_start->click();
    // The close button is disabled during this phase, so the test closes the window itself, which
    // must still send the stop command.
    ASSERT_TRUE(pump_until([&] { return w->prompt() == Prompt::phase && !w->BitBtn_close->isEnabled(); }));
    EXPECT_TRUE(w->RichEdit_taratura->toPlainText().contains("Search for zero sensor"));
    w->close();
    ASSERT_TRUE(pump_until([&] { return !d->in_sim([&] { return d->sim.cog.running; }); }));
    EXPECT_EQ(d->commands(), (std::vector<std::pair<int, int>>{{8, 1}, {8, 0}}));
}
}  // namespace
