#pragma once
// DS402 gear box pages (CANopen and EtherCAT): GearBox Mode, Engaging and Disengaging.
// They are the Modbus gear box pages built for the DS402 dictionary (one object per
// list entry, the DS402 ranges, the measured position and position error shown live on
// the GearBox Mode page); on a drive whose fieldbus is neither CANopen nor EtherCAT
// they show their values but name, resolve and poll nothing.
#include "kx2/fieldbus/KX2Frm_mdb_gearbox.h"
#include "kx2/fieldbus/KX2Frm_mdb_gearbox_aggc.h"
#include "kx2/fieldbus/KX2Frm_mdb_gearbox_sgnc.h"

class TKX2Frame_CanDS402_GearBox : public TKX2Frame_mdb_gearbox {
public:
    explicit TKX2Frame_CanDS402_GearBox(int image);
};

// Factories of the pages' tree nodes.
Vpage* KX2can_gearbox_make(const _Page_Node* node, int image);
Vpage* KX2can_gearbox_aggc_make(const _Page_Node* node, int image);
Vpage* KX2can_gearbox_sgnc_make(const _Page_Node* node, int image);
