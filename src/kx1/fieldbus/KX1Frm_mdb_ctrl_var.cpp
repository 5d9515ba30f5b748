// Modbus control-setting page ("Control Setting"): stop and fault reactions with their
// ramps, the communication time-out and the speed-verification window.
#include "kx1/blocks/KX1pagedesc.h"
#include "kx1/fieldbus/KX1fieldbus.h"
#include "kx1/fieldbus/Kx1fbpage.h"

namespace {
using T3 = const char* const[3];
T3 t_timeout = {"Timeout comunicazione", "Communication timeout", "Time out communication"};
T3 t_fault = {"Fault reaction", "Fault reaction", "R\u00e9action d\u00e9faut"};
T3 t_halt = {"Halt", "Halt", "Halt"};
T3 t_verification = {"Verifica velocit\u00e0", "Verification speed", "Vitesse de v\u00e9rification"};
T3 t_com_mode = {"Modo timeout com.", "com. mode timeout ", "Time out comm. mode"};
T3 t_fault_mode = {"Modo fault reaction", "Fault reaction set", "Mode r\u00e9action d\u00e9faut"};
T3 t_halt_mode = {"Opzioni halt", "Halt option code", "Halt code d'option"};
// Three choices with three languages each, in the order Italian, English, French. The number in
// brackets equals the position of the choice, and no separate code table is passed for these
// lists.
const char* const items_com[9] = {"[0] Nessuna azione",     "[0] No action",     "[0] Aucune action",
                                  "[1] Disabilita potenza", "[1] Disable power", "[1] D\u00e9sactiver l'\u00e9nergie",
                                  "[2] Decelerazione",      "[2] Deceleration",  "[2] D\u00e9c\u00e9l\u00e9ration"};
const char* const items_fault[9] = {
    "[0] Disabilita potenza",  "[0] Disable power",     "[0] D\u00e9sactiver l'\u00e9nergie",
    "[1] Rampa decelerazione", "[1] Deceleration ramp", "[1] Ralent. rampe",
    "[2] Limite coppia",       "[2] Torque limit",      "[2] Limite couple"};
const char* const items_halt[9] = {"[0] Disabilita potenza", "[0] Disable power",  "[0] D\u00e9sactiver l'\u00e9nergie",
                                   "[1] Rampa power off",    "[1] Ramp power off", "[1] Rampe power off",
                                   "[2] Rampa power on",     "[2] Ramp power on",  "[2] Rampe power on"};

// Fixes what the ramp and window fields have in common, an unsigned 32-bit value held in two
// registers, so that a row states only its host, offset and lower limit.
constexpr Pagerow pair_edit(const char* host, std::uint16_t offset, double min)
{
    return kx1fb::pair_edit(host, offset, Valtype::U32, min, 110);
}
// The choice count is fixed at 3, so an items table passed here must hold nine strings; a shorter
// one would be read past its end.
constexpr Pagerow combo(const char* host, const char* ctl, std::uint16_t offset, const char* const* items,
                        const char* const* text)
{
    return kx1fb::combo(host, ctl, offset, items, 3, 200, text);
}
// Rows appear in this order, and each Group row must be closed by its own End row or the following
// rows would fall into the wrong box. The operating deceleration stands before the first group and
// so lies outside the boxes. The time-out and fault ramps start at 10, the other pairs at 1. A
// pair covers four bytes, so the one at 468 ends at 471 and the next can begin at 472, while a
// single register takes two: 498 is followed by 500. The offsets must not overlap.
constexpr Pagerow rows[] = {
    pair_edit("FlowPanel_decel_op", 468, 1),
    {.kind = Rowkind::Group, .host = "GroupBox_halt", .text = t_halt},
    combo("Panel_modo_halt", "ComboBox_modo_halt", 514, items_halt, t_halt_mode),
    pair_edit("FlowPanel_decel_halt", 472, 1),
    {.kind = Rowkind::End},
    {.kind = Rowkind::Group, .host = "GroupBox_timeout_comunicazione", .text = t_timeout},
    combo("Panel_modo_com_time_out", "ComboBox_modo_com_time_out", 498, items_com, t_com_mode),
    pair_edit("FlowPanel_dec_com_time_out", 500, 10),
    {.kind = Rowkind::End},
    {.kind = Rowkind::Group, .host = "GroupBox_fault_reaction", .text = t_fault},
    combo("Panel_modo_fault_reaction", "ComboBox_modo_fault_reaction", 506, items_fault, t_fault_mode),
    pair_edit("FlowPanel_dec_fault_reaction", 508, 10),
    pagerow_edit("FlowPanel_emerg_lim_torque", 512, 1, 3000, 1, 60),
    {.kind = Rowkind::End},
    {.kind = Rowkind::Group, .host = "GroupBox_verification_speed", .text = t_verification},
    pair_edit("FlowPanel_vel_window", 516, 1),
    pagerow_edit("FlowPanel_vel_win_dtime", 520, 1, 10000, 0, 60),
    {.kind = Rowkind::End},
};
// The read group: both registers of each pair (high word first) and the 16-bit registers.
constexpr std::uint16_t poll_order[] = {468, 472, 498, 500, 506, 508, 512, 514, 516, 520};
// The separate poll order lets the display order differ from the register order: the halt mode at
// 514 is shown before the halt ramp at 472 but polled well after it. A row added above with a new
// offset needs an entry in poll_order as well.
constexpr Pagedesc page_desc =
    kx1_desc("TKX1Frame_mdb_ctrl_var", "GroupBox_mdb_ctrl_var", kx1fb::control_setting_title, rows, poll_order);
}  // namespace

// The descriptor covers the whole behaviour of this page, so the plain description page is created
// and no derived class is needed.
Vpage* KX1mdb_ctrl_var_make(const _Page_Node*, int image) { return descpage_new(page_desc, image); }
