/*
 * Connects the shared position-sensor calibration dialogs to the KX2 drive. The callbacks gathered
 * in KX2calib_family let the shared code take a result record from the link, clear it, store poles
 * and offset in image 0 and refresh the displays. Record access runs under the link's data_lock,
 * and the IMG_PROC_DATA flag tells whether a record is waiting. Each form publishes itself in a
 * global pointer while it exists, and the settings dialog picks its mode choice from the feedback
 * type in image 0.
 */
#include "kx2/calib/KX2tar_pos_sensor_ck.h"

#include <QShowEvent>
#include <mutex>

#include "core/Globvar.h"
#include "kx2/calib/KX2calib.h"
#include "kx2/calib/KX2tar_pos_sensor.h"
#include "kx2/zeroing/KX2azzera.h"
#include "link/Comx.h"

using kx2::L;

TKX2Form_tar_pos_sensor_ck* KX2Form_tar_pos_sensor_ck = nullptr;
TKX2Form_tar_pos_sensor* KX2Form_tar_pos_sensor = nullptr;

unsigned KX2tar_pos_sensor_mode() { return (Qx.kx2.app.calib_flags & 0x80) ? 1u : 0u; }

void KX2tar_pos_sensor_set_mode(unsigned mode)
{
    std::uint8_t& f = Qx.kx2.app.calib_flags;
    // Only bit 7 changes: flags 0x05 become 0x85 for any nonzero mode and return to 0x05 for mode
    // 0.
    f = std::uint8_t(mode ? (f | 0x80) : (f & ~0x80));
}

namespace {
constexpr int STB_CALIB = 6;

CalibRecord take_record()
{
    std::lock_guard lk(L().data_lock);
    const _Kx2_Query& q = L().query;
    // The flag is read here and cleared before the lock is released, so a second call returns the
    // same values with the last member false until the flag is set again.
    CalibRecord r{q.phase, q.pole, q.angle, q.proc_code, (L().image_flags.load() & IMG_PROC_DATA) != 0};
    L().image_flags.fetch_and(std::uint8_t(~IMG_PROC_DATA));
    return r;
}

void clear_record()
{
    std::lock_guard lk(L().data_lock);
    _Kx2_Query& q = L().query;
    q.phase = 0;
    q.pole = 0;
    q.angle = 0;
    q.proc_code = 0;
    L().image_flags.fetch_and(std::uint8_t(~IMG_PROC_DATA));
}

// Changes image 0 only; nothing is sent from here. Without with_offset the encoder offset keeps
// its former value.
void store_result(std::uint8_t poles, std::uint16_t offset, bool with_offset)
{
    _Kx2_Par& p0 = Qx.kx2.par[0];
    p0.f.motor_poles = poles;
    if (with_offset)
        p0.f.encoder_offset = offset;
}

void show_results()
{
    if (KX2calib_hooks.show_motor_values)
        KX2calib_hooks.show_motor_values(0);
    if (KX2calib_hooks.show_feedback_values)
        KX2calib_hooks.show_feedback_values(0);
}
}  // namespace

const CalibFamily KX2calib_family = {
    .drive = &KX2azzera_family,
    .mode = KX2tar_pos_sensor_mode,
    .set_mode = KX2tar_pos_sensor_set_mode,
    .take_record = take_record,
    .clear_record = clear_record,
    .store_result = store_result,
    .show_results = show_results,
    .bar_slot = &Qx.kx2.stb[STB_CALIB],
};

TKX2Form_tar_pos_sensor::TKX2Form_tar_pos_sensor(QWidget* owner) : TForm_tar_pos_sensor(owner, KX2calib_family)
{
    KX2Form_tar_pos_sensor = this;
    setObjectName("KX2Form_tar_pos_sensor");
}

TKX2Form_tar_pos_sensor::~TKX2Form_tar_pos_sensor()
{
    // A newer form may have taken the pointer over; it must then stay.
    if (KX2Form_tar_pos_sensor == this)
        KX2Form_tar_pos_sensor = nullptr;
}

TKX2Form_tar_pos_sensor_ck::TKX2Form_tar_pos_sensor_ck(QWidget* owner) : TForm_tar_pos_sensor_ck(owner, KX2calib_family)
{
    KX2Form_tar_pos_sensor_ck = this;
    setObjectName("KX2Form_tar_pos_sensor_ck");
}

TKX2Form_tar_pos_sensor_ck::~TKX2Form_tar_pos_sensor_ck()
{
    if (KX2Form_tar_pos_sensor_ck == this)
        KX2Form_tar_pos_sensor_ck = nullptr;
}

void TKX2Form_tar_pos_sensor_ck::showEvent(QShowEvent* e)
{
    TForm_tar_pos_sensor_ck::showEvent(e);
    // Spontaneous shows come from the window system, for example on restoring a minimised window.
    // Repeating FormShow() then would reset the choice and, for type 5, shrink the dialog again.
    if (!e->spontaneous())
        FormShow();
}

void TKX2Form_tar_pos_sensor_ck::FormShow()
{
    // Types 0 and 1 give (true, 0), 3 and 5 give (false, 0), and 2, 4 or anything above 5 give
    // (false, 1).
    const std::uint16_t type = Qx.kx2.par[0].f.feedback_type;
    if (type < 2) {
        set_mode_choice(true, 0);
    } else if (type == 3) {
        set_mode_choice(false, 0);
    } else if (type == 5) {
        set_mode_choice(false, 0);
        const int h = PageControl_feedback_type->sizeHint().height();
        PageControl_feedback_type->hide();
        setFixedHeight(height() - h);
    } else {
        set_mode_choice(false, 1);
    }
    calib_pos_sensor_ck_set_texts(this);
}
