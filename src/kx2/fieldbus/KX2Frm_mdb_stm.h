#pragma once
// Modbus state page ("ModBus", root of the Modbus page tree): the Modbus state
// diagram with the live control and status words of the drive status record. It polls
// nothing.
#include "kx2/fieldbus/Kx2fbstate.h"

class TKX2Frame_mdb_stm : public Kx2fb_state_page {
public:
    explicit TKX2Frame_mdb_stm(int image);

protected:
    void on_show() override;
    void on_texts() override;
    void on_tick() override;

private:
    void offline();
    std::uint8_t redraw = 1;
};

// State name (0..7) in the current language.
QString KX2mdb_stm_state_name(int state);

// Factory of the page's tree node.
Vpage* KX2mdb_stm_make(const _Page_Node* node, int image);
