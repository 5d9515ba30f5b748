#pragma once
// Firmware files of the KX1 family: the dense S-record reader, the boot-control check
// and device patch, the fit checks, and the .cdx reader.
//
// A file that would place data outside the page area (records below the start, or
// beyond 2,400 pages) is refused with the address message; a device index beyond the
// code table is refused by the patch.
#include <cstdint>
#include <string>

#include "flash/Fwimg_kx1.h"

constexpr std::uint32_t KX1flash_drive_codes[2] = {KX1FW_KESTA, KX1FW_BRANOL};
constexpr int KX1FLASH_DEVICE_COUNT = 2;

// Reads a Motorola S-record file into the KX1 image (128-byte pages, data below
// 0x40000 only, placed by offset from the first record's address, a terminator record
// after the last page); 1 when the image is usable.
int KX1flash_read_srec(const std::string& file_name, _Kx1_Fw_Img& image);
// Copies bytes into the image at a byte offset from its start, across page records.
// False, and nothing written, when they would run past the page area.
bool KX1flash_put_bytes(_Kx1_Fw_Img& image, std::uint32_t offset, const std::uint8_t* bytes, std::uint32_t count);

// Sets kind bit 1 for a boot-program image (start 0, end below 0x2000, 649 at offset
// 580 and "BOOT PROGRAM CTRL" at 596), else clears it.
void KX1flash_check_boot_ctl(_Kx1_Fw_Img& image);
// Writes the device setting into a boot-program image; false, and nothing written, for
// an image without kind bit 1 or a device index beyond the code table.
bool KX1flash_patch_boot_ctl(_Kx1_Fw_Img& image, const std::uint8_t device_setting[3]);

// What the fit checks know of the connected drive.
struct Kx1DriveFit {
    std::uint32_t code = 0;
    bool loader = false;  // the drive reports its boot loader
    bool cdx = false;     // its identification marks .cdx support
};
// The connected drive, from the link's records.
Kx1DriveFit KX1flash_drive_fit();
bool KX1flash_image_fits(const _Kx1_Fw_Img& image, std::uint8_t kind, const Kx1DriveFit& drive);
bool KX1flash_srec_fits(const _Kx1_Fw_Img& image, std::uint8_t kind, const Kx1DriveFit& drive);
bool KX1flash_image_fits_drive();
bool KX1flash_srec_fits_drive();

// Reads a KX1 .cdx file (132-byte records, big-endian drive code at header offset 192).
int KX1flash_read_cdx(const std::string& file_name, _Kx1_Fw_Img& image, bool show_messages);
// Called by the .cdx reader after a failure: the flash window redraws its zone picture.
extern void (*KX1flash_zone_changed)();
