/*
 * Classifies format characters of drive messages and passes whole messages to drvstr_format with
 * the KX2 argument layout.
 */
#include "link/Kx2str.h"

#include <cstring>

#include "link/Drvstr.h"

bool KX2str_is_conversion(char c, char* out)
{
    // Zero is tested first because strchr would find the string's own terminator.
    if (!c || !std::strchr("cdieEfgGosuxXpn%", c))
        return false;
    if (out)
        *out = c;
    return true;
}

bool KX2str_set_modifier(char c, char* modifier)
{
    if (c != 'L' && c != 'h' && c != 'l')
        return false;
    *modifier = c;
    return true;
}

int KX2str_format_drive_msg(char* out, std::size_t out_size, const std::uint8_t* msg, std::size_t len)
{
    // little-endian; 4-byte integers and singles, 8-byte ones with a length modifier
    static constexpr _Drv_Args kx2{true, false, true};
    return drvstr_format(out, out_size, msg, len, kx2);
}
