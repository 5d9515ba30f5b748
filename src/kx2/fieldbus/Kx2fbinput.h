#pragma once
// What the DS402 and the Modbus digital input pages share: the live rows (the measured
// initial, final and delta positions in the measure box; the three ADC values side by
// side and the digital-input word in the title group), their captions, and their values
// shown, followed, or dashed on the drive-file page.
#include "controls/Descpage.h"
#include "platform/Ucontrols.h"

class Kx2fb_input_page : public Descpage {
public:
    Upanel *Panel_pos_cmp_mis1_str = nullptr, *Panel_pos_cmp_mis2_str = nullptr, *Panel_pos_delta_mis_str = nullptr;
    QLabel *Panel_pos_cmp_mis1_dat = nullptr, *Panel_pos_cmp_mis2_dat = nullptr, *Panel_pos_delta_mis_dat = nullptr;
    QWidget* Panel_adc = nullptr;
    Upanel* Panel_adc_str[3] = {};
    QLabel* Panel_adc_dat[3] = {};
    Upanel* Panel_digital_inputs_str = nullptr;
    QLabel* Panel_digital_inputs_dat = nullptr;

protected:
    // `inputs` is the run-time digital-input word (its polled value lands in `inputs_l`),
    // `inputs_width` bytes wide.
    Kx2fb_input_page(const Pagedesc& desc, int image, void* inputs, void* inputs_l, int inputs_width);
    // Constructor: the live rows, the positions in `box`.
    void add_live_rows(QWidget* box);
    // Each row captioned with its value's label.
    void caption_live() const;
    // Every value shown and taken as seen, or only those that changed since (call under
    // the link's data lock).
    void show_live(bool all);
    // On show: the drive page shows every value, the drive-file page dashes.
    void show_live_shown();

private:
    void* inputs_;
    void* inputs_l_;
    int inputs_width_;
};
