#pragma once
// KX2 link state kept in the family record: device list, link flags and send queue.
#include <cstdint>

struct _Kx2_Link {
    std::uint8_t link_mode = 0;
    std::uint8_t link_state = 0;
};
