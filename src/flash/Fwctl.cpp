// The control block of a KX2 firmware image: boot-program check, device patch,
// sealing of an application image, and the fit with the connected drive.
#include <algorithm>
#include <cstring>
#include <mutex>

#include "core/Globvar.h"
#include "flash/Aes.h"
#include "flash/Fwfile.h"
#include "flash/Fwkeys.h"

namespace {
// 17 characters and the closing NUL make 18 bytes, so the comparison also demands the terminator.
constexpr char boot_name[18] = "BOOT PROGRAM CTRL";
constexpr std::uint32_t BOOT_MARK = 649;
}  // namespace

void KX2flash_check_boot_ctl(_Fw_Img& img)
{
    const std::uint8_t* b = img.pages[0].data;
    const bool boot = img.page_count > 0 && img.start == FW_BOOT_START &&
                      std::memcmp(b + offsetof(_Fw_Ctl, boot_name), boot_name, sizeof boot_name) == 0 &&
                      fw_get32(b + offsetof(_Fw_Ctl, boot_mark)) == BOOT_MARK &&
                      (b[offsetof(_Fw_Ctl, boot_flags)] & 1) && b[offsetof(_Fw_Ctl, marker)] == 1;
    if (boot)
        img.kind |= KX2FLASH_BOOT_IMAGE;
    else
        img.kind &= std::uint8_t(~KX2FLASH_BOOT_IMAGE);
}

// Relies on the kind bit left by KX2flash_check_boot_ctl(), so that check has to run first.
// Setting {1, 4, 2} stores drive code 787587 and the size bytes 4 and 2.
bool KX2flash_patch_boot_ctl(_Fw_Img& img, const std::uint8_t setting[3])
{
    if (!(img.kind.load() & KX2FLASH_BOOT_IMAGE) || setting[0] >= KX2FLASH_DEVICE_COUNT)
        return false;
    std::uint8_t* b = img.pages[0].data;
    fw_put32(b + offsetof(_Fw_Ctl, drive_code), KX2flash_drive_codes[setting[0]]);
    b[offsetof(_Fw_Ctl, current_size)] = setting[1];
    b[offsetof(_Fw_Ctl, voltage_size)] = setting[2];
    return true;
}

// Starts behind the 128-byte control block, because the block holds this CRC itself. The pages
// must still be plain.
std::uint16_t KX2flash_code_crc(const _Fw_Img& img)
{
    std::uint16_t crc = fw_crc16(0xFFFF, img.pages[0].data + 128, FW_PAGE_SIZE - 128);
    const std::uint32_t count = std::min(img.page_count, FW_MAX_PAGES);
    for (std::uint32_t i = 1; i < count; ++i) {
        // Gaps between pages count as 0xFF; page addresses are 32-bit, so a gap is
        // bounded by the address space above an application image's start.
        const std::uint64_t next = std::uint64_t(img.pages[i - 1].address) + FW_PAGE_SIZE;
        // With 256-byte pages at 0x8000 and 0x8300, next is 0x8100 and 0x200 filler bytes go in.
        // The 64-bit sum keeps a page at 0xFFFFFF00 from wrapping next round to 0.
        if (img.pages[i].address > next)
            crc = fw_crc16_ff(crc, std::size_t(img.pages[i].address - next));
        crc = fw_crc16(crc, img.pages[i].data, FW_PAGE_SIZE);
    }
    return crc;
}

// The order matters: code CRC over plain pages, its range and value into the block, block CRC over
// bytes 0 to 125 (which include the code CRC at 24), copy to the spare page, enciphering last. A
// second run on the same image would compute its CRCs over enciphered data.
void KX2flash_seal_image(_Fw_Img& img)
{
    if (img.page_count == 0 || img.pages[0].address != FW_APP_START)
        return;
    std::uint8_t* b = img.pages[0].data;
    const std::uint16_t code = KX2flash_code_crc(img);
    fw_put32(b + offsetof(_Fw_Ctl, crc_start), img.start + 128);
    fw_put32(b + offsetof(_Fw_Ctl, crc_end), img.end);
    b[24] = std::uint8_t(code);
    b[25] = std::uint8_t(code >> 8);
    const std::uint16_t block = fw_crc16(0xFFFF, b, 126);
    b[126] = std::uint8_t(block);
    b[127] = std::uint8_t(block >> 8);
    img.spare().address = img.pages[0].address;
    // Only the 128-byte block is kept plain, the rest of the spare page is 0xFF.
    // KX2flash_write_cdx() fills the second half of the file header from it.
    std::memset(img.spare().data, 0xFF, FW_PAGE_SIZE);
    std::memcpy(img.spare().data, b, 128);
    AesSchedule ks;
    const FwKeys keys = flash_keys();
    aes_expand_key(ks, keys.page);
    for (std::uint32_t i = 0; i < img.page_count && i < FW_MAX_PAGES; ++i)
        for (std::uint32_t k = 0; k < FW_PAGE_SIZE; k += 16)
            aes_encrypt_block(img.pages[i].data + k, ks);
}

bool KX2flash_image_fits_code(const _Fw_Img& img, std::uint32_t drive_code)
{
    if (!img.loaded.load() || (img.kind.load() & KX2FLASH_DAT_FILE_MOT))
        return false;
    const auto* h = reinterpret_cast<const std::uint8_t*>(&img.hdr);
    // The same header word that the .cdx reader compares with the code table.
    return fw_get32(h + 188) == drive_code;
}

bool KX2flash_image_fits_drive()
{
    std::uint32_t code;
    {
        // The code is copied under the lock and compared after its release, so data_lock is held
        // for the read alone.
        std::lock_guard lk(kx2::L().data_lock);
        code = kx2::L().product_code;
    }
    return KX2flash_image_fits_code(KX2fw_img(), code);
}
