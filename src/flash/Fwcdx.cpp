// Enciphered firmware image files (.cdx) of the KX2 family.
#include <QFile>
#include <QGuiApplication>
#include <algorithm>
#include <cstring>
#include <vector>

#include "flash/Aes.h"
#include "flash/Fwfile.h"
#include "flash/Fwkeys.h"
#include "flash/Fwcdx_blocks.h"
#include "flash/Fwmsg.h"
#include "platform/Uix.h"

void (*KX2flash_zone_changed)() = nullptr;

using namespace fwcdx;

// Builds the file in place: the header and page addresses inside img are enciphered, written, then
// deciphered again, so nothing else may use img meanwhile. Page data and the spare page go out as
// they stand; KX2flash_seal_image() must have prepared both.
bool KX2flash_write_cdx(const std::string& file_name, _Fw_Img& img)
{
    if (QGuiApplication::instance())
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    const std::uint32_t n = std::min(img.page_count, FW_CDX_MAX_PAGES);
    std::uint8_t* h = hdr_bytes(img);
    std::memset(h, 0, sizeof img.hdr);
    std::memcpy(h + 128, img.spare().data, 128);
    fw_put32(h + 20, n);
    AesSchedule ks;
    const FwKeys keys = flash_keys();
    aes_expand_key(ks, keys.header);
    header_blocks(img, ks, true);
    address_blocks(img, n, ks, true);
    // Taken over the enciphered bytes, because the reader checks the file before deciphering
    // anything. With the XOR of all other words in word 0 the whole file XORs to zero: 0x1234 ^
    // 0x00FF gives 0x12CB, and adding that word gives 0.
    std::uint16_t check = xor_words(h + 2, 254);
    for (std::uint32_t i = 0; i < n; ++i)
        check ^= xor_words(reinterpret_cast<const std::uint8_t*>(&img.pages[i]), sizeof(_Fw_Page));
    h[0] = std::uint8_t(check);
    h[1] = std::uint8_t(check >> 8);

    bool ok = false;
    QFile f(QString::fromLocal8Bit(file_name.c_str()));
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        ok = f.write(reinterpret_cast<const char*>(h), sizeof img.hdr) == qint64(sizeof img.hdr);
        for (std::uint32_t i = 0; ok && i < n; ++i)
            ok = f.write(reinterpret_cast<const char*>(&img.pages[i]), sizeof(_Fw_Page)) == qint64(sizeof(_Fw_Page));
        // QFile buffers writes, so an error may show only at the flush. It stands first in the
        // expression to run even after a failed write.
        ok = f.flush() && ok;
        f.close();
    }
    // Back to plain header and addresses whatever happened to the file.
    aes_expand_key(ks, keys.header);
    header_blocks(img, ks, false);
    address_blocks(img, n, ks, false);
    if (QGuiApplication::instance())
        QGuiApplication::restoreOverrideCursor();
    return ok;
}

int KX2flash_read_cdx(const std::string& file_name, _Fw_Img& img, bool show)
{
    // The count worked out from the file size must equal the one the writer put at byte 20. Bytes
    // 130 and 188 are bytes 2 and 60 of the control block copied to 128.
    return read_cdx(file_name, img, show, KX2flash_zone_changed, [](const std::uint8_t* h, std::uint32_t n) {
        const std::uint32_t code = fw_get32(h + 188);
        const bool known =
            code == KX2flash_drive_codes[0] || code == KX2flash_drive_codes[1] || code == KX2flash_drive_codes[2];
        return fw_get32(h + 20) == n && h[130] == 1 && known;
    });
}
