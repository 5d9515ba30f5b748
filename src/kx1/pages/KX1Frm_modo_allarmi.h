#pragma once
// KX1 alarm mode page: how the drive reacts to over-voltage, under-voltage, drive I2t
// and secure-disable alarms (bits of the alarm option word), the I2t alarm switch and
// the I2t alarm time.
#include <cstdint>

#include "core/Pagenode.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QTimer;
class QWidget;
class Upanel;
template <class T>
class MemoUpDwx;

struct TKX1Frame_modo_allarmi {
    QWidget* frame = nullptr;
    QGroupBox* GroupBox_modo_alarm = nullptr;
    QGroupBox* GroupBox_alarm_tensioni = nullptr;
    QGroupBox* GroupBox_alarm_I2t = nullptr;
    QGroupBox* GroupBox_alarm_secure_disable = nullptr;
    // Over-voltage, under-voltage, I2t drive, secure disable: label panel, combo and
    // the panel of the option word in hexadecimal.
    Upanel* Panel_modo_al[4] = {};
    QComboBox* ComboBox_modo_al[4] = {};
    QLabel* Panel_par_cm_var_alflg[5] = {};  // the four above, then the I2t switch
    QCheckBox* CheckBox_enable_alarm_i2t = nullptr;
    QLabel* Panel_enable_alarm_i2t_on_off = nullptr;
    Upanel* FlowPanel_time_al_i2t = nullptr;
    MemoUpDwx<std::uint16_t>* edit_time = nullptr;
    QTimer* Timer_com = nullptr;
};

void KX1modo_allarmi_create(int image, QWidget* parent);
void KX1modo_allarmi_destroy(int image);
void KX1modo_allarmi_show_values(int image);
void KX1modo_allarmi_set_texts(int image);
void KX1modo_allarmi_set_edit_state(std::uint8_t edit_state);
void KX1modo_allarmi_get_size(int image, _Page_Size* size);
void KX1modo_allarmi_show_flags(int image);
void KX1modo_allarmi_refresh();
void KX1modo_allarmi_timer_tick();
TKX1Frame_modo_allarmi* KX1modo_allarmi_frame(int image);
