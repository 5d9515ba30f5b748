// Profidrive factor page and its result dialog.
#include "kx2/fieldbus/KX2Frm_PrfDrv_factor.h"

#include "controls/Pagerows.h"
#include "kx2/fieldbus/Kx2fbdesc.h"
#include "kx2/fieldbus/Kx2fbedit.h"
#include "kx2/fieldbus/Kx2fbtexts.h"
#include "kx2/pages/Kx2page.h"
#include "model/Kx2busx.h"

namespace {

// The words sit far apart, so each polarity row carries its own offset while both use bit 0.
constexpr std::uint16_t OFF_VEL_POLARITY = 7376, OFF_POS_POLARITY = 1780;

// The reversal bit 0 of a flag word shared with other pages and the fieldbus master: a
// poll takes the drive's whole word, so that a click writes its other bits as the drive
// has them.
constexpr Pagerow polarity(const char* host, const char* box, const char* on_off, const char* hex, std::uint16_t offset,
                           const char* const* text)
{
    return pagerow_check(host, box, on_off, hex, offset, 0, text, ROW_INDEX_CAPTION | ROW_WHOLE);
}

// The order is fixed by the KX2PRF_FCT_* enum: group at 0, the six factors at 1 to 6, the polarity
// group at 7 and its two bits at 8 and 9. A row inserted further up shifts these indices. The two
// End rows close the inner polarity group first, then the factor group.
constexpr Pagerow rows[] = {
    {.kind = Rowkind::Group, .host = "GroupBox_PrfDrv_factor", .text = kx2text::factors},
    KX2fb_factor_row("FlowPanel_pos_factor_num", 0),
    KX2fb_factor_row("FlowPanel_pos_factor_den", 1),
    KX2fb_factor_row("FlowPanel_vel_factor_num", 2),
    KX2fb_factor_row("FlowPanel_vel_factor_den", 3),
    KX2fb_factor_row("FlowPanel_acc_factor_num", 4),
    KX2fb_factor_row("FlowPanel_acc_factor_den", 5),
    {.kind = Rowkind::Group, .host = "GroupBox_polarity"},
    polarity("Panel_vel_polarity", "CheckBox_vel_polarity", "Panel_vel_polarity_on_off",
             "Panel_par_set_flg_dat_vel_polarity", OFF_VEL_POLARITY, kx2text::reverse_speed),
    polarity("Panel_pos_polarity", "CheckBox_pos_polarity", "Panel_pos_polarity_on_off",
             "Panel_par_pos_flg_dat_pos_polarity", OFF_POS_POLARITY, kx2text::reverse_pos),
    {.kind = Rowkind::End},
    {.kind = Rowkind::End},
};
// Stops the build when the polarity rows no longer sit at indices 7 and 9. It does not notice two
// factor rows that changed places.
static_assert(rows[KX2PRF_FCT_POLARITY].kind == Rowkind::Group && rows[KX2PRF_FCT_POS_POL].offset == OFF_POS_POLARITY);

// The polarity group and its bits exist on Profinet drives only.
bool prf_row_visible(int image, int row)
{
    // The range works because the three enum values are consecutive; it covers the group together
    // with its bits, so no empty box stays behind on another bus.
    if (row >= KX2PRF_FCT_POLARITY && row <= KX2PRF_FCT_POS_POL)
        return KX2page_bus_type(image) == KX2_BUS_PROFINET;
    return true;
}

void open_dialog(QWidget* owner)
{
    // The dialog lives on the stack: exec() blocks until it is closed, and it is destroyed on
    // return.
    TKX2Form_PrfDrv_factor_tool dialog(owner);
    dialog.exec();
}

// Only the address of the description is taken here, so it does not matter that the object itself
// is defined further down.
const Fct_page_def def = {.desc = &KX2prfdrv_factor_desc,
                          .factor_group = "GroupBox_PrfDrv_factor",
                          .motor_type_offset = 218,
                          .pole_pitch_offset = 200,
                          .calc_first = true,
                          .results = &KX2fct_results,
                          .open_dialog = &open_dialog,
                          .row_visible = &prf_row_visible};

}  // namespace

// Both buses read the factors from the same rows.
const Pagedesc KX2prfdrv_factor_desc =
    KX2fb_plain_page("TKX2Frame_PrfDrv_factor", "GroupBox_PrfDrv_factor_page", kx2text::factors, 660, 1500, rows,
                     pagedesc_count(rows), Kx2fb_reads{.list_class = KX2_DICT_PROFINET});

// The name is set after the base constructor has run, so it replaces one given there.
TKX2Form_PrfDrv_factor_tool::TKX2Form_PrfDrv_factor_tool(QWidget* owner) : TKX2Form_mdb_factor_tool(owner)
{
    setObjectName(QStringLiteral("TKX2Form_PrfDrv_factor_tool"));
}

// The inherited dialog redraws through this override, which sends it to the Profidrive page
// instead of the Modbus one.
void TKX2Form_PrfDrv_factor_tool::redraw_page(int image) { KX2prfdrv_show_factor_page(image); }

bool TKX2Form_PrfDrv_factor_tool::redraw_page_after_send() const
{
    const std::uint16_t bus = KX2page_bus_type(0);
    // The bus is that of image 0. With flag 0x10 set the result is true on every bus; without it,
    // only Profinet or bus type 5 gives true.
    return (Qx.kx2.app.main_flags.load() & 0x10) != 0 || bus == KX2_BUS_PROFINET || bus == 5;
}

// The description's address and the image index together select the page.
void KX2prfdrv_show_factor_page(int image) { fct_page_show_values(&KX2prfdrv_factor_desc, image); }

Fct_page* KX2prfdrv_factor_page(int image) { return Fct_page::page(&KX2prfdrv_factor_desc, image); }

// The page is allocated with new and returned as a raw pointer, so its deletion is up to the
// receiver. The node is not used.
Vpage* KX2prfdrv_factor_make(const _Page_Node*, int image) { return new Fct_page(def, image); }
