#pragma once
// Block engine of the KX2 control diagrams: the static block record shared by every
// diagram that shows the block, the diagram descriptor, the five control diagrams by
// control-mode word, and the primitives the diagrams are built from (geometry, hit
// test, bound values of the selectors, drawing of the eight block kinds, hover frames,
// selector row tracking, connectors, the small response chart) together with the box
// primitives of the state-machine drawings.
//
// All coordinates of a record are relative to a diagram origin the view chooses; every
// drawing function takes that origin or a rectangle already moved by it.
#include <QImage>
#include <QPainter>
#include <cstdint>

#include "core/Graph_draw.h"
#include "core/Pagenode.h"

struct _Blk_Rec;
using KX2blk_value_fn = int (*)(const _Blk_Rec* block, int image);
using KX2blk_action_fn = void (*)(_Blk_Rec* block, int image);

enum : std::uint16_t {
    BLK_CHART = 0,
    BLK_SELECTOR = 1,
    BLK_PICTURE = 2,
    BLK_JUNCTION = 3,
    BLK_TEXT_BOX = 4,
    BLK_ROUND_BOX = 5,
    BLK_GAIN = 6,
    BLK_RATIO = 7,
};

// One block. Texts are three-language triples (Italian, English, French); a junction
// uses the first text of each of its four sign pointers.
struct _Blk_Rec {
    std::uint16_t kind = 0;
    std::uint16_t number = 0;  // 1: a selector change lays the whole diagram out again
    const char* const* text1 = nullptr;
    const char* const* text2 = nullptr;
    const char* const* sign3 = nullptr;
    const char* const* sign4 = nullptr;
    const char* const* items = nullptr;  // selector: item_count texts of Italian, then English, then French
    std::uint16_t item_length = 0;       // characters shown of an item
    std::uint16_t item_count = 0;
    const double* data1 = nullptr;         // chart and gain block: abscissae
    const double* data2 = nullptr;         // ordinates drawn red
    const double* data3 = nullptr;         // ordinates drawn blue
    const QImage* (*picture)() = nullptr;  // picture block: its bitmap
    std::uint32_t picture_length = 0;      // bytes of the bitmap, filled at start-up
    std::uint16_t position_count = 0;      // selector: positions; chart: points
    std::int16_t tracked = -1;             // selector: row under the mouse, -1 none
    std::uint32_t outer = 0, inner = 0, text_colour = 0;
    std::uint16_t font_size = 9;
    const _Page_Node* data_page = nullptr;  // page opened by a double-click
    std::int32_t bound = -1;                // image byte offset of the bound parameter, -1 none
    std::uint8_t value_type = 2;            // 0 u8, 1 i8, 2 u16, 3 i16, 4-5 32-bit
    std::uint8_t interactive = 0;
    KX2blk_value_fn value = nullptr;
    KX2blk_action_fn change = nullptr;
    KX2blk_action_fn plain = nullptr;
    std::int16_t x = 0, y = 0, width = 0, height = 0;
};

// Layout routine of a diagram: places the blocks (relative to the origin), rewrites the
// list with the placed blocks and clears the rest; with draw set it also draws blocks
// and connectors on the canvas. Returns the number of blocks placed.
using KX2blk_layout_fn = int (*)(QPainter* canvas, _Blk_Rec** list, std::uint16_t count, const std::uint8_t* image,
                                 int image_index, int ox, int oy, bool draw);

struct _Blk_Diag {
    _Blk_Rec** list;
    KX2blk_layout_fn layout;
    std::uint16_t count;
};

// The five control diagrams by control-mode word: speed, torque, gear box, position, cam.
constexpr int KX2BLK_DIAGRAMS = 5;
extern _Blk_Diag KX2blk_diagrams[KX2BLK_DIAGRAMS];
// The diagram of a control-mode word, or null for a word outside 0..4 (from a drive or a
// file): such a word shows an empty diagram and never indexes the table.
_Blk_Diag* KX2blk_diagram_of(std::uint32_t mode);

// A box of a state-machine drawing.
struct _Stm_Box {
    std::uint16_t kind;  // 4 framed, 5 rounded
    const char* const* line1;
    const char* const* line2;
    std::uint32_t key;  // state number the box stands for
    std::uint32_t frame;
    std::uint32_t inner;
    std::uint32_t active_inner;
    std::uint32_t text_colour;
    std::int16_t x, y, width, height;
};

// ---- geometry -------------------------------------------------------------------
GRect KX2blk_block_rect(const _Blk_Rec* b, int ox, int oy);
GRect KX2blk_bounds(_Blk_Rec* const* list, std::uint16_t count);
_Blk_Rec* KX2blk_hit_test(const _Blk_Diag* diag, int x, int y);
std::uint16_t KX2blk_side_fraction(std::uint16_t length, int code);
void KX2blk_rotate_point(int& x, int& y, double angle);
double KX2blk_min_max(const double* v, int n, double& maximum, double& minimum);

// ---- bound values ---------------------------------------------------------------
// Address of the bound parameter in an image (0 drive, 1 file), or null.
std::uint8_t* KX2blk_bound(const _Blk_Rec* b, int image);
int KX2blk_get_value(const _Blk_Rec* b, int image);
void KX2blk_set_value(_Blk_Rec* b, int image);
void KX2blk_set_speed_ref(_Blk_Rec* b, int image);
int KX2blk_get_bit0(const _Blk_Rec* b, int image);
void KX2blk_set_bit0(_Blk_Rec* b, int image);
// Whether the selector may be edited: always for the drive file; for the drive while it
// answers and the parameter is writable in the current edit state.
bool KX2blk_edit_allowed(const _Blk_Rec* b, int image);

// Hooks of the main window: KX2main_update_bus_buttons for the main speed source.
struct KX2blk_hook_set {
    void (*update_bus_buttons)() = nullptr;
};
extern KX2blk_hook_set KX2blk_hooks;

// ---- drawing --------------------------------------------------------------------
void KX2blk_draw_block(QPainter& c, _Blk_Rec* b, int image, const GRect& r);
void KX2blk_draw_selector(QPainter& c, _Blk_Rec* b, int image, const GRect& r, bool hover);
void KX2blk_draw_chart_block(QPainter& c, _Blk_Rec* b, int image, const GRect& r);
void KX2blk_draw_picture_block(QPainter& c, _Blk_Rec* b, int image, const GRect& r);
void KX2blk_draw_junction(QPainter& c, _Blk_Rec* b, int image, const GRect& r);
void KX2blk_draw_text_box(QPainter& c, _Blk_Rec* b, int image, const GRect& r);
void KX2blk_draw_round_box(QPainter& c, _Blk_Rec* b, int image, const GRect& r);
void KX2blk_draw_gain_block(QPainter& c, _Blk_Rec* b, int image, const GRect& r);
void KX2blk_draw_ratio_block(QPainter& c, _Blk_Rec* b, int image, const GRect& r);
void KX2blk_frame_plain(QPainter& c, const GRect& r);
void KX2blk_frame_hover(QPainter& c, const GRect& r);
void KX2blk_hover_on(QPainter& c, const _Blk_Rec* b, int ox, int oy);
void KX2blk_hover_off(QPainter& c, const _Blk_Rec* b, int ox, int oy);
void KX2blk_draw_chart(QPainter& c, const GRect& r, const double* x, const double* red, const double* blue, int n);

// ---- selector tracking ------------------------------------------------------------
// Row under the mouse (y relative to the origin) for the current image index; true when
// it changed. The cursor the view shows: 0 default, -21 hand point.
bool KX2blk_track_position(_Blk_Rec* b, int y);
void KX2blk_reset_position(_Blk_Rec* b);
int KX2blk_screen_cursor();
// The default cursor again (a page left while the mouse was on a selector row).
void KX2blk_default_cursor();

// ---- connectors -------------------------------------------------------------------
enum : int { BLK_LEFT = 0, BLK_RIGHT = 1, BLK_UP = 2, BLK_DOWN = 3 };
enum : int { BLK_THIRD = 0, BLK_HALF = 1, BLK_TWO_THIRDS = 2 };
constexpr std::uint32_t BLK_GREEN = 0xB6F0B5;
constexpr std::uint32_t BLK_ORANGE = 0x31B1F7;

void KX2blk_link_arrow(QPainter& c, const _Blk_Rec* a, const _Blk_Rec* b, int side, int f, int width,
                       std::uint32_t colour, Qt::PenStyle pen, int ox, int oy);
void KX2blk_link_band(QPainter& c, const _Blk_Rec* a, const _Blk_Rec* b, int side, int f, int width,
                      std::uint32_t colour, Qt::PenStyle pen, int ox, int oy);
void KX2blk_link_elbow_arrow(QPainter& c, const _Blk_Rec* a, const _Blk_Rec* b, int side, int f, int width,
                             std::uint32_t colour, Qt::PenStyle pen, int ox, int oy);
void KX2blk_link_elbow_band(QPainter& c, const _Blk_Rec* a, const _Blk_Rec* b, int side, int f, int width,
                            std::uint32_t colour, Qt::PenStyle pen, int ox, int oy);
void KX2blk_link_angled(QPainter& c, const _Blk_Rec* a, const _Blk_Rec* b, int width, std::uint32_t colour,
                        Qt::PenStyle pen, int ox, int oy);
void KX2blk_straight_arrow(QPainter& c, int width, const int* xs, const int* ys, std::uint32_t colour,
                           Qt::PenStyle pen);
void KX2blk_straight_band(QPainter& c, int width, const int* xs, const int* ys, std::uint32_t colour, Qt::PenStyle pen);
void KX2blk_elbow_arrow(QPainter& c, int width, const int* xs, const int* ys, std::uint32_t colour, Qt::PenStyle pen);
void KX2blk_elbow_band(QPainter& c, int width, const int* xs, const int* ys, std::uint32_t colour, Qt::PenStyle pen);
void KX2blk_path_arrow(QPainter& c, int width, const int* xs, const int* ys, std::uint32_t colour, Qt::PenStyle pen);

// ---- state-machine boxes ------------------------------------------------------------
GRect KX2blk_box_rect(const _Stm_Box* b, int ox, int oy);
GRect KX2blk_box_bounds(const _Stm_Box* boxes, int count);
void KX2blk_box_draw(QPainter& c, const _Stm_Box* b, int ox, int oy);
void KX2blk_box_link_arrow(QPainter& c, const _Stm_Box* a, const _Stm_Box* b, int side, int f, int width,
                           std::uint32_t colour, int ox, int oy);
void KX2blk_box_link_elbow(QPainter& c, const _Stm_Box* a, const _Stm_Box* b, int side, int fa, int fb, int width,
                           std::uint32_t colour, int ox, int oy);
void KX2blk_box_link_path(QPainter& c, const _Stm_Box* a, const _Stm_Box* b, int side, int fa, int fb, int width,
                          int distance, std::uint32_t colour, int ox, int oy);

// Fonts of the diagrams: pixels per inch 96 before the point size.
QFont KX2blk_font(const char* family, int point_size, bool bold);

// Start-up fill: picture lengths and the list capacities of the five diagrams.
void KX2blk_init_tables();
