#pragma once
// Printing a scope trace: the print set-up dialog (printer, and the graph as displayed
// or complete), the one-page preview and the one-page print job. The page carries the
// time and date header, a title box naming the drive line of the trace last read, the
// chart in a framed box over 60 % of the printable height and a table of the four
// channels with their colours, names and units. The scope window and the trace viewer
// print the chart they show through oscx_print_command.
#include <QDialog>
#include <QSize>
#include <cstdint>

#include "print/Graph_set_print.h"

class Diagramx;
class QLabel;
class QPainter;
class QScrollBar;
class QSlider;
class QStatusBar;
class QTimer;
class QToolButton;
class Uimage;
class Utoolbar;
struct _Prw_Dat;

class TForm_Oscx_Set_Print : public TForm_Graph_Set_Print {
    Q_OBJECT
public:
    explicit TForm_Oscx_Set_Print(QWidget* owner);
};

class TForm_Oscx_print_preview : public QDialog {
    Q_OBJECT
public:
    TForm_Oscx_print_preview(QWidget* owner, Diagramx* chart);

    Utoolbar* ToolBar;
    QSlider* TrackBar_px_inchx;
    QLabel* Panel_px_inchx;
    QToolButton* BitBtn_width;
    QToolButton* BitBtn_height;
    QToolButton* BitBtn_print;
    QToolButton* BitBtn_close;
    QStatusBar* StatusBar_status;
    QLabel* StatusBar_panel0;
    QWidget* Panel_Img_preview;
    Uimage* Image_preview;
    QWidget* Panel_scroll_pg_y;
    QScrollBar* ScrollBar_Y;
    QWidget* Panel_scroll_pg_x;
    QScrollBar* ScrollBar_X;
    QWidget* Panel_scroll_pg_xy;
    QTimer* Timer_monitor;

    void FormCreate();
    void FormShow();
    void TrackBar_px_inchxChange();
    void BitBtn_widthClick();
    void BitBtn_heightClick();
    void ScrollBar_XChange();
    void ScrollBar_YChange();
    void Panel_Img_previewResize();
    void Timer_monitorTimer();
    void BitBtn_printClick();
    void BitBtn_closeClick();

    unsigned base_ppi() const { return base_ppi_; }
    // Pages drawn since the window was created.
    int drawings() const { return drawings_; }

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void layout_sheet();
    Diagramx* chart_;
    unsigned base_ppi_ = 96;
    bool in_layout_ = false;
    int drawings_ = 0;
    struct Drawn {
        QSize image;
        int ox = 0, oy = 0;
        unsigned ppi = 0;
        int page = 0;
        bool valid = false;
    } drawn_;
};

// Print mode of the set-up dialog: 0 the graph as displayed, 1 the complete graph.
extern std::uint8_t oscx_print_mode;

// The set-up dialog and the preview while they are shown (null otherwise).
extern TForm_Oscx_Set_Print* Form_Oscx_Set_Print;
extern TForm_Oscx_print_preview* Form_Oscx_print_preview;

// Print or Print Preview command of a window showing the chart: printer and data
// checks, the set-up dialog, then the preview or the print job.
void oscx_print_command(QWidget* parent, Diagramx* chart, bool preview);

// Page set-up of the scope print: 96 pixels per inch, time and date of now, 13 mm
// margins; keeps the chart.
void oscx_print_setup(_Prw_Dat& c, Diagramx* chart);
// Page set-up, then the preview window modally.
void oscx_print_preview(QWidget* owner, Diagramx* chart);
// Page set-up, then the one-page job on the context's printer, portrait. False when
// the job failed (shown in a box).
bool oscx_print_page(_Prw_Dat& c, Diagramx* chart);
// Draws the page onto the context's canvas.
void oscx_print_draw_page(_Prw_Dat& c, Diagramx* chart);
float oscx_print_draw_header(QPainter* canvas, _Prw_Dat& c, float x, float y, unsigned ppi);
float oscx_print_draw_footer(QPainter* canvas, _Prw_Dat& c, float x, float bottom, unsigned ppi);
float oscx_print_draw_title(QPainter* canvas, _Prw_Dat& c, float x, float y, unsigned ppi);
// Title box text of a drive line ("DRIVE KESTA VEX"; empty for other codes).
QString oscx_print_title_text(std::uint8_t line_code);

// Where the last page drawing put its parts (target pixels; for tests).
struct _Oscx_Print_Layout {
    int graph_left = 0, graph_top = 0, graph_width = 0, graph_height = 0;
    int inset = 0;
    int table_top = 0;
    int cell_width = 0;
    int cell_left[4] = {}, cell_top[4] = {};
    int footer_rule = 0;
};
const _Oscx_Print_Layout& oscx_print_last_layout();

extern const char* const oscx_msg_no_printer[3];
extern const char* const oscx_msg_no_data_print[3];
