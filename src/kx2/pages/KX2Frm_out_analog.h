#pragma once
// Analog outputs page: the signal each of the two analog outputs carries (bits 12-13
// and 14-15 of the I/O configuration word).
#include <QButtonGroup>
#include <QRadioButton>

#include "kx2/pages/Kx2page.h"

class TKX2Frame_out_analog : public TKX2Frame_page {
public:
    explicit TKX2Frame_out_analog(int image);
    QGroupBox* GroupBox_out_analog[2] = {};
    QButtonGroup* RadioGroup_out_analog[2] = {};
    QRadioButton* item[2][4] = {};
    void on_show() override;
    void on_texts() override;
    void show_edit_state(std::uint8_t edit_state) override;
    // A user's choice of item 0..3 for analog output k (0 or 1).
    void RadioGroup_out_analogClick(unsigned k);
    void Timer_comTimer();

private:
    void show_sources();
};

// The page shown for an image index, or null.
TKX2Frame_out_analog* KX2out_analog_frame(int image);
