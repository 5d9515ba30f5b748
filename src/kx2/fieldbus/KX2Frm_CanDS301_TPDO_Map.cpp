// DS301 transmit PDO map page.
#include "kx2/fieldbus/KX2Frm_CanDS301_TPDO_Map.h"

// Passes true to select the transmit direction; both members only alias widgets the base class has
// built.
TKX2Frame_CanDS301_TPDO_Map::TKX2Frame_CanDS301_TPDO_Map(int img) : TKX2Frame_pdo_map(img, true)
{
    GroupBox_DS301_TPDO_Map = title_group();
    PageControl_tpdo_map = PageControl;
}

Vpage* KX2ds301_tpdo_make(const _Page_Node*, int image) { return new TKX2Frame_CanDS301_TPDO_Map(image); }
