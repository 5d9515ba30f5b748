// Printing the current cam of the cam editor: the graph page, then the point table.
// Page 1 carries the header, the "Drive" title box and the editor's graph over 70 % of
// the printable height; the pages after it carry the cam's point table as the page
// engine of the parameter print lays it out. The print works on the cam editor's own
// print context (Qx.kx2.app.cam.prw) and on the one current print list.
#pragma once

#include <cstdint>

class CMxGraph;
class QPainter;
class QWidget;
struct _Prw_Dat;

// The editor's Print (preview false) or Print Preview (preview true) button.
void KX2cam_print_start(QWidget* editor, bool preview);

// What is printed of the graph: 0 the view the editor shows, 1 the complete cam.
extern std::uint8_t KX2cam_print_mode;

// Builds the list of the current cam, paginates and shows the preview (preview 1) or
// the printer dialog and the job.
void KX2cam_print(QWidget* editor, std::uint8_t preview);

// Rendering modes of KX2cam_print_render.
enum : std::uint8_t { KX2CAM_RENDER_PRINT = 0, KX2CAM_RENDER_PAGE = 1, KX2CAM_RENDER_INDEX = 2 };
// Renders onto the context's canvas: pages first..last on the printer, the one page
// a, or the page index without drawing. Returns the page reached (after the index run
// the page count); -1 when the printer refused a new sheet.
int KX2cam_print_render(_Prw_Dat& c, std::uint32_t a, std::uint8_t type);
// Page 1: header, footer, title box and the graph in its frame.
void KX2cam_print_first_page(_Prw_Dat& c, CMxGraph* graph, QPainter* canvas, unsigned ppi, float origin_x,
                             float origin_y, std::uint8_t draw);
// The title box at (x, y) across the printable width; its height.
float KX2cam_print_title(QPainter* canvas, _Prw_Dat& c, float x, float y, unsigned ppi);
// Page index and page count over a scratch bitmap; first page 1, last the count.
void KX2cam_print_paginate(_Prw_Dat& c);
// Pages first..last on the context's printer, portrait, as one job. False (after an
// error box) when the job failed; false without a box when the file dialog of the PDF
// printer was cancelled.
bool KX2cam_print_job(_Prw_Dat& c, CMxGraph* graph);

// Where the last page 1 drawing put the graph (target pixels; for tests).
struct _Cam_Print_Layout {
    int graph_left = 0, graph_top = 0, graph_width = 0, graph_height = 0;
    int inset = 0;
    int title_top = 0, title_height = 0;
};
const _Cam_Print_Layout& KX2cam_print_last_layout();

extern const char* const KX2cam_msg_no_printer[3];
extern const char* const KX2cam_msg_no_data[3];
