#include "link/Kx1str.h"

#include <cstring>

#include "link/Drvstr.h"

bool KX1str_is_conversion(char c) { return c != 0 && std::strchr("cdieEfgGosuxXpn%", c) != nullptr; }

int KX1str_format_drive_msg(char* out, std::size_t out_size, const unsigned char* msg, std::size_t len)
{
    // high byte first; 4-byte integers, 8-byte doubles, no length modifiers
    static constexpr _Drv_Args kx1{false, true, false};
    return drvstr_format(out, out_size, msg, len, kx1);
}
