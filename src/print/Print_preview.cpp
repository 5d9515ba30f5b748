/*
 * Shows a print job page by page on a scaled sheet and lets the user zoom, scroll, turn pages and
 * start printing. The controls don't draw: they change the zoom, origin or page number in the
 * shared context, and a 50 ms timer compares these with what was last drawn and repaints on a
 * difference. A repaint draws the sheet first, then lends the context a painter for render_page.
 * Layout and sheet painting are free functions, so that another preview can use them with its own
 * widgets. Ending the dialog stops the timer before the print store is emptied.
 */
#include "print/Print_preview.h"

#include <QApplication>
#include <QKeyEvent>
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

#include "core/Globvar.h"
#include "platform/Printerx.h"
#include "platform/Uimage.h"
#include "platform/Uix.h"
#include "platform/Utoolbar.h"
#include "print/Fz_print.h"
#include "print/Print_msg.h"
#include "print/Printer_data.h"

namespace {
// Sheet size in preview pixels at the context's zoom.
QSize sheet_size(const _Prw_Dat& c)
{
    // The page size in printer dots is scaled by zoom over printer resolution. Multiplying first
    // keeps the precision: 4960 dots at 600 per inch and a zoom of 96 give 476160 / 600 = 793
    // pixels. The printer resolution must not be 0.
    const unsigned P = fz_print_printer_ppi();
    const auto w = std::uint16_t(fz_print_get_caps(PRN_PHYSICALWIDTH) * c.target_ppi / P);
    const auto h = std::uint16_t(fz_print_get_caps(PRN_PHYSICALHEIGHT) * c.target_ppi / P);
    return QSize(w, h);
}

// The image and the bar panels fill their parent; a hidden panel takes no room.
void place(Uimage* image, QWidget* hpanel, QWidget* vpanel, QWidget* corner, QScrollBar* hbar, QScrollBar* vbar)
{
    QWidget* parent = image->parentWidget();
    const int W = parent->width(), H = parent->height();
    // isHidden() tells whether the panel itself was hidden, so the result is right even while the
    // window is not yet on screen, where isVisible() would be false.
    const int bw = vpanel->isHidden() ? 0 : vbar->sizeHint().width();
    const int bh = hpanel->isHidden() ? 0 : hbar->sizeHint().height();
    // At least one pixel each way is kept, so that the image never gets an empty size.
    image->setGeometry(0, 0, std::max(1, W - bw), std::max(1, H - bh));
    vpanel->setGeometry(W - bw, 0, bw, H - bh);
    hpanel->setGeometry(0, H - bh, W - bw, bh);
    // The corner fills the square between the two bars; it has no area unless both are shown.
    corner->setGeometry(W - bw, H - bh, bw, bh);
    vbar->setGeometry(0, 0, bw, H - bh);
    hbar->setGeometry(0, 0, W - bw, bh);
}

// One direction of the layout; true when the bar's visibility changed.
bool layout_axis(int sheet, int image, QScrollBar* bar, QWidget* panel, float& origin)
{
    bool changed = false;
    if (sheet < image) {
        changed = !panel->isHidden();
        panel->hide();
        // A sheet of 500 in an image of 800 starts at 150, leaving equal margins.
        origin = float((image - sheet) / 2);
    } else {
        changed = panel->isHidden();
        panel->show();
        // setRange may move the bar and emit valueChanged, which would start another layout from
        // inside this one.
        const QSignalBlocker quiet(bar);
        bar->setRange(0, sheet - image);  // pulls a position beyond the end back
        bar->setPageStep(image);
        // The origin is the sheet's edge relative to the image, so scrolling by 120 puts it at
        // -120. If the range shrinks to 200 while the bar is at 300, the bar moves to 200 and the
        // origin follows.
        origin = -float(bar->value());
    }
    return changed;
}

// Draws a 24 x 24 toolbar icon: 0 is fit width, 2 the printer, and any other kind gives fit
// height.
QIcon glyph(int kind)
{
    QPixmap pm(24, 24);
    // A new pixmap has undefined content, so it is cleared before drawing.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, 1.5));
    if (kind == 2) {  // printer
        p.setBrush(Qt::white);
        p.drawRect(QRectF(7, 3, 10, 7));
        p.setBrush(QColor(0x90, 0x90, 0x90));
        p.drawRoundedRect(QRectF(3, 9, 18, 9), 2, 2);
        p.setBrush(Qt::white);
        p.drawRect(QRectF(7, 15, 10, 6));
        return QIcon(pm);
    }
    p.setBrush(Qt::white);
    p.drawRect(QRectF(5, 3, 14, 18));
    p.setBrush(Qt::black);
    QPainterPath a;
    if (kind == 0) {  // fit width: arrows left and right
        a.moveTo(2, 12), a.lineTo(7, 8), a.lineTo(7, 16), a.closeSubpath();
        a.moveTo(22, 12), a.lineTo(17, 8), a.lineTo(17, 16), a.closeSubpath();
        p.drawLine(QPointF(7, 12), QPointF(17, 12));
    } else {  // fit height: arrows up and down
        a.moveTo(12, 1), a.lineTo(8, 6), a.lineTo(16, 6), a.closeSubpath();
        a.moveTo(12, 23), a.lineTo(8, 18), a.lineTo(16, 18), a.closeSubpath();
        p.drawLine(QPointF(12, 6), QPointF(12, 18));
    }
    p.drawPath(a);
    return QIcon(pm);
}
}  // namespace

void print_preview_layout(Uimage* image, QScrollBar* hbar, QScrollBar* vbar, QWidget* hpanel, QWidget* vpanel,
                          QWidget* corner, _Prw_Dat& c)
{
    // The zoom does not change during the passes, so the sheet size is worked out once.
    const QSize sheet = sheet_size(c);
    // Showing or hiding a bar changes the image's size: repeat until nothing changes.
    for (int pass = 0; pass < 4; ++pass) {
        // For example, a vertical bar that appears narrows the image, and the sheet may then need
        // a horizontal bar too. The limit of four passes ends the loop even if the bars keep
        // switching.
        place(image, hpanel, vpanel, corner, hbar, vbar);
        bool changed = layout_axis(sheet.width(), image->width(), hbar, hpanel, c.origin_x);
        // The |= form runs the vertical axis even when the horizontal one has already changed.
        changed |= layout_axis(sheet.height(), image->height(), vbar, vpanel, c.origin_y);
        corner->setVisible(!vpanel->isHidden());
        if (!changed)
            break;
    }
    // The last pass may have changed a bar after its own placement, so everything is placed once
    // more.
    place(image, hpanel, vpanel, corner, hbar, vbar);
    image->picture();  // the bitmap follows the image's size
}

void print_preview_draw_sheet(Uimage* image, _Prw_Dat& c)
{
    QImage& pic = image->picture();
    QPainter p(&pic);
    const QSize sheet = sheet_size(c);
    // A sheet that covers the image both ways leaves no background, border or shadow to paint. If
    // it is smaller in one direction, the full drawing below is needed.
    if (sheet.width() >= pic.width() && sheet.height() >= pic.height()) {
        p.fillRect(pic.rect(), Qt::white);
        return;
    }
    p.fillRect(pic.rect(), ui_color(CL_SILVER));
    const int x = int(c.origin_x), y = int(c.origin_y);
    // A pen of width 0 draws a line one pixel wide.
    p.setPen(QPen(Qt::black, 0));
    p.setBrush(Qt::white);
    p.drawRect(x, y, sheet.width(), sheet.height());
    // The shadow is two strips 4 pixels thick, shifted 4 pixels down and right of the sheet.
    p.fillRect(x + sheet.width(), y + 4, 4, sheet.height(), Qt::black);
    p.fillRect(x + 4, y + sheet.height(), sheet.width(), 4, Qt::black);
}

TForm_print_preview::TForm_print_preview(QWidget* owner, _Prw_Dat& context) : QDialog(owner), c_(context)
{
    setObjectName("Form_print_preview");
    setWindowTitle(QString::fromUtf8(msgp_preview_title));
    resize(676, 609);
    auto* top = new QVBoxLayout(this);
    top->setContentsMargins(0, 0, 0, 0);
    top->setSpacing(0);

    ToolBar = new Utoolbar(this);
    TrackBar_px_inchx = new QSlider(Qt::Horizontal);
    // The range comes before the value, since a slider's default maximum of 99 would cut 100 down.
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
    auto button = [](const QIcon& icon) {
        auto* b = new QToolButton;
        b->setIcon(icon);
        b->setIconSize(QSize(20, 20));
        b->setAutoRaise(true);
        return b;
    };
    QStyle* st = style();
    BitBtn_width = button(glyph(0));
    BitBtn_height = button(glyph(1));
    BitBtn_prn_first_pg = button(st->standardIcon(QStyle::SP_MediaSkipBackward));
    BitBtn_prn_prior_pg = button(st->standardIcon(QStyle::SP_MediaSeekBackward));
    BitBtn_prn_next_pg = button(st->standardIcon(QStyle::SP_MediaSeekForward));
    BitBtn_prn_last_pg = button(st->standardIcon(QStyle::SP_MediaSkipForward));
    BitBtn_print = button(glyph(2));
    BitBtn_close = new QToolButton;
    BitBtn_close->setIcon(st->standardIcon(QStyle::SP_DialogCloseButton));
    BitBtn_close->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    ToolBar->addWidget(TrackBar_px_inchx);
    ToolBar->addWidget(Panel_px_inchx);
    ToolBar->addSeparator();
    ToolBar->addWidget(BitBtn_width);
    ToolBar->addWidget(BitBtn_height);
    ToolBar->addSeparator();
    ToolBar->addWidget(BitBtn_prn_first_pg);
    ToolBar->addWidget(BitBtn_prn_prior_pg);
    ToolBar->addWidget(BitBtn_prn_next_pg);
    ToolBar->addWidget(BitBtn_prn_last_pg);
    ToolBar->addSeparator();
    ToolBar->addWidget(BitBtn_print);
    ToolBar->addWidget(BitBtn_close);
    top->addWidget(ToolBar);

    // This panel has no layout: the image, bars and corner are siblings that print_preview_layout
    // places by hand.
    Panel_Img_preview = new QWidget(this);
    Image_preview = new Uimage(Panel_Img_preview);
    Panel_scroll_pg_y = new QWidget(Panel_Img_preview);
    ScrollBar_Y = new QScrollBar(Qt::Vertical, Panel_scroll_pg_y);
    Panel_scroll_pg_x = new QWidget(Panel_Img_preview);
    ScrollBar_X = new QScrollBar(Qt::Horizontal, Panel_scroll_pg_x);
    ScrollBar_X->setMaximum(100000);
    Panel_scroll_pg_xy = new QWidget(Panel_Img_preview);
    Panel_scroll_pg_xy->setAutoFillBackground(true);
    top->addWidget(Panel_Img_preview, 1);

    StatusBar_status = new QStatusBar(this);
    StatusBar_panel0 = new QLabel;
    StatusBar_panel0->setFixedWidth(130);
    StatusBar_panel1 = new QLabel;
    StatusBar_panel1->setMinimumWidth(50);
    StatusBar_status->addWidget(StatusBar_panel0);
    StatusBar_status->addWidget(StatusBar_panel1, 1);
    top->addWidget(StatusBar_status);

    Timer_monitor = new QTimer(this);
    Timer_monitor->setInterval(50);

    // The signals are connected after the initial values are set and all widgets exist, so
    // construction does not trigger a layout.
    connect(TrackBar_px_inchx, &QSlider::valueChanged, this, [this] { TrackBar_px_inchxChange(); });
    connect(BitBtn_width, &QToolButton::clicked, this, [this] { BitBtn_widthClick(); });
    connect(BitBtn_height, &QToolButton::clicked, this, [this] { BitBtn_heightClick(); });
    connect(ScrollBar_X, &QScrollBar::valueChanged, this, [this] { ScrollBar_XChange(); });
    connect(ScrollBar_Y, &QScrollBar::valueChanged, this, [this] { ScrollBar_YChange(); });
    connect(Timer_monitor, &QTimer::timeout, this, [this] { Timer_monitorTimer(); });
    connect(BitBtn_prn_first_pg, &QToolButton::clicked, this, [this] { BitBtn_prn_first_pgClick(); });
    connect(BitBtn_prn_prior_pg, &QToolButton::clicked, this, [this] { BitBtn_prn_prior_pgClick(); });
    connect(BitBtn_prn_next_pg, &QToolButton::clicked, this, [this] { BitBtn_prn_next_pgClick(); });
    connect(BitBtn_prn_last_pg, &QToolButton::clicked, this, [this] { BitBtn_prn_last_pgClick(); });
    connect(BitBtn_print, &QToolButton::clicked, this, [this] { BitBtn_printClick(); });
    connect(BitBtn_close, &QToolButton::clicked, this, [this] { BitBtn_closeClick(); });

    // Create: the image is the canvas of the page shown.
    c_.cur_page = 1;
    // The filter sits on the application so that it sees key presses before the focused control
    // does, as well as resizes of the image panel.
    qApp->installEventFilter(this);
}

// The filter goes first, so no event reaches this object while its widgets are being destroyed.
TForm_print_preview::~TForm_print_preview() { qApp->removeEventFilter(this); }

void TForm_print_preview::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    FormShow();
    // The timer starts after FormShow, so the first tick draws with the zoom set there.
    Timer_monitor->start();
}

void TForm_print_preview::FormShow()
{
    // The 210 mm of an A4 sheet fill the image at 2 pixels per inch more than 100 %.
    base_ppi_ = std::uint16_t(Image_preview->width() * 254 / 2100 - 2);
    // The fit buttons divide by this value, so it must not be 0.
    if (base_ppi_ == 0)
        base_ppi_ = 1;
    TrackBar_px_inchx->setValue(100);
    // setValue emits nothing when the slider is already at 100, so the handler is called directly
    // to apply the new base.
    TrackBar_px_inchxChange();
    // Forces a repaint at the next tick, even if size, origin, zoom and page are unchanged.
    drawn_.valid = false;
    StatusBar_panel1->setText(c_.printer_count <= 0
                                  ? QString::fromUtf8(msgp_no_printer)
                                  : QString::fromUtf8(msgp_printer_label) + prn_printer_name(c_.printer_index));
    BitBtn_close->setText(msg3(msg_close));
}

void TForm_print_preview::TrackBar_px_inchxChange()
{
    // With a base of 79, a slider at 150 gives 11850 / 100 = 118 pixels per inch.
    c_.target_ppi = std::uint16_t(unsigned(TrackBar_px_inchx->value()) * base_ppi_ / 100);
    Panel_px_inchx->setText(QString::number(TrackBar_px_inchx->value()) + " %");
    layout_sheet();
}

void TForm_print_preview::BitBtn_widthClick()
{
    // The base formula is repeated for the current width and expressed as a percentage of the
    // base: at 1000 pixels, 120 - 2 = 118, and 11800 / 79 = 149 %. The slider limits the result to
    // 20 to 400.
    TrackBar_px_inchx->setValue(int((Image_preview->width() * 254 / 2100 - 2) * 100 / int(base_ppi_)));
    TrackBar_px_inchxChange();
}

void TForm_print_preview::BitBtn_heightClick()
{
    // The same for the 297 mm height of A4, without the margin of 2: an image 600 high gives 51
    // pixels per inch, or 64 % of a base of 79.
    TrackBar_px_inchx->setValue(int((Image_preview->height() * 254 / 2970) * 100 / int(base_ppi_)));
    TrackBar_px_inchxChange();
}

void TForm_print_preview::layout_sheet()
{
    // A call that arrives during a running layout is dropped; the passes of the running one settle
    // the bars.
    if (in_layout_)
        return;
    in_layout_ = true;
    print_preview_layout(Image_preview, ScrollBar_X, ScrollBar_Y, Panel_scroll_pg_x, Panel_scroll_pg_y,
                         Panel_scroll_pg_xy, c_);
    in_layout_ = false;
}

// Scrolling moves the origin in the context; the timer notices and repaints.
void TForm_print_preview::ScrollBar_XChange() { layout_sheet(); }
void TForm_print_preview::ScrollBar_YChange() { layout_sheet(); }
void TForm_print_preview::Panel_Img_previewResize() { layout_sheet(); }

void TForm_print_preview::Timer_monitorTimer()
{
    const QSize size = Image_preview->picture().size();
    const int ox = int(c_.origin_x), oy = int(c_.origin_y);
    // Whatever affects the picture but is not compared here needs drawn_.valid cleared to become
    // visible.
    if (drawn_.valid && drawn_.image == size && drawn_.ox == ox && drawn_.oy == oy && drawn_.ppi == c_.target_ppi &&
        drawn_.page == c_.cur_page)
        return;
    drawn_ = Drawn{size, ox, oy, c_.target_ppi, c_.cur_page, true};
    // This function's own painter has ended when it returns, which matters because an image
    // accepts one painter at a time.
    print_preview_draw_sheet(Image_preview, c_);
    {
        QPainter p(&Image_preview->picture());
        // The canvas points to a local painter, so it is set just for render_page and cleared
        // before the painter goes out of scope. The block also ends the painter before the image
        // is updated.
        c_.canvas = &p;
        render_page();
        c_.canvas = nullptr;
    }
    Image_preview->update();
    StatusBar_panel0->setText(msg3(msgp_page) + ": " + QString::number(c_.cur_page) + " " + msg3(msgp_of) + " " +
                              QString::number(c_.page_count));
}

// The page buttons change the number alone; the next tick draws the page and updates the status
// bar.
void TForm_print_preview::BitBtn_prn_first_pgClick() { c_.cur_page = 1; }

void TForm_print_preview::BitBtn_prn_prior_pgClick()
{
    if (c_.cur_page > 1)
        --c_.cur_page;
}

void TForm_print_preview::BitBtn_prn_next_pgClick()
{
    // Stops at the last page, as the prior button stops at page 1.
    if (c_.cur_page < c_.page_count)
        ++c_.cur_page;
}

void TForm_print_preview::BitBtn_prn_last_pgClick() { c_.cur_page = c_.page_count; }

bool TForm_print_preview::FormShortCut(int key)
{
    switch (key) {
    case Qt::Key_PageUp: BitBtn_prn_prior_pgClick(); return true;
    case Qt::Key_PageDown: BitBtn_prn_next_pgClick(); return true;
    case Qt::Key_End: BitBtn_prn_last_pgClick(); return true;
    case Qt::Key_Home: BitBtn_prn_first_pgClick(); return true;
    default: return false;
    }
}

// Resizes of the image panel trigger a layout and are passed on. Page keys are taken only from
// widgets whose window is this one, so a dialog opened on top keeps its own keys.
bool TForm_print_preview::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == Panel_Img_preview && e->type() == QEvent::Resize) {
        Panel_Img_previewResize();
        return false;
    }
    // The page keys belong to the window before any of its controls (the zoom bar
    // would take them otherwise).
    if (e->type() == QEvent::KeyPress && watched->isWidgetType() && static_cast<QWidget*>(watched)->window() == this)
        return FormShortCut(static_cast<QKeyEvent*>(e)->key());
    return QDialog::eventFilter(watched, e);
}

// Draws on c_.canvas, which the timer sets beforehand; a derived preview overrides this to draw
// something else.
void TForm_print_preview::render_page() { fz_print_render(c_, c_.cur_page, FZ_RENDER_PAGE); }

void TForm_print_preview::print_pages()
{
    // The dialog works on the same context, so its choices are in c_ when the job starts.
    // Cancelling it prints nothing and leaves the preview open.
    TForm_printer_data dialog(this, c_);
    if (dialog.exec() == QDialog::Accepted)
        fz_print_print_list(c_);
}

// Goes through the virtual print_pages, so a derived preview can supply its own job.
void TForm_print_preview::BitBtn_printClick() { print_pages(); }

// Closing a visible QDialog rejects it, which leads to done() and its clean-up.
void TForm_print_preview::BitBtn_closeClick() { close(); }

void TForm_print_preview::done(int result)
{
    // A later tick would render from the lines freed below, so the timer stops first. The page
    // index points into those lines and is cleared along with them.
    Timer_monitor->stop();
    QDialog::done(result);
    print_list_clear_lines();
    print_list_clear_pages();
}
