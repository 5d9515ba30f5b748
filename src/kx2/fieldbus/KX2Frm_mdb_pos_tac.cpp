// Modbus page of the position move started by the input x.
#include "kx2/fieldbus/KX2Frm_mdb_pos_tac.h"

#include <QLabel>

#include "kx2/fieldbus/Kx2fbdesc.h"
#include "kx2/fieldbus/Kx2fbtexts.h"
#include "model/Kx2rt.h"

namespace {

constexpr std::uint16_t OFF_FLAGS = 1780;
constexpr std::uint8_t BIT_INPUT_X = 4;

// Each 32-bit value is polled as its two registers, the low word first.
constexpr Pagerow pair(Pagerow r)
{
    r.flags |= ROW_REG_PAIR;
    return r;
}
// The positioner input word is shared with the positioner pages: a poll takes it whole.
constexpr Pagerow flag_row()
{
    Pagerow r = KX2fb_flag_row("Panel_enable_inx_tac_row", "CheckBox_enable_inx_tac", "Panel_enable_inx_tac_on_off",
                               "Panel_flgx_pos", OFF_FLAGS, Valtype::U16, BIT_INPUT_X, kx2text::enable_pos_input);
    r.width = 60;
    return r;
}

constexpr Pagerow rows[] = {
    pair(KX2fb_edit_row("FlowPanel_pos_tac", 1748, Valtype::I32, 0, -2147483648.0, 2147483647.0, 0)),
    flag_row(),
    // The actual position (0306h with the whole value, 0305h its high word) follows
    // always, also with the PC in control.
    KX2fb_live_row("Panel_mdb_pos_mis_str", "Panel_mdb_pos_mis_dat", &KX2rt.mdb_0305, &KX2rt.mdb_0305_l, Valtype::I32,
                   ROW_REG_PAIR),
};
constexpr int ROW_FLAG = 1, ROW_POSITION = 2;
constexpr std::uint8_t poll_rows[] = {ROW_FLAG, 0, ROW_POSITION};
constexpr Pagedesc tac_desc = KX2fb_page("TKX2Frame_mdb_pos_tac", "GroupBox_pos_tac", kx2text::pos_input, 600, 260,
                                         rows, pagedesc_count(rows), &KX2fb_mdb_bus, poll_rows);

// The drive file has no actual position: its panel stays empty. The input word shows
// again when a positioner page took a new word first.
class Tac_page : public Descpage {
public:
    explicit Tac_page(int image) : Descpage(tac_desc, image) {}

protected:
    void on_show() override
    {
        if (image() != 0)
            static_cast<Parvalue*>(control(ROW_POSITION))->label->clear();
    }
    void on_tick() override
    {
        if (!bus_active() || !page_refresh_allowed(KX2))
            return;
        auto* flag = static_cast<Parcheck*>(control(ROW_FLAG));
        const QString word = parctl_hex(parctl_read(flag->field(), Valtype::U16), Valtype::U16);
        if (flag->hex->text() != word) {
            Filling guard(this);
            flag->show_value();
        }
    }
};
}  // namespace

Vpage* KX2mdb_pos_tac_make(const _Page_Node*, int image) { return new Tac_page(image); }
