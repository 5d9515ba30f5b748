/*
 * Ties the shared position-sensor calibration windows to the KX1 drive through a table of
 * functions, KX1calib_family. The drive's answer goes from the link's record through take_record,
 * store_result puts a result into image 0, and show_results refreshes the value pages. The
 * measuring mode is one bit of the link's main_state, changed atomically because other flags share
 * that word.
 */
#include "kx1/commissioning/KX1tar_pos_sensor.h"

#include <QShowEvent>
#include <mutex>

#include "core/Globvar.h"
#include "kx1/commissioning/KX1commissioning.h"
#include "kx1/zeroing/KX1azzera.h"
#include "link/Sercom.h"
#include "platform/Uiform.h"

using kx1::L;

TKX1Form_tar_pos_sensor_ck* KX1Form_tar_pos_sensor_ck = nullptr;
TKX1Form_tar_pos_sensor* KX1Form_tar_pos_sensor = nullptr;

namespace {
constexpr std::uint8_t MODE_POLES_ONLY = 0x40;

// Query 2 holds step, pole pairs and the offset (high byte first) in one 32-bit value,
// and the result status.
CalibRecord take_record()
{
    // The flag is taken before the value is read, so a flag raised during the copy stays set for
    // the next call. For example 0x03040123 gives step 3, 4 pole pairs and offset 0x0123.
    const bool fresh = L().image_flags.fetch_and(std::uint8_t(~KX1_IMG_PROC_DATA)) & KX1_IMG_PROC_DATA;
    std::lock_guard g(L().rec_lock);
    const std::uint32_t v = std::uint32_t(L().drv.psc_value);
    return {std::uint8_t(v >> 24), std::uint8_t(v >> 16), std::uint16_t(v), L().drv.proc_code, fresh};
}

void clear_record()
{
    {
        std::lock_guard g(L().rec_lock);
        L().drv.psc_value = 0;
        L().drv.proc_code = 0;
    }
    L().image_flags.fetch_and(std::uint8_t(~KX1_IMG_PROC_DATA));
}

void store_result(std::uint8_t poles, std::uint16_t offset, bool with_offset)
{
    _Kx1_Par& p = Qx.kx1.par[0];
    p.motor_poles = poles;
    // A poles-only result must leave the offset already in image 0 alone.
    if (with_offset)
        p.motor_128 = offset;
}

void show_results()
{
    // Either hook may be unset, so both are tested before the call.
    if (KX1comm_hooks.show_motor_values)
        KX1comm_hooks.show_motor_values(0);
    if (KX1comm_hooks.show_feedback_values)
        KX1comm_hooks.show_feedback_values(0);
}
}  // namespace

unsigned KX1tar_pos_mode() { return (L().main_state.load() & MODE_POLES_ONLY) ? 1u : 0u; }

void KX1tar_pos_set_mode(unsigned mode)
{
    if (mode)
        L().main_state.fetch_or(MODE_POLES_ONLY);
    else
        L().main_state.fetch_and(std::uint8_t(~MODE_POLES_ONLY));
}

const CalibFamily KX1calib_family = {
    .drive = &KX1azzera_family,
    .mode = KX1tar_pos_mode,
    .set_mode = KX1tar_pos_set_mode,
    .take_record = take_record,
    .clear_record = clear_record,
    .store_result = store_result,
    .show_results = show_results,
    .bar_slot = &KX1azzera_calib_bar,
};

TKX1Form_tar_pos_sensor_ck::TKX1Form_tar_pos_sensor_ck(QWidget* owner) : TForm_tar_pos_sensor_ck(owner, KX1calib_family)
{
    KX1Form_tar_pos_sensor_ck = this;
    setObjectName("KX1Form_tar_pos_sensor_ck");
}

TKX1Form_tar_pos_sensor_ck::~TKX1Form_tar_pos_sensor_ck() { ui_forget(KX1Form_tar_pos_sensor_ck, this); }

// Qt also sends spontaneous show events, for instance when a minimised window is restored; these
// must not reset the mode the user has chosen.
void TKX1Form_tar_pos_sensor_ck::showEvent(QShowEvent* e)
{
    TForm_tar_pos_sensor_ck::showEvent(e);
    if (!e->spontaneous())
        FormShow();
}

void TKX1Form_tar_pos_sensor_ck::FormShow()
{
    // Incremental encoder with Hall sensors and SSI encoder measure the offset too.
    const std::uint16_t type = Qx.kx1.par[0].motor_162;
    // Type 2, for instance, gives no choice and mode 1, poles only; type 3 gives the choice,
    // starting at mode 0.
    const bool offset = type == 1 || type == 3;
    set_mode_choice(offset, offset ? 0 : 1);
    calib_pos_sensor_ck_set_texts(this);
}

TKX1Form_tar_pos_sensor::TKX1Form_tar_pos_sensor(QWidget* owner) : TForm_tar_pos_sensor(owner, KX1calib_family)
{
    KX1Form_tar_pos_sensor = this;
    setObjectName("KX1Form_tar_pos_sensor");
}

TKX1Form_tar_pos_sensor::~TKX1Form_tar_pos_sensor() { ui_forget(KX1Form_tar_pos_sensor, this); }

void KX1tar_pos_open(QWidget* owner)
{
    calib_open_pos_sensor(
        owner, KX1calib_family, Qx.kx1.par[0].motor_162,
        [](QWidget* o) -> TForm_tar_pos_sensor_ck* { return new TKX1Form_tar_pos_sensor_ck(o); },
        [](QWidget* o) -> TForm_tar_pos_sensor* { return new TKX1Form_tar_pos_sensor(o); });
}
