#pragma once
// What the DS402 and the Modbus digital input pages share: the live rows (the measured
// initial, final and delta positions in the measure box; the three ADC values side by
// side and the digital-input word in the title group), their captions, and their values
// shown, followed, or dashed on the drive-file page; the read list of the product line;
// the texts of the input pages.
#include "controls/Descpage.h"
#include "core/Messaggi.h"
#include "platform/Ucontrols.h"

// Texts the digital input pages share.
namespace kx2input {
extern Msg3 title, cw, ccw, home, polarity, address, out2;
extern Msg3 levels[2], modes[2], out2_items[2];
}  // namespace kx2input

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
    // `inputs_width` bytes wide; the first `list_a` run-time values polled are list A's.
    Kx2fb_input_page(const Pagedesc& desc, int image, void* inputs, void* inputs_l, int inputs_width,
                     std::size_t list_a);
    // Lines 0 and 1 read list A (group 0), line 2 list B (group 1).
    int poll_group() const override;
    bool rt_polled(std::size_t k) const override;
    // On show: the list in use is that of the product line now, made while the page's
    // fieldbus is (or is not) the drive's.
    void lists_shown();
    // End of a tick: the list of the product line now, named in the dictionary of the
    // fieldbus now.
    void follow_lists();
    // Constructor: the live rows, the positions in `box`.
    void add_live_rows(QWidget* box);
    // Constructor, for each list: the measured positions polled (where `halves`, as two
    // registers each, the low word first), then ADC 1 and 2 and with `adc3` ADC 3.
    void poll_live(bool halves, bool adc3);
    // Each row captioned with its value's label.
    void caption_live() const;
    // Every value shown and taken as seen, or only those that changed since (call under
    // the link's data lock).
    void show_live(bool all);
    // On show: the drive page shows every value, the drive-file page dashes.
    void show_live_shown();

    bool list_active = false;  // the list was made while the page's fieldbus was the drive's

private:
    void* inputs_;
    void* inputs_l_;
    int inputs_width_;
    std::size_t list_a_;
    int list_group = 0;  // the read group of the object list in use
};
