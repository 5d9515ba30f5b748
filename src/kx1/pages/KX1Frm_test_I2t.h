#pragma once
// KX1 I2t test page (Reserved Setup): the high and low currents of the drive's I2t
// test with their times, and the switch that runs the test.
#include <cstdint>
#include <memory>

#include "controls/MemoUpDwx.h"
#include "core/Vpage.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class Upanel;

class KX1test_i2t_page : public Vpage {
public:
    explicit KX1test_i2t_page(int image);

    void show_values() override;
    void set_texts() override;
    void set_edit_state(std::uint8_t edit_state) override;

    QGroupBox* GroupBox_test_I2t = nullptr;
    QGroupBox* GroupBox_corrente_alta = nullptr;
    QGroupBox* GroupBox_corrente_bassa = nullptr;
    Upanel* FlowPanel_I2t_corr_high = nullptr;
    Upanel* FlowPanel_I2t_time_corr_high = nullptr;
    Upanel* FlowPanel_I2t_corr_low = nullptr;
    Upanel* FlowPanel_I2t_time_corr_low = nullptr;
    QWidget* Panel_test_I2t = nullptr;  // the switch, on the drive's page only
    QCheckBox* CheckBox_test_I2t = nullptr;
    QLabel* Panel_test_I2t_on_off = nullptr;
    // Members go before the page's widgets: the edits let go of theirs while they exist.
    std::unique_ptr<MemoUpDwx<std::uint16_t>> edit[4];

private:
    void switch_click();
};

Vpage* KX1test_i2t_make(const _Page_Node* node, int image);
