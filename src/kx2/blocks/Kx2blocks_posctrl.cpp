// The position-control diagram of the position loop page.
#include "kx2/blocks/Kx2blocks_posctrl.h"

#include <QPainter>
#include <algorithm>
#include <cstring>
#include <string>

#include "core/Globvar.h"
#include "core/Messaggi.h"
#include "kx2/blocks/Kx2blocks_diag.h"
#include "platform/Uimage.h"
#include "platform/Uix.h"

// Builds the diagram by running one layout routine twice: the first run, without a canvas, stores
// the block positions and fills this list, from which the bounds are taken, and the second draws
// at the centred origin. The blocks are static records that both runs rewrite, so the second can
// use positions left by the first. The feedback type and source are read from the parameter image,
// while the external flag, sensor text and positioning type come from the caller.
_Blk_Rec* KX2blk_pos_ctrl_list[KX2BLK_POS_CTRL_COUNT];

namespace {
using T3 = const char* const[3];

T3 t_velocity_ref = {"Velocit\u00e0*", "Velocity*", "Vitesse*"};
T3 t_position_ref = {"Posizione*", "Position*", "Position*"};
T3 t_pos_reg = {"Reg. pos.", "Pos. reg", "R\u00e9g. pos."};
T3 t_gear_ratio = {"Rapp. riduz.", "Gear ratio", "Rapp. r\u00e9duc."};
T3 t_control = {"Controllo", "Control", "Commande"};
T3 t_motor = {"Motore", "Motor", "Moteur"};
T3 t_ext_sensor = {"Sensore esterno", "External sensor", "Externe capteur"};
T3 s_plus = {"+", "+", "+"};

// Names of the motor feedback types (image word 242), the list with the resolver.
const Msg3 feedback_names[6] = {
    {"Encoder Incr. senza Halls - J5", "Incr. Encoder without Halls - J5", "Codeur Incr. sans Halls - J5"},
    {"Encoder Incr. con Halls - J5", "Incr. Encoder with Halls - J5", "Codeur Incr. avec Halls - J5"},
    {"Solo sonde Halls - J5", "Halls only - J5", "Halls seules - J5"},
    {"Encoder SSI - J5", "Encoder SSI - J5", "Codeur SSI - J5"},
    {"Sensorless", "Sensorless", "Sensorless"},
    {"Resolver - J6", "Resolver - J6", "Resolver - J6"},
};
const char* const no_sensor = "----------";

// Colours hold red in the low byte, as RED and BLUE show, so BOX_OUTER is an amber and not a light
// blue.
constexpr std::uint32_t BOX_OUTER = 0x02C0F0, BOX_INNER = 0xFFFFFF, MAIN_GREY = 0x808080, RED = 0x0000FF,
                        BLUE = 0xFF0000;
constexpr int LINK_WIDTH = 8;

// The two texts the layout copies: one text for all three languages of its block.
std::string motor_fb_text, encoder_fb_text;
// The feedback boxes keep the address of these arrays, so a layout changes their text by replacing
// the pointers here. The empty strings keep the entries valid before the first layout.
const char* motor_fb_triple[3] = {"", "", ""};
const char* encoder_fb_triple[3] = {"", "", ""};

// The position is left to the layout. The text arrays are stored by address and must outlive the
// record.
_Blk_Rec box(std::uint16_t kind, const char* const* t1, const char* const* t2, std::int16_t w, std::int16_t h,
             std::uint16_t font, std::uint32_t text_colour)
{
    _Blk_Rec b;
    b.kind = kind;
    b.text1 = t1;
    b.text2 = t2;
    b.outer = BOX_OUTER;
    b.inner = BOX_INNER;
    b.text_colour = text_colour;
    b.font_size = font;
    b.width = w;
    b.height = h;
    return b;
}

// The 18 x 18 size is also built into the layout, which centres junctions with c - 9 and steps
// past most of them with + 18, so both must change together.
_Blk_Rec junction(const char* const* upper_left)
{
    _Blk_Rec b;
    b.kind = BLK_JUNCTION;
    b.text1 = upper_left;
    b.outer = 0x000000;
    b.inner = 0xFFFFFF;
    b.text_colour = 0x000000;
    b.font_size = 14;
    b.width = 18;
    b.height = 18;
    return b;
}

// Leaves the data fields to the layout, which copies them from the speed regulator on each run.
_Blk_Rec gain()
{
    _Blk_Rec b;
    b.kind = BLK_GAIN;
    b.family = &KX2blk_family;
    b.text1 = t_pos_reg;
    b.font_size = 8;
    b.width = 80;
    b.height = 70;
    return b;
}

_Blk_Rec ratio()
{
    _Blk_Rec b;
    b.kind = BLK_RATIO;
    b.family = &KX2blk_family;
    b.text1 = t_gear_ratio;
    b.font_size = 8;
    b.width = 100;
    b.height = 58;
    return b;
}

// Copies the bytes because an offset into the image need not be aligned for a 16-bit read. The
// value is taken in the byte order of the host.
std::uint16_t rd16(const std::uint8_t* p)
{
    std::uint16_t v;
    std::memcpy(&v, p, 2);
    return v;
}

// Places the blocks in list order and, in the drawing pass, draws each one and then
// the connectors that end at it.
struct Pass {
    QPainter* c;
    _Blk_Rec** list;
    std::uint16_t count;
    int ox, oy, image;
    bool draw;
    int n = 0;

    // Stores the position without the origin, which is added only for drawing, so measured
    // positions hold for any ox and oy. A block beyond count is still placed and drawn but not
    // listed, so a short list is not overrun.
    void at(_Blk_Rec& b, int x, int y)
    {
        b.x = std::int16_t(x);
        b.y = std::int16_t(y);
        if (n < count)
            list[n++] = &b;
        if (draw && c)
            blk_draw_block(*c, &b, image, blk_block_rect(&b, ox, oy));
    }
    // Both blocks must have been placed before a connector is drawn, since it runs between the
    // positions stored in their records.
    void arrow(const _Blk_Rec& a, const _Blk_Rec& b, int side, std::uint32_t colour)
    {
        if (draw && c)
            blk_link_arrow(*c, &a, &b, side, BLK_HALF, LINK_WIDTH, colour, Qt::SolidLine, ox, oy);
    }
    void band(const _Blk_Rec& a, const _Blk_Rec& b, int side, std::uint32_t colour)
    {
        if (draw && c)
            blk_link_band(*c, &a, &b, side, BLK_HALF, LINK_WIDTH, colour, Qt::SolidLine, ox, oy);
    }
    void elbow_arrow(const _Blk_Rec& a, const _Blk_Rec& b, int side, std::uint32_t colour)
    {
        if (draw && c)
            blk_link_elbow_arrow(*c, &a, &b, side, BLK_HALF, LINK_WIDTH, colour, Qt::SolidLine, ox, oy);
    }
    void elbow_band(const _Blk_Rec& a, const _Blk_Rec& b, int side, std::uint32_t colour)
    {
        if (draw && c)
            blk_link_elbow_band(*c, &a, &b, side, BLK_HALF, LINK_WIDTH, colour, Qt::SolidLine, ox, oy);
    }
    void blade(const _Blk_Rec& a, const _Blk_Rec& b, std::uint32_t colour)
    {
        if (draw && c)
            blk_link_angled(*c, &a, &b, LINK_WIDTH, colour, Qt::SolidLine, ox, oy);
    }
    // With 20 slots and 17 blocks the last three entries become null, so no pointer from an
    // earlier layout remains.
    int finish()
    {
        for (int i = n; i < count; ++i)
            list[i] = nullptr;
        return n;
    }
};
}  // namespace

// There is one set of records for the whole program, so a new layout replaces the positions, texts
// and colours of the one before.
_Blk_Rec KX2blk_pc_vel_ref = box(BLK_TEXT_BOX, t_velocity_ref, nullptr, 70, 30, 9, CL_BLUE);
_Blk_Rec KX2blk_pc_pos_ref = box(BLK_TEXT_BOX, t_position_ref, nullptr, 70, 30, 9, CL_BLUE);
_Blk_Rec KX2blk_pc_pos_reg = gain();
_Blk_Rec KX2blk_pc_switch = junction(s_plus);
_Blk_Rec KX2blk_pc_direct = junction(nullptr);
_Blk_Rec KX2blk_pc_gear_contact = junction(nullptr);
_Blk_Rec KX2blk_pc_gear_ratio = ratio();
_Blk_Rec KX2blk_pc_join = junction(nullptr);
_Blk_Rec KX2blk_pc_vel_control = box(BLK_ROUND_BOX, t_control, msg_speed, 75, 50, 9, CL_BLACK);
_Blk_Rec KX2blk_pc_fb_junction = junction(nullptr);
_Blk_Rec KX2blk_pc_motor_contact = junction(nullptr);
_Blk_Rec KX2blk_pc_motor_fb = box(BLK_TEXT_BOX, motor_fb_triple, nullptr, 200, 30, 8, CL_BLUE);
_Blk_Rec KX2blk_pc_motor = box(BLK_ROUND_BOX, t_motor, nullptr, 120, 30, 9, CL_BLUE);
_Blk_Rec KX2blk_pc_sensor_contact = junction(nullptr);
_Blk_Rec KX2blk_pc_encoder_fb = box(BLK_TEXT_BOX, encoder_fb_triple, nullptr, 200, 30, 8, CL_BLUE);
_Blk_Rec KX2blk_pc_ext_sensor = box(BLK_ROUND_BOX, t_ext_sensor, nullptr, 120, 30, 9, CL_BLUE);

// Types 0 to 5 index the table: 5 gives the resolver, 6 and above the dashes. The bound must
// follow the size of feedback_names.
QString KX2blk_motor_feedback_name(std::uint16_t type)
{
    return type < 6 ? msg3(feedback_names[type]) : QString::fromLatin1(no_sensor);
}

// Places the command row from left to right, then the feedback row, deriving x from blocks already
// placed. Positions depend on block sizes and not on the arguments, so a measuring and a drawing
// run agree.
int KX2blk_layout_pos_ctrl(QPainter* canvas, _Blk_Rec** list, std::uint16_t count, int ox, int oy, int image, bool draw,
                           std::uint8_t external, const QString& sensor_text, std::uint16_t pos_type)
{
    // Must come before the array access: a value such as 2 or -1 selects image 0.
    image = image == 1 ? 1 : 0;
    const std::uint8_t* img = Qx.kx2.par[image].raw;
    const std::uint16_t source = rd16(img + 1510);  // position feedback source, 0 the motor's own
    const std::uint32_t main_colour = pos_type >= 2 && pos_type <= 4 ? BLK_GREEN : MAIN_GREY;

    // 1. The two texts, copied now for all three languages until the next layout.
    motor_fb_text = KX2blk_motor_feedback_name(rd16(img + 242)).toStdString();
    // With source 0 there is no external device to name, so the caller's text is ignored.
    encoder_fb_text = source == 0 ? std::string(no_sensor) : sensor_text.toStdString();
    for (int i = 0; i < 3; ++i) {
        // Assigning a string may move its buffer, so the pointers are taken again after both
        // assignments.
        motor_fb_triple[i] = motor_fb_text.c_str();
        encoder_fb_triple[i] = encoder_fb_text.c_str();
    }
    // The regulator shows the response of the speed regulator.
    KX2blk_pc_pos_reg.data1 = KX2blk_speed_reg.data1;
    KX2blk_pc_pos_reg.data2 = KX2blk_speed_reg.data2;
    KX2blk_pc_pos_reg.data3 = KX2blk_speed_reg.data3;
    KX2blk_pc_pos_reg.position_count = KX2blk_speed_reg.position_count;

    Pass p{canvas, list, count, ox, oy, image, draw};

    // 2. White canvas and the two switch blades, from the positions of the measuring pass.
    if (draw && canvas) {
        // The fill comes first because it covers whatever was drawn before. The blades come next,
        // so that the junctions drawn later lie over their ends.
        graph_draw_fill_canvas(*canvas, 0xFFFFFF);
        p.blade(KX2blk_pc_switch, external ? KX2blk_pc_gear_contact : KX2blk_pc_direct, main_colour);
        p.blade(external ? KX2blk_pc_sensor_contact : KX2blk_pc_motor_contact, KX2blk_pc_fb_junction, BLK_ORANGE);
    }

    // 3. An external source while the loop takes the motor's feedback is shown red.
    const bool unused_source = external == 0 && source != 0;
    // Both outcomes are assigned because the record keeps its colours between layouts; a red box
    // would otherwise stay red.
    KX2blk_pc_encoder_fb.outer = unused_source ? RED : BOX_OUTER;
    KX2blk_pc_encoder_fb.text_colour = unused_source ? RED : BLUE;

    // 4. and 5. Placement, each connector after the block it ends at.
    _Blk_Rec &vel = KX2blk_pc_vel_ref, &pos = KX2blk_pc_pos_ref, &pj = KX2blk_pos_junction, &reg = KX2blk_pc_pos_reg,
             &sw = KX2blk_pc_switch, &direct = KX2blk_pc_direct, &gc = KX2blk_pc_gear_contact,
             &gr = KX2blk_pc_gear_ratio, &join = KX2blk_pc_join, &vc = KX2blk_pc_vel_control,
             &fj = KX2blk_pc_fb_junction, &mc = KX2blk_pc_motor_contact, &mfb = KX2blk_pc_motor_fb,
             &motor = KX2blk_pc_motor, &sc = KX2blk_pc_sensor_contact, &efb = KX2blk_pc_encoder_fb,
             &ext = KX2blk_pc_ext_sensor;
    p.at(vel, 0, 0);
    p.at(pos, 0, vel.height + 20);
    // Centre lines of the command row and the feedback row: with references 30 high pos.y is 50,
    // so c is 65 and c2 is 175.
    const int c = pos.y + pos.height / 2, c2 = c + 110;
    // Other diagrams may have moved this shared junction, so it is placed again before any
    // connector uses it.
    p.at(pj, pos.width + 20, c - 9);
    p.arrow(pos, pj, BLK_RIGHT, main_colour);
    p.at(reg, pj.x + pj.width + 20, c - reg.height / 2);
    p.band(pj, reg, BLK_RIGHT, main_colour);
    p.at(sw, reg.x + reg.width + 20, c - 9);
    p.arrow(reg, sw, BLK_RIGHT, main_colour);
    p.elbow_arrow(vel, sw, BLK_RIGHT, main_colour);
    p.at(direct, sw.x + sw.width + 25, c - 9 - 25);
    p.at(gc, sw.x + sw.width + 25, c - 9 + 25);
    // Centred on the lower contact: 65 + 25 - 58 / 2 gives y 61 and a centre at 90.
    p.at(gr, gc.x + 18 + 10, c + 25 - gr.height / 2);
    p.band(gc, gr, BLK_RIGHT, main_colour);
    p.at(join, gr.x + gr.width + 10, c - 9);
    p.elbow_band(direct, join, BLK_RIGHT, main_colour);
    p.elbow_band(gr, join, BLK_RIGHT, main_colour);
    p.at(vc, join.x + 18 + 20, c - vc.height / 2);
    // The colour doubles as the flag for this arrow, so MAIN_GREY must stay different from
    // BLK_GREEN.
    if (main_colour == BLK_GREEN)
        p.arrow(join, vc, BLK_RIGHT, main_colour);
    p.at(fj, pos.width + 20 + 30, c2 - 9);
    p.elbow_arrow(fj, pj, BLK_LEFT, BLK_ORANGE);
    p.at(mc, fj.x + 18 + 25, c2 - 9 - 25);
    // The 15 is half the box height: y is 135 and the centre 150, level with the motor contact.
    p.at(mfb, mc.x + 18 + 10, c2 - 15 - 25);
    p.band(mc, mfb, BLK_RIGHT, BLK_ORANGE);
    // The 200 repeats the width set in the record of the feedback box; the two must change
    // together.
    p.at(motor, mfb.x + 200 + 20, mfb.y);
    p.arrow(motor, mfb, BLK_LEFT, BLK_ORANGE);
    p.at(sc, fj.x + 18 + 25, c2 - 9 + 25);
    p.at(efb, sc.x + 18 + 10, c2 - 15 + 25);
    p.band(sc, efb, BLK_RIGHT, BLK_ORANGE);
    p.at(ext, efb.x + 200 + 20, efb.y);
    p.arrow(ext, efb, BLK_LEFT, BLK_ORANGE);
    // 6. The rest of the list is cleared.
    return p.finish();
}

void KX2blk_show_pos_ctrl(Uimage* picture, int image, std::uint8_t external, const QString& sensor_text,
                          std::uint16_t pos_type)
{
    if (!picture)
        return;
    KX2blk_layout_pos_ctrl(nullptr, KX2blk_pos_ctrl_list, KX2BLK_POS_CTRL_COUNT, 0, 0, image, false, external,
                           sensor_text, pos_type);
    const GRect b = blk_bounds(KX2blk_pos_ctrl_list, KX2BLK_POS_CTRL_COUNT);
    QImage& pic = picture->picture();
    // A picture smaller than the diagram shows it from its left or top edge rather than
    // at an origin outside the picture.
    const int x0 = std::max(0, (pic.width() - (b.right - b.left)) / 2);
    // A diagram 220 high starts at 40 in a picture of 300; in one of 200 the result of -10 becomes
    // 0.
    const int y0 = std::max(0, (pic.height() - (b.bottom - b.top)) / 2);
    {
        // The inner scope ends the painter before update is called, so the image is finished when
        // the control is asked to repaint.
        QPainter c(&pic);
        KX2blk_layout_pos_ctrl(&c, KX2blk_pos_ctrl_list, KX2BLK_POS_CTRL_COUNT, x0, y0, image, true, external,
                               sensor_text, pos_type);
    }
    picture->update();
}
