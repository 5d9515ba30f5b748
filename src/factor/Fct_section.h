#pragma once
// What every factor page of both families shows besides its factor parameters: the tool
// bar with calculate, open and save, the normalised counts per revolution, the unit of
// each factor with the custom label, and the machine description, all kept in the
// factor-tool record of the image index in the settings (nothing here is sent to a
// drive). A page derives from its family's page class and from Fct_section, builds the
// section into its group boxes with fct_build() and tells the section its motor type and
// pole pitch.
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <cstdint>
#include <memory>

#include "controls/MemoUpDwx.h"
#include "core/Setdat.h"
#include "factor/Fct_mechanics.h"
#include "platform/Ucontrols.h"

class Vpage;

class Fct_section {
public:
    virtual ~Fct_section();
    Fct_section() = default;
    Fct_section(const Fct_section&) = delete;
    Fct_section& operator=(const Fct_section&) = delete;

    _Fct_Set& rec() const { return SetDat.fct[fct_image_]; }
    // Motor type of the page's image (1 a linear motor) and the image's pole-pitch field
    // (u32, micrometres).
    virtual std::uint16_t fct_motor_type() const = 0;
    virtual const std::uint8_t* fct_pole_pitch_field() const = 0;
    virtual void BitBtn_calcola_fattoriClick() = 0;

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
    void BitBtn_openClick();
    void BitBtn_saveClick();

protected:
    // Builds the tool bar into `factor_box` and the units, custom label and machine
    // description into `group` (containers with a row layout) for `page` and its image.
    void fct_build(Vpage* page, QGroupBox* group, QGroupBox* factor_box, int image);
    // Mechanics editors, units, application units, length units, unit texts and label.
    void show_shared_values();
    // Captions of the shared controls, then the units and unit texts again.
    void set_shared_texts();
    std::uint32_t pole_pitch() const;

private:
    Vpage* page_ = nullptr;
    int fct_image_ = 0;
};

// A row panel and a group box in the look of the fieldbus pages, added at the bottom of
// a container with a row layout.
Upanel* fct_add_host(QWidget* into, const char* name);
QGroupBox* fct_add_box(QWidget* into, const char* name);
