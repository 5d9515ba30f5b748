// Position loop page.
#include "kx2/pages/KX2Frm_pid_pos.h"

#include <QHBoxLayout>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <array>
#include <cstring>
#include <mutex>

#include "controls/Pagestyle.h"
#include "controls/Utxgraph.h"
#include "kx2/pages/Kx2build.h"
#include "kx2/pages/Kx2texts.h"
#include "kx2/pages/KX2Form_resolv_ext_setx.h"
#include "core/Messaggi.h"
#include "kx2/blocks/Kx2blocks_posctrl.h"
#include "link/Busx.h"
#include "link/Comx.h"
#include "model/Kx2iofunc.h"
#include "model/Kx2rt.h"
#include "platform/Uix.h"

// Builds and runs the position loop page, for the drive's own parameters (image 0) or another
// image. Edits and combos change the image in memory, and with image 0 the changed word is also
// sent to the drive. One timer, acting for image 0 only, takes over polled values and polls again;
// a faster one compares the image with what was last drawn and redoes layout and diagram on a
// difference. Lists are filled in on_texts, which has to run before on_show can select items in
// them.
_Kx2_Pid_Pos_Hooks KX2pid_pos_hooks;

namespace {

// Byte offsets into the raw parameter image, the same for each image and for the landing copy.
// OFF_PULSES, OFF_NUM and OFF_DEN are 32-bit values; the others are read as 16-bit words.
constexpr std::size_t OFF_KP = 1370, OFF_PULSES = 1512, OFF_SINGLE = 208, OFF_MULTI = 210, OFF_NUM = 1468,
                      OFF_DEN = 1472, OFF_SOURCE = 1510, OFF_FLAGS = 1466, OFF_MOTOR_FLAGS = 216, OFF_FEEDBACK = 242,
                      OFF_POLES = 546;
// The masks belong to two different words: FREQ_MASK (bits 0-1) and END_BIT (bit 2) to OFF_FLAGS,
// HALL_BIT (bit 3) and RESOLUTION_MASK (bits 6-7) to OFF_MOTOR_FLAGS. Using one with the other
// word would change a setting that is not on this page.
constexpr std::uint16_t FREQ_MASK = 0x0003, END_BIT = 0x0004, HALL_BIT = 0x0008, RESOLUTION_MASK = 0x00C0;
constexpr int CHK_MS = 50;

const KX2page_edit_def kp_def = {"FlowPanel_PID_kp_pos", OFF_KP, 0, 0, 4000, 70};
const KX2page_edit_def single_def = {"FlowPanel_encoder_bit_single_turn", OFF_SINGLE, 0, 4, 31, 70};
const KX2page_edit_def multi_def = {"FlowPanel_encoder_bit_multi_turn", OFF_MULTI, 0, 0, 31, 70};

// A live value of the drive record and its landing field, as an object-list entry (at
// a byte offset into both, for the upper half of a 32-bit value).
_Obj_Item live_item(void* value, void* landing, std::size_t offset = 0)
{
    _Obj_Item item;
    item.variable = static_cast<std::uint8_t*>(value) + offset;
    item.landing = static_cast<std::uint8_t*>(landing) + offset;
    return item;
}

// The object list. Without fieldbus or with Modbus (`registers`) the 32-bit values are
// read as two registers, 19 entries; with another fieldbus as one, 14 entries.
template <std::size_t N>
std::array<_Obj_Item, N> make_list(bool registers)
{
    // N has to match the number of entries added below, because nothing checks n against it. There
    // are 11 parameters and 3 live values, 14 in all; with registers the 5 wide ones take a second
    // entry, giving 19.
    std::array<_Obj_Item, N> list{};
    std::size_t n = 0;
    auto add = [&](void* value, void* landing, bool wide) {
        list[n++] = live_item(value, landing);
        if (wide && registers)
            list[n++] = live_item(value, landing, 2);
    };
    // Image 0 is paired with par[4], which serves as the landing area for polled parameters. Only
    // the three offsets named in the last argument are wide; a new 32-bit parameter must be added
    // there too, or its upper half is not read over registers.
    for (std::size_t off : {OFF_KP, OFF_MOTOR_FLAGS, OFF_FEEDBACK, OFF_FLAGS, OFF_SOURCE, OFF_POLES, OFF_PULSES,
                            OFF_NUM, OFF_DEN, OFF_SINGLE, OFF_MULTI})
        add(Qx.kx2.par[0].raw + off, Qx.kx2.par[4].raw + off, off == OFF_PULSES || off == OFF_NUM || off == OFF_DEN);
    add(&KX2rt.pos_measured_motor, &KX2rt.pos_measured_motor_l, true);
    add(&KX2rt.pos_measured_ext, &KX2rt.pos_measured_ext_l, true);
    add(&KX2rt.resolver_state, &KX2rt.resolver_state_l, false);
    return list;
}
// Both lists are built once at program start and kept, so switching the fieldbus only changes
// which one is handed out. They hold addresses, not values, and therefore need no parameters
// loaded yet.
std::array<_Obj_Item, 19> list_19 = make_list<19>(true);
std::array<_Obj_Item, 14> list_14 = make_list<14>(false);

// Relies on the numeric order of the bus types: everything up to and including KX2_BUS_MODBUS gets
// the register list. The type is read from image 0, since that is the image being polled.
bool long_list() { return KX2page_bus_type(0) <= KX2_BUS_MODBUS; }

Msg3 txt_title = {"Regolatore Posizione", "Position Regulator", "R\u00e9gulateur de Position"};
Msg3 txt_feedback_group = {"Retroazione anello posizione", "Feedback position loop",
                           "R\u00e9troaction boucle de poisiton"};
Msg3 txt_sensor_group = {"Impostazione sensore esterno", "External sensor setting", "Configuration de externe capteur"};
Msg3 txt_gear_group = {"Rapporto riduzione sensore pos. esterno", "Gear ratio external position sensor",
                       "Rapport de r\u00e9duction capteur de position externe"};
Msg3 txt_resolution_hint = {"Risoluzione/giro", "Resolution/revolution", "R\u00e9solution/Tour"};
Msg3 txt_row_source = {"Retroazione posizione", "Position feedback", "R\u00e9troaction de position"};
Msg3 txt_row_end = {"Modo fine quota", "Mode end position", "Position de fin mode"};
Msg3 txt_row_freq = {"Freq. Modo", "Freq. Mode", "Fr\u00e9q. Mode"};
const char* const txt_reset = "Reset resolver";

// Sources of the position feedback by product line: the motor's feedback, the
// reference encoder and the feedback encoder, each on its connector.
Msg3 txt_sources[3][3] = {
    {{"Retroazione motore", "Motor feedback", "R\u00e9troaction du moteur"},
     {"Encoder riferimento - J3", "Encoder reference - J3", "Encodeur r\u00e9f\u00e9rences - J3"},
     {"Encoder retroazione - J4", "Encoder feedback - J4", "Encodeur r\u00e9troaction - J4"}},
    {{"Retroazione motore", "Motor feedback", "R\u00e9troaction du moteur"},
     {"Encoder riferimento - J4", "Encoder reference - J4", "Encodeur r\u00e9f\u00e9rences - J4"},
     {"Encoder retroazione - J5", "Encoder feedback - J5", "Encodeur r\u00e9troaction - J5"}},
    {{"Retroazione motore", "Motor feedback", "R\u00e9troaction du moteur"},
     {"Encoder riferimento - J7", "Encoder reference - J7", "Encodeur r\u00e9f\u00e9rences - J7"},
     {"Encoder retroazione - J5", "Encoder feedback - J5", "Encodeur r\u00e9troaction - J5"}},
};
Msg3 txt_freq_modes[3] = {
    {"Canale A - B", "Channel A - B", "Canal A - B"},
    {"Frequenza direz.", "Freq. direction", "Fr\u00e9quence direct."},
    {"Impulsi CW/CCW", "Impulses CW/CCW", "Impulsions CW/CCW"},
};
Msg3 txt_end_modes[2] = {
    {"Controllo Posizione", "Position Control", "R\u00e9glage Position"},
    {"Controllo Velocit\u00e0 0", "Speed Control 0", "R\u00e9glage Vitesse 0"},
};
const char* const txt_inputs[2] = {"0 - Line driver/TTL", "1 - Open collector/Push Pull"};
const char* const txt_poles[8] = {"2", "4", "6", "8", "10", "12", "14", "16"};
const char* const txt_resolutions[4] = {"10 Bit", "12 Bit", "14 Bit", "16 Bit"};
const char* const txt_no_value = "-----";

void write_par(void* field) { KX2com_write_par_cfg(field); }

std::uint16_t word(int image, std::size_t off) { return *KX2page_field16(image, off); }
std::uint32_t dword(int image, std::size_t off)
{
    // Copied byte by byte, so the offset need not be aligned for a 32-bit access.
    std::uint32_t v;
    std::memcpy(&v, KX2page_image(image).raw + off, 4);
    return v;
}
std::uint32_t* field32(int image, std::size_t off)
{
    return reinterpret_cast<std::uint32_t*>(KX2page_image(image).raw + off);
}
// Replaces the bits of mask in a word of the frame's image.
void put_bits(int image, std::size_t off, std::uint16_t mask, std::uint16_t bits)
{
    // Example: word 000Dh with mask 0003h and bits 2 keeps 000Ch and becomes 000Eh. Bits outside
    // the mask are dropped, so a choice that is too large cannot spill into neighbouring settings.
    std::uint16_t* w = KX2page_field16(image, off);
    *w = std::uint16_t((*w & ~mask) | (bits & mask));
}

unsigned line_of_texts() { return KX2page_line() >= 2 ? 2 : KX2page_line(); }

QFont arial(int pixels, bool bold = false) { return ui_arial_px(pixels, bold); }

using namespace kx2build;

Upanel* new_row(QWidget* into, const char* name) { return KX2page_row(into, name, 15, 30); }

QLabel* value_panel(Upanel* row, const char* name, int width)
{
    QLabel* l = pagestyle_value_panel(row, name, width);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    row->addRight(l);
    return l;
}

QComboBox* combo(Upanel* row, const char* name, int width)
{
    auto* c = new QComboBox(row);
    c->setObjectName(QString::fromUtf8(name));
    c->setFixedWidth(width);
    c->setFont(arial(15));
    row->addRight(c);
    return c;
}

// Refills a combo with texts and selects an index (none when the image holds a value
// without an item).
template <class F>
void fill_combo(QComboBox* c, int n, F text, int index)
{
    // Clearing and adding items moves the current index, so signals are held back until the final
    // selection stands.
    const QSignalBlocker b(c);
    c->clear();
    for (int i = 0; i < n; ++i)
        c->addItem(text(i));
    // Example: a source word of 4 has no item among three, so the combo goes blank instead of
    // showing a wrong source. The image keeps its 4 until the user picks something.
    c->setCurrentIndex(index >= 0 && index < n ? index : -1);
}

void show_hex_flags(TKX2Frame_pid_pos* f)
{
    // The end-position and frequency modes are bits of one word, so both panels show the same
    // number and must change together, whichever combo was used.
    const QString t = KX2page_hex_word(word(f->image, OFF_FLAGS));
    f->Panel_flgx_mode_end_quota->setText(t);
    f->Panel_par_cm_vel_flg_dat_freq_modo->setText(t);
}

void show_hex_motor(TKX2Frame_pid_pos* f)
{
    const QString t = KX2page_hex_word(word(f->image, OFF_MOTOR_FLAGS));
    f->Panel_par_mot_flg_enc_type_input_hall->setText(t);
    f->Panel_par_mot_flg_resolv_pos_resolution->setText(t);
}

// Counts per turn of the external encoder: four edges per pulse with A-B channels.
void show_resolution(TKX2Frame_pid_pos* f)
{
    // The two inputs of the sum are remembered so that Timer_chkTimer can tell when the figure is
    // out of date. Editing the pulses does not call this function itself.
    f->freq_mode_shown = word(f->image, OFF_FLAGS) & FREQ_MASK;
    f->pulses_shown = dword(f->image, OFF_PULSES);
    // Widened to 64 bits before multiplying, as four times a large 32-bit count would wrap. 1024
    // pulses give 4096 counts in mode 0 and stay 1024 in the other modes.
    const std::uint64_t counts = f->freq_mode_shown == 0 ? std::uint64_t(f->pulses_shown) * 4 : f->pulses_shown;
    f->Panel_encoder_risoluzione_giro_dat->setText(QString::number(counts));
}

void show_combos(TKX2Frame_pid_pos* f)
{
    const int image = f->image;
    set_combo(f->ComboBox_type_feedback_pos, word(image, OFF_SOURCE));
    set_combo(f->ComboBox_encder_freq_mode, word(image, OFF_FLAGS) & FREQ_MASK);
    set_combo(f->ComboBox_mode_end_quota, (word(image, OFF_FLAGS) & END_BIT) ? 1 : 0);
    // The word counts pole pairs from 1 while the list shows poles: 3 gives index 2, the text "6".
    // A word of 0 gives -1.
    set_combo(f->ComboBox_resolver_cp, int(word(image, OFF_POLES)) - 1);
    // Bits 6-7 are shifted down to an index: 0080h gives 2, the item "14 Bit".
    set_combo(f->ComboBox_resolv_pos_resolution, (word(image, OFF_MOTOR_FLAGS) & RESOLUTION_MASK) >> 6);
    set_combo(f->ComboBox_enc_type_input_hall, (word(image, OFF_MOTOR_FLAGS) & HALL_BIT) ? 1 : 0);
    show_hex_flags(f);
    show_hex_motor(f);
}

// A flag combo's choice into bits of a flags word: the word's hex panels follow and image
// 0's word goes to the drive. False (nothing done) while the page fills or without a choice.
bool put_choice(TKX2Frame_pid_pos* f, int index, std::size_t off, std::uint16_t mask, std::uint16_t bits)
{
    // Callers pass currentIndex() unchecked, so -1 is caught here. Their bits argument is then
    // already computed from -1, but it is dropped unused.
    if (f->busy() || index < 0)
        return false;
    put_bits(f->image, off, mask, bits);
    if (off == OFF_FLAGS)
        show_hex_flags(f);
    else
        show_hex_motor(f);
    // The drive receives the whole word, not just the masked bits. That is why refresh() takes
    // these words over completely: the bits of other pages go out again with this write.
    if (f->image == 0)
        KX2com_write_par_cfg(KX2page_field16(0, off));
    return true;
}

void invalidate_live_values()
{
    // The hook is optional; while nobody has set it, the call does nothing.
    if (KX2pid_pos_hooks.invalidate_live_values)
        KX2pid_pos_hooks.invalidate_live_values();
}

// Draws the diagram and keeps what it was drawn from.
void draw_diagram(TKX2Frame_pid_pos* f)
{
    // Each input compared in Timer_chkTimer has to be stored here as well, otherwise the page
    // would redraw at every check or miss a change. Layout must have run first, because f->flag is
    // its result.
    const int image = f->image;
    f->drawn.flag = f->flag;
    f->drawn.kp = word(image, OFF_KP);
    f->drawn.feedback_low = std::uint8_t(word(image, OFF_SOURCE));
    f->drawn.feedback_text = f->ComboBox_type_feedback_pos->currentText();
    f->drawn.pos_mode = f->pos_mode;
    f->drawn.num = dword(image, OFF_NUM);
    f->drawn.den = dword(image, OFF_DEN);
    KX2blk_show_pos_ctrl(f->Image_block_control, image, f->flag, f->drawn.feedback_text, std::uint16_t(f->pos_mode));
    ++f->draws;
}

// The positioning mode now; the layout and the diagram follow it.
void lay_out_and_draw(TKX2Frame_pid_pos* f)
{
    // The order matters: the mode decides the layout, the layout returns the sensor flag, and the
    // diagram needs both.
    f->pos_mode = KX2get_pos_mode_bus(f->image);
    f->pos_mode_laid = f->pos_mode;
    f->flag = KX2pid_pos_layout(f, f->image, f->pos_mode);
    draw_diagram(f);
}

void show_resolver_state(TKX2Frame_pid_pos* f, std::uint16_t state)
{
    QLabel* l = f->Panel_resolv_stato_dat;
    l->setFont(arial(15, state != 0));
    ui_set_font_color(l, state != 0 ? CL_RED : CL_GREEN);
    l->setText(QString::fromLatin1(state != 0 ? "Error" : "Ok"));
}

// Polled values that changed in the drive; the measured positions always.
void refresh(TKX2Frame_pid_pos* f)
{
    // Until the parameter image is ready there is nothing valid to compare with, so the tick shows
    // nothing new.
    if (!(kx2::L().image_flags.load() & IMG_READY))
        return;
    bool live_changed = false;
    {
        // The lock covers images and landing copies together, so that a 32-bit value is not taken
        // while it is half updated. It must be released before invalidate_live_values(), which is
        // why the change is only noted in live_changed.
        std::lock_guard<std::mutex> g(kx2::L().data_lock);
        // Parameters are taken over only while this check permits it. The measured positions and
        // the resolver state below are updated regardless, since the user cannot edit them.
        if (KX2page_refresh_allowed()) {
            f->kp->update_from_drive(KX2page_field16(0, OFF_KP), KX2page_landing(OFF_KP), 2);
            f->pulses->update_from_drive(field32(0, OFF_PULSES), KX2page_landing(OFF_PULSES), 4);
            f->single_turn->update_from_drive(KX2page_field16(0, OFF_SINGLE), KX2page_landing(OFF_SINGLE), 2);
            f->multi_turn->update_from_drive(KX2page_field16(0, OFF_MULTI), KX2page_landing(OFF_MULTI), 2);
            f->gear_num->update_from_drive(field32(0, OFF_NUM), KX2page_landing(OFF_NUM), 4);
            f->gear_den->update_from_drive(field32(0, OFF_DEN), KX2page_landing(OFF_DEN), 4);
            // The flag words are shared with other pages (0222h with the I/O pages, 216 with
            // the motor and feedback pages) and the fieldbus master: taken whole, so that a
            // pick writes the drive's other bits, never stale ones.
            if (KX2page_take_field(OFF_FLAGS)) {
                set_combo(f->ComboBox_encder_freq_mode, word(0, OFF_FLAGS) & FREQ_MASK);
                set_combo(f->ComboBox_mode_end_quota, (word(0, OFF_FLAGS) & END_BIT) ? 1 : 0);
                show_hex_flags(f);
                live_changed = true;
            }
            if (KX2page_take_field(OFF_POLES))
                set_combo(f->ComboBox_resolver_cp, int(word(0, OFF_POLES)) - 1);
            if (KX2page_take_field(OFF_MOTOR_FLAGS)) {
                set_combo(f->ComboBox_enc_type_input_hall, (word(0, OFF_MOTOR_FLAGS) & HALL_BIT) ? 1 : 0);
                set_combo(f->ComboBox_resolv_pos_resolution, (word(0, OFF_MOTOR_FLAGS) & RESOLUTION_MASK) >> 6);
                show_hex_motor(f);
            }
            // No control on this page shows this word, yet KX2pid_pos_sensor_flag reads it from
            // the image to see whether the external source and the motor feedback are the same
            // device. It is taken over for that purpose alone.
            KX2page_take_field(OFF_FEEDBACK);
        }
        utxgraph_update_value_text(&KX2rt.pos_measured_motor, &KX2rt.pos_measured_motor_l, f->Panel_pos_mis_mot_dat, 4);
        utxgraph_update_value_text(&KX2rt.pos_measured_ext, &KX2rt.pos_measured_ext_l, f->Panel_pos_mis_ext_dat, 4);
        // Only the value is copied here. The label follows in Timer_chkTimer, which compares the
        // state with resolver_shown and repaints on a change.
        std::memcpy(&KX2rt.resolver_state, &KX2rt.resolver_state_l, sizeof KX2rt.resolver_state);
    }
    // Outside the lock: the main window reads the drive status under it.
    if (live_changed)
        invalidate_live_values();
}

// An edit in its own row.
template <class T>
std::unique_ptr<MemoUpDwx<T>> make_edit(QWidget* into, const char* name, T* bound, int image, double min, double max,
                                        int width)
{
    Upanel* row = new_row(into, name);
    // The control takes the maximum before the minimum, the reverse of this function's own
    // parameters. write_par is handed over as the callback that sends the field to the drive.
    return std::make_unique<MemoUpDwx<T>>(row, bound, std::int16_t(image), max, min, 0, width, 0, write_par);
}
}  // namespace

// ---- frame ----------------------------------------------------------------------------------

TKX2Frame_pid_pos::TKX2Frame_pid_pos(int img)
    : TKX2Frame_page(img, 565, 688, 563, 685, "GroupBox_PID_position", txt_title)
{
    setObjectName(QStringLiteral("TKX2Frame_pid_pos"));
    // Ownership stays in edits, and the returned raw pointer is only a shortcut to it. Pointers
    // remain good when the vector grows, because it moves the owning pointers and not the
    // controls. 32-bit edits cannot go in here; they are separate members, and on_show, on_texts
    // and show_edit_state loop over them on their own.
    auto add16 = [this](QWidget* into, const KX2page_edit_def& d) {
        edits.push_back(
            make_edit<std::uint16_t>(into, d.panel, KX2page_field16(image, d.offset), image, d.min, d.max, d.width));
        return edits.back().get();
    };
    kp = add16(group, kp_def);

    GroupBox_feedback_position_loop = add_frame_group("GroupBox_feedback_position_loop");
    Panel_type_feedback_pos = new_row(GroupBox_feedback_position_loop, "Panel_type_feedback_pos");
    ComboBox_type_feedback_pos = combo(Panel_type_feedback_pos, "ComboBox_type_feedback_pos", 250);

    auto* pic_box = KX2page_box_row<QHBoxLayout>(GroupBox_feedback_position_loop, "Panel_Image_block_control",
                                                 &Panel_Image_block_control, 1, 1);
    Image_block_control = new Uimage(Panel_Image_block_control);
    Image_block_control->setObjectName(QStringLiteral("Image_block_control"));
    Image_block_control->setFixedSize(545, 226);
    pic_box->addWidget(Image_block_control, 0, Qt::AlignCenter);
    rows_of(GroupBox_feedback_position_loop)->addWidget(Panel_Image_block_control);

    Panel_pos_estern_sensor_par = new QFrame(GroupBox_feedback_position_loop);
    Panel_pos_estern_sensor_par->setObjectName(QStringLiteral("Panel_pos_estern_sensor_par"));
    stack(Panel_pos_estern_sensor_par, 0)->setContentsMargins(0, 0, 0, 0);
    rows_of(GroupBox_feedback_position_loop)->addWidget(Panel_pos_estern_sensor_par);

    GroupBox_estern_sensor = inner_group(Panel_pos_estern_sensor_par, "GroupBox_estern_sensor");
    PageControl_pos_ext_sensor = new QTabWidget(GroupBox_estern_sensor);
    PageControl_pos_ext_sensor->setObjectName(QStringLiteral("PageControl_pos_ext_sensor"));
    // The user does not switch sheets: the tab bar is hidden and KX2pid_pos_layout chooses the
    // sheet from the feedback source.
    PageControl_pos_ext_sensor->tabBar()->setVisible(false);
    PageControl_pos_ext_sensor->setFont(arial(15));
    rows_of(GroupBox_estern_sensor)->addWidget(PageControl_pos_ext_sensor);
    // The creation order fixes the tab indices that the currentChanged handler below tests: 0 for
    // the encoder, 1 for SSI, 2 for the resolver.
    TabSheet_pos_ext_encoder = sheet(PageControl_pos_ext_sensor, "TabSheet_pos_ext_encoder");
    TabSheet_pos_ext_encod_SSI = sheet(PageControl_pos_ext_sensor, "TabSheet_pos_ext_encod_SSI");
    TabSheet_pos_ext_resolv = sheet(PageControl_pos_ext_sensor, "TabSheet_pos_ext_resolv");

    // Encoder sheet.
    Panel_enc_rif_freq_mode = new_row(TabSheet_pos_ext_encoder, "Panel_enc_rif_freq_mode");
    // The hex panel at the right end, the combo before it.
    Panel_par_cm_vel_flg_dat_freq_modo = value_panel(Panel_enc_rif_freq_mode, "Panel_par_cm_vel_flg_dat_freq_modo", 60);
    ComboBox_encder_freq_mode = combo(Panel_enc_rif_freq_mode, "ComboBox_encder_freq_mode", 170);
    // The upper limit of 65536 is one more than a 16-bit word can hold, hence the 32-bit field and
    // edit.
    pulses = make_edit<std::uint32_t>(TabSheet_pos_ext_encoder, "FlowPanel_encoder_imp_extern",
                                      field32(image, OFF_PULSES), image, 128, 65536, 90);
    // The computed resolution shares the row of the pulses edit. The cast holds because make_edit
    // creates that parent with new_row, which returns an Upanel.
    Panel_encoder_risoluzione_giro_dat =
        value_panel(static_cast<Upanel*>(pulses->parent), "Panel_encoder_risoluzione_giro_dat", 80);
    Panel_enc_type_input_hall = new_row(TabSheet_pos_ext_encoder, "Panel_enc_type_input_hall");
    Panel_par_mot_flg_enc_type_input_hall =
        value_panel(Panel_enc_type_input_hall, "Panel_par_mot_flg_enc_type_input_hall", 60);
    ComboBox_enc_type_input_hall = combo(Panel_enc_type_input_hall, "ComboBox_enc_type_input_hall", 250);
    rows_of(TabSheet_pos_ext_encoder)->addStretch(1);

    // SSI sheet.
    single_turn = add16(TabSheet_pos_ext_encod_SSI, single_def);
    multi_turn = add16(TabSheet_pos_ext_encod_SSI, multi_def);
    rows_of(TabSheet_pos_ext_encod_SSI)->addStretch(1);

    // Resolver sheet.
    auto* tools = new QWidget(TabSheet_pos_ext_resolv);
    tools->setObjectName(QStringLiteral("ToolBar_resolv"));
    auto* bar = new QHBoxLayout(tools);
    bar->setContentsMargins(0, 0, 0, 0);
    BitBtn_resolver_setting = new QPushButton(QStringLiteral("..."), tools);
    BitBtn_resolver_setting->setObjectName(QStringLiteral("BitBtn_resolver_setting"));
    BitBtn_reset_resolver = new QPushButton(tools);
    BitBtn_reset_resolver->setObjectName(QStringLiteral("BitBtn_reset_resolver"));
    Panel_resolv_stato_str = new Upanel(tools);
    Panel_resolv_stato_str->setObjectName(QStringLiteral("Panel_resolv_stato_str"));
    Panel_resolv_stato_str->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Panel_resolv_stato_str->setMinimumHeight(30);
    ui_set_font_color(Panel_resolv_stato_str, CL_BLACK);
    Panel_resolv_stato_dat = value_panel(Panel_resolv_stato_str, "Panel_resolv_stato_dat", 70);
    Panel_resolv_stato_dat->setAlignment(Qt::AlignCenter);
    bar->addWidget(BitBtn_resolver_setting);
    bar->addWidget(BitBtn_reset_resolver);
    bar->addWidget(Panel_resolv_stato_str, 1);
    rows_of(TabSheet_pos_ext_resolv)->addWidget(tools);
    Panel_resolver_cp = new_row(TabSheet_pos_ext_resolv, "Panel_resolver_cp");
    ComboBox_resolver_cp = combo(Panel_resolver_cp, "ComboBox_resolver_cp", 80);
    Panel_resolv_pos_resolution = new_row(TabSheet_pos_ext_resolv, "Panel_resolv_pos_resolution");
    Panel_par_mot_flg_resolv_pos_resolution =
        value_panel(Panel_resolv_pos_resolution, "Panel_par_mot_flg_resolv_pos_resolution", 60);
    ComboBox_resolv_pos_resolution = combo(Panel_resolv_pos_resolution, "ComboBox_resolv_pos_resolution", 100);
    rows_of(TabSheet_pos_ext_resolv)->addStretch(1);

    // End-position mode and gear ratio.
    Panel_mode_end_quota = new_row(Panel_pos_estern_sensor_par, "Panel_mode_end_quota");
    Panel_flgx_mode_end_quota = value_panel(Panel_mode_end_quota, "Panel_flgx_mode_end_quota", 60);
    ComboBox_mode_end_quota = combo(Panel_mode_end_quota, "ComboBox_mode_end_quota", 200);
    GroupBox_gear_ratio_sensor_external =
        inner_group(Panel_pos_estern_sensor_par, "GroupBox_gear_ratio_sensor_external");
    // The numerator may be 0 but the denominator starts at 1, so a ratio with a zero divisor
    // cannot be typed in. The maximum is the full unsigned 32-bit range, which a double represents
    // exactly.
    gear_num = make_edit<std::uint32_t>(GroupBox_gear_ratio_sensor_external, "FlowPanel_pos_factor_ext_num",
                                        field32(image, OFF_NUM), image, 0, 4294967295.0, 120);
    gear_den = make_edit<std::uint32_t>(GroupBox_gear_ratio_sensor_external, "FlowPanel_pos_factor_ext_den",
                                        field32(image, OFF_DEN), image, 1, 4294967295.0, 120);

    // Measured positions.
    auto live_row = [this](const char* name, const char* value) {
        Upanel* row = new_row(Panel_frm, name);
        QLabel* l = value_panel(row, value, 120);
        ui_set_font_color(l, CL_BLUE);
        return std::pair<Upanel*, QLabel*>(row, l);
    };
    std::tie(Panel_pos_mis_mot_str, Panel_pos_mis_mot_dat) = live_row("Panel_pos_mis_mot_str", "Panel_pos_mis_mot_dat");
    std::tie(Panel_pos_mis_ext_str, Panel_pos_mis_ext_dat) = live_row("Panel_pos_mis_ext_str", "Panel_pos_mis_ext_dat");

    // activated comes only from a choice by the user, not from setCurrentIndex. Filling or
    // refreshing a combo therefore does not write back to the drive; currentIndexChanged would.
    connect(ComboBox_type_feedback_pos, &QComboBox::activated, this, [this] { ComboBox_type_feedback_posChange(); });
    connect(ComboBox_encder_freq_mode, &QComboBox::activated, this, [this] { ComboBox_enc_retroaz_freq_modeChange(); });
    connect(ComboBox_mode_end_quota, &QComboBox::activated, this, [this] { ComboBox_mode_end_quotaChange(); });
    connect(ComboBox_enc_type_input_hall, &QComboBox::activated, this,
            [this] { ComboBox_enc_type_input_hallChange(); });
    connect(ComboBox_resolver_cp, &QComboBox::activated, this, [this] { ComboBox_resolver_cpChange(); });
    connect(ComboBox_resolv_pos_resolution, &QComboBox::activated, this,
            [this] { ComboBox_resolv_pos_resolutionChange(); });
    // Connected after all edits exist, since adding the first tab already changes the current
    // index and the handlers use the edits. The resolver sheet has no edits and needs no action.
    connect(PageControl_pos_ext_sensor, &QTabWidget::currentChanged, this, [this](int i) {
        if (i == 0)
            TabSheet_pos_ext_encoderShow();
        else if (i == 1)
            TabSheet_pos_ext_encod_SSIShow();
    });
    connect(BitBtn_reset_resolver, &QPushButton::clicked, this, [this] { BitBtn_reset_resolverClick(); });
    connect(BitBtn_resolver_setting, &QPushButton::clicked, this, [this] { BitBtn_resolver_settingClick(); });
    Timer_com = add_timer(KX2PAGE_TIMER_MS, [this] { Timer_comTimer(); });
    Timer_chk = add_timer(CHK_MS, [this] { Timer_chkTimer(); });
    rows_of(group)->addStretch(1);
    fit();
    // Entered under its image index only when the page is completely built, so that a lookup does
    // not meet a page with null controls.
    KX2page_live<TKX2Frame_pid_pos>::page[image] = this;
}

void TKX2Frame_pid_pos::fit()
{
    // Rows may just have been shown or hidden, so the cached layout is discarded and recomputed
    // before its size is asked for. A hint of 500 x 600 is widened to the minimum of 563, giving a
    // panel of 563 x 600 and a frame of 565 x 601.
    QLayout* l = Panel_frm->layout();
    l->invalidate();
    l->activate();
    const QSize want = l->sizeHint();
    const int w = std::max(563, want.width());
    Panel_frm->resize(w, want.height());
    setFixedSize(w + 2, want.height() + 1);
}

// Tells whether the chosen external sensor fits the positioning mode: 0 when it conflicts, 1
// otherwise. Modes other than 2, 3 and 4 are not tested and give 1. Example: source 2 with a motor
// feedback word of 0 or 1 gives 0 in mode 3, while source 1 in mode 3 gives 1 and in mode 2 gives
// 0.
std::uint8_t KX2pid_pos_sensor_flag(int image, unsigned mode)
{
    const std::uint16_t t = word(image, OFF_SOURCE), fb = word(image, OFF_FEEDBACK);
    if (mode != 2 && mode != 3 && mode != 4)
        return 1;
    // The external source is the device the motor's feedback already reads.
    if ((t == 2 && fb <= 1) || (t == 3 && fb == 3) || (t == 4 && fb == 5))
        return 0;
    // In gear and cam modes the reference encoder drives the command, not the loop.
    if ((mode == 2 || mode == 4) && t == 1)
        return 0;
    return 1;
}

// Shows the controls that belong to the feedback source and returns the sensor flag. The flag is
// not stored in the frame; each caller assigns it itself. A null frame gives 0, and so does source
// 0, where the whole external sensor part is hidden and no check is made.
std::uint8_t KX2pid_pos_layout(TKX2Frame_pid_pos* f, int image, unsigned mode)
{
    if (!f)
        return 0;
    const std::uint16_t t = word(image, OFF_SOURCE);
    std::uint8_t flag = 0;
    if (t == 0) {
        f->Panel_pos_estern_sensor_par->setVisible(false);
    } else {
        f->Panel_pos_estern_sensor_par->setVisible(true);
        // The input type applies to source 2 alone, although sources 1 and 2 share the encoder
        // sheet.
        f->Panel_enc_type_input_hall->setVisible(t == 2);
        if (t == 1 || t == 2)
            f->PageControl_pos_ext_sensor->setCurrentWidget(f->TabSheet_pos_ext_encoder);
        else if (t == 3)
            f->PageControl_pos_ext_sensor->setCurrentWidget(f->TabSheet_pos_ext_encod_SSI);
        else if (t == 4)
            f->PageControl_pos_ext_sensor->setCurrentWidget(f->TabSheet_pos_ext_resolv);
        // Modes other than 2, 3 and 4 leave the row as it was. The row sits inside the external
        // sensor panel, so for source 0 it disappears along with that panel.
        if (mode == 2 || mode == 4)
            f->Panel_mode_end_quota->setVisible(false);
        else if (mode == 3)
            f->Panel_mode_end_quota->setVisible(true);
        flag = KX2pid_pos_sensor_flag(image, mode);
    }
    // Comes after the visibility changes, as the height depends on which rows are left.
    f->fit();
    return flag;
}

void TKX2Frame_pid_pos::Timer_comTimer()
{
    // Only image 0 mirrors the connected drive; a page on another image has nothing to poll.
    if (image != 0)
        return;
    refresh(this);
    std::uint16_t n = 0;
    // The list is asked for at each tick, so a change of bus type takes effect at the next poll.
    // The cast is needed because the accessor hands the items out as const while KX2page_poll
    // takes them as writable.
    _Obj_Item* list = const_cast<_Obj_Item*>(KX2pid_pos_poll_list(&n));
    KX2page_poll(list, n, last_request);
}

void TKX2Frame_pid_pos::Timer_chkTimer()
{
    // Runs for each image and works by comparison. Edits, picks, polled values and a changed
    // positioning mode thus all reach the diagram without having to call it.
    const unsigned mode = KX2get_pos_mode_bus(image);
    pos_mode = mode;
    if (dword(image, OFF_PULSES) != pulses_shown || (word(image, OFF_FLAGS) & FREQ_MASK) != freq_mode_shown)
        show_resolution(this);
    // The combo text is compared as well as the source word, because the text is drawn into the
    // diagram and changes with the language. Only the low byte of the source counts, matching what
    // draw_diagram stores.
    const bool same = drawn.flag == flag && drawn.kp == word(image, OFF_KP) &&
                      drawn.feedback_low == std::uint8_t(word(image, OFF_SOURCE)) &&
                      drawn.feedback_text == ComboBox_type_feedback_pos->currentText() && drawn.pos_mode == mode &&
                      drawn.num == dword(image, OFF_NUM) && drawn.den == dword(image, OFF_DEN);
    if (!same) {
        pos_mode_laid = mode;
        flag = KX2pid_pos_layout(this, image, mode);
        draw_diagram(this);
    }
    if (image == 0) {
        const std::uint16_t state = KX2rt_get<std::uint16_t>(&KX2rt.resolver_state);
        if (state != resolver_shown) {
            resolver_shown = state;
            show_resolver_state(this, state);
        }
    }
}

void TKX2Frame_pid_pos::ComboBox_type_feedback_posChange()
{
    const int i = user_pick(ComboBox_type_feedback_pos);
    if (i < 0)
        return;
    // Combo index and source word are the same number here: 0 motor feedback, 1 reference encoder,
    // 2 feedback encoder.
    KX2page_commit16(image, OFF_SOURCE, std::uint16_t(i));
    pos_mode = KX2get_pos_mode_bus(image);
    pos_mode_laid = pos_mode;
    // Only the layout is redone at once. The diagram follows at the next Timer_chk tick, which
    // finds that the source differs from the one drawn.
    flag = KX2pid_pos_layout(this, image, pos_mode);
    if (image == 0)
        KX2com_write_par_cfg(KX2page_field16(0, OFF_SOURCE));
}

void TKX2Frame_pid_pos::ComboBox_enc_retroaz_freq_modeChange()
{
    const int i = ComboBox_encder_freq_mode->currentIndex();
    // The live values are invalidated only if the pick was really stored. refresh() does the same
    // when the flags word changes in the drive.
    if (put_choice(this, i, OFF_FLAGS, FREQ_MASK, std::uint16_t(i)))
        invalidate_live_values();
}

void TKX2Frame_pid_pos::ComboBox_mode_end_quotaChange()
{
    const int i = ComboBox_mode_end_quota->currentIndex();
    put_choice(this, i, OFF_FLAGS, END_BIT, i ? END_BIT : 0);
}

void TKX2Frame_pid_pos::ComboBox_enc_type_input_hallChange()
{
    const int i = ComboBox_enc_type_input_hall->currentIndex();
    put_choice(this, i, OFF_MOTOR_FLAGS, HALL_BIT, i ? HALL_BIT : 0);
}

void TKX2Frame_pid_pos::ComboBox_resolver_cpChange()
{
    const int i = user_pick(ComboBox_resolver_cp);
    if (i < 0)
        return;
    // The reverse of the display rule: index 2, the text "6", is stored as 3 pole pairs.
    KX2page_commit16(image, OFF_POLES, std::uint16_t(i + 1));
    if (image == 0)
        KX2com_write_par_cfg(KX2page_field16(0, OFF_POLES));
}

void TKX2Frame_pid_pos::ComboBox_resolv_pos_resolutionChange()
{
    const int i = ComboBox_resolv_pos_resolution->currentIndex();
    // Index 3 becomes 00C0h, filling both bits of the mask; index 1 becomes 0040h.
    put_choice(this, i, OFF_MOTOR_FLAGS, RESOLUTION_MASK, std::uint16_t(i << 6));
}

void TKX2Frame_pid_pos::TabSheet_pos_ext_encoderShow() { pulses->show_value(); }

void TKX2Frame_pid_pos::TabSheet_pos_ext_encod_SSIShow()
{
    single_turn->show_value();
    multi_turn->show_value();
}

void TKX2Frame_pid_pos::BitBtn_reset_resolverClick() { KX2com_send_cmd_val(11, 1); }

void TKX2Frame_pid_pos::BitBtn_resolver_settingClick() { KX2resolv_open(window(), image); }

// ---- page -------------------------------------------------------------------------------------

void TKX2Frame_pid_pos::on_show()
{
    TKX2Frame_pid_pos* f = this;
    f->show_edits();
    // show_edits() cannot reach these three, as they are members of their own and not in the list
    // of 16-bit edits.
    for (Kx2Edit32* e : {f->pulses.get(), f->gear_num.get(), f->gear_den.get()})
        e->show_value();
    show_combos(f);
    show_resolution(f);
    lay_out_and_draw(f);
    // Image 1 has no live drive behind it: polling stops, and dashes in neutral black replace
    // positions and resolver state, so that no earlier reading or error colour remains.
    if (image == 1) {
        f->run_timer(false);
        for (QLabel* l : {f->Panel_pos_mis_mot_dat, f->Panel_pos_mis_ext_dat, f->Panel_resolv_stato_dat})
            l->setText(QString::fromLatin1(txt_no_value));
        f->Panel_resolv_stato_dat->setFont(arial(15));
        ui_set_font_color(f->Panel_resolv_stato_dat, CL_BLACK);
    } else {
        std::uint16_t n = 0;
        // The entries are resolved before the timer starts, so that the first poll already works
        // on a prepared list.
        KX2page_resolve(const_cast<_Obj_Item*>(KX2pid_pos_poll_list(&n)), n);
        std::lock_guard<std::mutex> g(kx2::L().data_lock);
        const std::int32_t motor = KX2rt_get<std::int32_t>(&KX2rt.pos_measured_motor),
                           ext = KX2rt_get<std::int32_t>(&KX2rt.pos_measured_ext);
        f->Panel_pos_mis_mot_dat->setText(QString::number(motor));
        f->Panel_pos_mis_ext_dat->setText(QString::number(ext));
        // The landing copies get the value just shown. Until the drive answers, the next refresh
        // then finds the same number and not an older landing.
        std::memcpy(&KX2rt.pos_measured_motor_l, &motor, 4);
        std::memcpy(&KX2rt.pos_measured_ext_l, &ext, 4);
        // The complement differs from the current state in every bit, so the first Timer_chk tick
        // is bound to see a change and paint the label. State 0, for instance, is remembered as
        // FFFFh.
        f->resolver_shown = std::uint16_t(~KX2rt_get<std::uint16_t>(&KX2rt.resolver_state));
        f->run_timer(true);
    }
    // Started for both cases above, because layout and diagram must follow edits of image 1 too.
    f->Timer_chk->start();
}

void TKX2Frame_pid_pos::on_texts()
{
    TKX2Frame_pid_pos* f = this;
    f->GroupBox_feedback_position_loop->setTitle(msg3(txt_feedback_group));
    f->GroupBox_estern_sensor->setTitle(msg3(txt_sensor_group));
    f->GroupBox_gear_ratio_sensor_external->setTitle(msg3(txt_gear_group));
    f->caption_edits();
    for (Kx2Edit32* e : {f->pulses.get(), f->gear_num.get(), f->gear_den.get()})
        e->set_caption_par(image);
    f->Panel_encoder_risoluzione_giro_dat->setToolTip(msg3(txt_resolution_hint));

    const unsigned line = line_of_texts();
    // Refilling loses the selection, so each call passes the index anew from the image, by the
    // same rules as in show_combos.
    fill_combo(
        f->ComboBox_type_feedback_pos, 3, [line](int i) { return msg3(txt_sources[line][i]); },
        word(image, OFF_SOURCE));
    fill_combo(
        f->ComboBox_encder_freq_mode, 3, [](int i) { return msg3(txt_freq_modes[i]); },
        word(image, OFF_FLAGS) & FREQ_MASK);
    fill_combo(
        f->ComboBox_mode_end_quota, 2, [](int i) { return msg3(txt_end_modes[i]); },
        (word(image, OFF_FLAGS) & END_BIT) ? 1 : 0);
    fill_combo(
        f->ComboBox_enc_type_input_hall, 2, [](int i) { return QString::fromLatin1(txt_inputs[i]); },
        (word(image, OFF_MOTOR_FLAGS) & HALL_BIT) ? 1 : 0);
    fill_combo(
        f->ComboBox_resolver_cp, 8, [](int i) { return QString::fromLatin1(txt_poles[i]); },
        int(word(image, OFF_POLES)) - 1);
    fill_combo(
        f->ComboBox_resolv_pos_resolution, 4, [](int i) { return QString::fromLatin1(txt_resolutions[i]); },
        (word(image, OFF_MOTOR_FLAGS) & RESOLUTION_MASK) >> 6);

    // Ties each row to the word its combo changes, for the parameter index in the caption. Two
    // rows share OFF_FLAGS and two share OFF_MOTOR_FLAGS, because their settings are bits of one
    // word.
    const struct {
        std::size_t off;
        Upanel* row;
        const Msg3* text;
    } rows[] = {
        {OFF_SOURCE, f->Panel_type_feedback_pos, &txt_row_source},
        {OFF_FLAGS, f->Panel_mode_end_quota, &txt_row_end},
        {OFF_FLAGS, f->Panel_enc_rif_freq_mode, &txt_row_freq},
        {OFF_MOTOR_FLAGS, f->Panel_enc_type_input_hall, &KX2txt_encoder_input},
        {OFF_POLES, f->Panel_resolver_cp, &KX2txt_resolver_poles},
        {OFF_MOTOR_FLAGS, f->Panel_resolv_pos_resolution, &KX2txt_resolver_precision},
    };
    // The UTF-8 buffer is a temporary that lives until the call returns, so its pointer must not
    // be kept in a variable beforehand.
    for (const auto& r : rows)
        utxgraph_set_par_index_text(KX2page_field16(image, r.off), r.row, msg3(*r.text).toUtf8().constData(), nullptr,
                                    image);
    utxgraph_set_par_label(&KX2rt.pos_measured_motor, f->Panel_pos_mis_mot_str, image);
    utxgraph_set_par_label(&KX2rt.pos_measured_ext, f->Panel_pos_mis_ext_str, image);
    utxgraph_set_par_label(&KX2rt.resolver_state, f->Panel_resolv_stato_str, image);

    // The diagram contains the feedback text, so it is drawn again once the list is in the new
    // language. It has to come after the combos are filled, since it reads the current text.
    lay_out_and_draw(f);
    f->BitBtn_resolver_setting->setToolTip(msg3(KX2txt_resolver_settings));
    f->BitBtn_reset_resolver->setText(QString::fromLatin1(txt_reset));
    f->BitBtn_reset_resolver->setToolTip(QString::fromLatin1(txt_reset));
}

void TKX2Frame_pid_pos::show_edit_state(std::uint8_t)
{
    // Marks the page as being filled for the length of this function, so that put_choice refuses a
    // change caused by the colouring.
    Filling guard(this);
    TKX2Frame_pid_pos* f = this;
    // The state is read from the application record; the argument is not used.
    const std::uint8_t e = Qx.kx2.app.edit_state;
    f->colour_edits(e);
    for (Kx2Edit32* edit : {f->pulses.get(), f->gear_num.get(), f->gear_den.get()})
        edit->set_state_color(e);
    const struct {
        std::size_t off;
        QComboBox* box;
        Upanel* row;
    } combos[] = {
        {OFF_SOURCE, f->ComboBox_type_feedback_pos, f->Panel_type_feedback_pos},
        {OFF_FLAGS, f->ComboBox_mode_end_quota, f->Panel_mode_end_quota},
        {OFF_FLAGS, f->ComboBox_encder_freq_mode, f->Panel_enc_rif_freq_mode},
        {OFF_MOTOR_FLAGS, f->ComboBox_enc_type_input_hall, f->Panel_enc_type_input_hall},
        {OFF_MOTOR_FLAGS, f->ComboBox_resolv_pos_resolution, f->Panel_resolv_pos_resolution},
        {OFF_POLES, f->ComboBox_resolver_cp, f->Panel_resolver_cp},
    };
    for (const auto& c : combos)
        utxgraph_set_par_state_label(KX2page_field16(0, c.off), c.box, c.row, e);
}

TKX2Frame_pid_pos* KX2pid_pos_frame(int image) { return KX2page_get<TKX2Frame_pid_pos>(image); }

const _Obj_Item* KX2pid_pos_poll_list(std::uint16_t* count)
{
    // Decided once for both results, so that count and list always match. count may be null when
    // only the list is wanted. The arrays are static, so the returned pointer stays valid and must
    // not be freed.
    const bool full = long_list();
    if (count)
        *count = full ? 19 : 14;
    return full ? list_19.data() : list_14.data();
}
