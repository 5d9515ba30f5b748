// The fieldbus page frame and the Modbus pages driven through their node callbacks and
// real widgets on the fake link: labels, the edit-state rule, poll spacing and the one
// pending list read, refresh from polled values, the shared-word bit rule, what each
// page's edits write, and the visibility rules.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <functional>
#include <string>

#include "core/Globvar.h"
#include "core/Vpage.h"
#include "kx2/fieldbus/KX2Frm_mdb_control.h"
#include "kx2/fieldbus/KX2Frm_mdb_ctrl.h"
#include "kx2/fieldbus/KX2Frm_mdb_speed_rampe.h"
#include "kx2/fieldbus/KX2Frm_mdb_stm.h"
#include "kx2/main/Kx2treelist.h"
#include "kx2fieldbus/Fbpage.h"
#include "kx2pages/Kx2fakelink.h"
#include "link/Comx.h"
#include "testutil.h"

namespace {

constexpr std::uint32_t NAVY = 0x800000u, BLACK = 0x000000u, INACTIVE = 0xFF000003u;

// The page of a node for an image, as its class.
template <class P>
P* page(const _Page_Node* node, int image)
{
    return dynamic_cast<P*>(page_of(node, image));
}

QString caption(QWidget* w) { return static_cast<Upanel*>(w)->caption(); }
std::uint32_t caption_colour(QWidget* w) { return static_cast<Upanel*>(w)->captionColor(); }

void set_image32(int image, std::size_t offset, std::uint32_t v) { std::memcpy(Qx.kx2.par[image].raw + offset, &v, 4); }

std::uint32_t image32(int image, std::size_t offset)
{
    std::uint32_t v;
    std::memcpy(&v, Qx.kx2.par[image].raw + offset, 4);
    return v;
}

class Kx2Mdb : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetDat.language = 1;
        link.set_bus_type(KX2_BUS_MODBUS);
        area.resize(800, 700);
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
        return {&KX2node_mdb_stm,          &KX2node_mdb_ctrl,    &KX2node_mdb_control,
                &KX2node_mdb_ctrl_var,     &KX2node_mdb_gearbox, &KX2node_mdb_gearbox_aggc,
                &KX2node_mdb_gearbox_sgnc, &KX2node_mdb_rampe,   &KX2node_mdb_torque};
    }
    // Writes queued since the last take, as (register, value).
    std::vector<std::pair<std::uint16_t, std::uint32_t>> writes()
    {
        std::vector<std::pair<std::uint16_t, std::uint32_t>> out;
        for (const Kx2Request& r : link.take(4))
            out.emplace_back(r.index, r.value);
        return out;
    }
    using Writes = std::vector<std::pair<std::uint16_t, std::uint32_t>>;

    Kx2FakeLink link;
    QWidget area;
};

// ---- frame: labels ----------------------------------------------------------------------

// Index part in the style of the fieldbus (a 32-bit value names both registers), the
// name, the unit; no index part without a fieldbus; a combo caption is the bracketed
// register followed by the page's text in the current language.
TEST_F(Kx2Mdb, LabelsFollowTheFieldbusAndLanguage)
{
    struct Case {
        std::uint16_t bus;
        unsigned language;
        const char *decel_op, *win_time, *halt_mode;
    } cases[] = {
        {KX2_BUS_MODBUS, 1, "[0402h,0403h] Decel. operat.", "[041Ch] Vel. window time [ms]",
         "[0419h] Halt option code"},
        {KX2_BUS_MODBUS, 0, "[0402h,0403h] Decel. operat.", "[041Ch] Vel. window time [ms]", "[0419h] Opzioni halt"},
        {KX2_BUS_MODBUS, 2, "[0402h,0403h] Decel. operat.", "[041Ch] Vel. window time [ms]",
         "[0419h] Halt code d'option"},
        {KX2_BUS_NONE, 1, "Decel. operat.", "Vel. window time [ms]", "Halt option code"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.halt_mode));
        link.set_bus_type(c.bus);
        SetDat.language = std::uint8_t(c.language);
        page_create(&KX2node_mdb_ctrl_var, 0, &area);
        Vpage* f = page_of(&KX2node_mdb_ctrl_var, 0);
        EXPECT_EQ(caption(named<QWidget>(f, "FlowPanel_decel_op")), QString::fromUtf8(c.decel_op));
        EXPECT_EQ(caption(named<QWidget>(f, "FlowPanel_vel_win_dtime")), QString::fromUtf8(c.win_time));
        EXPECT_EQ(caption(named<QWidget>(f, "Panel_modo_halt")), QString::fromUtf8(c.halt_mode));
        page_destroy(&KX2node_mdb_ctrl_var, 0);
    }
}

// A language change refills the combo boxes in the new language and keeps the item of
// the image value.
TEST_F(Kx2Mdb, LanguageChangeRefillsCombos)
{
    kx2_set_image16(0, 6412, 2);
    page_create(&KX2node_mdb_ctrl_var, 0, &area);
    auto* halt = named<QComboBox>(page_of(&KX2node_mdb_ctrl_var, 0), "ComboBox_modo_halt");
    EXPECT_EQ(halt->currentText(), "[2] Ramp power on");
    SetDat.language = 2;
    page_set_texts(&KX2node_mdb_ctrl_var, 0);
    EXPECT_EQ(halt->currentText(), "[2] Rampe power on");
    EXPECT_TRUE(link.take(4).empty()) << "refilling is no user change";
}

// ---- frame: edit state ------------------------------------------------------------------

// Grey and disabled while no drive answers; navy caption and disabled while the
// fieldbus master controls a Modbus drive; editable otherwise, and without a fieldbus
// even while the drive's status word says a master is in control. The file-window copy
// is never disabled.
TEST_F(Kx2Mdb, EditStateRule)
{
    struct Case {
        std::uint16_t bus;
        std::uint8_t e;
        bool enabled;
        std::uint32_t caption;
    } cases[] = {
        {KX2_BUS_MODBUS, 0x00, false, INACTIVE}, {KX2_BUS_MODBUS, 0x01, false, NAVY},
        {KX2_BUS_MODBUS, 0x09, true, BLACK},     {KX2_BUS_MODBUS, 0x0B, true, BLACK},
        {KX2_BUS_NONE, 0x01, true, BLACK},       {KX2_BUS_NONE, 0x00, false, INACTIVE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("bus " + std::to_string(c.bus) + " edit state " + std::to_string(c.e));
        link.set_bus_type(c.bus);
        link.set_edit_state(c.e);
        page_create(&KX2node_mdb_torque, 0, &area);
        page_create(&KX2node_mdb_torque, 1, &area);
        Vpage* f = page_of(&KX2node_mdb_torque, 0);
        EXPECT_EQ(memo_of(f, "FlowPanel_coppia_interna")->isEnabled(), c.enabled);
        EXPECT_EQ(caption_colour(named<QWidget>(f, "FlowPanel_coppia_interna")), c.caption);
        EXPECT_EQ(named<QComboBox>(f, "ComboBox_rif_coppia")->isEnabled(), c.enabled);
        EXPECT_EQ(caption_colour(named<QWidget>(f, "Panel_tipo_coppia")), c.caption);
        Vpage* file = page_of(&KX2node_mdb_torque, 1);
        EXPECT_TRUE(memo_of(file, "FlowPanel_coppia_interna")->isEnabled());
        EXPECT_TRUE(named<QComboBox>(file, "ComboBox_rif_coppia")->isEnabled());
        page_destroy(&KX2node_mdb_torque, 0);
        page_destroy(&KX2node_mdb_torque, 1);
    }
}

// ---- frame: polling ---------------------------------------------------------------------

// One list read per spacing with the Modbus class of its first entry; a read refused
// while another is pending leaves the last-request time, and goes out on the next tick
// once the other one ended.
TEST_F(Kx2Mdb, PollSpacingAndOnePendingRead)
{
    page_create(&KX2node_mdb_torque, 0, &area);
    Vpage* f = page_of(&KX2node_mdb_torque, 0);
    ASSERT_TRUE(fb_timer_active(f));
    EXPECT_EQ(fb_timer(f)->interval(), 10);
    link.take();
    const std::int64_t t0 = link.now();
    std::vector<std::int64_t> sent;
    auto run = [&](int ticks, bool answer) {
        for (int i = 0; i < ticks; ++i) {
            fb_tick(f);
            for (const Kx2Request& r : link.take(30)) {
                sent.push_back(link.now() - t0);
                EXPECT_EQ(r.cls, KX2_DICT_MODBUS);
                EXPECT_EQ(r.entries, (std::vector<std::pair<std::uint16_t, std::uint8_t>>{
                                         {0x0800, 0}, {0x0200, 0}, {0x0801, 0}, {0x0802, 0}, {0x0803, 0}}));
            }
            if (answer)
                link.answer_list();
            link.tick(10);
        }
    };
    run(13, true);  // 0 .. 120 ms
    EXPECT_EQ(sent, (std::vector<std::int64_t>{0, 60, 120}));
    run(13, false);  // 130 .. 250: the read of 180 stays pending, 240 and 250 are refused
    EXPECT_EQ(sent, (std::vector<std::int64_t>{0, 60, 120, 180}));
    link.answer_list();
    run(1, true);  // 260: the refusals left the time of 180, so the next read goes out at once
    EXPECT_EQ(sent.back(), 260);
}

// A page whose create starts the spacing (Control Setting, 100 ms) sends its first
// read only more than 100 ms after it appeared; with no drive connected the read
// counts as accepted without a frame.
TEST_F(Kx2Mdb, CreateStartsTheSpacingAndOfflineReadsCount)
{
    page_create(&KX2node_mdb_ctrl_var, 0, &area);
    Vpage* f = page_of(&KX2node_mdb_ctrl_var, 0);
    link.take();
    for (int i = 0; i < 10; ++i) {
        link.tick(10);
        fb_tick(f);
    }
    EXPECT_TRUE(link.take(30).empty()) << "100 ms is not more than 100";
    link.tick(1);
    fb_tick(f);
    auto reads = link.take(30);
    ASSERT_EQ(reads.size(), 1u);
    EXPECT_EQ(reads[0].entries.size(), 15u);
    // A 32-bit value by its two registers, the high word's first.
    EXPECT_EQ(reads[0].entries[0], (std::pair<std::uint16_t, std::uint8_t>{0x0402, 0}));
    EXPECT_EQ(reads[0].entries[1], (std::pair<std::uint16_t, std::uint8_t>{0x0403, 0}));
    link.answer_list();
    link.set_connected(false);
    link.tick(101);
    fb_tick(f);  // accepted without a frame
    EXPECT_TRUE(link.take(30).empty());
    link.set_connected(true);
    link.tick(50);
    fb_tick(f);
    EXPECT_TRUE(link.take(30).empty()) << "the offline read moved the last-request time";
    link.tick(51);
    fb_tick(f);
    EXPECT_EQ(link.take(30).size(), 1u);
}

// ---- frame: refresh and the shared-word bit rule ----------------------------------------

// Polled values reach the controls only while the image was read, the fieldbus master
// controls the drive and the drive has a fieldbus; a combo selected by the refresh
// sends nothing, and a shared word is taken whole (a later write of the page's bit then
// carries the drive's other bits).
TEST_F(Kx2Mdb, RefreshTakesSharedWordsWholeUnderTheMaster)
{
    struct Case {
        std::uint16_t bus;
        std::uint8_t e;
        bool image_read;
        bool taken;
    } cases[] = {{KX2_BUS_MODBUS, 0x01, true, true},
                 {KX2_BUS_MODBUS, 0x09, true, false},
                 {KX2_BUS_NONE, 0x01, true, false},
                 {KX2_BUS_MODBUS, 0x01, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE("bus " + std::to_string(c.bus) + " e " + std::to_string(c.e));
        link.set_bus_type(c.bus);
        link.set_edit_state(c.e);
        link.set_image_read(true);
        kx2_set_image16(0, 5364, 0x00F0);
        kx2_set_image16(0, 5370, 100);
        page_create(&KX2node_mdb_torque, 0, &area);
        Vpage* f = page_of(&KX2node_mdb_torque, 0);
        link.set_image_read(c.image_read);
        link.set_polled16(5364, 0x0F01);  // the drive's word: bit 0 set, other bits its own
        link.set_polled16(5370, 0xFF38);  // -20.0 %
        link.tick(10);
        fb_tick(f);
        EXPECT_EQ(kx2_image16(0, 5364), c.taken ? 0x0F01 : 0x00F0);
        EXPECT_EQ(named<QComboBox>(f, "ComboBox_rif_coppia")->currentIndex(), c.taken ? 1 : 0);
        EXPECT_EQ(named<QTabWidget>(f, "PageControl_rif_coppia")->currentIndex(), 0)
            << "a polled change keeps the tab sheet";
        EXPECT_EQ(kx2_image16(0, 5370), c.taken ? 0xFF38 : 100);
        EXPECT_TRUE(link.take(4).empty());
        link.answer_list();
        page_destroy(&KX2node_mdb_torque, 0);
    }
}

// Every control of a shared word changes only its own bit and writes the whole word;
// on the file-window copy the same change stays in image 1.
TEST_F(Kx2Mdb, SharedWordBits)
{
    struct Case {
        const char* name;
        const _Page_Node* node;
        std::size_t offset;
        std::uint16_t reg;
        std::uint16_t before, after;
        std::function<void(int)> act;
    } cases[] = {
        {"torque reference", &KX2node_mdb_torque, 5364, 0x0800, 0xA5A4, 0xA5A5,
         [](int i) { pick(named<QComboBox>(page_of(&KX2node_mdb_torque, i), "ComboBox_rif_coppia"), 1); }},
        {"analog input 1", &KX2node_mdb_torque, 1360, 0x0200, 0x1231, 0x1235,
         [](int i) { pick(named<QComboBox>(page_of(&KX2node_mdb_torque, i), "ComboBox_set_type_input_6"), 1); }},
        {"ramps", &KX2node_mdb_rampe, 1590, 0x0500, 0x0007, 0x000F,
         [](int i) { page<TKX2Frame_mdb_speed_rampe>(&KX2node_mdb_rampe, i)->CheckBox_enable_rampe->click(); }},
        {"S ramps", &KX2node_mdb_rampe, 1590, 0x0500, 0xFFFF, 0xFFEF,
         [](int i) { page<TKX2Frame_mdb_speed_rampe>(&KX2node_mdb_rampe, i)->CheckBox_enable_rampe_S->click(); }},
        {"position type", &KX2node_mdb_gearbox_sgnc, 1664, 0x0700, 0x8000, 0x8001,
         [](int i) {
             pick(named<QComboBox>(page_of(&KX2node_mdb_gearbox_sgnc, i), "ComboBox_grbx_pos_sgnc_as_rel"), 1);
         }},
    };
    link.set_edit_state(0x09);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int image : {0, 1}) {
            kx2_set_image16(image, c.offset, c.before);
            page_create(c.node, image, &area);
            link.take();
            c.act(image);
            EXPECT_EQ(kx2_image16(image, c.offset), c.after);
            EXPECT_EQ(writes(), (image == 0 ? Writes{{c.reg, c.after}} : Writes{}));
            page_destroy(c.node, image);
        }
    }
}

// The Disengaging page shows the whole position type word beside its combo box: at each
// show (either image), and again when the drive's word comes in; after a pick the panel
// keeps the word it showed until the next show.
TEST_F(Kx2Mdb, PositionTypeWordPanel)
{
    kx2_set_image16(0, 1664, 0x8000);
    kx2_set_image16(1, 1664, 0x1234);
    page_create(&KX2node_mdb_gearbox_sgnc, 0, &area);
    page_create(&KX2node_mdb_gearbox_sgnc, 1, &area);
    Vpage* f = page_of(&KX2node_mdb_gearbox_sgnc, 0);
    auto* word = named<QLabel>(f, "Panel_par_cm_vel_flg_dat_pos_sgnc_as_rel");
    ASSERT_TRUE(word);
    EXPECT_EQ(word->text(), "8000h");
    EXPECT_EQ(named<QLabel>(page_of(&KX2node_mdb_gearbox_sgnc, 1), "Panel_par_cm_vel_flg_dat_pos_sgnc_as_rel")->text(),
              "1234h");

    link.set_edit_state(0x09);
    pick(named<QComboBox>(f, "ComboBox_grbx_pos_sgnc_as_rel"), 1);
    EXPECT_EQ(kx2_image16(0, 1664), 0x8001);
    link.tick(10);
    fb_tick(f);
    EXPECT_EQ(word->text(), "8000h");
    page_show_values(&KX2node_mdb_gearbox_sgnc, 0);
    EXPECT_EQ(word->text(), "8001h");

    link.set_edit_state(0x01);
    link.set_polled16(1664, 0x0F00);  // bit 0 cleared by the drive, other bits its own
    link.tick(10);
    fb_tick(f);
    EXPECT_EQ(kx2_image16(0, 1664), 0x0F00);
    EXPECT_EQ(word->text(), "0F00h");
}

// ---- pages: what edits write ------------------------------------------------------------

// A typed value lands in its field and goes out as one write (a 32-bit value from the
// first register of its pair).
TEST_F(Kx2Mdb, EditorsWriteTheirRegisters)
{
    struct Case {
        const char* name;
        const _Page_Node* node;
        std::function<QLineEdit*()> edit;
        const char* text;
        std::size_t offset;
        int width;
        std::uint32_t raw;
        std::uint16_t reg;
    } cases[] = {
        {"halt deceleration", &KX2node_mdb_ctrl_var,
         [] { return memo_of(page_of(&KX2node_mdb_ctrl_var, 0), "FlowPanel_decel_halt"); }, "250000", 6388, 4, 250000,
         0x0404},
        {"fault torque limit", &KX2node_mdb_ctrl_var,
         [] { return memo_of(page_of(&KX2node_mdb_ctrl_var, 0), "FlowPanel_emerg_lim_torque"); }, "12.5", 6400, 2, 125,
         0x0418},
        {"ratio numerator", &KX2node_mdb_gearbox,
         [] { return memo_of(page_of(&KX2node_mdb_gearbox, 0), "FlowPanel_grbx_ratio_num"); }, "-32768", 1666, 2,
         0x8000, 0x0701},
        {"encoder impulses", &KX2node_mdb_gearbox,
         [] { return memo_of(page_of(&KX2node_mdb_gearbox, 0), "FlowPanel_grbx_enc_imp"); }, "268435456", 1676, 4,
         268435456, 0x0706},
        {"engaging jerk", &KX2node_mdb_gearbox_aggc,
         [] { return memo_of(page_of(&KX2node_mdb_gearbox_aggc, 0), "FlowPanel_grbx_vel_aggc_jerk"); }, "2147483647",
         1684, 4, 2147483647u, 0x070A},
        {"disengaging position", &KX2node_mdb_gearbox_sgnc,
         [] { return memo_of(page_of(&KX2node_mdb_gearbox_sgnc, 0), "FlowPanel_grbx_pos_sgnc_quota"); }, "-5", 1704, 4,
         0xFFFFFFFBu, 0x0712},
        {"CCW deceleration", &KX2node_mdb_rampe,
         [] { return page<TKX2Frame_mdb_speed_rampe>(&KX2node_mdb_rampe, 0)->decel_ccw->memo; }, "777", 1580, 4, 777,
         0x0519},
        {"internal torque", &KX2node_mdb_torque,
         [] { return memo_of(page_of(&KX2node_mdb_torque, 0), "FlowPanel_coppia_interna"); }, "-250.0", 5370, 2, 0xF63C,
         0x0803},
    };
    link.set_edit_state(0x09);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        page_create(c.node, 0, &area);
        link.take();
        QString text = QString::fromLatin1(c.text).replace('.', memoupdwx::decimal_separator());
        type_enter(c.edit(), text);
        const std::uint32_t v = c.width == 4 ? image32(0, c.offset) : kx2_image16(0, c.offset);
        EXPECT_EQ(v, c.raw);
        auto w = link.take(4);
        ASSERT_EQ(w.size(), 1u);
        EXPECT_EQ(w[0].index, c.reg);
        page_destroy(c.node, 0);
    }
}

// Values outside the registers' ranges are refused with the range message.
TEST_F(Kx2Mdb, EditorsRefuseOutOfRange)
{
    link.set_edit_state(0x09);
    page_create(&KX2node_mdb_torque, 0, &area);
    kx2_set_image16(0, 5370, 10);
    page_show_values(&KX2node_mdb_torque, 0);
    link.take();
    {
        ExpectMessages range([](const UiMessage&) { return true; }, UI_ID_OK, ExpectMessages::Required);
        type_enter(memo_of(page_of(&KX2node_mdb_torque, 0), "FlowPanel_coppia_interna"),
                   "250" + QString(memoupdwx::decimal_separator()) + "1");
    }
    EXPECT_EQ(kx2_image16(0, 5370), 10);
    for (const Kx2Request& r : link.take(4))  // the edit may send its value again, never the refused one
        EXPECT_EQ(r.value, 10u);
}

// Combo boxes store the item as the value and send it; the file window sends nothing.
TEST_F(Kx2Mdb, CombosWriteTheirValue)
{
    struct Case {
        const _Page_Node* node;
        std::function<QComboBox*(int)> box;
        int item;
        std::size_t offset;
        std::uint16_t reg;
    } cases[] = {
        {&KX2node_mdb_ctrl_var,
         [](int i) { return named<QComboBox>(page_of(&KX2node_mdb_ctrl_var, i), "ComboBox_modo_com_time_out"); }, 2,
         6410, 0x0411},
        {&KX2node_mdb_ctrl_var,
         [](int i) { return named<QComboBox>(page_of(&KX2node_mdb_ctrl_var, i), "ComboBox_modo_fault_reaction"); }, 1,
         6402, 0x0415},
        {&KX2node_mdb_gearbox,
         [](int i) { return named<QComboBox>(page_of(&KX2node_mdb_gearbox, i), "ComboBox_grbx_mode_enc"); }, 2, 1674,
         0x0705},
        {&KX2node_mdb_gearbox_aggc,
         [](int i) { return named<QComboBox>(page_of(&KX2node_mdb_gearbox_aggc, i), "ComboBox_grbx_mode_aggc"); }, 1,
         1670, 0x0703},
        {&KX2node_mdb_gearbox_sgnc,
         [](int i) { return named<QComboBox>(page_of(&KX2node_mdb_gearbox_sgnc, i), "ComboBox_grbx_mode_sgnc"); }, 2,
         1672, 0x0704},
    };
    link.set_edit_state(0x09);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reg);
        for (int image : {0, 1}) {
            kx2_set_image16(image, c.offset, 0);
            page_create(c.node, image, &area);
            link.take();
            pick(c.box(image), c.item);
            EXPECT_EQ(kx2_image16(image, c.offset), c.item);
            EXPECT_EQ(writes(), (image == 0 ? Writes{{c.reg, std::uint32_t(c.item)}} : Writes{}));
            page_destroy(c.node, image);
        }
    }
}

// The send button of the gear box page repeats the phase-shift write even unchanged.
TEST_F(Kx2Mdb, PhaseShiftButtonSendsAgain)
{
    link.set_edit_state(0x09);
    set_image32(0, 1456, 1234);
    page_create(&KX2node_mdb_gearbox, 0, &area);
    link.take();
    for (int i = 0; i < 2; ++i) {
        named<QPushButton>(page_of(&KX2node_mdb_gearbox, 0), "BitBtn_invia_sfasamento")->click();
        EXPECT_EQ(writes(), (Writes{{0x0444, 1234}}));
    }
}

// ---- pages: visibility ------------------------------------------------------------------

TEST_F(Kx2Mdb, VisibilityRules)
{
    struct Case {
        const char* name;
        std::uint16_t bus;
        int image;
        const _Page_Node* node;
        std::function<bool()> check;
    } cases[] = {
        {"control setting with fieldbus", KX2_BUS_MODBUS, 0, &KX2node_mdb_ctrl_var,
         [] {
             Vpage* f = page_of(&KX2node_mdb_ctrl_var, 0);
             return !named<QWidget>(f, "FlowPanel_decel_op")->isHidden() &&
                    !named<QWidget>(f, "GroupBox_timeout_comunicazione")->isHidden() &&
                    !named<QWidget>(f, "GroupBox_verification_speed")->isHidden() &&
                    !named<QWidget>(f, "GroupBox_halt")->isHidden();
         }},
        {"control setting without fieldbus", KX2_BUS_NONE, 0, &KX2node_mdb_ctrl_var,
         [] {
             Vpage* f = page_of(&KX2node_mdb_ctrl_var, 0);
             return named<QWidget>(f, "FlowPanel_decel_op")->isHidden() &&
                    named<QWidget>(f, "GroupBox_timeout_comunicazione")->isHidden() &&
                    named<QWidget>(f, "GroupBox_verification_speed")->isHidden() &&
                    !named<QWidget>(f, "GroupBox_halt")->isHidden() &&
                    !named<QWidget>(f, "GroupBox_fault_reaction")->isHidden();
         }},
        {"gear box in the drive window", KX2_BUS_MODBUS, 0, &KX2node_mdb_gearbox,
         [] { return !named<QWidget>(page_of(&KX2node_mdb_gearbox, 0), "Panel_invia_sfasa")->isHidden(); }},
        {"gear box in the file window", KX2_BUS_MODBUS, 1, &KX2node_mdb_gearbox,
         [] {
             Vpage* f = page_of(&KX2node_mdb_gearbox, 1);
             return named<QWidget>(f, "Panel_invia_sfasa")->isHidden() &&
                    named<QLabel>(f, "Panel_grbx_enc_master_dat")->text() == "-----" && !fb_timer_active(f);
         }},
        {"state page in the file window", KX2_BUS_MODBUS, 1, &KX2node_mdb_stm,
         [] {
             auto* f = page<TKX2Frame_mdb_stm>(&KX2node_mdb_stm, 1);
             return f->status_word->text() == "-----" && f->Panel_state_machine_dat->text() == "-----" &&
                    !fb_timer_active(f);
         }},
        {"control page in the file window", KX2_BUS_MODBUS, 1, &KX2node_mdb_ctrl,
         [] { return page<TKX2Frame_mdb_ctrl>(&KX2node_mdb_ctrl, 1)->Panel_status_word_aux_dat->text() == "----"; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        link.set_bus_type(c.bus);
        page_create(c.node, c.image, &area);
        EXPECT_TRUE(c.check());
        page_destroy(c.node, c.image);
    }
}

// ---- state and control pages ------------------------------------------------------------

void set_status(std::uint16_t status, std::uint16_t control)
{
    std::memcpy(reinterpret_cast<std::uint8_t*>(&Qx.kx2.link.stat) + 8, &status, 2);
    std::memcpy(reinterpret_cast<std::uint8_t*>(&Qx.kx2.link.stat) + 10, &control, 2);
}

// The state follows the status word; the panels blank once when the link stops.
TEST_F(Kx2Mdb, StatePageFollowsTheStatusWord)
{
    page_create(&KX2node_mdb_stm, 0, &area);
    TKX2Frame_mdb_stm* f = page<TKX2Frame_mdb_stm>(&KX2node_mdb_stm, 0);
    struct Case {
        std::uint16_t sw;
        const char* state;
    } cases[] = {
        {0x0017, "Fault"}, {0x4000, "Fault reaction"}, {0x0000, "Switch on disabled"}, {0x0003, "Operation enabled"}};
    for (const Case& c : cases) {
        set_status(c.sw, 0x000F);
        f->tick();
        EXPECT_EQ(f->Panel_state_machine_dat->text(), c.state);
        EXPECT_EQ(f->status_word->text(), KX2page_hex_word(c.sw));
        EXPECT_EQ(f->control_word->text(), "000Fh");
    }
    Qx.kx2.link.link_state = 0;
    f->tick();
    EXPECT_EQ(f->status_word->text(), "-----");
    f->status_word->setText("x");
    f->tick();
    EXPECT_EQ(f->status_word->text(), "x") << "blanked once, not on every tick";
}

// The Control page names the bits by the control mode; mode 9 shows the names of 0.
TEST(Kx2MdbCtrl, BitNamesByMode)
{
    EXPECT_STREQ(KX2mdb_ctrl_word_bits(2)[4].name[1], "Enable axis");
    EXPECT_STREQ(KX2mdb_ctrl_word_bits(5)[13].name[2], "Bit5 - S\u00e9lection");
    EXPECT_EQ(KX2mdb_ctrl_word_bits(0)[4].used, 0);
    EXPECT_STREQ(KX2mdb_status_word_bits(7)[5].name[0], "Esecuzione Camma");
    EXPECT_EQ(KX2mdb_status_word_bits(1)[15].used, 0);
    EXPECT_EQ(KX2mdb_status_word_bits(0)[15].used, 1);
    EXPECT_STREQ(KX2mdb_status_aux_bits(4)[1].name[1], "Home Position");
    EXPECT_STREQ(KX2mdb_status_aux_bits(4)[1].name[0], "Ricerca Home");
    EXPECT_EQ(KX2mdb_status_aux_bits(8)[0].used, 0);
    EXPECT_EQ(KX2mdb_ctrl_word_bits(9), KX2mdb_ctrl_word_bits(0));
}

// The Control page polls the auxiliary status word with 0501h and 0621h, 40 ms ticks.
TEST_F(Kx2Mdb, ControlPageShowsPolledAuxWord)
{
    page_create(&KX2node_mdb_ctrl, 0, &area);
    TKX2Frame_mdb_ctrl* f = page<TKX2Frame_mdb_ctrl>(&KX2node_mdb_ctrl, 0);
    EXPECT_EQ(fb_timer(f)->interval(), 40);
    link.take();
    KX2rt.mdb_0302_l = 0x0011;
    f->tick();
    EXPECT_EQ(f->Panel_status_word_aux_dat->text(), "0011h");
    auto reads = link.take(30);
    ASSERT_EQ(reads.size(), 1u);
    EXPECT_EQ(reads[0].entries,
              (std::vector<std::pair<std::uint16_t, std::uint8_t>>{{0x0302, 0}, {0x0501, 0}, {0x0621, 0}}));
}

// Changing the control type in the file window changes image 1 only; in the drive
// window it refreshes the I/O panels before it sends 0401h.
TEST_F(Kx2Mdb, ControlTypeChange)
{
    static int refreshed = 0;
    refreshed = 0;
    auto saved = KX2page_main.refresh_io_panels;
    KX2page_main.refresh_io_panels = [] { ++refreshed; };
    link.set_edit_state(0x09);
    for (int image : {1, 0}) {
        kx2_set_image16(image, 6404, 0);
        page_create(&KX2node_mdb_control, image, &area);
        link.take();
        QComboBox* box = page<TKX2Frame_mdb_control>(&KX2node_mdb_control, image)->ComboBox_type_control;
        box->setCurrentIndex(3);
        emit box->activated(3);
        EXPECT_EQ(kx2_image16(image, 6404), 3);
        EXPECT_EQ(refreshed, image == 0 ? 1 : 0);
        EXPECT_EQ(writes(), (image == 0 ? Writes{{0x0401, 3}} : Writes{}));
    }
    KX2page_main.refresh_io_panels = saved;
}

// A control type changed by the master shows after the next poll.
TEST_F(Kx2Mdb, ControlTypeFollowsTheMaster)
{
    kx2_set_image16(0, 6404, 0);
    page_create(&KX2node_mdb_control, 0, &area);
    link.set_polled16(6404, 2);
    page<TKX2Frame_mdb_control>(&KX2node_mdb_control, 0)->tick();
    EXPECT_EQ(kx2_image16(0, 6404), 2);
    EXPECT_EQ(page<TKX2Frame_mdb_control>(&KX2node_mdb_control, 0)->ComboBox_type_control->currentIndex(), 2);
    EXPECT_TRUE(link.take(4).empty());
}

// ---- ramps ------------------------------------------------------------------------------

TEST(Kx2MdbRamps, SegmentEnds)
{
    KX2mdb_canvas c;
    KX2mdb_draw_ramp_segment(c, 18, 196, 5, 10, 1);
    EXPECT_EQ(c.pen, QPoint(23, 186));
    KX2mdb_draw_ramp_segment(c, 18, 15, 5, 10, 2);
    EXPECT_EQ(c.pen, QPoint(23, 26));
}

// Changing only the CW deceleration emphasises the deceleration; a CCW change switches
// to the CCW sheet and draws downwards; the jerk alone emphasises the jerk phases.
TEST_F(Kx2Mdb, RampChangeWatch)
{
    set_image32(0, 1568, 1000);
    set_image32(0, 1572, 1000);
    set_image32(0, 1576, 1000);
    set_image32(0, 1580, 1000);
    set_image32(0, 1584, 500);
    link.set_edit_state(0x09);
    page_create(&KX2node_mdb_rampe, 0, &area);
    TKX2Frame_mdb_speed_rampe* f = page<TKX2Frame_mdb_speed_rampe>(&KX2node_mdb_rampe, 0);
    f->tick();
    EXPECT_EQ(f->drawing.emphasis, 3) << "the jerk is not recorded on show";
    type_enter(f->decel_cw, "2000");
    f->tick();
    EXPECT_EQ(f->drawing.emphasis, 2);
    EXPECT_EQ(f->drawing.direction, 1);
    type_enter(f->accel_cw, "3000");
    f->tick();
    EXPECT_EQ(f->drawing.emphasis, 1);
    set_image32(0, 1576, 4000);  // as if polled back from the master
    f->tick();
    EXPECT_EQ(f->PageControl_rampe->currentIndex(), 1);
    EXPECT_EQ(f->drawing.direction, 2);
    EXPECT_EQ(f->drawing.acc, 4000u);
    f->tick();
    EXPECT_EQ(f->drawing.direction, 2) << "nothing changed, nothing redrawn";
}

}  // namespace
