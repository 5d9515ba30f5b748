#pragma once
// Profidrive Control Setting pages of both buses: how the drive reacts to a
// communication time-out and to the PLC's stop commands (reaction kinds and the six
// deceleration ramps), and the Profinet fault reaction or the Profibus option that
// holds the outputs on a communication time-out. Rows of one object each.
#include "controls/Descpage.h"

class TKX2Frame_Prf_Ctrl_Var : public Descpage {
public:
    TKX2Frame_Prf_Ctrl_Var(const Pagedesc& desc, int image, std::uint16_t bus);

protected:
    void on_texts() override;
    // A page of the other bus (the drive changed its fieldbus) shows no rows: they have
    // no dictionary rows there, and nothing is resolved or polled.
    bool row_visible(int row) const override;

private:
    const std::uint16_t bus_;
};

class TKX2Frame_PrfNet_Ctrl_Var : public TKX2Frame_Prf_Ctrl_Var {
public:
    explicit TKX2Frame_PrfNet_Ctrl_Var(int image);
};
class TKX2Frame_PrfBus_Ctrl_Var : public TKX2Frame_Prf_Ctrl_Var {
public:
    explicit TKX2Frame_PrfBus_Ctrl_Var(int image);
};

// Factories of the pages' tree nodes.
Vpage* KX2prfnet_ctrl_var_make(const _Page_Node* node, int image);
Vpage* KX2prfbus_ctrl_var_make(const _Page_Node* node, int image);
