/*
 * Shows offset, electrical angle and step picture of an absolute encoder's zeroing. The base class
 * runs the procedure from abs_kind and calls azzera_abs_show_values, which reaches the window
 * through Form_Azzera_Enc_ABS and skips readings equal to the cached offset and angle.
 */
#include "zeroing/Formx_Azzera_Enc_ABS.h"

#include <QShowEvent>

#include "platform/Uimage.h"
#include "zeroing/Azzera_picture.h"

TForm_Azzera_Enc_ABS* Form_Azzera_Enc_ABS = nullptr;

namespace {
void show_values(TForm_Azzera_Base&) { azzera_abs_show_values(); }

// Start 9/1, Stop 9/0, Close 9/0, query 10, running while the drive reports 7, in
// position from step 2.
const AzzeraKind abs_kind{9, 9, 9, 10, 7, 2, show_values, nullptr, nullptr};
}  // namespace

TForm_Azzera_Enc_ABS::TForm_Azzera_Enc_ABS(QWidget* owner, const AzzeraFamily& f)
    : TForm_Azzera_Base(owner, abs_kind, f)
{
    Form_Azzera_Enc_ABS = this;
    setObjectName("Form_Azzera_Enc_ABS");
    setFixedSize(441, 453);
    FormCreate();
}

TForm_Azzera_Enc_ABS::~TForm_Azzera_Enc_ABS()
{
    FormClose();
    // A newer window may have taken over the pointer, which then must survive this destructor.
    if (Form_Azzera_Enc_ABS == this)
        Form_Azzera_Enc_ABS = nullptr;
}

void TForm_Azzera_Enc_ABS::FormCreate() { running = false; }

void TForm_Azzera_Enc_ABS::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (!e->spontaneous())
        FormShow();
}

void TForm_Azzera_Enc_ABS::FormShow()
{
    azzera_abs_set_texts(*this);
    // The family record decides whether this panel is visible.
    Panel_debx->setVisible(family.abs_debug_panel);
    show_common();
    // The inverted offset cannot equal the next reading unless the offset itself changes in
    // between, so the first refresh fills all labels: offset 0 is cached as 65535.
    cached_offset = std::uint16_t(~monitor().offset);
    azzera_abs_show_values();
}

void azzera_abs_set_texts(TForm_Azzera_Enc_ABS& w) { azzera_set_common_texts(w); }

void azzera_abs_show_values()
{
    TForm_Azzera_Enc_ABS* w = Form_Azzera_Enc_ABS;
    if (!w)
        return;
    // One snapshot feeds the labels and the picture, so step, angle and offset on screen belong to
    // the same reading.
    const AzzeraMonitor m = w->monitor();
    if (m.offset == w->cached_offset && m.angle == w->cached_angle)
        return;
    w->cached_offset = m.offset;
    w->cached_angle = m.angle;
    w->Panel_offset_pos_sensor_grad->setText(azzera_degrees_text(azzera_offset_degrees(m.offset)));
    w->Panel_angolo_elettrico_grad->setText(azzera_degrees_text(azzera_angle_degrees(m.angle)));
    w->Panel_offset_pos_sensor_count->setText(QString::number(m.offset));
    w->Panel_angolo_elettrico_count->setText(QString::number(m.angle));
    azzera_abs_paint(*w, m.step, m.angle, m.offset, true);
}

void azzera_abs_paint(TForm_Azzera_Enc_ABS& w, std::uint8_t step, std::uint16_t angle, std::uint16_t offset,
                      bool highlight)
{
    azzera_abs_draw_picture(w.Image_encoder_and_hall->picture(), step, angle, offset, highlight);
    w.Image_encoder_and_hall->update();
}

void TForm_Azzera_Enc_ABS::FormClose() { close_common(); }
