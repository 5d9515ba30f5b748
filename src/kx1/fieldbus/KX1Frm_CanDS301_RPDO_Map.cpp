// KX1 DS301 receive PDO map page.
#include "kx1/fieldbus/KX1Frm_CanDS301_RPDO_Map.h"

// Passing false selects the receive PDOs; the base constructor runs first, so its members can be
// copied below.
TKX1Frame_CanDS301_RPDO_Map::TKX1Frame_CanDS301_RPDO_Map(int img) : KX1pdo_map_page(img, false)
{
    GroupBox_DS301_RPDO_Map = group;
    PageControl_rpdo_map = PageControl;
}

Vpage* KX1ds301_rpdo_make(const _Page_Node*, int image) { return new TKX1Frame_CanDS301_RPDO_Map(image); }
