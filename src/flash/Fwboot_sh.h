#pragma once
// Data and arithmetic of the SH7047 serial boot mode of the KX1 drives: the erase list,
// the programming kernel and the three routines it loads, the frame sum and the waits
// that scale with the data.
//
// The kernel and the routines are machine code of the microcontroller that the program
// does not carry: they come from the boot-data file "kx1boot.dat" beside the settings
// file, which holds four programs in the order kernel, routine A, routine B, routine C,
// each as its size (4 bytes, high byte first) followed by its bytes. Every size must be
// the one the boot mode expects and nothing may follow the last program; a file that
// does not pass is not used, so that no other code ever reaches a drive.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class QWidget;

constexpr std::uint32_t KX1BOOT_KERNEL_SIZE = 2172;
constexpr std::uint32_t KX1BOOT_ROUTINE_SIZES[3] = {985, 1297, 1429};  // A (programming state), B (erase), C (write)
constexpr std::uint8_t KX1BOOT_ERASE_COUNT = 13;
// Blocks 0..11, then 255 (end of erasing); 16 bytes, 13 used.
constexpr std::uint8_t KX1boot_erase_list[16] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 255, 0, 0, 0};

struct _Ser_Boot_Data {
    std::vector<std::uint8_t> kernel;
    std::vector<std::uint8_t> routine[3];
};

// Path of the boot-data file; empty while the settings path is not set.
std::string KX1boot_data_path();
// Reads and checks a boot-data file: 1 read, 0 missing, -1 present but not a boot-data
// file (wrong size of a program, cut short, bytes after the last program). `out` is
// filled only on success.
int KX1boot_read_data(const std::string& path, _Ser_Boot_Data& out);
// The boot data before a serial boot-mode run starts: true with `out` filled, else the
// refusal box (three languages) is shown and false returned, before any line moves.
bool KX1boot_data_ready(QWidget* parent, _Ser_Boot_Data& out);

// Two's complement of the 8-bit sum of the bytes: a frame that ends with it adds up to 0.
std::uint8_t KX1ser_boot_sum(const std::uint8_t* p, std::size_t n);
// The 8-bit sum of the bytes (0 for a whole reply).
std::uint8_t KX1ser_boot_byte_sum(const std::uint8_t* p, std::size_t n);
// Wait for n bytes at the baud rate: twice their line time at 10 bits a byte plus
// 500 ms, cut to whole milliseconds.
std::uint32_t KX1ser_boot_wait_ms(std::uint32_t baud, std::uint32_t n);

// ---- the boot-mode run (send and receive threads of the KX1 link) ----------------------

constexpr std::uint32_t KX1BOOT_ALIGN_BAUD = 9600;
constexpr std::uint32_t KX1BOOT_FAST_BAUD = 57600;
constexpr std::uint32_t KX1BOOT_SETUP_TOTAL = 164;  // set-up progress: kernel chunks and replies
constexpr std::uint32_t KX1BOOT_CHUNK = 14;         // kernel bytes per echoed chunk
constexpr std::uint32_t KX1BOOT_READ_MAX = 2048;    // bytes per read-back
constexpr std::uint16_t KX1BOOT_STEP_COUNT = 20;
// Restarts in a row that get no further than an earlier try before the run ends failed.
constexpr std::uint8_t KX1BOOT_MAX_FRUITLESS = 3;

// Hands the checked boot data and the verify option to the boot mode for the next run
// (GUI thread, before the run is requested).
void KX1boot_arm(const _Ser_Boot_Data& data, bool verify);
void KX1boot_disarm();
// True while boot data are armed.
bool KX1boot_armed();

// Send side: one turn of the step table. Receive side: the reply check of the step.
void KX1ser_run_boot_step();
void KX1ser_check_boot_reply();
// Back to step 0 with a new restart of the drive; counts towards the restart limit.
void KX1ser_boot_restart();
// RTS operations; each does nothing without an open port.
void KX1ser_raise_rts();
void KX1ser_drop_rts();
void KX1ser_pulse_rts();
// The port's present rate in the boot mode (9600 or 57600; the link's rate after it).
std::uint32_t KX1ser_boot_baud();
// The frames of the boot mode, for the steps and the tests.
std::vector<std::uint8_t> KX1boot_routine_frame(const std::vector<std::uint8_t>& routine);
std::vector<std::uint8_t> KX1boot_page_frame(std::uint32_t address, const std::uint8_t* data);
std::vector<std::uint8_t> KX1boot_read_frame(std::uint32_t address, std::uint32_t length);
