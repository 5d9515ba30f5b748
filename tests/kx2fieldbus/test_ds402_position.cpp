// The DS402 positioner, position setting, input-x move, homing and interpolation pages
// on the fake link with real widgets: combo value/item mappings both ways, flag-byte
// bits changed alone, editors that follow the drive only while the fieldbus master is
// in control while live values always do, the list of the shown tab polled, range
// refusals, and the drive file window that shows dashes and sends nothing.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QTabWidget>
#include <cstring>

#include "core/Globvar.h"
#include "core/Vpage.h"
#include "kx2fieldbus/Fbpage.h"
#include "kx2/fieldbus/KX2Frm_CanDS402_Position.h"
#include "kx2/main/Kx2treelist.h"
#include "kx2pages/Kx2fakelink.h"
#include "link/Comx.h"
#include "model/Homing.h"
#include "model/Kx2rt.h"
#include "platform/Uix.h"
#include "testutil.h"

namespace {

template <class T>
void put(void* at, T v)
{
    std::memcpy(at, &v, sizeof v);
}
template <class T>
T get(const void* at)
{
    T v;
    std::memcpy(&v, at, sizeof v);
    return v;
}
std::uint8_t* img(int image, std::size_t offset) { return Qx.kx2.par[image].raw + offset; }

class Kx2Ds402Pos : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetDat.language = 1;
        link.set_bus_type(KX2_BUS_CANOPEN);
        link.set_edit_state(0x09);  // the PC edits the drive
        put<std::uint16_t>(img(1, 90), KX2_BUS_CANOPEN);
        area.resize(900, 800);
        area.show();
    }
    void TearDown() override
    {
        for (const _Page_Node* n : nodes())
            for (int image : {0, 1})
                page_destroy(n, image);
    }
    static std::vector<const _Page_Node*> nodes()
    {
        return {&KX2node_ds402_position, &KX2node_ds402_pos_ctrl, &KX2node_ds402_pos_inx, &KX2node_ds402_homing,
                &KX2node_ds402_interp};
    }
    template <class P>
    P* make(const _Page_Node* node, int image)
    {
        page_create(node, image, &area);
        link.take();
        return dynamic_cast<P*>(page_of(node, image));
    }
    // The parameter writes queued since the last take, as (index, value).
    std::vector<std::pair<std::uint16_t, std::uint32_t>> writes()
    {
        std::vector<std::pair<std::uint16_t, std::uint32_t>> w;
        for (const Kx2Request& r : link.take(4))
            w.emplace_back(r.index, r.value);
        return w;
    }
    using Writes = std::vector<std::pair<std::uint16_t, std::uint32_t>>;
    Kx2FakeLink link;
    QWidget area;
};

// Profile type and homing method: drive values to items (values without an item leave
// the combo unselected) and chosen items to the values written.
TEST_F(Kx2Ds402Pos, CombosMapValuesAndItemsBothWays)
{
    auto* pos = make<Vpage>(&KX2node_ds402_position, 0);
    auto* profile = named<QComboBox>(pos, "ComboBox_pos_type_profilo");
    struct Profile {
        std::int16_t value;
        int item;
    } profiles[] = {{-1, 0}, {0, 1}, {3, 2}, {1, -1}, {2, -1}, {-32768, -1}};
    for (const Profile& c : profiles) {
        SCOPED_TRACE(c.value);
        put<std::int16_t>(img(0, 7138), c.value);
        pos->show_values();
        EXPECT_EQ(profile->currentIndex(), c.item);
    }
    EXPECT_TRUE(writes().empty());
    for (int item : {0, 1, 2}) {
        pick(profile, item);
        EXPECT_EQ(get<std::int16_t>(img(0, 7138)), KX2pos_profile_value(item));
        EXPECT_EQ(writes(), (Writes{{0x6086, std::uint16_t(KX2pos_profile_value(item))}}));
    }
    EXPECT_EQ(profile->itemText(0), "[-1] Linear ramp(limit)");

    auto* hom = make<Descpage>(&KX2node_ds402_homing, 0);
    QComboBox* method = named<QComboBox>(hom, "ComboBox_hp_homing_method");
    ASSERT_EQ(method->count(), 36);
    struct Method {
        std::int8_t code;
        int item;
    } methods[] = {{-4, 0},  {0, 4},   {14, 18}, {15, -1}, {16, -1}, {17, 19},
                   {31, -1}, {32, -1}, {35, 35}, {-5, -1}, {127, -1}};
    for (const Method& c : methods) {
        SCOPED_TRACE(int(c.code));
        put<std::int8_t>(img(0, 7152), c.code);
        hom->show_values();
        EXPECT_EQ(method->currentIndex(), c.item);
    }
    pick(method, 19);
    EXPECT_EQ(get<std::int8_t>(img(0, 7152)), 17);
    pick(method, 1);
    EXPECT_EQ(get<std::int8_t>(img(0, 7152)), -3);
    const auto w = link.take(4);
    ASSERT_EQ(w.size(), 2u);
    EXPECT_EQ(w[0].index, 0x6098);
    EXPECT_EQ(std::int8_t(w[0].value), 17);
    EXPECT_EQ(std::int8_t(w[1].value), -3);
    for (int i = 0; i < 36; ++i)
        EXPECT_TRUE(method->itemText(i).startsWith((i < 4 ? "[" : "") + QString::number(KX2homing_methods[i]))) << i;
    EXPECT_EQ(method->itemText(7), "3-Home Switch (i.p.)");
    EXPECT_EQ(method->itemText(21), "19-Home Switch");
}

// The three pages change only their own bit of the shared flag byte and send the whole
// byte; the hex panels show it.
TEST_F(Kx2Ds402Pos, FlagBitsChangeAlone)
{
    put<std::uint8_t>(img(0, 7185), 0xA2);
    auto* ctrl = make<Descpage>(&KX2node_ds402_pos_ctrl, 0);
    auto* inx = make<Descpage>(&KX2node_ds402_pos_inx, 0);
    auto* pos = make<Vpage>(&KX2node_ds402_position, 0);
    EXPECT_FALSE(named<QCheckBox>(ctrl, "CheckBox_enable_pos_limit")->isChecked());
    EXPECT_TRUE(named<QCheckBox>(ctrl, "CheckBox_pos_torque_limit")->isChecked());
    EXPECT_EQ(named<QLabel>(ctrl, "Panel_posflg_lim_pos")->text(), "A2h");
    ASSERT_TRUE(named<QCheckBox>(ctrl, "CheckBox_enable_pos_limit")->isEnabled());

    named<QCheckBox>(ctrl, "CheckBox_enable_pos_limit")->click();
    EXPECT_EQ(writes(), (Writes{{0x201A, 0xA3}}));
    EXPECT_EQ(named<QLabel>(ctrl, "Panel_posflg_torque_lim")->text(), "A3h");
    named<QCheckBox>(ctrl, "CheckBox_pos_torque_limit")->click();
    EXPECT_EQ(writes(), (Writes{{0x201A, 0xA1}}));
    named<QCheckBox>(inx, "CheckBox_enable_inx_tac")->click();
    EXPECT_EQ(writes(), (Writes{{0x201A, 0xA9}}));
    EXPECT_EQ(named<QLabel>(inx, "Panel_flgx_pos")->text(), "A9h");
    pick(named<QComboBox>(pos, "ComboBox_pos_jerk_time"), 1);
    EXPECT_EQ(writes(), (Writes{{0x201A, 0xAD}}));
    EXPECT_EQ(named<QLabel>(pos, "Panel_flgx_pos_jerk_time")->text(), "ADh");

    // A disabled check box ignores a click that slipped through.
    named<QCheckBox>(ctrl, "CheckBox_enable_pos_limit")->setEnabled(false);
    emit named<QCheckBox>(ctrl, "CheckBox_enable_pos_limit")->clicked(false);
    EXPECT_TRUE(writes().empty());
    EXPECT_EQ(*img(0, 7185), 0xAD);
}

// A bit of 201Ah that the master set while it controlled the drive stays when the PC,
// in control again, changes another bit.
TEST_F(Kx2Ds402Pos, PolledFlagBitKeptByTheNextEdit)
{
    put<std::uint8_t>(img(0, 7185), 0x00);
    link.set_edit_state(0x01);
    auto* ctrl = make<Descpage>(&KX2node_ds402_pos_ctrl, 0);
    put<std::uint8_t>(img(4, 7185), 0x08);  // the master turns the input-x move on
    link.tick(10);
    ctrl->tick();
    ASSERT_EQ(*img(0, 7185), 0x08);
    link.set_edit_state(0x09);  // the PC in control: the page opened again edits
    page_destroy(&KX2node_ds402_pos_ctrl, 0);
    ctrl = make<Descpage>(&KX2node_ds402_pos_ctrl, 0);
    ASSERT_TRUE(named<QCheckBox>(ctrl, "CheckBox_enable_pos_limit")->isEnabled());
    named<QCheckBox>(ctrl, "CheckBox_enable_pos_limit")->click();
    EXPECT_EQ(writes(), (Writes{{0x201A, 0x09}}));
    EXPECT_EQ(named<QLabel>(ctrl, "Panel_posflg_lim_pos")->text(), "09h");
}

// Edits and the flag byte follow the drive only while the master is in control; live
// values always.
TEST_F(Kx2Ds402Pos, EditorsFollowTheDriveOnlyUnderTheMaster)
{
    put<std::uint32_t>(img(0, 1344), 100);
    put<std::uint8_t>(img(0, 7185), 0x00);
    auto* ctrl = make<Descpage>(&KX2node_ds402_pos_ctrl, 0);
    put<std::uint32_t>(img(4, 1344), 555);
    put<std::uint8_t>(img(4, 7185), 0x01);
    put<std::int32_t>(&KX2rt.can_6064_l, -123456);
    put<std::int32_t>(&KX2rt.position_error_l, 7);

    link.tick(10);
    ctrl->tick();
    EXPECT_EQ(get<std::uint32_t>(img(0, 1344)), 100u);
    EXPECT_FALSE(named<QCheckBox>(ctrl, "CheckBox_enable_pos_limit")->isChecked());
    EXPECT_EQ(named<QLabel>(ctrl, "Panel_pos_mis_dat")->text(), "-123456");
    EXPECT_EQ(named<QLabel>(ctrl, "Panel_pos_error_dat")->text(), "7");

    link.set_edit_state(0x01);  // the fieldbus master takes over
    link.tick(10);
    ctrl->tick();
    EXPECT_EQ(get<std::uint32_t>(img(0, 1344)), 555u);
    EXPECT_EQ(memo_of(ctrl, "FlowPanel_pos_error_win")->text(), "555");
    EXPECT_TRUE(named<QCheckBox>(ctrl, "CheckBox_enable_pos_limit")->isChecked());
    EXPECT_EQ(named<QLabel>(ctrl, "Panel_posflg_lim_pos")->text(), "01h");
    EXPECT_TRUE(writes().empty());

    // The homing method follows the drive under the master too.
    auto* hom = make<Descpage>(&KX2node_ds402_homing, 0);
    put<std::int8_t>(img(4, 7152), 35);
    link.tick(10);
    hom->tick();
    EXPECT_EQ(named<QComboBox>(hom, "ComboBox_hp_homing_method")->currentIndex(), 35);
    EXPECT_TRUE(writes().empty());
}

// The positioner reads the list of the tab shown: position list on "Position", data
// list on "Data"; the edits of the hidden tab keep their values meanwhile.
TEST_F(Kx2Ds402Pos, OnlyTheShownTabIsPolled)
{
    link.set_edit_state(0x01);
    put<std::int32_t>(img(0, 1728), 10);
    auto* pos = make<Vpage>(&KX2node_ds402_position, 0);
    link.tick(60);
    fb_tick(pos);
    auto reads = link.take(30);
    ASSERT_EQ(reads.size(), 1u);
    ASSERT_EQ(reads[0].entries.size(), 11u);
    EXPECT_EQ(reads[0].entries.front(), (std::pair<std::uint16_t, std::uint8_t>{0x6086, 0}));
    EXPECT_EQ(reads[0].entries.back(), (std::pair<std::uint16_t, std::uint8_t>{0x60B1, 0}));
    link.answer_list();

    named<QTabWidget>(pos, "PageControl_pos")->setCurrentIndex(1);
    link.tick(60);
    fb_tick(pos);
    reads = link.take(30);
    ASSERT_EQ(reads.size(), 1u);
    ASSERT_EQ(reads[0].entries.size(), 6u);
    EXPECT_EQ(reads[0].entries.front(), (std::pair<std::uint16_t, std::uint8_t>{0x6062, 0}));
    link.answer_list();
    put<std::int32_t>(&KX2rt.can_60fc_l, 4242);
    link.tick(10);
    fb_tick(pos);
    EXPECT_EQ(named<QLabel>(pos, "Panel_pos_deman_value_inc_dat")->text(), "4242");
}

// Out-of-range input is refused and the stored value stays: the most negative target
// position, an error time-out and mechanical stop values of 0.
TEST_F(Kx2Ds402Pos, EditorsRefuseOutOfRange)
{
    auto* pos = make<Vpage>(&KX2node_ds402_position, 0);
    auto* ctrl = make<Descpage>(&KX2node_ds402_pos_ctrl, 0);
    auto* hom = make<Descpage>(&KX2node_ds402_homing, 0);
    struct Case {
        Vpage* page;
        QLineEdit* memo;
        const char* text;
        std::size_t offset;
    } refused[] = {{pos, memo_of(pos, "FlowPanel_pos_rif"), "-2147483648", 1728},
                   {pos, memo_of(pos, "FlowPanel_pos_speed"), "0", 1732},
                   {ctrl, memo_of(ctrl, "FlowPanel_pos_error_time_out"), "0", 1352},
                   {hom, memo_of(hom, "FlowPanel_hp_speed_switch_search"), "0", 1628},
                   {hom, memo_of(hom, "FlowPanel_hp_time_bm"), "9", 1644}};
    for (const Case& c : refused) {
        SCOPED_TRACE(c.text);
        put<std::uint32_t>(img(0, c.offset), 0x0000002A);
        c.page->show_values();
        {
            ExpectMessages range([](const UiMessage&) { return true; }, UI_ID_OK, ExpectMessages::Required);
            type_enter_line(c.memo, c.text);
        }
        EXPECT_EQ(get<std::uint32_t>(img(0, c.offset)) & (c.offset == 1352 || c.offset == 1644 ? 0xFFFFu : ~0u), 42u);
    }
    link.take();
    type_enter_line(memo_of(pos, "FlowPanel_pos_rif"), "-2147483647");
    EXPECT_EQ(get<std::int32_t>(img(0, 1728)), -2147483647);
    type_enter_line(memo_of(ctrl, "FlowPanel_pos_error_win"), "0");
    EXPECT_EQ(get<std::uint32_t>(img(0, 1344)), 0u);
    const auto w = writes();
    ASSERT_EQ(w.size(), 2u);
    EXPECT_EQ(w[0].first, 0x607A);
    EXPECT_EQ(w[1].first, 0x6065);

    // the home shift is a 32-bit object: a value beyond 16 bits reaches the drive whole
    type_enter_line(memo_of(hom, "FlowPanel_hp_pos"), "-100000");
    EXPECT_EQ(get<std::int32_t>(img(0, 1624)), -100000);
    const auto shift = link.take(4);
    ASSERT_EQ(shift.size(), 1u);
    EXPECT_EQ(shift[0].index, 0x207B);
    EXPECT_EQ(shift[0].size, 4);
    EXPECT_EQ(std::int32_t(shift[0].value), -100000);
}

// Interpolation page: read-only, takes the drive's values whoever is in control, and
// shows the time units unsigned both when shown and when refreshed.
TEST_F(Kx2Ds402Pos, InterpolationShowsDriveValues)
{
    put<std::uint8_t>(img(0, 7168), 200);
    put<std::int8_t>(img(0, 7169), -3);
    auto* ip = make<Descpage>(&KX2node_ds402_interp, 0);
    EXPECT_EQ(named<QLabel>(ip, "Panel_ip_time_units_dat")->text(), "200");
    EXPECT_EQ(named<QLabel>(ip, "Panel_ip_time_index_dat")->text(), "-3");
    put<std::uint8_t>(img(4, 7168), 250);
    put<std::int16_t>(img(4, 7156), -1);
    put<std::int32_t>(&KX2rt.position_error_l, -9);
    link.tick(60);
    ip->tick();  // the PC is in control (0x09): the values are taken all the same
    EXPECT_EQ(named<QLabel>(ip, "Panel_ip_time_units_dat")->text(), "250");
    EXPECT_EQ(named<QLabel>(ip, "Panel_ip_interpol_mode_select_dat")->text(), "-1");
    EXPECT_EQ(named<QLabel>(ip, "Panel_pos_error_dat")->text(), "-9");
    const auto reads = link.take(30);
    ASSERT_EQ(reads.size(), 1u);
    EXPECT_EQ(reads[0].entries.size(), 6u);
}

// The drive file window shows the file's values, dashes for live values, and sends
// nothing, also on edits.
TEST_F(Kx2Ds402Pos, DriveFileSendsNothing)
{
    put<std::uint8_t>(img(1, 7185), 0x04);
    put<std::int8_t>(img(1, 7152), 17);
    auto* pos = make<Vpage>(&KX2node_ds402_position, 1);
    auto* ctrl = make<Descpage>(&KX2node_ds402_pos_ctrl, 1);
    auto* inx = make<Descpage>(&KX2node_ds402_pos_inx, 1);
    auto* hom = make<Descpage>(&KX2node_ds402_homing, 1);
    auto* ip = make<Descpage>(&KX2node_ds402_interp, 1);
    for (QLabel* l : {named<QLabel>(pos, "Panel_pos_deman_value_dat"), named<QLabel>(pos, "Panel_velocity_offset_dat"),
                      named<QLabel>(ctrl, "Panel_pos_mis_dat"), named<QLabel>(inx, "Panel_pos_error_dat"),
                      named<QLabel>(hom, "Panel_pos_mis_dat"), named<QLabel>(ip, "Panel_pos_mis_dat"),
                      named<QLabel>(ip, "Panel_pos_error_dat")})
        EXPECT_EQ(l->text(), "-----");
    EXPECT_EQ(named<QComboBox>(pos, "ComboBox_pos_jerk_time")->currentIndex(), 1);
    EXPECT_EQ(named<QComboBox>(hom, "ComboBox_hp_homing_method")->currentIndex(), 19);
    for (Vpage* f : std::initializer_list<Vpage*>{pos, ctrl, inx, hom, ip})
        EXPECT_FALSE(fb_timer_active(f));

    named<QCheckBox>(ctrl, "CheckBox_enable_pos_limit")->click();
    pick(named<QComboBox>(hom, "ComboBox_hp_homing_method"), 0);
    pick(named<QComboBox>(pos, "ComboBox_pos_jerk_time"), 0);
    type_enter_line(memo_of(inx, "FlowPanel_pos_tac"), "-5");
    EXPECT_EQ(*img(1, 7185), 0x01);
    EXPECT_EQ(get<std::int8_t>(img(1, 7152)), -4);
    EXPECT_EQ(get<std::int32_t>(img(1, 1748)), -5);
    link.tick(200);
    for (Vpage* f : std::initializer_list<Vpage*>{pos, ctrl, inx, hom, ip})
        fb_tick(f);
    EXPECT_TRUE(link.take().empty());
}

}  // namespace
