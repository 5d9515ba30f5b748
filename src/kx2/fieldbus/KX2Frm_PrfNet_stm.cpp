// Profidrive state pages of both buses.
#include "kx2/fieldbus/KX2Frm_PrfNet_stm.h"

#include <mutex>

#include "controls/Pagestyle.h"
#include "controls/Utxgraph.h"
#include "core/Globvar.h"
#include "kx2/fieldbus/Kx2fbtexts.h"
#include "model/Kx2busx.h"
#include "kx2/blocks/Kx2blocks_stm.h"
#include "kx2/fieldbus/Kx2fbdesc.h"
#include "kx2/fieldbus/Kx2fbrows.h"
#include "kx2/fieldbus/Kx2prfdrv.h"
#include "kx2/pages/Kx2page.h"
#include "model/Busstm.h"
#include "model/Kx2rt.h"
#include "platform/Uix.h"

namespace {

// Runs one state page class for two buses: the constructor picks the page description by bus, and
// draw() picks the matching diagram routine. Each tick compares the live ZSW1 and STW1 with the
// words held from before and repaints on a difference. Profinet holds its status word in
// KX2rt.prf_968, while Profibus compares against shadow_status. on_show() and the loss of the link
// store inverted words there, so that the next live tick sees a change and draws the diagram
// again.
constexpr Pagedesc net_desc =
    KX2fb_hand_page("TKX2Frame_PrfNet_stm", "GroupBox_state_machine", kx2text::state_machine, 420, 560);
constexpr Pagedesc bus_desc =
    KX2fb_hand_page("TKX2Frame_PrfBus_stm", "GroupBox_state_machine", kx2text::state_machine, 420, 560);
}  // namespace

TKX2Frame_Prf_stm::TKX2Frame_Prf_stm(int img, std::uint16_t b)
    : Kx2fb_state_page(b == KX2_BUS_PROFIBUS ? bus_desc : net_desc, img, "Panel_prf_control_word",
                       "Panel_prf_status_word"),
      bus(b)
{
    kx2style_fit(this, panel());
    use_timer();
}

bool TKX2Frame_Prf_stm::own_bus() const { return KX2fb_prf_bus(image(), bus); }

void TKX2Frame_Prf_stm::draw(int state, std::uint16_t status, bool online)
{
    ++draw_count;
    shown_state = state;
    if (bus == KX2_BUS_PROFIBUS)
        KX2blk_show_prfbus_state(Image_block_control, std::uint16_t(state), status, online ? 1 : 0);
    else
        KX2blk_show_prfdrv_state(Image_block_control, std::uint16_t(state), status, online ? 1 : 0);
}

void TKX2Frame_Prf_stm::offline()
{
    draw(0, 0, false);
    dashes();
}

void TKX2Frame_Prf_stm::on_tick()
{
    if (!own_bus())
        return;
    if (!KX2fb_live()) {
        if (KX2fb_dropped(live)) {
            offline();
            // Back online, the words and the diagram are shown again whatever they are.
            shadow_control = std::uint16_t(~shadow_control);
            std::lock_guard<std::mutex> g(kx2::L().data_lock);
            // Inverting makes an unchanged word count as new: a held 0x0637 becomes 0xF9C8, so the
            // same 0x0637 read after the drop differs and is drawn. Profinet compares with this
            // word, Profibus with the two shadows.
            KX2rt.prf_968 = std::uint16_t(~KX2rt.prf_968);
            shadow_status = std::uint16_t(~shadow_status);
        }
        return;
    }
    live = 1;
    const std::uint16_t zsw1 = KX2fb_status_word(), stw1 = KX2fb_control_word();
    if (bus == KX2_BUS_PROFIBUS) {
        // The Profibus state is derived from both words, so the tick ends early when neither has
        // changed.
        if (stw1 == shadow_control && zsw1 == shadow_status)
            return;
        shadow_control = stw1;
        shadow_status = zsw1;
        {
            // While this page is shown, the PC's STW1 follows what the drive applies.
            std::lock_guard<std::mutex> g(kx2::L().data_lock);
            KX2rt.prf_967 = stw1;
            KX2rt.prf_968 = zsw1;
        }
        draw(KX2prfbus_stm_state(zsw1, stw1), zsw1, true);
        show_words(stw1, zsw1);
        ui_set_caption(Panel_state_machine_dat, KX2prf_state_name(shown_state));
        return;
    }
    bool new_status;
    {
        // Comparison and update share one lock, so nothing else holding data_lock can change the
        // word between them; the drawing waits until the lock is released.
        std::lock_guard<std::mutex> g(kx2::L().data_lock);
        new_status = zsw1 != KX2rt.prf_968;
        KX2rt.prf_968 = zsw1;
    }
    if (new_status) {
        draw(KX2prfdrv_stm_state(zsw1), zsw1, true);
        ui_set_caption(status_word, KX2page_hex_word(zsw1));
        ui_set_caption(Panel_state_machine_dat, KX2prf_state_name(shown_state));
    }
    // STW1 has its own shadow on Profinet: a change of it alone updates the caption and leaves the
    // diagram as it is.
    std::uint16_t cw = stw1;
    utxgraph_update_value_hex(&shadow_control, &cw, control_word, 2);
}

void TKX2Frame_Prf_stm::on_show()
{
    if (image() == 0 && own_bus()) {
        const std::uint16_t zsw1 = KX2fb_status_word(), stw1 = KX2fb_control_word();
        {
            std::lock_guard<std::mutex> g(kx2::L().data_lock);
            // Neither diagram is drawn here while connected; the inverted words leave that to the
            // next live tick.
            KX2rt.prf_968 = std::uint16_t(~zsw1);
        }
        show_words(stw1, zsw1);
        shadow_control = std::uint16_t(~stw1);
        shadow_status = std::uint16_t(~zsw1);
        if (!KX2fb_connected())
            draw(0, 0, false);
        live = 1;
    } else {
        offline();
    }
}

void TKX2Frame_Prf_stm::on_texts()
{
    Kx2fb_state_page::on_texts();
    // A redrawn name in the new language.
    if (image() == 0 && live && own_bus() && KX2fb_live())
        ui_set_caption(Panel_state_machine_dat, KX2prf_state_name(shown_state));
}

Vpage* KX2prfnet_stm_make(const _Page_Node*, int image) { return new TKX2Frame_Prf_stm(image, KX2_BUS_PROFINET); }
Vpage* KX2prfbus_stm_make(const _Page_Node*, int image) { return new TKX2Frame_Prf_stm(image, KX2_BUS_PROFIBUS); }
