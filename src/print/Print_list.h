#pragma once
// The print store: the one current list of print lines that the print-list builders
// append to, and the page index that pagination builds over it. A new print starts by
// clearing the list; the index points into the list, so it is meaningful only from
// one pagination to the next clearing of the lines.
#include <cstdint>

// One print line. Kinds: 0 parameter row, 1 table cell, 2 column header, 3 table
// header, 4 section title, 5 group title.
struct _Prn_Line {
    _Prn_Line* next;
    char code[16];
    char desc[70];
    char value[70];
    char unit[20];
    std::uint32_t value_color;  // 0x00BBGGRR
    std::uint8_t align;         // 0 left, 1 right, 2 centred (section titles)
    std::int32_t tab_index;     // table cell: position in its table, from 0
    std::int32_t tab_count;     // table cell: cells of its table
    std::int16_t tab_cols;      // table cell and table header: columns
    std::uint8_t kind;
};

// One entry of the page index.
struct _Prn_Page {
    _Prn_Page* next;
    _Prn_Line* first_line;
    std::int32_t page_no;  // from 1
};

enum : std::uint8_t {
    PRN_ROW = 0,
    PRN_CELL = 1,
    PRN_COL_HEADER = 2,
    PRN_TAB_HEADER = 3,
    PRN_SECTION = 4,
    PRN_GROUP = 5
};

extern _Prn_Line* print_list_head;
extern _Prn_Line* print_list_tail;
extern _Prn_Page* print_page_head;
extern _Prn_Page* print_page_tail;

// Appends a line. A text (any may be null) is copied only when it fits its field with
// its NUL; a text too long leaves the field empty, it is never cut.
void print_list_add_line(const char* code, const char* desc, const char* value, const char* unit, std::uint8_t align,
                         std::uint32_t value_color, std::int32_t tab_index, std::int32_t tab_count,
                         std::int16_t tab_cols, std::uint8_t kind);
void print_list_clear_lines();
void print_list_add_page(_Prn_Line* first_line, std::int32_t page_no);
void print_list_clear_pages();
// First line of a page; null for a page not in the index.
_Prn_Line* print_list_page_first_line(std::int32_t page_no);
// The line n further on, stopping at the last line of the list (null only for a null line).
_Prn_Line* print_list_skip_lines(_Prn_Line* line, std::uint16_t n);
