// Modbus (and no-fieldbus) factor page.
#include "kx2/fieldbus/KX2Frm_mdb_factor.h"

#include "kx2/fieldbus/Fct_page.h"
#include "kx2/fieldbus/KX2Form_Mdb_Factor_Toolx.h"
#include "kx2/fieldbus/Kx2fbdesc.h"
#include "kx2/fieldbus/Kx2fbtexts.h"

namespace {

const char* const t_polarity[3] = {"Polarity", "Polarity", "Polarity"};

constexpr std::uint16_t OFF_VEL_FLAGS = 6406, OFF_POS_FLAGS = 1780;

// Numerator (even k) or divisor of a factor, polled as its two registers.
constexpr Pagerow factor_edit(const char* host, int k)
{
    Pagerow r = KX2fb_factor_row(host, k);
    r.flags |= ROW_REG_PAIR;
    return r;
}
// The reversal bit 0 of a flag word. The words are shared with other pages and the
// fieldbus master: a poll takes the drive's whole word, so that a click writes its other
// bits as the drive has them.
constexpr Pagerow polarity(const char* host, const char* box, const char* on_off, const char* hex, std::uint16_t offset,
                           const char* const* text)
{
    Pagerow r =
        pagerow_check(host, box, on_off, hex, offset, 0, text, ROW_INDEX_CAPTION | ROW_VALUE_COLOUR | ROW_WHOLE);
    r.width = 60;
    return r;
}

enum { ROW_VEL = 2, ROW_POS = 3, ROW_FACTOR = 5 };
constexpr Pagerow rows[] = {
    {.kind = Rowkind::Group, .host = "GroupBox_mdb_factor", .text = kx2text::factors},
    {.kind = Rowkind::Group, .host = "GroupBox_polarity", .text = t_polarity},
    polarity("Panel_vel_polarity_row", "CheckBox_vel_polarity", "Panel_vel_polarity_on_off",
             "Panel_par_set_flg_dat_vel_polarity", OFF_VEL_FLAGS, kx2text::reverse_speed),
    polarity("Panel_pos_polarity_row", "CheckBox_pos_polarity", "Panel_pos_polarity_on_off",
             "Panel_par_pos_flg_dat_pos_polarity", OFF_POS_FLAGS, kx2text::reverse_pos),
    {.kind = Rowkind::End},
    factor_edit("FlowPanel_pos_factor_num", 0),
    factor_edit("FlowPanel_pos_factor_den", 1),
    factor_edit("FlowPanel_vel_factor_num", 2),
    factor_edit("FlowPanel_vel_factor_den", 3),
    factor_edit("FlowPanel_acc_factor_num", 4),
    factor_edit("FlowPanel_acc_factor_den", 5),
    {.kind = Rowkind::End},
};
static_assert(rows[ROW_VEL].offset == OFF_VEL_FLAGS && rows[ROW_POS].offset == OFF_POS_FLAGS &&
              rows[ROW_FACTOR].offset == KX2FB_OFF_FACTORS);
// The object list: the velocity flag word, the factors, the velocity flag word again and
// the positioner flag word.
constexpr std::uint8_t poll_rows[] = {
    ROW_VEL,        ROW_FACTOR,     ROW_FACTOR + 1, ROW_FACTOR + 2, ROW_FACTOR + 3,
    ROW_FACTOR + 4, ROW_FACTOR + 5, ROW_VEL,        ROW_POS,
};

void open_dialog(QWidget* owner)
{
    TKX2Form_mdb_factor_tool dialog(owner);
    dialog.exec();
}

const Fct_page_def page_def = KX2fct_page_def(&KX2mdb_factor_desc, "GroupBox_mdb_factor", true, &open_dialog);

// The reversal rows are frameless, their boxes in the value colour of the access rule.
class Mdb_factor_page : public KX2fct_page {
public:
    explicit Mdb_factor_page(int image) : KX2fct_page(page_def, image)
    {
        for (int row : {ROW_VEL, ROW_POS})
            plain_check(row);
    }
};

}  // namespace

const Pagedesc KX2mdb_factor_desc = KX2fb_page("TKX2Frame_mdb_factor", "GroupBox_mdb_factor_page", kx2text::factors,
                                               660, 1500, rows, pagedesc_count(rows), &KX2fb_mdb_bus, poll_rows);

void KX2mdb_show_factor_page(int image) { fct_page_show_values(&KX2mdb_factor_desc, image); }

Vpage* KX2mdb_factor_make(const _Page_Node*, int image) { return new Mdb_factor_page(image); }
