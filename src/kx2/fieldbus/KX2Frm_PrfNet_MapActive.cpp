// Profinet active map page.
#include "kx2/fieldbus/KX2Frm_PrfNet_MapActive.h"

// The base class holds the page's behaviour; false selects the active map, where the custom page
// passes true.
TKX2Frame_PrfNet_MapActive::TKX2Frame_PrfNet_MapActive(int img) : TKX2Frame_prfnet_map(img, false)
{
    setObjectName(QStringLiteral("TKX2Frame_PrfNet_MapActive"));
}

Vpage* KX2prfnet_map_active_make(const _Page_Node*, int image) { return new TKX2Frame_PrfNet_MapActive(image); }
