// Profidrive touch probe page.
#include "kx2/fieldbus/KX2Frm_PrfDrv_TouchProbe.h"

#include "kx2/fieldbus/KX2Frm_PrfDrv_Motion.h"

namespace {
constexpr std::size_t OFF_FUNCTION = 7872;

// Static: a list read in the link's hands may answer after the page is gone.
_Obj_Item obj_list[6] = {
    KX2page_item(OFF_FUNCTION),
    KX2fb_rt_item(&KX2rt.tp_status, &KX2rt.tp_status_l),
    KX2fb_rt_item(&KX2rt.tp_pos1_pos, &KX2rt.tp_pos1_pos_l),
    KX2fb_rt_item(&KX2rt.tp_pos1_neg, &KX2rt.tp_pos1_neg_l),
    KX2fb_rt_item(&KX2rt.tp_pos2_pos, &KX2rt.tp_pos2_pos_l),
    KX2fb_rt_item(&KX2rt.tp_pos2_neg, &KX2rt.tp_pos2_neg_l),
};
}  // namespace

TKX2Frame_PrfDrv_TouchProbe::TKX2Frame_PrfDrv_TouchProbe(int img)
    : TKX2Frame_CanDS402_TouchProbe(img, "TKX2Frame_PrfDrv_TouchProbe", OFF_FUNCTION, obj_list, &KX2prf_bus)
{}

Vpage* KX2prfdrv_touch_make(const _Page_Node*, int image) { return new TKX2Frame_PrfDrv_TouchProbe(image); }
