/*
 * Guards the print with checks for a printer and a graph that has points, then asks for the
 * settings and builds the print list of the cam's points. Pagination, preview pages and the
 * printer job all go through the shared list engine, which calls back here for page 1. That
 * callback takes its graph from the cam editor's print_graph, so this pointer has to be set before
 * anything is paginated or rendered. The page positions derive from the print context, and the
 * last drawn ones are kept in a module-wide record.
 */
#include "cam/KX2Camx_print.h"

#include <QDateTime>
#include <QFontMetrics>
#include <QPainter>
#include <algorithm>
#include <memory>

#include "cam/CMxGraph.h"
#include "cam/KX2Camx_print_forms.h"
#include "core/Globvar.h"
#include "core/Graph_draw.h"
#include "core/Messaggi.h"
#include "core/Utx.h"
#include "kx2/print/KX2prn.h"
#include "platform/Printerx.h"
#include "platform/Uix.h"
#include "print/Fz_print.h"
#include "print/Print_list.h"
#include "print/Print_msg.h"

// KX2cam_print_render passes its type on to the list engine unconverted, so both sets of modes
// must have the same values.
static_assert(int(KX2CAM_RENDER_PRINT) == FZ_RENDER_PRINT && int(KX2CAM_RENDER_PAGE) == FZ_RENDER_PAGE &&
              int(KX2CAM_RENDER_INDEX) == FZ_RENDER_INDEX);

// Read at each drawing of the graph: 1 forces the automatic view, any other value keeps the view
// copied from the editor.
std::uint8_t KX2cam_print_mode = 0;

const char* const KX2cam_msg_no_printer[3] = {"Nessuna Stampante Rilevata !", "No Printer Present !",
                                              "Pas d\u2019Imprimante D\u00e9tect\u00e9e"};
const char* const KX2cam_msg_no_data[3] = {"Nessun dato da stampare!", "No Data to print!",
                                           "Pas de Donn\u00e9es \u00e0 Imprimer!"};

namespace {
const char* const t_title[3] = {"Azionamento", "Drive", "Variateur"};

// Describes the last page 1 really drawn; a run that does not draw leaves it as it was.
_Cam_Print_Layout last_layout;

_AppCam& cam() { return Qx.kx2.app.cam; }

// Margins of the printable area in target pixels; on the printer's canvas, whose
// origin is the corner of the printable area, less the unprintable borders.
void margins(const _Prw_Dat& c, bool on_printer, float& mx, float& my)
{
    // The margin is cut to whole pixels before the border comes off: a margin of 56.7 with an
    // unprintable 20 gives 36.
    mx = float(int(c.margin_x));
    my = float(int(c.margin_y));
    if (on_printer) {
        mx -= c.unprint_left;
        my -= c.unprint_top;
    }
}

// The graph into a rectangle of the canvas from a copy of its view: white, and rescaled
// to every point in the complete-graph mode.
void draw_graph(QPainter* c, CMxGraph* g, int left, int top, int width, int height, unsigned ppi, bool printer)
{
    // A page too small for the inset gives a width or height of zero or less; the graph is then
    // left out.
    if (!g || width <= 0 || height <= 0)
        return;
    // The changes below go to this copy, so the editor's own view keeps its scaling and
    // background.
    g->print_view = g->view;
    if (KX2cam_print_mode == 1)
        g->print_view.auto_view = 1;
    g->print_view.background = 0xFFFFFF;
    _Cmx_Area& a = g->print_area;
    fz_print_draw_in_rect(c, left, top, width, height, ppi, printer, [&](QPainter* canvas, int l, int t) {
        // The origin comes from the drawing helper and can differ from left and top, so the area
        // is filled in here and not before the call.
        a.canvas = canvas;
        a.left = l;
        a.top = t;
        a.width = width;
        a.height = height;
        g->Draw(a, g->print_view);
    });
    // The painter belongs to this drawing only; the graph must not keep a pointer to it.
    a.canvas = nullptr;
}
}  // namespace

const _Cam_Print_Layout& KX2cam_print_last_layout() { return last_layout; }

namespace {
// Page 1 of the cam print: the graph the print works on.
const Fz_print_first_page first_page = [](_Prw_Dat& c, QPainter* canvas, unsigned ppi, float ox, float oy, int draw) {
    KX2cam_print_first_page(c, cam().print_graph, canvas, ppi, ox, oy, std::uint8_t(draw));
};
}  // namespace

float KX2cam_print_title(QPainter* canvas, _Prw_Dat& c, float x, float y, unsigned ppi)
{
    const _Prn_Font& f = fz_print_font_table[0];
    canvas->setFont(fz_print_font(f, ppi));
    canvas->setPen(ui_color(f.color));
    const float p = fz_print_mm_to_px_f(5, float(ppi));
    // The box is one text line plus 5 mm above and below: at 96 ppi a 20-pixel line gives about 20
    // + 2 * 18.9 = 57.8 pixels.
    const float h = float(QFontMetrics(canvas->font(), canvas->device()).height()) + 2 * p;
    const GRect r{int(x), int(y), int(x + c.print_w), int(y + h)};
    canvas->setBrush(Qt::white);
    graph_draw_text_rect(*canvas, r, 2, QString::fromUtf8(t_title[set_language()]));
    fz_print_frame(canvas, r.left, r.top, r.right, r.bottom);
    canvas->setBrush(Qt::white);
    // The record holds the whole-pixel edges of the box, while the caller gets the unrounded
    // height to move on by.
    last_layout.title_top = r.top;
    last_layout.title_height = r.bottom - r.top;
    return h;
}

void KX2cam_print_first_page(_Prw_Dat& c, CMxGraph* graph, QPainter* canvas, unsigned ppi, float origin_x,
                             float origin_y, std::uint8_t draw)
{
    const bool on_printer = prn_is_printer_canvas(canvas);
    float mx = 0, my = 0;
    margins(c, on_printer, mx, my);
    const float x = origin_x + mx;
    float y = origin_y + my;
    y += fz_print_draw_header(canvas, c, x, y, draw);
    // Placed from the bottom of the printable height, independent of how far the header has moved
    // y.
    fz_print_draw_footer(canvas, c, x, origin_y + my + float(int(c.print_h)) - c.footer_h, 1, draw);
    // Header and footer are called in every run with the draw flag passed on; title, graph and
    // record belong to real drawing only.
    if (draw != 1 || !canvas)
        return;
    // Cleared before the title is drawn, because the title writes its own top and height into the
    // record.
    last_layout = _Cam_Print_Layout{};
    y += KX2cam_print_title(canvas, c, x, y, ppi);
    const int d = int(fz_print_mm_to_px(3, ppi));
    y += float(fz_print_mm_to_px(1, ppi));
    const int gx = int(x), gy = int(y);
    // Integer arithmetic rounds down: a printable height of 1003 gives 702, and with an inset of
    // 11 the graph itself gets 702 - 22 = 680.
    const int W = int(c.print_w), G = int(c.print_h) * 70 / 100;
    draw_graph(canvas, graph, gx + d, gy + d, W - 2 * d, G - 2 * d, ppi, on_printer);
    fz_print_frame(canvas, gx, gy, gx + W + 1, gy + G + 1);
    last_layout.graph_left = gx;
    last_layout.graph_top = gy;
    last_layout.graph_width = W;
    last_layout.graph_height = G;
    last_layout.inset = d;
}

int KX2cam_print_render(_Prw_Dat& c, std::uint32_t a, std::uint8_t type)
{
    // The graph is not an argument here: first_page takes print_graph, which must already be set.
    return fz_print_render(c, int(a), type, first_page);
}

void KX2cam_print_paginate(_Prw_Dat& c) { fz_print_paginate(c, first_page); }

bool KX2cam_print_job(_Prw_Dat& c, CMxGraph* graph)
{
    // Set before the job starts, since the page 1 callback has no other way to reach the graph.
    cam().print_graph = graph;
    // A negative page number from the renderer means a refused sheet and is turned into a failed
    // job.
    return fz_print_job(c, QString::fromUtf8(msg_print_title[0]),
                        [&] { return fz_print_render(c, 0, FZ_RENDER_PRINT, first_page) >= 0; });
}

void KX2cam_print(QWidget* editor, std::uint8_t preview)
{
    _AppCam& a = cam();
    _Prw_Dat& c = a.prw;
    // The print list is shared with other prints, so what an earlier one left is removed before
    // the cam's table is added.
    print_list_clear_lines();
    print_list_clear_pages();
    // The count is limited to the size of the points array, so the table never reads past its end.
    KX2prn_add_cam_table(a.points, std::min<std::int32_t>(a.count, std::int32_t(std::size(a.points))));
    c.target_ppi = 96;
    const QDateTime now = QDateTime::currentDateTime();
    c.time_text = fz_print_format_time(now).toStdString();
    c.date_text = utx_format_date(now).toStdString();
    c.file_text.clear();
    c.side_margin_mm = 15;
    c.top_margin_mm = 15;
    c.origin_x = c.origin_y = 0;
    // Pagination already runs the page 1 callback's source of the graph, so this comes first.
    a.print_graph = a.graph;
    KX2cam_print_paginate(c);
    if (preview == 1) {
        auto w = std::make_unique<TForm_Camx_print_preview>(editor);
        w->exec();
    } else {
        auto d = std::make_unique<TKX2Form_Camx_printer_data>(editor);
        const int result = d->exec();
        // The result is saved first, then the dialog is destroyed so that it is gone before the
        // job runs.
        d.reset();
        if (result == QDialog::Accepted)
            KX2cam_print_job(c, a.print_graph);
        // Reached after a cancelled dialog as well as after a job, so neither leaves lines or
        // pages in the list.
        print_list_clear_lines();
        print_list_clear_pages();
    }
    // Drawing for the page leaves the graph's ticks in page pixels, which the editor's
    // cursor read-outs use: the editor's own drawing puts them back.
    if (a.graph && a.graph == a.print_graph)
        a.graph->Redraw();
}

void KX2cam_print_start(QWidget* editor, bool preview)
{
    _AppCam& a = cam();
    _Prw_Dat& c = a.prw;
    c.printer_count = prn_printer_count();
    // The current printer is asked for only when there is one; otherwise the index keeps its old
    // value.
    if (c.printer_count > 0)
        c.printer_index = prn_current_index();
    const QString caption = msg3(msg_caption_attention);
    // Tested before the graph and for the preview too: without a printer neither way goes on.
    if (c.printer_count <= 0) {
        ui_message_box(editor, msg3(KX2cam_msg_no_printer), caption, UI_ICON_WARNING);
        return;
    }
    if (!a.graph || a.graph->GetCount() == 0) {
        ui_message_box(editor, msg3(KX2cam_msg_no_data), caption, UI_ICON_WARNING);
        return;
    }
    // The flag travels through the context the dialog works on and is read back from there once
    // the dialog is accepted.
    c.preview_flag = preview ? 1 : 0;
    auto d = std::make_unique<TKX2Form_Camx_Set_Print>(editor);
    const int result = d->exec();
    d.reset();
    if (result == QDialog::Accepted)
        KX2cam_print(editor, c.preview_flag);
}
