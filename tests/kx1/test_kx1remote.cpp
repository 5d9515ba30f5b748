// The KX1 main window's commands and remote control: Password and About, the password
// codes, the Auto save option, the language of the remote bars; the hand-over and the
// button rules of the status refresh, its throttle, the mode bars and the bits their
// buttons write; and Power, Oper. and the virtual inputs on the simulated drive.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <cstring>

#include "core/AboutBox.h"
#include "core/Accesscode.h"
#include "core/Clock.h"
#include "core/Globvar.h"
#include "core/Password.h"
#include "core/Utx.h"
#include "kx1/KX1main.h"
#include "kx1/KX1main_remote.h"
#include "kx1/KX1monitor_i2t.h"
#include "kx1/KX1tree.h"
#include "link/Handover.h"
#include "link/Sercom.h"
#include "model/Kx1busx.h"
#include "model/Kx1init.h"
#include "platform/Uix.h"
#include "platform/Utoolbar.h"
#include "sim/Kx1sim.h"
#include "testutil.h"

namespace {
struct Frame {
    std::uint8_t cmd;
    std::vector<std::uint8_t> p;
};

// Takes every queued frame off the send queue (no link thread runs).
std::vector<Frame> drain()
{
    std::vector<Frame> out;
    while (KX1ser_queue_count() > 0) {
        _Kx1_Tx_Node n;
        KX1ser_queue_next(n);
        out.push_back({n.bytes[1], std::vector<std::uint8_t>(n.bytes + 2, n.bytes + n.len - 2)});
        KX1ser_queue_pop();
    }
    return out;
}

// Command-8 frames as "code:value", control-word writes as "w:value".
std::vector<std::string> describe(const std::vector<Frame>& frames)
{
    std::vector<std::string> out;
    for (const Frame& f : frames) {
        if (f.cmd == 8 && f.p.size() == 2)
            out.push_back(std::to_string(f.p[0]) + ":" + std::to_string(f.p[1]));
        else if (f.cmd == 4 && f.p.size() == 8)
            out.push_back("w:" + std::to_string((f.p[6] << 8) | f.p[7]));
        else
            out.push_back("cmd" + std::to_string(f.cmd));
    }
    return out;
}

void set_stat(bool local, std::uint32_t alarm, std::int8_t mode = 0)
{
    std::lock_guard<std::mutex> g(Qx.kx1.link.rec_lock);
    Qx.kx1.link.stat.word8 = local ? 0x0200 : 0;
    Qx.kx1.link.stat.alarm = alarm;
    Qx.kx1.link.stat.state[1] = std::uint8_t(mode);
}

// The name of the modal window a command opens; the window is closed at once.
QString modal_opened_by(const std::function<void()>& command)
{
    QString name;
    QTimer::singleShot(0, [&] {
        if (QWidget* m = QApplication::activeModalWidget()) {
            name = m->metaObject()->className();
            m->close();
        }
    });
    command();
    return name;
}

class Kx1Remote : public ::testing::Test {
protected:
    void SetUp() override
    {
        Qx.cm.working_folder = dir.path();
        Qx.cm.settings_path = dir.file("set_dat.dat");
        SetDat.family = 0;
        SetDat.language = 1;
    }
    void TearDown() override
    {
        delete w;
        w = nullptr;
        for (const std::string& p : ports)
            kx1sim_stop_pty(p);
        Qx.cm.settings_path.clear();
    }
    void open()
    {
        utx_save_settings();
        w = new TKX1Form_main(nullptr);
        w->show();
        w->Timer_com->stop();
        w->Timer_ctrl->stop();
        QApplication::processEvents();
    }
    // A served, compatible drive without link threads: what the window queues stays
    // on the send queue for the test to read.
    void serve_offline(std::uint16_t bus)
    {
        Qx.kx1.link.tx_state = 2;
        Qx.kx1.link.flags = KX1_LINK_CONNECTED | KX1_LINK_IDENTIFIED | KX1_LINK_COMPATIBLE;
        Qx.kx1.link.link_mode = 1;
        Qx.kx1.par[0].bus_type = bus;
        Qx.cm.access = ACCESS_REMOTE;
        KX1ser_queue_clear();
    }
    void offline_done()
    {
        KX1ser_queue_clear();
        Qx.kx1.link.tx_state = 0;
        Qx.kx1.link.flags = 0;
    }
    bool run_until(const std::function<bool()>& done, int ms = 15000)
    {
        return pump_until(
            [&] {
                w->Timer_comTimer();
                return done();
            },
            ms);
    }
    std::string serve()
    {
        const std::string port = kx1sim_serve_pty(sim);
        ports.push_back(port);
        return port;
    }
    void connect_sim(std::uint16_t bus)
    {
        {
            std::lock_guard<std::mutex> g(sim.m);
            sim.set_fieldbus(bus);  // the master controls the drive
            sim.handover_requests = 0;
        }
        const std::string port = serve();
        Qx.kx1.link.last_enum = 0;
        KX1ser_check_ports(w->ComboBox_porta_com, nullptr);
        w->ComboBox_porta_com->setCurrentText(QString::fromStdString(port));
        w->BitBtn_connect->click();
        ASSERT_TRUE(run_until([] { return (Qx.kx1.link.image_flags & KX1_IMG_READY) != 0; }));
    }
    template <typename F>
    auto sim_says(F f)
    {
        std::lock_guard<std::mutex> g(sim.m);
        return f(sim);
    }

    ScratchDir dir;
    Kx1Sim sim;
    TKX1Form_main* w = nullptr;
    std::vector<std::string> ports;
};
}  // namespace

TEST_F(Kx1Remote, PasswordAndAboutOpenTheirDialogs)
{
    open();
    EXPECT_EQ(modal_opened_by([&] { w->Menu_Password->trigger(); }), "TForm_Password");
    EXPECT_EQ(modal_opened_by([&] { w->Menu_Ver_Drive->trigger(); }), "TForm_AboutBox");
}

// Each accepted code opens its part of this window: the service code the reserved
// pages (once), the flash code the Flash Write item, the remote code the switch.
TEST_F(Kx1Remote, PasswordCodesOpenTheirParts)
{
    accesscode_iterations = 1000;
    ASSERT_TRUE(accesscode_set(ACCESS_LEVEL_SERVICE, "svc-1"));
    ASSERT_TRUE(accesscode_set(ACCESS_LEVEL_FLASH, "fls-2"));
    ASSERT_TRUE(accesscode_set(ACCESS_LEVEL_REMOTE, "rem-3"));
    accesscode_iterations = ACCESSCODE_ITERATIONS;
    open();
    ASSERT_FALSE(KX1tree_find_node(w->TreeView_menu, &KX1node_taglia_drive));
    ASSERT_FALSE(w->FlashWrite->isVisible());
    auto enter = [&](const char* code) {
        ExpectMessages ok({"Correct Password !"}, UI_ID_OK, ExpectMessages::Required);
        QTimer::singleShot(0, [code] {
            auto* d = qobject_cast<TForm_Password*>(QApplication::activeModalWidget());
            ASSERT_NE(d, nullptr);
            d->Password->setText(code);
            d->BitBtn1->click();
        });
        w->Menu_Password->trigger();
    };
    enter("svc-1");
    EXPECT_TRUE(KX1tree_find_node(w->TreeView_menu, &KX1node_taglia_drive));
    EXPECT_TRUE(KX1tree_find_node(w->TreeView_menu, &KX1node_test_i2t));
    enter("fls-2");
    EXPECT_TRUE(w->FlashWrite->isVisible());
    EXPECT_EQ(Qx.cm.access, ACCESS_RESERVED | ACCESS_FLASH);

    serve_offline(1);
    Qx.cm.access = ACCESS_RESERVED | ACCESS_FLASH;
    set_stat(true, 0);
    KX1main_sync_remote(1);
    EXPECT_FALSE(w->SpeedButton_bus_remote->isEnabled());
    enter("rem-3");
    KX1main_sync_remote(1);
    EXPECT_TRUE(w->SpeedButton_bus_remote->isEnabled());
    offline_done();
}

TEST_F(Kx1Remote, AutoSaveAndTheLanguageOfTheBarsAndTheMonitor)
{
    SetDat.kx1_flags = 0;
    open();
    w->Menu_Autosalva1->trigger();
    EXPECT_TRUE(w->Menu_Autosalva1->isChecked());
    EXPECT_EQ(SetDat.kx1_flags & 0x02, 0x02);
    w->Menu_Autosalva1->trigger();
    EXPECT_EQ(SetDat.kx1_flags & 0x02, 0);

    struct Case {
        QAction* item;
        const char* power;
        const char* input4;
        const char* sfasa;
        const char* close;
    };
    const Case cases[] = {
        {w->Menu_Italiano, "Abilita potenza", "Ingresso 4", "Sfasa", "Chiudi"},
        {w->Menu_Francese, "Switched on", "Entr\u00e9e 4", "D\u00e9phasage", "Fermer"},
        {w->Menu_Inglese, "Switched on", "Input 4", "Shift", "Close"},
    };
    w->Menu_MonitorI2t->trigger();
    ASSERT_TRUE(KX1Form_monitor_I2t && KX1Form_monitor_I2t->isVisible());
    for (const Case& c : cases) {
        c.item->trigger();
        EXPECT_EQ(KX1Form_monitor_I2t->BitBtn_close->text(), c.close) << "the open monitor follows";
        EXPECT_EQ(w->SpeedButton_bus_power->toolTip(), QString::fromUtf8(c.power));
        EXPECT_EQ(w->SpeedButton_io[4]->toolTip(), QString::fromUtf8(c.input4));
        EXPECT_EQ(KX1main_mode_button("SpeedButton_can_grbx_sfasa")->text(), QString::fromUtf8(c.sfasa));
        EXPECT_EQ(KX1main_mode_button("SpeedButton_mdb_grbx_sfasa")->toolTip(), QString::fromUtf8(c.sfasa));
    }
}

// One status refresh: what goes to the drive, which buttons a user can press and what
// stays of the requests and the virtual inputs.
TEST_F(Kx1Remote, StatusRefreshHandsOverAndKeepsTheButtons)
{
    TestClock clock;
    open();
    constexpr std::uint32_t ALARM = 0x00000004, WARNING = 0x00004000;
    struct Case {
        const char* what;
        bool down;
        bool local;
        std::uint32_t alarm;
        bool wave;
        std::uint8_t requests_before, inputs_before;
        std::vector<std::string> frames;
        bool enabled;
        std::uint8_t requests_after, inputs_after;
    };
    const Case cases[] = {
        {"switch down, drive local: PC takes it", true, true, 0, false, 0, 0, {"3:0", "w:0", "4:0"}, true, 0, 0},
        {"switch up, PC has it: given back", false, false, 0, false, 3, 0x05, {"3:1", "w:0", "4:0"}, false, 0, 0},
        {"PC has it: requests kept", true, false, 0, false, 3, 0, {}, true, 3, 0},
        {"operation without power is dropped", true, false, 0, false, 2, 0, {}, true, 0, 0},
        {"alarm: power, operation, I.0 and I.1 off", true, false, ALARM, false, 3, 0x07, {"4:6", "4:4"}, true, 0, 4},
        {"warning: nothing changes", true, false, WARNING, false, 3, 0x03, {}, true, 3, 3},
        {"switch up: inputs zero", false, true, 0, false, 0, 0x05, {}, false, 0, 0},
        {"switch up, generator on: inputs kept", false, true, 0, true, 0, 0x05, {}, false, 0, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        serve_offline(1);
        KX1main_reset_handover();
        set_stat(c.local, c.alarm);
        w->SpeedButton_bus_remote->setChecked(c.down);
        Qx.kx1.link.remote_flags = c.requests_before;
        Qx.kx1.link.pc_ctrl = c.inputs_before;
        w->SpeedButton_bus_power->setChecked(c.requests_before & 1);
        w->SpeedButton_bus_operative->setChecked(c.requests_before & 2);
        for (unsigned n = 0; n < 6; ++n)
            w->SpeedButton_io[n]->setChecked(c.inputs_before & (1u << n));
        Qx.osc.stream.wave_on = c.wave ? 1 : 0;
        KX1main_sync_remote(1);
        EXPECT_EQ(describe(drain()), c.frames);
        for (QToolButton* b : {w->SpeedButton_bus_power, w->SpeedButton_bus_operative, w->SpeedButton_bus_halt,
                               w->BitBtn_bus_reset_alarm, w->SpeedButton_io[0], w->SpeedButton_io[5]})
            EXPECT_EQ(b->isEnabled(), c.enabled) << b->objectName().toStdString();
        EXPECT_EQ(KX1main_requests() & 3, c.requests_after);
        EXPECT_EQ(Qx.kx1.link.pc_ctrl.load(), c.inputs_after);
        EXPECT_EQ(w->SpeedButton_bus_power->isChecked(), bool(c.requests_after & 1));
        EXPECT_EQ(w->SpeedButton_bus_operative->isChecked(), bool(c.requests_after & 2));
        // Up, the buttons are released even where the generator keeps the byte.
        for (unsigned n = 0; n < 6; ++n)
            EXPECT_EQ(w->SpeedButton_io[n]->isChecked(), c.down && (c.inputs_after & (1u << n))) << n;
    }
    Qx.osc.stream.wave_on = 0;
    // A window that is not served disables the switch.
    KX1main_sync_remote(0);
    EXPECT_FALSE(w->SpeedButton_bus_remote->isEnabled());
    offline_done();
}

// A drive that does not switch gets the request again only after the time-out; a new
// wish goes out at once.
TEST_F(Kx1Remote, HandOverIsResentOnlyAfterTheTimeOut)
{
    TestClock clock;
    open();
    serve_offline(1);
    set_stat(true, 0);
    w->SpeedButton_bus_remote->setChecked(true);
    auto handovers = [] {
        int n = 0;
        for (const std::string& f : describe(drain()))
            n += f.rfind("3:", 0) == 0;
        return n;
    };
    // The first request zeroes the control word and the inputs.
    KX1main_sync_remote(1);
    EXPECT_EQ(describe(drain()), (std::vector<std::string>{"3:0", "w:0", "4:0"}));
    // An input pressed before the drive follows.
    w->SpeedButton_io[3]->click();
    EXPECT_EQ(describe(drain()), std::vector<std::string>{"4:8"});
    std::int64_t elapsed = 0;
    while (elapsed + 30 < RemoteHandover::RESEND_MS) {
        clock.advance(30);
        elapsed += 30;
        KX1main_sync_remote(1);
    }
    EXPECT_EQ(handovers(), 0);
    clock.advance(RemoteHandover::RESEND_MS - elapsed);
    KX1main_sync_remote(1);
    // Asked again, the pressed input kept.
    EXPECT_EQ(describe(drain()), std::vector<std::string>{"3:0"});
    EXPECT_EQ(Qx.kx1.link.pc_ctrl.load(), 0x08);
    EXPECT_TRUE(w->SpeedButton_io[3]->isChecked());
    // Switched back before the drive followed: it still reports local control, but the
    // request to the PC is on its way, so it is asked back at once; and again.
    w->SpeedButton_bus_remote->setChecked(false);
    KX1main_sync_remote(1);
    EXPECT_EQ(describe(drain()), (std::vector<std::string>{"3:1", "w:0", "4:0"}));
    w->SpeedButton_bus_remote->setChecked(true);
    KX1main_sync_remote(1);
    EXPECT_EQ(handovers(), 1);
    // The drive followed: nothing more.
    set_stat(false, 0);
    clock.advance(5000);
    KX1main_sync_remote(1);
    EXPECT_EQ(handovers(), 0);
    offline_done();
}

// The remote switch pressed while the drive, not yet back from an earlier request, still
// reports the PC: the PC asks at once, before an input can be pressed, and the inputs
// pressed then stay while the drive follows both requests.
TEST_F(Kx1Remote, SwitchPressedBeforeTheDriveFollowedAsksAtOnce)
{
    TestClock clock;
    open();
    serve_offline(0);
    set_stat(false, 0);
    w->SpeedButton_bus_remote->setChecked(false);
    KX1main_sync_remote(1);
    EXPECT_EQ(describe(drain()), (std::vector<std::string>{"3:1", "4:0"}));
    clock.advance(30);
    w->SpeedButton_bus_remote->setChecked(true);
    KX1main_sync_remote(1);
    EXPECT_EQ(describe(drain()), (std::vector<std::string>{"3:0", "4:0"}));
    ASSERT_TRUE(w->SpeedButton_io[3]->isEnabled());
    w->SpeedButton_io[3]->click();
    EXPECT_EQ(describe(drain()), std::vector<std::string>{"4:8"});
    // The drive still reports the PC (it has not taken the first request yet), then
    // follows the first request, then the second.
    for (bool local : {false, true, false}) {
        clock.advance(30);
        set_stat(local, 0);
        KX1main_sync_remote(1);
    }
    EXPECT_TRUE(drain().empty());
    EXPECT_EQ(Qx.kx1.link.pc_ctrl.load(), 0x08);
    EXPECT_TRUE(w->SpeedButton_io[3]->isChecked());
    offline_done();
}

// The bus bar or the I/O bar beside the switch, and the mode bar of the fieldbus type
// and the drive's control mode, its buttons usable only while the PC has the drive.
TEST_F(Kx1Remote, BarsFollowTheFieldbusAndTheControlMode)
{
    open();
    struct Case {
        std::uint16_t bus;
        std::int8_t mode;
        const char* bar;  // null: none
    };
    const Case cases[] = {
        {0, 1, nullptr},          {1, 2, "ToolBar_mdb_grbx"},  {1, 3, "ToolBar_mdb_pos"},
        {1, 1, nullptr},          {2, 1, "ToolBar_can_pos"},   {2, 2, "ToolBar_can_vel_mode"},
        {2, 6, "ToolBar_can_hp"}, {2, -1, "ToolBar_can_grbx"}, {2, 3, nullptr},
    };
    for (bool pc : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::to_string(c.bus) + "/" + std::to_string(c.mode) + (pc ? " PC" : " local"));
            serve_offline(c.bus);
            set_stat(!pc, 0, c.mode);
            KX1main_update_edit_state(1);
            EXPECT_EQ(w->ToolBar_io_power_operational->isVisible(), c.bus == 0);
            EXPECT_EQ(w->ToolBar_bus_power_operational->isVisible(), c.bus != 0);
            for (int b = 0; b < KX1BAR_COUNT; ++b) {
                Utoolbar* bar = KX1main_mode_bar(KX1ModeBar(b));
                const bool shown = c.bar && bar->objectName() == c.bar;
                EXPECT_EQ(bar->isVisible(), shown) << bar->objectName().toStdString();
                if (!shown)
                    continue;
                for (QToolButton* t : bar->findChildren<QToolButton*>(Qt::FindDirectChildrenOnly)) {
                    if (t != bar->overflowButton()) {
                        EXPECT_EQ(t->isEnabled(), pc) << t->objectName().toStdString();
                    }
                }
            }
        }
    }
    offline_done();
}

// Each mode button sets its bit of the fieldbus control word in one write and clears
// it again; Jog+ and Jog- exclude each other within one write; without PC control every
// mode button is released.
TEST_F(Kx1Remote, ModeButtonsWriteTheirBits)
{
    open();
    struct Case {
        std::uint16_t bus;
        std::int8_t mode;
        const char* name;
        unsigned bit;
    };
    const Case cases[] = {
        {2, 1, "SpeedButton_can_pos_start_quota", 4},
        {2, 1, "SpeedButton_can_pos_fly_change", 5},
        {2, 1, "SpeedButton_can_pos_ass_rel", 6},
        {2, 2, "SpeedButton_can_vel_mode_RFG_on_off", 4},
        {2, 2, "SpeedButton_can_vel_mode_lock_on_off", 5},
        {2, 2, "SpeedButton_can_vel_mode_Ref_on_off", 6},
        {2, 6, "SpeedButton_can_hp_start", 4},
        {2, -1, "SpeedButton_can_grbx_start", 4},
        {2, -1, "SpeedButton_can_grbx_res_enc", 5},
        {2, -1, "SpeedButton_can_grbx_res_pos", 6},
        {2, -1, "SpeedButton_can_grbx_sfasa", 9},
        {1, 3, "SpeedButton_mdb_pos_start_quota", 4},
        {1, 3, "SpeedButton_mdb_pos_ass_relativ", 8},
        {1, 3, "SpeedButton_mdb_set_home", 7},
        {1, 2, "SpeedButton_mdb_grbx_start", 4},
        {1, 2, "SpeedButton_mdb_grbx_res_enc", 5},
        {1, 2, "SpeedButton_mdb_grbx_res_pos", 6},
        {1, 2, "SpeedButton_mdb_grbx_sfasa", 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        serve_offline(c.bus);
        set_stat(false, 0, c.mode);
        KX1main_update_edit_state(1);
        KX1rt.control_word = 0x000F;
        QToolButton* b = KX1main_mode_button(c.name);
        ASSERT_TRUE(b && b->isEnabled());
        b->click();
        EXPECT_EQ(describe(drain()), std::vector<std::string>{"w:" + std::to_string(0x000F | (1u << c.bit))});
        b->click();
        EXPECT_EQ(describe(drain()), std::vector<std::string>{"w:15"});
    }

    serve_offline(1);
    set_stat(false, 0, 3);
    KX1main_update_edit_state(1);
    KX1rt.control_word = 0;
    QToolButton* plus = KX1main_mode_button("SpeedButton_mdb_pos_jog_piu");
    QToolButton* minus = KX1main_mode_button("SpeedButton_mdb_pos_jog_meno");
    plus->click();
    EXPECT_EQ(describe(drain()), std::vector<std::string>{"w:64"});
    minus->click();
    EXPECT_EQ(describe(drain()), std::vector<std::string>{"w:32"});
    EXPECT_FALSE(plus->isChecked());
    plus->click();
    EXPECT_EQ(describe(drain()), std::vector<std::string>{"w:64"});
    EXPECT_FALSE(minus->isChecked());

    KX1main_mode_button("SpeedButton_mdb_pos_start_quota")->click();
    drain();
    set_stat(true, 0, 3);  // the master took the drive back
    KX1main_update_edit_state(2);
    EXPECT_FALSE(plus->isChecked());
    EXPECT_FALSE(KX1main_mode_button("SpeedButton_mdb_pos_start_quota")->isChecked());
    offline_done();
}

// The bus bar sets the requests and drives the reset and halt bits; the I/O bar sends
// the input byte with each change.
TEST_F(Kx1Remote, BusAndInputButtons)
{
    open();
    serve_offline(2);
    set_stat(false, 0);
    w->SpeedButton_bus_remote->setChecked(true);
    KX1main_sync_remote(1);
    drain();
    w->SpeedButton_bus_power->click();
    w->SpeedButton_bus_operative->click();
    EXPECT_EQ(KX1main_requests(), KX1REQ_POWER | KX1REQ_OPERATIVE);
    KX1rt.control_word = 0;
    w->SpeedButton_bus_halt->click();
    EXPECT_EQ(describe(drain()), std::vector<std::string>{"w:256"});
    w->BitBtn_bus_reset_alarm->click();
    const std::vector<std::string> reset = describe(drain());
    ASSERT_GE(reset.size(), 3u);
    EXPECT_EQ(reset.front(), "w:256");
    EXPECT_EQ(reset[1], "w:384");
    EXPECT_EQ(reset.back(), "w:256");
    // The remote switch clears every request.
    w->SpeedButton_bus_remote->click();
    EXPECT_EQ(KX1main_requests(), 0);

    serve_offline(0);
    w->SpeedButton_bus_remote->setChecked(true);
    KX1main_sync_remote(1);
    drain();
    w->SpeedButton_io[2]->click();
    w->SpeedButton_io[5]->click();
    w->SpeedButton_io[2]->click();
    EXPECT_EQ(describe(drain()), (std::vector<std::string>{"4:4", "4:36", "4:32"}));
    offline_done();
}

// On the simulated drive: the switch hands the drive to the PC, Power and Oper. bring
// it into operation through its fieldbus; switched back, the master has it again.
TEST_F(Kx1Remote, PowerAndOperReachOperationOnTheDrive)
{
    for (std::uint16_t bus : {std::uint16_t(1), std::uint16_t(2)}) {
        SCOPED_TRACE(bus == 1 ? "Modbus" : "CANopen");
        open();
        Qx.cm.access = ACCESS_REMOTE;
        connect_sim(bus);
        ASSERT_TRUE(run_until([&] { return w->SpeedButton_bus_remote->isEnabled(); }));
        EXPECT_FALSE(w->SpeedButton_bus_power->isEnabled());
        w->SpeedButton_bus_remote->click();
        ASSERT_TRUE(run_until([&] { return sim_says([](Kx1Sim& s) { return !s.local_control(); }); }));
        ASSERT_TRUE(run_until([&] { return w->SpeedButton_bus_power->isEnabled(); }));
        w->SpeedButton_bus_power->click();
        w->SpeedButton_bus_operative->click();
        // Power on, operative, PC control.
        ASSERT_TRUE(run_until([&] { return (Qx.kx1.main.edit_state & 0x0E) == 0x0E; })) << std::hex << sim.word8;
        EXPECT_TRUE(w->ToolBar_bus_power_operational->isVisible());

        w->SpeedButton_bus_remote->click();
        ASSERT_TRUE(run_until([&] { return sim_says([](Kx1Sim& s) { return s.local_control(); }); }));
        EXPECT_FALSE(w->SpeedButton_bus_power->isChecked());
        EXPECT_FALSE(w->SpeedButton_bus_power->isEnabled());
        // One each way, and at most a time-out's re-send on a slow link: not one per refresh.
        const int asked = sim_says([](Kx1Sim& s) { return s.handover_requests; });
        EXPECT_GE(asked, 2);
        EXPECT_LE(asked, 4);
        KX1main_disconnect();
        delete w;
        w = nullptr;
        for (const std::string& p : ports)
            kx1sim_stop_pty(p);
        ports.clear();
    }
}

// Without a fieldbus the I/O bar forces the drive's inputs.
TEST_F(Kx1Remote, VirtualInputsReachTheDrive)
{
    open();
    Qx.cm.access = ACCESS_REMOTE;
    connect_sim(0);
    ASSERT_TRUE(run_until([&] { return w->SpeedButton_bus_remote->isEnabled(); }));
    EXPECT_TRUE(w->ToolBar_io_power_operational->isVisible());
    EXPECT_FALSE(w->ToolBar_bus_power_operational->isVisible());
    w->SpeedButton_bus_remote->click();
    ASSERT_TRUE(run_until([&] { return w->SpeedButton_io[3]->isEnabled(); }));
    w->SpeedButton_io[3]->click();
    w->SpeedButton_io[4]->click();
    ASSERT_TRUE(run_until([&] { return sim_says([](Kx1Sim& s) { return s.pc_inputs == 0x18; }); }))
        << "the drive's inputs " << int(sim_says([](Kx1Sim& s) { return s.pc_inputs; })) << ", sent "
        << int(Qx.kx1.link.pc_ctrl.load()) << ", link lost " << Qx.kx1.link.lost_count << " times";
    ASSERT_TRUE(run_until([] { return (KX1ser_stat().io[0] & 0x18) == 0x18; }));
    // A drive that refuses is asked again (how often: HandOverIsResentOnlyAfterTheTimeOut).
    {
        std::lock_guard<std::mutex> g(sim.m);
        sim.refuse_pc = true;
        sim.word8 |= 0x0200;
        sim.handover_requests = 0;
    }
    ASSERT_TRUE(run_until([&] { return sim_says([](Kx1Sim& s) { return s.handover_requests >= 2; }); }));
    EXPECT_TRUE(sim_says([](Kx1Sim& s) { return s.local_control(); }));
    EXPECT_FALSE(Qx.kx1.link.main_state & 0x08) << "no PC control";
}
