#pragma once
// KX1 serial link state kept in the family record.
#include <cstdint>

struct _Kx1_Link {
    std::uint8_t link_mode = 0;
};
