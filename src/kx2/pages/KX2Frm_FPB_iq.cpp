// Iq filter page.
#include "kx2/pages/KX2Frm_FPB_iq.h"

#include <QCheckBox>

#include "kx2/blocks/Kx2blocks_view.h"
#include "model/Kx2busx.h"

namespace {
const char* const title[3] = {"Filtro Iq", "Iq Filter", "Filtre Iq"};
const char* const enable_text[3] = {"Abilita Filtro Iq", "Enable Filter Iq", "Activer Filtre Iq"};

enum { ROW_TIME, ROW_ENABLE };
constexpr Pagerow rows[] = {
    {.kind = Rowkind::Edit,
     .host = "FlowPanel_time_FPB_iq",
     .offset = KX2_OFF(time_filter_iq),
     .decimals = 2,
     .min = 1,
     .max = 3000,
     .flags = ROW_POLL},
    {.kind = Rowkind::Check,
     .host = "Panelx1",
     .ctl = "CheckBox_enable_FPB_iq",
     .aux = "Panel_FPB_iq_off",
     .aux2 = "Panel_par_cm_var_flg_dat",
     .offset = KX2_OFF(io_options),
     .bit = 1,
     .text = enable_text,
     .flags = ROW_POLL | ROW_HEX | ROW_INDEX_CAPTION | ROW_VALUE_COLOUR},
};

constexpr Pagedesc page_desc = {.family = Vpage::KX2,
                                .name = "TKX2Frame_FPB_iq",
                                .group = "GroupBox_FPB_iq",
                                .title = title,
                                .width = 362,
                                .height = 324,
                                .panel_width = 359,
                                .panel_height = 321,
                                .rows = rows,
                                .row_count = pagedesc_count(rows)};
}  // namespace

KX2fpb_iq_page::KX2fpb_iq_page(int image) : Descpage(page_desc, image)
{
    // After the generic handler has stored the bit (and queued its write).
    connect(enable()->box, &QCheckBox::clicked, this, [this] {
        if (!filling())
            KX2blk_refresh_control();
    });
}

MemoUpDwx<std::uint16_t>* KX2fpb_iq_page::time() const { return edit<std::uint16_t>(ROW_TIME); }
Parcheck* KX2fpb_iq_page::enable() const { return static_cast<Parcheck*>(control(ROW_ENABLE)); }

Vpage* KX2fpb_iq_make(const _Page_Node*, int image) { return new KX2fpb_iq_page(image); }
