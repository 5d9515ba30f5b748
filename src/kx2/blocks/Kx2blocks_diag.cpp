// The control-loop diagrams: speed, torque, gear box, position and cam.
#include "kx2/blocks/Kx2blocks_diag.h"

#include <cstring>

#include "blocks/Blklayout.h"
#include "core/Messaggi.h"
#include "blocks/Blkpics.h"

namespace {
using T3 = const char* const[3];

// The three entries are Italian, English and French, in that order, as in the message texts.
T3 t_aux = {"Velocit\u00e0 Aux", "Aux Speed", "Vitesse Aux"};
T3 t_main = {"Velocit\u00e0 Princ.", "Main Speed", "Vitesse Princ."};
T3 t_ramps = {"Rampe", "Ramps", "Rampes"};
T3 t_limit = {"Limite", "Limit", "Limite"};
T3 t_regulator = {"Regolatore", "Regulator", "R\u00e9gulateur"};
T3 t_filter = {"Filtro", "Filter", "Filtre"};
T3 t_notch = {"Notch", "Notch", "Notch"};
T3 t_iq = {"Filtro Iq", "Iq Filter", "Filtre Iq"};
T3 t_power = {"Potenza", "Power", "Puissance"};
T3 t_motor = {"Motore", "Motor", "Moteur"};
T3 t_positioner = {"Posizionatore", "Position", "Positionneur"};
T3 t_control = {"Controllo", "Control", "Commande"};
T3 t_gear_box = {"Asse Elettrico", "GearBox Mode", "Axe \u00c9lectrique"};
T3 t_cam = {"Camma Elettronica", "Eletronic Cam", "Eletronic Cam"};
T3 t_torque = {"Coppia", "Torque", "Couple"};
T3 s_plus = {"+", "+", "+"};
T3 s_minus = {"-", "-", "-"};

// A flat table grouped by language: the entry is language times row count plus row. English is
// language 1, so its row 2, "Torque Limit", is at 1 * 3 + 2 = 5.
const char* const aux_items[9] = {"Analogica",    "Interna",    "Limite Coppia",   "Analog",       "Inside",
                                  "Torque Limit", "Analogique", "Int\u00e9rieure", "Limite Couple"};
const char* const main_items3[9] = {"Analogica", "Interna",    "Frequenza",       "Analog",        "Inside",
                                    "Frequency", "Analogique", "Int\u00e9rieure", "Fr\u00e9quence"};
// Same grouping with four rows per language, so "Tab-Speed" is at 1 * 4 + 3 = 7. The row count in
// the record must be 4 whenever this table is used.
const char* const main_items4[12] = {"Analogica",  "Interna",         "Frequenza",      "Tab-Vel",
                                     "Analog",     "Inside",          "Frequency",      "Tab-Speed",
                                     "Analogique", "Int\u00e9rieure", "Fr\u00e9quence", "Tab-Vitesse"};
const char* const torque_items[6] = {"Analogica", "Interna", "Analog", "Inside", "Analogique", "Int\u00e9rieure"};

// The x value 2 appears twice so that the blue curve can jump from 0 to 100 as a vertical step;
// the red curve overshoots to 125 and settles at 100.
const double speed_x[24] = {0, 1, 2, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 18, 19, 20, 21, 22, 23};
const double speed_red[24] = {0,  0,  0,   0,   30,  60, 90, 120, 125, 120, 100, 95,
                              85, 95, 103, 108, 103, 96, 98, 103, 101, 100, 100, 100};
const double speed_blue[24] = {0,   0,   0,   100, 100, 100, 100, 100, 100, 100, 100, 100,
                               100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100};
// Here the doubled x is 3, which makes the step of the blue curve vertical. Its fall has no
// doubled x and slopes from 11 to 12.
const double current_x[24] = {0, 1, 2, 3, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 18, 19, 20, 21, 22, 23};
const double current_red[24] = {0,  -2, 4,  -3,  -3, 40, 90, 110, 95, 105, 94, 106,
                                95, 80, 40, -10, 5,  -6, 8,  -3,  4,  -3,  7,  0};
const double current_blue[24] = {0,   0, 0, 0, 100, 100, 100, 100, 100, 100, 100, 100,
                                 100, 0, 0, 0, 0,   0,   0,   0,   0,   0,   0,   0};
// No x is doubled: the blue curve is a ramp up to 90 at x 9, a flat part until 13 and a ramp down.
const double position_x[24] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 18, 19, 20, 21, 22, 23, 24};
const double position_red[24] = {0,  0,  15, 24, 35, 43, 55, 65, 72, 85, 96, 88,
                                 92, 90, 87, 77, 66, 56, 45, 34, 26, 15, 5,  0};
const double position_blue[24] = {0,  10, 20, 30, 40, 50, 60, 70, 80, 90, 90, 90,
                                  90, 90, 80, 70, 60, 50, 40, 30, 20, 10, 0,  0};

constexpr std::uint32_t PIC_OUTER = 0x02C0F0, PIC_INNER = 0xE2FEEF;

_Blk_Rec selector(std::uint16_t number, T3& title, const char* const* items, std::uint16_t n, std::int32_t bound,
                  blk_value_fn value, blk_action_fn change, std::int16_t w, std::int16_t h)
{
    _Blk_Rec b;
    b.kind = BLK_SELECTOR;
    // Only the address is taken, so it does not matter whether the family record in the other
    // source file has been initialised yet.
    b.family = &KX2blk_family;
    b.number = number;
    b.text1 = title;
    b.items = items;
    b.item_length = 15;
    b.item_count = n;
    b.position_count = n;
    b.font_size = 8;
    // Byte offset of the parameter in the image: the auxiliary speed selector is bound to 1594,
    // the same word KX2blk_layout_speed reads as its source.
    b.bound = bound;
    b.value_type = 2;
    b.interactive = 1;
    b.value = value;
    b.change = change;
    b.width = w;
    b.height = h;
    return b;
}

_Blk_Rec picture(std::uint16_t number, const char* const* t1, const char* const* t2, const QImage* (*pic)(),
                 std::int16_t w, std::int16_t h, bool interactive = true)
{
    // Titles are plain pointers so that either may be null. The picture length is not set here;
    // KX2blk_init_tables fills it in later.
    _Blk_Rec b;
    b.kind = BLK_PICTURE;
    b.number = number;
    b.text1 = t1;
    b.text2 = t2;
    b.picture = pic;
    b.outer = PIC_OUTER;
    b.inner = PIC_INNER;
    b.font_size = 9;
    b.interactive = interactive ? 1 : 0;
    b.width = w;
    b.height = h;
    return b;
}

_Blk_Rec chart(std::uint16_t number, T3& t1, T3& t2, const double* x, const double* red, const double* blue)
{
    _Blk_Rec b;
    b.kind = BLK_CHART;
    b.number = number;
    b.text1 = t1;
    b.text2 = t2;
    b.data1 = x;
    b.data2 = red;
    b.data3 = blue;
    // Must equal the length of the x, red and blue arrays, which hold 24 points each.
    b.position_count = 24;
    b.font_size = 10;
    b.interactive = 1;
    b.width = 90;
    b.height = 70;
    return b;
}

_Blk_Rec junction(std::uint16_t number, const char* const* ul, const char* const* ur, const char* const* lr)
{
    _Blk_Rec b;
    b.kind = BLK_JUNCTION;
    b.number = number;
    // The three signs belong to the upper left, upper right and lower right corners; null means no
    // sign there.
    b.text1 = ul;
    b.text2 = ur;
    b.sign3 = lr;
    b.outer = 0x000000;
    b.inner = 0xFFFFFF;
    b.text_colour = 0x000000;
    b.font_size = 14;
    b.width = 18;
    b.height = 18;
    return b;
}

std::uint16_t rd16(const std::uint8_t* p)
{
    std::uint16_t v;
    std::memcpy(&v, p, 2);
    return v;
}

// Each capacity equals the most blocks its layout places with all optional ones present. For speed
// that is 15, with the reference junction, ramps, notch and Iq filter; torque needs 6 and the
// three position kinds 13. A new block in a layout needs a longer list and a higher count in
// KX2blk_init_tables.
_Blk_Rec* speed_list[15];
_Blk_Rec* torque_list[6];
_Blk_Rec* gear_box_list[13];
_Blk_Rec* position_list[13];
_Blk_Rec* cam_list[13];

using Placer = Blk_placer;

// The common part after the speed junction: regulator, current limit, the filters
// present, current junction and regulator; returns the last block of the chain.
_Blk_Rec& current_chain(Placer& p, int cy, bool notch, bool iq)
{
    p.after(KX2blk_speed_reg, KX2blk_speed_junction, cy);
    p.after(KX2blk_current_limit, KX2blk_speed_reg, cy);
    // Tracks the block the next one attaches to, so a missing filter leaves no gap: with the Iq
    // filter alone, it follows the current limit directly.
    _Blk_Rec* last = &KX2blk_current_limit;
    if (notch) {
        p.after(KX2blk_notch, *last, cy);
        last = &KX2blk_notch;
    }
    if (iq) {
        p.after(KX2blk_iq_filter, *last, cy);
        last = &KX2blk_iq_filter;
    }
    p.after(KX2blk_current_junction, *last, cy);
    p.after(KX2blk_current_reg, KX2blk_current_junction, cy);
    // This is the block just before the current junction, not the regulator: the Iq filter if
    // present, else the notch, else the current limit.
    return *last;
}

void current_links(Placer& p, const _Blk_Rec& last_filter, bool notch, bool iq)
{
    // Needs the blocks already placed, and the same notch and iq values that current_chain was
    // given; otherwise links would run to a filter that is not in this diagram.
    p.band(KX2blk_speed_junction, KX2blk_speed_reg, BLK_RIGHT);
    p.band(KX2blk_speed_reg, KX2blk_current_limit, BLK_RIGHT);
    // Walks the optional filters in the same order as current_chain, so the bands follow the
    // placed chain.
    const _Blk_Rec* prev = &KX2blk_current_limit;
    if (notch) {
        p.band(*prev, KX2blk_notch, BLK_RIGHT);
        prev = &KX2blk_notch;
    }
    if (iq) {
        p.band(*prev, KX2blk_iq_filter, BLK_RIGHT);
        prev = &KX2blk_iq_filter;
    }
    (void)last_filter;
    p.arrow(*prev, KX2blk_current_junction, BLK_RIGHT);
    p.band(KX2blk_current_junction, KX2blk_current_reg, BLK_RIGHT);
    p.arrow(KX2blk_current_reg, KX2blk_power, BLK_DOWN);
    // Orange marks the feedback: the power stage returns to the current junction, closing the
    // current loop, and also feeds the motor.
    p.elbow(KX2blk_power, KX2blk_current_junction, BLK_LEFT, BLK_THIRD, BLK_ORANGE);
    p.elbow_arrow_two_thirds(KX2blk_power, KX2blk_motor);
}

// Power stage under the current regulator and the motor between it and the speed
// junction.
void place_power_motor(Placer& p, int gap)
{
    // Uses the position of the current regulator, so current_chain must have run first.
    p.at(KX2blk_power, KX2blk_current_reg.x, KX2blk_current_reg.y + KX2blk_current_reg.height + gap);
    // Shares the free width between speed junction and power stage into three gaps. With the
    // junction at x 300, the power stage at 700 and widths 90 and 70, g is (400 - 160) / 3 = 80,
    // and the motor goes to 700 - 90 - 80 - 10 = 520.
    const int g = ((KX2blk_power.x - KX2blk_speed_junction.x) - (KX2blk_motor.width + KX2blk_derivative.width)) / 3;
    p.at(KX2blk_motor, KX2blk_power.x - KX2blk_motor.width - g - 10,
         KX2blk_power.y + KX2blk_power.height / 2 - KX2blk_motor.height / 2);
}

// Gear box, position and cam: one layout after the first block.
int layout_position_kind(_Blk_Rec& first, QPainter* c, _Blk_Rec** list, std::uint16_t count, const std::uint8_t* image,
                         int index, int ox, int oy, bool draw)
{
    Placer p{c, list, count, index, ox, oy, draw};
    // Bits 0 and 1 of byte 1360 switch the two filters independently; a value of 2 shows the Iq
    // filter without the notch.
    const bool notch = image[1360] & 0x01, iq = image[1360] & 0x02;
    p.at(first, 0, 0);
    // The whole upper row is centred on the middle of the first block: 55 for the gear box and
    // positioner, 65 for the taller cam block.
    const int cy = first.height / 2;
    p.after(KX2blk_pos_junction, first, cy);
    p.after(KX2blk_pos_control, KX2blk_pos_junction, cy);
    p.after(KX2blk_speed_junction, KX2blk_pos_control, cy);
    const _Blk_Rec& last = current_chain(p, cy, notch, iq);
    place_power_motor(p, 65);
    _Blk_Rec& sj = KX2blk_speed_junction;
    // Centred under the speed junction, with its top edge halfway between the junction's bottom
    // and the motor's top. A junction bottom at 64 and a motor at 200 give y = 132. The motor must
    // therefore be placed before this.
    p.at(KX2blk_derivative, sj.x + sj.width / 2 - KX2blk_derivative.width / 2, (sj.y + sj.height + KX2blk_motor.y) / 2);
    p.arrow(first, KX2blk_pos_junction, BLK_RIGHT);
    p.band(KX2blk_pos_junction, KX2blk_pos_control, BLK_RIGHT);
    p.arrow(KX2blk_pos_control, sj, BLK_RIGHT);
    current_links(p, last, notch, iq);
    // The motor feeds two loops: straight back to the position junction, and through the
    // derivative block up to the speed junction.
    p.elbow(KX2blk_motor, KX2blk_pos_junction, BLK_LEFT, BLK_HALF, BLK_ORANGE);
    p.elbow(KX2blk_motor, KX2blk_derivative, BLK_LEFT, BLK_HALF, BLK_ORANGE);
    p.arrow(KX2blk_derivative, sj, BLK_UP, BLK_ORANGE);
    return p.finish();
}

}  // namespace

_Blk_Rec KX2blk_aux_speed = selector(1, t_aux, aux_items, 3, 1594, blk_get_value, blk_set_value, 110, 90);
// Starts with three rows; KX2blk_layout_speed changes it to the four-row form. Its change callback
// is the KX2 one, because a new source can also affect the main window's bus buttons.
_Blk_Rec KX2blk_main_speed = selector(0, t_main, main_items3, 3, 1592, blk_get_value, KX2blk_set_speed_ref, 110, 100);
// Bound to bit 0 of its parameter rather than to the whole word, which is why it has two rows and
// its own pair of access functions.
_Blk_Rec KX2blk_torque = selector(15, t_torque, torque_items, 2, 5364, blk_get_bit0, blk_set_bit0, 100, 70);
_Blk_Rec KX2blk_ramps = picture(9, t_ramps, nullptr, blkpic_ramps, 75, 75);
_Blk_Rec KX2blk_ref_junction = junction(6, nullptr, s_plus, s_plus);
_Blk_Rec KX2blk_speed_junction = junction(7, s_plus, nullptr, s_minus);
// Number 9 is shared by the ramps, both limits and both filters, so the number alone does not
// identify a block.
_Blk_Rec KX2blk_speed_limit = picture(9, t_limit, msg_speed, blkpic_limit, 75, 75);
_Blk_Rec KX2blk_speed_reg = chart(2, t_regulator, msg_speed, speed_x, speed_red, speed_blue);
_Blk_Rec KX2blk_current_limit = picture(9, t_limit, msg_current, blkpic_limit, 75, 75);
_Blk_Rec KX2blk_notch = picture(9, t_filter, t_notch, blkpic_notch, 75, 75);
_Blk_Rec KX2blk_iq_filter = picture(9, t_iq, nullptr, blkpic_iq_filter, 75, 75);
_Blk_Rec KX2blk_current_junction = junction(8, s_plus, nullptr, s_minus);
_Blk_Rec KX2blk_current_reg = chart(3, t_regulator, msg_current, current_x, current_red, current_blue);
_Blk_Rec KX2blk_power = picture(4, t_power, nullptr, blkpic_power, 90, 90);
_Blk_Rec KX2blk_motor = picture(5, t_motor, nullptr, blkpic_motor, 90, 90);
_Blk_Rec KX2blk_derivative = picture(13, nullptr, nullptr, blkpic_derivative, 70, 55, false);
_Blk_Rec KX2blk_positioner = picture(10, t_positioner, nullptr, blkpic_positioner, 125, 110);
_Blk_Rec KX2blk_pos_junction = junction(11, s_plus, nullptr, s_minus);
_Blk_Rec KX2blk_pos_control = chart(12, t_control, msg_position, position_x, position_red, position_blue);
_Blk_Rec KX2blk_gear_box = picture(14, t_gear_box, nullptr, blkpic_gear_box, 125, 110);
_Blk_Rec KX2blk_cam = picture(16, t_cam, nullptr, blkpic_cam, 130, 130);

// The position in the table is the control-mode word, 0 for speed up to 4 for cam, so the order
// must not change.
_Blk_Diag KX2blk_diagrams[KX2BLK_DIAGRAMS] = {
    {speed_list, KX2blk_layout_speed, 15},       {torque_list, KX2blk_layout_torque, 6},
    {gear_box_list, KX2blk_layout_gear_box, 13}, {position_list, KX2blk_layout_position, 13},
    {cam_list, KX2blk_layout_cam, 13},
};

// The word is unsigned, so one comparison is enough: 4 gives the cam diagram, while 5 or
// 0xFFFFFFFF gives null.
_Blk_Diag* KX2blk_diagram_of(std::uint32_t mode) { return mode < KX2BLK_DIAGRAMS ? &KX2blk_diagrams[mode] : nullptr; }

void KX2blk_init_tables()
{
    // The sizes are those passed to blk_bmp_length for the bitmap, not the drawn size of the
    // block: the ramps use 51 by 25 here but are drawn 75 by 75. A new picture block needs its own
    // row, or its length stays unset.
    const struct {
        _Blk_Rec* b;
        int w, h;
    } pics[] = {{&KX2blk_ramps, 51, 25},    {&KX2blk_speed_limit, 51, 26}, {&KX2blk_current_limit, 51, 26},
                {&KX2blk_notch, 50, 27},    {&KX2blk_iq_filter, 47, 27},   {&KX2blk_power, 55, 53},
                {&KX2blk_motor, 56, 28},    {&KX2blk_derivative, 47, 30},  {&KX2blk_positioner, 100, 64},
                {&KX2blk_gear_box, 61, 39}, {&KX2blk_cam, 66, 94}};
    for (const auto& p : pics)
        p.b->picture_length = std::uint32_t(blk_bmp_length(p.w, p.h));
    // Must agree with the lengths of the list arrays above; a larger count would let a layout be
    // given more room than its array has.
    const std::uint16_t counts[KX2BLK_DIAGRAMS] = {15, 6, 13, 13, 13};
    for (int i = 0; i < KX2BLK_DIAGRAMS; ++i)
        KX2blk_diagrams[i].count = counts[i];
}

void KX2blk_set_speed_ref_block()
{
    // Items and counts have to change together, because the count is also the stride between
    // languages. The height grows from 100 to 125 for the fourth row. Repeating the call changes
    // nothing further.
    KX2blk_main_speed.items = main_items4;
    KX2blk_main_speed.item_length = 15;
    KX2blk_main_speed.item_count = 4;
    KX2blk_main_speed.position_count = 4;
    KX2blk_main_speed.width = 110;
    KX2blk_main_speed.height = 125;
}

// Both limit blocks share one page. Junctions, the power stage and the derivative block get none
// here.
void KX2blk_bind_data_pages(const KX2blk_page_set& s)
{
    KX2blk_aux_speed.data_page = s.aux_speed;
    KX2blk_main_speed.data_page = s.main_speed;
    KX2blk_ramps.data_page = s.ramps;
    KX2blk_speed_limit.data_page = s.limits;
    KX2blk_current_limit.data_page = s.limits;
    KX2blk_speed_reg.data_page = s.speed_reg;
    KX2blk_notch.data_page = s.notch;
    KX2blk_iq_filter.data_page = s.iq_filter;
    KX2blk_current_reg.data_page = s.current_reg;
    KX2blk_motor.data_page = s.motor;
    KX2blk_positioner.data_page = s.positioner;
    KX2blk_pos_control.data_page = s.position_loop;
    KX2blk_gear_box.data_page = s.gear_box;
    KX2blk_cam.data_page = s.cam;
    KX2blk_torque.data_page = s.torque;
}

int KX2blk_layout_speed(QPainter* c, _Blk_Rec** list, std::uint16_t count, const std::uint8_t* image, int index, int ox,
                        int oy, bool draw)
{
    // Done before any block is placed, so the main selector already has its four rows and final
    // height when it is laid out.
    KX2blk_set_speed_ref_block();
    Placer p{c, list, count, index, ox, oy, draw};
    // Source 2 is the "Torque Limit" row of the auxiliary selector. The auxiliary reference then
    // acts on the current limit instead of being added to the speed, and the reference junction is
    // left out.
    const std::uint16_t source = rd16(image + 1594);
    // Bit 2 only changes how the auxiliary link is drawn, whereas bit 3 adds the ramps block to
    // the chain.
    const bool aux_active = image[1590] & 0x04, ramps = image[1590] & 0x08;
    const bool notch = image[1360] & 0x01, iq = image[1360] & 0x02;
    _Blk_Rec &aux = KX2blk_aux_speed, &main = KX2blk_main_speed, &sj = KX2blk_speed_junction;
    p.at(aux, 0, 0);
    // Centre line of the chain, midway between the two selectors. The auxiliary block is 90 high,
    // so cy is 130: the 18-pixel junction covers 121 to 139 and the main selector starts at 170,
    // leaving 31 pixels on either side.
    const int cy = aux.height + 40;
    const bool junction = source != 2;
    if (junction)
        p.at(KX2blk_ref_junction, aux.width / 2 - 9, cy - 9);
    p.at(main, 0, aux.height + 80);
    _Blk_Rec* before = &main;
    if (ramps) {
        // Placed by hand because the main selector lies below the centre line. Its right edge plus
        // 16 gives x 126, and half the block height above cy gives y 93.
        p.at(KX2blk_ramps, main.x + main.width + 16, cy - KX2blk_ramps.height / 2);
        before = &KX2blk_ramps;
    }
    p.after(KX2blk_speed_limit, *before, cy);
    p.after(sj, KX2blk_speed_limit, cy);
    const _Blk_Rec& last = current_chain(p, cy, notch, iq);
    place_power_motor(p, 35);
    // Repeats the gap from place_power_motor so that the derivative block continues the same
    // spacing to the left of the motor. A change to one formula must be made in the other as well.
    const int g = ((KX2blk_power.x - sj.x) - (KX2blk_motor.width + KX2blk_derivative.width)) / 3;
    p.at(KX2blk_derivative, KX2blk_motor.x - KX2blk_derivative.width - g,
         KX2blk_power.y + KX2blk_power.height / 2 - KX2blk_derivative.height / 2);
    // The block that receives the speed reference: the ramps when enabled, otherwise the speed
    // limit.
    _Blk_Rec* first = ramps ? &KX2blk_ramps : &KX2blk_speed_limit;
    if (ramps)
        p.band(KX2blk_ramps, KX2blk_speed_limit, BLK_RIGHT);
    p.arrow(KX2blk_speed_limit, sj, BLK_RIGHT);
    current_links(p, last, notch, iq);
    p.band(KX2blk_motor, KX2blk_derivative, BLK_LEFT, BLK_ORANGE);
    p.elbow(KX2blk_derivative, sj, BLK_LEFT, BLK_HALF, BLK_ORANGE);
    // An inactive auxiliary reference keeps its link, but white and dotted instead of solid green.
    const std::uint32_t aux_colour = aux_active ? BLK_GREEN : 0xFFFFFF;
    const Qt::PenStyle aux_pen = aux_active ? Qt::SolidLine : Qt::DotLine;
    if (junction) {
        p.arrow(aux, KX2blk_ref_junction, BLK_DOWN, aux_colour, aux_pen);
        p.arrow(main, KX2blk_ref_junction, BLK_UP);
        p.arrow(KX2blk_ref_junction, *first, BLK_RIGHT);
    } else {
        // Without the junction the two references part: the auxiliary one runs to the current
        // limit and the main one goes directly to the first block of the chain.
        p.elbow(aux, KX2blk_current_limit, BLK_RIGHT, BLK_HALF, aux_colour, aux_pen);
        p.elbow(main, *first, BLK_UP, BLK_HALF);
    }
    return p.finish();
}

int KX2blk_layout_torque(QPainter* c, _Blk_Rec** list, std::uint16_t count, const std::uint8_t* image, int index,
                         int ox, int oy, bool draw)
{
    Placer p{c, list, count, index, ox, oy, draw};
    // Only the Iq filter is optional in torque mode; the notch bit of the same byte has no effect
    // on this diagram.
    const bool iq = image[1360] & 0x02;
    _Blk_Rec& sel = KX2blk_torque;
    p.at(sel, 0, 0);
    const int cy = sel.height / 2;
    _Blk_Rec* prev = &sel;
    if (iq) {
        p.after(KX2blk_iq_filter, sel, cy);
        prev = &KX2blk_iq_filter;
    }
    p.after(KX2blk_current_junction, *prev, cy);
    p.after(KX2blk_current_reg, KX2blk_current_junction, cy);
    p.at(KX2blk_power, KX2blk_current_reg.x, KX2blk_current_reg.y + KX2blk_current_reg.height + 65);
    // There is no speed junction or derivative block to share the width with, so the motor stands
    // a fixed 25 pixels left of the current junction. A junction at x 300 puts it at 300 - 25 - 90
    // = 185.
    p.at(KX2blk_motor, KX2blk_current_junction.x - 25 - KX2blk_motor.width,
         KX2blk_power.y + KX2blk_power.height / 2 - KX2blk_motor.height / 2);
    if (iq) {
        p.band(sel, KX2blk_iq_filter, BLK_RIGHT);
        p.arrow(KX2blk_iq_filter, KX2blk_current_junction, BLK_RIGHT);
    } else {
        p.arrow(sel, KX2blk_current_junction, BLK_RIGHT);
    }
    p.band(KX2blk_current_junction, KX2blk_current_reg, BLK_RIGHT);
    p.arrow(KX2blk_current_reg, KX2blk_power, BLK_DOWN);
    p.elbow(KX2blk_power, KX2blk_current_junction, BLK_LEFT, BLK_THIRD, BLK_ORANGE);
    p.elbow_arrow_two_thirds(KX2blk_power, KX2blk_motor);
    return p.finish();
}

int KX2blk_layout_gear_box(QPainter* c, _Blk_Rec** list, std::uint16_t count, const std::uint8_t* image, int index,
                           int ox, int oy, bool draw)
{
    // Gear box, position and cam differ only in the first block passed on; a change in the shared
    // layout affects all three diagrams.
    return layout_position_kind(KX2blk_gear_box, c, list, count, image, index, ox, oy, draw);
}

int KX2blk_layout_position(QPainter* c, _Blk_Rec** list, std::uint16_t count, const std::uint8_t* image, int index,
                           int ox, int oy, bool draw)
{
    return layout_position_kind(KX2blk_positioner, c, list, count, image, index, ox, oy, draw);
}

int KX2blk_layout_cam(QPainter* c, _Blk_Rec** list, std::uint16_t count, const std::uint8_t* image, int index, int ox,
                      int oy, bool draw)
{
    return layout_position_kind(KX2blk_cam, c, list, count, image, index, ox, oy, draw);
}

namespace {
// After the records above: the start-up fill runs once their initial values are set.
struct InitTables {
    // Objects in one source file are initialised in order of definition. Moved above the records,
    // this would run first, and their own initialisers would then overwrite the picture lengths.
    InitTables() { KX2blk_init_tables(); }
} init_tables;
}  // namespace
