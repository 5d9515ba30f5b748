#pragma once
// The KX1 firmware page image: a dense list of 128-byte pages placed by their offset
// from the image start, the .cdx header it came from, the state of the file watch, and
// the run state of a programming run (_Kx1_Fw_Run).
//
// The image kind byte is the link's flash_state (Qx.kx1.link): the send thread picks
// the drive-loader step or the boot-mode step by its bit 0, and the identification
// sets bit 3.
//
// Threads: as the KX2 image (flash/Fwimg.h): readers and watch on the GUI thread, the
// send and receive threads read pages, count, addresses and kind during a run; the
// windows keep their load buttons disabled while a run is in progress.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

#include "flash/Fwimg.h"

constexpr std::uint32_t KX1FW_PAGE_SIZE = 128;
constexpr std::uint32_t KX1FW_ADDRESS_LIMIT = 0x40000;  // S-record data at or above is skipped
constexpr std::uint32_t KX1FW_FLASH_SIZE = 0x40000;     // the zone the flash window draws
constexpr std::uint32_t KX1FW_BOOT_END = 0x2000;        // a boot-program image ends below
constexpr std::uint32_t KX1FW_KESTA = 787544;
constexpr std::uint32_t KX1FW_BRANOL = 787557;

// Image kind bits (in the link's flash_state).
enum : std::uint8_t {
    KX1FLASH_CDX = 0x01,         // the image comes from a .cdx file (drive loader)
    KX1FLASH_BOOT_IMAGE = 0x02,  // boot-program image
    KX1FLASH_DRIVE_DATA = 0x08,  // drive data refreshed (identification, image read)
};

#pragma pack(push, 1)
struct _Kx1_Fw_Page {
    std::uint32_t address;
    std::uint8_t data[KX1FW_PAGE_SIZE];
};
#pragma pack(pop)
static_assert(sizeof(_Kx1_Fw_Page) == 132);

struct _Kx1_Fw_Img {
    // file watch (as the KX2 image)
    std::int32_t age_now = 0;
    std::int32_t age_load = 0;
    std::int32_t age_read = 0;
    std::int64_t watch_tick = 0;
    std::int8_t file_state = 0;
    std::int8_t shown_state = 0;
    std::uint8_t watch_started = 0;
    std::uint16_t change_count = 0;
    std::atomic<std::uint8_t> loaded{0};
    _Cdx_Hdr hdr{};
    _Kx1_Fw_Page pages[FW_MAX_PAGES + 1]{};  // the last one: room for the terminator record
    std::uint32_t page_count = 0;            // the terminator not counted
    std::uint32_t start = 0;
    std::uint32_t end = 0;
    std::uint32_t span = 0;       // end - start
    std::uint8_t watch_flag = 0;  // the main window's timer watches the file while set
};

_Kx1_Fw_Img& KX1fw_img();
// The image kind byte (KX1FLASH_*): the link's flash_state.
std::atomic<std::uint8_t>& KX1fw_kind();

// Big-endian field access (KX1 images and the KX1 drive code of a .cdx header).
inline std::uint32_t fw_get32_be(const std::uint8_t* p)
{
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3];
}
inline void fw_put32_be(std::uint8_t* p, std::uint32_t v)
{
    p[0] = std::uint8_t(v >> 24);
    p[1] = std::uint8_t(v >> 16);
    p[2] = std::uint8_t(v >> 8);
    p[3] = std::uint8_t(v);
}

// ---- run state ------------------------------------------------------------------------

// result bits. KX1RUN_FAILED: the loader refused a begin or a page KX1_LOADER_TRIES times.
enum : std::uint8_t {
    KX1RUN_WAIT_DRIVE = 0x01,  // flash check waits for the drive
    KX1RUN_MISFIT = 0x02,      // the image does not fit the connected drive
    KX1RUN_BEGIN_SENT = 0x04,  // begin sent, page 0 requested
    KX1RUN_RATE_OK = 0x08,
    KX1RUN_RATE_REFUSED = 0x10,
    KX1RUN_ROUTINE_A = 0x20,
    KX1RUN_FAILED = 0x40,
    KX1RUN_WRITTEN = 0x80,  // firmware written
};
// cdx_flags bits.
enum : std::uint8_t { KX1CDX_ALL_PAGES = 0x01, KX1CDX_END_DUE = 0x02, KX1CDX_NO_LOADER = 0x04 };
// errors bits (boot mode).
enum : std::uint32_t { KX1ERR_BIT_RATE = 0x01, KX1ERR_VERIFY = 0x02 };

constexpr std::uint32_t FW_BLUE = 0xFF8000;  // verifying
// Times a refused begin or page is sent again before the run ends with an error.
constexpr std::uint8_t KX1_LOADER_TRIES = 3;

struct _Kx1_Fw_Run {
    std::atomic<std::uint32_t> bar_colour{0};
    std::atomic<std::uint32_t> bar_total{0};
    std::atomic<std::uint32_t> bar_done{0};
    std::atomic<std::uint32_t> bar_shown{0};
    std::atomic<std::uint32_t> seconds{0};
    std::atomic<std::int64_t> second_tick{0};
    std::atomic<std::int64_t> blink_tick{0};
    std::atomic<std::uint8_t> blink_on{0};
    std::atomic<std::uint8_t> run_seen{0};
    std::atomic<std::uint32_t> page_index{0};
    std::atomic<std::uint32_t> erase_index{0};
    std::atomic<std::uint32_t> verify_address{0};
    std::atomic<std::uint16_t> verify_length{0};
    std::atomic<std::uint32_t> errors{0};
    std::atomic<std::uint32_t> errors_shown{0};
    std::atomic<std::uint32_t> kernel_sent{0};
    std::atomic<std::uint32_t> chunk_length{0};
    std::atomic<std::uint16_t> boot_step{0};
    std::atomic<std::uint8_t> sub_phase{0};
    std::atomic<std::uint8_t> phase{0};  // 0 idle, 1 boot-mode set-up, 2 writing, 3 verifying
    std::atomic<std::uint8_t> phase_shown{0};
    std::atomic<std::uint8_t> boot_done{0};
    std::atomic<std::uint8_t> result{0};  // KX1RUN_*
    std::atomic<std::uint8_t> verify_result{0};
    std::atomic<std::uint8_t> result_shown{0};
    std::atomic<std::uint8_t> cdx_state{0};  // 0 start, 1 pages, 2 end
    std::atomic<std::uint8_t> cdx_flags{0};  // KX1CDX_*
    std::atomic<std::int64_t> end_tick{0};
    // The flash check's start (KX1ser_start_prog_flash); its waited milliseconds are
    // KX1ser_check_elapsed of the link (link/Kx1check.h), which the check window follows.
    std::atomic<std::int64_t> check_start{0};
    // Refused loader replies in a row (begin or the same page).
    std::atomic<std::uint8_t> refused{0};
    // Boot mode: how far this try came and the best of the run (step, then its index),
    // restarts in a row without getting further, and the file age to take at load once
    // the pages are written (the GUI thread takes it).
    std::atomic<std::uint64_t> boot_reach{0};
    std::atomic<std::uint64_t> boot_best{0};
    std::atomic<std::uint8_t> boot_fruitless{0};
    std::atomic<std::uint8_t> age_due{0};
};

_Kx1_Fw_Run& KX1fw_run();
// Clears image and run state (the KX1 main window's creation).
void KX1fw_reset();
