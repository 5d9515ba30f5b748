// Modbus auxiliary speed page.
#include "kx2/fieldbus/KX2Frm_mdb_speed_aux.h"

#include <QHBoxLayout>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <mutex>

#include "controls/Utxgraph.h"
#include "core/Utx.h"
#include "kx2/blocks/Kx2blocks_view.h"
#include "kx2/fieldbus/KX2Frm_mdb_speed_main.h"
#include "link/Comx.h"
#include "platform/Uix.h"

namespace {

constexpr std::size_t OFF_INPUT_SET = 1360, OFF_FS = 1556, OFF_OFFSET = 1560, OFF_INTERNAL = 1564, OFF_FLAGS = 1590,
                      OFF_KIND = 1594, OFF_TRQ_FS = 1598, OFF_TRQ_OFFSET = 1600;
constexpr unsigned BIT_AUX = 2, BIT_INPUT = 3;
constexpr double MAX32 = 2147483647.0, MIN32 = -2147483648.0;

// Each 32-bit value by its low word (050Ch, 050Eh), then its high word.
_Obj_Item list0[7] = {KX2page_item(OFF_KIND),   KX2page_item(OFF_INPUT_SET), KX2page_item(OFF_FS),
                      KX2page_item(OFF_FS + 2), KX2page_item(OFF_OFFSET),    KX2page_item(OFF_OFFSET + 2),
                      KX2page_item(OFF_FLAGS)};
_Obj_Item list1[5] = {KX2page_item(OFF_KIND), KX2page_item(OFF_INPUT_SET), KX2page_item(OFF_INTERNAL),
                      KX2page_item(OFF_INTERNAL + 2), KX2page_item(OFF_FLAGS)};
_Obj_Item list2[5] = {KX2page_item(OFF_KIND), KX2page_item(OFF_INPUT_SET), KX2page_item(OFF_TRQ_FS),
                      KX2page_item(OFF_TRQ_OFFSET), KX2page_item(OFF_FLAGS)};

Msg3 txt_title = {"Velocit\u00e0 Aux", "Aux Speed", "Vitesse Aux"};
Msg3 txt_input = {"Imposta input An2", "Set input An2", "Config. Entr\u00e9e An2"};
Msg3 txt_enable = {"Abilita", "Enable", "Activer"};
Msg3 txt_tabs[3] = {{"Analogica", "Analog", "Analogique"},
                    {"Interna", "Inside", "Int\u00e9rieure"},
                    {"Limite coppia", "Torque limit", "Limite de la couple"}};
Msg3 items_kind[3] = {{"Velocit\u00e0 Analogica", "Analog Speed", "Vitesse Analogique"},
                      {"Velocit\u00e0  Interna", "Inside Speed", "Vitesse Int\u00e9rieure"},
                      {"Limite coppia", "Torque limit", "Limite de la couple"}};
Msg3 items_input[2] = {{"Analogico 2", "Analog 2", "Analog. 2"},
                       {"In. Digitale 7", "Digital Input 7", "Entr\u00e9es Num\u00e9r. 7"}};
Msg3 items_input_qem[2] = {{"Analogico 2", "Analog 2", "Analog. 2"},
                           {"In. Digitale 9", "Digital Input 9", "Entr\u00e9es Num\u00e9r. 9"}};

std::vector<Kx2fb_edit*> editors(TKX2Frame_mdb_speed_aux* f)
{
    return {f->vel_aux_analog_FS, f->vel_aux_analog_Offset, f->vel_aux_interna, f->coppia_lim_FS, f->coppia_lim_Offset};
}

void show_words(TKX2Frame_mdb_speed_aux* f)
{
    ui_set_caption(f->Panel_flgx_set_type_input_7, KX2page_hex_word(KX2fb_word(f->image, OFF_INPUT_SET)));
    ui_set_caption(f->Panel_par_cm_vel_flg_dat_enable_aux_speed, KX2page_hex_word(KX2fb_word(f->image, OFF_FLAGS)));
}

void set_check(TKX2Frame_mdb_speed_aux* f)
{
    utx_set_on_off(f->CheckBox_enable_aux_speed, f->Panel_dato_enable_aux_on_off,
                   (KX2fb_word(f->image, OFF_FLAGS) >> BIT_AUX) & 1u);
}

void fill_input(TKX2Frame_mdb_speed_aux* f)
{
    f->set_type_input_7->items = KX2page_line() == 2 ? items_input_qem : items_input;
    f->set_type_input_7->fill();
}

}  // namespace

TKX2Frame_mdb_speed_aux::TKX2Frame_mdb_speed_aux(int img) : TKX2Frame_fbus(img, 430, 330, "GroupBox_rif_speed")
{
    setObjectName(QStringLiteral("TKX2Frame_mdb_speed_aux"));
    GroupBox_rif_speed = group;
    auto* row = new QFrame(group);
    row->setObjectName(QStringLiteral("Panel_enable_aux_speed"));
    row->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(6, 2, 6, 2);
    CheckBox_enable_aux_speed = new QCheckBox(row);
    CheckBox_enable_aux_speed->setObjectName(QStringLiteral("CheckBox_enable_aux_speed"));
    line->addWidget(CheckBox_enable_aux_speed, 1);
    Panel_dato_enable_aux_on_off = new QLabel(row);
    Panel_dato_enable_aux_on_off->setObjectName(QStringLiteral("Panel_dato_enable_aux_on_off"));
    Panel_dato_enable_aux_on_off->setMinimumWidth(34);
    line->addWidget(Panel_dato_enable_aux_on_off);
    Panel_par_cm_vel_flg_dat_enable_aux_speed = new QLabel(row);
    Panel_par_cm_vel_flg_dat_enable_aux_speed->setObjectName(
        QStringLiteral("Panel_par_cm_vel_flg_dat_enable_aux_speed"));
    Panel_par_cm_vel_flg_dat_enable_aux_speed->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Panel_par_cm_vel_flg_dat_enable_aux_speed->setMinimumWidth(60);
    Panel_par_cm_vel_flg_dat_enable_aux_speed->setAlignment(Qt::AlignCenter);
    line->addWidget(Panel_par_cm_vel_flg_dat_enable_aux_speed);
    KX2fb_add_row(group, row);
    rif_aux_vel = add_combo(group, "Panel_tipo_aux_speed", "ComboBox_rif_aux_vel", OFF_KIND, -1, items_kind, 3, 180);
    PageControl_rif_aux_vel = new QTabWidget(group);
    PageControl_rif_aux_vel->setObjectName(QStringLiteral("PageControl_rif_aux_vel"));
    KX2fb_add_row(group, PageControl_rif_aux_vel);
    TabSheet_rif_aux_speed_analog = KX2fb_add_tab(PageControl_rif_aux_vel, "TabSheet_rif_aux_speed_analog");
    TabSheet_rif_aux_speed_interno = KX2fb_add_tab(PageControl_rif_aux_vel, "TabSheet_rif_aux_speed_interno");
    TabSheet_rif_aux_lim_coppia = KX2fb_add_tab(PageControl_rif_aux_vel, "TabSheet_rif_aux_lim_coppia");
    vel_aux_analog_FS = add_fedit<std::uint32_t>(TabSheet_rif_aux_speed_analog, "FlowPanel_vel_aux_analog_FS", OFF_FS,
                                                 0, 1, MAX32, 100);
    vel_aux_analog_Offset = add_fedit<std::int32_t>(TabSheet_rif_aux_speed_analog, "FlowPanel_vel_aux_analog_Offset",
                                                    OFF_OFFSET, 1, MIN32, MAX32, 100);
    vel_aux_interna = add_fedit<std::int32_t>(TabSheet_rif_aux_speed_interno, "FlowPanel_vel_aux_interna", OFF_INTERNAL,
                                              0, MIN32, MAX32, 100);
    coppia_lim_FS =
        add_fedit<std::uint16_t>(TabSheet_rif_aux_lim_coppia, "FlowPanel_coppia_lim_FS", OFF_TRQ_FS, 1, 0, 2500, 70);
    coppia_lim_Offset = add_fedit<std::int16_t>(TabSheet_rif_aux_lim_coppia, "FlowPanel_coppia_lim_Offset",
                                                OFF_TRQ_OFFSET, 1, -1000, 1000, 70);
    set_type_input_7 = add_combo(Panel_frm, "Panel_set_type_input_7", "ComboBox_set_type_input_7", OFF_INPUT_SET,
                                 BIT_INPUT, items_input, 2, 150);
    Panel_flgx_set_type_input_7 = KX2fb_add_word_panel(set_type_input_7->panel, "Panel_flgx_set_type_input_7");
    for (QWidget* sheet : {TabSheet_rif_aux_speed_analog, TabSheet_rif_aux_speed_interno, TabSheet_rif_aux_lim_coppia})
        static_cast<QVBoxLayout*>(sheet->layout())->addStretch(1);
    connect(rif_aux_vel->box, qOverload<int>(&QComboBox::currentIndexChanged), this,
            [this](int) { ComboBox_rif_aux_velChange(); });
    connect(set_type_input_7->box, qOverload<int>(&QComboBox::currentIndexChanged), this,
            [this](int) { ComboBox_set_type_input_7Change(); });
    connect(CheckBox_enable_aux_speed, &QCheckBox::clicked, this, [this] { CheckBox_enable_aux_speedClick(); });
    connect(PageControl_rif_aux_vel, &QTabWidget::currentChanged, this, [this](int i) {
        if (i == 0) {
            vel_aux_analog_FS->show_value();
            vel_aux_analog_Offset->show_value();
        } else if (i == 1) {
            vel_aux_interna->show_value();
        } else {
            coppia_lim_FS->show_value();
            coppia_lim_Offset->show_value();
        }
    });
    finish_layout();
    fit_height();
}

void TKX2Frame_mdb_speed_aux::ComboBox_rif_aux_velChange()
{
    const int sel = rif_aux_vel->box->currentIndex();
    if (filling() || sel < 0)
        return;
    PageControl_rif_aux_vel->setCurrentIndex(sel);
    if (sel != rif_aux_vel->value()) {
        rif_aux_vel->store();
        KX2blk_refresh_control();
    }
}

void TKX2Frame_mdb_speed_aux::CheckBox_enable_aux_speedClick()
{
    if (filling() || !CheckBox_enable_aux_speed->isEnabled())
        return;
    KX2page_set_bit(image, OFF_FLAGS, BIT_AUX,
                    utx_check_on_off(CheckBox_enable_aux_speed, Panel_dato_enable_aux_on_off));
    show_words(this);
    KX2mdb_redraw_io_images();
    KX2blk_refresh_control();
    if (image == 0)
        KX2com_write_par_cfg(KX2page_image(0).raw + OFF_FLAGS);
}

void TKX2Frame_mdb_speed_aux::ComboBox_set_type_input_7Change()
{
    if (filling() || !set_type_input_7->store())
        return;
    show_words(this);
    if (image == 0 && KX2page_main.refresh_io_panels)
        KX2page_main.refresh_io_panels();
}

void TKX2Frame_mdb_speed_aux::tick()
{
    if (image != 0)
        return;
    if (KX2page_refresh_allowed()) {
        bool inputs_changed = false, aux_changed = false;
        {
            std::lock_guard<std::mutex> g(kx2::L().data_lock);
            rif_aux_vel->take_polled();  // the visible tab sheet stays
            inputs_changed = set_type_input_7->take_polled();
            aux_changed = KX2page_take_bit(OFF_FLAGS, BIT_AUX);
            for (Kx2fb_edit* e : editors(this))
                e->update_from_drive();
        }
        if (inputs_changed) {
            show_words(this);
            if (KX2page_main.refresh_io_panels)
                KX2page_main.refresh_io_panels();
        }
        if (aux_changed) {
            set_check(this);
            show_words(this);
            KX2mdb_redraw_io_images();
        }
    }
    if (!KX2fb_mdb_bus(image))
        return;
    switch (PageControl_rif_aux_vel->currentIndex()) {
    case 0: KX2fb_poll(list0, 7, last_request, KX2FB_SPACING); break;
    case 1: KX2fb_poll(list1, 5, last_request, KX2FB_SPACING); break;
    default: KX2fb_poll(list2, 5, last_request, KX2FB_SPACING); break;
    }
}

void TKX2Frame_mdb_speed_aux::show_values()
{
    Filling guard(this);
    rif_aux_vel->select();
    const int kind = rif_aux_vel->value();
    PageControl_rif_aux_vel->setCurrentIndex(kind >= 0 && kind < 3 ? kind : 0);
    fill_input(this);
    show_words(this);
    for (Kx2fb_edit* e : editors(this))
        e->show_value();
    set_check(this);
    KX2mdb_redraw_io_images();
    if (image == 0 && KX2fb_mdb_bus(0)) {
        KX2page_resolve(list0, 7);
        KX2page_resolve(list1, 5);
        KX2page_resolve(list2, 5);
    }
    start_timer(KX2PAGE_TIMER_MS);
}

void TKX2Frame_mdb_speed_aux::set_texts()
{
    Filling guard(this);
    GroupBox_rif_speed->setTitle(msg3(txt_title));
    fill_input(this);
    for (int i = 0; i < 3; ++i)
        PageControl_rif_aux_vel->setTabText(i, msg3(txt_tabs[i]));
    rif_aux_vel->fill();
    if (!KX2fb_mdb_bus(image)) {
        CheckBox_enable_aux_speed->setText(msg3(txt_enable));
        return;
    }
    set_type_input_7->label_text(image, txt_input);
    rif_aux_vel->label(image);
    for (Kx2fb_edit* e : editors(this))
        e->set_caption_par(image);
    utxgraph_set_par_index_text(KX2page_image(image).raw + OFF_FLAGS, CheckBox_enable_aux_speed,
                                msg3(txt_enable).toUtf8().constData(), nullptr, image);
}

void TKX2Frame_mdb_speed_aux::set_edit_state(std::uint8_t)
{
    if (image != 0)
        return;
    const std::uint8_t e = Qx.kx2.app.edit_state;
    rif_aux_vel->set_state(e);
    set_type_input_7->set_state(e);
    utxgraph_set_par_state(KX2page_image(0).raw + OFF_FLAGS, CheckBox_enable_aux_speed, e);
    for (Kx2fb_edit* ed : editors(this))
        ed->set_state_color(e);
}

Vpage* KX2mdb_speed_aux_make(const _Page_Node*, int image) { return new TKX2Frame_mdb_speed_aux(image); }
