// Positioning test against the simulated drive: the drive's image comes back as it
// was (also across a reconnect, and after a restore that could not be sent), the
// test's unit factors, the row limits, the remote button, and the moves.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QToolButton>
#include <cstring>

#include "calib_fixture.h"
#include "kx2/calib/KX2calib.h"
#include "kx2/calib/KX2calib_msg.h"
#include "kx2/calib/KX2pos_quote_test.h"

namespace {
void type_into(QLineEdit* memo, const QString& text)
{
    memo->setText(text);
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r");
    QCoreApplication::sendEvent(memo, &enter);
}

// The main window's remote button and input buttons as the hooks hand them over.
struct MainButtons {
    QToolButton remote;
    QToolButton io[11];
    MainButtons()
    {
        remote.setCheckable(true);
        for (QToolButton& b : io)
            b.setCheckable(true);
        static MainButtons* self;
        self = this;
        KX2calib_hooks.remote_button = [] { return &self->remote; };
        KX2calib_hooks.io_button = [](int n) { return &self->io[n]; };
    }
    ~MainButtons() { KX2calib_hooks = {}; }
};

// A byte-wise comparison that names the first offset that differs.
::testing::AssertionResult same_image(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b)
{
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i])
            return ::testing::AssertionFailure() << "offset " << i << ": " << int(a[i]) << " then " << int(b[i]);
    return ::testing::AssertionSuccess();
}

struct PosTest : ::testing::Test {
    std::unique_ptr<SimDrive> d;
    std::vector<std::uint8_t> before;

    void connect(bool linear = false)
    {
        SetDat.language = 1;
        SetDat.kx2_pt_smoothing = 100;  // the settings' defaults
        SetDat.kx2_pt_jerk = 10000;
        for (std::uint32_t n = 0; n < 5; ++n)
            SetDat.kx2_pt_rows[n] = {n * 65536u, 1000, 10000, 10000, 0};
        d = std::make_unique<SimDrive>([&](Kx2Sim& s) {
            SimDrive::wr16(s.image + KX2_OFF(type_motor), linear ? 1 : 0);
            wr_le32(s.image + KX2_OFF(pole_pitch), 3200);
            SimDrive::wr16(s.image + KX2_OFF(pos_test_value2), 3);
            SimDrive::wr16(s.image + KX2_OFF(homing_method), 17);
            SimDrive::wr16(s.image + KX2_OFF(control_mode), 1);
            SimDrive::wr16(s.image + KX2_OFF(pos_time), 333);
            wr_le32(s.image + KX2_OFF(pos_jerk), 4444);
            wr_le32(s.image + KX2_OFF(pos_factor_num), 77);
            for (int i = 0; i < 8; ++i)
                SimDrive::wr16(s.image + KX2_OFF(input_func) + 2 * i, std::uint16_t(20 - i));
            for (int i = 0; i < 5; ++i)
                wr_le32(s.image + KX2_OFF(pos_table) + 20 * i, std::uint32_t(-1000 * i));
        });
        ASSERT_TRUE(d->connect());
        before = image();
    }
    std::vector<std::uint8_t> image()
    {
        return d->in_sim([&] { return std::vector<std::uint8_t>(d->sim.image, d->sim.image + 8184); });
    }
    // The drive answered everything the window sent.
    void settle()
    {
        // The queue drains, then the last frame's reply comes (slow under a sanitizer on a
        // loaded machine).
        ASSERT_TRUE(pump_until([] { return KX2calib_queue_below(1); }, 30000));
        // The link has one request out at a time: two more served mean the last one answered.
        const std::uint64_t served = d->sim.served.load();
        ASSERT_TRUE(pump_until([&] { return d->sim.served.load() >= served + 2; }, 30000));
    }
    std::uint16_t sim16(std::size_t off)
    {
        return d->in_sim([&] { return std::uint16_t(d->sim.image[off] | (d->sim.image[off + 1] << 8)); });
    }
    std::uint32_t sim32(std::size_t off)
    {
        return d->in_sim([&] { return rd_le32(d->sim.image + off); });
    }
    // The drive's image equals the one before the test, once the last writes landed.
    ::testing::AssertionResult back_as_before()
    {
        pump_until([&] { return image() == before; }, 15000);
        return same_image(before, image());
    }
    void TearDown() override
    {
        KX2pos_close_test();
        d.reset();
    }
};

TEST_F(PosTest, TheDriveIsTakenOverAndComesBackAsItWas)
{
    connect();
    MainButtons main;
    const auto idents = d->sim.ident_requests.load();
    KX2pos_open_test(nullptr);
    ASSERT_NE(KX2Form_pos_quote_test, nullptr);
    settle();
    EXPECT_EQ(d->sim.ident_requests.load(), idents);  // the link held through the take-over
    // The test set-up in the drive, with the settings' time, jerk and rows.
    EXPECT_EQ(sim16(KX2_OFF(control_mode)), 3);
    EXPECT_EQ(sim16(KX2_OFF(homing_method)), 0);
    EXPECT_EQ(sim16(KX2_OFF(pos_time)), SetDat.kx2_pt_smoothing);
    EXPECT_EQ(sim32(KX2_OFF(pos_jerk)), SetDat.kx2_pt_jerk);
    EXPECT_EQ(sim32(KX2_OFF(pos_table) + 20), SetDat.kx2_pt_rows[1].position);
    const std::uint16_t inputs[8] = {1, 3, 12, 13, 11, 4, 0, 0};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(sim16(KX2_OFF(input_func) + 2 * i), inputs[i]) << i;
    EXPECT_TRUE(main.remote.isChecked());
    EXPECT_EQ(KX2Form_pos_quote_test->Panel_imp_giro_dat->text(), "65536");
    EXPECT_TRUE(KX2Form_pos_quote_test->Panel_imp_giro->isVisibleTo(KX2Form_pos_quote_test));

    // A row typed during the test reaches the drive at once and the settings on close.
    KX2Form_pos_quote_test->StringGrid_pos_dati->setCurrentCell(2, 1);
    type_into(KX2Form_pos_quote_test->edit_grid_pos->memo, "123456");
    settle();
    EXPECT_EQ(std::int32_t(sim32(KX2_OFF(pos_table) + 20)), 123456);

    KX2Form_pos_quote_test->BitBtn_Close->click();
    ASSERT_TRUE(pump_until([] { return KX2Form_pos_quote_test == nullptr; }));
    settle();
    EXPECT_TRUE(back_as_before());
    EXPECT_EQ(std::int32_t(SetDat.kx2_pt_rows[1].position), 123456);
    // The remote button was up: control goes back to the fieldbus and the button up.
    EXPECT_FALSE(main.remote.isChecked());
    const auto cmds = d->commands();
    ASSERT_FALSE(cmds.empty());
    EXPECT_EQ(cmds.back(), (std::pair<int, int>{3, 1}));
}

TEST_F(PosTest, AReconnectDuringTheTestDoesNotLoseTheDrivesSettings)
{
    connect();
    KX2pos_open_test(nullptr);
    settle();
    ASSERT_EQ(sim16(KX2_OFF(control_mode)), 3);
    // The link goes and comes back; the image read now holds the test set-up, and the
    // main window runs the show handler again.
    d->disconnect();
    ASSERT_TRUE(pump_until([] { return !KX2calib_compatible(); }));
    ASSERT_TRUE(d->connect());
    EXPECT_EQ(Qx.kx2.par[0].f.control_mode, 3);
    KX2Form_pos_quote_test->FormShow();
    settle();
    KX2pos_close_test();
    settle();
    EXPECT_TRUE(back_as_before());
}

TEST_F(PosTest, ARestoreWithoutLinkWarnsAndTheNextTestPutsTheSettingsBack)
{
    connect();
    KX2pos_open_test(nullptr);
    settle();
    d->disconnect();
    ASSERT_TRUE(pump_until([] { return !KX2calib_link_open(); }));
    {
        ExpectMessages warn({msg3(msgc_pt_restore_failed)}, UI_ID_OK, ExpectMessages::Required);
        KX2pos_close_test();
    }
    EXPECT_EQ(sim16(KX2_OFF(control_mode)), 3);  // the drive still runs the test set-up
    EXPECT_TRUE(Qx.kx2.app.pos_test.pending);
    ASSERT_TRUE(d->connect());
    KX2pos_open_test(nullptr);
    settle();
    KX2pos_close_test();
    settle();
    EXPECT_TRUE(back_as_before());
    EXPECT_FALSE(Qx.kx2.app.pos_test.saved);
}

TEST_F(PosTest, RowsBetweenTwoAndFive)
{
    connect();
    KX2pos_open_test(nullptr);
    settle();
    TKX2Form_pos_quote_test* w = KX2Form_pos_quote_test;
    // Only polls and queries went out since the n-th request: no parameter write.
    auto nothing_written_since = [&](std::size_t n) {
        settle();
        std::lock_guard lk(d->sim.m);
        for (std::size_t i = n; i < d->sim.requests.size(); ++i)
            if ((d->sim.requests[i][1] >> 2) == 4)
                return false;
        return true;
    };
    EXPECT_EQ(w->StringGrid_pos_dati->rowCount(), 4);
    w->BitBtn_insClick();
    w->BitBtn_insClick();
    settle();
    EXPECT_EQ(sim16(KX2_OFF(pos_test_value2)) & 7, 5);
    EXPECT_EQ(w->Panel_numq_max_dat->text(), "5");
    std::size_t n = d->requests();
    w->BitBtn_insClick();  // five rows: nothing changes, nothing is sent
    EXPECT_TRUE(nothing_written_since(n));
    EXPECT_EQ(w->StringGrid_pos_dati->rowCount(), 6);
    EXPECT_EQ(Qx.kx2.par[0].f.pos_test_value2 & 7, 5);
    for (int k = 0; k < 3; ++k)
        w->BitBtn_cancClick();
    settle();
    EXPECT_EQ(w->StringGrid_pos_dati->rowCount(), 3);
    EXPECT_EQ(sim16(KX2_OFF(pos_test_value2)) & 7, 2);
    n = d->requests();
    w->BitBtn_cancClick();  // two rows: nothing
    EXPECT_TRUE(nothing_written_since(n));
    EXPECT_EQ(w->StringGrid_pos_dati->rowCount(), 3);
    EXPECT_EQ(Qx.kx2.par[0].f.pos_test_value2 & 7, 2);
}

TEST(PosTestFactors, LinearFromThePolePitchRotaryFixed)
{
    std::uint32_t f[6];
    KX2pos_unit_factors(true, 3200, f);
    EXPECT_EQ(std::vector<std::uint32_t>(f, f + 6),
              (std::vector<std::uint32_t>{0xA0000, 3200, 0x640000, 3200, 0x640000, 3200}));
    KX2pos_unit_factors(false, 3200, f);
    EXPECT_EQ(std::vector<std::uint32_t>(f, f + 6), (std::vector<std::uint32_t>{1, 1, 16384, 15, 16384, 15}));
}

TEST_F(PosTest, ALinearMotorGetsItsFactorsAndMillimetres)
{
    connect(true);
    KX2pos_open_test(nullptr);
    settle();
    TKX2Form_pos_quote_test* w = KX2Form_pos_quote_test;
    EXPECT_EQ(sim32(KX2_OFF(pos_factor_num)), 0xA0000u);
    EXPECT_EQ(sim32(KX2_OFF(pos_factor_num) + 4), 3200u);
    EXPECT_EQ(sim32(KX2_OFF(pos_factor_num) + 8), 0x640000u);
    EXPECT_FALSE(w->Panel_imp_giro->isVisibleTo(w));
    EXPECT_EQ(w->StringGrid_pos_dati->item(0, 1)->text(), "Position[mm]");
    EXPECT_EQ(w->StringGrid_pos_dati->item(2, 1)->text().trimmed(), "655.36");  // row 2 of the settings: 65536
    EXPECT_EQ(w->StringGrid_pos_dati->item(2, 2)->text().trimmed(), "100.0");
    KX2pos_close_test();
    settle();
    EXPECT_TRUE(back_as_before());
}

TEST_F(PosTest, ARemoteButtonDownStaysDownAndTheDriveUnderThePc)
{
    connect();
    MainButtons main;
    main.remote.setChecked(true);
    KX2pos_open_test(nullptr);
    settle();
    KX2pos_close_test();
    settle();
    EXPECT_TRUE(main.remote.isChecked());
    for (const auto& c : d->commands())
        EXPECT_NE(c, (std::pair<int, int>{3, 1}));
}

TEST_F(PosTest, PowerAndTestRunTheRows)
{
    connect();
    KX2pos_open_test(nullptr);
    settle();
    TKX2Form_pos_quote_test* w = KX2Form_pos_quote_test;
    w->SpeedButton_power_on_off->click();
    ASSERT_TRUE(pump_until([] { return KX2calib_powered(); }));
    EXPECT_EQ(w->SpeedButton_power_on_off->text(), "Power ON");
    w->SpeedButton_test_on_off->click();
    EXPECT_FALSE(w->SpeedButton_jog_piu->isEnabled());
    // The drive reaches row 2 (target 65536) and goes on to row 3: the grid follows.
    ASSERT_TRUE(pump_until([&] { return Qx.kx2.app.pos_test.row == 2; }));
    EXPECT_EQ(w->Panel_numq_dat->text(), "3");
    EXPECT_FALSE(w->StringGrid_pos_dati->item(3, 0)->data(Qt::DecorationRole).isNull());
    ASSERT_TRUE(pump_until([&] { return w->Panel_pos_mis->text().toInt() > 65536; }));
    w->SpeedButton_test_on_off->click();
    w->SpeedButton_power_on_off->click();
    EXPECT_TRUE(w->SpeedButton_jog_piu->isEnabled());
    ASSERT_TRUE(pump_until([] { return !KX2calib_powered(); }));
    KX2pos_close_test();
    settle();
    EXPECT_TRUE(back_as_before());
}
}  // namespace
