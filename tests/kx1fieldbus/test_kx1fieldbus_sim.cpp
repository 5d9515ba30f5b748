// The KX1 fieldbus pages in the main window against the simulated drive on a pty, on
// Modbus and on CANopen: the pages show the drive's values, an edit reaches the drive
// (on every motion page), and the state page follows Power and Oper. of the bus bar.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <cstring>

#include "controls/Descpage.h"
#include "controls/MemoUpDwx.h"
#include "core/Globvar.h"
#include "core/Utx.h"
#include "kx1/KX1main.h"
#include "kx1/KX1tree.h"
#include "link/Sercom.h"
#include "model/Kx1busx.h"
#include "model/Kx1init.h"
#include "sim/Kx1sim.h"
#include "testutil.h"

namespace {
class Kx1FieldbusSim : public ::testing::Test {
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
        if (w)
            KX1main_disconnect();
        delete w;
        w = nullptr;
        for (const std::string& p : ports)
            kx1sim_stop_pty(p);
        Qx.cm.settings_path.clear();
    }
    // The drive in the PC's byte order, changed by f.
    void edit_sim_image(const std::function<void(_Kx1_Par&)>& f)
    {
        std::lock_guard<std::mutex> g(sim.m);
        _Kx1_Par p;
        std::memcpy(&p, sim.image, sizeof p);
        KX1swap_drive_data(p);
        f(p);
        p.check = kx1par_check(p);
        KX1swap_drive_data(p);
        std::memcpy(sim.image, &p, sizeof p);
    }
    template <class T>
    T sim_field(std::size_t offset)
    {
        std::lock_guard<std::mutex> g(sim.m);
        _Kx1_Par p;
        std::memcpy(&p, sim.image, sizeof p);
        KX1swap_drive_data(p);
        T v;
        std::memcpy(&v, kx1par_bytes(p) + offset, sizeof v);
        return v;
    }
    template <class T>
    static T get_image0(std::size_t offset)
    {
        std::lock_guard<std::mutex> g(Qx.kx1.link.par_lock);
        T v;
        std::memcpy(&v, kx1par_bytes(Qx.kx1.par[0]) + offset, sizeof v);
        return v;
    }
    void connect(std::uint16_t bus)
    {
        {
            std::lock_guard<std::mutex> g(sim.m);
            sim.set_fieldbus(bus);
        }
        utx_save_settings();
        w = new TKX1Form_main(nullptr);
        w->show();
        w->Timer_com->stop();
        w->Timer_ctrl->stop();
        QApplication::processEvents();
        Qx.cm.access = ACCESS_REMOTE;
        const std::string port = kx1sim_serve_pty(sim);
        ports.push_back(port);
        Qx.kx1.link.last_enum = 0;
        KX1ser_check_ports(w->ComboBox_porta_com, nullptr);
        w->ComboBox_porta_com->setCurrentText(QString::fromStdString(port));
        w->BitBtn_connect->click();
        ASSERT_TRUE(run_until([] { return (Qx.kx1.link.image_flags & KX1_IMG_READY) != 0; }));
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
    Descpage* show(_Page_Node* node)
    {
        QTreeWidgetItem* it = KX1tree_find_node(w->TreeView_menu, node);
        EXPECT_NE(it, nullptr) << node->title[1];
        if (!it)
            return nullptr;
        w->TreeView_menu->setCurrentItem(it);
        return dynamic_cast<Descpage*>(page_of(node, 0));
    }
    QString label(Descpage* p, const char* name)
    {
        auto* l = p->findChild<QLabel*>(name);
        return l ? l->text() : QString();
    }
    // Power and Oper. of the bus bar, with the PC in control.
    void power_and_oper()
    {
        ASSERT_TRUE(run_until([&] { return w->SpeedButton_bus_remote->isEnabled(); }));
        w->SpeedButton_bus_remote->click();
        ASSERT_TRUE(run_until([&] { return w->SpeedButton_bus_power->isEnabled(); }));
        w->SpeedButton_bus_power->click();
        w->SpeedButton_bus_operative->click();
    }

    ScratchDir dir;
    Kx1Sim sim;
    TKX1Form_main* w = nullptr;
    std::vector<std::string> ports;
};
}  // namespace

TEST_F(Kx1FieldbusSim, ModbusPagesShowTheDriveAndReachIt)
{
    edit_sim_image([](_Kx1_Par& p) {
        const std::uint32_t decel = 100000;
        std::memcpy(kx1par_bytes(p) + 468, &decel, 4);
    });
    {
        std::lock_guard<std::mutex> g(sim.m);
        sim.status_word_aux = 0x0011;
    }
    connect(1);
    Descpage* stm = show(&KX1node_mdb_stm);
    ASSERT_NE(stm, nullptr);
    EXPECT_TRUE(run_until([&] { return label(stm, "Panel_state_machine_dat") == "Switch on disabled"; }));
    power_and_oper();
    EXPECT_TRUE(run_until([&] { return label(stm, "Panel_state_machine_dat") == "Operation enabled"; }))
        << label(stm, "Panel_state_machine_dat").toStdString();

    Descpage* ctrl = show(&KX1node_mdb_ctrl);
    EXPECT_TRUE(run_until([&] { return label(ctrl, "Panel_status_word_aux_dat") == "0011h"; }));

    Descpage* var = show(&KX1node_mdb_ctrl_var);
    ASSERT_NE(var, nullptr);
    EXPECT_EQ(var->edit<std::uint32_t>(0)->memo->text(), "100000");
    type_enter(var->edit<std::uint32_t>(0), "123456");
    EXPECT_TRUE(run_until([&] { return sim_field<std::uint32_t>(468) == 123456u; }));

    // A limit switch ticked on the input page reaches the drive and stays ticked while
    // the page follows the polled setting word.
    Descpage* input = show(&KX1node_mdb_input);
    ASSERT_NE(input, nullptr);
    const std::uint16_t before = sim_field<std::uint16_t>(504);
    input->findChild<QCheckBox*>("CheckBox_fine_corsa_CW_enable")->click();
    EXPECT_TRUE(run_until([&] { return sim_field<std::uint16_t>(504) == (before ^ 1u); }));
    run_until([] { return false; }, 500);
    EXPECT_EQ(
        [] {
            std::uint16_t v;
            std::memcpy(&v, kx1par_bytes(Qx.kx1.par[0]) + 504, 2);
            return v;
        }(),
        before ^ 1u);
}

TEST_F(Kx1FieldbusSim, Ds402PagesShowTheDriveAndReachIt)
{
    {
        std::lock_guard<std::mutex> g(sim.m);
        sim.digital_inputs = 0x00000015;
        sim.meas_initial = -5;
    }
    connect(2);
    Descpage* stm = show(&KX1node_ds402_stm);
    ASSERT_NE(stm, nullptr);
    EXPECT_TRUE(run_until([&] { return label(stm, "Panel_state_machine_dat") == "Switch on disabled"; }));
    power_and_oper();
    EXPECT_TRUE(run_until([&] { return label(stm, "Panel_state_machine_dat") == "Operation enabled"; }))
        << label(stm, "Panel_state_machine_dat").toStdString();

    Descpage* input = show(&KX1node_ds402_input);
    ASSERT_NE(input, nullptr);
    EXPECT_TRUE(run_until([&] {
        return label(input, "Panel_can_digital_inputs_dat") == "00000015h" &&
               label(input, "Panel_pos_cmp_mis1_dat") == "-5";
    }));
    const std::uint8_t before = sim_field<std::uint8_t>(2266);
    input->findChild<QCheckBox*>("CheckBox_fine_corsa_CW_enable")->click();
    EXPECT_TRUE(run_until([&] { return sim_field<std::uint8_t>(2266) == (before ^ 1u); }));
    run_until([] { return false; }, 500);
    EXPECT_EQ(kx1par_bytes(Qx.kx1.par[0])[2266], before ^ 1u);

    Descpage* ctrl = show(&KX1node_ds402_ctrl);
    ASSERT_NE(ctrl, nullptr);
    auto* modes = ctrl->findChild<QComboBox*>("ComboBox_modes_of_operation");
    emit modes->activated(3);  // [4]Torque Mode
    EXPECT_TRUE(run_until([&] { return sim_field<std::int8_t>(2052) == 4; }));
    // The drive runs the mode: the display follows.
    EXPECT_TRUE(run_until([&] { return label(ctrl, "Panel_modes_of_operation_display") == "4"; }));
}

// The Modbus factors are 32-bit values in register pairs: while the master controls the
// drive the factor page takes what the master wrote, both halves, into image 0.
TEST_F(Kx1FieldbusSim, ModbusFactorsPolledUnderTheMasterAreWhole)
{
    connect(1);
    // The master controls the drive (seen with the next state the link reads).
    ASSERT_TRUE(run_until([] { return (Qx.kx1.link.main_state.load() & 0x08) == 0; }));
    ASSERT_NE(show(&KX1node_mdb_factor), nullptr);
    struct Factor {
        std::size_t offset;
        std::uint32_t value;
    };
    const Factor written[] = {{632, 0x00012345}, {636, 0x00020003}, {476, 0x00030000},
                              {480, 61},         {484, 0x7FFF0001}, {488, 0x00010000}};
    edit_sim_image([&](_Kx1_Par& p) {
        for (const Factor& f : written)
            std::memcpy(kx1par_bytes(p) + f.offset, &f.value, 4);
    });
    const auto image0_holds_them = [&] {
        for (const Factor& f : written)
            if (get_image0<std::uint32_t>(f.offset) != f.value)
                return false;
        return true;
    };
    EXPECT_TRUE(run_until(image0_holds_them));
    // and keeps them over further polls
    const int polls = sim.seen[30].load();
    ASSERT_TRUE(run_until([&] { return sim.seen[30].load() > polls + 3; }));
    EXPECT_TRUE(image0_holds_them());
}

// Values and bits the master rewrites reach image 0 through the page's polling, but the
// data are not the user's changes: closing asks nothing. The user's own edit, of a value
// or of a bit, still counts.
TEST_F(Kx1FieldbusSim, ValuesAndBitsTheMasterWritesAreNoChangedData)
{
    struct Case {
        std::uint16_t bus;
        _Page_Node* node;
        std::size_t offset, size;
        std::uint32_t flip;  // the bits the master changes in the drive
        const char* what;
        bool assign = false;         // flip is the value the master writes
        const char* tabs = nullptr;  // a sheet of the page to show first
        int tab = 0;
        bool runs = false;  // the drive runs the mode written (6060h)
    };
    const Case cases[] = {
        {1, &KX1node_mdb_ctrl_var, 468, 4, 0x000010E1, "32-bit value"},
        {1, &KX1node_mdb_pos_par, 670, 2, 0x0004, "0600h bit 2, the word taken whole"},
        {1, &KX1node_mdb_factor, 464, 2, 0x0001, "0400h bit 0, Reverse Speed"},
        {1, &KX1node_mdb_factor, 670, 2, 0x0001, "0600h bit 0, Reverse position"},
        {1, &KX1node_mdb_torque, 792, 2, 0x0001, "0800h bit 0, a combo of one bit"},
        {1, &KX1node_mot_feedback, KX1_OFF(motor_flags), 2, 0x0002, "feedback: motor flags bit 1, reverse"},
        {1, &KX1node_mot_feedback, KX1_OFF(motor_162), 2, 4, "feedback: the type, sensorless", true},
        {1, &KX1node_mot_feedback, 232, 2, 0x0001, "feedback: sensorless flags bit 0", false, "PageControl_klm", 1},
        {1, &KX1node_mot_feedback, 238, 2, 0x0001, "feedback: a sensorless value", false, "PageControl_klm", 1},
        {1, &KX1node_output, 262, 2, 0x0001, "outputs: the function of output 0"},
        {1, &KX1node_output, 264, 2, 0x0001, "outputs: the divider", false, "PageControl_output", 3},
        {1, &KX1node_motore, KX1_OFF(motor_poles), 2, 0x0001, "motor: the poles"},
        {1, &KX1node_motore, KX1_OFF(type_motor), 2, 0x0001, "motor: the type"},
        {1, &KX1node_mem_alarm, KX1_OFF(loop_flags), 2, 0x0010, "alarm memory: the save bit"},
        {1, &KX1node_modo_allarmi, KX1_OFF(loop_flags), 2, 0x0001, "alarm modes: bit 0"},
        {1, &KX1node_modo_allarmi, KX1_OFF(loop_flags), 2, 0x0020, "alarm modes: bit 5, I2t"},
        {2, &KX1node_ds402_factor, 2185, 1, 0x80, "607Eh bit 7, position polarity"},
        {2, &KX1node_ds402_factor, 2185, 1, 0x40, "607Eh bit 6, velocity polarity"},
        {2, &KX1node_ds301_tpdo_map, KX1_OFF(can_tpdo_map), 4, 0x00000100, "1A00h sub 1, a mapped object"},
        {2, &KX1node_ds402_ctrl, 2052, 1, 3, "6060h, the mode the drive runs", true, nullptr, 0, true},
    };
    SetDat.kx1_flags &= std::uint8_t(~0x02);  // no automatic store
    const auto field = [](const std::uint8_t* image, const Case& c) {
        std::uint32_t v = 0;
        std::memcpy(&v, image + c.offset, c.size);
        return v;
    };
    for (std::uint16_t bus : {1, 2}) {
        if (!w) {
            connect(bus);
        } else {
            KX1main_disconnect();
            {
                std::lock_guard<std::mutex> g(sim.m);
                sim.set_fieldbus(bus);
            }
            w->BitBtn_connect->click();
            ASSERT_TRUE(run_until([] { return (Qx.kx1.link.image_flags & KX1_IMG_READY) != 0; }));
        }
        // The master controls the drive (seen with the next state the link reads).
        ASSERT_TRUE(run_until([] { return (Qx.kx1.link.main_state.load() & 0x08) == 0; }));
        for (const Case& c : cases) {
            if (c.bus != bus)
                continue;
            SCOPED_TRACE(c.what);
            show(c.node);
            Vpage* page = page_of(c.node, 0);
            ASSERT_NE(page, nullptr);
            if (c.tabs) {
                auto* tabs = page->findChild<QTabWidget*>(c.tabs);
                ASSERT_NE(tabs, nullptr);
                tabs->setCurrentIndex(c.tab);
            }
            std::uint32_t wanted = 0;
            edit_sim_image([&](_Kx1_Par& p) {
                wanted = c.assign ? c.flip : field(kx1par_bytes(p), c) ^ c.flip;
                std::memcpy(kx1par_bytes(p) + c.offset, &wanted, c.size);
            });
            if (c.runs) {
                std::lock_guard<std::mutex> g(sim.m);
                sim.state[1] = std::uint8_t(wanted);
            }
            EXPECT_TRUE(run_until([&] {
                std::lock_guard<std::mutex> g(Qx.kx1.link.par_lock);
                return field(kx1par_bytes(Qx.kx1.par[0]), c) == wanted;
            }));
            const int polls = sim.seen[30].load();
            ASSERT_TRUE(run_until([&] { return sim.seen[30].load() > polls + 3; }));
            EXPECT_EQ(Qx.kx1.link.main_state.load() & 0x20, 0);
            EXPECT_TRUE(KX1main_ask_save());  // no question
        }
        // The user takes the drive and edits: a value on Modbus, a bit on CANopen.
        ASSERT_TRUE(run_until([&] { return w->SpeedButton_bus_remote->isEnabled(); }));
        w->SpeedButton_bus_remote->click();
        ASSERT_TRUE(run_until([] { return (Qx.kx1.link.main_state.load() & 0x08) != 0; }));
        if (bus == 1) {
            auto* var = dynamic_cast<Descpage*>(show(&KX1node_mdb_ctrl_var));
            ASSERT_NE(var, nullptr);
            type_enter(var->edit<std::uint32_t>(0), "777");
        } else {
            Descpage* factor = show(&KX1node_ds402_factor);
            ASSERT_NE(factor, nullptr);
            auto* box = factor->findChild<QCheckBox*>("CheckBox_polarity_pos");
            ASSERT_TRUE(run_until([&] { return box->isEnabled(); }));
            box->click();
        }
        EXPECT_TRUE(run_until([] { return (Qx.kx1.link.main_state.load() & 0x20) != 0; }));
    }
}

// A drive on another fieldbus connected while a fieldbus page is shown: the page of the
// old bus polls nothing while the new image is read (its objects are not in the new
// dictionary), and the tree then shows the new bus.
TEST_F(Kx1FieldbusSim, ADriveOnAnotherFieldbusWhileAPageIsShown)
{
    connect(1);
    ASSERT_NE(show(&KX1node_mdb_torque), nullptr);
    KX1main_disconnect();
    {
        std::lock_guard<std::mutex> g(sim.m);
        sim.set_fieldbus(2);
    }
    w->BitBtn_connect->click();
    EXPECT_TRUE(run_until([&] {
        return (Qx.kx1.link.image_flags & KX1_IMG_READY) && KX1tree_find_node(w->TreeView_menu, &KX1node_ds402_stm) &&
               !KX1tree_find_node(w->TreeView_menu, &KX1node_mdb_stm);
    }));
    EXPECT_EQ(KX1bus_last_message(), "");
    // The old bus's page went; a page of the tree as it is now is shown.
    EXPECT_EQ(page_of(&KX1node_mdb_torque, 0), nullptr);
    ASSERT_NE(Qx.kx1.main.cur_node[0], nullptr);
    EXPECT_NE(KX1tree_find_node(w->TreeView_menu, Qx.kx1.main.cur_node[0]), nullptr);
}

// The link lands the image of a drive on another fieldbus right after the window has
// checked its tree: the page of the old fieldbus still shown finds its objects in the
// dictionary of the tree it belongs to, with no "INDEX NOT EXIST" box.
TEST_F(Kx1FieldbusSim, ImageOfAnotherFieldbusLandingBetweenTheTreeCheckAndThePagePass)
{
    connect(1);
    ASSERT_NE(show(&KX1node_mdb_torque), nullptr);
    KX1main_disconnect();
    KX1bus_clear_last_message();
    Qx.kx1.par[0].bus_type = 2;  // as the link thread writes it
    for (std::uint8_t state : {0, 1})
        page_set_edit_state(&KX1node_mdb_torque, state);
    EXPECT_EQ(KX1bus_last_message(), "");
    // The next pass of the window follows the image: the tree and its page go to CANopen.
    KX1main_update_edit_state(0);
    EXPECT_NE(KX1tree_find_node(w->TreeView_menu, &KX1node_ds402_stm), nullptr);
    EXPECT_EQ(page_of(&KX1node_mdb_torque, 0), nullptr);
    EXPECT_EQ(KX1bus_last_message(), "");
}

// ---- motion pages ----------------------------------------------------------------------------

namespace {
struct Motion_edit {
    _Page_Node* node;
    int row;
    Valtype type;
    const char* text;
    std::size_t offset;
    std::int64_t raw;
};
}  // namespace

class Kx1MotionSim : public Kx1FieldbusSim {
protected:
    std::int64_t sim_value(std::size_t offset, Valtype type)
    {
        switch (type) {
        case Valtype::U8: return sim_field<std::uint8_t>(offset);
        case Valtype::I8: return sim_field<std::int8_t>(offset);
        case Valtype::I16: return sim_field<std::int16_t>(offset);
        case Valtype::U16: return sim_field<std::uint16_t>(offset);
        case Valtype::I32: return sim_field<std::int32_t>(offset);
        case Valtype::U32: return sim_field<std::uint32_t>(offset);
        }
        return 0;
    }
    // With the PC in control, an edit on each page reaches the drive's image.
    void edits_reach_the_drive(const std::vector<Motion_edit>& edits)
    {
        ASSERT_TRUE(run_until([&] { return w->SpeedButton_bus_remote->isEnabled(); }));
        w->SpeedButton_bus_remote->click();
        for (const Motion_edit& e : edits) {
            SCOPED_TRACE(e.node->title[1]);
            Descpage* page = show(e.node);
            ASSERT_NE(page, nullptr);
            switch (e.type) {
            case Valtype::I16: type_enter(page->edit<std::int16_t>(e.row), e.text); break;
            case Valtype::U16: type_enter(page->edit<std::uint16_t>(e.row), e.text); break;
            case Valtype::I32: type_enter(page->edit<std::int32_t>(e.row), e.text); break;
            case Valtype::U32: type_enter(page->edit<std::uint32_t>(e.row), e.text); break;
            case Valtype::U8:
            case Valtype::I8: break;
            }
            EXPECT_TRUE(run_until([&] { return sim_value(e.offset, e.type) == e.raw; })) << e.text;
        }
    }
};

TEST_F(Kx1MotionSim, ModbusMotionPagesReachTheDrive)
{
    {
        std::lock_guard<std::mutex> g(sim.m);
        sim.master_count = -4242;
        sim.position_actual = 70000;
    }
    connect(1);
    Descpage* gearbox = show(&KX1node_mdb_gearbox);
    ASSERT_NE(gearbox, nullptr);
    EXPECT_TRUE(run_until([&] { return label(gearbox, "Panel_grbx_enc_master_dat") == "-4242"; }));
    Descpage* pos = show(&KX1node_mdb_pos);
    ASSERT_NE(pos, nullptr);
    EXPECT_TRUE(run_until([&] { return label(pos, "Panel_mdb_pos_mis_dat") == "70000"; }));
    edits_reach_the_drive({
        {&KX1node_mdb_speed_rampe, 1, Valtype::U32, "1234", 572, 1234},
        {&KX1node_mdb_gearbox, 0, Valtype::I16, "-5", 730, -5},
        {&KX1node_mdb_gearbox_aggc, 2, Valtype::U32, "777", 744, 777},
        {&KX1node_mdb_gearbox_sgnc, 9, Valtype::U16, "321", 764, 321},
        {&KX1node_mdb_speed_main, 2, Valtype::U32, "3000", 548, 3000},
        {&KX1node_mdb_speed_aux, 3, Valtype::U32, "2500", 560, 2500},
        {&KX1node_mdb_pos, 1, Valtype::I32, "-100000", 616, -100000},
        {&KX1node_mdb_pos_par, 0, Valtype::I32, "42", 640, 42},
        {&KX1node_mdb_pos_jog, 0, Valtype::I32, "55", 664, 55},
        {&KX1node_mdb_pos_hp, 1, Valtype::U32, "66", 700, 66},
        {&KX1node_mdb_pos_ctrl, 0, Valtype::U32, "99999", 492, 99999},
        {&KX1node_mdb_pos_in1_tac, 0, Valtype::U32, "123", 676, 123},
    });
}

TEST_F(Kx1MotionSim, Ds402MotionPagesReachTheDrive)
{
    {
        std::lock_guard<std::mutex> g(sim.m);
        sim.master_count = 5151;
    }
    edit_sim_image([](_Kx1_Par& p) {
        const std::int32_t position = -31;
        std::memcpy(kx1par_bytes(p) + 2064, &position, 4);
    });
    connect(2);
    Descpage* gearbox = show(&KX1node_ds402_gearbox);
    ASSERT_NE(gearbox, nullptr);
    EXPECT_TRUE(run_until([&] { return label(gearbox, "Panel_grbx_enc_master_dat") == "5151"; }));
    Descpage* interp = show(&KX1node_ds402_interp);
    ASSERT_NE(interp, nullptr);
    EXPECT_EQ(label(interp, "Panel_pos_mis_dat"), "-31");
    edits_reach_the_drive({
        {&KX1node_ds402_gearbox, 0, Valtype::I16, "7", 2268, 7},
        {&KX1node_ds402_gearbox_aggc, 2, Valtype::U32, "5000", 2276, 5000},
        {&KX1node_ds402_gearbox_sgnc, 9, Valtype::U16, "400", 2296, 400},
        {&KX1node_ds402_position, 2, Valtype::I32, "-7", 2100, -7},
        {&KX1node_ds402_pos_ctrl, 0, Valtype::U32, "1000", 2068, 1000},
        {&KX1node_ds402_homing, 1, Valtype::U32, "2000", 2188, 2000},
        {&KX1node_ds402_profile_vel, 1, Valtype::I32, "-300", 2236, -300},
        {&KX1node_ds402_velocity_mode, 1, Valtype::I16, "-12", 2004, -12},
        {&KX1node_ds402_pos_in1_tac, 0, Valtype::U32, "8", 2260, 8},
    });
}

// Screenshots of the motion pages in the three languages on both buses when
// VANTREL_SCREENSHOT_DIR is set.
TEST_F(Kx1MotionSim, Screenshots)
{
    const char* shots = std::getenv("VANTREL_SCREENSHOT_DIR");
    if (!shots)
        GTEST_SKIP() << "VANTREL_SCREENSHOT_DIR not set";
    const std::vector<std::pair<std::uint16_t, std::vector<_Page_Node*>>> buses = {
        {1,
         {&KX1node_mdb_speed_main, &KX1node_mdb_speed_aux, &KX1node_mdb_speed_rampe, &KX1node_mdb_gearbox,
          &KX1node_mdb_gearbox_aggc, &KX1node_mdb_gearbox_sgnc, &KX1node_mdb_pos_ctrl, &KX1node_mdb_pos,
          &KX1node_mdb_pos_par, &KX1node_mdb_pos_jog, &KX1node_mdb_pos_hp, &KX1node_mdb_pos_in1_tac}},
        {2,
         {&KX1node_ds402_pos_ctrl, &KX1node_ds402_position, &KX1node_ds402_pos_in1_tac, &KX1node_ds402_homing,
          &KX1node_ds402_profile_vel, &KX1node_ds402_velocity_mode, &KX1node_ds402_interp, &KX1node_ds402_gearbox,
          &KX1node_ds402_gearbox_aggc, &KX1node_ds402_gearbox_sgnc}},
    };
    for (const auto& [bus, nodes] : buses) {
        connect(bus);
        w->resize(1250, 860);
        for (unsigned lang : {0u, 1u, 2u}) {
            KX1main_language(lang);
            for (std::size_t i = 0; i < nodes.size(); ++i) {
                ASSERT_TRUE(show(nodes[i]));
                run_until([] { return false; }, 300);
                w->grab().save(QString::fromUtf8(shots) +
                               QStringLiteral("/kx1_motion_%1_%2_%3.png").arg(bus).arg(i).arg(lang));
            }
        }
        KX1main_disconnect();
        delete w;
        w = nullptr;
    }
}
