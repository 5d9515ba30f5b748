// Modbus page of the position move started by the input x.
#include "kx2/fieldbus/KX2Frm_mdb_pos_tac.h"

#include <QSignalBlocker>
#include <mutex>

#include "controls/Pagestyle.h"
#include "controls/Utxgraph.h"
#include "core/Utx.h"
#include "kx2/fieldbus/KX2Frm_mdb_pos_ctrl.h"
#include "link/Comx.h"
#include "model/Kx2rt.h"
#include "platform/Uix.h"

namespace {

constexpr std::size_t OFF_FLAGS = 1780, OFF_POS_TAC = 1748;
constexpr unsigned BIT_INPUT_X = 4;

std::uint8_t* rt_bytes(void* p) { return static_cast<std::uint8_t*>(p); }

// The actual position (runtime, 0306h with the whole value, 0305h its high word)
// lands in the double word after its shown value.
_Obj_Item obj_list[5] = {
    KX2page_item(OFF_FLAGS),
    KX2page_item(OFF_POS_TAC),
    KX2page_item(OFF_POS_TAC + 2),
    KX2fb_rt_item(&KX2rt.mdb_0305, &KX2rt.mdb_0305_l),
    KX2fb_rt_item(rt_bytes(&KX2rt.mdb_0305) + 2, rt_bytes(&KX2rt.mdb_0305_l) + 2),
};

Msg3 txt_title = {"Posizionamento - Input x", "Positioning - Input x", "Positionnement - Entr\u00e9e x"};
Msg3 txt_enable = {"Abilita posizionamento - input x", "Enable positioning - input x",
                   "Activer positionnement - Entr\u00e9e x"};

void show_position(QLabel* panel)
{
    // the runtime record is packed: its fields are copied, not dereferenced
    ui_set_caption(panel, QString::number(KX2rt_get<std::int32_t>(&KX2rt.mdb_0305)));
}

}  // namespace

TKX2Frame_mdb_pos_tac::TKX2Frame_mdb_pos_tac(int img) : TKX2Frame_fbus(img, 600, 260, "GroupBox_pos_tac")
{
    setObjectName(QStringLiteral("TKX2Frame_mdb_pos_tac"));
    GroupBox_pos_tac = group;
    pos_tac = add_fedit<std::int32_t>(group, "FlowPanel_pos_tac", OFF_POS_TAC, 0, -2147483648.0, 2147483647.0, 0);
    Upanel* row = add_host(group, "Panel_enable_inx_tac_row");
    Panel_flgx_pos = pagestyle_value_panel(row, "Panel_flgx_pos", 60);
    row->addRight(Panel_flgx_pos);
    Panel_enable_inx_tac_on_off = pagestyle_value_panel(row, "Panel_enable_inx_tac_on_off", 50);
    row->addRight(Panel_enable_inx_tac_on_off);
    CheckBox_enable_inx_tac = new QCheckBox(row);
    CheckBox_enable_inx_tac->setObjectName(QStringLiteral("CheckBox_enable_inx_tac"));
    row->addRight(CheckBox_enable_inx_tac);
    Panel_mdb_pos_mis_dat = add_value(group, "Panel_mdb_pos_mis_str", "Panel_mdb_pos_mis_dat", &Panel_mdb_pos_mis_str);
    connect(CheckBox_enable_inx_tac, &QCheckBox::clicked, this, [this] { CheckBox_enable_inx_tacClick(); });
    finish_layout();
    fit_height();
}

void TKX2Frame_mdb_pos_tac::show_flags()
{
    const std::uint16_t w = KX2fb_word(image, OFF_FLAGS);
    const QSignalBlocker block(CheckBox_enable_inx_tac);
    utx_set_on_off(CheckBox_enable_inx_tac, Panel_enable_inx_tac_on_off, (w >> BIT_INPUT_X) & 1u);
    ui_set_caption(Panel_flgx_pos, KX2page_hex_word(w));
}

void TKX2Frame_mdb_pos_tac::CheckBox_enable_inx_tacClick()
{
    if (filling() || !CheckBox_enable_inx_tac->isEnabled())
        return;
    const bool on = utx_check_on_off(CheckBox_enable_inx_tac, Panel_enable_inx_tac_on_off) != 0;
    ui_set_caption(Panel_flgx_pos, KX2page_hex_word(KX2mdb_pos_set_flag(image, BIT_INPUT_X, on)));
}

void TKX2Frame_mdb_pos_tac::show_values()
{
    Filling guard(this);
    show_flags();
    pos_tac->show_value();
    if (image == 0) {
        std::lock_guard<std::mutex> g(kx2::L().data_lock);
        std::memcpy(&KX2rt.mdb_0305_l, &KX2rt.mdb_0305, sizeof(std::int32_t));
        show_position(Panel_mdb_pos_mis_dat);
    }
    if (image == 0 && KX2fb_mdb_bus(0))
        KX2page_resolve(obj_list, 5);
    start_timer(KX2PAGE_TIMER_MS);
}

void TKX2Frame_mdb_pos_tac::set_texts()
{
    Filling guard(this);
    GroupBox_pos_tac->setTitle(msg3(txt_title));
    // The page may outlive its fieldbus (the drive changed it): no registers to name then.
    if (!KX2fb_mdb_bus(image))
        return;
    utxgraph_set_par_index_text(KX2page_image(image).raw + OFF_FLAGS, CheckBox_enable_inx_tac,
                                msg3(txt_enable).toUtf8().constData(), nullptr, image);
    pos_tac->set_caption_par(image);
    utxgraph_set_par_label(&KX2rt.mdb_0305, Panel_mdb_pos_mis_str, image);
}

void TKX2Frame_mdb_pos_tac::set_edit_state(std::uint8_t)
{
    if (image != 0 || !KX2fb_mdb_bus(0))
        return;
    const std::uint8_t e = Qx.kx2.app.edit_state;
    pos_tac->set_state_color(e);
    utxgraph_set_par_state_label(KX2page_image(0).raw + OFF_FLAGS, CheckBox_enable_inx_tac, Panel_enable_inx_tac_on_off,
                                 e);
}

void TKX2Frame_mdb_pos_tac::tick()
{
    if (image != 0 || !KX2fb_mdb_bus(0))
        return;
    if (!(kx2::L().image_flags.load() & IMG_READY))
        return;
    {
        std::lock_guard<std::mutex> g(kx2::L().data_lock);
        if (KX2page_refresh_allowed()) {
            // The word shared with the positioner pages is taken whole, and shown again
            // when one of those pages took it first.
            if (take_shared(OFF_FLAGS) || Panel_flgx_pos->text() != KX2page_hex_word(KX2fb_word(0, OFF_FLAGS))) {
                Filling guard(this);
                show_flags();
            }
            pos_tac->update_from_drive();
        }
        // The actual position follows always, also with the PC in control.
        utxgraph_update_value_text(&KX2rt.mdb_0305, &KX2rt.mdb_0305_l, Panel_mdb_pos_mis_dat, 4);
    }
    KX2fb_poll(obj_list, 5, last_request, KX2FB_SPACING);
}

Vpage* KX2mdb_pos_tac_make(const _Page_Node*, int image) { return new TKX2Frame_mdb_pos_tac(image); }
