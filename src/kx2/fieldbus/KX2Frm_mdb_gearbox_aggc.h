#pragma once
// Modbus gear box Engaging page: how the axis couples to the master. Its DS402 twin
// (CANopen and EtherCAT) has the same fields with the DS402 ranges, one object per list
// entry, and names and polls nothing on a drive of another fieldbus.
#include "controls/Descpage.h"

// The engaging and disengaging modes: immediate, velocity, position (3 x 3 texts).
extern const char* const KX2gearbox_mode_items[9];

// A gear box page (Engaging, Disengaging): its rows, then the master encoder's measured
// position polled but not shown, as two Modbus registers (low word first) or one object.
class KX2gearbox_page : public Descpage {
public:
    KX2gearbox_page(const Pagedesc& desc, int image, bool reg_pairs);
};

// Factory of the page's tree node.
Vpage* KX2mdb_gearbox_aggc_make(const _Page_Node* node, int image);
