// DS301 receive PDO map page.
#include "kx2/fieldbus/KX2Frm_CanDS301_RPDO_Map.h"

// Passes false to select the receive direction; the base must be built first, as both members
// alias its widgets.
TKX2Frame_CanDS301_RPDO_Map::TKX2Frame_CanDS301_RPDO_Map(int img) : TKX2Frame_pdo_map(img, false)
{
    GroupBox_DS301_RPDO_Map = title_group();
    PageControl_rpdo_map = PageControl;
}

Vpage* KX2ds301_rpdo_make(const _Page_Node*, int image) { return new TKX2Frame_CanDS301_RPDO_Map(image); }
