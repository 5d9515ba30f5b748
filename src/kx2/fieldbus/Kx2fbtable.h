#pragma once
// The table of 64 records of the Modbus motion pages (the speed table, the position
// table, and later the cam points) edited in a grid: the page paints every cell; the
// grid lays one in-cell editor over its current cell, bound to that cell's record
// field: a 32-bit signed or unsigned edit, a 16-bit edit, or a combo box for a bit
// field of a 16-bit flags word. Row 0 is the title row (kept at the top while the rows
// scroll) and column 0 the row numbers; entry rows are 1..records.
//
// Typed and pasted text is checked against the column's range before it is taken:
// text that is not a number is refused with a message box, and the stored value stays.
#include <QComboBox>
#include <QHeaderView>
#include <QObject>
#include <QTableWidget>
#include <QTimer>
#include <array>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>

#include "controls/Descpage.h"
#include "controls/MemoUpDwx.h"
#include "kx2/fieldbus/Kx2fbdesc.h"
#include "model/Kx2busx.h"

// The position / speed table of the KX2 parameter image: 64 records of 20 bytes from
// image byte 1800 (registers 3000h.., ten per record).
constexpr std::size_t KX2MDB_TABLE_OFFSET = 1800;
constexpr std::size_t KX2MDB_TABLE_RECORD = 20;
constexpr int KX2MDB_TABLE_RECORDS = 64;
constexpr std::size_t KX2MDB_TABLE_BYTES = KX2MDB_TABLE_RECORD * KX2MDB_TABLE_RECORDS;
constexpr std::size_t KX2MDB_TABLE_HALF = KX2MDB_TABLE_BYTES / 2;
static_assert(KX2MDB_TABLE_OFFSET + KX2MDB_TABLE_BYTES == 3080 && KX2MDB_TABLE_HALF == 640);

// Image byte of a record's field.
constexpr std::size_t KX2mdb_table_offset(int record, std::size_t field)
{
    return KX2MDB_TABLE_OFFSET + KX2MDB_TABLE_RECORD * std::size_t(record) + field;
}
// Modbus register of a record field (of a 32-bit field, bytes 0..15: of its low word,
// which is at the field's byte; the high word two bytes on has the register before it).
constexpr std::uint16_t KX2mdb_table_register(int record, std::size_t field)
{
    return std::uint16_t(0x3000 + 10 * record + int(field / 2) + (field < 16 ? 1 : 0));
}

// The drive's copy of the table, polled by a table page in turn with the page's own
// list: the list, then each 640-byte half (into image copy 4) as one single-object
// read of the row at the half's first byte: Modbus registers 3000h and 3140h, Profinet
// PNU 105 subindex 0 and 32 (position of records 0 and 32).
struct Kx2fb_table_poll {
    _Obj_Req halves[2];
    std::uint8_t phase = 0;  // 0 the page's list, 1 the first half, 2 the second half

    Kx2fb_table_poll();
    // The halves' rows in the dictionary of the drive's fieldbus.
    void resolve();
    // One step of the rotation; whether the link took the request.
    bool step(const _Obj_Item* list, std::uint16_t count);
};

// The description of a Modbus table page built by hand: its lists read at most every
// 25 ms, while the image's fieldbus is served by the Modbus dictionary.
constexpr Pagedesc KX2fb_mdb_table_page(const char* name, const char* group, const char* const* title,
                                        std::int16_t width, std::int16_t height)
{
    Pagedesc d = KX2fb_hand_page(name, group, title, width, height, -1, &KX2fb_mdb_bus);
    d.spacing = 25;
    return d;
}

// Programs of the table: consecutive records joined by their position setting (bits
// 2-3 of the flags word at record byte 18: 1 blend into the next record, and 3, which
// the drive may hold, like it) run as one program; a record that stops (0) or returns
// to the start (2) closes its program. Per record its program number and a mark byte:
// bit 0 the record continues the program of the one before, bit 1 the program's
// parity (1 for the first program, alternating), which colours its rows.
struct Kx2fb_program_mark {
    std::uint8_t seq = 0;
    std::uint8_t mark = 0;
};
using Kx2fb_program_marks = std::array<Kx2fb_program_mark, KX2MDB_TABLE_RECORDS>;
constexpr std::uint8_t KX2FB_PROG_CONTINUES = 0x01, KX2FB_PROG_PARITY = 0x02;
// Groups the table of an image (0 drive, 1 drive file); returns the last program number.
int Kx2fb_table_programs(int image, Kx2fb_program_marks& out);

// Selection colour of the table grids.
constexpr std::uint32_t KX2FB_ROW_HIGHLIGHT = 0xD77800;

// The number cell of a table row: the cell raised in the highlight colour for the row
// the drive works on (outlined on request), else white; and, when `number` is not
// empty, the number in a circle, yellow for that row.
void Kx2fb_draw_row_number(QPainter& p, const QRect& rect, bool current, const QString& number,
                           std::uint32_t number_colour, bool outline = false);
// The number cell of a table grouped into programs: the cell as above (outlined, no
// number of its own); on a program's first row (`program` >= 0) a sunken box with the
// program number in `program_colour`; then the row number in a circle, yellow on the
// row the drive works on, in `number_colour`.
void Kx2fb_draw_program_cell(QPainter& p, const QRect& rect, bool current, int program, std::uint32_t program_colour,
                             int row, std::uint32_t number_colour);

// One column of the grid: what the editor of its cells edits (Index: no editor).
struct Kx2fb_table_col {
    enum Kind { Index, I32, U32, U16, Bits };
    Kind kind = Index;
    std::size_t field = 0;  // byte in the record (Bits: of the 16-bit flags word)
    unsigned shift = 0;     // Bits: first bit and mask of the field
    unsigned mask = 0;
    double min = 0, max = 0;
    bool write_always = true;            // Bits: written also when the value is the same
    bool shift_by_record = false;        // Bits: record k uses bit shift + k of one shared word
    std::function<QStringList()> items;  // Bits: combo items in the current language
    static Kx2fb_table_col number(Kind k, std::size_t field, double min, double max)
    {
        Kx2fb_table_col c;
        c.kind = k;
        c.field = field;
        c.min = min;
        c.max = max;
        return c;
    }
    static Kx2fb_table_col bits(std::size_t field, unsigned shift, unsigned mask, std::function<QStringList()> items)
    {
        Kx2fb_table_col c;
        c.kind = Bits;
        c.field = field;
        c.shift = shift;
        c.mask = mask;
        c.items = std::move(items);
        return c;
    }
};

class Kx2fb_table : public QObject {
public:
    // The grid in `into`, for image `image` (0 the drive, 1 the drive file), rows of
    // `row_height` pixels; writes of image 0 go through `write`.
    Kx2fb_table(QWidget* into, const char* name, int image, int row_height, void (*write)(void*));
    ~Kx2fb_table() override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    Kx2fb_table(const Kx2fb_table&) = delete;
    Kx2fb_table& operator=(const Kx2fb_table&) = delete;

    QTableWidget* grid = nullptr;
    Upanel *FlowPanel_rifpw_grid = nullptr, *FlowPanel_dat_grid_u32 = nullptr, *FlowPanel_dat_grid_u16 = nullptr,
           *Panel_CombBox_grid = nullptr;
    std::unique_ptr<MemoUpDwx<std::int32_t>> edit_i32;
    std::unique_ptr<MemoUpDwx<std::uint32_t>> edit_u32;
    std::unique_ptr<MemoUpDwx<std::uint16_t>> edit_u16;
    QComboBox* ComboBox_grid = nullptr;
    QTimer* Timer_chk = nullptr;  // grid supervision, 30 ms

    // Paints a cell (row 0: title row) into its rectangle.
    std::function<void(QPainter& p, int col, int row, const QRect& r)> draw;
    // Whether the table takes input: image 1, or image 0 while a drive answers.
    std::function<bool()> editable;
    // A combo choice about to be stored (column, record, item): false refuses it, the
    // combo then shows the stored value again and nothing is written.
    std::function<bool(int col, int record, int item)> accept;
    // After a combo choice was stored (column, record, value changed).
    std::function<void(int col, int record, bool changed)> stored;
    // After a numeric edit stored its value.
    std::function<void()> edited;
    // Image byte of a cell's field (record, column), for tables whose fields are not
    // laid out as records of the position table; unset: the position table's records.
    std::function<std::size_t(int record, int col)> locate;
    // The fieldbus whose dictionary names the cells in the editors' hints (an image
    // of another fieldbus shows no address).
    std::uint16_t hint_bus = KX2_BUS_MODBUS;

    // Entry rows of the grid (64 unless set).
    void set_records(int n);
    int records() const;

    // A new column layout (widths in pixels); hides the editors meanwhile.
    void set_columns(std::vector<Kx2fb_table_col> cols, const std::vector<int>& widths);
    const std::vector<Kx2fb_table_col>& columns() const { return cols_; }
    bool ready() const { return ready_; }
    // Entry row (1..64) and column of the current cell.
    int row() const { return grid->currentRow() + 1; }
    int col() const { return grid->currentColumn(); }
    void set_current(int row, int col);
    // The record field of a cell (row >= 1), in the frame's image.
    std::uint8_t* field(int row, int col) const;
    // The bit field of a Bits column of a record.
    unsigned bits(int record, int col) const;

    // Lays the column's editor over the current cell, bound to its field (or hides the
    // editors when the table takes no input now).
    void place();
    void hide_editors();
    // The editor shown now (a host panel), or null.
    QWidget* shown_editor() const;
    // One supervision step: a changed current cell places the editor again; a current
    // row scrolled out of view moves to the nearest wholly visible row.
    void supervise();
    // First and last wholly visible entry rows.
    std::pair<int, int> visible_rows() const;
    void repaint();
    // The editors and the grid's combo coloured and enabled for the edit state (the combo
    // by the access rule of `combo_field`, a field of image 0); then the editor is placed
    // again and the grid repainted.
    void set_state(std::uint8_t edit_state, const void* combo_field);
    // Whole grid height for `rows` entry rows below the title row.
    int height_for(int rows) const;
    // Grows the page (and its panel) until the grid and a margin below it lie inside:
    // the page style's group titles take more room than their layouts count.
    // Also whenever the grid moves later (texts and styles that settle after the pass).
    void fit_page(QWidget* page, QWidget* panel);

private:
    void refit();
    QWidget *fit_page_ = nullptr, *fit_panel_ = nullptr;
    bool fitting_ = false;
    void hide_editor(QWidget* w);
    void combo_changed(int item);
    bool refuse_text(QLineEdit* memo, double min, double max);

    int image_;
    void (*write_)(void*);
    std::vector<Kx2fb_table_col> cols_;
    bool ready_ = false;
    int seen_row_ = -1, seen_col_ = -1;
    bool placing_ = false;
};

struct Kx2fb_combo;
class Kx2fb_edit;

// A Modbus table page built by hand on the description page: its combo boxes and
// numeric edits, the table's grid, and its read groups, one list each (each entry a
// field of the image or a run-time value), the page naming the group in use
// (poll_group); the table's halves are read in turn with the list of `table_group`.
class Kx2fb_table_page : public Descpage {
public:
    Kx2fb_table_page(const Pagedesc& desc, int image, int table_group);
    ~Kx2fb_table_page() override;

    std::unique_ptr<Kx2fb_table> table;
    Kx2fb_table_poll table_poll;

protected:
    Kx2fb_combo* add_combo(QWidget* into, const char* panel, const char* box, std::size_t offset, int bit,
                           const Msg3* items, int count, int width);
    Kx2fb_edit* add_edit(QWidget* into, const char* panel, char type, std::size_t offset, double min, double max,
                         int width, unsigned decimals = 0);
    // The grid `name` as a row of `into`, `rows` entry rows of `row_height` pixels in sight.
    void add_table(QWidget* into, const char* name, int row_height, int rows);
    // Constructor only: the read groups 0, 1, ... in order.
    void add_lists(std::initializer_list<std::pair<const _Obj_Item*, int>> lists);
    bool rt_polled(std::size_t k) const override;
    bool read_list(const _Obj_Item* list, std::uint16_t count, std::uint8_t cls) override;
    // On show: the table halves' registers (drive page, a fieldbus of the page).
    void resolve_table();

    std::vector<std::unique_ptr<Kx2fb_combo>> combos_;
    std::vector<std::unique_ptr<Kx2fb_edit>> edits_;

private:
    int table_group_;
    std::vector<std::uint8_t> group_of_;  // read group of each run-time entry
};
