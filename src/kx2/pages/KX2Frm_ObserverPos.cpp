// Position observer page.
#include "kx2/pages/KX2Frm_ObserverPos.h"

#include <mutex>

#include "controls/Utxgraph.h"
#include "core/Messaggi.h"
#include "core/Utx.h"
#include "link/Comx.h"

namespace {
KX2page_unit<TKX2Frame_ObserverPos> unit;

constexpr std::size_t OFF_FLAGS = KX2_OFF(axis_1504), OFF_GAIN = KX2_OFF(gain), OFF_BW = KX2_OFF(bandwith);
constexpr unsigned ENABLE_BIT = 0;

const KX2page_edit_def gain_def = {"FlowPanel_observ_pos_gain", OFF_GAIN, 0, 1, 65535, 0};
const KX2page_edit_def bw_def = {"FlowPanel_observ_pos_bpHz", OFF_BW, 1, 1, 60000, 0};

_Obj_Item obj_list[3] = {
    KX2page_item(OFF_GAIN),
    KX2page_item(OFF_BW),
    KX2page_item(OFF_FLAGS),
};

Msg3 txt_title = {"Observer posizione", "Position observer", "Observateur position"};
Msg3 txt_enable = {"Abilita", "Enable", "Activer"};

void write_par(void* field) { KX2com_write_par_cfg(field); }

void show_bit(TKX2Frame_ObserverPos* f)
{
    const std::uint16_t word = *KX2page_field16(f->image, OFF_FLAGS);
    utx_set_on_off(f->enable.box, f->enable.on_off, (word >> ENABLE_BIT) & 1);
    f->enable.hex->setText(KX2page_hex_word(word));
}
}  // namespace

TKX2Frame_ObserverPos::TKX2Frame_ObserverPos(int img) : TKX2Frame_page(img, 362, 325, 360, 321, "GroupBox_ObserverPos")
{
    setObjectName(QStringLiteral("TKX2Frame_ObserverPos"));
    enable = add_on_off(group, "Panelx1", "CheckBox_enable_ObserverPos", "Panel_ObserverPos_off",
                        "Panel_par_cm_var_flg_dat");
    connect(enable.box, &QCheckBox::clicked, this, [this] { CheckBox_enable_ObserverPosClick(); });
    gain = add_edit(group, gain_def, write_par);
    bandwidth = add_edit(group, bw_def, write_par);
    Timer_com = new QTimer(this);
    connect(Timer_com, &QTimer::timeout, this, [this] { Timer_comTimer(); });
    finish_layout();
}

void TKX2Frame_ObserverPos::Timer_comTimer()
{
    if (image != 0 || !unit.get(0))
        return;
    if (KX2page_refresh_allowed()) {
        std::lock_guard<std::mutex> g(kx2::L().data_lock);
        gain->update_from_drive(KX2page_field16(0, OFF_GAIN), KX2page_landing(OFF_GAIN), 2);
        bandwidth->update_from_drive(KX2page_field16(0, OFF_BW), KX2page_landing(OFF_BW), 2);
        if (KX2page_take_bit(OFF_FLAGS, ENABLE_BIT))
            show_bit(this);
    }
    KX2page_poll(obj_list, 3, unit.last_request);
}

void TKX2Frame_ObserverPos::CheckBox_enable_ObserverPosClick()
{
    if (!unit.ready || !enable.box->isEnabled())
        return;
    const std::uint16_t word =
        KX2page_set_bit(image, OFF_FLAGS, ENABLE_BIT, utx_check_on_off(enable.box, enable.on_off));
    enable.hex->setText(KX2page_hex_word(word));
    if (image == 0)
        KX2com_write_par_cfg(KX2page_field16(0, OFF_FLAGS));
}

void KX2observer_pos_create(int image, QWidget* parent)
{
    unit.create(image, parent, KX2observer_pos_show_values, KX2observer_pos_set_texts, KX2observer_pos_set_edit_state);
}

void KX2observer_pos_destroy(int image) { unit.destroy(image); }

void KX2observer_pos_show_values(int image)
{
    TKX2Frame_ObserverPos* f = unit.get(image);
    if (!f)
        return;
    unit.ready = 0;
    f->gain->show_value();
    f->bandwidth->show_value();
    show_bit(f);
    if (image == 0)
        KX2page_resolve(obj_list, 3);
    f->run_timer(image == 0);
    unit.ready = 1;
}

void KX2observer_pos_set_texts(int image)
{
    TKX2Frame_ObserverPos* f = unit.get(image);
    if (!f)
        return;
    f->group->setTitle(msg3(txt_title));
    f->gain->set_caption_par(image);
    f->bandwidth->set_caption_par(image);
    utxgraph_set_par_index_text(KX2page_field16(image, OFF_FLAGS), f->enable.box, msg3(txt_enable).toUtf8().constData(),
                                nullptr, image);
}

void KX2observer_pos_set_edit_state(std::uint8_t)
{
    TKX2Frame_ObserverPos* f = unit.get(0);
    if (!f)
        return;
    const std::uint8_t e = Qx.kx2.app.edit_state;
    f->gain->set_state_color(e);
    f->bandwidth->set_state_color(e);
    utxgraph_set_par_state(KX2page_field16(0, OFF_FLAGS), f->enable.box, e);
}

void KX2observer_pos_get_size(int image, _Page_Size* size) { unit.get_size(image, size); }

TKX2Frame_ObserverPos* KX2observer_pos_frame(int image) { return unit.get(image); }
