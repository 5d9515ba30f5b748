#pragma once
// DS301 transmit PDO map page: the four TPDOs with their communication parameters (inhibit time and event timer
// editable) and their mappings.
#include "kx2/fieldbus/Kx2pdomap.h"

class TKX2Frame_CanDS301_TPDO_Map : public TKX2Frame_pdo_map {
public:
    explicit TKX2Frame_CanDS301_TPDO_Map(int image);
    QGroupBox* GroupBox_DS301_TPDO_Map = nullptr;
    QTabWidget* PageControl_tpdo_map = nullptr;
};

// Factory of the page's tree node.
Vpage* KX2ds301_tpdo_make(const _Page_Node* node, int image);
