/*
 * Holds the selectable sampling periods of the drive families and turns a family and a list index
 * into an entry or a length in seconds. The length is computed from the entry that the lookup
 * returns, so both calls treat an index out of range alike.
 */
#include "core/Oscxvar.h"

namespace {
// KX1: milliseconds.
constexpr _Smp_Per kx1_periods[28] = {
    {1, "1", "ms"},     {2, "2", "ms"},     {3, "3", "ms"},     {4, "4", "ms"},     {5, "5", "ms"},
    {6, "6", "ms"},     {7, "7", "ms"},     {8, "8", "ms"},     {9, "9", "ms"},     {10, "10", "ms"},
    {20, "20", "ms"},   {50, "50", "ms"},   {80, "80", "ms"},   {100, "100", "ms"}, {200, "200", "ms"},
    {300, "300", "ms"}, {400, "400", "ms"}, {500, "500", "ms"}, {600, "600", "ms"}, {700, "700", "ms"},
    {800, "800", "ms"}, {900, "900", "ms"}, {1000, "1.0", "s"}, {1100, "1.1", "s"}, {1200, "1.2", "s"},
    {1300, "1.3", "s"}, {1400, "1.4", "s"}, {1500, "1.5", "s"},
};

// KX2: units of 100 us.
constexpr _Smp_Per kx2_periods[38] = {
    {1, "100", "us"},    {2, "200", "us"},    {3, "300", "us"},    {4, "400", "us"},    {5, "500", "us"},
    {6, "600", "us"},    {7, "700", "us"},    {8, "800", "us"},    {9, "900", "us"},    {10, "1.0", "ms"},
    {20, "2.0", "ms"},   {50, "5.0", "ms"},   {80, "8.0", "ms"},   {100, "10", "ms"},   {200, "20", "ms"},
    {300, "30", "ms"},   {400, "40", "ms"},   {500, "50", "ms"},   {600, "60", "ms"},   {700, "70", "ms"},
    {800, "80", "ms"},   {900, "90", "ms"},   {1000, "100", "ms"}, {1100, "110", "ms"}, {1200, "120", "ms"},
    {1300, "130", "ms"}, {1400, "140", "ms"}, {1500, "150", "ms"}, {2000, "200", "ms"}, {3000, "300", "ms"},
    {4000, "400", "ms"}, {5000, "500", "ms"}, {6000, "600", "ms"}, {7000, "700", "ms"}, {8000, "800", "ms"},
    {9000, "900", "ms"}, {10000, "1.0", "s"}, {15000, "1.5", "s"},
};
}  // namespace

// The family is the index; families 1 and 2 share one list. The counts must match the array
// lengths, as they are the only bound the lookup checks.
const _Smp_Per_Tab oscxset_period_tables[3] = {
    {kx1_periods, 28, 0.001},
    {kx2_periods, 38, 0.0001},
    {kx2_periods, 38, 0.0001},
};

const _Smp_Per* oscxset_period_entry(unsigned family, unsigned index)
{
    // Must come before the table access, which has three elements only.
    if (family > 2)
        return nullptr;
    const _Smp_Per_Tab& t = oscxset_period_tables[family];
    // The index is unsigned, so a -1 passed in becomes a huge number and also selects entry 0.
    return &t.list[index < t.count ? index : 0];
}

double oscxset_period_seconds(unsigned family, unsigned index)
{
    const _Smp_Per* p = oscxset_period_entry(family, index);
    // Example: family 1, index 10 has code 20, so 20 * 0.0001 = 0.002 s, shown as "2.0" "ms".
    return p ? p->code * oscxset_period_tables[family].seconds_per_unit : 0.0;
}
