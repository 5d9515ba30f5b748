// Block-diagram view: measure and draw, hover, row tracking, click and double-click.
#include "blocks/Blkview.h"

#include <QPainter>
#include <QScrollArea>

#include "platform/Uimage.h"

namespace {
void show_cursor(Uimage* image)
{
    if (image)
        image->setCursor(blk_screen_cursor() == -21 ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

// Paints on the image's bitmap and shows it.
template <class F>
void paint(Uimage* image, F f)
{
    if (!image)
        return;
    {
        // The painter is closed at the end of this block, before the control is told to repaint
        // from the bitmap.
        QPainter c(&image->picture());
        f(c);
    }
    image->update();
}

// An index other than 1 becomes 0, which keeps the two-element arrays of the view state in range.
int valid(int index) { return index == 1 ? 1 : 0; }
int cur_index(const Blk_family& f) { return f.current_image() == 1 ? 1 : 0; }

// Set while a diagram is being drawn. It is shared by all views, so a draw requested meanwhile,
// for whichever image, is dropped rather than queued.
bool drawing = false;
}  // namespace

Blk_fit blk_fit(int box, int needed)
{
    // The needed size already holds the 20-pixel margin, hence the 10. A box of 500 with 300
    // needed gives origin 110 and size 500; a box of 200 gives origin 10 and size 300.
    if (box >= needed)
        return {(box - needed) / 2 + 10, box};
    return {10, needed};
}

void blk_view_reset(Blk_view_state& v, _Blk_Diag* diags, int count)
{
    // The hovered pointers are dropped without repainting, so a hover frame on the screen stays
    // until the next drawing.
    v = Blk_view_state{};
    for (int d = 0; d < count; ++d)
        for (std::uint16_t i = 0; i < diags[d].count; ++i)
            if (diags[d].list[i])
                diags[d].list[i]->tracked = -1;
}

void blk_draw_diagram(const Blk_family& f, Blk_view_state& v, Uimage* image, QScrollArea* box, _Blk_Diag* diag,
                      int index)
{
    if (!image || !box || drawing)
        return;
    index = valid(index);
    drawing = true;
    // A disabled control gets no mouse events, so the handlers do not meet a half-built diagram.
    image->setEnabled(false);
    const int W = std::uint16_t(box->viewport()->width()), H = std::uint16_t(box->viewport()->height());
    const std::uint8_t* img = f.image(index);
    GRect bounds{0, 0, 0, 0};
    if (diag) {
        // A measuring pass at origin 0 without a painter; it places the blocks and fills the list
        // from which the bounds are taken.
        diag->layout(nullptr, diag->list, diag->count, img, index, 0, 0, false);
        bounds = blk_bounds(diag->list, diag->count);
    }
    const Blk_fit fx = blk_fit(W, bounds.right - bounds.left + 20), fy = blk_fit(H, bounds.bottom - bounds.top + 20);
    // The scroll area takes ownership of the widget it is given and deletes the one it held, so
    // the image is handed over only when it is not already there.
    if (box->widget() != image) {
        box->setWidgetResizable(false);
        box->setWidget(image);
    }
    image->resize(fx.size, fy.size);
    paint(image, [&](QPainter& c) {
        c.fillRect(QRect(0, 0, fx.size, fy.size), Qt::white);
        if (diag)
            diag->layout(&c, diag->list, diag->count, img, index, fx.origin, fy.origin, true);
    });
    // The mouse handlers subtract these origins to turn image coordinates into diagram
    // coordinates, so they must match the pass just drawn.
    v.ox[index] = fx.origin;
    v.oy[index] = fy.origin;
    image->setEnabled(true);
    drawing = false;
}

void blk_mouse_move(const Blk_family& f, Blk_view_state& v, Uimage* image, _Blk_Diag* diag, int x, int y)
{
    const int i = cur_index(f);
    // Kept for blk_draw_selection, which has no mouse position of its own and works on image 0
    // only.
    if (i == 0) {
        v.last_x = x;
        v.last_y = y;
    }
    const int ox = v.ox[i], oy = v.oy[i];
    // A reference into the view state: assigning to it below changes what the click handlers see.
    _Blk_Rec*& hovered = v.hovered[i];
    _Blk_Rec* b = blk_hit_test(diag, x - ox, y - oy);
    if (b && b->interactive) {
        paint(image, [&](QPainter& c) {
            // The old frame is removed before the new one is drawn, so at most one block is
            // framed.
            if (b != hovered) {
                if (hovered)
                    blk_hover_off(c, hovered, ox, oy);
                hovered = b;
                blk_hover_on(c, b, ox, oy);
            }
            // Other kinds never reach the tracking call, and the selector is redrawn only when
            // that call returns true.
            if (b->kind == BLK_SELECTOR && blk_track_position(b, y - oy))
                blk_draw_selector(c, b, i, blk_block_rect(b, ox, oy), true);
        });
    } else if (hovered) {
        paint(image, [&](QPainter& c) {
            blk_hover_off(c, hovered, ox, oy);
            if (hovered->kind == BLK_SELECTOR) {
                blk_reset_position(hovered);
                blk_draw_selector(c, hovered, i, blk_block_rect(hovered, ox, oy), false);
            }
        });
        // Cleared only after painting, because the lambda above reads the block through this same
        // reference.
        hovered = nullptr;
    }
    show_cursor(image);
}

void blk_click(const Blk_family& f, Blk_view_state& v, Uimage* image, QScrollArea* box, _Blk_Diag* diag, int index)
{
    const int i = cur_index(f);
    _Blk_Rec* b = v.hovered[i];
    if (!b || b->kind != BLK_SELECTOR || !b->change)
        return;
    // Permission to edit is asked for image 0 only.
    if (i == 0 && !blk_edit_allowed(b, 0))
        return;
    // No row tracked (the mouse came back over the title): nothing to apply, and -1 is
    // no value of any selector.
    if (b->tracked < 0 || b->tracked >= b->item_count)
        return;
    b->change(b, i);
    // The block numbered 1 causes a new layout. The selector is painted after it and reads the
    // origins then, so it uses the refreshed ones.
    if (b->number == 1)
        blk_draw_diagram(f, v, image, box, diag, index);
    paint(image, [&](QPainter& c) { blk_draw_selector(c, b, i, blk_block_rect(b, v.ox[i], v.oy[i]), true); });
}

void blk_draw_selection(Blk_view_state& v, Uimage* image, bool track)
{
    _Blk_Rec* b = v.hovered[0];
    if (!b || b->kind != BLK_SELECTOR)
        return;
    // The last mouse height, less the diagram origin, finds the row again without a new mouse
    // event.
    if (track)
        blk_track_position(b, v.last_y - v.oy[0]);
    else
        blk_reset_position(b);
    paint(image, [&](QPainter& c) { blk_draw_selector(c, b, 0, blk_block_rect(b, v.ox[0], v.oy[0]), true); });
    show_cursor(image);
}

void blk_dbl_click(const Blk_family& f, Blk_view_state& v, Uimage* image, void (*open)(const _Page_Node*, int))
{
    const int i = cur_index(f);
    _Blk_Rec* b = v.hovered[i];
    if (!b || !b->interactive || (!b->data_page && !b->plain))
        return;
    const int ox = v.ox[i], oy = v.oy[i];
    // The frame and the tracked row go before the callback or the page runs, so no block stays
    // marked behind it.
    paint(image, [&](QPainter& c) {
        blk_hover_off(c, b, ox, oy);
        if (b->kind == BLK_SELECTOR) {
            blk_reset_position(b);
            blk_draw_selector(c, b, i, blk_block_rect(b, ox, oy), false);
        }
    });
    v.hovered[i] = nullptr;
    show_cursor(image);
    // The test at the top lets a block through only with a page or a plain callback, so without a
    // page the callback is set.
    if (!b->data_page) {
        b->plain(b, i);
        return;
    }
    // Recorded before open is called, so the page is already known while open runs.
    v.hosted = b->data_page;
    open(b->data_page, i);
}
