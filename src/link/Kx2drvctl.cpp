// KX2 drive-enable state machines and control-word writes.
#include "link/Kx2drvctl.h"

#include "core/Clock.h"
#include "core/Globvar.h"
#include "link/Comx.h"
#include "model/Kx2rt.h"

using kx2::A;
using kx2::L;

namespace {
constexpr std::int64_t PULSE_MS = 800;
constexpr std::uint16_t STW1_PLC = 0x0400;  // Profidrive: control by PLC, set in every value sent

std::uint16_t status_word() { return KX2com_get_status().bus_status; }
std::uint8_t requests() { return A().main_flags.load(); }
// Drops request bits 0 to 2 in one atomic step, so a change another thread makes to the remaining
// bits is not lost.
void clear_requests() { A().main_flags.fetch_and(std::uint8_t(~0x07)); }

// True once more than 800 ms have passed since the stamp: a pulse stamped at 1000 is still running
// at 1800 and over at 1801. The stamp is renewed on success, so a further true result needs
// another 800 ms.
bool pulse_over()
{
    const std::int64_t now = clock_now_ms();
    if (now - L().ctrl_pulse_ms <= PULSE_MS)
        return false;
    L().ctrl_pulse_ms = now;
    return true;
}
void stamp_pulse() { L().ctrl_pulse_ms = clock_now_ms(); }

// Modbus command configuration.
unsigned mode_of(unsigned cmd) { return L().mdb_cmd_mode[cmd]; }
unsigned input_of(unsigned cmd) { return L().mdb_cmd_input[cmd]; }
std::uint16_t vi() { return L().virtual_inputs.load(); }
void set_vi(unsigned input, bool on)
{
    // The other inputs keep their state: input 3 changes only mask 0x0008.
    const std::uint16_t bit = std::uint16_t(1u << input);
    const std::uint16_t v = on ? std::uint16_t(vi() | bit) : std::uint16_t(vi() & ~bit);
    KX2bus_send_virtual_inputs(v);
}

void send_stw1(std::uint16_t value) { KX2bus_write_ctrl_word(std::uint16_t(value | STW1_PLC)); }

// Profidrive status word ZSW1: the status record's word at bytes 8-9 (its low byte
// holds the fault bit 3, its high byte the fieldbus-master bit 9).
std::uint16_t zsw1()
{
    const _Drv_Stat st = KX2com_get_status();
    return std::uint16_t(st.fault | (st.master << 8));
}

// End of the fault-acknowledge pulse (STW1 bit 7), shared by both Profidrive machines.
void profidrive_pulse_end()
{
    if ((KX2rt.prf_967 & 0x0080) && pulse_over())
        send_stw1(std::uint16_t(KX2rt.prf_967 & ~0x0080));
}

// The Profinet machine.
void profinet_step()
{
    // Only the low status byte steers the steps. With bit 6 set, control bits 0 and 3 are cleared;
    // once the drive shows bit 0 without bit 1, control bit 0 is set; when it shows bits 0 and 1,
    // the Operation request sets bit 3. Each step waits for the status to confirm the one before.
    const std::uint8_t s = std::uint8_t(zsw1());
    const std::uint8_t r = requests();
    std::uint16_t c = std::uint16_t(KX2rt.prf_967 | STW1_PLC);
    if (!(r & 1)) {
        // With Power withdrawn, the switch-off value is sent only while the drive does not yet
        // report bit 6.
        if (!(s & 0x40))
            send_stw1(std::uint16_t(c & ~0x0009));
        clear_requests();
    } else {
        if (s & 0x40) {
            c = std::uint16_t(c & ~0x0009);
            send_stw1(c);
        } else if ((s & 1) && !(s & 2)) {
            c = std::uint16_t((c | 0x0001) & ~0x0008);
            send_stw1(c);
        }
        if (r & 2) {
            if ((s & 3) == 3 && !(s & 4))
                send_stw1(std::uint16_t(c | 0x0008));
        } else if (s & 4) {
            send_stw1(std::uint16_t(c & ~0x0008));
        }
    }
    profidrive_pulse_end();
}

// The Profibus machine: it falls back on a fault, and the halt (request bit 2) and
// ramp-off (bit 3) buttons, which hold STW1 bits 2 and 0 clear, block the enabling.
void profibus_step()
{
    const std::uint8_t s = std::uint8_t(zsw1());
    const std::uint8_t r = requests();
    std::uint16_t c = std::uint16_t(KX2rt.prf_967 | STW1_PLC);
    if (!(r & 1) || (s & 0x08)) {
        // Nothing is written if the drive already reports bit 6 and control bits 0 to 2 are clear,
        // which avoids queueing the same value at each refresh.
        if (!((s & 0x40) && !(c & 0x0007)))
            send_stw1(std::uint16_t(c & ~0x000F));
        // Power and Operation are dropped, but the halt and ramp-off requests stay, so these
        // buttons keep blocking the next enabling.
        A().main_flags.fetch_and(std::uint8_t(~0x03));
    } else if (!(r & 0x0C)) {
        if ((s & 3) != 3) {
            // Bits 0 to 2 are raised together with bit 3 still clear. Bit 3 follows only when the
            // drive reports status bits 0 and 1.
            c = std::uint16_t((c | 0x0007) & ~0x0008);
            send_stw1(c);
        }
        if (r & 2) {
            if ((s & 3) == 3 && !(s & 4))
                send_stw1(std::uint16_t(c | 0x0008));
        } else if (s & 4) {
            send_stw1(std::uint16_t(c & ~0x0008));
        }
    }
    profidrive_pulse_end();
}

// Run request and the end of the fault-reset pulse (Modbus).
void mdb_run_and_reset(std::uint16_t s)
{
    // In mode 0 a command is a bit of the control word, in mode 1 a virtual input; input 15 means
    // none is assigned. The run command is handled only when the enable command uses mode 0 or 1.
    const unsigned e = mode_of(KX2_MDB_ENABLE);
    const std::uint8_t r = requests();
    if (e == 0 || e == 1) {
        const std::uint16_t c = KX2rt.mdb_0300;
        const unsigned run = mode_of(KX2_MDB_RUN), in = input_of(KX2_MDB_RUN);
        if (r & 2) {
            if (!((s & 2) && (c & 2))) {
                if (run == 0)
                    KX2bus_write_ctrl_word(std::uint16_t(c | 2));
                else if (run == 1 && in != 15)
                    set_vi(in, true);
            }
        } else if ((s & 2) || (c & 2)) {
            if (run == 0)
                KX2bus_write_ctrl_word(std::uint16_t(c & ~2));
            else if (run == 1 && in != 15)
                set_vi(in, false);
        }
    }
    const unsigned reset = mode_of(KX2_MDB_RESET), rin = input_of(KX2_MDB_RESET);
    if (reset == 0) {
        // The word is read afresh, because the run handling above may just have changed it.
        if ((KX2rt.mdb_0300 & 4) && pulse_over())
            KX2bus_write_ctrl_word(std::uint16_t(KX2rt.mdb_0300 & ~4));
    } else if (reset == 1 && rin != 15) {
        if ((vi() & (1u << rin)) && pulse_over())
            set_vi(rin, false);
    }
}
}  // namespace

// Points at the live word itself. CANopen and EtherCAT share one word, and so do Profinet and
// Profibus.
std::uint16_t* KX2bus_ctrl_word()
{
    switch (KX2bus_current_type()) {
    case KX2_BUS_MODBUS: return &KX2rt.mdb_0300;
    case KX2_BUS_CANOPEN:
    case KX2_BUS_ETHERCAT: return &KX2rt.can_6040;
    case KX2_BUS_PROFINET:
    case KX2_BUS_PROFIBUS: return &KX2rt.prf_967;
    default: return nullptr;
    }
}

void KX2bus_write_ctrl_word(std::uint16_t value)
{
    std::uint16_t* word = KX2bus_ctrl_word();
    if (!word)
        return;
    *word = value;
    // The word is stored first and its address passed on, so the next step builds on the value
    // just written and not on an older one.
    KX2com_write_par(word, false, false);
}

void KX2bus_send_virtual_inputs(std::uint16_t value)
{
    // Updated before sending, because set_vi derives its next value from this copy; two calls in a
    // row would otherwise lose the first change.
    L().virtual_inputs = value;
    KX2com_send_cmd_val(4, value);
}

void KX2can_drive_control()
{
    const std::uint16_t s = status_word();
    const std::uint8_t r = requests();
    // Each DS402 command sets the low four bits anew, while higher bits such as halt (0x100) are
    // kept: 0x010F becomes 0x0100 and, with switch-on, 0x0107.
    std::uint16_t c = std::uint16_t(KX2rt.can_6040 & ~0x000F);
    if (!(r & 1) || (s & 0x6F) == 0x08) {
        // Zero low bits remove the drive's power. The write is skipped if the drive is already
        // disabled or shows none of the status bits 0 to 2, as in the fault state 0x08, where only
        // the requests are dropped.
        if ((s & 0x4F) != 0x40 && (s & 0x07))
            KX2bus_write_ctrl_word(c);
        clear_requests();
    } else {
        // The DS402 enabling sequence, one state per status refresh: disabled (0x40) gets 0x06,
        // ready to switch on (0x21) gets 0x07, and switched on (0x23) gets 0x0F if Operation is
        // requested.
        if ((s & 0x4F) == 0x40) {
            c = std::uint16_t(c | 0x06);
            KX2bus_write_ctrl_word(c);
        } else if ((s & 0x6F) == 0x21) {
            c = std::uint16_t(c | 0x07);
            KX2bus_write_ctrl_word(c);
        }
        if (r & 2) {
            // State 0x07 is an active quick stop. Operation is resumed from it only while request
            // bit 2 is clear.
            if ((s & 0x6F) == 0x23 || ((s & 0x6F) == 0x07 && !(r & 4)))
                KX2bus_write_ctrl_word(std::uint16_t(c | 0x0F));
        } else if ((s & 0x6F) == 0x27) {
            // Withdrawing Operation goes back to switched on, so the drive stays powered.
            KX2bus_write_ctrl_word(std::uint16_t(c | 0x07));
        }
    }
    if ((KX2rt.can_6040 & 0x0080) && pulse_over())
        KX2bus_write_ctrl_word(std::uint16_t(KX2rt.can_6040 & ~0x0080));
}

void KX2mdb_drive_control()
{
    const std::uint16_t s = status_word();
    const std::uint8_t r = requests();
    const unsigned e = mode_of(KX2_MDB_ENABLE), in = input_of(KX2_MDB_ENABLE);
    // Status bit 4 ends the power request, except when the enable command is in mode 3.
    if ((r & 1) && (e == 3 || !(s & 0x10))) {
        const std::uint16_t c = KX2rt.mdb_0300;
        // A set halt bit (3) in the control word holds back enabling unless the halt option is 2.
        const bool halt_lets_enable = !(c & 8) || Qx.kx2.par[0].f.mdb_halt_option == 2;
        if (!(s & 1) && halt_lets_enable) {
            if (e == 0)
                KX2bus_write_ctrl_word(std::uint16_t(c | 1));
            else if (in != 15)
                set_vi(in, true);
        }
        mdb_run_and_reset(s);
        return;
    }
    const std::uint16_t c = KX2rt.mdb_0300;
    if ((s & 1) || (c & 2)) {
        if (e == 0)
            KX2bus_write_ctrl_word(std::uint16_t(c & ~3));
        else if (in != 15)
            set_vi(in, false);
    }
    // Also releases an enable input that is still held while the drive does not report itself
    // enabled.
    if (e != 0 && in != 15 && (vi() & (1u << in)))
        set_vi(in, false);
    mdb_run_and_reset(s);
    clear_requests();
}

void KX2prfdrv_drive_control() { profinet_step(); }
void KX2prfbus_drive_control() { profibus_step(); }

void KX2bus_ctrl_cmd()
{
    switch (KX2bus_current_type()) {
    case KX2_BUS_MODBUS: {
        const unsigned mode = mode_of(KX2_MDB_RESET), in = input_of(KX2_MDB_RESET);
        if (mode == 0) {
            // Clearing the bit before setting it gives the drive a rising edge even if the bit was
            // still set. The time is stamped after the set, and the drive-control step ends the
            // pulse.
            KX2bus_write_ctrl_word(std::uint16_t(KX2rt.mdb_0300 & ~4));
            KX2bus_write_ctrl_word(std::uint16_t(KX2rt.mdb_0300 | 4));
            stamp_pulse();
        } else if (mode == 1) {
            // Without a reset input there is no bit to pulse.
            if (in == 15)
                return;
            set_vi(in, false);
            set_vi(in, true);
            stamp_pulse();
        }
        break;
    }
    case KX2_BUS_CANOPEN:
    case KX2_BUS_ETHERCAT:
        KX2bus_write_ctrl_word(std::uint16_t(KX2rt.can_6040 & ~0x80));
        KX2bus_write_ctrl_word(std::uint16_t(KX2rt.can_6040 | 0x80));
        stamp_pulse();
        break;
    case KX2_BUS_PROFINET:
    case KX2_BUS_PROFIBUS:
        send_stw1(std::uint16_t(KX2rt.prf_967 & ~0x80));
        send_stw1(std::uint16_t(KX2rt.prf_967 | 0x80));
        stamp_pulse();
        break;
    default: break;
    }
}

void KX2bus_set_ctrl_bit(bool on)
{
    // Changes one bit and returns the whole word, so the other commands in it stay as they are.
    auto with = [on](std::uint16_t word, std::uint16_t bit) {
        return on ? std::uint16_t(word | bit) : std::uint16_t(word & ~bit);
    };
    switch (KX2bus_current_type()) {
    case KX2_BUS_MODBUS:
        if (mode_of(KX2_MDB_HALT) == 1) {
            if (input_of(KX2_MDB_HALT) != 15)
                set_vi(input_of(KX2_MDB_HALT), on);
        } else if (mode_of(KX2_MDB_HALT) == 0) {
            KX2bus_write_ctrl_word(with(KX2rt.mdb_0300, 0x08));
        }
        break;
    case KX2_BUS_CANOPEN:
    case KX2_BUS_ETHERCAT: KX2bus_write_ctrl_word(with(KX2rt.can_6040, 0x100)); break;
    // The Profidrive types end up here and their control word is not touched.
    default: break;
    }
}
