// The KX1 control diagrams and their view.
#include "kx1/blocks/Kx1blocks.h"

#include <QPainter>
#include <cstring>

#include "blocks/Blklayout.h"
#include "blocks/Blkpics.h"
#include "controls/Utxgraph.h"
#include "core/Globvar.h"
#include "core/Messaggi.h"
#include "link/Sercom.h"
#include "platform/Uimage.h"
#include "platform/Uix.h"

namespace {
using T3 = const char* const[3];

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
T3 t_gear_box = {"Asse Elettrico", "GearBox Mode", "Axe \u00c9lectrique"};
T3 t_torque = {"Coppia", "Torque", "Couple"};
T3 s_plus = {"+", "+", "+"};
T3 s_minus = {"-", "-", "-"};

// Row texts, language-major.
const char* const aux_items[9] = {"Analogica",    "Interna",    "Limite Coppia",   "Analog",       "Inside",
                                  "Torque Limit", "Analogique", "Int\u00e9rieure", "Limite Couple"};
const char* const main_items[9] = {"Analogica", "Interna",    "Frequenza",       "Analog",        "Inside",
                                   "Frequency", "Analogique", "Int\u00e9rieure", "Fr\u00e9quence"};
// With two items per language, item i of language l is at 2 * l + i: English "Inside" is 2 * 1 + 1
// = 3. This is not the item-major order that kx1_combo expects, so the tables cannot be swapped
// between the two.
const char* const torque_items[6] = {"Analogica", "Interna", "Analog", "Inside", "Analogique", "Int\u00e9rieure"};

// x holds 2 twice, at indexes 2 and 3, where speed_blue goes from 0 to 100; the repeated x makes
// that step vertical instead of sloping. The three arrays of a chart are parallel, so a point must
// be added to or removed from all of them at the same index.
const double speed_x[24] = {0, 1, 2, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 18, 19, 20, 21, 22, 23};
const double speed_red[24] = {0,  0,  0,   0,   30,  60, 90, 120, 125, 120, 100, 95,
                              85, 95, 103, 108, 103, 96, 98, 103, 101, 100, 100, 100};
const double speed_blue[24] = {0,   0,   0,   100, 100, 100, 100, 100, 100, 100, 100, 100,
                               100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100};
// Here the repeated x is 3, at indexes 3 and 4, to match the rise of current_blue. Its fall has no
// repeated x and so slopes from 100 at x = 11 to 0 at x = 12.
const double current_x[24] = {0, 1, 2, 3, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 18, 19, 20, 21, 22, 23};
const double current_red[24] = {0,  -2, 4,  -3,  -3, 40, 90, 110, 95, 105, 94, 106,
                                95, 80, 40, -10, 5,  -6, 8,  -3,  4,  -3,  7,  0};
const double current_blue[24] = {0,   0, 0, 0, 100, 100, 100, 100, 100, 100, 100, 100,
                                 100, 0, 0, 0, 0,   0,   0,   0,   0,   0,   0,   0};
const double position_x[24] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 18, 19, 20, 21, 22, 23, 24};
const double position_red[24] = {0,  0,  15, 24, 35, 43, 55, 65, 72, 85, 96, 88,
                                 92, 90, 87, 77, 66, 56, 45, 34, 26, 15, 5,  0};
const double position_blue[24] = {0,  10, 20, 30, 40, 50, 60, 70, 80, 90, 90, 90,
                                  90, 90, 80, 70, 60, 50, 40, 30, 20, 10, 0,  0};

constexpr std::uint32_t PIC_OUTER = 0x02C0F0, PIC_INNER = 0xE2FEEF;

// ---- family -------------------------------------------------------------------------------
int current_image() { return Qx.kx1.cur_image == 1 ? 1 : 0; }
// An index other than 1 falls back to image 0, as in current_image, so par is indexed with 0 or 1
// alone.
std::uint8_t* image_of(int index) { return kx1par_bytes(Qx.kx1.par[index == 1 ? 1 : 0]); }
bool drive_editable(const std::uint8_t* field)
{
    // Both conditions must hold: the link has flagged the drive compatible, and the field is
    // writable in the main window's present edit state. The flags are loaded anew on each call, so
    // the answer follows the link.
    return (Qx.kx1.link.flags.load() & KX1_LINK_COMPATIBLE) && utxgraph_par_writable(field, Qx.kx1.main.edit_state);
}
void write(void* field) { KX1ser_write_par_cfg(field); }

// What every block of the diagrams sets: kind, texts, font, size, the family.
_Blk_Rec block(std::uint16_t kind, const char* const* t1, const char* const* t2, std::uint16_t font_size,
               std::int16_t w, std::int16_t h)
{
    _Blk_Rec b;
    b.kind = kind;
    b.text1 = t1;
    b.text2 = t2;
    b.font_size = font_size;
    b.width = w;
    b.height = h;
    b.family = &KX1blk_family;
    return b;
}

// `bound` is the image offset of the field that the value and change functions work on. `n` must
// be the number of items per language, not the length of the table: 3 for the nine entries of
// aux_items. `redraw` is 1 just for the auxiliary speed, the one selector whose value changes
// which blocks KX1blk_draw_speed places.
_Blk_Rec selector(std::uint16_t redraw, T3& title, const char* const* items, std::uint16_t n, std::int32_t bound,
                  blk_value_fn value, blk_action_fn change, std::int16_t w, std::int16_t h)
{
    _Blk_Rec b = block(BLK_SELECTOR, title, nullptr, 8, w, h);
    b.number = redraw;
    b.items = items;
    b.item_length = 15;
    b.item_count = n;
    b.position_count = n;
    b.tracked = 0;
    b.bound = bound;
    b.value_type = 2;
    b.interactive = 1;
    b.value = value;
    b.change = change;
    return b;
}

// Passing false for `hover` leaves the block non-interactive; the encoder, which also gets no data
// page, is the one that does so.
_Blk_Rec picture(const char* const* t1, const char* const* t2, const QImage* (*pic)(), std::int16_t w, std::int16_t h,
                 bool hover = true)
{
    _Blk_Rec b = block(BLK_PICTURE, t1, t2, 9, w, h);
    b.picture = pic;
    b.outer = PIC_OUTER;
    b.inner = PIC_INNER;
    b.interactive = hover ? 1 : 0;
    return b;
}

// The record keeps the three pointers and does not copy the points, so the arrays must live as
// long as the block and hold the 24 entries given as position_count.
_Blk_Rec regulator(T3& t1, const char* const* t2, const double* x, const double* red, const double* blue)
{
    _Blk_Rec b = block(BLK_CHART, t1, t2, 10, 90, 70);
    b.data1 = x;
    b.data2 = red;
    b.data3 = blue;
    b.position_count = 24;
    b.interactive = 1;
    return b;
}

// The sign positions follow the sides from which the links arrive. KX1blk_speed_sum has a plus at
// the upper left for the reference coming from the left and a minus at the lower right for the
// feedback.
_Blk_Rec sum(const char* const* upper_left, const char* const* upper_right, const char* const* lower_right)
{
    _Blk_Rec b = block(BLK_JUNCTION, upper_left, upper_right, 14, 18, 18);
    b.sign3 = lower_right;
    b.outer = 0x000000;
    b.inner = 0xFFFFFF;
    b.text_colour = 0x000000;
    return b;
}

std::uint16_t rd16(const std::uint8_t* image, std::uint16_t offset)
{
    // Copying the bytes avoids a misaligned or wrongly typed access into the byte image. There is
    // no bounds check, so an offset must leave two bytes inside the image.
    std::uint16_t v;
    std::memcpy(&v, image + offset, 2);
    return v;
}

// Each list has one slot per block its diagram can place with every option on. The speed diagram
// reaches 15 with reference sum, ramps, notch and Iq filter; torque reaches 6 with the Iq filter;
// the two position kinds reach 13. A block added to a layout needs a larger list here and the same
// count in KX1blk_diagrams.
_Blk_Rec* speed_list[15];
_Blk_Rec* torque_list[6];
_Blk_Rec* gear_box_list[13];
_Blk_Rec* position_list[13];

// After the speed sum: regulator, current limit, the filters that are on, current sum
// and regulator; links drawn by current_links.
void current_chain(Blk_placer& p, int line, bool notch, bool iq)
{
    p.after(KX1blk_speed_reg, KX1blk_speed_sum, line);
    p.after(KX1blk_current_limit, KX1blk_speed_reg, line);
    // `last` is the block the next one is placed after, so a filter that is off leaves no hole.
    // With notch off and iq on, the Iq filter follows the current limit and the current sum
    // follows the Iq filter.
    _Blk_Rec* last = &KX1blk_current_limit;
    if (notch) {
        p.after(KX1blk_notch, *last, line);
        last = &KX1blk_notch;
    }
    if (iq) {
        p.after(KX1blk_iq_filter, *last, line);
        last = &KX1blk_iq_filter;
    }
    p.after(KX1blk_current_sum, *last, line);
    p.after(KX1blk_current_reg, KX1blk_current_sum, line);
}

// Needs the same `notch` and `iq` as current_chain, or it would link to a filter that this layout
// did not place. It also reads the power stage and the motor, so place_power_motor must run first.
void current_links(Blk_placer& p, bool notch, bool iq)
{
    p.band(KX1blk_speed_sum, KX1blk_speed_reg, BLK_RIGHT);
    p.band(KX1blk_speed_reg, KX1blk_current_limit, BLK_RIGHT);
    const _Blk_Rec* prev = &KX1blk_current_limit;
    if (notch) {
        p.band(*prev, KX1blk_notch, BLK_RIGHT);
        prev = &KX1blk_notch;
    }
    if (iq) {
        p.band(*prev, KX1blk_iq_filter, BLK_RIGHT);
        prev = &KX1blk_iq_filter;
    }
    p.arrow(*prev, KX1blk_current_sum, BLK_RIGHT);
    p.band(KX1blk_current_sum, KX1blk_current_reg, BLK_RIGHT);
    p.arrow(KX1blk_current_reg, KX1blk_power, BLK_DOWN);
    // The orange links carry feedback: here the current measured at the power stage goes back to
    // the minus input of the current sum.
    p.elbow(KX1blk_power, KX1blk_current_sum, BLK_LEFT, BLK_THIRD, BLK_ORANGE);
    p.elbow_arrow_two_thirds(KX1blk_power, KX1blk_motor);
}

// Power stage under the current regulator, the motor between it and the speed sum; the
// share K of the space left.
int place_power_motor(Blk_placer& p, int gap)
{
    _Blk_Rec &power = KX1blk_power, &motor = KX1blk_motor;
    // Reads the position of the current regulator and, below, of the speed sum, so current_chain
    // and the placing of the speed sum must come before this call.
    p.at(power, KX1blk_current_reg.x, KX1blk_current_reg.y + KX1blk_current_reg.height + gap);
    // The width between the speed sum and the power stage, less motor and encoder, is split into
    // three gaps. For a distance of 400 that is (400 - 90 - 70) / 3 = 80, and the motor then
    // starts 90 + 80 + 10 = 180 left of the power stage. KX1blk_draw_speed uses the returned gap
    // for the encoder.
    const int k = (power.x - KX1blk_speed_sum.x - motor.width - KX1blk_encoder.width) / 3;
    p.at(motor, power.x - motor.width - k - 10, power.y + power.height / 2 - motor.height / 2);
    return k;
}

// Electric axis and positioner: the same loop after their first block.
int draw_position_kind(_Blk_Rec& first, QPainter* c, _Blk_Rec** list, std::uint16_t count, const std::uint8_t* image,
                       int index, int ox, int oy, bool draw)
{
    Blk_placer p{c, list, count, index, ox, oy, draw};
    const std::uint16_t filters = rd16(image, KX1BLK_FILTERS);
    const bool notch = filters & 1u, iq = filters & 2u;
    p.at(first, 0, 0);
    // Both possible first blocks are 110 high, so the signal line runs at y = 55 and the rest of
    // the chain is placed along it.
    const int line = first.height / 2;
    p.after(KX1blk_position_sum, first, line);
    p.after(KX1blk_position_reg, KX1blk_position_sum, line);
    p.after(KX1blk_speed_sum, KX1blk_position_reg, line);
    current_chain(p, line, notch, iq);
    // The returned gap is not used, because in this layout the encoder stands below the speed sum
    // and not in the motor's row.
    place_power_motor(p, 65);
    _Blk_Rec &ss = KX1blk_speed_sum, &enc = KX1blk_encoder, &motor = KX1blk_motor;
    // Centred horizontally on the speed sum, so that the arrow from encoder to sum runs straight
    // up. Vertically it is the encoder's top edge that lies halfway between the bottom of the sum
    // and the top of the motor.
    p.at(enc, ss.x + ss.width / 2 - enc.width / 2, (ss.y + ss.height + motor.y) / 2);
    p.arrow(first, KX1blk_position_sum, BLK_RIGHT);
    p.band(KX1blk_position_sum, KX1blk_position_reg, BLK_RIGHT);
    p.arrow(KX1blk_position_reg, ss, BLK_RIGHT);
    current_links(p, notch, iq);
    // The motor closes two loops: directly to the position sum, and through the encoder to the
    // speed sum.
    p.elbow(motor, KX1blk_position_sum, BLK_LEFT, BLK_HALF, BLK_ORANGE);
    p.elbow(motor, enc, BLK_LEFT, BLK_HALF, BLK_ORANGE);
    p.arrow(enc, ss, BLK_UP, BLK_ORANGE);
    // These fills bypass the placer, so the draw flag and a null painter have to be tested here.
    if (draw && c) {
        // Close the corner where the two motor feedback arrows part.
        const GRect er = blk_block_rect(&enc, ox, oy), mr = blk_block_rect(&motor, ox, oy);
        const int ex = (er.left + er.right) / 2, my = (mr.top + mr.bottom) / 2;
        // Vertical piece, nine pixels wide from ex - 4 to ex + 4. With er.bottom = 160 and my =
        // 200 it starts at 180 and is 200 + 4 - 160 - 20 = 24 high, so it ends at row 203.
        c->fillRect(QRect(ex - 4, er.bottom + 20, 9, my + 4 - er.bottom - 20), ui_color(BLK_ORANGE));
        // Horizontal piece, nine rows centred on my; its 15 columns end at ex - 1, inside the
        // vertical piece.
        c->fillRect(QRect(ex - 15, my - 4, 15, 9), ui_color(BLK_ORANGE));
    }
    return p.finish();
}

// ---- view -----------------------------------------------------------------------------------
struct Host {
    // Both pointers are borrowed from the page. It has to unregister before its widgets go, or
    // KX1blk_refresh_control would draw through a dangling pointer.
    Uimage* image = nullptr;
    QScrollArea* box = nullptr;
};
// Indexed by host, then by image. The host number equals the fieldbus type, which
// KX1blk_refresh_control relies on.
Host hosts[2][2];
}  // namespace

const Blk_family KX1blk_family = {&current_image, &image_of, sizeof(_Kx1_Par), &drive_editable, &write, nullptr};

// The diagrams and both images share these records, and each layout overwrites the positions. A
// position is therefore valid just for the layout that last placed the block, and a layout must
// place a block before it reads its x or y.
_Blk_Rec KX1blk_aux_speed = selector(1, t_aux, aux_items, 3, KX1BLK_AUX_USE, blk_get_value, blk_set_value, 110, 90);
_Blk_Rec KX1blk_main_speed =
    selector(0, t_main, main_items, 3, KX1BLK_MAIN_SOURCE, blk_get_value, blk_set_value, 110, 100);
_Blk_Rec KX1blk_ramps = picture(t_ramps, nullptr, blkpic_ramps, 75, 75);
// The auxiliary speed enters from above and the main speed from below, both added, so the upper
// left sign stays empty.
_Blk_Rec KX1blk_ref_sum = sum(nullptr, s_plus, s_plus);
_Blk_Rec KX1blk_speed_sum = sum(s_plus, nullptr, s_minus);
_Blk_Rec KX1blk_speed_limit = picture(t_limit, msg_speed, blkpic_limit, 75, 75);
_Blk_Rec KX1blk_speed_reg = regulator(t_regulator, msg_speed, speed_x, speed_red, speed_blue);
_Blk_Rec KX1blk_current_limit = picture(t_limit, msg_current, blkpic_limit, 75, 75);
_Blk_Rec KX1blk_notch = picture(t_filter, t_notch, blkpic_notch, 75, 75);
_Blk_Rec KX1blk_iq_filter = picture(t_iq, nullptr, blkpic_iq_filter, 75, 75);
_Blk_Rec KX1blk_current_sum = sum(s_plus, nullptr, s_minus);
_Blk_Rec KX1blk_current_reg = regulator(t_regulator, msg_current, current_x, current_red, current_blue);
_Blk_Rec KX1blk_power = picture(t_power, nullptr, blkpic_power, 90, 90);
_Blk_Rec KX1blk_motor = picture(t_motor, nullptr, blkpic_motor, 90, 90);
_Blk_Rec KX1blk_encoder = picture(nullptr, nullptr, blkpic_derivative, 70, 55, false);
_Blk_Rec KX1blk_positioner = picture(t_positioner, nullptr, blkpic_positioner, 125, 110);
_Blk_Rec KX1blk_position_sum = sum(s_plus, nullptr, s_minus);
_Blk_Rec KX1blk_position_reg = regulator(t_regulator, msg_position, position_x, position_red, position_blue);
_Blk_Rec KX1blk_gear_box = picture(t_gear_box, nullptr, blkpic_gear_box, 125, 110);
// The choice is bit 0 of the field, hence the bit accessors and two items; the whole-value
// accessors of the other selectors would also touch the remaining bits.
_Blk_Rec KX1blk_torque =
    selector(0, t_torque, torque_items, 2, KX1BLK_TORQUE_SOURCE, blk_get_bit0, blk_set_bit0, 100, 70);

// The index is the control-type word read from the image, so the order is fixed: 0 speed, 1
// torque, 2 electric axis, 3 positioner.
_Blk_Diag KX1blk_diagrams[KX1BLK_DIAGRAMS] = {
    {speed_list, KX1blk_draw_speed, 15},
    {torque_list, KX1blk_draw_torque, 6},
    {gear_box_list, KX1blk_draw_gear_box, 13},
    {position_list, KX1blk_draw_position, 13},
};

_Blk_Diag* KX1blk_diagram_of(std::uint32_t type) { return type < KX1BLK_DIAGRAMS ? &KX1blk_diagrams[type] : nullptr; }

// Stores the node pointers, so the page tree must outlive their use. The speed and current limits
// share one page; the four sums, the power stage and the encoder are given none.
void KX1blk_bind_data_pages(const KX1blk_page_set& s)
{
    KX1blk_aux_speed.data_page = s.aux_speed;
    KX1blk_main_speed.data_page = s.main_speed;
    KX1blk_ramps.data_page = s.ramps;
    KX1blk_speed_limit.data_page = s.limits;
    KX1blk_current_limit.data_page = s.limits;
    KX1blk_speed_reg.data_page = s.speed_reg;
    KX1blk_notch.data_page = s.notch;
    KX1blk_iq_filter.data_page = s.iq_filter;
    KX1blk_current_reg.data_page = s.current_reg;
    KX1blk_motor.data_page = s.motor;
    KX1blk_positioner.data_page = s.positioner;
    KX1blk_position_reg.data_page = s.position_reg;
    KX1blk_gear_box.data_page = s.gear_box;
    KX1blk_torque.data_page = s.torque;
}

int KX1blk_draw_speed(QPainter* c, _Blk_Rec** list, std::uint16_t count, const std::uint8_t* image, int index, int ox,
                      int oy, bool draw)
{
    Blk_placer p{c, list, count, index, ox, oy, draw};
    const std::uint16_t use = rd16(image, KX1BLK_AUX_USE), speed = rd16(image, KX1BLK_SPEED_SWITCHES),
                        filters = rd16(image, KX1BLK_FILTERS);
    // A switch word of 12 (8 + 4) turns on both the ramps and the auxiliary input.
    const bool aux_on = speed & 4u, ramps = speed & 8u, notch = filters & 1u, iq = filters & 2u;
    _Blk_Rec &aux = KX1blk_aux_speed, &main = KX1blk_main_speed, &ss = KX1blk_speed_sum, &ref = KX1blk_ref_sum;
    p.at(aux, 0, 0);
    // The line lies midway between the two selectors: the auxiliary one ends at y = 90, the line
    // is at 130 and the main one starts at 170. The 18-pixel reference sum then covers 121 to 139,
    // clear of both.
    const int line = aux.y + aux.height + 40;
    // As a torque limit the auxiliary input acts on the current limit and adds nothing to the
    // speed reference, so there is no reference sum to place or link.
    const bool torque_limit = use == 2;
    if (!torque_limit)
        p.at(ref, aux.x + aux.width / 2 - ref.width / 2, line - ref.height / 2);
    p.at(main, 0, aux.y + aux.height + 80);
    // Without ramps the speed limit moves up to follow the main speed selector directly.
    _Blk_Rec* before = &main;
    if (ramps) {
        p.at(KX1blk_ramps, main.x + main.width + 16, line - KX1blk_ramps.height / 2);
        before = &KX1blk_ramps;
    }
    p.after(KX1blk_speed_limit, *before, line);
    p.after(ss, KX1blk_speed_limit, line);
    current_chain(p, line, notch, iq);
    const int k = place_power_motor(p, 35);
    _Blk_Rec &power = KX1blk_power, &motor = KX1blk_motor, &enc = KX1blk_encoder;
    // Uses the gap returned above to put the encoder left of the motor, centred on the height of
    // the power stage.
    p.at(enc, motor.x - enc.width - k, power.y + power.height / 2 - enc.height / 2);
    if (ramps)
        p.band(KX1blk_ramps, KX1blk_speed_limit, BLK_RIGHT);
    p.arrow(KX1blk_speed_limit, ss, BLK_RIGHT);
    current_links(p, notch, iq);
    p.band(motor, enc, BLK_LEFT, BLK_ORANGE);
    p.elbow(enc, ss, BLK_LEFT, BLK_HALF, BLK_ORANGE);
    // The reference links come last.
    _Blk_Rec* first = ramps ? &KX1blk_ramps : &KX1blk_speed_limit;
    // An auxiliary input that is off keeps its link, but white and dotted, so its place in the
    // diagram stays visible.
    const std::uint32_t aux_colour = aux_on ? BLK_GREEN : 0xFFFFFF;
    const Qt::PenStyle aux_pen = aux_on ? Qt::SolidLine : Qt::DotLine;
    if (torque_limit) {
        p.elbow(aux, KX1blk_current_limit, BLK_RIGHT, BLK_HALF, aux_colour, aux_pen);
        p.elbow(main, *first, BLK_UP, BLK_HALF);
    } else {
        p.arrow(aux, ref, BLK_DOWN, aux_colour, aux_pen);
        p.arrow(main, ref, BLK_UP);
        p.arrow(ref, *first, BLK_RIGHT);
    }
    return p.finish();
}

int KX1blk_draw_torque(QPainter* c, _Blk_Rec** list, std::uint16_t count, const std::uint8_t* image, int index, int ox,
                       int oy, bool draw)
{
    Blk_placer p{c, list, count, index, ox, oy, draw};
    const bool iq = rd16(image, KX1BLK_FILTERS) & 2u;
    _Blk_Rec &sel = KX1blk_torque, &cs = KX1blk_current_sum, &cr = KX1blk_current_reg, &power = KX1blk_power,
             &motor = KX1blk_motor;
    p.at(sel, 0, 0);
    const int line = sel.y + sel.height / 2;
    // `prev` is what feeds the current sum: the Iq filter when it is on, otherwise the torque
    // selector itself.
    _Blk_Rec* prev = &sel;
    if (iq) {
        p.after(KX1blk_iq_filter, sel, line);
        prev = &KX1blk_iq_filter;
    }
    p.after(cs, *prev, line);
    p.after(cr, cs, line);
    // Power stage and motor are placed by hand because place_power_motor measures from the speed
    // sum, which this diagram does not place; its x would be left over from another layout.
    p.at(power, cr.x, cr.y + cr.height + 65);
    p.at(motor, cs.x - motor.width - 25, power.y + power.height / 2 - motor.height / 2);
    if (iq)
        p.band(sel, KX1blk_iq_filter, BLK_RIGHT);
    p.arrow(*prev, cs, BLK_RIGHT);
    p.band(cs, cr, BLK_RIGHT);
    p.arrow(cr, power, BLK_DOWN);
    p.elbow(power, cs, BLK_LEFT, BLK_THIRD, BLK_ORANGE);
    p.elbow_arrow_two_thirds(power, motor);
    return p.finish();
}

int KX1blk_draw_gear_box(QPainter* c, _Blk_Rec** list, std::uint16_t count, const std::uint8_t* image, int index,
                         int ox, int oy, bool draw)
{
    return draw_position_kind(KX1blk_gear_box, c, list, count, image, index, ox, oy, draw);
}

int KX1blk_draw_position(QPainter* c, _Blk_Rec** list, std::uint16_t count, const std::uint8_t* image, int index,
                         int ox, int oy, bool draw)
{
    return draw_position_kind(KX1blk_positioner, c, list, count, image, index, ox, oy, draw);
}

namespace {
// Start-up fill: the byte size of each picture block's bitmap.
struct InitTables {
    // Runs during static initialisation, after the block records because it is defined below them
    // in the same file. Moved above them, the lengths would be written before the records are
    // built and then lost.
    InitTables()
    {
        const struct {
            _Blk_Rec* b;
            int w, h;
        } pics[] = {{&KX1blk_ramps, 51, 25},   {&KX1blk_speed_limit, 51, 26}, {&KX1blk_current_limit, 51, 26},
                    {&KX1blk_notch, 50, 27},   {&KX1blk_iq_filter, 47, 27},   {&KX1blk_power, 55, 53},
                    {&KX1blk_motor, 56, 28},   {&KX1blk_encoder, 47, 30},     {&KX1blk_positioner, 100, 64},
                    {&KX1blk_gear_box, 61, 39}};
        // The sizes are those of the bitmaps, not of the blocks: the ramps bitmap is 51 by 25 in a
        // block of 75 by 75. A new picture block needs its own row in the table.
        for (const auto& p : pics)
            p.b->picture_length = std::uint32_t(blk_bmp_length(p.w, p.h));
    }
} init_tables;
}  // namespace

// ---- view ---------------------------------------------------------------------------------

Blk_view_state KX1blk_view;
void (*KX1blk_open_block_page)(const _Page_Node* node, int image) = nullptr;

namespace {
// The opener handed to blk_dbl_click. With no hook set no dialog appears, so the hosted entry of
// the view is cleared instead.
void open_page(const _Page_Node* node, int image)
{
    if (KX1blk_open_block_page)
        KX1blk_open_block_page(node, image);
    else
        KX1blk_view.hosted = nullptr;
}
}  // namespace

// Also forgets the registered hosts, so KX1blk_refresh_control draws nothing until a page
// registers again.
void KX1blk_view_reset()
{
    blk_view_reset(KX1blk_view, KX1blk_diagrams, KX1BLK_DIAGRAMS);
    for (auto& h : hosts)
        h[0] = h[1] = Host{};
}

void KX1blk_set_control_host(int host, int image, Uimage* control, QScrollArea* box)
{
    if ((host != 0 && host != 1) || (image != 0 && image != 1))
        return;
    // Replaces any earlier registration. A null control clears the box too, so no scroll box is
    // kept without its image.
    hosts[host][image] = Host{control, control ? box : nullptr};
}

// This and the following forwarders add the shared view state and, except for the selection, the
// KX1 family; both images therefore work on one view.
void KX1blk_draw_diagram(Uimage* image, QScrollArea* box, _Blk_Diag* diag, int index)
{
    blk_draw_diagram(KX1blk_family, KX1blk_view, image, box, diag, index);
}

void KX1blk_click(Uimage* image, QScrollArea* box, _Blk_Diag* diag, int index)
{
    blk_click(KX1blk_family, KX1blk_view, image, box, diag, index);
}

void KX1blk_mouse_move(Uimage* image, _Blk_Diag* diag, int x, int y)
{
    blk_mouse_move(KX1blk_family, KX1blk_view, image, diag, x, y);
}

void KX1blk_dbl_click(Uimage* image) { blk_dbl_click(KX1blk_family, KX1blk_view, image, &open_page); }

void KX1blk_draw_selection(Uimage* image, bool track) { blk_draw_selection(KX1blk_view, image, track); }

void KX1blk_refresh_control()
{
    const int i = current_image();
    const std::uint8_t* img = image_of(i);
    const std::uint16_t type = rd16(img, KX1BLK_BUS_TYPE);
    // hosts has rows for types 0 and 1 alone, so any other type from the image must stop here
    // before it is used as an index.
    if (type > 1)
        return;
    const Host h = hosts[type][i];
    // A null image means the page is not there, and nothing is drawn. Otherwise the type also
    // picks the control word: type 1 with a Modbus control word of 2 draws the electric axis on
    // host 1.
    if (h.image)
        KX1blk_draw_diagram(h.image, h.box,
                            KX1blk_diagram_of(rd16(img, type == 0 ? KX1BLK_IO_CONTROL : KX1BLK_MDB_CONTROL)), i);
}
