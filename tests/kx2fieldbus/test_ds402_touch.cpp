// The DS402 touch probe page on the fake link, with real widgets: bit-only edits of the
// touch-probe function word, its refresh from the drive, the live status drawing with
// its offline look, and the drive file.
#include <gtest/gtest.h>

#include <QApplication>
#include <cstdlib>
#include <cstring>

#include "core/Globvar.h"
#include "core/Vpage.h"
#include "kx2/fieldbus/KX2Frm_CanDS402_TouchProbe.h"
#include "kx2/main/Kx2treelist.h"
#include "kx2fieldbus/Fbpage.h"
#include "kx2pages/Kx2fakelink.h"
#include "link/Comx.h"

namespace {

constexpr std::size_t OFF_FUNCTION = 7154;

class Kx2Ds402Touch : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetDat.language = 1;
        link.set_bus_type(KX2_BUS_CANOPEN);
        link.set_edit_state(0x09);  // PC in control
        Qx.kx2.cur_image = 0;
        kx2_set_image16(1, 90, KX2_BUS_CANOPEN);
        KX2rt.tp_status = KX2rt.tp_status_l = 0;
        area.resize(900, 1000);
        area.show();
    }
    void TearDown() override
    {
        for (int image : {0, 1})
            page_destroy(&KX2node_ds402_touch, image);
    }
    TKX2Frame_CanDS402_TouchProbe* make(int image)
    {
        page_create(&KX2node_ds402_touch, image, &area);
        link.take();
        auto* page = dynamic_cast<TKX2Frame_CanDS402_TouchProbe*>(page_of(&KX2node_ds402_touch, image));
        // VANTREL_SHOTS=dir: the page as the user sees it, for review.
        if (const char* dir = std::getenv("VANTREL_SHOTS"); dir && page)
            page->grab().save(
                QStringLiteral("%1/ds402_touch_%2_l%3_i%4.png")
                    .arg(QString::fromLocal8Bit(dir), ::testing::UnitTest::GetInstance()->current_test_info()->name())
                    .arg((SetDat.kx2_flags >> 3) & 3)
                    .arg(image));
        return page;
    }
    Kx2FakeLink link;
    QWidget area;
};

// Each control changes only its own bit; the drive gets the whole word.
TEST_F(Kx2Ds402Touch, EditsChangeOnlyTheirBit)
{
    constexpr std::uint16_t others = 0xCACA;  // bits 1, 3, 6, 7, 9, 11, 14, 15
    kx2_set_image16(0, OFF_FUNCTION, others);
    auto* p = make(0);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->Panel_touch_probe_function_dat->text(), "CACAh");
    std::uint16_t expect = others;
    for (unsigned k = 0; k < 6; ++k) {
        SCOPED_TRACE(k);
        EXPECT_FALSE(p->checks[k]->isChecked());
        p->checks[k]->click();
        expect = std::uint16_t(expect | (1u << TKX2Frame_CanDS402_TouchProbe::CHECK_BITS[k]));
        EXPECT_EQ(kx2_image16(0, OFF_FUNCTION), expect);
        EXPECT_EQ(p->on_offs[k]->text(), "On");
        const auto sent = link.take(4);
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].index, 0x60B8);
        EXPECT_EQ(sent[0].value, expect);
    }
    p->setting[1]->box->setCurrentIndex(1);
    EXPECT_EQ(kx2_image16(0, OFF_FUNCTION), expect | 0x0400);
    p->checks[3]->click();  // touch probe 2 off again
    EXPECT_EQ(kx2_image16(0, OFF_FUNCTION), (expect | 0x0400) & ~0x0100);
    EXPECT_EQ(link.take(4).size(), 2u);
}

// While the master is in control the drive's word is taken; a later edit keeps the bit
// the drive changed.
TEST_F(Kx2Ds402Touch, RefreshThenEditKeepsTheDrivesBits)
{
    kx2_set_image16(0, OFF_FUNCTION, 0x0001);
    link.set_polled16(OFF_FUNCTION, 0x1001);
    auto* p = make(0);
    link.tick(20);
    p->tick();
    EXPECT_EQ(kx2_image16(0, OFF_FUNCTION), 0x0001);  // PC in control: not taken

    link.set_edit_state(0x01);
    link.tick(20);
    p->tick();
    EXPECT_EQ(kx2_image16(0, OFF_FUNCTION), 0x1001);
    EXPECT_TRUE(p->checks[4]->isChecked());
    EXPECT_EQ(p->Panel_touch_probe_function_dat->text(), "1001h");

    link.set_edit_state(0x09);
    p->set_edit_state(0x09);
    p->checks[3]->click();
    const auto sent = link.take(4);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].value, 0x1101u);
}

// The status word and the positions follow the drive; when the link stops the drawing
// turns offline once with "0000h", and comes back online with the link.
TEST_F(Kx2Ds402Touch, StatusAndPositionsFollowTheDrive)
{
    auto* p = make(0);
    KX2rt.tp_status_l = 0x0203;
    KX2rt.tp_pos2_neg_l = -1234;
    link.tick(20);
    p->tick();
    EXPECT_EQ(p->Panel_touch_probe_status_dat->text(), "0203h");
    EXPECT_EQ(p->Panel_pos_dat[3]->text(), "-1234");
    EXPECT_TRUE(p->shown_online);

    link.set_image_read(false);
    p->tick();
    EXPECT_EQ(p->Panel_touch_probe_status_dat->text(), "0000h");
    EXPECT_FALSE(p->shown_online);
    EXPECT_FALSE(p->live);
    p->Panel_touch_probe_status_dat->setText("x");
    p->tick();  // drawn once only
    EXPECT_EQ(p->Panel_touch_probe_status_dat->text(), "x");

    link.set_image_read(true);
    KX2rt.tp_status_l = 0;
    p->tick();
    EXPECT_TRUE(p->shown_online);
    EXPECT_EQ(p->Panel_touch_probe_status_dat->text(), "0000h");
}

// The drive file: dashes, no polling, edits stay in image 1.
TEST_F(Kx2Ds402Touch, DriveFileSendsNothing)
{
    kx2_set_image16(1, OFF_FUNCTION, 0x0000);
    auto* p = make(1);
    EXPECT_EQ(p->Panel_touch_probe_status_dat->text(), "-----");
    EXPECT_EQ(p->Panel_pos_dat[0]->text(), "-----");
    EXPECT_FALSE(fb_timer_active(p));
    EXPECT_EQ(p->Panel_trigger_mode_dat[0]->text(), "Trigger first event");
    p->checks[0]->click();
    EXPECT_EQ(kx2_image16(1, OFF_FUNCTION), 0x0001);
    link.tick(200);
    p->tick();
    EXPECT_TRUE(link.take().empty());
}

}  // namespace
