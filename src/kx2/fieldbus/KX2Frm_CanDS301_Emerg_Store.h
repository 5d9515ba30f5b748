#pragma once
// DS301 alarm store page ("Allarmi"): error register (1001h), error code (603Fh), the
// number of stored errors (1003h,0) and the pre-defined error field (1003h,1..8) as a
// grid in which each entry's EMCY code (its upper 16 bits) is named by the drive alarm
// it stands for. The clear button writes 0 to 1003h,0, which makes the drive clear its
// error history.
#include "canopen/Ds301.h"
#include "controls/Descpage.h"
#include "platform/Ucontrols.h"

class QPushButton;

class TKX2Frame_CanDS301_Emerg_Store : public Descpage {
public:
    explicit TKX2Frame_CanDS301_Emerg_Store(int image);

    QGroupBox* GroupBox_DS301_alarm = nullptr;
    Upanel *Panel_can_error_register_str = nullptr, *Panel_can_error_code_str = nullptr,
           *Panel_can_number_errors_str = nullptr;
    QLabel *Panel_can_error_register_dat = nullptr, *Panel_can_error_code_dat = nullptr,
           *Panel_can_number_errors_dat = nullptr;
    QGroupBox* GroupBox_can_alarm_lis = nullptr;
    QWidget* ControlBar_mem_alarm = nullptr;
    QPushButton* BitBtn_canc_mem_alarm = nullptr;
    Can_grid* StringGrid_alarm = nullptr;

    void BitBtn_canc_mem_alarmClick();
    Can_cell alarm_cell(int col, int row) const;

protected:
    void on_show() override;
    void on_texts() override;
    void on_edit_state(std::uint8_t edit_state) override;
    void on_tick() override;
};

// Name of the drive alarm of a pre-defined error field entry in the current language:
// looked up from the entry's upper 16 bits; empty when they are 0 and for a code the
// product line's table does not know.
QString KX2ds301_emcy_alarm(std::uint32_t entry);

Vpage* KX2can_ds301_alarm_make(const _Page_Node* node, int image);
