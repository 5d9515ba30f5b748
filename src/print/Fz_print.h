#pragma once
// The page engine of the printed lists: text styles, millimetre and pixel
// conversions, printer capabilities, metrics, page set-up, header, footer, title box,
// the layout of one print line, rendering of pages and pagination, and the print job.
// Pages are designed in millimetres and points and laid out in pixels of the target
// (printer, preview image, or a scratch bitmap for pagination); text heights are
// measured at the printer's resolution and scaled to the target.
#include <QDateTime>
#include <QFont>
#include <QString>
#include <cstdint>
#include <functional>

#include "core/Globvar.h"
#include "print/Print_list.h"

class QPainter;

// One text style.
struct _Prn_Font {
    char name[50];
    std::uint16_t size_pt;
    std::uint32_t pad_mm;  // space above and below the text
    std::uint32_t color;   // 0x00BBGGRR
    float height_dev;      // line height in printer pixels (computed)
    float height;          // line height in target pixels (computed)
    std::uint8_t style;    // 0 normal, 1 bold, 2 italic
};

// Styles: 0 title box, 1 group title, 2 section title, 3 parameter row and table
// values, 4 column and table headers, 5 table index cells, 6 page header, 7 footer.
extern _Prn_Font fz_print_font_table[8];
// Styles whose heights the metrics measure (style 5 is never measured).
extern const std::uint8_t fz_print_measured_styles[7];

// Font style set of a style code: 1 bold, 2 italic, any other normal.
QFont::Weight fz_print_font_weight(unsigned code);
bool fz_print_font_italic(unsigned code);
// The style's font at a resolution (size in points taken from size_pt unless given).
QFont fz_print_font(const _Prn_Font& f, unsigned ppi, int size_pt = -1);

// Capability of the printer object's printer (PrnCap); without any installed printer
// the fixed values of an A4 device at 360 pixels per inch.
unsigned fz_print_get_caps(int index);
// The printer resolution (LOGPIXELSX) of the engine.
unsigned fz_print_printer_ppi();

unsigned fz_print_mm_to_px(unsigned mm, unsigned ppi);
unsigned fz_print_dmm_to_px(unsigned dmm, unsigned ppi);
float fz_print_mm_to_px_f(float mm, float ppi);
float fz_print_dmm_to_px_f(float dmm, float ppi);
// "hh:mm:ss".
QString fz_print_format_time(const QDateTime& t);

// Heights of the measured styles and the distances of the context at a target
// resolution; needs print_w from the page set-up first.
void fz_print_calc_metrics(_Prw_Dat& c, unsigned target_ppi);
// Sheet, unprintable borders, margins and printable area at a target resolution.
void fz_print_page_setup(unsigned target_ppi, _Prw_Dat& c);

// Resolution at which the drawing operations below size their fonts; a renderer of
// its own sets it with the metrics of its target (fz_print_render does so itself).
void fz_print_set_render_ppi(unsigned ppi);

// Drawing operations; draw 1 draws, anything else only measures.
float fz_print_draw_header(QPainter* canvas, _Prw_Dat& c, float x, float y, int draw);
float fz_print_draw_footer(QPainter* canvas, _Prw_Dat& c, float x, float y, std::uint16_t page, int draw);
float fz_print_draw_title(QPainter* canvas, _Prw_Dat& c, float x, float y, int draw);
// Lays one line out (for a table cell, a block of table rows) when it fits above the
// limit: y moves past it and the gaps after it, last is set to the last line used. With
// force the fit test is skipped and the drawing clipped at the limit (a line that does
// not fit even an empty page). False when it does not fit: nothing drawn, y unchanged.
bool fz_print_draw_line(QPainter* canvas, _Prn_Line* line, _Prn_Line*& last, _Prw_Dat& c, float& x, float& y,
                        float limit, int draw, bool force = false);

// A drawing into a rectangle of the canvas at (left, top), width by height: straight on
// the printer's canvas, elsewhere through a white bitmap of the target's resolution, for
// drawings that size themselves by the resolution of the canvas they draw on. draw gets
// the canvas and the rectangle's corner on it.
void fz_print_draw_in_rect(QPainter* canvas, int left, int top, int width, int height, unsigned ppi, bool printer,
                           const std::function<void(QPainter* canvas, int left, int top)>& draw);
// A 1-pixel black frame whose outer edges are left, top, right and bottom.
void fz_print_frame(QPainter* canvas, int left, int top, int right, int bottom);

// Rendering modes: pages first_page..last_page on the printer, one page, or the page
// index without drawing.
enum : int { FZ_RENDER_PRINT = 0, FZ_RENDER_PAGE = 1, FZ_RENDER_INDEX = 2 };
// A printout's own first page, drawn before the pages of the list (which then start on
// page 2): the context, the canvas, the target resolution, the sheet's origin on the
// canvas, and draw (1 draws, anything else only measures).
using Fz_print_first_page =
    std::function<void(_Prw_Dat& c, QPainter* canvas, unsigned ppi, float origin_x, float origin_y, int draw)>;
// Renders onto c.canvas; returns the page the run ended on (after FZ_RENDER_INDEX the
// number of pages). -1 when the printer refused a new sheet. Without an own first page
// page 1 carries the title box above the list.
int fz_print_render(_Prw_Dat& c, int page, int mode, const Fz_print_first_page& first_page = {});
// Builds the page index at target_ppi: page_count, first_page 1, last_page, cur_page 1.
void fz_print_paginate(_Prw_Dat& c, const Fz_print_first_page& first_page = {});

// Prints pages first_page..last_page of the current list on printer printer_index,
// portrait, as one job titled with the print title; the printer object's selection
// and orientation are restored afterwards in every case. False (after an error box)
// when the job failed; false without a box when the file dialog of the PDF printer was
// cancelled.
bool fz_print_print_list(_Prw_Dat& c, const Fz_print_first_page& first_page = {});
// The job around a drawing: the PDF printer's file dialog, the context's printer,
// portrait, the job named document and titled with the print title, the printer
// object's selection and orientation restored afterwards, an error box when the job
// failed. draw draws onto c.canvas and returns false when the printer refused a sheet.
bool fz_print_job(_Prw_Dat& c, const QString& document, const std::function<bool()>& draw);
