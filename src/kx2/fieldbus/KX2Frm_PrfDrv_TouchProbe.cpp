// Profidrive touch probe page.
#include "kx2/fieldbus/KX2Frm_PrfDrv_TouchProbe.h"

#include "kx2/fieldbus/KX2Frm_PrfDrv_Motion.h"
#include "kx2/fieldbus/Kx2fbdesc.h"

namespace {
// Offset of the function word, handed to the base page together with the description.
constexpr std::size_t OFF_FUNCTION = 7872;
constexpr Pagedesc page_desc =
    KX2fb_hand_page("TKX2Frame_PrfDrv_TouchProbe", "GroupBox_touch_probe", nullptr, 660, 400, -1, KX2prf_bus);
}  // namespace

// Adds no behaviour of its own: it only supplies the description and the offset, so a change in
// the DS402 base page reaches this page too.
TKX2Frame_PrfDrv_TouchProbe::TKX2Frame_PrfDrv_TouchProbe(int img)
    : TKX2Frame_CanDS402_TouchProbe(img, page_desc, OFF_FUNCTION)
{}

Vpage* KX2prfdrv_touch_make(const _Page_Node*, int image) { return new TKX2Frame_PrfDrv_TouchProbe(image); }
