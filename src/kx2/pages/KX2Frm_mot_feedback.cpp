// Feedback page.
#include "kx2/pages/KX2Frm_mot_feedback.h"

#include <QHBoxLayout>
#include <QStyle>
#include <cstring>
#include <mutex>
#include <string>

#include "controls/Pagestyle.h"
#include "controls/Utxgraph.h"
#include "core/Messaggi.h"
#include "core/Utx.h"
#include "kx2/calib/KX2calib.h"
#include "feedback/Fblive.h"
#include "kx2/pages/KX2Frm_motore.h"
#include "kx2/pages/Kx2build.h"
#include "kx2/pages/Kx2texts.h"
#include "kx2/zeroing/KX2azzera.h"
#include "link/Busx.h"
#include "link/Comx.h"
#include "model/Kx2rt.h"
#include "platform/Uiicon.h"
#include "platform/Uix.h"

using kx2::A;
using kx2::L;

namespace {
// Live-display state of the page, kept across its pages.
struct Live_state {
    // hall_code() masks its result to 0..7, so 255 can't equal a real code and the next comparison
    // in KX2mot_feedback_show_hall_state fails, which repaints the grids even if the sensors
    // haven't moved.
    std::uint8_t last_hall = 255;      // hall code last drawn (255 forces a redraw)
    // Compared with field 214 on each timer pass, because the encoder disc is drawn with the
    // offset and has to be redrawn when the offset is edited while the rotor stands still.
    std::uint16_t hall_offset = 0;     // field 214 at the last hall drawing
    // Holds what the panel displays, not what the drive reports. show_autophase_flag is where it
    // is written, so text and memory can't drift apart.
    std::uint8_t autophase_shown = 0;  // autophasing flag last shown
    // Counted down in refresh() while parameter refresh is not allowed and the image disagrees
    // with the drive about field 196. It delays taking over the drive's value.
    std::uint32_t settle = 0;          // application-offset settle counter
};
Live_state live_state;

// Byte offsets into the raw parameter image. 196 and 204 are four-byte fields, so 198 and 206 in
// the poll lists below are their upper halves; the others here are read as 16-bit words.
constexpr std::size_t OFF_APP = 196, OFF_PULSES = 204, OFF_SINGLE = 208, OFF_MULTI = 210, OFF_OFFSET = 214,
                      OFF_FLAGS = 216, OFF_MOTOR = 218, OFF_TYPE = 242, OFF_KLM_FLAGS = 528, OFF_POLES = 546;
// Counted in passes of refresh(), not in milliseconds. Once armed at 40, forty differing passes
// bring the counter to 0 and the forty-first takes the drive's value.
constexpr std::uint32_t SETTLE_TICKS = 40;

// Fields of the flags word 216 that the page shows, as (first bit, bit count).
struct BitField {
    // The bit counts from 0 at the least significant end. bits() and set_bits() build the mask
    // from the count, so a field of n bits holds 0 to 2^n - 1.
    unsigned bit, count;
};
// The fields must not overlap, since set_bits() rewrites one of them and leaves the rest of the
// word alone. With the word at 0x0120, F_PHASING reads (0x120 >> 4) & 3 = 2, F_ENC_RES reads 1 and
// F_INPUT reads 0.
constexpr BitField F_REVERSE{1, 1}, F_COGGING{2, 1}, F_INPUT{3, 1}, F_PHASING{4, 2}, F_POS_RES{6, 2}, F_ENC_RES{8, 2},
    F_REVERSE_SIM{10, 1};

// Four edits bound to the same field, one for each sheet that shows it. After one of them takes a
// new value the others have to be redrawn, as refresh() does. With two decimals the upper limit
// 36000 reads 360.00.
const KX2page_edit_def offset_defs[4] = {
    {"FlowPanel_encoder_offset_increment_and_halls", OFF_OFFSET, 2, 0, 36000, 70},
    {"FlowPanel_encoder_offset_only_halls", OFF_OFFSET, 2, 0, 36000, 70},
    {"FlowPanel_encoder_offset_serial_ssi", OFF_OFFSET, 2, 0, 36000, 70},
    {"FlowPanel_resolver_offset", OFF_OFFSET, 2, 0, 36000, 70},
};
// The limits here bound this field alone. check_single_turn also looks at the multi-turn bits, so
// 31 is reachable only while those are 0.
const KX2page_edit_def single_def = {"FlowPanel_encoder_bit_single_turn", OFF_SINGLE, 0, 4, 31, 70};
// Zero is allowed here, for an encoder without multi-turn bits. As the single-turn edit goes no
// lower than 4, the joint limit of 31 leaves at most 27 for this one.
const KX2page_edit_def multi_def = {"FlowPanel_encoder_bit_multi_turn", OFF_MULTI, 0, 0, 31, 70};
// The sensorless edits in the page's order: 520, 522, 524, 526, 530, 532, 536, 538,
// 540, 544, 542, 534.
const KX2page_edit_def klm_defs[12] = {
    {"FlowPanel_cov_cor", 520, 2, 1, 65000, 70},  {"FlowPanel_cov_vel", 522, 2, 1, 65000, 70},
    {"FlowPanel_cov_thx", 524, 4, 1, 65000, 70},  {"FlowPanel_noise", 526, 2, 1, 65000, 70},
    {"FlowPanel_cor_start", 530, 1, 1, 2000, 70}, {"FlowPanel_cor_ramp", 532, 3, 1, 60000, 70},
    {"FlowPanel_w_start", 536, 0, 1, 10000, 70},  {"FlowPanel_w_ist", 538, 0, 1, 1000, 70},
    {"FlowPanel_w_ramp", 540, 0, 1, 60000, 70},   {"FlowPanel_delay_start", 544, 3, 1, 10000, 70},
    {"FlowPanel_w_fault", 542, 0, 1, 65000, 70},  {"FlowPanel_cor_stop", 534, 1, 0, 2000, 70},
};
// Indexes into klm_defs and into the frame's klm array, so the order must match the table above
// entry by entry. It is not ascending: K542 is 10 and K534 is 11. Inserting a row in one place
// only would bind edits to the wrong fields.
enum { K520, K522, K524, K526, K530, K532, K536, K538, K540, K544, K542, K534 };
// None of the poll lists reads 60, 62 or 64. These edits are filled from the image by
// show_type_values, and resolver_setup_state decides whether they can be used.
const KX2page_edit_def resolver_defs[3] = {
    {"FlowPanel_resolv_amplitude", 60, 2, 28, 50, 55},
    {"FlowPanel_resolv_balancing", 62, 0, 0, 100, 55},
    {"FlowPanel_resolv_freq", 64, 1, 20, 200, 55},
};

// ---- object lists ----------------------------------------------------------------------

_Obj_Item rt_item(void* value, void* landing, std::size_t half = 0)
{
    // Builds a poll item for a runtime value that lies outside the parameter image. The displayed
    // variable and its landing copy are separate, so that refresh() can detect a change by
    // comparing the two.
    _Obj_Item item;
    // The byte offset is applied to both addresses alike. Shifting only one would make the drive's
    // upper word land in, or be compared with, the wrong half.
    item.variable = static_cast<std::uint8_t*>(value) + half;
    item.landing = static_cast<std::uint8_t*>(landing) + half;
    return item;
}
_Obj_Item I(std::size_t offset) { return KX2page_item(offset); }
_Obj_Item angle_item() { return rt_item(&KX2rt.electrical_angle, &KX2rt.electrical_angle_l); }
// With half = 2 the item addresses the upper 16 bits of the 32-bit position. Set A needs both
// halves as separate items, while set B reads the position as one.
_Obj_Item position_item(std::size_t half = 0)
{
    return rt_item(&KX2rt.encoder_position, &KX2rt.encoder_position_l, half);
}
_Obj_Item phase_item() { return rt_item(&KX2rt.resolver_phase, &KX2rt.resolver_phase_l); }
_Obj_Item status_item() { return rt_item(&KX2rt.resolver_state, &KX2rt.resolver_state_l); }

// Set A (no fieldbus or Modbus: 16-bit registers, a 32-bit field as low and high word),
// set B (the other fieldbuses).
_Obj_Item a0[] = {I(216), I(218), I(242), I(204), I(206)};
// 204 and 206 are the low and high word of the pulses. Both must stay in the list, because
// refresh() compares all four bytes at once.
_Obj_Item a1[] = {I(216), I(218), I(242), I(214), I(204), I(206), angle_item()};
// 216, 218 and 242 stand at the head of each list: whichever sheet is open, the page must notice a
// change of flags, motor type or feedback type made elsewhere and rearrange itself.
_Obj_Item a2[] = {I(216), I(218), I(242)};
// Two fields are split here: the application offset into 196 and 198, and the encoder position
// into its halves at byte 0 and byte 2.
_Obj_Item a3[] = {I(216), I(218), I(242), I(204),          I(206),          I(196),
                  I(198), I(208), I(210), position_item(), position_item(2)};
// The sensorless parameters are spread over three lists, one per sub-sheet, so that a poll asks
// just for the values of the tab in front. A field moved to another tab must move to that tab's
// list in both sets.
_Obj_Item a4k0[] = {I(216), I(218), I(242), I(520), I(522), I(524), I(526)};
_Obj_Item a4k1[] = {I(216), I(218), I(242), I(530), I(532), I(536), I(538), I(540), I(544)};
// The flag word 528 is polled with the settings tab, which holds the zero-crossing combo that
// displays its bit 0.
_Obj_Item a4k2[] = {I(216), I(218), I(242), I(528), I(542), I(534)};
_Obj_Item a5[] = {I(216), I(218), I(242), I(214), I(546), phase_item(), status_item()};
// One item for 204 is enough here, since this set transfers the 32-bit field whole. The same holds
// for 196 and the position in b3.
_Obj_Item b0[] = {I(216), I(218), I(242), I(204)};
_Obj_Item b1[] = {I(216), I(218), I(242), I(204), I(214), angle_item()};
_Obj_Item b2[] = {I(216), I(218), I(242)};
_Obj_Item b3[] = {I(216), I(218), I(242), I(214), I(208), I(210), I(196), position_item()};
_Obj_Item b4k0[] = {I(216), I(218), I(242), I(520), I(522), I(524), I(526)};
_Obj_Item b4k1[] = {I(216), I(218), I(242), I(530), I(532), I(536), I(538), I(540), I(544)};
_Obj_Item b4k2[] = {I(216), I(218), I(242), I(528), I(542), I(534)};
_Obj_Item b5[] = {I(216), I(218), I(242), I(214), I(546), phase_item(), status_item()};

// A view of one of the static arrays above; it owns nothing. The items are not const because
// on_show passes them to KX2page_resolve.
struct List {
    _Obj_Item* items;
    std::uint16_t count;
};
// Taking the array by reference lets the compiler deduce its length, so adding an item above
// updates the count without a second edit.
template <std::size_t N>
constexpr List L_(_Obj_Item (&a)[N])
{
    return {a, std::uint16_t(N)};
}
// Per set: types 0 to 3, the three sensorless sub-sheets, type 5.
const List lists[2][8] = {
    {L_(a0), L_(a1), L_(a2), L_(a3), L_(a4k0), L_(a4k1), L_(a4k2), L_(a5)},
    {L_(b0), L_(b1), L_(b2), L_(b3), L_(b4k0), L_(b4k1), L_(b4k2), L_(b5)},
};
// Gives the row of the table above. on_show resolves the items of this row and
// KX2mot_feedback_poll_list hands out items of this row, so both must go through this function.
int bus_set() { return A().bus_type[0] <= 1 ? 0 : 1; }

// ---- texts -------------------------------------------------------------------------------

Msg3 txt_title = {"Feedback", "Feedback", "R\u00e9troaction"};
Msg3 txt_selection = {"Selezione feedback", "Selection feedback", "S\u00e9lection r\u00e9troaction"};
// The position in this array is the value stored in field 242, so entries can't be reordered.
// type_items replaces the text J4 for some product lines, which means that token has to stay in
// each entry and each language.
Msg3 txt_types[5] = {
    {"0 - Encoder Incr. senza Halls - J4", "0 - Incr. Encoder without Halls - J4", "0 - Codeur Incr. sans Halls - J4"},
    {"1 - Encoder Incr. con Halls - J4", "1 - Incr. Encoder with Halls - J4", "1 - Codeur Incr. avec Halls - J4"},
    {"2 - Solo sonde Halls - J4", "2 - Halls only - J4", "2 - Halls seules - J4"},
    {"3 - Encoder SSI - J4", "3 - Encoder SSI - J4", "3 - Codeur SSI - J4"},
    {"4 - Sensorless", "4 - Sensorless", "4 - Sensorless"},
};
// Kept apart from the array because it is offered on one product line only and its connector name
// must not go through the J4 replacement.
const char* const txt_resolver_type = "5 - Resolver - J6";
// Index equals the value of the one-bit field F_INPUT. The wording is the same in all languages,
// so on_texts puts it in the combos without msg3.
const char* const txt_inputs[2] = {"0 - Line driver/TTL", "1 - Open collector/Push Pull"};
// Index equals the value of the two-bit field F_PHASING. That field could also hold 3, which has
// no text; on_texts resets it to 0 before filling the combo.
Msg3 txt_phasing_items[3] = {
    {"Al primo start", "At the first start", "Au premier d\u00e9part"},
    {"Ad ogni start", "At every start", "A chaque d\u00e9but"},
    {"Dopo ogni reset", "After each reset", "Apr\u00e8s chaque r\u00e9initialis."},
};
Msg3 txt_phasing = {"Modo encoder fasatura", "Mode encoder phasing", "Mode encoder phasing"};
Msg3 txt_reverse = {"Inverti feedback", "Reverse feedback", "Inverser r\u00e9action"};
Msg3 txt_cogging = {"Compensazione cogging", "Cogging compensation", "Compensation cogging"};
Msg3 txt_hint_zero = {"Azzera encoder", "Reset encoder", "R\u00e9initialiser encodeur"};
Msg3 txt_hint_acquire = {"Acquisizione cogging motore", "Acquisition motor cogging", "Acquisition moteur cogging"};
Msg3 txt_hint_data = {"Dati cogging", "Cogging data", "Donn\u00e9es Cogging"};
Msg3 txt_hint_autophase = {"Reset encoder autofasatura", "Reset encoder autophasing", "Reset encoder autophasing"};
Msg3 txt_hall_index = {"Indice hall", "Hall index", "Hall index"};
// Revolution texts (rotary motors) and magnet-pitch texts (linear motor).
Msg3 txt_resolution[2] = {
    {"Risoluzione/giro", "Resolution/revolution", "R\u00e9solution/Tour"},
    {"Risoluzione/passo polare", "Resolution/magnet pitch", "R\u00e9solution/pas aimant"},
};
// Like its neighbours, indexed by pitch_texts(): 0 for wording per revolution, 1 for wording per
// magnet pitch.
Msg3 txt_pulses[2] = {
    {"Impulsi/giro", "Pulses/revolution", "Impulsions/Tour"},
    {"Impulsi/passo polare", "Pulses/magnet pitch", "Impulsions/pas aimant"},
};
Msg3 txt_single[2] = {
    {"Bit singolo giro", "Bit single-turn", "Bit monotour"},
    {"Bit singolo passo polare", "Bit single magnet pitch", "Bit pas seul aimant"},
};
Msg3 txt_multi[2] = {
    {"Bit multi giro", "Bit multi-turn", "Bit multitours"},
    {"Bit multi passo polare", "Bit multi magnet pitch", "Bit multi/aimant terrain"},
};
Msg3 txt_start = {"Parametri start", "Parameters start", "Param\u00e8tres d\u00e9part"};
Msg3 txt_covar = {"Covarianza-rumore", "Covariance-noise", "Covariance-bruit"};
Msg3 txt_zero_items[2] = {
    {"[0] Stop/Start", "[0] Stop/Start", "[0] Stop/Start"},
    {"[1] Continuo", "[1] Continuous", "[1] Continue"},
};
Msg3 txt_zero_cross = {"Passaggio per zero", "Zero crossing", "Passage par z\u00e9ro"};
Msg3 txt_app_offset = {"Offset applicazione", "Application Offset", "Offset l'application"};
Msg3 txt_enc_res = {"Risoluzione encoder", "Encoder precision", "Pr\u00e9cision du codeur"};
Msg3 txt_reverse_sim = {"Inverti encoder simulato", "Reverse simulated encoder", "Encodeur simul\u00e9 inverse"};
// First part of the warning that Timer_chkTimer puts together; the two captions in quotes follow,
// then the text below. The spaces at the ends of these texts belong to the sentence.
Msg3 txt_sum_of = {"La somma di ", "The sum of ", "La somme de "};
Msg3 txt_max31 = {" non deve superare il valore 31!", " must not exceed the value 31!",
                  " ne doit pas d\u00e9passer la valeur 31!"};
// Index equals the two-bit value of F_POS_RES, and the next array serves F_ENC_RES in the same
// way, so each needs exactly four entries.
const char* const txt_pos_res_items[4] = {"10 Bit", "12 Bit", "14 Bit", "16 Bit"};
const char* const txt_enc_res_items[4] = {"256", "1024", "4096", "16384"};
const char* const NO_VALUE = "-----";

// ---- helpers -------------------------------------------------------------------------------

void write_par(void* field) { KX2com_write_par_cfg(field); }

// Returns a copy, not a reference. Code that changes a field writes through KX2page_field16 and
// calls this again for the new value.
std::uint16_t word(int image, std::size_t off) { return *KX2page_field16(image, off); }
// Shifts the field down to bit 0 and masks off its neighbours. For 0x0240 and F_POS_RES{6, 2}:
// 0x240 >> 6 = 9, and 9 & 3 = 1.
unsigned bits(std::uint16_t w, BitField f) { return (w >> f.bit) & ((1u << f.count) - 1); }
// Replaces one field and keeps the rest of the word. Writing 2 to F_PHASING in 0x0115: the mask is
// 0x30, clearing gives 0x0105, adding 2 << 4 gives 0x0125. A value too large for the field is cut
// to its width and can't spill into the next one. This changes the image alone; sending it to the
// drive is up to the caller.
void set_bits(int image, std::size_t off, BitField f, unsigned value)
{
    std::uint16_t* w = KX2page_field16(image, off);
    const unsigned mask = ((1u << f.count) - 1) << f.bit;
    *w = std::uint16_t((*w & ~mask) | ((value << f.bit) & mask));
}
// Copies the bytes instead of casting the pointer, so the result doesn't depend on the alignment
// of the raw image.
std::uint32_t u32(const std::uint8_t* p)
{
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}
// The returned array is a temporary. A constData() pointer taken from it is valid until the end of
// the full expression, so it has to be used inside the same call and can't be stored.
QByteArray utf8(const QString& s) { return s.toUtf8(); }
// Revolution texts for every motor type but the linear motor (1).
int pitch_texts(int image) { return word(image, OFF_MOTOR) == 1 ? 1 : 0; }
// The live values of the frame's image: only the connected drive has them.
bool live(const TKX2Frame_mot_feedback* f) { return f->image == 0; }

// The cast is unchecked: pass only widgets whose layout is a vertical box, such as those from
// new_sheet and new_box. A widget with no layout yields null.
QVBoxLayout* rows(QWidget* w) { return static_cast<QVBoxLayout*>(w->layout()); }

QWidget* new_sheet(QWidget* parent, const char* name)
{
    auto* w = new QWidget(parent);
    w->setObjectName(QString::fromUtf8(name));
    kx2build::stack(w);
    return w;
}

QGroupBox* new_box(QWidget* into, const char* name) { return kx2build::navy_group(into, name, 14, {6, 12, 6, 6}); }

Upanel* new_row(QWidget* into, const char* name) { return KX2page_row(into, name, 14, 28); }

QLabel* value_panel(QWidget* parent, const char* name, int width)
{
    QLabel* l = pagestyle_value_panel(parent, name, width);
    ui_set_font_color(l, CL_BLACK);
    return l;
}

// Builds a caption row with a combo and, if hex_name is given, a panel for the raw flag word. With
// a null hex_name the hex member stays null; feedback_type and pole_pairs are such rows, and they
// are not entered in flag_panels.
KX2fb_combo_row combo_row(QWidget* into, const char* row_name, const char* combo_name, const char* hex_name, int width)
{
    KX2fb_combo_row r;
    r.panel = new_row(into, row_name);
    if (hex_name) {
        r.hex = value_panel(r.panel, hex_name, 60);
        r.panel->addRight(r.hex);
    }
    r.combo = new QComboBox(r.panel);
    r.combo->setObjectName(QString::fromUtf8(combo_name));
    r.combo->setMinimumWidth(width);
    r.panel->addRight(r.combo);
    return r;
}

// The returned row is not yet in any layout. The caller places it, as cog_bar does in its tool
// line and the constructor does for the two reverse boxes.
KX2page_on_off on_off(QWidget* parent, const char* row_name, const char* box_name, const char* on_off_name,
                      const char* hex_name)
{
    KX2page_on_off r = KX2page_on_off_row(parent, row_name, box_name, on_off_name, hex_name, 14);
    ui_set_font_color(r.hex, CL_BLACK);
    return r;
}

QPushButton* tool_button(QWidget* parent, const char* name, QStyle::StandardPixmap icon)
{
    auto* b = new QPushButton(parent);
    b->setObjectName(QString::fromUtf8(name));
    b->setIcon(ui_standard_icon(icon));
    b->setFixedSize(32, 28);
    return b;
}

// Builds the cogging tool line of one sheet. A null zero name leaves r.zero null, which is the
// case for the sheets without halls and with a resolver, so code that walks over all four bars
// must test it.
KX2fb_cog_bar cog_bar(QWidget* into, const char* bar, const char* zero, const char* acquire, const char* data,
                      const char* check, const char* on_off_name, const char* hex)
{
    KX2fb_cog_bar r;
    r.bar = new QFrame(into);
    r.bar->setObjectName(QString::fromUtf8(bar));
    auto* line = new QHBoxLayout(r.bar);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(4);
    if (zero) {
        r.zero = tool_button(r.bar, zero, QStyle::SP_BrowserReload);
        line->addWidget(r.zero);
    }
    r.acquire = tool_button(r.bar, acquire, QStyle::SP_MediaPlay);
    r.data = tool_button(r.bar, data, QStyle::SP_FileDialogDetailedView);
    line->addWidget(r.acquire);
    line->addWidget(r.data);
    // The joined name is a temporary string that lives until this statement ends, which is long
    // enough for the call.
    r.check = on_off(r.bar, (std::string(check) + "_panel").c_str(), check, on_off_name, hex);
    line->addWidget(r.check.row, 1);
    rows(into)->addWidget(r.bar);
    return r;
}

// Rebuilds the items after a language change. Clearing loses the selection, so the caller passes
// the value from the image again.
void fill_combo(QComboBox* combo, const QStringList& items, int select)
{
    combo->clear();
    combo->addItems(items);
    // Qt selects the first entry when items are added to an empty combo. An out-of-range value
    // must therefore be set to -1 explicitly, or the combo would show entry 0 as if the drive held
    // it.
    combo->setCurrentIndex(select >= 0 && select < combo->count() ? select : -1);
}
// An index without an entry blanks the combo instead of leaving the previous choice on screen. For
// example, 0 pole pairs gives index -1, and 9 pairs give index 8 in a list of eight; both show
// nothing.
void select(QComboBox* combo, int index) { combo->setCurrentIndex(index >= 0 && index < combo->count() ? index : -1); }

// The feedback types the product line offers (none for an unknown line).
QStringList type_items(unsigned line)
{
    QStringList items;
    if (line > 2)
        return items;
    for (Msg3& t : txt_types) {
        // msg3 gives the text in the current language and the replacement works on this copy,
        // leaving the table as it is for the next call.
        QString s = msg3(t);
        if (line >= 1)
            s.replace(QStringLiteral("J4"), QStringLiteral("J5"));
        items << s;
    }
    if (line == 2)
        items << QString::fromUtf8(txt_resolver_type);
    return items;
}

QString motor_name(int image)
{
    // Types 0 to 4 have a name. Any other value is shown as its number, so that an unexpected
    // setting stays visible.
    const std::uint16_t t = word(image, OFF_MOTOR);
    return t < 5 ? msg3(KX2motor_type_texts[t]) : QString::number(t);
}

// ---- display steps -----------------------------------------------------------------------------

void show_flags(TKX2Frame_mot_feedback* f)
{
    // The panels all show the complete word 216, not just their own bits, so one string serves
    // them all. Call this after any change to the word, or the panels on the other sheets go
    // stale.
    const QString hex = KX2page_hex_word(word(f->image, OFF_FLAGS));
    for (QLabel* l : f->flag_panels)
        l->setText(hex);
}
void show_klm_flags(TKX2Frame_mot_feedback* f)
{
    f->zero_cross.hex->setText(KX2page_hex_word(word(f->image, OFF_KLM_FLAGS)));
}

void show_resolution(TKX2Frame_mot_feedback* f, std::uint32_t pulses)
{
    // Four counts per pulse: 2048 pulses give 8192. The product is formed in 64 bits because the
    // image could hold a value above the edit's limit, and in 32 bits 4 times 2^30 would already
    // wrap to 0.
    const QString text = QString::number(std::uint64_t(pulses) * 4);
    f->Panel_resolution0_dat->setText(text);
    f->Panel_resolution1_dat->setText(text);
}

void show_cogging(TKX2Frame_mot_feedback* f)
{
    // The sheets share a single cogging bit, so the four boxes are set together and show the same
    // state whichever sheet comes to the front.
    const bool on = bits(word(f->image, OFF_FLAGS), F_COGGING);
    for (KX2fb_cog_bar* b : {&f->cog0, &f->cog1, &f->cog3, &f->cog5})
        utx_set_on_off(b->check.box, b->check.on_off, on);
}

void show_klm_noise(TKX2Frame_mot_feedback* f)
{
    // The tab's fields here are the same as those in the first sensorless poll list. The next two
    // functions match the second and third lists in the same way.
    for (int k : {K520, K522, K524, K526})
        f->klm[k]->show_value();
}
void show_klm_start(TKX2Frame_mot_feedback* f)
{
    for (int k : {K530, K532, K536, K538, K540, K544})
        f->klm[k]->show_value();
}
void show_klm_settings(TKX2Frame_mot_feedback* f)
{
    for (int k : {K534, K542})
        f->klm[k]->show_value();
    // Only bit 0 of word 528 belongs to this combo; the mask keeps the other flags from producing
    // an index with no entry.
    select(f->zero_cross.combo, word(f->image, OFF_KLM_FLAGS) & 1);
}

void show_phase(TKX2Frame_mot_feedback* f, std::uint16_t phase, bool blank)
{
    f->Panel_res_posx_dat->setText(QString::number(phase));
    f->Panel_res_posx_dat_deg->setText(fblive_degrees_text(phase, blank));
}

void show_autophase_flag(TKX2Frame_mot_feedback* f, std::uint8_t flag)
{
    // Storing the flag together with the text keeps refresh() from rewriting the label until the
    // drive reports the other state.
    live_state.autophase_shown = flag;
    f->Panel_encoder_autofasa_dat->setText(flag ? QStringLiteral("1") : QStringLiteral("0"));
}

void show_type_values(TKX2Frame_mot_feedback* f)
{
    // Brings the sheet of the current feedback type to the front and fills it from the image. The
    // other sheets are not filled, so each change of type has to come through here.
    const int image = f->image;
    const std::uint16_t type = word(image, OFF_TYPE);
    const std::uint16_t flags = word(image, OFF_FLAGS);
    // A type above 5 has no sheet. The whole stack is hidden then, instead of leaving the sheet of
    // the previous type in view.
    f->PageControl_feedback_type->setVisible(type <= 5);
    if (type <= 5)
        f->PageControl_feedback_type->setCurrentIndex(type);
    switch (type) {
    case 0:
        f->pulses0->show_value();
        select(f->input_no_hall.combo, int(bits(flags, F_INPUT)));
        show_cogging(f);
        select(f->phasing.combo, int(bits(flags, F_PHASING)));
        break;
    case 1:
        f->pulses1->show_value();
        f->offset1->show_value();
        select(f->input_hall.combo, int(bits(flags, F_INPUT)));
        show_cogging(f);
        break;
    case 2: f->offset2->show_value(); break;
    case 3:
        f->single_turn->show_value();
        f->multi_turn->show_value();
        f->offset3->show_value();
        show_cogging(f);
        f->app_offset->show_value();
        break;
    case 4:
        show_klm_noise(f);
        show_klm_start(f);
        show_klm_settings(f);
        break;
    case 5:
        f->offset5->show_value();
        // The field counts pole pairs from 1 while the combo counts from 0. A stored 0 becomes -1,
        // which select() turns into an empty combo.
        select(f->pole_pairs.combo, int(word(image, OFF_POLES)) - 1);
        utx_set_on_off(f->reverse_sim.box, f->reverse_sim.on_off, bits(flags, F_REVERSE_SIM));
        show_cogging(f);
        select(f->pos_resolution.combo, int(bits(flags, F_POS_RES)));
        select(f->enc_resolution.combo, int(bits(flags, F_ENC_RES)));
        for (Kx2Edit* e : f->resolver)
            e->show_value();
        break;
    default: break;
    }
    // Done for all types, after the switch, because the flag panels are spread over several sheets
    // and the reverse box below them shows the same word.
    show_flags(f);
    show_klm_flags(f);
}

// Induction motors (types 3 and 4) have no cogging, phasing, offsets or sensorless
// estimator; the rows keep their order on each sheet.
void layout(TKX2Frame_mot_feedback* f)
{
    const std::uint16_t motor = word(f->image, OFF_MOTOR);
    // Called by on_show and again by refresh() when the drive reports another motor type, so the
    // result must depend on the image alone and not on what was visible before.
    const bool shown = motor != 3 && motor != 4;
    for (QWidget* w :
         {static_cast<QWidget*>(f->cog0.bar), static_cast<QWidget*>(f->cog1.bar), static_cast<QWidget*>(f->cog3.bar),
          static_cast<QWidget*>(f->cog5.bar), static_cast<QWidget*>(f->phasing.panel),
          static_cast<QWidget*>(f->Panel_encoder_autofasa), f->offset1->parent, f->offset3->parent, f->offset5->parent,
          static_cast<QWidget*>(f->PageControl_klm)})
        w->setVisible(shown);
}

void show_texts_by_motor(TKX2Frame_mot_feedback* f)
{
    // The wording depends on the motor type as well as on the language, which is why both on_show
    // and on_texts call this.
    const int image = f->image, p = pitch_texts(image);
    f->Panel_resolution0->setCaption(msg3(txt_resolution[p]));
    f->Panel_resolution1->setCaption(msg3(txt_resolution[p]));
    // Both pulses rows are bound to this one address, so they get the same caption and parameter
    // index.
    void* pulses = KX2page_image(image).raw + OFF_PULSES;
    utxgraph_set_par_index_text(pulses, f->pulses0->parent, utf8(msg3(txt_pulses[p])).constData(), nullptr, image);
    utxgraph_set_par_index_text(pulses, f->pulses1->parent, utf8(msg3(txt_pulses[p])).constData(), nullptr, image);
    utxgraph_set_par_index_text(KX2page_field16(image, OFF_SINGLE), f->single_turn->parent,
                                utf8(msg3(txt_single[p])).constData(), nullptr, image);
    utxgraph_set_par_index_text(KX2page_field16(image, OFF_MULTI), f->multi_turn->parent,
                                utf8(msg3(txt_multi[p])).constData(), nullptr, image);
}

void autophase_state(TKX2Frame_mot_feedback* f)
{
    // The button acts on the connected drive, so it needs image 0, a motor type other than 2 and
    // an image that has been read completely enough to set IMG_READY. This is evaluated again on
    // show and on each change of edit state.
    const bool on = f->image == 0 && word(0, OFF_MOTOR) != 2 && (L().image_flags.load() & IMG_READY);
    f->BitBtn_reset_encoder_autofasa->setEnabled(on);
    f->Panel_encoder_autofasa->setCaptionColor(on ? CL_WINDOWTEXT : CL_GRAY);
    ui_set_font_color(f->Panel_encoder_autofasa, on ? CL_WINDOWTEXT : CL_GRAY);
}

void resolver_setup_state(TKX2Frame_mot_feedback* f)
{
    for (Kx2Edit* e : f->resolver) {
        // Without service access the resolver settings are locked on any image. With it, the
        // connected drive's edits follow the edit state, while those of another image are simply
        // enabled, since no drive state applies to them.
        if (!KX2page_service_access()) {
            e->memo->setEnabled(false);
            e->updown->setEnabled(false);
        } else if (f->image == 0) {
            e->set_state_color(A().edit_state);
        } else {
            e->memo->setEnabled(true);
            e->updown->setEnabled(true);
        }
    }
}

void repaint_hall_grids(TKX2Frame_mot_feedback* f, std::uint8_t code)
{
    // The two grids belong to different sheets but show the same sensors, so they are painted as a
    // pair. For a page that isn't live the last argument is false.
    fblive_paint_hall_grid(f->StringGrid_encoder_and_hall_indice_hall, code, live(f));
    fblive_paint_hall_grid(f->StringGrid_encoder_hall_only, code, live(f));
}

// The three sensor bits sit in bits 4 to 6 of pos_row: 0x52 >> 4 = 5, and 5 & 7 = 5. The result is
// 0 to 7, though 0 and 7 are not valid positions.
std::uint8_t hall_code() { return std::uint8_t((KX2com_get_status().pos_row >> 4) & 7); }

// ---- refresh ------------------------------------------------------------------------------------

void refresh(TKX2Frame_mot_feedback* f)
{
    // Until the drive's image is ready there is nothing meaningful to compare with, so no field is
    // touched and nothing is redrawn.
    if (!(L().image_flags.load() & IMG_READY))
        return;
    const std::uint8_t autophase = (KX2com_get_status().state >> 7) & 1;
    // Held over both comparison and copy, so that a landing value written under the same lock
    // can't change between the two. std::mutex is not recursive: nothing called from here on may
    // lock data_lock again.
    std::lock_guard<std::mutex> g(L().data_lock);
    std::uint8_t* img = KX2page_image(0).raw;
    // Gates the parameters only. The live values after this block are taken on each pass, as they
    // can't collide with something the user is editing.
    if (KX2page_refresh_allowed()) {
        // The copy comes before layout(), which reads the motor type from the image and would
        // otherwise arrange the rows for the old motor.
        if (word(0, OFF_MOTOR) != *KX2page_landing16(OFF_MOTOR)) {
            *KX2page_field16(0, OFF_MOTOR) = *KX2page_landing16(OFF_MOTOR);
            layout(f);
        }
        // A type changed elsewhere also switches the sheet. show_type_values reads the image, so
        // it has to run after the copy.
        if (word(0, OFF_TYPE) != *KX2page_landing16(OFF_TYPE)) {
            *KX2page_field16(0, OFF_TYPE) = *KX2page_landing16(OFF_TYPE);
            select(f->feedback_type.combo, word(0, OFF_TYPE));
            show_type_values(f);
        }
        // Compares all four bytes, as a change in the upper word alone must count too. pulses0
        // takes the value; pulses1 is bound to the same bytes and is just redrawn, and the
        // resolution is then computed from the updated image.
        if (std::memcmp(img + OFF_PULSES, KX2page_landing(OFF_PULSES), 4) != 0) {
            f->pulses0->update_from_drive(img + OFF_PULSES, KX2page_landing(OFF_PULSES), 4);
            f->pulses1->show_value();
            show_resolution(f, u32(img + OFF_PULSES));
        }
        // The same pattern for the shared offset field: offset1 takes the drive's value and the
        // other three edits redraw from the image. Redrawing them first would show the old offset.
        if (word(0, OFF_OFFSET) != *KX2page_landing16(OFF_OFFSET)) {
            f->offset1->update_from_drive(img + OFF_OFFSET, KX2page_landing(OFF_OFFSET), 2);
            for (Kx2Edit* e : {f->offset2, f->offset3, f->offset5})
                e->show_value();
        }
        if (word(0, OFF_POLES) != *KX2page_landing16(OFF_POLES)) {
            *KX2page_field16(0, OFF_POLES) = *KX2page_landing16(OFF_POLES);
            select(f->pole_pairs.combo, int(word(0, OFF_POLES)) - 1);
        }
        f->single_turn->update_from_drive(img + OFF_SINGLE, KX2page_landing(OFF_SINGLE), 2);
        f->multi_turn->update_from_drive(img + OFF_MULTI, KX2page_landing(OFF_MULTI), 2);
        f->app_offset->update_from_drive(img + OFF_APP, KX2page_landing(OFF_APP), 4);
        // The motor flag word is shared with the motor and position loop pages and the
        // fieldbus master, the sensorless flags with the master: both are taken whole, so
        // that a change writes the drive's other bits, never stale ones.
        const std::uint16_t was = word(0, OFF_FLAGS);
        if (KX2page_take_field(OFF_FLAGS)) {
            // Compares one field of the word before and after the take. Controls whose bits are
            // the same are left alone, so a change by another page doesn't disturb a combo here.
            // The old word must be saved before the take, which overwrites it.
            const auto differs = [was](BitField b) { return bits(was, b) != bits(word(0, OFF_FLAGS), b); };
            if (differs(F_REVERSE))
                utx_set_on_off(f->reverse.box, f->reverse.on_off, bits(word(0, OFF_FLAGS), F_REVERSE));
            if (differs(F_COGGING))
                show_cogging(f);
            if (differs(F_INPUT)) {
                select(f->input_no_hall.combo, int(bits(word(0, OFF_FLAGS), F_INPUT)));
                select(f->input_hall.combo, int(bits(word(0, OFF_FLAGS), F_INPUT)));
            }
            if (differs(F_PHASING))
                select(f->phasing.combo, int(bits(word(0, OFF_FLAGS), F_PHASING)));
            if (differs(F_POS_RES))
                select(f->pos_resolution.combo, int(bits(word(0, OFF_FLAGS), F_POS_RES)));
            if (differs(F_ENC_RES))
                select(f->enc_resolution.combo, int(bits(word(0, OFF_FLAGS), F_ENC_RES)));
            if (differs(F_REVERSE_SIM))
                utx_set_on_off(f->reverse_sim.box, f->reverse_sim.on_off, bits(word(0, OFF_FLAGS), F_REVERSE_SIM));
            // Needed even if none of the fields above differ, because the panels show the whole
            // word, including bits this page has no control for.
            show_flags(f);
        }
        // Runs over all three tabs, not just the one in front. The offsets come from the table, so
        // the loop stays right if the table is extended together with its count and the enum.
        for (int k = 0; k < 12; ++k)
            f->klm[k]->update_from_drive(img + klm_defs[k].offset, KX2page_landing(klm_defs[k].offset), 2);
        if (KX2page_take_field(OFF_KLM_FLAGS)) {
            select(f->zero_cross.combo, word(0, OFF_KLM_FLAGS) & 1);
            show_klm_flags(f);
        }
    } else if (std::memcmp(img + OFF_APP, KX2page_landing(OFF_APP), 4) == 0) {
        // Parameter refresh is not allowed here, but the application offset is still followed. As
        // long as image and drive agree the counter is kept at its full value.
        live_state.settle = SETTLE_TICKS;
    } else if (live_state.settle == 0) {
        // The difference has outlasted the countdown, so the drive's offset replaces the one in
        // the image. Rearming makes a later difference wait for the full time again.
        f->app_offset->update_from_drive(img + OFF_APP, KX2page_landing(OFF_APP), 4);
        live_state.settle = SETTLE_TICKS;
    } else {
        // A value just written by the PC may differ from the landing copy for a few passes. If
        // they agree again before 0 is reached, the branch above rearms the counter and the image
        // is left as it was.
        --live_state.settle;
    }
    // Painted only on a change. on_show copies the value to the landing side first, so an
    // unchanged state causes no second painting after the page opens.
    if (KX2rt.resolver_state != KX2rt.resolver_state_l) {
        KX2rt.resolver_state = KX2rt.resolver_state_l;
        fblive_paint_resolver_grid(f->StringGrid_resolver_stato, KX2rt.resolver_state, true);
    }
    if (KX2rt.resolver_phase != KX2rt.resolver_phase_l) {
        KX2rt.resolver_phase = KX2rt.resolver_phase_l;
        show_phase(f, KX2rt.resolver_phase, false);
    }
    // The flag was read from the status word above, not from a poll item, so it is also followed
    // on lists that carry no runtime values.
    if (autophase != live_state.autophase_shown)
        show_autophase_flag(f, autophase);
    utxgraph_update_value_text(&KX2rt.encoder_position, &KX2rt.encoder_position_l, f->Panel_pos_encoder_mis_dat, 4);
}

// Warning boxes and wizards of the page go to the main window (the frame's window).
QWidget* owner_of(QWidget* w) { return w->window(); }

// Range checks of the absolute encoder: single-turn plus multi-turn bits at most 31.
bool check_bits(std::int16_t image, double candidate, std::size_t other)
{
    // A true result reports that the sum is too large, false that the candidate fits. With 12
    // multi-turn bits, 19 single-turn bits give 31 and fit, while 20 give 32 and don't. The frame
    // may be null; then there is no message, but the result is the same.
    TKX2Frame_mot_feedback* f = KX2mot_feedback_frame(image);
    if (word(image, other) + candidate <= 31)
        return false;
    // The message is left to a timer, so that the modal box opens after this callback has returned
    // and not in the middle of the edit's own processing.
    if (f)
        f->Timer_chk->start();
    return true;
}
bool check_single_turn(void*, double candidate, std::int16_t image, double, double)
{
    // The candidate is not yet in the image, so it is added to the stored value of the other
    // field. Each check therefore has to name its counterpart, not its own field.
    return check_bits(image, candidate, OFF_MULTI);
}
bool check_multi_turn(void*, double candidate, std::int16_t image, double, double)
{
    return check_bits(image, candidate, OFF_SINGLE);
}
bool check_pulses(void*, double candidate, std::int16_t image, double, double)
{
    // Uses the range callback to keep the resolution panels in step with the entry: the candidate
    // is shown times four before it is stored. It sets no limit of its own, hence the constant
    // false.
    if (TKX2Frame_mot_feedback* f = KX2mot_feedback_frame(image))
        show_resolution(f, std::uint32_t(candidate));
    return false;
}
}  // namespace

// ---- frame ----------------------------------------------------------------------------------

TKX2Frame_mot_feedback::TKX2Frame_mot_feedback(int img)
    : TKX2Frame_page(img, 530, 560, 526, 552, "GroupBox_feedback", txt_title)
{
    setObjectName(QStringLiteral("TKX2Frame_mot_feedback"));
    // The edits made below keep pointers into this memory, so the image must stay at the same
    // address for as long as the page exists.
    std::uint8_t* raw = KX2page_image(image).raw;
    // Creates a row with a 16-bit edit. The edits vector owns it and the members get plain
    // pointers; these stay valid when the vector grows, because the unique_ptr moves but the edit
    // doesn't.
    auto add16 = [this](QWidget* into, const KX2page_edit_def& d, Kx2Edit::RangeFn range) {
        Upanel* panel = new_row(into, d.panel);
        edits.push_back(std::make_unique<Kx2Edit>(panel, KX2page_field16(image, d.offset), image, d.max, d.min,
                                                  d.decimals, d.width, 0, write_par, range));
        return edits.back().get();
    };
    // The 32-bit pulses edits are owned by their own members and don't enter the edits vector, so
    // edit_at() doesn't find them.
    auto add_pulses = [this, raw](QWidget* into, const char* name) {
        return std::make_unique<Kx2EditU32>(new_row(into, name), reinterpret_cast<std::uint32_t*>(raw + OFF_PULSES),
                                            image, 16777216, 100, 0, 90, 0, write_par, check_pulses);
    };
    // Enrolls a panel in the group that show_flags() updates. A new control for word 216 needs
    // this call, or its panel keeps its old text.
    auto flag_hex = [this](QLabel* l) {
        flag_panels.push_back(l);
        return l;
    };

    Panel_motor_type = new_row(group, "Panel_motor_type");
    Panel_motor_type_dat = value_panel(Panel_motor_type, "Panel_motor_type_dat", 260);
    Panel_motor_type->addRight(Panel_motor_type_dat);

    GroupBox_feedback_selection = new_box(group, "GroupBox_feedback_selection");
    feedback_type =
        combo_row(GroupBox_feedback_selection, "Panel_feedback_type", "ComboBox_feedback_type", nullptr, 290);
    PageControl_feedback_type = new QStackedWidget(GroupBox_feedback_selection);
    PageControl_feedback_type->setObjectName(QStringLiteral("PageControl_feedback_type"));
    rows(GroupBox_feedback_selection)->addWidget(PageControl_feedback_type, 1);
    // In the order of the type values, because show_type_values uses the type directly as the
    // index of the sheet.
    static const char* const sheet_names[6] = {
        "TabSheet_mot_feedback_encoder_increment_only",
        "TabSheet_mot_feedback_encoder_increment_and_halls",
        "TabSheet_mot_feedback_halls_only",
        "TabSheet_mot_feedback_encoder_serial_ssi",
        "TabSheet_mot_feedback_sensorles",
        "TabSheet_mot_feedback_resolver",
    };
    for (int i = 0; i < 6; ++i) {
        sheet[i] = new_sheet(PageControl_feedback_type, sheet_names[i]);
        PageControl_feedback_type->addWidget(sheet[i]);
    }

    // Sheet 0: encoder without halls.
    QWidget* s = sheet[0];
    // No zero button on this sheet: the null name leaves cog0.zero null.
    cog0 = cog_bar(s, "ToolBar_cog_encoder_only", nullptr, "BitBtn_cmp_cog_encoder_only", "BitBtn_cog_dat_encoder_only",
                   "CheckBox_cogging_compensa_encoder_only", "Panel_cogging_encoder_only_on_off",
                   "Panel_par_mot_flg_cogging_encoder_only");
    flag_hex(cog0.check.hex);
    pulses0 = add_pulses(s, "FlowPanel_encoder_imp_increment_only");
    Panel_resolution0 = new_row(s, "Panel_resolution_encoder_only");
    Panel_resolution0_dat = value_panel(Panel_resolution0, "Panel_resolution_encoder_only_dat", 90);
    Panel_resolution0->addRight(Panel_resolution0_dat);
    phasing = combo_row(s, "Panel_modo_fasa_mot_enc", "ComboBox_modo_fasa_mot_enc", "Panel_par_mot_flg_modo_fasa", 170);
    flag_hex(phasing.hex);
    Panel_encoder_autofasa = new_row(s, "Panel_encoder_autofasa");
    BitBtn_reset_encoder_autofasa =
        tool_button(Panel_encoder_autofasa, "BitBtn_reset_encoder_autofasa", QStyle::SP_DialogResetButton);
    Panel_encoder_autofasa->addRight(BitBtn_reset_encoder_autofasa);
    Panel_encoder_autofasa_dat = value_panel(Panel_encoder_autofasa, "Panel_encoder_autofasa_dat", 60);
    Panel_encoder_autofasa->addRight(Panel_encoder_autofasa_dat);
    input_no_hall = combo_row(s, "Panel_enc_type_input_no_hall", "ComboBox_enc_type_input_no_hall",
                              "Panel_par_mot_flg_enc_type_input_no_hall", 200);
    flag_hex(input_no_hall.hex);
    rows(s)->addStretch(1);

    // Sheet 1: encoder with halls.
    s = sheet[1];
    cog1 =
        cog_bar(s, "ToolBar_cog_encoder_and_hall", "BitBtn_azzera_encoder_and_hall", "BitBtn_cmp_cog_encoder_and_hall",
                "BitBtn_cog_dat_encoder_and_hall", "CheckBox_cogging_compensa_encoder_and_hall",
                "Panel_cogging_encoder_and_hall_on_off", "Panel_par_mot_flg_cogging_encoder_and_hall");
    flag_hex(cog1.check.hex);
    pulses1 = add_pulses(s, "FlowPanel_encoder_imp_increment_and_halls");
    Panel_resolution1 = new_row(s, "Panel_resolution_encoder_and_halls");
    Panel_resolution1_dat = value_panel(Panel_resolution1, "Panel_resolution_encoder_and_halls_dat", 90);
    Panel_resolution1->addRight(Panel_resolution1_dat);
    offset1 = add16(s, offset_defs[0], nullptr);
    input_hall = combo_row(s, "Panel_enc_type_input_hall", "ComboBox_enc_type_input_hall",
                           "Panel_par_mot_flg_enc_type_input_hall", 200);
    flag_hex(input_hall.hex);
    {
        auto* area = new QWidget(s);
        auto* line = new QHBoxLayout(area);
        line->setContentsMargins(0, 0, 0, 0);
        Image_encoder_and_hall = new QLabel(area);
        Image_encoder_and_hall->setObjectName(QStringLiteral("Image_encoder_and_hall"));
        Image_encoder_and_hall->setFixedSize(200, 200);
        line->addWidget(Image_encoder_and_hall);
        auto* side = new QWidget(area);
        auto* col = new QVBoxLayout(side);
        col->setContentsMargins(0, 0, 0, 0);
        Panel_encoder_and_hall_indice_hall = new_row(side, "Panel_encoder_and_hall_indice_hall");
        StringGrid_encoder_and_hall_indice_hall =
            fblive_make_hall_grid(side, "StringGrid_encoder_and_hall_indice_hall");
        auto* grid_line = new QHBoxLayout;
        grid_line->addWidget(StringGrid_encoder_and_hall_indice_hall);
        Panel_encoder_and_hall_indice_hall_dat = value_panel(side, "Panel_encoder_and_hall_indice_hall_dat", 60);
        grid_line->addWidget(Panel_encoder_and_hall_indice_hall_dat);
        col->addLayout(grid_line);
        Panel_angolo_elettrico = new_row(side, "Panel_angolo_elettrico");
        Panel_angolo_elettrico_dat = value_panel(side, "Panel_angolo_elettrico_dat", 90);
        col->addWidget(Panel_angolo_elettrico_dat);
        col->addStretch(1);
        line->addWidget(side, 1);
        rows(s)->addWidget(area);
    }
    rows(s)->addStretch(1);

    // Sheet 2: halls only.
    s = sheet[2];
    ToolBar_azzera_only_hall = new QFrame(s);
    ToolBar_azzera_only_hall->setObjectName(QStringLiteral("ToolBar_azzera_only_hall"));
    {
        auto* line = new QHBoxLayout(ToolBar_azzera_only_hall);
        line->setContentsMargins(0, 0, 0, 0);
        BitBtn_azzera_encoder_only_hall =
            tool_button(ToolBar_azzera_only_hall, "BitBtn_azzera_encoder_only_hall", QStyle::SP_BrowserReload);
        line->addWidget(BitBtn_azzera_encoder_only_hall);
        line->addStretch(1);
    }
    rows(s)->addWidget(ToolBar_azzera_only_hall);
    offset2 = add16(s, offset_defs[1], nullptr);
    {
        auto* area = new QWidget(s);
        auto* line = new QHBoxLayout(area);
        line->setContentsMargins(0, 0, 0, 0);
        Image_hall_only = new QLabel(area);
        Image_hall_only->setObjectName(QStringLiteral("Image_hall_only"));
        Image_hall_only->setFixedSize(200, 200);
        line->addWidget(Image_hall_only);
        GroupBox_indice_hall = new_box(area, "GroupBox_indice_hall");
        line->addWidget(GroupBox_indice_hall, 1, Qt::AlignTop);
        StringGrid_encoder_hall_only = fblive_make_hall_grid(GroupBox_indice_hall, "StringGrid_encoder_hall_only");
        rows(GroupBox_indice_hall)->addWidget(StringGrid_encoder_hall_only);
        Panel_hall_only_dat = value_panel(GroupBox_indice_hall, "Panel_hall_only_dat", 60);
        rows(GroupBox_indice_hall)->addWidget(Panel_hall_only_dat);
        rows(s)->addWidget(area);
    }
    rows(s)->addStretch(1);

    // Sheet 3: SSI encoder.
    s = sheet[3];
    cog3 = cog_bar(s, "ToolBar_cog_SSI", "BitBtn_azzera_encoder_SSI", "BitBtn_cmp_cog_SSI", "BitBtn_cog_dat_SSI",
                   "CheckBox_cogging_compensa_SSI", "Panel_cogging_SSI_on_off", "Panel_par_mot_flg_cogging_SSI");
    flag_hex(cog3.check.hex);
    // The two edits check each other through the image. Their rows can be moved freely, but both
    // callbacks are needed, since either edit can push the sum above 31.
    single_turn = add16(s, single_def, check_single_turn);
    multi_turn = add16(s, multi_def, check_multi_turn);
    offset3 = add16(s, offset_defs[2], nullptr);
    GroupBox_offset_applicazione = new_box(s, "GroupBox_offset_applicazione");
    Panel_pos_encoder_mis_str = new_row(GroupBox_offset_applicazione, "Panel_pos_encoder_mis_str");
    Panel_pos_encoder_mis_dat = value_panel(Panel_pos_encoder_mis_str, "Panel_pos_encoder_mis_dat", 110);
    Panel_pos_encoder_mis_str->addRight(Panel_pos_encoder_mis_dat);
    {
        Upanel* panel = new_row(GroupBox_offset_applicazione, "FlowPanel_offset_multigiro");
        // The button copies a live position, so it exists on the connected drive's page only.
        // Elsewhere home stays null, and on_texts and show_edit_state test for that.
        if (image == 0) {
            home = new QPushButton(panel);
            home->setObjectName(QStringLiteral("BitBtn_home"));
            home->setFixedWidth(50);
            panel->addRight(home);
        }
        // The limits are those of a signed 32-bit integer. They pass through doubles, which
        // represent every such value exactly.
        app_offset = std::make_unique<Kx2EditI32>(panel, reinterpret_cast<std::int32_t*>(raw + OFF_APP), image,
                                                  2147483647.0, -2147483648.0, 0, 90, 0, write_par);
    }
    rows(s)->addStretch(1);

    // Sheet 4: sensorless, with its three sub-sheets.
    s = sheet[4];
    PageControl_klm = new QTabWidget(s);
    PageControl_klm->setObjectName(QStringLiteral("PageControl_klm"));
    rows(s)->addWidget(PageControl_klm, 1);
    TabSheet_covar_noise = new_sheet(PageControl_klm, "TabSheet_covar_noise");
    TabSheet_parametri_start = new_sheet(PageControl_klm, "TabSheet_parametri_start");
    TabSheet_impostazioni = new_sheet(PageControl_klm, "TabSheet_impostazioni");
    PageControl_klm->addTab(TabSheet_covar_noise, QString());
    PageControl_klm->addTab(TabSheet_parametri_start, QString());
    PageControl_klm->addTab(TabSheet_impostazioni, QString());
    // Rows appear in the order listed here, 520, 526, 524, 522, while each pointer is stored at
    // its own index. Between them the loops of the three tabs must fill all twelve places, because
    // refresh() and on_texts() use each one unchecked.
    for (int k : {K520, K526, K524, K522})
        klm[k] = add16(TabSheet_covar_noise, klm_defs[k], nullptr);
    GroupBox_vel_start = new_box(TabSheet_parametri_start, "GroupBox_vel_start");
    for (int k : {K536, K538, K540})
        klm[k] = add16(GroupBox_vel_start, klm_defs[k], nullptr);
    GroupBox_cor_start = new_box(TabSheet_parametri_start, "GroupBox_cor_start");
    for (int k : {K530, K532})
        klm[k] = add16(GroupBox_cor_start, klm_defs[k], nullptr);
    klm[K544] = add16(TabSheet_parametri_start, klm_defs[K544], nullptr);
    GroupBox_impostazioni = new_box(TabSheet_impostazioni, "GroupBox_impostazioni");
    for (int k : {K534, K542})
        klm[k] = add16(GroupBox_impostazioni, klm_defs[k], nullptr);
    zero_cross =
        combo_row(GroupBox_impostazioni, "Panel_zero_cross", "ComboBox_zero_cross", "Panel_par_cm_klm_zero_cross", 150);
    for (QWidget* w : {TabSheet_covar_noise, TabSheet_parametri_start, TabSheet_impostazioni})
        rows(w)->addStretch(1);

    // Sheet 5: resolver.
    s = sheet[5];
    cog5 = cog_bar(s, "ToolBar_cog_resolv", nullptr, "BitBtn10", "BitBtn11", "CheckBox_cogging_compensa_resolv",
                   "Panel_cogging_resolv_on_off", "Panel_par_mot_flg_cogging_resolv");
    flag_hex(cog5.check.hex);
    offset5 = add16(s, offset_defs[3], nullptr);
    enc_resolution = combo_row(s, "Panel_resolv_enc_resolution", "ComboBox_resolv_enc_resolution",
                               "Panel_par_mot_flg_resolv_enc_resolution", 90);
    flag_hex(enc_resolution.hex);
    pos_resolution = combo_row(s, "Panel_resolv_pos_resolution", "ComboBox_resolv_pos_resolution",
                               "Panel_par_mot_flg_resolv_pos_resolution", 90);
    flag_hex(pos_resolution.hex);
    pole_pairs = combo_row(s, "Panel_resolver_cp", "ComboBox_resolver_cp", nullptr, 90);
    reverse_sim = on_off(s, "Panel_reverse_enc_simulato", "CheckBox_reverse_enc_simulato",
                         "Panel_reverse_enc_simulato_on_off", "Panel_par_mot_flg_reverse_enc_simulato");
    rows(s)->addWidget(reverse_sim.row);
    flag_hex(reverse_sim.hex);
    GroupBox_resolver_setup = new_box(s, "GroupBox_resolver_setup");
    // The order of resolver_defs carries over to the array; on_texts relies on index 2 being the
    // frequency when it adds the unit.
    for (int i = 0; i < 3; ++i)
        resolver[i] = add16(GroupBox_resolver_setup, resolver_defs[i], nullptr);
    Panel_res_posx_str = new_row(GroupBox_resolver_setup, "Panel_res_posx_str");
    Panel_res_posx_dat_deg = value_panel(Panel_res_posx_str, "Panel_res_posx_dat_deg", 70);
    Panel_res_posx_str->addRight(Panel_res_posx_dat_deg);
    Panel_res_posx_dat = value_panel(Panel_res_posx_str, "Panel_res_posx_dat", 60);
    Panel_res_posx_str->addRight(Panel_res_posx_dat);
    GroupBox_resolver_stato = new_box(s, "GroupBox_resolver_stato");
    StringGrid_resolver_stato = fblive_make_resolver_grid(GroupBox_resolver_stato);
    rows(GroupBox_resolver_stato)->addWidget(StringGrid_resolver_stato, 0, Qt::AlignLeft);
    GroupBox_resolver_stato->setMinimumHeight(StringGrid_resolver_stato->height() + 34);
    rows(s)->addStretch(1);

    reverse = on_off(group, "Panel1", "CheckBox_feedback_reverse", "Panel_feedback_reverse_on_off",
                     "Panel_par_mot_flg_dat_feedback_reverse");
    rows(group)->addWidget(reverse.row);
    flag_hex(reverse.hex);

    // Handlers: combos and check boxes react to the user only.
    connect(feedback_type.combo, &QComboBox::activated, this, [this] { ComboBox_feedback_typeChange(); });
    connect(input_no_hall.combo, &QComboBox::activated, this, [this] { ComboBox_enc_typeChange(input_no_hall.combo); });
    connect(input_hall.combo, &QComboBox::activated, this, [this] { ComboBox_enc_typeChange(input_hall.combo); });
    connect(phasing.combo, &QComboBox::activated, this, [this] { ComboBox_modo_fasa_mot_encChange(); });
    connect(pos_resolution.combo, &QComboBox::activated, this, [this] { ComboBox_resolv_pos_resolutionChange(); });
    connect(enc_resolution.combo, &QComboBox::activated, this, [this] { ComboBox_resolv_enc_resolutionChange(); });
    connect(pole_pairs.combo, &QComboBox::activated, this, [this] { ComboBox_resolver_cpChange(); });
    connect(zero_cross.combo, &QComboBox::activated, this, [this] { ComboBox_zero_crossChange(); });
    connect(reverse.box, &QCheckBox::clicked, this, [this] { CheckBox_feedback_reverseClick(); });
    // Each lambda keeps a pointer to a bar that is a member of the frame, so it is valid for as
    // long as the connection. The clicked box has to be known, as its state is what counts for the
    // shared bit.
    for (KX2fb_cog_bar* b : {&cog0, &cog1, &cog3, &cog5}) {
        connect(b->check.box, &QCheckBox::clicked, this, [this, b] { CheckBox_cogging_compensaClick(b->check); });
        connect(b->acquire, &QPushButton::clicked, this, [this] { BitBtn_cmp_cogClick(); });
        connect(b->data, &QPushButton::clicked, this, [this] { BitBtn_cog_datClick(); });
        if (b->zero)
            connect(b->zero, &QPushButton::clicked, this, [this] { BitBtn_azzeraClick(); });
    }
    connect(BitBtn_azzera_encoder_only_hall, &QPushButton::clicked, this, [this] { BitBtn_azzeraClick(); });
    connect(reverse_sim.box, &QCheckBox::clicked, this, [this] { CheckBox_reverse_enc_simulatoClick(); });
    connect(BitBtn_reset_encoder_autofasa, &QPushButton::clicked, this,
            [this] { BitBtn_reset_encoder_autofasaClick(); });
    // Connected after the tabs are added, because adding the first one already emits
    // currentChanged. Unlike the combos' activated signal it also fires on a change made by code,
    // which is why on_show blocks it.
    connect(PageControl_klm, &QTabWidget::currentChanged, this, [this](int i) { TabSheet_show(i); });
    if (home)
        connect(home, &QPushButton::clicked, this, [] {
            // Makes the current encoder position the application offset. The frame is looked up
            // again and may be null, in which case nothing is written.
            TKX2Frame_mot_feedback* f = KX2mot_feedback_frame(0);
            if (!f)
                return;
            std::int32_t pos;
            {
                // The position is copied under the lock and the lock is released before the edit
                // is redrawn and the parameter is sent, so communication isn't held up by either.
                std::lock_guard<std::mutex> g(L().data_lock);
                pos = KX2rt.encoder_position;
            }
            std::memcpy(KX2page_image(0).raw + OFF_APP, &pos, 4);
            f->app_offset->show_value();
            KX2com_write_par_cfg(KX2page_image(0).raw + OFF_APP);
        });

    Timer_com = add_timer(KX2PAGE_TIMER_MS, [this] { Timer_comTimer(); });
    Timer_chk = add_timer(50, [this] { Timer_chkTimer(); });
    // One warning for each start. Restarting it while it is pending only postpones it, so several
    // failed checks in quick succession end in a single box.
    Timer_chk->setSingleShot(true);
    rows(group)->addStretch(1);
    fit_height();
    // The page is registered last, once its widgets, edits and timers exist.
    KX2page_live<TKX2Frame_mot_feedback>::page[image] = this;
}

Kx2Edit* TKX2Frame_mot_feedback::edit_at(std::size_t offset) const
{
    // Finds an edit by the address it is bound to. Field 214 has four edits, and the first one
    // created, offset1, is returned. The pulses and the application offset are not in this vector,
    // so their offsets give null.
    for (const auto& e : edits)
        if (reinterpret_cast<const std::uint8_t*>(e->bound) == KX2page_image(image).raw + offset)
            return e.get();
    return nullptr;
}

// ---- handlers ---------------------------------------------------------------------------------

void TKX2Frame_mot_feedback::ComboBox_feedback_typeChange()
{
    if (busy())
        return;
    const int index = feedback_type.combo->currentIndex();
    // An unchanged pick is not committed again, and -1 from an empty combo must not be stored, as
    // it would become 65535.
    if (index >= 0 && index != word(image, OFF_TYPE))
        KX2page_commit16(image, OFF_TYPE, std::uint16_t(index));
    show_type_values(this);
    // The new sheet may show a hall grid that was last painted for another type, so the next timer
    // pass has to repaint it.
    live_state.last_hall = 255;
    if (image == 0)
        KX2com_write_par_cfg(KX2page_field16(0, OFF_TYPE));
}

namespace {
void write_flag_bits(TKX2Frame_mot_feedback* f, BitField field, int value)
{
    // A negative value means that nothing is selected. It has to be stopped here, since converted
    // to unsigned its low bits would all be 1.
    if (f->busy() || value < 0)
        return;
    // The field is changed in the image first and the complete word is sent then, so the drive
    // gets the other flags as the image holds them. For a page without a drive the change ends in
    // the image.
    set_bits(f->image, OFF_FLAGS, field, unsigned(value));
    show_flags(f);
    if (f->image == 0)
        KX2com_write_par_cfg(KX2page_field16(0, OFF_FLAGS));
}
void click_flag_bit(TKX2Frame_mot_feedback* f, KX2page_on_off& box, BitField field)
{
    // Tested before utx_check_on_off, so a click that arrives while the page is being filled
    // leaves box and on/off panel alone.
    if (f->busy() || !box.box->isEnabled())
        return;
    write_flag_bits(f, field, utx_check_on_off(box.box, box.on_off) ? 1 : 0);
}
}  // namespace

void TKX2Frame_mot_feedback::ComboBox_enc_typeChange(QComboBox* combo)
{
    // The test for a negative index must precede the mask: -1 & 1 is 1 and would store the second
    // input type for an empty combo.
    write_flag_bits(this, F_INPUT, combo->currentIndex() < 0 ? -1 : combo->currentIndex() & 1);
}
void TKX2Frame_mot_feedback::ComboBox_modo_fasa_mot_encChange()
{
    write_flag_bits(this, F_PHASING, phasing.combo->currentIndex());
}
void TKX2Frame_mot_feedback::ComboBox_resolv_pos_resolutionChange()
{
    write_flag_bits(this, F_POS_RES, pos_resolution.combo->currentIndex());
}
void TKX2Frame_mot_feedback::ComboBox_resolv_enc_resolutionChange()
{
    write_flag_bits(this, F_ENC_RES, enc_resolution.combo->currentIndex());
}
void TKX2Frame_mot_feedback::CheckBox_feedback_reverseClick() { click_flag_bit(this, reverse, F_REVERSE); }
void TKX2Frame_mot_feedback::CheckBox_reverse_enc_simulatoClick() { click_flag_bit(this, reverse_sim, F_REVERSE_SIM); }
void TKX2Frame_mot_feedback::CheckBox_cogging_compensaClick(KX2page_on_off& box)
{
    click_flag_bit(this, box, F_COGGING);
    // One bit for the four boxes: the others follow.
    if (!busy())
        show_cogging(this);
}

void TKX2Frame_mot_feedback::ComboBox_resolver_cpChange()
{
    if (busy() || pole_pairs.combo->currentIndex() < 0)
        return;
    // Index 0 stands for one pole pair, so the third entry, shown as 6 poles, stores 3. This is
    // the reverse of the - 1 used where the combo is selected.
    KX2page_commit16(image, OFF_POLES, std::uint16_t(pole_pairs.combo->currentIndex() + 1));
    if (image == 0)
        KX2com_write_par_cfg(KX2page_field16(0, OFF_POLES));
}

void TKX2Frame_mot_feedback::ComboBox_zero_crossChange()
{
    if (busy() || zero_cross.combo->currentIndex() < 0)
        return;
    // Changes bit 0 of word 528 and keeps its other bits; the full word is then sent.
    KX2page_set_bit(image, OFF_KLM_FLAGS, 0, zero_cross.combo->currentIndex() & 1);
    show_klm_flags(this);
    if (image == 0)
        KX2com_write_par_cfg(KX2page_field16(0, OFF_KLM_FLAGS));
}

void TKX2Frame_mot_feedback::BitBtn_reset_encoder_autofasaClick()
{
    // The reset concerns a runtime value of the connected drive, so a page for another image
    // ignores it.
    if (image != 0 || busy())
        return;
    {
        std::lock_guard<std::mutex> g(L().data_lock);
        // Cleared under the lock, then sent by address after the lock is released. The panel is
        // not touched here; it follows when the drive's status reports the cleared flag.
        KX2rt.encoder_autophasing = 0;
    }
    KX2com_write_par_cfg(&KX2rt.encoder_autophasing);
}

void TKX2Frame_mot_feedback::BitBtn_azzeraClick() { KX2azzera_open(owner_of(this)); }
void TKX2Frame_mot_feedback::BitBtn_cmp_cogClick() { KX2cog_open_acquisition(owner_of(this)); }
void TKX2Frame_mot_feedback::BitBtn_cog_datClick() { KX2cog_open_data(owner_of(this)); }

void TKX2Frame_mot_feedback::TabSheet_show(int sub)
{
    // A tab is refilled from the image when it comes to the front. From then on the poll list of
    // that tab is used as well, since it is chosen by the current index.
    if (sub == 0)
        show_klm_noise(this);
    else if (sub == 1)
        show_klm_start(this);
    else if (sub == 2)
        show_klm_settings(this);
}

void TKX2Frame_mot_feedback::Timer_comTimer()
{
    if (image != 0)
        return;
    TKX2Frame_mot_feedback* f = this;
    {
        // The guard makes busy() true for the handlers while the refresh runs. Its scope ends
        // before polling, so user input is accepted again right after the values are taken.
        Filling guard(this);  // what the refresh selects is no user edit
        refresh(f);
    }
    std::uint16_t count = 0;
    // A null list means that the current type has nothing to poll. The list is asked for after the
    // refresh, so a type that just changed is polled with its own fields at once.
    if (const _Obj_Item* list = KX2mot_feedback_poll_list(&count))
        KX2page_poll(list, count, last_request, -1, word(0, OFF_TYPE) == 1 ? 40 : 100);
    // Takes data_lock itself, so it can run only after refresh() has returned and released it.
    KX2mot_feedback_show_hall_state(f);
}

void TKX2Frame_mot_feedback::Timer_chkTimer()
{
    Timer_chk->stop();
    const int p = pitch_texts(image);
    const QString q = QStringLiteral("'");
    // Quotes the two captions just as the page shows them, for a revolution or a magnet pitch, so
    // the user can find the fields the warning is about.
    const QString text = msg3(txt_sum_of) + q + msg3(txt_single[p]) + q + msg3(msg_and) + q + msg3(txt_multi[p]) + q +
                         QStringLiteral("\n") + msg3(txt_max31);
    ui_message_box(owner_of(this), text, msg3(msg_caption_attention), UI_ICON_WARNING, UI_OK);
}

// ---- page -----------------------------------------------------------------------------------

void TKX2Frame_mot_feedback::on_show()
{
    // First the rows for this motor, then the values, then the captions, then what depends on
    // whether a drive is connected. The call below needs its leading colons because inside the
    // class the plain name would find QWidget::layout().
    TKX2Frame_mot_feedback* f = this;
    ::layout(f);
    f->Panel_motor_type_dat->setText(motor_name(image));
    select(f->feedback_type.combo, word(image, OFF_TYPE));
    utx_set_on_off(f->reverse.box, f->reverse.on_off, bits(word(image, OFF_FLAGS), F_REVERSE));
    show_type_values(f);
    show_resolution(f, u32(KX2page_image(image).raw + OFF_PULSES));
    show_texts_by_motor(f);
    {
        // The covariance sub-sheet first (its own show fills it).
        const QSignalBlocker block(f->PageControl_klm);
        // With its signal blocked, the change of tab doesn't call TabSheet_show. For type 4 the
        // three tabs were already filled by show_type_values above.
        f->PageControl_klm->setCurrentIndex(0);
    }
    autophase_state(f);
    resolver_setup_state(f);
    const bool service = KX2page_service_access();
    if (image == 1) {
        // An image without a drive has no sensors: the discs are drawn with code 0 and the panels
        // get dashes, so that values from an earlier live page can't be mistaken for data of this
        // image.
        fblive_draw_hall_image(f->Image_encoder_and_hall, 0, 0, 0, FBLIVE_DISC_ENCODER, false);
        fblive_draw_hall_image(f->Image_hall_only, 0, 0, 0, FBLIVE_DISC_HALLS, false);
        for (QLabel* l : {f->Panel_encoder_and_hall_indice_hall_dat, f->Panel_hall_only_dat,
                          f->Panel_encoder_autofasa_dat, f->Panel_pos_encoder_mis_dat, f->Panel_angolo_elettrico_dat,
                          f->Panel_res_posx_dat, f->Panel_res_posx_dat_deg})
            l->setText(QString::fromUtf8(NO_VALUE));
        fblive_paint_resolver_grid(f->StringGrid_resolver_stato, 0, false);
        // With nothing to poll, the timer stays off. The zero buttons are hidden and the
        // acquisition buttons disabled, because both act on a running drive.
        f->run_timer(false);
        for (QWidget* w : {static_cast<QWidget*>(f->cog1.zero), static_cast<QWidget*>(f->cog3.zero),
                           static_cast<QWidget*>(f->ToolBar_azzera_only_hall)})
            w->setVisible(false);
        for (QPushButton* b : {f->cog0.acquire, f->cog1.acquire, f->cog3.acquire})
            b->setEnabled(false);
    } else {
        // All eight lists of the active set are resolved now, not just the one for the current
        // type. A later change of type or tab can then start polling without preparing anything.
        const List* set = lists[bus_set()];
        for (int i = 0; i < 8; ++i)
            KX2page_resolve(set[i].items, set[i].count);
        {
            // Makes the landing copies equal to the displayed values, so the first refresh sees no
            // change until the drive delivers something new. The values themselves are painted
            // explicitly just below.
            std::lock_guard<std::mutex> g(L().data_lock);
            KX2rt.resolver_phase_l = KX2rt.resolver_phase;
            KX2rt.resolver_state_l = KX2rt.resolver_state;
            KX2rt.encoder_position_l = KX2rt.encoder_position;
        }
        show_phase(f, KX2rt.resolver_phase, true);
        fblive_paint_resolver_grid(f->StringGrid_resolver_stato, KX2rt.resolver_state, true);
        f->run_timer(true);
        KX2mot_feedback_show_hall_state(f);
        // The call above has recorded the code it drew. Setting 255 after it, not before, makes
        // the first timer pass draw once more.
        live_state.last_hall = 255;
        show_autophase_flag(f, (KX2com_get_status().state >> 7) & 1);
        f->Panel_pos_encoder_mis_dat->setText(QString::number(KX2rt.encoder_position));
        // A number never equals its own complement, so the offset comparison is sure to fail on
        // the next pass: 0 is stored as 65535. The cast is needed because ~ works on a promoted
        // int.
        live_state.hall_offset = std::uint16_t(~word(0, OFF_OFFSET));
        for (QPushButton* b : {f->cog0.acquire, f->cog1.acquire, f->cog3.acquire})
            b->setEnabled(true);
        for (QWidget* w : {static_cast<QWidget*>(f->cog1.zero), static_cast<QWidget*>(f->cog3.zero),
                           static_cast<QWidget*>(f->ToolBar_azzera_only_hall)})
            w->setVisible(service);
    }
    // Outside the live page the code is given as 0, so both grids are painted without a position.
    repaint_hall_grids(f, live(f) ? hall_code() : 0);
    f->fit_height();  // the rows of the sheets in the fonts the texts were set in
}

void TKX2Frame_mot_feedback::on_texts()
{
    TKX2Frame_mot_feedback* f = this;
    const int image = this->image;
    std::uint8_t* raw = KX2page_image(image).raw;
    void* flags = raw + OFF_FLAGS;
    // The converted text is a temporary that lasts for the call. The lambda captures the local
    // copy of the image index, so it doesn't need the frame.
    auto index_text = [image](void* var, QWidget* w, Msg3& text) {
        utxgraph_set_par_index_text(var, w, msg3(text).toUtf8().constData(), nullptr, image);
    };
    f->GroupBox_feedback_selection->setTitle(msg3(txt_selection));
    utxgraph_set_par_label(raw + OFF_MOTOR, f->Panel_motor_type, image);
    f->Panel_motor_type_dat->setText(motor_name(image));
    utxgraph_set_par_label(raw + OFF_TYPE, f->feedback_type.panel, image);
    // The number of entries depends on the product line, so a stored type that the line doesn't
    // offer leaves the combo empty; the stored type is not altered.
    fill_combo(f->feedback_type.combo, type_items(KX2page_line()), word(image, OFF_TYPE));

    const QStringList inputs = {QString::fromUtf8(txt_inputs[0]), QString::fromUtf8(txt_inputs[1])};
    for (KX2fb_combo_row* r : {&f->input_no_hall, &f->input_hall}) {
        fill_combo(r->combo, inputs, int(bits(word(image, OFF_FLAGS), F_INPUT)));
        index_text(flags, r->panel, KX2txt_encoder_input);
    }
    // Phasing mode 3 does not exist: the image is corrected (the drive learns it with
    // the next write of the word).
    if (bits(word(image, OFF_FLAGS), F_PHASING) == 3)
        set_bits(image, OFF_FLAGS, F_PHASING, 0);
    // Filled after the correction above, so the index read here is 0, 1 or 2 and finds an entry.
    fill_combo(f->phasing.combo, {msg3(txt_phasing_items[0]), msg3(txt_phasing_items[1]), msg3(txt_phasing_items[2])},
               int(bits(word(image, OFF_FLAGS), F_PHASING)));
    index_text(flags, f->phasing.panel, txt_phasing);
    index_text(flags, f->reverse.box, txt_reverse);
    for (KX2fb_cog_bar* b : {&f->cog0, &f->cog1, &f->cog3, &f->cog5})
        index_text(flags, b->check.box, txt_cogging);

    for (QPushButton* b : {f->cog1.zero, f->cog3.zero, f->BitBtn_azzera_encoder_only_hall})
        b->setToolTip(msg3(txt_hint_zero));
    for (KX2fb_cog_bar* b : {&f->cog0, &f->cog1, &f->cog3}) {
        b->acquire->setToolTip(msg3(txt_hint_acquire));
        b->data->setToolTip(msg3(txt_hint_data));
    }
    f->BitBtn_reset_encoder_autofasa->setToolTip(msg3(txt_hint_autophase));

    f->Panel_encoder_and_hall_indice_hall->setCaption(msg3(txt_hall_index));
    f->GroupBox_indice_hall->setTitle(msg3(txt_hall_index));
    utxgraph_set_par_label(&KX2rt.electrical_angle, f->Panel_angolo_elettrico, image);
    utxgraph_set_par_label(&KX2rt.encoder_autophasing, f->Panel_encoder_autofasa, image);

    show_texts_by_motor(f);
    for (Kx2Edit* e : {f->offset1, f->offset2, f->offset3})
        e->set_caption_par(image);

    f->PageControl_klm->setTabText(0, msg3(txt_covar));
    f->PageControl_klm->setTabText(1, msg3(txt_start));
    f->PageControl_klm->setTabText(2, msg3(msg_settings));
    f->GroupBox_impostazioni->setTitle(msg3(msg_settings));
    f->GroupBox_cor_start->setTitle(msg3(msg_current));
    f->GroupBox_vel_start->setTitle(msg3(msg_speed));
    fill_combo(f->zero_cross.combo, {msg3(txt_zero_items[0]), msg3(txt_zero_items[1])}, word(image, OFF_KLM_FLAGS) & 1);
    index_text(raw + OFF_KLM_FLAGS, f->zero_cross.panel, txt_zero_cross);
    for (Kx2Edit* e : f->klm)
        e->set_caption_par(image);

    f->GroupBox_offset_applicazione->setTitle(msg3(txt_app_offset));
    f->app_offset->set_caption_par(image);
    utxgraph_set_par_label(&KX2rt.encoder_position, f->Panel_pos_encoder_mis_str, image);
    if (f->home)
        f->home->setText(QStringLiteral("Home"));

    // The list shows poles, 2 to 16, but the field holds pole pairs, 1 to 8. A field value of 3
    // selects index 2, which reads 6.
    QStringList poles;
    for (int i = 1; i <= 8; ++i)
        poles << QString::number(2 * i);
    fill_combo(f->pole_pairs.combo, poles, int(word(image, OFF_POLES)) - 1);
    index_text(raw + OFF_POLES, f->pole_pairs.panel, KX2txt_resolver_poles);
    QStringList pos_res, enc_res;
    for (int i = 0; i < 4; ++i) {
        pos_res << QString::fromUtf8(txt_pos_res_items[i]);
        enc_res << QString::fromUtf8(txt_enc_res_items[i]);
    }
    fill_combo(f->pos_resolution.combo, pos_res, int(bits(word(image, OFF_FLAGS), F_POS_RES)));
    index_text(flags, f->pos_resolution.panel, KX2txt_resolver_precision);
    fill_combo(f->enc_resolution.combo, enc_res, int(bits(word(image, OFF_FLAGS), F_ENC_RES)));
    index_text(flags, f->enc_resolution.panel, txt_enc_res);
    f->offset5->set_caption_par(image);
    index_text(flags, f->reverse_sim.box, txt_reverse_sim);
    // The calls below are told 50, which leaves room to spare in the buffer. It is reused for each
    // name, so the text must be turned into a QString before the next call.
    char buf[64];
    for (int i = 0; i < 2; ++i) {
        KX2get_bus_ob_name(f->resolver[i]->bound, buf, 50, std::uint16_t(image));
        ui_set_caption(f->resolver[i]->parent, QString::fromUtf8(buf));
    }
    KX2get_bus_ob_name(f->resolver[2]->bound, buf, 50, std::uint16_t(image));
    ui_set_caption(f->resolver[2]->parent, QString::fromUtf8(buf) + QStringLiteral(" [KHz]"));
    utxgraph_set_par_label(&KX2rt.resolver_phase, f->Panel_res_posx_str, image);
    busx_get_bus_ob_str(&KX2rt.resolver_state, image, buf, 50);
    f->GroupBox_resolver_stato->setTitle(QString::fromUtf8(buf));
    f->GroupBox_resolver_setup->setTitle(msg3(KX2txt_resolver_settings));
    // Painted again after a language change, with the state already known; a page that isn't live
    // passes false.
    fblive_paint_resolver_grid(f->StringGrid_resolver_stato, KX2rt.resolver_state, live(f));
}

void TKX2Frame_mot_feedback::show_edit_state(std::uint8_t)
{
    Filling guard(this);
    TKX2Frame_mot_feedback* f = this;
    // Uses the current edit state rather than the argument, which is unnamed and ignored.
    const std::uint8_t e = A().edit_state;
    std::uint8_t* raw = KX2page_image(0).raw;
    utxgraph_set_par_state_label(raw + OFF_TYPE, f->feedback_type.combo, f->feedback_type.panel, e);
    // These five combos edit parts of one word, so they get the state of that word's address and
    // are locked or released together.
    for (KX2fb_combo_row* r : {&f->input_no_hall, &f->input_hall, &f->phasing, &f->pos_resolution, &f->enc_resolution})
        utxgraph_set_par_state_label(raw + OFF_FLAGS, r->combo, r->panel, e);
    utxgraph_set_par_state_label(raw + OFF_KLM_FLAGS, f->zero_cross.combo, f->zero_cross.panel, e);
    utxgraph_set_par_state_label(raw + OFF_POLES, f->pole_pairs.combo, f->pole_pairs.panel, e);
    for (QCheckBox* b : {f->reverse.box, f->reverse_sim.box, f->cog0.check.box, f->cog1.check.box, f->cog3.check.box,
                         f->cog5.check.box})
        utxgraph_set_par_state(raw + OFF_FLAGS, b, e);
    f->pulses0->set_state_color(e);
    f->pulses1->set_state_color(e);
    for (Kx2Edit* x : {f->offset1, f->offset2, f->offset3, f->single_turn, f->multi_turn, f->offset5})
        x->set_state_color(e);
    f->app_offset->set_state_color(e);
    for (Kx2Edit* x : f->klm)
        x->set_state_color(e);
    // Placed after the general calls because the resolver settings also depend on service access,
    // which the edit state doesn't cover.
    resolver_setup_state(f);
    // The resolution panels follow the pulses rows.
    const std::uint32_t colour = ui_font_color(f->pulses0->parent);
    // The resolution is computed and has no parameter of its own. It borrows the colour of the
    // pulses caption, so the edits' own state colours must have been set before.
    for (Upanel* p : {f->Panel_resolution0, f->Panel_resolution1})
        ui_set_font_color(p, colour);
    for (QLabel* l : {f->Panel_resolution0_dat, f->Panel_resolution1_dat})
        ui_set_font_color(l, colour);
    autophase_state(f);
    // The commands stay usable while the PC may not edit the drive (bit 3 forced on).
    if (f->home)
        utxgraph_set_par_state(raw + OFF_APP, f->home, e | 0x08);
    // The buttons are no parameters, so the address of the pulses field stands in for them when
    // the state is looked up.
    for (QWidget* w :
         {static_cast<QWidget*>(f->cog1.zero), static_cast<QWidget*>(f->cog3.zero),
          static_cast<QWidget*>(f->BitBtn_azzera_encoder_only_hall), static_cast<QWidget*>(f->cog0.acquire),
          static_cast<QWidget*>(f->cog1.acquire), static_cast<QWidget*>(f->cog3.acquire)})
        utxgraph_set_par_state(raw + OFF_PULSES, w, e | 0x08);
}

void KX2mot_feedback_show_hall_offset(int image)
{
    // Redraws just the edit of the halls-only sheet from the image. If no page is open for the
    // image there is nothing to do, since the next on_show reads the field anyway.
    if (TKX2Frame_mot_feedback* f = KX2mot_feedback_frame(image))
        f->offset2->show_value();
}

void KX2mot_feedback_show_hall_state(TKX2Frame_mot_feedback* f)
{
    // Accepts just the registered page of the connected drive. The drawing memory in live_state is
    // shared between pages, and another frame would corrupt it.
    if (!f || f->image != 0 || f != KX2mot_feedback_frame(0))
        return;
    const std::uint8_t code = hall_code();
    std::uint16_t angle_landing;
    {
        // The lock covers just the copy, so the drawing below doesn't hold up communication. That
        // local copy is used for comparing, storing and drawing, so all three see the same angle.
        std::lock_guard<std::mutex> g(L().data_lock);
        angle_landing = KX2rt.electrical_angle_l;
    }
    const std::uint16_t offset = word(0, OFF_OFFSET);
    // A redraw needs a change in the code, the angle or the offset; with all three unchanged, a
    // standing motor costs nothing but the comparison.
    if (code == live_state.last_hall && KX2rt.electrical_angle == angle_landing && live_state.hall_offset == offset)
        return;
    KX2rt.electrical_angle = angle_landing;
    live_state.hall_offset = offset;
    // Three hall sensors give six valid codes. With 0 or 7 all sensors agree, which is no rotor
    // position, so the other branch blanks the display.
    if (code >= 1 && code <= 6) {
        // The grids depend on the code alone, while the disc also turns with the angle. Repainting
        // them only here keeps them still while the rotor moves within one sector.
        if (code != live_state.last_hall)
            repaint_hall_grids(f, code);
        fblive_draw_hall_image(f->Image_encoder_and_hall, code, angle_landing, fblive_offset_counts(offset),
                               FBLIVE_DISC_ENCODER, true);
        // The halls-only disc gets angle and offset as 0, because that feedback knows the sector
        // and no finer position.
        fblive_draw_hall_image(f->Image_hall_only, code, 0, 0, FBLIVE_DISC_HALLS, true);
        f->Panel_encoder_and_hall_indice_hall_dat->setText(QString::number(code));
        f->Panel_hall_only_dat->setText(QString::number(code));
        f->Panel_angolo_elettrico_dat->setText(fblive_degrees_text(angle_landing, true));
    } else {
        fblive_draw_hall_image(f->Image_encoder_and_hall, 0, 0, 0, FBLIVE_DISC_ENCODER, false);
        fblive_draw_hall_image(f->Image_hall_only, 0, 0, 0, FBLIVE_DISC_HALLS, false);
        for (QLabel* l :
             {f->Panel_encoder_and_hall_indice_hall_dat, f->Panel_hall_only_dat, f->Panel_angolo_elettrico_dat})
            l->setText(QString::fromUtf8(NO_VALUE));
        // An invalid code is also painted into the grids, once, so they show which sensor pattern
        // is present while the number panels show dashes.
        if (code != live_state.last_hall)
            repaint_hall_grids(f, code);
    }
    // Stored last, because both branches above compare the new code with the previous one.
    live_state.last_hall = code;
}

TKX2Frame_mot_feedback* KX2mot_feedback_frame(int image) { return KX2page_get<TKX2Frame_mot_feedback>(image); }

const _Obj_Item* KX2mot_feedback_poll_list(std::uint16_t* count)
{
    TKX2Frame_mot_feedback* f = KX2mot_feedback_frame(0);
    const std::uint16_t type = word(0, OFF_TYPE);
    // Turns type and tab into a column of the lists table: types 0 to 3 map to themselves, type 4
    // with its third tab gives 4 + 2 = 6, and type 5 gives 7. It stays -1 for a type above 5, or
    // for type 4 when no page or no tab exists.
    int k = -1;
    if (type <= 3)
        k = type;
    else if (type == 5)
        k = 7;
    else if (type == 4 && f && f->PageControl_klm->currentIndex() >= 0)
        k = 4 + f->PageControl_klm->currentIndex();
    if (k < 0) {
        // The count is set to 0 along with the null result, so a caller that looks only at the
        // count also polls nothing.
        if (count)
            *count = 0;
        return nullptr;
    }
    // The bus set is evaluated on each call and the result points into the static arrays. The
    // caller must not free it, and its items are usable only after on_show has resolved that set.
    const List& l = lists[bus_set()][k];
    if (count)
        *count = l.count;
    return l.items;
}
