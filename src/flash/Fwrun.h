#pragma once
// Run state of a KX2 programming run. The USB link thread writes it; the flash window
// and the main window read it from their timers. Every field is an atomic; the GUI
// writes only single flag bits and the fields a window owns (shown values).
#include <atomic>
#include <cstdint>

// result bits; FWRUN_FAILED: the loader refused one erase block or page three times.
enum : std::uint8_t { FWRUN_MISFIT = 0x02, FWRUN_FAILED = 0x04, FWRUN_WRITTEN = 0x10, FWRUN_RATE_WAIT = 0x80 };
// cdx_flags bits. FWCDX_NO_LOADER stays set until the flash window has handled it (or
// a new run starts): the link thread's next pass must not take it back unseen.
enum : std::uint8_t { FWCDX_END_DUE = 0x02, FWCDX_NO_LOADER = 0x04, FWCDX_LEAVE = 0x08 };

// Tries of one erase block or page before a run gives up.
constexpr std::uint8_t FW_STEP_TRIES = 3;

constexpr std::uint32_t FW_GREEN = 0x008000;   // writing or idle
constexpr std::uint32_t FW_ORANGE = 0x0080FF;  // erasing or setting up
constexpr std::uint32_t FW_WHITE = 0xFFFFFF;   // the flash window has just opened

struct _Fw_Run {
    std::atomic<std::uint32_t> bar_colour{0};
    std::atomic<std::uint32_t> bar_total{0};
    std::atomic<std::uint32_t> bar_done{0};
    std::atomic<std::uint32_t> bar_shown{0};
    std::atomic<std::uint32_t> seconds{0};
    std::atomic<std::int64_t> second_tick{0};
    std::atomic<std::uint32_t> index{0};
    std::atomic<std::uint16_t> boot_step{0};
    std::atomic<std::uint8_t> phase{0};  // 0 idle, 1 boot-mode set-up, 2 programming
    std::atomic<std::uint8_t> phase_shown{0};
    std::atomic<std::uint8_t> boot_done{0};
    std::atomic<std::uint8_t> result{0};  // FWRUN_*
    std::atomic<std::uint8_t> boot_flags{0};
    std::atomic<std::uint8_t> result_shown{0};
    std::atomic<std::uint8_t> cdx_state{0};  // 0 start, 1 erase, 2 write, 3 end
    std::atomic<std::uint8_t> cdx_flags{0};  // FWCDX_*
    std::atomic<std::int64_t> end_tick{0};
    // The step the loader last refused (state 1 erase or 2 write, and its index) and
    // how many times in a row; reset by a new run.
    std::atomic<std::uint8_t> failed_state{0};
    std::atomic<std::uint32_t> failed_index{0};
    std::atomic<std::uint8_t> failed_tries{0};
};

_Fw_Run& KX2fw_run();

// The drive loader's messages (command 2).
constexpr std::uint8_t KX2_LOADER_CMD = 2;
constexpr std::uint8_t FW_FIRST_ERASE_BLOCK = 4;
constexpr std::uint8_t FW_LAST_ERASE_BLOCK = 37;

// One pass of the link thread in flash mode for a non-S-record image, and the state
// machine it runs. Installed as the link's KX2usb_run_cdx_step by KX2flash_install_link.
void KX2usb_cdx_step();
void KX2usb_cdx_advance();
void KX2usb_cdx_send_erase(std::uint8_t block);
void KX2usb_cdx_send_page(std::uint32_t index);
void KX2usb_cdx_send_end();
void KX2usb_cdx_reset_progress();
void KX2usb_flash_end_run();
// Resets the run state for a new run (restart request due, loader time-out clear,
// the leave-loader request kept) and clears the link's image-loaded flag.
void KX2flash_reset_run();
// Installs the flash steps and the identification hook into the link.
void KX2flash_install_link();
