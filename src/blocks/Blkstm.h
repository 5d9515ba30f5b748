#pragma once
// What the state-machine drawings of both families share: the colouring of a box by the
// state, the drawing pen of one pass (boxes and their arrows, 5 pixels wide), the
// Modbus drive and CANopen DS402 layouts, and the show operation that measures the
// drawing, centres it in the image and draws it.
#include "blocks/Blkengine.h"

class Uimage;

constexpr std::uint32_t STM_INFO_BK = 0xE1FFFF;  // the tooltip background
constexpr std::uint32_t STM_LIGHT_YELLOW = 0x8AFFFF;
constexpr std::uint32_t STM_AMBER = 0x02C0F0;
constexpr std::uint32_t STM_ARROW_ON = 0xB6F0B5, STM_ARROW_OFF = 0xDFDFDF;

// Colours one box: offline grey with a white face and grey text; online and lit a red
// frame, the active face and blue text (red for a fault state); online and not lit an
// amber frame, a white face and navy (framed) or black (rounded) text.
void blk_stm_colour(_Stm_Box& b, bool online, bool lit, bool fault);

// Places b below x (at x = 0) or to the right of x, with gap g.
void blk_stm_below(_Stm_Box& b, const _Stm_Box& x, int g);
void blk_stm_right_of(_Stm_Box& b, const _Stm_Box& x, int g);

// Arrows and boxes of one pass; the measuring pass (draw false) only places.
struct Blk_stm_pen {
    QPainter* c;
    int ox, oy;
    bool draw;
    std::uint32_t colour;
    // Straight arrow, bent arrow, arrow with two bends (stand-off d).
    void S(const _Stm_Box& a, const _Stm_Box& b, int s, int p) const;
    void E(const _Stm_Box& a, const _Stm_Box& b, int s, int pa, int pb) const;
    void D(const _Stm_Box& a, const _Stm_Box& b, int s, int pa, int pb, int d) const;
    void box(const _Stm_Box& b) const;
};

// The Modbus drive state machine (boxes found by their keys 0..7) and the CANopen DS402
// one (keys 0..8).
void blk_stm_draw_mdb(const Blk_stm_pen& p, _Stm_Box* boxes, int n);
void blk_stm_draw_can(const Blk_stm_pen& p, _Stm_Box* boxes, int n);

// Origin of a drawing `needed` pixels wide in an image `size` wide: centred, and at 0
// when the drawing is larger (it then shows its upper left part).
int blk_stm_origin(int size, int needed);

// Measures the boxes (coloured by the caller) with a placing pass, centres the drawing
// in the picture and draws it; the links light green online, light grey offline.
void blk_stm_show(Uimage* picture, _Stm_Box* const* boxes, int n, bool online, void (*draw)(const Blk_stm_pen&));
