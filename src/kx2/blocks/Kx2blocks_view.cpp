// KX2 block-diagram view and block data form.
#include "kx2/blocks/Kx2blocks_view.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <cstring>

#include "core/Globvar.h"
#include "core/Messaggi.h"
#include "core/Vpage.h"
#include "model/Kx2busx.h"
#include "platform/Uimage.h"

// Shared by the drawing, mouse and form code below. Its hosted member is the node of the page the
// form shows, and FormClose sets it back to null.
Blk_view_state KX2blk_view;

namespace {
struct Host {
    Uimage* image = nullptr;
    QScrollArea* box = nullptr;
};
Host hosts[2][2];

// Maps each value other than 1 to 0, so the result can index the two-entry arrays without a range
// check.
int cur_index() { return Qx.kx2.cur_image == 1 ? 1 : 0; }

// Copies the bytes because p may not be aligned for a 16-bit read; the value comes out in the
// machine's own byte order.
std::uint16_t rd16(const std::uint8_t* p)
{
    std::uint16_t v;
    std::memcpy(&v, p, 2);
    return v;
}

// Runs the form modally: exec returns once it is closed, and FormClose then destroys the page
// while its parent panel still exists. Deleting the form first would take the panel away under the
// page.
void open_block_page(const _Page_Node* node, int i)
{
    auto* form = new TKX2Form_block_dat(QApplication::activeWindow());
    form->size_rec = _Page_Size{321, 314, 0};
    form->border_style = 3;
    page_create(node, i, form->Panel_block_dat);
    page_show_values(node, i);
    page_get_size(node, i, &form->size_rec);
    form->apply_size(form->size_rec.style);
    form->exec();
    form->FormClose();
    delete form;
}
}  // namespace

void KX2blk_view_reset()
{
    blk_view_reset(KX2blk_view, KX2blk_diagrams, KX2BLK_DIAGRAMS);
    // The registrations go too, so KX2blk_refresh_control draws nothing until a page registers its
    // image again.
    for (auto& h : hosts)
        h[0] = h[1] = Host{};
}

void KX2blk_set_control_host(int host, int image, Uimage* control, QScrollArea* box)
{
    if ((host != 0 && host != 1) || (image != 0 && image != 1))
        return;
    // With a null control the box is dropped as well, so no stale scroll box stays behind.
    hosts[host][image] = Host{control, control ? box : nullptr};
}

void KX2blk_draw_diagram(Uimage* image, QScrollArea* box, _Blk_Diag* diag, int, int index)
{
    blk_draw_diagram(KX2blk_family, KX2blk_view, image, box, diag, index);
}

void KX2blk_mouse_move(Uimage* image, _Blk_Diag* diag, int x, int y)
{
    blk_mouse_move(KX2blk_family, KX2blk_view, image, diag, x, y);
}

void KX2blk_click(Uimage* image, QScrollArea* box, _Blk_Diag* diag, int, int index)
{
    blk_click(KX2blk_family, KX2blk_view, image, box, diag, index);
}

void KX2blk_draw_selection(Uimage* image, bool track) { blk_draw_selection(KX2blk_view, image, track); }

void KX2blk_dbl_click(Uimage* image) { blk_dbl_click(KX2blk_family, KX2blk_view, image, &open_block_page); }

// Picks the host and the mode word by bus type: without a fieldbus the word at byte 140, with
// Modbus the one at byte 6404. Another bus type leaves both diagrams untouched.
void KX2blk_refresh_control()
{
    const int i = cur_index();
    const std::uint16_t type = KX2get_bus_type(std::uint16_t(i));
    std::uint16_t mode;
    Host h;
    if (type == KX2_BUS_NONE) {
        h = hosts[0][i];
        mode = rd16(Qx.kx2.par[i].raw + 140);
    } else if (type == KX2_BUS_MODBUS) {
        h = hosts[1][i];
        mode = rd16(Qx.kx2.par[i].raw + 6404);
    } else {
        return;
    }
    if (h.image)
        KX2blk_draw_diagram(h.image, h.box, KX2blk_diagram_of(mode), mode, i);
}

// ---- block data form ------------------------------------------------------------------

TKX2Form_block_dat::TKX2Form_block_dat(QWidget* owner) : QDialog(owner)
{
    setObjectName("TKX2Form_block_dat");
    auto* rows = new QVBoxLayout(this);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    Panel_block_dat = new QWidget(this);
    Panel_block_dat->setObjectName("Panel_block_dat");
    rows->addWidget(Panel_block_dat, 1);
    GridPanel_close = new QWidget(this);
    GridPanel_close->setObjectName("GridPanel_close");
    GridPanel_close->setFixedHeight(41);
    auto* bar = new QHBoxLayout(GridPanel_close);
    BitBtn_close = new QPushButton(GridPanel_close);
    BitBtn_close->setObjectName("BitBtn_close");
    bar->addStretch(1);
    bar->addWidget(BitBtn_close);
    bar->addStretch(1);
    rows->addWidget(GridPanel_close);
    connect(BitBtn_close, &QPushButton::clicked, this, &QDialog::accept);
    Timer_chk = new QTimer(this);
    Timer_chk->setInterval(100);
    connect(Timer_chk, &QTimer::timeout, this, [this] { Timer_chkTimer(); });
}

void TKX2Form_block_dat::apply_size(std::int32_t style)
{
    // Styles other than 2 count as 3. With the starting record, 321 by 314, and the 41-pixel close
    // row, the client area becomes 321 by 355.
    border_style = style == 2 ? 2 : 3;
    // The record's width and height are the page's; the client area holds the page
    // and the close row below it.
    const QSize client(size_rec.width, size_rec.height + GridPanel_close->height());
    if (border_style == 2) {
        // An earlier setFixedSize pinned both limits; they must be opened first or resize could
        // not change the size.
        setMinimumSize(0, 0);
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        resize(client);
    } else {
        setFixedSize(client);
    }
}

void TKX2Form_block_dat::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    FormShow();
}

void TKX2Form_block_dat::FormShow()
{
    const _Page_Node* node = KX2blk_view.hosted;
    page_show_values(node, cur_index());
    BitBtn_close->setText(msg3(msg_close));
    Timer_chk->start();
}

void TKX2Form_block_dat::FormClose()
{
    // Stopped first, so that no tick asks a page for its size once it is destroyed.
    Timer_chk->stop();
    const _Page_Node* node = KX2blk_view.hosted;
    page_destroy(node, cur_index());
    KX2blk_view.hosted = nullptr;
}

void TKX2Form_block_dat::Timer_chkTimer()
{
    const _Page_Node* node = KX2blk_view.hosted;
    if (!node)
        return;
    _Page_Size fresh{};
    page_get_size(node, cur_index(), &fresh);
    if (fresh.height == size_rec.height && fresh.width == size_rec.width && fresh.style == size_rec.style)
        return;
    size_rec = fresh;
    page_show_values(node, cur_index());
    // A window that is already sizeable keeps its present size when style 2 comes again, so a size
    // set by hand survives; style 3 fits the window to the page each time the record changes.
    if ((fresh.style == 2 && border_style == 3) || fresh.style == 3)
        apply_size(fresh.style);
}
