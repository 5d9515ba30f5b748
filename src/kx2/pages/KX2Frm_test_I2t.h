#pragma once
// I2t test page (reserved): the two current levels and times of the drive's I2t test,
// and the box that switches the test on and off by command 8 code 2.
#include "kx2/pages/Kx2page.h"

class TKX2Frame_test_I2t : public TKX2Frame_page {
public:
    explicit TKX2Frame_test_I2t(int image);
    QGroupBox* GroupBox_corrente_alta = nullptr;
    QGroupBox* GroupBox_corrente_bassa = nullptr;
    KX2page_on_off test;  // Panel_test_I2t: CheckBox_test_I2t, Panel_test_I2t_on_off
    void CheckBox_test_I2tClick();
};

void KX2test_i2t_create(int image, QWidget* parent);
void KX2test_i2t_destroy(int image);
void KX2test_i2t_show_values(int image);
void KX2test_i2t_set_texts(int image);
void KX2test_i2t_set_edit_state(std::uint8_t edit_state);
void KX2test_i2t_get_size(int image, _Page_Size* size);
TKX2Frame_test_I2t* KX2test_i2t_frame(int image);
