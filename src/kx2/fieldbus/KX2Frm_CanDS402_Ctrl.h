#pragma once
// CANopen (and EtherCAT) DS402 Control page: the control word and the status word
// drawn bit by bit with the bit names of the mode of operation, the mode of operation
// (6060h) to choose, its display 6061h and the DC bus voltage.
#include "controls/Utxgraph.h"
#include "kx2/fieldbus/Kx2fbstate.h"

class TKX2Frame_CanDS402_Ctrl : public Kx2fb_mode_page {
public:
    explicit TKX2Frame_CanDS402_Ctrl(int image);
    QGroupBox* GroupBox_control = nullptr;
    QGroupBox* GroupBox11 = nullptr;
    QGroupBox* GroupBox10 = nullptr;
    Uimage* Image_control_word = nullptr;
    Uimage* Image_status_word = nullptr;
    Upanel *Panel_str_modes_of_operation_display = nullptr, *Panel_control_word_str = nullptr,
           *Panel_status_word_str = nullptr, *Panel_DC_Bus_str = nullptr;
    QLabel *Panel_modes_of_operation_display = nullptr, *Panel_control_word_dat = nullptr,
           *Panel_status_word_dat = nullptr, *Panel_DC_Bus_dat = nullptr;
    void ComboBox_modes_of_operationChange() override;
    // The mode-list index whose bit names are drawn last (-1: none yet).
    int drawn_mode_index() const { return drawn_index; }

protected:
    void on_show() override;
    void on_texts() override;
    void on_tick() override;

private:
    void draw_offline(bool dashes);
    void select_mode();
    std::uint16_t shadow_status = 0;
    int drawn_index = -1;
};

// Mode-list index of a mode of operation, -1 for a mode without an item.
int KX2can_mode_item(int mode);
// Bit names of the control word / status word for a mode-list index (0..9; any
// other index gives those of index 0).
const _Bit_Name* KX2can_ctrl_word_bits(int index);
const _Bit_Name* KX2can_status_word_bits(int index);

// Factory of the page's tree node.
Vpage* KX2can_ctrl_make(const _Page_Node* node, int image);
