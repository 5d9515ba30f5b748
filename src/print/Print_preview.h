#pragma once
// The print preview: the current list page by page as it will be printed, at a zoom
// of 20 to 400 %, with fit width and height, page navigation (buttons and the keys
// Page Up, Page Down, Home, End) and printing through the printer dialog. Works on
// the list print context and the current list; closing it clears the list.
#include <QDialog>
#include <QSize>

class QLabel;
class QScrollBar;
class QSlider;
class QStatusBar;
class QTimer;
class QToolButton;
class Uimage;
class Utoolbar;
struct _Prw_Dat;

// Places the sheet in the image at the zoom target_ppi of the context (centred when it
// is smaller, else scrolled by the bars) and shows or hides the bars; the image and the
// bar panels fill their common parent. Shared with the oscilloscope preview.
void print_preview_layout(Uimage* image, QScrollBar* hbar, QScrollBar* vbar, QWidget* hpanel, QWidget* vpanel,
                          QWidget* corner, _Prw_Dat& c);
// Paints the silver background, the white sheet and its shadow into the image.
void print_preview_draw_sheet(Uimage* image, _Prw_Dat& c);

class TForm_print_preview : public QDialog {
    Q_OBJECT
public:
    explicit TForm_print_preview(QWidget* owner, _Prw_Dat& context);
    ~TForm_print_preview() override;

    Utoolbar* ToolBar;
    QSlider* TrackBar_px_inchx;
    QLabel* Panel_px_inchx;
    QToolButton* BitBtn_width;
    QToolButton* BitBtn_height;
    QToolButton* BitBtn_prn_first_pg;
    QToolButton* BitBtn_prn_prior_pg;
    QToolButton* BitBtn_prn_next_pg;
    QToolButton* BitBtn_prn_last_pg;
    QToolButton* BitBtn_print;
    QToolButton* BitBtn_close;
    QStatusBar* StatusBar_status;
    QLabel* StatusBar_panel0;  // the page
    QLabel* StatusBar_panel1;  // the printer
    QWidget* Panel_Img_preview;
    Uimage* Image_preview;
    QWidget* Panel_scroll_pg_y;
    QScrollBar* ScrollBar_Y;
    QWidget* Panel_scroll_pg_x;
    QScrollBar* ScrollBar_X;
    QWidget* Panel_scroll_pg_xy;
    QTimer* Timer_monitor;

    void FormShow();
    void TrackBar_px_inchxChange();
    void BitBtn_widthClick();
    void BitBtn_heightClick();
    void ScrollBar_XChange();
    void ScrollBar_YChange();
    void Panel_Img_previewResize();
    void Timer_monitorTimer();
    void BitBtn_prn_first_pgClick();
    void BitBtn_prn_prior_pgClick();
    void BitBtn_prn_next_pgClick();
    void BitBtn_prn_last_pgClick();
    // Page keys of the window; true when the key was one of them.
    bool FormShortCut(int key);
    void BitBtn_printClick();
    void BitBtn_closeClick();

    // Pixels per inch that make 100 %.
    unsigned base_ppi() const { return base_ppi_; }

    void done(int result) override;

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    // What a printout of its own changes: drawing the current page onto the context's
    // canvas, and the printer dialog with the job (the list's by default).
    virtual void render_page();
    virtual void print_pages();
    _Prw_Dat& c_;

private:
    void layout_sheet();
    unsigned base_ppi_ = 96;
    bool in_layout_ = false;
    struct Drawn {
        QSize image;
        int ox = 0, oy = 0;
        unsigned ppi = 0;
        int page = 0;
        bool valid = false;
    } drawn_;
};
