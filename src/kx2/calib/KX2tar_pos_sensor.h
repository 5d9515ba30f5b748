#pragma once
// The KX2 drive's position-sensor calibration run window (the shared window on the
// KX2 link, query 2 record and image 0).
#include "calib/Calib_pos_sensor.h"

extern const CalibFamily KX2calib_family;

class TKX2Form_tar_pos_sensor : public TForm_tar_pos_sensor {
    Q_OBJECT
public:
    explicit TKX2Form_tar_pos_sensor(QWidget* owner);
    ~TKX2Form_tar_pos_sensor() override;
};

extern TKX2Form_tar_pos_sensor* KX2Form_tar_pos_sensor;

inline void KX2tar_pos_sensor_set_texts(TForm_tar_pos_sensor* form) { calib_pos_sensor_set_texts(form); }
inline QString KX2tar_pos_sensor_degrees(std::uint16_t angle) { return calib_pos_sensor_degrees(angle); }
inline std::uint16_t KX2tar_pos_sensor_offset(std::uint16_t angle) { return calib_pos_sensor_offset(angle); }
