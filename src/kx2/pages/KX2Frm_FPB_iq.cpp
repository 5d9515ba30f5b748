// Iq filter page.
#include "kx2/pages/KX2Frm_FPB_iq.h"

#include <QCheckBox>

#include "kx2/pages/Kx2desc.h"
#include "kx2/blocks/Kx2blocks_view.h"
#include "model/Kx2busx.h"

namespace {
const char* const title[3] = {"Filtro Iq", "Iq Filter", "Filtre Iq"};
const char* const enable_text[3] = {"Abilita Filtro Iq", "Enable Filter Iq", "Activer Filtre Iq"};

// Positions in rows[], used by time() and enable() to fetch their controls; reordering the rows
// means reordering these too.
enum { ROW_TIME, ROW_ENABLE };
constexpr Pagerow rows[] = {
    pagerow_edit("FlowPanel_time_FPB_iq", KX2_OFF(time_filter_iq), 1, 3000, 2),
    pagerow_switch("Panelx1", "CheckBox_enable_FPB_iq", "Panel_FPB_iq_off", "Panel_par_cm_var_flg_dat",
                   KX2_OFF(io_options), 1, enable_text),
};

constexpr Pagedesc page_desc = kx2desc("TKX2Frame_FPB_iq", "GroupBox_FPB_iq", title, {362, 324, 359, 321}, rows);
}  // namespace

// Qt calls slots in the order they were connected. The base constructor runs first, so its handler
// has changed the bit before the diagram is redrawn from it.
KX2fpb_iq_page::KX2fpb_iq_page(int image) : Descpage(page_desc, image)
{
    // After the generic handler has stored the bit (and queued its write).
    connect(enable()->box, &QCheckBox::clicked, this, [this] {
        if (!filling())
            KX2blk_refresh_control();
    });
}

MemoUpDwx<std::uint16_t>* KX2fpb_iq_page::time() const { return edit<std::uint16_t>(ROW_TIME); }
// The cast is unchecked and right just because ROW_ENABLE is a switch row.
Parcheck* KX2fpb_iq_page::enable() const { return static_cast<Parcheck*>(control(ROW_ENABLE)); }

Vpage* KX2fpb_iq_make(const _Page_Node*, int image) { return new KX2fpb_iq_page(image); }
