// State-machine drawings shared by both families.
#include "blocks/Blkstm.h"

#include <QPainter>

#include "platform/Uimage.h"
#include "platform/Uix.h"

namespace {
// The box of a state; the layouts are given the full box set, so every key is there.
_Stm_Box* key(_Stm_Box* b, int n, std::uint32_t k)
{
    // A linear search. A key that is not found yields the first box, so the set must hold at least
    // one.
    for (int i = 0; i < n; ++i)
        if (b[i].key == k)
            return &b[i];
    return &b[0];
}
}  // namespace

void blk_stm_colour(_Stm_Box& b, bool online, bool lit, bool fault)
{
    // Offline is tested first, so lit and fault have no effect there; fault counts only for a lit
    // box.
    if (!online) {
        b.frame = CL_GRAY;
        b.inner = CL_WHITE;
        b.text_colour = CL_GRAY;
    } else if (lit) {
        b.frame = CL_RED;
        b.inner = b.active_inner;
        b.text_colour = fault ? CL_RED : CL_BLUE;
    } else {
        b.frame = STM_AMBER;
        b.inner = CL_WHITE;
        b.text_colour = b.kind == BLK_TEXT_BOX ? CL_NAVY : CL_BLACK;
    }
}

// Reads the position and height of x, so x must have been placed before.
void blk_stm_below(_Stm_Box& b, const _Stm_Box& x, int g)
{
    b.x = 0;
    b.y = std::int16_t(x.y + x.height + g);
}

void blk_stm_right_of(_Stm_Box& b, const _Stm_Box& x, int g)
{
    b.y = x.y;
    b.x = std::int16_t(x.x + x.width + g);
}

void Blk_stm_pen::S(const _Stm_Box& a, const _Stm_Box& b, int s, int p) const
{
    // The painter is null in the measuring pass, so the flag must be tested before c is
    // dereferenced, here and in the three methods below.
    if (draw)
        blk_box_link_arrow(*c, &a, &b, s, p, 5, colour, ox, oy);
}
void Blk_stm_pen::E(const _Stm_Box& a, const _Stm_Box& b, int s, int pa, int pb) const
{
    if (draw)
        blk_box_link_elbow(*c, &a, &b, s, pa, pb, 5, colour, ox, oy);
}
void Blk_stm_pen::D(const _Stm_Box& a, const _Stm_Box& b, int s, int pa, int pb, int d) const
{
    if (draw)
        blk_box_link_path(*c, &a, &b, s, pa, pb, 5, d, colour, ox, oy);
}
void Blk_stm_pen::box(const _Stm_Box& b) const
{
    if (draw)
        blk_box_draw(*c, &b, ox, oy);
}

// Places each box from the ones already placed and draws in the same sweep. An arrow reads the
// positions of both its ends, so it may only follow the placing of both boxes.
void blk_stm_draw_mdb(const Blk_stm_pen& p, _Stm_Box* b, int n)
{
    _Stm_Box &start = *key(b, n, 0), &sod = *key(b, n, 1), &son = *key(b, n, 2), &oe = *key(b, n, 3),
             &stop = *key(b, n, 4), &halt = *key(b, n, 5), &fr = *key(b, n, 6), &fault = *key(b, n, 7);
    start.x = 0, start.y = 0;
    p.box(start);
    blk_stm_below(sod, start, 35);
    p.box(sod);
    p.S(start, sod, 3, 1);
    blk_stm_below(son, sod, 35);
    p.box(son);
    p.S(sod, son, 3, 0);
    p.S(son, sod, 2, 2);
    stop.y = std::int16_t(son.y + son.height + 15);
    // Centres the box at two thirds of the width of son: with widths 120 and 60 it starts at x =
    // 80 - 30 = 50.
    stop.x = std::int16_t(2 * son.width / 3 - stop.width / 2);
    p.box(stop);
    p.S(stop, son, 2, 1);
    // Placed below stop, not below son, so that stop has room between the two.
    blk_stm_below(oe, stop, 15);
    p.box(oe);
    p.S(son, oe, 3, 0);
    p.S(oe, stop, 2, 2);
    p.D(oe, sod, 0, 1, 1, 30);
    // Level with son but clear of oe, which stands lower: its left edge is 35 pixels beyond the
    // right edge of oe.
    halt.y = son.y;
    halt.x = std::int16_t(oe.x + oe.width + 35);
    p.box(halt);
    p.E(oe, halt, 1, 2, 2);
    p.E(halt, oe, 3, 0, 0);
    p.E(halt, sod, 2, 1, 2);
    blk_stm_right_of(fr, start, 60);
    p.box(fr);
    // Raised by a quarter of the height of sod: with sod at y = 75 and 40 high, this box starts at
    // y = 65.
    fault.y = std::int16_t(sod.y - sod.height / 4);
    fault.x = std::int16_t(fr.x + (fr.width - fault.width) / 2);
    p.box(fault);
    p.S(fr, fault, 3, 1);
    p.S(fault, sod, 0, 1);
}

// Six boxes form a column with gaps of 15, one stands right of the last and two more stand right
// of the first. As in the layout above, arrows come after both their boxes are placed.
void blk_stm_draw_can(const Blk_stm_pen& p, _Stm_Box* b, int n)
{
    _Stm_Box &start = *key(b, n, 0), &nr = *key(b, n, 1), &sod = *key(b, n, 2), &rts = *key(b, n, 3),
             &son = *key(b, n, 4), &oe = *key(b, n, 5), &qs = *key(b, n, 6), &fra = *key(b, n, 7),
             &fault = *key(b, n, 8);
    start.x = 0, start.y = 0;
    p.box(start);
    blk_stm_below(nr, start, 15);
    p.box(nr);
    p.S(start, nr, 3, 1);
    blk_stm_below(sod, nr, 15);
    p.box(sod);
    p.S(nr, sod, 3, 1);
    blk_stm_below(rts, sod, 15);
    p.box(rts);
    p.S(sod, rts, 3, 0);
    p.S(rts, sod, 2, 2);
    blk_stm_below(son, rts, 15);
    p.box(son);
    p.S(rts, son, 3, 0);
    p.S(son, rts, 2, 2);
    p.D(son, sod, 1, 1, 2, 35);
    blk_stm_below(oe, son, 15);
    p.box(oe);
    p.S(son, oe, 3, 0);
    p.S(oe, son, 2, 2);
    // This path and the next both leave oe on side 0; the different stand-offs, 35 and 20, keep
    // them from running over each other.
    p.D(oe, sod, 0, 2, 1, 35);
    p.D(oe, rts, 0, 0, 1, 20);
    blk_stm_right_of(qs, oe, 30);
    p.box(qs);
    p.S(oe, qs, 1, 0);
    p.S(qs, oe, 0, 2);
    p.E(qs, sod, 2, 1, 1);
    blk_stm_right_of(fra, start, 30);
    p.box(fra);
    fault.y = std::int16_t(fra.y + fra.height + 15);
    fault.x = std::int16_t(fra.x + (fra.width - fault.width) / 2);
    p.box(fault);
    p.S(fra, fault, 3, 1);
    p.E(fault, sod, 3, 1, 0);
}

// For example 500 and 300 give 100, while 300 and 500 give 0.
int blk_stm_origin(int size, int needed) { return size > needed ? (size - needed) / 2 : 0; }

// The draw function gets only the pen, so it must reach its boxes by itself, and the list passed
// here must name those same boxes or the measured size is wrong.
void blk_stm_show(Uimage* picture, _Stm_Box* const* boxes, int n, bool online, void (*draw)(const Blk_stm_pen&))
{
    // The measuring pass: no painter and no drawing, but it sets the box positions that the loop
    // below reads.
    draw(Blk_stm_pen{nullptr, 0, 0, false, 0});
    GRect u{0, 0, 0, 0};
    for (int i = 0; i < n; ++i) {
        const GRect r = blk_box_rect(boxes[i], 0, 0);
        u.left = std::min(u.left, r.left);
        u.top = std::min(u.top, r.top);
        u.right = std::max(u.right, r.right);
        u.bottom = std::max(u.bottom, r.bottom);
    }
    // Without a picture the boxes have still been placed.
    if (!picture)
        return;
    QImage& img = picture->picture();
    const int ox = blk_stm_origin(img.width(), u.right - u.left);
    const int oy = blk_stm_origin(img.height(), u.bottom - u.top);
    {
        // The painter must end before the picture is asked to refresh, hence the inner block.
        QPainter c(&img);
        c.fillRect(img.rect(), picture->palette().color(QPalette::Window));
        // The second pass places the boxes again; their sizes have not changed, so they land where
        // they were measured.
        draw(Blk_stm_pen{&c, ox, oy, true, online ? STM_ARROW_ON : STM_ARROW_OFF});
    }
    picture->update();
}
