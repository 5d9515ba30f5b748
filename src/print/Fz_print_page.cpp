// Page layout of the printed lists: header, footer, title box, the layout of each
// line kind, rendering and pagination.
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "core/Graph_draw.h"
#include "print/Fz_print.h"
#include "print/Print_msg.h"
#include "platform/Printerx.h"
#include "platform/Uix.h"

namespace {
// Lays the linked list of print lines out on pages and either draws them or just records where
// each page begins. fz_print_render sets up page and metrics, then feeds line after line to
// fz_print_draw_line, which moves y on or refuses a line that no longer fits; a refusal closes the
// page. Drawing and indexing run through the same code with the same advances, so a page starts at
// the line the index recorded for it. The style heights, the context's metrics and render_ppi are
// shared state and must belong to the same target before anything is drawn.
const _Prn_Font* F = fz_print_font_table;

// Resolution of the rendering under way (the printer's on its canvas).
unsigned render_ppi = 96;

void set_style(QPainter* c, int style, int size_pt = -1)
{
    c->setFont(fz_print_font(F[style], render_ppi, size_pt));
    c->setPen(ui_color(F[style].color));
}

// A box from float positions: edges truncated toward zero, the bottom the truncated
// top plus the height, truncated again.
GRect box(float left, float right, float top, float height)
{
    const int t = int(top);
    // Adding the height to the truncated top gives boxes of one style the same pixel height
    // wherever they start: top 10.7 and height 20.6 end at 30, not at 31.
    return GRect{int(left), t, int(right), int(float(t) + height)};
}

void text(QPainter* c, const GRect& r, int align, const QString& s)
{
    c->setBrush(Qt::white);
    graph_draw_text_rect(*c, r, align, s);
}

// A text wider than its box is set in a smaller size of its font, down to half of it,
// so that a long name or value stays inside its column; what is still wider is cut at
// the box's edges like any text.
void column_text(QPainter* c, const GRect& r, int align, const QString& s)
{
    const QFont keep = c->font();
    const int room = r.width() - 2;
    // The print fonts are set in pixels or in points, by the device.
    const bool in_px = keep.pixelSize() > 0;
    // Qt reports a pixel size of -1 for a font set in points, so the size and the step below
    // follow whichever unit the font uses.
    const double full = in_px ? keep.pixelSize() : keep.pointSizeF();
    if (room > 0 && full > 1 && QFontMetrics(keep, c->device()).horizontalAdvance(s) > room) {
        QFont f = keep;
        double size = full;
        // Shrinks at least once, then until the text fits or half the size is reached: a 50-pixel
        // font goes 49, 48 and so on, and stops at 25 at the latest.
        do {
            size -= in_px ? 1.0 : 0.5;
            if (in_px)
                f.setPixelSize(int(size));
            else
                f.setPointSizeF(size);
        } while (size > full / 2 && QFontMetrics(f, c->device()).horizontalAdvance(s) > room);
        c->setFont(f);
    }
    text(c, r, align, s);
    // The caller's font comes back, otherwise the next column would be set in the reduced size.
    c->setFont(keep);
}

// A 1-pixel black frame along the box's edges.
void frame(QPainter* c, const GRect& r) { fz_print_frame(c, r.left, r.top, r.right, r.bottom); }

void rule(QPainter* c, float x1, float x2, float y)
{
    c->save();
    c->setPen(QPen(ui_color(CL_GRAY), 0));
    c->drawLine(int(x1), int(y), int(x2), int(y));
    c->restore();
}

int text_width(QPainter* c, const QString& s) { return QFontMetrics(c->font(), c->device()).horizontalAdvance(s); }

QString title_text()
{
    // Family 0 tells two names apart by bit 3 of kx1_flags. Other families use the two bits 3 and
    // 4 of kx2_flags: 0x08 gives 1, 0x10 gives 2, while 0 and 3 take the default name.
    if (SetDat.family == 0)
        return QString::fromUtf8(SetDat.kx1_flags & 0x08 ? msgp_drive_branol : msgp_drive_kesta);
    switch ((SetDat.kx2_flags >> 3) & 3) {
    case 1: return QString::fromUtf8(msgp_drive_branol);
    case 2: return QString::fromUtf8(msgp_drive_qem);
    default: return QString::fromUtf8(msgp_drive_kesta);
    }
}

// Kind 0: code, description, value and unit columns.
void draw_row(QPainter* c, const _Prn_Line* l, const _Prw_Dat& d, float x, float y)
{
    const float h = F[3].height;
    // The code is set two points smaller than the rest of the row, but its box keeps the row's
    // height so that the four frames line up.
    set_style(c, 3, F[3].size_pt - 2);
    GRect r = box(x, x + d.col_code, y, h);
    text(c, r, 2, QString::fromUtf8(l->code));
    frame(c, r);
    x += d.col_code + d.col_gap;
    set_style(c, 3);
    // The inset applies to the text alone; the frame after it spans the full column.
    column_text(c, box(x + d.text_inset, x + d.col_desc, y, h), 0, QString::fromUtf8(l->desc));
    frame(c, box(x, x + d.col_desc, y, h));
    x += d.col_desc + d.col_gap;
    c->setPen(ui_color(l->value_color));
    column_text(c, box(x, x + d.col_value - d.text_inset, y, h), 1, QString::fromUtf8(l->value));
    // The value's own colour must not carry over to the unit, which is drawn with the current pen.
    c->setPen(ui_color(F[3].color));
    frame(c, box(x, x + d.col_value, y, h));
    x += d.col_value + d.col_gap;
    r = box(x, x + d.col_unit, y, h);
    text(c, r, 2, QString::fromUtf8(l->unit));
    frame(c, r);
}

// Kind 2: the four column headers.
void draw_column_header(QPainter* c, const _Prn_Line* l, const _Prw_Dat& d, float x, float y)
{
    const float h = F[4].height;
    set_style(c, 4);
    GRect r = box(x, x + d.col_code, y, h);
    text(c, r, 2, QString::fromUtf8(l->code));
    frame(c, r);
    x += d.col_code + d.col_gap;
    text(c, box(x + d.text_inset, x + d.col_desc, y, h), 0, msg3(msgp_param_name));
    frame(c, box(x, x + d.col_desc, y, h));
    x += d.col_desc + d.col_gap;
    text(c, box(x, x + d.col_value - d.text_inset, y, h), 1, msg3(msgp_value));
    frame(c, box(x, x + d.col_value, y, h));
    x += d.col_value + d.col_gap;
    r = box(x, x + d.col_unit, y, h);
    text(c, r, 2, msg3(msgp_unit));
    frame(c, r);
}

// A line without a column count is taken as one column, which also keeps the divisions by the
// count from dividing by zero.
int table_cols(const _Prn_Line* l) { return std::max<int>(1, l->tab_cols); }
float value_width(const _Prw_Dat& d, int cols)
{
    // The print width less the gaps is shared equally, then the index cell is taken off: 1900 wide
    // with 2 columns, gap 5 and col_code 250 leaves (1900 - 5) / 2 - 250 = 697.5.
    return (d.print_w - float(cols - 1) * d.col_gap) / float(cols) - d.col_code;
}

// Kind 3: an index and a value header per column; the unit in brackets after "Value".
void draw_table_header(QPainter* c, const _Prn_Line* l, const _Prw_Dat& d, float x, float y)
{
    const float h = F[4].height;
    const int cols = table_cols(l);
    const float vw = value_width(d, cols);
    const QString unit = QString::fromUtf8(l->unit);
    float cx = x;
    for (int j = 0; j < cols; ++j) {
        set_style(c, 4);
        const GRect ir = box(cx, cx + d.col_code, y, h);
        text(c, ir, 2, msg3(msgp_index));
        frame(c, ir);
        // Starting one pixel inside the index box lets the two frames share a single line instead
        // of drawing a double one.
        GRect vr = box(float(ir.right - 1), cx + d.col_code + vw - d.text_inset, y, h);
        c->setPen(ui_color(l->value_color));
        if (!unit.isEmpty()) {
            const QString open = QStringLiteral(" ["), close = QStringLiteral("]");
            // The caption, the opening bracket, the unit and the closing bracket are separate
            // texts because their colours differ. The width of the whole bracket part is reserved
            // first, the caption goes to its left, and the pieces follow from left to right.
            const int uw = text_width(c, open + unit + close);
            GRect v = vr;
            v.right -= uw;
            text(c, v, 1, msg3(msgp_value));
            GRect t{v.right, vr.top, v.right + text_width(c, open), vr.bottom};
            text(c, t, 0, open);
            c->setPen(ui_color(CL_NAVY));
            t = GRect{t.right, vr.top, t.right + text_width(c, unit), vr.bottom};
            text(c, t, 0, unit);
            c->setPen(ui_color(CL_BLACK));
            // The last piece takes what remains up to the box's edge, which absorbs any difference
            // between the summed widths and the width measured in one go.
            t = GRect{t.right, vr.top, vr.right, vr.bottom};
            text(c, t, 0, close);
        } else {
            text(c, vr, 1, msg3(msgp_value));
        }
        // The text inset is undone before framing, so the frame reaches the column's full width.
        vr.right = int(cx + d.col_code + vw);
        frame(c, vr);
        cx += d.col_code + vw + d.col_gap;
    }
}

// Kind 1: the table's cells from this one on, column by column, as many rows as fit.
// Returns the cell of the highest index laid out.
_Prn_Line* table_block(QPainter* c, _Prn_Line* first, const _Prw_Dat& d, float x, float& y, float limit, bool draw)
{
    const int cols = table_cols(first);
    const float vw = value_width(d, cols);
    const float h = F[3].height;
    // Whole rows between y and the limit, for example 300 pixels at row_h 45 give 6. The minimum
    // of one row keeps a forced block moving even where nothing fits.
    const int fit = std::max(1, int((limit - y) / d.row_h));
    const int left = std::max(1, first->tab_count - first->tab_index);
    // Rounds up: 10 cells left in 3 columns need (10 + 2) / 3 = 4 rows. Cells then run down the
    // columns as 0 to 3, 4 to 7 and 8 to 9. If just 2 rows fit, the block holds cells 0 to 5 and
    // the next page goes on with 6.
    const int need = std::uint16_t((left + cols - 1) / cols);
    const int rows = std::max(1, std::min(fit, need));
    _Prn_Line* last = first;
    for (int r = 0; r < rows; ++r) {
        _Prn_Line* row_first = print_list_skip_lines(first, std::uint16_t(r));
        _Prn_Line* cell = row_first;
        float cx = x;
        for (int j = 0; j < cols; ++j) {
            if (cell->kind == PRN_CELL) {
                // The highest index need not be in the bottom row: with 10 cells in 4 rows, cell 9
                // sits in the second row. The caller continues after this cell, so a lower one
                // would repeat cells.
                if (cell->tab_index > last->tab_index || last->kind != PRN_CELL)
                    last = cell;
                if (draw) {
                    set_style(c, 5);
                    const GRect ir = box(cx, cx + d.col_code, y, h);
                    text(c, ir, 2, QString::number(cell->tab_index));
                    frame(c, ir);
                    set_style(c, 3);
                    c->setPen(ui_color(row_first->value_color));
                    GRect vr = box(float(ir.right - 1), cx + d.col_code + vw - d.text_inset, y, h);
                    text(c, vr, 1, QString::fromUtf8(cell->value));
                    c->setPen(ui_color(F[3].color));
                    vr.right = int(cx + d.col_code + vw);
                    frame(c, vr);
                }
            }
            cx += d.col_code + vw + d.col_gap;
            if (j < cols - 1) {
                // Stops before stepping beyond the table, where the following lines belong to
                // something else: with 10 cells in 4 rows, the third row ends after cell 6, as 4 +
                // 6 reaches 10.
                if (rows + cell->tab_index >= row_first->tab_count)
                    break;
                cell = print_list_skip_lines(cell, std::uint16_t(rows));
            }
        }
        // Advances without drawing too, so that pagination sees the same heights as the printed
        // page.
        y += h + d.line_gap;
    }
    return last;
}
}  // namespace

void fz_print_set_render_ppi(unsigned ppi) { render_ppi = ppi > 0 ? ppi : 96; }

float fz_print_draw_header(QPainter* c, _Prw_Dat& d, float x, float y, int draw)
{
    const float h = F[6].height;
    if (draw == 1 && c) {
        set_style(c, 6);
        const QString left = msg3(msgp_time) + ": " + QString::fromStdString(d.time_text);
        text(c, box(x, x + float(text_width(c, left)), y, h), 2, left);
        const QString right = msg3(msgp_date) + ": " + QString::fromStdString(d.date_text);
        // The box is exactly as wide as the text and ends at the right margin, which sets the date
        // flush right.
        text(c, box(x + d.print_w - float(text_width(c, right)), x + d.print_w, y, h), 2, right);
        rule(c, x, x + d.print_w, y + h);
    }
    return h + d.rule_gap;
}

float fz_print_draw_footer(QPainter* c, _Prw_Dat& d, float x, float y, std::uint16_t page, int draw)
{
    const float h = F[7].height;
    if (draw == 1 && c) {
        set_style(c, 7);
        // The rule gap lies above the rule here, between the list and the footer, whereas in the
        // header it follows the rule. The text starts at the rule.
        const float yt = y + d.rule_gap;
        if (!d.file_text.empty()) {
            const QString file = QString::fromUtf8(msgp_file) + QString::fromStdString(d.file_text);
            text(c, box(x, x + float(text_width(c, file)), yt, h), 2, file);
        }
        const QString pag = QString::fromUtf8(msgp_pag) + QString::number(page);
        text(c, box(x + d.print_w - float(text_width(c, pag)), x + d.print_w, yt, h), 2, pag);
        rule(c, x, x + d.print_w, yt);
    }
    return h + d.rule_gap;
}

float fz_print_draw_title(QPainter* c, _Prw_Dat& d, float x, float y, int draw)
{
    const float h = F[0].height;
    if (draw == 1 && c) {
        set_style(c, 0);
        const GRect r = box(x, x + d.print_w, y, h);
        text(c, r, 2, title_text());
        frame(c, r);
    }
    return h;
}

bool fz_print_draw_line(QPainter* c, _Prn_Line* line, _Prn_Line*& last, _Prw_Dat& d, float& x_ref, float& y,
                        float limit, int draw_flag, bool force)
{
    float reserve = 0;
    switch (line->kind) {
    case PRN_ROW:
    // A table cell asks for a single row; the block then fills whatever room there is, and the
    // remaining cells come back as the next line.
    case PRN_CELL: reserve = d.row_h; break;
    case PRN_COL_HEADER:
    case PRN_TAB_HEADER: reserve = d.fit_header; break;
    case PRN_SECTION: reserve = d.fit_section; break;
    case PRN_GROUP: reserve = d.fit_group; break;
    default:  // no layout for an unknown kind: passed over
        // Reporting success with last on this line makes the renderer go on to the next one; y
        // stays as it is.
        last = line;
        return true;
    }
    // A line that would end exactly on the limit is refused: y 900 with a reserve of 45 needs a
    // limit above 945.
    if (!force && y + reserve >= limit)
        return false;
    const bool draw = draw_flag == 1 && c;
    if (draw && force) {
        // A line taller than an empty page: what lies below the page limit is cut off.
        c->save();
        c->setClipRect(QRectF(x_ref, y, d.print_w, std::max(0.0f, limit - y)), Qt::IntersectClip);
    }
    const float x = x_ref;
    last = line;
    switch (line->kind) {
    case PRN_ROW:
        if (draw)
            draw_row(c, line, d, x, y);
        y += F[3].height + d.line_gap;
        // The gap before a section is added here, after the preceding line, so a section that
        // opens a page gets none.
        if (line->next && line->next->kind == PRN_SECTION)
            y += d.section_gap;
        break;
    case PRN_CELL:
        last = table_block(c, line, d, x, y, limit, draw);
        if (last->next && last->next->kind == PRN_SECTION)
            y += d.section_gap;
        break;
    case PRN_COL_HEADER:
        if (draw)
            draw_column_header(c, line, d, x, y);
        y += F[4].height + d.line_gap;
        break;
    case PRN_TAB_HEADER:
        if (draw)
            draw_table_header(c, line, d, x, y);
        y += F[4].height + d.line_gap;
        break;
    case PRN_SECTION:
        if (draw) {
            set_style(c, 2);
            text(c, box(x + d.text_inset, x + d.print_w, y, F[2].height), line->align, QString::fromUtf8(line->desc));
            frame(c, box(x, x + d.print_w, y, F[2].height));
        }
        y += F[2].height + d.line_gap;
        break;
    case PRN_GROUP: {
        if (draw) {
            set_style(c, 1);
            const GRect r = box(x, x + d.print_w, y, F[1].height);
            text(c, r, 2, QString::fromUtf8(line->desc));
            frame(c, r);
        }
        y += F[1].height + d.line_gap;
        break;
    }
    }
    // Uses last, not line, because a table block may have consumed many cells; what follows the
    // block decides about the gap.
    if (last->next && last->next->kind == PRN_GROUP)
        y += d.section_gap;
    if (draw && force)
        c->restore();
    return true;
}

void fz_print_draw_in_rect(QPainter* canvas, int left, int top, int width, int height, unsigned ppi, bool printer,
                           const std::function<void(QPainter* canvas, int left, int top)>& draw)
{
    if (printer) {
        draw(canvas, left, top);
        return;
    }
    QImage img(width, height, QImage::Format_RGB32);
    const int dpm = int(ppi / 0.0254 + 0.5);
    // The image carries the target's resolution so that drawings sizing themselves by it come out
    // right: 96 ppi is 96 / 0.0254 = 3779.5, stored as 3780 dots per metre.
    img.setDotsPerMeterX(dpm);
    img.setDotsPerMeterY(dpm);
    img.fill(Qt::white);
    {
        // The inner scope ends this painter before the image is copied to the canvas.
        QPainter p(&img);
        draw(&p, 0, 0);
    }
    canvas->drawImage(left, top, img);
}

void fz_print_frame(QPainter* canvas, int left, int top, int right, int bottom)
{
    canvas->save();
    canvas->setPen(QPen(Qt::black, 0));
    canvas->setBrush(Qt::NoBrush);
    // Qt draws the outline one pixel beyond the given width and height, hence the minus one: left
    // 10 and right 60 cover the pixels 10 to 59.
    canvas->drawRect(left, top, right - left - 1, bottom - top - 1);
    canvas->restore();
}

int fz_print_render(_Prw_Dat& d, int page, int mode, const Fz_print_first_page& first_page)
{
    QPainter* c = d.canvas;
    const bool on_printer = prn_is_printer_canvas(c);
    unsigned T = d.target_ppi;
    float ox = 0, oy = 0;
    if (on_printer) {
        // On its own canvas the printer's resolution replaces target_ppi, and the origin stays at
        // 0.
        T = fz_print_printer_ppi();
        graph_draw_fill_canvas(*c, CL_WHITE);
    } else {
        ox = float(int(d.origin_x));
        oy = float(int(d.origin_y));
    }
    if (T == 0)
        T = 96;
    fz_print_page_setup(T, d);
    const float ph = float(int(d.print_h));
    float mx = float(int(d.margin_x));
    float my = float(int(d.margin_y));
    if (on_printer) {
        // Positions on the printer's canvas count from its printable area, not from the sheet's
        // corner: a margin of 141 with 42 unprintable pixels starts at 99.
        mx -= d.unprint_left;
        my -= d.unprint_top;
    }
    _Prn_Line* line = nullptr;
    int draw = 1;
    if (mode == FZ_RENDER_INDEX) {
        page = 1;
        line = print_list_head;
        draw = 0;
        // The old index is dropped before the first entry is added; later entries come from
        // next_page as pages fill up.
        print_list_clear_pages();
        // A printout's own first page takes no lines: the list starts on page 2.
        print_list_add_page(line, first_page ? 2 : 1);
    } else {
        if (mode == FZ_RENDER_PRINT)
            page = d.first_page;
        // The own first page has no line in the index, so the list's head stands in to get the
        // loop started.
        if (first_page && page <= 1) {
            page = 1;
            line = print_list_head;
        } else {
            line = print_list_page_first_line(page);
        }
    }
    // Needs print_w from the page set-up above and supplies footer_h for the limit below, so the
    // three steps cannot change places.
    fz_print_calc_metrics(d, T);
    render_ppi = T;
    float x = mx + ox;
    float y = my + oy;
    float limit = my + oy + ph - d.footer_h;
    bool new_page = true;
    bool page_empty = true;
    // Ends the page and starts the next; false when the run stops here, with
    // sheet_refused set when the printer refused the next sheet. The index has the
    // page after a printout's own first page already.
    bool sheet_refused = false;
    // The page number goes up before the checks, so a run stopped by the page mode or by last_page
    // returns one more than the page it drew. An index run ends when the lines run out, and its
    // result is the page count.
    auto next_page = [&](bool index_it) {
        ++page;
        if (mode == FZ_RENDER_PAGE)
            return false;
        if (mode == FZ_RENDER_PRINT && page > d.last_page)
            return false;
        if (mode == FZ_RENDER_INDEX && index_it)
            print_list_add_page(line, page);
        new_page = true;
        x = mx + ox;
        y = my + oy;
        limit = my + oy + ph - d.footer_h;
        if (mode == FZ_RENDER_PRINT && !prn_new_page()) {
            sheet_refused = true;
            return false;
        }
        return true;
    };
    // An empty list draws no header, footer or title, and an index run over it returns 1.
    while (line) {
        if (page == 1 && first_page) {
            first_page(d, c, T, ox, oy, draw);
            if (!next_page(false))
                break;
            // The line is not advanced: the same one opens page 2, where this branch no longer
            // applies.
            continue;
        }
        if (new_page) {
            y += fz_print_draw_header(c, d, x, y, draw);
            // The footer starts at the limit, in the strip of footer_h that was kept free of
            // lines.
            fz_print_draw_footer(c, d, x, limit, std::uint16_t(page), draw);
            if (page == 1) {
                y += fz_print_draw_title(c, d, x, y, draw);
                y += d.section_gap;
            }
            new_page = false;
            page_empty = true;
        }
        _Prn_Line* last = line;
        // A line that does not fit even an empty page is placed there cut off, so
        // that every page takes at least one line and the run always ends.
        if (fz_print_draw_line(c, line, last, d, x, y, limit, draw) ||
            (page_empty && fz_print_draw_line(c, line, last, d, x, y, limit, draw, true))) {
            // After a table block last is its final cell, so the cells already laid out are
            // skipped in one step.
            line = last->next;
            page_empty = false;
            continue;
        }
        if (!next_page(true))
            break;
    }
    return sheet_refused ? -1 : page;
}

void fz_print_paginate(_Prw_Dat& d, const Fz_print_first_page& first_page)
{
    // The bitmap just gives the renderer a canvas that is not the printer's; the index run passes
    // draw 0, and its sizes come from target_ppi.
    QImage bitmap(600, 600, QImage::Format_RGB32);
    QPainter p(&bitmap);
    d.canvas = &p;
    d.page_count = fz_print_render(d, 0, FZ_RENDER_INDEX, first_page);
    p.end();
    d.canvas = nullptr;
    // Selects the whole list, replacing a page range chosen earlier.
    d.first_page = 1;
    d.last_page = d.page_count;
    d.cur_page = 1;
}
