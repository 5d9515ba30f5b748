#include "link/Kx2scope.h"

_Osc_Link OscLink;

std::uint32_t fz_cmp_ring_advance(std::uint32_t n)
{
    OscLink.ring_w = (OscLink.ring_w + n) % OSC_RING_SIZE;
    OscLink.ring_fill = OscLink.ring_fill + n > OSC_RING_SIZE ? OSC_RING_SIZE : OscLink.ring_fill + n;
    return OscLink.ring_w;
}
