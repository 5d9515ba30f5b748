// The DS402 gear box, velocity mode, profile velocity and torque pages on the fake link,
// with real widgets: the lists each page polls (and none on a drive without CANopen or
// EtherCAT), editors following the drive only under the fieldbus master while live
// values always follow, bit-only edits, combo value <-> item mappings, the phase-shift
// button's colour rule (DS402 and Modbus), and what the file window shows and sends.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <algorithm>
#include <cstring>
#include <functional>
#include <string>

#include "core/Globvar.h"
#include "core/Vpage.h"
#include "kx2/fieldbus/KX2Frm_CanDS402_GearBox.h"
#include "kx2/fieldbus/KX2Frm_CanDS402_Profile_Vel.h"
#include "kx2/main/Kx2treelist.h"
#include "kx2fieldbus/Fbpage.h"
#include "kx2pages/Kx2fakelink.h"
#include "link/Comx.h"
#include "testutil.h"

namespace {

using Entries = std::vector<std::pair<std::uint16_t, std::uint8_t>>;
using Writes = std::vector<std::pair<std::uint16_t, std::uint32_t>>;

template <class P>
P* page(const _Page_Node* node, int image)
{
    return dynamic_cast<P*>(page_of(node, image));
}

void set_image32(int image, std::size_t offset, std::uint32_t v) { std::memcpy(Qx.kx2.par[image].raw + offset, &v, 4); }
std::uint32_t image32(int image, std::size_t offset)
{
    std::uint32_t v;
    std::memcpy(&v, Qx.kx2.par[image].raw + offset, 4);
    return v;
}

const _Page_Node* const all_nodes[] = {
    &KX2node_ds402_gearbox,  &KX2node_ds402_gearbox_aggc, &KX2node_ds402_gearbox_sgnc, &KX2node_ds402_profile_vel,
    &KX2node_ds402_vel_mode, &KX2node_ds402_torque,       &KX2node_mdb_gearbox};

class Kx2Ds402Modes : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetDat.language = 1;
        link.set_bus_type(KX2_BUS_CANOPEN);
        kx2_set_image16(1, 90, KX2_BUS_CANOPEN);  // the drive file's fieldbus
        area.resize(900, 900);
        area.show();
    }
    void TearDown() override
    {
        for (const _Page_Node* n : all_nodes)
            for (int image : {0, 1})
                page_destroy(n, image);
    }
    Vpage* make(const _Page_Node* node, int image)
    {
        page_create(node, image, &area);
        link.take();
        return page_of(node, image);
    }
    // The list read the page queues after one spacing.
    Entries polled(Vpage* f)
    {
        link.answer_list();
        link.tick(200);
        fb_tick(f);
        const auto reads = link.take(30);
        return reads.empty() ? Entries{} : reads.front().entries;
    }
    Writes writes()
    {
        Writes out;
        for (const Kx2Request& r : link.take(4))
            out.emplace_back(r.index, r.value);
        return out;
    }
    Kx2FakeLink link;
    QWidget area;
};

// Each page polls its own objects (the velocity pages the list of their visible tab
// sheet, which also carries the live values shown outside the sheets); a drive whose
// fieldbus is not CANopen or EtherCAT gets no read and the labels stay without index.
TEST_F(Kx2Ds402Modes, PolledListsByPageAndTab)
{
    struct Case {
        const char* name;
        const _Page_Node* node;
        int tab;
        Entries entries;
    } cases[] = {
        {"gear box",
         &KX2node_ds402_gearbox,
         -1,
         {{0x2200, 0},
          {0x2201, 0},
          {0x2204, 0},
          {0x220F, 0},
          {0x2210, 0},
          {0x2211, 0},
          {0x2212, 0},
          {0x220E, 0},
          {0x6064, 0},
          {0x60F4, 0}}},
        {"engaging",
         &KX2node_ds402_gearbox_aggc,
         -1,
         {{0x2202, 0}, {0x2206, 0}, {0x2207, 0}, {0x2208, 0}, {0x220E, 0}}},
        {"disengaging",
         &KX2node_ds402_gearbox_sgnc,
         -1,
         {{0x2203, 0}, {0x2209, 0}, {0x2205, 0}, {0x220A, 0}, {0x220B, 0}, {0x220C, 0}, {0x220D, 0}, {0x220E, 0}}},
        {"torque", &KX2node_ds402_torque, -1, {{0x6071, 0}, {0x6077, 0}, {0x6087, 0}, {0x6088, 0}}},
        {"velocity mode, data",
         &KX2node_ds402_vel_mode,
         0,
         {{0x6042, 0}, {0x6048, 1}, {0x6048, 2}, {0x6049, 1}, {0x6049, 2}, {0x6043, 0}, {0x6044, 0}}},
        {"velocity mode, settings",
         &KX2node_ds402_vel_mode,
         1,
         {{0x6046, 1}, {0x6046, 2}, {0x604C, 1}, {0x604C, 2}, {0x6043, 0}, {0x6044, 0}}},
        {"profile velocity, data", &KX2node_ds402_profile_vel, 0, {{0x60FF, 0}, {0x6083, 0}, {0x6084, 0}, {0x606C, 0}}},
        {"profile velocity, settings",
         &KX2node_ds402_profile_vel,
         1,
         {{0x606D, 0}, {0x606E, 0}, {0x606F, 0}, {0x6070, 0}, {0x204C, 0}, {0x2050, 0}, {0x2051, 0}, {0x606C, 0}}},
        {"profile velocity, view", &KX2node_ds402_profile_vel, 2, {{0x6069, 0}, {0x606B, 0}, {0x606C, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (std::uint16_t bus : {KX2_BUS_CANOPEN, KX2_BUS_ETHERCAT, KX2_BUS_MODBUS}) {
            SCOPED_TRACE(bus);
            link.set_bus_type(bus);
            Vpage* f = make(c.node, 0);
            ASSERT_NE(f, nullptr);
            if (c.tab >= 0)
                f->findChild<QTabWidget*>()->setCurrentIndex(c.tab);
            const bool ds402 = bus != KX2_BUS_MODBUS;
            EXPECT_EQ(polled(f), ds402 ? c.entries : Entries{});
            page_destroy(c.node, 0);
        }
    }
    link.set_bus_type(KX2_BUS_MODBUS);
    Vpage* t = make(&KX2node_ds402_torque, 0);
    EXPECT_FALSE(named<Upanel>(t, "FlowPanel_target_torque")->caption().startsWith("["));
}

// Torque profile type: 0 is "linear ramp", any other value (5 from a file too)
// "immediate"; a choice stores -1 or 0 only, and only the drive window sends it.
TEST_F(Kx2Ds402Modes, TorqueProfileTypeMapping)
{
    struct Case {
        std::int16_t value;
        int item;
    } cases[] = {{0, 1}, {-1, 0}, {5, 0}, {-32768, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        for (int image : {0, 1}) {
            kx2_set_image16(image, 7144, std::uint16_t(c.value));
            Vpage* f = make(&KX2node_ds402_torque, image);
            EXPECT_EQ(named<QComboBox>(f, "ComboBox_torque_profile_type")->currentIndex(), c.item);
            EXPECT_TRUE(link.take(4).empty()) << "showing a value sends nothing";
            page_destroy(&KX2node_ds402_torque, image);
        }
    }
    link.set_edit_state(0x09);
    for (int image : {0, 1}) {
        kx2_set_image16(image, 7144, 5);
        auto* box = named<QComboBox>(make(&KX2node_ds402_torque, image), "ComboBox_torque_profile_type");
        ASSERT_EQ(box->count(), 2);
        pick(box, 1);
        EXPECT_EQ(kx2_image16(image, 7144), 0);
        pick(box, 0);
        EXPECT_EQ(kx2_image16(image, 7144), 0xFFFF);
        EXPECT_EQ(writes(), image == 0 ? (Writes{{0x6088, 0}, {0x6088, 0xFFFF}}) : Writes{});
        page_destroy(&KX2node_ds402_torque, image);
    }
}

// Encoder type (2204h): values 0..2 are the items, either way; a drive or file value past
// them leaves the combo unselected and is not sent back.
TEST_F(Kx2Ds402Modes, EncoderTypeMapping)
{
    struct Case {
        std::uint16_t value;
        int item;
    } cases[] = {{0, 0}, {1, 1}, {2, 2}, {3, -1}, {0xFFFF, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        for (int image : {0, 1}) {
            kx2_set_image16(image, 1674, c.value);
            Vpage* g = make(&KX2node_ds402_gearbox, image);
            EXPECT_EQ(named<QComboBox>(g, "ComboBox_grbx_mode_enc")->currentIndex(), c.item);
            EXPECT_TRUE(link.take(4).empty()) << "showing a value sends nothing";
            page_destroy(&KX2node_ds402_gearbox, image);
        }
    }
    link.set_edit_state(0x09);
    kx2_set_image16(0, 1674, 7);
    pick(named<QComboBox>(make(&KX2node_ds402_gearbox, 0), "ComboBox_grbx_mode_enc"), 1);
    EXPECT_EQ(kx2_image16(0, 1674), 1);
    EXPECT_EQ(writes(), (Writes{{0x2204, 1}}));
    page_destroy(&KX2node_ds402_gearbox, 0);
}

// While the fieldbus master controls the drive (PC not editing) editors and combos
// follow polled values; while the PC edits they keep theirs. Live values follow in both.
TEST_F(Kx2Ds402Modes, EditorsFollowOnlyTheMasterLiveValuesAlways)
{
    for (std::uint8_t e : {std::uint8_t(0x01), std::uint8_t(0x09)}) {
        SCOPED_TRACE(int(e));
        const bool master = e == 0x01;
        link.set_edit_state(e);
        kx2_set_image16(0, 1674, 0);
        kx2_set_image16(0, 1666, 3);
        kx2_set_image16(0, 7144, 0);
        KX2rt.meas_imp_encoder = KX2rt.can_6064 = KX2rt.position_error = 0;
        KX2rt.can_6077 = 0;
        Vpage* g = make(&KX2node_ds402_gearbox, 0);
        Vpage* t = make(&KX2node_ds402_torque, 0);
        link.set_polled16(1674, 2);
        link.set_polled16(1666, std::uint16_t(-7));
        link.set_polled16(7144, 0xFFFF);
        KX2rt.meas_imp_encoder_l = -12;
        KX2rt.can_6064_l = 345;
        KX2rt.position_error_l = -6;
        KX2rt.can_6077_l = -250;
        link.tick(10);
        fb_tick(g);
        fb_tick(t);
        EXPECT_EQ(named<QComboBox>(g, "ComboBox_grbx_mode_enc")->currentIndex(), master ? 2 : 0);
        EXPECT_EQ(memo_of(g, "FlowPanel_grbx_ratio_num")->text(), master ? "-7" : "3");
        EXPECT_EQ(named<QComboBox>(t, "ComboBox_torque_profile_type")->currentIndex(), master ? 0 : 1);
        EXPECT_EQ(named<QLabel>(g, "Panel_grbx_enc_master_dat")->text(), "-12");
        EXPECT_EQ(named<QLabel>(g, "Panel_pos_mis_dat")->text(), "345");
        EXPECT_EQ(named<QLabel>(g, "Panel_pos_error_dat")->text(), "-6");
        EXPECT_EQ(named<QLabel>(t, "Panel_prf_torque_actual_value_dat")->text(), "-250");
        EXPECT_TRUE(link.take(4).empty()) << "a followed value is not sent back";
        page_destroy(&KX2node_ds402_gearbox, 0);
        page_destroy(&KX2node_ds402_torque, 0);
    }
}

// Bit-only edits: the position type (bit 0 of 2205h) and the velocity-error enable (bit 0
// of 204Ch) change their bit alone and write the whole word; a refresh takes the drive's
// whole word, so that the next write carries no bit the drive no longer has.
TEST_F(Kx2Ds402Modes, BitOnlyEditsKeepTheOtherBits)
{
    link.set_edit_state(0x09);
    kx2_set_image16(0, 1664, 0x8000);
    kx2_set_image16(0, 7192, 0x00F0);
    Vpage* s = make(&KX2node_ds402_gearbox_sgnc, 0);
    auto* pos_type = named<QComboBox>(s, "ComboBox_grbx_pos_sgnc_as_rel");
    Vpage* p = make(&KX2node_ds402_profile_vel, 0);
    auto* enable_error = named<QCheckBox>(p, "CheckBox_enable_error_vel");
    EXPECT_EQ(pos_type->currentIndex(), 0);
    pick(pos_type, 1);
    EXPECT_EQ(kx2_image16(0, 1664), 0x8001);
    EXPECT_EQ(writes(), (Writes{{0x2205, 0x8001}}));
    EXPECT_FALSE(enable_error->isChecked());
    enable_error->click();
    EXPECT_EQ(kx2_image16(0, 7192), 0x00F1);
    EXPECT_EQ(named<QLabel>(p, "Panel_varflg")->text(), "00F1h");
    EXPECT_EQ(writes(), (Writes{{0x204C, 0x00F1}}));

    link.set_edit_state(0x01);
    link.set_polled16(1664, 0x0F00);  // bit 0 cleared by the drive, other bits its own
    link.tick(10);
    fb_tick(s);
    EXPECT_EQ(kx2_image16(0, 1664), 0x0F00);
    EXPECT_EQ(pos_type->currentIndex(), 0);
    EXPECT_TRUE(link.take(4).empty());
}

// "Send phase shift" resends the phase shift on both pages while the user may change
// it, and sends nothing (button locked, a click re-checked) while the master holds it.
TEST_F(Kx2Ds402Modes, PhaseShiftButtonObeysTheColourRule)
{
    struct Case {
        const _Page_Node* node;
        std::uint16_t bus;
        std::uint16_t index;
    } cases[] = {{&KX2node_ds402_gearbox, KX2_BUS_CANOPEN, 0x2210}, {&KX2node_mdb_gearbox, KX2_BUS_MODBUS, 0x0444}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        link.set_bus_type(c.bus);
        set_image32(0, 1456, 1234);
        for (std::uint8_t e : {std::uint8_t(0x09), std::uint8_t(0x01)}) {
            link.set_edit_state(e);
            auto* send = named<QPushButton>(make(c.node, 0), "BitBtn_invia_sfasamento");
            EXPECT_EQ(send->isEnabled(), e == 0x09);
            emit send->clicked();  // also a click that reaches the locked button
            EXPECT_EQ(writes(), e == 0x09 ? (Writes{{c.index, 1234}}) : Writes{});
            page_destroy(c.node, 0);
        }
    }
}

// Ranges: the dimension factor refuses 0 and -2147483648, a gear numerator of -32768 is
// accepted and a denominator of 0 refused.
TEST_F(Kx2Ds402Modes, EditorRanges)
{
    link.set_edit_state(0x09);
    set_image32(0, 7172, 5);
    kx2_set_image16(0, 1668, 4);
    Vpage* v = make(&KX2node_ds402_vel_mode, 0);
    Vpage* g = make(&KX2node_ds402_gearbox, 0);
    named<QTabWidget>(v, "PageControl_prf_vel_control")->setCurrentIndex(1);
    QLineEdit* dimension_num = memo_of(v, "FlowPanel_vl_dimension_factor_num");
    for (const char* text : {"0", "-2147483648"}) {
        SCOPED_TRACE(text);
        ExpectMessages refused([](const UiMessage&) { return true; }, UI_ID_OK, ExpectMessages::Required);
        type_enter_line(dimension_num, QString::fromLatin1(text));
        EXPECT_EQ(image32(0, 7172), 5u);
    }
    {
        ExpectMessages refused([](const UiMessage&) { return true; }, UI_ID_OK, ExpectMessages::Required);
        type_enter(memo_of(g, "FlowPanel_grbx_ratio_den"), "0");
        EXPECT_EQ(kx2_image16(0, 1668), 4);
    }
    link.take();
    type_enter_line(dimension_num, "-2147483647");
    EXPECT_EQ(image32(0, 7172), 0x80000001u);
    type_enter(memo_of(g, "FlowPanel_grbx_ratio_num"), "-32768");
    EXPECT_EQ(kx2_image16(0, 1666), 0x8000);
    const Writes w = writes();
    EXPECT_NE(std::find(w.begin(), w.end(), std::pair<std::uint16_t, std::uint32_t>{0x604C, 0x80000001u}), w.end());
    EXPECT_NE(std::find(w.begin(), w.end(), std::pair<std::uint16_t, std::uint32_t>{0x2200, 0x8000u}), w.end());
}

// The file window: the velocity mode page shows the runtime values as numbers, the other
// live panels dashes; no timer runs and nothing is sent.
TEST_F(Kx2Ds402Modes, FileWindow)
{
    KX2rt.can_6043 = -15;
    KX2rt.can_6044 = 8;
    Vpage* v = make(&KX2node_ds402_vel_mode, 1);
    Vpage* p = make(&KX2node_ds402_profile_vel, 1);
    Vpage* t = make(&KX2node_ds402_torque, 1);
    Vpage* g = make(&KX2node_ds402_gearbox, 1);
    EXPECT_EQ(named<QLabel>(v, "Panel_vel_mode_velocity_demand_dat")->text(), "-15");
    EXPECT_EQ(named<QLabel>(v, "Panel_vel_mode_control_effort_dat")->text(), "8");
    for (QLabel* l :
         {named<QLabel>(p, "Panel_prf_vel_velocity_actual_value_dat"),
          named<QLabel>(p, "Panel_prf_vel_velocity_demand_value_dat"),
          named<QLabel>(t, "Panel_prf_torque_actual_value_dat"), named<QLabel>(g, "Panel_grbx_enc_master_dat"),
          named<QLabel>(g, "Panel_pos_mis_dat"), named<QLabel>(g, "Panel_pos_error_dat")})
        EXPECT_EQ(l->text(), "-----") << l->objectName().toStdString();
    for (Vpage* f : std::initializer_list<Vpage*>{v, p, t, g}) {
        EXPECT_FALSE(fb_timer_active(f));
        link.tick(200);
        fb_tick(f);
    }
    EXPECT_TRUE(link.take().empty());
}

}  // namespace
