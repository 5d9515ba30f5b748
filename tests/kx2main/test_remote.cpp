// Remote control from the KX2 main window: panel layout by bus and control type, the
// control-type label, clearing, supervision, mode buttons, input forcing and the
// control timer; and end to end against the simulated drive.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>

#include <QDir>
#include <QLabel>
#include <QPixmap>
#include <QToolButton>
#include <algorithm>
#include <cstdlib>
#include <memory>

#include "core/Bytes.h"
#include "core/Globvar.h"
#include "kx2/flash/KX2FlashRX63T.h"
#include "kx2/main/KX2main.h"
#include "kx2/main/KX2main_ctrl.h"
#include "kx2/main/KX2main_menus.h"
#include "kx2/main/KX2main_remote.h"
#include "kx2/main/KX2main_status.h"
#include "link/Comx.h"
#include "link/Kx2_testutil.h"
#include "link/Kx2drvctl.h"
#include "link/Usbtx.h"
#include "model/Kx2rt.h"
#include "platform/Usb.h"
#include "platform/Utoolbar.h"
#include "sim/Kx2sim.h"
#include "testutil.h"
#include "usb_listed.h"

namespace {
using Words = std::vector<std::uint16_t>;
using kx2::A;
using kx2::L;

// What the window queued: control-word writes, virtual-input words, hand-overs, other writes.
struct Sent {
    Words ctrl;
    Words inputs;
    Words handovers;
    std::vector<std::uint16_t> indexes;  // index of every parameter write
};
Sent take()
{
    Sent s;
    while (KX2com_queue_count() > 0) {
        const std::vector<std::uint8_t> f = kx2_test_take();
        const std::uint8_t cmd = std::uint8_t(f[1] >> 2);
        if (cmd == 4) {
            const std::uint16_t index = rd_le16(f.data() + 2);
            s.indexes.push_back(index);
            if (index == 0x0300 || index == 0x6040 || index == 967)
                s.ctrl.push_back(rd_le16(f.data() + 6));
        } else if (cmd == 8 && f[2] == 4) {
            s.inputs.push_back(rd_le16(f.data() + 3));
        } else if (cmd == 8 && f[2] == 3) {
            s.handovers.push_back(rd_le16(f.data() + 3));
        }
    }
    return s;
}

QToolButton* mode(const char* name)
{
    QToolButton* b = KX2main_remote_button(name);
    EXPECT_NE(b, nullptr) << name;
    return b;
}

// The main window shown, its link records set by hand as a connected compatible drive
// leaves them; no link thread, no event loop: the tests call the steps themselves.
struct Remote : ::testing::Test {
    ScratchDir dir;
    TKX2Form_main* w = nullptr;

    void SetUp() override
    {
        SetDat = _Set_Dat{};
        SetDat.family = 1;
        SetDat.language = 1;
        test_service_switch("-Y");
        Qx.cm.working_folder = dir.path();
        Qx.cm.settings_path = dir.file("set_dat.dat");
        w = new TKX2Form_main(nullptr);
        w->show();
        w->Timer_com->stop();
        w->Timer_ctrl->stop();
        auto& k = L();
        k.link_state = 2;
        k.link_mode = 1;
        k.flags = LNK_CONNECTED | LNK_COMPATIBLE;
        k.image_flags = IMG_READY;
        // No input carries a Modbus function unless a test gives it one.
        for (auto& f : Qx.kx2.par[0].f.mdb_input_func)
            f = 0;
        for (auto& f : Qx.kx2.par[0].f.mdb_input_func_hi)
            f = 0;
    }
    void TearDown() override
    {
        L().link_state = 0;
        KX2com_queue_clear();
        delete w;
        Qx.cm.settings_path.clear();
    }
    static void bus(std::uint16_t b, std::int8_t ctrl_type = 0)
    {
        A().bus_type[0] = b;
        KX2bus_set_current_type(b);
        std::lock_guard<std::mutex> g(L().data_lock);
        L().stat.ctrl_type = ctrl_type;
    }
    static void stat(std::uint32_t alarms, std::uint8_t master = 0)
    {
        std::lock_guard<std::mutex> g(L().data_lock);
        L().stat.alarms = alarms;
        L().stat.master = master;
    }
    // Remote control taken: the remote button down and the PC in control.
    void take_control()
    {
        A().main_flags.fetch_or(0x10);
        KX2main_supervise_remote(true);
        ASSERT_TRUE(w->SpeedButton_bus_remote->isEnabled());
        w->SpeedButton_bus_remote->click();
        KX2main_supervise_remote(true);
        take();
    }
    static bool shown(KX2RemoteBar b) { return !KX2main_remote_bar(b)->isHidden(); }
    static int shown_bar()
    {
        int found = -1;
        for (int b = 0; b < KX2BAR_COUNT; ++b)
            if (shown(KX2RemoteBar(b))) {
                EXPECT_EQ(found, -1) << "two mode toolbars shown";
                found = b;
            }
        return found;
    }
};
}  // namespace

TEST_F(Remote, ModeToolbarFollowsBusAndControlType)
{
    struct Case {
        std::uint16_t bus;
        std::int8_t type;
        std::uint16_t speed_ref;
        int bar;  // -1 none
    };
    const Case cases[] = {
        {2, 1, 0, KX2BAR_CAN_POS},
        {3, 2, 0, KX2BAR_CAN_VEL},
        {2, 6, 0, KX2BAR_CAN_HP},
        {3, -1, 0, KX2BAR_CAN_GRBX},
        {2, 3, 0, -1},
        {1, 0, 3, KX2BAR_MDB_VEL},
        {1, 0, 0, -1},
        {1, 2, 0, KX2BAR_MDB_GRBX},
        {1, 3, 0, KX2BAR_MDB_POS},
        {1, 4, 0, KX2BAR_MDB_CAM},
        {1, 1, 0, -1},
        {4, 1, 0, KX2BAR_PRFNET_VEL},
        {4, 2, 0, KX2BAR_PRFNET_POS},
        {4, 3, 0, -1},
        {5, 1, 0, KX2BAR_PRFNET_VEL},
        {5, -1, 0, KX2BAR_PRFNET_VEL},
        {5, 2, 0, KX2BAR_PRFBUS_POS},
        {5, -2, 0, KX2BAR_PRFBUS_TRQ},
        {5, -3, 0, KX2BAR_PRFBUS_TRQ},
        {5, 3, 0, -1},
        {0, 3, 0, -1},
    };
    A().main_flags.fetch_or(0x10);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "bus " << c.bus << " type " << int(c.type));
        Qx.kx2.par[0].f.speed_ref_type = c.speed_ref;
        bus(c.bus, c.type);
        KX2main_layout_remote_panel();
        EXPECT_EQ(shown_bar(), c.bar);
        if (c.bar >= 0) {
            for (QToolButton* b : KX2main_remote_bar(KX2RemoteBar(c.bar))->findChildren<QToolButton*>()) {
                if (b->isCheckable()) {
                    EXPECT_TRUE(b->isEnabled()) << b->objectName().toStdString();
                }
            }
        }
        // Power bar with a fieldbus, virtual-input bar without.
        EXPECT_EQ(w->ToolBar_inputs->isHidden(), c.bus != 0);
        EXPECT_EQ(w->ToolBar_remote->isItemVisible(w->SpeedButton_bus_halt), c.bus != 0);
        EXPECT_EQ(w->ToolBar_remote->isItemVisible(KX2main_coast_stop_button()), c.bus >= 4);
    }
    bus(4, 2);
    KX2main_layout_remote_panel();
    EXPECT_EQ(KX2main_coast_stop_button()->text(), "No Coast S.");
    EXPECT_EQ(w->SpeedButton_bus_halt->text(), "Quick S.");
    bus(5, 2);
    KX2main_layout_remote_panel();
    EXPECT_EQ(KX2main_coast_stop_button()->text(), "Ramp off");

    // While PC control is impossible the buttons are disabled and every mode button released.
    bus(2, 1);
    mode("SpeedButton_can_pos_start_quota")->setChecked(true);
    mode("SpeedButton_mdb_pos_jog_piu")->setChecked(true);
    A().main_flags.fetch_and(std::uint8_t(~0x10));
    KX2main_layout_remote_panel();
    EXPECT_FALSE(mode("SpeedButton_can_pos_start_quota")->isEnabled());
    EXPECT_FALSE(mode("SpeedButton_can_pos_start_quota")->isChecked());
    EXPECT_FALSE(mode("SpeedButton_mdb_pos_jog_piu")->isChecked());
    EXPECT_TRUE(take().ctrl.empty());  // the control word is left as it is
}

TEST_F(Remote, VirtualInputBarShowsI8ToI10OnlyOnQem)
{
    bus(0);
    for (unsigned line : {0u, 1u, 2u}) {
        SetDat.kx2_flags = std::uint8_t(line << 3);
        KX2main_layout_remote_panel();
        for (unsigned n = 8; n < 11; ++n)
            EXPECT_EQ(w->ToolBar_inputs->isItemVisible(w->SpeedButton_io[n]), line == 2) << "line " << line;
        EXPECT_TRUE(w->ToolBar_inputs->isItemVisible(w->SpeedButton_io[7]));
    }
}

TEST_F(Remote, ModbusPositionerArrangementByManagement)
{
    const char* const names[] = {"SpeedButton_mdb_pos_start_quota", "SpeedButton_mdb_pos_ass_relativ",
                                 "SpeedButton_mdb_pos_reset_index", "SpeedButton_mdb_pos_jog_piu",
                                 "SpeedButton_mdb_pos_jog_meno",    "SpeedButton_mdb_pos_set_home",
                                 "SpeedButton_mdb_pos_BitSel0",     "SpeedButton_mdb_pos_BitSel5"};
    struct Case {
        std::uint16_t management;
        bool no_abs_rel;
        const char* shown;  // one letter per name above: x shown
    };
    const Case cases[] = {
        {0, false, "xx.xxx.."}, {0, true, "x..xxx.."},  {1, false, "x..xxx.."},
        {2, false, "x..xxxxx"}, {3, false, "x.xxxx.."}, {4, false, "...xxx.."},
    };
    A().main_flags.fetch_or(0x10);
    bus(1, 3);
    Utoolbar* bar = KX2main_remote_bar(KX2BAR_MDB_POS);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "management " << c.management << " no A/R " << c.no_abs_rel);
        Qx.kx2.par[0].f.pos_management = c.management;
        Qx.kx2.par[0].raw[1782] = c.no_abs_rel ? 0x08 : 0x00;
        KX2main_layout_remote_panel();
        EXPECT_TRUE(shown(KX2BAR_MDB_POS));
        for (std::size_t i = 0; i < std::size(names); ++i)
            EXPECT_EQ(bar->isItemVisible(mode(names[i])), c.shown[i] == 'x') << names[i];
    }
    // A hidden "A/R" keeps its room: "Jog+" starts where it starts with "A/R" shown.
    Qx.kx2.par[0].f.pos_management = 0;
    bar->resize(bar->sizeHint());
    const auto jog_left = [&](bool no_abs_rel) {
        Qx.kx2.par[0].raw[1782] = no_abs_rel ? 0x08 : 0x00;
        KX2main_layout_remote_panel();
        bar->resize(bar->sizeHint());
        QApplication::processEvents();
        return mode("SpeedButton_mdb_pos_jog_piu")->geometry().left();
    };
    const int with_ar = jog_left(false);
    EXPECT_GT(with_ar, mode("SpeedButton_mdb_pos_ass_relativ")->geometry().right());
    EXPECT_EQ(jog_left(true), with_ar);
    EXPECT_FALSE(mode("SpeedButton_mdb_pos_ass_relativ")->isVisible());
}

TEST_F(Remote, ControlTypeLabel)
{
    struct Case {
        std::uint16_t bus;
        std::int8_t type;
        unsigned language;
        const char* text;
    };
    const Case cases[] = {
        {0, 0, 0, "[0]Velocit\u00e0"},
        {1, 4, 2, "[4]Cam \u00c9lectrique"},
        {1, 5, 1, ""},
        {2, 8, 0, "[8]Cyc. Sync Pos."},
        {3, -1, 2, "[-1]GearBox"},
        {2, 5, 1, "[1]Position"},
        {4, 2, 1, "[2]Positioner"},
        {4, 3, 1, ""},
        {5, -3, 0, "[-3]Coppia an."},
        {5, 7, 1, "[ 1]Digital speed"},
        {5, 2, 2, "[ 2]Positionneur"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "bus " << c.bus << " type " << int(c.type));
        SetDat.language = std::uint8_t(c.language);
        bus(c.bus, c.type);
        KX2main_show_control_type();
        EXPECT_EQ(w->Panel_crtl_type->text(), QString::fromUtf8(c.text));
        EXPECT_EQ(ui_font_color(w->Panel_crtl_type), CL_BLUE);
    }
    EXPECT_EQ(KX2main_bus_label()->text(), "Profibus");
    // Without an answer: grey, "----" for an empty label, and the copy invalidated.
    bus(4, 3);
    KX2main_show_control_type();
    L().flags = 0;
    KX2main_show_control_type();
    EXPECT_EQ(w->Panel_crtl_type->text(), "----");
    EXPECT_EQ(ui_font_color(w->Panel_crtl_type), CL_GRAY);
    EXPECT_EQ(A().ctrl_type_copy, std::int8_t(~3));
}

TEST_F(Remote, ClearingMasksByBus)
{
    struct Case {
        std::uint16_t bus;
        std::int16_t operating_mode;
        std::uint16_t* word;
        std::uint16_t before, after;
        bool halt;  // halt button after the clearing
    };
    const Case cases[] = {
        {1, 0, &KX2rt.mdb_0300, 0xFFF7, 0xFFF0, false}, {1, 0, &KX2rt.mdb_0300, 0x0108, 0x0100, true},
        {2, 0, &KX2rt.can_6040, 0x0F0F, 0x0F00, true},  {3, 0, &KX2rt.can_6040, 0x00FF, 0x00F0, false},
        {4, 1, &KX2rt.prf_967, 0xFFFF, 0xFF8F, true},   {4, 2, &KX2rt.prf_967, 0xFFFB, 0xF48B, false},
        {5, -1, &KX2rt.prf_967, 0xFFFF, 0xFF8F, true},  {5, 2, &KX2rt.prf_967, 0xFFFF, 0xE48F, true},
        {5, -2, &KX2rt.prf_967, 0x0044, 0x0004, true},
    };
    take_control();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "bus " << c.bus << " mode " << c.operating_mode);
        bus(c.bus);
        Qx.kx2.par[0].f.prf_operating_mode = c.operating_mode;
        *c.word = c.before;
        KX2main_clear_bus_ctrl_word();
        EXPECT_EQ(*c.word, c.after);
        EXPECT_EQ(take().ctrl, Words{c.after});
        EXPECT_EQ(w->SpeedButton_bus_halt->isChecked(), c.halt);
    }
    // Without the remote button down nothing is written.
    w->SpeedButton_bus_remote->setChecked(false);
    bus(2);
    KX2rt.can_6040 = 0x001F;
    KX2main_clear_bus_ctrl_word();
    EXPECT_EQ(KX2rt.can_6040, 0x0010);
    EXPECT_TRUE(take().ctrl.empty());
}

TEST_F(Remote, HandOverToThePcAndBack)
{
    bus(2);
    stat(0, 0x02);  // the fieldbus master has control
    KX2main_supervise_remote(true);
    EXPECT_TRUE(take().handovers.empty());
    KX2rt.can_6040 = 0x1F;
    w->SpeedButton_bus_remote->click();
    EXPECT_EQ(take().ctrl, Words{0x0010});  // the clearing keeps bits 4-15
    KX2main_supervise_remote(true);
    Sent s = take();
    EXPECT_EQ(s.handovers, Words{0});
    EXPECT_EQ(s.ctrl, Words{0});
    EXPECT_EQ(s.inputs, Words{0});
    stat(0, 0x00);  // the PC has it
    KX2main_supervise_remote(true);
    EXPECT_TRUE(take().handovers.empty());
    EXPECT_TRUE(w->SpeedButton_bus_power->isEnabled());

    // Released: requests cleared at once, control back in the next step.
    A().main_flags.fetch_or(0x03);
    w->SpeedButton_bus_remote->click();
    EXPECT_EQ(A().main_flags.load() & 0x0F, 0);
    s = take();
    EXPECT_TRUE(s.handovers.empty());
    KX2main_supervise_remote(true);
    s = take();
    EXPECT_EQ(s.handovers, Words{1});
    EXPECT_FALSE(w->SpeedButton_bus_power->isEnabled());

    // Lost drive: the remote button is disabled.
    KX2main_supervise_remote(false);
    EXPECT_FALSE(w->SpeedButton_bus_remote->isEnabled());
}

TEST_F(Remote, RemoteButtonNeedsTheAccessRight)
{
    Qx.cm.access = 0;
    bus(2);
    KX2main_supervise_remote(true);
    EXPECT_FALSE(w->SpeedButton_bus_remote->isEnabled());
    Qx.cm.access = ACCESS_REMOTE;
    KX2main_supervise_remote(true);
    EXPECT_TRUE(w->SpeedButton_bus_remote->isEnabled());
}

TEST_F(Remote, StoppingAlarmReleasesTheRequests)
{
    struct Case {
        std::uint16_t bus;
        std::uint32_t alarm;
        std::uint8_t enable_mode;  // Modbus enable mode
        bool power_kept, oper_kept;
    };
    const Case cases[] = {
        {2, 1u << 2, 0, false, false},   // overcurrent
        {1, 1u << 27, 0, false, false},  // motor I2t alarm
        {1, 1u << 2, 3, true, false},    // enable input that works under alarm
        {2, 1u << 4, 0, true, true},     // fault voltage: not among them
        {4, 1u << 12, 0, true, true},    // position error: not among them
        {2, 1u << 14, 0, true, true},    // a warning
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "bus " << c.bus << " alarm " << std::hex << c.alarm);
        bus(c.bus);
        stat(0);
        if (!w->SpeedButton_bus_remote->isChecked())
            take_control();
        if (c.enable_mode == 3) {
            // Input 0 carries "Power/Operat./Reset".
            Qx.kx2.par[0].f.mdb_input_func[0] = 5;
        } else {
            Qx.kx2.par[0].f.mdb_input_func[0] = 0;
        }
        KX2main_map_mdb_inputs();
        w->SpeedButton_bus_power->click();
        w->SpeedButton_bus_operative->click();
        ASSERT_EQ(A().main_flags.load() & 0x03, 0x03);
        stat(c.alarm);
        KX2main_supervise_remote(true);
        EXPECT_EQ(w->SpeedButton_bus_power->isChecked(), c.power_kept);
        EXPECT_EQ(bool(A().main_flags.load() & 0x01), c.power_kept);
        EXPECT_EQ(w->SpeedButton_bus_operative->isChecked(), c.oper_kept);
        EXPECT_EQ(bool(A().main_flags.load() & 0x02), c.oper_kept);
        // Back to no request for the next case.
        w->SpeedButton_bus_power->setChecked(false);
        w->SpeedButton_bus_operative->setChecked(false);
        A().main_flags.fetch_and(std::uint8_t(~0x03));
        take();
    }
}

// Without a fieldbus the drive runs on the I/O-control functions of its inputs: those
// count, not the Modbus ones.
TEST_F(Remote, StoppingAlarmReleasesForcedEnableInputs)
{
    bus(0);
    auto& f = Qx.kx2.par[0].f;
    const auto saved = f;
    std::fill(std::begin(f.input_func), std::end(f.input_func), 0);
    std::fill(std::begin(f.input_func_hi), std::end(f.input_func_hi), 0);
    f.input_func[1] = 1;      // I.1 "Power on"
    f.input_func[3] = 3;      // I.3 "Enable Ref."
    f.mdb_input_func[4] = 1;  // I.4: "Switch On" only under Modbus
    take_control();
    for (int n : {1, 3, 4})
        w->SpeedButton_io[n]->click();
    EXPECT_EQ(take().inputs, (Words{0x0002, 0x000A, 0x001A}));
    stat(1u << 2);
    KX2main_supervise_remote(true);
    EXPECT_FALSE(w->SpeedButton_io[1]->isChecked());
    EXPECT_FALSE(w->SpeedButton_io[3]->isChecked());
    EXPECT_TRUE(w->SpeedButton_io[4]->isChecked());
    EXPECT_EQ(take().inputs, (Words{0x0018, 0x0010}));
    f = saved;
}

TEST_F(Remote, InputButtonsSendTheWholeWord)
{
    bus(0);
    SetDat.kx2_flags = 2 << 3;  // QEM: I.8 shown
    KX2main_layout_remote_panel();
    EXPECT_FALSE(w->SpeedButton_io[3]->isEnabled());  // only while remote control is on
    take_control();
    w->SpeedButton_io[3]->click();
    w->SpeedButton_io[8]->click();
    w->SpeedButton_io[3]->click();
    EXPECT_EQ(take().inputs, (Words{0x0008, 0x0108, 0x0100}));
    // Remote control ends: all released and the word cleared.
    w->SpeedButton_bus_remote->click();
    KX2main_supervise_remote(true);
    EXPECT_FALSE(w->SpeedButton_io[8]->isChecked());
    EXPECT_FALSE(w->SpeedButton_io[8]->isEnabled());
    EXPECT_EQ(L().virtual_inputs.load(), 0);
}

TEST_F(Remote, ModbusModeButtonsUseTheInputOfTheirFunction)
{
    bus(1, 3);
    take_control();
    KX2main_layout_remote_panel();
    Qx.kx2.par[0].f.mdb_input_func[2] = 10;  // I.2 "Start Position"
    KX2rt.mdb_0300 = 0x0003;
    mode("SpeedButton_mdb_pos_start_quota")->click();
    Sent s = take();
    EXPECT_TRUE(s.ctrl.empty());
    EXPECT_EQ(s.inputs, Words{0x0004});
    // Jog+ while Jog- is down: Jog- released and its bit cleared first.
    mode("SpeedButton_mdb_pos_jog_meno")->click();
    mode("SpeedButton_mdb_pos_jog_piu")->click();
    EXPECT_FALSE(mode("SpeedButton_mdb_pos_jog_meno")->isChecked());
    EXPECT_EQ(take().ctrl, (Words{0x0023, 0x0003, 0x0043}));
    mode("SpeedButton_mdb_pos_jog_piu")->click();
    EXPECT_EQ(take().ctrl, Words{0x0003});
}

TEST_F(Remote, CanopenModeButtonsWriteTheirBit)
{
    bus(2, -1);
    take_control();
    KX2rt.can_6040 = 0x000F;
    mode("SpeedButton_can_grbx_sfasa")->click();
    mode("SpeedButton_can_grbx_start")->click();
    mode("SpeedButton_can_grbx_sfasa")->click();
    EXPECT_EQ(take().ctrl, (Words{0x020F, 0x021F, 0x001F}));
}

TEST_F(Remote, ProfidriveStartButtons)
{
    bus(4, 2);
    take_control();
    KX2rt.prf_967 = 0x0400;
    mode("SpeedButton_prfnet_pos_start_quota")->click();
    EXPECT_TRUE(mode("SpeedButton_prfnet_Not_Reject_T")->isChecked());
    EXPECT_TRUE(mode("SpeedButton_prfnet_No_Int_Stop")->isChecked());
    Sent s = take();
    ASSERT_EQ(s.indexes.size(), 2u);
    EXPECT_EQ(s.indexes[0], 802);  // traversing-block selection first
    EXPECT_EQ(s.ctrl, Words{0x0470});

    bus(5, 2);
    KX2rt.prf_967 = 0x0400;
    mode("SpeedButton_prfbus_pos_start_quota")->click();
    EXPECT_EQ(take().ctrl, (Words{0x0430, 0x0470}));
    // Both already down: only bit 6 changes.
    mode("SpeedButton_prfbus_pos_start_quota")->click();
    mode("SpeedButton_prfbus_pos_start_quota")->click();
    EXPECT_EQ(take().ctrl, (Words{0x0430, 0x0470}));
    // Jog 1 and jog 2 exclude each other.
    mode("SpeedButton_prfbus_pos_jog1")->click();
    mode("SpeedButton_prfbus_pos_jog2")->click();
    EXPECT_FALSE(mode("SpeedButton_prfbus_pos_jog1")->isChecked());
    EXPECT_EQ(take().ctrl, (Words{0x0570, 0x0670}));
}

TEST_F(Remote, ProfidrivePowerPressesHaltAndCoastStop)
{
    bus(4, 1);
    take_control();
    // The PC in control: the word asks for control by PLC, and Power sends it with that bit.
    KX2rt.prf_967 = 0x0000;
    KX2main_update_edit_state(w, 1);
    EXPECT_EQ(KX2rt.prf_967, 0x0400);
    w->SpeedButton_bus_power->click();
    EXPECT_TRUE(w->SpeedButton_bus_halt->isChecked());
    EXPECT_TRUE(KX2main_coast_stop_button()->isChecked());
    EXPECT_EQ(take().ctrl, Words{0x0406});
    w->SpeedButton_bus_power->click();
    EXPECT_FALSE(w->SpeedButton_bus_halt->isChecked());
    EXPECT_EQ(take().ctrl, Words{0x0400});

    bus(5, 1);
    w->SpeedButton_bus_power->click();
    EXPECT_EQ(take().ctrl, Words{0x0405});
    EXPECT_EQ(A().main_flags.load() & 0x0C, 0);
    KX2main_coast_stop_button()->click();  // "Ramp off" released: bit 0 off, flag 3 on
    EXPECT_EQ(take().ctrl, Words{0x0404});
    EXPECT_EQ(A().main_flags.load() & 0x08, 0x08);
}

// ---- control timer --------------------------------------------------------------------

TEST_F(Remote, FirmwareWindowForABootLoaderReopensOnlyAfterMoreThan1000Ms)
{
    TestClock clock;
    // The flash window runs modally: its own event loop closes it at once, counted once.
    int opened = 0;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (KX2Form_FlashRX && KX2Form_FlashRX->isVisible() && !KX2Form_FlashRX->property("seen").toBool()) {
            KX2Form_FlashRX->setProperty("seen", true);
            ++opened;
            KX2Form_FlashRX->close();
        }
    });
    closer.start(0);
    {
        std::lock_guard<std::mutex> g(L().data_lock);
        L().stat.state = DRV_BOOT;
    }
    KX2main_check_boot_loader();
    EXPECT_EQ(opened, 1);
    clock.advance(1000);
    KX2main_check_boot_loader();
    EXPECT_EQ(opened, 1);
    clock.advance(1);
    KX2main_check_boot_loader();
    EXPECT_EQ(opened, 2);
    clock.advance(5000);
    L().flags.fetch_or(LNK_NEW_IDENT);  // identification not taken over yet
    KX2main_check_boot_loader();
    L().flags.fetch_and(std::uint8_t(~LNK_NEW_IDENT));
    {
        std::lock_guard<std::mutex> g(L().data_lock);
        L().stat.state = DRV_BOOT | 0x04;
    }
    KX2main_check_boot_loader();
    EXPECT_EQ(opened, 2);
}

TEST_F(Remote, EepromAlarmsClearedWithoutDrive)
{
    // No drive: the alarm word is cleared, nothing opens.
    stat(0x00000003);
    L().flags = 0;
    KX2main_ctrl_step(w);
    EXPECT_EQ(KX2com_get_status().alarms, 0u);
}

TEST_F(Remote, IncompatibleFirmwareWarningInTheServiceModeOnly)
{
    L().flash_flags = 0x02;
    KX2main_ctrl_step(w);  // not in the -J mode: nothing
    EXPECT_EQ(L().flash_flags.load(), 0x02);
    Qx.cm.boot_debug = 1;
    {
        ExpectMessages warn({"Incompatible firmware drive!"}, UI_ID_OK, ExpectMessages::Required);
        KX2main_ctrl_step(w);
    }
    EXPECT_EQ(L().flash_flags.load(), 0);
}

// ---- end to end against the simulated drive ------------------------------------------------

namespace {
struct EndToEnd : ::testing::TestWithParam<int> {
    ScratchDir dir;
    Kx2Sim sim{GetParam() == 5 ? 2 : 0};
    std::unique_ptr<Kx2SimServer> server;
    TKX2Form_main* w = nullptr;

    void SetUp() override
    {
        setenv("VANTREL_DRIVESIM_DIR", dir.path().c_str(), 1);
        SetDat = _Set_Dat{};
        SetDat.family = 1;
        SetDat.language = 1;
        SetDat.kx2_flags = std::uint8_t((GetParam() == 5 ? 2 : 0) << 3);
        SetDat.main_width = 1300;
        SetDat.main_height = 700;
        test_service_switch("-Y");
        Qx.cm.working_folder = dir.path();
        Qx.cm.settings_path = dir.file("set_dat.dat");
        {
            std::lock_guard g(sim.m);
            sim.set_fieldbus(GetParam());
            sim.set_bus_master(true);
            sim.keep_requests = false;
            // A control type with a mode toolbar: Modbus positioner, DS402 position, Profidrive positioner.
            sim.status[offsetof(_Drv_Stat, ctrl_type)] = GetParam() == 1 ? 3 : GetParam() >= 4 ? 2 : 1;
        }
        server = std::make_unique<Kx2SimServer>(sim, "remote");
        server->attach(USB_VID_KX2, USB_PID_KX2);
        w = new TKX2Form_main(nullptr);
        w->show();
        ASSERT_TRUE(pump_until([&] { return usb_drive_listed(w->ComboBox_usb_com); }));
        KX2main_BitBtn_connectClick(w);
        // A whole fieldbus image: on a loaded machine its read takes longer than most waits.
        ASSERT_TRUE(pump_until([] { return (L().image_flags.load() & IMG_READY) != 0; }, 30000));
    }
    void TearDown() override
    {
        delete w;
        server.reset();
        Qx.cm.settings_path.clear();
    }
    // The drive's status word: ZSW1 on Profidrive drives (bytes 8-9 of the status).
    std::uint16_t word()
    {
        std::lock_guard g(sim.m);
        return GetParam() >= 4 ? sim.prf_zsw1() : sim.status_word();
    }
    void shot(const char* what)
    {
        const char* out = std::getenv("VANTREL_REMOTE_SHOTS");
        if (!out)
            return;
        QDir().mkpath(out);
        for (unsigned l : {0u, 1u, 2u}) {
            KX2main_Menu_ItalianoClick(w);
            if (l == 1)
                KX2main_Menu_IngleseClick(w);
            if (l == 2)
                KX2main_Menu_FranceseClick(w);
            pump_until([] { return false; }, 100);
            w->grab().save(QString("%1/remote_bus%2_%3_%4.png").arg(out).arg(GetParam()).arg(what).arg(l));
        }
        KX2main_Menu_IngleseClick(w);
    }
};

// The status word of the drive in operation, by bus.
std::uint16_t operating(int bus)
{
    switch (bus) {
    case 1: return 0x0003;
    case 2:
    case 3:
    case 4:
    case 5: return 0x0027;
    default: return 0x0007;
    }
}
}  // namespace

TEST_P(EndToEnd, TakeControlPowerOperateAlarmAndHandBack)
{
    const int b = GetParam();
    EXPECT_EQ(A().bus_type[0], b);
    ASSERT_TRUE(pump_until([&] { return w->SpeedButton_bus_remote->isEnabled(); }));
    w->SpeedButton_bus_remote->click();
    // Code 3 with 0 hands control to the PC (a code 3 with 1 may come first, sent before
    // the first status told the window that the fieldbus has control).
    ASSERT_TRUE(pump_until([&] {
        std::lock_guard g(sim.m);
        return !sim.handovers.empty() && sim.handovers.back() == 0 && !(sim.status[offsetof(_Drv_Stat, master)] & 0x02);
    }));
    ASSERT_TRUE(pump_until([&] { return w->SpeedButton_bus_power->isEnabled(); }));
    w->SpeedButton_bus_power->click();
    ASSERT_TRUE(pump_until([&] { return (word() & 0x02) != 0 || (b == 1 && (word() & 0x01)); })) << std::hex << word();
    w->SpeedButton_bus_operative->click();
    ASSERT_TRUE(pump_until([&] { return (word() & 0x6F) == operating(b); })) << std::hex << word();
    ASSERT_TRUE(pump_until([] { return (Qx.kx2.app.edit_state & 0x04) != 0; }));  // operational
    shot("operating");

    // A stopping alarm: the drive faults and the requests are released.
    {
        std::lock_guard g(sim.m);
        sim.raise_alarm(1u << 2);
    }
    ASSERT_TRUE(pump_until([&] { return !w->SpeedButton_bus_power->isChecked(); }));
    EXPECT_FALSE(w->SpeedButton_bus_operative->isChecked());
    EXPECT_EQ(A().main_flags.load() & 0x03, 0);
    EXPECT_NE(word() & 0x02, 0x02);

    // Fault reset clears the alarm in the drive.
    w->BitBtn_bus_reset_alarm->click();
    ASSERT_TRUE(pump_until([&] { return KX2com_get_status().alarms == 0; }));

    // Control back to the fieldbus: code 3 with 1.
    w->SpeedButton_bus_remote->click();
    ASSERT_TRUE(pump_until([&] {
        std::lock_guard g(sim.m);
        return sim.handovers.back() == 1;
    }));
    ASSERT_TRUE(pump_until([] { return (Qx.kx2.app.edit_state & 0x08) == 0; }));
}

INSTANTIATE_TEST_SUITE_P(Buses, EndToEnd, ::testing::Values(1, 2, 3, 4, 5),
                         [](const auto& info) { return "bus" + std::to_string(info.param); });

// Without a fieldbus the virtual-input bar forces the drive's inputs; I.0 carries
// "Power on" in the drive's defaults, so the drive powers up.
struct EndToEndInputs : EndToEnd {
    // Remote control taken and the drive reporting it: until then each supervision step
    // hands over again and zeroes the forced inputs.
    void take_control()
    {
        ASSERT_TRUE(pump_until([&] { return w->SpeedButton_bus_remote->isEnabled(); }));
        w->SpeedButton_bus_remote->click();
        ASSERT_TRUE(pump_until([&] { return w->SpeedButton_io[0]->isEnabled(); }));
        ASSERT_TRUE(pump_until([] { return !(KX2com_get_status().master & 0x02); }));
    }
};

TEST_P(EndToEndInputs, ForcedInputsReachTheDrive)
{
    ASSERT_EQ(A().bus_type[0], 0);
    ASSERT_TRUE(pump_until([&] { return w->SpeedButton_bus_remote->isEnabled(); }));
    EXPECT_FALSE(w->SpeedButton_io[0]->isEnabled());
    take_control();
    w->SpeedButton_io[0]->click();
    w->SpeedButton_io[3]->click();
    ASSERT_TRUE(pump_until([] { return KX2com_get_status().forced_inputs == 0x0009; }));
    ASSERT_TRUE(pump_until([] { return Qx.kx2.app.drive_state == 3; }));
    shot("inputs");
    w->SpeedButton_bus_remote->click();
    ASSERT_TRUE(pump_until([] { return KX2com_get_status().forced_inputs == 0; }));
    EXPECT_FALSE(w->SpeedButton_io[0]->isChecked());
}

// A stopping alarm releases the forced inputs that power and enable the drive ("Power
// on" on I.0 and "Enable Ref." on I.1 in its defaults), and the drive is told: the
// virtual-input word without them reaches it.
TEST_P(EndToEndInputs, StoppingAlarmReleasesTheForcedPowerInputs)
{
    take_control();
    w->SpeedButton_io[0]->click();
    w->SpeedButton_io[1]->click();
    w->SpeedButton_io[4]->click();  // an input of no enabling function stays forced
    ASSERT_TRUE(pump_until([] { return KX2com_get_status().forced_inputs == 0x0013; }));
    ASSERT_TRUE(pump_until([] { return Qx.kx2.app.drive_state == 4; }));
    {
        std::lock_guard g(sim.m);
        sim.forced.clear();
        sim.raise_alarm(1u << 2);  // overcurrent
    }
    EXPECT_TRUE(pump_until([&] { return !w->SpeedButton_io[0]->isChecked() && !w->SpeedButton_io[1]->isChecked(); }));
    EXPECT_TRUE(w->SpeedButton_io[4]->isChecked());
    EXPECT_TRUE(pump_until([&] {
        std::lock_guard g(sim.m);
        return !sim.forced.empty() && sim.forced.back() == 0x0010;
    }));
    EXPECT_TRUE(pump_until([] { return KX2com_get_status().forced_inputs == 0x0010; }));
}

INSTANTIATE_TEST_SUITE_P(NoBus, EndToEndInputs, ::testing::Values(0));
