// Modbus Control Set page.
#include "kx2/fieldbus/KX2Frm_mdb_control.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QSignalBlocker>
#include <QTimer>
#include <QVBoxLayout>
#include <cstring>
#include <mutex>

#include "controls/Utxgraph.h"
#include "core/Globvar.h"
#include "core/Messaggi.h"
#include "kx2/blocks/Kx2blocks_view.h"
#include "kx2/fieldbus/Kx2fbedit.h"
#include "link/Comx.h"
#include "platform/Uix.h"

// Shows the control type in a combo and, below it, the block diagram of that type. On image 0 a
// timer polls six words; tick copies them from the landing area to the page image and redraws only
// when one has changed. A pick in the combo goes the other way: into the image, then to the
// diagram, and finally to the drive. The combo and the diagram both take the type from the image,
// so the image must be updated before either is refreshed. Image 1 has no polling and writes
// nothing to the drive.
void (*KX2mdb_input_refresh_captions_fn)(int image) = nullptr;

namespace {
constexpr std::size_t OFF_TYPE = 6404;  // 0401h
// 0500h, 0800h, 0501h, 0502h, 0200h: the words the diagram shows besides the type.
constexpr std::size_t OFF_WORDS[5] = {1590, 5364, 1592, 1594, 1360};

// The type comes first, then the words in the order of OFF_WORDS. The list is shared by the
// instances of the page, and its length is repeated as 6 where it is resolved and polled.
_Obj_Item obj_list[6] = {
    KX2page_item(OFF_TYPE),     KX2page_item(OFF_WORDS[0]), KX2page_item(OFF_WORDS[1]),
    KX2page_item(OFF_WORDS[2]), KX2page_item(OFF_WORDS[3]), KX2page_item(OFF_WORDS[4]),
};

QFont arial16()
{
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(16);
    return f;
}

void select_type(TKX2Frame_mdb_control* f)
{
    // A type from 0 to 4 is also the combo index. A larger one, say 7, gives index -1, and the
    // combo then shows its placeholder dashes.
    const QSignalBlocker block(f->ComboBox_type_control);
    const std::uint16_t m = f->mode();
    f->ComboBox_type_control->setCurrentIndex(m < 5 ? int(m) : -1);
}
}  // namespace

// The member accepts only 0 or 1, and anything else becomes 0, because it indexes the page images
// and the hovered blocks.
TKX2Frame_mdb_control::TKX2Frame_mdb_control(int img) : Vpage(img, Vpage::KX2), image(std::uint8_t(img == 1 ? 1 : 0))
{
    setObjectName("TKX2Frame_mdb_control");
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
    ComboBox_type_control->setPlaceholderText(QString::fromLatin1(KX2FB_DASH5));
    ui_set_font_color(ComboBox_type_control, CL_BLACK);
    Panel_type_control->addRight(ComboBox_type_control);
    tools->addWidget(Panel_type_control);
    bar->addWidget(ToolBar3);
    rows->addWidget(ControlBar1);
    ScrollBox_Block = new QScrollArea(this);
    ScrollBox_Block->setObjectName("ScrollBox_Block");
    ScrollBox_Block->setFrameShape(QFrame::NoFrame);
    // The diagram keeps its own size and is scrolled when it is larger than the view.
    ScrollBox_Block->setWidgetResizable(false);
    // Created without a parent, since setWidget below hands it to the scroll area.
    Image_block_control = new Uimage;
    Image_block_control->setObjectName("Image_block_control");
    // Without tracking, Qt reports moves only while a button is held, and hovering would go
    // unnoticed.
    Image_block_control->setMouseTracking(true);
    ScrollBox_Block->setWidget(Image_block_control);
    rows->addWidget(ScrollBox_Block, 1);
    Timer_com = new QTimer(this);
    // The timer is not started here; show_values sets the working interval and starts it.
    Timer_com->setInterval(100);
    connect(Timer_com, &QTimer::timeout, this, [this] { tick(); });
    connect(ComboBox_type_control, qOverload<int>(&QComboBox::activated), this,
            [this](int) { ComboBox_type_controlChange(); });
    // The image is watched for mouse events and the viewport for size changes. The parent is added
    // in refresh_all, as the page may have none yet.
    Image_block_control->installEventFilter(this);
    ScrollBox_Block->viewport()->installEventFilter(this);
}

std::uint16_t TKX2Frame_mdb_control::mode() const { return KX2fb_word(image, OFF_TYPE); }

_Blk_Diag* TKX2Frame_mdb_control::diagram() const { return KX2blk_diagram_of(mode()); }

void TKX2Frame_mdb_control::draw()
{
    KX2blk_draw_diagram(Image_block_control, ScrollBox_Block, diagram(), mode(), image);
}

// Takes the parent's size but at least 1 by 1, so a parent not yet laid out cannot give an empty
// page. Without a parent the size stays as it is.
void TKX2Frame_mdb_control::fit_parent()
{
    if (QWidget* p = parentWidget())
        resize(p->size().expandedTo(QSize(1, 1)));
}

// Only observes: the events handled here still go on to their widgets, since the base
// implementation decides the result.
bool TKX2Frame_mdb_control::eventFilter(QObject* watched, QEvent* e)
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
            after_dbl_click_ = false;
            break;
        case QEvent::MouseButtonDblClick:
            // Qt sends press, release, double-click, release. The first release has already acted
            // as a click; this flag makes the second one be skipped, and that release clears it
            // again.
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
    return QFrame::eventFilter(watched, e);
}

void TKX2Frame_mdb_control::ComboBox_type_controlChange()
{
    // A combo being filled by the page must not be taken for a user's choice and sent to the
    // drive.
    if (filling())
        return;
    const int sel = ComboBox_type_control->currentIndex();
    if (sel < 0 || sel > 4)
        return;
    const std::uint16_t v = std::uint16_t(sel);
    // Stored before anything else, because draw() reads the type back through mode() and the write
    // to the drive is given this same address.
    std::memcpy(KX2page_image(image).raw + OFF_TYPE, &v, 2);
    draw();
    // The hovered block may belong to the diagram of the previous type.
    KX2blk_view.hovered[image] = nullptr;
    if (image == 0) {
        if (KX2mdb_input_refresh_captions_fn)
            KX2mdb_input_refresh_captions_fn(0);
        KX2fb_refresh_io_panels();
        KX2com_write_par_cfg(KX2page_image(0).raw + OFF_TYPE);
    }
}

void TKX2Frame_mdb_control::ScrollBox_BlockResize()
{
    // Resizes that arrive while refresh_all is still preparing the page are ignored.
    if (diagram_ready_)
        draw();
}

void TKX2Frame_mdb_control::Image_block_controlClick()
{
    KX2blk_click(Image_block_control, ScrollBox_Block, diagram(), mode(), image);
}

void TKX2Frame_mdb_control::Image_block_controlMouseMove(int x, int y)
{
    KX2blk_mouse_move(Image_block_control, diagram(), x, y);
}

void TKX2Frame_mdb_control::Image_block_controlDblClick() { KX2blk_dbl_click(Image_block_control); }

void TKX2Frame_mdb_control::tick()
{
    if (image != 0)
        return;
    if (KX2page_refresh_allowed()) {
        // The type is compared with the image, so it also follows a difference made on this side.
        // The other words are compared with the values noted at the last draw.
        bool changed = KX2fb_polled_word(OFF_TYPE) != KX2fb_word(0, OFF_TYPE);
        for (int i = 0; i < 5; ++i)
            changed = changed || KX2fb_polled_word(OFF_WORDS[i]) != shadow_[i];
        if (changed) {
            {
                // The lock covers the copying from the landing area and ends with the inner block,
                // so the slower drawing runs without it.
                std::lock_guard<std::mutex> g(kx2::L().data_lock);
                std::memcpy(KX2page_image(0).raw + OFF_TYPE, KX2page_landing(OFF_TYPE), 2);
                for (int i = 0; i < 5; ++i) {
                    std::memcpy(KX2page_image(0).raw + OFF_WORDS[i], KX2page_landing(OFF_WORDS[i]), 2);
                    shadow_[i] = KX2fb_word(0, OFF_WORDS[i]);
                }
            }
            select_type(this);
            draw();
        }
    }
    // Asked for on each tick, even when refreshing is not allowed; last_request_ and the spacing
    // limit how often a read goes out.
    KX2fb_poll(obj_list, 6, last_request_, KX2FB_SPACING);
}

// The view was given pointers to this page's widgets, so they are withdrawn before the widgets are
// destroyed.
TKX2Frame_mdb_control::~TKX2Frame_mdb_control()
{
    KX2blk_set_control_host(1, image, nullptr, nullptr);
    blk_default_cursor();
}

void TKX2Frame_mdb_control::refresh_all()
{
    Filling guard(this);
    // Holds back the drawing from resizes and new texts until the end of this method. show_values
    // draws regardless of it.
    diagram_ready_ = 0;
    KX2blk_view.hovered[image] = nullptr;
    if (QWidget* p = parentWidget()) {
        // Runs each time the page is shown. Installing the same filter again does not double it in
        // Qt, so a resize is still handled once.
        p->installEventFilter(this);
        // Fills the page area once the window has sized the area for the page.
        QTimer::singleShot(0, this, [this] { fit_parent(); });
    }
    KX2blk_set_control_host(1, image, Image_block_control, ScrollBox_Block);
    Vpage::refresh_all();
    diagram_ready_ = 1;
}

void TKX2Frame_mdb_control::show_values()
{
    Filling guard(this);
    select_type(this);
    draw();
    if (image == 0) {
        // The list is resolved before the timer starts, because tick polls it.
        KX2page_resolve(obj_list, 6);
        // The words as shown now: only a value the drive reports differently redraws.
        for (int i = 0; i < 5; ++i)
            shadow_[i] = KX2fb_word(0, OFF_WORDS[i]);
        Timer_com->setInterval(KX2PAGE_TIMER_MS);
        Timer_com->start();
    } else {
        Timer_com->stop();
    }
}

void TKX2Frame_mdb_control::set_texts()
{
    utxgraph_set_par_label(KX2page_image(image).raw + OFF_TYPE, Panel_type_control, image);
    {
        // Clearing the list also loses the selection, so select_type has to follow. The blocker
        // hides both changes from listeners.
        const QSignalBlocker block(ComboBox_type_control);
        ComboBox_type_control->clear();
        // The position in the list is the value written to the register, so the texts must stay in
        // the order of the type numbers.
        for (Msg3& t : KX2page_control_modes)
            ComboBox_type_control->addItem(msg3(t));
    }
    select_type(this);
    if (diagram_ready_)
        draw();
}

void TKX2Frame_mdb_control::set_edit_state(std::uint8_t e)
{
    // Editing rights concern the drive's page only.
    if (image != 0)
        return;
    void* field = KX2page_image(0).raw + OFF_TYPE;
    utxgraph_set_par_state_label(field, ComboBox_type_control, Panel_type_control, e);
    // The selection in the diagram follows the same right to write as the combo.
    KX2blk_draw_selection(Image_block_control, utxgraph_par_writable(field, e));
}

Vpage* KX2mdb_control_make(const _Page_Node*, int image) { return new TKX2Frame_mdb_control(image); }
