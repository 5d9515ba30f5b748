#pragma once
// Profinet active map page: the telegram the drive has in force (PNU 241 and its
// neighbours) and the active telegram number.
#include "kx2/fieldbus/Kx2prfmappage.h"

class TKX2Frame_PrfNet_MapActive : public TKX2Frame_prfnet_map {
public:
    explicit TKX2Frame_PrfNet_MapActive(int image);
};

// Factory of the page's tree node.
Vpage* KX2prfnet_map_active_make(const _Page_Node* node, int image);
