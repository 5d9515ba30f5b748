/*
 * Holds the static drive-size tables and, for each, a copy sorted by probe current. The copies are
 * built on first use by KX1size_sorted, and each sorted record remembers its static index, which
 * KX1size_find_index searches for.
 */
#include "model/Kx1size.h"

namespace {
constexpr _Kx1_Size_Rec first_line[6] = {
    {{1007, 352, 705, 1000, 500, 100, 200, 100, 650, 700}, "2,5-5,0"},
    {{2013, 707, 1414, 1000, 500, 100, 200, 100, 750, 750}, "5,0-10,0"},
    {{2605, 1130, 2260, 1000, 500, 100, 200, 100, 750, 750}, "8,0-16,0"},
    {{2987, 1414, 2828, 1000, 500, 100, 200, 100, 850, 850}, "10,0-20,0"},
    {{4247, 1830, 3666, 1000, 500, 100, 200, 100, 850, 850}, "13,0-26,0"},
    {{5900, 2828, 5650, 1000, 500, 100, 200, 100, 650, 650}, "20,0-40,0"},
};
constexpr _Kx1_Size_Rec second_line[5] = {
    {{459, 212, 424, 200, 500, 100, 200, 100, 700, 700}, "1,5-3,0"},
    {{612, 282, 564, 200, 500, 100, 200, 100, 800, 800}, "2,0-4,0"},
    {{918, 424, 848, 200, 500, 100, 200, 100, 750, 750}, "3,0-6,0"},
    {{1225, 564, 1128, 200, 500, 100, 200, 100, 800, 800}, "4,0-8,0"},
    {{1838, 846, 1692, 200, 500, 100, 200, 100, 850, 850}, "6,0-12,0"},
};
}  // namespace

// The counts are written by hand and must follow the arrays above.
const _Kx1_Size_List KX1size_tables[2] = {{first_line, 6}, {second_line, 5}};

const _Kx1_Size_List& kx1size_list_of_line(unsigned line) { return KX1size_tables[line == 0 ? 0 : 1]; }

#include <algorithm>

namespace {
// Six places per list, enough for the longer one; a longer table needs this enlarged. The second
// list leaves its last place zeroed, so readers must stop at the count in KX1size_tables.
_Kx1_Size_Sorted sorted[2][6] = {};
bool sorted_done = false;

bool probe_less(const _Kx1_Size_Sorted& a, const _Kx1_Size_Sorted& b) { return a.rec.value[0] < b.rec.value[0]; }
}  // namespace

void KX1size_sort_lists()
{
    for (unsigned l = 0; l < 2; ++l) {
        const _Kx1_Size_List& list = KX1size_tables[l];
        _Kx1_Size_Sorted* s = sorted[l];
        const std::size_t n = list.count;
        for (std::size_t i = 0; i < n; ++i)
            s[i] = {list.recs[i], std::uint8_t(i)};
        // Bottom-up merge of runs of width 1, 2, 4 ...: equal probe currents keep their order.
        for (std::size_t width = 1; width < n; width *= 2)
            for (std::size_t lo = 0; lo + width < n; lo += 2 * width)
                std::inplace_merge(s + lo, s + lo + width, s + std::min(lo + 2 * width, n), probe_less);
    }
    sorted_done = true;
}

const _Kx1_Size_Sorted* KX1size_sorted(unsigned list)
{
    // The flag covers both lists, as one sort call builds them together.
    if (!sorted_done)
        KX1size_sort_lists();
    return sorted[list == 0 ? 0 : 1];
}

std::uint16_t KX1size_find_index(unsigned list, std::uint16_t static_index)
{
    const _Kx1_Size_Sorted* s = KX1size_sorted(list);
    const unsigned n = KX1size_tables[list == 0 ? 0 : 1].count;
    for (unsigned i = 0; i < n; ++i)
        if (s[i].index == static_index)
            return std::uint16_t(i);
    // Index 5 exists in the first list but not in the second, where it ends here.
    return 0xFFFF;
}
