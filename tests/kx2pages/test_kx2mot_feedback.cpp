// Feedback page on the fake link: the sheet and texts by feedback type, product line
// and motor type, what user edits write, the absolute-encoder bit check, the live
// values and their polling, the hall disc and the grids, the wizard buttons, and the
// resolver settings dialog.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QPixmap>
#include <QTimer>
#include <cmath>
#include <cstring>
#include <functional>

#include "Kx2fakelink.h"
#include "core/Globvar.h"
#include "core/Vpage.h"
#include "kx2/calib/KX2calib.h"
#include "kx2/main/KX2main_menus.h"
#include "kx2/main/Kx2treelist.h"
#include "kx2/pages/KX2Form_resolv_ext_setx.h"
#include "kx2/pages/KX2Frm_mot_feedback.h"
#include "feedback/Fblive.h"
#include "kx2/pages/KX2Frm_motore.h"
#include "kx2/zeroing/KX2azzera.h"
#include "model/Kx2rt.h"
#include "testutil.h"

namespace {

constexpr double PI = 3.14159265358979323846;

void set_line(unsigned line) { SetDat.kx2_flags = std::uint8_t((SetDat.kx2_flags & ~0x18) | (line << 3)); }

void choose(QComboBox* box, int item)
{
    box->setCurrentIndex(item);
    emit box->activated(item);
}

void set_image32(int image, std::size_t offset, std::uint32_t v) { std::memcpy(Qx.kx2.par[image].raw + offset, &v, 4); }
std::uint32_t image32(int image, std::size_t offset)
{
    std::uint32_t v;
    std::memcpy(&v, Qx.kx2.par[image].raw + offset, 4);
    return v;
}

// Colour of the disc of an image control at radius r and angle t (degrees, 0 up,
// clockwise) from its centre.
QColor disc_at(QLabel* image, double r, double t_deg)
{
    const QImage img = image->pixmap().toImage();
    const double t = t_deg * PI / 180.0;
    const int x = int(std::lround(img.width() / 2.0 + r * std::sin(t)));
    const int y = int(std::lround(img.height() / 2.0 - r * std::cos(t)));
    return img.pixelColor(x, y);
}
// Radii of a 200 x 200 disc: sector ring 67..93, angle ring 55..62.
constexpr double SECTOR_R = 80, RING_R = 58.5;

// Runs `check` on the next modal window that opens, then closes it with `result`. The
// watch ends with the scope of the returned guard, whether a window opened or not.
class ModalWatch {
public:
    explicit ModalWatch(std::function<void(QWidget*)> check, int result = 0)
    {
        timer_.setInterval(1);
        QObject::connect(&timer_, &QTimer::timeout, [this, check, result] {
            if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                timer_.stop();
                check(d);
                d->done(result);
            }
        });
        timer_.start();
    }

private:
    QTimer timer_;
};

class Kx2Feedback : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetDat.language = 1;
        set_line(2);
        area.resize(560, 700);
        area.show();
        for (int image : {0, 1}) {
            kx2_set_image16(image, 218, 0);
            kx2_set_image16(image, 242, 1);
            kx2_set_image16(image, 216, 0x8001);  // bits the page leaves alone
            kx2_set_image16(image, 546, 2);
            kx2_set_image16(image, 208, 12);
            kx2_set_image16(image, 210, 12);
            set_image32(image, 204, 2500);
        }
    }
    void TearDown() override
    {
        for (int image : {0, 1})
            page_destroy(&KX2node_mot_feedback, image);
    }
    TKX2Frame_mot_feedback* show(int image)
    {
        page_create(&KX2node_mot_feedback, image, &area);
        link.take();
        return KX2mot_feedback_frame(image);
    }
    // A timer tick after the given time; the pending list read is answered first.
    void tick(TKX2Frame_mot_feedback* f, int ms)
    {
        if (link.list_pending())
            link.answer_list();
        link.tick(ms);
        f->Timer_comTimer();
    }

    Kx2FakeLink link;
    QWidget area;
};

// The combo offers the product line's types; the sheet follows the image's type even
// when the line does not offer it.
TEST_F(Kx2Feedback, FeedbackTypesByProductLine)
{
    struct Case {
        unsigned line;
        std::uint16_t type;
        int items, selected;
        bool sheet_shown;
        const char* first;
    } cases[] = {
        {0, 0, 5, 0, true, "0 - Incr. Encoder without Halls - J4"},
        {0, 5, 5, -1, true, "0 - Incr. Encoder without Halls - J4"},
        {1, 2, 5, 2, true, "0 - Incr. Encoder without Halls - J5"},
        {1, 5, 5, -1, true, "0 - Incr. Encoder without Halls - J5"},
        {2, 5, 6, 5, true, "0 - Incr. Encoder without Halls - J5"},
        {2, 4, 6, 4, true, "0 - Incr. Encoder without Halls - J5"},
        {2, 7, 6, -1, false, "0 - Incr. Encoder without Halls - J5"},
        {3, 3, 0, -1, true, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "line " << c.line << " type " << c.type);
        set_line(c.line);
        kx2_set_image16(0, 242, c.type);
        TKX2Frame_mot_feedback* f = show(0);
        EXPECT_EQ(f->feedback_type.combo->count(), c.items);
        EXPECT_EQ(f->feedback_type.combo->currentIndex(), c.selected);
        if (c.first) {
            EXPECT_EQ(f->feedback_type.combo->itemText(0), QString::fromUtf8(c.first));
        }
        if (c.items == 6) {
            EXPECT_EQ(f->feedback_type.combo->itemText(5), "5 - Resolver - J6");
        }
        EXPECT_EQ(f->PageControl_feedback_type->isVisibleTo(f), c.sheet_shown);
        if (c.sheet_shown) {
            EXPECT_EQ(f->PageControl_feedback_type->currentIndex(), c.type);
        }
        page_destroy(&KX2node_mot_feedback, 0);
    }
}

// Induction motors hide cogging, phasing, offsets and the sensorless sheets; the linear
// motor switches the revolution texts to the magnet pitch.
TEST_F(Kx2Feedback, LayoutAndTextsByMotorType)
{
    struct Case {
        std::uint16_t motor;
        bool shown;
        const char* resolution;
        const char* single;
    } cases[] = {
        {0, true, "Resolution/revolution", "Bit single-turn"},
        {1, true, "Resolution/magnet pitch", "Bit single magnet pitch"},
        {2, true, "Resolution/revolution", "Bit single-turn"},
        {3, false, "Resolution/revolution", "Bit single-turn"},
        {4, false, "Resolution/revolution", "Bit single-turn"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.motor);
        kx2_set_image16(1, 218, c.motor);
        TKX2Frame_mot_feedback* f = show(1);
        for (QWidget* w : {static_cast<QWidget*>(f->cog0.bar), static_cast<QWidget*>(f->cog5.bar),
                           static_cast<QWidget*>(f->phasing.panel), f->offset1->parent, f->offset5->parent,
                           static_cast<QWidget*>(f->PageControl_klm)})
            EXPECT_EQ(!w->isHidden(), c.shown) << w->objectName().toStdString();
        EXPECT_FALSE(f->offset2->parent->isHidden());
        EXPECT_EQ(f->Panel_resolution0->caption(), c.resolution);
        EXPECT_TRUE(ui_caption(f->single_turn->parent).endsWith(c.single));
        EXPECT_EQ(f->Panel_motor_type_dat->text(), msg3(KX2motor_type_texts[c.motor]));
        page_destroy(&KX2node_mot_feedback, 1);
    }
}

// Each control writes its field once; the bits of the flags word it does not own keep
// their values.
TEST_F(Kx2Feedback, UserEditsWriteTheirFields)
{
    TKX2Frame_mot_feedback* f = show(0);
    struct Case {
        const char* what;
        std::function<void()> act;
        std::size_t offset;
        std::uint16_t expected;
    } cases[] = {
        {"input", [f] { choose(f->input_hall.combo, 1); }, 216, 0x8009},
        {"phasing", [f] { choose(f->phasing.combo, 2); }, 216, 0x8021},
        {"resolver resolution", [f] { choose(f->pos_resolution.combo, 3); }, 216, 0x80C1},
        {"encoder resolution", [f] { choose(f->enc_resolution.combo, 2); }, 216, 0x8201},
        {"reverse", [f] { f->reverse.box->click(); }, 216, 0x8003},
        {"cogging", [f] { f->cog5.check.box->click(); }, 216, 0x8005},
        {"reverse simulated", [f] { f->reverse_sim.box->click(); }, 216, 0x8401},
        {"pole pairs 6", [f] { choose(f->pole_pairs.combo, 2); }, 546, 3},
        {"zero crossing", [f] { choose(f->zero_cross.combo, 1); }, 528, 1},
        {"feedback type", [f] { choose(f->feedback_type.combo, 5); }, 242, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        kx2_set_image16(0, 216, 0x8001);
        kx2_set_image16(0, 528, 0);
        c.act();
        EXPECT_EQ(kx2_image16(0, c.offset), c.expected);
        const auto w = link.take(4);
        ASSERT_EQ(w.size(), 1u);
        EXPECT_EQ(w[0].value, c.expected);
    }
    EXPECT_EQ(f->PageControl_feedback_type->currentIndex(), 5);
    // One bit for the four cogging boxes; the hex panels show the word.
    kx2_set_image16(0, 216, 0x8001);
    page_show_values(&KX2node_mot_feedback, 0);
    f->cog1.check.box->click();
    EXPECT_TRUE(f->cog0.check.box->isChecked());
    EXPECT_TRUE(f->cog5.check.box->isChecked());
    EXPECT_EQ(f->reverse.hex->text(), "8005h");
    EXPECT_EQ(f->phasing.hex->text(), "8005h");
}

TEST_F(Kx2Feedback, DriveFileEditsStayInTheFile)
{
    TKX2Frame_mot_feedback* f = show(1);
    choose(f->phasing.combo, 1);
    f->reverse.box->click();
    EXPECT_EQ(kx2_image16(1, 216), 0x8013);
    EXPECT_TRUE(link.take().empty());
}

// Pulses show four times their count as resolution on both encoder sheets.
TEST_F(Kx2Feedback, PulsesShowTheResolution)
{
    TKX2Frame_mot_feedback* f = show(0);
    EXPECT_EQ(f->Panel_resolution0_dat->text(), "10000");
    type_enter(f->pulses1->memo, "1000");
    EXPECT_EQ(image32(0, 204), 1000u);
    EXPECT_EQ(f->Panel_resolution0_dat->text(), "4000");
    EXPECT_EQ(f->Panel_resolution1_dat->text(), "4000");
    const auto w = link.take(4);
    ASSERT_EQ(w.size(), 1u);
    EXPECT_EQ(w[0].value, 1000u);
}

// Single-turn plus multi-turn bits at most 31: the edit keeps its value and the warning
// names both fields (after the edit's event).
TEST_F(Kx2Feedback, AbsoluteEncoderBitsSumAtMost31)
{
    kx2_set_image16(0, 242, 3);
    kx2_set_image16(0, 218, 1);
    kx2_set_image16(0, 208, 12);
    TKX2Frame_mot_feedback* f = show(0);
    {
        ExpectMessages box({"The sum of 'Bit single magnet pitch'  and  'Bit multi magnet pitch'\n must not exceed the "
                            "value 31!"},
                           UI_ID_OK, ExpectMessages::Required);
        type_enter(f->single_turn->memo, "20");
        EXPECT_EQ(kx2_image16(0, 208), 12);
        for (const Kx2Request& r : link.take(4))
            EXPECT_EQ(r.value, 12u);  // the kept value, never the refused one
        ASSERT_TRUE(f->Timer_chk->isActive());
        f->Timer_chk->stop();
        f->Timer_chkTimer();
    }
    type_enter(f->single_turn->memo, "19");
    EXPECT_EQ(kx2_image16(0, 208), 19);
    EXPECT_EQ(link.take(4).size(), 1u);
    EXPECT_FALSE(f->Timer_chk->isActive());
}

// A phasing mode of 3 is corrected in the image when the texts are set; nothing is sent.
TEST_F(Kx2Feedback, InvalidPhasingModeIsCleared)
{
    kx2_set_image16(0, 216, 0x8031);
    TKX2Frame_mot_feedback* f = show(0);
    EXPECT_EQ(kx2_image16(0, 216), 0x8001);
    EXPECT_EQ(f->phasing.combo->currentIndex(), 0);
    EXPECT_TRUE(link.take().empty());
}

// Home takes the measured position as application offset; the drive file has no Home.
TEST_F(Kx2Feedback, HomeCopiesTheEncoderPosition)
{
    kx2_set_image16(0, 242, 3);
    KX2rt.encoder_position = -123456;
    TKX2Frame_mot_feedback* f = show(0);
    EXPECT_EQ(f->Panel_pos_encoder_mis_dat->text(), "-123456");
    ASSERT_NE(f->home, nullptr);
    f->home->click();
    EXPECT_EQ(std::int32_t(image32(0, 196)), -123456);
    const auto w = link.take(4);
    ASSERT_EQ(w.size(), 1u);
    EXPECT_EQ(std::int32_t(w[0].value), -123456);
    EXPECT_EQ(show(1)->home, nullptr);
}

// The drive file: no live values, no zeroing, no cogging acquisition, no polling.
TEST_F(Kx2Feedback, DriveFileShowsNoLiveValues)
{
    Qx.cm.access |= ACCESS_RESERVED;
    TKX2Frame_mot_feedback* f = show(1);
    for (QLabel* l : {f->Panel_encoder_and_hall_indice_hall_dat, f->Panel_hall_only_dat, f->Panel_encoder_autofasa_dat,
                      f->Panel_pos_encoder_mis_dat, f->Panel_angolo_elettrico_dat, f->Panel_res_posx_dat,
                      f->Panel_res_posx_dat_deg})
        EXPECT_EQ(l->text(), "-----") << l->objectName().toStdString();
    EXPECT_FALSE(f->cog1.zero->isVisibleTo(f));
    EXPECT_FALSE(f->ToolBar_azzera_only_hall->isVisibleTo(f));
    EXPECT_FALSE(f->cog0.acquire->isEnabled());
    EXPECT_FALSE(f->Timer_com->isActive());
    EXPECT_EQ(f->StringGrid_resolver_stato->item(1, 2)->text(), "---");
    EXPECT_EQ(f->StringGrid_encoder_hall_only->item(1, 0)->text(), "-");

    TKX2Frame_mot_feedback* d = show(0);
    EXPECT_TRUE(d->cog1.zero->isVisibleTo(d));
    EXPECT_TRUE(d->Timer_com->isActive());
}

// The list polled follows the feedback type, the sensorless sub-sheet and the
// fieldbus set; the encoder with halls is polled every 40 ms, the others every 100 ms.
TEST_F(Kx2Feedback, PolledListAndPeriod)
{
    struct Case {
        std::uint16_t bus, type;
        int sub;
        std::uint16_t count;
    } cases[] = {
        {1, 0, 0, 5}, {1, 1, 0, 7}, {1, 2, 0, 3}, {1, 3, 0, 11}, {1, 4, 0, 7}, {1, 4, 1, 9},
        {1, 4, 2, 6}, {1, 5, 0, 7}, {2, 0, 0, 4}, {2, 1, 0, 6},  {2, 3, 0, 8}, {2, 5, 0, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "bus " << c.bus << " type " << c.type << " sub " << c.sub);
        link.set_bus_type(c.bus);
        kx2_set_image16(0, 242, c.type);
        for (std::size_t off : {216, 218, 242})
            link.set_polled16(off, kx2_image16(0, off));
        TKX2Frame_mot_feedback* f = show(0);
        f->PageControl_klm->setCurrentIndex(c.sub);
        std::uint16_t count = 0;
        ASSERT_NE(KX2mot_feedback_poll_list(&count), nullptr);
        EXPECT_EQ(count, c.count);
        tick(f, 101);
        auto reads = link.take(30);
        ASSERT_EQ(reads.size(), 1u);
        EXPECT_EQ(reads[0].entries.size(), c.count);
        const int period = c.type == 1 ? 40 : 100;
        tick(f, period);
        EXPECT_TRUE(link.take(30).empty());
        tick(f, 1);
        EXPECT_EQ(link.take(30).size(), 1u);
        page_destroy(&KX2node_mot_feedback, 0);
    }
}

// Polled values taken over with a fieldbus: the sheet follows the drive's type, the
// flags word bit by bit, the pulses with the resolution.
TEST_F(Kx2Feedback, RefreshFollowsTheDrive)
{
    link.set_bus_type(2);
    TKX2Frame_mot_feedback* f = show(0);
    for (std::size_t off : {216, 218, 242, 214, 546, 208, 210})
        link.set_polled16(off, kx2_image16(0, off));
    std::memcpy(Qx.kx2.par[4].raw + 196, Qx.kx2.par[0].raw + 196, 4);
    link.set_polled16(242, 5);
    link.set_polled16(216, 0x8001 | 0x0400 | 0x0004);
    link.set_polled16(204, 500);
    link.set_polled16(206, 0);
    tick(f, 10);
    EXPECT_EQ(f->PageControl_feedback_type->currentIndex(), 5);
    EXPECT_EQ(f->feedback_type.combo->currentIndex(), 5);
    EXPECT_TRUE(f->reverse_sim.box->isChecked());
    EXPECT_TRUE(f->cog5.check.box->isChecked());
    EXPECT_EQ(kx2_image16(0, 216), 0x8405);
    EXPECT_EQ(f->Panel_resolution1_dat->text(), "2000");
    EXPECT_EQ(f->reverse.hex->text(), "8405h");
    EXPECT_TRUE(link.take(4).empty());  // nothing written back
}

// Without a fieldbus only the application offset follows, after it differed for 40 ticks.
TEST_F(Kx2Feedback, ApplicationOffsetSettles)
{
    kx2_set_image16(0, 242, 3);
    TKX2Frame_mot_feedback* f = show(0);
    std::memcpy(Qx.kx2.par[4].raw + 196, Qx.kx2.par[0].raw + 196, 4);
    tick(f, 10);  // equal: the counter is set
    const std::int32_t v = 777;
    std::memcpy(Qx.kx2.par[4].raw + 196, &v, 4);
    for (int i = 0; i < 40; ++i)
        tick(f, 10);
    EXPECT_NE(image32(0, 196), 777u);
    tick(f, 10);
    EXPECT_EQ(image32(0, 196), 777u);
    EXPECT_EQ(f->app_offset->memo->text(), "777");
}

// Phase at page fill with a blank before the degree sign, after a polled change without.
TEST_F(Kx2Feedback, ResolverPhaseAndStatus)
{
    kx2_set_image16(0, 242, 5);
    KX2rt.resolver_phase = 16384;
    KX2rt.resolver_state = 0x81;
    TKX2Frame_mot_feedback* f = show(0);
    EXPECT_EQ(f->Panel_res_posx_dat->text(), "16384");
    EXPECT_EQ(f->Panel_res_posx_dat_deg->text(), QString::fromUtf8("90.00 \u00b0"));
    QTableWidget* g = f->StringGrid_resolver_stato;
    for (int row = 1; row <= 8; ++row) {
        const bool fault = row == 1 || row == 8;
        EXPECT_EQ(g->item(row, 2)->text(), fault ? "Er." : "Ok") << row;
        EXPECT_EQ(g->item(row, 1)->font().bold(), fault) << row;
        EXPECT_EQ(g->item(row, 1)->foreground().color(), fault ? QColor(255, 0, 0) : QColor(0, 0, 0)) << row;
    }
    EXPECT_EQ(g->item(0, 2)->text(), "State");

    KX2rt.resolver_phase_l = 16384;
    KX2rt.resolver_state_l = 0x02;
    tick(f, 10);
    EXPECT_EQ(f->Panel_res_posx_dat_deg->text(), QString::fromUtf8("90.00 \u00b0"));  // unchanged
    EXPECT_EQ(g->item(2, 2)->text(), "Er.");
    EXPECT_EQ(g->item(1, 2)->text(), "Ok");
    KX2rt.resolver_phase_l = 32768;
    tick(f, 10);
    EXPECT_EQ(f->Panel_res_posx_dat->text(), "32768");
    EXPECT_EQ(f->Panel_res_posx_dat_deg->text(), QString::fromUtf8("180.00\u00b0"));
}

TEST(Kx2FeedbackLive, Conversions)
{
    EXPECT_EQ(fblive_degrees_text(0, true), QString::fromUtf8("0.00 \u00b0"));
    EXPECT_EQ(fblive_degrees_text(16384, true), QString::fromUtf8("90.00 \u00b0"));
    EXPECT_EQ(fblive_degrees_text(32768, false), QString::fromUtf8("180.00\u00b0"));
    EXPECT_EQ(fblive_degrees_text(65535, false), QString::fromUtf8("359.99\u00b0"));
    EXPECT_EQ(fblive_offset_counts(0), 0);
    EXPECT_EQ(fblive_offset_counts(9000), 16384);
    EXPECT_EQ(fblive_offset_counts(18000), 32768);
    EXPECT_EQ(fblive_offset_counts(35999), 65534);
    EXPECT_EQ(fblive_offset_counts(65535), std::uint16_t(std::uint32_t(65535) * 65536 / 36000));
}

// The lit sector by hall code (clockwise from the offset the labels read 4, 5, 1, 3,
// 2, 6), the offset turning the ring, the angle ring and the empty disc.
TEST(Kx2FeedbackLive, HallDisc)
{
    QLabel image;
    image.resize(200, 200);
    const QColor red(255, 0, 0), white(255, 255, 255), maroon(128, 0, 0), grey(128, 128, 128);
    struct Case {
        std::uint8_t code;
        std::uint16_t offset_counts;
        double lit_deg;
    } cases[] = {
        {4, 0, 0}, {6, 0, 300}, {5, 0, 60}, {1, 0, 120}, {4, 16384, 90}, {2, 16384, 330},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "code " << int(c.code) << " offset " << c.offset_counts);
        fblive_draw_hall_image(&image, c.code, 0, c.offset_counts, FBLIVE_DISC_HALLS, true);
        for (int s = 0; s < 6; ++s) {
            const double t = c.lit_deg + 60 * s + 18;
            EXPECT_EQ(disc_at(&image, SECTOR_R, t), s == 0 ? red : white) << "sector +" << s;
        }
    }
    // The rotor angle: maroon half-ring towards it, grey opposite; 90 degrees is 3 o'clock.
    fblive_draw_hall_image(&image, 4, 16384, 0, FBLIVE_DISC_ENCODER, true);
    EXPECT_EQ(disc_at(&image, RING_R, 90 + 40), maroon);
    EXPECT_EQ(disc_at(&image, RING_R, 90 - 40), maroon);
    EXPECT_EQ(disc_at(&image, RING_R, 270 + 40), grey);
    EXPECT_EQ(disc_at(&image, 45.5, 90), QColor(166, 202, 240));  // the pointer
    // The halls-only disc and an empty disc have no angle ring.
    fblive_draw_hall_image(&image, 4, 16384, 0, FBLIVE_DISC_HALLS, true);
    EXPECT_NE(disc_at(&image, RING_R, 90), maroon);
    fblive_draw_hall_image(&image, 4, 16384, 0, FBLIVE_DISC_ENCODER, false);
    EXPECT_NE(disc_at(&image, RING_R, 90), maroon);
    for (int s = 0; s < 6; ++s)
        EXPECT_EQ(disc_at(&image, SECTOR_R, 60 * s + 18), white);
}

// The page draws the hall state of the drive; an unchanged state draws nothing.
TEST_F(Kx2Feedback, HallStateOnThePage)
{
    Qx.kx2.link.stat.pos_row = 6 << 4;
    KX2rt.electrical_angle_l = 16384;
    TKX2Frame_mot_feedback* f = show(0);
    tick(f, 10);
    EXPECT_EQ(f->Panel_hall_only_dat->text(), "6");
    EXPECT_EQ(f->Panel_angolo_elettrico_dat->text(), QString::fromUtf8("90.00 \u00b0"));
    EXPECT_EQ(f->StringGrid_encoder_hall_only->item(1, 0)->text(), "1");  // C
    EXPECT_EQ(f->StringGrid_encoder_hall_only->item(1, 1)->text(), "1");  // B
    EXPECT_EQ(f->StringGrid_encoder_hall_only->item(1, 2)->text(), "0");  // A
    EXPECT_EQ(disc_at(f->Image_hall_only, SECTOR_R, 300 + 18), QColor(255, 0, 0));
    const qint64 key = f->Image_encoder_and_hall->pixmap().cacheKey();
    tick(f, 10);
    EXPECT_EQ(f->Image_encoder_and_hall->pixmap().cacheKey(), key);
    // A hall offset of 90 degrees turns the encoder disc only.
    kx2_set_image16(0, 214, 9000);
    tick(f, 10);
    EXPECT_EQ(disc_at(f->Image_encoder_and_hall, SECTOR_R, 300 + 90 + 18), QColor(255, 0, 0));
    EXPECT_EQ(disc_at(f->Image_hall_only, SECTOR_R, 300 + 18), QColor(255, 0, 0));
    Qx.kx2.link.stat.pos_row = 7 << 4;
    tick(f, 10);
    EXPECT_EQ(f->Panel_hall_only_dat->text(), "-----");
    EXPECT_EQ(f->Panel_angolo_elettrico_dat->text(), "-----");
    EXPECT_EQ(disc_at(f->Image_hall_only, SECTOR_R, 300 + 18), QColor(255, 255, 255));
}

// The cogging buttons open the acquisition's warning dialog and the table viewer; a
// drive in alarm opens nothing.
TEST_F(Kx2Feedback, CoggingButtonsOpenTheirWindows)
{
    TKX2Frame_mot_feedback* f = show(0);
    QString opened;
    {
        ModalWatch watch([&](QWidget* w) { opened = w->metaObject()->className(); });
        f->cog1.acquire->click();
    }
    EXPECT_EQ(opened, "TForm_tar_cog_ck");
    opened.clear();
    {
        ModalWatch watch([&](QWidget* w) { opened = w->metaObject()->className(); });
        f->cog5.data->click();
    }
    EXPECT_EQ(opened, "TKX2Form_cog_dat");

    Qx.kx2.link.stat.alarms = 4;
    ExpectMessages box({"Alarm System  !"}, UI_ID_OK, ExpectMessages::Required);
    f->cog0.acquire->click();
}

// The hooks of the calibration and zeroing windows refresh the page.
TEST_F(Kx2Feedback, CalibrationHooksRefreshThePage)
{
    const KX2CalibHooks calib = KX2calib_hooks;
    const KX2AzzeraHooks azzera = KX2azzera_hooks;
    KX2main_connect_calib_hooks();
    ASSERT_NE(KX2calib_hooks.show_feedback_values, nullptr);
    ASSERT_NE(KX2azzera_hooks.show_hall_offset, nullptr);
    kx2_set_image16(0, 242, 2);
    TKX2Frame_mot_feedback* f = show(0);
    kx2_set_image16(0, 214, 12345);
    KX2azzera_hooks.show_hall_offset(0);
    EXPECT_EQ(f->offset2->memo->text(), memoupdwx::format_value(123.45, 2));
    kx2_set_image16(0, 242, 3);
    KX2calib_hooks.show_feedback_values(0);
    EXPECT_EQ(f->PageControl_feedback_type->currentIndex(), 3);
    KX2calib_hooks.show_feedback_values(1);  // no frame: nothing
    KX2azzera_hooks.show_hall_offset(1);
    KX2calib_hooks = calib;
    KX2azzera_hooks = azzera;
}

// Pictures of every sheet in the three languages, and of the resolver dialog, for a
// person to look at (only with VANTREL_SCREENSHOT_DIR set).
TEST_F(Kx2Feedback, Screenshots)
{
    const QByteArray dir = qgetenv("VANTREL_SCREENSHOT_DIR");
    if (dir.isEmpty())
        GTEST_SKIP() << "no VANTREL_SCREENSHOT_DIR";
    const QString folder = QString::fromLocal8Bit(dir);
    QDir().mkpath(folder);
    Qx.cm.access |= ACCESS_RESERVED;
    area.resize(560, 800);
    Qx.kx2.link.stat.pos_row = 6 << 4;
    KX2rt.electrical_angle_l = 20000;
    KX2rt.resolver_state = 0x81;
    KX2rt.resolver_phase = 16384;
    kx2_set_image16(0, 214, 3000);
    for (std::uint16_t type : {0, 1, 2, 3, 4, 5})
        for (std::uint8_t lang : {0, 1, 2}) {
            SetDat.language = lang;
            kx2_set_image16(0, 242, type);
            TKX2Frame_mot_feedback* f = show(0);
            tick(f, 10);
            QApplication::processEvents();
            area.grab().save(QStringLiteral("%1/feedback_type%2_lang%3.png").arg(folder).arg(type).arg(lang));
            page_destroy(&KX2node_mot_feedback, 0);
        }
    ModalWatch watch([folder](QWidget* d) { d->grab().save(folder + "/resolver_dialog.png"); }, 2);
    KX2resolv_open(&area, 0);
}

// ---- resolver settings dialog ----------------------------------------------------------------

class Kx2ResolverDialog : public Kx2Feedback {};

TEST_F(Kx2ResolverDialog, ConnectedDrivePollsPhaseAndStatus)
{
    Qx.cm.access |= ACCESS_RESERVED;
    kx2_set_image16(0, 64, 100);
    bool checked = false;
    ModalWatch watch([&](QWidget* w) {
        auto* d = static_cast<TKX2Form_resolv_ext_set*>(w);
        checked = true;
        EXPECT_EQ(d->Panel_res_posx_dat->text(), "0");
        EXPECT_EQ(d->Panel_res_posx_dat_deg->text(), QString::fromUtf8("0.00 \u00b0"));
        EXPECT_TRUE(d->FlowPanel_resolv_freq->caption().endsWith(" [KHz]"));
        EXPECT_EQ(d->edits[2]->raw_min, 20);
        EXPECT_EQ(d->edits[2]->raw_max, 200);
        EXPECT_EQ(d->edits[0]->raw_min, 28);
        EXPECT_EQ(d->edits[0]->raw_max, 50);
        EXPECT_EQ(d->edits[2]->memo->text(), memoupdwx::format_value(10.0, 1));
        link.take();
        KX2rt.resolver_phase_l = 32768;
        KX2rt.resolver_state_l = 0x10;
        link.tick(60);
        d->Timer_comTimer();
        EXPECT_EQ(d->Panel_res_posx_dat->text(), "32768");
        EXPECT_EQ(d->Panel_res_posx_dat_deg->text(), QString::fromUtf8("180.00\u00b0"));
        EXPECT_EQ(d->StringGrid_resolver_stato->item(5, 2)->text(), "Er.");
        const auto reads = link.take(30);
        ASSERT_EQ(reads.size(), 1u);
        EXPECT_EQ(reads[0].entries.size(), 2u);
        d->BitBtn_reset_resolver->click();
        const auto cmds = link.take();
        ASSERT_EQ(cmds.size(), 1u);
        EXPECT_EQ(cmds[0].cmd, 8);
        EXPECT_EQ(cmds[0].code, 11);
        EXPECT_EQ(cmds[0].value, 1u);
        type_enter(d->edits[1]->memo, "40");
        const auto w4 = link.take(4);
        ASSERT_EQ(w4.size(), 1u);
        EXPECT_EQ(w4[0].value, 40u);
    });
    KX2resolv_open(nullptr, 0);
    EXPECT_TRUE(checked);
    EXPECT_EQ(kx2_image16(0, 62), 40);
    EXPECT_EQ(KX2resolv_dialog(), nullptr);
}

TEST_F(Kx2ResolverDialog, DriveFileShowsNoLiveState)
{
    bool checked = false;
    ModalWatch watch([&](QWidget* w) {
        auto* d = static_cast<TKX2Form_resolv_ext_set*>(w);
        checked = true;
        EXPECT_EQ(d->Panel_res_posx_dat->text(), "-----");
        EXPECT_EQ(d->Panel_res_posx_dat_deg->text(), "-----");
        for (int row = 1; row <= 8; ++row)
            EXPECT_EQ(d->StringGrid_resolver_stato->item(row, 2)->text(), "---");
        EXPECT_FALSE(d->Timer_com->isActive());
        EXPECT_FALSE(d->edits[0]->memo->isEnabled());  // no service access
    });
    KX2resolv_open(nullptr, 1);
    EXPECT_TRUE(checked);
    EXPECT_TRUE(link.take().empty());
}

}  // namespace
