#pragma once
// Digital inputs page: the function and polarity of each input I.0 .. I.10, the
// analog inputs used as digital inputs, the power-enable input mode, the BRANOL
// shared terminal and the two current limits the inputs select. A status panel per
// input tells whether its function acts in the current control mode. The page shows
// the image only; it polls nothing.
#include <QComboBox>
#include <QLabel>

#include "kx2/pages/Kx2page.h"

constexpr unsigned KX2INPUT_COUNT = 11;

class TKX2Frame_inout_input : public TKX2Frame_page {
public:
    explicit TKX2Frame_inout_input(int image);

    void on_show() override;
    void on_texts() override;
    void show_edit_state(std::uint8_t edit_state) override;
    // Captions first, then values, then (image 0) the edit state.
    void refresh_all() override { refresh_texts_first(); }

    Upanel* Panel_ctrl_str = nullptr;
    QLabel* Panel_ctrl_dat = nullptr;
    QLabel* Panel_tipo_pos_mode = nullptr;
    QGroupBox* GroupBox_input_digitali = nullptr;
    QWidget* Panel_In[KX2INPUT_COUNT] = {};
    Upanel* Panel_input_set[KX2INPUT_COUNT] = {};
    QComboBox* ComboBox_input[KX2INPUT_COUNT] = {};  // function lists, by input number
    Upanel* Panel_input_polarity[KX2INPUT_COUNT] = {};
    QComboBox* ComboBox_input_polarity[KX2INPUT_COUNT] = {};
    QLabel* Panel_input[KX2INPUT_COUNT] = {};  // status panels
    Upanel* Panel_set_input_an[3] = {};
    QComboBox* ComboBox_set_input_an[3] = {};
    Upanel* Panel_set_brn_out2_analog2 = nullptr;
    QComboBox* ComboBox_set_brn_out2_analog2 = nullptr;
    Upanel* Panel_modo_input_power = nullptr;
    QComboBox* ComboBox_modo_input_power = nullptr;
    QGroupBox* Panel_limit_corx = nullptr;
    Kx2Edit* limit_cor1 = nullptr;  // FlowPanel_limit_cor1 (1420)
    Kx2Edit* limit_cor2 = nullptr;  // FlowPanel_limit_cor2 (1422)

    // User choices (the lists report only what a user picks, never what the program
    // selects while it shows the image).
    void ComboBox_inputChange(unsigned n);
    void ComboBox_input_polarityChange(unsigned n);
    void ComboBox_modo_input_powerChange();
    void ComboBox_set_input_anChange(unsigned k);
    void ComboBox_set_brn_out2_analog2Change();
};

// The page shown for an image index, or null.
TKX2Frame_inout_input* KX2inout_input_frame(int image);

// Gives input n of an image the function code `code`, first resetting the other inputs
// that may not hold it at the same time; each reset and the new word are written for
// image 0. Nothing happens when the input already holds the code.
void KX2inout_input_set_func(int image, unsigned n, std::uint16_t code);

// Colour of item `code` of a function list: grey when the list is disabled, white when
// selected; otherwise black when the function acts in the image's control mode (for
// the connected drive only while it is not enabled), else grey.
std::uint32_t KX2inout_input_item_colour(int image, unsigned code, bool list_enabled, bool selected);

// Text of the control-mode panel and the sub-mode panel of an image.
QString KX2inout_input_ctrl_mode_text(int image);
QString KX2inout_input_sub_mode_text(int image);
