#pragma once
// CRC-16/MODBUS (table-driven, reflected polynomial 0xA001) and the free count of
// the KX2 terminal text ring.
#include <cstdint>

extern const std::uint8_t usbcom_crc_lo[256];
extern const std::uint8_t usbcom_crc_hi[256];

// CRC over count bytes: hi in bits 8-15, lo in bits 0-7; on the wire lo goes first.
std::uint16_t usbcom_calc_crc16(const std::uint8_t* p, int count);
// Continues a running value (byte 0 lo, byte 1 hi; both 0xFF at the start).
std::uint16_t usbcom_add_crc16(const std::uint8_t* p, int count, std::uint8_t run[2]);
// As usbcom_add_crc16 over count bytes of value 0xFF.
std::uint16_t usbcom_add_crc16_ff(int count, std::uint8_t run[2]);
// Free bytes of the KX2 terminal text ring (2,048 when empty).
std::uint16_t usbcom_text_ring_free();
std::uint16_t usbcom_ring_free(std::uint16_t w, std::uint16_t r);
