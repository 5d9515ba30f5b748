#pragma once
// The KX2 firmware page image: the firmware the flash window is about to program,
// as a list of 256-byte pages with their flash addresses, its control block and the
// header of the .cdx file it came from or went to, plus the state of the file watch.
//
// Threads: the readers and the watch run on the GUI thread; during a programming run
// the link thread reads pages, page count, addresses and kind bits. The windows keep
// the load buttons disabled while a run is in progress, so nothing replaces the pages
// under a running step; the flags the link thread tests are atomics.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

constexpr std::uint32_t FW_PAGE_SIZE = 256;
constexpr std::uint32_t FW_MAX_PAGES = 2400;
constexpr std::uint32_t FW_CDX_MAX_PAGES = 2399;  // a .cdx file holds fewer than 2,400 records
constexpr std::uint32_t FW_APP_START = 0xFFF80000u;
constexpr std::uint32_t FW_BOOT_START = 0xFFFFC000u;
constexpr std::uint32_t FW_FLASH_SIZE = 0x80000u;

// Image kind bits.
enum : std::uint8_t {
    KX2FLASH_DAT_FILE_MOT = 0x01,  // plain S-record image (boot mode of the microcontroller)
    KX2FLASH_BOOT_IMAGE = 0x02,    // boot-program image
    KX2FLASH_DRIVE_DATA = 0x08,    // drive data refreshed (identification, image read)
};

#pragma pack(push, 1)
// One page: flash address (little-endian), then its data.
struct _Fw_Page {
    std::uint32_t address;
    std::uint8_t data[FW_PAGE_SIZE];
};
static_assert(sizeof(_Fw_Page) == 260);

// The control block: the first 128 bytes of the image. Only the named fields are
// read or written; the reserved bytes come with the firmware.
struct _Fw_Ctl {
    std::uint8_t res0[2];
    std::uint8_t marker;  // 1 in every valid block
    std::uint8_t res3[13];
    std::uint32_t crc_start;  // image start + 128
    std::uint32_t crc_end;    // image end address
    std::uint16_t crc_code;   // CRC-16/MODBUS of the code area
    std::uint8_t res26[30];
    std::uint32_t boot_mark;   // 649 in a boot-program image
    std::uint32_t drive_code;  // drive type code
    std::uint8_t res64[6];
    std::uint8_t boot_flags;  // bit 0 in a boot-program image
    std::uint8_t res71;
    char boot_name[18];  // "BOOT PROGRAM CTRL" and its zero byte
    std::uint8_t res90[14];
    std::uint8_t current_size;
    std::uint8_t voltage_size;
    std::uint8_t res106[20];
    std::uint16_t crc_block;  // CRC-16/MODBUS of bytes 0..125
};
static_assert(sizeof(_Fw_Ctl) == 128);
static_assert(offsetof(_Fw_Ctl, marker) == 2 && offsetof(_Fw_Ctl, crc_start) == 16);
static_assert(offsetof(_Fw_Ctl, crc_end) == 20 && offsetof(_Fw_Ctl, crc_code) == 24);
static_assert(offsetof(_Fw_Ctl, boot_mark) == 56 && offsetof(_Fw_Ctl, drive_code) == 60);
static_assert(offsetof(_Fw_Ctl, boot_flags) == 70 && offsetof(_Fw_Ctl, boot_name) == 72);
static_assert(offsetof(_Fw_Ctl, current_size) == 104 && offsetof(_Fw_Ctl, voltage_size) == 105);
static_assert(offsetof(_Fw_Ctl, crc_block) == 126);

// Header of a .cdx file. Bytes 16..255 are enciphered with the header key.
struct _Cdx_Hdr {
    std::uint16_t check;       // makes the XOR of all 16-bit words of the file 0
    std::uint16_t spill;       // number of filler words at offset 4 (0..3)
    std::uint32_t filler[3];   // enciphered filler words of the last address block
    std::uint8_t zero16[4];    // 0
    std::uint32_t page_count;  // n
    std::uint8_t zero24[104];
    _Fw_Ctl ctl;  // control block of the image (sealed, plain before encipherment)
};
#pragma pack(pop)
static_assert(sizeof(_Cdx_Hdr) == 256);
static_assert(offsetof(_Cdx_Hdr, spill) == 2 && offsetof(_Cdx_Hdr, filler) == 4);
static_assert(offsetof(_Cdx_Hdr, page_count) == 20 && offsetof(_Cdx_Hdr, ctl) == 128);
static_assert(offsetof(_Cdx_Hdr, ctl) + offsetof(_Fw_Ctl, drive_code) == 188);

// The KX2 firmware image.
struct _Fw_Img {
    // file watch
    std::int32_t age_now = 0;     // modification stamp at the last watch, 0 while missing
    std::int32_t age_load = 0;    // stamp taken by the loader after a successful read
    std::int32_t age_read = 0;    // stamp the readers record when they finish with a file
    std::int64_t watch_tick = 0;  // ms of the last watch
    std::int8_t file_state = 0;   // 0 no file named, 1 missing, 2 changed, 3 loaded and unchanged
    std::int8_t shown_state = 0;  // file state when the file line was last drawn
    std::uint8_t watch_started = 0;
    std::uint16_t change_count = 0;
    std::atomic<std::uint8_t> loaded{0};  // a read succeeded; every user of the pages tests it
    _Cdx_Hdr hdr{};                       // header of the last .cdx file read or written
    _Fw_Page pages[FW_MAX_PAGES + 1]{};   // the last one: the plain copy of page 0 kept by sealing
    std::uint32_t start = 0;
    std::uint32_t end = 0;
    std::uint32_t span = 0;  // address of the last page minus that of the first
    std::uint32_t zone_start = FW_APP_START;
    std::uint32_t zone_end = 0xFFFFFFFFu;
    std::uint32_t page_count = 0;
    std::atomic<std::uint8_t> kind{0};  // KX2FLASH_*

    _Fw_Page& spare() { return pages[FW_MAX_PAGES]; }
};

// The image of the KX2 family (one per program).
_Fw_Img& KX2fw_img();
// Back to the state at program start (also the zone fields).
void KX2fw_reset();

// Little-endian field access of byte buffers (the control block lies unaligned).
inline std::uint32_t fw_get32(const std::uint8_t* p)
{
    return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) | (std::uint32_t(p[3]) << 24);
}
inline void fw_put32(std::uint8_t* p, std::uint32_t v)
{
    p[0] = std::uint8_t(v);
    p[1] = std::uint8_t(v >> 8);
    p[2] = std::uint8_t(v >> 16);
    p[3] = std::uint8_t(v >> 24);
}

// The file system's modification stamp of a file in seconds, -1 when it is missing.
std::int32_t fw_file_age(const std::string& path);

// CRC-16/MODBUS (reflected 0xA001, start 0xFFFF, no final XOR), continued from crc.
std::uint16_t fw_crc16(std::uint16_t crc, const std::uint8_t* p, std::size_t n);
std::uint16_t fw_crc16_ff(std::uint16_t crc, std::size_t n);
