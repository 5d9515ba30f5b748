#pragma once
// The KX1 drive's position-sensor calibration: the shared settings dialog and run window
// on the KX1 link, its calibration record (query 2) and image 0. The mode is bit 6 of
// the main flags: 0 poles and offset, 1 poles only.
#include "calib/Calib_pos_sensor.h"

extern const CalibFamily KX1calib_family;

class TKX1Form_tar_pos_sensor_ck : public TForm_tar_pos_sensor_ck {
    Q_OBJECT
public:
    explicit TKX1Form_tar_pos_sensor_ck(QWidget* owner);
    ~TKX1Form_tar_pos_sensor_ck() override;
    void FormShow();

protected:
    void showEvent(QShowEvent* e) override;
};

class TKX1Form_tar_pos_sensor : public TForm_tar_pos_sensor {
    Q_OBJECT
public:
    explicit TKX1Form_tar_pos_sensor(QWidget* owner);
    ~TKX1Form_tar_pos_sensor() override;
};

// Set while each window exists.
extern TKX1Form_tar_pos_sensor_ck* KX1Form_tar_pos_sensor_ck;
extern TKX1Form_tar_pos_sensor* KX1Form_tar_pos_sensor;

unsigned KX1tar_pos_mode();
void KX1tar_pos_set_mode(unsigned mode);
