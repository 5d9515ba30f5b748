// The KX1 feedback page without a drive: the link as a served drive whose image was
// read (no threads run), so that what the page queues can be looked at, and the page's
// clock the test's. Object-list choice and poll period, the takeover of polled values,
// the application-offset hold-off and Home, the hall redraw, the bit-sum refusal, and
// the drive-file page.
#include <gtest/gtest.h>

#include <QLabel>
#include <QTest>
#include <cstring>
#include <memory>

#include "controls/MemoUpDwx.h"
#include "core/Globvar.h"
#include "core/Setdat.h"
#include "core/Vpage.h"
#include "kx1/KX1tree.h"
#include "kx1/pages/KX1Frm_mot_feedback.h"
#include "link/Sercom.h"
#include "model/Kx1busx.h"
#include "testutil.h"

namespace {
// Frames the page queued: (command, index of a parameter write or 0).
std::vector<std::pair<int, int>> drain()
{
    std::vector<std::pair<int, int>> out;
    while (KX1ser_queue_count() > 0) {
        _Kx1_Tx_Node n;
        KX1ser_queue_next(n);
        out.emplace_back(n.bytes[1], n.bytes[1] == 4 ? (n.bytes[2] << 8 | n.bytes[3]) : 0);
        KX1ser_queue_pop();
    }
    return out;
}
int count_cmd(const std::vector<std::pair<int, int>>& sent, int cmd)
{
    int n = 0;
    for (auto& s : sent)
        n += s.first == cmd;
    return n;
}

void set_stat_flags(std::uint16_t flags)
{
    std::lock_guard<std::mutex> g(Qx.kx1.link.rec_lock);
    Qx.kx1.link.stat.flags = flags;
    Qx.kx1.link.stat_flags = flags;
}

void type_into(MemoUpDwx<std::uint16_t>* e, const QString& text)
{
    e->memo->setFocus();
    e->memo->setText(text);
    QTest::keyClick(e->memo, Qt::Key_Return);
    e->memo->clearFocus();
}

class Feedback : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetDat.language = 1;
        globvar_reset(Qx.kx1);
        Qx.kx1.link.main_state = 0x08;  // the PC controls the drive
        Qx.kx1.link.tx_state = 2;
        Qx.kx1.link.flags = KX1_LINK_CONNECTED | KX1_LINK_IDENTIFIED | KX1_LINK_COMPATIBLE;
        Qx.kx1.link.image_flags = KX1_IMG_READY;
        Qx.kx1.link.link_mode = 1;
        Qx.kx1.main.edit_state = 0x09;
        _Kx1_Par& p = Qx.kx1.par[0];
        p.bus_type = 1;
        p.motor_162 = 1;
        p.encoder_impulses = 1000;
        p.bit_single_turn = 20;
        p.motor_166 = 11;
        Qx.kx1.par[4] = p;
        KX1ser_queue_clear();
        KX1ser_cancel_obj_list(nullptr);
    }
    void TearDown() override
    {
        page_destroy(&KX1node_mot_feedback, 0);
        page_destroy(&KX1node_mot_feedback, 1);
        KX1ser_queue_clear();
        Qx.kx1.cur_image = 0;
    }
    TKX1Frame_mot_feedback* open(int image = 0)
    {
        page_create(&KX1node_mot_feedback, image, &area[image]);
        auto* f = KX1mot_feedback_frame(image);
        if (f && f->tick_timer())
            f->tick_timer()->stop();  // the test ticks
        return f;
    }
    void tick(TKX1Frame_mot_feedback* f, std::int64_t ms)
    {
        clock.advance(ms);
        f->tick();
    }
    TestClock clock{100000};
    QWidget area[2];
};
}  // namespace

TEST_F(Feedback, ListChoiceByTypeBusAndSensorlessTab)
{
    struct Case {
        std::uint16_t type, bus;
        int tab;
        std::uint8_t count;  // 0: nothing polled
    };
    const Case cases[] = {
        {0, 1, 0, 4},  {0, 2, 0, 3}, {1, 1, 0, 6}, {1, 2, 0, 5}, {2, 1, 0, 2}, {2, 2, 0, 3},
        {3, 1, 0, 10}, {3, 2, 0, 7}, {4, 1, 0, 8}, {4, 2, 1, 5}, {4, 1, 2, 6}, {5, 1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("type %1 bus %2 tab %3").arg(c.type).arg(c.bus).arg(c.tab).toStdString());
        Qx.kx1.par[0].motor_162 = c.type;
        Qx.kx1.par[0].bus_type = c.bus;
        auto* f = open();
        f->PageControl_klm->setCurrentIndex(c.tab);
        std::uint8_t count = 0;
        _Kx1_Obj_Item* list = f->poll_list(&count);
        EXPECT_EQ(list == nullptr, c.count == 0);
        if (list) {
            EXPECT_EQ(count, c.count);
            // Every list starts with the motor flags and the feedback type.
            EXPECT_EQ(list[0].var, &Qx.kx1.par[0].motor_flags);
            EXPECT_EQ(list[1].var, &Qx.kx1.par[0].motor_162);
        } else {
            EXPECT_EQ(f->Panel_motor_type_dat->text(), "-----");
            EXPECT_FALSE(f->PageControl_feedback_type->isVisibleTo(f));
        }
        page_destroy(&KX1node_mot_feedback, 0);
    }
    // The hall offset with the CANopen lists for halls only, not without.
    Qx.kx1.par[0].motor_162 = 2;
    Qx.kx1.par[0].bus_type = 2;
    auto* f = open();
    std::uint8_t n = 0;
    EXPECT_EQ(f->poll_list(&n)[2].var, &Qx.kx1.par[0].motor_128);
}

TEST_F(Feedback, PollPeriodIs40msForEncoderWithHallsElse100ms)
{
    for (std::uint16_t type : {1, 0}) {
        SCOPED_TRACE(type);
        Qx.kx1.par[0].motor_162 = type;
        auto* f = open();
        const std::int64_t period = type == 1 ? 40 : 100;
        tick(f, 1000);
        drain();
        KX1ser_cancel_obj_list(nullptr);
        tick(f, period);
        EXPECT_EQ(count_cmd(drain(), 30), 0);  // exactly the period is not more
        tick(f, 1);
        EXPECT_EQ(count_cmd(drain(), 30), 1);
        KX1ser_cancel_obj_list(nullptr);
        page_destroy(&KX1node_mot_feedback, 0);
    }
}

TEST_F(Feedback, PolledFlagsFollowTheMasterWhole)
{
    Qx.kx1.link.main_state = 0;  // the fieldbus master controls the drive
    Qx.kx1.par[0].motor_flags = 0x0100;
    auto* f = open();
    // Reverse on, phasing 2, and a bit the page does not edit (bit 6): the word is taken
    // whole, bit 8 the drive no longer has is gone.
    Qx.kx1.par[4].motor_flags = 0x0022 | 0x0040;
    Qx.kx1.par[4].motor_166 = 7;
    tick(f, 10);
    EXPECT_EQ(Qx.kx1.par[0].motor_flags, 0x0062);
    EXPECT_TRUE(f->reverse.box->isChecked());
    EXPECT_EQ(f->phasing.combo->currentIndex(), 2);
    EXPECT_EQ(f->reverse.hex->text(), "0062h");
    EXPECT_EQ(Qx.kx1.par[0].motor_166, 7);
    EXPECT_EQ(count_cmd(drain(), 4), 0);
}

TEST_F(Feedback, ApplicationOffsetHoldOffAndHome)
{
    Qx.kx1.par[0].motor_162 = 3;
    Qx.kx1.par[0].app_offset = 500;
    Qx.kx1.par[4].app_offset = 500;
    auto* f = open();
    tick(f, 10);  // equal: the hold-off is armed
    // Home copies the last received position and sends it.
    KX1rt.encoder_position_l = -1234;
    drain();
    f->home->click();
    EXPECT_EQ(std::int32_t(Qx.kx1.par[0].app_offset), -1234);
    const auto sent = drain();
    EXPECT_EQ(count_cmd(sent, 4), 1);
    // The drive's old value does not come back for 40 ticks of difference.
    for (int i = 0; i < 40; ++i)
        tick(f, 10);
    EXPECT_EQ(std::int32_t(Qx.kx1.par[0].app_offset), -1234);
    tick(f, 10);
    EXPECT_EQ(Qx.kx1.par[0].app_offset, 500u);
    EXPECT_EQ(f->app_offset_edit()->memo->text(), "500");
    // Other fields do not follow while the PC controls the drive.
    Qx.kx1.par[4].motor_166 = 3;
    tick(f, 10);
    EXPECT_EQ(Qx.kx1.par[0].motor_166, 11);
}

TEST_F(Feedback, HallStateRedrawsOnlyOnChange)
{
    set_stat_flags(std::uint16_t(5 << 12));
    auto* f = open();
    tick(f, 10);
    EXPECT_EQ(f->Panel_hall_only_dat->text(), "5");
    EXPECT_EQ(f->StringGrid_encoder_hall_only->item(1, 0)->text(), "1");  // C
    f->Panel_hall_only_dat->setText("x");
    tick(f, 10);
    EXPECT_EQ(f->Panel_hall_only_dat->text(), "x");  // nothing changed: nothing drawn
    for (std::uint16_t h : {0, 7}) {
        set_stat_flags(std::uint16_t(h << 12));
        tick(f, 10);
        EXPECT_EQ(f->Panel_hall_only_dat->text(), "-----");
        EXPECT_EQ(f->Panel_angolo_elettrico_dat->text(), "-----");
    }
    set_stat_flags(std::uint16_t(3 << 12));
    KX1rt.rt_0312_l = 0x4000;
    tick(f, 10);
    EXPECT_EQ(f->Panel_encoder_and_hall_indice_hall_dat->text(), "3");
    EXPECT_EQ(f->Panel_angolo_elettrico_dat->text(), QString::fromUtf8("90.00 \u00b0"));
}

TEST_F(Feedback, BitSumRefusedAtItsLimitFromEitherField)
{
    Qx.kx1.par[0].motor_162 = 3;
    auto* f = open();
    auto* single = f->edit16(KX1_OFF(bit_single_turn));
    auto* multi = f->edit16(KX1_OFF(motor_166));
    ASSERT_TRUE(single && multi);
    type_into(single, "20");  // 20 + 11 = 31: accepted
    EXPECT_FALSE(f->Timer_chk->isActive());
    type_into(single, "21");
    EXPECT_EQ(Qx.kx1.par[0].bit_single_turn, 20);
    EXPECT_TRUE(f->Timer_chk->isActive());
    {
        ExpectMessages box({"The sum of 'Bit single-turn'  and  'Bit multi-turn'\n must not exceed the value 31!"},
                           UI_ID_OK, ExpectMessages::Required);
        f->Timer_chkTimer();
    }
    EXPECT_FALSE(f->Timer_chk->isActive());
    type_into(multi, "12");
    EXPECT_EQ(Qx.kx1.par[0].motor_166, 11);
    EXPECT_TRUE(f->Timer_chk->isActive());
    ExpectMessages box({"The sum of 'Bit single-turn'  and  'Bit multi-turn'\n must not exceed the value 31!"});
    f->Timer_chkTimer();
}

TEST_F(Feedback, DriveFilePageHasNoLiveValuesAndSendsNothing)
{
    Qx.cm.access = ACCESS_RESERVED;
    Qx.kx1.cur_image = 1;
    Qx.kx1.par[1] = Qx.kx1.par[0];
    Qx.kx1.par[1].motor_flags = 0x0030;  // phasing 3 is dropped when the texts are set
    auto* f = open(1);
    EXPECT_EQ(Qx.kx1.par[1].motor_flags, 0);
    for (QLabel* l : {f->Panel_encoder_and_hall_indice_hall_dat, f->Panel_hall_only_dat, f->Panel_encoder_autofasa_dat,
                      f->Panel_pos_encoder_mis_dat, f->Panel_angolo_elettrico_dat})
        EXPECT_EQ(l->text(), "-----") << l->objectName().toStdString();
    EXPECT_EQ(f->home, nullptr);
    EXPECT_FALSE(f->cog1.zero->isVisibleTo(f));
    EXPECT_FALSE(f->cog1.acquire->isEnabled());
    EXPECT_EQ(f->StringGrid_encoder_hall_only->item(1, 0)->text(), "-");
    f->reverse.box->click();
    f->cog1.check.box->click();
    EXPECT_EQ(Qx.kx1.par[1].motor_flags, 0x0006);
    EXPECT_EQ(Qx.kx1.par[0].motor_flags, 0);
    EXPECT_TRUE(f->cog0.check.box->isChecked());  // the three views of one bit
    EXPECT_TRUE(drain().empty());
    Qx.cm.access = 0;
}

TEST_F(Feedback, DrivePageSendsTheFlagsAndShowsResolution)
{
    Qx.cm.access = ACCESS_RESERVED;
    Qx.kx1.par[0].encoder_impulses = 16777216;
    auto* f = open();
    EXPECT_EQ(f->Panel_resolution1_dat->text(), "67108864");
    EXPECT_TRUE(f->cog1.zero->isVisibleTo(f));
    drain();
    f->input_hall.combo->setCurrentIndex(1);
    emit f->input_hall.combo->activated(1);
    EXPECT_EQ(Qx.kx1.par[0].motor_flags, 0x0008);
    EXPECT_EQ(count_cmd(drain(), 4), 1);
    Qx.cm.access = 0;
}
