#pragma once
// Profidrive state pages ("ProfiDrive", root of the Profidrive pages of a Profinet or a
// Profibus drive): the state diagram with the live STW1 and ZSW1 of the drive status
// record and the state's name. Profinet takes the state from ZSW1 alone and redraws it
// when ZSW1 changes; Profibus also from STW1 and redraws on a change of either.
#include "kx2/fieldbus/Kx2fbstate.h"

class TKX2Frame_Prf_stm : public Kx2fb_state_page {
public:
    TKX2Frame_Prf_stm(int image, std::uint16_t bus);
    // The state drawn last (0..8).
    int state() const { return shown_state; }
    // Times the diagram was drawn (tests: an unchanged word redraws nothing).
    unsigned draws() const { return draw_count; }

protected:
    void on_show() override;
    void on_texts() override;
    void on_tick() override;

private:
    bool own_bus() const;
    void offline();
    void draw(int state, std::uint16_t status, bool online);
    const std::uint16_t bus;
    int shown_state = 0;
    unsigned draw_count = 0;
};

// Factories of the pages' tree nodes.
Vpage* KX2prfnet_stm_make(const _Page_Node* node, int image);
Vpage* KX2prfbus_stm_make(const _Page_Node* node, int image);
