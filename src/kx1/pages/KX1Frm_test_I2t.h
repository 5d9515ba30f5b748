#pragma once
// KX1 I2t test page (Reserved Setup): the high and low currents of the drive's I2t
// test with their times, and the switch that runs the test.
#include <cstdint>

#include "core/Pagenode.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QWidget;
class Upanel;
template <class T>
class MemoUpDwx;

struct TKX1Frame_test_I2t {
    QWidget* frame = nullptr;
    QGroupBox* GroupBox_test_I2t = nullptr;
    QGroupBox* GroupBox_corrente_alta = nullptr;
    QGroupBox* GroupBox_corrente_bassa = nullptr;
    Upanel* FlowPanel_I2t_corr_high = nullptr;
    Upanel* FlowPanel_I2t_time_corr_high = nullptr;
    Upanel* FlowPanel_I2t_corr_low = nullptr;
    Upanel* FlowPanel_I2t_time_corr_low = nullptr;
    MemoUpDwx<std::uint16_t>* edit[4] = {};  // high current, its time, low current, its time
    QWidget* Panel_test_I2t = nullptr;
    QCheckBox* CheckBox_test_I2t = nullptr;
    QLabel* Panel_test_I2t_on_off = nullptr;
};

void KX1test_i2t_create(int image, QWidget* parent);
void KX1test_i2t_destroy(int image);
void KX1test_i2t_show_values(int image);
void KX1test_i2t_set_texts(int image);
void KX1test_i2t_set_edit_state(std::uint8_t edit_state);
void KX1test_i2t_get_size(int image, _Page_Size* size);
TKX1Frame_test_I2t* KX1test_i2t_frame(int image);
