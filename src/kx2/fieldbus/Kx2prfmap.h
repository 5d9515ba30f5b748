#pragma once
// Profidrive telegram maps: the 100-byte map record, the operations of the mapping
// editor on one side of a map (setpoint or actual-value list), and the drawing of the
// map grids that the editor and the active and custom map pages share.
//
// A map list holds up to 24 PNUs, entry 0 first and fixed (967 control word 1 on the
// setpoint side, 968 status word 1 on the actual-value side); occupied entries are
// contiguous from entry 0. The telegram length of a list is the sum of the byte counts
// of its PNUs in the Profinet dictionary, at most 32.
#include <QPainter>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/Graph_draw.h"

// The map as the image (offset 7772), the drive files and the drive's active telegram
// hold it, little-endian.
struct _Tlg_Map {
    std::uint16_t setpoint[24];    // setpoint PNUs, 0 for an empty entry
    std::uint16_t actual[24];      // actual-value PNUs
    std::uint16_t setpoint_count;  // 0..24
    std::uint16_t actual_count;    // 0..24
};
static_assert(sizeof(_Tlg_Map) == 100);
static_assert(offsetof(_Tlg_Map, setpoint) == 0);
static_assert(offsetof(_Tlg_Map, actual) == 48);
static_assert(offsetof(_Tlg_Map, setpoint_count) == 96);
static_assert(offsetof(_Tlg_Map, actual_count) == 98);

constexpr int KX2PRF_MAP_ENTRIES = 24;
constexpr std::uint16_t KX2PRF_MAP_MAX_LENGTH = 32;
// Image offsets of the map and of its parts.
constexpr std::size_t KX2PRF_MAP_OFFSET = 7772;
constexpr std::size_t KX2PRF_MAP_SET_LIST = KX2PRF_MAP_OFFSET + offsetof(_Tlg_Map, setpoint);
constexpr std::size_t KX2PRF_MAP_ACT_LIST = KX2PRF_MAP_OFFSET + offsetof(_Tlg_Map, actual);
constexpr std::size_t KX2PRF_MAP_SET_COUNT = KX2PRF_MAP_OFFSET + offsetof(_Tlg_Map, setpoint_count);
constexpr std::size_t KX2PRF_MAP_ACT_COUNT = KX2PRF_MAP_OFFSET + offsetof(_Tlg_Map, actual_count);
static_assert(KX2PRF_MAP_ACT_LIST == 7820 && KX2PRF_MAP_SET_COUNT == 7868 && KX2PRF_MAP_ACT_COUNT == 7870);
// Active telegram number (PNU 922).
constexpr std::size_t KX2PRF_ACTIVE_TELEGRAM = 7334;

// Profinet dictionary row of a PNU (subindex 0), or -1.
int KX2prfnet_pnu_row(std::uint16_t pnu);
// Byte count of a PNU (0 for a PNU the Profinet dictionary does not hold).
unsigned KX2prfnet_pnu_bytes(std::uint16_t pnu);

// Telegram length of the first n entries of a list (empty and unknown entries count 0).
std::uint16_t KX2prfnet_map_length(const std::uint16_t* list, int n);
// Whether a PNU stands among the first n entries of a list.
bool KX2prfnet_map_contains(std::uint16_t pnu, const std::uint16_t* list, int n);

// One mappable object of a direction: its Profinet dictionary row and its mapped mark.
struct _Map_Obj {
    int row = -1;
    std::uint8_t mapped = 0;
};
// Index of the first object with that PNU, or -1.
int KX2prfnet_map_find_obj(std::uint16_t pnu, const _Map_Obj* objs, int n);
// The mappable objects of a direction (setpoint or actual value), in dictionary order.
std::vector<_Map_Obj> KX2prfnet_map_objects(bool setpoint);

// One side of the map being edited: its list and count inside the working copy, its
// mappable objects and its telegram length.
struct KX2prfnet_map_side {
    bool setpoint = true;
    _Tlg_Map* map = nullptr;
    std::vector<_Map_Obj> objs;
    std::uint16_t length = 0;
    std::uint16_t max_length = KX2PRF_MAP_MAX_LENGTH;

    std::uint16_t* list() const { return setpoint ? map->setpoint : map->actual; }
    std::uint16_t& count() const { return setpoint ? map->setpoint_count : map->actual_count; }
    // The fixed PNU of entry 0.
    std::uint16_t first() const { return setpoint ? 967 : 968; }
    // PNU of object o (-1 outside the list).
    std::uint16_t obj_pnu(int o) const;
};

// Binds a side to a map; objects listed and marked, length computed over all 24 entries.
void KX2prfnet_map_bind(KX2prfnet_map_side& s, _Tlg_Map& map, bool setpoint);
// Every object's mark from the list: mapped exactly when its PNU stands in the list.
void KX2prfnet_map_mark(KX2prfnet_map_side& s);
// A map as it opens for editing: a list whose entry 0 is not its fixed PNU is replaced
// by the default list; the entries after an empty one (a map from a drive or a file
// may have gaps) move up to close it, in their order, and each count is the number of
// occupied entries (a stored count is not trusted).
void KX2prfnet_map_open(_Tlg_Map& map);
// The default list of a side with its count (zeros after it).
void KX2prfnet_map_load_default(KX2prfnet_map_side& s);

// Result of an insert.
enum class KX2prfnet_insert { done, refused, overflow };
// Inserts object o at entry p (entry 0 stays: p 0 inserts at 1; an empty entry moves
// back to right after the last occupied one). *row is the map-grid row to select.
KX2prfnet_insert KX2prfnet_map_insert(KX2prfnet_map_side& s, int o, int p, int* row);
// Moves entry p up (p > 1 and occupied) or down (0 < p < 23, p and p + 1 occupied):
// true when entries moved. *row is the map-grid row to select, -1 to keep the selection.
bool KX2prfnet_map_up(KX2prfnet_map_side& s, int p, int* row);
bool KX2prfnet_map_down(KX2prfnet_map_side& s, int p, int* row);
// Deletes entry p (1..23, occupied): the following entries close up; true when done.
bool KX2prfnet_map_delete(KX2prfnet_map_side& s, int p);

// ---- grids -------------------------------------------------------------------------------

// Column widths of a map grid (position, PNU, name, byte count) and its row count.
extern const std::vector<int> KX2prfnet_map_columns;
constexpr int KX2PRF_MAP_ROWS = KX2PRF_MAP_ENTRIES + 1;
// Title of a column in the current language.
QString KX2prfnet_map_title(int col);
// Text of a data cell (columns 1..3) for a map entry: the PNU, its name ("---" when
// the row has none) and byte count when the dictionary knows it; otherwise "---" in
// the three columns, or (raw) the entry's value and "---" in the other two.
QString KX2prfnet_map_cell_text(std::uint16_t pnu, int col, bool raw);
// Draws one cell of a map grid; list null draws "---" in every data cell.
void KX2prfnet_draw_map_cell(QPainter& p, const std::uint16_t* list, int col, int row, const GRect& r, bool selected,
                             bool raw);
// Draws the title row and the fixed column of any telegram grid.
void KX2prfnet_draw_title_cell(QPainter& p, int col, const GRect& r);
void KX2prfnet_draw_position_cell(QPainter& p, const GRect& r, int number);
// Regular data text of a telegram grid: black, or blue and bold (mapped); white when
// the cell is selected. Alignment as graph_draw_text_rect (0 left, 1 right).
void KX2prfnet_draw_data_text(QPainter& p, const GRect& r, const QString& text, bool bold_blue, bool selected,
                              int alignment);
