// Modbus state page.
#include "kx2/fieldbus/KX2Frm_mdb_stm.h"

#include "controls/Pagestyle.h"
#include "core/Messaggi.h"
#include "kx2/blocks/Kx2blocks_stm.h"
#include "kx2/fieldbus/Kx2fbdesc.h"
#include "kx2/fieldbus/Kx2fbrows.h"
#include "kx2/fieldbus/Kx2fbtexts.h"
#include "kx2/pages/Kx2page.h"
#include "model/Busstm.h"
#include "platform/Uix.h"

namespace {
// Shows the Modbus state diagram with the state name and the control and status words in hex.
// on_tick decodes the status word into a state number and repaints just what differs from the
// shadow copies. on_show and on_texts set `redraw`, which forces the next live tick to repaint
// everything. offline() replaces the diagram and the words when the link drops or when the page
// shows an image other than 0.
Msg3 txt_states[8] = {
    {"Start", "Start", "Start"},
    {"Potenza Off", "Switch on disabled", "Switch on disabled"},
    {"Potenza On", "Switched on", "Switched on"},
    {"Modo Operativo On", "Operation enabled", "Op\u00e9ration a permis \u00e0"},
    {"Rampa decelerazione", "Ramp stop active", "Rampe stop actif"},
    {"Rampa Halt", "Ramp halt active", "Rampe arr\u00eater actif"},
    {"Fault reaction", "Fault reaction", "R\u00e9action d\u00e9faut"},
    {"Fault", "Fault", "Fault"},
};
constexpr Pagedesc page_desc =
    KX2fb_hand_page("TKX2Frame_mdb_stm", "GroupBox_state_machine", kx2text::state_machine, 420, 540);
}  // namespace

// A number outside 0..7 gives an empty string instead of reading past the table.
QString KX2mdb_stm_state_name(int state) { return state >= 0 && state < 8 ? msg3(txt_states[state]) : QString(); }

TKX2Frame_mdb_stm::TKX2Frame_mdb_stm(int img)
    : Kx2fb_state_page(page_desc, img, "Panel_mdb_control_word", "Panel_mdb_status_word")
{
    kx2style_fit(this, panel());
    use_timer();
}

void TKX2Frame_mdb_stm::offline()
{
    KX2blk_show_mdb_state(Image_block_control, 0, 0);
    dashes();
}

void TKX2Frame_mdb_stm::on_tick()
{
    if (!KX2fb_live()) {
        if (KX2fb_dropped(live)) {
            offline();
        }
        return;
    }
    live = 1;
    const std::uint16_t sw = KX2fb_status_word();
    const std::uint16_t cw = KX2fb_control_word();
    // The diagram, hex word and state name all derive from the status word, so they are refreshed
    // together.
    if (sw != shadow_status || redraw) {
        shadow_status = sw;
        const int state = KX2mdb_stm_state(sw);
        KX2blk_show_mdb_state(Image_block_control, std::uint16_t(state), 1);
        ui_set_caption(status_word, KX2page_hex_word(sw));
        ui_set_caption(Panel_state_machine_dat, KX2mdb_stm_state_name(state));
    }
    if (cw != shadow_control || redraw) {
        shadow_control = cw;
        ui_set_caption(control_word, KX2page_hex_word(cw));
    }
    // Cleared after both comparisons, so that one request repaints the status part and the control
    // part.
    redraw = 0;
}

void TKX2Frame_mdb_stm::on_show()
{
    if (image() != 0) {
        offline();
        return;
    }
    const std::uint16_t sw = KX2fb_status_word(), cw = KX2fb_control_word();
    show_words(cw, sw);
    // The complement differs from the word in every bit (0027h gives FFD8h), so an unchanged word
    // still counts as new on the next tick.
    shadow_status = std::uint16_t(~sw);
    shadow_control = std::uint16_t(~cw);
    if (!KX2fb_connected())
        KX2blk_show_mdb_state(Image_block_control, 0, 0);
    live = 1;
    redraw = 1;
}

void TKX2Frame_mdb_stm::on_texts()
{
    Kx2fb_state_page::on_texts();
    // The state name is otherwise written just when the status word changes, and would stay in the
    // old language until then.
    redraw = 1;
}

Vpage* KX2mdb_stm_make(const _Page_Node*, int image) { return new TKX2Frame_mdb_stm(image); }
