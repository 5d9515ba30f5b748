#pragma once
// Programming a KX1 drive through its own loader (.cdx images) and the flash check,
// on the KX1 send thread; the loader's replies on the receive thread. The run state is
// _Kx1_Fw_Run (flash/Fwimg_kx1.h).
#include <cstdint>

#include "flash/Fwimg_kx1.h"

constexpr std::uint8_t KX1_LOADER_CMD = 2;
constexpr std::int64_t KX1_LOADER_WAIT_MS = 2000;  // the loader must answer within this of a restart request
constexpr std::uint32_t KX1_CHECK_MS = 5000;       // the flash check's wait for a drive

// cdx_flags bit: the flash check would hand over to the boot mode, which cannot run
// (no boot step installed or no boot data armed); the link went back to normal mode.
enum : std::uint8_t { KX1CDX_NO_BOOT = 0x08 };

// Send thread: one turn in mode 0 with a .cdx image, one turn in mode 2.
void KX1ser_run_cdx_step();
void KX1ser_run_check_step();
// The drive-loader state machine (start of a connected turn).
void KX1ser_cdx_advance();
void KX1ser_cdx_send_begin();
void KX1ser_cdx_send_page(std::uint32_t index);
void KX1ser_cdx_send_end();
// Receive thread: reply of command 2.
void KX1ser_on_cdx_reply();
// The loader reply rule on its own (sub-code, status), for the handler and tests.
void KX1ser_cdx_reply(std::uint8_t sub, std::uint8_t status);
void KX1ser_cdx_reset_progress();
void KX1ser_flash_end_run();
// Resets the run state for a new run (Part of the start of programming).
void KX1flash_reset_run();
// Installs the loader and check steps and the reply handler into the link.
void KX1flash_install_link();
// The serial boot mode runs S-record images: its steps are installed in the link's
// hooks and the window armed the boot data of the run. False otherwise.
bool KX1flash_boot_available();
