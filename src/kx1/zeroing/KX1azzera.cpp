/*
 * Connects the shared encoder-zeroing windows to the KX1 drive through one table of callbacks.
 * Status comes from the serial status record, procedure progress from the received drive record
 * under its lock, and motor data from parameter image 0. Query 8 selects the incremental readings
 * and any other query the absolute ones. Calls back into the main window and pages pass through
 * KX1azzera_hooks, where an unset hook is skipped.
 */
#include "kx1/zeroing/KX1azzera.h"

#include <mutex>

#include "core/Globvar.h"
#include "core/Vpage.h"
#include "link/Sercom.h"

using kx1::L;

KX1AzzeraHooks KX1azzera_hooks;
Stbarx* KX1azzera_calib_bar = nullptr;

bool KX1azzera_link_up() { return L().flags.load() & KX1_LINK_COMPATIBLE; }
std::uint32_t KX1azzera_alarm_word() { return KX1ser_stat().alarm; }

namespace {
_Kx1_Par& P0() { return Qx.kx1.par[0]; }

AzzeraDrive drive()
{
    // One copy of the status feeds all four results. With flags 0x5020 the power stage is on and
    // the hall value is 5, inputs A and C.
    const _Ser_Stat st = KX1ser_stat();
    // Status flags: bit 5 power stage on, bits 12..14 the hall inputs A, B, C.
    return {st.current, st.alarm, (st.flags & 0x20) != 0, (st.flags >> 12) & 7u};
}

AzzeraMonitor monitor(std::uint8_t query)
{
    // The lock keeps step, procedure code and both readings from the same moment.
    std::lock_guard g(L().rec_lock);
    const _Kx1_Drv_Data& v = L().drv;
    if (query == 8)
        return {v.enc_step, v.proc_code, v.enc_mon[0], v.enc_mon[1]};
    return {v.abs_step, v.proc_code, v.abs_mon[0], v.abs_mon[1]};
}

void clear_monitor(std::uint8_t query, bool phase_only)
{
    std::lock_guard g(L().rec_lock);
    _Kx1_Drv_Data& v = L().drv;
    (query == 8 ? v.enc_step : v.abs_step) = 0;
    // With phase_only the step is cleared but the last readings stay.
    if (phase_only)
        return;
    std::uint16_t* mon = query == 8 ? v.enc_mon : v.abs_mon;
    mon[0] = mon[1] = 0;
}

// fetch_and returns the old flags, so testing and clearing are one atomic step and a reply
// arriving in between is not lost.
bool take_new_data() { return L().image_flags.fetch_and(std::uint8_t(~KX1_IMG_PROC_DATA)) & KX1_IMG_PROC_DATA; }
void clear_new_data() { L().image_flags.fetch_and(std::uint8_t(~KX1_IMG_PROC_DATA)); }

AzzeraFields fields()
{
    // These are pointers into the live image 0, so a write through them changes the parameters
    // directly.
    _Kx1_Par& p = P0();
    return {&p.nominal_current, &p.motor_poles, &p.encoder_impulses, &p.motor_162,
            &p.bit_single_turn, &p.motor_166,   &p.type_motor,       &p.motor_128};
}
}  // namespace

// The hook lambdas read KX1azzera_hooks at each call, so hooks installed after start-up still take
// effect.
const AzzeraFamily KX1azzera_family = {
    .drive_answers = KX1azzera_link_up,
    .drive = drive,
    .queue_count = [] { return unsigned(KX1ser_queue_count()); },
    .send_cmd = KX1ser_send_cmd,
    .send_cmd_val = KX1ser_send_cmd_val,
    .monitor = monitor,
    .clear_monitor = clear_monitor,
    .take_new_data = take_new_data,
    .clear_new_data = clear_new_data,
    // The feedback page shows the zeroing buttons only with the service access.
    .service_access = [] { return true; },
    .edit_state = [] { return page_family_edit_state(Vpage::KX1); },
    .fields = fields,
    .write_par = KX1ser_write_par_cfg,
    .draw_com_state = [] { return KX1azzera_hooks.draw_com_cell; },
    .draw_alarm_state = [] { return KX1azzera_hooks.draw_alarm_cell; },
    .open_terminal = KX1azzera_call<&KX1AzzeraHooks::open_terminal, QWidget*>,
    .show_hall_offset = KX1azzera_call<&KX1AzzeraHooks::show_hall_offset, int>,
    .show_motor_data = KX1azzera_call<&KX1AzzeraHooks::show_motor_edits, int>,
    .calib_bar = &KX1azzera_calib_bar,
    .abs_debug_panel = false,
    .enc_height = 537,
    .hall_ring_turned = true,
};

void KX1azzera_open(QWidget* owner, bool absolute) { azzera_open(KX1azzera_family, owner, absolute); }
