/*
 * Draws the oscilloscope page for paper and for an on-screen preview with the same page routine.
 * The command checks for a printer and for data, runs the set-up dialog, then opens the preview or
 * starts a job. Both routes share the print context in Qx.osc.prw, which carries the canvas,
 * resolution, origin and page sizes, so its resolution and canvas must be set before a page is
 * drawn. In the preview, zooming and scrolling only change that context, and a timer redraws the
 * sheet when it differs from what was last drawn.
 */
#include "oscx/Oscxprint.h"

#include <QDateTime>
#include <QEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QSlider>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "charts/Diagramx.h"
#include "core/Globvar.h"
#include "core/Graph_draw.h"
#include "core/Messaggi.h"
#include "core/Utx.h"
#include "oscx/Oscxtrace.h"
#include "platform/Printerx.h"
#include "platform/Uimage.h"
#include "platform/Uix.h"
#include "platform/Utoolbar.h"
#include "print/Fz_print.h"
#include "print/Print_msg.h"
#include "print/Print_preview.h"

// Set by the dialogs' constructors and reset to null when the dialogs are destroyed. They own
// nothing.
TForm_Oscx_Set_Print* Form_Oscx_Set_Print = nullptr;
TForm_Oscx_print_preview* Form_Oscx_print_preview = nullptr;
// With 1 the chart is printed over the whole recording; otherwise it keeps the view on the screen.
std::uint8_t oscx_print_mode = 0;

// Italian, English and French, in the order msg3 expects. Accents are written as the octal bytes
// of their UTF-8 form.
const char* const oscx_msg_no_printer[3] = {"Nessuna Stampante Rilevata !", "No Printer Present !",
                                            "Pas d\342\200\231Imprimante D\303\251tect\303\251e"};
const char* const oscx_msg_no_data_print[3] = {"Nessun dato da stampare!", "No Data to print!",
                                               "Pas de Donn\303\251es \303\240 Imprimer!"};

namespace {
Msg3 t_printer_setting = {"Impostazione Stampante", "Printer Setting", "Configuration Imprimante"};
Msg3 t_preview = {"Anteprima", "Preview", "Aper\303\247u"};

// The chart of the print under way (not owned).
Diagramx* print_chart = nullptr;
// Pixel positions of the last page drawn, handed out by oscx_print_last_layout. Each new page
// resets them.
_Oscx_Print_Layout last_layout;

// Converts points to whole pixels with rounding: 10 points at 96 ppi give 996 / 72, that is 13.
// The size follows the given resolution rather than the device's own, so a zoomed preview keeps
// the page's proportions. At least 1, as Qt refuses a pixel size of 0.
QFont font_at(const char* family, int points, bool bold, unsigned ppi)
{
    QFont f(QString::fromUtf8(family));
    f.setPixelSize(std::max(1, int((points * int(ppi) + 36) / 72)));
    f.setBold(bold);
    return f;
}

// The style indexes the shared font table without a check: here 0 is the title, 6 the header and 7
// the footer.
QFont style_font(int style, unsigned ppi) { return fz_print_font(fz_print_font_table[style], ppi); }

// Measured with the painter's current font and device, so the font must be set before either call.
int text_w(QPainter* c, const QString& s) { return QFontMetrics(c->font(), c->device()).horizontalAdvance(s); }
int text_h(QPainter* c) { return QFontMetrics(c->font(), c->device()).height(); }

void rule(QPainter* c, float x1, float x2, float y)
{
    c->save();
    // A pen of width 0 stays one pixel wide at every resolution. Saving and restoring keeps the
    // caller's pen.
    c->setPen(QPen(ui_color(CL_GRAY), 0));
    c->drawLine(int(x1), int(y), int(x2), int(y));
    c->restore();
}

// The length stops at the end of the field, so a name that fills it without a terminating zero is
// still read within bounds.
QString chart_text(const char* s, std::size_t n) { return QString::fromUtf8(s, int(strnlen(s, n))); }

// The chart into a rectangle of the canvas, from a copy of its view: white, and the
// whole recording in the complete-graph mode.
void draw_chart(QPainter* c, Diagramx* chart, int left, int top, int width, int height, unsigned ppi, bool printer)
{
    // The insets can use up the whole rectangle at a very low resolution; nothing is drawn then.
    if (!chart || width <= 0 || height <= 0)
        return;
    // The changes below go into the copy, so the view on the screen keeps its background and its
    // time range.
    chart->print_scales = chart->scales;
    chart->print_scales.time.background = 0xFFFFFF;
    if (oscx_print_mode == 1)
        chart->print_scales.time.follow = 1;
    _Dia_Item& it = chart->print_item;
    // The canvas and corner come from the callback, because the helper may draw somewhere other
    // than the canvas it was given. The size stays the one requested.
    fz_print_draw_in_rect(c, left, top, width, height, ppi, printer, [&](QPainter* canvas, int l, int t) {
        it.canvas = canvas;
        it.left = l;
        it.top = t;
        it.width = width;
        it.height = height;
        chart->draw(it, chart->print_scales);
    });
    // The painter does not outlive the drawing, so no pointer to it is left in the chart.
    it.canvas = nullptr;
}
}  // namespace

// ---- page ------------------------------------------------------------------------------------

QString oscx_print_title_text(std::uint8_t line_code)
{
    // An unknown line code has no name and gives an empty title, not a bare prefix.
    const QString name = oscx_trace_line_name(line_code);
    return name.isEmpty() ? QString() : QStringLiteral("DRIVE ") + name;
}

// Writes the time on the left and the date on the right, with a rule beneath, and returns the
// height to skip. That height includes 1 mm below the rule: with 16-pixel text and 4 pixels to the
// millimetre, the rule is at y + 24 and the result is 28.
float oscx_print_draw_header(QPainter* c, _Prw_Dat& d, float x, float y, unsigned ppi)
{
    const float m = fz_print_mm_to_px_f(1, float(ppi));
    c->setFont(style_font(6, ppi));
    c->setPen(ui_color(fz_print_font_table[6].color));
    c->setBrush(Qt::white);
    const float h = float(text_h(c));
    const QString left = msg3(msgp_time) + ": " + QString::fromStdString(d.time_text);
    const QString right = msg3(msgp_date) + ": " + QString::fromStdString(d.date_text);
    const int bh = int(h + 2 * m);
    graph_draw_text_rect(*c, GRect{int(x), int(y), int(x) + text_w(c, left), int(y) + bh}, 2, left);
    const int r = int(x + d.print_w);
    // The box is as wide as its text and ends at the right margin, which lines the date up with
    // the end of the rule.
    graph_draw_text_rect(*c, GRect{r - text_w(c, right), int(y), r, int(y) + bh}, 2, right);
    rule(c, x, x + d.print_w, y + h + 2 * m);
    return h + 2 * m + m;
}

// Measures upwards from the bottom edge and draws a rule there. The font is set only for its
// height: with 16-pixel text, 4 pixels to the millimetre and a bottom of 1000, the rule is at 976.
float oscx_print_draw_footer(QPainter* c, _Prw_Dat& d, float x, float bottom, unsigned ppi)
{
    c->setFont(style_font(7, ppi));
    const float h = float(text_h(c));
    const float y = bottom - (h + 2 * fz_print_mm_to_px_f(1, float(ppi)));
    rule(c, x, x + d.print_w, y);
    last_layout.footer_rule = int(y);
    return h;
}

// Returns the height of the box, which is the text plus 5 mm above and below. The frame comes
// after the text, because the text box clears its background.
float oscx_print_draw_title(QPainter* c, _Prw_Dat& d, float x, float y, unsigned ppi)
{
    c->setFont(style_font(0, ppi));
    c->setPen(ui_color(fz_print_font_table[0].color));
    c->setBrush(Qt::white);
    const int h = text_h(c) + 2 * int(fz_print_mm_to_px(5, ppi));
    const GRect r{int(x), int(y), int(x + d.print_w), int(y) + h};
    graph_draw_text_rect(*c, r, 2, oscx_print_title_text(oscx_trace_view.line_code));
    fz_print_frame(c, r.left, r.top, r.right, r.bottom);
    return float(h);
}

// Lays out the page from top to bottom, with y moving down past the header, the title and the
// gaps. Printer and preview differ only in resolution and origin. Without a canvas nothing is
// drawn and the last layout is kept.
void oscx_print_draw_page(_Prw_Dat& d, Diagramx* chart)
{
    QPainter* c = d.canvas;
    if (!c)
        return;
    last_layout = _Oscx_Print_Layout{};
    const bool on_printer = prn_is_printer_canvas(c);
    unsigned T = d.target_ppi;
    float ox = 0, oy = 0;
    if (on_printer) {
        T = fz_print_printer_ppi();
        graph_draw_fill_canvas(*c, CL_WHITE);
    } else {
        // In the preview the sheet lies somewhere inside the picture, so all positions are shifted
        // by its whole-pixel corner.
        ox = float(int(d.origin_x));
        oy = float(int(d.origin_y));
    }
    // A resolution of 0 would collapse all sizes to nothing, so the usual screen value takes its
    // place.
    if (T == 0)
        T = 96;
    // Must come before the sizes and margins are read, as they are worked out here for this
    // resolution.
    fz_print_page_setup(T, d);
    const int W = int(d.print_w), H = int(d.print_h);
    int side = int(d.margin_x), top = int(d.margin_y);
    if (on_printer) {
        // A printer counts from the corner of its printable area, not from the edge of the paper.
        // With a margin of 300 pixels and an unprintable strip of 100, drawing starts at 200.
        side -= int(d.unprint_left);
        top -= int(d.unprint_top);
    }
    const float x = float(side) + ox;
    float y = float(top) + oy;
    y += oscx_print_draw_header(c, d, x, y, T);
    // Placed from the bottom of the print area, so its height is not added to y.
    oscx_print_draw_footer(c, d, x, float(top) + oy + d.print_h, T);
    y += oscx_print_draw_title(c, d, x, y, T);
    const int inset = int(fz_print_mm_to_px(3, T));
    y += float(fz_print_mm_to_px(1, T));

    // The graph.
    const int gx = int(x), gy = int(y), gh = H * 60 / 100;
    // The chart keeps 3 mm clear on each side inside the frame, hence twice the inset off the
    // width and height.
    draw_chart(c, chart, gx + inset, gy + inset, W - 2 * inset, gh - 2 * inset, T, on_printer);
    fz_print_frame(c, gx, gy, gx + W, gy + gh);
    last_layout.graph_left = gx;
    last_layout.graph_top = gy;
    last_layout.graph_width = W;
    last_layout.graph_height = gh;
    last_layout.inset = inset;

    // The channel table: channels 1 and 2 side by side, then 3 and 4.
    const QFont normal = font_at("Arial", 10, false, T), bold = font_at("Arial", 10, true, T);
    // Two cells and a 2 mm gap fill the width: 718 pixels with a gap of 8 give cells of 355.
    const int C = (W - int(fz_print_mm_to_px(2, T))) / 2;
    int cx = side + int(ox);
    int cy = int(y) + int(fz_print_mm_to_px(3, T)) + gh;
    last_layout.table_top = cy;
    last_layout.cell_width = C;
    const int mm1 = int(fz_print_mm_to_px(1, T)), mm2 = int(fz_print_mm_to_px(2, T));
    for (int i = 0; i < 4; ++i) {
        c->setFont(normal);
        c->setPen(Qt::black);
        // Everything in a cell is spaced by a third of the text height. With h = 15 and t = 5 the
        // colour box is 15 pixels square, 5 from the left and top, and the cell is 25 high.
        const int h = text_h(c), t = h / 3;
        last_layout.cell_left[i] = cx;
        last_layout.cell_top[i] = cy;
        _Bevel_Box sw;
        sw.canvas = c;
        sw.left = cx + t;
        sw.top = cy + t;
        sw.right = cx + t + h;
        sw.bottom = cy + h + t;
        sw.face = chart ? chart->colours[i] : CL_BLACK;
        // At least one pixel, so the bevel does not vanish when the preview is zoomed far out.
        sw.width = std::uint8_t(std::max(1u, fz_print_dmm_to_px(7, T)));
        sw.raised = 1;
        graph_draw_bevel_box(sw);
        c->setFont(bold);
        c->setPen(Qt::black);
        c->setBrush(Qt::white);
        const QString ch = QStringLiteral("CH %1").arg(i + 1);
        // The channel label starts one space t to the right of the colour box.
        const int bl = cx + t + h + t;
        const GRect chr{bl, cy, bl + text_w(c, ch) + t, cy + h + 2 * t};
        graph_draw_text_rect(*c, chr, 2, ch);
        c->setFont(normal);
        // Without a chart the name stays empty, but the cell and its frame are still drawn.
        QString name;
        if (chart)
            name = chart_text(chart->scales.channel[i].name, sizeof chart->scales.channel[i].name) + " [" +
                   chart_text(chart->scales.channel[i].unit, sizeof chart->scales.channel[i].unit) + "]";
        graph_draw_text_rect(*c, GRect{chr.right + mm1, cy, cx + C, cy + h + 2 * t}, 0, name);
        // The cell's frame over the text boxes, which clear their backgrounds.
        fz_print_frame(c, cx, cy, cx + C, cy + h + 2 * t);
        // After channel 2 the position returns to the left and drops by one cell height plus 2 mm.
        // The height is measured with the normal font, which was set again for the name.
        if (i == 1) {
            cx = side + int(ox);
            cy += mm2 + text_h(c) + 2 * t;
        } else {
            cx += mm2 + C;
        }
    }
}

const _Oscx_Print_Layout& oscx_print_last_layout() { return last_layout; }

// ---- set-up, job and command -----------------------------------------------------------------

void oscx_print_setup(_Prw_Dat& c, Diagramx* chart)
{
    // Only a starting value: the preview replaces it from its zoom and the page routine uses the
    // printer's own resolution.
    c.target_ppi = 96;
    // Read once, so that the time and the date belong together even around midnight.
    const QDateTime now = QDateTime::currentDateTime();
    c.time_text = fz_print_format_time(now).toStdString();
    c.date_text = utx_format_date(now).toStdString();
    c.side_margin_mm = 13;
    c.top_margin_mm = 13;
    print_chart = chart;
}

// Returns only after the preview is closed, since exec blocks. Deleting the dialog also resets its
// global pointer.
void oscx_print_preview(QWidget* owner, Diagramx* chart)
{
    oscx_print_setup(Qx.osc.prw, chart);
    auto* w = new TForm_Oscx_print_preview(owner, chart);
    w->exec();
    delete w;
}

bool oscx_print_page(_Prw_Dat& c, Diagramx* chart)
{
    oscx_print_setup(c, chart);
    // The job calls back for the page, which draws on the canvas held in c at that moment. The
    // callback reports success every time, so the result depends on the job itself.
    return fz_print_job(c, QString::fromUtf8(msg_print_title[0]), [&] {
        oscx_print_draw_page(c, chart);
        return true;
    });
}

void oscx_print_command(QWidget* parent, Diagramx* chart, bool preview)
{
    _Prw_Dat& c = Qx.osc.prw;
    // Counted again on each command, as printers come and go while the program runs. The index is
    // read only if there is a printer.
    c.printer_count = prn_printer_count();
    if (c.printer_count > 0)
        c.printer_index = prn_current_index();
    const QString caption = msg3(msg_caption_attention);
    // Applies to the preview as well, so without a printer neither route goes further.
    if (c.printer_count <= 0) {
        ui_message_box(parent, msg3(oscx_msg_no_printer), caption, UI_ICON_WARNING);
        return;
    }
    if (!chart || chart->sample_count() == 0) {
        ui_message_box(parent, msg3(oscx_msg_no_data_print), caption, UI_ICON_WARNING);
        return;
    }
    // Set before the dialog is built, because the dialog is given this context.
    c.preview_flag = preview ? 1 : 0;
    auto* d = new TForm_Oscx_Set_Print(parent);
    // The result is taken before the dialog is deleted; anything but acceptance ends the command
    // without printing.
    const int result = d->exec();
    delete d;
    if (result != QDialog::Accepted)
        return;
    if (preview)
        oscx_print_preview(parent, chart);
    else
        oscx_print_page(c, chart);
}

// ---- set-up dialog -----------------------------------------------------------------------------

TForm_Oscx_Set_Print::TForm_Oscx_Set_Print(QWidget* owner)
    : TForm_Graph_Set_Print(owner, Qx.osc.prw, oscx_print_mode, {t_printer_setting, t_preview, 90})
{
    setObjectName("Form_Oscx_Set_Print");
    Panel_name->setObjectName("Panel_nome");
    // The handler captures nothing, so it is fine for it to run while the dialog is already being
    // torn down.
    connect(this, &QObject::destroyed, [] { Form_Oscx_Set_Print = nullptr; });
    Form_Oscx_Set_Print = this;
}

// ---- preview ---------------------------------------------------------------------------------

namespace {
// Draws a small page with two arrows: at the left and right sides for fitting the width, at the
// top and bottom for fitting the height.
QIcon fit_glyph(bool width)
{
    QPixmap pm(24, 24);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, 1.5));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(5, 3, 14, 18));
    p.setBrush(Qt::black);
    QPainterPath a;
    if (width) {
        a.moveTo(2, 12), a.lineTo(7, 8), a.lineTo(7, 16), a.closeSubpath();
        a.moveTo(22, 12), a.lineTo(17, 8), a.lineTo(17, 16), a.closeSubpath();
    } else {
        a.moveTo(12, 1), a.lineTo(8, 6), a.lineTo(16, 6), a.closeSubpath();
        a.moveTo(12, 23), a.lineTo(8, 18), a.lineTo(16, 18), a.closeSubpath();
    }
    p.drawPath(a);
    return QIcon(pm);
}
}  // namespace

TForm_Oscx_print_preview::TForm_Oscx_print_preview(QWidget* owner, Diagramx* chart) : QDialog(owner), chart_(chart)
{
    setObjectName("Form_Oscx_print_preview");
    setWindowTitle(QString::fromUtf8(msgp_preview_title));
    resize(777, 718);
    auto* top = new QVBoxLayout(this);
    top->setContentsMargins(0, 0, 0, 0);
    top->setSpacing(0);
    ToolBar = new Utoolbar(this);
    TrackBar_px_inchx = new QSlider(Qt::Horizontal);
    TrackBar_px_inchx->setObjectName("TrackBar_px_inchx");
    TrackBar_px_inchx->setRange(20, 400);
    TrackBar_px_inchx->setValue(100);
    TrackBar_px_inchx->setSingleStep(5);
    TrackBar_px_inchx->setPageStep(20);
    TrackBar_px_inchx->setTickInterval(20);
    TrackBar_px_inchx->setTickPosition(QSlider::TicksBelow);
    TrackBar_px_inchx->setToolTip(QString::fromUtf8(msgp_zoom));
    TrackBar_px_inchx->setFixedWidth(150);
    Panel_px_inchx = new QLabel;
    Panel_px_inchx->setFrameShape(QFrame::StyledPanel);
    Panel_px_inchx->setAlignment(Qt::AlignCenter);
    Panel_px_inchx->setFixedWidth(56);
    auto button = [](const QIcon& icon, const char* name) {
        auto* b = new QToolButton;
        b->setObjectName(name);
        b->setIcon(icon);
        b->setIconSize(QSize(20, 20));
        b->setAutoRaise(true);
        return b;
    };
    BitBtn_width = button(fit_glyph(true), "BitBtn_width");
    BitBtn_height = button(fit_glyph(false), "BitBtn_height");
    BitBtn_print = button(style()->standardIcon(QStyle::SP_FileIcon), "BitBtn_print");
    BitBtn_close = new QToolButton;
    BitBtn_close->setObjectName("BitBtn_close");
    BitBtn_close->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
    BitBtn_close->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    ToolBar->addWidget(TrackBar_px_inchx);
    ToolBar->addWidget(Panel_px_inchx);
    ToolBar->addSeparator();
    ToolBar->addWidget(BitBtn_width);
    ToolBar->addWidget(BitBtn_height);
    ToolBar->addSeparator();
    ToolBar->addWidget(BitBtn_print);
    ToolBar->addWidget(BitBtn_close);
    top->addWidget(ToolBar);

    Panel_Img_preview = new QWidget(this);
    Panel_Img_preview->setObjectName("Panel_Img_preview");
    Image_preview = new Uimage(Panel_Img_preview);
    Image_preview->setObjectName("Image_preview");
    Panel_scroll_pg_y = new QWidget(Panel_Img_preview);
    ScrollBar_Y = new QScrollBar(Qt::Vertical, Panel_scroll_pg_y);
    Panel_scroll_pg_x = new QWidget(Panel_Img_preview);
    ScrollBar_X = new QScrollBar(Qt::Horizontal, Panel_scroll_pg_x);
    Panel_scroll_pg_xy = new QWidget(Panel_Img_preview);
    Panel_scroll_pg_xy->setAutoFillBackground(true);
    top->addWidget(Panel_Img_preview, 1);
    StatusBar_status = new QStatusBar(this);
    StatusBar_panel0 = new QLabel;
    StatusBar_panel0->setObjectName("StatusBar_panel0");
    StatusBar_panel0->setMinimumWidth(130);
    StatusBar_status->addWidget(StatusBar_panel0, 1);
    top->addWidget(StatusBar_status);
    Timer_monitor = new QTimer(this);
    // Twenty checks a second at most; a fast move of the slider therefore leads to a few redraws,
    // not one for each step. showEvent starts the timer.
    Timer_monitor->setInterval(50);

    // Connected after the slider has its range and value, so no handler runs while the widgets are
    // being built and base_ppi_ is not yet known.
    connect(TrackBar_px_inchx, &QSlider::valueChanged, this, [this] { TrackBar_px_inchxChange(); });
    connect(BitBtn_width, &QToolButton::clicked, this, [this] { BitBtn_widthClick(); });
    connect(BitBtn_height, &QToolButton::clicked, this, [this] { BitBtn_heightClick(); });
    connect(ScrollBar_X, &QScrollBar::valueChanged, this, [this] { ScrollBar_XChange(); });
    connect(ScrollBar_Y, &QScrollBar::valueChanged, this, [this] { ScrollBar_YChange(); });
    connect(Timer_monitor, &QTimer::timeout, this, [this] { Timer_monitorTimer(); });
    connect(BitBtn_print, &QToolButton::clicked, this, [this] { BitBtn_printClick(); });
    connect(BitBtn_close, &QToolButton::clicked, this, [this] { BitBtn_closeClick(); });
    // The panel is a plain widget, so its resizing reaches this class only through the filter.
    Panel_Img_preview->installEventFilter(this);
    connect(this, &QObject::destroyed, [] { Form_Oscx_print_preview = nullptr; });
    Form_Oscx_print_preview = this;
    FormCreate();
}

void TForm_Oscx_print_preview::FormCreate() { Qx.osc.prw.cur_page = 1; }

void TForm_Oscx_print_preview::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    FormShow();
    // Started after FormShow has set the resolution, so that the first drawing uses it.
    Timer_monitor->start();
}

void TForm_Oscx_print_preview::FormShow()
{
    _Prw_Dat& c = Qx.osc.prw;
    // The resolution at which an A4 sheet fits the width: 2100 and 254 are the sheet's width and
    // one inch in tenths of a millimetre. A width of 777 gives 93, less 2 for a small border, so
    // 91. At least 1, because the fit buttons divide by it.
    base_ppi_ = unsigned(std::max(1, Image_preview->width() * 254 / 2100 - 2));
    TrackBar_px_inchx->setValue(100);
    // Called directly as well, because setValue sends no signal when the slider is already at 100.
    TrackBar_px_inchxChange();
    // Makes the next timer tick draw the sheet even if size and zoom are as before.
    drawn_.valid = false;
    StatusBar_panel0->setText(c.printer_count <= 0 ? QStringLiteral(" ") + QString::fromUtf8(msgp_no_printer)
                                                   : QStringLiteral(" ") + QString::fromUtf8(msgp_printer_label) +
                                                         prn_printer_name(c.printer_index));
    BitBtn_close->setText(msg3(msg_close));
    BitBtn_print->setToolTip(msg3(msg_print));
}

void TForm_Oscx_print_preview::TrackBar_px_inchxChange()
{
    // The zoom is a percentage of the resolution found at opening: 150 % of 91 gives 136.
    Qx.osc.prw.target_ppi = std::uint16_t(unsigned(TrackBar_px_inchx->value()) * base_ppi_ / 100);
    Panel_px_inchx->setText(QString::number(TrackBar_px_inchx->value()) + " %");
    layout_sheet();
}

void TForm_Oscx_print_preview::BitBtn_widthClick()
{
    // Works like FormShow but relative to base_ppi_: a width of 1000 gives 118, and 118 * 100 / 91
    // is 129 %. The slider limits the result to its range of 20 to 400.
    TrackBar_px_inchx->setValue(int((Image_preview->width() * 254 / 2100 - 2) * 100 / int(base_ppi_)));
    TrackBar_px_inchxChange();
}

void TForm_Oscx_print_preview::BitBtn_heightClick()
{
    // The same with the A4 height of 2970 tenths of a millimetre: a height of 600 gives 51, or 56
    // % of a base of 91. No border is taken off here.
    TrackBar_px_inchx->setValue(int((Image_preview->height() * 254 / 2970) * 100 / int(base_ppi_)));
    TrackBar_px_inchxChange();
}

void TForm_Oscx_print_preview::layout_sheet()
{
    // The layout is handed the scroll bars, and a change of their values calls this method again.
    // The flag stops that recursion.
    if (in_layout_)
        return;
    in_layout_ = true;
    print_preview_layout(Image_preview, ScrollBar_X, ScrollBar_Y, Panel_scroll_pg_x, Panel_scroll_pg_y,
                         Panel_scroll_pg_xy, Qx.osc.prw);
    in_layout_ = false;
}

void TForm_Oscx_print_preview::ScrollBar_XChange() { layout_sheet(); }
void TForm_Oscx_print_preview::ScrollBar_YChange() { layout_sheet(); }
void TForm_Oscx_print_preview::Panel_Img_previewResize() { layout_sheet(); }

bool TForm_Oscx_print_preview::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == Panel_Img_preview && e->type() == QEvent::Resize)
        Panel_Img_previewResize();
    // The event is passed on after the layout, so the panel still handles its own resize.
    return QDialog::eventFilter(watched, e);
}

void TForm_Oscx_print_preview::Timer_monitorTimer()
{
    _Prw_Dat& c = Qx.osc.prw;
    const QSize size = Image_preview->picture().size();
    const int ox = int(c.origin_x), oy = int(c.origin_y);
    // Drawing is skipped while picture size, origin, resolution and page all match the last
    // drawing. A change in anything else needs drawn_.valid set to false to show up.
    if (drawn_.valid && drawn_.image == size && drawn_.ox == ox && drawn_.oy == oy && drawn_.ppi == c.target_ppi &&
        drawn_.page == c.cur_page)
        return;
    drawn_ = Drawn{size, ox, oy, c.target_ppi, c.cur_page, true};
    // The empty sheet goes first, as the page is drawn on top of it.
    print_preview_draw_sheet(Image_preview, c);
    {
        QPainter p(&Image_preview->picture());
        // The canvas is lent for this one call and cleared while the painter still exists, so the
        // context never keeps a dangling pointer.
        c.canvas = &p;
        oscx_print_draw_page(c, chart_);
        c.canvas = nullptr;
    }
    ++drawings_;
    Image_preview->update();
}

void TForm_Oscx_print_preview::BitBtn_printClick()
{
    // The job sets the context up for the printer; the preview keeps its zoom.
    const std::uint16_t ppi = Qx.osc.prw.target_ppi;
    oscx_print_page(Qx.osc.prw, chart_);
    Qx.osc.prw.target_ppi = ppi;
    // The job has also worked out the page sizes for the printer in the same context, so the sheet
    // is laid out again and the next tick redraws it.
    drawn_.valid = false;
    layout_sheet();
}

void TForm_Oscx_print_preview::BitBtn_closeClick() { close(); }
