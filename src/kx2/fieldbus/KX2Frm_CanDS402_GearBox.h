#pragma once
// DS402 gear box pages (CANopen and EtherCAT): GearBox Mode, Engaging and Disengaging.
// They are the Modbus gear box pages built for the DS402 dictionary (one object per
// list entry, the DS402 ranges, the measured position and position error shown live on
// the GearBox Mode page); on a drive whose fieldbus is neither CANopen nor EtherCAT
// they show, name and poll nothing. They are built with the Modbus pages
// (KX2Frm_mdb_gearbox*.cpp).
#include "core/Vpage.h"

// Factories of the pages' tree nodes.
Vpage* KX2can_gearbox_make(const _Page_Node* node, int image);
Vpage* KX2can_gearbox_aggc_make(const _Page_Node* node, int image);
Vpage* KX2can_gearbox_sgnc_make(const _Page_Node* node, int image);
