// The page engine: conversions, the fixed device, metrics, line layout and pagination.
#include <gtest/gtest.h>

#include <QPainter>
#include <algorithm>
#include <map>
#include <set>

#include "Print_testutil.h"
#include "core/Setdat.h"
#include "platform/Printerx.h"
#include "print/Fz_print.h"

TEST(FzPrint, ConversionsAndTimeText)
{
    EXPECT_EQ(fz_print_mm_to_px(15, 96), 56u);  // 56.69 truncated
    EXPECT_EQ(fz_print_dmm_to_px(2100, 96), 793u);
    EXPECT_FLOAT_EQ(fz_print_mm_to_px_f(25.4f, 96), 96.0f);
    EXPECT_FLOAT_EQ(fz_print_dmm_to_px_f(254, 360), 360.0f);
    EXPECT_EQ(fz_print_format_time(QDateTime(QDate(2026, 1, 2), QTime(9, 5, 0))), "09:05:00");
    EXPECT_EQ(fz_print_font_weight(1), QFont::Bold);
    EXPECT_TRUE(fz_print_font_italic(2));
    EXPECT_EQ(fz_print_font_weight(3), QFont::Normal);  // an unknown code is normal text
    EXPECT_FALSE(fz_print_font_italic(3));
}

// Without an installed printer the engine lays out on an A4 device of 360 ppi.
TEST(FzPrint, NoPrinterGeometry)
{
    prn_drop_file_printer();
    ASSERT_EQ(prn_printer_count(), 0) << "the test machine must offer no printer";
    EXPECT_EQ(fz_print_get_caps(PRN_LOGPIXELSX), 360u);
    EXPECT_EQ(fz_print_get_caps(PRN_HORZRES), 2892u);
    EXPECT_EQ(fz_print_get_caps(PRN_VERTRES), 3969u);
    EXPECT_EQ(fz_print_get_caps(PRN_HORZSIZE), 204u);
    EXPECT_EQ(fz_print_get_caps(PRN_VERTSIZE), 280u);
    EXPECT_EQ(fz_print_get_caps(PRN_LOGPIXELSY), 0u);  // not in the fixed table
    _Prw_Dat c;
    c.side_margin_mm = 0;
    c.top_margin_mm = 15;
    fz_print_page_setup(360, c);
    EXPECT_FLOAT_EQ(c.page_w, 2976);
    EXPECT_FLOAT_EQ(c.page_h, 4209);
    EXPECT_FLOAT_EQ(c.unprint_left, 42);
    EXPECT_FLOAT_EQ(c.unprint_top, 42);
    EXPECT_FLOAT_EQ(c.unprint_right, 42);
    EXPECT_FLOAT_EQ(c.unprint_bottom, 198);
    // No side margin: the text area starts at the larger unprintable border.
    EXPECT_FLOAT_EQ(c.margin_x, 42);
    EXPECT_FLOAT_EQ(c.print_w, 2976 - 84);
    EXPECT_NEAR(c.margin_y, 212.598f, 0.001f);
    EXPECT_NEAR(c.print_h, 4209 - 2 * 212.598f - 1, 0.01f);
    // A bottom margin smaller than the bottom border: the printable height stops at the border.
    c.top_margin_mm = 5;
    fz_print_page_setup(360, c);
    EXPECT_NEAR(c.margin_y, 70.866f, 0.001f);
    EXPECT_NEAR(c.print_h, 4209 - (70.866f + 198) - 1, 0.01f);
    // At another resolution everything scales.
    fz_print_page_setup(96, c);
    EXPECT_NEAR(c.page_w, 2976 * 96 / 360.0f, 0.01f);
}

TEST(FzPrint, MetricsScaleWithTheTarget)
{
    _Prw_Dat c;
    c.print_w = fz_print_mm_to_px_f(180, 360);
    fz_print_calc_metrics(c, 360);
    for (std::uint8_t s : fz_print_measured_styles)
        EXPECT_FLOAT_EQ(fz_print_font_table[s].height, fz_print_font_table[s].height_dev) << int(s);
    EXPECT_EQ(fz_print_font_table[5].height, 0.0f);  // never measured
    EXPECT_NEAR(c.col_desc, fz_print_mm_to_px_f(88.5f, 360), 0.01f);
    EXPECT_NEAR(c.row_h, fz_print_font_table[3].height + fz_print_mm_to_px_f(0.5f, 360), 0.01f);
    EXPECT_NEAR(c.fit_group,
                2 * c.row_h + fz_print_font_table[1].height + fz_print_font_table[2].height + 2 * c.line_gap, 0.01f);
    const float row_360 = c.row_h;
    c.print_w = fz_print_mm_to_px_f(180, 180);
    fz_print_calc_metrics(c, 180);
    EXPECT_NEAR(c.row_h, row_360 / 2, 0.01f);
    EXPECT_NEAR(c.col_desc, fz_print_mm_to_px_f(88.5f, 180), 0.01f);
}

namespace {
// Lays a table block out at y 0 with room for the given number of rows; returns the
// index texts drawn, column by column (columns ordered by x, cells by y).
std::vector<std::vector<QString>> lay_table(_Prn_Line* first, int rows, _Prn_Line*& last, float& y)
{
    _Prw_Dat c = list_context();
    RecordDevice dev;
    QPainter p(&dev);
    float x = 0;
    y = 0;
    const float limit = c.row_h * float(rows) + c.row_h / 2;
    EXPECT_TRUE(fz_print_draw_line(&p, first, last, c, x, y, limit, 1));
    p.end();
    std::map<int, std::map<int, QString>> cols;  // x -> y -> text
    for (const RecordEngine::Text& t : dev.engine.texts) {
        bool number = false;
        t.text.toInt(&number);
        if (number)
            cols[int(t.pos.x())][int(t.pos.y())] = t.text;
    }
    // Centred index texts of one column differ in x by their width: group by the cell.
    std::vector<std::vector<QString>> r;
    int last_x = -1000;
    for (auto& [cx, cells] : cols) {
        if (cx - last_x > 20)
            r.emplace_back();
        last_x = cx;
        for (auto& [cy, text] : cells)
            r.back().push_back(text);
    }
    for (auto& col : r)
        std::sort(col.begin(), col.end(), [](const QString& a, const QString& b) { return a.toInt() < b.toInt(); });
    return r;
}
using Cols = std::vector<std::vector<QString>>;
}  // namespace

// Table cells are laid out column by column; a table longer than the room left goes on
// on the next page with the next cell.
TEST(FzPrint, TableColumnsAndBreaks)
{
    add_table(10, 4);
    _Prn_Line* first = print_list_head->next;
    _Prn_Line* last = nullptr;
    float y = 0;
    const _Prw_Dat c = list_context();
    EXPECT_EQ(lay_table(first, 5, last, y), (Cols{{"0", "1", "2"}, {"3", "4", "5"}, {"6", "7", "8"}, {"9"}}));
    EXPECT_EQ(last->tab_index, 9);
    EXPECT_NEAR(y, 3 * c.row_h, 0.01f);

    EXPECT_EQ(lay_table(first, 2, last, y), (Cols{{"0", "1"}, {"2", "3"}, {"4", "5"}, {"6", "7"}}));
    EXPECT_EQ(last->tab_index, 7);
    EXPECT_EQ(lay_table(last->next, 20, last, y), (Cols{{"8"}, {"9"}}));
    EXPECT_EQ(last->tab_index, 9);
    EXPECT_EQ(last, print_list_tail);

    print_list_clear_lines();
    add_table(100, 4);
    first = print_list_head->next;
    lay_table(first, 20, last, y);
    EXPECT_EQ(last->tab_index, 79);
    EXPECT_NEAR(y, 20 * c.row_h, 0.05f);
    const Cols rest = lay_table(last->next, 20, last, y);
    EXPECT_EQ(last->tab_index, 99);
    ASSERT_EQ(rest.size(), 4u);
    EXPECT_EQ(rest[0].front(), "80");
    EXPECT_EQ(rest[3].back(), "99");
    for (const auto& col : rest)
        EXPECT_EQ(col.size(), 5u);
    EXPECT_NEAR(y, 5 * c.row_h, 0.01f);
}

// Pagination puts exactly the rows that fit on each page.
TEST(FzPrint, PageBreaksOfRows)
{
    _Prw_Dat c = list_context();
    const int first = rows_per_page(c, true), later = rows_per_page(c, false);
    ASSERT_GT(first, 25);  // 10-point rows on an A4 sheet
    ASSERT_LT(first, later);
    for (int i = 0; i < first + 2 * later; ++i)
        add_row(i);
    fz_print_paginate(c);
    EXPECT_EQ(c.page_count, 3);
    EXPECT_EQ(c.first_page, 1);
    EXPECT_EQ(c.last_page, 3);
    EXPECT_EQ(c.cur_page, 1);
    EXPECT_EQ(line_no(print_list_page_first_line(1)), 0);
    EXPECT_EQ(line_no(print_list_page_first_line(2)), first);
    EXPECT_EQ(line_no(print_list_page_first_line(3)), first + later);
    add_row(0);
    fz_print_paginate(c);
    EXPECT_EQ(c.page_count, 4);
    // An empty list is one blank page.
    print_list_clear_lines();
    fz_print_paginate(c);
    EXPECT_EQ(c.page_count, 1);
}

// A target without a resolution (a preview image zoomed to nothing) is laid out at 96
// pixels per inch, not at zero sizes that would put every line on page 1.
TEST(FzPrint, NoTargetResolutionPaginatesAt96)
{
    print_list_clear_lines();
    _Prw_Dat c = list_context();
    for (int i = 0; i < 3 * rows_per_page(c, false); ++i)
        add_row(i);
    fz_print_paginate(c);
    const int pages = c.page_count;
    ASSERT_GT(pages, 2);
    c.target_ppi = 0;
    fz_print_paginate(c);
    EXPECT_EQ(c.page_count, pages);
    EXPECT_EQ(line_no(print_list_page_first_line(2)), rows_per_page(c, true));
    print_list_clear_lines();
}

// A header never stands last on a page: with room for one row left it moves on.
TEST(FzPrint, HeadersNeverOrphaned)
{
    _Prw_Dat c = list_context();
    const int fit = rows_per_page(c, true);
    for (std::uint8_t kind : {PRN_COL_HEADER, PRN_TAB_HEADER, PRN_SECTION, PRN_GROUP}) {
        for (int k = fit - 6; k < fit; ++k) {
            print_list_clear_lines();
            for (int i = 0; i < k; ++i)
                add_row(i);
            if (kind == PRN_TAB_HEADER) {
                add_table(12, 3);
            } else {
                print_list_add_line("Code", "Title", nullptr, nullptr, 0, 0, 0, 0, 0, kind);
                for (int i = 0; i < 6; ++i)
                    add_row(i);
            }
            fz_print_paginate(c);
            const std::vector<int> pages = pages_of_lines();
            EXPECT_EQ(pages[std::size_t(k)], pages[std::size_t(k) + 1]) << "kind " << int(kind) << " after " << k;
            if (k == fit - 1) {  // room for one more row only
                EXPECT_EQ(pages[std::size_t(k) - 1], 1);
                EXPECT_EQ(pages[std::size_t(k)], 2) << "kind " << int(kind);
            }
        }
    }
}

// Page 1 starts with the header, the title box and 4 mm; later pages with the header only.
TEST(FzPrint, FirstPageTitleBox)
{
    _Prw_Dat c = list_context();
    for (int i = 0; i < rows_per_page(c, true) + 1; ++i)
        add_row(i);
    fz_print_paginate(c);
    ASSERT_EQ(c.page_count, 2);
    float first_row_y[2];
    for (int page = 1; page <= 2; ++page) {
        RecordDevice dev;
        QPainter p(&dev);
        c.canvas = &p;
        fz_print_render(c, page, FZ_RENDER_PAGE);
        const QString code = QString::fromLatin1(print_list_page_first_line(page)->desc);
        ASSERT_EQ(dev.engine.find(code).size(), 1u);
        first_row_y[page - 1] = float(dev.engine.find(code)[0].pos.y());
        EXPECT_EQ(dev.engine.find("DRIVE KESTA").size(), page == 1 ? 1u : 0u);
    }
    EXPECT_NEAR(first_row_y[0] - first_row_y[1], fz_print_font_table[0].height + c.section_gap, 1.0f);
}

// The gaps after a line: 4 mm before a group title always, before a section title only
// after a row or a table.
TEST(FzPrint, GapsBetweenLines)
{
    const _Prw_Dat base = list_context();
    const float row = base.row_h, gap = base.section_gap;
    const float h1 = fz_print_font_table[1].height + base.line_gap, h2 = fz_print_font_table[2].height + base.line_gap;
    const float h4 = fz_print_font_table[4].height + base.line_gap;
    struct Case {
        std::uint8_t kind, next;
        float advance;
    };
    const Case cases[] = {{PRN_ROW, PRN_ROW, row},
                          {PRN_ROW, PRN_SECTION, row + gap},
                          {PRN_ROW, PRN_GROUP, row + gap},
                          {PRN_CELL, PRN_SECTION, row + gap},
                          {PRN_GROUP, PRN_SECTION, h1},
                          {PRN_SECTION, PRN_COL_HEADER, h2},
                          {PRN_COL_HEADER, PRN_ROW, h4},
                          {PRN_COL_HEADER, PRN_GROUP, h4 + gap},
                          {PRN_SECTION, PRN_GROUP, h2 + gap},
                          {PRN_TAB_HEADER, PRN_CELL, h4}};
    for (const Case& k : cases) {
        print_list_clear_lines();
        print_list_add_line("c", "d", "v", "u", 0, 0, 0, 1, 1, k.kind);
        print_list_add_line("c", "d", "v", "u", 0, 0, 0, 1, 1, k.next);
        _Prw_Dat c = base;
        _Prn_Line* last = nullptr;
        float x = 0, y = 0;
        ASSERT_TRUE(fz_print_draw_line(nullptr, print_list_head, last, c, x, y, 1000, 0));
        EXPECT_NEAR(y, k.advance, 0.01f) << int(k.kind) << " then " << int(k.next);
        EXPECT_EQ(last, print_list_head);
    }
    // A kind without a layout is passed over.
    print_list_clear_lines();
    print_list_add_line("c", "d", "v", "u", 0, 0, 0, 0, 0, 9);
    _Prw_Dat c = base;
    _Prn_Line* last = nullptr;
    float x = 0, y = 0;
    EXPECT_TRUE(fz_print_draw_line(nullptr, print_list_head, last, c, x, y, 0, 1));
    EXPECT_EQ(y, 0);
    EXPECT_EQ(last, print_list_head);
}

// A line taller than an empty page is placed there, cut off, and the list goes on.
TEST(FzPrint, OverTallLineEndsPagination)
{
    _Prw_Dat c = list_context();
    c.top_margin_mm = 135;  // a printable height of a few rows only
    print_list_add_line(nullptr, "Group", nullptr, nullptr, 0, 0, 0, 0, 0, PRN_GROUP);
    print_list_add_line(nullptr, "Section", nullptr, nullptr, 0, 0, 0, 0, 0, PRN_SECTION);
    print_list_add_line("Code", nullptr, nullptr, nullptr, 0, 0, 0, 0, 0, PRN_COL_HEADER);
    for (int i = 0; i < 3; ++i)
        add_row(i);
    fz_print_paginate(c);
    EXPECT_GE(c.page_count, 2);
    EXPECT_LE(c.page_count, 6);
    const std::vector<int> pages = pages_of_lines();
    EXPECT_TRUE(std::is_sorted(pages.begin(), pages.end()));
    EXPECT_EQ(pages.front(), 1);
    EXPECT_EQ(pages.back(), c.page_count);
    // Drawing a page of it stays on the page.
    QImage img(1000, 1200, QImage::Format_RGB32);
    QPainter p(&img);
    c.canvas = &p;
    EXPECT_EQ(fz_print_render(c, 1, FZ_RENDER_PAGE), 2);
}

// A name or a value longer than its column is set smaller and stays inside the column.
TEST(FzPrint, LongTextsStayInsideTheirColumns)
{
    print_list_clear_lines();
    for (unsigned ppi : {96u, 600u}) {
        SCOPED_TRACE(ppi);
        _Prw_Dat c = list_context(ppi);
        fz_print_set_render_ppi(ppi);
        struct Row {
            const char *desc, *value;
        } rows[] = {
            {"Feedback type", "0 - Incr. Encoder without Halls - J4"},
            {"Position disengagement data - Accel./Decel. of the slave axis - long", "1.00"},
            {"Nominal current", "1.00"},
        };
        for (const Row& r : rows) {
            SCOPED_TRACE(r.desc);
            print_list_clear_lines();
            print_list_add_line("[2040h,0]", r.desc, r.value, "A", 1, 0x008000, 0, 0, 0, PRN_ROW);
            RecordDevice dev;
            QPainter p(&dev);
            _Prn_Line* last = nullptr;
            float x = 0, y = 0;
            ASSERT_TRUE(fz_print_draw_line(&p, print_list_head, last, c, x, y, 1e6f, 1));
            p.end();
            const float desc_left = c.col_code + c.col_gap, value_left = desc_left + c.col_desc + c.col_gap;
            const struct {
                const char* text;
                float left, right;
            } columns[] = {{r.desc, desc_left + c.text_inset, desc_left + c.col_desc},
                           {r.value, value_left, value_left + c.col_value - c.text_inset}};
            for (const auto& col : columns) {
                const auto drawn = dev.engine.find(QString::fromUtf8(col.text));
                ASSERT_EQ(drawn.size(), 1u) << col.text;
                EXPECT_GE(drawn[0].pos.x(), int(col.left)) << col.text;
                EXPECT_LE(drawn[0].pos.x() + drawn[0].width, int(col.right) + 0.5) << col.text;
            }
        }
    }
    fz_print_set_render_ppi(96);
    print_list_clear_lines();
}

// Header, footer and title texts; a table header's unit in its colours.
TEST(FzPrint, PageTexts)
{
    SetDat.family = 1;
    SetDat.kx2_flags = 2 << 3;
    SetDat.language = 0;
    _Prw_Dat c = list_context();
    const int per_page = rows_per_page(c, false);
    add_table(4, 2, "mm");
    for (int i = 0; i < 3 * per_page; ++i)
        add_row(i);
    fz_print_paginate(c);
    ASSERT_GE(c.page_count, 3);
    auto render = [&](int page, _Prw_Dat& ctx) {
        auto dev = std::make_unique<RecordDevice>();
        QPainter p(dev.get());
        ctx.canvas = &p;
        fz_print_render(ctx, page, FZ_RENDER_PAGE);
        ctx.canvas = nullptr;
        return dev;
    };
    auto page1 = render(1, c);
    const RecordEngine& e1 = page1->engine;
    EXPECT_EQ(e1.find("DRIVE QEM").size(), 1u);
    EXPECT_EQ(e1.find("Ore: 09:05:00").size(), 1u);
    EXPECT_EQ(e1.find("Data: 14/12/2026").size(), 1u);
    EXPECT_EQ(e1.find("Pag.: 1").size(), 1u);
    EXPECT_TRUE(std::none_of(e1.texts.begin(), e1.texts.end(), [](auto& t) { return t.text.startsWith("File: "); }));
    ASSERT_EQ(e1.find("Valore").size(), 2u);  // two columns
    ASSERT_EQ(e1.find("Indice").size(), 2u);
    ASSERT_EQ(e1.find("mm").size(), 2u);
    EXPECT_EQ(e1.find("Valore")[0].color, QColor(0, 0x80, 0));
    EXPECT_EQ(e1.find(" [")[0].color, QColor(0, 0x80, 0));
    EXPECT_EQ(e1.find("mm")[0].color, QColor(0, 0, 0x80));  // navy
    EXPECT_EQ(e1.find("]")[0].color, QColor(Qt::black));
    EXPECT_EQ(e1.find("v1")[0].color, QColor(0, 0x80, 0));

    c.file_text = "drive.ivt";
    SetDat.language = 2;
    auto page3 = render(3, c);
    EXPECT_EQ(page3->engine.find("Pag.: 3").size(), 1u);
    EXPECT_EQ(page3->engine.find("File: drive.ivt").size(), 1u);
    EXPECT_EQ(page3->engine.find("Heure: 09:05:00").size(), 1u);
    EXPECT_TRUE(page3->engine.find("DRIVE QEM").empty());  // the title box is on page 1 only
    // A page not in the index draws nothing.
    EXPECT_TRUE(render(c.page_count + 1, c)->engine.texts.empty());

    // At 200 % every line lies at twice its place, up to whole pixels.
    _Prw_Dat d = list_context(192);
    d.time_text = c.time_text;
    d.date_text = c.date_text;
    auto big = render(1, d);
    const QPointF a = e1.find("v3")[0].pos, b = big->engine.find("v3")[0].pos;
    EXPECT_NEAR(b.x(), 2 * a.x(), 3);
    EXPECT_NEAR(b.y(), 2 * a.y(), 3);
}
