// Fieldbus state-machine drawings.
#include "kx2/blocks/Kx2blocks_stm.h"

#include <QPainter>
#include <array>

#include "blocks/Blkstm.h"
#include "platform/Uimage.h"
#include "platform/Uix.h"

using Pen = Blk_stm_pen;

namespace {
using T3 = const char* const[3];
// Gives one text for all three languages, for state names that are shown untranslated.
#define SAME(name, text) T3 name = {text, text, text}
SAME(t_start, "Start");
SAME(t_switch_on, "Switch On");
SAME(t_disabled, "Disabled");
SAME(t_operation, "Operation");
SAME(t_enabled, "Enabled");
// Used by the Modbus boxes; the Profidrive and Profibus boxes take the untranslated t_ramp.
T3 t_rampa = {"Rampa", "Ramp", "Rampe"};
SAME(t_halt, "Halt");
SAME(t_stop, "Stop");
T3 t_fault_reaction = {"Fault reaction", "Fault reaction", "R\u00e9action d\u00e9faut"};
SAME(t_fault, "Fault");
SAME(t_init, "Init");
SAME(t_preop, "Pre-Operational");
SAME(t_safeop, "Safe-Operational");
SAME(t_op, "Operational");
SAME(t_switching_on, "Switching On");
SAME(t_inhibited, "Inhibited");
SAME(t_ready_for, "Ready for");
SAME(t_quick, "Quick");
SAME(t_ramp, "Ramp");
SAME(t_off, "Off");
SAME(t_not_ready_to, "Not Ready to");
SAME(t_ready_to, "Ready to");
SAME(t_quick_stop, "Quick Stop");
SAME(t_active, "Active");
SAME(t_reaction_active, "Reaction Active");
#undef SAME

// The key is the state number that lights the box, and active is the colour handed over for that
// case. Position starts at 0, 0 and is set by the drawing routine; the height is 35 for every box.
_Stm_Box box(std::uint16_t kind, const char* const* l1, const char* const* l2, std::uint32_t key, std::int16_t w,
             std::uint32_t active)
{
    return _Stm_Box{kind, l1, l2, key, CL_GRAY, CL_WHITE, active, CL_GRAY, 0, 0, w, 35};
}

// Profidrive and Profibus share their boxes.
_Stm_Box prf_start = box(5, t_start, nullptr, 0, 90, STM_INFO_BK);
_Stm_Box prf_inhibited = box(4, t_switching_on, t_inhibited, 1, 90, STM_INFO_BK);
_Stm_Box prf_ready = box(4, t_ready_for, t_switching_on, 2, 90, STM_INFO_BK);
_Stm_Box prf_switch_on = box(4, t_switch_on, nullptr, 3, 90, STM_LIGHT_YELLOW);
_Stm_Box prf_op_enabled = box(4, t_operation, t_enabled, 4, 90, STM_LIGHT_YELLOW);
_Stm_Box prf_quick_stop = box(5, t_quick, t_stop, 5, 45, STM_LIGHT_YELLOW);
_Stm_Box prf_ramp_stop = box(5, t_ramp, t_stop, 6, 45, STM_LIGHT_YELLOW);
// The keys skip 7, so state 7 lights no box in either drawing.
_Stm_Box prf_ramp_off = box(5, t_ramp, t_off, 8, 45, STM_LIGHT_YELLOW);
_Stm_Box prf_fault = box(4, t_fault, nullptr, 9, 60, STM_LIGHT_YELLOW);

// Takes the boxes by index, so the array must hold Init, Pre-Operational, Safe-Operational and
// Operational in that order.
void draw_ecat(const Pen& p, _Stm_Box* b)
{
    _Stm_Box &init = b[0], &pre = b[1], &safe = b[2], &op = b[3];
    init.x = 0, init.y = 0;
    blk_stm_below(pre, init, 20);
    blk_stm_below(safe, pre, 20);
    blk_stm_below(op, safe, 20);
    for (int i = 0; i < 4; ++i)
        p.box(b[i]);
    // Neighbouring states get one connector each way, with 3, 0 for the way down and 2, 2 for the
    // way back.
    p.S(init, pre, 3, 0);
    p.S(pre, init, 2, 2);
    p.S(pre, safe, 3, 0);
    p.S(safe, pre, 2, 2);
    // Returns that skip a state are drawn with D. Their last arguments, 30, 40 and 20, differ so
    // that the long lines stay apart.
    p.D(safe, init, 1, 1, 1, 30);
    p.S(safe, op, 3, 0);
    p.S(op, safe, 2, 2);
    p.D(op, init, 0, 2, 1, 40);
    p.D(op, pre, 0, 0, 1, 20);
}

// Start, Switching On Inhibited, Ready for Switching On and Switch On, as both
// Profidrive and Profibus place them.
void prf_top(const Pen& p)
{
    // This origin anchors the whole column, and the callers attach their own boxes to the ones
    // placed here, so prf_top has to run first in both.
    prf_start.x = 0, prf_start.y = 0;
    p.box(prf_start);
    blk_stm_below(prf_inhibited, prf_start, 15);
    p.box(prf_inhibited);
    p.S(prf_start, prf_inhibited, 3, 1);
    blk_stm_below(prf_ready, prf_inhibited, 15);
    p.box(prf_ready);
    p.S(prf_inhibited, prf_ready, 3, 0);
    p.S(prf_ready, prf_inhibited, 2, 2);
    blk_stm_below(prf_switch_on, prf_ready, 15);
    p.box(prf_switch_on);
    p.S(prf_ready, prf_switch_on, 3, 0);
    p.S(prf_switch_on, prf_ready, 2, 2);
}

// Ramp Stop stands beside Switch On here and leads back to Operation Enabled, to Ready for
// Switching On or on to Quick Stop. Ramp Off has no place in this drawing.
void draw_prfdrv(const Pen& p)
{
    prf_top(p);
    blk_stm_right_of(prf_ramp_stop, prf_switch_on, 10);
    p.box(prf_ramp_stop);
    p.E(prf_op_enabled, prf_ramp_stop, 1, 0, 0);
    p.E(prf_ramp_stop, prf_op_enabled, 3, 2, 1);
    p.E(prf_ramp_stop, prf_ready, 2, 1, 1);
    blk_stm_right_of(prf_quick_stop, prf_ramp_stop, 10);
    p.box(prf_quick_stop);
    p.E(prf_op_enabled, prf_quick_stop, 1, 2, 1);
    p.E(prf_quick_stop, prf_inhibited, 2, 1, 2);
    p.S(prf_ramp_stop, prf_quick_stop, 1, 1);
    blk_stm_below(prf_op_enabled, prf_switch_on, 15);
    p.box(prf_op_enabled);
    p.S(prf_switch_on, prf_op_enabled, 3, 0);
    p.S(prf_op_enabled, prf_switch_on, 2, 2);
    // Two direct ways out of Operation Enabled bypass Switch On; 35 and 20 keep their lines apart.
    p.D(prf_op_enabled, prf_inhibited, 0, 2, 1, 35);
    p.D(prf_op_enabled, prf_ready, 0, 0, 1, 20);
    // The fault box stands apart from the column, and its one connector leads to Switching On
    // Inhibited. No connector enters it, as a fault is not tied to one state.
    blk_stm_right_of(prf_fault, prf_start, 40);
    p.box(prf_fault);
    p.E(prf_fault, prf_inhibited, 3, 1, 0);
}

// Differs from Profidrive in that Ramp Off takes the place beside Switch On, while Ramp Stop moves
// into the column between Switch On and Operation Enabled.
void draw_prfbus(const Pen& p)
{
    prf_top(p);
    blk_stm_right_of(prf_ramp_off, prf_switch_on, 10);
    p.box(prf_ramp_off);
    p.E(prf_op_enabled, prf_ramp_off, 1, 0, 1);
    p.E(prf_ramp_off, prf_ready, 2, 1, 1);
    blk_stm_right_of(prf_quick_stop, prf_ramp_off, 10);
    p.box(prf_quick_stop);
    p.E(prf_op_enabled, prf_quick_stop, 1, 2, 1);
    p.E(prf_quick_stop, prf_inhibited, 2, 1, 2);
    prf_ramp_stop.y = std::int16_t(prf_switch_on.y + prf_switch_on.height + 15);
    // Centres the box at two thirds of the width of Switch On: 60 - 22 puts it 38 to the right.
    // The left part of the column stays free for the direct connector to Operation Enabled.
    prf_ramp_stop.x = std::int16_t(prf_switch_on.x + 2 * prf_switch_on.width / 3 - prf_ramp_stop.width / 2);
    p.box(prf_ramp_stop);
    p.S(prf_ramp_stop, prf_switch_on, 2, 1);
    prf_op_enabled.x = 0;
    // The 30 is two gaps of 15, above and below Ramp Stop: the box starts 35 + 35 + 30 = 100 below
    // the top of Switch On.
    prf_op_enabled.y = std::int16_t(prf_switch_on.y + prf_switch_on.height + prf_ramp_stop.height + 30);
    p.box(prf_op_enabled);
    p.S(prf_switch_on, prf_op_enabled, 3, 0);
    // The way back to Switch On passes through Ramp Stop, so there is no direct return as in
    // Profidrive.
    p.S(prf_op_enabled, prf_ramp_stop, 2, 2);
    p.D(prf_op_enabled, prf_inhibited, 0, 2, 1, 35);
    p.D(prf_op_enabled, prf_ready, 0, 0, 1, 20);
    blk_stm_right_of(prf_fault, prf_start, 40);
    p.box(prf_fault);
    p.E(prf_fault, prf_inhibited, 3, 1, 0);
}

// Keys have a meaning only within one drawing: 6 is the fault reaction for Modbus but Quick Stop
// Active for DS402, so the kind must be given with the key.
bool is_fault_box(KX2stm kind, std::uint32_t key)
{
    switch (kind) {
    case KX2stm::modbus: return key == 6 || key == 7;
    case KX2stm::ds402: return key == 7 || key == 8;
    case KX2stm::profidrive:
    case KX2stm::profibus: return key == 9;
    default: return false;
    }
}

}  // namespace

// The array order is not the key order: Halt, at index 4, has key 5 and Stop, at index 5, has key
// 4. State 4 therefore lights the entry at index 5.
_Stm_Box KX2blk_mdb_stm_boxes[8] = {
    box(5, t_start, nullptr, 0, 90, STM_INFO_BK),
    box(4, t_switch_on, t_disabled, 1, 90, STM_INFO_BK),
    box(4, t_switch_on, nullptr, 2, 90, STM_LIGHT_YELLOW),
    box(4, t_operation, t_enabled, 3, 90, STM_LIGHT_YELLOW),
    box(5, t_rampa, t_halt, 5, 50, STM_LIGHT_YELLOW),
    box(5, t_rampa, t_stop, 4, 50, STM_LIGHT_YELLOW),
    box(5, t_fault_reaction, nullptr, 6, 100, STM_LIGHT_YELLOW),
    box(4, t_fault, nullptr, 7, 60, STM_LIGHT_YELLOW),
};

// The keys are plain indexes from 0 to 3, so the caller must pass the state in that form; a state
// of 8 would light nothing.
_Stm_Box KX2blk_ecat_stm_boxes[4] = {
    box(4, t_init, nullptr, 0, 120, STM_INFO_BK),
    box(4, t_preop, nullptr, 1, 120, STM_INFO_BK),
    box(4, t_safeop, nullptr, 2, 120, STM_LIGHT_YELLOW),
    box(4, t_op, nullptr, 3, 120, STM_LIGHT_YELLOW),
};

// Holds the boxes that are coloured and shown for Profidrive. Ramp Off is absent, so state 8
// lights nothing here.
_Stm_Box* const KX2blk_prfdrv_stm_boxes[8] = {&prf_start,      &prf_inhibited,  &prf_ready,     &prf_switch_on,
                                              &prf_op_enabled, &prf_quick_stop, &prf_ramp_stop, &prf_fault};
_Stm_Box* const KX2blk_prfbus_stm_boxes[9] = {&prf_start,     &prf_inhibited,  &prf_ready,
                                              &prf_switch_on, &prf_op_enabled, &prf_quick_stop,
                                              &prf_ramp_stop, &prf_ramp_off,   &prf_fault};

// Here each key equals the array index. A box inserted in the middle would shift the keys that
// is_fault_box names for DS402.
_Stm_Box KX2blk_can_stm_boxes[9] = {
    box(5, t_start, nullptr, 0, 90, STM_INFO_BK),
    box(4, t_not_ready_to, t_switch_on, 1, 90, STM_INFO_BK),
    box(4, t_switch_on, t_disabled, 2, 90, STM_INFO_BK),
    box(4, t_ready_to, t_switching_on, 3, 90, STM_INFO_BK),
    box(4, t_switch_on, nullptr, 4, 90, STM_LIGHT_YELLOW),
    box(4, t_operation, t_enabled, 5, 90, STM_LIGHT_YELLOW),
    box(5, t_quick_stop, t_active, 6, 90, STM_LIGHT_YELLOW),
    box(5, t_fault, t_reaction_active, 7, 100, STM_LIGHT_YELLOW),
    box(4, t_fault, nullptr, 8, 60, STM_LIGHT_YELLOW),
};

namespace {
// The addresses of the boxes of an array, for the show operation.
template <std::size_t N>
std::array<_Stm_Box*, N> boxes_of(_Stm_Box (&boxes)[N])
{
    // The pointers refer to the caller's array, which must outlive the result; here these are the
    // static box tables.
    std::array<_Stm_Box*, N> a{};
    for (std::size_t i = 0; i < N; ++i)
        a[i] = &boxes[i];
    return a;
}
}  // namespace

void KX2blk_colour_stm_box(KX2stm kind, _Stm_Box& b, std::uint16_t state, std::uint16_t status, std::uint8_t online)
{
    const bool prf = kind == KX2stm::profidrive || kind == KX2stm::profibus;
    // The Profidrive and Profibus fault box follows bit 3 of the status word and ignores the
    // state. With state 2 and status 0x0008 both Ready for Switching On and Fault are lit; with
    // state 9 and that bit clear, neither is.
    const bool lit = prf && b.key == 9 ? (status & 0x08) != 0 : b.key == state;
    blk_stm_colour(b, online, lit, kind != KX2stm::ethercat && is_fault_box(kind, b.key));
}

// Colours all boxes before showing them, since the records still hold the colours of the previous
// call.
void KX2blk_show_mdb_state(Uimage* picture, std::uint16_t state, std::uint8_t online)
{
    for (_Stm_Box& b : KX2blk_mdb_stm_boxes)
        KX2blk_colour_stm_box(KX2stm::modbus, b, state, 0, online);
    // The temporary array of pointers lives until this call returns, so its data must not be kept
    // longer.
    blk_stm_show(picture, boxes_of(KX2blk_mdb_stm_boxes).data(), 8, online,
                 [](const Pen& p) { blk_stm_draw_mdb(p, KX2blk_mdb_stm_boxes, 8); });
}

void KX2blk_show_ecat_state(Uimage* picture, std::uint16_t state, std::uint8_t online)
{
    for (_Stm_Box& b : KX2blk_ecat_stm_boxes)
        KX2blk_colour_stm_box(KX2stm::ethercat, b, state, 0, online);
    // The count of 4 must match the box array, as draw_ecat uses the same four entries.
    blk_stm_show(picture, boxes_of(KX2blk_ecat_stm_boxes).data(), 4, online,
                 [](const Pen& p) { draw_ecat(p, KX2blk_ecat_stm_boxes); });
}

void KX2blk_show_prfdrv_state(Uimage* picture, std::uint16_t state, std::uint16_t status, std::uint8_t online)
{
    // Recolouring the full list on each call also removes what a Profibus drawing left in the
    // shared boxes.
    for (_Stm_Box* b : KX2blk_prfdrv_stm_boxes)
        KX2blk_colour_stm_box(KX2stm::profidrive, *b, state, status, online);
    blk_stm_show(picture, KX2blk_prfdrv_stm_boxes, 8, online, [](const Pen& p) { draw_prfdrv(p); });
}

void KX2blk_show_prfbus_state(Uimage* picture, std::uint16_t state, std::uint16_t status, std::uint8_t online)
{
    for (_Stm_Box* b : KX2blk_prfbus_stm_boxes)
        KX2blk_colour_stm_box(KX2stm::profibus, *b, state, status, online);
    // The count is 9 because Ramp Off belongs to this list; the lambda needs no boxes passed, as
    // draw_prfbus works on the shared records.
    blk_stm_show(picture, KX2blk_prfbus_stm_boxes, 9, online, [](const Pen& p) { draw_prfbus(p); });
}

void KX2blk_show_can_state(Uimage* picture, std::uint16_t state, std::uint8_t online)
{
    // The status is passed as 0 because only the Profidrive and Profibus fault box looks at it;
    // here the state alone lights a box.
    for (_Stm_Box& b : KX2blk_can_stm_boxes)
        KX2blk_colour_stm_box(KX2stm::ds402, b, state, 0, online);
    blk_stm_show(picture, boxes_of(KX2blk_can_stm_boxes).data(), 9, online,
                 [](const Pen& p) { blk_stm_draw_can(p, KX2blk_can_stm_boxes, 9); });
}
