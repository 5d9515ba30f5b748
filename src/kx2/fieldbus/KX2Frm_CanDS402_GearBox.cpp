// DS402 gear box pages.
#include "kx2/fieldbus/KX2Frm_CanDS402_GearBox.h"

// Builds the Modbus gear box page with its second argument true, under an object name of its own.
TKX2Frame_CanDS402_GearBox::TKX2Frame_CanDS402_GearBox(int img) : TKX2Frame_mdb_gearbox(img, true)
{
    setObjectName(QStringLiteral("TKX2Frame_CanDS402_GearBox"));
}

Vpage* KX2can_gearbox_make(const _Page_Node*, int image) { return new TKX2Frame_CanDS402_GearBox(image); }
