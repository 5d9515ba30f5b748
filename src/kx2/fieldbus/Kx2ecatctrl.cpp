// EtherCAT texts and decoding shared by the EtherCAT pages.
#include "kx2/fieldbus/Kx2ecatctrl.h"

#include <cstring>
#include <iterator>
#include <mutex>

#include "core/Clock.h"
#include "core/Globvar.h"
#include "link/Comx.h"
#include "model/Kx2busx.h"

// Turns raw EtherCAT values into display texts and numbers, and supplies the two steps by which
// pages read registers. The decoders keep no state and answer out-of-range values with a fallback.
// KX2ecat_poll_alternate requests reads, with its flag and time held by the caller; KX2ecat_take
// later moves an arrived value from its landing field to the shown one and tells whether a repaint
// is due.
QString KX2ecat_sync_mode_text(unsigned mode)
{
    static const char* const modes[3] = {"[0] Free Run", "[1] SM2 event", "[2] DC Sync0"};
    return QString::fromLatin1(mode < 3 ? modes[mode] : "-----");
}

int KX2ecat_al_state_index(std::uint8_t al_status)
{
    // The lowest set bit wins: 08h gives 3, while 0Ch has bits 2 and 3 set and gives 2.
    for (int bit = 0; bit < 4; ++bit)
        if (al_status & (1u << bit))
            return bit;
    return 1;
}

QString KX2ecat_state_name(int index)
{
    static const char* const names[4] = {"Init", "Pre-Operational", "Safe-Operational", "Operational"};
    return QString::fromLatin1(index >= 0 && index < 4 ? names[index] : "-----");
}

namespace {
// Texts of the AL status codes 0000h..0060h; the codes without a text of their own
// below 0061h are "No-code Status".
const char* al_code_text(unsigned code)
{
    static const char* const from_11h[] = {
        "Invalid requested state change",  // 11h
        "Unknown requested state",
        "Bootstrap not supported",
        "No valid firmware",
        "Invalid mailbox configuration",
        "Invalid mailbox configuration",
        "Invalid sync manager configuration",
        "No valid inputs available",
        "No valid outputs",
        "Synchronization error",  // 1Ah
        "Sync manager watchdog",
        "Invalid Sync Manager Types",
        "Invalid Output Configuration",
        "Invalid Input Configuration",
        "Invalid Watchdog Configuration",
        "Slave needs cold start",  // 20h
        "Slave needs INIT",
        "Slave needs PREOP",
        "Slave needs SAFEOP",
        "Invalid input mapping",
        "Invalid output mapping",
        "Inconsistent settings",
        "Free-Run not supported",
        "Synchronization not supported",
        "Free-Run needs 3 buffer mode",
        "Background watchdog",  // 2Ah
        "No valid inputs and outputs",
        "Fatal Sync error",
        "No Sync error",  // 2Dh
    };
    static const char* const from_30h[] = {
        "Invalid DC SYNCH Configuration",
        "Invalid DC Latch Configuration",
        "PLL Error",
        "Invalid DC IO Error",
        "Invalid DC Timeout Error",
        "DC invalid Sync Cycle Time",
        "DC Sync0 Cycle Time",
        "DC Sync1 Cycle Time",  // 37h
    };
    static const char* const mailbox[] = {"MBX_AOE", "MBX_EOE", "MBX_COE", "MBX_FOE", "MBX_SOE"};  // 41h..45h
    // The tables are indexed by code minus first code, so a missing or extra line would shift the
    // later texts; the assertion stops the build instead.
    static_assert(std::size(from_11h) == 0x2D - 0x11 + 1 && std::size(from_30h) == 8 && std::size(mailbox) == 5);
    if (code == 0x00)
        return "No error Any Current state";
    if (code == 0x01)
        return "Unspecified error";
    if (code == 0x02)
        return "No memory";
    // Takes 03h..10h, which also guarantees that the subtraction of 11h below cannot wrap around.
    if (code <= 0x10)
        return "Null-code Status";
    // For example 1Ah gives index 9, "Synchronization error".
    if (code <= 0x2D)
        return from_11h[code - 0x11];
    if (code >= 0x30 && code <= 0x37)
        return from_30h[code - 0x30];
    if (code >= 0x41 && code <= 0x45)
        return mailbox[code - 0x41];
    // Codes in the gaps between the tables, such as 2Eh or 38h, also arrive here and take the
    // default.
    switch (code) {
    case 0x4F: return "MBX_VOE";
    case 0x50: return "EEPROM no access";
    case 0x51: return "EEPROM error";
    case 0x60: return "Slave restarted locally";
    default: return "No-code Status";
    }
}
}  // namespace

QString KX2ecat_al_status_code_text(unsigned code)
{
    return QString::fromLatin1(code < 0x61 ? al_code_text(code) : "-----");
}

// Dividing last keeps the precision: divider 2498 and time 1000 give 2500 x 1000 / 25000 = 100 ms.
// The largest product, 65537 x 65535, exceeds a signed 32-bit integer, hence the 64-bit operands.
std::int64_t KX2ecat_watchdog_ms(std::uint16_t divider, std::uint16_t time)
{
    // (divider + 2) x time x 40 ns = (divider + 2) x time / 25000 ms, exact in integers.
    return (std::int64_t(divider) + 2) * std::int64_t(time) / 25000;
}

// This is not two's complement: 80000005h gives -5, and 80000000h gives 0.
std::int64_t KX2ecat_sign_magnitude(std::uint32_t raw)
{
    const std::int64_t magnitude = std::int64_t(raw & 0x7FFFFFFFu);
    return (raw & 0x80000000u) ? -magnitude : magnitude;
}

QString KX2ecat_sm_mode_text(std::uint8_t control)
{
    static const char* const modes[4] = {"[0] Buffered", "[1] Reserved", "[2] Mailbox", "[3] Reserved"};
    // The mask limits the index to 0..3, so no range check is needed; 26h has 2 in its low bits
    // and reads as mailbox.
    return QString::fromLatin1(modes[control & 3u]);
}

QString KX2ecat_sm_direction_text(std::uint8_t control)
{
    static const char* const dirs[4] = {"[0] Read", "[1] Write", "[2] Reserved", "[3] Reserved"};
    // Same register as the mode, two bits higher: 26h >> 2 = 9, and 9 & 3 = 1, which is write.
    return QString::fromLatin1(dirs[(control >> 2) & 3u]);
}

void KX2ecat_poll_alternate(const _Obj_Item* registers, std::uint16_t register_count, const _Obj_Item* objects,
                            std::uint16_t object_count, bool& alternate, std::uint32_t& last_request,
                            std::uint32_t spacing)
{
    const std::uint32_t now = std::uint32_t(clock_now_ms());
    // The unsigned difference stays right when the 32-bit millisecond count wraps: from FFFFFFF0h
    // to 00000010h is 32 ms.
    if (std::uint32_t(now - last_request) <= spacing)
        return;
    const _Obj_Item* list = alternate ? registers : objects;
    const std::uint16_t count = alternate ? register_count : object_count;
    // Flipped before the request, so that a refused list does not hold up the other one. A refusal
    // also leaves last_request alone, so the next call tries again without a new wait.
    alternate = !alternate;
    // The class of the first entry stands for the whole list, so a list must have at least one
    // entry and must not mix classes.
    if (KX2com_read_obj_list(list, count, list[0].cls))
        last_request = now;
}

bool KX2ecat_take(void* field, const void* landing, std::size_t size)
{
    std::uint8_t polled[8];
    // A value larger than the 8-byte buffer is refused with false, which a caller cannot tell from
    // "unchanged".
    if (size > sizeof polled)
        return false;
    {
        // The lock is held for the copy alone. Comparing and storing use the local snapshot, so
        // both see the same bytes even if the link writes the landing field meanwhile.
        std::lock_guard<std::mutex> g(kx2::L().data_lock);
        std::memcpy(polled, landing, size);
    }
    if (std::memcmp(polled, field, size) == 0)
        return false;
    std::memcpy(field, polled, size);
    return true;
}
