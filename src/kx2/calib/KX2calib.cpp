/*
 * Connects the shared calibration and cogging windows to the KX2 link. KX2cog_family hands them
 * functions for status, commands and tables, and its two monitor functions read and reset the
 * link's query record under data_lock. The cogging windows run modally, while the positioning test
 * stays open as one modeless window, found through its global pointer.
 */
#include "kx2/calib/KX2calib.h"

#include <QCoreApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QEventLoop>
#include <mutex>

#include "core/Globvar.h"
#include "kx2/calib/KX2Formx_cog_dat.h"
#include "kx2/calib/KX2Formx_tar_cog.h"
#include "kx2/calib/KX2calib_msg.h"
#include "kx2/calib/KX2pos_quote_test.h"
#include "kx2/calib/KX2tar_pos_sensor.h"
#include "kx2/calib/KX2tar_pos_sensor_ck.h"
#include "zeroing/Azzera_msg.h"
#include "link/Comx.h"
#include "kx2/zeroing/KX2azzera.h"
#include "platform/Uix.h"

using kx2::L;

KX2CalibHooks KX2calib_hooks;

bool KX2calib_compatible() { return L().flags.load() & LNK_COMPATIBLE; }
bool KX2calib_link_open() { return L().link_state.load() == 2; }
bool KX2calib_powered() { return KX2com_get_status().state & 0x20; }
std::uint32_t KX2calib_alarm_word() { return KX2com_get_status().alarms; }
bool KX2calib_queue_below(int frames) { return KX2com_queue_count() < frames; }

// Paint and timer events still run inside the loop, so timer slots can fire before this returns;
// clicks and keys are held back until the normal event loop runs again.
void KX2calib_pause(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 5);
}

void KX2calib_wait_send(int frames)
{
    QElapsedTimer t;
    t.start();
    // Any one of the three conditions ends the wait and the caller is not told which, so a return
    // does not prove that the queue has drained.
    while (!KX2calib_queue_below(frames) && KX2calib_link_open() && t.elapsed() < 2000)
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 5);
}

void KX2calib_open_pos_sensor(QWidget* owner)
{
    calib_open_pos_sensor(
        owner, KX2calib_family, Qx.kx2.par[0].f.feedback_type,
        [](QWidget* o) -> TForm_tar_pos_sensor_ck* { return new TKX2Form_tar_pos_sensor_ck(o); },
        [](QWidget* o) -> TForm_tar_pos_sensor* { return new TKX2Form_tar_pos_sensor(o); });
}

namespace {
// Takes a snapshot and consumes the new-data flag: fetch_and returns the old flags, so a second
// call without new data gives fresh false. Bit 0x08 is read and cleared on fresh data alone, so a
// ready table is reported once.
CogMonitor take_monitor()
{
    std::lock_guard lk(L().data_lock);
    _Kx2_Query& q = L().query;
    CogMonitor m;
    m.step = q.phase;
    m.proc = q.proc_code;
    m.angle = q.angle;
    m.counter = q.cog_counter;
    m.fresh = (L().image_flags.fetch_and(std::uint8_t(~IMG_PROC_DATA)) & IMG_PROC_DATA) != 0;
    if (m.fresh) {
        m.table_ready = (q.cog_flags & 0x08) != 0;
        q.cog_flags &= std::uint8_t(~0x08);
    }
    return m;
}

// Clears the old step as well as the flag; a step left at 5, the family's done_step, could
// otherwise pass for the end of the new run.
void reset_monitor()
{
    std::lock_guard lk(L().data_lock);
    L().query.phase = 0;
    L().query.cog_counter = 0;
    L().image_flags.fetch_and(std::uint8_t(~IMG_PROC_DATA));
}

constexpr int STB_CALIB = 6, STB_COG_DATA = 9;
}  // namespace

const CogFamily KX2cog_family = {
    .link_up = KX2calib_compatible,
    .alarm_word = KX2calib_alarm_word,
    .enabled = KX2calib_powered,
    .autophased = [] { return (KX2com_get_status().state & 0x80) != 0; },
    .feedback_type = [] { return Qx.kx2.par[0].f.feedback_type; },
    .queue_below = KX2calib_queue_below,
    .send_cmd = [](std::uint8_t q) { KX2com_send_cmd(q); },
    .send_cmd_val = [](std::uint8_t c, std::uint8_t v) { KX2com_send_cmd_val(c, v); },
    .take_monitor = take_monitor,
    .reset_monitor = reset_monitor,
    .table = [](int image) -> const std::int8_t* { return Qx.kx2.par[image == 1 ? 1 : 0].f.cogging; },
    .current_image = [] { return int(Qx.kx2.cur_image); },
    .done_step = 5,
    .acq_legend_off = false,
    .before_start = &msgc_cog_before_start,
    .start_stop_keys = false,
    .acq_size = QSize(860, 560),
    .ck_size = QSize(360, 230),
    .dat_size = QSize(760, 520),
    .draw_com_cell = [] { return KX2azzera_hooks.draw_com_state; },
    .draw_alarm_cell = [] { return KX2azzera_hooks.draw_alarm_state; },
    .acq_bar = &Qx.kx2.stb[STB_CALIB],
    .dat_bar = &Qx.kx2.stb[STB_COG_DATA],
    .show_motor_values =
        [](int image) {
            // The hook is looked up at each call, so one installed after start-up still takes
            // effect.
            if (KX2calib_hooks.show_motor_values)
                KX2calib_hooks.show_motor_values(image);
        },
    .show_feedback_values =
        [](int image) {
            if (KX2calib_hooks.show_feedback_values)
                KX2calib_hooks.show_feedback_values(image);
        },
};

void KX2cog_open_acquisition(QWidget* owner)
{
    if (!cog_confirm_acquisition(KX2cog_family, owner))
        return;
    TKX2Form_tar_cog w(owner);
    w.exec();
}

void KX2cog_open_data(QWidget* owner)
{
    TKX2Form_cog_dat w(owner);
    w.exec();
}

void KX2pos_open_test(QWidget*)
{
    if (!KX2Form_pos_quote_test)
        new TKX2Form_pos_quote_test(nullptr);  // owned by the application, like the oscilloscope
    KX2Form_pos_quote_test->show();
    KX2Form_pos_quote_test->raise();
}

// Deleting a null pointer does nothing. The destructor clears the pointer, so the next open builds
// a new window.
void KX2pos_close_test() { delete KX2Form_pos_quote_test; }
