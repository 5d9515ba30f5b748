#pragma once
// The machine description of a factor page: the application kind with one tab sheet of
// mechanics per kind (gear, lengths, teeth counts) and a sheet for a linear motor, the
// units of the application and the length-unit panels beside the lengths. Every control
// is bound to the factor-tool record of the page's image index in the settings; nothing
// here is sent to a drive. A factor page of any fieldbus builds one into its group box.
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QTabWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "controls/MemoUpDwx.h"
#include "core/Setdat.h"
#include "platform/Ucontrols.h"

class Vpage;

class Fct_mechanics {
public:
    // Builds the section into `into` (a widget with a vertical row layout). `page` tells
    // whether the program is filling the controls; `units_changed` redraws what the page
    // shows of the units (its unit texts).
    Fct_mechanics(QWidget* into, const Vpage* page, int image, std::function<void()> units_changed);
    ~Fct_mechanics();
    Fct_mechanics(const Fct_mechanics&) = delete;
    Fct_mechanics& operator=(const Fct_mechanics&) = delete;

    _Fct_Set& rec() const { return SetDat.fct[image_]; }

    // The mechanics editors (set bytes 0 to 36) from their fields.
    void show_fields();
    // Application combo, linear-motor panel, sheet and pole pitch by the motor type.
    void show_motor(std::uint16_t motor_type, std::uint32_t pole_pitch);
    // Velocity and acceleration unit combos, their panel, and the position unit combo.
    void show_app_units();
    // The linear position unit beside the lengths.
    void show_length_units();
    // Captions and combo items in the current language; the pole-pitch caption is the
    // label of the image field `pole_pitch_field`.
    void set_texts(std::uint16_t motor_type, std::uint32_t pole_pitch, const void* pole_pitch_field);

    // Handlers.
    void ComboBox_appl_mot_rotativoChange();
    void ComboBox_app_unit_mis_listChange();
    void ComboBox_app_unit_mis_vel_listChange();
    void ComboBox_app_unit_mis_acc_listChange();

    QGroupBox* GroupBox_application = nullptr;
    Upanel* Panel_application_type = nullptr;
    QComboBox* ComboBox_appl_mot_rotativo = nullptr;
    QLabel* Panel_type_appl_mot_linerare = nullptr;
    QTabWidget* PageControl_factor_tool = nullptr;
    std::vector<QWidget*> sheets;  // page index = application kind, the last the linear motor
    QLabel* Panel_passo_polare_dat = nullptr;
    std::vector<QLabel*> length_units;  // the five length-unit panels
    QGroupBox* GroupBox_unita_mis_applicazione = nullptr;
    Upanel* Panel_unita_di_misura_app_pos = nullptr;
    QComboBox* ComboBox_app_unit_mis_list = nullptr;
    QWidget* Panel_type_appl_mot_rotativo_vel_acc = nullptr;
    Upanel* Panel_unita_di_misura_app_vel = nullptr;
    Upanel* Panel_unita_di_misura_app_acc = nullptr;
    QComboBox* ComboBox_app_unit_mis_vel_list = nullptr;
    QComboBox* ComboBox_app_unit_mis_acc_list = nullptr;

    // Every mechanics editor host by name (gears, lengths, teeth).
    std::vector<MemoUpDwx<std::uint16_t>*> edits16;
    std::vector<MemoUpDwx<std::uint32_t>*> edits32;

private:
    bool busy() const;
    Upanel* host(QWidget* into, const char* name);
    void add16(QWidget* into, const char* name, std::uint16_t* field);
    void add32(QWidget* into, const char* name, std::uint32_t* field, QLabel** unit);

    const Vpage* page_;
    int image_;
    std::function<void()> units_changed_;
    std::vector<std::unique_ptr<MemoUpDwx<std::uint16_t>>> own16_;
    std::vector<std::unique_ptr<MemoUpDwx<std::uint32_t>>> own32_;
    // Captioned controls and their texts.
    std::vector<std::pair<QWidget*, const char* const*>> captions_;
};
