#pragma once
// KX1 I2t test page (Reserved Setup): the high and low currents of the drive's I2t
// test with their times, and the switch that runs the test.
#include <cstdint>

#include "controls/Descpage.h"

class QCheckBox;
class QLabel;

class KX1test_i2t_page : public Descpage {
public:
    explicit KX1test_i2t_page(int image);

    // The edit of current k: the high current, its time, the low current, its time.
    MemoUpDwx<std::uint16_t>* current_edit(int k) const;

    QWidget* Panel_test_I2t = nullptr;  // the switch, on the drive's page only
    QCheckBox* CheckBox_test_I2t = nullptr;
    QLabel* Panel_test_I2t_on_off = nullptr;

protected:
    void on_show() override;
    void on_texts() override;
    void on_edit_state(std::uint8_t edit_state) override;

private:
    void switch_click();
};

Vpage* KX1test_i2t_make(const _Page_Node* node, int image);
