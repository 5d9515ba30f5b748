#pragma once
// Settings dialog shown before the KX2 position-sensor calibration: the shared dialog,
// its mode chosen from the KX2 feedback types.
#include "calib/Calib_pos_sensor.h"

class TKX2Form_tar_pos_sensor_ck : public TForm_tar_pos_sensor_ck {
    Q_OBJECT
public:
    explicit TKX2Form_tar_pos_sensor_ck(QWidget* owner);
    ~TKX2Form_tar_pos_sensor_ck() override;

    void FormShow();

protected:
    void showEvent(QShowEvent* e) override;
};

extern TKX2Form_tar_pos_sensor_ck* KX2Form_tar_pos_sensor_ck;

inline void KX2tar_pos_sensor_ck_set_texts(TForm_tar_pos_sensor_ck* form) { calib_pos_sensor_ck_set_texts(form); }
// The calibration mode kept between openings: 0 poles and offset, 1 poles only.
unsigned KX2tar_pos_sensor_mode();
void KX2tar_pos_sensor_set_mode(unsigned mode);
