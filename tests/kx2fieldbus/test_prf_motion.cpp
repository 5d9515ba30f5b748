// The Profidrive digital input, touch probe, speed, torque and moving-average pages on
// the fake link, with real widgets: input functions held by one input at most (the
// released input sent first), rows and object lists by product line, bit-only takeover
// of shared words, touch-probe bits, edit ranges, the drive file and link loss.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <cstdlib>
#include <cstring>

#include "core/Globvar.h"
#include "core/Vpage.h"
#include "kx2/fieldbus/KX2Frm_PrfDrv_Motion.h"
#include "kx2/fieldbus/KX2Frm_PrfDrv_TouchProbe.h"
#include "kx2/fieldbus/KX2Frm_PrfDrv_input.h"
#include "kx2/main/Kx2treelist.h"
#include "kx2fieldbus/Fbpage.h"
#include "kx2pages/Kx2fakelink.h"
#include "link/Comx.h"
#include "testutil.h"

namespace {

constexpr std::size_t NET_FUNC[5] = {7381, 7382, 7383, 7878, 7879};
constexpr std::size_t NET_SETTING = 7380, OFF_SHARED = 1466, BUS_SETTING = 7892, OFF_TOUCH = 7872, OFF_MEDIA = 7332,
                      OFF_SPEED_REF = 7370;

void set_line(unsigned line) { SetDat.kx2_flags = std::uint8_t((SetDat.kx2_flags & ~0x18u) | (line << 3)); }

std::int32_t image_value(int image, std::size_t offset, int size)
{
    if (size == 4) {
        std::int32_t v;
        std::memcpy(&v, Qx.kx2.par[image].raw + offset, 4);
        return v;
    }
    return std::int16_t(kx2_image16(image, offset));
}

class Kx2PrfPages : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetDat.language = 1;
        set_line(0);
        bus(KX2_BUS_PROFINET);
        link.set_edit_state(0x09);  // PC in control
        Qx.kx2.cur_image = 0;
        for (int image : {0, 1, 4}) {
            for (std::size_t off : NET_FUNC)
                Qx.kx2.par[image].raw[off] = 0;
            Qx.kx2.par[image].raw[NET_SETTING] = 0;
        }
        KX2rt.tp_status = KX2rt.tp_status_l = 0;
        area.resize(900, 1000);
        area.show();
    }
    void TearDown() override
    {
        for (const _Page_Node* node : nodes)
            for (int image : {0, 1})
                page_destroy(node, image);
        set_line(0);
    }
    void bus(std::uint16_t type)
    {
        link.set_bus_type(type);
        kx2_set_image16(1, 90, type);
    }
    template <class T>
    T* make(const _Page_Node* node, int image)
    {
        page_create(node, image, &area);
        link.take();
        auto* page = dynamic_cast<T*>(page_of(node, image));
        // VANTREL_SHOTS=dir: the page as the user sees it, for review.
        if (const char* dir = std::getenv("VANTREL_SHOTS"); dir && page)
            page->grab().save(QStringLiteral("%1/prf_%2_%3_l%4_i%5.png")
                                  .arg(QString::fromLocal8Bit(dir), QString::fromUtf8(page_node_title(node, 1)),
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name())
                                  .arg((SetDat.kx2_flags >> 3) & 3)
                                  .arg(image));
        return page;
    }
    const _Page_Node* const nodes[8] = {&KX2node_prfnet_input,  &KX2node_prfbus_input,   &KX2node_prfnet_touch,
                                        &KX2node_prfnet_vel,    &KX2node_prfbus_vel_dig, &KX2node_prfbus_vel_an,
                                        &KX2node_prfbus_torque, &KX2node_prfbus_avg};
    Kx2FakeLink link;
    QWidget area;
};

// The rows, function lists and polled list of the Profinet page follow the product line.
TEST_F(Kx2PrfPages, InputRowsAndListByProductLine)
{
    const struct {
        unsigned line;
        int counts[5];
        std::size_t list;
    } cases[] = {
        {0, {3, 5, 5, 0, 0}, 12},
        {1, {3, 5, 5, 0, 0}, 12},
        {2, {3, 3, 3, 5, 5}, 15},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        set_line(c.line);
        auto* p = make<TKX2Frame_PrfNet_input>(&KX2node_prfnet_input, 0);
        ASSERT_NE(p, nullptr);
        for (unsigned k = 0; k < 5; ++k) {
            EXPECT_EQ(p->Panel_input_set[k]->isVisibleTo(p), c.counts[k] > 0);
            if (c.counts[k] > 0) {
                EXPECT_EQ(p->ComboBox_input_set[k]->count(), c.counts[k]);
            }
        }
        EXPECT_EQ(p->out2->panel->isVisibleTo(p), c.line == 1);
        EXPECT_EQ(p->Panel_adc_dat[2]->isVisibleTo(p), c.line == 2);
        link.tick(60);
        p->tick();
        const auto reads = link.take(30);
        ASSERT_EQ(reads.size(), 1u);
        ASSERT_EQ(reads[0].entries.size(), c.list);
        EXPECT_EQ(reads[0].entries[0].first, 200);  // the input word first
        EXPECT_EQ(reads[0].entries[2].first, 203);
        link.answer_list();
        page_destroy(&KX2node_prfnet_input, 0);
    }
}

// Every level combo of the Profinet input page names its input and the parameter it
// sets: the level word's (I.0, I.1) and the setting byte's (I.2 .. I.5), in each language.
TEST_F(Kx2PrfPages, InputLevelHints)
{
    set_line(0);
    const char* const words[3][2] = {
        {"Polarit\u00e0", "Indirizzo"}, {"Polarity", "Address"}, {"Polarit\u00e9", "Adresse"}};
    for (unsigned lang = 0; lang < 3; ++lang) {
        SCOPED_TRACE(lang);
        SetDat.language = std::uint8_t(lang);
        auto* p = make<TKX2Frame_PrfNet_input>(&KX2node_prfnet_input, 0);
        ASSERT_NE(p, nullptr);
        const std::pair<Kx2fb_combo*, const char*> hints[6] = {{p->polarity[0], " I.0 - "}, {p->polarity[1], " I.1 - "},
                                                               {p->cw_volt, " I.2 - "},     {p->ccw_volt, " I.3 - "},
                                                               {p->home_volt, " I.4 - "},   {p->in5_volt, " I.5 - "}};
        for (const auto& [c, input] : hints) {
            const QString prefix =
                QString::fromUtf8(words[lang][0]) + input + QString::fromUtf8(words[lang][1]) + ": [";
            EXPECT_TRUE(c->box->toolTip().startsWith(prefix)) << c->box->toolTip().toStdString();
            EXPECT_TRUE(c->box->toolTip().contains(c == p->polarity[0] || c == p->polarity[1] ? "437" : "203"))
                << c->box->toolTip().toStdString();
        }
        page_destroy(&KX2node_prfnet_input, 0);
    }
    SetDat.language = 1;
}

// A function other than "Null-Off" belongs to one input: the input that gives it up is
// written before the one that takes it; "Null-Off" never changes another input.
TEST_F(Kx2PrfPages, InputFunctionExclusivity)
{
    const struct {
        unsigned line, input;
        int item;
        std::uint8_t before[5], after[5];
        std::vector<std::pair<int, std::uint32_t>> writes;  // (PNU, value) in order
    } cases[] = {
        {0, 1, 2, {0, 0, 2, 0, 0}, {0, 2, 0, 0, 0}, {{440, 0}, {439, 2}}},
        {0, 1, 2, {0, 0, 0, 2, 0}, {0, 2, 0, 2, 0}, {{439, 2}}},  // I.6 is no input of line 0
        {2, 3, 3, {0, 0, 0, 0, 3}, {0, 0, 0, 3, 0}, {{444, 0}, {443, 3}}},
        {0, 0, 0, {1, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, {{438, 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        set_line(c.line);
        for (unsigned k = 0; k < 5; ++k)
            Qx.kx2.par[0].raw[NET_FUNC[k]] = c.before[k];
        auto* p = make<TKX2Frame_PrfNet_input>(&KX2node_prfnet_input, 0);
        p->ComboBox_input_set[c.input]->setCurrentIndex(c.item);
        for (unsigned k = 0; k < 5; ++k)
            EXPECT_EQ(Qx.kx2.par[0].raw[NET_FUNC[k]], c.after[k]) << k;
        const auto sent = link.take(4);
        ASSERT_EQ(sent.size(), c.writes.size());
        for (std::size_t i = 0; i < sent.size(); ++i) {
            EXPECT_EQ(sent[i].index, c.writes[i].first);
            EXPECT_EQ(sent[i].value, c.writes[i].second);
        }
        page_destroy(&KX2node_prfnet_input, 0);
    }
}

// Profibus input page: while the master is in control the setting word and the shared
// word are taken whole (a later edit of the page's bits writes the drive's others); an
// edit writes the whole word; live values move whoever is in control.
TEST_F(Kx2PrfPages, ProfibusInputTakesTheWordsWhole)
{
    bus(KX2_BUS_PROFIBUS);
    set_line(1);
    kx2_set_image16(0, BUS_SETTING, 0xA000);
    kx2_set_image16(0, OFF_SHARED, 0x0001);
    auto* p = make<TKX2Frame_PrfBus_input>(&KX2node_prfbus_input, 0);
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(p->out2->panel->isVisibleTo(p));
    link.set_polled16(BUS_SETTING, 0x051F);
    link.set_polled16(OFF_SHARED, 0x0240);
    KX2rt.prf_200_l = 0x00A5;
    KX2rt.adc2_l = -7;

    link.tick(20);
    p->tick();  // PC in control: settings stay
    EXPECT_EQ(kx2_image16(0, BUS_SETTING), 0xA000);
    EXPECT_EQ(p->Panel_digital_inputs_dat->text(), "00A5h");
    EXPECT_EQ(p->Panel_adc_dat[1]->text(), "-7");

    link.set_edit_state(0x01);  // the master in control
    link.tick(20);
    p->tick();
    EXPECT_EQ(kx2_image16(0, BUS_SETTING), 0x051F);
    EXPECT_EQ(kx2_image16(0, OFF_SHARED), 0x0240);
    EXPECT_TRUE(p->CheckBox_fine_corsa_CW_enable->isChecked());
    EXPECT_EQ(p->home_volt->box->currentIndex(), 1);
    EXPECT_EQ(p->Panel_par_inset[2]->text(), "051Fh");
    EXPECT_EQ(p->out2->box->currentIndex(), 1);
    EXPECT_TRUE(link.take(4).empty());

    link.set_edit_state(0x09);
    p->set_edit_state(0x09);
    p->CheckBox_fine_corsa_CCW_enable->click();  // bit 1 off
    EXPECT_EQ(kx2_image16(0, BUS_SETTING), 0x051D);
    const auto sent = link.take(4);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].index, 202);
    EXPECT_EQ(sent[0].value, 0x051Du);
}

// Touch probe: each control changes only its bit (0, 2, 4, 5 / 8, 10, 12, 13); the trigger
// mode bits 1 and 9 and the other bits are never touched; a PLC change updates every
// control at once.
TEST_F(Kx2PrfPages, TouchProbeBits)
{
    constexpr std::uint16_t others = 0xC2C2;  // bits 1, 6, 7, 9, 14, 15
    kx2_set_image16(0, OFF_TOUCH, others);
    auto* p = make<TKX2Frame_PrfDrv_TouchProbe>(&KX2node_prfnet_touch, 0);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->Panel_trigger_mode_dat[0]->text(), "Trigger first event");
    std::uint16_t expect = others;
    for (unsigned k = 0; k < 6; ++k) {
        p->checks[k]->click();
        expect = std::uint16_t(expect | (1u << TKX2Frame_PrfDrv_TouchProbe::CHECK_BITS[k]));
        EXPECT_EQ(kx2_image16(0, OFF_TOUCH), expect);
    }
    p->setting[0]->box->setCurrentIndex(1);
    p->setting[1]->box->setCurrentIndex(1);
    expect = std::uint16_t(expect | 0x0404);
    EXPECT_EQ(kx2_image16(0, OFF_TOUCH), expect);
    EXPECT_EQ(expect & ~0x3535u, others);  // bits 1 and 9 and the others kept
    const auto sent = link.take(4);
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.back().index, 436);
    EXPECT_EQ(sent.back().value, expect);

    link.set_edit_state(0x01);  // the PLC in control changes the word
    link.set_polled16(OFF_TOUCH, 0x0011);
    link.tick(20);
    p->tick();
    EXPECT_EQ(kx2_image16(0, OFF_TOUCH), 0x0011);
    EXPECT_TRUE(p->checks[0]->isChecked());
    EXPECT_TRUE(p->checks[1]->isChecked());
    for (unsigned k : {2u, 3u, 4u, 5u})
        EXPECT_FALSE(p->checks[k]->isChecked()) << k;
    EXPECT_EQ(p->setting[0]->box->currentIndex(), 0);
    EXPECT_EQ(p->Panel_touch_probe_function_dat->text(), "0011h");
    EXPECT_TRUE(link.take(4).empty());

    // The link goes: the status drawing turns grey with "0000h" once; positions stay.
    KX2rt.tp_status_l = 0x0101;
    KX2rt.tp_pos1_pos_l = 4321;
    link.tick(20);
    p->tick();
    EXPECT_EQ(p->Panel_touch_probe_status_dat->text(), "0101h");
    link.set_image_read(false);
    p->tick();
    EXPECT_EQ(p->Panel_touch_probe_status_dat->text(), "0000h");
    EXPECT_FALSE(p->shown_online);
    EXPECT_EQ(p->Panel_pos_dat[0]->text(), "4321");
}

// The edits keep their ranges, stricter than the dictionary's where the profile says so.
TEST_F(Kx2PrfPages, EditRanges)
{
    struct Case {
        const _Page_Node* node;
        std::uint16_t bus;
        std::size_t edit, offset;
        int size;
        const char* text;
        bool taken;
    };
    const Case cases[] = {
        {&KX2node_prfnet_vel, KX2_BUS_PROFINET, 0, OFF_SPEED_REF, 2, "16385", false},
        {&KX2node_prfnet_vel, KX2_BUS_PROFINET, 0, OFF_SPEED_REF, 2, "-16385", false},
        {&KX2node_prfnet_vel, KX2_BUS_PROFINET, 0, OFF_SPEED_REF, 2, "-16384", true},
        {&KX2node_prfnet_vel, KX2_BUS_PROFINET, 4, 1348, 4, "2147483647", true},  // 32-bit window
        {&KX2node_prfbus_vel_dig, KX2_BUS_PROFIBUS, 0, OFF_SPEED_REF, 2, "16384", true},
        {&KX2node_prfbus_vel_dig, KX2_BUS_PROFIBUS, 3, 7884, 2, "1001", false},  // 16-bit window
        {&KX2node_prfbus_vel_dig, KX2_BUS_PROFIBUS, 3, 7884, 2, "1000", true},
        {&KX2node_prfbus_vel_an, KX2_BUS_PROFIBUS, 0, 7368, 2, "30001", false},
        {&KX2node_prfbus_torque, KX2_BUS_PROFIBUS, 0, 7364, 2, "-251", false},
        {&KX2node_prfbus_torque, KX2_BUS_PROFIBUS, 0, 7364, 2, "-250", true},
        {&KX2node_prfbus_torque, KX2_BUS_PROFIBUS, 1, 7366, 2, "0", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        bus(c.bus);
        std::memset(Qx.kx2.par[0].raw + c.offset, 0, std::size_t(c.size));
        Qx.kx2.par[0].raw[c.offset] = 7;
        auto* p = make<TKX2Frame_prf_motion>(c.node, 0);
        ASSERT_NE(p, nullptr);
        {
            ExpectMessages range([](const UiMessage&) { return true; }, UI_ID_OK,
                                 c.taken ? ExpectMessages::Optional : ExpectMessages::Required);
            type_enter(p->edit(c.edit), QString::fromLatin1(c.text));
        }
        const auto sent = link.take(4);
        if (c.taken) {
            EXPECT_EQ(image_value(0, c.offset, c.size), QString::fromLatin1(c.text).toInt());
            EXPECT_EQ(sent.size(), 1u);
        } else {
            EXPECT_EQ(image_value(0, c.offset, c.size), 7);
            for (const Kx2Request& r : sent)  // the refused value never reaches the drive
                EXPECT_EQ(r.value, 7u);
        }
        page_destroy(c.node, 0);
    }
}

// The moving-average item is the stored exponent; a drive value comes back without a
// write; the live values follow the drive.
TEST_F(Kx2PrfPages, MovingAverage)
{
    EXPECT_EQ(KX2prfbus_media_item(7), 7);
    EXPECT_EQ(KX2prfbus_media_item(8), -1);
    bus(KX2_BUS_PROFIBUS);
    kx2_set_image16(0, OFF_MEDIA, 0);
    auto* p = make<TKX2Frame_PrfBus_Media>(&KX2node_prfbus_avg, 0);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->combo()->box->count(), 8);
    p->combo()->box->setCurrentIndex(7);
    EXPECT_EQ(p->combo()->box->currentText(), "Moving average 128 data");
    EXPECT_EQ(kx2_image16(0, OFF_MEDIA), 7);
    auto sent = link.take(4);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].index, 39);
    EXPECT_EQ(sent[0].value, 7u);

    // The first list read waits for the page's spacing.
    link.tick(50);
    p->tick();
    EXPECT_TRUE(link.take(30).empty());
    link.set_edit_state(0x01);
    link.set_polled16(OFF_MEDIA, 3);
    KX2rt.prf_88_l = -70000;
    KX2rt.prf_234_l = 40000;
    link.tick(1);
    p->tick();
    EXPECT_EQ(p->combo()->box->currentIndex(), 3);
    EXPECT_EQ(p->live_panel(1)->text(), "-70000");
    EXPECT_EQ(p->live_panel(8)->text(), "40000");  // unsigned
    const auto reads = link.take(30);
    ASSERT_EQ(reads.size(), 1u);
    EXPECT_EQ(reads[0].entries.size(), 10u);
    EXPECT_TRUE(link.take(4).empty());
}

// The drive-file copy of every page shows dashes, never polls and never writes.
TEST_F(Kx2PrfPages, DriveFileNeitherWritesNorPolls)
{
    for (const _Page_Node* node : nodes) {
        SCOPED_TRACE(page_node_title(node, 1));
        bus(node == &KX2node_prfnet_input || node == &KX2node_prfnet_touch || node == &KX2node_prfnet_vel
                ? KX2_BUS_PROFINET
                : KX2_BUS_PROFIBUS);
        auto* p = make<Vpage>(node, 1);
        ASSERT_NE(p, nullptr);
        EXPECT_FALSE(fb_timer_active(p));
        bool dashes = false;
        for (QLabel* l : p->findChildren<QLabel*>())
            dashes = dashes || l->text() == "-----";
        EXPECT_TRUE(dashes);
        for (QComboBox* b : p->findChildren<QComboBox*>())
            if (b->count() > 1)
                b->setCurrentIndex((b->currentIndex() + 1) % b->count());
        for (QCheckBox* b : p->findChildren<QCheckBox*>())
            b->click();
        link.tick(200);
        fb_tick(p);
        EXPECT_TRUE(link.take().empty());
        page_destroy(node, 1);
    }
}

// A page shown for a drive on another fieldbus names, resolves and polls nothing.
TEST_F(Kx2PrfPages, OtherFieldbusPollsNothing)
{
    bus(KX2_BUS_CANOPEN);
    for (const _Page_Node* node : nodes) {
        SCOPED_TRACE(page_node_title(node, 1));
        auto* p = make<Vpage>(node, 0);
        ASSERT_NE(p, nullptr);
        link.tick(200);
        fb_tick(p);
        EXPECT_TRUE(link.take(30).empty());
        page_destroy(node, 0);
    }
}

}  // namespace
