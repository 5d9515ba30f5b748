#pragma once
// Modbus state page ("ModBus", root of the Modbus page tree): the Modbus state
// diagram with the live control and status words of the drive status record. It polls
// nothing.
#include "controls/Descpage.h"
#include "platform/Ucontrols.h"
#include "platform/Uimage.h"

class TKX2Frame_mdb_stm : public Descpage {
public:
    explicit TKX2Frame_mdb_stm(int image);
    Uimage* Image_block_control = nullptr;
    Upanel* Panel_state_machine_str = nullptr;
    QLabel* Panel_state_machine_dat = nullptr;
    QLabel* Panel_mdb_control_word = nullptr;
    QLabel* Panel_mdb_status_word = nullptr;

protected:
    void on_show() override;
    void on_texts() override;
    void on_tick() override;

private:
    void offline();
    std::uint8_t live = 1;
    std::uint8_t redraw = 1;
    std::uint16_t shadow_status = 0, shadow_control = 0;
};

// State name (0..7) in the current language.
QString KX2mdb_stm_state_name(int state);

// Factory of the page's tree node.
Vpage* KX2mdb_stm_make(const _Page_Node* node, int image);
