// Profidrive jog page.
#include "kx2/fieldbus/KX2Frm_PrfDrv_Jog.h"
#include "kx2/fieldbus/Kx2fbtexts.h"

namespace {

// The offsets lie 4 bytes apart: four 32-bit parameters one after the other.
constexpr std::uint16_t OFF_JOG1 = 1328, OFF_JOG2 = 1332, OFF_JOG_ACC = 1336, OFF_JOG_DEC = 1340;

// The set-points may take the full signed 32-bit range; acceleration and deceleration start at 1,
// so zero lies outside their limits.
const Prf_edit_row jog_edits[] = {
    {"FlowPanel_pos_jog_rif1", 'l', OFF_JOG1, -2147483648.0, 2147483647.0, 120},
    {"FlowPanel_pos_jog_rif2", 'l', OFF_JOG2, -2147483648.0, 2147483647.0, 120},
    {"FlowPanel_pos_jog_acc", 'L', OFF_JOG_ACC, 1, 6000000, 120},
    {"FlowPanel_pos_jog_dec", 'L', OFF_JOG_DEC, 1, 6000000, 120},
};

// Outlives the page: a list read in the link's hands may answer after the page is gone.
_Obj_Item jog_list[4] = {KX2page_item(OFF_JOG1), KX2page_item(OFF_JOG2), KX2page_item(OFF_JOG_ACC),
                         KX2page_item(OFF_JOG_DEC)};

constexpr Pagedesc jog_desc =
    KX2prf_motion_page("TKX2Frame_PrfDrv_jog", "GroupBox_pos_jog", kx2text::jog, 560, 240, &KX2prf_bus);

}  // namespace

TKX2Frame_PrfDrv_jog::TKX2Frame_PrfDrv_jog(int img) : TKX2Frame_prf_motion(jog_desc, img)
{
    // The edit rows and the polled list name the same four offsets; a row added to one needs its
    // item in the other. done() comes last, to fit the page with its rows in place.
    add_edits(title_group(), jog_edits, std::size(jog_edits));
    set_list(jog_list, std::uint16_t(std::size(jog_list)));
    done();
}

Vpage* KX2prfdrv_jog_make(const _Page_Node*, int image) { return new TKX2Frame_PrfDrv_jog(image); }
