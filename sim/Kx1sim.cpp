/*
 * Plays the drive's end of a serial link. A server thread reads bytes from a pty, cuts them into
 * length-prefixed frames and passes each one to handle(), which checks it, brings the motor model
 * up to the present, runs the command and returns the reply frame. Commands work on a parameter
 * image kept in the drive's byte order, on a stored copy of it and on live fields, all under the
 * simulator's lock. Procedures such as calibration or cogging advance by the number of polls, not
 * by time. The simulator must outlive its server, so a port is stopped before its simulator is
 * destroyed.
 */
#include "sim/Kx1sim.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <memory>
#include <poll.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

#include "core/Bytes.h"
#include "core/Globvar.h"
#include "link/Sercom.h"
#include "model/Kx1busx.h"
#include "model/Kx1init.h"
#include "platform/Devenum_serial.h"
#include "platform/Devenum_usb.h"
#include "platform/Serial.h"
#include <fstream>
#include <sys/stat.h>

// Fills the parameters as a host struct, swaps them and copies them into image; from then on image
// holds raw bytes with the high byte first and is read and written through the big-endian helpers
// only. The image is sealed before it is copied, so stored starts with a valid check byte as well.
Kx1Sim::Kx1Sim()
{
    // The defaults of the first drive line, size 0, in the drive's byte order.
    _Kx1_Par p;
    KX1init_drive_data_for(p, 0, 0, 0, 0);
    KX1swap_drive_data(p);
    std::memcpy(image, &p, sizeof image);
    // The CANopen error history (1003h): the emergency code of an overcurrent, then one
    // that no alarm has.
    KX1can_emcy_to_alarm(0);  // builds the emergency-code table
    wr_be32(image + KX1_OFF(res_1536) + 4, KX1can_emcy_codes[3]);
    wr_be32(image + KX1_OFF(res_1536) + 8, 0x0000FF42);
    image[KX1_OFF(res_1536) + 36] = 2;  // number of errors
    seal();
    std::memcpy(stored, image, sizeof stored);
    // A cogging table of two harmonics, as a motor with 8 poles shows it.
    for (int i = 0; i < 256; ++i)
        cog_source[i] =
            std::int8_t(std::lround(60 * std::sin(i * 2 * M_PI * 4 / 256) + 20 * std::sin(i * 2 * M_PI * 12 / 256)));
    motor.speed = speed;  // coasting from where the status stands
    motor.reference = 1000;
    // The scope keeps the address of this object's clock and the function below captures this, so
    // a simulator must stay at its address once it is built. The function moves the motor to the
    // sample's own time before reading it and takes the current scale at that moment.
    scope.clock = &clock;
    scope.drive_value = [this](unsigned c, double t) {
        motor.advance_to(t);
        return motor.scope_raw(c, amps_per_raw());
    };
}

// Serves the objects that have no place in the image, for command 30. Several 32-bit values are
// offered whole under one index and as two 16-bit halves under two others, high half first: a
// master_count of 0x00012345 reads as 1 at 0x0716 and 0x2345 at 0x0717. The cast to unsigned keeps
// the shift free of sign bits. An unknown index reads as 0.
std::uint32_t Kx1Sim::live_value(std::uint16_t index, std::uint8_t subindex) const
{
    switch (index) {
    case 0x1000: return can_device_type;
    case 0x1005: return can_cob_sync;
    case 0x1018: return subindex >= 1 && subindex <= 3 ? can_identity[subindex - 1] : 3;
    case 0x1010: return subindex >= 1 && subindex <= 3 ? store[subindex - 1].value : 3;
    case 0x0300:
    case 0x6040: return ctrl_writes.empty() ? 0 : ctrl_writes.back().value;
    case 0x0301:
    case 0x6041: return word8;
    case 0x0302: return status_word_aux;
    case 0x041D: return std::uint32_t(meas_initial) >> 16;
    case 0x041E: return std::uint32_t(meas_initial) & 0xFFFF;
    case 0x041F: return std::uint32_t(meas_final) >> 16;
    case 0x0420: return std::uint32_t(meas_final) & 0xFFFF;
    case 0x0421: return std::uint32_t(meas_delta) >> 16;
    case 0x0422: return std::uint32_t(meas_delta) & 0xFFFF;
    case 0x0716: return std::uint32_t(master_count) >> 16;
    case 0x0717: return std::uint32_t(master_count) & 0xFFFF;
    case 0x220E: return std::uint32_t(master_count);
    case 0x0305: return std::uint32_t(position_actual) >> 16;
    case 0x0306: return std::uint32_t(position_actual) & 0xFFFF;
    case 0x051D: return std::uint32_t(speed_measured) >> 16;
    case 0x051E: return std::uint32_t(speed_measured) & 0xFFFF;
    case 0x2052: return std::uint32_t(meas_initial);
    case 0x2053: return std::uint32_t(meas_final);
    case 0x2054: return std::uint32_t(meas_delta);
    case 0x6061: return state[1];
    case 0x60FD: return digital_inputs;
    case 0x204B:  // electrical angle: CANopen object, Modbus register
    case 0x0312: return elec_angle;
    case 0x2045: return std::uint32_t(encoder_position);
    case 0x030C: return std::uint32_t(encoder_position) >> 16;  // Modbus: first half, then second
    case 0x030D: return std::uint32_t(encoder_position) & 0xFFFF;
    default: return 0;
    }
}

// Replaces the whole error history: codes beyond the eighth are dropped and unused entries are
// zeroed. Command 4 calls this with the simulator's lock already held, so it must not take that
// lock itself.
void Kx1Sim::set_emcy(const std::vector<std::uint32_t>& codes)
{
    // Eight entries of 4 bytes start at offset 4 of the field and end at 36, where the number of
    // errors sits.
    constexpr std::size_t base = KX1_OFF(res_1536) + 4;
    const std::size_t n = std::min<std::size_t>(codes.size(), 8);
    for (std::size_t k = 0; k < 8; ++k)
        wr_be32(image + base + 4 * k, k < n ? codes[k] : 0);
    image[KX1_OFF(res_1536) + 36] = std::uint8_t(n);
    seal();
}

// Byte 0 is the XOR of all the bytes after it, so the XOR over a whole sealed image is 0. Each
// code path that changes image or stored has to end here, or the check byte no longer matches the
// data.
void Kx1Sim::seal()
{
    for (std::uint8_t* b : {image, stored}) {
        std::uint8_t x = 0;
        for (std::size_t i = 1; i < KX1_PAR_SIZE; ++i)
            x ^= b[i];
        b[0] = x;
    }
}

// Edits the bus type in a host-order copy: the first swap turns the image into host order, the
// second turns it back. The result overwrites stored too, so other changes made only in image
// become stored with it. No lock is taken, so this belongs before the port is served.
void Kx1Sim::set_fieldbus(std::uint16_t bus)
{
    _Kx1_Par p;
    std::memcpy(&p, image, sizeof p);
    KX1swap_drive_data(p);
    p.bus_type = bus;
    p.check = kx1par_check(p);
    KX1swap_drive_data(p);
    std::memcpy(image, &p, sizeof image);
    std::memcpy(stored, image, sizeof stored);
    bus_words(bus);
}

// Sets the control type and status word that a drive on this bus starts with. Each word has the
// local-control bit 0x0200 set; bus 2 adds 0x40, the DS402 state "switch on disabled", from which
// its state machine starts.
void Kx1Sim::bus_words(std::uint16_t bus)
{
    state[1] = bus == 1 ? 3 : bus == 2 ? 1 : 0;
    word8 = bus == 2 ? 0x0240 : 0x0200;
}

// Without a fieldbus the mode comes from the parameter image; with one it is the live value, which
// bus_words() sets and a write to 0x0401 or 0x6060 changes.
std::uint8_t Kx1Sim::running_mode() const
{
    const bool no_fieldbus = image[KX1_OFF(bus_type)] == 0 && image[KX1_OFF(bus_type) + 1] == 0;
    return no_fieldbus ? image[KX1_OFF(ctrl_mode) + 1] : state[1];  // low byte of the field
}

// The division by 256 followed by (x + 1) / 2 rounds the product over 512 to the nearest integer.
// A scale_base of 256 gives 46341, then 23171, and so about 0.003536 A per raw unit. A scale_base
// up to 65535 keeps the product within 32 bits.
double Kx1Sim::amps_per_raw() const
{
    const std::uint32_t num = (std::uint32_t(scale_base) * 46341u / 256u + 1u) / 2u;
    return double(num) / 6553600.0;
}

// A period of 0 or less leaves the demo off, since run_motor() takes only a positive one as a
// demo.
void Kx1Sim::start_demo(double period_s)
{
    std::lock_guard<std::mutex> g(m);
    io[0] = 0x03;  // I.0 power, I.1 operation
    demo_period_s = period_s;
}

// Brings the motor and the fields derived from it up to the present. handle() calls this under the
// lock ahead of the command, so the time since the last request runs with the flags that held
// during it, and the reply shows current values.
void Kx1Sim::run_motor()
{
    const double now = clock.now();
    const bool demo = demo_period_s > 0 && proc == 0 && !calibrating && !pos_test;
    if (demo) {
        // On show, the drive follows its own inputs while the PC forces none.
        if (pc_inputs == 0 && alarm == 0 && !(stat_flags & 1))
            stat_flags =
                std::uint16_t((stat_flags & ~0x60) | ((io[0] & 0x01) ? 0x20 : 0) | ((io[0] & 0x03) == 0x03 ? 0x40 : 0));
        // With a period of 10 s the reference is 1500 for the first 5 s and 500 for the next 5.
        motor.reference = std::fmod(now, demo_period_s) < demo_period_s / 2 ? 1500 : 500;
    }
    // The motor runs only when it is powered (0x20) and operational (0x40), bit 0 is clear and no
    // alarm is set.
    motor.enabled = (stat_flags & 0x61) == 0x60 && alarm == 0;
    // This must come before the advance to now: each sample moves the motor to its own time, and a
    // motor already at the present could not give the earlier values.
    scope.kx1_collect();  // the samples due by now, each from the motor at its time
    motor.advance_to(now);
    speed = std::int32_t(std::lround(motor.speed));
    // The value is in hundredths, so 12.34 becomes 1234. The clamp holds it at the ends of the
    // 16-bit range, where the cast alone would turn a large positive current into a negative one.
    current = std::int16_t(std::clamp(std::lround(motor.current * 100), -32768L, 32767L));
    motor.heat_sink = heatsink / 10.0;
    if (demo) {
        // One turn is 65536 counts, so the low 16 bits are the place in the turn and the high 16
        // the signed number of turns: position 70000 gives turn 1 and 4464, position -1 gives turn
        // -1 and 65535. Going through 64 bits makes a long run wrap instead of overflowing the
        // cast.
        const auto counts = std::uint32_t(std::int64_t(std::llround(motor.position)));
        turns = std::int16_t(std::uint16_t(counts >> 16));
        turn_pos = std::uint16_t(counts);
    }
}

namespace {
// Status reply of firmware before version 7.77: the inputs come before the two status
// words and the speed is 16-bit; the other fields sit as in _Ser_Stat.
constexpr std::size_t OLD_IO = 8, OLD_WORD8 = 10, OLD_WORD10 = 12, OLD_SPEED = 14;
}  // namespace

// Builds the 28 status bytes, high byte first, from the live fields. Bits that belong to a moment
// (storing, procedure running) are added to a local copy of the flags, so stat_flags itself is not
// changed and nothing has to be cleared later.
void Kx1Sim::status_image(std::uint8_t s[28]) const
{
    std::memset(s, 0, sizeof(_Ser_Stat));
    // Bit 3 while the drive still stores a block it was sent.
    const bool storing = clock.now() < store_until;
    // A running procedure powers the stage unless an alarm cut it.
    const bool proc_on = (proc != 0 || calibrating) && alarm == 0;
    // The Hall state takes bits 12 to 14 and the positioner row bits 9 to 11: hall 5 with row 2
    // adds 0x5000 and 0x0400. The masks with 7 keep a larger value from spilling into neighbouring
    // bits.
    const std::uint16_t flags = std::uint16_t(stat_flags | (storing ? 0x08 : 0) | (proc_on ? 0x20 : 0) |
                                              (autophased ? 0x80 : 0) | ((hall & 7u) << 12) | ((pos_row & 7u) << 9));
    wr_be16(s + offsetof(_Ser_Stat, flags), flags);
    // With bit 0 set only the flags are sent and the rest of the status stays zero, whatever the
    // live fields hold.
    if (stat_flags & 1)
        return;
    s[offsetof(_Ser_Stat, state)] = state[0];
    s[offsetof(_Ser_Stat, state) + 1] = running_mode();
    wr_be32(s + offsetof(_Ser_Stat, alarm), alarm);
    if (version() < 777) {
        s[OLD_IO] = std::uint8_t(io[0] | pc_inputs);
        s[OLD_IO + 1] = io[1];
        wr_be16(s + OLD_WORD8, word8);
        wr_be16(s + OLD_WORD10, word10);
        wr_be16(s + OLD_SPEED, std::uint16_t(speed));
    } else {
        wr_be16(s + offsetof(_Ser_Stat, word8), word8);
        wr_be16(s + offsetof(_Ser_Stat, word10), word10);
        wr_be32(s + offsetof(_Ser_Stat, speed), std::uint32_t(speed));
        s[offsetof(_Ser_Stat, io)] = std::uint8_t(io[0] | pc_inputs);
        s[offsetof(_Ser_Stat, io) + 1] = io[1];
    }
    wr_be16(s + offsetof(_Ser_Stat, current), std::uint16_t(current));
    wr_be16(s + offsetof(_Ser_Stat, bar_value), bar_value);
    wr_be16(s + offsetof(_Ser_Stat, turns), std::uint16_t(turns));
    wr_be16(s + offsetof(_Ser_Stat, turn_pos), turn_pos);
    wr_be16(s + offsetof(_Ser_Stat, heatsink), std::uint16_t(heatsink));
}

void Kx1Sim::msg_int(std::vector<std::uint8_t>& m, std::int32_t v)
{
    for (int i = 3; i >= 0; --i)
        m.push_back(std::uint8_t(std::uint32_t(v) >> (8 * i)));
}

// Sends the bit pattern of the double with the high byte first; memcpy gives the pattern without
// converting the value.
void Kx1Sim::msg_double(std::vector<std::uint8_t>& m, double v)
{
    std::uint64_t b;
    std::memcpy(&b, &v, sizeof b);
    for (int i = 7; i >= 0; --i)
        m.push_back(std::uint8_t(b >> (8 * i)));
}

// The added 1 takes the terminating zero into the message, so the reader can find where the text
// ends.
void Kx1Sim::msg_str(std::vector<std::uint8_t>& m, const char* s) { m.insert(m.end(), s, s + std::strlen(s) + 1); }

// Adds alarm bits to those already set and puts the status word into the form that the matching
// state machine takes for an alarm. For CANopen 0x0227 becomes 0x0208, with only the local-control
// bit kept; otherwise the enable and run bits fall and bit 4 rises, so 0x0203 becomes 0x0210. A
// reset through the control word looks for these patterns.
void Kx1Sim::raise_alarm(std::uint32_t bits, bool canopen)
{
    alarm |= bits;
    const std::uint16_t local = word8 & 0x0200;
    word8 = canopen ? std::uint16_t(local | 0x0008) : std::uint16_t((word8 & ~0x03) | 0x10);
    stat_flags = std::uint16_t(stat_flags & ~0x60);  // the alarm cuts the power
}

// Wraps a payload as length, command, payload and CRC, low byte first. The length counts the 4
// framing bytes too, so 28 status bytes make a frame of 32, and since it is a single byte a
// payload can be 251 bytes at most.
std::vector<std::uint8_t> kx1sim_frame(std::uint8_t cmd, const std::vector<std::uint8_t>& payload)
{
    std::vector<std::uint8_t> f(payload.size() + 4);
    f[0] = std::uint8_t(payload.size() + 4);
    f[1] = cmd;
    if (!payload.empty())
        std::memcpy(f.data() + 2, payload.data(), payload.size());
    const std::uint16_t crc = kx1_crc16(f.data(), f.size() - 2);
    f[f.size() - 2] = std::uint8_t(crc);
    f[f.size() - 1] = std::uint8_t(crc >> 8);
    return f;
}

namespace {
// Status flags bits 5 (powered) and 6 (operational) as the state machine left the drive.
void show_power(Kx1Sim& d, bool powered, bool operational)
{
    d.stat_flags = std::uint16_t((d.stat_flags & ~0x60) | (powered ? 0x20 : 0) | (powered && operational ? 0x40 : 0));
}

void step_state_machine(Kx1Sim& d, unsigned cls, std::uint16_t c);

// The state machines leave the local-control bit (9) of the status word alone.
void step_keeping_local(Kx1Sim& d, unsigned cls, std::uint16_t c)
{
    // The DS402 branches assign the whole status word, which would drop bit 9, so it is saved
    // before the step and put back after it.
    const std::uint16_t local = d.word8 & 0x0200;
    step_state_machine(d, cls, c);
    d.word8 = std::uint16_t((d.word8 & ~0x0200) | local);
}

// The drive side of the fieldbus state machines (called under the simulator's lock).
void on_ctrl_word(Kx1Sim& d, unsigned cls, std::uint16_t c)
{
    step_keeping_local(d, cls, c);
    // Power follows from the new state, so it is read only after the step. For DS402 the stage is
    // powered in switched on (0x23), operation enabled (0x27) and quick stop active (0x07), and
    // operational in 0x27 alone.
    const std::uint16_t s = d.word8;
    if (cls == 1)
        show_power(d, s & 0x01, s & 0x02);
    else
        show_power(d, (s & 0x6F) == 0x23 || (s & 0x6F) == 0x27 || (s & 0x6F) == 0x07, (s & 0x6F) == 0x27);
}

void step_state_machine(Kx1Sim& d, unsigned cls, std::uint16_t c)
{
    // The previous word must be read before the new one is added to the list, or no bit would ever
    // count as rising. Resets act on rising bits, so holding the reset bit clears an alarm once:
    // after 0x0F, the word 0x8F has 0x80 rising, and a second 0x8F has none.
    const std::uint16_t before = d.ctrl_writes.empty() ? 0 : d.ctrl_writes.back().value;
    d.ctrl_writes.push_back({c, d.seen[0].load()});
    const std::uint16_t rising = std::uint16_t(c & ~before);
    std::uint16_t& s = d.word8;
    if (cls == 1) {
        // Modbus: bit 0 enable, 1 run, 2 fault reset; status bit 0 enabled, 1 running, 4 alarm.
        if ((rising & 0x04) && (s & 0x10)) {
            d.alarm = 0;
            s = std::uint16_t(s & ~0x10);
        }
        // Enable and run are rebuilt from each word, not remembered. Run counts only with enable:
        // word 3 gives status bits 3, word 1 gives 1 and word 2 gives 0. While bit 4 stands, both
        // stay clear.
        s = std::uint16_t(s & ~0x03);
        if (!(s & 0x10) && (c & 1))
            s = std::uint16_t(s | 0x01 | (c & 2));
        return;
    }
    // DS402 device control.
    const std::uint16_t st = s & 0x6F;
    // In the fault state a rising bit 7 is the only way out; every other word leaves the state as
    // it is.
    if ((s & 0x4F) == 0x08) {
        if (rising & 0x80) {
            d.alarm = 0;
            s = 0x40;
        }
        return;
    }
    // The order of the tests matters: a cleared bit 1 or bit 2 wins over the enabling commands
    // below. The usual start is 0x06, 0x07, 0x0F, giving 0x21, 0x23, 0x27. A 0x0F sent straight
    // from 0x21 matches no branch and changes nothing, so the step through 0x07 cannot be left
    // out.
    if (!(c & 0x02))
        s = 0x40;
    else if (!(c & 0x04))
        s = st == 0x27 ? 0x07 : 0x40;
    else if ((c & 0x0F) == 0x06)
        s = 0x21;
    else if ((c & 0x0F) == 0x07 && (st == 0x21 || st == 0x23 || st == 0x27))
        s = 0x23;
    else if ((c & 0x0F) == 0x0F && (st == 0x23 || st == 0x07 || st == 0x27))
        s = 0x27;
}

// Spends one unit of a counter if it is above 0. A failed exchange reloads v with the counter's
// present value, so the loop tests again and two threads can never spend the same unit or push the
// counter below 0.
bool take(std::atomic<int>& n)
{
    int v = n.load();
    while (v > 0)
        if (n.compare_exchange_weak(v, v - 1))
            return true;
    return false;
}
}  // namespace

// Starts and stops the procedures that the polls then advance. Each start resets its poll count,
// so a repeated start begins again. Codes 7, 8 and 9 share proc: starting one replaces another,
// but a stop works only for the one that runs, so 7 with value 0 leaves a running 8 alone. Code 0
// with value 0 ends these and the calibration.
void Kx1Sim::proc_command(std::uint8_t code, std::uint8_t value)
{
    if (code == 6) {
        pos_test = value == 1;
        pos_polls = 0;
        return;
    }
    if ((code == 0 || code == 5) && value == 1) {
        calibrating = true;
        calib_offset_mode = code == 0;
        calib_polls = 0;
        return;
    }
    if (code == 0 && value == 0) {
        proc = 0;
        calibrating = false;
        return;
    }
    if (code != 7 && code != 8 && code != 9)
        return;
    if (value == 1) {
        proc = code;
        proc_polls = 0;
    } else if (value == 0 && proc == code) {
        proc = 0;
    }
}

// Runs once per status poll, so jogging and the position test move with the polling rate: each
// poll with the jog bit held moves the position by jog_step.
void Kx1Sim::step_positioner()
{
    const std::uint16_t ctrl = last_mdb_ctrl_;
    std::int64_t pos = position();
    if (ctrl & 0x40)
        pos += jog_step;
    else if (ctrl & 0x20)
        pos -= jog_step;
    if (pos_test && ++pos_polls >= std::max(1u, pos_row_polls)) {
        pos_polls = 0;
        // Only the low three bits of the mode give the number of rows, held between 2 and 5. A
        // value of 3 makes the test go through rows 0, 1, 2 and back to 0; each row takes 20 bytes
        // of the table and begins with its position.
        const unsigned rows = std::clamp(unsigned(rd_be16(image + KX1_OFF(pos_mode)) & 7u), 2u, 5u);
        pos_row = (pos_row + 1) % rows;
        pos = std::int32_t(rd_be32(image + KX1_OFF(pos_table) + 20 * pos_row));
    }
    turns = std::int16_t(pos >> 16);
    turn_pos = std::uint16_t(pos & 0xFFFF);
}

void Kx1Sim::positioner_ctrl(std::uint16_t word)
{
    // The edge is taken against the last word before that word is replaced. The stored word also
    // carries the jog bits that step_positioner() reads at later polls.
    const std::uint16_t rising = std::uint16_t(word & ~last_mdb_ctrl_);
    last_mdb_ctrl_ = word;
    if ((rising & 0x80) && rd_be16(image + 712) == 35) {
        turns = 0;
        turn_pos = 0;
        pos_row = 0;
        ++homings;
    }
}

// Each reply moves the calibration on by one poll until step 6, where it ends itself. With
// calib_step_polls at 2, polls 0 and 1 show step 0 and poll 12 shows step 6. An alarm stops the
// progress, and the last record is then repeated, as it also is after the end.
void Kx1Sim::calib_reply(std::vector<std::uint8_t>& out)
{
    if (calibrating && alarm == 0) {
        const unsigned step = std::min(6u, calib_polls / std::max(1u, calib_step_polls));
        const std::uint16_t offset = step >= 6 ? calib_offset : std::uint16_t(calib_polls * 4099u);
        calib_rec[0] = std::uint8_t(step);
        calib_rec[1] = step >= 2 ? calib_poles : 0;
        calib_rec[2] = std::uint8_t(offset >> 8);
        calib_rec[3] = std::uint8_t(offset);
        calib_rec[4] = calib_status;
        ++calib_polls;
        if (step >= 6) {
            calibrating = false;
            wr_be16(image + KX1_OFF(motor_poles), calib_poles);
            // The offset is a fraction of 65536 per turn, and the image takes it in hundredths of
            // a degree: 16384 becomes 9000. The unsigned 32-bit product holds even 65535 * 36000.
            if (calib_offset_mode)
                wr_be16(image + KX1_OFF(motor_128), std::uint16_t(std::uint32_t(calib_offset) * 36000 / 65536));
        }
    }
    out.insert(out.end(), calib_rec, calib_rec + 5);
}

void Kx1Sim::zeroing_reply(std::uint8_t sel, std::vector<std::uint8_t>& out)
{
    // Group 8 belongs to the incremental zeroing (code 7, state 5), group 10 to the
    // absolute one (code 9, state 7).
    const bool incremental = sel == 8;
    const std::uint8_t code = incremental ? 7 : 9;
    std::uint8_t phase = 0, state = 0;
    // Only the group of the running procedure reports a phase; the other gets phase and state 0
    // but still both monitor values.
    if (proc == code) {
        const unsigned top = incremental ? 4 : 2;
        phase = std::uint8_t(std::min(top, proc_polls / std::max(1u, phase_polls)));
        state = incremental ? 5 : 7;
        // The offset and angle move only once the last phase is reached, by one step per reply.
        // With phase_polls at 3 the incremental procedure gets there at poll 12. An alarm freezes
        // the count and both values.
        if (alarm == 0) {
            if (phase >= top) {
                zero_offset = std::uint16_t(zero_offset + offset_step);
                zero_angle = std::uint16_t(zero_angle + angle_step);
            }
            ++proc_polls;
        }
    }
    out.push_back(phase);
    out.push_back(state);
    std::uint8_t mon[4];
    wr_be16(mon, zero_offset);
    wr_be16(mon + 2, zero_angle);
    out.insert(out.end(), mon, mon + 4);
}

// Reports the acquisition as a search, then the table in chunks, then the end, all placed by the
// poll count. With 3 search polls and chunks of 64, polls 0 to 2 search, 3 to 6 send four chunks
// and 7 reports the end. The table goes into image as it is sent, so an acquisition stopped early
// leaves it partly replaced.
void Kx1Sim::cogging_reply(std::vector<std::uint8_t>& out)
{
    std::uint8_t step = 0;
    std::int32_t counter = 0;
    std::uint16_t position = 0, count = 0;
    std::vector<std::uint8_t> bytes;
    const unsigned chunk = std::clamp(cog_chunk, 1u, 256u);
    // Rounds up so that a short last chunk counts too: chunks of 60 make 5, the last with 16
    // bytes.
    const unsigned chunks = (256 + chunk - 1) / chunk;
    if (proc == 8) {
        const unsigned k = proc_polls;
        if (k < cog_search_polls || cog_search_fails) {
            step = 1;
            counter = std::int32_t(std::min(k, cog_search_polls) + 1) * cog_search_step;
            if (cog_search_fails)
                counter = 196608 + 1 + std::int32_t(k);
        } else if (k < cog_search_polls + chunks) {
            step = 2;
            counter = std::int32_t(cog_search_polls) * cog_search_step;
            const unsigned first = (k - cog_search_polls) * chunk;
            const unsigned take = std::min(chunk, 256 - first);
            position = std::uint16_t((cog_start + first) & 0xFF);
            for (unsigned t = 0; t < take; ++t) {
                const unsigned at = (position + t) & 0xFF;
                image[KX1_OFF(cogging) + at] = std::uint8_t(cog_source[at]);
                bytes.push_back(std::uint8_t(cog_source[at]));
            }
            count = std::uint16_t(take - 1);  // the reply carries count + 1 bytes
        } else {
            step = 4;
            counter = std::int32_t(cog_search_polls) * cog_search_step;
        }
        // With an alarm the count stands still, so each further request gets the same chunk again.
        if (alarm == 0)
            ++proc_polls;
    }
    // The step is tested first, so the counter is spent only on a reply that really carries table
    // bytes.
    if (step == 2 && take(cog_malformed))
        count = 0xFFFF;  // declares far more bytes than the frame holds
    out.push_back(step);
    out.push_back(proc == 8 ? (cog_proc_number ? cog_proc_number : std::uint8_t(6)) : std::uint8_t(0));
    std::uint8_t d[10];
    wr_be16(d, zero_angle);
    wr_be32(d + 2, std::uint32_t(counter));
    wr_be16(d + 6, position);
    wr_be16(d + 8, count);
    out.insert(out.end(), d, d + 10);
    out.insert(out.end(), bytes.begin(), bytes.end());
    // This waits until the reply is built, so one reply still shows step 4 with the procedure's
    // number; the next one shows 0 for both.
    if (proc == 8 && step == 4)
        proc = 0;  // the drive ends the acquisition by itself
}

// Answers one complete request frame. An empty result means that the drive stays silent, while a
// command with nothing to report still gets a 4-byte frame as its acknowledgement. Bytes put in
// pre go out ahead of the reply. The function takes the simulator's lock itself, so the caller
// must not hold it.
std::vector<std::uint8_t> Kx1Sim::handle(const std::uint8_t* f, std::size_t len, std::vector<std::uint8_t>* pre)
{
    if (len < 4 || f[0] != len || kx1_crc16(f, len) != 0)
        return {};
    const std::uint8_t cmd = f[1];
    if (cmd < 40)
        ++seen[cmd];
    // A fault counter is spent only by a request that the command filter lets through,
    // read again after the take: a test sets the filter first and the counter after, so a
    // request already in progress when both change does not spend the fault meant for
    // another command.
    const auto faults_on = [this, cmd] { return fault_cmd < 0 || fault_cmd == cmd; };
    const auto fault = [&](std::atomic<int>& counter) {
        if (!faults_on() || !take(counter))
            return false;
        if (faults_on())
            return true;
        ++counter;
        return false;
    };
    // A request dropped here has been counted in seen but changes nothing else, because the motor
    // step and the command come after it.
    if (fault(silent))
        return {};
    std::lock_guard<std::mutex> g(m);
    run_motor();
    if (cmd == 0)
        step_positioner();
    const std::uint8_t* p = f + 2;
    const std::size_t n = len - 4;
    FrameReader q(p, n);  // the request's payload, up to the CRC
    std::vector<std::uint8_t> out;
    std::uint8_t st[28];
    std::uint8_t rcmd = cmd;
    switch (cmd) {
    case 0:
        if (stat_flags & 1) {
            // A restarting drive leaves this state after boot_polls status polls: the poll that
            // brings the count to 0 already gets a full status. With the count at 0 from the
            // start, polling alone never ends the state.
            if (boot_polls > 0 && --boot_polls == 0) {
                stat_flags &= std::uint16_t(~0x0005);
                ident_flags &= std::uint16_t(~1);
            }
        }
        // A waiting text takes the place of the status, one per poll, and goes out as command 1 so
        // that the receiver can tell them apart.
        if (!texts.empty() && !(stat_flags & 1)) {
            out = texts.front();
            texts.pop_front();
            rcmd = 1;
            break;
        }
        status_image(st);
        out.assign(st, st + 28);
        break;
    case 1:
        if (n >= 1)
            keys.push_back(char(p[0]));
        status_image(st);
        out.assign(st, st + 28);
        rcmd = 0;
        break;
    case 3: {
        const unsigned off = q.be16();
        unsigned cnt = q.u8();
        if (!q.ok())
            return {};
        // Cuts the block at the end of the image. An offset past the end is taken as the end, so
        // the count becomes 0 and the subtraction cannot wrap.
        cnt = std::min(cnt, unsigned(KX1_PAR_SIZE) - std::min(off, unsigned(KX1_PAR_SIZE)));
        if (fault(short_block) && cnt > 0)
            --cnt;
        out.assign(image + std::min(off, unsigned(KX1_PAR_SIZE)), image + std::min(off, unsigned(KX1_PAR_SIZE)) + cnt);
        break;
    }
    case 4: {
        const std::uint16_t index = q.be16();
        const std::uint8_t sub = q.u8(), fl = q.u8();
        const std::uint32_t value = q.be32();
        if (!q.ok())
            return {};
        if (((fl & 7) == 1 && index == 0x0300) || ((fl & 7) == 2 && index == 0x6040))
            on_ctrl_word(*this, fl & 7, std::uint16_t(value));
        // The same word drives both the state machine and the positioner; each keeps its own
        // previous word to find rising bits.
        if ((fl & 7) == 1 && index == 0x0300)
            positioner_ctrl(std::uint16_t(value));
        if ((fl & 7) == 2 && index == 0x1010 && sub >= 1 && sub <= 3) {
            // The entry starts at 0 of store_steps, and every read of group 6 moves it on. Leaving
            // here keeps the write away from the image.
            store[sub - 1] = {value, 0, store_steps};
            break;
        }
        if ((fl & 7) == 2 && index == 0x1003 && sub == 0) {
            set_emcy({});  // writing the number of errors deletes the history
            break;
        }
        // The drive runs the control type or mode it is given.
        if (((fl & 7) == 1 && index == 0x0401) || ((fl & 7) == 2 && index == 0x6060))
            state[1] = std::uint8_t(value);
        _Kx1_Row_Ref r{};
        // The flag byte holds the class in bits 0 to 2, the size in bits 3 to 5 and the store
        // request in bit 7: 0x91 means class 1, 2 bytes, stored as well. The value is
        // right-aligned and written high byte first, so 0x1234 with size 2 puts 0x12 at the offset
        // and 0x34 after it. An unknown key changes nothing but is still acknowledged.
        if (KX1bus_find_key(fl & 7, index, sub, &r)) {
            const unsigned size = (fl >> 3) & 7;
            for (unsigned i = 0; i < size && i < 4 && r.offset + i < KX1_PAR_SIZE; ++i) {
                image[r.offset + i] = std::uint8_t(value >> (8 * (size - 1 - i)));
                if (fl & 0x80)
                    stored[r.offset + i] = image[r.offset + i];
            }
            // A fieldbus chosen on the Field Bus page: the drive's words and control
            // type follow as on a drive started on that bus.
            if (r.offset == KX1_OFF(bus_type))
                bus_words(std::uint16_t(value));
        }
        break;
    }
    case 5:
        // The text goes out first and head_byte3 last, although command 8 clears both as one run
        // that begins at head_byte3.
        out.assign(image + KX1_OFF(head_text), image + KX1_OFF(head_text) + sizeof(_Kx1_Par::head_text));
        out.push_back(image[KX1_OFF(head_byte3)]);
        break;
    case 6:
    case 18: {
        const unsigned off = q.be16(), cnt = q.u8();
        const std::uint8_t piece = q.u8();
        if (!q.ok())
            return {};
        const std::uint8_t* data = q.take(cnt);
        // A piece that would reach past the image is ignored as a whole, without touching the
        // block counters, yet is acknowledged like any other. Command 18 writes image only;
        // command 6 also keeps track of the transfer.
        if (data && off + cnt <= KX1_PAR_SIZE) {
            std::memcpy(image + off, data, cnt);
            if (cmd == 6) {
                if (piece & 0x08) {  // first piece
                    block_bytes = 0;
                    block_done = false;
                }
                block_pieces = true;
                block_bytes += cnt;
                if (piece & 0x02) {  // last piece: the drive stores the image
                    block_done = true;
                    std::memcpy(stored, image, sizeof stored);
                    // Alarm bit 0 goes only when the pieces since the first one add up to the full
                    // image, so storing a partial block does not clear it.
                    if (block_bytes == KX1_PAR_SIZE)
                        alarm &= ~1u;
                    store_until = clock.now() + store_hold_s;
                }
            }
        }
        break;
    }
    case 2: {
        const std::uint8_t sub = q.u8();
        if (!q.ok())
            return {};
        // The same subcommand enters and leaves the loader, depending on where the drive is, and
        // gets no reply either way. Bit 0 of both flag words marks the loader state, so they are
        // changed together.
        if ((sub & 0x0F) == 2) {
            if (in_loader()) {
                ++loader.finishes;
                ident_flags = std::uint16_t(ident_flags & ~1);
                stat_flags = std::uint16_t(stat_flags & ~0x0005);
            } else if (!loader.never_enter) {
                ++loader.restarts;
                ident_flags |= 1;
                stat_flags |= 0x0001;
            }
            return {};
        }
        if (!in_loader())
            return {};
        std::uint8_t status = 1;
        if ((sub & 0x0F) == 0) {
            ++loader.begins;
            if (loader.refuse_begins > 0) {
                --loader.refuse_begins;
                status = 0;
            }
        } else if ((sub & 0x0F) == 1) {
            const std::uint32_t address = q.be32();
            std::vector<std::uint8_t> data(128);
            q.copy(data.data(), 128);
            if (!q.ok())
                return {};
            loader.page_subs.push_back(sub);
            if (loader.refuse_pages > 0) {
                --loader.refuse_pages;
                status = 0;
            } else {
                loader.pages[address] = std::move(data);
            }
        } else {
            return {};
        }
        out = {std::uint8_t(sub & 0x0F), status};
        break;
    }
    case 9: {
        // The motor set: the 60 bytes of image 120..179, written and stored at once.
        constexpr std::size_t mot = 120, mot_len = 60;
        const std::uint8_t* data = q.take(mot_len);
        if (!data)
            return {};
        std::memcpy(image + mot, data, mot_len);
        std::memcpy(stored + mot, data, mot_len);
        block_pieces = true;
        block_bytes = mot_len;
        block_done = true;
        store_until = clock.now() + store_hold_s;
        ++motor_sets;
        break;
    }
    case 7: {
        const std::uint8_t sel = q.u8();
        if (!q.ok())
            return {};
        out.push_back(sel);
        status_image(st);
        out.insert(out.end(), st, st + 28);
        if (sel == 1) {
            std::uint8_t d[8] = {0, 1, 0, 2, 0, 0, 0, 0};
            if (block_pieces) {
                // The first figure runs 2 ahead of the second until the last piece, then both are
                // equal: 100 bytes still under way give 202 and 200, and a finished motor set of
                // 60 bytes gives 122 twice.
                const unsigned done = 2 * block_bytes + (block_done ? 2 : 0);
                wr_be16(d, std::uint16_t(block_done ? done : done + 2));
                wr_be16(d + 2, std::uint16_t(done));
            }
            out.insert(out.end(), d, d + 8);
        } else if (sel == 3) {
            out.push_back(temps[0]);
            out.push_back(temps[1]);
        } else if (sel == 4 || sel == 5) {
            const std::string t = sel == 5 ? sw_version : device_name.empty() ? type_name : device_name;
            out.push_back(std::uint8_t(t.size()));
            out.insert(out.end(), t.begin(), t.end());
        } else if (sel == 2) {
            calib_reply(out);
        } else if (sel == 6) {
            for (StoreEntry& e : store) {
                std::uint8_t d[8];
                wr_be32(d, e.value);
                wr_be16(d + 4, e.done);
                wr_be16(d + 6, e.total);
                out.insert(out.end(), d, d + 8);
                // The count moves after it is written to the reply, so with 2 steps three reads
                // show 0, 1 and 2 of 2.
                if (e.done < e.total)
                    ++e.done;
            }
        } else if (sel == 7) {
            out.push_back(0x5A);
        } else if (sel == 8 || sel == 10) {
            zeroing_reply(sel, out);
        } else if (sel == 9) {
            cogging_reply(out);
        }
        break;
    }
    case 8: {
        last_cmd_val.assign(p, p + n);
        const std::uint8_t code = q.u8(), value = q.u8();
        if (!q.ok()) {
            rcmd = 4;
            break;
        }
        // Code 1 value 1 clears the alarm memory (the newest index and the 16 entries).
        if (code == 1 && value == 1)
            std::memset(image + KX1_OFF(head_byte3), 0, 1 + sizeof(_Kx1_Par::head_text));
        if (code == 3) {
            ++handover_requests;
            if (value != 0)
                word8 |= 0x0200;
            else if (!refuse_pc)
                word8 = std::uint16_t(word8 & ~0x0200);
        }
        // These six bits are ORed with the drive's own inputs in the status, so the PC can switch
        // an input on but not off.
        if (code == 4)
            pc_inputs = std::uint8_t(value & 0x3F);
        proc_command(code, value);
        rcmd = 4;
        break;
    }
    case 10: {
        if (pre && fault(echo_ident))
            pre->assign(f, f + len);
        out.resize(52);
        wr_be32(out.data(), code);
        wr_be32(out.data() + 4, product);
        wr_be32(out.data() + 8, code2);
        out[12] = ver_major;
        out[13] = ver_minor;
        wr_be16(out.data() + 14, ident_flags);
        // The name field has 36 bytes and takes 35 at most, so at least one zero always ends the
        // text.
        std::memcpy(out.data() + 16, type_name.c_str(), std::min<std::size_t>(type_name.size(), 35));
        if (ident_flags & 1)
            stat_flags |= 0x0005;
        break;
    }
    case 11:
        status_image(st);
        out = scope.kx1_reply(st, 246, ring_size);  // the frame holds at most 246 sample bytes
        break;
    case 12:
        scope.kx1_setup(p, n);
        // These two values go out low byte first, unlike the other multi-byte fields built here.
        out = {std::uint8_t(ring_size), std::uint8_t(ring_size >> 8), std::uint8_t(scale_base),
               std::uint8_t(scale_base >> 8)};
        break;
    case 30: {
        const std::uint8_t word = q.u8();
        if (!q.ok())
            return {};
        // The top two bits are the class and the low six the number of objects: 0x82 asks for two
        // objects of class 2. A key not found in that class is looked up in class 0 too.
        const unsigned cls = word >> 6, cnt = word & 0x3F;
        std::uint32_t mask = 0;
        std::vector<std::uint8_t> vals;
        for (unsigned i = 0; i < cnt; ++i) {
            const std::uint16_t idx = q.be16();
            const std::uint8_t sub = q.u8();
            if (!q.ok())
                break;  // the list ends with the request
            _Kx1_Row_Ref r{};
            if (!KX1bus_find_key(std::uint8_t(cls), idx, sub, &r) && !KX1bus_find_key(0, idx, sub, &r))
                continue;
            // Values follow without keys, so the reader needs this mask to match them to its
            // request: if only the second of two objects is known, the mask is 2 and only that
            // object's bytes follow. The remainder keeps the shift within 32 bits for longer
            // lists.
            mask |= 1u << (i % 32);
            if (r.offset == 0xFFFF) {
                // An object outside the image, high byte first.
                const std::uint32_t v = live_value(r.index, r.subindex);
                for (unsigned b = 0; b < r.size; ++b)
                    vals.push_back(std::uint8_t(v >> (8 * (r.size - 1 - b))));
            } else {
                for (unsigned b = 0; b < r.size; ++b)
                    vals.push_back(r.offset + b < KX1_PAR_SIZE ? image[r.offset + b] : 0);
            }
        }
        out = {std::uint8_t(mask >> 24), std::uint8_t(mask >> 16), std::uint8_t(mask >> 8), std::uint8_t(mask)};
        out.insert(out.end(), vals.begin(), vals.end());
        break;
    }
    default: break;
    }
    // The commands above may have changed the image, so its check byte is renewed before the next
    // request can read it. The reply's bytes were copied earlier and are not affected.
    seal();
    std::vector<std::uint8_t> r = kx1sim_frame(rcmd, out);
    // The last byte is part of the CRC, so flipping bits in it spoils the check while length and
    // data stay right.
    if (fault(bad_crc))
        r.back() ^= 0x5A;
    return r;
}

// ---- pty server ----------------------------------------------------------------------

namespace {
// One served port with its thread. The simulator is borrowed, not owned. Everything the thread
// uses must be set before it starts, and the thread must be joined before this object goes, since
// destroying a running std::thread ends the program.
struct PtyServer {
    Kx1Sim* sim = nullptr;
    int master = -1;
    int slave = -1;  // kept open so that the master never sees a hang-up
    std::atomic<bool> stop{false};
    std::thread th;
    std::string announce_file;

    void run()
    {
        std::vector<std::uint8_t> buf;
        auto last = std::chrono::steady_clock::now();
        while (!stop) {
            // The wait is limited to 20 ms so that an idle thread notices stop soon.
            pollfd pf{master, POLLIN, 0};
            if (poll(&pf, 1, 20) <= 0 || !(pf.revents & POLLIN))
                continue;
            std::uint8_t tmp[512];
            const ssize_t r = ::read(master, tmp, sizeof tmp);
            if (r <= 0) {
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
                continue;
            }
            const auto now = std::chrono::steady_clock::now();
            // A pause starts a new request, as on the drive.
            const bool gap = now - last > std::chrono::milliseconds(40);
            if (gap)
                buf.clear();
            last = now;
            // Outside its firmware the drive's microcontroller takes the bytes.
            std::vector<Kx1Sim::BootReply> boot_out;
            bool booted;
            {
                // The lock covers only this call: it is released before the pauses below and
                // before handle(), which takes the same lock again and would otherwise block
                // forever.
                std::lock_guard<std::mutex> g(sim->m);
                booted = sim->boot_feed(tmp, std::size_t(r), gap, boot_out);
            }
            if (booted) {
                // Bytes taken by the boot code must not remain as the start of a later frame.
                buf.clear();
                for (const Kx1Sim::BootReply& part : boot_out) {
                    if (part.pause_ms > 0)
                        std::this_thread::sleep_for(std::chrono::milliseconds(part.pause_ms));
                    write_all(part.bytes);
                }
                continue;
            }
            buf.insert(buf.end(), tmp, tmp + r);
            // A read may hold part of a frame or several. The first byte gives the full length, so
            // a frame is handled once that many bytes are there and the rest stays for the next
            // pass. A length below 4 could never be a frame and would hold up the stream, so the
            // buffer is emptied after the loop.
            while (!buf.empty() && buf.size() >= buf[0] && buf[0] >= 4) {
                const std::size_t len = buf[0];
                const int cmd = buf[1];
                std::vector<std::uint8_t> pre;
                const std::vector<std::uint8_t> reply = sim->handle(buf.data(), len, &pre);
                buf.erase(buf.begin(), buf.begin() + long(len));
                if (const int d = sim->delay_ms)
                    std::this_thread::sleep_for(std::chrono::milliseconds(d));
                // The wait counts from the moment the request was read, so the time spent in
                // handle() and in delay_ms is part of the wire time, not added to it.
                if (sim->line_paced)
                    std::this_thread::sleep_until(now + wire_time(len + pre.size() + reply.size()));
                if (!pre.empty()) {
                    write_all(pre);
                    // The echo must reach the link as a run of its own.
                    std::this_thread::sleep_for(std::chrono::milliseconds(20));
                }
                if (reply.empty())
                    continue;
                // Exchanging with 0 reads and clears the setting in one step, so the junk goes out
                // before one reply only.
                if (const int j = sim->junk_gap_ms.exchange(0)) {
                    write_all({0x07, 0x03, 0x00});
                    std::this_thread::sleep_for(std::chrono::milliseconds(j));
                }
                const int fault_cmd = sim->fault_cmd;
                // The setting is cleared only when the command filter matches, so replies to other
                // commands leave it for the one it is meant for.
                if (const int gap = fault_cmd < 0 || fault_cmd == cmd ? sim->split_gap_ms.exchange(0) : 0;
                    gap && reply.size() > 2) {
                    const std::size_t half = reply.size() / 2;
                    write_all(std::vector<std::uint8_t>(reply.begin(), reply.begin() + long(half)));
                    std::this_thread::sleep_for(std::chrono::milliseconds(gap));
                    write_all(std::vector<std::uint8_t>(reply.begin() + long(half), reply.end()));
                    continue;
                }
                write_all(reply);
            }
            if (!buf.empty() && buf[0] < 4)
                buf.clear();
        }
    }
    // The time `bytes` take on a serial line at the rate and character frame set on the
    // port (the pty's settings are the program's side's).
    std::chrono::microseconds wire_time(std::size_t bytes) const
    {
        // At 115200 baud with 8 data bits, no parity and one stop bit, a byte takes 10 bits, so 36
        // bytes take 3125 microseconds. A rate that is not in the table gives 0, and the reply is
        // then not held back.
        termios t{};
        if (tcgetattr(master, &t) != 0)
            return {};
        const speed_t code = cfgetospeed(&t);
        static const std::pair<speed_t, long> rates[] = {
            {B1200, 1200},     {B2400, 2400},     {B4800, 4800},     {B9600, 9600},
            {B19200, 19200},   {B38400, 38400},   {B57600, 57600},   {B115200, 115200},
            {B230400, 230400}, {B460800, 460800}, {B921600, 921600},
        };
        long baud = 0;
        for (const auto& [c, rate] : rates)
            if (c == code)
                baud = rate;
        if (baud == 0)
            return {};
        // A start bit, the data bits, the parity bit, the stop bits.
        const long bits =
            1 + ((t.c_cflag & CSIZE) == CS7 ? 7 : 8) + ((t.c_cflag & PARENB) ? 1 : 0) + ((t.c_cflag & CSTOPB) ? 2 : 1);
        return std::chrono::microseconds(long(bytes) * bits * 1000000 / baud);
    }
    // A write may take only part of the data, so the loop goes on from the bytes already sent and
    // retries after 1 ms when nothing was taken.
    void write_all(const std::vector<std::uint8_t>& v)
    {
        std::size_t done = 0;
        while (done < v.size()) {
            const ssize_t w = ::write(master, v.data() + done, v.size() - done);
            if (w > 0)
                done += std::size_t(w);
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
};

std::mutex servers_lock;
// Owns the running servers, keyed by port name without "/dev/". Access needs servers_lock.
std::map<std::string, std::unique_ptr<PtyServer>> servers;
}  // namespace

// Returns the port's name, such as "pts/3" for "/dev/pts/3", or an empty string if no pty could be
// set up; in that case nothing has been registered or started.
std::string kx1sim_serve_pty(Kx1Sim& sim, const std::string& announce_as)
{
    auto s = std::make_unique<PtyServer>();
    s->sim = &sim;
    s->master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (s->master < 0 || grantpt(s->master) != 0 || unlockpt(s->master) != 0) {
        if (s->master >= 0)
            ::close(s->master);
        return {};
    }
    const char* path = ptsname(s->master);
    if (!path || std::strncmp(path, "/dev/", 5) != 0) {
        ::close(s->master);
        return {};
    }
    const std::string name = path + 5;
    termios t{};
    // Raw mode keeps the terminal layer from echoing, translating or line-buffering bytes, which
    // would corrupt binary frames.
    tcgetattr(s->master, &t);
    cfmakeraw(&t);
    tcsetattr(s->master, TCSANOW, &t);
    s->slave = ::open(path, O_RDWR | O_NOCTTY | O_CLOEXEC);
    // A name with a slash is not announced, since the file would land outside the directory; the
    // port is served all the same.
    if (!announce_as.empty() && announce_as.find('/') == std::string::npos) {
        const std::string dir = usb_sim_socket_dir();
        ::mkdir(dir.c_str(), 0700);
        s->announce_file = dir + "/" + announce_as + ".kx1";
        std::ofstream(s->announce_file) << name << "\n";
    }
    // RTS, DTR and the rate that this process sets on the port reach the drive.
    ser_watch_lines(
        name.c_str(),
        [](void* ctx, bool rts, bool dtr, std::uint32_t baud) {
            static_cast<Kx1Sim*>(ctx)->boot_lines(rts, dtr, baud);
        },
        &sim);
    // The thread gets the plain pointer because the owning one moves into the map; the object
    // itself stays where it is.
    PtyServer* raw = s.get();
    s->th = std::thread([raw] { raw->run(); });
    {
        std::lock_guard<std::mutex> g(servers_lock);
        servers[name] = std::move(s);
    }
    // The port is listed last, so whoever finds it there finds a server already started.
    devenum_serial_add_sim(name);
    return name;
}

// Ends the server of a port; an unknown name, or one already stopped, does nothing. The entry is
// taken out under the lock and shut down outside it, so waiting for the thread does not hold up
// other ports. After the return the simulator may be destroyed, as neither the thread nor the line
// watch refers to it any more.
void kx1sim_stop_pty(const std::string& name)
{
    std::unique_ptr<PtyServer> s;
    {
        std::lock_guard<std::mutex> g(servers_lock);
        auto it = servers.find(name);
        if (it == servers.end())
            return;
        s = std::move(it->second);
        servers.erase(it);
    }
    devenum_serial_remove_sim(name);
    ser_watch_lines(name.c_str(), nullptr, nullptr);
    if (!s->announce_file.empty())
        ::unlink(s->announce_file.c_str());
    // The thread is stopped and joined before the descriptors are closed, or it could go on using
    // a number that has since been given to another file.
    s->stop = true;
    s->th.join();
    if (s->slave >= 0)
        ::close(s->slave);
    ::close(s->master);
}
