/*
 * Routes requests from code shared by both drive families to the KX1 or KX2 link, choosing from
 * the settings at the moment of the call. Queries read link flags directly from Qx and the drive's
 * status through the family's status function. Control commands first change the PC control word
 * held in Qx and then send the whole word, so a single-bit change keeps the other bits. Text
 * queries empty the caller's buffer before the family lookup may fill it.
 */
#include "link/Busx.h"

#include <cstring>

#include "core/Bytes.h"
#include "core/Globvar.h"
#include "link/Comx.h"
#include "link/Sercom.h"
#include "model/Kx1busx.h"
#include "model/Kx2busx.h"

// Both pointers start null; busx_set_pid_limits tests the one of the active family, so calling it
// before a main window has set its function does nothing.
void (*KX1main_set_pid_limits_fn)() = nullptr;
void (*KX2main_set_pid_limits_fn)() = nullptr;

namespace {
enum Family { KX1, KX2, NONE };
Family family()
{
    switch (SetDat.family) {
    case 0: return KX1;
    case 1:
    case 2: return KX2;
    default: return NONE;
    }
}

// Ends the text at its first byte, so a lookup that writes nothing leaves "" and not old contents.
// A null buffer or zero size is left alone.
const char* empty(char* buf, unsigned size)
{
    if (buf && size)
        buf[0] = 0;
    return buf;
}

// The KX1 rows keep their lock kind in bits 2-3.
bool kx1_color(const void* var, std::uint8_t e, std::uint32_t& cap, std::uint32_t& val, bool& en)
{
    int row = 0;
    const _Obj_Rec* rec = KX1get_bus_ob_rec(var, &row, 0);
    std::uint8_t cls = 0;
    std::uint16_t attr = 0;
    // Both lookups must succeed before an output is written; this keeps the caller's colours
    // untouched on failure.
    if (!rec || !KX1get_bus_ob_flg(var, &cls, &attr))
        return false;
    // The bus type comes from image 0, whichever image the field belongs to.
    const bool bus_active = Qx.kx1.par[0].bus_type != 0;
    const _Obj_Access a = obj_access_state(e, bus_active, cls, kx1_obj_lock(rec->flags));
    cap = a.caption;
    val = a.value;
    en = a.enabled;
    return true;
}

void send_kx1_ctrl() { KX1ser_send_cmd_val(4, Qx.kx1.link.pc_ctrl.load()); }
// KX2com_send_cmd_val drops the frame while the link is not ready; the word in Qx keeps the change
// all the same.
void send_kx2_ctrl() { KX2com_send_cmd_val(10, Qx.kx2.link.pc_ctrl_flags.load()); }

void set_ctrl_bit(unsigned bit, bool on)
{
    if (family() == KX1) {
        auto& v = Qx.kx1.link.pc_ctrl;
        // With the word at 0x01, switching bit 5 on gives 0x21 and switching it off again gives
        // 0x01.
        v = std::uint8_t(on ? (v.load() | (1u << bit)) : (v.load() & ~(1u << bit)));
        send_kx1_ctrl();
    } else if (family() == KX2) {
        auto& v = Qx.kx2.link.pc_ctrl_flags;
        v = std::uint16_t(on ? (v.load() | (1u << bit)) : (v.load() & ~(1u << bit)));
        send_kx2_ctrl();
    }
}
}  // namespace

std::uint8_t busx_alarm_code(std::uint32_t word)
{
    if (word == 0)
        return 0;
    // Counting up makes the lowest bit win: 0x6000 has bits 13 and 14 set, stops at 13, finds mask
    // bit 13 set and returns 13 + 128 = 141. 0x4000 alone returns 14, as mask bit 14 is clear.
    for (unsigned n = 0; n < 28; ++n)
        if (word & (1u << n))
            return std::uint8_t(n | (((0x1FF23FFFu >> n) & 1u) ? 0x80 : 0));
    return 28;
}

std::uint8_t busx_get_drive_stat_b5()
{
    switch (family()) {
    case KX1: return (KX1ser_stat().flags >> 5) & 1;
    case KX2: return (KX2com_get_status().state >> 5) & 1;
    default: return 0;
    }
}

std::uint8_t busx_get_drive_stat_b4()
{
    switch (family()) {
    case KX1: return (KX1ser_stat().flags >> 4) & 1;
    case KX2: return (KX2com_get_status().state >> 4) & 1;
    default: return 0;
    }
}

std::uint8_t busx_get_link_state()
{
    switch (family()) {
    case KX1: return Qx.kx1.link.tx_state.load();
    case KX2: return Qx.kx2.link.link_state.load();
    default: return 0;
    }
}

// Stricter than busx_get_link_state: link state 2 is not enough, the drive must also have been
// marked compatible.
bool busx_is_link_run()
{
    switch (family()) {
    case KX1: return Qx.kx1.link.tx_state.load() == 2 && (Qx.kx1.link.flags.load() & KX1_LINK_COMPATIBLE);
    case KX2: return Qx.kx2.link.link_state.load() == 2 && (Qx.kx2.link.flags.load() & LNK_COMPATIBLE);
    default: return false;
    }
}

// The flag sits in different places, bit 7 of the KX1 link flags and bit 0 of the KX2 image flags;
// callers get 0 or 1 for either.
std::uint8_t busx_get_alarm_flag()
{
    switch (family()) {
    case KX1: return (Qx.kx1.link.flags.load() >> 7) & 1;
    case KX2: return Qx.kx2.link.image_flags.load() & 1;
    default: return 0;
    }
}

std::uint8_t busx_get_link_error()
{
    switch (family()) {
    case KX1: return (Qx.kx1.link.flags.load() >> 3) & 1;
    case KX2: return (Qx.kx2.link.flags.load() >> 4) & 1;
    default: return 0;
    }
}

std::uint32_t busx_get_alarm_word()
{
    switch (family()) {
    case KX1: return KX1ser_stat().alarm;
    case KX2: return KX2com_get_status().alarms;
    default: return 0;
    }
}

std::uint8_t busx_get_alarm_code() { return family() == NONE ? 0 : busx_alarm_code(busx_get_alarm_word()); }

// Taken from bits 3-4 of the family's settings, not from the drive, so it needs no link. The range
// is 0..3; flags of 0x18 give 3.
std::uint8_t busx_get_drive_type()
{
    switch (family()) {
    case KX1: return (SetDat.kx1_flags >> 3) & 3;
    case KX2: return (SetDat.kx2_flags >> 3) & 3;
    default: return 0;
    }
}

const char* busx_get_bus_ob_str(const void* var, int image, char* buf, unsigned size)
{
    empty(buf, size);
    if (family() == KX1)
        KX1get_bus_ob_str(var, buf, size, std::uint16_t(image));
    else if (family() == KX2)
        KX2get_bus_ob_str(var, buf, size, std::uint16_t(image));
    return buf;
}

bool busx_get_bus_ob_color(const void* var, std::uint8_t e, std::uint32_t& cap, std::uint32_t& val, bool& en)
{
    if (family() == KX1)
        return kx1_color(var, e, cap, val, en);
    if (family() == KX2)
        return KX2get_bus_ob_color(var, e, &cap, &val, &en);
    return false;
}

const char* busx_get_bus_ob_index_str(const void* var, int image, char* buf, unsigned size)
{
    empty(buf, size);
    if (family() == KX1)
        KX1get_bus_ob_index_str(var, buf, size, std::uint16_t(image));
    else if (family() == KX2)
        KX2get_bus_ob_index_str(var, buf, size, std::uint16_t(image));
    return buf;
}

// Only KX2 has a lookup by element; with KX1 the text stays empty.
const char* busx_get_bus_ob_elem_str(const void* var, int image, unsigned element, char* buf, unsigned size)
{
    empty(buf, size);
    if (family() == KX2)
        KX2get_bus_ob_elem_str(var, buf, size, std::uint16_t(image), element);
    return buf;
}

const char* busx_get_bus_ob_str_buf(const void* var, int image, const char* text, char* buf, unsigned size)
{
    empty(buf, size);
    if (family() == KX1)
        KX1get_bus_ob_str_buf(var, buf, size, std::uint16_t(image), text);
    else if (family() == KX2)
        KX2get_bus_ob_str_buf(var, buf, size, std::uint16_t(image), text);
    return buf;
}

// On KX2 the write is refused when the link is not ready, the current image is not 0 or the
// variable has no write descriptor. That result is not passed on to the caller.
void busx_write_par(void* var)
{
    if (family() == KX1)
        KX1ser_write_par_cfg(var);
    else if (family() == KX2)
        KX2com_write_par_cfg(var);
}

void busx_send_wave_set(std::uint8_t type)
{
    if (family() == KX1)
        KX1ser_send_wave_set(type);
    else if (family() == KX2)
        KX2com_send_wave_set(type);
}

void busx_set_wave_on(bool on)
{
    if (family() == KX1) {
        // The flag must be set before the send, because the KX2 builder reads wave_on while it
        // fills the frame; the other way round the previous state would go out.
        Qx.osc.stream.wave_on = on ? 1 : 0;
        KX1ser_send_wave_set(1);
    } else if (family() == KX2) {
        Qx.osc.stream.wave_on = on ? 1 : 0;
        KX2com_send_wave_set(1);
    }
}

// Replaces the whole control word, unlike the single-bit setters. The KX2 word has 16 bits, so its
// upper byte becomes 0.
void busx_set_ctrl(std::uint8_t flags)
{
    if (family() == KX1) {
        Qx.kx1.link.pc_ctrl = flags;
        send_kx1_ctrl();
    } else if (family() == KX2) {
        Qx.kx2.link.pc_ctrl_flags = flags;
        send_kx2_ctrl();
    }
}

void busx_set_ctrl_b0(bool on) { set_ctrl_bit(0, on); }
void busx_set_ctrl_b1(bool on) { set_ctrl_bit(1, on); }

void busx_pulse_ctrl_b5()
{
    if (family() == NONE)
        return;
    // Clearing the bit first gives a change from 0 to 1 even if it was already set.
    set_ctrl_bit(5, false);
    set_ctrl_bit(5, true);
    // The nine polls are queued between the frames that set and clear the bit, which keeps it set
    // for that many more transactions. On KX2 the whole pulse takes 12 queue entries.
    for (int i = 0; i < 9; ++i) {
        if (family() == KX1)
            KX1ser_queue_poll();
        else
            KX2com_queue_poll();
    }
    set_ctrl_bit(5, false);
}

void busx_set_pid_limits()
{
    if (family() == KX1 && KX1main_set_pid_limits_fn)
        KX1main_set_pid_limits_fn();
    else if (family() == KX2 && KX2main_set_pid_limits_fn)
        KX2main_set_pid_limits_fn();
}

std::uint16_t busx_get_unit_variant()
{
    switch (family()) {
    case KX1: return Qx.kx1.par[0].type_motor;
    case KX2: return Qx.kx2.par[0].f.type_motor;
    default: return 0;
    }
}

std::uint16_t busx_get_wave_scale()
{
    switch (family()) {
    case KX1: return Qx.kx1.par[0].nominal_current;
    case KX2: return Qx.kx2.par[0].f.nominal_current;
    default: return 0;
    }
}

std::uint16_t busx_get_reply_len_avg()
{
    switch (family()) {
    case KX1: return Qx.kx1.link.len_avg.load();
    // The KX2 average is a smoothed value with a fraction, which the cast cuts off.
    case KX2: return std::uint16_t(Qx.kx2.link.queue.len_smooth.load());
    default: return 0;
    }
}

// Returns the pole_pitch field of the chosen image. The index is checked against each family's own
// limit, so image 6 is accepted for KX1 but gives 0 for KX2, and a negative index gives 0.
std::uint32_t busx_get_enc_resolution(int image)
{
    if (image < 0)
        return 0;
    if (SetDat.family == 0)
        return image < 7 ? Qx.kx1.par[image].pole_pitch : 0;
    return image < 6 ? Qx.kx2.par[image].f.pole_pitch : 0;
}
