// CANopen (and EtherCAT) DS402 state page.
#include "kx2/fieldbus/KX2Frm_CanDS402_stm.h"

#include <QGroupBox>
#include <mutex>

#include "controls/Pagestyle.h"
#include "controls/Utxgraph.h"
#include "kx2/blocks/Kx2blocks_stm.h"
#include "kx2/fieldbus/Kx2fbdesc.h"
#include "kx2/fieldbus/Kx2fbrows.h"
#include "kx2/fieldbus/Kx2fbtexts.h"
#include "kx2/pages/Kx2page.h"
#include "model/Busstm.h"
#include "model/Kx2rt.h"
#include "platform/Uix.h"

namespace {
constexpr std::size_t OFF_ERROR_CODE = 7086;  // 603Fh

Msg3 txt_error_code = {"Codice errore", "Error code", "code d'erreur"};
// The position in the table is the state number, so the order must not change: 5 gives "Operation
// enabled" and 8 gives "Fault".
const char* const state_names[9] = {
    "Start",       "Not ready to switch on", "Switch on disabled", "Ready to switch on",
    "Switched on", "Operation enabled",      "Quick stop active",  "Fault reaction active",
    "Fault",
};

constexpr Pagedesc page_desc = KX2fb_hand_page("TKX2Frame_CanDS402_stm", "GroupBox_state_machine",
                                               kx2text::state_machine, 420, 580, KX2FB_DICT_DS402, KX2fb_coe_bus);
}  // namespace

// A state outside 0 to 8 gives an empty string, so the lookup cannot run past the table.
QString KX2can_stm_state_name(int state)
{
    return state >= 0 && state < 9 ? QString::fromLatin1(state_names[state]) : QString();
}

// The base class is given the names of the control and status word rows; this constructor adds the
// error code row and polls its object into the landing area that on_tick reads.
TKX2Frame_CanDS402_stm::TKX2Frame_CanDS402_stm(int img)
    : Kx2fb_state_page(page_desc, img, "Panel_can_control_word", "Panel_can_status_word")
{
    GroupBox_state_machine = title_group();
    Panel_can_error_code_dat = KX2fb_add_value_row(title_group(), "Panel_can_error_code_str",
                                                   "Panel_can_error_code_dat", &Panel_can_error_code_str);
    kx2style_fit(this, panel());
    add_rt_poll(KX2page_image(0).raw + OFF_ERROR_CODE, KX2page_landing(OFF_ERROR_CODE));
}

// Puts the diagram and shown_state back to state 0 and replaces the values with dashes, so no old
// reading stays visible.
void TKX2Frame_CanDS402_stm::offline()
{
    shown_state = 0;
    KX2blk_show_can_state(Image_block_control, 0, 0);
    dashes();
    ui_set_caption(Panel_can_error_code_dat, QStringLiteral("-----"));
}

// Without live data it handles the drop and leaves. Otherwise it redraws the diagram when the
// status word has changed and passes the control word and error code to the updating helper.
void TKX2Frame_CanDS402_stm::on_tick()
{
    if (!bus_active())
        return;
    if (!KX2fb_live()) {
        if (KX2fb_dropped(live)) {
            offline();
            // Back online, the words and the diagram are shown again whatever they are.
            std::lock_guard<std::mutex> g(kx2::L().data_lock);
            KX2rt.can_6041 = std::uint16_t(~KX2rt.can_6041);
            KX2rt.can_6040 = std::uint16_t(~KX2rt.can_6040);
        }
        return;
    }
    // offline() left dashes in this label, so the first live tick fills it from the image even if
    // the polled code has not changed.
    if (!live)
        ui_set_caption(Panel_can_error_code_dat, KX2page_hex_word(*KX2page_field16(0, OFF_ERROR_CODE)));
    live = 1;
    const std::uint16_t sw = KX2fb_status_word();
    std::uint16_t cw = KX2fb_control_word();
    bool new_status;
    {
        // The lock covers the comparison and the store; the diagram is drawn after it is released.
        std::lock_guard<std::mutex> g(kx2::L().data_lock);
        new_status = sw != KX2rt.can_6041;
        KX2rt.can_6041 = sw;
    }
    if (new_status) {
        shown_state = KX2can_stm_state(sw);
        KX2blk_show_can_state(Image_block_control, std::uint16_t(shown_state), 1);
        ui_set_caption(status_word, KX2page_hex_word(sw));
        ui_set_caption(Panel_state_machine_dat, KX2can_stm_state_name(shown_state));
    }
    // Taken a second time for the cached control word and the error code, and held to the end of
    // the function.
    std::lock_guard<std::mutex> g(kx2::L().data_lock);
    utxgraph_update_value_hex(&KX2rt.can_6040, &cw, control_word, 2);
    utxgraph_update_value_hex(KX2page_image(0).raw + OFF_ERROR_CODE, KX2page_landing(OFF_ERROR_CODE),
                              Panel_can_error_code_dat, 2);
}

// Shows the words at once, then leaves the cached copies deliberately different so that the next
// tick draws the diagram.
void TKX2Frame_CanDS402_stm::on_show()
{
    if (image() != 0 || !bus_active()) {
        offline();
        return;
    }
    const std::uint16_t sw = KX2fb_status_word(), cw = KX2fb_control_word();
    show_words(cw, sw);
    ui_set_caption(Panel_can_error_code_dat, KX2page_hex_word(*KX2page_field16(0, OFF_ERROR_CODE)));
    {
        std::lock_guard<std::mutex> g(kx2::L().data_lock);
        // The complement differs from the word just read in every bit: 0x0237 is cached as 0xFDC8.
        // The next tick therefore sees a change even if the drive still reports 0x0237.
        KX2rt.can_6041 = std::uint16_t(~sw);
        KX2rt.can_6040 = std::uint16_t(~cw);
    }
    if (!KX2fb_connected())
        KX2blk_show_can_state(Image_block_control, 0, 0);
    // Marks the page as live, so on_tick does not fill the error code a second time.
    live = 1;
}

// The base class sets its own texts first; the error code row is added here with its object
// address in front of the translated name.
void TKX2Frame_CanDS402_stm::on_texts()
{
    Kx2fb_state_page::on_texts();
    Panel_can_error_code_str->setCaption(QStringLiteral("[603Fh,0] ") + msg3(txt_error_code));
}

Vpage* KX2can_stm_make(const _Page_Node*, int image) { return new TKX2Frame_CanDS402_stm(image); }
