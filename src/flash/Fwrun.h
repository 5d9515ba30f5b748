#pragma once
// Run state of a KX2 programming run. The USB link thread writes it; the flash window
// and the main window read it from their timers. Every field is an atomic; the GUI
// writes only single flag bits and the fields a window owns (shown values).
#include <atomic>
#include <cstddef>
#include <cstdint>

// result bits; FWRUN_FAILED: the loader refused one erase block or page three times.
enum : std::uint8_t { FWRUN_MISFIT = 0x02, FWRUN_FAILED = 0x04, FWRUN_WRITTEN = 0x10, FWRUN_RATE_WAIT = 0x80 };
// cdx_flags bits. FWCDX_NO_LOADER stays set until the flash window has handled it, a
// new run starts or the drive has to be identified again (it may come back in its
// loader): the link thread's next restart request must not take it back unseen.
// FWCDX_IMAGE_DONE: the loader confirmed the last page; FWCDX_END_GONE: the end message
// after it has gone out (a drive still in its loader afterwards did not take it).
enum : std::uint8_t {
    FWCDX_END_DUE = 0x02,
    FWCDX_NO_LOADER = 0x04,
    FWCDX_LEAVE = 0x08,
    FWCDX_IMAGE_DONE = 0x10,
    FWCDX_END_GONE = 0x20
};

// Tries of one erase block or page before a run gives up.
constexpr std::uint8_t FW_STEP_TRIES = 3;

constexpr std::uint32_t FW_GREEN = 0x008000;   // writing or idle
constexpr std::uint32_t FW_ORANGE = 0x0080FF;  // erasing or setting up
constexpr std::uint32_t FW_WHITE = 0xFFFFFF;   // the flash window has just opened

// boot_flags bits of the microcontroller's USB boot mode.
enum : std::uint8_t {
    FWBOOT_ERASE_OPEN = 0x01,   // erase opened (0x40 acknowledged)
    FWBOOT_ERASE_SEL = 0x02,    // erase selection opened (0x48 acknowledged)
    FWBOOT_PROG_OPEN = 0x04,    // programming opened (0x43 acknowledged)
    FWBOOT_SET_UP = 0x08,       // the device was set up already (sync answered 0x80)
    FWBOOT_RUN_FINISHED = 0x10  // the run ended: the main window stops the link
};

// A device record of the boot device's inquiry reply.
struct _Boot_Dev {
    std::uint8_t name_len = 0;
    std::uint8_t code[4] = {};
    char name[50] = {};
};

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
    // the drive's state replies counted when the end message after the image went out
    std::atomic<std::uint32_t> end_state_mark{0};
    // The step the loader last refused (state 1 erase or 2 write, and its index) and
    // how many times in a row; reset by a new run.
    std::atomic<std::uint8_t> failed_state{0};
    std::atomic<std::uint32_t> failed_index{0};
    std::atomic<std::uint8_t> failed_tries{0};
    // USB boot mode (link thread only, apart from reading): the inquiry's device records,
    // the clock mode sent, and how far the run came: the furthest point of the current
    // attempt and of all earlier ones, and the restarts in a row that got no further.
    _Boot_Dev devices[2];
    std::uint8_t clock_mode = 0;
    std::uint64_t boot_reach = 0;
    std::uint64_t boot_best = 0;
    std::atomic<std::uint8_t> boot_fruitless{0};
    std::atomic<std::int64_t> boot_fruitless_since{0};  // clock of the first of those restarts
    std::atomic<std::uint8_t> boot_fault{0};            // KX2BOOT_FAULT_*: why the last exchange failed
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
// One pass of the link thread in flash mode for an S-record image (the boot device),
// installed as the link's KX2usb_run_boot_step. The routines below are its steps.
void KX2usb_boot_run_step();
// The boot device's reply codes. A run ends as failed once its restarts have got no
// further than before more than KX2BOOT_MAX_FRUITLESS times in a row and for at least
// KX2BOOT_FRUITLESS_MS: a device that is being plugged back in takes seconds to return.
constexpr std::uint8_t KX2BOOT_ACK = 0x06;
constexpr std::uint8_t KX2BOOT_INQUIRY_REPLY = 0x30;
constexpr std::uint8_t KX2BOOT_SET_UP = 0x80;
constexpr std::uint8_t KX2BOOT_MAX_FRUITLESS = 3;
constexpr std::int64_t KX2BOOT_FRUITLESS_MS = 10000;
// Why the last exchange with the boot device failed: no (fitting) answer, or an inquiry
// reply whose bytes do not add up to 0.
enum : std::uint8_t { KX2BOOT_FAULT_NO_ANSWER = 0, KX2BOOT_FAULT_INQUIRY_SUM = 1 };
constexpr std::uint8_t KX2BOOT_ERASE_BLOCKS = 38;
std::uint8_t KX2usb_boot_sum(const std::uint8_t* p, std::size_t n);
std::uint8_t KX2usb_boot_byte_sum(const std::uint8_t* p, std::size_t n);
int KX2usb_boot_send_byte(std::uint8_t byte);
int KX2usb_boot_select_device();
int KX2usb_boot_select_clock();
int KX2usb_boot_set_bitrate();
int KX2usb_boot_erase();
int KX2usb_boot_program();
int KX2usb_boot_finish();
void KX2usb_boot_prep_bitrate();
void KX2usb_boot_prep_erase();
void KX2usb_boot_prep_program();
// Fills the device records from the inquiry reply (reply, count) when it is whole.
void KX2usb_boot_check_devices(const std::uint8_t* reply, std::uint32_t count);
void KX2usb_boot_close_pipes();
void KX2usb_boot_restart();
void KX2usb_boot_reset_progress();
// Builds the programming frame of the kilobyte holding page `index` into `frame`
// (1030 bytes); returns the number of image pages it carries (0: no page left).
std::uint32_t KX2usb_boot_build_frame(std::uint32_t index, std::uint8_t* frame);

// Resets the run state for a new run (restart request due, loader time-out clear,
// the leave-loader request kept) and clears the link's image-loaded flag.
void KX2flash_reset_run();
// Installs the flash steps and the identification hook into the link.
void KX2flash_install_link();
