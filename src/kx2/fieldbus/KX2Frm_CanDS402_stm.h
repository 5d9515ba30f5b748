#pragma once
// CANopen (and EtherCAT) DS402 state page ("CanOpen DS402", root of the DS402 pages):
// the DS402 state diagram with the live control word and status word of the drive
// status record, and the error code 603Fh.
#include "kx2/fieldbus/Kx2fbstate.h"

class TKX2Frame_CanDS402_stm : public Kx2fb_state_page {
public:
    explicit TKX2Frame_CanDS402_stm(int image);
    QGroupBox* GroupBox_state_machine = nullptr;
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
    int shown_state = 0;
};

// DS402 state name (0..8), empty outside.
QString KX2can_stm_state_name(int state);

// Factory of the page's tree node.
Vpage* KX2can_stm_make(const _Page_Node* node, int image);
