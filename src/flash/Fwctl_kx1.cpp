// The control block of a KX1 firmware image: boot-program check, device patch and the
// fit with the connected drive.
#include <cstring>
#include <mutex>

#include "core/Globvar.h"
#include "flash/Fwfile_kx1.h"
#include "link/Sercom.h"

namespace {
constexpr char boot_name[18] = "BOOT PROGRAM CTRL";
constexpr std::uint32_t BOOT_MARK = 649;
constexpr std::uint32_t OFF_MARK = 580, OFF_CODE = 584, OFF_NAME = 596, OFF_SIZES = 628;

// Pages lie end to end, so with 128-byte pages offset 580 is byte 68 of page 4. The offset is not
// checked here; the caller keeps it inside the page area.
std::uint8_t image_byte(const _Kx1_Fw_Img& img, std::uint32_t offset)
{
    return img.pages[offset / KX1FW_PAGE_SIZE].data[offset % KX1FW_PAGE_SIZE];
}
}  // namespace

void KX1flash_check_boot_ctl(_Kx1_Fw_Img& img)
{
    bool boot = img.page_count > 0 && img.start == 0 && img.end < KX1FW_BOOT_END;
    if (boot) {
        // Bytes 580 to 687 straddle pages 4 and 5, so they are gathered into one run first; the
        // name then sits at 596 - 580 = 16.
        std::uint8_t b[108];
        for (std::uint32_t i = 0; i < sizeof b; ++i)
            b[i] = image_byte(img, OFF_MARK + i);
        boot = fw_get32_be(b) == BOOT_MARK && std::memcmp(b + (OFF_NAME - OFF_MARK), boot_name, sizeof boot_name) == 0;
    }
    // The kind is kept apart from the image, so the result lands in this shared flag whichever
    // image was passed in. The patch below reads it from there.
    if (boot)
        KX1fw_kind() |= KX1FLASH_BOOT_IMAGE;
    else
        KX1fw_kind() &= std::uint8_t(~KX1FLASH_BOOT_IMAGE);
}

bool KX1flash_patch_boot_ctl(_Kx1_Fw_Img& img, const std::uint8_t setting[3])
{
    if (!(KX1fw_kind().load() & KX1FLASH_BOOT_IMAGE) || setting[0] >= KX1FLASH_DEVICE_COUNT)
        return false;
    std::uint8_t code[4];
    fw_put32_be(code, KX1flash_drive_codes[setting[0]]);
    KX1flash_put_bytes(img, OFF_CODE, code, 4);
    // setting + 1 skips the device index; the two size bytes land at offsets 628 and 629.
    KX1flash_put_bytes(img, OFF_SIZES, setting + 1, 2);
    return true;
}

Kx1DriveFit KX1flash_drive_fit()
{
    const _Kx1_Ident id = KX1ser_ident();
    Kx1DriveFit d;
    d.code = id.product;
    d.loader = (Qx.kx1.link.stat_flags.load() & 0x01) != 0;
    d.cdx = (id.flags & 0x02) != 0;
    return d;
}

// A KX1FW_KESTA drive takes a .cdx image only when it reports its loader or .cdx support. With
// neither, only KX1flash_srec_fits() can hold, and the KX1FLASH_CDX bit keeps both from being true
// for one image.
bool KX1flash_image_fits(const _Kx1_Fw_Img& img, std::uint8_t kind, const Kx1DriveFit& d)
{
    if (!img.loaded.load() || !(kind & KX1FLASH_CDX))
        return false;
    const auto* h = reinterpret_cast<const std::uint8_t*>(&img.hdr);
    return fw_get32_be(h + 192) == d.code && (d.code != KX1FW_KESTA || d.loader || d.cdx);
}

bool KX1flash_srec_fits(const _Kx1_Fw_Img& img, std::uint8_t kind, const Kx1DriveFit& d)
{
    return img.loaded.load() && !(kind & KX1FLASH_CDX) && d.code == KX1FW_KESTA && !d.loader && !d.cdx;
}

bool KX1flash_image_fits_drive() { return KX1flash_image_fits(KX1fw_img(), KX1fw_kind().load(), KX1flash_drive_fit()); }
bool KX1flash_srec_fits_drive() { return KX1flash_srec_fits(KX1fw_img(), KX1fw_kind().load(), KX1flash_drive_fit()); }
