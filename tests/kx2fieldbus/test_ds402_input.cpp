// The DS402 digital input page on the fake link, with real widgets: the function lists
// by product line, the rule that keeps each function on one input, bit-only edits and
// refreshes of the shared words, the drive file and a drive on another fieldbus.
#include <gtest/gtest.h>

#include <QApplication>
#include <cstdlib>
#include <cstring>

#include "core/Globvar.h"
#include "core/Vpage.h"
#include "kx2/fieldbus/KX2Frm_CanDS402_input.h"
#include "kx2/main/Kx2treelist.h"
#include "kx2fieldbus/Fbpage.h"
#include "kx2pages/Kx2fakelink.h"
#include "link/Comx.h"

namespace {

constexpr std::size_t OFF_FUNC = 7204, OFF_LEVEL = 7202, OFF_ROLES = 7186, OFF_SHARED = 1466;

void set_line(unsigned line) { SetDat.kx2_flags = std::uint8_t((SetDat.kx2_flags & ~0x18u) | (line << 3)); }

class Kx2Ds402Input : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetDat.language = 1;
        set_line(0);
        link.set_bus_type(KX2_BUS_CANOPEN);
        link.set_edit_state(0x09);  // PC in control
        Qx.kx2.cur_image = 0;
        kx2_set_image16(1, 90, KX2_BUS_CANOPEN);
        for (int image : {0, 1, 4})
            std::memset(Qx.kx2.par[image].raw + OFF_FUNC, 0, 5);
        area.resize(900, 900);
        area.show();
    }
    void TearDown() override
    {
        for (int image : {0, 1})
            page_destroy(&KX2node_ds402_input, image);
        set_line(0);
    }
    TKX2Frame_CanDS402_input* make(int image)
    {
        page_create(&KX2node_ds402_input, image, &area);
        link.take();
        auto* page = dynamic_cast<TKX2Frame_CanDS402_input*>(page_of(&KX2node_ds402_input, image));
        // VANTREL_SHOTS=dir: the page as the user sees it, for review.
        if (const char* dir = std::getenv("VANTREL_SHOTS"); dir && page)
            page->grab().save(
                QStringLiteral("%1/ds402_input_%2_l%3_i%4.png")
                    .arg(QString::fromLocal8Bit(dir), ::testing::UnitTest::GetInstance()->current_test_info()->name())
                    .arg((SetDat.kx2_flags >> 3) & 3)
                    .arg(image));
        return page;
    }
    Kx2FakeLink link;
    QWidget area;
};

// Which list each input offers, by product line, and which rows a line shows.
TEST_F(Kx2Ds402Input, FunctionListsByProductLine)
{
    // I.0, I.1, I.5, I.6, I.7: item count (0: row hidden).
    const struct {
        unsigned line;
        int counts[5];
    } cases[] = {
        {0, {3, 5, 5, 0, 0}},
        {1, {3, 5, 5, 0, 0}},
        {2, {3, 3, 3, 5, 5}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        set_line(c.line);
        auto* p = make(0);
        ASSERT_NE(p, nullptr);
        for (unsigned k = 0; k < 5; ++k) {
            EXPECT_EQ(KX2ds402_input_list(c.line, k), c.counts[k]);
            EXPECT_EQ(p->Panel_input_set[k]->isVisibleTo(p), c.counts[k] > 0);
            if (c.counts[k] > 0) {
                EXPECT_EQ(p->ComboBox_input_set[k]->count(), c.counts[k]);
            }
        }
        EXPECT_EQ(p->out2->panel->isVisibleTo(p), c.line == 1);
        EXPECT_EQ(p->Panel_adc_dat[2]->isVisibleTo(p), c.line == 2);
        if (c.line == 0) {
            EXPECT_EQ(p->ComboBox_input_set[1]->itemText(4), "Touch probe 2");
        }
        page_destroy(&KX2node_ds402_input, 0);
    }
}

// A function other than "Null-Off" is held by one input at most, among the inputs the
// line offers; the inputs cleared are sent before the changed one.
TEST_F(Kx2Ds402Input, DuplicateFunctionMovesToTheNewInput)
{
    const struct {
        unsigned line, input;
        std::uint8_t value;
        std::uint8_t before[5], after[5];
        unsigned cleared;
    } cases[] = {
        {0, 1, 2, {2, 0, 1, 2, 0}, {0, 2, 1, 2, 0}, 0x1},  // I.6 is not an input of line 0
        {2, 1, 2, {2, 0, 1, 2, 0}, {0, 2, 1, 0, 0}, 0x9}, {2, 4, 3, {0, 0, 0, 3, 3}, {0, 0, 0, 0, 3}, 0x8},
        {0, 2, 0, {0, 0, 1, 0, 0}, {0, 0, 0, 0, 0}, 0x0},  // Null-Off may repeat
        {0, 0, 0, {1, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, 0x0},
    };
    for (const auto& c : cases) {
        _Kx2_Par p{};
        std::memcpy(p.raw + OFF_FUNC, c.before, 5);
        EXPECT_EQ(KX2ds402_input_set_func(p, c.line, c.input, c.value), c.cleared);
        EXPECT_EQ(std::memcmp(p.raw + OFF_FUNC, c.after, 5), 0) << c.line << " " << c.input;
    }

    // On the page: I.1 takes "Measuring position" from I.0.
    Qx.kx2.par[0].raw[OFF_FUNC] = 2;
    auto* page = make(0);
    page->ComboBox_input_set[1]->setCurrentIndex(2);
    EXPECT_EQ(page->ComboBox_input_set[0]->currentIndex(), 0);
    const auto sent = link.take(4);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].index, 0x2077);
    EXPECT_EQ(sent[0].value, 0u);
    EXPECT_EQ(sent[1].index, 0x2078);
    EXPECT_EQ(sent[1].value, 2u);
}

// A byte without an item leaves its combo unselected; a level combo writes only its bit.
TEST_F(Kx2Ds402Input, CombosMapValuesAndBits)
{
    Qx.kx2.par[0].raw[OFF_FUNC] = 3;      // I.0 has the short list: no item 3
    Qx.kx2.par[0].raw[OFF_FUNC + 1] = 4;  // I.1: "Touch probe 2"
    kx2_set_image16(0, OFF_LEVEL, 0xF0F2);
    Qx.kx2.par[0].raw[OFF_ROLES] = 0x81;
    auto* p = make(0);
    EXPECT_EQ(p->ComboBox_input_set[0]->currentIndex(), -1);
    EXPECT_EQ(p->ComboBox_input_set[1]->currentIndex(), 4);
    EXPECT_EQ(p->polarity[0]->box->currentIndex(), 0);
    EXPECT_EQ(p->polarity[1]->box->currentIndex(), 1);
    EXPECT_EQ(p->Panel_polarity_dat[0]->text(), "F0F2h");
    EXPECT_TRUE(p->CheckBox_fine_corsa_CW_enable->isChecked());
    EXPECT_EQ(p->mis_mode->box->currentText(), "One Shot");
    EXPECT_EQ(p->Panel_par_inset[0]->text(), "81h");

    p->polarity[0]->box->setCurrentIndex(1);
    EXPECT_EQ(kx2_image16(0, OFF_LEVEL), 0xF0F3);
    EXPECT_EQ(p->Panel_polarity_dat[1]->text(), "F0F3h");
    p->cw_volt->box->setCurrentIndex(1);
    p->CheckBox_in5_pos_mis_enable->click();
    EXPECT_EQ(Qx.kx2.par[0].raw[OFF_ROLES], 0xA3);
    EXPECT_EQ(p->Panel_par_inset[3]->text(), "A3h");
    const auto sent = link.take(4);
    ASSERT_EQ(sent.size(), 2u);  // the two 201Bh writes share one queued frame
    EXPECT_EQ(sent[0].index, 0x2076);
    EXPECT_EQ(sent[0].value, 0xF0F3u);
    EXPECT_EQ(sent[1].index, 0x201B);
    EXPECT_EQ(sent[1].value, 0xA3u);
}

// While the master is in control, the shared words are taken whole from the drive (a
// later write of the page's bits carries the drive's other bits); with the PC in control
// nothing is; live values move either way.
TEST_F(Kx2Ds402Input, RefreshTakesTheSharedWordsWhole)
{
    set_line(1);
    kx2_set_image16(0, OFF_SHARED, 0x0001);
    kx2_set_image16(0, OFF_LEVEL, 0x0000);
    Qx.kx2.par[0].raw[OFF_ROLES] = 0x00;
    auto* p = make(0);
    link.set_polled16(OFF_SHARED, 0x0140);
    link.set_polled16(OFF_LEVEL, 0x00F2);
    Qx.kx2.par[4].raw[OFF_ROLES] = 0x21;
    Qx.kx2.par[4].raw[OFF_FUNC + 2] = 3;
    KX2rt.can_60fd_l = 0x12345;
    KX2rt.adc1_l = -5;

    link.tick(20);
    p->tick();  // PC in control
    EXPECT_EQ(kx2_image16(0, OFF_SHARED), 0x0001);
    EXPECT_EQ(p->Panel_digital_inputs_dat->text(), "00012345h");
    EXPECT_EQ(p->Panel_adc_dat[0]->text(), "-5");

    link.set_edit_state(0x01);  // master in control
    link.tick(20);
    p->tick();
    EXPECT_EQ(kx2_image16(0, OFF_SHARED), 0x0140);
    EXPECT_EQ(p->out2->box->currentIndex(), 1);
    EXPECT_EQ(p->Panel_var_flg_set_brn_out2_analog2->text(), "0140h");
    EXPECT_EQ(kx2_image16(0, OFF_LEVEL), 0x00F2);
    EXPECT_EQ(p->polarity[0]->box->currentIndex(), 0);
    EXPECT_EQ(p->polarity[1]->box->currentIndex(), 1);
    EXPECT_EQ(Qx.kx2.par[0].raw[OFF_ROLES], 0x21);
    EXPECT_TRUE(p->CheckBox_in5_pos_mis_enable->isChecked());
    EXPECT_EQ(p->ComboBox_input_set[2]->currentIndex(), 3);
    EXPECT_TRUE(link.take(4).empty());
}

// The drive file: dashes in the live panels, no polling, edits stay in image 1. A drive
// on another fieldbus: no list reads.
TEST_F(Kx2Ds402Input, DriveFileAndOtherFieldbusSendNothing)
{
    auto* p1 = make(1);
    EXPECT_EQ(p1->Panel_digital_inputs_dat->text(), "-----");
    EXPECT_EQ(p1->Panel_pos_delta_mis_dat->text(), "-----");
    EXPECT_FALSE(fb_timer_active(p1));
    p1->ComboBox_input_set[2]->setCurrentIndex(1);
    p1->CheckBox_fine_corsa_CCW_enable->click();
    EXPECT_EQ(Qx.kx2.par[1].raw[OFF_FUNC + 2], 1);
    EXPECT_TRUE(link.take().empty());

    link.set_bus_type(1);
    auto* p0 = make(0);
    link.tick(200);
    p0->tick();
    EXPECT_TRUE(link.take().empty());
    link.set_bus_type(KX2_BUS_CANOPEN);
    link.tick(200);
    p0->tick();
    EXPECT_EQ(link.take(30).size(), 1u);
}

}  // namespace
