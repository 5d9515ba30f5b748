#pragma once
// Text messages of KX1 drives: a printf-style format followed by its arguments, integers
// as 4 bytes and floating values as 8-byte doubles, high byte first, strings with their
// zero; no length modifiers. Formatted by the bounded interpreter of Drvstr.h, never
// handed to the C library as a format, so a message can neither read nor write outside
// itself.
#include <cstddef>

// Formats `msg` (`len` bytes) into `out` (always terminated). Returns the characters written.
int KX1str_format_drive_msg(char* out, std::size_t out_size, const unsigned char* msg, std::size_t len);

// True for the 16 conversion characters "cdieEfgGosuxXpn%".
bool KX1str_is_conversion(char c);
