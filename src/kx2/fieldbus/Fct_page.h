#pragma once
// Shared part of the factor pages (DS402 and Modbus): the tool bar with calculate, open
// and save, the normalised counts per revolution, the machine description, the unit of
// each factor and the custom label, all kept in the factor-tool record of the image
// index in the settings. A page adds its factor editors and reversal options to
// factor_box, then calls finish_layout() and fit_height().
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <memory>

#include "kx2/fieldbus/Fct_mechanics.h"
#include "kx2/fieldbus/Kx2fbpage.h"

class TKX2Frame_fct_page : public TKX2Frame_fbus {
public:
    _Fct_Set& rec() const { return SetDat.fct[image]; }
    std::uint16_t motor_type() const;

    QGroupBox* factor_box = nullptr;  // the page's factor group
    QPushButton *BitBtn_calcola_fattori = nullptr, *BitBtn_open = nullptr, *BitBtn_save = nullptr;
    Upanel* Panel_Impulsi_giro_Normalizzati = nullptr;
    QLabel* Panel_encoder_risoluzione_giro_dat = nullptr;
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

    // The three unit texts.
    void show_unit_texts();
    void show_unit_text(unsigned quantity);
    // Kind combos, application combo, sheets and pole pitch by the motor type.
    void show_units();

    void ComboBox_unit_misChange(unsigned quantity);
    void Edit_label_unit_mis_strChange();
    virtual void BitBtn_calcola_fattoriClick() = 0;
    void BitBtn_openClick();
    void BitBtn_saveClick();

protected:
    TKX2Frame_fct_page(int image, const char* page_name, const char* factor_box_name);
    ~TKX2Frame_fct_page() override;

    // Mechanics editors, units, application units, length units, unit texts and label.
    void show_shared_values();
    // Captions of the shared controls, then the units and unit texts again.
    void set_shared_texts();
};
