#pragma once
// Internal to the USB stand-in: the open-device record shared by the backends.
#include <cstdint>
#include <deque>
#include <vector>

#include "platform/Usb.h"

struct libusb_device_handle;

struct UsbDev {
    bool sim = false;
    // Simulated device: the socket and what arrived on it.
    int fd = -1;
    std::vector<std::uint8_t> inbuf;
    std::deque<std::vector<std::uint8_t>> bulk_in;
    std::deque<std::vector<std::uint8_t>> control;
    bool gone = false;
    // Real device.
    libusb_device_handle* handle = nullptr;
    UsbPipeInfo pipes[16];
    int pipe_count = 0;
};

// libusb backend (Usb_libusb.cpp).
bool usb_lu_init();
void usb_lu_exit();
bool usb_lu_ready();
void usb_lu_list(std::vector<std::string>& paths);
UsbDev* usb_lu_open(const std::string& instance, int* err);
void usb_lu_close(UsbDev* dev);
int usb_lu_control_in(UsbDev* dev, const std::uint8_t setup[8], std::uint8_t* buf, int count, int* len, int* err,
                      int timeout_ms);
int usb_lu_transfer(UsbDev* dev, std::uint8_t pipe, std::uint8_t* buf, int count, int* len, int* err, int timeout_ms,
                    UsbAbortEvent* abort);
int usb_lu_abort_pipe(UsbDev* dev, std::uint8_t pipe);
int usb_lu_reset_pipe(UsbDev* dev, std::uint8_t pipe);
