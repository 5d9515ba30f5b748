#pragma once
// Profidrive touch probe page: the touch-probe function word (PNU 436) with the bit
// layout of the DS402 touch probe, its live status word drawn bit by bit and the four
// latched positions. It is the DS402 page on the Profidrive parameter and dictionaries.
#include "kx2/fieldbus/KX2Frm_CanDS402_TouchProbe.h"

class TKX2Frame_PrfDrv_TouchProbe : public TKX2Frame_CanDS402_TouchProbe {
public:
    explicit TKX2Frame_PrfDrv_TouchProbe(int image);
};

// Factory of the page's tree node.
Vpage* KX2prfdrv_touch_make(const _Page_Node* node, int image);
