/*
 * Turns bytes reported by the drive into display texts and 16-bit numbers. The assertions tie the
 * offsets of the header to the runtime record, so the functions can index a plain byte pointer
 * instead of the record. KX2pn_com_format spreads one communication block over the text, MAC,
 * address and hex helpers, while the identification and fault functions each handle a single word.
 * Nothing is kept between calls, and the pointers are not checked, so a caller must pass a whole
 * block or buffer.
 */
#include "kx2/fieldbus/Kx2prfinfo.h"

#include <cstddef>
#include <cstring>

#include "core/Utx.h"
#include "model/Kx2rt.h"

// The block is the run of runtime fields from pn_ip on, its landing copy right after.
#define PN_AT(field) (offsetof(_Kx2_Rt, field) - offsetof(_Kx2_Rt, pn_ip))
static_assert(PN_AT(pn_ip) == kx2pn::IP && PN_AT(pn_subnet) == kx2pn::SUBNET && PN_AT(pn_gateway) == kx2pn::GATEWAY);
static_assert(PN_AT(pn_vendor_id) == kx2pn::VENDOR_ID && PN_AT(pn_device_id) == kx2pn::DEVICE_ID);
static_assert(PN_AT(pn_station_name) == kx2pn::STATION && sizeof(_Kx2_Rt::pn_station_name) == kx2pn::STATION_LEN);
static_assert(PN_AT(pn_device_type) == kx2pn::DEVICE_TYPE && sizeof(_Kx2_Rt::pn_device_type) == kx2pn::DEVICE_TYPE_LEN);
static_assert(PN_AT(pn_serial) == kx2pn::SERIAL && sizeof(_Kx2_Rt::pn_serial) == kx2pn::SERIAL_LEN);
static_assert(PN_AT(pn_order_id) == kx2pn::ORDER_ID && sizeof(_Kx2_Rt::pn_order_id) == kx2pn::ORDER_ID_LEN);
static_assert(PN_AT(pn_mac_if) == kx2pn::MAC_IF && PN_AT(pn_mac_p1) == kx2pn::MAC_P1 &&
              PN_AT(pn_mac_p2) == kx2pn::MAC_P2);
// The last MAC ends at byte 127 and the landing copy starts at 128, so one byte of the block is
// not shown by any text.
static_assert(PN_AT(pn_com_l) == kx2pn::SIZE && sizeof(_Kx2_Rt::pn_com_l) == kx2pn::SIZE);
#undef PN_AT
// 258 bytes are the counter (2) and two tables of 64 words (128 each); the landing copy must
// follow without a gap.
static_assert(sizeof(_Kx2_Rt::flt_buf) == kx2flt::SIZE && sizeof(_Kx2_Rt::flt_buf_l) == kx2flt::SIZE &&
              offsetof(_Kx2_Rt, flt_buf_l) == offsetof(_Kx2_Rt, flt_buf) + kx2flt::SIZE);
static_assert(sizeof(_Kx2_Rt::prf_12) == 4 && offsetof(_Kx2_Rt, prf_12_l) == offsetof(_Kx2_Rt, prf_12) + 4);
static_assert(sizeof(_Kx2_Rt::prf_ident_964) == 12 && sizeof(_Kx2_Rt::prf_ident_975) == 16 &&
              sizeof(_Kx2_Rt::prf_ident_974) == 6 && sizeof(_Kx2_Rt::prf_ident_965) == 2);
static_assert(offsetof(_Kx2_Rt, prf_ident_964_l) == offsetof(_Kx2_Rt, prf_ident_964) + 12 &&
              offsetof(_Kx2_Rt, prf_ident_975_l) == offsetof(_Kx2_Rt, prf_ident_975) + 16 &&
              offsetof(_Kx2_Rt, prf_ident_974_l) == offsetof(_Kx2_Rt, prf_ident_974) + 6 &&
              offsetof(_Kx2_Rt, prf_ident_965_l) == offsetof(_Kx2_Rt, prf_ident_965) + 2);

namespace {
// Assembled byte by byte, so the pointer needs no alignment: 2A 01 gives 0x012A.
std::uint16_t le16(const std::uint8_t* p) { return std::uint16_t(p[0] | (p[1] << 8)); }
// The digit count is a minimum, so a larger value is not cut. Upper case is applied before the
// suffix to keep the "h" small.
QString hex(unsigned v, int digits) { return QStringLiteral("%1").arg(v, digits, 16, QChar('0')).toUpper() + "h"; }
QString two_digits(unsigned v) { return QStringLiteral("%1").arg(v, 2, 10, QChar('0')); }
}  // namespace

QString KX2pn_text(const std::uint8_t* field, std::size_t len)
{
    char buf[64];
    // Checked before the copy because the length also serves as the size of the 64-byte buffer.
    if (len == 0 || len > sizeof buf)
        return {};
    utx_copy_string(reinterpret_cast<const char*>(field), len, buf, len);
    return QString::fromLatin1(buf);
}

QString KX2pn_mac(const std::uint8_t* mac)
{
    QString s;
    for (std::size_t i = 0; i < kx2pn::MAC_LEN; ++i) {
        if (i)
            s += '.';
        s += QStringLiteral("%1").arg(mac[i], 2, 16, QChar('0')).toUpper();
    }
    return s;
}

QString KX2pn_ip(const std::uint8_t* le32)
{
    char buf[16];
    // Byte 3 is the most significant: 0A 00 A8 C0 reads 192.168.  0. 10, which is 15 characters
    // and fills the buffer with its terminator.
    utx_format_ip(le32[3], le32[2], le32[1], le32[0], buf, sizeof buf);
    return QString::fromLatin1(buf);
}

Kx2pn_com_texts KX2pn_com_format(const std::uint8_t* b)
{
    using namespace kx2pn;
    Kx2pn_com_texts t;
    t.vendor_id = hex(le16(b + VENDOR_ID), 4);
    t.device_id = hex(le16(b + DEVICE_ID), 4);
    t.station = KX2pn_text(b + STATION, STATION_LEN);
    t.device_type = KX2pn_text(b + DEVICE_TYPE, DEVICE_TYPE_LEN);
    t.serial = KX2pn_text(b + SERIAL, SERIAL_LEN);
    t.order_id = KX2pn_text(b + ORDER_ID, ORDER_ID_LEN);
    t.mac[0] = KX2pn_mac(b + MAC_IF);
    t.mac[1] = KX2pn_mac(b + MAC_P1);
    t.mac[2] = KX2pn_mac(b + MAC_P2);
    t.ip[0] = KX2pn_ip(b + IP);
    t.ip[1] = KX2pn_ip(b + SUBNET);
    t.ip[2] = KX2pn_ip(b + GATEWAY);
    return t;
}

QString KX2prf_ident_text(Kx2prf_fmt fmt, std::uint16_t v)
{
    switch (fmt) {
    case Kx2prf_fmt::Hex4: return hex(v, 4);
    case Kx2prf_fmt::Hex3: return hex(v, 3);
    case Kx2prf_fmt::Hex2: return hex(v, 2);
    case Kx2prf_fmt::Dec: return QString::number(v);
    // The remainder is padded to two digits so that 102 (1.02) and 120 (1.20) stay distinct.
    case Kx2prf_fmt::Version: return QString::number(v / 100) + '.' + two_digits(v % 100);
    case Kx2prf_fmt::DayMonth: return QString::number(v / 100) + '-' + two_digits(v % 100);
    }
    return {};
}

std::uint16_t KX2flt_counter(const std::uint8_t* b) { return le16(b + kx2flt::COUNTER); }

std::uint16_t KX2flt_code(const std::uint8_t* b, int e)
{
    // An entry outside 0..63 reads as 0. Entry 63 lies at byte 128, just before the fault numbers.
    return e < 0 || e >= int(kx2flt::ENTRIES) ? 0 : le16(b + kx2flt::CODES + 2 * std::size_t(e));
}

std::uint16_t KX2flt_number(const std::uint8_t* b, int e)
{
    return e < 0 || e >= int(kx2flt::ENTRIES) ? 0 : le16(b + kx2flt::NUMBERS + 2 * std::size_t(e));
}
