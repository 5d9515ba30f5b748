// Profibus state page.
#include "kx2/fieldbus/KX2Frm_PrfBus_stm.h"

#include "core/Globvar.h"
#include "model/Kx2busx.h"

// All behaviour comes from the shared base page; the bus type passed here selects Profibus.
TKX2Frame_PrfBus_stm::TKX2Frame_PrfBus_stm(int img) : TKX2Frame_Prf_stm(img, KX2_BUS_PROFIBUS) {}

Vpage* KX2prfbus_stm_make(const _Page_Node*, int image) { return new TKX2Frame_PrfBus_stm(image); }
