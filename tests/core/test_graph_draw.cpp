/*
 * Checks the drawing helpers by painting into small images and examining the pixels. Areas that
 * must stay untouched are prefilled with magenta, a colour the helpers are not asked to draw.
 * Progress bar text is compared with a mask drawn through the same font and text functions, so the
 * tests do not depend on glyph shapes. The logo is decoded once through the library under test and
 * once directly with libjpeg, and drawing it straight into a canvas is compared with painting the
 * decoded image there.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <jpeglib.h>
#include <vector>

#include <QImage>
#include <QPainter>

#include "core/Graph_draw.h"
#include "core/Logo.h"
#include "platform/Uimage.h"
#include "platform/Uix.h"

namespace {
QImage blank(int w, int h, QColor c = Qt::magenta)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(c);
    return img;
}

// Pixels where the percentage text of a bar of the given size is drawn.
QImage text_mask(int w, int h, const QString& text, int font_size)
{
    // White on black makes the mask a yes or no per pixel. Font, size and alignment must match
    // what the bar uses, or the comparison fails at the glyph edges.
    QImage m = blank(w, h, Qt::black);
    QPainter p(&m);
    p.setFont(graph_draw_ui_font(font_size, true));
    p.setPen(Qt::white);
    graph_draw_text_rect(p, GRect{0, 0, w, h}, 2, text);
    return m;
}

int count(const QImage& img, QColor c, QRect area = {})
{
    // A default QRect is null and stands for the whole image.
    if (area.isNull())
        area = img.rect();
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            n += img.pixelColor(x, y) == c;
    return n;
}
}  // namespace

TEST(GraphDraw, TextRectAlignment)
{
    QImage img = blank(100, 20, Qt::white);
    QPainter p(&img);
    p.setPen(Qt::black);
    p.setBrush(Qt::NoBrush);
    p.setFont(graph_draw_ui_font(9));
    // Both texts go into one image: alignment 1 supplies the leftmost dark pixel and alignment 0
    // the rightmost.
    graph_draw_text_rect(p, GRect{0, 0, 100, 20}, 1, "|||");
    graph_draw_text_rect(p, GRect{0, 0, 100, 20}, 0, "|||");
    p.end();
    int first = 100, last = -1;
    for (int x = 0; x < 100; ++x)
        for (int y = 0; y < 20; ++y)
            if (img.pixelColor(x, y) != Qt::white) {
                first = std::min(first, x);
                last = std::max(last, x);
            }
    EXPECT_GE(first, 1);  // left text starts one pixel in
    EXPECT_LE(first, 3);
    EXPECT_GE(last, 96);  // right text ends against the edge
    EXPECT_LE(last, 99);
}

TEST(GraphDraw, ProgressBarShowsPercentageInverted)
{
    const int w = 200, h = 24;
    const QColor blue(0, 0, 255), yellow(255, 255, 0);
    QImage img = blank(w, h);
    QPainter p(&img);
    // 50 of 100 on a width of 200 puts the edge at x = 100, in the middle of the centred text, so
    // both text colours occur.
    graph_draw_progress_bar(p, GRect{0, 0, w, h}, CL_BLUE, 100, 50, 12);
    p.end();
    // Left half filled, right half white; the text black on white and complement over the bar.
    EXPECT_EQ(img.pixelColor(1, 1), blue);
    EXPECT_EQ(img.pixelColor(w - 2, 1), QColor(Qt::white));
    const QImage mask = text_mask(w, h, "50%", 12);
    int text_pixels = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const bool in_text = mask.pixelColor(x, y) == QColor(Qt::white);
            // The mask must hold pure black and white only. Smoothed glyph edges would give mixed
            // colours that fit none of the four expected ones.
            ASSERT_TRUE(in_text || mask.pixelColor(x, y) == QColor(Qt::black));
            // The text over the bar is the bitwise complement of the fill: blue (0, 0, 255) turns
            // into yellow (255, 255, 0).
            const QColor expect =
                x < w / 2 ? (in_text ? yellow : blue) : (in_text ? QColor(Qt::black) : QColor(Qt::white));
            ASSERT_EQ(img.pixelColor(x, y), expect) << x << "," << y;
            text_pixels += in_text;
        }
    // Guards against an empty mask, with which the loop would pass without any text being drawn.
    EXPECT_GT(text_pixels, 20);
}

TEST(GraphDraw, ProgressBarLimitsAndEmptyCases)
{
    QImage full = blank(120, 20);
    QPainter p(&full);
    // 25 of 10 is limited to 100%: the fill covers the whole width and no white remains.
    graph_draw_progress_bar(p, GRect{0, 0, 120, 20}, CL_GREEN, 10, 25, 12);  // done above total
    graph_draw_progress_bar(p, GRect{0, 0, 0, 20}, CL_RED, 10, 5, 12);       // empty rectangle
    p.end();
    EXPECT_EQ(count(full, QColor(Qt::white)), 0);
    EXPECT_EQ(count(full, ui_color(CL_RED)), 0);
    EXPECT_GT(count(full, ui_color(CL_GREEN)), 0);
    const QImage mask = text_mask(120, 20, "100%", 12);
    // The XOR flips the three colour bytes and leaves the top byte alone, giving the opaque
    // complement of green. As the bar is full, every text pixel has that colour.
    EXPECT_EQ(count(full, ui_color(CL_GREEN).rgb() ^ 0xFFFFFF), count(mask, Qt::white));

    QImage none = blank(50, 20);
    QPainter q(&none);
    // A total of 0 draws nothing at all, not even a white background, so all 1,000 pixels stay
    // magenta.
    graph_draw_progress_bar(q, GRect{0, 0, 50, 20}, CL_GREEN, 0, 0, 12);
    q.end();
    EXPECT_EQ(count(none, Qt::magenta), 50 * 20);
}

TEST(GraphDraw, ProgressPanelWithNothingReadsZero)
{
    Uimage image;
    image.resize(150, 22);
    // Only the image is set; the remaining fields keep their defaults. Unlike the bar with a total
    // of 0, the panel then paints a white background and the text 0%.
    _Prog_Panel panel;
    panel.image = &image;
    graph_draw_progress_panel(panel);
    const QImage& img = image.picture();
    const QImage mask = text_mask(150, 22, "0%", 12);
    for (int y = 0; y < 22; ++y)
        for (int x = 0; x < 150; ++x)
            ASSERT_EQ(img.pixelColor(x, y),
                      mask.pixelColor(x, y) == QColor(Qt::white) ? QColor(Qt::black) : QColor(Qt::white));
}

TEST(GraphDraw, LevelBarColourBands)
{
    const QColor green = ui_color(CL_GREEN), yellow = ui_color(CL_YELLOW), silver = ui_color(CL_SILVER);
    auto draw = [](double value) {
        QImage img = blank(60, 220, Qt::lightGray);
        QPainter p(&img);
        p.setFont(graph_draw_ui_font(8));
        // The limit is 100 and the warning factor 0.8, so the warning height is 80. The values
        // used below lie at 0, at 80, between 80 and 100, and above 100.
        graph_draw_dial(p, GRect{0, 0, 60, 220}, value, 100, 1.2, 0.8, "0.0", "%");
        return img;
    };
    struct Band {
        // Top starts huge and bottom at -1, so the first matching pixel sets both; n = 0 means the
        // colour was not found.
        int top = 1 << 30, bottom = -1, n = 0;
    };
    auto band = [](const QImage& img, QColor c) {
        Band b;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 20; x < 40; ++x)
                if (img.pixelColor(x, y) == c) {
                    b.top = std::min(b.top, y);
                    b.bottom = std::max(b.bottom, y);
                    ++b.n;
                }
        return b;
    };

    const QImage zero = draw(0);
    EXPECT_EQ(band(zero, green).n, 0);
    EXPECT_EQ(band(zero, yellow).n, 0);
    EXPECT_GT(band(zero, silver).n, 0);

    // Between the warning and the limit: yellow on top of green.
    const QImage warn = draw(92);
    const Band g = band(warn, green), y = band(warn, yellow);
    ASSERT_GT(g.n, 0);
    ASSERT_GT(y.n, 0);
    // y grows downwards, so the lowest yellow row lying above the highest green row means the two
    // bands do not mix.
    EXPECT_LT(y.bottom, g.top);

    // Exactly at the warning height, and above the limit: all green.
    EXPECT_EQ(band(draw(80), yellow).n, 0);
    EXPECT_GT(band(draw(80), green).n, 0);
    EXPECT_EQ(band(draw(115), yellow).n, 0);
    // Green alone does not tell the two cases apart; the bar for 115 must also be taller than the
    // one for 80.
    EXPECT_GT(band(draw(115), green).n, band(draw(80), green).n);
}

namespace {
// The logo as libjpeg gives it in plain RGB, one pixel at a time into Format_RGB32.
QImage decode_rgb_reference(const std::uint8_t* data, std::size_t length)
{
    jpeg_decompress_struct cinfo;
    jpeg_error_mgr err;
    // The error handler has to be in place before the decompressor is created, since creating it
    // can already report an error. The standard handler ends the process on a fatal one, so this
    // helper suits only valid data.
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, const_cast<unsigned char*>(data), static_cast<unsigned long>(length));
    jpeg_read_header(&cinfo, TRUE);
    // Must come after jpeg_read_header, which sets a default output colour space, and before
    // jpeg_start_decompress, which fixes the output format.
    cinfo.out_color_space = JCS_RGB;
    jpeg_start_decompress(&cinfo);
    QImage out(int(cinfo.output_width), int(cinfo.output_height), QImage::Format_RGB32);
    std::vector<unsigned char> row(std::size_t(cinfo.output_width) * 3);
    while (cinfo.output_scanline < cinfo.output_height) {
        // Taken before the read, because jpeg_read_scanlines advances output_scanline; that
        // advance also ends the loop.
        const int y = int(cinfo.output_scanline);
        JSAMPROW r = row.data();
        jpeg_read_scanlines(&cinfo, &r, 1);
        for (int x = 0; x < out.width(); ++x)
            out.setPixel(x, y, qRgb(row[std::size_t(x) * 3], row[std::size_t(x) * 3 + 1], row[std::size_t(x) * 3 + 2]));
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return out;
}
}  // namespace

TEST(GraphDraw, JpegDecodesAsPlainRgb)
{
    const QImage logo = ui_decode_jpeg(logo_jpeg, logo_jpeg_size);
    ASSERT_EQ(logo.format(), QImage::Format_RGB32);
    EXPECT_EQ(logo, decode_rgb_reference(logo_jpeg, logo_jpeg_size));
    // Format_RGB32 holds 0xFF in the top byte of every pixel; the painter relies on it.
    int other_top = 0;
    for (int y = 0; y < logo.height(); ++y) {
        const auto* line = reinterpret_cast<const std::uint32_t*>(logo.constScanLine(y));
        for (int x = 0; x < logo.width(); ++x)
            other_top += (line[x] >> 24) != 0xFF;
    }
    EXPECT_EQ(other_top, 0);
}

TEST(GraphDraw, JpegCentred)
{
    const QImage logo = ui_decode_jpeg(logo_jpeg, logo_jpeg_size);
    ASSERT_FALSE(logo.isNull());
    Uimage big;
    // 100 wider and 60 higher than the logo leaves margins of 50 and 30. Pixel (50, 30) is thus
    // the logo's first and (49, 29) is still background.
    big.resize(logo.width() + 100, logo.height() + 60);
    big.picture().fill(Qt::magenta);
    graph_draw_jpeg_centred(&big, logo_jpeg, logo_jpeg_size);
    EXPECT_EQ(big.picture().pixelColor(10, 10), QColor(Qt::magenta));
    EXPECT_EQ(big.picture().pixelColor(50 + 5, 30 + 5), logo.pixelColor(5, 5));
    EXPECT_EQ(big.picture().pixelColor(49, 29), QColor(Qt::magenta));

    Uimage small;
    // On a canvas smaller than the logo, drawing starts at the logo's top left corner and the rest
    // is cut off.
    small.resize(100, 50);
    graph_draw_jpeg_centred(&small, logo_jpeg, logo_jpeg_size);
    EXPECT_EQ(small.picture().pixelColor(0, 0), logo.pixelColor(0, 0));

    EXPECT_TRUE(ui_decode_jpeg(reinterpret_cast<const std::uint8_t*>("not a jpeg"), 10).isNull());
}

// Decoded straight into the canvas, the logo gives the pixels of the decoded image drawn
// there: centred, from the corner and cut off, or both at once.
TEST(GraphDraw, JpegDecodedIntoCanvasAsDrawn)
{
    const QImage logo = ui_decode_jpeg(logo_jpeg, logo_jpeg_size);
    ASSERT_FALSE(logo.isNull());
    // The odd differences test the rounding: 17 spare rows give an offset of 8 and 9 spare columns
    // one of 4. The last two sizes are larger in one direction and smaller in the other, so
    // centring and cutting off happen together.
    const QSize sizes[] = {logo.size() + QSize(18, 17), logo.size(), QSize(100, 50),
                           QSize(logo.width() + 9, logo.height() - 40), QSize(logo.width() - 31, logo.height() + 7)};
    for (const QSize s : sizes) {
        QImage canvas(s, QImage::Format_RGB32), expected(s, QImage::Format_RGB32);
        canvas.fill(Qt::magenta);
        expected.fill(Qt::magenta);
        {
            QPainter p(&expected);
            // Each direction is decided by itself: half the spare room if the logo is smaller,
            // otherwise 0.
            p.drawImage(logo.width() < s.width() ? (s.width() - logo.width()) / 2 : 0,
                        logo.height() < s.height() ? (s.height() - logo.height()) / 2 : 0, logo);
        }
        ASSERT_TRUE(ui_draw_jpeg_centred(canvas, logo_jpeg, logo_jpeg_size));
        EXPECT_EQ(canvas, expected) << s.width() << "x" << s.height();
    }
    QImage canvas(40, 30, QImage::Format_RGB32);
    canvas.fill(Qt::magenta);
    const QImage before = canvas;
    // Data that cannot be decoded must return false and leave the canvas as it was, without a
    // partly drawn picture.
    EXPECT_FALSE(ui_draw_jpeg_centred(canvas, reinterpret_cast<const std::uint8_t*>("not a jpeg"), 10));
    EXPECT_EQ(canvas, before);
}
