#pragma once
// DS301 receive PDO map page: the four RPDOs with their communication parameters and their mappings.
#include "kx2/fieldbus/Kx2pdomap.h"

class TKX2Frame_CanDS301_RPDO_Map : public TKX2Frame_pdo_map {
public:
    explicit TKX2Frame_CanDS301_RPDO_Map(int image);
    QGroupBox* GroupBox_DS301_RPDO_Map = nullptr;
    QTabWidget* PageControl_rpdo_map = nullptr;
};

// Factory of the page's tree node.
Vpage* KX2ds301_rpdo_make(const _Page_Node* node, int image);
