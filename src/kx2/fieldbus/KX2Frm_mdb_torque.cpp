// Modbus torque page.
#include "kx2/fieldbus/KX2Frm_mdb_torque.h"

#include <QSignalBlocker>
#include <QVBoxLayout>
#include <mutex>

#include "platform/Uix.h"

namespace {

constexpr std::size_t OFF_TRQ_FLAGS = 5364, OFF_FS = 5366, OFF_OFFSET = 5368, OFF_INTERNAL = 5370, OFF_INPUT_SET = 1360;

_Obj_Item obj_list[5] = {
    KX2page_item(OFF_TRQ_FLAGS), KX2page_item(OFF_INPUT_SET), KX2page_item(OFF_FS),
    KX2page_item(OFF_OFFSET),    KX2page_item(OFF_INTERNAL),
};

Msg3 txt_title = {"Riferimento Coppia", "Torque Reference", "R\u00e9f\u00e9rence Couple"};
Msg3 txt_input = {"Imposta input An1", "Set input An1", "Config. Entr\u00e9e An1"};
Msg3 items_ref[2] = {
    {"[0]Coppia Analogica", "[0]Analog Torque", "[0]Couple Analogique"},
    {"[1]Coppia Interna", "[1]Inside Torque", "[1]Couple Int\u00e9rieure"},
};
Msg3 items_input[2] = {
    {"Analogico 1", "Analog 1", "Analog. 1"},
    {"In. Digitale 6", "Digital Input 6", "Entr\u00e9es Num\u00e9r. 6"},
};
Msg3 items_input_qem[2] = {
    {"Analogico 1", "Analog 1", "Analog. 1"},
    {"In. Digitale 8", "Digital Input 8", "Entr\u00e9es Num\u00e9r. 8"},
};

std::vector<Kx2fb_edit*> editors(TKX2Frame_mdb_torque* f)
{
    return {f->coppia_analog_FS, f->coppia_analog_Offset, f->coppia_interna};
}

void show_words(TKX2Frame_mdb_torque* f)
{
    ui_set_caption(f->Panel_par_cm_trq_flg_dat_rif_torque, KX2page_hex_word(KX2fb_word(f->image, OFF_TRQ_FLAGS)));
    ui_set_caption(f->Panel_flgx_set_type_input_6, KX2page_hex_word(KX2fb_word(f->image, OFF_INPUT_SET)));
}

void fill_input(TKX2Frame_mdb_torque* f)
{
    f->set_type_input_6->items = KX2page_line() == 2 ? items_input_qem : items_input;
    f->set_type_input_6->fill();
}

void show_tab(TKX2Frame_mdb_torque* f) { f->PageControl_rif_coppia->setCurrentIndex(f->rif_coppia->value()); }

QWidget* tab(QTabWidget* pages, const char* name, const char* caption)
{
    auto* w = new QWidget;
    w->setObjectName(QString::fromUtf8(name));
    new QVBoxLayout(w);
    pages->addTab(w, QString::fromUtf8(caption));
    return w;
}

}  // namespace

TKX2Frame_mdb_torque::TKX2Frame_mdb_torque(int img) : TKX2Frame_fbus(img, 500, 330, "GroupBox_rif_torque")
{
    setObjectName(QStringLiteral("TKX2Frame_mdb_torque"));
    GroupBox_rif_torque = group;
    rif_coppia = add_combo(group, "Panel_tipo_coppia", "ComboBox_rif_coppia", OFF_TRQ_FLAGS, 0, items_ref, 2, 180);
    Panel_par_cm_trq_flg_dat_rif_torque =
        KX2fb_add_word_panel(rif_coppia->panel, "Panel_par_cm_trq_flg_dat_rif_torque");
    PageControl_rif_coppia = new QTabWidget(group);
    PageControl_rif_coppia->setObjectName(QStringLiteral("PageControl_rif_coppia"));
    KX2fb_add_row(group, PageControl_rif_coppia);
    TabSheet8 = tab(PageControl_rif_coppia, "TabSheet8", "Analog");
    TabSheet6 = tab(PageControl_rif_coppia, "TabSheet6", "Interna");
    coppia_analog_FS = add_fedit<std::uint16_t>(TabSheet8, "FlowPanel_coppia_analog_FS", OFF_FS, 1, 0, 2500, 60);
    coppia_analog_Offset =
        add_fedit<std::int16_t>(TabSheet8, "FlowPanel_coppia_analog_Offset", OFF_OFFSET, 1, -1000, 1000, 60);
    set_type_input_6 = add_combo(TabSheet8, "Panel_set_type_input_6", "ComboBox_set_type_input_6", OFF_INPUT_SET, 2,
                                 items_input, 2, 160);
    Panel_flgx_set_type_input_6 = KX2fb_add_word_panel(set_type_input_6->panel, "Panel_flgx_set_type_input_6");
    coppia_interna = add_fedit<std::int16_t>(TabSheet6, "FlowPanel_coppia_interna", OFF_INTERNAL, 1, -2500, 2500, 60);
    for (QWidget* sheet : {TabSheet8, TabSheet6})
        static_cast<QVBoxLayout*>(sheet->layout())->addStretch(1);
    connect(rif_coppia->box, qOverload<int>(&QComboBox::currentIndexChanged), this,
            [this](int) { ComboBox_rif_coppiaChange(); });
    connect(set_type_input_6->box, qOverload<int>(&QComboBox::currentIndexChanged), this,
            [this](int) { ComboBox_set_type_input_6Change(); });
    connect(PageControl_rif_coppia, &QTabWidget::currentChanged, this, [this](int i) {
        if (i == 0)
            TabSheet8Show();
        else
            TabSheet6Show();
    });
    finish_layout();
    fit_height();
}

void TKX2Frame_mdb_torque::ComboBox_rif_coppiaChange()
{
    if (filling() || !rif_coppia->store())
        return;
    show_tab(this);
    show_words(this);
}

void TKX2Frame_mdb_torque::ComboBox_set_type_input_6Change()
{
    if (filling() || !set_type_input_6->store())
        return;
    show_words(this);
    // Analog input 1 may have become a digital input.
    if (image == 0 && KX2page_main.refresh_io_panels)
        KX2page_main.refresh_io_panels();
}

void TKX2Frame_mdb_torque::TabSheet8Show()
{
    coppia_analog_FS->show_value();
    coppia_analog_Offset->show_value();
}

void TKX2Frame_mdb_torque::TabSheet6Show() { coppia_interna->show_value(); }

void TKX2Frame_mdb_torque::tick()
{
    if (image != 0)
        return;
    if (KX2page_refresh_allowed()) {
        bool inputs_changed = false;
        {
            std::lock_guard<std::mutex> g(kx2::L().data_lock);
            if (rif_coppia->take_polled())
                show_words(this);
            if (set_type_input_6->take_polled()) {
                show_words(this);
                inputs_changed = true;
            }
            for (Kx2fb_edit* e : editors(this))
                e->update_from_drive();
        }
        if (inputs_changed && KX2page_main.refresh_io_panels)
            KX2page_main.refresh_io_panels();
    }
    KX2fb_poll(obj_list, 5, last_request, KX2FB_SPACING);
}

void TKX2Frame_mdb_torque::show_values()
{
    Filling guard(this);
    fill_input(this);
    rif_coppia->select();
    show_tab(this);
    show_words(this);
    for (Kx2fb_edit* e : editors(this))
        e->show_value();
    if (image == 0)
        KX2page_resolve(obj_list, 5);
    start_timer(KX2PAGE_TIMER_MS);
}

void TKX2Frame_mdb_torque::set_texts()
{
    {
        Filling guard(this);
        GroupBox_rif_torque->setTitle(msg3(txt_title));
        set_type_input_6->label_text(image, txt_input);
        fill_input(this);
        rif_coppia->label_text(image, msg_type);
        rif_coppia->fill();
        for (Kx2fb_edit* e : editors(this))
            e->set_caption_par(image);
    }
}

void TKX2Frame_mdb_torque::set_edit_state(std::uint8_t)
{
    if (image != 0)
        return;
    const std::uint8_t e = Qx.kx2.app.edit_state;
    rif_coppia->set_state(e);
    set_type_input_6->set_state(e);
    for (Kx2fb_edit* ed : editors(this))
        ed->set_state_color(e);
}

Vpage* KX2mdb_torque_make(const _Page_Node*, int image) { return new TKX2Frame_mdb_torque(image); }
