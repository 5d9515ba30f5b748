#pragma once
// Settings dialog shown before the position-sensor calibration: the encoder-zeroing
// settings dialog with a choice of what to measure (poles and offset, or the poles
// only) in place of its pole list, and the current confirmation always asked alone.
#include <QComboBox>

#include "kx2/zeroing/KX2azzera.h"
#include "platform/Ucontrols.h"

class TKX2Form_tar_pos_sensor_ck : public TKX2Form_Azzera_Enc_Ck {
    Q_OBJECT
public:
    explicit TKX2Form_tar_pos_sensor_ck(QWidget* owner);
    ~TKX2Form_tar_pos_sensor_ck() override;

    Upanel* Panel_modo;
    QComboBox* ComboBox_modo_tar;

    void FormShow();
    void ComboBox_modo_tarChange();
    void BitBtn_conferma_correnteClick();

protected:
    void showEvent(QShowEvent* e) override;
};

extern TKX2Form_tar_pos_sensor_ck* KX2Form_tar_pos_sensor_ck;

void KX2tar_pos_sensor_ck_set_texts(TKX2Form_tar_pos_sensor_ck* form);
// The calibration mode kept between openings: 0 poles and offset, 1 poles only.
unsigned KX2tar_pos_sensor_mode();
void KX2tar_pos_sensor_set_mode(unsigned mode);
