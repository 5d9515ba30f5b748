/*
 * Builds S-record texts, KX1 .cdx bytes and boot-data bytes in memory, and moves them to and from
 * disk unchanged. The S-record builders pass plain data to srec_line, which adds length and
 * checksum. kx1_cdx_bytes works in a fixed order: plain image, enciphering, then the check word
 * over the result. The last two functions run a simulated drive behind the link: the port goes
 * into SetDat before the threads start, and the threads stop before the pty goes.
 */
#include "fwfixture.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>

#include "flash/Fwcdx_blocks.h"
#include "flash/Fwimg_kx1.h"
#include "core/Globvar.h"
#include "link/Sercom.h"
#include "sim/Kx1sim.h"

std::string srec_line(int type, std::uint32_t address, const std::vector<std::uint8_t>& data)
{
    // Address width in bytes. Types 3 and 7 fall through to 4.
    const int aw = (type == 1 || type == 9 || type == 0 || type == 5) ? 2 : (type == 2 || type == 8) ? 3 : 4;
    // The count covers address, data and checksum byte and must fit two hex digits, so a type 3
    // line takes at most 250 data bytes.
    const int count = aw + int(data.size()) + 1;
    std::string s = "S" + std::to_string(type);
    char hex[3];
    unsigned sum = unsigned(count);
    std::snprintf(hex, sizeof hex, "%02X", count);
    s += hex;
    for (int i = aw - 1; i >= 0; --i) {
        const unsigned b = (address >> (8 * i)) & 0xFF;
        sum += b;
        std::snprintf(hex, sizeof hex, "%02X", b);
        s += hex;
    }
    for (std::uint8_t b : data) {
        sum += b;
        std::snprintf(hex, sizeof hex, "%02X", b);
        s += hex;
    }
    // Ones' complement of the low byte of the sum. Type 1, address 0, data AA BB: 05 + AA + BB =
    // 16A, so the line ends in 95.
    std::snprintf(hex, sizeof hex, "%02X", (~sum) & 0xFF);
    s += hex;
    return s + "\r\n";
}

void write_text(const std::string& path, const std::string& text)
{
    // Binary mode keeps CR LF and lone LF exactly as the test wrote them.
    std::ofstream f(path, std::ios::binary);
    f << text;
}

// A file that cannot be opened gives an empty vector.
std::vector<std::uint8_t> read_bytes(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), {}};
}

void write_bytes(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    std::ofstream f(path, std::ios::binary);
    f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

std::string app_srec(int pages, std::uint32_t code)
{
    std::string s = srec_line(0, 0, {'a', 'p', 'p'});
    for (int p = 0; p < pages; ++p)
        for (int off = 0; off < 256; off += 32) {
            std::vector<std::uint8_t> d(32);
            for (int i = 0; i < 32; ++i)
                d[std::size_t(i)] = std::uint8_t(p * 7 + off + i);
            if (p == 0 && off == 0)
                d[2] = 1;  // marker
            if (p == 0 && off == 32) {
                for (int k = 0; k < 4; ++k)
                    d[std::size_t(28 + k)] = std::uint8_t(code >> (8 * k));  // block offset 60
            }
            s += srec_line(3, 0xFFF80000u + std::uint32_t(p * 256 + off), d);
        }
    return s + srec_line(7, 0xFFF80000u, {});
}

std::string boot_srec(std::uint8_t marker, const std::vector<std::uint32_t>& pages)
{
    std::vector<std::uint8_t> block(128, 0);
    block[2] = marker;
    // 649 is 0x0289, stored low byte first as 89 02.
    block[56] = 649 & 0xFF;
    block[57] = 649 >> 8;
    block[70] = 1;
    const char name[] = "BOOT PROGRAM CTRL";
    // 17 characters and the closing zero, so the name fills offsets 72 to 89.
    for (int i = 0; i < 18; ++i)
        block[std::size_t(72 + i)] = std::uint8_t(name[i]);
    std::string s;
    for (int off = 0; off < 128; off += 32)
        s += srec_line(3, 0xFFFFC000u + std::uint32_t(off),
                       std::vector<std::uint8_t>(block.begin() + off, block.begin() + off + 32));
    for (std::uint32_t page : pages)
        for (std::uint32_t off = 0; off < 256; off += 32) {
            std::vector<std::uint8_t> d(32);
            for (std::uint32_t i = 0; i < 32; ++i)
                d[i] = boot_page_byte(page + off + i);
            s += srec_line(3, page + off, d);
        }
    return s + srec_line(7, 0xFFFFC000u, {});
}

std::vector<std::uint8_t> kx1_cdx_bytes(int pages, std::uint32_t code, bool le_code)
{
    auto img = std::make_unique<_Kx1_Fw_Img>();
    auto* h = reinterpret_cast<std::uint8_t*>(&img->hdr);
    fw_put32(h + 20, std::uint32_t(pages));
    if (le_code)
        fw_put32(h + 192, code);
    else
        fw_put32_be(h + 192, code);
    for (int p = 0; p < pages; ++p) {
        img->pages[p].address = std::uint32_t(p) * 128;
        for (int i = 0; i < 128; ++i)
            img->pages[p].data[i] = std::uint8_t(p * 3 + i);
    }
    // Enciphering works in place, so the header fields and page addresses must be complete before
    // this point.
    AesSchedule ks;
    aes_expand_key(ks, flash_keys().header);
    fwcdx::header_blocks(*img, ks, true);
    fwcdx::address_blocks(*img, std::uint32_t(pages), ks, true);
    std::vector<std::uint8_t> out(h, h + 256);
    for (int p = 0; p < pages; ++p) {
        const auto* r = reinterpret_cast<const std::uint8_t*>(&img->pages[p]);
        out.insert(out.end(), r, r + sizeof(_Kx1_Fw_Page));
    }
    // Computed last, over the enciphered bytes, leaving out the two bytes that receive it.
    const std::uint16_t x = fwcdx::xor_words(out.data() + 2, out.size() - 2);
    out[0] = std::uint8_t(x);
    out[1] = std::uint8_t(x >> 8);
    return out;
}

std::vector<std::uint8_t> kx1_boot_data_file()
{
    std::vector<std::uint8_t> f;
    const std::uint32_t sizes[4] = {2172, 985, 1297, 1429};
    for (int k = 0; k < 4; ++k) {
        // High byte first: 2172 becomes 00 00 08 7C. The whole file has 16 + 5883 = 5899 bytes.
        for (int b = 3; b >= 0; --b)
            f.push_back(std::uint8_t(sizes[k] >> (8 * b)));
        for (std::uint32_t i = 0; i < sizes[k]; ++i)
            f.push_back(std::uint8_t(0x10 * (k + 1) + i * 3));
    }
    return f;
}

std::string kx1_serve_and_start(Kx1Sim& sim)
{
    const std::string port = kx1sim_serve_pty(sim);
    if (port.empty())
        return port;
    // Clearing first and copying at most size - 1 bytes keeps the port name zero-terminated.
    std::memset(SetDat.com_port, 0, sizeof SetDat.com_port);
    std::memcpy(SetDat.com_port, port.c_str(), std::min(port.size(), sizeof SetDat.com_port - 1));
    KX1ser_start_threads();
    return port;
}

void kx1_stop_served(const std::string& port)
{
    KX1ser_stop();
    kx1sim_stop_pty(port);
}
