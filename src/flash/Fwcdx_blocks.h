#pragma once
// The enciphered parts of a .cdx file, shared by both families' readers (and the KX2
// writer): header bytes 16..255 and the page addresses, four to a block.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "flash/Aes.h"
#include "flash/Fwimg.h"
#include "flash/Fwkeys.h"
#include "flash/Fwmsg.h"
#include "platform/Uix.h"
#include <QFile>
#include <string>
#include <type_traits>

namespace fwcdx {

template <class Img>
std::uint8_t* hdr_bytes(Img& img)
{
    return reinterpret_cast<std::uint8_t*>(&img.hdr);
}

template <class Img>
void header_blocks(Img& img, const AesSchedule& ks, bool encipher)
{
    for (int off = 16; off < 256; off += 16)
        encipher ? aes_encrypt_block(hdr_bytes(img) + off, ks) : aes_decrypt_block(hdr_bytes(img) + off, ks);
}

// The page addresses four at a time as one block; the filler words of the last block
// go to (encipher) or come from (decipher) the header's spill area.
template <class Img>
void address_blocks(Img& img, std::uint32_t n, const AesSchedule& ks, bool encipher)
{
    std::uint8_t* h = hdr_bytes(img);
    if (encipher) {
        h[2] = 0;
        h[3] = 0;
        std::memset(h + 4, 0, 12);
    }
    for (std::uint32_t first = 0; first < n; first += 4) {
        std::uint8_t block[16];
        for (std::uint32_t k = 0; k < 4; ++k) {
            const std::uint32_t i = first + k;
            std::uint32_t word = 0;
            if (i < n)
                word = img.pages[i].address;
            else if (!encipher)
                word = fw_get32(h + 4 + 4 * (i - n));
            fw_put32(block + 4 * k, word);
        }
        encipher ? aes_encrypt_block(block, ks) : aes_decrypt_block(block, ks);
        for (std::uint32_t k = 0; k < 4; ++k) {
            const std::uint32_t i = first + k;
            if (i < n)
                img.pages[i].address = fw_get32(block + 4 * k);
            else if (encipher)
                fw_put32(h + 4 + 4 * (i - n), fw_get32(block + 4 * k));
        }
        if (encipher && first + 4 > n) {
            h[2] = std::uint8_t(first + 4 - n);
            h[3] = 0;
        }
    }
}

inline std::uint16_t xor_words(const std::uint8_t* p, std::size_t bytes)
{
    std::uint16_t x = 0;
    for (std::size_t i = 0; i + 1 < bytes; i += 2)
        x ^= std::uint16_t(p[i] | (p[i + 1] << 8));
    return x;
}

// Reads a .cdx file of either family into its image; header_ok(deciphered header,
// record count) holds the family's header checks. On a failure the start and end are
// cleared and zone_changed (when set) redraws the flash window's zone picture.
template <class Img, class HeaderOk>
int read_cdx(const std::string& file_name, Img& img, bool show, void (*zone_changed)(), HeaderOk header_ok)
{
    using Page = std::remove_reference_t<decltype(img.pages[0])>;
    const auto failed = [&](Msg3* text) {
        img.age_read = fw_file_age(file_name);
        img.start = 0;
        img.end = 0;
        if (zone_changed)
            zone_changed();
        if (show && text)
            ui_message_box(nullptr, msg3(*text), msg3(msg_caption_attention), UI_ICON_WARNING, UI_OK);
        return 0;
    };
    QFile f(QString::fromLocal8Bit(file_name.c_str()));
    if (file_name.empty() || !f.exists() || !f.open(QIODevice::ReadOnly)) {
        img.age_read = -1;
        return 0;
    }
    const qint64 size = f.size();
    // XOR check over the whole words of the file, read in pieces of 1,024 bytes.
    std::uint16_t x = 0;
    {
        char piece[1024];
        qint64 got;
        while ((got = f.read(piece, sizeof piece)) > 0)
            x ^= xor_words(reinterpret_cast<const std::uint8_t*>(piece), std::size_t(got));
    }
    if (x != 0)
        return failed(&fwm_cdx_checksum);
    if (size < qint64(sizeof(_Cdx_Hdr) + sizeof(Page)))
        return failed(&fwm_cdx_corrupt);
    const qint64 n64 = (size - qint64(sizeof(_Cdx_Hdr))) / qint64(sizeof(Page));
    if (n64 > qint64(FW_CDX_MAX_PAGES))
        return failed(&fwm_cdx_corrupt);
    const std::uint32_t n = std::uint32_t(n64);
    f.seek(0);
    std::uint8_t* h = hdr_bytes(img);
    if (f.read(reinterpret_cast<char*>(h), sizeof img.hdr) != qint64(sizeof img.hdr))
        return failed(&fwm_cdx_corrupt);
    const qint64 body = qint64(n) * qint64(sizeof(Page));
    if (f.read(reinterpret_cast<char*>(img.pages), body) != body)
        return failed(&fwm_cdx_corrupt);
    AesSchedule ks;
    const FwKeys keys = flash_keys();
    aes_expand_key(ks, keys.header);
    header_blocks(img, ks, false);
    if (!header_ok(h, n))
        return failed(&fwm_cdx_corrupt);
    img.page_count = n;
    address_blocks(img, n, ks, false);
    img.start = img.pages[0].address;
    img.end = img.pages[n - 1].address;
    img.span = img.end - img.start;
    img.age_read = fw_file_age(file_name);
    return 1;
}

}  // namespace fwcdx
