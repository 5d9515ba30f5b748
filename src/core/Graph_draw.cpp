/*
 * Paints bevelled boxes, a segmented level column and progress bars on a QPainter that the caller
 * supplies. Rectangles come in with exclusive right and bottom edges, so the frame and box code
 * subtracts one to find the last pixel to draw. The canvas brush is shared state:
 * graph_draw_text_rect takes it as the text background, and graph_draw_bevel_box sets it to the
 * face colour before drawing a caption and puts the old one back. The dial is composed from the
 * frame and box functions, and the progress panel draws into its control's picture before asking
 * the control to update.
 */
#include "core/Graph_draw.h"

#include <QFontMetrics>
#include <QImage>
#include <algorithm>

#include "platform/Uimage.h"
#include "platform/Uix.h"

namespace {
QRect qrect(const GRect& r) { return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top); }

// Decimal formatting of a value by a mask such as "0.00".
QString format_mask(const QString& mask, double v)
{
    // The digits after the point give the precision: "0.00" has size 4 and its point at index 1,
    // so 2 decimals. A mask without a point gives none.
    const qsizetype dot = mask.indexOf('.');
    const int decimals = dot < 0 ? 0 : int(mask.size() - dot - 1);
    return QString::number(v, 'f', decimals);
}
}  // namespace

QFont graph_draw_ui_font(int point_size, bool bold)
{
    QFont f(QStringLiteral("MS Sans Serif"));
    f.setStyleHint(QFont::SansSerif);
    f.setPointSize(point_size);
    f.setBold(bold);
    // Crisp like the bitmap fonts the forms were drawn with; the XOR of the
    // progress text needs pure black and white.
    f.setStyleStrategy(QFont::NoAntialias);
    return f;
}

void graph_draw_text_rect(QPainter& c, const GRect& r, int alignment, const QString& text)
{
    // The canvas font must be set before the call, because position and clipping are computed from
    // its metrics. Text wider than the rectangle is cut: at its end when left-aligned, at its
    // start when right-aligned, at both ends when centred.
    const QFontMetrics fm(c.font());
    const int tw = fm.horizontalAdvance(text);
    const int th = fm.height();
    const int y = r.top + (r.height() - th) / 2;
    int x = r.left + 1;
    if (alignment == 1)
        x = r.right - tw;
    else if (alignment == 2)
        x = r.left + (r.width() - tw) / 2;
    c.save();
    // A canvas without a brush keeps what is already behind the text.
    if (c.brush().style() != Qt::NoBrush)
        c.fillRect(qrect(r), c.brush());
    c.setClipRect(qrect(r), Qt::IntersectClip);
    // drawText expects the baseline, so the ascent is added to the top of the text line.
    c.drawText(x, y + fm.ascent(), text);
    c.restore();
}

void graph_draw_text_size(const QString& text, const QFont& font, int& width, int& height)
{
    const QFontMetrics fm(font);
    width = fm.horizontalAdvance(text);
    height = fm.height();
}

void graph_draw_text_size_font(const QString& text, const QString& font_name, int font_size, int ppi, int& width,
                               int& height)
{
    QFont f(font_name);
    // Points become pixels, with 36 added to round to the nearest: 11 points at 96 ppi give (1056
    // + 36) / 72 = 15. The lower bound of 1 is needed because Qt does not accept a pixel size of
    // 0.
    f.setPixelSize(std::max(1, (font_size * ppi + 36) / 72));
    graph_draw_text_size(text, f, width, height);
}

void graph_draw_fill_canvas(QPainter& c, std::uint32_t colour)
{
    // The brush stays set after the call, so later texts drawn with graph_draw_text_rect get this
    // colour as background.
    c.setBrush(ui_color(colour));
    const QRect area = c.hasClipping() ? c.clipBoundingRect().toAlignedRect() : c.window();
    c.fillRect(area, ui_color(colour));
}

void graph_draw_block_rect(QPainter& c, const GRect& r, int w, std::uint32_t left, std::uint32_t top,
                           std::uint32_t right, std::uint32_t bottom)
{
    const int L = r.left, T = r.top, R = r.right, B = r.bottom;
    const QBrush old = c.brush();
    // Each side is a trapezoid mitred at the corners. drawPolygon also outlines it with the
    // canvas's current pen, so that pen affects the result.
    auto poly = [&](std::initializer_list<QPoint> pts, std::uint32_t colour) {
        c.setBrush(ui_color(colour));
        const std::vector<QPoint> v(pts);
        c.drawPolygon(v.data(), int(v.size()));
    };
    poly({{L, T}, {L + w, T + w}, {L + w, B - w}, {L, B}}, left);
    poly({{L, T}, {L + w, T + w}, {R - w, T + w}, {R, T}}, top);
    poly({{R, B}, {R - w, B - w}, {L + w, B - w}, {L, B}}, bottom);
    poly({{R, B}, {R - w, B - w}, {R - w, T + w}, {R, T}}, right);
    c.setBrush(old);
}

void graph_draw_bevel_frame(QPainter& c, int x1, int y1, int x2, int y2, int w, std::uint32_t left, std::uint32_t top,
                            std::uint32_t right, std::uint32_t bottom)
{
    const int R = x2 - 1, B = y2 - 1;
    if (w > 0) {
        graph_draw_block_rect(c, GRect{x1, y1, R, B}, w, left, top, right, bottom);
        return;
    }
    // With no width the frame is four one-pixel lines. They overlap at the corners, where the
    // later line wins: the bottom colour takes both lower corners and the right colour the upper
    // right one.
    c.save();
    c.setRenderHint(QPainter::Antialiasing, false);
    c.setPen(ui_color(left));
    c.drawLine(x1, y1, x1, B);
    c.setPen(ui_color(top));
    c.drawLine(x1, y1, R, y1);
    c.setPen(ui_color(right));
    c.drawLine(R, y1, R, B);
    c.setPen(ui_color(bottom));
    c.drawLine(x1, B, R, B);
    c.restore();
}

void graph_draw_bevel_box(const _Bevel_Box& b)
{
    if (!b.canvas)
        return;
    QPainter& c = *b.canvas;
    const QBrush old = c.brush();
    const int w = b.width;
    const int R = b.right - 1, B = b.bottom - 1;
    const QPoint P0(b.left, b.top), P1(R, b.top), P2(R, B), P3(b.left, B);
    const QPoint Q0(b.left + w, b.top + w), Q1(R - w, b.top + w), Q2(R - w, B - w), Q3(b.left + w, B - w);
    // Light on the left and top makes the box look raised; any value other than 1 swaps the two
    // colours and it looks sunken.
    const std::uint32_t light = b.raised == 1 ? CL_WHITE : CL_GRAY;
    const std::uint32_t dark = b.raised == 1 ? CL_GRAY : CL_WHITE;
    ui_fill_polygon(c, {P0, Q0, Q3, P3}, light);
    ui_fill_polygon(c, {P0, Q0, Q1, P1}, light);
    ui_fill_polygon(c, {P2, Q2, Q3, P3}, dark);
    ui_fill_polygon(c, {P2, Q2, Q1, P1}, dark);
    if (b.outline == 1) {
        c.save();
        c.setPen(QPen(Qt::black, 1));
        c.drawLine(P0, P1);
        c.drawLine(P1, P2);
        c.drawLine(P2, P3);
        c.drawLine(P3, P0);
        c.restore();
    }
    ui_fill_polygon(c, {Q0, Q3, Q2, Q1}, b.face);
    if (!b.caption.isEmpty()) {
        c.setBrush(ui_color(b.face));
        graph_draw_text_rect(c, GRect{b.left + w + 1, b.top + w + 1, R - w, B - w}, b.align, b.caption);
    }
    c.setBrush(old);
}

void graph_draw_progress_bar(QPainter& c, const GRect& r, std::uint32_t colour, std::uint32_t total, std::uint32_t done,
                             int font_size)
{
    done = std::min(done, total);
    // An empty total or rectangle draws nothing at all, not even the white background.
    if (total == 0 || r.left >= r.right || r.top >= r.bottom)
        return;
    c.save();
    c.fillRect(qrect(r), Qt::white);
    const GProgress shown = graph_progress_shown(r.width(), total, done);
    c.fillRect(QRect(r.left, r.top, shown.filled, r.height()), ui_color(colour));

    // The text is prepared white on black because XOR with black leaves the target pixel as it is,
    // while white inverts it.
    QImage text(r.width(), r.height(), QImage::Format_RGB32);
    text.fill(Qt::black);
    {
        // The inner block ends this painter before the image is drawn onto the canvas.
        QPainter t(&text);
        t.setFont(graph_draw_ui_font(font_size, true));
        t.setPen(Qt::white);
        t.setBrush(Qt::NoBrush);
        const QString pct = QString::number(shown.percent) + "%";
        graph_draw_text_rect(t, GRect{0, 0, r.width(), r.height()}, 2, pct);
    }
    // Source XOR destination: black text on white, complement colour over the bar.
    c.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    c.drawImage(r.left, r.top, text);
    c.restore();
}

GProgress graph_progress_shown(int width, std::uint32_t total, std::uint32_t done)
{
    if (total == 0)
        return {};
    done = std::min(done, total);
    // The products are formed in 64 bits so that large byte counts cannot overflow. Both results
    // round down: width 200, total 3, done 1 gives 66 pixels and 33 percent, and 100 percent
    // appears only when done reaches total.
    return {std::uint16_t(std::uint64_t(std::max(width, 0)) * done / total),
            std::uint32_t(std::uint64_t(done) * 100 / total)};
}

void graph_draw_progress_panel(_Prog_Panel& panel)
{
    if (!panel.image)
        return;
    QImage& img = panel.image->picture();
    if (img.isNull())
        return;
    QPainter c(&img);
    c.fillRect(img.rect(), ui_color(CL_BTNFACE));
    std::uint32_t total = panel.total, done = panel.done;
    // An idle panel is shown as 0 of 100, since the bar function would otherwise return without
    // drawing.
    if (total == 0 && done == 0)
        total = 100;
    graph_draw_progress_bar(c, GRect{0, 0, img.width(), img.height()}, panel.colour, total, done, 12);
    // Painting on the picture has to end before the control is told to show it.
    c.end();
    panel.image->update();
}

void graph_draw_dial(QPainter& c, const GRect& r, double value, double limit, double scale, double warning,
                     const QString& format, const QString& unit)
{
    const int h = QFontMetrics(c.font()).height();
    const int cap_bottom = r.top + h + 8;
    graph_draw_bevel_frame(c, r.left, r.top, r.right, cap_bottom, 0, CL_WHITE, CL_WHITE, CL_GRAY, CL_GRAY);
    _Bevel_Box cap;
    cap.canvas = &c;
    cap.left = r.left + 2;
    cap.top = r.top + 2;
    cap.right = r.right - 2;
    cap.bottom = cap_bottom - 2;
    cap.face = CL_WHITE;
    cap.width = 1;
    cap.raised = 0;
    cap.outline = 0;
    cap.align = 1;
    // The text is made before the value is clamped below, so it shows the real reading even when
    // the column is full.
    cap.caption = format_mask(format, value) + " " + unit;
    graph_draw_bevel_box(cap);

    const GRect area{r.left, cap_bottom, r.right, r.bottom};
    graph_draw_bevel_frame(c, area.left, area.top, area.right, area.bottom, 0, CL_WHITE, CL_WHITE, CL_GRAY, CL_GRAY);
    c.save();
    c.setPen(Qt::black);
    c.setBrush(Qt::NoBrush);
    c.drawRect(area.left + 1, area.top + 1, area.width() - 3, area.height() - 3);
    c.restore();

    const GRect col{area.left + 7, area.top + 7, area.right - 7, area.bottom - 7};
    const double H = col.height();
    // The column's full height stands for scale times limit. With limit 100, scale 1.5 and a
    // height of 150, the limit lies at 100 pixels, and a warning of 0.8 starts at 80. If full is
    // not positive the heights stay 0 and no segment lights.
    const double full = scale * limit;
    double value_h = 0, limit_h = 0, warn_h = 0;
    if (full > 0) {
        value = std::min(value, full);
        limit_h = limit * H / full;
        warn_h = warning * limit_h;
        // Segments repeat every 7 pixels, 6 plus a gap of 1, so the warning range is kept at least
        // that tall: in the example above, a warning of 0.95 would start at 95 and is lowered to
        // 93.
        if (limit_h - 7 > 0 && limit_h - 7 < warn_h)
            warn_h = limit_h - 7;
        value_h = H * value / full;
    }
    const bool warning_band = value_h >= warn_h && value_h <= limit_h;
    int seg_bottom = col.bottom - 2;
    while (seg_bottom > col.top + 3) {
        // Segments are stacked from the bottom up, and the topmost may be shorter to stay inside
        // the column.
        const int seg_top = std::max(seg_bottom - 6, col.top + 3);
        const GRect seg{col.left + 2, seg_top, col.right - 2, seg_bottom};
        const double rise = col.bottom - seg_top;  // distance from the column bottom to the segment top
        // A segment lights only when its top edge lies below the value's height, so a partly
        // reached one stays silver.
        if (rise < value_h) {
            graph_draw_bevel_frame(c, seg.left, seg.top, seg.right, seg.bottom, 0, CL_WHITE, CL_WHITE, CL_GRAY,
                                   CL_GRAY);
            const std::uint32_t lit = (warning_band && rise >= warn_h) ? CL_YELLOW : CL_GREEN;
            c.fillRect(QRect(seg.left + 1, seg.top + 1, seg.width() - 2, seg.height() - 2), ui_color(lit));
        } else {
            c.fillRect(QRect(seg.left, seg.top, seg.width(), seg.height()), ui_color(CL_SILVER));
            graph_draw_bevel_frame(c, seg.left, seg.top, seg.right, seg.bottom, 0, CL_WHITE, CL_WHITE, CL_GRAY,
                                   CL_GRAY);
        }
        seg_bottom = seg_top - 1;
    }
    graph_draw_bevel_frame(c, col.left, col.top, col.right, col.bottom, 0, CL_GRAY, CL_GRAY, CL_WHITE, CL_WHITE);
}

void graph_draw_jpeg_centred(Uimage* image, const std::uint8_t* data, std::size_t length)
{
    if (!image)
        return;
    // The control is updated only when the drawing call returns true.
    if (ui_draw_jpeg_centred(image->picture(), data, length))
        image->update();
}
