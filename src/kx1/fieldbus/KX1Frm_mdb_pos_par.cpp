// Modbus positioning pages that are lists of parameters: Pos Parameters (home offset,
// position limits and the two enables of the positioner word 0600h), Position Jog,
// Home Position (32 homing methods) and Position Setting (following-error supervision).
#include <QCheckBox>

#include "kx1/blocks/KX1pagedesc.h"
#include "kx1/fieldbus/KX1fieldbus.h"
#include "kx1/fieldbus/Kx1fbpage.h"
#include "kx1/fieldbus/Kx1fbpos.h"

namespace {
using T3 = const char* const[3];
// Describes four parameter pages as tables of rows, each tied to an offset in the parameter image.
// Jog, homing and following-error settings need no code of their own and are built by
// descpage_make from their tables. The position parameters have a class, because two check boxes
// share one flag word and each row also displays that word. A change to either bit, by click or by
// poll, must therefore reach both rows.
T3 t_par = {"Parametri Posizione", "Position Parameters", "Param\u00e8tres Position"};
T3 t_limits = {"Abilita limiti pos.", "Enable limits pos.", "Activer limites pos."};
T3 t_jog = {"Posizione Jog", "Position Jog", "Position Jog"};
// Other positioner pages keep bits 3 and 4 in this same word, so the bits not owned here must
// survive a change.
constexpr std::uint16_t OFF_FLAGS = 670;
using kx1fb::MIN32;

// Ties a check row to the shared flag word, so the callers give only the bit: 1 for the position
// limits, 2 for the torque limit.
constexpr Pagerow check(const char* host, const char* box, const char* on_off, const char* hex, unsigned bit,
                        const char* const* text)
{
    return kx1fb::flag_check(host, box, on_off, hex, OFF_FLAGS, std::uint8_t(bit), text);
}
// ---- Pos Parameters
constexpr Pagerow par_rows[] = {
    kx1fb::pair_edit("FlowPanel_pos_home_offset", 640, Valtype::I32, MIN32),
    kx1fb::pair_edit("FlowPanel_pos_limit_max", 648, Valtype::I32, MIN32),
    kx1fb::pair_edit("FlowPanel_pos_limit_min", 644, Valtype::I32, MIN32),
    check("Panel_limit_pos", "CheckBox_limit_pos", "Panel_enable_limit_pos_on_off",
          "Panel_par_pos_flg_dat_enable_limit_pos", 1, t_limits),
    check("Panel_pos_torque_limit_row", "CheckBox_pos_torque_limit", "Panel_pos_torque_limit",
          "Panel_par_pos_flg_dat_enable_torque_limit", 2, kx1fb::pos_torque_limit_text),
};
// The flag word stands once although two rows use it.
constexpr std::uint16_t par_poll[] = {640, 648, 644, OFF_FLAGS};
constexpr Pagedesc par_desc =
    kx1_desc("TKX1Frame_mdb_pos_par", "GroupBox_pos_par", t_par, par_rows, par_poll, &kx1fb::modbus_page);

// Both check boxes change only their bit; the drive's word is taken whole.
class Mdb_pos_par_page : public Descpage {
public:
    explicit Mdb_pos_par_page(int image) : Descpage(par_desc, image)
    {
        // 3 and 4 are the places of the check rows in par_rows, and control() must return a
        // Parcheck there for the cast to hold. Inserting a row before them means changing these
        // numbers here, in show_word and in on_tick.
        for (int row : {3, 4})
            connect(static_cast<Parcheck*>(control(row))->box, &QCheckBox::clicked, this, [this] {
                // While the page is filling its controls, the handler stays out.
                if (!filling())
                    show_word();
            });
    }

protected:
    void show_word()
    {
        // Both rows are shown again whichever was clicked. With the word at 0002h, setting bit 2
        // makes it 0006h, and the row of bit 1 would otherwise still show 0002h.
        control(3)->show_value();
        control(4)->show_value();
    }
    void on_tick() override
    {
        // The drive's word is taken only while refreshing is allowed. The size 2 covers the full
        // 16 bits, and the list names both rows that depend on it.
        if (page_refresh_allowed(Vpage::KX1))
            kx1fb::take_whole_field(this, OFF_FLAGS, 2, {3, 4});
    }
};

// ---- Position Jog
constexpr Pagerow jog_rows[] = {
    kx1fb::pair_edit("FlowPanel_pos_jog_rif", 664, Valtype::I32, 1),
    kx1fb::pair_edit("FlowPanel_pos_jog_acc", 652, Valtype::U32, 1),
    kx1fb::pair_edit("FlowPanel_pos_jog_dec", 656, Valtype::U32, 1),
};
// No separate read order is given, unlike for the position parameters, since no two rows here
// share an offset.
constexpr Pagedesc jog_desc =
    kx1_desc("TKX1Frame_mdb_pos_jog", "GroupBox_pos_jog", t_jog, jog_rows, &kx1fb::modbus_page);

// ---- Home Position
constexpr Pagerow hp_rows[] = {
    kx1fb::homing_combo("Panel_hp_modo", "ComboBox_hp_modo", 712, Valtype::I16),
    kx1fb::pair_edit("FlowPanel_pos_hp_vel_search", 700, Valtype::U32, 1),
    kx1fb::pair_edit("FlowPanel_pos_hp_vel_sensor", 704, Valtype::U32, 1),
    kx1fb::pair_edit("FlowPanel_pos_hp_accel_decel", 708, Valtype::U32, 1),
};
constexpr Pagedesc hp_desc =
    kx1_desc("TKX1Frame_mdb_pos_hp", "GroupBox_pos_hp", kx1fb::home_position_title, hp_rows, &kx1fb::modbus_page);

// ---- Position Setting
constexpr Pagerow ctrl_rows[] = {
    kx1fb::pair_edit("FlowPanel_error_max", 492, Valtype::U32, 1, 120),
    pagerow_edit("FlowPanel_error_time", 496, 10, 10000),
};
// The error limit is a 32-bit pair at 492 to 495, and the time is a single register at 496,
// limited to 10 to 10000.
constexpr Pagedesc ctrl_desc =
    kx1_desc("TKX1Frame_mdb_pos_ctrl", "GroupBox_pos_set", kx1fb::pos_setting_title, ctrl_rows, &kx1fb::modbus_page);
}  // namespace

// This page needs its own class for the shared flag word; the three makers below only pass a table
// to the common template.
Vpage* KX1mdb_pos_par_make(const _Page_Node*, int image) { return new Mdb_pos_par_page(image); }
Vpage* KX1mdb_pos_jog_make(const _Page_Node* node, int image) { return descpage_make<&jog_desc>(node, image); }
Vpage* KX1mdb_pos_hp_make(const _Page_Node* node, int image) { return descpage_make<&hp_desc>(node, image); }
Vpage* KX1mdb_pos_ctrl_make(const _Page_Node* node, int image) { return descpage_make<&ctrl_desc>(node, image); }
