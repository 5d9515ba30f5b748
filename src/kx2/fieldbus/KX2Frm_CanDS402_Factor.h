#pragma once
// CANopen (and EtherCAT) DS402 factor page: the machine description and the unit of each
// factor (kept in the factor-tool record of the image index in the settings), the six
// factor objects and the polarity object of the drive, factor files, and the result
// dialog that computes the factors and writes them.
#include "kx2/fieldbus/Fct_page.h"

class TKX2Frame_CanDS402_Factor : public TKX2Frame_fct_page {
public:
    explicit TKX2Frame_CanDS402_Factor(int image);
    ~TKX2Frame_CanDS402_Factor() override;

    // The page of an image index, null when it does not exist.
    static TKX2Frame_CanDS402_Factor* frame(int image);

    // Whether the image's fieldbus is CANopen or EtherCAT (the one whose objects the page shows).

    QGroupBox* GroupBox_DS402_Factor = nullptr;
    Upanel *Panel_position_factor = nullptr, *Panel_vel_enc_factor = nullptr, *Panel_accel_factor = nullptr;
    Kx2fb_edit* factors[6] = {};  // numerator and divisor of position, velocity, acceleration
    QGroupBox* GroupBox_polarity = nullptr;
    QCheckBox *CheckBox_polarity_pos = nullptr, *CheckBox_polarity_vel = nullptr;
    QLabel *Panel_polarity_pos = nullptr, *Panel_polarity_vel = nullptr, *Panel_polarity_dat = nullptr;
    // Factor editors and polarity controls from the image.
    void factor_refresh();
    void CheckBox_polarityClick(unsigned bit);
    void BitBtn_calcola_fattoriClick() override;

    void show_values() override;
    void set_texts() override;
    void set_edit_state(std::uint8_t edit_state) override;
    void tick() override;
};

// Show-values of the factor page of an image index (also after a factor file was opened).
void KX2can_show_factor_page(int image);
// The mechanics editors of the factor page of an image index; nothing without that page.
void KX2can_show_factor_fields(int image);
// The factor editors and the polarity controls of the factor page of an image index;
// nothing without that page.
void KX2can_factor_refresh(int image);

// Factory of the page's tree node.
Vpage* KX2can_factor_make(const _Page_Node* node, int image);
