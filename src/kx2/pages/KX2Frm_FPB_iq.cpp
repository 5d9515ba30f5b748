// Iq filter page.
#include "kx2/pages/KX2Frm_FPB_iq.h"

#include <mutex>

#include "controls/Utxgraph.h"
#include "core/Messaggi.h"
#include "core/Utx.h"
#include "kx2/blocks/Kx2blocks_view.h"
#include "link/Comx.h"

namespace {
KX2page_unit<TKX2Frame_FPB_iq> unit;

constexpr std::size_t OFF_TIME = KX2_OFF(time_filter_iq), OFF_FLAGS = KX2_OFF(io_options);
constexpr unsigned IQ_BIT = 1;

const KX2page_edit_def time_def = {"FlowPanel_time_FPB_iq", OFF_TIME, 2, 1, 3000, 0};

_Obj_Item obj_list[2] = {
    KX2page_item(OFF_TIME),
    KX2page_item(OFF_FLAGS),
};

Msg3 txt_title = {"Filtro Iq", "Iq Filter", "Filtre Iq"};
Msg3 txt_enable = {"Abilita Filtro Iq", "Enable Filter Iq", "Activer Filtre Iq"};

void write_par(void* field) { KX2com_write_par_cfg(field); }

void show_bit(TKX2Frame_FPB_iq* f)
{
    const std::uint16_t word = *KX2page_field16(f->image, OFF_FLAGS);
    utx_set_on_off(f->enable.box, f->enable.on_off, (word >> IQ_BIT) & 1);
    f->enable.hex->setText(KX2page_hex_word(word));
}
}  // namespace

TKX2Frame_FPB_iq::TKX2Frame_FPB_iq(int img) : TKX2Frame_page(img, 362, 324, 359, 321, "GroupBox_FPB_iq")
{
    setObjectName(QStringLiteral("TKX2Frame_FPB_iq"));
    time = add_edit(group, time_def, write_par);
    enable = add_on_off(group, "Panelx1", "CheckBox_enable_FPB_iq", "Panel_FPB_iq_off", "Panel_par_cm_var_flg_dat");
    connect(enable.box, &QCheckBox::clicked, this, [this] { CheckBox_enable_FPB_iqClick(); });
    Timer_com = new QTimer(this);
    connect(Timer_com, &QTimer::timeout, this, [this] { Timer_comTimer(); });
    finish_layout();
}

void TKX2Frame_FPB_iq::Timer_comTimer()
{
    if (image != 0 || !unit.get(0))
        return;
    if (KX2page_refresh_allowed()) {
        std::lock_guard<std::mutex> g(kx2::L().data_lock);
        time->update_from_drive(KX2page_field16(0, OFF_TIME), KX2page_landing(OFF_TIME), 2);
        if (KX2page_take_bit(OFF_FLAGS, IQ_BIT))
            show_bit(this);
    }
    KX2page_poll(obj_list, 2, unit.last_request);
}

// The control diagram shows the filter block only while the filter is on: it is redrawn
// before the word is sent.
void TKX2Frame_FPB_iq::CheckBox_enable_FPB_iqClick()
{
    if (!unit.ready || !enable.box->isEnabled())
        return;
    const std::uint16_t word = KX2page_set_bit(image, OFF_FLAGS, IQ_BIT, utx_check_on_off(enable.box, enable.on_off));
    enable.hex->setText(KX2page_hex_word(word));
    KX2blk_refresh_control();
    if (image == 0)
        KX2com_write_par_cfg(KX2page_field16(0, OFF_FLAGS));
}

void KX2fpb_iq_create(int image, QWidget* parent)
{
    unit.create(image, parent, KX2fpb_iq_show_values, KX2fpb_iq_set_texts, KX2fpb_iq_set_edit_state);
}

void KX2fpb_iq_destroy(int image) { unit.destroy(image); }

void KX2fpb_iq_show_values(int image)
{
    TKX2Frame_FPB_iq* f = unit.get(image);
    if (!f)
        return;
    unit.ready = 0;
    f->time->show_value();
    show_bit(f);
    if (image == 0)
        KX2page_resolve(obj_list, 2);
    f->run_timer(image == 0);
    unit.ready = 1;
}

void KX2fpb_iq_set_texts(int image)
{
    TKX2Frame_FPB_iq* f = unit.get(image);
    if (!f)
        return;
    f->group->setTitle(msg3(txt_title));
    f->time->set_caption_par(image);
    utxgraph_set_par_index_text(KX2page_field16(image, OFF_FLAGS), f->enable.box, msg3(txt_enable).toUtf8().constData(),
                                nullptr, image);
}

void KX2fpb_iq_set_edit_state(std::uint8_t)
{
    TKX2Frame_FPB_iq* f = unit.get(0);
    if (!f)
        return;
    const std::uint8_t e = Qx.kx2.app.edit_state;
    f->time->set_state_color(e);
    utxgraph_set_par_state(KX2page_field16(0, OFF_FLAGS), f->enable.box, e);
}

void KX2fpb_iq_get_size(int image, _Page_Size* size) { unit.get_size(image, size); }

TKX2Frame_FPB_iq* KX2fpb_iq_frame(int image) { return unit.get(image); }
