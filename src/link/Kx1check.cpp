// State of the KX1 link's communication check.
#include "link/Kx1check.h"

std::atomic<std::uint8_t> KX1ser_check_active{0};
std::atomic<std::uint32_t> KX1ser_check_elapsed{0};
