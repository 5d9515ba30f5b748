// KX1 state-machine drawings.
#include "kx1/blocks/Kx1blocks_stm.h"

#include "platform/Uix.h"

namespace {
using T3 = const char* const[3];
// Gives one text to all three languages, so that these captions have the same three-entry form as
// the translated ones.
#define SAME(name, text) T3 name = {text, text, text}
SAME(t_start, "Start");
SAME(t_not_ready_to, "Not Ready to");
SAME(t_switch_on, "Switch On");
SAME(t_disabled, "Disabled");
SAME(t_ready_to, "Ready to");
SAME(t_switching_on, "Switching On");
SAME(t_operation, "Operation");
SAME(t_enabled, "Enabled");
SAME(t_quick_stop, "Quick Stop");
SAME(t_active, "Active");
SAME(t_fault, "Fault");
SAME(t_reaction_active, "Reaction Active");
SAME(t_stop, "Stop");
SAME(t_halt, "Halt");
T3 t_rampa = {"Rampa", "Ramp", "Rampe"};
T3 t_fault_reaction = {"Fault reaction", "Fault reaction", "R\u00e9action d\u00e9faut"};
#undef SAME

constexpr std::uint16_t FRAMED = BLK_TEXT_BOX, ROUNDED = BLK_ROUND_BOX;

// Position starts at 0, 0 and the height is 35 for every box; only the width varies. `key` is the
// state number that lights the box, and `active` is the colour kept for that case.
constexpr _Stm_Box box(std::uint16_t kind, const char* const* l1, const char* const* l2, std::uint32_t key,
                       std::int16_t w, std::uint32_t active)
{
    return _Stm_Box{kind, l1, l2, key, CL_GRAY, CL_WHITE, active, CL_GRAY, 0, 0, w, 35};
}

// N comes from the array itself, so the pointer list and the loop always fit the table passed in.
template <std::size_t N>
void show(Uimage* image, _Stm_Box (&boxes)[N], std::uint16_t state, std::uint8_t online, std::uint32_t fault_a,
          std::uint32_t fault_b, void (*draw)(const Blk_stm_pen&))
{
    _Stm_Box* list[N];
    for (std::size_t i = 0; i < N; ++i) {
        _Stm_Box& b = boxes[i];
        // The fault mark depends on the key and not on the state. For the CANopen table in state
        // 8, box 8 is both current and fault, while box 7 is marked fault but not current.
        blk_stm_colour(b, online != 0, b.key == state, b.key == fault_a || b.key == fault_b);
        list[i] = &b;
    }
    blk_stm_show(image, list, int(N), online != 0, draw);
}
}  // namespace

// Each key equals its index, and the drawing routine gets the table by position, so the order must
// stay. States 0 to 3 light in STM_INFO_BK, and those from 4, Switch On, in STM_LIGHT_YELLOW.
_Stm_Box KX1blk_can_stm_boxes[9] = {
    box(ROUNDED, t_start, nullptr, 0, 90, STM_INFO_BK),
    box(FRAMED, t_not_ready_to, t_switch_on, 1, 90, STM_INFO_BK),
    box(FRAMED, t_switch_on, t_disabled, 2, 90, STM_INFO_BK),
    box(FRAMED, t_ready_to, t_switching_on, 3, 90, STM_INFO_BK),
    box(FRAMED, t_switch_on, nullptr, 4, 90, STM_LIGHT_YELLOW),
    box(FRAMED, t_operation, t_enabled, 5, 90, STM_LIGHT_YELLOW),
    box(ROUNDED, t_quick_stop, t_active, 6, 90, STM_LIGHT_YELLOW),
    box(ROUNDED, t_fault, t_reaction_active, 7, 100, STM_LIGHT_YELLOW),
    box(FRAMED, t_fault, nullptr, 8, 60, STM_LIGHT_YELLOW),
};

// The numbering differs from the CANopen table: Switch On is 2 here and 4 there, so a state number
// has meaning for its own table alone.
_Stm_Box KX1blk_mdb_stm_boxes[8] = {
    box(ROUNDED, t_start, nullptr, 0, 90, STM_INFO_BK),
    box(FRAMED, t_switch_on, t_disabled, 1, 90, STM_INFO_BK),
    box(FRAMED, t_switch_on, nullptr, 2, 90, STM_LIGHT_YELLOW),
    box(FRAMED, t_operation, t_enabled, 3, 90, STM_LIGHT_YELLOW),
    box(ROUNDED, t_rampa, t_stop, 4, 50, STM_LIGHT_YELLOW),
    box(ROUNDED, t_rampa, t_halt, 5, 50, STM_LIGHT_YELLOW),
    box(ROUNDED, t_fault_reaction, nullptr, 6, 100, STM_LIGHT_YELLOW),
    box(FRAMED, t_fault, nullptr, 7, 60, STM_LIGHT_YELLOW),
};

// 7 and 8 are the keys of the two fault boxes. The lambda captures nothing, because `show` takes a
// plain function pointer; it therefore names the table and its size again, and both must follow a
// change of the table.
void KX1blk_show_can_state(Uimage* image, std::uint16_t state, std::uint8_t online)
{
    show(image, KX1blk_can_stm_boxes, state, online, 7, 8,
         [](const Blk_stm_pen& p) { blk_stm_draw_can(p, KX1blk_can_stm_boxes, 9); });
}

void KX1blk_show_mdb_state(Uimage* image, std::uint16_t state, std::uint8_t online)
{
    show(image, KX1blk_mdb_stm_boxes, state, online, 6, 7,
         [](const Blk_stm_pen& p) { blk_stm_draw_mdb(p, KX1blk_mdb_stm_boxes, 8); });
}
