#pragma once
// Modbus GearBox Mode page: gear ratio, master encoder type and resolution, pulses of
// position reached, phase shift (with a button that sends it again) and the live
// master encoder count. Its DS402 twin (KX2Frm_CanDS402_GearBox.h) is the same page
// built for the CANopen dictionary: one object per entry, no pulses of position
// reached, the measured position and position error shown live as well.
#include "core/Vpage.h"

// Factory of the page's tree node.
Vpage* KX2mdb_gearbox_make(const _Page_Node* node, int image);
