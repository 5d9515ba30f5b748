// Homing-method lists of both families.
#include "model/Homing.h"

#include <iterator>

// Converts homing method numbers to list positions and back, where the list skips some numbers.
// One family searches this table; the other shifts past the gaps by arithmetic, so its two
// functions must change together.
const std::int8_t KX2homing_methods[36] = {-4, -3, -2, -1, 0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13,
                                           14, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 33, 34, 35};

int KX2get_homing_index(int method)
{
    for (int i = 0; i < int(std::size(KX2homing_methods)); ++i)
        if (KX2homing_methods[i] == method)
            return i;
    return 4;
}

int KX2get_homing_method(int position)
{
    if (position < 0 || position >= int(std::size(KX2homing_methods)))
        return 0;
    return KX2homing_methods[position];
}

int KX1get_homing_index(int method)
{
    if (method < 15)
        return method;
    // The skipped 15 and 16 shift by two: 17 becomes 15 and 30 becomes 28.
    if (method <= 30)
        return method - 2;
    return method - 4;
}

int KX1get_homing_method(int position)
{
    if (position >= 15 && position <= 28)
        return position + 2;
    if (position > 28)
        return position + 4;
    return position;
}
