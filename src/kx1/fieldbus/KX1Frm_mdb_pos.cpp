// Modbus positioner page ("Position"): the target move (profile type, target, speed,
// ramps), the rounding (mode bit 3 of the positioner word 0600h, jerk, time) and the
// measured position.
#include <QGroupBox>
#include <QComboBox>

#include "kx1/blocks/KX1pagedesc.h"
#include "kx1/fieldbus/KX1fieldbus.h"
#include "kx1/fieldbus/Kx1fbpage.h"
#include "kx1/fieldbus/Kx1fbpos.h"
#include "model/Kx1busx.h"

namespace {
using T3 = const char* const[3];
T3 t_title = {"Posizionatore", "Position", "Positionneur"};
const char* const items_profile[6] = {"[0] Profilo \"S\"", "[0] Profile \"S\"", "[0] Profil \"S\"",
                                      "[1] Profilo Trap.", "[1] Profile Trap.", "[1] Profil Trap."};
constexpr std::uint16_t OFF_TARGET = 616, OFF_ACC = 620, OFF_DEC = 624, OFF_JERK = 628, OFF_SPEED = 660,
                        OFF_PROFILE = 668, OFF_FLAGS = 670, OFF_SMOOTH = 672;

constexpr Pagerow rows[] = {
    kx1fb::combo("Panel_pos_type_profilo", "ComboBox_pos_type_profilo", OFF_PROFILE, items_profile, 2, 170, nullptr,
                 nullptr, Valtype::I16),
    kx1fb::pair_edit("FlowPanel_pos_rif", OFF_TARGET, Valtype::I32, -2147483648.0),
    kx1fb::pair_edit("FlowPanel_pos_speed", OFF_SPEED, Valtype::U32, 1),
    kx1fb::pair_edit("FlowPanel_pos_accel", OFF_ACC, Valtype::U32, 1),
    kx1fb::pair_edit("FlowPanel_pos_decel", OFF_DEC, Valtype::U32, 1),
    {.kind = Rowkind::Group, .host = "GroupBox_rounding", .text = KX1rounding_group},
    kx1fb::rounding_combo(OFF_FLAGS, Valtype::U16, 3),
    kx1fb::rounding_hex(OFF_FLAGS, Valtype::U16),
    kx1fb::pair_edit("FlowPanel_pos_jerk", OFF_JERK, Valtype::U32, 1),
    pagerow_edit("FlowPanel_pos_time_smooth", OFF_SMOOTH, 1, 65535),
    {.kind = Rowkind::End},
};
constexpr int ROW_ROUNDING = 6, ROW_WORD = 7;
// The read group in register order; the measured position follows.
constexpr std::uint16_t poll_order[] = {OFF_PROFILE, OFF_SPEED, OFF_TARGET, OFF_ACC,
                                        OFF_DEC,     OFF_JERK,  OFF_SMOOTH, OFF_FLAGS};
constexpr Pagedesc page_desc =
    kx1_desc("TKX1Frame_mdb_pos", "GroupBox_posizionatore", t_title, rows, poll_order, &kx1fb::modbus_page);

class Mdb_pos_page : public Kx1fb_live_page {
public:
    explicit Mdb_pos_page(int image) : Kx1fb_live_page(page_desc, image)
    {
        // The measured position: two registers, the high word first.
        add_live(title_group(), "Panel_mdb_pos_mis_str", "Panel_mdb_pos_mis_dat", &KX1rt.pos_actual,
                 &KX1rt.pos_actual_l, 4, false, true);
        kx1fb::follow_pick(this, ROW_ROUNDING, ROW_WORD);
    }

protected:
    void on_show() override
    {
        // The drive's measured position on the drive page only.
        Kx1fb_live_page::on_show();
        if (image() != 0)
            lives[0].panel->setText(QString::fromLatin1(kx1fb::DASH5));
    }
    void on_tick() override
    {
        // The rounding row took a changed bit 3 (that bit only); the word follows.
        control(ROW_WORD)->show_value();
        Kx1fb_live_page::on_tick();
    }
};
}  // namespace

Vpage* KX1mdb_pos_make(const _Page_Node*, int image) { return new Mdb_pos_page(image); }
