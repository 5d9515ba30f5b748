// Modbus positioner page and position table.
#include "kx2/fieldbus/KX2Frm_mdb_pos.h"

#include <QPainter>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <mutex>

#include "controls/Pagestyle.h"
#include "controls/Utxgraph.h"
#include "kx2/blocks/Kx2blocks.h"
#include "kx2/fieldbus/KX2Frm_mdb_pos_ctrl.h"
#include "kx2/fieldbus/Kx2fbtexts.h"
#include "link/Comx.h"
#include "model/Kx2busx.h"
#include "model/Kx2iofunc.h"
#include "model/Kx2rt.h"
#include "platform/Uix.h"

// Shows and edits the Modbus positioner settings of one parameter image, as a single or analog
// position in modes 0 and 1 and as a table of position records in modes 2 to 4. The mode word
// decides which panel is visible, which columns the table has and which read list is polled. An
// edit goes through a change handler into the image. A polled value goes from its landing copy
// into image 0 in on_tick, which then refreshes the widgets concerned. The sequence marks declared
// here, one set per image, are derived from the table and must be rebuilt before rows are drawn
// from changed data.
KX2mdb_seq_marks pos_seq_marks[2];

// Indexed by bit 0 of a record's flags and by the selection of the single position's type combo,
// so the order is the stored value: 0 absolute, 1 relative.
Msg3 KX2mdb_pos_abs_items[2] = {{"Assoluta", "Absolute", "Absolue"}, {"Relativa", "Relative", "R\u00e9lative"}};
// Indexed by the two-bit setting in bits 2 and 3 of a record's flags. Two bits can also hold 3,
// which has no text here; KX2mdb_pos_setting_text shows dashes for it.
Msg3 KX2mdb_pos_setting_items[3] = {{"Stop posizione", "Stop position", "Stop position"},
                                    {"Unione pos succ.", "Blend next pos.", "Blend suivant pos."},
                                    {"Ritorna pos. iniziale", "Return start pos.", "Retour pos. d\u00e9part"}};
// Follows the Col order without C_INDEX: draw_cell takes entry kind - 1, so C_POS (1) reads entry
// 0 and C_OUTPUT (9) reads entry 8. A column added to Col needs its title at the matching place.
Msg3 KX2mdb_pos_col_titles[9] = {{"Posizione", "Position", "Position"},
                                 {"Velocit\u00e0", "Velocity", "Vitesse"},
                                 {"Accel.", "Accel.", "Acc\u00e9l."},
                                 {"Decel.", "Decel.", "D\u00e9c\u00e9l."},
                                 {"Tempo", "Time", "Temps"},
                                 {"Ass./Real.", "Abso./Rela.", "Abso./R\u00e9la."},
                                 {"Modo vel.", "Vel. mode", "Mode vites."},
                                 {"Impost. pos.", "Setting pos.", "Config. pos."},
                                 {"Output", "Output", "Sortie"}};
Msg3 KX2mdb_pos_refused = {"Impostazione non consentita!", "Setting not permitted!", "R\u00e9glage non autoris\u00e9!"};

namespace {

// Byte offsets into the raw parameter image. Position, speed, ramp, analog limit and full scale
// values take four bytes, the others two.
constexpr std::size_t OFF_INPUT_SET = 1360, OFF_POS = 1728, OFF_SPEED = 1732, OFF_ACC = 1736, OFF_DEC = 1740,
                      OFF_AN_MAX = 1764, OFF_AN_MIN = 1768, OFF_FS = 1772, OFF_INPUT_WORD = 1780, OFF_FLAGS = 1782,
                      OFF_MODE = 1788, OFF_CYCLE = 1790, OFF_MAX_CYCLES = 1792;
// Byte offsets inside one table record. REC_FLAGS packs four fields: bit 0 absolute or relative,
// bit 1 speed mode, bits 2 and 3 setting, bits 4 to 6 output.
constexpr std::size_t REC_POS = 0, REC_SPEED = 4, REC_ACC = 8, REC_DEC = 12, REC_TIME = 16, REC_FLAGS = 18;
constexpr std::size_t OFF_CONTROL_MODE = 140, OFF_MDB_CONTROL = 6404;
// Editor limits. MAX32 also caps the unsigned speed and ramp fields, so their editors stop at
// 2147483647 although 32 unsigned bits could hold more.
constexpr double MAX32 = 2147483647.0, MIN32 = -2147483648.0;
constexpr std::uint32_t LIGHT_YELLOW = 0xCBFEFD;  // red 253, green 254, blue 203

// The read lists of the single and analog position and of the table modes (a read
// group each; the table's halves are read in turn with the second).
_Obj_Item pos_lo() { return KX2fb_rt_half(&KX2rt.mdb_0305, &KX2rt.mdb_0305_l, 0); }
_Obj_Item pos_hi() { return KX2fb_rt_half(&KX2rt.mdb_0305, &KX2rt.mdb_0305_l, 1); }
// A 32-bit field needs two entries, at its offset and at offset + 2; with one left out, half of
// the value would stay old. The length 20 is repeated in add_lists and must change with the list.
const _Obj_Item list_one[20] = {
    KX2page_item(OFF_MODE),
    KX2page_item(OFF_INPUT_WORD),
    KX2page_item(OFF_FLAGS),
    KX2page_item(OFF_INPUT_SET),
    KX2page_item(OFF_POS),
    KX2page_item(OFF_POS + 2),
    KX2page_item(OFF_AN_MAX),
    KX2page_item(OFF_AN_MAX + 2),
    KX2page_item(OFF_AN_MIN),
    KX2page_item(OFF_AN_MIN + 2),
    KX2page_item(OFF_SPEED),
    KX2page_item(OFF_SPEED + 2),
    KX2page_item(OFF_FS),
    KX2page_item(OFF_FS + 2),
    KX2page_item(OFF_ACC),
    KX2page_item(OFF_ACC + 2),
    KX2page_item(OFF_DEC),
    KX2page_item(OFF_DEC + 2),
    pos_lo(),
    pos_hi(),
};
// Carries what the table modes show outside the records themselves, including the selected index
// and the running number. Its length 12 is repeated in add_lists as well.
const _Obj_Item list_tab[12] = {
    KX2page_item(OFF_MODE),
    KX2page_item(OFF_INPUT_WORD),
    KX2page_item(OFF_FLAGS),
    KX2page_item(OFF_INPUT_SET),
    KX2page_item(OFF_CYCLE),
    KX2page_item(OFF_MAX_CYCLES),
    KX2page_item(OFF_FS),
    KX2page_item(OFF_FS + 2),
    pos_lo(),
    pos_hi(),
    KX2fb_rt_item(&KX2rt.mdb_0314, &KX2rt.mdb_0314_l),
    KX2fb_rt_item(&KX2rt.mdb_0315, &KX2rt.mdb_0315_l),
};

constexpr Pagedesc page_desc =
    KX2fb_mdb_table_page("TKX2Frame_mdb_pos", "GroupBox_posizionatore", kx2text::positioner, 480, 530);

Msg3 txt_mode = {"Gestione quote", "Pos. management", "Pos. management"};
Msg3 txt_control = {"Tipo controllo pos.", "Type pos control", "Type contr\u00f4le de pos"};
Msg3 items_control[2] = {{"Segnale start", "Start signal", "Signal de d\u00e9part"},
                         {"Continuo", "Continuos", "Continu"}};
Msg3 items_an2[2] = {{"Analogico 2", "Analog 2", "Analog. 2"},
                     {"In. Digitale 7", "Digital Input 7", "Entr\u00e9es Num\u00e9r. 7"}};
Msg3 items_an2_qem[2] = {{"Analogico 2", "Analog 2", "Analog. 2"},
                         {"In. Digitale 9", "Digital Input 9", "Entr\u00e9es Num\u00e9r. 9"}};
Msg3 txt_pos_type = {"Tipo Posizione (Input)", "Position type (Input)", "Type Position (Input)"};
Msg3 txt_speed_group = {"Velocit\u00e0 quota", "Speed position", "Position de vitesse"};
Msg3 txt_vel_mode = {"Modo velocit\u00e0", "Velocity mode", "Mode vitesse"};
Msg3 txt_cyclic_group = {"Quote Cicliche", "Cyclic Positions", "Pos. Cycliques"};
Msg3 txt_man = {"Modo", "Mode", "Mode"};
Msg3 items_man[2] = {{"Manuale", "Manual", "Manuel"}, {"Automatico", "Automatic", "Automatique"}};
Msg3 txt_cycle = {"Ciclo", "Cycle", "Cycle"};
Msg3 items_cycle[2] = {{"Ciclico", "Cyclic", "Cyclic"}, {"Aciclico", "Acyclic", "Acyclic"}};

// The values index design_widths and, less one, the column titles, so the order here is part of
// both tables. What a grid shows, and in which order, is decided by layout_cols.
enum Col { C_INDEX, C_POS, C_SPEED, C_ACC, C_DEC, C_TIME, C_ABS, C_VEL, C_SETTING, C_OUTPUT };
// Pixel widths indexed by Col, not by the place on screen: C_SETTING takes 146 whether or not
// other columns are left out before it.
constexpr int design_widths[10] = {59, 105, 104, 104, 106, 80, 80, 115, 146, 77};

// Picks the texts at the time of the call. The column definitions therefore hold functions that
// call it instead of ready-made lists, which would keep the language they were built in.
QStringList texts(Msg3* items, int n)
{
    QStringList l;
    for (int i = 0; i < n; ++i)
        l << msg3(items[i]);
    return l;
}

QStringList output_items()
{
    const unsigned line = KX2page_line();
    const int outputs = line == 2 ? 7 : line == 1 ? 3 : 2;
    QStringList l{QStringLiteral("Null")};
    for (int i = 0; i < outputs; ++i)
        l << QStringLiteral("Out") + QString::number(i);
    return l;
}

// Maps a column kind to the place, type and limits of its value in a record. For bit fields the
// arguments are word offset, shift and mask, so C_OUTPUT edits (flags >> 4) & 7 and must leave the
// other fields of the word alone.
Kx2fb_table_col column(Col c)
{
    switch (c) {
    case C_POS: return Kx2fb_table_col::number(Kx2fb_table_col::I32, REC_POS, MIN32, MAX32);
    case C_SPEED: return Kx2fb_table_col::number(Kx2fb_table_col::U32, REC_SPEED, 1, MAX32);
    case C_ACC: return Kx2fb_table_col::number(Kx2fb_table_col::U32, REC_ACC, 1, MAX32);
    case C_DEC: return Kx2fb_table_col::number(Kx2fb_table_col::U32, REC_DEC, 1, MAX32);
    case C_TIME: return Kx2fb_table_col::number(Kx2fb_table_col::U16, REC_TIME, 0, 60000);
    case C_ABS: return Kx2fb_table_col::bits(REC_FLAGS, 0, 1, [] { return texts(KX2mdb_pos_abs_items, 2); });
    case C_VEL: return Kx2fb_table_col::bits(REC_FLAGS, 1, 1, [] { return texts(kx2text::table_speed_items, 2); });
    case C_SETTING: {
        // This shift of 2 is what the accept and stored callbacks of the constructor recognise the
        // setting column by; moving the field means changing them too.
        Kx2fb_table_col k = Kx2fb_table_col::bits(REC_FLAGS, 2, 3, [] { return texts(KX2mdb_pos_setting_items, 3); });
        k.write_always = false;
        return k;
    }
    case C_OUTPUT: return Kx2fb_table_col::bits(REC_FLAGS, 4, 7, output_items);
    // C_INDEX comes here: the row number is drawn by draw_cell and has no value in the record.
    default: return Kx2fb_table_col{};
    }
}

// The columns shown by mode and 0622h bit 0, in order.
std::vector<Col> layout_cols(std::uint16_t mode, bool automatic)
{
    // Mode 2 has no output column, which is its only difference from mode 4 below.
    if (mode == 2)
        return {C_INDEX, C_POS, C_SPEED, C_ACC, C_DEC, C_TIME, C_ABS, C_VEL, C_SETTING};
    if (mode == 4)
        return {C_INDEX, C_POS, C_SPEED, C_ACC, C_DEC, C_TIME, C_ABS, C_VEL, C_SETTING, C_OUTPUT};
    // Mode 3 shows the time column only while bit 0 of the flags word is set; the manual cycle
    // gets seven columns, the automatic one eight.
    if (automatic)
        return {C_INDEX, C_POS, C_SPEED, C_ACC, C_DEC, C_TIME, C_ABS, C_VEL};
    return {C_INDEX, C_POS, C_SPEED, C_ACC, C_DEC, C_ABS, C_VEL};
}

std::uint16_t w16(int image, std::size_t off) { return KX2fb_word(image, off); }
// Gives the stored 32 bits a signed reading, as positions may be negative. Unsigned fields read
// through it have to be cast back, as draw_cell does for speed and ramps.
std::int32_t i32(int image, std::size_t off) { return std::int32_t(KX2fb_long(image, off)); }
std::uint16_t entry_flags(int image, int record) { return w16(image, KX2mdb_table_offset(record, REC_FLAGS)); }

// Bit 0 of the edit state stands for a live connection here. Image 1 does not depend on it, so
// callers test the image first.
bool link_up() { return (kx2::A().edit_state & 1) != 0; }

// A group box inside a plain container (no stretch below its rows).
QGroupBox* inner_box(QWidget* into, const char* name)
{
    QGroupBox* box = kx2style_group(into, name, 15);
    KX2fb_add_widget_row(into, box);
    return box;
}

}  // namespace

// Rebuilds the marks of one image from its table. It has to run after the setting bits of a record
// change, from an edit or from polling, or the rows keep their old sequence numbers and colours.
void KX2mdb_pos_sequence(int image) { Kx2fb_table_programs(image, pos_seq_marks[image == 1 ? 1 : 0]); }

// Counts the digital inputs whose function word equals the start code. The result tells
// KX2mdb_pos_row_look how many sequences of mode 4 can be started.
int KX2mdb_pos_start_inputs(int image)
{
    const _Kx2_Par& par = KX2page_image(image);
    const int n = KX2page_line() == 2 ? 11 : 8;
    const bool no_bus = KX2page_bus_type(image) == KX2_BUS_NONE;
    // The function words lie in two blocks, inputs 0 to 7 from low and the rest from high, and
    // both blocks move with the bus type. Without a bus, input 9 is read at 172 + 2 * (9 - 8) =
    // 174.
    const std::size_t low = no_bus ? 142 : 6414, high = no_bus ? 172 : 6432;
    // The inputs count only while the control mode word is 3. Any other value gives 0, which makes
    // the sequences of mode 4 grey.
    if (w16(image, no_bus ? OFF_CONTROL_MODE : OFF_MDB_CONTROL) != 3)
        return 0;
    const std::uint16_t code = no_bus ? 14 : 32;
    int count = 0;
    for (int i = 0; i < n; ++i) {
        std::uint16_t f;
        // Copies the two bytes out because raw is a byte buffer; this needs no cast to a wider
        // type and no alignment.
        std::memcpy(&f, par.raw + (i < 8 ? low + 2 * std::size_t(i) : high + 2 * std::size_t(i - 8)), 2);
        count += f == code;
    }
    return count;
}

// Works out colours and sequence visibility for one grid row without drawing. Row 0 is the title,
// so rows start at 1 and belong to record row - 1; calling it with 0 would index the marks at -1.
KX2mdb_pos_look KX2mdb_pos_row_look(int image, int row)
{
    KX2mdb_pos_look look;
    const int record = row - 1;
    const std::uint16_t mode = w16(image, OFF_MODE), cycle = w16(image, OFF_CYCLE);
    // Image 1 counts as connected because it can be edited without a link.
    const bool connected = image == 1 || link_up();
    const KX2mdb_seq_mark m = pos_seq_marks[image == 1 ? 1 : 0][std::size_t(record)];
    const int starts = mode == 4 && connected ? KX2mdb_pos_start_inputs(image) : 0;
    // Sequences count from 0. With two start inputs, sequences 0 and 1 keep their colours and
    // sequence 2 onward turns grey; with no start input, sequence 0 is grey already.
    const bool late = mode == 4 && m.seq >= starts;  // a sequence no start input reaches
    // The running number is compared with the row and not with the record, so it counts from 1 and
    // a value of 0 marks no row.
    const bool running = image == 0 && row == KX2rt_get<std::uint16_t>(&KX2rt.mdb_0315);
    if (mode == 3) {
        // The cycle word holds how many rows take part. With 5, rows 1 to 5 are yellow and row 6
        // onward is white with grey text.
        look.background = row <= cycle ? LIGHT_YELLOW : CL_WHITE;
        look.number = row > cycle ? CL_GRAY : running ? CL_RED : CL_NAVY;
        look.text = row > cycle ? CL_GRAY : CL_BLACK;
    } else {
        // Bit 1 of the mark selects between the two backgrounds; bit 0, read below, hides the
        // sequence number of the row.
        look.background = (m.mark & 0x02) ? CL_WHITE : LIGHT_YELLOW;
        look.number = late ? CL_GRAY : running ? CL_RED : CL_NAVY;
        look.text = late ? CL_GRAY : CL_BLACK;
        look.seq_shown = !(m.mark & 0x01);
        look.seq_colour = late ? CL_GRAY : CL_RED;
    }
    // Comes last so that it overrides the text colour chosen above; the background and the row
    // number keep theirs.
    if (!connected)
        look.text = CL_GRAY;
    return look;
}

QString KX2mdb_pos_setting_text(unsigned setting)
{
    // Guards the text array against the fourth value of the two-bit field, 3, which would read
    // past its end.
    return setting < 3 ? msg3(KX2mdb_pos_setting_items[setting]) : QString::fromUtf8(KX2FB_DASH5);
}

TKX2Frame_mdb_pos::TKX2Frame_mdb_pos(int img) : Kx2fb_table_page(page_desc, img, 1)
{
    // Holds filling() true while the widgets are built; the change handlers return early on it, so
    // setting up a combo does not write to the image.
    Filling guard(this);
    QGroupBox* group = title_group();
    // Bit number -1 binds the combo to the whole word; the combos below pass the number of the one
    // bit they edit.
    pos_mode = add_combo(group, "Panel_pos_mode", "ComboBox_pos_mode", OFF_MODE, -1, kx2text::pos_modes, 5, 200);
    pos_mode->panel->setFixedWidth(390);
    pos_mode->box->setPlaceholderText(QString::fromUtf8(KX2FB_DASH5));  // a management value without a name

    // Sits outside the two mode panels, so the speed settings stay in view in every mode.
    GroupBox_quota_speed = KX2fb_add_box(group, "GroupBox_quota_speed");
    w_dati_or_analog = add_combo(GroupBox_quota_speed, "Panel_w_dati_or_analog", "ComboBox_w_dati_or_analog", OFF_FLAGS,
                                 2, kx2text::table_speed_items, 2, 140);
    // These small labels show the complete word in hex beside a combo that edits one bit of it.
    // show_flag_words refreshes them together, since several combos share a word.
    Panel_flgx_w_dati_or_analog = KX2fb_add_word_panel(w_dati_or_analog->panel, "Panel_flgx_w_dati_or_analog");
    set_input_an0 = add_combo(GroupBox_quota_speed, "Panel_set_input_an0", "ComboBox_set_input_an0", OFF_INPUT_SET, 2,
                              kx2text::an1_items, 2, 140);
    Panel_flgx_set_input_an0 = KX2fb_add_word_panel(set_input_an0->panel, "Panel_flgx_set_input_an0");
    set_input_an1 = add_combo(GroupBox_quota_speed, "Panel_set_input_an1", "ComboBox_set_input_an1", OFF_INPUT_SET, 3,
                              items_an2, 2, 140);
    Panel_flgx_set_input_an1 = KX2fb_add_word_panel(set_input_an1->panel, "Panel_flgx_set_input_an1");

    // Single and analog position.
    Panel_TabSheet_one = KX2fb_add_plain_row(group, "Panel_TabSheet_one");
    tipo_single_inedge_or_cont = add_combo(Panel_TabSheet_one, "Panel_tipo_single_inedge_or_cont",
                                           "ComboBox_tipo_single_inedge_or_cont", OFF_FLAGS, 3, items_control, 2, 140);
    Panel_flgx_tipo_single_inedge_or_cont =
        KX2fb_add_word_panel(tipo_single_inedge_or_cont->panel, "Panel_flgx_tipo_single_inedge_or_cont");
    pos_single_assol_relativ =
        add_combo(Panel_TabSheet_one, "Panel_pos_single_assol_relativ", "ComboBox_pos_single_assol_relativ",
                  OFF_INPUT_WORD, 5, KX2mdb_pos_abs_items, 2, 140);
    Panel_flgx_pos_single_assol_relativ =
        KX2fb_add_word_panel(pos_single_assol_relativ->panel, "Panel_flgx_pos_single_assol_relativ");
    PageControl_pos_single_analog = KX2fb_add_tabs(Panel_TabSheet_one, "PageControl_pos_single_analog");
    // The sheet follows the mode in layout_step, so the tabs themselves are hidden from the user.
    PageControl_pos_single_analog->tabBar()->hide();
    TabSheet_dati_quota = KX2fb_add_tab(PageControl_pos_single_analog, "TabSheet_dati_quota");
    TabSheet_quota_analog = KX2fb_add_tab(PageControl_pos_single_analog, "TabSheet_quota_analog");
    pos_rif = add_edit(TabSheet_dati_quota, "FlowPanel_pos_rif", 'l', OFF_POS, MIN32, MAX32, 110);
    pos_analog_max = add_edit(TabSheet_quota_analog, "FlowPanel_pos_analog_max", 'l', OFF_AN_MAX, MIN32, MAX32, 110);
    pos_analog_min = add_edit(TabSheet_quota_analog, "FlowPanel_pos_analog_min", 'l', OFF_AN_MIN, MIN32, MAX32, 110);
    // Takes up the free height below the rows, keeping them at the top of the sheet.
    for (QWidget* sheet : {TabSheet_dati_quota, TabSheet_quota_analog})
        static_cast<QVBoxLayout*>(sheet->layout())->addStretch(1);
    pos_speed = add_edit(Panel_TabSheet_one, "FlowPanel_pos_speed", 'L', OFF_SPEED, 1, MAX32, 110);
    pos_accel = add_edit(Panel_TabSheet_one, "FlowPanel_pos_accel", 'L', OFF_ACC, 1, MAX32, 110);
    pos_decel = add_edit(Panel_TabSheet_one, "FlowPanel_pos_decel", 'L', OFF_DEC, 1, MAX32, 110);
    // Edits the same OFF_FS value as FS_speed_analog_tab further down, one edit for each panel.
    // Because of that, on_tick lets only this one take the polled value.
    FS_speed_analog_one = add_edit(Panel_TabSheet_one, "FlowPanel_FS_speed_analog_one", 'L', OFF_FS, 1, MAX32, 110);
    Panel_mdb_pos_one_mis_dat = KX2fb_add_value_row(Panel_TabSheet_one, "Panel_mdb_pos_one_mis_str",
                                                    "Panel_mdb_pos_one_mis_dat", &Panel_mdb_pos_one_mis_str);

    // Position table.
    Panel_TabSheet_tab = KX2fb_add_plain_row(group, "Panel_TabSheet_tab");
    GroupBox_tabella_quote = inner_box(Panel_TabSheet_tab, "GroupBox_tabella_quote");
    GroupBox_quote_cicliche = inner_box(GroupBox_tabella_quote, "GroupBox_quote_cicliche");
    tipo_cicli_man_or_aut = add_combo(GroupBox_quote_cicliche, "Panel_tipo_cicli_man_aut",
                                      "ComboBox_tipo_cicli_man_or_aut", OFF_FLAGS, 0, items_man, 2, 140);
    Panel_flgx_tipo_cicli_man_aut = KX2fb_add_word_panel(tipo_cicli_man_or_aut->panel, "Panel_flgx_tipo_cicli_man_aut");
    tipo_ciclico_or_aciclico = add_combo(GroupBox_quote_cicliche, "Panel_tipo_ciclico_aciclico",
                                         "ComboBox_tipo_ciclico_or_aciclico", OFF_FLAGS, 1, items_cycle, 2, 140);
    Panel_flgx_tipo_ciclico_aciclico =
        KX2fb_add_word_panel(tipo_ciclico_or_aciclico->panel, "Panel_flgx_tipo_ciclico_aciclico");
    // At least two rows take part in a cycle and at most 64. The value also drives the row colours
    // in mode 3.
    index_quote_cl = add_edit(GroupBox_quote_cicliche, "FlowPanel_index_quote_cl", 'S', OFF_CYCLE, 2, 64, 70);
    cnt_cicli = add_edit(GroupBox_quote_cicliche, "FlowPanel_cnt_cicli", 'S', OFF_MAX_CYCLES, 1, 65530, 70);
    FS_speed_analog_tab = add_edit(GroupBox_tabella_quote, "FlowPanel_FS_speed_analog_tab", 'L', OFF_FS, 1, MAX32, 110);
    Panel_mdb_pos_tab_mis_dat = KX2fb_add_value_row(GroupBox_tabella_quote, "Panel_mdb_pos_tab_mis_str",
                                                    "Panel_mdb_pos_tab_mis_dat", &Panel_mdb_pos_tab_mis_str);
    Panel_index_select_dat = KX2fb_add_value_row(GroupBox_tabella_quote, "Panel_index_select_str",
                                                 "Panel_index_select_dat", &Panel_index_select_str);
    Panel_pos_num_dat =
        KX2fb_add_value_row(GroupBox_tabella_quote, "Panel_pos_num_str", "Panel_pos_num_dat", &Panel_pos_num_str);
    add_table(GroupBox_tabella_quote, "StringGrid_pos_dati", 28, 14);
    // The callbacks capture this, so the table must not outlive the page.
    table->draw = [this](QPainter& p, int c, int r, const QRect& rect) { draw_cell(p, c, r, rect); };
    // An image 0 cell can be edited only while the link is up; image 1 needs none.
    table->editable = [this] { return image() == 1 || link_up(); };
    // Refuses item 1, the blend into the next position, on the last record, because no record
    // follows it. Returning true lets the choice through for the other cells.
    table->accept = [this](int c, int record, int item) {
        if (table->columns()[std::size_t(c)].shift != 2 || item != 1 || record != KX2MDB_TABLE_RECORDS - 1)
            return true;
        ui_message_box(table->ComboBox_grid, msg3(KX2mdb_pos_refused), msg_qtext(msg_caption_attention, 0),
                       UI_ICON_WARNING, UI_OK);
        return false;
    };
    // The setting bits decide how records join into sequences, so storing one can renumber other
    // rows; edits in other columns leave the marks valid.
    table->stored = [this](int c, int, bool) {
        if (table->columns()[std::size_t(c)].shift == 2 && table->columns()[std::size_t(c)].mask == 3)
            KX2mdb_pos_sequence(image());
    };
    // Repaints when the cycle length or the running number differs from the one last drawn. These
    // colour the rows but can change without an edit in the grid. For image 1 the running number
    // is not compared, as no row is marked there.
    connect(table->Timer_chk, &QTimer::timeout, this, [this] {
        const std::uint16_t number = KX2rt_get<std::uint16_t>(&KX2rt.mdb_0315);
        if (w16(image(), OFF_CYCLE) != shadow_cycle || (image() == 0 && number != shadow_number)) {
            shadow_cycle = w16(image(), OFF_CYCLE);
            shadow_number = number;
            table->repaint();
        }
    });

    connect(pos_mode->box, qOverload<int>(&QComboBox::currentIndexChanged), this,
            [this](int) { ComboBox_pos_modeChange(); });
    // These four combos differ only in the bit they store, so they share one handler that is told
    // which combo changed.
    for (Kx2fb_combo* c :
         {tipo_single_inedge_or_cont, w_dati_or_analog, tipo_cicli_man_or_aut, tipo_ciclico_or_aciclico})
        connect(c->box, qOverload<int>(&QComboBox::currentIndexChanged), this, [this, c](int) { flag_bit_changed(c); });
    for (Kx2fb_combo* c : {set_input_an0, set_input_an1})
        connect(c->box, qOverload<int>(&QComboBox::currentIndexChanged), this,
                [this, c](int) { ComboBox_set_input_anChange(c); });
    connect(pos_single_assol_relativ->box, qOverload<int>(&QComboBox::currentIndexChanged), this,
            [this](int) { ComboBox_pos_single_assol_relativChange(); });
    connect(PageControl_pos_single_analog, &QTabWidget::currentChanged, this, [this](int) {
        for (Kx2fb_edit* e : {pos_rif, pos_analog_max, pos_analog_min})
            e->show_value();
    });
    // The order gives the group numbers returned by poll_group: list_one is group 0 and list_tab
    // group 1.
    add_lists({{list_one, 20}, {list_tab, 12}});
}

_Page_Size TKX2Frame_mdb_pos::page_size() const
{
    // Gives the height first, then the width, and must agree with the sizes that column_step and
    // layout_step set: 750 high with the table, 530 without it.
    const std::uint16_t m = mode();
    if (m >= 2 && m <= 4)
        return {750, 985, 2};
    return {530, pos_mode->panel->width() + 90, 3};
}

// In the table modes the rows above the table keep a readable width (at most the
// table's), their values in sight: only the table grows with its columns. Elsewhere
// (width 0) they fill the page.
void TKX2Frame_mdb_pos::cap_rows(int width)
{
    // The full scale row is not kept in a member, so it is looked up by its object name; renaming
    // it in the constructor makes the lookup return null, and the loop then skips it.
    const QList<QWidget*> rows = {GroupBox_quota_speed,
                                  GroupBox_quote_cicliche,
                                  GroupBox_tabella_quote->findChild<QWidget*>("FlowPanel_FS_speed_analog_tab"),
                                  Panel_mdb_pos_tab_mis_dat->parentWidget(),
                                  Panel_index_select_dat->parentWidget(),
                                  Panel_pos_num_dat->parentWidget()};
    for (QWidget* w : rows) {
        if (!w)
            continue;
        // The speed group sits in the outer group, beside the table's group frame.
        const int cap = width > 0 && w == GroupBox_quota_speed ? width + 20 : width;
        // Equal minimum and maximum fix the width. For a grid wider than 740 the rows get 740 and
        // the speed group 760. Width 0 clears the minimum and lifts the maximum again.
        w->setMinimumWidth(cap);
        w->setMaximumWidth(cap > 0 ? cap : QWIDGETSIZE_MAX);
        // A capped row is aligned left, or the layout could place it elsewhere in the spare width.
        // An empty alignment lets it fill its cell again.
        if (QLayout* l = w->parentWidget()->layout())
            l->setAlignment(w, cap > 0 ? Qt::AlignLeft : Qt::Alignment());
    }
}

// Rebuilds the table's columns from the mode and bit 0 of the flags, then sizes the page around
// the result. It must run whenever either changes, as draw_cell draws no cells while the column
// count disagrees.
void TKX2Frame_mdb_pos::column_step()
{
    const std::vector<Col> cols = layout_cols(mode(), w16(image(), OFF_FLAGS) & 1u);
    std::vector<Kx2fb_table_col> defs;
    std::vector<int> widths;
    for (Col c : cols) {
        defs.push_back(column(c));
        widths.push_back(design_widths[c]);
    }
    table->set_columns(std::move(defs), widths);
    // Needs the grid's new width, so it follows set_columns.
    cap_rows(std::min(740, table->grid->width()));
    // The page is as wide as the grid with its frames.
    const int w = table->grid->width() + 60;
    setFixedSize(w, 750);
    panel()->setGeometry(0, 0, w - 3, 747);
    table->supervise();
}

// Refreshes the hex labels and, depending on the bus, whether the position type combo is visible.
// It therefore has to run after a change of the flags word even where no label matters.
void TKX2Frame_mdb_pos::show_flag_words()
{
    const QString flags = KX2page_hex_word(w16(image(), OFF_FLAGS));
    for (QLabel* l : {Panel_flgx_tipo_single_inedge_or_cont, Panel_flgx_w_dati_or_analog, Panel_flgx_tipo_cicli_man_aut,
                      Panel_flgx_tipo_ciclico_aciclico})
        ui_set_caption(l, flags);
    const QString inputs = KX2page_hex_word(w16(image(), OFF_INPUT_SET));
    ui_set_caption(Panel_flgx_set_input_an0, inputs);
    ui_set_caption(Panel_flgx_set_input_an1, inputs);
    ui_set_caption(Panel_flgx_pos_single_assol_relativ, KX2page_hex_word(w16(image(), OFF_INPUT_WORD)));
    const std::uint16_t bus = KX2page_bus_type(image());
    // Without a bus the type combo is hidden while bit 3 selects continuous control; with Modbus
    // it is hidden whatever the bit says. For other bus types its visibility is left as it was.
    if (bus == KX2_BUS_NONE)
        pos_single_assol_relativ->panel->setVisible(!(w16(image(), OFF_FLAGS) & 0x08));
    else if (bus == KX2_BUS_MODBUS)
        pos_single_assol_relativ->panel->hide();
}

// Brings the page into the shape of the current mode: panel, sizes, sheet and values. Run it after
// the mode word is in the image, since mode() is read afresh here and in column_step.
void TKX2Frame_mdb_pos::layout_step()
{
    const std::uint16_t m = mode();
    if (m >= 2 && m <= 4) {
        column_step();
        const bool cyclic = m == 3;
        GroupBox_quote_cicliche->setVisible(cyclic);
        GroupBox_tabella_quote->setTitle(msg3(kx2text::pos_modes[m == 2 ? 2 : m == 4 ? 4 : 3]));
        Panel_TabSheet_one->hide();
        Panel_TabSheet_tab->show();
        for (Kx2fb_edit* e : {index_quote_cl, cnt_cicli, FS_speed_analog_tab})
            e->show_value();
        table->place();
    } else {
        // Releases the widths fixed for the table modes; the speed group is shared and would
        // otherwise stay narrow or force this smaller page wider.
        cap_rows(0);
        Panel_TabSheet_tab->hide();
        // Cell editors left open must go with the table, or one could still be up after the
        // switch.
        table->hide_editors();
        setFixedSize(pos_mode->panel->width() + 90, 530);
        panel()->setGeometry(0, 0, pos_mode->panel->width() + 87, 527);
        Panel_TabSheet_one->show();
        {
            // Changing the sheet would fire currentChanged, whose handler shows three of the edits
            // that are shown just below anyway.
            const QSignalBlocker b(PageControl_pos_single_analog);
            PageControl_pos_single_analog->setCurrentIndex(m == 1 ? 1 : 0);
        }
        for (Kx2fb_edit* e :
             {pos_rif, pos_analog_max, pos_analog_min, pos_speed, pos_accel, pos_decel, FS_speed_analog_one})
            e->show_value();
    }
    kx2style_fit(this, panel());
    table->fit_page(this, panel());
}

int TKX2Frame_mdb_pos::poll_group() const
{
    const std::uint16_t m = mode();
    // Modes 0 and 1 poll list_one and modes 2 to 4 list_tab. A mode above 4 yields -1, which is
    // the number of neither list.
    return m <= 1 ? 0 : m <= 4 ? 1 : -1;
}

void TKX2Frame_mdb_pos::show_selection()
{
    const std::uint16_t m = mode();
    // The selected index is shown only for modes 2 and 4 of the live image; mode 3 and image 1 get
    // dashes.
    if (image() == 0 && (m == 2 || m == 4))
        ui_set_caption(Panel_index_select_dat, QString::number(KX2rt_get<std::uint16_t>(&KX2rt.mdb_0314)));
    else
        ui_set_caption(Panel_index_select_dat, QStringLiteral("---"));
}

// Paints one cell straight from the image, so a repaint is enough to show changed data. Row 0
// holds the titles, and the record of a row is r - 1.
void TKX2Frame_mdb_pos::draw_cell(QPainter& p, int c, int r, const QRect& rect)
{
    const std::uint16_t m = mode();
    const auto& cols = table->columns();
    if (c < 0 || c >= int(cols.size()))
        return;
    // The flags or the mode may change before the columns are rebuilt. If bit 0 has just been set
    // in mode 3, eight columns are expected while the grid still has seven, and a cell could be
    // taken for the wrong kind.
    const std::vector<Col> shown = layout_cols(m, w16(image(), OFF_FLAGS) & 1u);
    if (shown.size() != cols.size())
        return;  // the columns follow at the next column step
    const Col kind = shown[std::size_t(c)];
    if (r == 0) {
        p.setFont(ui_arial_px(13, true));
        p.setPen(ui_color(CL_BLUE));
        const QString title = kind == C_INDEX ? QString::fromUtf8(m == 2 || m == 4 ? "Index/N\u00b0" : "N\u00b0")
                                              : msg3(KX2mdb_pos_col_titles[kind - 1]);
        p.drawText(rect, Qt::AlignCenter, title);
        return;
    }
    const KX2mdb_pos_look look = KX2mdb_pos_row_look(image(), r);
    const int record = r - 1;
    if (kind == C_INDEX) {
        // The running mark also needs the link, so it goes out on a disconnect even though the
        // last number is still held.
        const bool running = image() == 0 && link_up() && r == KX2rt_get<std::uint16_t>(&KX2rt.mdb_0315);
        if (m == 3) {
            Kx2fb_draw_row_number(p, rect, running, QString::number(r), look.number, true);
            return;
        }
        // Passes -1 in place of a sequence number when the mark hides it.
        const int seq = look.seq_shown ? pos_seq_marks[image() == 1 ? 1 : 0][std::size_t(record)].seq : -1;
        Kx2fb_draw_program_cell(p, rect, running, seq, look.seq_colour, r, look.number);
        return;
    }
    p.fillRect(rect, ui_color(look.background));
    p.setFont(ui_arial_px(13));
    p.setPen(ui_color(look.text));
    const QRect text = rect.adjusted(2, 0, -4, 0);
    const std::size_t off = KX2mdb_table_offset(record, 0);
    // One word feeds the four choice columns. With 0x0035, bit 0 gives relative, bit 1 is 0, bits
    // 2 and 3 give 1 (blend next) and bits 4 to 6 give 3 (Out2).
    const std::uint16_t flags = entry_flags(image(), record);
    switch (kind) {
    case C_POS: p.drawText(text, Qt::AlignRight | Qt::AlignVCenter, QString::number(i32(image(), off))); break;
    case C_SPEED:
    case C_ACC:
    case C_DEC: {
        const std::size_t f = kind == C_SPEED ? REC_SPEED : kind == C_ACC ? REC_ACC : REC_DEC;
        // Casts back to unsigned, so a value with the top bit set is not shown as negative.
        p.drawText(text, Qt::AlignRight | Qt::AlignVCenter, QString::number(std::uint32_t(i32(image(), off + f))));
        break;
    }
    case C_TIME:
        p.drawText(text, Qt::AlignRight | Qt::AlignVCenter, QString::number(w16(image(), off + REC_TIME)));
        break;
    case C_ABS: p.drawText(text, Qt::AlignLeft | Qt::AlignVCenter, msg3(KX2mdb_pos_abs_items[flags & 1u])); break;
    case C_VEL:
        p.drawText(text, Qt::AlignLeft | Qt::AlignVCenter, msg3(kx2text::table_speed_items[(flags >> 1) & 1u]));
        break;
    case C_SETTING:
        p.drawText(text, Qt::AlignLeft | Qt::AlignVCenter, KX2mdb_pos_setting_text((flags >> 2) & 3u));
        break;
    case C_OUTPUT: {
        // Value 0 means no output, so the name is one lower than the value: 1 is Out0.
        const unsigned n = (flags >> 4) & 7u;
        p.drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
                   n == 0 ? QStringLiteral("Null") : QStringLiteral("Out") + QString::number(n - 1));
        break;
    }
    default: break;
    }
}

void TKX2Frame_mdb_pos::ComboBox_pos_modeChange()
{
    // A failed store ends here, before the layout changes, so the page stays in the shape of the
    // stored mode.
    if (filling() || !pos_mode->store())
        return;
    layout_step();
    // The mode decides the read list, so polling has to be selected anew or the visible fields
    // would not be refreshed.
    reselect_poll();
    show_flag_words();
    if (image() == 0) {
        KX2fb_main_window_follows();
        show_selection();
    }
}

void TKX2Frame_mdb_pos::flag_bit_changed(Kx2fb_combo* c)
{
    if (filling() || !c->store())
        return;
    // Bit 0 adds or removes the time column in mode 3, so the grid is rebuilt before anything else
    // is refreshed.
    if (c == tipo_cicli_man_or_aut)
        column_step();
    show_flag_words();
    // Bit 3 concerns the I/O panels only for the live image on Modbus; on_tick applies the same
    // condition when the change comes from polling.
    if (c == tipo_single_inedge_or_cont && image() == 0 && KX2page_bus_type(0) == KX2_BUS_MODBUS)
        KX2fb_refresh_io_panels();
}

void TKX2Frame_mdb_pos::ComboBox_set_input_anChange(Kx2fb_combo* c)
{
    if (filling() || !c->store())
        return;
    show_flag_words();
    if (image() == 0)
        KX2fb_refresh_io_panels();
}

void TKX2Frame_mdb_pos::ComboBox_pos_single_assol_relativChange()
{
    const int sel = pos_single_assol_relativ->box->currentIndex();
    // A combo without a selection reports -1, and -1 & 1 would be written as relative.
    if (filling() || sel < 0)
        return;
    // Sets bit 5 through the shared function instead of the combo's own store, and show_flag_words
    // then shows the resulting word.
    KX2mdb_pos_set_flag(image(), 5, sel & 1);
    show_flag_words();
}

// Moves polled data into image 0 and the runtime values, then refreshes what changed. Changes are
// first gathered in flags under the lock, and the widget work for them follows after it is
// released, so that layout and painting do not hold up other users of the lock.
void TKX2Frame_mdb_pos::on_tick()
{
    if (KX2page_refresh_allowed()) {
        bool mode_changed = false, flags_changed = false, auto_changed = false, inputs_changed = false,
             bit3_changed = false, table_changed = false;
        {
            std::lock_guard<std::mutex> g(kx2::L().data_lock);
            mode_changed = KX2fb_take_polled(OFF_MODE, 2);
            // Compared by hand because the single bits matter. If the image holds 0x0008 and
            // 0x0001 arrives, the XOR is 0x0009: bit 0 calls for new columns, and bit 3, on
            // Modbus, for the I/O panels. The XOR must be taken before the image is overwritten.
            const std::uint16_t flags = KX2fb_polled_word(OFF_FLAGS), own = w16(0, OFF_FLAGS);
            if (flags != own) {
                bit3_changed = KX2page_bus_type(0) == KX2_BUS_MODBUS && ((flags ^ own) & 0x08);
                auto_changed = (flags ^ own) & 1u;
                std::memcpy(KX2page_image(0).raw + OFF_FLAGS, &flags, 2);
                flags_changed = true;
            }
            // The input word is shared with the position parameter and input-x pages:
            // taken whole, whichever of its bits changed, and shown again when one of
            // those pages took it first.
            if (KX2page_take_field(OFF_INPUT_WORD) ||
                Panel_flgx_pos_single_assol_relativ->text() != KX2page_hex_word(w16(0, OFF_INPUT_WORD)))
                flags_changed = true;
            inputs_changed = KX2fb_take_polled(OFF_INPUT_SET, 2);
            // FS_speed_analog_tab is left out because FS_speed_analog_one takes the same field. It
            // is shown from the image after the lock is released.
            for (const auto& e : edits_)
                if (e.get() != FS_speed_analog_tab)
                    e->update_from_drive();
            table_changed = KX2fb_take_polled(KX2MDB_TABLE_OFFSET, KX2MDB_TABLE_BYTES);
        }
        FS_speed_analog_tab->show_value();
        // Handled before the flags, so that the combo refreshes and hex words below work on the
        // new layout.
        if (mode_changed) {
            pos_mode->select();
            layout_step();
            reselect_poll();
            show_flag_words();
            if (KX2blk_hooks.update_bus_buttons)
                KX2blk_hooks.update_bus_buttons();
        }
        if (bit3_changed)
            KX2fb_refresh_io_panels();
        if (flags_changed) {
            for (Kx2fb_combo* c : {tipo_single_inedge_or_cont, w_dati_or_analog, tipo_cicli_man_or_aut,
                                   tipo_ciclico_or_aciclico, pos_single_assol_relativ})
                c->select();
            // After a mode change layout_step has already built the columns where the table is
            // shown, so they are rebuilt here only when bit 0 changed without one.
            if (auto_changed && !mode_changed)
                column_step();
            show_flag_words();
        }
        if (inputs_changed) {
            set_input_an0->select();
            set_input_an1->select();
            show_flag_words();
            KX2fb_refresh_io_panels();
        }
        if (table_changed) {
            // The marks must be rebuilt before the repaint, which reads them for the row colours
            // and sequence numbers.
            KX2mdb_pos_sequence(0);
            table->repaint();
            table->place();
        }
    }
    // The runtime values are handled apart from the parameters, so they go on updating while
    // parameter refresh is not allowed.
    if (kx2::L().image_flags.load() & IMG_READY) {
        const std::int32_t pos = KX2rt_get<std::int32_t>(&KX2rt.mdb_0305_l);
        // The position labels are written only when the value changes. This relies on on_show
        // having filled them, since an unchanged position would leave them empty.
        if (pos != KX2rt_get<std::int32_t>(&KX2rt.mdb_0305)) {
            std::memcpy(&KX2rt.mdb_0305, &pos, 4);
            ui_set_caption(Panel_mdb_pos_one_mis_dat, QString::number(pos));
            ui_set_caption(Panel_mdb_pos_tab_mis_dat, QString::number(pos));
        }
        const std::uint16_t sel = KX2rt_get<std::uint16_t>(&KX2rt.mdb_0314_l);
        std::memcpy(&KX2rt.mdb_0314, &sel, 2);
        show_selection();
        const std::uint16_t number = KX2rt_get<std::uint16_t>(&KX2rt.mdb_0315_l);
        // Only the value is stored here; the repaint that moves the running mark comes from the
        // table's timer, which compares it with shadow_number.
        std::memcpy(&KX2rt.mdb_0315, &number, 2);
        ui_set_caption(Panel_pos_num_dat, QString::number(number));
    }
}

// Brings the widgets in line with the image each time the page appears. The input item lists are
// chosen and filled before the layout, and the marks are rebuilt before the timer can start a
// repaint.
void TKX2Frame_mdb_pos::on_show()
{
    pos_mode->select();
    // The item texts depend on the product line, which may differ from the one the combos were
    // built for, so both lists are set before fill() uses them.
    set_input_an0->items = KX2page_line() == 2 ? kx2text::an1_items_qem : kx2text::an1_items;
    set_input_an1->items = KX2page_line() == 2 ? items_an2_qem : items_an2;
    set_input_an0->fill();
    set_input_an1->fill();
    show_flag_words();
    layout_step();
    for (Kx2fb_combo* c : {tipo_single_inedge_or_cont, w_dati_or_analog, pos_single_assol_relativ,
                           tipo_cicli_man_or_aut, tipo_ciclico_or_aciclico})
        c->select();
    for (const auto& e : edits_)
        e->show_value();
    KX2mdb_pos_sequence(image());
    // The complement differs from the current value in every bit, so the timer's first check finds
    // a change and repaints the table.
    shadow_cycle = std::uint16_t(~w16(image(), OFF_CYCLE));
    if (image() == 0)
        KX2fb_refresh_io_panels();
    if (image() == 1) {
        ui_set_caption(Panel_mdb_pos_one_mis_dat, QString::fromUtf8(KX2FB_DASH5));
        ui_set_caption(Panel_mdb_pos_tab_mis_dat, QString::fromUtf8(KX2FB_DASH5));
        ui_set_caption(Panel_index_select_dat, QStringLiteral("---"));
        ui_set_caption(Panel_pos_num_dat, QStringLiteral("---"));
    } else {
        resolve_table();
        {
            // Loads the landing copies with the values already shown. Otherwise the first tick
            // could take old landing data for news from the drive and overwrite the image's table
            // with it before a poll has arrived.
            std::lock_guard<std::mutex> g(kx2::L().data_lock);
            std::memcpy(&KX2rt.mdb_0305_l, &KX2rt.mdb_0305, 4);
            std::memcpy(&KX2rt.mdb_0314_l, &KX2rt.mdb_0314, 2);
            std::memcpy(&KX2rt.mdb_0315_l, &KX2rt.mdb_0315, 2);
            std::memcpy(KX2page_landing(KX2MDB_TABLE_OFFSET), KX2page_image(0).raw + KX2MDB_TABLE_OFFSET,
                        KX2MDB_TABLE_BYTES);
        }
        show_selection();
        const QString pos = QString::number(KX2rt_get<std::int32_t>(&KX2rt.mdb_0305));
        ui_set_caption(Panel_mdb_pos_one_mis_dat, pos);
        ui_set_caption(Panel_mdb_pos_tab_mis_dat, pos);
        ui_set_caption(Panel_pos_num_dat, QString::number(KX2rt_get<std::uint16_t>(&KX2rt.mdb_0315)));
    }
    table->Timer_chk->start();
}

// Renews titles, combo items and labels after a language change. Titles and items are set in any
// case, the parameter labels only when the image's bus passes KX2fb_mdb_bus.
void TKX2Frame_mdb_pos::on_texts()
{
    GroupBox_quota_speed->setTitle(msg3(txt_speed_group));
    GroupBox_quote_cicliche->setTitle(msg3(txt_cyclic_group));
    const std::uint16_t m = mode();
    // Outside modes 2 to 4 the hidden table gets the title of mode 3; layout_step sets the fitting
    // one when the table is shown.
    GroupBox_tabella_quote->setTitle(msg3(kx2text::pos_modes[m == 2 ? 2 : m == 4 ? 4 : 3]));
    set_input_an0->items = KX2page_line() == 2 ? kx2text::an1_items_qem : kx2text::an1_items;
    set_input_an1->items = KX2page_line() == 2 ? items_an2_qem : items_an2;
    for (Kx2fb_combo* c : {pos_mode, tipo_single_inedge_or_cont, w_dati_or_analog, set_input_an0, set_input_an1,
                           pos_single_assol_relativ, tipo_cicli_man_or_aut, tipo_ciclico_or_aciclico})
        c->fill();
    if (KX2fb_mdb_bus(image())) {
        pos_mode->label_text(image(), txt_mode);
        tipo_single_inedge_or_cont->label_text(image(), txt_control);
        set_input_an0->label_text(image(), kx2text::input_an1);
        set_input_an1->label_text(image(), kx2text::input_an2);
        pos_single_assol_relativ->label_text(image(), txt_pos_type);
        w_dati_or_analog->label_text(image(), txt_vel_mode);
        tipo_cicli_man_or_aut->label_text(image(), txt_man);
        tipo_ciclico_or_aciclico->label_text(image(), txt_cycle);
        for (const auto& e : edits_)
            e->set_caption_par(image());
        utxgraph_set_par_label(&KX2rt.mdb_0305, Panel_mdb_pos_one_mis_str, image());
        utxgraph_set_par_label(&KX2rt.mdb_0305, Panel_mdb_pos_tab_mis_str, image());
        utxgraph_set_par_label(&KX2rt.mdb_0314, Panel_index_select_str, image());
        utxgraph_set_par_label(&KX2rt.mdb_0315, Panel_pos_num_str, image());
    }
    table->repaint();
}

void TKX2Frame_mdb_pos::on_edit_state(std::uint8_t)
{
    // Takes the state from the shared application data and not from the argument, so every widget
    // below follows the one current value.
    const std::uint8_t e = Qx.kx2.app.edit_state;
    for (Kx2fb_combo* c : {pos_mode, tipo_single_inedge_or_cont, w_dati_or_analog, set_input_an0, set_input_an1,
                           pos_single_assol_relativ, tipo_cicli_man_or_aut, tipo_ciclico_or_aciclico})
        c->set_state(e);
    for (const auto& ed : edits_)
        ed->set_state_color(e);
    table->set_state(e, KX2page_image(0).raw + KX2mdb_table_offset(0, REC_FLAGS));
}

Vpage* KX2mdb_pos_make(const _Page_Node*, int image) { return new TKX2Frame_mdb_pos(image); }
