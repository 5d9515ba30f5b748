#pragma once
// Profibus state page (see TKX2Frame_Prf_stm).
#include "kx2/fieldbus/KX2Frm_PrfNet_stm.h"

class TKX2Frame_PrfBus_stm : public TKX2Frame_Prf_stm {
public:
    explicit TKX2Frame_PrfBus_stm(int image);
};

// Factory of the page's tree node.
Vpage* KX2prfbus_stm_make(const _Page_Node* node, int image);
