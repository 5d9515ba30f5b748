#pragma once
// The program's logo, a JPEG compiled into the program.
#include <cstddef>
#include <cstdint>

extern const std::uint8_t logo_jpeg[];
extern const std::size_t logo_jpeg_size;
