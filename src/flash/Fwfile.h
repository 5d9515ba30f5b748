#pragma once
// Firmware files of the KX2 family: the S-record reader, the control block (boot
// check, device patch, sealing, fit check) and the .cdx reader and writer.
//
// Every count and address taken from a file is checked against the page area before
// use; a file that does not pass shows its message (where the reader shows messages)
// and gives result 0. The caller (the flash window's loader) sets the file-loaded flag
// and kind bit 0 from the result.
#include <cstdint>
#include <string>

#include "flash/Fwimg.h"

// Drive type codes by device index.
constexpr std::uint32_t KX2flash_drive_codes[3] = {787556, 787587, 787600};
constexpr int KX2FLASH_DEVICE_COUNT = 3;

// Reads a Motorola S-record file into the image (256-byte pages); 1 when the image is
// usable. In the debug service mode (Qx.cm.boot_debug) an application image is sealed
// and written as a .cdx file beside the S-record file, and an image below the
// application start is refused.
int KX2flash_read_srec(const std::string& file_name, _Fw_Img& image);

// Sets kind bit 1 for a boot-program image, else clears it.
void KX2flash_check_boot_ctl(_Fw_Img& image);
// Writes the device setting (device index, current-size index, voltage-size index)
// into a boot-program image's block; false, and nothing written, when the image is no
// boot-program image or the device index lies beyond the code table.
bool KX2flash_patch_boot_ctl(_Fw_Img& image, const std::uint8_t device_setting[3]);
// Fills the CRC fields of an application image's block, keeps the plain page 0 in the
// spare page and enciphers all page data with the page key.
void KX2flash_seal_image(_Fw_Img& image);
// The CRC of the code area as sealing computes it.
std::uint16_t KX2flash_code_crc(const _Fw_Img& image);
// A loaded .cdx image whose block names the connected drive's type code.
bool KX2flash_image_fits_drive();
bool KX2flash_image_fits_code(const _Fw_Img& image, std::uint32_t drive_code);

// .cdx files. The writer returns false when the file could not be written; the image
// in memory is restored either way.
bool KX2flash_write_cdx(const std::string& file_name, _Fw_Img& image);
int KX2flash_read_cdx(const std::string& file_name, _Fw_Img& image, bool show_messages);
// Called by the .cdx reader after a failure (start and end were cleared): the flash
// window redraws its zone picture when it is open.
extern void (*KX2flash_zone_changed)();
