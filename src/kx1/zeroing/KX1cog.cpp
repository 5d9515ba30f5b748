/*
 * Connects the shared cogging windows to the KX1 drive through one table of callbacks. A window
 * clears the old progress with reset_monitor and then polls take_monitor, which copies the
 * received values and consumes the new-reply flag. The cogging table itself is read straight from
 * the parameter image. The acquisition window opens only after a confirmation, the data window at
 * once.
 */
#include "kx1/zeroing/KX1cog.h"

#include <mutex>

#include "core/Globvar.h"
#include "kx1/zeroing/KX1azzera.h"
#include "link/Sercom.h"

using kx1::L;

namespace {
Msg3 msg_before_start = {"prima di iniziare l'acquisizione!", "berore start Acquisition!",
                         "avant d\u2019effectuer le acquisition!"};

// The reply flag and the table flag are set by the receive thread under its record lock
// (the table flag) and atomically (the reply flag); both are taken the same way here.
CogMonitor take_monitor()
{
    // Held for the whole copy, because clearing the table flag below is a plain read and write of
    // cog_flags that must not mix with the receive thread's own.
    std::lock_guard g(L().rec_lock);
    _Kx1_Drv_Data& v = L().drv;
    CogMonitor m;
    m.step = v.cog_phase;
    m.proc = v.proc_code;
    m.angle = v.cog_angle;
    m.counter = std::int32_t(v.cog_zero_count);
    m.fresh = (L().image_flags.fetch_and(std::uint8_t(~KX1_IMG_PROC_DATA)) & KX1_IMG_PROC_DATA) != 0;
    // The table flag is consumed only together with a fresh reply; without one it stays set for a
    // later call.
    if (m.fresh) {
        m.table_ready = (v.cog_flags & 0x08) != 0;
        v.cog_flags &= std::uint8_t(~0x08);
    }
    return m;
}

void reset_monitor()
{
    // Phase, zero count and reply flag are cleared under one lock, so the next fresh result comes
    // from a reply received afterwards.
    std::lock_guard g(L().rec_lock);
    L().drv.cog_phase = 0;
    L().drv.cog_zero_count = 0;
    L().image_flags.fetch_and(std::uint8_t(~KX1_IMG_PROC_DATA));
}
}  // namespace

// The table callback takes image 1 as the second image and any other number as the first, and
// reads the entries as signed bytes.
const CogFamily KX1cog_family = {
    .link_up = KX1azzera_link_up,
    .alarm_word = KX1azzera_alarm_word,
    .enabled = [] { return (KX1ser_stat().flags & 0x20) != 0; },
    .autophased = [] { return (KX1ser_stat().flags & 0x80) != 0; },
    .feedback_type = [] { return Qx.kx1.par[0].motor_162; },
    .queue_below = [](int frames) { return int(KX1ser_queue_count()) < frames; },
    .send_cmd = KX1ser_send_cmd,
    .send_cmd_val = KX1ser_send_cmd_val,
    .take_monitor = take_monitor,
    .reset_monitor = reset_monitor,
    .table = [](int image) { return reinterpret_cast<const std::int8_t*>(Qx.kx1.par[image == 1 ? 1 : 0].cogging); },
    .current_image = [] { return int(Qx.kx1.cur_image); },
    .done_step = 4,
    .acq_legend_off = true,
    .before_start = &msg_before_start,
    .start_stop_keys = true,
    .acq_size = QSize(429, 556),
    .ck_size = QSize(334, 205),
    .dat_size = QSize(617, 305),
    .draw_com_cell = [] { return KX1azzera_hooks.draw_com_cell; },
    .draw_alarm_cell = [] { return KX1azzera_hooks.draw_alarm_cell; },
    .acq_bar = &KX1azzera_calib_bar,
    .dat_bar = &KX1azzera_calib_bar,
    .show_motor_values = KX1azzera_call<&KX1AzzeraHooks::show_motor_edits, int>,
    .show_feedback_values = KX1azzera_call<&KX1AzzeraHooks::show_feedback_values, int>,
};

void KX1cog_open_acquisition(QWidget* owner)
{
    if (!cog_confirm_acquisition(KX1cog_family, owner))
        return;
    // The window lives on the stack; exec returns when it is closed, and it is destroyed right
    // after.
    TKX1Form_tar_cog w(owner);
    w.exec();
}

void KX1cog_open_data(QWidget* owner)
{
    TKX1Form_cog_dat w(owner);
    w.exec();
}
