#pragma once
// CANopen (and EtherCAT) DS402 factor page: the machine description and the unit of each
// factor (kept in the factor-tool record of the image index in the settings), the six
// factor objects and the polarity object of the drive, factor files, and the result
// dialog that computes the factors and writes them.
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <memory>

#include "kx2/fieldbus/Fct_mechanics.h"
#include "kx2/fieldbus/Kx2fbpage.h"

class TKX2Frame_CanDS402_Factor : public TKX2Frame_fbus {
public:
    explicit TKX2Frame_CanDS402_Factor(int image);
    ~TKX2Frame_CanDS402_Factor() override;

    // The page of an image index, null when it does not exist.
    static TKX2Frame_CanDS402_Factor* frame(int image);

    _Fct_Set& rec() const { return SetDat.fct[image]; }
    std::uint16_t motor_type() const;
    // Whether the image's fieldbus is CANopen or EtherCAT (the one whose objects the page shows).
    bool ds402_bus() const;

    QGroupBox* GroupBox_DS402_Factor = nullptr;
    QPushButton *BitBtn_calcola_fattori = nullptr, *BitBtn_open = nullptr, *BitBtn_save = nullptr;
    Upanel* Panel_Impulsi_giro_Normalizzati = nullptr;
    QLabel* Panel_encoder_risoluzione_giro_dat = nullptr;
    Upanel *Panel_position_factor = nullptr, *Panel_vel_enc_factor = nullptr, *Panel_accel_factor = nullptr;
    Kx2fb_edit* factors[6] = {};  // numerator and divisor of position, velocity, acceleration
    QGroupBox* GroupBox_polarity = nullptr;
    QCheckBox *CheckBox_polarity_pos = nullptr, *CheckBox_polarity_vel = nullptr;
    QLabel *Panel_polarity_pos = nullptr, *Panel_polarity_vel = nullptr, *Panel_polarity_dat = nullptr;
    std::unique_ptr<Fct_mechanics> mech;
    QGroupBox* GroupBox_unita_di_misura = nullptr;
    Upanel *Panel_position = nullptr, *Panel_velocita = nullptr, *Panel_accel = nullptr;
    QComboBox *ComboBox_pos_unit_mis = nullptr, *ComboBox_vel_unit_mis = nullptr, *ComboBox_acc_unit_mis = nullptr;
    QLabel *Panel_unita_pos_mis_mot = nullptr, *Panel_unita_vel_mis_mot = nullptr, *Panel_unita_acc_mis_mot = nullptr;
    QGroupBox* GroupBox_custom_label = nullptr;
    Upanel* Panel_label = nullptr;
    QLineEdit* Edit_label_unit_mis_str = nullptr;
    Upanel *FlowPanel_label_dat_input = nullptr, *FlowPanel_label_unit_mis_rev = nullptr;
    QLabel* Panel_label_unit_mis_rev = nullptr;
    std::unique_ptr<MemoUpDwx<std::uint16_t>> label_units, label_turns;

    // Factor editors and polarity controls from the image.
    void factor_refresh();
    // The three unit texts.
    void show_unit_texts();
    void show_unit_text(unsigned quantity);
    // Kind combos, application combo, sheets and pole pitch by the motor type.
    void show_units();

    void ComboBox_unit_misChange(unsigned quantity);
    void Edit_label_unit_mis_strChange();
    void CheckBox_polarityClick(unsigned bit);
    void BitBtn_calcola_fattoriClick();
    void BitBtn_openClick();
    void BitBtn_saveClick();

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
