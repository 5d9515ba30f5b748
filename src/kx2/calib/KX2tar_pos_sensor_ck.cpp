#include "kx2/calib/KX2tar_pos_sensor_ck.h"

#include <QShowEvent>
#include <QVBoxLayout>

#include "core/Globvar.h"
#include "kx2/calib/KX2calib_msg.h"
#include "zeroing/Azzera_msg.h"
#include "platform/Uix.h"

TKX2Form_tar_pos_sensor_ck* KX2Form_tar_pos_sensor_ck = nullptr;

unsigned KX2tar_pos_sensor_mode() { return (Qx.kx2.app.calib_flags & 0x80) ? 1u : 0u; }

void KX2tar_pos_sensor_set_mode(unsigned mode)
{
    std::uint8_t& f = Qx.kx2.app.calib_flags;
    f = std::uint8_t(mode ? (f | 0x80) : (f & ~0x80));
}

TKX2Form_tar_pos_sensor_ck::TKX2Form_tar_pos_sensor_ck(QWidget* owner) : TKX2Form_Azzera_Enc_Ck(owner)
{
    KX2Form_tar_pos_sensor_ck = this;
    setObjectName("KX2Form_tar_pos_sensor_ck");
    Panel_poli_motore->hide();
    Panel_modo = new Upanel(GroupBox_impostazioni);
    Panel_modo->setObjectName("Panel_modo");
    ComboBox_modo_tar = new QComboBox(Panel_modo);
    ComboBox_modo_tar->setObjectName("ComboBox_modo_tar");
    ComboBox_modo_tar->setFixedWidth(190);
    Panel_modo->addRight(ComboBox_modo_tar);
    static_cast<QVBoxLayout*>(GroupBox_impostazioni->layout())->insertWidget(0, Panel_modo);
    connect(ComboBox_modo_tar, qOverload<int>(&QComboBox::activated), this, [this] { ComboBox_modo_tarChange(); });
    // The calibration asks for the current alone, whatever the feedback.
    disconnect(BitBtn_conferma_corrente, &QPushButton::clicked, nullptr, nullptr);
    connect(BitBtn_conferma_corrente, &QPushButton::clicked, this, [this] { BitBtn_conferma_correnteClick(); });
}

TKX2Form_tar_pos_sensor_ck::~TKX2Form_tar_pos_sensor_ck()
{
    if (KX2Form_tar_pos_sensor_ck == this)
        KX2Form_tar_pos_sensor_ck = nullptr;
}

void TKX2Form_tar_pos_sensor_ck::showEvent(QShowEvent* e)
{
    TKX2Form_Azzera_Enc_Ck::showEvent(e);
    if (!e->spontaneous())
        FormShow();
}

void TKX2Form_tar_pos_sensor_ck::FormShow()
{
    const std::uint16_t type = Qx.kx2.par[0].f.feedback_type;
    const auto grey = [this](bool on) {
        ComboBox_modo_tar->setEnabled(on);
        ui_set_font_color(ComboBox_modo_tar, on ? CL_BLACK : CL_GRAY);
    };
    if (type < 2) {
        grey(true);
        KX2tar_pos_sensor_set_mode(0);
    } else if (type == 3) {
        grey(false);
        KX2tar_pos_sensor_set_mode(0);
    } else if (type == 5) {
        ComboBox_modo_tar->setEnabled(false);
        KX2tar_pos_sensor_set_mode(0);
        const int h = PageControl_feedback_type->sizeHint().height();
        PageControl_feedback_type->hide();
        setFixedHeight(height() - h);
    } else {
        grey(false);
        KX2tar_pos_sensor_set_mode(1);
    }
    KX2tar_pos_sensor_ck_set_texts(this);
}

void KX2tar_pos_sensor_ck_set_texts(TKX2Form_tar_pos_sensor_ck* w)
{
    if (!w)
        return;
    azzera_ck_set_texts(w);
    w->Panel_modo->setCaption(msg3(msg_mode));
    w->ComboBox_modo_tar->clear();
    w->ComboBox_modo_tar->addItem(msg3(msgc_mode_text[0]));
    w->ComboBox_modo_tar->addItem(msg3(msgc_mode_text[1]));
    w->ComboBox_modo_tar->setCurrentIndex(int(KX2tar_pos_sensor_mode()));
    w->BitBtn_conferma_corrente->setFixedWidth(155);
    w->BitBtn_conferma_corrente->setText(msg3(msgz_ck_confirm));
}

void TKX2Form_tar_pos_sensor_ck::ComboBox_modo_tarChange()
{
    KX2tar_pos_sensor_set_mode(ComboBox_modo_tar->currentIndex() == 1 ? 1 : 0);
}

void TKX2Form_tar_pos_sensor_ck::BitBtn_conferma_correnteClick()
{
    ui_message_box(this, msg3(msgz_ck_warn_current), msg3(msg_caption_attention), UI_ICON_WARNING, UI_OK);
    BitBtn_continua->setEnabled(true);
}
