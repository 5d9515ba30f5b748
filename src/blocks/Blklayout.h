#pragma once
// What the control-diagram layouts of both families share: the placer that sets each
// block's position, appends it to the diagram's list and, on the drawing pass, draws it
// and the links between blocks (10 pixels wide, signal colour unless given).
#include <QPainter>

#include "blocks/Blkengine.h"

// Places the blocks of a layout and fills its list.
struct Blk_placer {
    QPainter* c;
    _Blk_Rec** list;
    std::uint16_t count;
    int index, ox, oy;
    bool draw;
    int n = 0;

    void at(_Blk_Rec& b, int x, int y)
    {
        b.x = std::int16_t(x);
        b.y = std::int16_t(y);
        if (n < count)
            list[n++] = &b;
        if (draw && c)
            blk_draw_block(*c, &b, index, blk_block_rect(&b, ox, oy));
    }
    // Chain: after the previous block, centred on the line cy.
    void after(_Blk_Rec& b, const _Blk_Rec& prev, int cy) { at(b, prev.x + prev.width + 25, cy - b.height / 2); }
    int finish()
    {
        for (int i = n; i < count; ++i)
            list[i] = nullptr;
        return n;
    }
    void arrow(const _Blk_Rec& a, const _Blk_Rec& b, int side, std::uint32_t colour = BLK_GREEN,
               Qt::PenStyle pen = Qt::SolidLine)
    {
        if (draw && c)
            blk_link_arrow(*c, &a, &b, side, BLK_HALF, 10, colour, pen, ox, oy);
    }
    void band(const _Blk_Rec& a, const _Blk_Rec& b, int side, std::uint32_t colour = BLK_GREEN)
    {
        if (draw && c)
            blk_link_band(*c, &a, &b, side, BLK_HALF, 10, colour, Qt::SolidLine, ox, oy);
    }
    void elbow(const _Blk_Rec& a, const _Blk_Rec& b, int side, int f, std::uint32_t colour = BLK_GREEN,
               Qt::PenStyle pen = Qt::SolidLine)
    {
        if (draw && c)
            blk_link_elbow_arrow(*c, &a, &b, side, f, 10, colour, pen, ox, oy);
    }
    void elbow_arrow_two_thirds(const _Blk_Rec& a, const _Blk_Rec& b)
    {
        if (draw && c)
            blk_link_arrow(*c, &a, &b, BLK_LEFT, BLK_TWO_THIRDS, 10, BLK_GREEN, Qt::SolidLine, ox, oy);
    }
};
