// CANopen (and EtherCAT) DS402 state page.
#include "kx2/fieldbus/KX2Frm_CanDS402_stm.h"

#include <mutex>

#include "controls/Utxgraph.h"
#include "kx2/blocks/Kx2blocks_stm.h"
#include "model/Busstm.h"
#include "model/Kx2rt.h"
#include "platform/Uix.h"

namespace {
constexpr std::size_t OFF_ERROR_CODE = 7086;  // 603Fh

_Obj_Item obj_list[1] = {KX2page_item(OFF_ERROR_CODE)};

Msg3 txt_state_machine = {"Macchina Stati", "State Machine", "State Machine"};
Msg3 txt_error_code = {"Codice errore", "Error code", "code d'erreur"};
const char* const state_names[9] = {
    "Start",       "Not ready to switch on", "Switch on disabled", "Ready to switch on",
    "Switched on", "Operation enabled",      "Quick stop active",  "Fault reaction active",
    "Fault",
};

bool connected() { return (kx2::L().flags.load() & LNK_CONNECTED) != 0; }
}  // namespace

QString KX2can_stm_state_name(int state)
{
    return state >= 0 && state < 9 ? QString::fromLatin1(state_names[state]) : QString();
}

TKX2Frame_CanDS402_stm::TKX2Frame_CanDS402_stm(int img) : TKX2Frame_fbus(img, 420, 580, "GroupBox_state_machine")
{
    setObjectName(QStringLiteral("TKX2Frame_CanDS402_stm"));
    GroupBox_state_machine = group;
    Panel_state_machine_dat = add_state_rows(Image_block_control, Panel_state_machine_str, Panel_can_control_word,
                                             "Panel_can_control_word", Panel_can_status_word, "Panel_can_status_word");
    Panel_can_error_code_dat =
        add_value(group, "Panel_can_error_code_str", "Panel_can_error_code_dat", &Panel_can_error_code_str);
    finish_layout();
    fit_height();
}

void TKX2Frame_CanDS402_stm::offline()
{
    shown_state = 0;
    KX2blk_show_can_state(Image_block_control, 0, 0);
    for (QLabel* l : {Panel_can_control_word, Panel_can_status_word, Panel_state_machine_dat, Panel_can_error_code_dat})
        ui_set_caption(l, QString::fromLatin1(KX2FB_DASH5));
}

void TKX2Frame_CanDS402_stm::tick()
{
    if (image != 0 || !coe_bus())
        return;
    if (!KX2fb_live()) {
        if (live) {
            live = 0;
            offline();
            // Back online, the words and the diagram are shown again whatever they are.
            std::lock_guard<std::mutex> g(kx2::L().data_lock);
            KX2rt.can_6041 = std::uint16_t(~KX2rt.can_6041);
            KX2rt.can_6040 = std::uint16_t(~KX2rt.can_6040);
        }
        return;
    }
    if (!live)
        ui_set_caption(Panel_can_error_code_dat, KX2page_hex_word(KX2fb_word(0, OFF_ERROR_CODE)));
    live = 1;
    const std::uint16_t sw = KX2fb_status_word();
    std::uint16_t cw = KX2fb_control_word();
    bool new_status;
    {
        std::lock_guard<std::mutex> g(kx2::L().data_lock);
        new_status = sw != KX2rt.can_6041;
        KX2rt.can_6041 = sw;
    }
    if (new_status) {
        shown_state = KX2can_stm_state(sw);
        KX2blk_show_can_state(Image_block_control, std::uint16_t(shown_state), 1);
        ui_set_caption(Panel_can_status_word, KX2page_hex_word(sw));
        ui_set_caption(Panel_state_machine_dat, KX2can_stm_state_name(shown_state));
    }
    {
        std::lock_guard<std::mutex> g(kx2::L().data_lock);
        utxgraph_update_value_hex(&KX2rt.can_6040, &cw, Panel_can_control_word, 2);
        utxgraph_update_value_hex(KX2page_image(0).raw + OFF_ERROR_CODE, KX2page_landing(OFF_ERROR_CODE),
                                  Panel_can_error_code_dat, 2);
    }
    KX2fb_poll(obj_list, 1, last_request, KX2FB_SPACING);
}

void TKX2Frame_CanDS402_stm::show_values()
{
    Filling guard(this);
    if (image == 0 && coe_bus()) {
        KX2page_resolve(obj_list, 1);
        const std::uint16_t sw = KX2fb_status_word(), cw = KX2fb_control_word();
        ui_set_caption(Panel_can_control_word, KX2page_hex_word(cw));
        ui_set_caption(Panel_can_status_word, KX2page_hex_word(sw));
        ui_set_caption(Panel_can_error_code_dat, KX2page_hex_word(KX2fb_word(0, OFF_ERROR_CODE)));
        {
            std::lock_guard<std::mutex> g(kx2::L().data_lock);
            KX2rt.can_6041 = std::uint16_t(~sw);
            KX2rt.can_6040 = std::uint16_t(~cw);
        }
        if (!connected())
            KX2blk_show_can_state(Image_block_control, 0, 0);
        live = 1;
        start_timer(KX2PAGE_TIMER_MS);
    } else {
        offline();
        Timer_com->stop();
    }
}

void TKX2Frame_CanDS402_stm::set_texts()
{
    GroupBox_state_machine->setTitle(msg3(txt_state_machine));
    Panel_state_machine_str->setCaption(msg3(txt_state_machine));
    Panel_can_error_code_str->setCaption(QStringLiteral("[603Fh,0] ") + msg3(txt_error_code));
}

Vpage* KX2can_stm_make(const _Page_Node*, int image) { return new TKX2Frame_CanDS402_stm(image); }
