#pragma once
// The formatter behind the drive text messages of both families (Kx1str, Kx2str).
//
// A message is a printf-style format with its zero, then the packed arguments, one
// per conversion. The families differ only in how the arguments are packed, which
// _Drv_Args describes. The message is interpreted one conversion at a time, never
// handed to the C library as a format: only the conversions "cdieEfgGosuxXpn%" are
// known, flags that C leaves undefined for a conversion are dropped, '*' widths and
// precisions read no argument, widths and precisions are cut to 3 digits, %n prints
// and writes nothing, %p prints 0x and the hex value, every argument is read only
// within the message (from the first missing one on, conversions print nothing),
// %s prints at most 49 characters and the whole text is at most 299.
#include <cstddef>
#include <cstdint>

constexpr std::size_t DRVSTR_MAX_TEXT = 299;
constexpr std::size_t DRVSTR_MAX_STRING = 49;

// Argument packing of a family.
struct _Drv_Args {
    bool modifiers;     // L, h and l select the 8-byte forms (else they are skipped like flags)
    bool big_endian;    // multi-byte arguments high byte first
    bool float_single;  // a float without a modifier is a 4-byte single (else an 8-byte double)
};

// Formats msg (len bytes) into out (capacity out_size, at least 1; always
// terminated); returns the number of characters written, without the zero.
int drvstr_format(char* out, std::size_t out_size, const std::uint8_t* msg, std::size_t len, const _Drv_Args& args);
