#pragma once
// What the Profinet and Profidrive information pages show, as texts: the Profinet
// communication block, the identification values and the fault buffer. Pure functions
// of the bytes the drive reported, so that the pages and their tests agree.
#include <QString>
#include <cstddef>
#include <cstdint>

// The Profinet communication block (general objects 518..529, read whole through 527),
// little-endian; a landing copy of the same size follows it in the runtime record.
namespace kx2pn {
constexpr std::size_t IP = 0, SUBNET = 4, GATEWAY = 8, VENDOR_ID = 12, DEVICE_ID = 14, STATION = 16, DEVICE_TYPE = 48,
                      SERIAL = 73, ORDER_ID = 89, MAC_IF = 109, MAC_P1 = 115, MAC_P2 = 121, SIZE = 128;
constexpr std::size_t STATION_LEN = 32, DEVICE_TYPE_LEN = 25, SERIAL_LEN = 16, ORDER_ID_LEN = 20, MAC_LEN = 6;
}  // namespace kx2pn

// The block as the communication page shows it.
struct Kx2pn_com_texts {
    QString vendor_id, device_id;
    QString station, device_type, serial, order_id;
    QString mac[3];  // interface, port 1, port 2
    QString ip[3];   // address, subnet mask, gateway
};
Kx2pn_com_texts KX2pn_com_format(const std::uint8_t* block);
// A text field of `len` bytes: up to the first NUL, at most len - 1 characters.
QString KX2pn_text(const std::uint8_t* field, std::size_t len);
// Six bytes as "0A.1B.2C.3D.4E.5F", first byte first.
QString KX2pn_mac(const std::uint8_t* mac);
// A little-endian u32 as an address, most significant byte first, each right-aligned
// in three characters: "192.168.  0. 10".
QString KX2pn_ip(const std::uint8_t* le32);

// How an identification value is written.
enum class Kx2prf_fmt : std::uint8_t {
    Hex4,      // "002Ah"
    Hex3,      // at least three digits: "7E8h"
    Hex2,      // "0Ah" (a byte)
    Dec,       // unsigned decimal
    Version,   // 102 -> "1.02"
    DayMonth,  // 1503 -> "15-03"
};
QString KX2prf_ident_text(Kx2prf_fmt fmt, std::uint16_t value);

// The fault buffer (PNU 944): counter, 64 fault codes (945), 64 fault numbers (947).
namespace kx2flt {
constexpr std::size_t COUNTER = 0, CODES = 2, NUMBERS = 130, SIZE = 258, ENTRIES = 64;
}
std::uint16_t KX2flt_counter(const std::uint8_t* buffer);
std::uint16_t KX2flt_code(const std::uint8_t* buffer, int entry);
std::uint16_t KX2flt_number(const std::uint8_t* buffer, int entry);
