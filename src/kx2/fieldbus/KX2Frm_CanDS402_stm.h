#pragma once
// CANopen (and EtherCAT) DS402 state page ("CanOpen DS402", root of the DS402 pages):
// the DS402 state diagram with the live control word and status word of the drive
// status record, and the error code 603Fh.
#include "controls/Descpage.h"
#include "platform/Ucontrols.h"
#include "platform/Uimage.h"

class TKX2Frame_CanDS402_stm : public Descpage {
public:
    explicit TKX2Frame_CanDS402_stm(int image);
    QGroupBox* GroupBox_state_machine = nullptr;
    Uimage* Image_block_control = nullptr;
    Upanel* Panel_state_machine_str = nullptr;
    QLabel* Panel_state_machine_dat = nullptr;
    QLabel* Panel_can_control_word = nullptr;
    QLabel* Panel_can_status_word = nullptr;
    Upanel* Panel_can_error_code_str = nullptr;
    QLabel* Panel_can_error_code_dat = nullptr;
    // The state drawn last (0..8).
    int state() const { return shown_state; }

protected:
    void on_show() override;
    void on_texts() override;
    void on_tick() override;

private:
    void offline();
    std::uint8_t live = 1;
    int shown_state = 0;
};

// DS402 state name (0..8), empty outside.
QString KX2can_stm_state_name(int state);

// Factory of the page's tree node.
Vpage* KX2can_stm_make(const _Page_Node* node, int image);
