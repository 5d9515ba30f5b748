// Fieldbus state-machine drawings.
#include "kx2/blocks/Kx2blocks_stm.h"

#include <QPainter>

#include "platform/Uimage.h"
#include "platform/Uix.h"

namespace {
using T3 = const char* const[3];
#define SAME(name, text) T3 name = {text, text, text}
SAME(t_start, "Start");
SAME(t_switch_on, "Switch On");
SAME(t_disabled, "Disabled");
SAME(t_operation, "Operation");
SAME(t_enabled, "Enabled");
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

constexpr std::uint32_t ARROW_ON = 0xB6F0B5, ARROW_OFF = 0xDFDFDF;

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
_Stm_Box prf_ramp_off = box(5, t_ramp, t_off, 8, 45, STM_LIGHT_YELLOW);
_Stm_Box prf_fault = box(4, t_fault, nullptr, 9, 60, STM_LIGHT_YELLOW);

void below(_Stm_Box& b, const _Stm_Box& x, int g)
{
    b.x = 0;
    b.y = std::int16_t(x.y + x.height + g);
}
void right_of(_Stm_Box& b, const _Stm_Box& x, int g)
{
    b.y = x.y;
    b.x = std::int16_t(x.x + x.width + g);
}

// Arrows of one drawing pass.
struct Pen {
    QPainter* c;
    int ox, oy;
    bool draw;
    std::uint32_t colour;
    void S(const _Stm_Box& a, const _Stm_Box& b, int s, int p) const
    {
        if (draw)
            KX2blk_box_link_arrow(*c, &a, &b, s, p, 5, colour, ox, oy);
    }
    void E(const _Stm_Box& a, const _Stm_Box& b, int s, int pa, int pb) const
    {
        if (draw)
            KX2blk_box_link_elbow(*c, &a, &b, s, pa, pb, 5, colour, ox, oy);
    }
    void D(const _Stm_Box& a, const _Stm_Box& b, int s, int pa, int pb, int d) const
    {
        if (draw)
            KX2blk_box_link_path(*c, &a, &b, s, pa, pb, 5, d, colour, ox, oy);
    }
    void box(const _Stm_Box& b) const
    {
        if (draw)
            KX2blk_box_draw(*c, &b, ox, oy);
    }
};

void draw_mdb(const Pen& p, _Stm_Box* b)
{
    _Stm_Box &start = b[0], &sod = b[1], &son = b[2], &oe = b[3], &halt = b[4], &stop = b[5], &fr = b[6], &fault = b[7];
    start.x = 0, start.y = 0;
    p.box(start);
    below(sod, start, 35);
    p.box(sod);
    p.S(start, sod, 3, 1);
    below(son, sod, 35);
    p.box(son);
    p.S(sod, son, 3, 0);
    p.S(son, sod, 2, 2);
    stop.y = std::int16_t(son.y + son.height + 15);
    stop.x = std::int16_t(2 * son.width / 3 - stop.width / 2);
    p.box(stop);
    p.S(stop, son, 2, 1);
    below(oe, stop, 15);
    p.box(oe);
    p.S(son, oe, 3, 0);
    p.S(oe, stop, 2, 2);
    p.D(oe, sod, 0, 1, 1, 30);
    halt.y = son.y;
    halt.x = std::int16_t(oe.x + oe.width + 35);
    p.box(halt);
    p.E(oe, halt, 1, 2, 2);
    p.E(halt, oe, 3, 0, 0);
    p.E(halt, sod, 2, 1, 2);
    right_of(fr, start, 60);
    p.box(fr);
    fault.y = std::int16_t(sod.y - sod.height / 4);
    fault.x = std::int16_t(fr.x + (fr.width - fault.width) / 2);
    p.box(fault);
    p.S(fr, fault, 3, 1);
    p.S(fault, sod, 0, 1);
}

void draw_ecat(const Pen& p, _Stm_Box* b)
{
    _Stm_Box &init = b[0], &pre = b[1], &safe = b[2], &op = b[3];
    init.x = 0, init.y = 0;
    below(pre, init, 20);
    below(safe, pre, 20);
    below(op, safe, 20);
    for (int i = 0; i < 4; ++i)
        p.box(b[i]);
    p.S(init, pre, 3, 0);
    p.S(pre, init, 2, 2);
    p.S(pre, safe, 3, 0);
    p.S(safe, pre, 2, 2);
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
    prf_start.x = 0, prf_start.y = 0;
    p.box(prf_start);
    below(prf_inhibited, prf_start, 15);
    p.box(prf_inhibited);
    p.S(prf_start, prf_inhibited, 3, 1);
    below(prf_ready, prf_inhibited, 15);
    p.box(prf_ready);
    p.S(prf_inhibited, prf_ready, 3, 0);
    p.S(prf_ready, prf_inhibited, 2, 2);
    below(prf_switch_on, prf_ready, 15);
    p.box(prf_switch_on);
    p.S(prf_ready, prf_switch_on, 3, 0);
    p.S(prf_switch_on, prf_ready, 2, 2);
}

void draw_prfdrv(const Pen& p)
{
    prf_top(p);
    right_of(prf_ramp_stop, prf_switch_on, 10);
    p.box(prf_ramp_stop);
    p.E(prf_op_enabled, prf_ramp_stop, 1, 0, 0);
    p.E(prf_ramp_stop, prf_op_enabled, 3, 2, 1);
    p.E(prf_ramp_stop, prf_ready, 2, 1, 1);
    right_of(prf_quick_stop, prf_ramp_stop, 10);
    p.box(prf_quick_stop);
    p.E(prf_op_enabled, prf_quick_stop, 1, 2, 1);
    p.E(prf_quick_stop, prf_inhibited, 2, 1, 2);
    p.S(prf_ramp_stop, prf_quick_stop, 1, 1);
    below(prf_op_enabled, prf_switch_on, 15);
    p.box(prf_op_enabled);
    p.S(prf_switch_on, prf_op_enabled, 3, 0);
    p.S(prf_op_enabled, prf_switch_on, 2, 2);
    p.D(prf_op_enabled, prf_inhibited, 0, 2, 1, 35);
    p.D(prf_op_enabled, prf_ready, 0, 0, 1, 20);
    right_of(prf_fault, prf_start, 40);
    p.box(prf_fault);
    p.E(prf_fault, prf_inhibited, 3, 1, 0);
}

void draw_prfbus(const Pen& p)
{
    prf_top(p);
    right_of(prf_ramp_off, prf_switch_on, 10);
    p.box(prf_ramp_off);
    p.E(prf_op_enabled, prf_ramp_off, 1, 0, 1);
    p.E(prf_ramp_off, prf_ready, 2, 1, 1);
    right_of(prf_quick_stop, prf_ramp_off, 10);
    p.box(prf_quick_stop);
    p.E(prf_op_enabled, prf_quick_stop, 1, 2, 1);
    p.E(prf_quick_stop, prf_inhibited, 2, 1, 2);
    prf_ramp_stop.y = std::int16_t(prf_switch_on.y + prf_switch_on.height + 15);
    prf_ramp_stop.x = std::int16_t(prf_switch_on.x + 2 * prf_switch_on.width / 3 - prf_ramp_stop.width / 2);
    p.box(prf_ramp_stop);
    p.S(prf_ramp_stop, prf_switch_on, 2, 1);
    prf_op_enabled.x = 0;
    prf_op_enabled.y = std::int16_t(prf_switch_on.y + prf_switch_on.height + prf_ramp_stop.height + 30);
    p.box(prf_op_enabled);
    p.S(prf_switch_on, prf_op_enabled, 3, 0);
    p.S(prf_op_enabled, prf_ramp_stop, 2, 2);
    p.D(prf_op_enabled, prf_inhibited, 0, 2, 1, 35);
    p.D(prf_op_enabled, prf_ready, 0, 0, 1, 20);
    right_of(prf_fault, prf_start, 40);
    p.box(prf_fault);
    p.E(prf_fault, prf_inhibited, 3, 1, 0);
}

void draw_can(const Pen& p, _Stm_Box* b)
{
    _Stm_Box &start = b[0], &nr = b[1], &sod = b[2], &rts = b[3], &son = b[4], &oe = b[5], &qs = b[6], &fra = b[7],
             &fault = b[8];
    start.x = 0, start.y = 0;
    p.box(start);
    below(nr, start, 15);
    p.box(nr);
    p.S(start, nr, 3, 1);
    below(sod, nr, 15);
    p.box(sod);
    p.S(nr, sod, 3, 1);
    below(rts, sod, 15);
    p.box(rts);
    p.S(sod, rts, 3, 0);
    p.S(rts, sod, 2, 2);
    below(son, rts, 15);
    p.box(son);
    p.S(rts, son, 3, 0);
    p.S(son, rts, 2, 2);
    p.D(son, sod, 1, 1, 2, 35);
    below(oe, son, 15);
    p.box(oe);
    p.S(son, oe, 3, 0);
    p.S(oe, son, 2, 2);
    p.D(oe, sod, 0, 2, 1, 35);
    p.D(oe, rts, 0, 0, 1, 20);
    right_of(qs, oe, 30);
    p.box(qs);
    p.S(oe, qs, 1, 0);
    p.S(qs, oe, 0, 2);
    p.E(qs, sod, 2, 1, 1);
    right_of(fra, start, 30);
    p.box(fra);
    fault.y = std::int16_t(fra.y + fra.height + 15);
    fault.x = std::int16_t(fra.x + (fra.width - fault.width) / 2);
    p.box(fault);
    p.S(fra, fault, 3, 1);
    p.E(fault, sod, 3, 1, 0);
}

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

// Colour, measure, centre and draw: the drawing routine runs twice, first only to
// place the boxes.
template <class Draw, class Boxes>
void show(Uimage* picture, KX2stm kind, Boxes boxes, int n, std::uint16_t state, std::uint16_t status,
          std::uint8_t online, Draw draw)
{
    for (int i = 0; i < n; ++i)
        KX2blk_colour_stm_box(kind, *boxes(i), state, status, online);
    draw(Pen{nullptr, 0, 0, false, 0});
    GRect u{0, 0, 0, 0};
    for (int i = 0; i < n; ++i) {
        const GRect r = KX2blk_box_rect(boxes(i), 0, 0);
        u.left = std::min(u.left, r.left);
        u.top = std::min(u.top, r.top);
        u.right = std::max(u.right, r.right);
        u.bottom = std::max(u.bottom, r.bottom);
    }
    if (!picture)
        return;
    QImage& img = picture->picture();
    // A picture smaller than the drawing shows its upper left part.
    auto half = [](int v) { return v >= 0 ? v / 2 : -((1 - v) / 2); };
    const int ox = std::max(0, half(img.width() - (u.right - u.left)));
    const int oy = std::max(0, half(img.height() - (u.bottom - u.top)));
    {
        QPainter c(&img);
        c.fillRect(img.rect(), picture->palette().color(QPalette::Window));
        draw(Pen{&c, ox, oy, true, online ? ARROW_ON : ARROW_OFF});
    }
    picture->update();
}
}  // namespace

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

_Stm_Box KX2blk_ecat_stm_boxes[4] = {
    box(4, t_init, nullptr, 0, 120, STM_INFO_BK),
    box(4, t_preop, nullptr, 1, 120, STM_INFO_BK),
    box(4, t_safeop, nullptr, 2, 120, STM_LIGHT_YELLOW),
    box(4, t_op, nullptr, 3, 120, STM_LIGHT_YELLOW),
};

_Stm_Box* const KX2blk_prfdrv_stm_boxes[8] = {&prf_start,      &prf_inhibited,  &prf_ready,     &prf_switch_on,
                                              &prf_op_enabled, &prf_quick_stop, &prf_ramp_stop, &prf_fault};
_Stm_Box* const KX2blk_prfbus_stm_boxes[9] = {&prf_start,     &prf_inhibited,  &prf_ready,
                                              &prf_switch_on, &prf_op_enabled, &prf_quick_stop,
                                              &prf_ramp_stop, &prf_ramp_off,   &prf_fault};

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

void KX2blk_colour_stm_box(KX2stm kind, _Stm_Box& b, std::uint16_t state, std::uint16_t status, std::uint8_t online)
{
    if (!online) {
        b.frame = CL_GRAY;
        b.inner = CL_WHITE;
        b.text_colour = CL_GRAY;
        return;
    }
    const bool prf = kind == KX2stm::profidrive || kind == KX2stm::profibus;
    const bool lit = prf && b.key == 9 ? (status & 0x08) != 0 : b.key == state;
    if (lit) {
        b.frame = CL_RED;
        b.inner = b.active_inner;
        b.text_colour = kind != KX2stm::ethercat && is_fault_box(kind, b.key) ? CL_RED : CL_BLUE;
    } else {
        b.frame = STM_AMBER;
        b.inner = CL_WHITE;
        b.text_colour = b.kind == 4 ? CL_NAVY : CL_BLACK;
    }
}

void KX2blk_show_mdb_state(Uimage* picture, std::uint16_t state, std::uint8_t online)
{
    show(
        picture, KX2stm::modbus, [](int i) { return &KX2blk_mdb_stm_boxes[i]; }, 8, state, 0, online,
        [](const Pen& p) { draw_mdb(p, KX2blk_mdb_stm_boxes); });
}

void KX2blk_show_ecat_state(Uimage* picture, std::uint16_t state, std::uint8_t online)
{
    show(
        picture, KX2stm::ethercat, [](int i) { return &KX2blk_ecat_stm_boxes[i]; }, 4, state, 0, online,
        [](const Pen& p) { draw_ecat(p, KX2blk_ecat_stm_boxes); });
}

void KX2blk_show_prfdrv_state(Uimage* picture, std::uint16_t state, std::uint16_t status, std::uint8_t online)
{
    show(
        picture, KX2stm::profidrive, [](int i) { return KX2blk_prfdrv_stm_boxes[i]; }, 8, state, status, online,
        [](const Pen& p) { draw_prfdrv(p); });
}

void KX2blk_show_prfbus_state(Uimage* picture, std::uint16_t state, std::uint16_t status, std::uint8_t online)
{
    show(
        picture, KX2stm::profibus, [](int i) { return KX2blk_prfbus_stm_boxes[i]; }, 9, state, status, online,
        [](const Pen& p) { draw_prfbus(p); });
}

void KX2blk_show_can_state(Uimage* picture, std::uint16_t state, std::uint8_t online)
{
    show(
        picture, KX2stm::ds402, [](int i) { return &KX2blk_can_stm_boxes[i]; }, 9, state, 0, online,
        [](const Pen& p) { draw_can(p, KX2blk_can_stm_boxes); });
}
