#pragma once
// Block engine of the control diagrams of both drive families: the static block record
// shared by every diagram that shows the block, the diagram descriptor, and the
// primitives the diagrams are built from (geometry, hit test, bound values of the
// selectors, drawing of the block kinds, hover frames, selector row tracking,
// connectors, the small response chart) together with the box primitives of the
// state-machine drawings. What differs between the families (their parameter image,
// the editability rule, the parameter write, blocks only one family draws) comes in
// through the record's family.
//
// All coordinates of a record are relative to a diagram origin the view chooses; every
// drawing function takes that origin or a rectangle already moved by it.
#include <QImage>
#include <QPainter>
#include <cstdint>

#include "core/Graph_draw.h"
#include "core/Pagenode.h"

struct _Blk_Rec;
class QPainter;
using blk_value_fn = int (*)(const _Blk_Rec* block, int image);
using blk_action_fn = void (*)(_Blk_Rec* block, int image);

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

// What a family lends the engine.
struct Blk_family {
    // Image index of the visible page: 0 connected drive, 1 drive file.
    int (*current_image)();
    // The parameter image of an index (0 or 1) and its size in bytes.
    std::uint8_t* (*image)(int index);
    std::size_t image_size;
    // Whether the connected drive's parameter at `field` (in image 0) may be edited now:
    // the drive answers and the edit state allows the parameter.
    bool (*drive_editable)(const std::uint8_t* field);
    // Queues the write of a field of image 0 to the drive.
    void (*write)(void* field);
    // Draws the block kinds the engine does not know (null: nothing).
    void (*draw_other)(QPainter& c, _Blk_Rec* b, int image, const GRect& r);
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
    blk_value_fn value = nullptr;
    blk_action_fn change = nullptr;
    blk_action_fn plain = nullptr;
    std::int16_t x = 0, y = 0, width = 0, height = 0;
    const Blk_family* family = nullptr;  // selectors and family-drawn kinds
};

// Layout routine of a diagram: places the blocks (relative to the origin), rewrites the
// list with the placed blocks and clears the rest; with draw set it also draws blocks
// and connectors on the canvas. Returns the number of blocks placed.
using blk_layout_fn = int (*)(QPainter* canvas, _Blk_Rec** list, std::uint16_t count, const std::uint8_t* image,
                              int image_index, int ox, int oy, bool draw);

struct _Blk_Diag {
    _Blk_Rec** list;
    blk_layout_fn layout;
    std::uint16_t count;
};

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
GRect blk_block_rect(const _Blk_Rec* b, int ox, int oy);
GRect blk_bounds(_Blk_Rec* const* list, std::uint16_t count);
_Blk_Rec* blk_hit_test(const _Blk_Diag* diag, int x, int y);
std::uint16_t blk_side_fraction(std::uint16_t length, int code);
void blk_rotate_point(int& x, int& y, double angle);
double blk_min_max(const double* v, int n, double& maximum, double& minimum);

// ---- bound values ---------------------------------------------------------------
// Address of the bound parameter in its family's image (0 drive, 1 file), or null.
std::uint8_t* blk_bound(const _Blk_Rec* b, int image);
// The value of the bound parameter by the value type (0 u8, 1 i8, 2 u16, 3 i16).
int blk_get_value(const _Blk_Rec* b, int image);
// Stores the tracked row into the bound parameter (a byte for types 0-1, 16 bits for
// 2-3, 32 bits above); on the connected drive's page (current image 0) it is written.
void blk_set_value(_Blk_Rec* b, int image);
// Stores a value the same way without writing it.
void blk_store_value(_Blk_Rec* b, int image, std::int32_t v);
// Queues the write of the bound parameter of image 0 when the current image is 0.
void blk_send_value(_Blk_Rec* b);
// Bit 0 of the bound 16-bit word; the setter changes only that bit.
int blk_get_bit0(const _Blk_Rec* b, int image);
void blk_set_bit0(_Blk_Rec* b, int image);
// Whether the selector may be edited: always for the drive file; for the drive while it
// answers and the parameter is writable in the current edit state.
bool blk_edit_allowed(const _Blk_Rec* b, int image);
// The current image index of the block's family (0 without a family).
int blk_current_image(const _Blk_Rec* b);

// ---- drawing --------------------------------------------------------------------
void blk_draw_block(QPainter& c, _Blk_Rec* b, int image, const GRect& r);
void blk_draw_selector(QPainter& c, _Blk_Rec* b, int image, const GRect& r, bool hover);
void blk_draw_chart_block(QPainter& c, _Blk_Rec* b, int image, const GRect& r);
void blk_draw_picture_block(QPainter& c, _Blk_Rec* b, int image, const GRect& r);
void blk_draw_junction(QPainter& c, _Blk_Rec* b, int image, const GRect& r);
void blk_draw_text_box(QPainter& c, _Blk_Rec* b, int image, const GRect& r);
void blk_draw_round_box(QPainter& c, _Blk_Rec* b, int image, const GRect& r);
void blk_frame_plain(QPainter& c, const GRect& r);
void blk_frame_hover(QPainter& c, const GRect& r);
void blk_hover_on(QPainter& c, const _Blk_Rec* b, int ox, int oy);
void blk_hover_off(QPainter& c, const _Blk_Rec* b, int ox, int oy);
void blk_draw_chart(QPainter& c, const GRect& r, const double* x, const double* red, const double* blue, int n);

// ---- selector tracking ------------------------------------------------------------
// Row under the mouse (y relative to the origin) for the current image index; true when
// it changed. The cursor the view shows: 0 default, -21 hand point.
bool blk_track_position(_Blk_Rec* b, int y);
void blk_reset_position(_Blk_Rec* b);
int blk_screen_cursor();
// The default cursor again (a page left while the mouse was on a selector row).
void blk_default_cursor();

// ---- connectors -------------------------------------------------------------------
enum : int { BLK_LEFT = 0, BLK_RIGHT = 1, BLK_UP = 2, BLK_DOWN = 3 };
enum : int { BLK_THIRD = 0, BLK_HALF = 1, BLK_TWO_THIRDS = 2 };
constexpr std::uint32_t BLK_GREEN = 0xB6F0B5;
constexpr std::uint32_t BLK_ORANGE = 0x31B1F7;

void blk_link_arrow(QPainter& c, const _Blk_Rec* a, const _Blk_Rec* b, int side, int f, int width, std::uint32_t colour,
                    Qt::PenStyle pen, int ox, int oy);
void blk_link_band(QPainter& c, const _Blk_Rec* a, const _Blk_Rec* b, int side, int f, int width, std::uint32_t colour,
                   Qt::PenStyle pen, int ox, int oy);
void blk_link_elbow_arrow(QPainter& c, const _Blk_Rec* a, const _Blk_Rec* b, int side, int f, int width,
                          std::uint32_t colour, Qt::PenStyle pen, int ox, int oy);
void blk_link_elbow_band(QPainter& c, const _Blk_Rec* a, const _Blk_Rec* b, int side, int f, int width,
                         std::uint32_t colour, Qt::PenStyle pen, int ox, int oy);
void blk_link_angled(QPainter& c, const _Blk_Rec* a, const _Blk_Rec* b, int width, std::uint32_t colour,
                     Qt::PenStyle pen, int ox, int oy);
void blk_straight_arrow(QPainter& c, int width, const int* xs, const int* ys, std::uint32_t colour, Qt::PenStyle pen);
void blk_straight_band(QPainter& c, int width, const int* xs, const int* ys, std::uint32_t colour, Qt::PenStyle pen);
void blk_elbow_arrow(QPainter& c, int width, const int* xs, const int* ys, std::uint32_t colour, Qt::PenStyle pen);
void blk_elbow_band(QPainter& c, int width, const int* xs, const int* ys, std::uint32_t colour, Qt::PenStyle pen);
void blk_path_arrow(QPainter& c, int width, const int* xs, const int* ys, std::uint32_t colour, Qt::PenStyle pen);

// ---- state-machine boxes ------------------------------------------------------------
GRect blk_box_rect(const _Stm_Box* b, int ox, int oy);
GRect blk_box_bounds(const _Stm_Box* boxes, int count);
void blk_box_draw(QPainter& c, const _Stm_Box* b, int ox, int oy);
void blk_box_link_arrow(QPainter& c, const _Stm_Box* a, const _Stm_Box* b, int side, int f, int width,
                        std::uint32_t colour, int ox, int oy);
void blk_box_link_elbow(QPainter& c, const _Stm_Box* a, const _Stm_Box* b, int side, int fa, int fb, int width,
                        std::uint32_t colour, int ox, int oy);
void blk_box_link_path(QPainter& c, const _Stm_Box* a, const _Stm_Box* b, int side, int fa, int fb, int width,
                       int distance, std::uint32_t colour, int ox, int oy);

// Fonts of the diagrams: pixels per inch 96 before the point size.
QFont blk_font(const char* family, int point_size, bool bold);

// Byte size of a 24-bit bitmap file of w x h pixels (rows padded to 4 bytes).
std::size_t blk_bmp_length(int w, int h);

// Painting helpers of blocks drawn outside the engine.
namespace blkpaint {
// The canvas rectangle of a GRect (right and bottom exclusive).
QRect qr(const GRect& r);
void pen(QPainter& c, std::uint32_t colour, int width = 1, Qt::PenStyle style = Qt::SolidLine);
void brush(QPainter& c, std::uint32_t colour);
void font(QPainter& c, const char* family, int size, bool bold, std::uint32_t colour);
void rect(QPainter& c, const GRect& r);
int text_height(QPainter& c);
int text_width(QPainter& c, const QString& s);
QString tr3(const char* const* t);
void text(QPainter& c, const GRect& r, int align, const QString& s);
void text_on(QPainter& c, const GRect& r, int align, const QString& s, std::uint32_t back);
// Title bar of a block: the ends beside a short title are shaded.
void title_bar(QPainter& c, const GRect& inner, int bar_height, const QString& title);
}  // namespace blkpaint
