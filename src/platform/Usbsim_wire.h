#pragma once
// Messages between the USB stand-in and a simulated device over a stream socket:
// one type byte, a 16-bit little-endian payload length, the payload.
#include <cstdint>

enum : std::uint8_t {
    USBSIM_CONTROL_IN = 'C',     // host -> device: 8-byte setup packet
    USBSIM_CONTROL_REPLY = 'c',  // device -> host: the data (empty = stall)
    USBSIM_BULK_OUT = 'W',       // host -> device: one bulk OUT transfer
    USBSIM_BULK_IN = 'R',        // device -> host: one bulk IN transfer
};

constexpr int USBSIM_HEADER = 3;
constexpr int USBSIM_MAX_PAYLOAD = 4096;
