// The KX1 motion pages (ramps, gear box, engaging and disengaging, speed, positioning,
// positioning by input) on the KX1 link's queue: what each page takes from the drive's
// flag words, the ranges of the Modbus and CANopen twins, the homing and profile-type
// items, the speed pages' tabs and read groups, the ramps page's drawing and checks, and
// the drive-file page.
#include <QCheckBox>
#include <QTabWidget>

#include "kx1/factor/KX1Frm_factor.h"
#include "kx1fb_test.h"
#include "model/Homing.h"

namespace {
using Factory = Vpage* (*)(const _Page_Node*, int);

class Kx1Motion : public Kx1Fieldbus {
protected:
    // Types the text into the edit of a row; true when the edit took it (no range box).
    static bool enter(Descpage* page, int row, Valtype type, const char* text)
    {
        bool refused = false;
        {
            ExpectMessages range(
                [&](const UiMessage&) {
                    refused = true;
                    return true;
                },
                UI_ID_OK);
            switch (type) {
            case Valtype::I16: type_enter(page->edit<std::int16_t>(row), text); break;
            case Valtype::U16: type_enter(page->edit<std::uint16_t>(row), text); break;
            case Valtype::I32: type_enter(page->edit<std::int32_t>(row), text); break;
            case Valtype::U32: type_enter(page->edit<std::uint32_t>(row), text); break;
            case Valtype::U8:
            case Valtype::I8: type_enter(page->edit<std::uint8_t>(row), text); break;
            }
        }
        return !refused;
    }
    // The PC controls the drive: the user may edit what the fieldbus master owns, the
    // pages do not take parameters from the polled copy (which the tests leave at zero),
    // the values of the drive still follow it.
    static void pc_control()
    {
        Qx.kx1.link.main_state = 0x08;
        Qx.kx1.main.edit_state = 0x09;
    }
    void polled_ready()
    {
        clock.advance(150);
        Qx.kx1.link.image_flags = KX1_IMG_READY;
    }
};
}  // namespace

// Every page takes a flag word it edits part of whole from the drive (the words are
// shared with other pages and the fieldbus master, so that a later write carries no bit
// the drive no longer has), and nothing is written back. Where a case names a control,
// the PC then takes the drive over and the user changes the page's own bit: the word
// written keeps the bits the master set.
TEST_F(Kx1Motion, FlagWordsAreTakenWhole)
{
    struct Case {
        const char* page;
        Factory factory;
        std::uint16_t bus;
        std::size_t offset;
        bool byte;
        std::uint16_t image, polled, expected;
        const char* hex;                // a panel that shows the word afterwards
        int tab;                        // the tab whose read group polls the word (-1: no tab)
        const char* control = nullptr;  // check box clicked, or combo box picked
        int item = -1;                  // the item picked (-1: a check box)
        std::uint16_t index = 0;        // register or object written
        std::uint32_t written = 0;
    };
    const Case cases[] = {
        {"ramps: bits 3 and 4", &KX1mdb_speed_rampe_make, 1, 594, false, 0x0000, 0x00FF, 0x00FF,
         "Panel_par_cm_vel_flg_dat_enable_rampe", -1},
        {"main speed: bits 0-1", &KX1mdb_speed_main_make, 1, 594, false, 0x0004, 0x00F1, 0x00F1,
         "Panel_par_cm_vel_flg_dat_freq_modo", 2},
        {"aux speed: bit 2", &KX1mdb_speed_aux_make, 1, 594, false, 0x0001, 0x00FC, 0x00FC,
         "Panel_par_cm_vel_flg_dat_enable_aux_speed", 0},
        {"disengaging: bit 0", &KX1mdb_gearbox_sgnc_make, 1, 728, false, 0x0006, 0x00F9, 0x00F9,
         "Panel_par_cm_vel_flg_dat_pos_sgnc_as_rel", -1},
        {"position: bit 3", &KX1mdb_pos_make, 1, 670, false, 0x0002, 0x00F8, 0x00F8, "Panel_flgx_pos_jerk_time", -1},
        {"pos parameters: whole", &KX1mdb_pos_par_make, 1, 670, false, 0x0002, 0x00F5, 0x00F5,
         "Panel_par_pos_flg_dat_enable_torque_limit", -1},
        {"pos input 1: whole", &KX1mdb_pos_in1_tac_make, 1, 670, false, 0x0002, 0x0013, 0x0013, "Panel_flgx_pos", -1},
        {"positioner: whole", &KX1ds402_position_make, 2, 2265, true, 0x00, 0xF4, 0xF4, "Panel_flgx_pos_jerk_time", 0},
        {"position setting: whole", &KX1ds402_pos_ctrl_make, 2, 2265, true, 0x00, 0xF3, 0xF3, "Panel_posflg_lim_pos",
         -1},
        {"DS402 input 1: whole", &KX1ds402_pos_in1_tac_make, 2, 2265, true, 0x01, 0x88, 0x88, "Panel_flgx_pos", -1},
        {"profile velocity: whole", &KX1ds402_profile_vel_make, 2, 2314, false, 0x0000, 0x8001, 0x8001, "Panel_varflg",
         1},
        // Input setting 0414h: bit 5 (the power input mode) and bits 10-15 belong to no
        // row the page polls; the CW limit switch is bit 0, the level of input 5 bit 8.
        {"Modbus inputs: CW switch", &KX1mdb_input_make, 1, 504, false, 0x0000, 0x8420, 0x8420,
         "Panel_par_inset_fine_corsa_CW", -1, "CheckBox_fine_corsa_CW_enable", -1, 0x0414, 0x8421},
        {"Modbus inputs: input 5 level", &KX1mdb_input_make, 1, 504, false, 0x0001, 0x0C21, 0x0C21,
         "Panel_in5_pos_mis_mode_dat", -1, "ComboBox_in5_pos_mis_volt", 1, 0x0414, 0x0D21},
        // Factor pages: the reversal bits of the speed word 0400h, the positioner word 0600h
        // and the DS402 polarity byte 607Eh (bits 0-5 belong to no row of the page).
        {"Modbus factor: reverse speed", &KX1mdb_factor_make, 1, 464, false, 0x0000, 0x00F0, 0x00F0,
         "Panel_par_set_flg_dat_vel_polarity", -1, "CheckBox_vel_polarity", -1, 0x0400, 0x00F1},
        {"Modbus factor: reverse position", &KX1mdb_factor_make, 1, 670, false, 0x0000, 0x00F4, 0x00F4,
         "Panel_par_pos_flg_dat_pos_polarity", -1, "CheckBox_pos_polarity", -1, 0x0600, 0x00F5},
        {"DS402 factor: position polarity", &KX1can_factor_make, 2, 2185, true, 0x00, 0x3F, 0x3F, "Panel_polarity_dat",
         -1, "CheckBox_polarity_pos", -1, 0x607E, 0xBF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        bus(c.bus);
        if (c.byte) {
            img(0)[c.offset] = std::uint8_t(c.image);
            img(4)[c.offset] = std::uint8_t(c.polled);
        } else {
            put<std::uint16_t>(0, c.offset, c.image);
            put<std::uint16_t>(4, c.offset, c.polled);
        }
        auto page = make(c.factory);
        if (c.tab >= 0)
            page->findChild<QTabWidget*>()->setCurrentIndex(c.tab);
        drain();
        for (int i = 0; i < 2; ++i)
            page->tick();
        const std::uint16_t now = c.byte ? img(0)[c.offset] : get<std::uint16_t>(0, c.offset);
        EXPECT_EQ(now, c.expected);
        const QString hex = c.byte ? QString::asprintf("%02Xh", c.expected) : QString::asprintf("%04Xh", c.expected);
        EXPECT_EQ(text(page.get(), c.hex), hex);
        EXPECT_TRUE(writes().empty());
        if (!c.control)
            continue;
        pc_control();
        page->set_edit_state(0x09);
        if (c.item < 0) {
            auto* box = find<QCheckBox>(page.get(), c.control);
            ASSERT_TRUE(box && box->isEnabled());
            box->click();
        } else {
            auto* box = find<QComboBox>(page.get(), c.control);
            ASSERT_TRUE(box && box->isEnabled());
            box->setCurrentIndex(c.item);
            emit box->activated(c.item);
        }
        EXPECT_EQ(writes(), (std::vector<std::pair<std::uint16_t, std::uint32_t>>{{c.index, c.written}}));
        Qx.kx1.link.main_state = 0;
        Qx.kx1.main.edit_state = 0x01;
    }
}

TEST_F(Kx1Motion, RangesOfTheModbusAndCanopenTwins)
{
    struct Case {
        const char* what;
        Factory factory;
        std::uint16_t bus;
        int row;
        Valtype type;
        const char* text;
        bool accepted;
    };
    const Case cases[] = {
        {"Modbus engaging acceleration", &KX1mdb_gearbox_aggc_make, 1, 2, Valtype::U32, "2147483647", true},
        {"CANopen engaging acceleration", &KX1ds402_gearbox_aggc_make, 2, 2, Valtype::U32, "6000001", false},
        {"CANopen engaging acceleration", &KX1ds402_gearbox_aggc_make, 2, 2, Valtype::U32, "6000000", true},
        {"Modbus disengaging jerk", &KX1mdb_gearbox_sgnc_make, 1, 3, Valtype::U32, "2147483647", true},
        {"CANopen disengaging jerk", &KX1ds402_gearbox_sgnc_make, 2, 3, Valtype::U32, "6000001", false},
        {"Modbus encoder pulses", &KX1mdb_gearbox_make, 1, 3, Valtype::U32, "268435456", true},
        {"CANopen encoder pulses", &KX1ds402_gearbox_make, 2, 3, Valtype::U32, "65537", false},
        {"CANopen encoder pulses", &KX1ds402_gearbox_make, 2, 3, Valtype::U32, "65536", true},
        {"Modbus target", &KX1mdb_pos_make, 1, 1, Valtype::I32, "-2147483648", true},
        {"CANopen target", &KX1ds402_position_make, 2, 2, Valtype::I32, "-2147483648", false},
        {"CANopen target", &KX1ds402_position_make, 2, 2, Valtype::I32, "-2147483647", true},
        {"Modbus positioning speed", &KX1mdb_pos_make, 1, 2, Valtype::U32, "0", false},
        {"CANopen profile velocity", &KX1ds402_position_make, 2, 3, Valtype::U32, "4294967295", true},
        {"Modbus jog speed", &KX1mdb_pos_jog_make, 1, 0, Valtype::I32, "-1", false},
        {"Modbus error time", &KX1mdb_pos_ctrl_make, 1, 1, Valtype::U16, "9", false},
        {"CANopen error window", &KX1ds402_pos_ctrl_make, 2, 0, Valtype::U32, "0", true},
        {"CANopen error time-out", &KX1ds402_pos_ctrl_make, 2, 1, Valtype::U16, "10001", false},
        {"ramps jerk", &KX1mdb_speed_rampe_make, 1, 9, Valtype::U32, "1", false},
        {"ramps jerk", &KX1mdb_speed_rampe_make, 1, 9, Valtype::U32, "2", true},
        {"filter", &KX1mdb_speed_main_make, 1, 4, Valtype::U16, "1.001", false},
        {"pulses per turn", &KX1mdb_speed_main_make, 1, 10, Valtype::U16, "127", false},
        {"pulses per turn", &KX1mdb_speed_main_make, 1, 10, Valtype::U16, "16385", false},
        {"torque-limit offset", &KX1mdb_speed_aux_make, 1, 11, Valtype::I16, "-100.0", true},
        {"torque-limit offset", &KX1mdb_speed_aux_make, 1, 11, Valtype::I16, "-100.1", false},
        {"profile target velocity", &KX1ds402_profile_vel_make, 2, 1, Valtype::I32, "-2147483648", false},
        {"velocity-error time", &KX1ds402_profile_vel_make, 2, 9, Valtype::U16, "60001", false},
        {"vl target velocity", &KX1ds402_velocity_mode_make, 2, 1, Valtype::I16, "-32768", true},
        {"vl dimension factor", &KX1ds402_velocity_mode_make, 2, 11, Valtype::I32, "0", false},
        {"vl dimension factor", &KX1ds402_velocity_mode_make, 2, 11, Valtype::I32, "-1", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.what << " " << c.text);
        bus(c.bus);
        auto page = make(c.factory);
        drain();
        EXPECT_EQ(enter(page.get(), c.row, c.type, c.text), c.accepted);
    }
}

// ---- items --------------------------------------------------------------------------------

TEST_F(Kx1Motion, HomingItemsMapBothWays)
{
    const std::pair<int, int> code_item[] = {{0, 0}, {14, 14}, {17, 15}, {30, 28}, {33, 29}, {35, 31}};
    for (auto [code, item] : code_item) {
        EXPECT_EQ(KX1get_homing_index(code), item) << code;
        EXPECT_EQ(KX1get_homing_method(item), code) << item;
    }
    // Stored codes without an item of their own: shown as the item of the code below
    // (15, 16 as 13, 14), or without a selection; never rewritten.
    struct Case {
        Factory factory;
        std::uint16_t bus;
        std::size_t offset;
        int code;
        int item;
    };
    const Case cases[] = {
        {&KX1mdb_pos_hp_make, 1, 712, 16, 14},    {&KX1mdb_pos_hp_make, 1, 712, 35, 31},
        {&KX1mdb_pos_hp_make, 1, 712, 36, -1},    {&KX1ds402_homing_make, 2, 2184, -1, -1},
        {&KX1ds402_homing_make, 2, 2184, 15, 13},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        bus(c.bus);
        if (c.bus == 1)
            put<std::int16_t>(0, c.offset, std::int16_t(c.code));
        else
            img(0)[c.offset] = std::uint8_t(c.code);
        auto page = make(c.factory);
        auto* box = page->findChild<QComboBox*>();
        EXPECT_EQ(box->count(), 32);
        EXPECT_EQ(box->currentIndex(), c.item);
        EXPECT_TRUE(writes().empty());
    }
    bus(1);
    auto page = make(&KX1mdb_pos_hp_make);
    drain();
    page->findChild<QComboBox*>("ComboBox_hp_modo")->activated(15);
    EXPECT_EQ(get<std::int16_t>(0, 712), 17);
    const auto w = writes();
    ASSERT_EQ(w.size(), 1u);
    EXPECT_EQ(w[0], std::make_pair(std::uint16_t(0x0640), 17u));
}

TEST_F(Kx1Motion, ProfileTypeItemsMapBothWays)
{
    bus(2);
    // A stored 1 (not offered) shows item 0 and stays until the user chooses.
    put<std::int16_t>(0, 2128, 1);
    auto page = make(&KX1ds402_position_make);
    auto* box = page->findChild<QComboBox*>("ComboBox_pos_type_profilo");
    EXPECT_EQ(box->currentIndex(), 0);
    EXPECT_EQ(get<std::int16_t>(0, 2128), 1);
    EXPECT_TRUE(writes().empty());
    for (auto [item, value] : {std::pair{2, 3}, {1, 0}, {0, -1}}) {
        box->activated(item);
        EXPECT_EQ(get<std::int16_t>(0, 2128), value);
        EXPECT_EQ(writes().size(), 1u);
    }
}

// ---- speed pages ----------------------------------------------------------------------------

TEST_F(Kx1Motion, MainSpeedTypeSwitchesTabAndReadGroup)
{
    pc_control();
    put<std::uint16_t>(0, 600, 250);
    auto page = make(&KX1mdb_speed_main_make);
    EXPECT_EQ(page->edit<std::uint16_t>(4)->memo->text(), "0.250");
    auto* tabs = page->findChild<QTabWidget*>("PageControl_rif_vel");
    EXPECT_EQ(tabs->currentIndex(), 0);
    polled_ready();
    page->tick();
    EXPECT_EQ(list_read(),
              (std::vector<std::uint16_t>{0x0501, 0x0503, 0x0504, 0x0505, 0x0506, 0x0507, 0x0500, 0x051D, 0x051E}));
    page->findChild<QComboBox*>("ComboBox_rif_main_vel")->activated(1);
    EXPECT_EQ(tabs->currentIndex(), 1);
    EXPECT_EQ(writes(), (std::vector<std::pair<std::uint16_t, std::uint32_t>>{{0x0501, 1}}));
    clock.advance(150);
    page->tick();
    EXPECT_EQ(list_read(), (std::vector<std::uint16_t>{0x0501, 0x0508, 0x0509, 0x051D, 0x051E}));
    // The frequency mode keeps the auxiliary enable.
    put<std::uint16_t>(0, 594, 0x0004);
    tabs->setCurrentIndex(2);
    page->findChild<QComboBox*>("ComboBox_rif_freq_modo")->activated(1);
    EXPECT_EQ(get<std::uint16_t>(0, 594), 0x0005);
    EXPECT_EQ(text(page.get(), "Panel_par_cm_vel_flg_dat_freq_modo"), "0005h");
    clock.advance(150);
    page->tick();
    EXPECT_EQ(list_read(), (std::vector<std::uint16_t>{0x0501, 0x050A, 0x0500, 0x051D, 0x051E}));
}

TEST_F(Kx1Motion, AuxSpeedTypeAndEnable)
{
    pc_control();
    put<std::uint16_t>(0, 598, 1);
    put<std::uint16_t>(0, 594, 0x0001);
    auto page = make(&KX1mdb_speed_aux_make);
    auto* tabs = page->findChild<QTabWidget*>("PageControl_rif_aux");
    EXPECT_EQ(tabs->currentIndex(), 1);
    polled_ready();
    page->tick();
    // The internal tab's group reads the filter register too, into its own field.
    EXPECT_EQ(list_read(), (std::vector<std::uint16_t>{0x0502, 0x050F, 0x0510, 0x0500, 0x0507}));

    auto* type = page->findChild<QComboBox*>("ComboBox_rif_aux_vel");
    tabs->setCurrentIndex(0);
    type->activated(1);  // the stored type: only the tab
    EXPECT_EQ(tabs->currentIndex(), 1);
    EXPECT_TRUE(writes().empty());
    type->activated(2);
    EXPECT_EQ(tabs->currentIndex(), 2);
    EXPECT_EQ(writes(), (std::vector<std::pair<std::uint16_t, std::uint32_t>>{{0x0502, 2}}));

    // The enable redraws the main window's input and output indicators.
    Qx.kx1.main.sh_in = 0x3C;
    page->findChild<QCheckBox*>("CheckBox_enable_aux_speed")->click();
    EXPECT_EQ(get<std::uint16_t>(0, 594), 0x0005);
    EXPECT_EQ(Qx.kx1.main.sh_in, 0xC3);
    EXPECT_EQ(text(page.get(), "Panel_par_cm_vel_flg_dat_enable_aux_speed"), "0005h");
    EXPECT_EQ(writes(), (std::vector<std::pair<std::uint16_t, std::uint32_t>>{{0x0500, 5}}));
}

TEST_F(Kx1Motion, Ds402ReadGroupsFollowTheActiveTab)
{
    bus(2);
    struct Case {
        Factory factory;
        int tab;
        std::vector<std::uint16_t> group;
    };
    const Case cases[] = {
        {&KX1ds402_profile_vel_make, 0, {0x60FF, 0x6083, 0x6084, 0x606C}},
        {&KX1ds402_profile_vel_make, 1, {0x606D, 0x606E, 0x606F, 0x6070, 0x204C, 0x2050, 0x2051, 0x606C}},
        {&KX1ds402_profile_vel_make, 2, {0x6069, 0x606B, 0x606C}},
        {&KX1ds402_velocity_mode_make, 0, {0x6042, 0x6048, 0x6048, 0x6049, 0x6049, 0x6043, 0x6044}},
        {&KX1ds402_velocity_mode_make, 1, {0x6046, 0x6046, 0x604C, 0x604C, 0x6043, 0x6044}},
        {&KX1ds402_position_make, 0, {0x6086, 0x607A, 0x6081, 0x6083, 0x6084, 0x201A, 0x2011, 0x2021, 0x6064, 0x60F4}},
        {&KX1ds402_position_make, 1, {0x6062, 0x60FC, 0x6063, 0x6064, 0x60F4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tab);
        auto page = make(c.factory);
        page->findChild<QTabWidget*>()->setCurrentIndex(c.tab);
        polled_ready();
        page->tick();
        EXPECT_EQ(list_read(), c.group);
    }
}

// ---- ramps ----------------------------------------------------------------------------------

TEST_F(Kx1Motion, RampsFollowChangesAndEnables)
{
    pc_control();
    put<std::uint32_t>(0, 572, 1000);
    put<std::uint32_t>(0, 576, 1000);
    put<std::uint16_t>(0, 594, 0x0010);
    auto page = make(&KX1mdb_speed_rampe_make);
    polled_ready();
    page->tick();
    EXPECT_EQ(list_read(), (std::vector<std::uint16_t>{0x0513, 0x0514, 0x0515, 0x0516, 0x0517, 0x0518, 0x0519, 0x051A,
                                                       0x051B, 0x051C, 0x0500}));
    auto* tabs = page->findChild<QTabWidget*>("PageControl_rampe");
    tabs->setCurrentIndex(1);
    drain();
    // A new CW deceleration while the CCW tab is shown: the CW tab comes back.
    ASSERT_TRUE(enter(page.get(), 2, Valtype::U32, "500"));
    page->tick();
    EXPECT_EQ(tabs->currentIndex(), 0);
    // Both pairs changed: CW on one tick, CCW on the next.
    put<std::uint32_t>(0, 572, 700);
    put<std::uint32_t>(0, 584, 900);
    page->tick();
    EXPECT_EQ(tabs->currentIndex(), 0);
    page->tick();
    EXPECT_EQ(tabs->currentIndex(), 1);

    drain();
    page->findChild<QCheckBox*>("CheckBox_enable_rampe")->click();
    EXPECT_EQ(get<std::uint16_t>(0, 594), 0x0018);
    EXPECT_EQ(text(page.get(), "Panel_par_cm_vel_flg_dat_enable_rampe"), "0018h");
    EXPECT_EQ(text(page.get(), "Panel_par_cm_vel_flg_dat_enable_rampe_S"), "0018h");
    EXPECT_EQ(writes(), (std::vector<std::pair<std::uint16_t, std::uint32_t>>{{0x0500, 0x18}}));
}

// ---- drive file ---------------------------------------------------------------------------

// On the drive-file page the values of the drive show the connected drive's last values
// and do not follow it; the Modbus positioner reads dashes; nothing is sent or polled.
TEST_F(Kx1Motion, DriveFilePageShowsTheDrivesLastValues)
{
    bus(2);
    put<std::int32_t>(0, 2064, -77);
    put<std::int32_t>(4, 2064, 5);
    KX1rt.meas_imp_encoder = 1234;
    auto page = make(&KX1ds402_gearbox_make, 1);
    EXPECT_EQ(text(page.get(), "Panel_pos_mis_dat"), "-77");
    EXPECT_EQ(text(page.get(), "Panel_grbx_enc_master_dat"), "1234");
    EXPECT_FALSE(page->tick_timer()->isActive());
    page->findChild<QComboBox*>("ComboBox_grbx_mode_enc")->activated(2);
    EXPECT_EQ(img(1)[2274], 2);
    EXPECT_TRUE(drain().empty());

    bus(1);
    auto pos = make(&KX1mdb_pos_make, 1);
    EXPECT_EQ(text(pos.get(), "Panel_mdb_pos_mis_dat"), "-----");
    KX1rt.meas_imp_encoder = 0;
}

// With the PC controlling the drive the edits keep their values, the values of the drive
// still follow it.
TEST_F(Kx1Motion, PcControlStopsTakingParametersNotValues)
{
    put<std::uint16_t>(0, 730, 3);
    put<std::uint16_t>(4, 730, 9);
    KX1rt.meas_imp_encoder_l = 4321;
    Qx.kx1.link.main_state = 0x08;
    auto page = make(&KX1mdb_gearbox_make);
    page->tick();
    EXPECT_EQ(get<std::int16_t>(0, 730), 3);
    EXPECT_EQ(text(page.get(), "Panel_grbx_enc_master_dat"), "4321");
    Qx.kx1.link.main_state = 0;
    page->tick();
    EXPECT_EQ(get<std::int16_t>(0, 730), 9);
    KX1rt.meas_imp_encoder = KX1rt.meas_imp_encoder_l = 0;
}

// The interpolation time units are unsigned when shown and after a poll.
TEST_F(Kx1Motion, InterpolationTimeUnitsStayUnsigned)
{
    bus(2);
    img(0)[2221] = 200;
    auto page = make(&KX1ds402_interp_make);
    EXPECT_EQ(text(page.get(), "Panel_ip_time_units_dat"), "200");
    img(4)[2221] = 130;
    img(4)[2222] = 0xFE;
    page->tick();
    EXPECT_EQ(text(page.get(), "Panel_ip_time_units_dat"), "130");
    EXPECT_EQ(text(page.get(), "Panel_ip_time_index_dat"), "-2");
}

// A page of the other fieldbus (still shown while the drive changes to another one) has
// no dictionary rows: it shows, captions and polls nothing, and reports nothing.
TEST_F(Kx1Motion, PageOfTheOtherFieldbusStaysQuiet)
{
    for (auto [factory, bus_type] : {std::pair{&KX1ds402_gearbox_make, 1},
                                     {&KX1ds402_position_make, 0},
                                     {&KX1mdb_speed_main_make, 2},
                                     {&KX1mdb_pos_make, 2}}) {
        bus(std::uint16_t(bus_type));
        auto page = make(factory);
        polled_ready();
        page->tick();
        EXPECT_TRUE(list_read().empty()) << bus_type;
    }
}
