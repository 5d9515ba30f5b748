#pragma once
// Modbus digital input page: the function and active level of each digital input, the
// analog inputs used as digital inputs, the output-2 use of the shared terminal (product
// line 1), the position-measure set-up, and the live input word, ADC values and measured
// positions.
#include <QCheckBox>
#include <vector>

#include "kx2/fieldbus/Kx2fbinput.h"
#include "kx2/fieldbus/Kx2fbrows.h"
#include "model/Kx2busx.h"
#include "platform/Ucontrols.h"

constexpr unsigned KX2MDB_INPUTS = 11;

// Image offset of the function word of input n (0..10).
std::size_t KX2mdb_input_func_offset(unsigned n);

// Gives input n of an image the function code v (0..32) on a product line, first
// setting to 0 the other inputs of the line that may not hold v at the same time (at
// most six inputs hold code 32: the first five others keep it). The codes are cleared
// one after the other (for 4: 4, then 1, 2 and 5), each in input order. Returns the
// inputs so set to 0 in that order; nothing changes when input n already holds v.
std::vector<unsigned> KX2mdb_input_assign(_Kx2_Par& p, unsigned line, unsigned n, std::uint16_t v);

// Colour of item `code` of a function list: grey when the list is disabled, white when
// selected; otherwise black when the function acts in the image's control mode and the
// image is the file's or the connected drive is not enabled, else grey.
std::uint32_t KX2mdb_input_item_colour(int image, unsigned code, bool list_enabled, bool selected);

// Texts of the control type (0401h) and of its sub-type (0621h, or the speed table);
// "-----" for values outside their tables.
QString KX2mdb_input_ctrl_text(int image);
QString KX2mdb_input_sub_text(int image);

class TKX2Frame_mdb_input : public Kx2fb_input_page {
public:
    explicit TKX2Frame_mdb_input(int image);
    ~TKX2Frame_mdb_input() override;

    Upanel* Panel_ctrl_str = nullptr;
    QLabel *Panel_ctrl_dat = nullptr, *Panel_tipo_pos_mode = nullptr;
    Kx2fb_combo* set_input_an[3] = {};  // Panel_set_input_an0..2 + ComboBox_set_input_an0..2
    QLabel* Panel_flgx_set_input_an[3] = {};
    Kx2fb_combo* out2 = nullptr;  // Panel_set_brn_out2_analog2 + ComboBox_set_brn_out2_analog2
    QLabel* Panel_var_flg_set_brn_out2_analog2 = nullptr;
    QGroupBox* GroupBox_input_digitali = nullptr;
    QWidget* Panel_In[KX2MDB_INPUTS] = {};
    Upanel* Panel_input_set[KX2MDB_INPUTS] = {};
    QComboBox* ComboBox_input[KX2MDB_INPUTS] = {};
    QLabel* Panel_input[KX2MDB_INPUTS] = {};    // function captions
    Kx2fb_combo* polarity[KX2MDB_INPUTS] = {};  // Panel_inputN_polarity + ComboBox_inputN_polarity
    QGroupBox* GroupBox_dati_misura_pos = nullptr;
    Upanel* Panel_inx_pos_mis_enable_row = nullptr;
    QCheckBox* CheckBox_inx_pos_mis_enable = nullptr;
    QLabel *Panel_inx_pos_mis_enable_on_off = nullptr, *Panel_inx_pos_mis_enable = nullptr;
    Kx2fb_combo* mis_mode = nullptr;  // Panel_inx_pos_mis_mode + ComboBox_inx_pos_mis_mode
    QLabel* Panel_inx_pos_mis_mode_dat = nullptr;

    void ComboBox_inputChange(unsigned n);
    void ComboBox_input_polarityChange(unsigned n);
    void ComboBox_set_input_anChange(unsigned k);
    void ComboBox_set_brn_out2_analog2Change();
    void CheckBox_inx_pos_mis_enableClick();
    void ComboBox_inx_pos_mis_modeChange();

    // Function captions of the inputs the line shows.
    void refresh_captions();

protected:
    void on_show() override;
    void on_texts() override;
    void on_edit_state(std::uint8_t edit_state) override;
    void on_tick() override;

private:
    // The bit-bound combos: the three analog inputs, output 2, the eleven levels and the
    // measure mode.
    Kx2fb_combo combo_[KX2MDB_INPUTS + 5];
    // A polled word taken whole when it differs, every combo of it following.
    bool take_shared(std::size_t offset);
    void fit_rows();
    void lay_out();
    void select_function(unsigned n);
    void show_words();
    // After a change of the analog-use or shared word: what the inputs do now is shown.
    void io_word_stored();
    void show_ctrl();
};

// The Control Set page calls this after a change of the control type: the function
// captions of the page of that image, when it exists.
void KX2mdb_input_refresh_captions(int image);

// Factory of the page's tree node.
Vpage* KX2mdb_input_make(const _Page_Node* node, int image);
