#pragma once
// The Profidrive jog page of both buses: the two jog set-points and the jog acceleration
// and deceleration; the labels come from the dictionary of the drive's bus.
#include "kx2/fieldbus/KX2Frm_PrfDrv_Motion.h"

class TKX2Frame_PrfDrv_jog : public TKX2Frame_prf_motion {
public:
    explicit TKX2Frame_PrfDrv_jog(int image);
};

// Factory of the tree node (shared by the Profinet and the Profibus tree).
Vpage* KX2prfdrv_jog_make(const _Page_Node* node, int image);
