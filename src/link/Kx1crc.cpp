// CRC-16/MODBUS of the KX1 frames: the link's one checksum routine.
#include "link/Sercom.h"
#include "link/Usbcom.h"

std::uint16_t kx1_crc16(const std::uint8_t* p, std::size_t n) { return usbcom_calc_crc16(p, int(n)); }
