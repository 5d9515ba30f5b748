#pragma once
// KX1 DS301 alarm page ("Allarmi"): the error register (1001h), the number of stored
// errors (1003h,0) and the pre-defined error field (1003h,1..8) as a grid in which each
// stored emergency code is named by the drive alarm it stands for. The clear button
// writes 0 to 1003h,0, which makes the drive delete its error history.
#include "canopen/Ds301.h"
#include "kx1/fieldbus/KX1Frm_CanDS301.h"

class QPushButton;

class TKX1Frame_CanDS301_Emerg_Store : public KX1ds301_page {
public:
    explicit TKX1Frame_CanDS301_Emerg_Store(int image);

    Upanel *Panel_can_error_register_str = nullptr, *Panel_can_number_errors_str = nullptr;
    QLabel *Panel_can_error_register_dat = nullptr, *Panel_can_number_errors_dat = nullptr;
    QGroupBox* GroupBox_can_alarm_lis = nullptr;
    QWidget* ControlBar_mem_alarm = nullptr;
    QPushButton* BitBtn_canc_mem_alarm = nullptr;
    Can_grid* StringGrid_alarm = nullptr;

    void show_values() override;
    void set_texts() override;
    void set_edit_state(std::uint8_t edit_state) override;
    void tick() override;

    void BitBtn_canc_mem_alarmClick();
    Can_cell alarm_cell(int col, int row) const;
};

Vpage* KX1can_ds301_alarm_make(const _Page_Node* node, int image);
