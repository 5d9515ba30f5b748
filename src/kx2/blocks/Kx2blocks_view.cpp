// Block-diagram view and block data form.
#include "kx2/blocks/Kx2blocks_view.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <cstring>

#include "core/Globvar.h"
#include "core/Vpage.h"
#include "core/Messaggi.h"
#include "model/Kx2busx.h"
#include "platform/Uimage.h"
#include "platform/Uix.h"

using kx2::L;

KX2blk_view_state KX2blk_view;

namespace {
struct Host {
    Uimage* image = nullptr;
    QScrollArea* box = nullptr;
};
Host hosts[2][2];

int cur_index() { return Qx.kx2.cur_image == 1 ? 1 : 0; }
int valid(int index) { return index == 1 ? 1 : 0; }

void show_cursor(Uimage* image)
{
    if (image)
        image->setCursor(KX2blk_screen_cursor() == -21 ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

// Paints on the image's bitmap and shows it.
template <class F>
void paint(Uimage* image, F f)
{
    if (!image)
        return;
    {
        QPainter c(&image->picture());
        f(c);
    }
    image->update();
}

std::uint16_t rd16(const std::uint8_t* p)
{
    std::uint16_t v;
    std::memcpy(&v, p, 2);
    return v;
}

bool drawing = false;
}  // namespace

void KX2blk_view_reset()
{
    KX2blk_view = KX2blk_view_state{};
    for (auto& h : hosts)
        h[0] = h[1] = Host{};
    for (_Blk_Diag& d : KX2blk_diagrams)
        for (std::uint16_t i = 0; i < d.count; ++i)
            if (d.list[i])
                d.list[i]->tracked = -1;
}

void KX2blk_set_control_host(int host, int image, Uimage* control, QScrollArea* box)
{
    if ((host != 0 && host != 1) || (image != 0 && image != 1))
        return;
    hosts[host][image] = Host{control, control ? box : nullptr};
}

void KX2blk_draw_diagram(Uimage* image, QScrollArea* box, _Blk_Diag* diag, int, int index)
{
    if (!image || !box || drawing)
        return;
    index = valid(index);
    drawing = true;
    image->setEnabled(false);
    const int W = std::uint16_t(box->viewport()->width()), H = std::uint16_t(box->viewport()->height());
    const std::uint8_t* img = Qx.kx2.par[index].raw;
    GRect bounds{0, 0, 0, 0};
    if (diag) {
        diag->layout(nullptr, diag->list, diag->count, img, index, 0, 0, false);
        bounds = KX2blk_bounds(diag->list, diag->count);
    }
    const int bw = bounds.right - bounds.left + 20, bh = bounds.bottom - bounds.top + 20;
    int x0, y0, w, h;
    if (W >= bw && H >= bh) {
        w = W, h = H;
        x0 = (W - bw) / 2 + 10;
        y0 = (H - bh) / 2 + 10;
    } else {
        w = W > bw ? W : bw;
        x0 = W > bw ? (W - bw) / 2 + 10 : 10;
        h = H > bh ? H : bh;
        y0 = H > bh ? (H - bh) / 2 + 10 : 10;
    }
    if (box->widget() != image) {
        box->setWidgetResizable(false);
        box->setWidget(image);
    }
    image->resize(w, h);
    paint(image, [&](QPainter& c) {
        c.fillRect(QRect(0, 0, w, h), Qt::white);
        if (diag)
            diag->layout(&c, diag->list, diag->count, img, index, x0, y0, true);
    });
    KX2blk_view.ox[index] = x0;
    KX2blk_view.oy[index] = y0;
    image->setEnabled(true);
    drawing = false;
}

void KX2blk_mouse_move(Uimage* image, _Blk_Diag* diag, int x, int y)
{
    const int i = cur_index();
    if (i == 0) {
        KX2blk_view.last_x = x;
        KX2blk_view.last_y = y;
    }
    const int ox = KX2blk_view.ox[i], oy = KX2blk_view.oy[i];
    _Blk_Rec*& hovered = KX2blk_view.hovered[i];
    _Blk_Rec* b = KX2blk_hit_test(diag, x - ox, y - oy);
    if (b && b->interactive) {
        paint(image, [&](QPainter& c) {
            if (b != hovered) {
                if (hovered)
                    KX2blk_hover_off(c, hovered, ox, oy);
                hovered = b;
                KX2blk_hover_on(c, b, ox, oy);
            }
            if (b->kind == BLK_SELECTOR && KX2blk_track_position(b, y - oy))
                KX2blk_draw_selector(c, b, i, KX2blk_block_rect(b, ox, oy), true);
        });
    } else if (hovered) {
        paint(image, [&](QPainter& c) {
            KX2blk_hover_off(c, hovered, ox, oy);
            if (hovered->kind == BLK_SELECTOR) {
                KX2blk_reset_position(hovered);
                KX2blk_draw_selector(c, hovered, i, KX2blk_block_rect(hovered, ox, oy), false);
            }
        });
        hovered = nullptr;
    }
    show_cursor(image);
}

void KX2blk_click(Uimage* image, QScrollArea* box, _Blk_Diag* diag, int mode, int index)
{
    const int i = cur_index();
    _Blk_Rec* b = KX2blk_view.hovered[i];
    if (!b || b->kind != BLK_SELECTOR || !b->change)
        return;
    if (i == 0) {
        const std::uint8_t* p = KX2blk_bound(b, 0);
        if (!p || !KX2blk_edit_allowed(b, 0))
            return;
    }
    // No row tracked (the mouse came back over the title): nothing to apply, and -1 is
    // no value of any selector.
    if (b->tracked < 0 || b->tracked >= b->item_count)
        return;
    b->change(b, i);
    if (b->number == 1)
        KX2blk_draw_diagram(image, box, diag, mode, index);
    paint(image, [&](QPainter& c) {
        KX2blk_draw_selector(c, b, i, KX2blk_block_rect(b, KX2blk_view.ox[i], KX2blk_view.oy[i]), true);
    });
}

void KX2blk_draw_selection(Uimage* image, bool track)
{
    _Blk_Rec* b = KX2blk_view.hovered[0];
    if (!b || b->kind != BLK_SELECTOR)
        return;
    if (track)
        KX2blk_track_position(b, KX2blk_view.last_y - KX2blk_view.oy[0]);
    else
        KX2blk_reset_position(b);
    paint(image, [&](QPainter& c) {
        KX2blk_draw_selector(c, b, 0, KX2blk_block_rect(b, KX2blk_view.ox[0], KX2blk_view.oy[0]), true);
    });
    show_cursor(image);
}

void KX2blk_dbl_click(Uimage* image)
{
    const int i = cur_index();
    _Blk_Rec* b = KX2blk_view.hovered[i];
    if (!b || !b->interactive || (!b->data_page && !b->plain))
        return;
    const int ox = KX2blk_view.ox[i], oy = KX2blk_view.oy[i];
    paint(image, [&](QPainter& c) {
        KX2blk_hover_off(c, b, ox, oy);
        if (b->kind == BLK_SELECTOR) {
            KX2blk_reset_position(b);
            KX2blk_draw_selector(c, b, i, KX2blk_block_rect(b, ox, oy), false);
        }
    });
    KX2blk_view.hovered[i] = nullptr;
    show_cursor(image);
    if (!b->data_page) {
        b->plain(b, i);
        return;
    }
    const _Page_Node* node = b->data_page;
    KX2blk_view.hosted = node;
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
    border_style = style == 2 ? 2 : 3;
    // The record's width and height are the page's; the client area holds the page
    // and the close row below it.
    const QSize client(size_rec.width, size_rec.height + GridPanel_close->height());
    if (border_style == 2) {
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
    if ((fresh.style == 2 && border_style == 3) || fresh.style == 3)
        apply_size(fresh.style);
}
