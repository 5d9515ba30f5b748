#pragma once
// KX1 DS301 transmit PDO map page: the four TPDOs with their communication parameters and
// their mappings.
#include "kx1/fieldbus/KX1Frm_CanDS301_PDO_Map.h"

class TKX1Frame_CanDS301_TPDO_Map : public KX1pdo_map_page {
public:
    explicit TKX1Frame_CanDS301_TPDO_Map(int image);
    QGroupBox* GroupBox_DS301_TPDO_Map = nullptr;
    QTabWidget* PageControl_tpdo_map = nullptr;
};

// Factory of the page's tree node.
Vpage* KX1ds301_tpdo_make(const _Page_Node* node, int image);
