// Enciphered firmware image files (.cdx) of the KX1 family: read only.
#include "flash/Fwcdx_blocks.h"
#include "flash/Fwfile_kx1.h"

void (*KX1flash_zone_changed)() = nullptr;

int KX1flash_read_cdx(const std::string& file_name, _Kx1_Fw_Img& img, bool show)
{
    return fwcdx::read_cdx(file_name, img, show, KX1flash_zone_changed, [](const std::uint8_t* h, std::uint32_t n) {
        const std::uint32_t code = fw_get32_be(h + 192);
        return fw_get32(h + 20) == n && (code == KX1flash_drive_codes[0] || code == KX1flash_drive_codes[1]);
    });
}
