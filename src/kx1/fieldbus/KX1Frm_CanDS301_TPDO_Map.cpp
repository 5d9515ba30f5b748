// KX1 DS301 transmit PDO map page.
#include "kx1/fieldbus/KX1Frm_CanDS301_TPDO_Map.h"

// Passing true selects the transmit PDOs; the base constructor runs first, so its members can be
// copied below.
TKX1Frame_CanDS301_TPDO_Map::TKX1Frame_CanDS301_TPDO_Map(int img) : KX1pdo_map_page(img, true)
{
    GroupBox_DS301_TPDO_Map = group;
    PageControl_tpdo_map = PageControl;
}

Vpage* KX1ds301_tpdo_make(const _Page_Node*, int image) { return new TKX1Frame_CanDS301_TPDO_Map(image); }
