// The KX1 zeroing wizards and settings dialog against the KX1 simulator on a pty, with
// the real serial threads: each wizard to the positioned prompt and Stop, closing while
// running and an alarm; the dialog's bit sum and its lock under fieldbus control. The
// window's clock is the test's; every wait is for a state. (The link-loss rules are
// tested on a recording link in tests/zeroing.)
#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QTimer>
#include <cstring>
#include <functional>
#include <memory>

#include "core/Globvar.h"
#include "core/Setdat.h"
#include "charts/DiagramxLt.h"
#include "kx1/zeroing/KX1azzera.h"
#include "kx1/zeroing/KX1cog.h"
#include "link/Busx.h"
#include "link/Sercom.h"
#include "press_key.h"
#include "sim/Kx1sim.h"
#include "testutil.h"
#include "zeroing/Azzera_msg.h"

namespace {
using Prompt = TForm_Azzera_Base::Prompt;

struct Kx1Drive : ::testing::Test {
    Kx1Sim sim;
    std::string port;
    std::unique_ptr<TestClock> clock;

    void SetUp() override
    {
        SetDat.language = 1;
        globvar_reset(Qx.kx1);
        {
            std::lock_guard g(sim.m);
            sim.hall = 5;
        }
        port = kx1sim_serve_pty(sim);
        ASSERT_FALSE(port.empty());
        std::memset(SetDat.com_port, 0, sizeof SetDat.com_port);
        std::memcpy(SetDat.com_port, port.c_str(), port.size());
        KX1ser_init_globals();
        KX1ser_start_threads();
        ASSERT_EQ(KX1ser_open_port(57600), 1);
        ASSERT_TRUE(pump_until([] { return (Qx.kx1.link.image_flags & KX1_IMG_COMPLETE) != 0; }, 10000));
        Qx.kx1.par[0].nominal_current = 500;
        clock = std::make_unique<TestClock>();
    }
    void TearDown() override
    {
        KX1ser_stop();
        kx1sim_stop_pty(port);
        clock.reset();
    }
    template <class F>
    auto in_sim(F f)
    {
        std::lock_guard g(sim.m);
        return f();
    }
    static bool wait(const std::function<bool()>& done) { return pump_until(done, 10000); }
    // Moves the window's clock while the link works, until the condition holds.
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
    static void type(MemoUpDwx<std::uint16_t>* e, const char* text)
    {
        e->memo->setText(text);
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        e->on_memo_key_press(&enter);
    }
    // The procedure command (command 8: code, value) the drive received last.
    std::vector<std::uint8_t> last_cmd()
    {
        return in_sim([&] { return sim.last_cmd_val; });
    }
};

struct Run : Kx1Drive, ::testing::WithParamInterface<bool> {  // false incremental, true absolute
    std::unique_ptr<TForm_Azzera_Base> w;
    bool absolute() const { return GetParam(); }
    std::uint8_t code() const { return absolute() ? 9 : 7; }
    void open()
    {
        if (absolute())
            w = std::make_unique<TKX1Form_Azzera_Enc_ABS>(nullptr);
        else
            w = std::make_unique<TKX1Form_Azzera_Enc>(nullptr);
        w->show();
        ASSERT_TRUE(wait([&] { return w->BitBtn_start->isEnabled(); }));
    }
    void TearDown() override
    {
        w.reset();
        Kx1Drive::TearDown();
    }
};
}  // namespace

TEST_P(Run, ReachesThePositionFollowsTheSensorAndStops)
{
    open();
    w->BitBtn_start->click();
    ASSERT_TRUE(wait([&] { return last_cmd() == std::vector<std::uint8_t>{code(), 1}; }));
    // The procedure powers the drive: Stop instead of Start, Close locked.
    ASSERT_TRUE(wait([&] { return w->running && w->BitBtn_stop->isEnabled() && !w->BitBtn_close->isEnabled(); }));
    ASSERT_TRUE(wait_ticking([&] { return w->prompt() == Prompt::in_position; }));
    EXPECT_GT(w->ProgressBar_tar_sensor->value(), 0);
    const QString offset = w->Panel_offset_pos_sensor_count->text();
    ASSERT_TRUE(wait([&] { return w->Panel_offset_pos_sensor_count->text() != offset; }));
    if (!absolute()) {  // the hall inputs of the status (C, A: 5)
        auto& enc = static_cast<TForm_Azzera_Enc&>(*w);
        EXPECT_EQ(enc.Panel_encoder_and_hall_indice_hall_dat->text(), "5");
    }
    w->BitBtn_stop->click();
    EXPECT_EQ(w->prompt(), Prompt::stopped);
    // The encoder wizard stops with code 0, the absolute one with its own code.
    ASSERT_TRUE(wait([&] { return in_sim([&] { return sim.proc; }) == 0 && w->BitBtn_start->isEnabled(); }));
    EXPECT_EQ(last_cmd(), (std::vector<std::uint8_t>{std::uint8_t(absolute() ? 9 : 0), 0}));
    EXPECT_EQ(w->ProgressBar_tar_sensor->value(), 0);
}

TEST_P(Run, ClosingWhileRunningStopsTheProcedure)
{
    open();
    w->BitBtn_start->click();
    ASSERT_TRUE(wait([&] { return w->running && !w->BitBtn_close->isEnabled(); }));
    w->close();
    ASSERT_TRUE(wait([&] { return in_sim([&] { return sim.proc; }) == 0; }));
    EXPECT_EQ(last_cmd(), (std::vector<std::uint8_t>{code(), 0}));
}

TEST_P(Run, AnAlarmEndsTheRunIncomplete)
{
    open();
    w->BitBtn_start->click();
    ASSERT_TRUE(wait([&] { return w->running && w->BitBtn_stop->isEnabled(); }));
    in_sim([&] {
        sim.raise_alarm(0x10, false);
        return 0;
    });
    ASSERT_TRUE(wait([&] { return w->prompt() == Prompt::incomplete; }));
    EXPECT_EQ(w->ProgressBar_tar_sensor->value(), 0);
    EXPECT_FALSE(w->BitBtn_start->isEnabled());
    EXPECT_FALSE(w->BitBtn_stop->isEnabled());
    EXPECT_TRUE(w->BitBtn_close->isEnabled());
    w->BitBtn_stopClick();  // refused while the alarm lasts
    EXPECT_EQ(last_cmd(), (std::vector<std::uint8_t>{code(), 1}));
}

// Esc stops a run wherever the focus is: the incremental wizard opened for halls only,
// with the focus in its offset edit, and the absolute wizard.
TEST_P(Run, EscStopsTheRunAlsoFromTheOffsetEdit)
{
    Qx.kx1.par[0].motor_162 = absolute() ? 3 : 2;  // halls only: the offset edit is shown
    busx_install_edit_lookups();
    Qx.kx1.main.edit_state = 0x0B;  // as the main window sets it: compatible drive, powered, PC control
    open();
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
    ASSERT_TRUE(wait([&] { return in_sim([&] { return sim.proc; }) == 0 && w->BitBtn_start->isEnabled(); }));
    EXPECT_EQ(last_cmd(), (std::vector<std::uint8_t>{std::uint8_t(absolute() ? 9 : 0), 0}));
    EXPECT_TRUE(w->isVisible());
}

INSTANTIATE_TEST_SUITE_P(Wizards, Run, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "Absolute" : "Incremental"; });

// The settings dialog on the KX1 image: the bit sum is checked against the other field,
// edits reach the drive, and the edits lock while a fieldbus master controls the drive.
TEST_F(Kx1Drive, SettingsDialogChecksTheBitSumAndLocksUnderFieldbusControl)
{
    busx_install_edit_lookups();
    Qx.kx1.main.edit_state = 0x09;  // compatible drive, PC control, power stage off
    Qx.kx1.par[0].motor_162 = 3;
    Qx.kx1.par[0].bit_single_turn = 20;
    Qx.kx1.par[0].motor_166 = 11;
    TKX1Form_Azzera_Enc_Ck dlg(nullptr);
    dlg.show();
    EXPECT_TRUE(dlg.edit_multi_turn->memo->isEnabled());
    const QString sum = dlg.bit_sum_message();
    {
        ExpectMessages box({sum}, UI_ID_OK, ExpectMessages::Required);
        type(dlg.edit_multi_turn, "12");  // 20 + 12: refused through the other field
        ASSERT_TRUE(pump_until([&] { return !box.seen().empty(); }, 2000));
    }
    EXPECT_EQ(Qx.kx1.par[0].motor_166, 11);
    type(dlg.edit_single_turn, "19");
    EXPECT_EQ(Qx.kx1.par[0].bit_single_turn, 19);
    ASSERT_TRUE(wait([&] {
        std::lock_guard g(sim.m);
        return sim.image[KX1_OFF(bit_single_turn) + 1] == 19;
    }));
    // A Modbus master takes control (the PC's control bit clear): the edits lock at the
    // next monitor tick.
    Qx.kx1.par[0].bus_type = 1;
    Qx.kx1.main.edit_state = 0x01;
    ASSERT_TRUE(wait([&] { return !dlg.edit_current->memo->isEnabled(); }));
    EXPECT_FALSE(dlg.edit_single_turn->memo->isEnabled());
}

// The zeroing command of the feedback page: an alarm is only reported, the dialog's Close
// opens no wizard, Continue (after the current is confirmed) opens the wizard of the tab.
TEST_F(Kx1Drive, OpenShowsTheDialogAndOnlyContinueOpensTheWizard)
{
    struct Seen {
        bool dialog = false, wizard = false, absolute = false;
    } seen;
    bool continue_dialog = false;
    QTimer driver;  // plays the user of the modal windows
    QObject::connect(&driver, &QTimer::timeout, [&] {
        if (Form_Azzera_Enc_Ck && Form_Azzera_Enc_Ck->isVisible()) {
            seen.dialog = true;
            if (continue_dialog) {
                Form_Azzera_Enc_Ck->BitBtn_conferma_corrente->click();
                Form_Azzera_Enc_Ck->BitBtn_continua->click();
            } else {
                Form_Azzera_Enc_Ck->BitBtn_close->click();
            }
        } else if (Form_Azzera_Enc_ABS && Form_Azzera_Enc_ABS->isVisible()) {
            seen.wizard = seen.absolute = true;
            Form_Azzera_Enc_ABS->reject();
        } else if (Form_Azzera_Enc && Form_Azzera_Enc->isVisible()) {
            seen.wizard = true;
            Form_Azzera_Enc->reject();
        }
    });
    driver.start(20);

    in_sim([&] {
        sim.raise_alarm(0x10, false);
        return 0;
    });
    ASSERT_TRUE(wait([] { return KX1azzera_alarm_word() != 0; }));
    {
        ExpectMessages box({msg3(msgz_alarm_system) + "  !"}, UI_ID_OK, ExpectMessages::Required);
        KX1azzera_open(nullptr, false);
    }
    EXPECT_FALSE(seen.dialog);
    in_sim([&] { return sim.alarm = 0; });
    ASSERT_TRUE(wait([] { return KX1azzera_alarm_word() == 0; }));

    KX1azzera_open(nullptr, false);
    EXPECT_TRUE(seen.dialog);
    EXPECT_FALSE(seen.wizard);

    continue_dialog = true;
    Qx.kx1.par[0].motor_162 = 3;
    ExpectMessages warning({msg3(msgz_ck_warn_current_poles)}, UI_ID_OK, ExpectMessages::Required);
    KX1azzera_open(nullptr, true);
    EXPECT_TRUE(seen.wizard);
    EXPECT_TRUE(seen.absolute);
}

// ---- cogging acquisition on the simulated drive ----------------------------------------

// A whole acquisition: the table the drive measures arrives in image 0, in the grid and
// the chart; then Stop on a second run and the drive's changed procedure number.
TEST_F(Kx1Drive, CoggingAcquisitionFillsImageZeroAndStops)
{
    in_sim([&] {
        sim.cog_start = 250;  // the table arrives wrapping past entry 255
        sim.cog_chunk = 9;
        return 0;
    });
    Qx.kx1.par[0].motor_162 = 1;
    TKX1Form_tar_cog w(nullptr);
    w.show();
    ASSERT_TRUE(wait([&] { return w.BitBtn_start->isEnabled(); }));
    w.BitBtn_start->click();
    ASSERT_TRUE(wait_ticking([&] { return w.prompt() == TForm_tar_cog::Prompt::done; }));
    const std::int8_t* table = reinterpret_cast<const std::int8_t*>(Qx.kx1.par[0].cogging);
    int largest = 0;
    for (int i = 0; i < 256; ++i) {
        ASSERT_EQ(table[i], sim.cog_source[i]) << i;
        ASSERT_EQ(w.chart->value(std::uint32_t(i), 0), double(table[i])) << i;
        largest = std::max(largest, std::abs(int(table[i])));
    }
    EXPECT_DOUBLE_EQ(w.largest, largest);
    EXPECT_EQ(w.StringGrid_cog->item(1, 1)->text().trimmed(), QString::number(table[0]));
    EXPECT_TRUE(w.RichEdit_taratura->toPlainText().contains("Acquisition motor cogging Ok!"));
    EXPECT_EQ(last_cmd(), (std::vector<std::uint8_t>{8, 1}));

    ASSERT_TRUE(wait([&] { return w.BitBtn_start->isEnabled(); }));
    w.BitBtn_start->click();
    ASSERT_TRUE(wait([&] { return w.running && w.BitBtn_stop->isEnabled(); }));
    w.BitBtn_stop->click();
    EXPECT_EQ(w.prompt(), TForm_tar_cog::Prompt::stopped);
    // The stop reaches the drive (which may have ended the short run by itself first).
    ASSERT_TRUE(wait([&] { return last_cmd() == std::vector<std::uint8_t>{8, 0}; }));
    EXPECT_EQ(in_sim([&] { return sim.proc; }), 0);
}

// Faults of the drive end the run incomplete: a changed procedure number, an alarm, a
// zero search that never ends (then the stop command and the error box), a silent drive.
TEST_F(Kx1Drive, CoggingFaultsEndTheRunIncomplete)
{
    enum Fault { proc_number, alarm, search, silence };
    for (Fault f : {proc_number, alarm, search, silence}) {
        SCOPED_TRACE(int(f));
        in_sim([&] {
            sim.alarm = 0;
            sim.proc = 0;
            sim.cog_search_polls = 1000;
            sim.cog_search_fails = f == search;
            sim.cog_proc_number = f == proc_number ? 3 : 0;
            return 0;
        });
        Qx.kx1.par[0].motor_162 = 1;
        auto w = std::make_unique<TKX1Form_tar_cog>(nullptr);
        w->show();
        // Start is refused while the link still shows an alarm of the case before.
        ASSERT_TRUE(wait([&] { return w->BitBtn_start->isEnabled() && w->family.alarm_word() == 0; }));
        ExpectMessages box({"Error: search for zero sensor!"}, UI_ID_OK,
                           f == search ? ExpectMessages::Required : ExpectMessages::Optional);
        w->BitBtn_start->click();
        if (f == alarm) {
            ASSERT_TRUE(wait([&] { return w->running && w->BitBtn_stop->isEnabled(); }));
            in_sim([&] {
                sim.raise_alarm(0x10, false);
                return 0;
            });
        }
        if (f == silence) {
            ASSERT_TRUE(wait([&] { return w->running && w->BitBtn_stop->isEnabled(); }));
            sim.silent = 1000000;  // the drive falls silent: the link drops
        }
        ASSERT_TRUE(wait_ticking([&] { return w->prompt() == TForm_tar_cog::Prompt::incomplete; }));
        EXPECT_FALSE(w->running);
        if (f == search) {
            ASSERT_TRUE(wait([&] { return !box.seen().empty(); }));
        }
        w.reset();
        in_sim([&] {
            sim.silent = 0;
            sim.alarm = 0;  // the next case's drive connects without this case's alarm
            return 0;
        });
        TearDown();
        SetUp();
    }
}
