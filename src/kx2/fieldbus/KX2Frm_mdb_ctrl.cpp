// Modbus Control page.
#include "kx2/fieldbus/KX2Frm_mdb_ctrl.h"

#include <QGroupBox>
#include <QVBoxLayout>
#include <mutex>

#include "controls/Pagestyle.h"
#include "core/Messaggi.h"
#include "kx2/fieldbus/Kx2fbdesc.h"
#include "kx2/fieldbus/Kx2fbedit.h"
#include "kx2/fieldbus/Kx2fbrows.h"
#include "kx2/fieldbus/Kx2fbtexts.h"
#include "kx2/pages/Kx2page.h"
#include "model/Kx2iofunc.h"
#include "model/Kx2rt.h"
#include "platform/Uix.h"

namespace {
// Shows the control word, the status word and the auxiliary status word as lists of named bits,
// each with its hex value. The bit names depend on the control mode and come from tables built
// once, which other code can also read through the three lookup functions. On image 0, on_show
// spoils the remembered words so that the next tick counts them as changed; on_tick then updates
// the words that differ, or all three when the mode or a word it depends on has changed. Image 1
// shows the names of its mode with zero words and dashes.
constexpr std::size_t OFF_REF_TYPE = 1592, OFF_POS_MGMT = 1788;  // 0501h, 0621h

Msg3 txt_sw = {"Status word", "Status word", "Status word"};
Msg3 txt_sw_aux = {"Status word aux", "Status word aux", "Status word aux"};

// ---- bit names ----
struct Name {
    // Borrowed pointers, in the order Italian, English, French.
    const char *it, *en, *fr;
};
// Stands for a bit without a meaning in the mode; it is entered with used set to false.
const Name reserved = {"Riservato", "Reserved", "R\u00e9serv\u00e9e"};
const Name sw_on = {"Potenza On", "Switch On", "Switch On"},
           en_op = {"Modo Operativo On", "Enable Operation", "Enable Operation"},
           f_reset = {"Fault reset", "Fault reset", "Fault reset"}, halt = {"Halt", "Halt", "Halt"},
           en_axis = {"Abilita asse", "Enable axis", "Activer l'axe"},
           rst_enc = {"Azzera encoder", "Reset encoder", "R\u00e9initial. encoder"},
           rst_pos = {"Azzera Posizione", "Reset position", "R\u00e9initial. position"},
           pos_shift = {"Sfasa Posizione", "Position Shift", "D\u00e9phasage Position"},
           shift_p = {"Sfasa Velocit\u00e0 +", "Shift Speed +", "Shift Vitesse +"},
           shift_m = {"Sfasa Velocit\u00e0 -", "Shift Speed -", "Shift Vitesse -"},
           jog_p = {"Jog - Velocit\u00e0 +", "Jog - Speed +", "Jog - Vitesse +"},
           jog_m = {"Jog - Velocit\u00e0 -", "Jog - Speed -", "Jog - Vitesse -"},
           home_cw = {"Ricerca Origine", "Home Position", "Position Initiale"},
           start_pos = {"Start Quota", "Start Position", "Start Position"},
           abs_rel = {"Quota abs / rel", "Position abs / rel", "Position abs / rel"},
           reset_idx = {"Reset Index", "Reset Index", "Reset Index"},
           start_cam = {"Start Camma", "Start Cam", "Start Cam"},
           switched_on = {"Potenza On", "Switched on", "Switched on"},
           op_enable = {"Operation enable", "Operation enable", "Operation enable"},
           ramp_stop = {"Rampa stop", "Ramp stop", "Rampe stop"}, ramp_halt = {"Rampa Halt", "Ramp Halt", "Rampe Halt"},
           fault = {"Fault", "Fault", "Fault"}, remote = {"Remote", "Remote", "Remote"},
           trq_lim = {"Limite coppia", "Torque limit", "Limite de couple"},
           zero_speed = {"Velocit\u00e0 zero", "Zero Speed", "Vitesse Z\u00e9ro"},
           warning = {"Warning", "Warning", "Warning"},
           fault_reaction = {"Fault reaction", "Fault reaction", "R\u00e9action d\u00e9faut"},
           speed_reached = {"Velocit\u00e0 raggiunta", "Speed reached", "Vitesse atteinte"},
           gear_enabled = {"Asse Elet. abilitato", "Gear box enabled", "Bo\u00eete de vites. permis"},
           target = {"Obiettivo raggiunto", "Target reached", "Objectif atteint"},
           setpoint_ack = {"Set-point acknow.", "Set-point acknow.", "Set-point acknow."},
           homing_done = {"Home Eseguita", "Homing executed", "homing ex\u00e9cut\u00e9e"},
           pos_error = {"Errore Posizione", "Position Error", "Position Error"},
           pos_limit = {"Limite posizione", "Position Limit", "Limite de position"},
           cam_exec = {"Esecuzione Camma", "Cam execution", "Ex\u00e9cution Cam"},
           measuring = {"Misura posizione", "Measuring position", "Position de mesure"},
           position = {"Posizionatore", "Position", "Positionneur"},
           home_aux = {"Ricerca Home", "Home Position", "Posit. Initiale"},
           jog_mode = {"Modo Jog", "Jog Mode", "Mode Jog"},
           pos_in1 = {"Pos-Input1 raggiunto", "Pos-Input1 reached", "Pos-Input1 atteint"};

void put(_Bit_Name& b, const Name& n, bool used) { KX2fb_bit_name(b, n.it, n.en, n.fr, used); }

// Names count from 0 whatever the first bit is: first 8 and count 6 put \"Bit0\" to \"Bit5\" on
// bits 8 to 13.
void put_selection(_Bit_Name* t, int first, int count)
{
    // The strings last for one pass only, so a table entry must not be left holding their
    // pointers.
    for (int i = 0; i < count; ++i) {
        const std::string it = "Bit" + std::to_string(i) + " - Selezione",
                          en = "Bit" + std::to_string(i) + " - Selection",
                          fr = "Bit" + std::to_string(i) + " - S\u00e9lection";
        put(t[first + i], Name{it.c_str(), en.c_str(), fr.c_str()}, true);
    }
}

// Indexed by mode, 0 to 8, then by bit, 0 to 15. The constructor works in layers, and a later put
// replaces an earlier one, so the reserved names must go in first.
struct Tables {
    _Bit_Name cw[9][16], sw[9][16], aux[9][16];
    Tables()
    {
        for (int m = 0; m < 9; ++m) {
            for (int b = 0; b < 16; ++b) {
                put(cw[m][b], reserved, false);
                put(sw[m][b], reserved, false);
                put(aux[m][b], reserved, false);
            }
            // From here to the end of the loop come the bits that mean the same in each mode,
            // apart from status bit 15.
            put(cw[m][0], sw_on, true);
            put(cw[m][1], en_op, true);
            put(cw[m][2], f_reset, true);
            put(cw[m][3], halt, true);
            put(sw[m][0], switched_on, true);
            put(sw[m][1], op_enable, true);
            put(sw[m][2], ramp_stop, true);
            put(sw[m][3], ramp_halt, true);
            put(sw[m][4], fault, true);
            put(sw[m][9], remote, true);
            put(sw[m][10], trq_lim, true);
            put(sw[m][11], zero_speed, true);
            put(sw[m][13], warning, true);
            put(sw[m][14], fault_reaction, true);
            // In modes 1 and 2 status bit 15 stays reserved.
            if (m != 1 && m != 2)
                put(sw[m][15], speed_reached, true);
            put(aux[m][4], measuring, true);
        }
        // Mode 2 has its own layout: entry i names bit 4 + i, so the list runs from the axis
        // enable on bit 4 to the home search on bit 12. The order of the list is the order of the
        // bits.
        const Name* c2[] = {&en_axis, &rst_enc, &rst_pos, &pos_shift, &shift_p, &shift_m, &jog_p, &jog_m, &home_cw};
        for (int i = 0; i < 9; ++i)
            put(cw[2][4 + i], *c2[i], true);
        // Modes 3 to 6 share control bits 4 to 7 and the positioning bits of both status words.
        // They differ from control bit 8 upwards, which is set after the loop.
        for (int m = 3; m <= 6; ++m) {
            put(cw[m][4], start_pos, true);
            put(cw[m][5], jog_p, true);
            put(cw[m][6], jog_m, true);
            put(cw[m][7], home_cw, true);
            put(sw[m][5], target, true);
            put(sw[m][6], setpoint_ack, true);
            put(sw[m][7], homing_done, true);
            put(sw[m][8], pos_error, true);
            put(sw[m][12], pos_limit, true);
            put(aux[m][0], position, true);
            put(aux[m][1], home_aux, true);
            put(aux[m][2], jog_mode, true);
            put(aux[m][3], pos_in1, true);
        }
        // Bit 8 is the absolute or relative choice in mode 3, the first selection bit in mode 5
        // and the index reset in mode 6. Mode 4 gets nothing more, so its bits 8 to 15 stay
        // reserved.
        put(cw[3][8], abs_rel, true);
        put_selection(cw[5], 8, 6);
        put(cw[6][8], reset_idx, true);
        // Mode 7 is outside the loop above, so its start, jog and home bits are entered
        // separately, with the cam start on bit 4 in place of the position start.
        put(cw[7][4], start_cam, true);
        put(cw[7][5], jog_p, true);
        put(cw[7][6], jog_m, true);
        put(cw[7][7], home_cw, true);
        // Three selection bits take 8 to 10, which is why the speed shifts follow on 11 and 12.
        put_selection(cw[7], 8, 3);
        put(cw[7][11], shift_p, true);
        put(cw[7][12], shift_m, true);
        // Mode 8 has its selection directly after the common bits, on bits 4 to 9.
        put_selection(cw[8], 4, 6);
        put(sw[2][6], gear_enabled, true);
        // Of the positioning status bits mode 7 has only 7 and 8; bit 5 reports the cam instead,
        // and bits 6 and 12 stay reserved.
        put(sw[7][5], cam_exec, true);
        put(sw[7][7], homing_done, true);
        put(sw[7][8], pos_error, true);
    }
};

// Built on the first call and kept until the program ends, so the pointers handed out by the
// lookup functions stay valid.
const Tables& tables()
{
    static const Tables t;
    return t;
}

// Keeps the index inside the nine tables: mode 9 or more falls back to mode 0, which has the
// common bits only.
unsigned table_mode(unsigned mode) { return mode <= 8 ? mode : 0; }

unsigned image_mode(int image) { return KX2get_ctrl_mode(KX2page_image(image)); }

constexpr Pagedesc page_desc = KX2fb_hand_page("TKX2Frame_mdb_ctrl", "GroupBox_control", kx2text::control, 760, 450);

}  // namespace

// Points to 16 entries, bit 0 first; any mode number is accepted. The two functions below work
// alike.
const _Bit_Name* KX2mdb_ctrl_word_bits(unsigned mode) { return tables().cw[table_mode(mode)]; }
const _Bit_Name* KX2mdb_status_word_bits(unsigned mode) { return tables().sw[table_mode(mode)]; }
const _Bit_Name* KX2mdb_status_aux_bits(unsigned mode) { return tables().aux[table_mode(mode)]; }

// Draws the three words as zero with the bit names of the image's mode. The hex captions turn to
// dashes only when asked, so a change of language can redraw the names and leave the captions
// alone.
void TKX2Frame_mdb_ctrl::draw_offline(int img, bool dashes)
{
    const unsigned m = image_mode(img);
    utxgraph_draw_word_bits(Image_control_word, 0, KX2mdb_ctrl_word_bits(m), false, false);
    utxgraph_draw_word_bits(Image_status_word, 0, KX2mdb_status_word_bits(m), false, false);
    utxgraph_draw_word_bits(Image_status_word_aux, 0, KX2mdb_status_aux_bits(m), false, false);
    if (dashes)
        for (QLabel* l : {Panel_control_word_dat, Panel_status_word_dat, Panel_status_word_aux_dat})
            ui_set_caption(l, QString::fromLatin1(KX2FB_DASH4));
}

TKX2Frame_mdb_ctrl::TKX2Frame_mdb_ctrl(int img) : Descpage(page_desc, img)
{
    QGroupBox* group = title_group();
    // The rows go in before the stretch that closes the title group.
    delete group->layout()->takeAt(group->layout()->count() - 1);
    // Creates the two group boxes and returns them through its arguments; the rows below need them
    // as parents.
    KX2fb_add_word_columns(group, GroupBox11, GroupBox10);
    Image_control_word = KX2fb_add_bit_image(GroupBox11, "Image_control_word", 330);
    Panel_control_word_dat =
        KX2fb_add_value_row(GroupBox11, "Panel_control_word_str", "Panel_control_word_dat", &Panel_control_word_str);
    PageControl_rif_main_vel = KX2fb_add_tabs(GroupBox10, "PageControl_rif_main_vel");
    // The order of the tabs matters: on_texts sets their titles by index, 0 for the status word
    // and 1 for the auxiliary one.
    TabSheet_status_word = KX2fb_add_tab(PageControl_rif_main_vel, "TabSheet_status_word");
    TabSheet_status_word_aux = KX2fb_add_tab(PageControl_rif_main_vel, "TabSheet_status_word_aux");
    Image_status_word = KX2fb_add_bit_image(TabSheet_status_word, "Image_status_word", 330);
    Panel_status_word_dat = KX2fb_add_value_row(TabSheet_status_word, "Panel_status_word_str", "Panel_status_word_dat",
                                                &Panel_status_word_str);
    Image_status_word_aux = KX2fb_add_bit_image(TabSheet_status_word_aux, "Image_status_word_aux", 330);
    Panel_status_word_aux_dat = KX2fb_add_value_row(TabSheet_status_word_aux, "Panel_status_word_aux_str",
                                                    "Panel_status_word_aux_dat", &Panel_status_word_aux_str);
    Panel_status_word_aux_str->setCaption(QStringLiteral("Status Aux[Hex]"));
    // Styling and fitting come last, when the rows they have to cover exist.
    kx2style_finish(group);
    kx2style_fit(this, panel());
    // The auxiliary status word, the reference type and the position management word
    // (their changes redraw the bit names).
    add_rt_poll(&KX2rt.mdb_0302, &KX2rt.mdb_0302_l);
    // Each poll pairs a field with the landing place of its fresh value, which on_tick compares.
    // Image 0 is named outright, as it is the drive's.
    add_rt_poll(KX2page_image(0).raw + OFF_REF_TYPE, KX2page_landing(OFF_REF_TYPE));
    add_rt_poll(KX2page_image(0).raw + OFF_POS_MGMT, KX2page_landing(OFF_POS_MGMT));
    use_timer();
    // With a tick every 40 ms, on_tick has to avoid repainting words that have not changed.
    tick_timer()->setInterval(40);
}

void TKX2Frame_mdb_ctrl::on_tick()
{
    // Without live data the tick ends here. When the link is found to have dropped, the words are
    // first replaced by zeros and dashes, so old values do not pass for current ones.
    if (!KX2fb_live()) {
        if (KX2fb_dropped(live)) {
            draw_offline(0, true);
        }
        return;
    }
    live = 1;
    // Each word is read once per tick, so its bits and its hex caption show the same value.
    const std::uint16_t sw = KX2fb_status_word(), cw = KX2fb_control_word();
    const std::int8_t mode_byte = KX2fb_mode_byte();
    std::uint16_t aux;
    {
        // Held while the landing places are read, the auxiliary word included, and released before
        // the drawing.
        std::lock_guard<std::mutex> g(kx2::L().data_lock);
        // Two separate tests, not one joined by a logical or, so that a change in the first word
        // does not skip the update of the second.
        if (utxgraph_update_value_num(KX2page_image(0).raw + OFF_REF_TYPE, KX2page_landing(OFF_REF_TYPE), nullptr, 2))
            redraw = 1;
        if (utxgraph_update_value_num(KX2page_image(0).raw + OFF_POS_MGMT, KX2page_landing(OFF_POS_MGMT), nullptr, 2))
            redraw = 1;
        aux = KX2rt.mdb_0302_l;
    }
    // The same bits can have other names in another mode, so the pictures must be redrawn even if
    // the words are equal.
    if (mode_byte != shadow_mode) {
        shadow_mode = mode_byte;
        redraw = 1;
    }
    // Worked out after the block above, so that the names follow the updated reference type and
    // position management words.
    const unsigned mode = image_mode(0);
    const bool online = KX2fb_connected();
    // The shadow holds the word last shown; a difference from it or the redraw mark causes the
    // update.
    KX2fb_update_word(Image_control_word, Panel_control_word_dat, cw, shadow_control, redraw,
                      KX2mdb_ctrl_word_bits(mode), online);
    KX2fb_update_word(Image_status_word, Panel_status_word_dat, sw, shadow_status, redraw,
                      KX2mdb_status_word_bits(mode), online);
    KX2fb_update_word(Image_status_word_aux, Panel_status_word_aux_dat, aux, shadow_aux, redraw,
                      KX2mdb_status_aux_bits(mode), online);
    // Cleared only after all three words have used it. Clearing it sooner would leave the later
    // ones with the old bit names.
    redraw = 0;
}

void TKX2Frame_mdb_ctrl::on_show()
{
    // The other image has no live words, so one drawing is enough.
    if (image() != 0) {
        draw_offline(1, true);
        return;
    }
    // The complement differs from the word in every bit, so the next comparison is sure to find a
    // change: 0x0003 is remembered as 0xFFFC.
    shadow_control = std::uint16_t(~KX2fb_control_word());
    shadow_status = std::uint16_t(~KX2fb_status_word());
    shadow_mode = std::int8_t(~KX2fb_mode_byte());
    {
        std::lock_guard<std::mutex> g(kx2::L().data_lock);
        shadow_aux = std::uint16_t(~KX2rt.mdb_0302_l);
    }
    // Shows the bit names at once when there is no connection, leaving the hex captions as they
    // are.
    if (!KX2fb_connected())
        draw_offline(0, false);
    live = 1;
    redraw = 1;
}

void TKX2Frame_mdb_ctrl::on_texts()
{
    PageControl_rif_main_vel->setTabText(0, msg3(txt_sw));
    PageControl_rif_main_vel->setTabText(1, msg3(txt_sw_aux));
    // The address of the field tells which parameter the label is for.
    utxgraph_set_par_label(&KX2rt.mdb_0300, Panel_control_word_str, image());
    utxgraph_set_par_label(&KX2rt.mdb_0301, Panel_status_word_str, image());
    utxgraph_set_par_label(&KX2rt.mdb_0302, Panel_status_word_aux_str, image());
    // Image 1 is redrawn here because its bit names change with the language; image 0 gets its new
    // names from the next live tick through the redraw mark.
    if (image() == 1)
        draw_offline(1, false);
    redraw = 1;
}

Vpage* KX2mdb_ctrl_make(const _Page_Node*, int image) { return new TKX2Frame_mdb_ctrl(image); }
