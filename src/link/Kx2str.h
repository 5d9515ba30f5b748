#pragma once
// Drive text messages of a KX2 drive: a printf-style format with its zero, then the
// packed arguments (little-endian; 4 bytes per integer, 8 with a length modifier;
// 4-byte floats, 8-byte doubles with a modifier; strings inline with their zero).
//
// Formatted by the bounded interpreter of Drvstr.h (its limits apply), never handed
// to the C library as a format.
#include <cstddef>
#include <cstdint>

// Formats msg (len bytes) into out (capacity out_size, at least 1); returns the
// number of characters written, without the terminating zero.
int KX2str_format_drive_msg(char* out, std::size_t out_size, const std::uint8_t* msg, std::size_t len);
bool KX2str_is_conversion(char c, char* out);
bool KX2str_set_modifier(char c, char* modifier);
