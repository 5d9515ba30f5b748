/*
 * Runs the zeroing window for the absolute encoder with the same base form as the incremental one,
 * but with its own command numbers and only the display callback. FormShow sets the texts, lets
 * the base prepare itself and then forces a first display. After that KX2azzera_abs_show_values
 * refreshes labels and picture when the offset or angle differs from the cached pair.
 */
#include "kx2/zeroing/KX2Formx_Azzera_Enc_ABS.h"

#include <QShowEvent>

#include "kx2/zeroing/KX2azzera.h"
#include "kx2/zeroing/KX2azzera_picture.h"
#include "platform/Uimage.h"

TKX2Form_Azzera_Enc_ABS* KX2Form_Azzera_Enc_ABS = nullptr;

namespace {
void show_values(TKX2Form_Azzera_Base&) { KX2azzera_abs_show_values(); }

// Start 9/1, Stop 9/0, Close 9/0, query 10, running while the drive reports 7, in
// position from step 2.
const KX2AzzeraKind abs_kind{9, 9, 9, 10, 7, 2, show_values, nullptr, nullptr};
}  // namespace

TKX2Form_Azzera_Enc_ABS::TKX2Form_Azzera_Enc_ABS(QWidget* owner) : TKX2Form_Azzera_Base(owner, abs_kind)
{
    KX2Form_Azzera_Enc_ABS = this;
    setObjectName("KX2Form_Azzera_Enc_ABS");
    resize(441, 453);
    FormCreate();
}

TKX2Form_Azzera_Enc_ABS::~TKX2Form_Azzera_Enc_ABS()
{
    // Cleans up also when the window is deleted without having been closed.
    FormClose();
    if (KX2Form_Azzera_Enc_ABS == this)
        KX2Form_Azzera_Enc_ABS = nullptr;
}

void TKX2Form_Azzera_Enc_ABS::FormCreate() { running = false; }

void TKX2Form_Azzera_Enc_ABS::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (!e->spontaneous())
        FormShow();
}

void TKX2Form_Azzera_Enc_ABS::FormShow()
{
    KX2azzera_abs_set_texts(*this);
    Panel_debx->show();
    show_common();
    // The complement always differs from the current offset (100 becomes 65435), which gets the
    // call below past its unchanged test. It must follow show_common, whose effect on the cached
    // values would otherwise come last.
    cached_offset = std::uint16_t(~monitor().offset);
    KX2azzera_abs_show_values();
}

void KX2azzera_abs_set_texts(TKX2Form_Azzera_Enc_ABS& w) { KX2azzera_set_common_texts(w); }

void KX2azzera_abs_show_values()
{
    TKX2Form_Azzera_Enc_ABS* w = KX2Form_Azzera_Enc_ABS;
    if (!w)
        return;
    // One copy of the monitor data feeds the test, the labels and the picture, so they agree even
    // if a new reply arrives meanwhile.
    const KX2AzzeraMonitor m = w->monitor();
    if (m.offset == w->cached_offset && m.angle == w->cached_angle)
        return;
    w->cached_offset = m.offset;
    w->cached_angle = m.angle;
    w->Panel_offset_pos_sensor_grad->setText(KX2azzera_degrees_text(KX2azzera_offset_degrees(m.offset)));
    w->Panel_angolo_elettrico_grad->setText(KX2azzera_degrees_text(KX2azzera_angle_degrees(m.angle)));
    w->Panel_offset_pos_sensor_count->setText(QString::number(m.offset));
    w->Panel_angolo_elettrico_count->setText(QString::number(m.angle));
    KX2azzera_abs_paint(*w, m.step, m.angle, m.offset, true);
}

void KX2azzera_abs_paint(TKX2Form_Azzera_Enc_ABS& w, std::uint8_t step, std::uint16_t angle, std::uint16_t offset,
                         bool highlight)
{
    KX2azzera_abs_draw_picture(w.Image_encoder_and_hall->picture(), step, angle, offset, highlight);
    // Asks for a repaint, as drawing into the picture alone does not show it.
    w.Image_encoder_and_hall->update();
}

void TKX2Form_Azzera_Enc_ABS::FormClose() { close_common(); }
