/*
 * Adapts the KX2 link, parameter image and main window hooks to the shared zeroing wizard.
 * KX2azzera_family is the table of functions and settings through which the wizard reaches the
 * drive, and KX2azzera_open checks the conditions before handing it over. Monitor data is shared
 * with the link and therefore read and cleared under data_lock, while the new-data flag is a bit
 * in an atomic.
 */
#include "kx2/zeroing/KX2azzera.h"

#include <mutex>

#include "core/Globvar.h"
#include "link/Comx.h"
#include "platform/Uix.h"
#include "zeroing/Azzera_msg.h"

using kx2::L;

KX2AzzeraHooks KX2azzera_hooks;

unsigned KX2azzera_hall_index() { return (KX2com_get_status().pos_row >> 4) & 7u; }

bool KX2azzera_drive_answers() { return L().flags.load() & LNK_COMPATIBLE; }
bool KX2azzera_drive_powered() { return KX2com_get_status().state & 0x20; }
std::uint32_t KX2azzera_alarm_word() { return KX2com_get_status().alarms; }
bool KX2azzera_service_access() { return Qx.cm.access & ACCESS_RESERVED; }

namespace {
_Kx2_Par& P0() { return Qx.kx2.par[0]; }
template <class T>
T* field(std::size_t offset)
{
    // The result points into the live image, so a write through it changes the parameter itself; T
    // has to match the field's width.
    return reinterpret_cast<T*>(P0().raw + offset);
}

AzzeraDrive drive()
{
    // All members come from one status read. The hall inputs are bits 4 to 6: a pos_row of 0x50
    // gives 5.
    const _Drv_Stat st = KX2com_get_status();
    return {st.current, st.alarms, (st.state & 0x20) != 0, (st.pos_row >> 4) & 7u};
}

AzzeraMonitor monitor(std::uint8_t query)
{
    std::lock_guard lk(L().data_lock);
    const _Kx2_Query& q = L().query;
    // Query 8 selects the incremental step counter, any other number the absolute one; offset and
    // angle are common to both.
    return {query == 8 ? q.enc_step : q.abs_step, q.proc_code, q.offset, q.angle};
}

void clear_monitor(std::uint8_t query, bool phase_only)
{
    std::lock_guard lk(L().data_lock);
    _Kx2_Query& q = L().query;
    (query == 8 ? q.enc_step : q.abs_step) = 0;
    // With phase_only the last offset and angle stay readable and only the step restarts.
    if (phase_only)
        return;
    q.offset = 0;
    q.angle = 0;
}

// Testing and clearing in one atomic step reports each arrival once, loses no bit set in between
// and leaves the other image flags alone.
bool take_new_data() { return L().image_flags.fetch_and(std::uint8_t(~IMG_PROC_DATA)) & IMG_PROC_DATA; }
void clear_new_data() { L().image_flags.fetch_and(std::uint8_t(~IMG_PROC_DATA)); }

AzzeraFields fields()
{
    // The order must follow the members of AzzeraFields: most pointers have the same type, so the
    // compiler would not notice a swap.
    return {field<std::uint16_t>(KX2_OFF(nominal_current)),  field<std::uint16_t>(KX2_OFF(motor_poles)),
            field<std::uint32_t>(KX2_OFF(encoder_impulses)), field<std::uint16_t>(KX2_OFF(feedback_type)),
            field<std::uint16_t>(KX2_OFF(bit_single_turn)),  field<std::uint16_t>(KX2_OFF(bit_multi_turn)),
            field<std::uint16_t>(KX2_OFF(type_motor)),       field<std::uint16_t>(KX2_OFF(encoder_offset))};
}
}  // namespace

const AzzeraFamily KX2azzera_family = {
    .drive_answers = KX2azzera_drive_answers,
    .drive = drive,
    .queue_count = [] { return unsigned(KX2com_queue_count()); },
    .send_cmd = [](std::uint8_t q) { KX2com_send_cmd(q); },
    .send_cmd_val = [](std::uint8_t c, std::uint8_t v) { KX2com_send_cmd_val(c, v); },
    .monitor = monitor,
    .clear_monitor = clear_monitor,
    .take_new_data = take_new_data,
    .clear_new_data = clear_new_data,
    .service_access = KX2azzera_service_access,
    .edit_state = nullptr,
    .fields = fields,
    .write_par = [](void* v) { KX2com_write_par_cfg(v); },
    .draw_com_state = [] { return KX2azzera_hooks.draw_com_state; },
    .draw_alarm_state = [] { return KX2azzera_hooks.draw_alarm_state; },
    .open_terminal =
        [](QWidget* owner) {
            // The hook is looked up at call time, so it may be filled or cleared after this
            // constant table was built.
            if (KX2azzera_hooks.open_terminal)
                KX2azzera_hooks.open_terminal(owner);
        },
    .show_hall_offset =
        [](int image) {
            if (KX2azzera_hooks.show_hall_offset)
                KX2azzera_hooks.show_hall_offset(image);
        },
    .show_motor_data =
        [](int image) {
            if (KX2azzera_hooks.show_motor_data)
                KX2azzera_hooks.show_motor_data(image);
        },
    .calib_bar = &Qx.kx2.stb[6],
    .abs_debug_panel = true,
    .enc_height = 547,
    .hall_ring_turned = false,
};

void KX2azzera_open(QWidget* owner)
{
    if (!KX2azzera_drive_answers() || !KX2azzera_service_access())
        return;
    const std::uint16_t type = P0().f.feedback_type;
    // A feedback type outside 1..3 is refused only while no alarm is pending: type 5 brings the
    // message with alarm word 0, but with an alarm the wizard opens in its non-absolute form.
    if (KX2azzera_alarm_word() == 0 && (type < 1 || type > 3)) {
        ui_message_box(owner, msg3(msgz_not_possible), msg3(msg_caption_attention), UI_ICON_WARNING, UI_OK);
        return;
    }
    azzera_open(KX2azzera_family, owner, type == 3);
}
