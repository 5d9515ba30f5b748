// KX1 drive-enable state machines and control-word writes.
#include "link/Kx1drvctl.h"

#include "core/Globvar.h"
#include "core/Linkedit.h"
#include "link/Sercom.h"
#include "model/Kx1busx.h"

using kx1::L;

namespace {
// The drive's status word as the status reply brings it.
std::uint16_t status_word() { return KX1ser_stat().word8; }
std::uint8_t requests() { return L().remote_flags.load(); }
// One atomic step drops request bits 0 to 2 and keeps bits 3 to 7, even if another thread changes
// those meanwhile.
void clear_requests() { L().remote_flags.fetch_and(std::uint8_t(~0x07)); }
// read under the lock the link holds while it copies a newly read image over image 0
std::uint16_t bus_type()
{
    std::uint16_t type;
    link_commit_edit(&type, kx1par_bytes(Qx.kx1.par[0]) + KX1_OFF(bus_type), sizeof type);
    return type;
}

// The bit of a command on the image's fieldbus type: Modbus bit, CANopen bit; 0 none.
std::uint16_t bit_of(std::uint16_t modbus, std::uint16_t canopen)
{
    switch (bus_type()) {
    case 1: return modbus;
    case 2: return canopen;
    default: return 0;
    }
}
}  // namespace

std::uint16_t* KX1bus_ctrl_word()
{
    const std::uint16_t t = bus_type();
    return t == 1 || t == 2 ? &KX1rt.control_word : nullptr;
}

void KX1bus_write_ctrl_word(std::uint16_t value)
{
    std::uint16_t* word = KX1bus_ctrl_word();
    if (!word)
        return;
    *word = value;
    KX1ser_write_par(word, 0, 0);
}

// Moves the DS402 state machine on by the status of each refresh: 0x40 gets 0x06, 0x21 gets 0x07,
// 0x23 gets 0x0F, until the drive reports 0x27. The upper twelve bits of the control word are
// kept.
void KX1can_drive_control()
{
    const std::uint16_t s = status_word();
    const std::uint8_t r = requests();
    std::uint16_t c = std::uint16_t(KX1rt.control_word & ~0x000F);
    // A fault (0x08) or its reaction (0x0F) also drops the requests, so the drive does not start
    // again by itself once the fault is reset. Status 0x0218 masked with 0x6F gives 0x08.
    if (!(r & 1) || (s & 0x6F) == 0x08 || (s & 0x6F) == 0x0F) {
        // Low bits are cleared only while the drive still shows one of its three lowest state
        // bits; a drive already off gets no write on every refresh.
        if ((s & 0x4F) != 0x40 && (s & 0x07))
            KX1bus_write_ctrl_word(c);
        clear_requests();
        return;
    }
    if ((s & 0x4F) == 0x40) {
        c = std::uint16_t(c | 0x06);
        KX1bus_write_ctrl_word(c);
    } else if ((s & 0x6F) == 0x21) {
        c = std::uint16_t(c | 0x07);
        KX1bus_write_ctrl_word(c);
    }
    if (r & 2) {
        // Quick stop (0x07) is left with the same enable word, but not while request bit 2 is set.
        if ((s & 0x6F) == 0x23 || ((s & 0x6F) == 0x07 && !(r & 4)))
            KX1bus_write_ctrl_word(std::uint16_t(c | 0x0F));
    } else if ((s & 0x6F) == 0x27) {
        KX1bus_write_ctrl_word(std::uint16_t(c | 0x07));
    }
}

void KX1mdb_drive_control()
{
    const std::uint16_t s = status_word();
    const std::uint8_t r = requests();
    std::uint16_t c = KX1rt.control_word;
    if (!(r & 1) || (s & 0x10)) {
        clear_requests();
        // Once status bit 0 and control bit 1 are both clear, an idle refresh queues nothing more.
        if ((s & 1) || (c & 2))
            KX1bus_write_ctrl_word(std::uint16_t(c & ~3));
        return;
    }
    if (!(s & 1)) {
        // The bit stays in c, so the write of bit 1 below carries it too: from 0 with both
        // requests, 1 and then 3 are queued.
        c = std::uint16_t(c | 1);
        KX1bus_write_ctrl_word(c);
    }
    if (r & 2) {
        if (!((s & 2) && (c & 2)))
            KX1bus_write_ctrl_word(std::uint16_t(c | 2));
    } else if ((s & 2) || (c & 2)) {
        KX1bus_write_ctrl_word(std::uint16_t(c & ~2));
    }
}

void KX1bus_pulse_ctrl_bit()
{
    const std::uint16_t bit = bit_of(0x0004, 0x0080);
    if (!bit)
        return;
    // Cleared first, so that the next write gives a rising edge even if the bit was left set.
    KX1bus_write_ctrl_word(std::uint16_t(KX1rt.control_word & ~bit));
    KX1bus_write_ctrl_word(std::uint16_t(KX1rt.control_word | bit));
    // The drive sees the set bit for the time of nine polls.
    for (int i = 0; i < 9; ++i)
        KX1ser_queue_poll();
    KX1bus_write_ctrl_word(std::uint16_t(KX1rt.control_word & ~bit));
}

void KX1bus_set_ctrl_bit(bool on)
{
    const std::uint16_t bit = bit_of(0x0008, 0x0100);
    if (!bit)
        return;
    KX1bus_write_ctrl_word(on ? std::uint16_t(KX1rt.control_word | bit) : std::uint16_t(KX1rt.control_word & ~bit));
}
