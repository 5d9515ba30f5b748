#include "kx2/calib/KX2calib.h"

#include <QCoreApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QEventLoop>

#include "core/Globvar.h"
#include "kx2/calib/KX2Formx_cog_dat.h"
#include "kx2/calib/KX2Formx_tar_cog.h"
#include "kx2/calib/KX2Formx_tar_cog_ck.h"
#include "kx2/calib/KX2pos_quote_test.h"
#include "kx2/calib/KX2tar_pos_sensor.h"
#include "kx2/calib/KX2tar_pos_sensor_ck.h"
#include "zeroing/Azzera_msg.h"
#include "link/Comx.h"
#include "platform/Uix.h"

using kx2::L;

KX2CalibHooks KX2calib_hooks;

bool KX2calib_compatible() { return L().flags.load() & LNK_COMPATIBLE; }
bool KX2calib_link_open() { return L().link_state.load() == 2; }
bool KX2calib_powered() { return KX2com_get_status().state & 0x20; }
std::uint32_t KX2calib_alarm_word() { return KX2com_get_status().alarms; }
bool KX2calib_queue_below(int frames) { return KX2com_queue_count() < frames; }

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
    while (!KX2calib_queue_below(frames) && KX2calib_link_open() && t.elapsed() < 2000)
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 5);
}

namespace {
// The alarm box of the calibration commands; true when an alarm refused the command.
bool refused_by_alarm(QWidget* owner, const char* suffix)
{
    if (KX2calib_alarm_word() == 0)
        return false;
    ui_message_box(owner, msg3(msgz_alarm_system) + suffix, msg3(msg_caption_attention), UI_ICON_WARNING, UI_OK);
    return true;
}
}  // namespace

void KX2calib_open_pos_sensor(QWidget* owner)
{
    calib_open_pos_sensor(
        owner, KX2calib_family, Qx.kx2.par[0].f.feedback_type,
        [](QWidget* o) -> TForm_tar_pos_sensor_ck* { return new TKX2Form_tar_pos_sensor_ck(o); },
        [](QWidget* o) -> TForm_tar_pos_sensor* { return new TKX2Form_tar_pos_sensor(o); });
}

void KX2cog_open_acquisition(QWidget* owner)
{
    if (!KX2calib_compatible() || refused_by_alarm(owner, "  !"))
        return;
    int result;
    {
        TForm_tar_cog_ck ck(owner);
        result = ck.exec();
    }
    if (result != QDialog::Accepted || KX2calib_alarm_word() != 0)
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

void KX2pos_close_test() { delete KX2Form_pos_quote_test; }
