// The KX1 pages of the control diagrams and the block-data dialog.
#include "kx1/blocks/KX1Frm_blocks.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <algorithm>
#include <cstring>

#include "controls/Pagerows.h"
#include "controls/Descpage.h"
#include "controls/MemoUpDwx.h"
#include "controls/Utxgraph.h"
#include "core/Globvar.h"
#include "core/Messaggi.h"
#include "kx1/blocks/Kx1blocks.h"
#include "kx1/blocks/KX1pagedesc.h"
#include "link/Sercom.h"
#include "platform/Uimage.h"
#include "platform/Uix.h"
#include "platform/Uiform.h"

namespace {
using T3 = const char* const[3];

// Any index other than 1 falls back to image 0, so a stray index still lands on an existing
// parameter block.
std::uint8_t* img(int image) { return kx1par_bytes(Qx.kx1.par[image == 1 ? 1 : 0]); }
// Copies two bytes in the machine's own byte order; memcpy keeps the read valid at an odd offset,
// where a cast pointer would not be.
std::uint16_t rd16(int image, std::uint16_t offset)
{
    std::uint16_t v;
    std::memcpy(&v, img(image) + offset, 2);
    return v;
}
int current_image() { return Qx.kx1.cur_image == 1 ? 1 : 0; }

// ---- I/O control page ---------------------------------------------------------------------

T3 t_control_panel = {"Controllo In Out", "Control In Out", "Commande Entr\u00e9es Sorties"};
T3 t_control_set = {"Tipo Controllo", "Control Set", "Type Commande"};
// Three items of three captions each, in the order Italian, English, French: item i in language l
// sits at 3 * i + l, so index 4 (item 1, language 1) is "[1]Torque".
const char* const control_items[9] = {"[0]Velocit\u00e0",  "[0]Speed",         "[0]Vitesse",
                                      "[1]Coppia",         "[1]Torque",        "[1]Couple",
                                      "[2]Asse Elettrico", "[2]Electric Axis", "[2]Axe \u00c9lectrique"};
constexpr Pagerow inout_rows[] = {
    kx1_combo("Panel_type_control", "ComboBox_type_control", KX1BLK_IO_CONTROL, control_items, 3, 200, 0,
              t_control_panel),
};
constexpr Pagedesc inout_desc =
    kx1_desc("TKX1Frame_inout_control", "GroupBox_inout_control", t_control_set, inout_rows);

}  // namespace

// The description has already built the title and the type row when this body runs. The diagram is
// then added, hooked up and registered, and the ready flag comes last because text changes and
// resizes draw only once it is set.
KX1blk_control_page::KX1blk_control_page(const Pagedesc& desc, int index, std::uint16_t type_field, int host)
    : Descpage(desc, index), type_field_(type_field), host_(host)
{
    ScrollBox_Block = ui_named<QScrollArea>("ScrollBox_Block", this);
    ScrollBox_Block->setFrameShape(QFrame::NoFrame);
    // The image keeps its own size, so a diagram larger than the page gets scroll bars instead of
    // being squeezed.
    ScrollBox_Block->setWidgetResizable(false);
    ScrollBox_Block->setMinimumSize(200, 150);
    Image_block_control = ui_named<Uimage>("Image_block_control");
    // Without tracking, moves arrive only while a button is held, and blocks could not be framed
    // on hover.
    Image_block_control->setMouseTracking(true);
    ScrollBox_Block->setWidget(Image_block_control);
    // The diagram takes the room below the control type (instead of the stretch).
    auto* outer = static_cast<QVBoxLayout*>(layout());
    // takeAt hands the layout item over to the caller, hence the delete. The stretch must still be
    // the last item here; with another item there, the wrong one would leave the layout.
    delete outer->takeAt(outer->count() - 1);
    outer->addWidget(ScrollBox_Block, 1);
    combo()->setPlaceholderText(QStringLiteral("---"));
    // activated fires only for a choice made by the user, not when the program sets the index.
    connect(combo(), qOverload<int>(&QComboBox::activated), this, [this](int) { ComboBox_type_controlChange(); });
    Image_block_control->installEventFilter(this);
    // The viewport is the widget whose size follows the visible area, so its resize is the one to
    // watch.
    ScrollBox_Block->viewport()->installEventFilter(this);
    KX1blk_view.hovered[image()] = nullptr;
    KX1blk_set_control_host(host_, image(), Image_block_control, ScrollBox_Block);
    diagram_ready_ = true;
}

// Runs while the child widgets still exist: the host entry and the hovered block are cleared
// first, so the shared diagram state keeps no pointer to this page's widgets.
KX1blk_control_page::~KX1blk_control_page()
{
    KX1blk_set_control_host(host_, image(), nullptr, nullptr);
    KX1blk_view.hovered[image()] = nullptr;
    blk_default_cursor();
}

QComboBox* KX1blk_control_page::combo() const
{
    return host("Panel_type_control")->findChild<QComboBox*>("ComboBox_type_control");
}

// The type comes from the image's stored word, not from the combo, so a drawing shows a new type
// only after that word has been written.
_Blk_Diag* KX1blk_control_page::diagram() const { return KX1blk_diagram_of(rd16(image(), type_field_)); }

void KX1blk_control_page::draw() { KX1blk_draw_diagram(Image_block_control, ScrollBox_Block, diagram(), image()); }

void KX1blk_control_page::ComboBox_type_controlChange()
{
    if (filling())
        return;
    draw();
    // The hovered block belonged to the diagram just replaced; the next mouse move finds one in
    // the new diagram.
    KX1blk_view.hovered[image()] = nullptr;
}

void KX1blk_control_page::on_texts()
{
    if (diagram_ready_)
        draw();
}

// Only the first flag matters here: with image 0 current, state 1 leaves the combo and the
// selection active, while 0 and 3 grey both.
void KX1blk_control_page::on_edit_state(std::uint8_t edit_state)
{
    bool first, second, third;
    KX1inout_control_edit_flags(edit_state, first, second, third);
    const std::uint32_t colour = first ? CL_WINDOWTEXT : CL_INACTIVECAPTION;
    ui_set_font_color(host("Panel_type_control"), colour);
    ui_set_font_color(combo(), colour);
    combo()->setEnabled(first);
    KX1blk_draw_selection(Image_block_control, first);
}

// Only watches: each event still goes on to the base filter, so the image and the viewport handle
// it as usual.
bool KX1blk_control_page::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == Image_block_control) {
        switch (e->type()) {
        case QEvent::MouseMove: {
            const QPoint p = static_cast<QMouseEvent*>(e)->position().toPoint();
            KX1blk_mouse_move(Image_block_control, diagram(), p.x(), p.y());
            break;
        }
        case QEvent::MouseButtonRelease:
            // The release that ends a double-click is no click of its own.
            if (static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton && !after_dbl_click_)
                KX1blk_click(Image_block_control, ScrollBox_Block, diagram(), image());
            // Qt sends press, release, double-click, release. The first release counts as a click,
            // the second is skipped and clears the flag, so the next single click works again.
            after_dbl_click_ = false;
            break;
        case QEvent::MouseButtonDblClick:
            after_dbl_click_ = true;
            KX1blk_dbl_click(Image_block_control);
            break;
        default: break;
        }
    } else if (watched == ScrollBox_Block->viewport() && e->type() == QEvent::Resize && diagram_ready_) {
        draw();
    }
    return Descpage::eventFilter(watched, e);
}

namespace {

// ---- notch and Iq filter pages ------------------------------------------------------------

T3 t_notch_group = {"Filtro Notch", "Notch Filter", "Filtre Notch"};
T3 t_notch_enable = {"Abilita Notch", "Enable Notch", "Activer Notch"};
T3 t_iq_group = {"Filtro Iq", "Iq Filter", "Filtre Iq"};
T3 t_iq_enable = {"Abilita Filtro Iq", "Enable Filter Iq", "Activer Filtre Iq"};
// Bar positions in units of 0.0001: 8000 is 0.8000 and 9900 is 0.9900.
constexpr int R_MIN = 8000, R_MAX = 9900;

constexpr Pagerow notch_rows[] = {
    pagerow_edit("FlowPanel_freq_notch", KX1_OFF(notch_freq), 2, 400),
    // The coefficient r: its value (units of 0.0001) above the scroll bar the page adds.
    {.kind = Rowkind::Live,
     .host = "GroupBox_r_notch",
     .ctl = "Panel_r_notch",
     .offset = KX1_OFF(r_notch),
     .decimals = 4,
     .width = 70,
     .flags = ROW_POLL},
    // The filter word holds the switches of both filter pages and is the fieldbus
    // master's too: a poll takes it whole, so that a click writes the drive's other bits.
    pagerow_check("Panelx1", "CheckBox_enable_filtro_notch", "Panel_dato_filtro_notch", "Panel_par_cm_var_flg_dat",
                  KX1BLK_FILTERS, 0, t_notch_enable, ROW_INDEX_CAPTION | ROW_WHOLE),
};
constexpr Pagedesc notch_desc = kx1_desc("TKX1Frame_filtro_notch", "GroupBox_filtro_notch", t_notch_group, notch_rows);

// Bound to the same filter word as the notch switch, with selector 1 instead of 0.
constexpr Pagerow iq_rows[] = {
    pagerow_edit("FlowPanel_time_FPB_iq", KX1_OFF(time_filter_iq), 1, 3000, 2),
    pagerow_check("Panelx1", "CheckBox_enable_FPB_iq", "Panel_dato_FPB_iq", "Panel_par_cm_var_flg_dat", KX1BLK_FILTERS,
                  1, t_iq_enable, ROW_INDEX_CAPTION | ROW_WHOLE),
};
constexpr Pagedesc iq_desc = kx1_desc("TKX1Frame_FPB_iq", "GroupBox_FPB_iq", t_iq_group, iq_rows);

// A filter page: its switch lays the control diagram out again, both when the user
// changes it and when a changed value is taken over from the drive.
class Filter_page : public Descpage {
public:
    Filter_page(const Pagedesc& d, int index) : Descpage(d, index)
    {
        // Searched by type, without a name, so Panelx1 must hold just this one check box.
        switch_box_ = host("Panelx1")->findChild<QCheckBox*>();
        connect(switch_box_, &QCheckBox::clicked, this, [this] {
            if (filling())
                return;
            // Remembering the word before the refresh keeps the next tick from seeing the user's
            // own click as a change and drawing the diagram again.
            seen_ = rd16(image(), KX1BLK_FILTERS);
            KX1blk_refresh_control();
        });
    }

protected:
    // Sets the starting point for the ticks; without it the first tick would compare with the
    // initial 0 and refresh for any non-zero word.
    void on_show() override { seen_ = rd16(image(), KX1BLK_FILTERS); }
    void on_tick() override
    {
        // The whole word is compared, so a change in any of its bits, not just this page's switch,
        // triggers one refresh.
        const std::uint16_t now = rd16(0, KX1BLK_FILTERS);
        if (now != seen_) {
            seen_ = now;
            KX1blk_refresh_control();
        }
    }
    QCheckBox* switch_box_ = nullptr;
    std::uint16_t seen_ = 0;
};

class Notch_page : public Filter_page {
public:
    explicit Notch_page(int index) : Filter_page(notch_desc, index)
    {
        Panel_r_notch = host("GroupBox_r_notch")->findChild<QLabel*>("Panel_r_notch");
        ScrollBar_r_notch = ui_named<QScrollBar>("ScrollBar_r_notch", Qt::Horizontal, title_group());
        ScrollBar_r_notch->setPageStep(10);
        // Position 2 is the third place in the group's layout and depends on the order of the rows
        // in notch_rows; moving rows there means checking this index.
        static_cast<QVBoxLayout*>(title_group()->layout())->insertWidget(2, ScrollBar_r_notch);
        connect(ScrollBar_r_notch, &QScrollBar::valueChanged, this, [this] { ScrollBar_r_notchChange(); });
    }

    QLabel* Panel_r_notch;
    QScrollBar* ScrollBar_r_notch;

protected:
    // The scroll bar shows the coefficient within its range (a stored value outside it at
    // the nearest end; the image keeps its value until the user moves the bar).
    void show_r(std::uint16_t value)
    {
        // Changing the range can itself move the value: a new bar at 0 jumps to 8000 when the
        // minimum is set. Unblocked, that would store 8000 in the image. A stored 7500 is thus
        // shown as 0.8000 while the image keeps 7500.
        const QSignalBlocker block(ScrollBar_r_notch);
        ScrollBar_r_notch->setMaximum(R_MAX);
        ScrollBar_r_notch->setMinimum(R_MIN);
        ScrollBar_r_notch->setValue(value);
        Panel_r_notch->setText(r_text(ScrollBar_r_notch->value()));
    }
    static QString r_text(int position) { return memoupdwx::format_value(position * 0.0001, 4); }
    void on_show() override
    {
        Filter_page::on_show();
        show_r(rd16(image(), KX1_OFF(r_notch)));
        // Holds the raw stored value, not the bar's limited position; otherwise a coefficient
        // outside the range would look changed at every tick.
        shown_r_ = rd16(image(), KX1_OFF(r_notch));
    }
    // Only records the state; on_tick applies it to the bar.
    void on_edit_state(std::uint8_t edit_state) override
    {
        scroll_enabled_ = utxgraph_set_par_enabled(img(0) + KX1_OFF(r_notch), ScrollBar_r_notch, edit_state);
    }
    void on_tick() override
    {
        if (ScrollBar_r_notch->isEnabled() != scroll_enabled_)
            ScrollBar_r_notch->setEnabled(scroll_enabled_);
        // A coefficient taken over from the drive moves the bar, without writing it back.
        const std::uint16_t now = rd16(0, KX1_OFF(r_notch));
        if (now != shown_r_) {
            shown_r_ = now;
            show_r(now);
        }
        Filter_page::on_tick();
    }
    // Reached only by real moves, since show_r blocks the signal. The value goes to the page's
    // image first; for image 0 the parameter is then also sent to the drive, while image 1 changes
    // in memory only.
    void ScrollBar_r_notchChange()
    {
        if (filling())
            return;
        const std::uint16_t v = std::uint16_t(ScrollBar_r_notch->value());
        std::memcpy(img(image()) + KX1_OFF(r_notch), &v, 2);
        // Marks the value as already shown, so the next tick does not take the user's own move for
        // a change from the drive.
        shown_r_ = v;
        Panel_r_notch->setText(r_text(v));
        if (image() == 0)
            KX1ser_write_par_cfg(img(0) + KX1_OFF(r_notch));
    }

private:
    bool scroll_enabled_ = true;
    std::uint16_t shown_r_ = 0;
};

// ---- block-data dialog ----------------------------------------------------------------------
T3 t_close = {"Chiudi", "Close", "Fermer"};
}  // namespace

// Tests the current image index, not that of the calling page. For image 0, state 1 enables all
// three, 3 disables the first, 7 leaves only the third, and 5 enables all three, as bit 2 counts
// only together with bit 1.
void KX1inout_control_edit_flags(std::uint8_t e, bool& first, bool& second, bool& third)
{
    if (Qx.kx1.cur_image != 0) {
        first = second = third = true;
        return;
    }
    if (!(e & 1)) {
        first = second = third = false;
        return;
    }
    third = true;
    first = !(e & 2);
    second = !((e & 2) && (e & 4));
}

Vpage* KX1inout_control_make(const _Page_Node*, int image)
{
    return new KX1blk_control_page(inout_desc, image, KX1BLK_IO_CONTROL, 0);
}
Vpage* KX1filtro_notch_make(const _Page_Node*, int image) { return new Notch_page(image); }
Vpage* KX1FPB_iq_make(const _Page_Node*, int image) { return new Filter_page(iq_desc, image); }

TKX1Form_block_dat* KX1Form_block_dat = nullptr;

// The page panel takes all spare height above a button strip fixed at 64 pixels; its layout has no
// margins, so a page can fill it to the edge.
TKX1Form_block_dat::TKX1Form_block_dat(QWidget* owner) : QDialog(owner)
{
    setObjectName("TKX1Form_block_dat");
    auto* rows = new QVBoxLayout(this);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    Panel_block_dat = ui_named<QWidget>("Panel_block_dat", this);
    new QVBoxLayout(Panel_block_dat);
    Panel_block_dat->layout()->setContentsMargins(0, 0, 0, 0);
    rows->addWidget(Panel_block_dat, 1);
    auto* bottom = new QWidget(this);
    bottom->setFixedHeight(64);
    auto* bar = new QVBoxLayout(bottom);
    GroupBox_block_dat = ui_named<QGroupBox>("GroupBox_block_dat", bottom);
    auto* line = new QHBoxLayout(GroupBox_block_dat);
    BitBtn_close = ui_named<QPushButton>("BitBtn_close", GroupBox_block_dat);
    QFont f = BitBtn_close->font();
    f.setBold(true);
    BitBtn_close->setFont(f);
    line->addStretch(1);
    line->addWidget(BitBtn_close);
    line->addStretch(1);
    bar->addWidget(GroupBox_block_dat);
    rows->addWidget(bottom);
    // The button only ends exec; the page is torn down after that in KX1blk_open_data_page, so
    // Escape and the window's close box take the same path.
    connect(BitBtn_close, &QPushButton::clicked, this, &QDialog::reject);
}

void TKX1Form_block_dat::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    FormShow();
}

void TKX1Form_block_dat::FormShow()
{
    // Size used when no node is hosted.
    _Page_Size size{321, 314, 0};
    const _Page_Node* node = KX1blk_view.hosted;
    if (node) {
        page_show_values(node, current_image());
        page_get_size(node, current_image(), &size);
    }
    // The caption is set before sizeHint is read, because its length in the chosen language counts
    // towards the width needed.
    BitBtn_close->setText(QString::fromUtf8(t_close[set_language()]));
    // Never smaller than the page and the button row need.
    const QSize need = sizeHint();
    // Adds a margin around the page: the default 321 by 314 gives a width of at least 328 and a
    // height of at least 342 plus the button group.
    resize(std::max(size.width + 7, need.width()),
           std::max(GroupBox_block_dat->height() + size.height + 28, need.height()));
}

// The hosted node is needed to destroy its page, so it is cleared afterwards; a second call then
// finds null and destroys nothing.
void TKX1Form_block_dat::FormClose()
{
    if (const _Page_Node* node = KX1blk_view.hosted)
        page_destroy(node, current_image());
    KX1blk_view.hosted = nullptr;
    Qx.kx1.main.block_page = nullptr;
}

// Blocks until the dialog closes. FormShow and FormClose work on KX1blk_view.hosted and the
// current image index, so by the time exec shows the dialog the hosted node must be this one, and
// image must match the current index.
void KX1blk_open_data_page(const _Page_Node* node, int image)
{
    Qx.kx1.main.block_page = const_cast<_Page_Node*>(node);
    auto* form = new TKX1Form_block_dat(QApplication::activeWindow());
    KX1Form_block_dat = form;
    page_create(node, image, form->Panel_block_dat);
    form->exec();
    // Must come before the delete: the page lives in the dialog's panel and has to be destroyed
    // through its node while that panel still exists.
    form->FormClose();
    delete form;
    KX1Form_block_dat = nullptr;
}
