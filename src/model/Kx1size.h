#pragma once
// Drive-size lists of the two KX1 drive lines.
#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)
// Size record, 32 bytes: probe, nominal and peak current (0.01 A), five further values,
// the maximum temperature for voltage class 0 and 1 (0.1 degree) and the size name.
struct _Kx1_Size_Rec {
    std::uint16_t value[10];
    char name[12];
};
#pragma pack(pop)
static_assert(sizeof(_Kx1_Size_Rec) == 32);

// One list: static table and record count.
struct _Kx1_Size_List {
    const _Kx1_Size_Rec* recs;
    std::uint16_t count;
};

// [0] first drive line (6 records), [1] any other line (5 records).
extern const _Kx1_Size_List KX1size_tables[2];

// List of a drive line of the settings: 0 the first, any other value the second.
const _Kx1_Size_List& kx1size_list_of_line(unsigned line);

// Working copy of a list sorted by probe current: the record and its index in the
// static table.
#pragma pack(push, 1)
struct _Kx1_Size_Sorted {
    _Kx1_Size_Rec rec;
    std::uint8_t index;
};
#pragma pack(pop)

// Builds the sorted copies of both lists (stable, ascending by the probe current).
void KX1size_sort_lists();
// The sorted copy of list 0 or 1 (built on first use when nobody sorted yet).
const _Kx1_Size_Sorted* KX1size_sorted(unsigned list);
// Position of a static index in the sorted copy of a list, 0xFFFF when absent.
std::uint16_t KX1size_find_index(unsigned list, std::uint16_t static_index);
