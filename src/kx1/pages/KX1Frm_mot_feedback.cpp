// KX1 feedback page.
#include "kx1/pages/KX1Frm_mot_feedback.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>
#include <cstring>
#include <mutex>

#include "controls/Pagerows.h"
#include "controls/Parctl.h"
#include "controls/Utxgraph.h"
#include "core/Clock.h"
#include "core/Globvar.h"
#include "core/Linkedit.h"
#include "core/Messaggi.h"
#include "core/Utx.h"
#include "feedback/Fblive.h"
#include "kx1/blocks/KX1pagedesc.h"
#include "kx1/files/KX1load_motor.h"
#include "kx1/KX1page.h"
#include "kx1/KX1tree.h"
#include "kx1/zeroing/KX1azzera.h"
#include "kx1/zeroing/KX1cog.h"
#include "link/Sercom.h"
#include "model/Kx1busx.h"
#include "platform/Ucontrols.h"
#include "platform/Uiicon.h"
#include "platform/Uix.h"
#include "zeroing/Azzera_msg.h"
#include "platform/Uiform.h"

namespace {
// ---- texts -------------------------------------------------------------------------------
const char* const t_title[3] = {"Feedback", "Feedback", "R\u00e9troaction"};
// The item position is the value of bits 4 and 5 of the motor flag word. Value 3 has no text, and
// on_texts() removes it from the image before filling the combo.
Msg3 t_phasing_items[3] = {
    {"Al primo start", "At the first start", "Au premier d\u00e9part"},
    {"Ad ogni start", "At every start", "A chaque d\u00e9but"},
    {"Dopo ogni reset", "After each reset", "Apr\u00e8s chaque r\u00e9initialis."},
};
Msg3 t_phasing = {"Modo encoder fasatura", "Mode encoder phasing", "Mode encoder phasing"};
// The position is the value of bit 3 of the motor flag word. Both input combos use this one table,
// and the texts are the same in every language.
const char* const t_inputs[2] = {"0 - Line driver/TTL", "1 - Open collector/Push Pull"};
Msg3 t_hint_zero = {"Azzera encoder", "Reset encoder", "R\u00e9initialiser encodeur"};
Msg3 t_hint_acquire = {"Acquisizione cogging motore", "Acquisition motor cogging", "Acquisition moteur cogging"};
Msg3 t_hint_data = {"Dati cogging", "Cogging data", "Donn\u00e9es Cogging"};
Msg3 t_hall_index = {"Indice hall", "Hall index", "Hall index"};
Msg3 t_angle = {"Angolo elettrico", "Electrical angle", "Angle \u00e9lectrique"};
Msg3 t_hint_autophase = {"Reset encoder autofasatura", "Reset encoder autophasing", "Reset encoder autophasing"};
const char* const t_start[3] = {"Parametri start", "Parameters start", "Param\u00e8tres d\u00e9part"};
const char* const t_covar[3] = {"Covarianza-rumore", "Covariance-noise", "Covariance-bruit"};
const char* const t_settings[3] = {"Impostazioni", "Setting", "Configurations"};
const char* const t_current[3] = {"Corrente", "Current", "Courant"};
const char* const t_velocity[3] = {"Velocit\u00e0", "Velocity", "Vitesse"};
// The position is the value of bit 0 of the settings word at 232.
Msg3 t_zero_items[2] = {
    {"[0] Stop/Start", "[0] Stop/Start", "[0] Stop/Start"},
    {"[1] Continuo", "[1] Continuous", "[1] Continue"},
};
Msg3 t_zero_cross = {"Passaggio per zero", "Zero crossing", "Passage par z\u00e9ro"};
// Shown in place of a live value when there is none: on the page of image 1, and for a hall state
// outside 1 to 6.
const char* const NO_VALUE = "-----";

// ---- fields ------------------------------------------------------------------------------
constexpr std::size_t OFF_APP = 120, OFF_OFFSET = 128, OFF_FLAGS = 130, OFF_MOTOR = 132, OFF_PULSES = 152,
                      OFF_TYPE = 162, OFF_SINGLE = 164, OFF_MULTI = 166, OFF_KLM_FLAGS = 232;
// Ties the literal offsets to the layout of the parameter structure. If a field moves, the build
// stops here instead of the page reading and sending a neighbouring field.
static_assert(OFF_APP == KX1_OFF(app_offset) && OFF_OFFSET == KX1_OFF(motor_128) && OFF_FLAGS == KX1_OFF(motor_flags) &&
              OFF_MOTOR == KX1_OFF(type_motor) && OFF_PULSES == KX1_OFF(encoder_impulses) &&
              OFF_TYPE == KX1_OFF(motor_162) && OFF_SINGLE == KX1_OFF(bit_single_turn) &&
              OFF_MULTI == KX1_OFF(motor_166));
// The sensorless fields the refresh takes over (232, the settings word, apart).
constexpr std::size_t klm_offsets[12] = {224, 226, 228, 230, 234, 236, 238, 240, 242, 244, 246, 248};
// Counted in page ticks, not in milliseconds; at the 10 ms tick described in the rows table it
// lasts about 0.4 s. refresh() reloads the counter whenever the two offsets agree.
constexpr std::uint32_t HOLD_OFF_TICKS = 40;

// Rows of the description; the indices below name them.
enum : int {
    // These are positions in rows[] with the Sheet, Group and End entries counted too: sheet 0 is
    // row 0, its pulses edit row 1, its End row 2. Inserting any row before one of them shifts the
    // numbers that follow.
    R_PULSES0 = 1,
    R_PULSES1 = 4,
    R_OFFSET1 = 5,
    R_OFFSET2 = 8,
    R_SINGLE = 11,
    R_MULTI = 12,
    R_OFFSET3 = 13,
    R_APP = 15,
};
// Short form for a 16-bit edit of the standard width. edit16() later finds these rows by offset
// and value type, so their position in the table does not matter to it.
constexpr Pagerow E16(const char* host, std::uint16_t offset, std::uint8_t decimals, double min, double max)
{
    return pagerow_edit(host, offset, min, max, decimals, 70, 0);
}
// The name of a tab control is given with its first sheet only; the sheets that follow at the same
// level leave it null. The text is null for sheets that need no tab caption.
constexpr Pagerow SHEET(const char* host, const char* tabs = nullptr, const char* const* text = nullptr)
{
    return {.kind = Rowkind::Sheet, .host = host, .ctl = tabs, .text = text};
}
constexpr Pagerow GROUP(const char* host, const char* const* text)
{
    return {.kind = Rowkind::Group, .host = host, .text = text};
}
// Closes the innermost Sheet or Group still open. Each of them needs its own End, so the
// application offset group inside the SSI sheet is followed by two.
constexpr Pagerow END{.kind = Rowkind::End};
// The pulses are a 32-bit field, unlike the other encoder settings. Two sheets edit the same field
// through two rows, so a new value has to be displayed in both.
constexpr Pagerow PULSES(const char* host)
{
    return pagerow_edit(host, OFF_PULSES, 100, 16777216, 0, 90, 0, Valtype::U32);
}

constexpr Pagerow rows[] = {
    SHEET("TabSheet_mot_feedback_encoder_increment_only", "PageControl_feedback_type"),
    PULSES("FlowPanel_encoder_imp_increment_only"),
    END,
    SHEET("TabSheet_mot_feedback_encoder_increment_and_halls"),
    PULSES("FlowPanel_encoder_imp_increment_and_halls"),
    E16("FlowPanel_encoder_offset_increment_and_halls", OFF_OFFSET, 2, 0, 36000),
    END,
    SHEET("TabSheet_mot_feedback_halls_only"),
    E16("FlowPanel_encoder_offset_only_halls", OFF_OFFSET, 2, 0, 36000),
    END,
    SHEET("TabSheet_mot_feedback_encoder_serial_ssi"),
    E16("FlowPanel_encoder_bit_single_turn", OFF_SINGLE, 0, 4, 31),
    E16("FlowPanel_encoder_bit_multi_turn", OFF_MULTI, 0, 0, 31),
    E16("FlowPanel_encoder_offset_serial_ssi", OFF_OFFSET, 2, 0, 36000),
    GROUP("GroupBox_offset_applicazione", KX1mot_app_offset),
    pagerow_edit("FlowPanel_offset_multigiro", OFF_APP, -2147483648.0, 2147483647.0, 0, 90, 0, Valtype::I32),
    END,
    END,
    SHEET("TabSheet_mot_feedback_sensorles"),
    SHEET("TabSheet_covar_noise", "PageControl_klm", t_covar),
    E16("FlowPanel_cov_cor", 224, 2, 1, 65000),
    E16("FlowPanel_cov_vel", 226, 2, 1, 65000),
    E16("FlowPanel_cov_thx", 228, 4, 1, 65000),
    E16("FlowPanel_noise", 230, 2, 1, 65000),
    END,
    SHEET("TabSheet_parametri_start", nullptr, t_start),
    GROUP("GroupBox_cor_start", t_current),
    E16("FlowPanel_cor_start", 234, 1, 1, 2000),
    E16("FlowPanel_cor_ramp", 236, 3, 1, 60000),
    END,
    GROUP("GroupBox_vel_start", t_velocity),
    E16("FlowPanel_w_start", 240, 0, 1, 10000),
    E16("FlowPanel_w_ist", 242, 0, 1, 1000),
    E16("FlowPanel_w_ramp", 244, 0, 1, 60000),
    END,
    E16("FlowPanel_delay_start", 248, 3, 1, 10000),
    END,
    SHEET("TabSheet_impostazioni", nullptr, t_settings),
    GROUP("GroupBox_impostazioni", t_settings),
    E16("FlowPanel_cor_stop", 238, 1, 0, 2000),
    E16("FlowPanel_w_fault", 246, 0, 1, 65000),
    END,
    END,
    END,
    // Never shown: a polled row gives the page the generic 10 ms tick, whose on_tick
    // polls the page's own object lists (they change with the type and the tab).
    {.kind = Rowkind::Hex, .host = "Panel_tick", .offset = OFF_FLAGS, .flags = ROW_POLL},
};
// The tick row is found as the last one. A row appended after it would be hidden in its place by
// row_visible(), and the tick row would appear on the page.
constexpr int R_TICK = pagedesc_count(rows) - 1;
// Guards the enum against a changed table: each named row must still carry the expected field.
// Only offsets are compared, so swapping two rows with the same field, such as R_OFFSET1 and
// R_OFFSET2, would pass.
static_assert(rows[R_PULSES0].offset == OFF_PULSES && rows[R_PULSES1].offset == OFF_PULSES &&
              rows[R_OFFSET1].offset == OFF_OFFSET && rows[R_OFFSET2].offset == OFF_OFFSET &&
              rows[R_SINGLE].offset == OFF_SINGLE && rows[R_MULTI].offset == OFF_MULTI &&
              rows[R_OFFSET3].offset == OFF_OFFSET && rows[R_APP].offset == OFF_APP);

constexpr Pagedesc feedback_desc = kx1_desc("KX1Frame_mot_feedback", "GroupBox_feedback", t_title, rows);

// ---- state kept across the pages -----------------------------------------------------------
struct Live_state {
    std::uint8_t last_hall = 255;      // hall state last drawn (255 forces a redraw)
    std::uint8_t autophase_shown = 0;  // autophasing state last shown
    std::uint16_t hall_offset = 0;     // offset 128 at the last hall drawing
    std::uint32_t hold_off = 0;        // application-offset hold-off counter
    std::uint32_t last_poll = 0;       // time of the last accepted poll
};
// One instance for all pages, which outlives them. on_show() sets up the hall and autophasing
// members again for image 0; the hold-off counter and the poll time carry over from one showing to
// the next.
Live_state live;

// Any image number other than 0 selects the second parameter set.
_Kx1_Par& P(int image) { return Qx.kx1.par[image == 0 ? 0 : 1]; }
std::uint8_t* img(int image) { return kx1par_bytes(P(image)); }
// The offset is in bytes and has to be even, since the word is accessed in place.
std::uint16_t& w16(int image, std::size_t off) { return *reinterpret_cast<std::uint16_t*>(img(image) + off); }
// The receive copy: polled reads land in par[4], not in the image, until take() moves a field
// over.
std::uint8_t* polled() { return kx1par_bytes(Qx.kx1.par[4]); }
// A polled field of the drive taken into image 0 (and the drive's copy); true when it changed.
bool take(std::size_t off, std::size_t size) { return link_take_value(img(0) + off, polled() + off, size); }
std::uint32_t polled32(std::size_t off)
{
    // Copied bytewise, so no alignment is assumed. No lock is taken here; refresh() calls it with
    // the list lock held.
    std::uint32_t v;
    std::memcpy(&v, kx1par_bytes(Qx.kx1.par[4]) + off, 4);
    return v;
}
bool canopen() { return Qx.kx1.par[0].bus_type == 2; }
// Selects the text variant, 1 for motor type 1 and 0 for the others. It is the first index into
// the captions for resolution, pulses and bit counts.
int pitch_texts(int image) { return P(image).type_motor == 1 ? 1 : 0; }
// Gates everything that takes drive values into image 0, and the button that resets the
// autophasing.
bool image0_ready() { return (Qx.kx1.link.image_flags.load() & KX1_IMG_READY) != 0; }
std::uint16_t status_flags() { return KX1ser_stat().flags; }
// Bits 12 to 14 of the status word. For flags of 0x5080 this gives 5, and bit 7, read elsewhere as
// the autophasing state, is set.
std::uint8_t hall_state() { return std::uint8_t((status_flags() >> 12) & 7u); }
// The electrical angle of the list in use and its landing field.
std::uint16_t& angle_var() { return canopen() ? KX1rt.rt_204b : KX1rt.rt_0312; }
// Must choose by the same condition as angle_var(), so that the value shown and the value received
// belong to the same object.
std::uint16_t angle_landing() { return canopen() ? KX1rt.rt_204b_l : KX1rt.rt_0312_l; }

// ---- object lists ------------------------------------------------------------------------
// Entries: an image offset, or one of the live values.
enum : std::uint16_t { L_ANGLE = 1000, L_POS = 1001, L_POS_HI = 1002, L_POS_LO = 1003 };
// A list is a fixed array and a count. The count may not exceed 10, which is also the size of each
// object list filled from it. Values from 1000 up stand for live values and lie above every image
// offset used here.
struct Listdef {
    std::uint16_t items[10];
    std::uint8_t count;
};
// Non-CANopen lists: 32-bit fields as two 16-bit registers (first and second half)
// whose landing fields are swapped, so that the receive copy holds the value in PC order.
constexpr Listdef mdb_defs[7] = {
    {{130, 162, 152, 154}, 4},
    {{130, 162, 128, 152, 154, L_ANGLE}, 6},
    {{130, 162}, 2},
    {{130, 162, 152, 154, 120, 122, 164, 166, L_POS_HI, L_POS_LO}, 10},
    {{130, 162, 234, 236, 240, 242, 244, 248}, 8},
    {{130, 162, 232, 246, 238}, 5},
    {{130, 162, 224, 226, 228, 230}, 6},
};
// Entries 0 to 3 are indexed by feedback type, the last three serve the sensorless type. Every
// list starts with 130 and 162, so flag word and type are read whichever sheet is open. Unlike the
// lists above, a 32-bit field such as 152 is a single entry here.
constexpr Listdef can_defs[7] = {
    {{130, 162, 152}, 3},
    {{130, 162, 152, 128, L_ANGLE}, 5},
    {{130, 162, 128}, 3},
    {{130, 162, 128, 164, 166, 120, L_POS}, 7},
    {{130, 162, 234, 236, 240, 242, 244, 248}, 8},
    {{130, 162, 232, 246, 238}, 5},
    {{130, 162, 224, 226, 228, 230}, 6},
};
// The lists live as long as the program: a read the link has in hand may answer after
// the page is gone.
_Kx1_Obj_Item mdb_lists[7][10];
// Kept apart from the other set, so that filling the lists for one bus does not change entries
// that a read begun on the other may still use.
_Kx1_Obj_Item can_lists[7][10];

// Pairs the variable that identifies the object with the address where the answer is stored. Other
// members keep their defaults until KX1get_bus_ob_list() is called on the list.
_Kx1_Obj_Item item(void* var, void* landing)
{
    _Kx1_Obj_Item it;
    it.var = var;
    it.landing = landing;
    return it;
}

// Turns the definitions into object lists for one kind of bus. Image offsets become addresses in
// image 0 with a landing place in the receive copy; the special values become addresses of the
// live variables.
void fill_lists(bool can)
{
    std::uint8_t* p0 = img(0);
    std::uint8_t* pl = kx1par_bytes(Qx.kx1.par[4]);
    auto* pos = reinterpret_cast<std::uint8_t*>(&KX1rt.encoder_position);
    // Worked as bytes so that the two halves of the 32-bit position can be addressed with + 2.
    auto* pos_l = reinterpret_cast<std::uint8_t*>(&KX1rt.encoder_position_l);
    for (int k = 0; k < 7; ++k) {
        const Listdef& d = can ? can_defs[k] : mdb_defs[k];
        _Kx1_Obj_Item* list = can ? can_lists[k] : mdb_lists[k];
        for (int i = 0; i < d.count; ++i) {
            const std::uint16_t e = d.items[i];
            // Example for the swapped halves: a value of 0x00012345 arrives as 0x0001 for 152 and
            // 0x2345 for 154. The first is stored at 154 and the second at 152, so that a
            // little-endian PC reads 0x00012345 from 152.
            switch (e) {
            case L_ANGLE:
                list[i] = can ? item(&KX1rt.rt_204b, &KX1rt.rt_204b_l) : item(&KX1rt.rt_0312, &KX1rt.rt_0312_l);
                break;
            case L_POS: list[i] = item(pos, pos_l); break;
            case L_POS_HI: list[i] = item(pos, pos_l + 2); break;
            case L_POS_LO: list[i] = item(pos + 2, pos_l); break;
            default:
                if (!can && (e == 152 || e == 120))
                    list[i] = item(p0 + e, pl + e + 2);
                else if (!can && (e == 154 || e == 122))
                    list[i] = item(p0 + e, pl + e - 2);
                else
                    list[i] = item(p0 + e, pl + e);
            }
        }
        // Called once the entries are complete, with the number in use rather than the array size;
        // the unused tail is not looked at.
        KX1get_bus_ob_list(list, d.count);
    }
}

// ---- widgets -------------------------------------------------------------------------------
QLabel* value_panel(QWidget* parent, const char* name, int width)
{
    auto* l = new QLabel(parent);
    l->setObjectName(QString::fromUtf8(name));
    l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    l->setAlignment(Qt::AlignCenter);
    l->setMinimumWidth(width);
    return l;
}

Upanel* row_panel(QWidget* parent, const char* name)
{
    auto* p = new Upanel(parent);
    p->setObjectName(QString::fromUtf8(name));
    p->setMinimumSize(440, 26);
    return p;
}

// Without a name for the hexadecimal panel, none is created. The feedback type row is built that
// way, which is why show_flags() leaves it out.
KX1fb_combo_row combo_row(QWidget* parent, const char* row, const char* combo, const char* hex, int width)
{
    KX1fb_combo_row r;
    r.panel = row_panel(parent, row);
    if (hex) {
        r.hex = value_panel(r.panel, hex, 60);
        r.panel->addRight(r.hex);
    }
    r.combo = new QComboBox(r.panel);
    r.combo->setObjectName(QString::fromUtf8(combo));
    r.combo->setMinimumWidth(width);
    r.panel->addRight(r.combo);
    return r;
}

// The box gets the stretch, so the on/off label and the hexadecimal panel stay at the right end of
// the line whatever the length of the caption.
KX1fb_flag_box flag_box(QWidget* parent, QBoxLayout* line, const char* box, const char* on_off, const char* hex)
{
    KX1fb_flag_box r;
    r.box = new QCheckBox(parent);
    r.box->setObjectName(QString::fromUtf8(box));
    line->addWidget(r.box, 1);
    r.on_off = new QLabel(parent);
    r.on_off->setObjectName(QString::fromUtf8(on_off));
    r.on_off->setMinimumWidth(34);
    line->addWidget(r.on_off);
    r.hex = value_panel(parent, hex, 60);
    line->addWidget(r.hex);
    return r;
}

QPushButton* tool_button(QWidget* parent, const char* name, QStyle::StandardPixmap icon)
{
    auto* b = new QPushButton(parent);
    b->setObjectName(QString::fromUtf8(name));
    b->setIcon(ui_standard_icon(icon));
    b->setFixedSize(32, 28);
    // Qt lets an auto-default button of a dialog react to Enter. Switched off, Enter in an edit
    // field cannot start one of these actions.
    b->setAutoDefault(false);
    return b;
}

// The object names for one cogging bar. A null zero means that the sheet gets no encoder reset
// button.
struct Cogdef {
    const char *bar, *zero, *acquire, *data, *check, *on_off, *hex;
};
KX1fb_cog_bar cog_bar(QWidget* sheet, const Cogdef& d)
{
    KX1fb_cog_bar r;
    r.bar = new QWidget(sheet);
    r.bar->setObjectName(QString::fromUtf8(d.bar));
    auto* line = new QHBoxLayout(r.bar);
    line->setContentsMargins(0, 0, 0, 0);
    if (d.zero) {
        r.zero = tool_button(r.bar, d.zero, QStyle::SP_BrowserReload);
        line->addWidget(r.zero);
    }
    r.acquire = tool_button(r.bar, d.acquire, QStyle::SP_MediaPlay);
    r.data = tool_button(r.bar, d.data, QStyle::SP_FileDialogDetailedView);
    line->addWidget(r.acquire);
    line->addWidget(r.data);
    r.check = flag_box(r.bar, line, d.check, d.on_off, d.hex);
    // The sheet already contains the edits made from the description, so the bar is inserted at
    // place 0 to sit above them. The cast requires the sheet to have a vertical layout.
    static_cast<QVBoxLayout*>(sheet->layout())->insertWidget(0, r.bar);
    return r;
}

// An index without an item becomes -1, which shows an empty selection. A phasing value of 3 with
// three items ends up there.
void select(QComboBox* c, int index) { c->setCurrentIndex(index >= 0 && index < c->count() ? index : -1); }
// Clearing drops the selection, so the index is always applied after the items are back.
void fill(QComboBox* c, const QStringList& items, int index)
{
    c->clear();
    c->addItems(items);
    select(c, index);
}

// The bit-sum check of the SSI encoder: single-turn plus multi-turn bits below 32.
bool check_bits(std::int16_t image, double candidate, std::size_t other)
{
    // The candidate is added to the other field as it stands in the image. Single 13 with multi 18
    // gives 31 and passes; with 19 the sum is 32, so the message timer is started and true is
    // returned.
    if (w16(image, other) + candidate < 32)
        return false;
    // The message is left to the timer, so it opens from the event loop after this callback has
    // returned. Without a page for the image the result is the same, just without a message.
    if (TKX1Frame_mot_feedback* f = KX1mot_feedback_frame(image))
        f->Timer_chk->start();
    return true;
}
bool check_single(void*, double candidate, std::int16_t image, double, double)
{
    // The value being checked is the single-turn count, so the other half of the sum is the
    // multi-turn field. check_multi() is the mirror image.
    return check_bits(image, candidate, OFF_MULTI);
}
bool check_multi(void*, double candidate, std::int16_t image, double, double)
{
    return check_bits(image, candidate, OFF_SINGLE);
}
bool check_pulses(void*, double candidate, std::int16_t image, double, double)
{
    // Uses the range check hook to keep the resolution in step with the value being entered,
    // before it reaches the image: 2048 pulses show 8192. It never refuses a value, hence the
    // constant false.
    if (TKX1Frame_mot_feedback* f = KX1mot_feedback_frame(image)) {
        const QString text = QString::number(std::uint64_t(candidate) * 4);
        f->Panel_resolution0_dat->setText(text);
        f->Panel_resolution1_dat->setText(text);
    }
    return false;
}

// The edit-state word with the PC in control: the fieldbus lock does not apply.
std::uint8_t pc_state(std::uint8_t edit_state) { return std::uint8_t(edit_state | 0x08); }
}  // namespace

// ---- frame ----------------------------------------------------------------------------------

TKX1Frame_mot_feedback::TKX1Frame_mot_feedback(int img) : Descpage(feedback_desc, img)
{
    // Feedback selection above the sheets.
    auto* top = static_cast<QVBoxLayout*>(title_group()->layout());
    // Built by hand after the base class has created the sheets, then put at place 0 of the title
    // layout to stand above them.
    auto* sel = ui_named<QGroupBox>("GroupBox_feedback_selection", title_group());
    auto* sl = new QVBoxLayout(sel);
    Panel_motor_type = row_panel(sel, "Panel_motor_type");
    Panel_motor_type_dat = value_panel(Panel_motor_type, "Panel_motor_type_dat", 230);
    Panel_motor_type->addRight(Panel_motor_type_dat);
    sl->addWidget(Panel_motor_type);
    feedback_type = combo_row(sel, "Panel_feedback_type", "ComboBox_feedback_type", nullptr, 230);
    sl->addWidget(feedback_type.panel);
    auto* rev = ui_named<QWidget>("Panel_feedback_reverse", sel);
    auto* rl = new QHBoxLayout(rev);
    rl->setContentsMargins(0, 0, 0, 0);
    reverse = flag_box(rev, rl, "CheckBox_feedback_reverse", "Panel_feedback_reverse_on_off",
                       "Panel_par_mot_flg_dat_feedback_reverse");
    sl->addWidget(rev);
    top->insertWidget(0, sel);

    // Found by the name given in the rows table. The two spellings must match, as the result is
    // used on the next line without a test.
    PageControl_feedback_type = findChild<QTabWidget*>("PageControl_feedback_type");
    // The sheet follows the feedback type, so show_type() selects it. With the tab bar visible a
    // user could open a sheet that does not belong to the type.
    PageControl_feedback_type->tabBar()->hide();
    PageControl_klm = findChild<QTabWidget*>("PageControl_klm");

    // Sheet 0: encoder without halls.
    QWidget* s0 = host("TabSheet_mot_feedback_encoder_increment_only");
    // No reset button here: the null stands for its name, and the handlers and state code below
    // use only the zero buttons of cog1 and cog3.
    cog0 =
        cog_bar(s0, {"ToolBar_cog_encoder_only", nullptr, "BitBtn_cmp_cog_encoder_only", "BitBtn_cog_dat_encoder_only",
                     "CheckBox_cogging_compensa_encoder_only", "Panel_cogging_compensa_encoder_only_on_off",
                     "Panel_par_mot_flg_dat_cogging_compensa_encoder_only"});
    Panel_resolution0 = row_panel(s0, "Panel_encoder_risoluzione_giro_increment_only");
    Panel_resolution0_dat = value_panel(Panel_resolution0, "Panel_encoder_risoluzione_giro_dat_increment_only", 90);
    Panel_resolution0->addRight(Panel_resolution0_dat);
    s0->layout()->addWidget(Panel_resolution0);
    input_no_hall = combo_row(s0, "Panel_enc_type_input_no_hall", "ComboBox_enc_type_input_no_hall",
                              "Panel_par_mot_flg_enc_type_input_no_hall", 200);
    s0->layout()->addWidget(input_no_hall.panel);
    phasing = combo_row(s0, "Panel_modo_fasa_mot_enc", "ComboBox_modo_fasa_mot_enc",
                        "Panel_par_mot_flg_modo_fasa_mot_enc", 160);
    s0->layout()->addWidget(phasing.panel);
    Panel_encoder_autofasa = row_panel(s0, "Panel_encoder_autofasa");
    Panel_encoder_autofasa_dat = value_panel(Panel_encoder_autofasa, "Panel_encoder_autofasa_dat", 50);
    BitBtn_reset_encoder_autofasa =
        tool_button(Panel_encoder_autofasa, "BitBtn_reset_encoder_autofasa", QStyle::SP_DialogResetButton);
    Panel_encoder_autofasa->addRight(BitBtn_reset_encoder_autofasa);
    Panel_encoder_autofasa->addRight(Panel_encoder_autofasa_dat);
    s0->layout()->addWidget(Panel_encoder_autofasa);

    // Sheet 1: encoder with halls.
    QWidget* s1 = host("TabSheet_mot_feedback_encoder_increment_and_halls");
    // The names are positional and follow the member order of Cogdef: bar, zero, acquire, data,
    // check, on/off, hexadecimal.
    cog1 = cog_bar(s1, {"ToolBar_cog_encoder_and_hall", "BitBtn_azzera_encoder_and_hall",
                        "BitBtn_cmp_cog_encoder_and_hall", "BitBtn_cog_dat_encoder_and_hall",
                        "CheckBox_cogging_compensa_encoder_and_hall", "Panel_cogging_compensa_encoder_and_hall_on_off",
                        "Panel_par_mot_flg_dat_cogging_compensa_encoder_and_hall"});
    Panel_resolution1 = row_panel(s1, "Panel_encoder_risoluzione_giro_increment_and_halls");
    Panel_resolution1_dat =
        value_panel(Panel_resolution1, "Panel_encoder_risoluzione_giro_dat_increment_and_halls", 90);
    Panel_resolution1->addRight(Panel_resolution1_dat);
    s1->layout()->addWidget(Panel_resolution1);
    input_hall = combo_row(s1, "Panel_enc_type_input_hall", "ComboBox_enc_type_input_hall",
                           "Panel_par_mot_flg_enc_type_input_hall", 200);
    s1->layout()->addWidget(input_hall.panel);
    auto* live1 = new QWidget(s1);
    auto* l1 = new QHBoxLayout(live1);
    l1->setContentsMargins(0, 0, 0, 0);
    Image_encoder_and_hall = ui_named<QLabel>("Image_encoder_and_hall", live1);
    Image_encoder_and_hall->setFixedSize(180, 180);
    l1->addWidget(Image_encoder_and_hall);
    auto* c1 = new QVBoxLayout;
    Panel_encoder_and_hall_indice_hall = row_panel(live1, "Panel_encoder_and_hall_indice_hall");
    Panel_encoder_and_hall_indice_hall->setMinimumWidth(200);
    Panel_encoder_and_hall_indice_hall_dat =
        value_panel(Panel_encoder_and_hall_indice_hall, "Panel_encoder_and_hall_indice_hall_dat", 60);
    Panel_encoder_and_hall_indice_hall->addRight(Panel_encoder_and_hall_indice_hall_dat);
    c1->addWidget(Panel_encoder_and_hall_indice_hall);
    // The grid is made once and repainted by refresh_hall() when the hall state changes; the image
    // beside it also follows the angle and the offset.
    StringGrid_encoder_and_hall_indice_hall = fblive_make_hall_grid(live1, "StringGrid_encoder_and_hall_indice_hall");
    c1->addWidget(StringGrid_encoder_and_hall_indice_hall);
    Panel_angolo_elettrico = row_panel(live1, "Panel_angolo_elettrico");
    Panel_angolo_elettrico->setMinimumWidth(200);
    Panel_angolo_elettrico_dat = value_panel(Panel_angolo_elettrico, "Panel_angolo_elettrico_dat", 80);
    Panel_angolo_elettrico->addRight(Panel_angolo_elettrico_dat);
    c1->addWidget(Panel_angolo_elettrico);
    c1->addStretch(1);
    l1->addLayout(c1, 1);
    s1->layout()->addWidget(live1);

    // Sheet 2: halls only.
    QWidget* s2 = host("TabSheet_mot_feedback_halls_only");
    ToolBar_azzera_only_hall = ui_named<QWidget>("ToolBar_azzera_only_hall", s2);
    auto* tb = new QHBoxLayout(ToolBar_azzera_only_hall);
    tb->setContentsMargins(0, 0, 0, 0);
    BitBtn_azzera_encoder_only_hall =
        tool_button(ToolBar_azzera_only_hall, "BitBtn_azzera_encoder_only_hall", QStyle::SP_BrowserReload);
    tb->addWidget(BitBtn_azzera_encoder_only_hall);
    tb->addStretch(1);
    // Placed at the top like the cogging bars, but as a bar of its own, because this sheet has no
    // cogging controls.
    static_cast<QVBoxLayout*>(s2->layout())->insertWidget(0, ToolBar_azzera_only_hall);
    auto* live2 = new QWidget(s2);
    auto* l2 = new QHBoxLayout(live2);
    l2->setContentsMargins(0, 0, 0, 0);
    Image_hall_only = ui_named<QLabel>("Image_hall_only", live2);
    Image_hall_only->setFixedSize(180, 180);
    l2->addWidget(Image_hall_only);
    GroupBox_indice_hall = ui_named<QGroupBox>("GroupBox_indice_hall", live2);
    auto* g2 = new QVBoxLayout(GroupBox_indice_hall);
    StringGrid_encoder_hall_only = fblive_make_hall_grid(GroupBox_indice_hall, "StringGrid_encoder_hall_only");
    g2->addWidget(StringGrid_encoder_hall_only);
    Panel_hall_only_dat = value_panel(GroupBox_indice_hall, "Panel_hall_only_dat", 60);
    g2->addWidget(Panel_hall_only_dat);
    l2->addWidget(GroupBox_indice_hall, 1);
    s2->layout()->addWidget(live2);

    // Sheet 3: SSI encoder.
    QWidget* s3 = host("TabSheet_mot_feedback_encoder_serial_ssi");
    cog3 = cog_bar(s3, {"ToolBar_cog_SSI", "BitBtn_azzera_encoder_SSI", "BitBtn_cmp_cog_SSI", "BitBtn_cog_dat_SSI",
                        "CheckBox_cogging_compensa_SSI", "Panel_cogging_compensa_SSI_on_off",
                        "Panel_par_mot_flg_dat_cogging_compensa_SSI"});
    QWidget* app = host("GroupBox_offset_applicazione");
    Panel_pos_encoder_mis_str = row_panel(app, "Panel_pos_encoder_mis_str");
    Panel_pos_encoder_mis_dat = value_panel(Panel_pos_encoder_mis_str, "Panel_pos_encoder_mis_dat", 90);
    Panel_pos_encoder_mis_str->addRight(Panel_pos_encoder_mis_dat);
    app->layout()->addWidget(Panel_pos_encoder_mis_str);
    // The button exists only on the page of image 0, since it uses the live position of the drive.
    // On another page the pointer stays null, which on_edit_state() has to test.
    if (image() == 0) {
        // The Home button sits at the right of the application offset's row.
        QWidget* row = host("FlowPanel_offset_multigiro");
        home = ui_named<QPushButton>("BitBtn_home", QStringLiteral("Home"), row);
        home->setFixedWidth(50);
        home->setAutoDefault(false);
        if (auto* p = qobject_cast<Upanel*>(row))
            p->addRight(home);
        connect(home, &QPushButton::clicked, this, [this] { home_click(); });
    }

    // Sheet 4: sensorless settings.
    QWidget* s4 = host("GroupBox_impostazioni");
    zero_cross = combo_row(s4, "Panel_zero_cross", "ComboBox_zero_cross", "Panel_par_cm_klm_zero_cross", 160);
    s4->layout()->addWidget(zero_cross.panel);

    // Has to come after every widget was added: a stretch added earlier would push later widgets
    // to the bottom of the sheet.
    for (QWidget* s : {s0, s1, s2, s3})
        static_cast<QVBoxLayout*>(s->layout())->addStretch(1);

    // Attaches the cross-check to both halves, since raising either one can break the limit on the
    // sum.
    if (auto* e = edit<std::uint16_t>(R_SINGLE))
        e->on_range_check = check_single;
    if (auto* e = edit<std::uint16_t>(R_MULTI))
        e->on_range_check = check_multi;
    for (int r : {R_PULSES0, R_PULSES1})
        if (auto* e = edit<std::uint32_t>(r))
            e->on_range_check = check_pulses;

    Timer_chk = ui_named<QTimer>("Timer_chk", this);
    // The delay only needs to outlast the callback that starts the timer. The handler stops it, so
    // each start leads to one message.
    Timer_chk->setInterval(50);
    connect(Timer_chk, &QTimer::timeout, this, [this] { Timer_chkTimer(); });

    // Handlers: the user's changes only (activated, clicked).
    connect(feedback_type.combo, qOverload<int>(&QComboBox::activated), this,
            [this] { ComboBox_feedback_typeChange(); });
    connect(reverse.box, &QCheckBox::clicked, this, [this] { CheckBox_feedback_reverseClick(); });
    connect(phasing.combo, qOverload<int>(&QComboBox::activated), this, [this] { ComboBox_modo_fasa_mot_encChange(); });
    for (QComboBox* c : {input_no_hall.combo, input_hall.combo})
        connect(c, qOverload<int>(&QComboBox::activated), this, [this, c] { ComboBox_enc_typeChange(c); });
    // The captured pointers refer to members of this frame, so they stay valid as long as the
    // connections do. All three bars share the handlers and hand over their own check box.
    for (KX1fb_cog_bar* b : {&cog0, &cog1, &cog3}) {
        connect(b->check.box, &QCheckBox::clicked, this, [this, b] { CheckBox_cogging_compensaClick(b->check); });
        connect(b->acquire, &QPushButton::clicked, this, [this] { BitBtn_cmp_cogClick(); });
        connect(b->data, &QPushButton::clicked, this, [this] { BitBtn_cog_datClick(); });
    }
    // The argument tells the zeroing whether the encoder is absolute. It is true only for the
    // button on the SSI sheet.
    connect(cog1.zero, &QPushButton::clicked, this, [this] { BitBtn_azzeraClick(false); });
    connect(BitBtn_azzera_encoder_only_hall, &QPushButton::clicked, this, [this] { BitBtn_azzeraClick(false); });
    connect(cog3.zero, &QPushButton::clicked, this, [this] { BitBtn_azzeraClick(true); });
    connect(zero_cross.combo, qOverload<int>(&QComboBox::activated), this, [this] { ComboBox_zero_crossChange(); });
    connect(BitBtn_reset_encoder_autofasa, &QPushButton::clicked, this,
            [this] { BitBtn_reset_encoder_autofasaClick(); });
    // A sensorless tab shown redisplays its edits (another tab's list was polled).
    connect(PageControl_klm, &QTabWidget::currentChanged, this, [this] {
        Filling guard(this);
        for (std::size_t off : klm_offsets)
            if (auto* e = edit16(off))
                e->show_value();
        select(zero_cross.combo, w16(image(), OFF_KLM_FLAGS) & 1);
    });
}

TKX1Frame_mot_feedback::~TKX1Frame_mot_feedback()
{
    // All lists of both buses are cancelled because type, tab or bus may have changed since the
    // last read was queued. Only the page of image 0 polls, so closing another page must not stop
    // its reads.
    if (image() == 0) {
        for (auto& l : can_lists)
            KX1ser_cancel_obj_list(l);
        for (auto& l : mdb_lists)
            KX1ser_cancel_obj_list(l);
    }
}

Vpage* KX1mot_feedback_make(const _Page_Node*, int image) { return new TKX1Frame_mot_feedback(image); }

TKX1Frame_mot_feedback* KX1mot_feedback_frame(int image)
{
    // The cast holds as long as pages for this node are created by KX1mot_feedback_make(). Callers
    // test the result, as a page need not exist.
    return static_cast<TKX1Frame_mot_feedback*>(page_of(&KX1node_mot_feedback, image));
}

void KX1mot_feedback_show_values(int image) { page_show_values(&KX1node_mot_feedback, image); }

void KX1mot_feedback_show_hall_offset(int image)
{
    if (TKX1Frame_mot_feedback* f = KX1mot_feedback_frame(image))
        f->show_offsets();
}

MemoUpDwx<std::uint32_t>* TKX1Frame_mot_feedback::pulses_edit(int sheet) const
{
    return edit<std::uint32_t>(sheet == 0 ? R_PULSES0 : R_PULSES1);
}

MemoUpDwx<std::uint16_t>* TKX1Frame_mot_feedback::edit16(std::size_t offset, int nth) const
{
    // nth counts matching rows only: the decrement is last in the condition, so it runs once kind,
    // offset and type fit. For offset 128 and nth 1, row 5 uses up the count and row 8 is
    // returned. The result is null if there are too few matches.
    for (int i = 0; i < desc().row_count; ++i)
        if (desc().rows[i].kind == Rowkind::Edit && desc().rows[i].offset == offset &&
            desc().rows[i].type == Valtype::U16 && nth-- == 0)
            return edit<std::uint16_t>(i);
    return nullptr;
}

MemoUpDwx<std::int32_t>* TKX1Frame_mot_feedback::app_offset_edit() const { return edit<std::int32_t>(R_APP); }

// ---- display steps -------------------------------------------------------------------------

void TKX1Frame_mot_feedback::show_flags()
{
    // Seven panels are views of the same flag word and get the same text whichever sheet is open.
    // The zero crossing panel shows the separate settings word.
    const QString hex = parctl_hex_word(P(image()).motor_flags);
    for (QLabel* l :
         {reverse.hex, cog0.check.hex, cog1.check.hex, cog3.check.hex, input_no_hall.hex, input_hall.hex, phasing.hex})
        l->setText(hex);
    zero_cross.hex->setText(parctl_hex_word(w16(image(), OFF_KLM_FLAGS)));
}

void TKX1Frame_mot_feedback::show_resolution(std::uint32_t pulses)
{
    // The product is formed in 64 bits, so no pulse count can overflow it. 1024 pulses give 4096.
    const QString text = QString::number(std::uint64_t(pulses) * 4);
    Panel_resolution0_dat->setText(text);
    Panel_resolution1_dat->setText(text);
}

void TKX1Frame_mot_feedback::show_offsets()
{
    Filling guard(this);
    // The one offset field is edited on three sheets, so all three edits are redisplayed, hidden
    // ones included.
    for (int r : {R_OFFSET1, R_OFFSET2, R_OFFSET3})
        if (auto* e = edit<std::uint16_t>(r))
            e->show_value();
}

// Brings the sheet of the current type to the front and fills only that sheet's controls. Controls
// of other sheets may be out of date until their type is selected, which leads here again.
void TKX1Frame_mot_feedback::show_type()
{
    Filling guard(this);
    const _Kx1_Par& p = P(image());
    const unsigned type = p.motor_162;
    const unsigned flags = p.motor_flags;
    // A type the page does not know shows no sheet contents.
    PageControl_feedback_type->setVisible(type <= 4);
    if (type <= 4)
        PageControl_feedback_type->setCurrentIndex(int(type));
    // Flags of 0x1C read as: cogging on (bit 2), input type 1 (bit 3) and phasing mode 1 (bits 4
    // and 5).
    const bool cog = flags & 0x04;
    switch (type) {
    case 0:
        pulses_edit(0)->show_value();
        select(input_no_hall.combo, (flags >> 3) & 1);
        utx_set_on_off(cog0.check.box, cog0.check.on_off, cog);
        select(phasing.combo, (flags >> 4) & 3);
        break;
    case 1:
        pulses_edit(1)->show_value();
        edit<std::uint16_t>(R_OFFSET1)->show_value();
        select(input_hall.combo, (flags >> 3) & 1);
        utx_set_on_off(cog1.check.box, cog1.check.on_off, cog);
        break;
    case 2: edit<std::uint16_t>(R_OFFSET2)->show_value(); break;
    case 3:
        for (int r : {R_SINGLE, R_MULTI, R_OFFSET3})
            edit<std::uint16_t>(r)->show_value();
        utx_set_on_off(cog3.check.box, cog3.check.on_off, cog);
        app_offset_edit()->show_value();
        break;
    case 4:
        // The result of edit16() is used without a test, so every offset in klm_offsets must have
        // an edit row in the table. refresh() relies on the same.
        for (std::size_t off : klm_offsets)
            edit16(off)->show_value();
        select(zero_cross.combo, w16(image(), OFF_KLM_FLAGS) & 1);
        break;
    default: break;
    }
    show_flags();
}

void TKX1Frame_mot_feedback::show_autophasing()
{
    // The row is shown only for image 0 and hidden for motor type 2. The button is further enabled
    // only when image 0 is ready.
    const bool shown = image() == 0 && P(0).type_motor != 2;
    Panel_encoder_autofasa->setVisible(shown);
    const bool ready = image0_ready();
    BitBtn_reset_encoder_autofasa->setEnabled(ready);
    ui_set_font_color(Panel_encoder_autofasa, ready ? CL_WINDOWTEXT : CL_INACTIVECAPTION);
}

void TKX1Frame_mot_feedback::set_captions()
{
    const int k = image();
    const int pitch = pitch_texts(k);
    const unsigned type_motor = P(k).type_motor;
    _Kx1_Par& p = P(k);
    // A motor or feedback type the page does not know: nothing to show or poll.
    const bool known = type_motor <= 2 && P(k).motor_162 <= 4;
    // The test comes before the table access: a motor type above 2 would index past the known
    // names.
    Panel_motor_type_dat->setText(known ? msg3(KX1mot_types[type_motor]) : QString::fromUtf8(NO_VALUE));
    for (Upanel* r : {Panel_resolution0, Panel_resolution1})
        ui_set_caption(r, msg3(msgz_ck_resolution[pitch]));
    // The same fields carry different captions for motor type 1, so the captions depend on
    // parameter values and are set both when the page is shown and when the language changes.
    for (int r : {R_PULSES0, R_PULSES1})
        if (QWidget* h = control(r) ? control(r)->host() : nullptr)
            utxgraph_set_par_index_text(&p.encoder_impulses, h, msgz_ck_pulses[pitch][set_language()], nullptr, k);
    if (QWidget* h = control(R_SINGLE)->host())
        utxgraph_set_par_index_text(&p.bit_single_turn, h, msgz_ck_single_turn[pitch][set_language()], nullptr, k);
    if (QWidget* h = control(R_MULTI)->host())
        utxgraph_set_par_index_text(&p.motor_166, h, msgz_ck_multi_turn[pitch][set_language()], nullptr, k);
}

// Fills the whole page from its image, then either blanks the live values or prepares them for the
// ticks. The object lists are built at the end, so the first poll finds them ready.
void TKX1Frame_mot_feedback::on_show()
{
    Filling guard(this);
    const int k = image();
    _Kx1_Par& p = P(k);
    // An unknown type selects nothing, in line with show_type(), which then hides the sheets.
    select(feedback_type.combo, p.motor_162 <= 4 ? int(p.motor_162) : -1);
    utx_set_on_off(reverse.box, reverse.on_off, p.motor_flags & 0x02);
    show_type();
    set_captions();
    show_resolution(p.encoder_impulses);
    PageControl_klm->setCurrentIndex(0);
    show_autophasing();
    const bool zeroing = k == 0 && service_access();
    // Image 1 has no drive behind it: the discs are drawn without a state and the live fields show
    // dashes, so that values left from the drive are not read as belonging to this image.
    if (k == 1) {
        fblive_draw_hall_image(Image_encoder_and_hall, 0, 0, 0, FBLIVE_DISC_ENCODER, false);
        fblive_draw_hall_image(Image_hall_only, 0, 0, 0, FBLIVE_DISC_HALLS, false);
        for (QLabel* l : {Panel_encoder_and_hall_indice_hall_dat, Panel_hall_only_dat, Panel_encoder_autofasa_dat,
                          Panel_pos_encoder_mis_dat, Panel_angolo_elettrico_dat})
            l->setText(QString::fromUtf8(NO_VALUE));
    } else {
        refresh_hall();
        // Set after the drawing above, so the next tick draws once more. The offset is stored
        // inverted for the same purpose: the inverse differs from the real value in every bit, so
        // the comparison in refresh_hall() cannot match.
        live.last_hall = 255;
        live.hall_offset = std::uint16_t(~p.motor_128);
        live.autophase_shown = (status_flags() & 0x80) ? 1 : 0;
        Panel_encoder_autofasa_dat->setText(live.autophase_shown ? QStringLiteral("1") : QStringLiteral("0"));
        // The position is taken over from its landing field before it is displayed, so the page
        // does not open with the value of an earlier showing.
        link_commit_edit(&KX1rt.encoder_position, &KX1rt.encoder_position_l, sizeof KX1rt.encoder_position);
        Panel_pos_encoder_mis_dat->setText(QString::number(KX1rt.encoder_position));
    }
    for (QWidget* b : {static_cast<QWidget*>(cog1.zero), static_cast<QWidget*>(cog3.zero), ToolBar_azzera_only_hall})
        b->setVisible(zeroing);
    // The acquisition is offered for image 0 only, while the data button stays usable for both.
    for (KX1fb_cog_bar* b : {&cog0, &cog1, &cog3})
        b->acquire->setEnabled(k == 0);
    fblive_paint_hall_grid(StringGrid_encoder_and_hall_indice_hall, hall_state(), k == 0);
    fblive_paint_hall_grid(StringGrid_encoder_hall_only, hall_state(), k == 0);
    // The lists are built for the bus in use at this moment. poll_list() later chooses between the
    // two sets by the same test.
    if (k == 0)
        fill_lists(canopen());
}

void TKX1Frame_mot_feedback::on_texts()
{
    Filling guard(this);
    const int k = image();
    _Kx1_Par& p = P(k);
    ui_set_caption(findChild<QWidget*>("GroupBox_feedback_selection"), msg3(KX1mot_feedback_sel));
    utxgraph_set_par_label(&p.type_motor, Panel_motor_type, k);
    utxgraph_set_par_label(&p.motor_162, feedback_type.panel, k);
    // The texts are listed in the order of the type values, so the item position can be written to
    // the type field directly.
    QStringList types;
    for (Msg3& t : KX1mot_feedbacks)
        types << msg3(t);
    fill(feedback_type.combo, types, p.motor_162 <= 4 ? int(p.motor_162) : -1);
    // Phasing mode 3 is not valid: the image drops it (nothing is sent).
    if (((p.motor_flags >> 4) & 3) == 3)
        p.motor_flags = std::uint16_t(p.motor_flags & ~0x30);
    // Filled after mode 3 was removed, so the index below is 0 to 2 and always has an item. For
    // example, flags of 0x0038 have become 0x0008.
    QStringList phasing_items;
    for (Msg3& t : t_phasing_items)
        phasing_items << msg3(t);
    fill(phasing.combo, phasing_items, (p.motor_flags >> 4) & 3);
    utxgraph_set_par_index_text(&p.motor_flags, phasing.panel, t_phasing[set_language()], nullptr, k);
    const QStringList inputs{QString::fromUtf8(t_inputs[0]), QString::fromUtf8(t_inputs[1])};
    for (KX1fb_combo_row* r : {&input_hall, &input_no_hall}) {
        fill(r->combo, inputs, (p.motor_flags >> 3) & 1);
        utxgraph_set_par_index_text(&p.motor_flags, r->panel, KX1mot_enc_input[set_language()], nullptr, k);
    }
    utxgraph_set_par_index_text(&p.motor_flags, reverse.box, KX1mot_reverse[set_language()], nullptr, k);
    for (KX1fb_cog_bar* b : {&cog0, &cog1, &cog3}) {
        utxgraph_set_par_index_text(&p.motor_flags, b->check.box, KX1mot_cogging[set_language()], nullptr, k);
        b->acquire->setToolTip(msg3(t_hint_acquire));
        b->data->setToolTip(msg3(t_hint_data));
    }
    for (QPushButton* b : {cog1.zero, cog3.zero, BitBtn_azzera_encoder_only_hall})
        b->setToolTip(msg3(t_hint_zero));
    ui_set_caption(Panel_encoder_and_hall_indice_hall, msg3(t_hall_index));
    GroupBox_indice_hall->setTitle(msg3(t_hall_index));
    ui_set_caption(Panel_angolo_elettrico, msg3(t_angle));
    utxgraph_set_par_label(&KX1rt.autophasing, Panel_encoder_autofasa, k);
    BitBtn_reset_encoder_autofasa->setToolTip(msg3(t_hint_autophase));
    utxgraph_set_par_label(&KX1rt.encoder_position, Panel_pos_encoder_mis_str, k);
    QStringList zero_items;
    for (Msg3& t : t_zero_items)
        zero_items << msg3(t);
    fill(zero_cross.combo, zero_items, w16(k, OFF_KLM_FLAGS) & 1);
    utxgraph_set_par_index_text(img(k) + OFF_KLM_FLAGS, zero_cross.panel, t_zero_cross[set_language()], nullptr, k);
    // Repeats the captions that depend on the motor type as well as on the language.
    set_captions();
}

void TKX1Frame_mot_feedback::on_edit_state(std::uint8_t es)
{
    _Kx1_Par& p = P(0);
    utxgraph_set_par_state_label(&p.motor_162, feedback_type.combo, feedback_type.panel, es);
    for (KX1fb_combo_row* r : {&input_no_hall, &input_hall, &phasing})
        utxgraph_set_par_state_label(&p.motor_flags, r->combo, r->panel, es);
    utxgraph_set_par_state_label(img(0) + OFF_KLM_FLAGS, zero_cross.combo, zero_cross.panel, es);
    for (QCheckBox* b : {reverse.box, cog0.check.box, cog1.check.box, cog3.check.box})
        utxgraph_set_par_state(&p.motor_flags, b, es);
    // The resolution rows take the caption colour of the pulses edit of their sheet.
    for (int s : {0, 1}) {
        // The colour is read from the edit's host at this moment and copied to both parts of the
        // resolution row, so the row looks as available as the edit it is computed from.
        QWidget* h = control(s == 0 ? R_PULSES0 : R_PULSES1)->host();
        const std::uint32_t colour = ui_font_color(h);
        ui_set_font_color(s == 0 ? Panel_resolution0 : Panel_resolution1, colour);
        ui_set_font_color(s == 0 ? Panel_resolution0_dat : Panel_resolution1_dat, colour);
    }
    show_autophasing();
    const std::uint8_t pc = pc_state(es);
    // Null on a page that is not for image 0.
    if (home)
        utxgraph_set_par_state(&p.app_offset, home, pc);
    // The zeroing and acquisition buttons have no parameter of their own; their state is looked up
    // with the pulses field and the PC-in-control word.
    for (QWidget* b : std::initializer_list<QWidget*>{cog1.zero, cog3.zero, BitBtn_azzera_encoder_only_hall,
                                                      cog0.acquire, cog1.acquire, cog3.acquire})
        utxgraph_set_par_state(&p.encoder_impulses, b, pc);
}

// ---- handlers ------------------------------------------------------------------------------

void TKX1Frame_mot_feedback::set_flag_bits(unsigned bit, unsigned count, unsigned value)
{
    // The image is taken from the current selection, and only a change to image 0 is sent to the
    // drive.
    const int k = Qx.kx1.cur_image == 1 ? 1 : 0;
    std::uint16_t& w = P(k).motor_flags;
    // Builds a mask of count bits at the given place and replaces only those. Bit 4, count 2 and
    // value 2 give mask 0x30, so a word of 0x0019 becomes 0x0029. A value too large for the field
    // is cut off by the mask.
    const unsigned mask = ((1u << count) - 1) << bit;
    const std::uint16_t v = std::uint16_t((w & ~mask) | ((value << bit) & mask));
    // The complete new word is computed first and stored in one step, so the link does not find
    // the bits cleared but not yet set.
    link_commit_edit(&w, &v, sizeof v);
    show_flags();
    if (k == 0)
        KX1ser_write_par_cfg(&P(0).motor_flags);
}

void TKX1Frame_mot_feedback::ComboBox_feedback_typeChange()
{
    if (filling())
        return;
    const int k = Qx.kx1.cur_image == 1 ? 1 : 0;
    const int index = feedback_type.combo->currentIndex();
    // Choosing the type already in force sends nothing to the drive.
    if (index < 0 || index == P(k).motor_162)
        return;
    const std::uint16_t v = std::uint16_t(index);
    link_commit_edit(&P(k).motor_162, &v, sizeof v);
    show_type();
    // Makes the next tick redraw the hall displays even though the hall state itself has not
    // changed.
    live.last_hall = 255;
    if (k == 0)
        KX1ser_write_par_cfg(&P(0).motor_162);
}

void TKX1Frame_mot_feedback::CheckBox_feedback_reverseClick()
{
    if (filling() || !reverse.box->isEnabled())
        return;
    set_flag_bits(1, 1, utx_check_on_off(reverse.box, reverse.on_off) ? 1 : 0);
}

void TKX1Frame_mot_feedback::ComboBox_modo_fasa_mot_encChange()
{
    if (filling() || phasing.combo->currentIndex() < 0)
        return;
    set_flag_bits(4, 2, unsigned(phasing.combo->currentIndex()));
}

void TKX1Frame_mot_feedback::ComboBox_enc_typeChange(QComboBox* combo)
{
    if (filling() || combo->currentIndex() < 0)
        return;
    // Serves both input combos, which stand for the same bit. The combo on the other sheet is
    // brought up to date by show_type() when that sheet is opened.
    set_flag_bits(3, 1, unsigned(combo->currentIndex()));
}

void TKX1Frame_mot_feedback::CheckBox_cogging_compensaClick(KX1fb_flag_box& box)
{
    if (filling() || !box.box->isEnabled())
        return;
    const bool on = utx_check_on_off(box.box, box.on_off);
    // Sent before the other boxes are updated; the guard below then keeps their updates from being
    // taken for clicks.
    set_flag_bits(2, 1, on ? 1 : 0);
    // The three boxes are views of the same bit.
    Filling guard(this);
    for (KX1fb_cog_bar* b : {&cog0, &cog1, &cog3})
        utx_set_on_off(b->check.box, b->check.on_off, on);
}

void TKX1Frame_mot_feedback::ComboBox_zero_crossChange()
{
    if (filling() || zero_cross.combo->currentIndex() < 0)
        return;
    const int k = Qx.kx1.cur_image == 1 ? 1 : 0;
    std::uint16_t& w = w16(k, OFF_KLM_FLAGS);
    // Only bit 0 is replaced: 0x0006 with item 1 chosen becomes 0x0007.
    const std::uint16_t v = std::uint16_t((w & ~1u) | unsigned(zero_cross.combo->currentIndex() & 1));
    link_commit_edit(&w, &v, sizeof v);
    zero_cross.hex->setText(parctl_hex_word(w));
    if (k == 0)
        KX1ser_write_par_cfg(&w16(0, OFF_KLM_FLAGS));
}

void TKX1Frame_mot_feedback::BitBtn_reset_encoder_autofasaClick()
{
    if (Qx.kx1.cur_image != 0)
        return;
    // The reset is an ordinary parameter write of 0, sent for the live variable instead of a field
    // of the image.
    KX1rt.autophasing = 0;
    KX1ser_write_par_cfg(&KX1rt.autophasing);
}

// Makes the present encoder position the application offset: it is copied into the image,
// displayed, and then sent.
void TKX1Frame_mot_feedback::home_click()
{
    if (image() != 0)
        return;
    std::int32_t pos;
    // Read from the landing field, which holds the latest received position, whereas
    // encoder_position is updated only when the display is.
    link_commit_edit(&pos, &KX1rt.encoder_position_l, sizeof pos);
    // The field is unsigned but edited as signed. The conversion keeps the bits, so -1 is stored
    // as 0xFFFFFFFF and displayed as -1 again.
    const std::uint32_t v = std::uint32_t(pos);
    link_commit_edit(&P(0).app_offset, &v, sizeof v);
    {
        Filling guard(this);
        app_offset_edit()->show_value();
    }
    KX1ser_write_par_cfg(&P(0).app_offset);
}

void TKX1Frame_mot_feedback::BitBtn_azzeraClick(bool absolute)
{
    KX1azzera_open(window(), absolute);
    if (!absolute) {
        Filling guard(this);
        if (auto* e = edit<std::uint16_t>(R_OFFSET2))
            e->show_value();
    }
}

void TKX1Frame_mot_feedback::BitBtn_cmp_cogClick() { KX1cog_open_acquisition(window()); }

void TKX1Frame_mot_feedback::BitBtn_cog_datClick() { KX1cog_open_data(window()); }

void TKX1Frame_mot_feedback::Timer_chkTimer()
{
    // Stopped before the message is opened: the timer repeats, and would otherwise fire again
    // while the message waits for an answer.
    Timer_chk->stop();
    const int pitch = pitch_texts(image());
    const QString q = QStringLiteral("'");
    // Joins the same captions as the edit rows, quoted, so the message names the fields as the
    // user sees them for this motor type.
    const QString text = msg3(msgz_ck_sum_of) + q + msg3(msgz_ck_single_turn[pitch]) + q + msg3(msg_and) + q +
                         msg3(msgz_ck_multi_turn[pitch]) + q + msg3(msgz_ck_not_above_31);
    ui_message_box(window(), text, msg3(msg_caption_attention), UI_ICON_WARNING, UI_OK);
}

// ---- tick ----------------------------------------------------------------------------------

_Kx1_Obj_Item* TKX1Frame_mot_feedback::poll_list(std::uint8_t* count) const
{
    const unsigned type = P(0).motor_162;
    // Without a known feedback and motor type there is no list to read. The count is left unset in
    // that case, so the caller has to test the pointer first.
    if (type > 4 || P(0).type_motor > 2)
        return nullptr;
    // The clamp keeps the index within the seven lists even when the tab control reports -1 for no
    // current tab.
    const int k = type < 4 ? int(type) : 4 + std::clamp(PageControl_klm->currentIndex(), 0, 2);
    const bool can = canopen();
    *count = (can ? can_defs : mdb_defs)[k].count;
    return can ? can_lists[k] : mdb_lists[k];
}

void TKX1Frame_mot_feedback::on_tick()
{
    if (image() != 0)
        return;
    // Answers to earlier reads are displayed before the next read is requested.
    refresh();
    // The encoder with halls is read more often than the other types; its list carries the
    // electrical angle drawn on the disc.
    const std::uint32_t period = P(0).motor_162 == 1 ? 40 : 100;
    const std::uint32_t now = std::uint32_t(clock_now_ms());
    // The clock is cut to 32 bits, and unsigned subtraction still gives the right distance across
    // the wrap: now 5 and last 0xFFFFFFF6 make 15.
    if (now - live.last_poll > period) {
        std::uint8_t count = 0;
        // The time moves on only when the link accepts the read. A refused request is therefore
        // tried again at the next tick instead of after a full period.
        if (_Kx1_Obj_Item* list = poll_list(&count))
            if (KX1ser_read_obj_list(list, count))
                live.last_poll = now;
    }
    refresh_hall();
}

// Moves what the drive reported into image 0 and redisplays just the controls whose field changed.
// Rewriting unchanged controls at every tick is thereby avoided.
void TKX1Frame_mot_feedback::refresh()
{
    if (image() != 0 || !image0_ready())
        return;
    Filling guard(this);
    _Kx1_Par& p0 = P(0);
    // Held to the end of the method, so all fields are taken from one state of the receive copy.
    // std::mutex is not recursive: refresh_hall() locks it itself and may be called only after
    // this method has returned.
    std::lock_guard<std::mutex> g(Qx.kx1.link.list_lock);
    if (kx1page_live_values()) {
        // What the drive reports is what it holds: taken into image 0 and the drive's copy.
        if (take(OFF_TYPE, 2)) {
            select(feedback_type.combo, p0.motor_162 <= 4 ? int(p0.motor_162) : -1);
            // A changed type changes the visible sheet too, so more than the combo has to follow.
            show_type();
        }
        if (take(OFF_PULSES, 4)) {
            // Both edits and both resolution panels depend on this field, so a change made
            // elsewhere reaches the hidden sheet as well.
            pulses_edit(0)->show_value();
            pulses_edit(1)->show_value();
            show_resolution(p0.encoder_impulses);
        }
        if (take(OFF_OFFSET, 2))
            for (int r : {R_OFFSET1, R_OFFSET2, R_OFFSET3})
                edit<std::uint16_t>(r)->show_value();
        if (take(OFF_SINGLE, 2))
            edit<std::uint16_t>(R_SINGLE)->show_value();
        if (take(OFF_MULTI, 2))
            edit<std::uint16_t>(R_MULTI)->show_value();
        if (take(OFF_APP, 4))
            app_offset_edit()->show_value();
        // The motor flag word and the sensorless flags are the fieldbus master's too: taken
        // whole, so that a change writes the drive's other bits, never stale ones. The
        // controls of the groups that changed follow.
        const std::uint16_t was = p0.motor_flags;
        if (take(OFF_FLAGS, 2)) {
            const std::uint16_t rf = p0.motor_flags;
            // Each mask is one group of controls. From 0x0012 to 0x0024 the difference is 0x0036:
            // reverse goes off, cogging goes on and the phasing becomes 2, while the input combos
            // are left alone.
            for (unsigned mask : {0x02u, 0x04u, 0x08u, 0x30u}) {
                if (((was ^ rf) & mask) == 0)
                    continue;
                if (mask == 0x02)
                    utx_set_on_off(reverse.box, reverse.on_off, rf & 0x02);
                else if (mask == 0x04)
                    for (KX1fb_cog_bar* b : {&cog0, &cog1, &cog3})
                        utx_set_on_off(b->check.box, b->check.on_off, rf & 0x04);
                else if (mask == 0x08)
                    for (QComboBox* c : {input_no_hall.combo, input_hall.combo})
                        select(c, (rf >> 3) & 1);
                else
                    select(phasing.combo, (rf >> 4) & 3);
            }
            // Any changed bit leads here, including bits without a control of their own, because
            // the panels show the complete word.
            show_flags();
        }
        for (std::size_t off : klm_offsets)
            if (take(off, 2))
                edit16(off)->show_value();
        if (take(OFF_KLM_FLAGS, 2)) {
            // The combo shows bit 0 only, so the hexadecimal panel is renewed with it to reveal
            // changes in the other bits.
            select(zero_cross.combo, w16(0, OFF_KLM_FLAGS) & 1);
            zero_cross.hex->setText(parctl_hex_word(w16(0, OFF_KLM_FLAGS)));
        }
    } else {
        // The PC is the writer: only the application offset follows the drive, and only
        // after the difference lasted 40 ticks (a value just sent is not overwritten by
        // the drive's old one).
        const std::uint32_t r = polled32(OFF_APP);
        if (r == p0.app_offset) {
            // Agreement reloads the counter. After that a lasting difference is counted down for
            // 40 ticks and taken over on the 41st; a single tick of agreement in between starts
            // the count again.
            live.hold_off = HOLD_OFF_TICKS;
        } else if (live.hold_off == 0) {
            // The counter is zero: either the difference has lasted long enough, or no agreement
            // was seen since the program started, in which case the drive's value is taken at
            // once.
            p0.app_offset = r;
            app_offset_edit()->show_value();
            live.hold_off = HOLD_OFF_TICKS;
        } else {
            --live.hold_off;
        }
    }
    const std::uint8_t ap = (status_flags() & 0x80) ? 1 : 0;
    // The label is rewritten only when the state changes; on_show() has stored the state it
    // displayed for this comparison.
    if (ap != live.autophase_shown) {
        live.autophase_shown = ap;
        Panel_encoder_autofasa_dat->setText(ap ? QStringLiteral("1") : QStringLiteral("0"));
    }
    utxgraph_update_value_text(&KX1rt.encoder_position, &KX1rt.encoder_position_l, Panel_pos_encoder_mis_dat, 4);
}

// Redraws the hall displays from the status word and the last received angle. It runs at every
// tick, also when no poll is due, because the hall state comes with the status and not with the
// object lists.
void TKX1Frame_mot_feedback::refresh_hall()
{
    if (image() != 0)
        return;
    const std::uint8_t h = hall_state();
    std::uint16_t received;
    {
        // Held only for the copy, since the drawing below is slow compared with reading one word
        // and the link needs the same lock.
        std::lock_guard<std::mutex> g(Qx.kx1.link.list_lock);
        received = angle_landing();
    }
    std::uint16_t& angle = angle_var();
    const std::uint16_t offset = P(0).motor_128;
    // Drawing is skipped only when state, angle and offset are all unchanged. This is where a
    // last_hall of 255 forces a redraw: a three-bit state can never equal it.
    if (h == live.last_hall && received == angle && live.hall_offset == offset)
        return;
    angle = received;
    live.hall_offset = offset;
    // Evaluated before last_hall is overwritten at the end; afterwards the difference would be
    // lost.
    const bool changed = h != live.last_hall;
    // Three hall signals give 0 to 7, and a working sensor set produces only 1 to 6. For 0 and 7
    // the discs are drawn without a position and the texts show dashes.
    if (h >= 1 && h <= 6) {
        fblive_draw_hall_image(Image_encoder_and_hall, h, angle, fblive_offset_counts(offset), FBLIVE_DISC_ENCODER,
                               true);
        fblive_draw_hall_image(Image_hall_only, h, 0, 0, FBLIVE_DISC_HALLS, true);
        Panel_encoder_and_hall_indice_hall_dat->setText(QString::number(h));
        Panel_hall_only_dat->setText(QString::number(h));
        Panel_angolo_elettrico_dat->setText(fblive_degrees_text(angle, true));
    } else {
        fblive_draw_hall_image(Image_encoder_and_hall, 0, 0, 0, FBLIVE_DISC_ENCODER, false);
        fblive_draw_hall_image(Image_hall_only, 0, 0, 0, FBLIVE_DISC_HALLS, false);
        for (QLabel* l : {Panel_encoder_and_hall_indice_hall_dat, Panel_hall_only_dat, Panel_angolo_elettrico_dat})
            l->setText(QString::fromUtf8(NO_VALUE));
    }
    // The grids depend on the state alone, so a turning angle within one hall sector redraws the
    // disc but not the grids.
    if (changed) {
        fblive_paint_hall_grid(StringGrid_encoder_and_hall_indice_hall, h, true);
        fblive_paint_hall_grid(StringGrid_encoder_hall_only, h, true);
    }
    live.last_hall = h;
}

// Hides the helper row that exists just to keep the page tick running.
bool TKX1Frame_mot_feedback::row_visible(int row) const { return row != R_TICK; }
