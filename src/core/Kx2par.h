#pragma once
// KX2 parameter image and drive identification: byte layouts held by the drive
// and in drive files.
#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)

// Drive identification, 25 bytes; bytes 1..25 of every file the program writes.
struct _Drv_Id {
    std::uint8_t line_code;     // drive-line code
    char type_name[15];
    std::uint8_t ver_major;     // data version
    std::uint8_t ver_minor;
    std::uint8_t file_kind;     // 1 drive, 2 motor, 3 factor, 4 cam file
    std::uint8_t reserved[6];
};
static_assert(sizeof(_Drv_Id) == 25);
static_assert(offsetof(_Drv_Id, ver_major) == 16 && offsetof(_Drv_Id, file_kind) == 18);

// The whole KX2 parameter set, 8,184 bytes, little-endian.
struct _Kx2_Par {
    std::uint8_t raw[8184];
};
#pragma pack(pop)
static_assert(sizeof(_Kx2_Par) == 8184);
