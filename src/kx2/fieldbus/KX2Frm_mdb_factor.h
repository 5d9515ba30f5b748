#pragma once
// Modbus (and no-fieldbus) factor page: the shared factor-tool sections, the six factor
// registers and the two reversal flag words (bit 0 of each), and the result dialog that
// opens once the factors could be computed.
#include "kx2/fieldbus/Fct_page.h"

class TKX2Frame_mdb_factor : public TKX2Frame_fct_page {
public:
    explicit TKX2Frame_mdb_factor(int image);
    ~TKX2Frame_mdb_factor() override;

    // The page of an image index, null when it does not exist.
    static TKX2Frame_mdb_factor* frame(int image);

    QGroupBox* GroupBox_mdb_factor = nullptr;
    Kx2fb_edit* factors[6] = {};  // numerator and divisor of position, velocity, acceleration
    QGroupBox* GroupBox_polarity = nullptr;
    QCheckBox *CheckBox_vel_polarity = nullptr, *CheckBox_pos_polarity = nullptr;
    QLabel *Panel_vel_polarity_on_off = nullptr, *Panel_pos_polarity_on_off = nullptr;
    QLabel *Panel_par_set_flg_dat_vel_polarity = nullptr, *Panel_par_pos_flg_dat_pos_polarity = nullptr;

    void CheckBox_vel_polarityClick();
    void CheckBox_pos_polarityClick();
    void BitBtn_calcola_fattoriClick() override;

    void show_values() override;
    void set_texts() override;
    void set_edit_state(std::uint8_t edit_state) override;
    void tick() override;

private:
    struct Flag;
    const Flag& flag(bool velocity) const;
    void show_flag(bool velocity, std::uint16_t word);
    void polarity_click(bool velocity);
};

// Show-values of the Modbus factor page of an image index.
void KX2mdb_show_factor_page(int image);

// Factory of the page's tree node.
Vpage* KX2mdb_factor_make(const _Page_Node* node, int image);
