// Positioning-by-input pages ("Pos. - Input 1", Modbus and DS402): the position of the
// move on input 1 and its enable bit (Modbus bit 4 of the positioner word 0600h, DS402
// bit 3 of the flag byte 201Ah), the measured position and (DS402) the position error.
#include <QGroupBox>
#include <QCheckBox>

#include "kx1/blocks/KX1pagedesc.h"
#include "kx1/fieldbus/KX1fieldbus.h"
#include "kx1/fieldbus/Kx1fbpage.h"
#include "kx1/fieldbus/Kx1fbpos.h"
#include "model/Kx1busx.h"

namespace {
using T3 = const char* const[3];
T3 t_title = {"Posizionamento - Input 1", "Positioning - Input 1", "Positionnement - Entr\u00e9e 1"};
T3 t_enable = {"Abilita posizionamento - input 1", "Enable positioning - input 1",
               "Activer positionnement - Entr\u00e9e 1"};

struct Fields {
    std::uint16_t position, flags;
    Valtype flag_type;
    std::uint8_t bit;
    bool modbus;
};
constexpr Fields MDB = {676, 670, Valtype::U16, 4, true};
constexpr Fields CAN = {2260, 2265, Valtype::U8, 3, false};
constexpr int ROW_CHECK = 1;

template <const Fields& F>
struct Rows {
    static constexpr Pagerow rows[] = {
        pagerow_edit("FlowPanel_pos_tac", F.position, 0, 2147483647.0, 0, 0,
                     std::uint16_t(ROW_POLL | (F.modbus ? ROW_REG_PAIR : 0)), Valtype::U32),
        kx1fb::flag_check("Panel27", "CheckBox_enable_in1_tac", "Panel_enable_in1_tac_on_off", "Panel_flgx_pos",
                          F.flags, F.bit, t_enable, F.flag_type),
    };
};
// Modbus: the word 0600h before the position's registers.
constexpr std::uint16_t mdb_poll[] = {MDB.flags, MDB.position};
constexpr Pagedesc mdb_desc = kx1_desc("TKX1Frame_mdb_pos_in1_tac", "GroupBox_In1_posizionamento", t_title,
                                       Rows<MDB>::rows, mdb_poll, &kx1fb::modbus_page);
constexpr Pagedesc can_desc = kx1_desc("TKX1Frame_CanDS402_Pos_In1_Tac", "GroupBox_In1_posizionamento", t_title,
                                       Rows<CAN>::rows, &kx1fb::canopen_page);

class Pos_in1_page : public Kx1fb_live_page {
public:
    Pos_in1_page(int image, bool ds402) : Kx1fb_live_page(ds402 ? can_desc : mdb_desc, image), fields(ds402 ? CAN : MDB)
    {
        if (ds402) {
            add_live_field(title_group(), "Panel_pos_mis_str", "Panel_pos_mis_dat", 2064);
            add_live_field(title_group(), "Panel_pos_error_str", "Panel_pos_error_dat", 2224);
        } else {
            // The measured position: two registers, the high word first.
            add_live(title_group(), "Panel_mdb_pos_mis_str", "Panel_mdb_pos_mis_dat", &KX1rt.pos_actual,
                     &KX1rt.pos_actual_l, 4, false, true);
        }
    }
    const Fields& fields;

protected:
    void on_show() override
    {
        // Modbus: the drive's run-time value on the drive page only.
        if (fields.modbus && image() != 0)
            return;
        Kx1fb_live_page::on_show();
    }
    void on_tick() override
    {
        // The drive's word (byte) is taken whole.
        if (page_refresh_allowed(Vpage::KX1))
            kx1fb::take_whole_field(this, fields.flags, fields.modbus ? 2 : 1, {ROW_CHECK});
        Kx1fb_live_page::on_tick();
    }
};
}  // namespace

Vpage* KX1mdb_pos_in1_tac_make(const _Page_Node*, int image) { return new Pos_in1_page(image, false); }
Vpage* KX1ds402_pos_in1_tac_make(const _Page_Node*, int image) { return new Pos_in1_page(image, true); }
