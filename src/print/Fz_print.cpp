// Text styles, conversions, printer capabilities and metrics of the page engine.
#include "print/Fz_print.h"

#include <QFontMetrics>
#include <QImage>
#include <algorithm>

#include "platform/Printerx.h"

// Keeps the text styles and turns printer capabilities into page geometry in target pixels. The
// page set-up scales sheet, borders and margins from the printer's resolution to the target's; the
// metrics then measure text heights and derive gaps, columns and the room each line kind asks for.
// The set-up has to run first, since the description column takes what is left of print_w.
// Measured heights go back into this shared table, so drawing uses those of the latest metrics
// call.
_Prn_Font fz_print_font_table[8] = {
    {"Arial", 18, 5, 0xFF0000, 0, 0, 1},            // title box
    {"Arial", 14, 1, 0x800000, 0, 0, 1},            // group title
    {"Arial", 12, 1, 0x800000, 0, 0, 1},            // section title
    {"Arial", 10, 1, 0x000000, 0, 0, 0},            // parameter row, table values
    {"Times New Roman", 10, 1, 0x000000, 0, 0, 1},  // column and table headers
    {"Times New Roman", 10, 1, 0x800000, 0, 0, 0},  // table index cells
    {"Arial", 10, 1, 0x000000, 0, 0, 0},            // page header
    {"Arial", 10, 1, 0x000000, 0, 0, 0},            // page footer
};

const std::uint8_t fz_print_measured_styles[7] = {0, 1, 2, 3, 4, 6, 7};

QFont::Weight fz_print_font_weight(unsigned code) { return code == 1 ? QFont::Bold : QFont::Normal; }
bool fz_print_font_italic(unsigned code) { return code == 2; }

QFont fz_print_font(const _Prn_Font& f, unsigned ppi, int size_pt)
{
    // Adding 36 before dividing by 72 rounds to the nearest pixel: 14 points at 96 ppi is 18.67
    // and gives 1380 / 72 = 19. Qt takes no pixel size below 1, hence the floor.
    const int pt = size_pt < 0 ? int(f.size_pt) : size_pt;
    QFont font(QString::fromUtf8(f.name));
    // Points at the target's resolution, as a device with that many pixels per inch sizes them.
    font.setPixelSize(std::max(1, int((pt * int(ppi) + 36) / 72)));
    font.setWeight(fz_print_font_weight(f.style));
    font.setItalic(fz_print_font_italic(f.style));
    return font;
}

unsigned fz_print_get_caps(int index)
{
    if (prn_printer_count() > 0)
        return prn_device_caps(index);
    switch (index) {
    case PRN_HORZSIZE: return 204;
    case PRN_VERTSIZE: return 280;
    case PRN_HORZRES: return 2892;
    case PRN_VERTRES: return 3969;
    case PRN_LOGPIXELSX: return 360;
    case PRN_PHYSICALWIDTH: return 2976;
    case PRN_PHYSICALHEIGHT: return 4209;
    case PRN_PHYSICALOFFSETX: return 42;
    case PRN_PHYSICALOFFSETY: return 42;
    default: return 0;
    }
}

unsigned fz_print_printer_ppi()
{
    const unsigned p = fz_print_get_caps(PRN_LOGPIXELSX);
    return p > 0 ? p : 360;  // a printer that reports no resolution is taken as the fixed device
}

unsigned fz_print_mm_to_px(unsigned mm, unsigned ppi) { return mm * ppi * 10 / 254; }
unsigned fz_print_dmm_to_px(unsigned dmm, unsigned ppi) { return dmm * ppi / 254; }
float fz_print_mm_to_px_f(float mm, float ppi) { return mm * 10.0f * ppi / 254.0f; }
float fz_print_dmm_to_px_f(float dmm, float ppi) { return dmm * ppi / 254.0f; }

QString fz_print_format_time(const QDateTime& t) { return t.toString(QStringLiteral("HH:mm:ss")); }

void fz_print_calc_metrics(_Prw_Dat& c, unsigned target_ppi)
{
    const unsigned P = fz_print_printer_ppi();
    const float T = float(target_ppi);
    const float Pf = float(P);
    const QImage scratch(8, 8, QImage::Format_RGB32);
    // Style 5 is left out and keeps height 0; table index cells are laid out with the height of
    // style 3.
    for (std::uint8_t s : fz_print_measured_styles) {
        _Prn_Font& f = fz_print_font_table[s];
        const QFontMetrics fm(fz_print_font(f, P), &scratch);
        const float space = fz_print_mm_to_px_f(float(f.pad_mm), Pf);
        f.height_dev = float(fm.height()) + 2 * space;
        f.height = T * f.height_dev / Pf;
    }
    // Both conversions go through the printer's resolution, which cancels out: 40 tenths of a
    // millimetre at a 96 ppi target are 40 * 96 / 254 = 15.1 pixels.
    auto dmm = [&](float v) { return fz_print_dmm_to_px_f(v, Pf) * T / Pf; };
    auto mm = [&](float v) { return fz_print_mm_to_px_f(v, Pf) * T / Pf; };
    c.line_gap = dmm(5);
    c.section_gap = dmm(40);
    c.rule_gap = dmm(10);
    c.text_inset = dmm(15);
    c.col_gap = dmm(5);
    c.col_code = mm(25);
    c.col_value = mm(50);
    c.col_unit = mm(15);
    const _Prn_Font* F = fz_print_font_table;
    c.row_h = F[3].height + c.line_gap;
    // A header asks for its own line and one row below it, a section title for one line more and a
    // group title for two more, so that a heading moves to the next page together with what
    // follows it.
    c.fit_header = 2 * (F[3].height + c.line_gap);
    c.fit_section = 2 * (F[3].height + c.line_gap) + (F[2].height + c.line_gap);
    c.fit_group = 2 * (F[3].height + c.line_gap) + (F[1].height + c.line_gap + F[2].height + c.line_gap);
    c.header_h = F[6].height + c.rule_gap;
    c.footer_h = F[7].height + c.rule_gap;
    c.col_desc = c.print_w - (3 * c.col_gap + c.col_code + c.col_unit + c.col_value);
}

void fz_print_page_setup(unsigned target_ppi, _Prw_Dat& c)
{
    const float P = float(fz_print_printer_ppi());
    const float T = float(target_ppi);
    const float pw = float(fz_print_get_caps(PRN_PHYSICALWIDTH));
    const float ph = float(fz_print_get_caps(PRN_PHYSICALHEIGHT));
    const float ox = float(fz_print_get_caps(PRN_PHYSICALOFFSETX));
    const float oy = float(fz_print_get_caps(PRN_PHYSICALOFFSETY));
    const float hr = float(fz_print_get_caps(PRN_HORZRES));
    const float vr = float(fz_print_get_caps(PRN_VERTRES));
    c.page_w = pw * T / P;
    c.page_h = ph * T / P;
    c.unprint_left = ox * T / P;
    c.unprint_top = oy * T / P;
    c.unprint_right = (pw - ox - hr) * T / P;
    c.unprint_bottom = (ph - oy - vr) * T / P;
    c.margin_x = T * float(c.side_margin_mm) * 10 / 254;
    c.margin_y = T * float(c.top_margin_mm) * 10 / 254;
    // The larger of the left and right borders sets both side margins, which keeps the printed
    // block centred on the sheet.
    c.margin_x = std::max(c.margin_x, c.unprint_left);
    c.margin_x = std::max(c.margin_x, c.unprint_right);
    c.margin_y = std::max(c.margin_y, c.unprint_top);
    c.print_w = c.page_w - 2 * c.margin_x;
    c.print_h = c.page_h - 2 * c.margin_y;
    // Margin_y was raised for the top border alone, so a deeper bottom border shortens the block:
    // at 360 ppi with a 10 mm margin, the fixed device has 4209 - 198 = 4011 below 4067, and
    // print_h becomes 4209 - (141.7 + 198) = 3869.3.
    if (c.page_h - c.unprint_bottom < c.margin_y + c.print_h)
        c.print_h = c.page_h - (c.margin_y + c.unprint_bottom);
    c.print_h -= 1;
}
