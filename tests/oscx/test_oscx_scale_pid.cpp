// The oscilloscope's scale and cursor pages, channel colours, axes, texts and linked
// windows, and the PID window: what it writes through the fake KX2 link and against
// the KX2 simulator over the simulated USB device.
#include <gtest/gtest.h>

#include <QStyle>
#include <QStyleOptionComboBox>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>
#include <chrono>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "charts/Diagramx.h"
#include "core/Bytes.h"
#include "core/Globvar.h"
#include "kx2pages/Kx2fakelink.h"
#include "link/Comx.h"
#include "link/Usbtx.h"
#include "oscx/Oscx.h"
#include "oscx/Oscx_PID.h"
#include "platform/Devenum_usb.h"
#include "platform/Uix.h"
#include "oscx/Oscxset.h"
#include "sim/Kx2sim.h"
#include "testutil.h"

namespace {
using Bytes = std::vector<std::uint8_t>;

// Five variables: code 1..5, the third ("Voltage", "V") with one decimal.
struct Vars {
    // The global variable list points straight at this array, so a Vars object has to outlive
    // every window that reads the list. The fixtures hold it as a member, which is destroyed only
    // after TearDown has closed the window.
    _Smp_Var v[5] = {};
    Vars()
    {
        static const char* const names[5] = {"Speed", "Current", "Voltage", "Position", "Input"};
        for (int i = 0; i < 5; ++i) {
            _Smp_Var& x = v[i];
            x.code = std::uint16_t(i + 1);
            // Binding by reference lets the loop overwrite each pointer in the name array, so the
            // variable reads the same whatever the language setting.
            for (const char*& n : x.name)
                n = names[i];
            std::strcpy(x.unit, i == 2 ? "V" : "rpm");
            std::strcpy(x.unit_lin, "mm/s");
            x.num = x.den = 1;
            // Raw limits grow with the index and ignore the decimals. The third variable gets 2000
            // * 3 = 6000 raw, which its one decimal turns into 600.0 on screen.
            x.def_max = 2000 * (i + 1);
            x.def_min = -2000 * (i + 1);
            x.decimals = i == 2 ? 1 : 0;
        }
        Qx.osc.var_list = v;
        Qx.osc.var_count = 5;
        // The configuration is global and survives from one test to the next, so each fixture
        // starts by putting the defaults back.
        oscxset_set_default_config(Qx.osc.cfg);
    }
};

void set_drive_state(std::uint8_t state)
{
    // The drive status belongs to the link's shared data, so it is changed under the same lock
    // that guards that data.
    std::lock_guard<std::mutex> g(Qx.kx2.link.data_lock);
    Qx.kx2.link.stat.state = state;
}

// Types a value into a numeric edit and leaves it, as a user does.
template <class T>
void type_into(MemoUpDwx<T>* e, const QString& text)
{
    e->memo->setText(text);
    // Setting the text alone commits nothing. The exit handler is what checks the entry, converts
    // it to raw units and stores or refuses it.
    e->on_memo_exit();
}

// Qt emits activated only for a choice made by the user, not for setCurrentIndex, so the signal is
// emitted by hand to run the window's handler.
void pick(QComboBox* b, int index)
{
    b->setCurrentIndex(index);
    emit b->activated(index);
}

// Fixture for the oscilloscope window on the fake link. It opens the window, discards the requests
// that opening caused and runs one monitor tick by hand, so that tests start from a settled state
// and control every later tick themselves.
struct OscxPages : ::testing::Test {
    Vars vars;
    Kx2FakeLink link;
    TForm_Oscx* w = nullptr;

    void SetUp() override
    {
        SetDat.language = 1;
        w = oscx_show(nullptr);
        // Requests queued while the window opened are dropped here, otherwise they would be
        // counted among those a test provokes.
        link.take();
        w->Timer_monitorTimer();
    }
    void TearDown() override
    {
        oscx_destroy();
        // The hooks are global and the tests install lambdas that write to their own counters, one
        // of them through a pointer to a local variable. Clearing them keeps a later test from
        // calling into a finished one.
        oscx_links = {};
    }
    // A ramp on channel 0 and constants on the others, drawn.
    void fill_plot(int n)
    {
        Diagramx* p = oscx_plot();
        for (int k = 0; k < n; ++k) {
            // With n = 200 channel 0 runs from 0 to 199 while the other three stay at 50, -20 and
            // 7, so every channel has a value for the cursors to read.
            const double s[4] = {double(k), 50, -20, 7};
            p->add_sample(s, 4);
        }
        p->redraw();
    }
};
}  // namespace

TEST_F(OscxPages, FixedScaleTakesTheEditsInDisplayUnitsAndAutomaticKeepsThem)
{
    // A reference into the live configuration, so each check below reads what the window has just
    // stored. It holds raw units, while the plot's scales hold display units: 125 here is 12.5
    // there.
    _Osc_Chn& ch = Qx.osc.cfg.chn[0];
    pick(w->ComboBox_CH[0], 2);  // "Voltage": one decimal, -6000..6000 raw
    w->PageControl_scope->setCurrentWidget(w->TabSheet_scala);
    EXPECT_EQ(w->Panel_scala_nome[0]->text(), "Voltage [V]");
    EXPECT_EQ(w->Panel_cursor_nome[0]->text(), "Voltage [V]");
    EXPECT_TRUE(w->RadioButton_scala_aut[0]->isChecked());
    EXPECT_FALSE(w->edit_scale_max[0]->memo->isEnabled());

    w->RadioButton_scala_fix[0]->click();
    // Bit 1 of the channel flags selects the fixed scale. The plot carries its own copy in fixed,
    // and the two have to change together.
    EXPECT_EQ(ch.flags & 2, 2);
    EXPECT_EQ(oscx_plot()->scales.channel[0].fixed, 1);
    ASSERT_TRUE(w->edit_scale_max[0]->memo->isEnabled());
    // The edit starts from the variable's own upper limit: 6000 raw with one decimal gives 600.0.
    EXPECT_EQ(w->edit_scale_max[0]->memo->text(), "600.0");

    type_into(w->edit_scale_max[0], "12.5");
    // The unary plus hands the macro a copied value. EXPECT_EQ takes its arguments by reference,
    // which a bit-field or a member of a packed structure cannot always provide.
    EXPECT_EQ(+ch.scale_max, 125);
    EXPECT_DOUBLE_EQ(oscx_plot()->scales.channel[0].set_max, 12.5);
    // The minimum now stops one raw step below the maximum.
    EXPECT_DOUBLE_EQ(w->edit_scale_min[0]->raw_max, 124);
    // 12.4 is 124 raw, exactly the highest minimum allowed under a maximum of 125, so this entry
    // tests the accepting side of the limit.
    type_into(w->edit_scale_min[0], "12.4");
    EXPECT_EQ(+ch.scale_min, 124);
    EXPECT_DOUBLE_EQ(oscx_plot()->scales.channel[0].set_min, 12.4);
    {
        // A maximum at or below the minimum is refused and the limits stay.
        ExpectMessages box([](const UiMessage&) { return true; }, UI_ID_OK, ExpectMessages::Required);
        // 12.4 becomes 124 raw, equal to the stored minimum, which would leave a scale of no
        // height. The message box expectation lives only in this block, so the message has to come
        // from this entry.
        type_into(w->edit_scale_max[0], "12.4");
    }
    EXPECT_EQ(+ch.scale_max, 125);

    // Automatic greys the edits without touching the limits; fixed brings them back.
    w->RadioButton_scala_aut[0]->click();
    EXPECT_EQ(ch.flags & 2, 0);
    EXPECT_EQ(oscx_plot()->scales.channel[0].fixed, 0);
    EXPECT_FALSE(w->edit_scale_max[0]->memo->isEnabled());
    EXPECT_FALSE(w->edit_scale_min[0]->memo->isEnabled());
    // The limit survives in the configuration while automatic is on, which is what lets the next
    // click on fixed restore 12.5 and 12.4 without a new entry.
    EXPECT_EQ(+ch.scale_max, 125);
    w->RadioButton_scala_fix[0]->click();
    EXPECT_EQ(oscx_plot()->scales.channel[0].fixed, 1);
    EXPECT_DOUBLE_EQ(oscx_plot()->scales.channel[0].set_max, 12.5);
    EXPECT_DOUBLE_EQ(oscx_plot()->scales.channel[0].set_min, 12.4);
}

TEST_F(OscxPages, CursorReadoutsShowValuesAndDifferencesOnlyWhileTheCursorsAreOn)
{
    fill_plot(200);
    for (int c = 0; c < 4; ++c)
        for (QLabel* l : {w->Panel_cursor_y1[c], w->Panel_cursor_y2[c], w->Panel_cursor_dy[c]})
            EXPECT_EQ(l->text(), "-----");
    EXPECT_EQ(w->Panel_cursor_time_dt->text(), "-----");
    EXPECT_EQ(w->Panel_cursor_time_nome->text(), "Time [s]");

    w->CheckBox_cursor_asseY->click();
    w->CheckBox_cursor_asseT->click();
    EXPECT_EQ(oscx_plot()->value_cursors_on, 1);
    EXPECT_EQ(oscx_plot()->time_cursors_on, 1);
    for (int c = 0; c < 4; ++c) {
        const double y1 = w->Panel_cursor_y1[c]->text().toDouble(), y2 = w->Panel_cursor_y2[c]->text().toDouble();
        ASSERT_NE(w->Panel_cursor_y1[c]->text(), "-----") << c;
        EXPECT_NEAR(w->Panel_cursor_dy[c]->text().toDouble(), y1 - y2, 1e-6) << c;
        EXPECT_EQ(w->Panel_cursor_y1[c]->palette().color(QPalette::WindowText), QColor(Qt::black));
    }
    const double t1 = w->Panel_cursor_time_t1->text().toDouble(), t2 = w->Panel_cursor_time_t2->text().toDouble();
    ASSERT_NE(w->Panel_cursor_time_t1->text(), "-----");
    EXPECT_LT(t1, t2);
    // Differences are first cursor minus second, on both axes. As t1 lies before t2, the time
    // difference shown is negative.
    EXPECT_NEAR(w->Panel_cursor_time_dt->text().toDouble(), t1 - t2, 1e-6);

    w->CheckBox_cursor_asseY->click();
    EXPECT_EQ(oscx_plot()->value_cursors_on, 0);
    EXPECT_EQ(w->Panel_cursor_dy[3]->text(), "-----");
    // A readout that is switched off loses its value and also turns grey, whereas a live one is
    // black.
    EXPECT_EQ(w->Panel_cursor_dy[3]->palette().color(QPalette::WindowText), ui_color(CL_GRAY));
    EXPECT_NE(w->Panel_cursor_time_dt->text(), "-----");  // the time cursors stay on
}

TEST_F(OscxPages, ChosenColourReachesThePlotTheShapesAndTheConfiguration)
{
    const std::uint32_t before = Qx.osc.cfg.chn[1].colour;
    int asked = 0;
    std::uint32_t preset = 0;
    bool confirm = false;
    // The hook stands in for the colour dialog. Its argument arrives holding the current colour
    // and leaves holding the chosen one, and the return value says whether the user confirmed. It
    // writes the new colour even when cancelling, so the first click shows that the return value
    // decides.
    ui_set_color_hook([&](std::uint32_t& c) {
        ++asked;
        preset = c;
        c = 0x123456;
        return confirm;
    });
    w->SpeedButton_color_CH[1]->click();  // cancelled
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(preset, before);
    EXPECT_EQ(+Qx.osc.cfg.chn[1].colour, before);

    confirm = true;
    for (QToolButton* b : {w->SpeedButton_color_CH[1], w->SpeedButton_scala_color_CH[1]}) {
        // The old colour is put back before each click, so the second button has to store the new
        // colour itself rather than inherit the result of the first.
        Qx.osc.cfg.chn[1].colour = before;
        b->click();
        EXPECT_EQ(+Qx.osc.cfg.chn[1].colour, 0x123456u);
        EXPECT_EQ(oscx_plot()->colours[1], 0x123456u);
        // The expected text goes through ui_color, the same conversion from stored number to
        // QColor, so the test makes no assumption about the byte order of the number.
        const QString css = ui_color(0x123456).name();
        for (QFrame* f : {w->Shape_color_CH[1], w->Shape_cursor[1], w->Shape_scala[1]})
            EXPECT_TRUE(f->styleSheet().contains(css)) << f->objectName().toStdString();
    }
    EXPECT_NE(+Qx.osc.cfg.chn[0].colour, 0x123456u);
}

TEST_F(OscxPages, AxesShowButtonsClearAndRefresh)
{
    // Both axes may name the same channel.
    pick(w->ComboBox_index_asse_y_left, 2);
    // Channel indexes count from 0 while the list counts from 1: index 2 is the third channel, and
    // the entry at index 3 reads CH 4.
    pick(w->ComboBox_index_asse_y_right, 2);
    EXPECT_EQ(w->ComboBox_index_asse_y_left->itemText(3), "CH 4");
    EXPECT_EQ(+Qx.osc.cfg.axis_left, 2);
    EXPECT_EQ(+Qx.osc.cfg.axis_right, 2);
    EXPECT_EQ(oscx_plot()->scales.time.left_channel, 2);
    EXPECT_EQ(oscx_plot()->scales.time.right_channel, 2);

    w->SpeedButton_CH[3]->click();
    // Compared with the button rather than with a fixed value, so the test holds whether the
    // channel was shown or hidden before the click.
    EXPECT_EQ(Qx.osc.cfg.chn[3].flags & 1, w->SpeedButton_CH[3]->isChecked() ? 1 : 0);
    EXPECT_EQ(oscx_plot()->shown[3], Qx.osc.cfg.chn[3].flags & 1);

    fill_plot(100);
    // Clearing follow puts the time axis in the state of a view that no longer tracks the samples.
    // Restoring the view sets it again and keeps all 100 samples; only the clear command removes
    // them.
    oscx_plot()->scales.time.follow = 0;
    w->Menu_unzoom->trigger();
    EXPECT_EQ(oscx_plot()->scales.time.follow, 1);
    EXPECT_EQ(oscx_plot()->sample_count(), 100u);
    w->Menu_clear->trigger();
    EXPECT_EQ(oscx_plot()->sample_count(), 0u);
}

TEST(OscxItems, IndexTextsRunFrom001To999)
{
    // The text is the index plus one, padded to three digits. The cases sit where the number of
    // digits changes: 8 gives 009 and 9 gives 010, 98 gives 099 and 99 gives 100.
    const std::pair<int, const char*> cases[] = {{0, "[001]"},  {8, "[009]"},  {9, "[010]"},
                                                 {98, "[099]"}, {99, "[100]"}, {998, "[999]"}};
    for (const auto& [i, text] : cases)
        EXPECT_EQ(oscx_var_item_index(i), text) << i;
}

TEST_F(OscxPages, EveryTextInTheThreeLanguages)
{
    using Get = std::function<QString()>;
    // A row holds a getter instead of a text, because the same row is read once per language and
    // must fetch the caption afresh each time.
    struct Row {
        const char* what;
        Get get;
        const char* text[3];
    };
    const auto tip = [](QWidget* x) { return [x] { return x->toolTip(); }; };
    const auto txt = [](QAction* a) { return [a] { return a->text(); }; };
    // The tab is found through its page, so the row stays right if the tabs are put in another
    // order.
    const auto tab = [this](QWidget* page) {
        return [this, page] { return w->PageControl_scope->tabText(w->PageControl_scope->indexOf(page)); };
    };
    const Row rows[] = {
        {"caption", [this] { return w->windowTitle(); }, {"Oscilloscopio", "Scope", "Oscilloscope"}},
        {"Menu_Chiudi", txt(w->Menu_Chiudi), {"Chiudi", "Close", "Fermer"}},
        {"Menu_Comandi", [this] { return w->Menu_Comandi->title(); }, {"Comandi", "Commands", "Commandes"}},
        {"start", tip(w->BitBtn_cmp_start), {"Start Acquisizione", "Start Sampling", "Lancement Acquisition"}},
        {"stop", tip(w->BitBtn_cmp_stop), {"stop Acquisizione", "stop Sampling", "Arr\u00eat Acquisition"}},
        {"retrigger", tip(w->BitBtn_retrigger), {"Riabilita Trigger", "Restart Trigger", "R\u00e9activer Trigger"}},
        {"Menu_Retrigger", txt(w->Menu_Retrigger), {"Riabilita Trigger", "Restart Trigger", "R\u00e9activer Trigger"}},
        {"force", tip(w->BitBtn_forza_trigger), {"Forza Trigger", "Force Trigger", "Force Trigger"}},
        {"Menu_forza", txt(w->Menu_forza_trigger), {"Forza Trigger", "Force Trigger", "Force Trigger"}},
        {"Menu_Impostazioni",
         [this] { return w->Menu_Impostazioni->title(); },
         {"Impostazioni", "Setting", "Configurations"}},
        {"Menu_ImpostaCanali", txt(w->Menu_ImpostaCanali), {"Imposta Canali", "Setting Channels", "Configurer Canaux"}},
        {"Menu_Regolatori", txt(w->Menu_Regolatori), {"Regolatori PID", "PID Regulators", "R\u00e9gulateurs PID"}},
        {"PID", tip(w->BitBtn_PID), {"Regolatori PID", "PID Regulators", "R\u00e9gulateurs PID"}},
        {"Menu_unzoom", txt(w->Menu_unzoom), {"Ripristina Grafico", "Refresh Graphic", "Actualiser Graphique"}},
        {"unzoom", tip(w->BitBtn_unzoom), {"Ripristina Grafico", "Refresh Graphic", "Actualiser Graphique"}},
        {"Menu_clear", txt(w->Menu_clear), {"Cancella Grafico", "Cancel Graphic", "Annuler Graphique"}},
        {"clear", tip(w->BitBtn_clear), {"Cancella Grafico", "Cancel Graphic", "Annuler Graphique"}},
        {"CH3", tip(w->SpeedButton_CH[3]), {"Mostra/Nascondi Canale", "Show/Hide Channel", "Afficher/Masquer Canal"}},
        {"scala color 2",
         tip(w->SpeedButton_scala_color_CH[2]),
         {"Cambia Colore", "Change Color", "Changer la Couleur"}},
        {"cursor tab", tab(w->TabSheet_cursori), {"Cursori", "Cursors", "Curseurs"}},
        {"scale tab", tab(w->TabSheet_scala), {"Scala", "Scale", "\u00c9chelle"}},
        {"cursor Y",
         [this] { return w->CheckBox_cursor_asseY->text(); },
         {"Cursori Asse Y", "Cursors Axis Y", "Curseurs Axe Y"}},
        {"cursor T",
         [this] { return w->CheckBox_cursor_asseT->text(); },
         {"Cursori Asse T", "Cursors Axis T", "Curseurs Axe T"}},
        {"left axis", [this] { return w->Panel_left_axis->text(); }, {"Asse Sinistro", "Left Axis", "Axe Gauche"}},
        {"right axis", [this] { return w->Panel_right_axis->text(); }, {"Asse Destro", "Right Axis", "Axe Droit"}},
        {"aut 1", [this] { return w->RadioButton_scala_aut[1]->text(); }, {"Automatica", "Automatic", "Automatique"}},
        {"fix 3", [this] { return w->RadioButton_scala_fix[3]->text(); }, {"Fissa", "Fixed", "Fixe"}},
        {"type", [this] { return w->Panel_trigger_type->text(); }, {"Tipo", "Type", "Type"}},
        {"slope", [this] { return w->Panel_trigger_pendenza->text(); }, {"Pendenza", "Slope", "Pente"}},
        {"dynamic",
         [this] { return w->CheckBox_trigger_dynamic->text(); },
         {"Abilita Dinamico", "Enable Dynamic", "Activer Dynamique"}},
        {"show trigger",
         [this] { return w->CheckBox_trigger_show->text(); },
         {"Mostra Trigger", "Show Trigger", "Afficher Trigger"}},
        {"axis Y", [this] { return w->GroupBox_trigger_axis_Y->title(); }, {"Asse Y", "Axis Y", "Axe Y"}},
        {"axis X", [this] { return w->GroupBox_trigger_axis_X->title(); }, {"Asse X", "Axis X", "Axe X"}},
        // Designed texts stay as designed.
        {"Menu_Start", txt(w->Menu_Start), {"Start", "Start", "Start"}},
        {"scale max", [this] { return ui_caption(w->FlowPanel_scala_max[0]); }, {"Max", "Max", "Max"}},
    };
    for (std::uint8_t l = 0; l < 3; ++l) {
        SetDat.language = l;
        // Changing the language number does not touch a window that is already open. The captions
        // follow only when this call writes them again.
        oscx_set_texts();
        for (const Row& r : rows)
            EXPECT_EQ(r.get(), QString::fromUtf8(r.text[l])) << r.what << " language " << int(l);
    }
}

// ---- linked windows -------------------------------------------------------------------------

TEST_F(OscxPages, PidCommandFollowsTheLinkAndTestClosesThePidWindowFirst)
{
    EXPECT_TRUE(w->BitBtn_PID->isEnabled());
    EXPECT_TRUE(w->Menu_Regolatori->isEnabled());
    int tests = 0;
    // The counter is reached through a static so that the lambda captures nothing and can still
    // convert to a plain function pointer.
    static int* counter = nullptr;
    counter = &tests;
    oscx_links.open_pos_test = [](QWidget*) { ++*counter; };

    w->Menu_Regolatori->trigger();
    ASSERT_NE(Form_Oscx_PID, nullptr);
    TForm_Oscx_PID* pid = Form_Oscx_PID;
    EXPECT_TRUE(pid->isVisible());
    w->BitBtn_PID->click();  // the same window again
    // A second command must reuse the open window. Creating another would change the global
    // pointer.
    EXPECT_EQ(Form_Oscx_PID, pid);

    w->BitBtn_pos_test->click();
    EXPECT_EQ(Form_Oscx_PID, nullptr);
    EXPECT_EQ(tests, 1);

    // Closing the oscilloscope closes the PID window and the positioning test.
    static int closed = 0;
    closed = 0;
    oscx_links.close_pos_test = [] { ++closed; };
    w->BitBtn_PID->click();
    ASSERT_NE(Form_Oscx_PID, nullptr);
    w->close();
    EXPECT_EQ(Form_Oscx_PID, nullptr);
    EXPECT_EQ(closed, 1);
    // Closing a window can leave its deletion posted, and no event loop runs here to carry it out.
    // It is flushed before a new window opens, and w is replaced because the old pointer is no
    // longer usable.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    w = oscx_show(nullptr);

    link.set_answering(false);
    // The window learns that the link is gone only from its monitor tick, so the buttons would
    // still be enabled without this call.
    w->Timer_monitorTimer();
    EXPECT_FALSE(w->BitBtn_PID->isEnabled());
    EXPECT_FALSE(w->Menu_Regolatori->isEnabled());
    EXPECT_FALSE(w->BitBtn_pos_test->isEnabled());
}

namespace {
// Adds the PID window to the oscilloscope fixture, with known generator settings from which the
// expected frames and scales are worked out. One tick is run so the edits take their enabled
// state, then the requests sent so far are dropped.
struct PidKx2 : OscxPages {
    TForm_Oscx_PID* pid = nullptr;
    // Static, so the refresh hook can count without capturing the fixture. SetUp has to zero it,
    // as it keeps its value between tests.
    static int refreshed;
    void SetUp() override
    {
        OscxPages::SetUp();
        SetDat.gen_speed_amp = 100;
        SetDat.gen_current_amp = 500;
        SetDat.gen_period = 10;
        SetDat.gen_type = 0;
        Qx.kx2.par[0].f.nominal_current = 2000;
        refreshed = 0;
        oscx_links.refresh_loop_page = [] { ++refreshed; };
        w->BitBtn_PID->click();
        pid = Form_Oscx_PID;
        ASSERT_NE(pid, nullptr);
        pid->Timer_monitorTimer();
        link.take();
    }
    // Filters on command 14, the generator's. Taking the requests also removes them, so each call
    // returns only what was sent since the previous one.
    std::vector<Kx2Request> wave_frames() { return link.take(14); }
};
int PidKx2::refreshed = 0;
}  // namespace

TEST_F(PidKx2, GainCommitWritesTheDriveAndReshowsTheLoopPageOnTheNextTick)
{
    EXPECT_TRUE(pid->edit_gain[3]->memo->isEnabled());
    type_into(pid->edit_gain[3], "77");  // speed Kp
    std::vector<Kx2Request> sent = link.take(4);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].value, 77u);
    // The local copy of the drive's parameters changes along with the request, without waiting for
    // the value to be read back.
    EXPECT_EQ(kx2_image16(0, 1364), 77);
    // The commit only marks the loop page as out of date. The next tick refreshes it once, and the
    // tick after that finds nothing left to do.
    EXPECT_EQ(refreshed, 0);
    pid->Timer_monitorTimer();
    EXPECT_EQ(refreshed, 1);
    pid->Timer_monitorTimer();
    EXPECT_EQ(refreshed, 1);
}

TEST_F(PidKx2, GeneratorOnLoadsThePresetStartsTheCaptureAndSendsTheBlock)
{
    _Osc_Cfg user = Qx.osc.cfg;
    // A value the preset never produces, so it can be recognised both in the saved configuration
    // and after the restore.
    user.chn[0].scale_max = 4321;
    Qx.osc.cfg = user;
    EXPECT_FALSE(pid->ComboBox_waveg_type->isEnabled());
    pid->CheckBox_waveg_enable->click();
    EXPECT_EQ(Qx.osc.stream.wave_on.load(), 1);
    EXPECT_EQ(SetDat.osc_kx2.chn[0].scale_max, 4321);  // the user's configuration kept
    // Speed preset: fixed scales of twice the amplitude, half period 0.50 s.
    EXPECT_EQ(+Qx.osc.cfg.chn[0].scale_max, 200);
    EXPECT_EQ(+Qx.osc.cfg.chn[1].scale_min, -200);
    // Counted in hundredths of a second. The preset replaces the 10 set by the fixture with 50,
    // and the same 50 appears in the frame below.
    EXPECT_EQ(SetDat.gen_period, 50);
    // The capture covers 1.5 s, three half periods of 0.50 s, divided by the sample period. The
    // small addition before truncating keeps a quotient that lands just under a whole number from
    // losing one sample.
    EXPECT_EQ(+Qx.osc.cfg.length, oscxset_clamp_length(std::uint32_t(std::trunc(
                                      150.0 / (100.0 * oscxset_period_seconds(1, Qx.osc.cfg.period_index)) + 1e-9))));
    std::vector<Kx2Request> sent = link.take();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].cmd, 12);  // the capture starts
    // First the frame length, 11, then the command in the upper six bits, then 0 for the whole
    // block. The block holds on = 1, wave type 0, half period 50, current amplitude 0x01F4 = 500
    // and speed amplitude 100, with the high byte first.
    EXPECT_EQ(sent[1].frame, (Bytes{11, 14 << 2, 0, 1, 0, 0, 50, 0x01, 0xF4, 0, 100}));
    // isVisibleTo asks whether the panel would show if the window did, so the result does not
    // depend on the window's own visibility.
    EXPECT_TRUE(pid->FlowPanel_speed_ampl->isVisibleTo(pid));
    EXPECT_FALSE(pid->FlowPanel_current_ampl->isVisibleTo(pid));
    // The click does not free the waveform controls by itself. They are enabled on the next
    // monitor tick.
    pid->Timer_monitorTimer();
    EXPECT_TRUE(pid->ComboBox_waveg_type->isEnabled());
    EXPECT_TRUE(pid->edit_speed_ampl->memo->isEnabled());

    // Square current wave: the current edit, half period 0.02 s, the whole block.
    pick(pid->ComboBox_waveg_type, 3);
    EXPECT_EQ(SetDat.gen_type, 3);
    EXPECT_EQ(SetDat.gen_period, 2);
    EXPECT_FALSE(pid->FlowPanel_speed_ampl->isVisibleTo(pid));
    EXPECT_TRUE(pid->FlowPanel_current_ampl->isVisibleTo(pid));
    EXPECT_EQ(+Qx.osc.cfg.chn[2].scale_max, 2000);  // 2 x 2000 x 500 / 1000
    EXPECT_EQ(+Qx.osc.cfg.chn[3].scale_min, -2000);
    sent = wave_frames();
    ASSERT_EQ(sent.size(), 1u);
    // Same layout as the first block, with wave type 3 and half period 2. Both amplitudes travel
    // even though only the current one is shown.
    EXPECT_EQ(sent[0].frame, (Bytes{11, 14 << 2, 0, 1, 3, 0, 2, 0x01, 0xF4, 0, 100}));

    // Each amplitude and the half period travel alone, high byte first.
    type_into(pid->edit_current_ampl, "25.6");
    type_into(pid->edit_half_period, "1.00");
    // Written straight into the setting, so no block goes out for it and the three requests
    // counted below are those of the three edits.
    SetDat.gen_type = 0;
    type_into(pid->edit_speed_ampl, "300");
    sent = wave_frames();
    ASSERT_EQ(sent.size(), 3u);
    // In a short frame the third byte selects the setting: 4 is the current amplitude, 3 the half
    // period, 5 the speed amplitude. Current is sent in tenths, so 25.6 becomes 256 = 0x0100; 1.00
    // s becomes 100 and 300 becomes 0x012C.
    EXPECT_EQ(sent[0].frame, (Bytes{5, 14 << 2, 4, 0x01, 0x00}));
    EXPECT_EQ(sent[1].frame, (Bytes{5, 14 << 2, 3, 0, 100}));
    EXPECT_EQ(sent[2].frame, (Bytes{5, 14 << 2, 5, 0x01, 0x2C}));

    // Off: the generator goes off and the user's configuration comes back.
    link.take();
    pid->CheckBox_waveg_enable->click();
    sent = wave_frames();
    ASSERT_EQ(sent.size(), 1u);
    // Switching off sends setting 1 with the value 0 and leaves the other settings out.
    EXPECT_EQ(sent[0].frame, (Bytes{5, 14 << 2, 1, 0, 0}));
    EXPECT_EQ(+Qx.osc.cfg.chn[0].scale_max, 4321);
    EXPECT_FALSE(pid->ComboBox_waveg_type->isEnabled());
    EXPECT_FALSE(pid->edit_speed_ampl->memo->isEnabled());
}

TEST_F(PidKx2, LostLinkSwitchesTheGeneratorOffAndGreysEveryEdit)
{
    const std::int32_t user_max = Qx.osc.cfg.chn[0].scale_max;
    pid->CheckBox_waveg_enable->click();
    // Makes sure the preset really changed the scale. Otherwise the later check that the user's
    // value came back would prove nothing.
    ASSERT_NE(+Qx.osc.cfg.chn[0].scale_max, user_max);
    pid->Timer_monitorTimer();
    link.set_answering(false);
    pid->Timer_monitorTimer();
    // Losing the link has to undo the whole generator state: the check box, the running flag and
    // the borrowed configuration, not just the enabled state of the edits.
    EXPECT_FALSE(pid->CheckBox_waveg_enable->isChecked());
    EXPECT_EQ(Qx.osc.stream.wave_on.load(), 0);
    EXPECT_EQ(+Qx.osc.cfg.chn[0].scale_max, user_max);
    for (MemoUpDwx<std::uint16_t>* e : pid->edit_gain)
        EXPECT_FALSE(e->memo->isEnabled());
    EXPECT_FALSE(pid->edit_half_period->memo->isEnabled());
    EXPECT_FALSE(pid->SpeedButton_wvg_power->isEnabled());

    // Back with the image read: the gains come back.
    link.set_answering(true);
    pid->Timer_monitorTimer();
    EXPECT_TRUE(pid->edit_gain[0]->memo->isEnabled());
}

TEST_F(PidKx2, DriveStateBit5LocksTheWaveformAndTheCompatibilityOption)
{
    pid->CheckBox_waveg_enable->click();
    pid->Timer_monitorTimer();
    EXPECT_TRUE(pid->CheckBox_compatibility_pid->isEnabled());
    // 0x20 is bit 5 alone. It locks the wave type and the compatibility option, while gains and
    // amplitudes stay editable so that the loop can be tuned in this state.
    set_drive_state(0x20);
    pid->Timer_monitorTimer();
    EXPECT_FALSE(pid->ComboBox_waveg_type->isEnabled());
    EXPECT_FALSE(pid->CheckBox_compatibility_pid->isEnabled());
    EXPECT_TRUE(pid->edit_gain[6]->memo->isEnabled());
    EXPECT_TRUE(pid->edit_speed_ampl->memo->isEnabled());
    // Power, Operative and Reset drive the PC control bits.
    link.take();
    pid->SpeedButton_wvg_power->click();
    pid->SpeedButton_wvg_operative->click();
    EXPECT_FALSE(link.take(8).empty());
}

TEST_F(PidKx2, CompatibilityOptionByProductLineAndFamily)
{
    struct Case {
        std::uint8_t family, line;
        const char* caption;  // null: hidden
    };
    for (const Case& c : {Case{1, 0, "Compability PID Kestan"}, Case{2, 1, "Compability PID Branol"},
                          Case{1, 2, nullptr}, Case{0, 0, nullptr}}) {
        SetDat.family = c.family;
        SetDat.kx2_flags = std::uint8_t(c.line << 3);
        oscx_pid_show_compat_option();
        // isHidden reports whether the panel itself was hidden, so an unopened parent or tab
        // cannot disturb the result.
        EXPECT_EQ(!pid->Panel_compatibility_pid->isHidden(), c.caption != nullptr) << int(c.line);
        if (c.caption) {
            EXPECT_EQ(pid->CheckBox_compatibility_pid->text(), c.caption);
        }
    }
    // The loop ends on a case where the option is hidden, so a combination that shows it is set
    // again before the click.
    SetDat.family = 1;
    SetDat.kx2_flags = 0;
    oscx_pid_show_compat_option();
    EXPECT_EQ(pid->Panel_compatibility_pid_on_off->text(), "Off");
    link.take();
    pid->CheckBox_compatibility_pid->click();
    // The option is bit 3 of this byte in the parameter image. The request sent to the drive has
    // to carry the same bit.
    EXPECT_EQ(Qx.kx2.par[0].raw[1466] & 0x08, 0x08);
    EXPECT_EQ(pid->Panel_compatibility_pid_on_off->text(), "On");
    std::vector<Kx2Request> sent = link.take(4);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].value & 0x08, 0x08u);
}

TEST_F(PidKx2, TextsInTheThreeLanguages)
{
    const char* const caption[3] = {"Regolatori PID", "PID Regulators", "R\u00e9gulateurs PID"};
    const char* const half[3] = {"Semiperiodo [s]", "Half period [s]", "Demi-p\u00e9riode [s]"};
    const char* const kd[3] = {"Kd Corrente", "Current Kd", "Kd Courant"};
    for (std::uint8_t l = 0; l < 3; ++l) {
        SetDat.language = l;
        oscx_pid_set_texts();
        EXPECT_EQ(pid->windowTitle(), QString::fromUtf8(caption[l]));
        EXPECT_EQ(pid->GroupBox_pid->title(), QString::fromUtf8(caption[l]));
        EXPECT_EQ(ui_caption(pid->FlowPanel_half_period), QString::fromUtf8(half[l]));
        EXPECT_EQ(ui_caption(pid->FlowPanel_gain[2]), QString::fromUtf8(kd[l]));
        // Checked with ASSERT because the lines below index the items, and a short list would make
        // them compare empty texts.
        ASSERT_EQ(pid->ComboBox_waveg_type->count(), 6);
        EXPECT_EQ(pid->ComboBox_waveg_type->itemText(3), QString::fromUtf8(oscx_pid_wave_names[l][3]));
        // the signal combo as wide as its longest item in each language
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        // Layout changes are posted, not applied at once, so the combo would still have the width
        // of the previous language if it were measured before these events run.
        QApplication::processEvents();
        QComboBox* c = pid->ComboBox_waveg_type;
        int text = 0;
        for (int i = 0; i < c->count(); ++i)
            text = std::max(text, c->fontMetrics().horizontalAdvance(c->itemText(i)));
        QStyleOptionComboBox opt;
        opt.initFrom(c);
        // The style adds the frame and the arrow to the bare text width, which gives the smallest
        // width that shows the longest item uncut.
        const int need = c->style()->sizeFromContents(QStyle::CT_ComboBox, &opt, QSize(text, c->height()), c).width();
        EXPECT_GE(c->width(), need) << "language " << int(l);
    }
    // The loop leaves the language at 2, so these two captions are checked in French.
    EXPECT_EQ(pid->PageControl_pid->tabText(1), QStringLiteral("Vitesse"));
    EXPECT_EQ(pid->BitBtn_Close->text(), QStringLiteral("Fermer"));
}

// ---- against the simulator ------------------------------------------------------------------

namespace {
// Polls every millisecond until the condition holds or the time runs out. The condition is tested
// before the clock, so one that already holds returns at once, and it gets a last test after the
// final sleep. It runs on the test's thread and has to take any lock it needs itself.
bool wait_for(const std::function<bool()>& cond, int ms = 20000)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!cond()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Fixture that takes the real link through the simulated USB device to a simulated drive. The
// server works on sim, so sim is declared before it and outlives it.
struct PidSim : ::testing::Test {
    ScratchDir dir;
    Kx2Sim sim;
    std::unique_ptr<Kx2SimServer> server;
    Vars vars;

    void SetUp() override
    {
        SetDat.family = 1;
        SetDat.language = 1;
        SetDat.gen_speed_amp = 250;
        SetDat.gen_current_amp = 100;
        SetDat.gen_period = 10;
        // Set before the link is opened and the server attached, so that both sides find the same
        // scratch directory.
        setenv("VANTREL_DRIVESIM_DIR", dir.path().c_str(), 1);
        KX2com_open();
        server = std::make_unique<Kx2SimServer>(sim, "oscxpid");
        server->attach(USB_VID_KX2, USB_PID_KX2);
        KX2usb_scan_devices(KX2usb_drive_pattern());
        _Usb_Dev dev;
        ASSERT_TRUE(KX2usb_test_device(dev, 0));
        KX2usb_set_selected(dev);
        KX2link_connect(1);
        // The image is read in the background after connecting. Opening the window earlier would
        // show parameters that have not arrived yet.
        ASSERT_TRUE(wait_for([] { return (Qx.kx2.link.image_flags.load() & IMG_READ_DONE) != 0; }));
        // The test marks the image ready itself once the read is done, before the window opens and
        // looks at it.
        Qx.kx2.link.image_flags |= IMG_READY;
        oscx_show(nullptr);
    }
    void TearDown() override
    {
        oscx_destroy();
        // The link is closed while the server still exists, so that it does not lose its device in
        // the middle of an exchange.
        KX2com_close();
        server.reset();
    }
    std::vector<Kx2Frame> frames(int cmd)
    {
        std::lock_guard lk(sim.m);
        std::vector<Kx2Frame> out;
        // The command sits in the upper six bits of the second byte, so 14 << 2 reads back as 14.
        // The size test comes first because a shorter frame has no such byte. Matching frames are
        // copied out, so the caller can examine them without the lock.
        for (const auto& f : sim.requests)
            if (f.size() > 1 && (f[1] >> 2) == cmd)
                out.push_back(f);
        return out;
    }
};
}  // namespace

TEST_F(PidSim, GainsAndGeneratorSettingsReachTheDrive)
{
    Form_Oscx->BitBtn_PID->click();
    TForm_Oscx_PID* pid = Form_Oscx_PID;
    ASSERT_NE(pid, nullptr);
    pid->Timer_monitorTimer();
    type_into(pid->edit_gain[0], "321");   // current Kp
    type_into(pid->edit_gain[6], "1234");  // position Kp
    // The commits return before the drive has the values, so the test waits for them to reach the
    // simulator's image. The lock is taken on every poll and released between polls, which lets
    // the simulator go on working.
    ASSERT_TRUE(wait_for([this] {
        std::lock_guard lk(sim.m);
        return rd_le16(sim.image + 236) == 321 && rd_le16(sim.image + 1370) == 1234;
    }));
    pid->CheckBox_waveg_enable->click();
    const auto sent = [this](const Bytes& want) {
        for (const Kx2Frame& f : frames(14))
            if (Bytes{f.begin(), f.end()} == want)
                return true;
        return false;
    };
    // The same block layout as with the fake link, here with current amplitude 100 and speed
    // amplitude 250 from this fixture. The half period is the preset's 50, not the 10 set at the
    // start.
    ASSERT_TRUE(wait_for([&] { return sent(Bytes{11, 14 << 2, 0, 1, 0, 0, 50, 0, 100, 0, 250}); }));
    // Counted only after the block has arrived, so that any growth comes from the click below and
    // the last frame is the one that switches the generator off.
    const std::size_t before = frames(14).size();
    pid->CheckBox_waveg_enable->click();
    ASSERT_TRUE(wait_for([&] { return frames(14).size() > before; }));
    const Kx2Frame off = frames(14).back();
    EXPECT_EQ((Bytes{off.begin(), off.end()}), (Bytes{5, 14 << 2, 1, 0, 0}));
}
