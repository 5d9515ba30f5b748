#pragma once
// The block-diagram view of both families: a control diagram drawn into an image control
// inside a scroll box (centred when smaller than the box, scrollable when larger), the
// mouse over its blocks (hover frame, selector row), a click that applies the tracked
// selector row, and a double-click that hands the block's page to the family's block
// data dialog. Each family keeps one state record; the functions take it with the
// family that lends the image and the current image index.
#include "blocks/Blkengine.h"

class QScrollArea;
class Uimage;

// Engine state per image index (0 drive, 1 file).
struct Blk_view_state {
    int ox[2] = {0, 0}, oy[2] = {0, 0};         // diagram origin of the last drawing pass
    _Blk_Rec* hovered[2] = {nullptr, nullptr};  // block under the mouse
    int last_x = 0, last_y = 0;                 // last mouse position over image 0
    const _Page_Node* hosted = nullptr;         // page of the block data dialog
};

// Origin of a diagram of `needed` pixels (bounds plus the 20-pixel margin) in a box of
// `box` pixels, and the image size: centred with the margin split when it fits, else at
// 10 in an image of the needed size.
struct Blk_fit {
    int origin, size;
};
Blk_fit blk_fit(int box, int needed);

// Measures the diagram on the image of `index`, sizes the image in the box, clears it and
// draws. A null diagram shows an empty image.
void blk_draw_diagram(const Blk_family& f, Blk_view_state& v, Uimage* image, QScrollArea* box, _Blk_Diag* diag,
                      int index);
void blk_mouse_move(const Blk_family& f, Blk_view_state& v, Uimage* image, _Blk_Diag* diag, int x, int y);
// Applies the hovered selector's tracked row; true when its change callback ran and the
// whole diagram is to be laid out again (the caller redraws it before the selector).
void blk_click(const Blk_family& f, Blk_view_state& v, Uimage* image, QScrollArea* box, _Blk_Diag* diag, int index);
void blk_draw_selection(Blk_view_state& v, Uimage* image, bool track);
// Opens the hovered block's page through `open` (node, image index), or runs its plain
// callback; the hover and tracking are cleared first.
void blk_dbl_click(const Blk_family& f, Blk_view_state& v, Uimage* image, void (*open)(const _Page_Node*, int));
// Back to the state at start-up for the diagrams given (origins 0, nothing hovered,
// selectors untracked).
void blk_view_reset(Blk_view_state& v, _Blk_Diag* diags, int count);
