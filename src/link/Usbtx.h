#pragma once
// KX2 USB transport: the device list (scan, probe, combo texts, selection) and the
// pipe operations of the open device. Pipe results: 1 done, 2 time-out, 3 aborted,
// 0 error (the error code through the out parameter).
#include <cstdint>
#include <string>

#include "core/Globvar.h"

// Called by the main window when the settings changed (device selection); it saves
// the settings file. Null: nothing is saved.
extern void (*KX2usb_save_settings)();

std::int64_t KX2usb_now_ms();

void KX2usb_devlist_init();
void KX2usb_devlist_free();
// Makes the USB backend ready once.
void KX2usb_load_winusb();
// 20 ms timer of the main window: scans at most every 400 ms.
void KX2usb_poll_devices();
void KX2usb_poll_devices_at(std::int64_t now_ms);
// The device pattern of a KX2 drive and of the boot device.
std::string KX2usb_drive_pattern();
std::string KX2usb_boot_pattern();
void KX2usb_scan_devices(const std::string& pattern);
void KX2usb_fill_combo();
// Reads the vendor record of a node; a probe counts only when all 76 bytes came.
void KX2usb_probe_device(_Usb_Dev& node);

bool KX2usb_get_device(_Usb_Dev& out, int n);
bool KX2usb_test_device(_Usb_Dev& out, int n);
void KX2usb_set_device_name(const char name[12], int n);
bool KX2usb_find_device(const _Usb_Dev& rec);
void KX2usb_clear_in_use();
int KX2usb_sync_open_device(const _Usb_Dev& rec);
// Number of listed devices (0 when the list is busy).
int KX2usb_device_count();

// The selected device (the one connect opens).
void KX2usb_set_selected(const _Usb_Dev& rec);
_Usb_Dev KX2usb_get_selected();

void KX2usb_open_device();
void KX2usb_close_device();
void KX2usb_open_boot_pipes();
void KX2usb_close_boot_pipes();
bool KX2usb_device_open();

int KX2usb_read_pipe(std::uint32_t* len, int* err, int timeout_ms);
int KX2usb_write_pipe(const std::uint8_t* bytes, int count, int* err, std::uint32_t* len, int timeout_ms);
int KX2usb_read_file(std::uint8_t* buf, int count, std::uint32_t* len, int* err, int timeout_ms);
int KX2usb_write_file(const std::uint8_t* buf, int count, std::uint32_t* len, int* err, int timeout_ms);
int KX2usb_control_in(UsbDev* dev, const std::uint8_t setup[8], std::uint8_t* buf, int count, std::uint32_t* len,
                      int* err, int timeout_ms);
// Resets the boot device's pipe behind a pipe file (0 write pipe, 1 read pipe).
int KX2usb_pipe_ioctl(int file);
// Ends a pending pipe operation with result 3 (disconnect from the GUI).
void KX2usb_abort();
