#pragma once
// Drive-size lists of the three KX2 product lines, with their sorted working
// copies. Image byte 1 holds the static index of the drive's size record.
#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)

// One drive size, 22 bytes.
struct _Size_Rec {
    std::uint16_t probe;     // current-probe full scale, 0.01 A
    std::uint16_t nominal;   // nominal current, 0.01 A (sort key)
    std::uint16_t peak;      // peak current, 0.01 A
    std::uint16_t t_max[2];  // over-temperature threshold per voltage class, 0.1 degree
    char name[12];           // NUL-terminated size name
};
static_assert(sizeof(_Size_Rec) == 22);
static_assert(offsetof(_Size_Rec, t_max) == 6 && offsetof(_Size_Rec, name) == 10);

// One entry of a sorted list: the record and its static index, 24 bytes.
struct _Size_Work {
    _Size_Rec rec;
    std::uint8_t index;
    std::uint8_t pad;
};
static_assert(sizeof(_Size_Work) == 24 && offsetof(_Size_Work, index) == 22);

#pragma pack(pop)

// Descriptor of one product line's list.
struct _Size_List {
    const _Size_Rec* table;
    _Size_Work* sorted;
    std::uint16_t count;
};

// The static tables (room for 11, 10 and 14 records; the records past the count
// are filler) and the descriptors of product lines 0, 1 and 2.
extern const _Size_Rec KX2size_tables_0[11];
extern const _Size_Rec KX2size_tables_1[10];
extern const _Size_Rec KX2size_tables_2[14];
extern const _Size_List KX2size_lists[3];

// The list of the current product line. It starts as line 0's list; the main
// window and the identification reply set it.
extern _Size_List KX2size_active;

// Builds the three sorted tables (stable by nominal current). Run once at start.
void KX2size_sort_lists();

// Position in the sorted table of `list` of the first entry with this static
// index, 0xFFFF when none has it.
std::uint16_t KX2size_find_index(const _Size_List& list, std::uint16_t static_index);

// The list descriptor of a product line (0, 1 or 2; any other value gives line 0).
const _Size_List& KX2size_list_of_line(unsigned line);

// Stable bottom-up merge sort of n entries by nominal current (exposed for tests).
void KX2size_merge_sort(_Size_Work* e, std::uint16_t n);
