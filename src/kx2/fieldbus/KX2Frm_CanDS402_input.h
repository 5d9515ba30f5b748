#pragma once
// DS402 digital input page (CANopen and EtherCAT): the function of the selectable
// inputs I.0, I.1, I.5, I.6, I.7, the active levels, the fixed roles of I.2 .. I.5
// (limit switches, home switch, position measure), the output-2 use of the shared
// terminal on product line 1, and the live input word, ADC values and measured positions.
#include <QCheckBox>
#include <QPushButton>

#include "kx2/fieldbus/Kx2fbinput.h"
#include "kx2/fieldbus/Kx2fbrows.h"
#include "model/Kx2busx.h"
#include "platform/Ucontrols.h"

// Selectable inputs, in the order of their function bytes (image 7204 .. 7208).
constexpr unsigned KX2DS402_INPUTS = 5;
// Item count of the function list of selectable input k (0 I.0, 1 I.1, 2 I.5, 3 I.6,
// 4 I.7) on a product line: 3 the short list, 5 the long list, 0 no such row.
int KX2ds402_input_list(unsigned line, unsigned k);
// Stores function `value` for input k in an image; every other selectable input of the
// line holding the same function (other than "Null-Off") is set to 0. Returns the
// inputs so cleared, bit k for input k.
unsigned KX2ds402_input_set_func(_Kx2_Par& p, unsigned line, unsigned k, std::uint8_t value);
// The same for function bytes at any offsets (the releasing inputs are cleared in the
// image; the caller writes them before the chosen input's own byte).
unsigned KX2input_set_func(_Kx2_Par& p, const std::size_t (&func)[KX2DS402_INPUTS], unsigned line, unsigned k,
                           std::uint8_t value);

// Where a profile keeps what the input page shows: the page's description (its name, the
// fieldbus types served and the dictionary class of its reads; the title group
// "GroupBox_DS402_input", 660 x 400), the function bytes of I.0, I.1, I.5, I.6, I.7, the
// level word, the role byte (limit switches, home, position measure), the shared word of
// output 2, the live input word (runtime value, landing, width in bytes), and whether the
// level combos of the role byte (I.2 .. I.5) carry the address hint the level word's
// combos carry.
struct Kx2input_layout {
    const Pagedesc& page;
    std::size_t func[KX2DS402_INPUTS];
    std::size_t level, roles, shared;
    void* inputs;
    void* inputs_l;
    int inputs_width;
    bool role_level_hints;
};
// Entries of the object lists of lines 0/1 (list A) and line 2 (list B).
constexpr std::uint16_t KX2INPUT_LIST_A = 12, KX2INPUT_LIST_B = 15;

class TKX2Frame_CanDS402_input : public Kx2fb_input_page {
public:
    explicit TKX2Frame_CanDS402_input(int image);

    QGroupBox* GroupBox_input_digitali = nullptr;
    QGroupBox* GroupBox_settings_misura_pos = nullptr;
    QGroupBox* GroupBox_dati_misura_pos = nullptr;
    // Function rows I.0, I.1, I.5, I.6, I.7.
    Upanel* Panel_input_set[KX2DS402_INPUTS] = {};
    QComboBox* ComboBox_input_set[KX2DS402_INPUTS] = {};
    // Level of I.0, I.1, I.6, I.7 (2076h bits 0..3) with the word beside it.
    Kx2fb_combo* polarity[4] = {};
    QLabel* Panel_polarity_dat[4] = {};
    // Limit switches CW / CCW and the position-measure enable (201Bh bits 0, 2, 5).
    QCheckBox* CheckBox_fine_corsa_CW_enable = nullptr;
    QCheckBox* CheckBox_fine_corsa_CCW_enable = nullptr;
    QCheckBox* CheckBox_in5_pos_mis_enable = nullptr;
    QLabel* Panel_fine_corsa_CW_enable_on_off = nullptr;
    QLabel* Panel_fine_corsa_CCW_enable_on_off = nullptr;
    QLabel* Panel_in5_pos_mis_enable_on_off = nullptr;
    // 201Bh levels (bits 1, 3, 4, 6) and mode (bit 7).
    Kx2fb_combo* cw_volt = nullptr;
    Kx2fb_combo* ccw_volt = nullptr;
    Kx2fb_combo* home_volt = nullptr;
    Kx2fb_combo* in5_volt = nullptr;
    Kx2fb_combo* mis_mode = nullptr;
    // 201Bh in hexadecimal: I.2, I.3, I.4, I.5 rows and the mode row.
    QLabel* Panel_par_inset[5] = {};
    Upanel* Panel_fine_corsa_CW = nullptr;
    Upanel* Panel_fine_corsa_CCW = nullptr;
    Upanel* Panel_in5_mis = nullptr;
    // Output 2 of the shared terminal (207Ch bit 6), product line 1.
    Kx2fb_combo* out2 = nullptr;
    QLabel* Panel_var_flg_set_brn_out2_analog2 = nullptr;

    void ComboBox_input_setChange(unsigned k);
    void ComboBox_polarityChange(unsigned k);
    void CheckBoxClick(unsigned bit);
    void ComboBox_201BChange(Kx2fb_combo* c);
    void ComboBox_set_brn_out2_analog2Change();

protected:
    TKX2Frame_CanDS402_input(int image, const Kx2input_layout& layout);

    void on_show() override;
    void on_texts() override;
    void on_edit_state(std::uint8_t edit_state) override;
    void on_tick() override;

private:
    const Kx2input_layout& L;
    // The bit-bound combos: the four levels, the four role levels, the mode and output 2.
    Kx2fb_combo combo_[10];
    void lay_out();
    void show_function(unsigned k);
    void show_2076();
    void show_201B();
    void show_207C();
};

// Factory of the page's tree node.
Vpage* KX2can_input_make(const _Page_Node* node, int image);
