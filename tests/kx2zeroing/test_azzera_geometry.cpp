#include <gtest/gtest.h>

#include <QImage>
#include <cmath>

#include "kx2/zeroing/KX2azzera.h"
#include "zeroing/Azzera_picture.h"
#include "platform/Uix.h"

TEST(AzzeraGeometry, DegreesOfOffsetsAndAngles)
{
    struct Case {
        std::uint16_t counts;
        const char* offset;
        const char* angle;
    };
    const Case cases[] = {
        {0, "0.00\u00b0", "0.00\u00b0"},         {16384, "90.00\u00b0", "90.00\u00b0"},
        {32768, "180.00\u00b0", "180.00\u00b0"}, {32769, "-179.99\u00b0", "180.01\u00b0"},
        {65535, "-0.01\u00b0", "359.99\u00b0"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(azzera_degrees_text(azzera_offset_degrees(c.counts)), QString::fromUtf8(c.offset)) << c.counts;
        EXPECT_EQ(azzera_degrees_text(azzera_angle_degrees(c.counts)), QString::fromUtf8(c.angle)) << c.counts;
    }
}

TEST(AzzeraGeometry, HallIndexAndSectorTables)
{
    const int sector_of[8] = {255, 2, 4, 3, 0, 1, 5, 255};
    const int degrees_of[8] = {240, 180, 300, 240, 60, 120, 0, 240};  // invalid 0 and 7: 240
    for (unsigned h = 0; h < 8; ++h) {
        EXPECT_EQ(azzera_hall_sector(h), sector_of[h]) << h;
        EXPECT_EQ(azzera_hall_sector_degrees(h), degrees_of[h]) << h;
        if (sector_of[h] != 255) {
            EXPECT_EQ(azzera_sector_hall(unsigned(sector_of[h])), h) << h;  // the inverse
        }
    }
    EXPECT_EQ(azzera_hall_sector_counts(4), 10923);
    EXPECT_EQ(azzera_hall_sector_counts(6), 2);  // sector 5 wraps to 0 degrees
}

namespace {
int count(const QImage& img, QColor c)
{
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            n += img.pixelColor(x, y) == c;
    return n;
}
QImage blank(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Qt::magenta);
    return img;
}
}  // namespace

// The incremental picture lights the segment of the hall index, draws the offset
// sector and, with encoder and halls, the pole bands; an invalid index lights none.
TEST(AzzeraPicture, IncrementalShowsHallSegmentOffsetAndPoleBands)
{
    QImage img = blank(269, 230);
    azzera_enc_draw_picture(img, 4, 0, 8192, 1, true, false);
    EXPECT_EQ(count(img, QColor(Qt::magenta)), 0);
    EXPECT_GT(count(img, ui_color(CL_RED)), 200);     // segment of hall 4 and the sector outline
    EXPECT_GT(count(img, ui_color(CL_YELLOW)), 200);  // offset sector of 45 degrees
    EXPECT_GT(count(img, ui_color(0x000080)), 100);   // maroon pole band
    const int red_lit = count(img, ui_color(CL_RED));

    QImage none = blank(269, 230);
    azzera_enc_draw_picture(none, 7, 0, 8192, 1, true, false);
    EXPECT_LT(count(none, ui_color(CL_RED)), red_lit / 2);  // only the sector's outline

    QImage halls = blank(269, 230);
    azzera_enc_draw_picture(halls, 4, 0, 0, 2, true, false);
    EXPECT_EQ(count(halls, ui_color(0x000080)), 0);  // halls only: no pole bands
}

// With halls only the lit segment (hall 4: sector 0) lies on the offset angle of its
// sector (60 degrees) where the family turns the ring, at 12 o'clock where it does not.
TEST(AzzeraPicture, HallsOnlyRingTurnsWithTheOffsetWhereTheFamilyTurnsIt)
{
    // 269 x 230: R 113, ring radii 91 and 63, centre 5 pixels right of the middle.
    const double rm = 77, cx = 134 + 5, cy = 115;
    const auto at = [&](const QImage& img, double degrees) {
        const double a = degrees * M_PI / 180;
        return img.pixelColor(int(cx + rm * std::sin(a)), int(cy - rm * std::cos(a)));
    };
    struct Case {
        bool turned;
        double lit, unlit;  // 20 degrees into a segment, clear of its label
    };
    for (const Case c : {Case{true, 80, 20}, Case{false, 20, 80}}) {
        SCOPED_TRACE(c.turned);
        QImage img = blank(269, 230);
        azzera_enc_draw_picture(img, 4, 49152, 0, 2, true, c.turned);
        EXPECT_EQ(at(img, c.lit), ui_color(CL_RED));
        EXPECT_EQ(at(img, c.unlit), QColor(Qt::white));
    }
}

TEST(AzzeraPicture, AbsoluteShowsThePhaseAndSmallImagesStayUntouched)
{
    QImage waiting = blank(269, 230), done = blank(269, 230);
    azzera_abs_draw_picture(waiting, 1, 1000, 8192, true);
    azzera_abs_draw_picture(done, 2, 1000, 8192, true);
    EXPECT_EQ(count(waiting, ui_color(CL_YELLOW)), 0);  // no offset sector before step 2
    EXPECT_GT(count(done, ui_color(CL_YELLOW)), 200);
    EXPECT_GT(count(waiting, ui_color(CL_RED)), 0);                                // red hatched segments
    EXPECT_GT(count(done, ui_color(CL_BLUE)), count(waiting, ui_color(CL_BLUE)));  // blue segments after

    for (QSize s : {QSize(150, 150), QSize(400, 2 * (AZZERA_ABS_MIN_R + 2) - 1)}) {
        QImage a = blank(s.width(), s.height()), b = a;
        azzera_abs_draw_picture(a, 2, 0, 100, true);
        azzera_enc_draw_picture(b, 4, 0, 100, 1, true, false);
        EXPECT_EQ(count(a, QColor(Qt::magenta)), s.width() * s.height());
        if (s.height() < 2 * (AZZERA_ENC_MIN_R + 2)) {
            EXPECT_EQ(count(b, QColor(Qt::magenta)), s.width() * s.height());
        }
    }
}
