// Engaging pages ("Engaging", Modbus and DS402): the engaging mode, acceleration and jerk
// of a velocity engagement and the position of a position engagement.
#include "kx1/blocks/KX1pagedesc.h"
#include "kx1/fieldbus/KX1fieldbus.h"
#include "kx1/fieldbus/Kx1fbpage.h"

namespace {
using T3 = const char* const[3];
T3 t_title = {"Aggancio", "Engaging", "Engageant"};
T3 t_vel = {"Dati aggancio velocit\u00e0", "Velocity engagement data", "Donn\u00e9es d'engagement de vitesse"};
T3 t_pos = {"Dati aggancio posizione", "Position engagement data", "Donn\u00e9es d'engagement de position"};

// Describes one bus block, so that a single row table can serve both. Besides the offsets it holds
// the points where the buses differ: the width of the mode field, the upper limit and the register
// pairs.
struct Fields {
    std::uint16_t mode, acc, jerk, pos;
    Valtype mode_type;
    double acc_max;  // acceleration and jerk
    bool pairs;      // 32-bit fields as two Modbus registers
};
// The three 32-bit fields lie four bytes apart, at 744, 748 and 752, each filling two registers.
// The limit is 2 to the power 31 less 1, the largest signed 32-bit value.
constexpr Fields MDB = {734, 744, 748, 752, Valtype::U16, 2147483647.0, true};
constexpr Fields CAN = {2272, 2276, 2280, 2284, Valtype::U8, 6000000.0, false};

// The pair flag applies to the acceleration, jerk and position rows alike; the mode row does not
// use this function.
constexpr std::uint16_t poll_flags(const Fields& f) { return std::uint16_t(ROW_POLL | (f.pairs ? ROW_REG_PAIR : 0)); }

// The block is a template argument taken by reference, so offsets and limits are constants when
// the table is built. Such an argument needs static storage, which MDB and CAN have at namespace
// level. A row changed here changes on both pages.
template <const Fields& F>
struct Rows {
    // Static storage keeps the table in existence for as long as the descriptors that refer to it.
    static constexpr Pagerow rows[] = {
        kx1fb::grbx_mode_combo("Panel_grbx_mode_aggc", "ComboBox_grbx_mode_aggc", F.mode, F.mode_type),
        {.kind = Rowkind::Group, .host = "GroupBox_data_aggancio_vel", .text = t_vel},
        pagerow_edit("FlowPanel_grbx_vel_aggc_acc", F.acc, 1, F.acc_max, 0, 0, poll_flags(F), Valtype::U32),
        pagerow_edit("FlowPanel_grbx_vel_aggc_jerk", F.jerk, 1, F.acc_max, 0, 0, poll_flags(F), Valtype::U32),
        {.kind = Rowkind::End},
        {.kind = Rowkind::Group, .host = "GroupBox_data_aggancio_pos", .text = t_pos},
        pagerow_edit("FlowPanel_grbx_pos_aggc_quota", F.pos, 0, 2147483647.0, 0, 0, poll_flags(F), Valtype::I32),
        {.kind = Rowkind::End},
    };
};
// No poll order is passed for either page, unlike the gear-box descriptors.
constexpr Pagedesc mdb_desc =
    kx1_desc("TKX1Frame_mdb_gearbox_aggc", "GroupBox_mdb_gearbox_aggc", t_title, Rows<MDB>::rows, &kx1fb::modbus_page);
constexpr Pagedesc can_desc = kx1_desc("TKX1Frame_CanDS402_GearBox_aggc", "GroupBox_DS402_GearBox_aggc", t_title,
                                       Rows<CAN>::rows, &kx1fb::canopen_page);
}  // namespace

// Three modes with three languages each; the bracketed number is the position of the mode in the
// list.
const char* const KX1grbx_mode_items[9] = {"[0] Immediato",     "[0] Immediate", "[0] Imm\u00e9diat",
                                           "[1] Velocit\u00e0", "[1] Velocity",  "[1] vitesse",
                                           "[2] Posizione",     "[2] Position",  "[2] Position"};

// The descriptor address is a template argument, so each factory is bound to its bus at compile
// time and only passes on the node and the image.
Vpage* KX1mdb_gearbox_aggc_make(const _Page_Node* node, int image) { return descpage_make<&mdb_desc>(node, image); }
Vpage* KX1ds402_gearbox_aggc_make(const _Page_Node* node, int image) { return descpage_make<&can_desc>(node, image); }
