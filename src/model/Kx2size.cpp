/*
 * Holds the drive sizes of the three product lines and makes a copy of each list ordered by
 * nominal current. Every copied record carries its static index, which links a position in the
 * sorted list back to the static table. KX2size_sort_lists has to run before KX2size_find_index,
 * since the working copies start zeroed and would match index 0 only.
 */
#include "model/Kx2size.h"

#include <cstring>

namespace {
constexpr _Size_Rec filler{0, 0xFFFF, 0, {0, 0}, "----"};
}

// Positions are the static indexes held in images, so existing records must keep their places.
// Nominal and peak are about 1.414 times the numbers in the name: "10,0-20,0" has 1414 and 2828.
const _Size_Rec KX2size_tables_0[11] = {
    {1007, 352, 705, {650, 700}, "2,5-5,0"},
    {2013, 707, 1414, {750, 750}, "5,0-10,0"},
    {2605, 1130, 2260, {750, 750}, "8,0-16,0"},
    {2987, 1414, 2828, {850, 850}, "10,0-20,0"},
    {4247, 1830, 3666, {850, 850}, "13,0-26,0"},
    {5900, 2828, 5650, {650, 650}, "20,0-40,0"},
    filler,
    filler,
    filler,
    filler,
    filler,
};

const _Size_Rec KX2size_tables_1[10] = {
    {459, 212, 424, {700, 700}, "1,5-3,0"},
    {612, 282, 564, {800, 800}, "2,0-4,0"},
    {918, 424, 848, {750, 750}, "3,0-6,0"},
    {1225, 564, 1128, {800, 800}, "4,0-8,0"},
    {1838, 846, 1692, {850, 850}, "6,0-12,0"},
    filler,
    filler,
    filler,
    filler,
    filler,
};

const _Size_Rec KX2size_tables_2[14] = {
    {489, 212, 424, {700, 750}, "1.5-3.0"},
    {985, 424, 849, {700, 750}, "3.0-6.0"},
    {1642, 707, 1414, {700, 750}, "5.0-10"},
    {1833, 849, 1697, {700, 750}, "6.0-12"},
    {3667, 1414, 2828, {700, 750}, "10-20"},
    {6111, 2828, 5657, {700, 750}, "20-40"},
    {10890, 4950, 9899, {700, 750}, "35-70"},
    {14559, 6364, 12728, {700, 750}, "45-90"},
    {23016, 10607, 21213, {700, 750}, "70-14"},
    filler,
    filler,
    filler,
    filler,
    filler,
};

namespace {
// The lengths must equal the counts in KX2size_lists, as sorting writes that many entries.
_Size_Work sorted_0[6] = {};
_Size_Work sorted_1[5] = {};
_Size_Work sorted_2[9] = {};
}  // namespace

const _Size_List KX2size_lists[3] = {
    {KX2size_tables_0, sorted_0, 6},
    {KX2size_tables_1, sorted_1, 5},
    {KX2size_tables_2, sorted_2, 9},
};

// A copy of the descriptor, but its pointers lead to the same arrays, so it sees the sorted
// entries.
_Size_List KX2size_active = {KX2size_tables_0, sorted_0, 6};

const _Size_List& KX2size_list_of_line(unsigned line) { return KX2size_lists[line < 3 ? line : 0]; }

namespace {
// Merges the sorted runs [a, b) and [b, c) in place; an entry of the right run
// moves ahead only when its key is strictly smaller.
void size_merge(_Size_Work* e, unsigned a, unsigned b, unsigned c)
{
    while (b < c && a < b) {
        // Keys 5, 9 | 3, 7: 3 is saved, 5 and 9 move up one place, 3 goes in front; later 7 moves
        // ahead of 9.
        if (e[a].rec.nominal > e[b].rec.nominal) {
            _Size_Work saved = e[b];
            std::memmove(&e[a + 1], &e[a], (b - a) * sizeof(_Size_Work));
            e[a] = saved;
            ++b;
        }
        ++a;
    }
}
}  // namespace

void KX2size_merge_sort(_Size_Work* e, std::uint16_t n)
{
    for (unsigned w = 1; w < n; w *= 2) {
        for (unsigned lo = 0; lo < n; lo += 2 * w) {
            unsigned mid = lo + w;
            // A run without a right neighbour stays as it is; with n = 5 and width 1, entry 4 was
            // already merged into the pair before it.
            if (mid >= n)
                break;
            unsigned hi = mid + w < n ? mid + w : n;
            // A trailing run shorter than the width joins the last full pair.
            if (hi < n && hi + w >= n) {
                size_merge(e, mid, hi, n);
                hi = n;
            }
            size_merge(e, lo, mid, hi);
        }
    }
}

void KX2size_sort_lists()
{
    for (const _Size_List& l : KX2size_lists) {
        for (std::uint16_t i = 0; i < l.count; ++i) {
            l.sorted[i].rec = l.table[i];
            l.sorted[i].index = std::uint8_t(i);
            l.sorted[i].pad = 0;
        }
        KX2size_merge_sort(l.sorted, l.count);
    }
}

std::uint16_t KX2size_find_index(const _Size_List& list, std::uint16_t static_index)
{
    // Callers must check for 0xFFFF, which also results when the index is not below the list's
    // count.
    if (!list.sorted)
        return 0xFFFF;
    for (std::uint16_t i = 0; i < list.count; ++i)
        if (list.sorted[i].index == static_index)
            return i;
    return 0xFFFF;
}
