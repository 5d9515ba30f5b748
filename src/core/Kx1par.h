#pragma once
// KX1 parameter image: byte layout as the PC holds it after the swap.
#include <cstdint>

#pragma pack(push, 1)
struct _Kx1_Par {
    std::uint8_t raw[2412];
};
#pragma pack(pop)
static_assert(sizeof(_Kx1_Par) == 2412);
