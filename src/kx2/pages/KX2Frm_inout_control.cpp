// I/O control page.
#include "kx2/pages/KX2Frm_inout_control.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPointer>
#include <QSignalBlocker>
#include <QTimer>
#include <QVBoxLayout>
#include <cstring>

#include "core/Globvar.h"
#include "core/Messaggi.h"
#include "kx2/blocks/Kx2blocks_view.h"
#include "kx2/pages/Kx2editstate.h"
#include "kx2/pages/Kx2page.h"
#include "link/Comx.h"
#include "platform/Uix.h"

namespace {
// Cleared while a page is being shown: the resizes of its scroll box do not draw then.
std::uint8_t drawing_allowed = 1;

// Byte offset of the control-mode word in the raw image. It is read and written with a two-byte
// memcpy, so no typed access at that address is needed.
constexpr std::size_t OFF_MODE = 140;

Msg3 txt_panel = {"Controllo In Out", "Control In Out", "Commande Entr\u00e9es Sorties"};
// Shown by the selector for a control-mode word without a text.
const char* const txt_none = "-----";

QFont arial16(bool bold = false)
{
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(16);
    f.setBold(bold);
    return f;
}

// The selector on the word's item, or on none for a word outside 0..4.
void select_mode(TKX2Frame_inout_control* f)
{
    const QSignalBlocker block(f->ComboBox_type_control);
    const std::uint16_t m = f->mode();
    // A word of 3 selects item 3; a word of 7 gives index -1, and the combo box then shows its
    // placeholder dashes.
    f->ComboBox_type_control->setCurrentIndex(m < 5 ? int(m) : -1);
}
}  // namespace

TKX2Frame_inout_control::TKX2Frame_inout_control(int img) : Vpage(img, Vpage::KX2)
{
    setObjectName("TKX2Frame_inout_control");
    resize(451, 304);
    auto* rows = new QVBoxLayout(this);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    ControlBar1 = new QWidget(this);
    ControlBar1->setObjectName("ControlBar1");
    auto* bar = new QHBoxLayout(ControlBar1);
    bar->setContentsMargins(2, 2, 2, 2);
    ToolBar3 = new QWidget(ControlBar1);
    ToolBar3->setObjectName("ToolBar3");
    auto* tools = new QHBoxLayout(ToolBar3);
    tools->setContentsMargins(0, 0, 0, 0);
    Panel_type_control = new Upanel(ToolBar3);
    Panel_type_control->setObjectName("Panel_type_control");
    Panel_type_control->setFont(arial16());
    Panel_type_control->setCaptionColor(CL_NAVY);
    Panel_type_control->setMinimumHeight(28);
    ComboBox_type_control = new QComboBox(Panel_type_control);
    ComboBox_type_control->setObjectName("ComboBox_type_control");
    ComboBox_type_control->setFixedWidth(200);
    ComboBox_type_control->setFont(arial16());
    ComboBox_type_control->setPlaceholderText(QString::fromLatin1(txt_none));
    ui_set_font_color(ComboBox_type_control, CL_BLACK);
    Panel_type_control->addRight(ComboBox_type_control);
    tools->addWidget(Panel_type_control);
    bar->addWidget(ToolBar3);
    rows->addWidget(ControlBar1);
    ScrollBox_Block = new QScrollArea(this);
    ScrollBox_Block->setObjectName("ScrollBox_Block");
    ScrollBox_Block->setFrameShape(QFrame::NoFrame);
    // The image widget keeps the size the drawing gives it, and the area scrolls when the diagram
    // is larger than the view.
    ScrollBox_Block->setWidgetResizable(false);
    Image_block_control = new Uimage;
    Image_block_control->setObjectName("Image_block_control");
    // Without tracking, Qt reports moves only while a button is held, and hovering over a block
    // would go unnoticed.
    Image_block_control->setMouseTracking(true);
    // The scroll area takes ownership of the image, which is why it was created without a parent.
    ScrollBox_Block->setWidget(Image_block_control);
    rows->addWidget(ScrollBox_Block, 1);
    // activated fires on a user's choice, even of the item already selected, and not on
    // setCurrentIndex. Choosing the same mode again therefore redraws the diagram and, on image 0,
    // sends the word again.
    connect(ComboBox_type_control, qOverload<int>(&QComboBox::activated), this,
            [this](int) { ComboBox_type_controlChange(); });
    // The page watches the image for the mouse and the viewport for resizing; refresh_all adds the
    // parent as the third watched object.
    Image_block_control->installEventFilter(this);
    ScrollBox_Block->viewport()->installEventFilter(this);
    KX2page_live<TKX2Frame_inout_control>::page[image()] = this;
}

TKX2Frame_inout_control::~TKX2Frame_inout_control()
{
    // The host pointers for this image are cleared here because the widgets they name are
    // destroyed with the page.
    KX2blk_set_control_host(0, image(), nullptr, nullptr);
    blk_default_cursor();
}

// The word is read from the image on each call, so the selector, the diagram lookup and the
// drawing follow its present value and no copy has to be kept in step.
std::uint16_t TKX2Frame_inout_control::mode() const
{
    std::uint16_t m;
    std::memcpy(&m, KX2page_image(image()).raw + OFF_MODE, 2);
    return m;
}

_Blk_Diag* TKX2Frame_inout_control::diagram() const { return KX2blk_diagram_of(mode()); }

void TKX2Frame_inout_control::draw()
{
    KX2blk_draw_diagram(Image_block_control, ScrollBox_Block, diagram(), mode(), image());
}

void TKX2Frame_inout_control::fit_parent()
{
    // Each side is kept at 1 or more: a parent of 0 x 300 gives a page of 1 x 300. Without a
    // parent the size stays as it is.
    if (QWidget* p = parentWidget())
        resize(p->size().expandedTo(QSize(1, 1)));
}

// The filter only observes: after its own handling, each event goes on to Vpage::eventFilter,
// whose result decides whether it is consumed.
bool TKX2Frame_inout_control::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == Image_block_control) {
        switch (e->type()) {
        case QEvent::MouseMove: {
            const QPoint p = static_cast<QMouseEvent*>(e)->position().toPoint();
            Image_block_controlMouseMove(p.x(), p.y());
            break;
        }
        case QEvent::MouseButtonRelease:
            // The release that ends a double-click is no click of its own.
            if (static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton && !after_dbl_click_)
                Image_block_controlClick();
            // Qt sends press, release, double-click, release. The first release counts as a click,
            // the double-click sets the flag, and the second release is passed over and clears it,
            // so a double-click yields one click and one double-click call.
            after_dbl_click_ = false;
            break;
        case QEvent::MouseButtonDblClick:
            after_dbl_click_ = true;
            Image_block_controlDblClick();
            break;
        default: break;
        }
    } else if (watched == ScrollBox_Block->viewport() && e->type() == QEvent::Resize) {
        ScrollBox_BlockResize();
    } else if (watched == parentWidget() && e->type() == QEvent::Resize) {
        fit_parent();
    }
    return Vpage::eventFilter(watched, e);
}

void TKX2Frame_inout_control::ComboBox_type_controlChange()
{
    // A fill in progress sets the selector from the word; handling it as a choice would write the
    // word back.
    if (filling())
        return;
    const int sel = ComboBox_type_control->currentIndex();
    if (sel < 0 || sel > 4)
        return;
    std::uint8_t* word = KX2page_image(image()).raw + OFF_MODE;
    // Image 1 stores the word even when it is unchanged, while another image stores it only when
    // it differs.
    if (image() == 1 || sel != mode()) {
        const std::uint16_t v = std::uint16_t(sel);
        std::memcpy(word, &v, 2);
    }
    draw();
    // The hovered block belongs to the diagram of the previous mode, so the pointer must not
    // outlive the change.
    KX2blk_view.hovered[image()] = nullptr;
    // The write call receives the address of the image word, so it has to come after the memcpy
    // above.
    if (image() == 0)
        KX2com_write_par_cfg(word);
}

void TKX2Frame_inout_control::ScrollBox_BlockResize()
{
    // The flag is shared by the pages of this source, not kept per page.
    if (drawing_allowed)
        draw();
}

void TKX2Frame_inout_control::Image_block_controlClick()
{
    KX2blk_click(Image_block_control, ScrollBox_Block, diagram(), mode(), image());
}

void TKX2Frame_inout_control::Image_block_controlMouseMove(int x, int y)
{
    KX2blk_mouse_move(Image_block_control, diagram(), x, y);
}

void TKX2Frame_inout_control::Image_block_controlDblClick() { KX2blk_dbl_click(Image_block_control); }

TKX2Frame_inout_control* KX2inout_control_frame(int image) { return KX2page_get<TKX2Frame_inout_control>(image); }

void TKX2Frame_inout_control::refresh_all()
{
    // While the flag is 0, resizes and set_texts skip their drawing; show_values draws regardless
    // of it, so the fill still produces a diagram.
    drawing_allowed = 0;
    KX2blk_view.hovered[image()] = nullptr;
    if (QWidget* p = parentWidget()) {
        // Installing the same filter again does not add a second one in Qt, so repeated calls are
        // harmless. The deferred fit is bound to this page and is dropped if the page is destroyed
        // first.
        p->installEventFilter(this);
        // Fills the page area once the window has sized the area for the page.
        QTimer::singleShot(0, this, [this] { fit_parent(); });
    }
    // The view gets its widgets before the base class starts the fill.
    KX2blk_set_control_host(0, image(), Image_block_control, ScrollBox_Block);
    Vpage::refresh_all();
    drawing_allowed = 1;
}

void TKX2Frame_inout_control::show_values()
{
    // The guard makes filling() true, so ComboBox_type_controlChange returns early during the
    // fill.
    Filling guard(this);
    select_mode(this);
    draw();
}

void TKX2Frame_inout_control::set_texts()
{
    Panel_type_control->setCaption(msg3(txt_panel));
    {
        const QSignalBlocker block(ComboBox_type_control);
        // Clearing drops the selection, so select_mode has to follow the refill. The items are
        // added in mode order, because the item index is used as the mode word.
        ComboBox_type_control->clear();
        for (Msg3& t : KX2page_control_modes)
            ComboBox_type_control->addItem(msg3(t));
    }
    select_mode(this);
    if (drawing_allowed)
        draw();
}

void TKX2Frame_inout_control::set_edit_state(std::uint8_t e)
{
    // The edit state applies to the page of image 0; on other images the selector and its colours
    // are left alone.
    if (image() != 0)
        return;
    std::uint8_t a, b, c;
    std::uint32_t ca, cb, cc;
    // The call fills three pairs of enable state and colour, of which this page uses the first.
    // The diagram's selection is drawn from the same enable state as the selector.
    KX2main_get_edit_state3(e, a, b, c, ca, cb, cc);
    Panel_type_control->setCaptionColor(ca);
    ui_set_font_color(ComboBox_type_control, ca);
    ComboBox_type_control->setEnabled(a != 0);
    KX2blk_draw_selection(Image_block_control, a != 0);
}
