// Modbus cam engaging page.
#include "kx2/fieldbus/KX2Frm_mdb_cam_agg.h"

#include <QSignalBlocker>
#include <QTabBar>
#include <QVBoxLayout>
#include <mutex>

#include "core/Clock.h"
#include "link/Busx.h"

namespace {

constexpr std::size_t OFF_TYPE = 3168, OFF_FASE_START = 3116, OFF_FASE_START_AGG = 3120, OFF_SPACE_MASTER = 3124,
                      OFF_SPACE_SLAVE = 3128;
constexpr double MAX_PHASE = 4194303.0;

_Obj_Item obj_list[9] = {
    KX2page_item(OFF_TYPE),
    KX2page_item(OFF_FASE_START),
    KX2page_item(OFF_FASE_START + 2),
    KX2page_item(OFF_FASE_START_AGG),
    KX2page_item(OFF_FASE_START_AGG + 2),
    KX2page_item(OFF_SPACE_MASTER),
    KX2page_item(OFF_SPACE_MASTER + 2),
    KX2page_item(OFF_SPACE_SLAVE),
    KX2page_item(OFF_SPACE_SLAVE + 2),
};

Msg3 txt_title = {"Aggancio camma", "Cam engagement", "Cam engagement"};
Msg3 txt_type = {"Tipo aggancio", "Engagement type", "Engagement type"};
Msg3 txt_in_phase = {"Aggancio in fase", "Engagement in phase", "Engagement in phase"};
Msg3 txt_in_ramp = {"Aggancio in rampa", "Engagement in ramp", "Engagement de le rampe"};
Msg3 items_type[3] = {{"Immediato", "Immediate", "Immediate"},
                      {"Fase master", "Master phase", "Master phase"},
                      {"In rampa", "On ramp", "On ramp"}};

std::vector<Kx2fb_edit*> editors(TKX2Frame_mdb_cam_agg* f)
{
    return {f->fase_start, f->fase_start_agg, f->spazio_agg_master, f->spazio_agg_slave};
}

}  // namespace

TKX2Frame_mdb_cam_agg::TKX2Frame_mdb_cam_agg(int img) : TKX2Frame_fbus(img, 520, 330, "GroupBox_camma_aggancio")
{
    setObjectName(QStringLiteral("TKX2Frame_mdb_cam_agg"));
    GroupBox_camma_aggancio = group;
    modo_aggancio = add_combo(group, "Panel_modo_aggancio", "ComboBox_modo_aggancio", OFF_TYPE, -1, items_type, 3, 160);
    PageControl_modo_agg = new QTabWidget(group);
    PageControl_modo_agg->setObjectName(QStringLiteral("PageControl_modo_agg"));
    PageControl_modo_agg->tabBar()->hide();
    PageControl_modo_agg->setDocumentMode(true);
    KX2fb_add_row(group, PageControl_modo_agg);
    TabSheet_agg_immediato = KX2fb_add_tab(PageControl_modo_agg, "TabSheet_agg_immediato");
    TabSheet_agg_in_fase = KX2fb_add_tab(PageControl_modo_agg, "TabSheet_agg_in_fase");
    TabSheet_agg_in_rampa = KX2fb_add_tab(PageControl_modo_agg, "TabSheet_agg_in_rampa");
    GroupBox_aggancio_in_fase = add_box(TabSheet_agg_in_fase, "GroupBox_aggancio_in_fase");
    fase_start =
        add_fedit<std::uint32_t>(GroupBox_aggancio_in_fase, "FlowPanel_fase_start", OFF_FASE_START, 0, 0, MAX_PHASE, 0);
    GroupBox_aggancio_in_rampa = add_box(TabSheet_agg_in_rampa, "GroupBox_aggancio_in_rampa");
    fase_start_agg = add_fedit<std::uint32_t>(GroupBox_aggancio_in_rampa, "FlowPanel_fase_start_agg",
                                              OFF_FASE_START_AGG, 0, 0, MAX_PHASE, 0);
    spazio_agg_master = add_fedit<std::uint32_t>(GroupBox_aggancio_in_rampa, "FlowPanel_spazio_agg_master",
                                                 OFF_SPACE_MASTER, 0, 1000, MAX_PHASE, 0);
    spazio_agg_slave = add_fedit<std::uint32_t>(GroupBox_aggancio_in_rampa, "FlowPanel_spazio_agg_slave",
                                                OFF_SPACE_SLAVE, 0, 1000, MAX_PHASE, 0);
    for (QWidget* sheet : {TabSheet_agg_immediato, TabSheet_agg_in_fase, TabSheet_agg_in_rampa})
        static_cast<QVBoxLayout*>(sheet->layout())->addStretch(1);
    connect(modo_aggancio->box, qOverload<int>(&QComboBox::currentIndexChanged), this,
            [this](int) { ComboBox_modo_aggancioChange(); });
    // A sheet shown again shows its editors' values again.
    connect(PageControl_modo_agg, &QTabWidget::currentChanged, this, [this](int i) {
        if (i == 1)
            fase_start->show_value();
        else if (i == 2)
            for (Kx2fb_edit* e : {fase_start_agg, spazio_agg_master, spazio_agg_slave})
                e->show_value();
    });
    finish_layout();
    fit_height();
}

void TKX2Frame_mdb_cam_agg::show_sheet()
{
    const std::uint16_t v = KX2fb_word(image, OFF_TYPE);
    if (v <= 2)
        PageControl_modo_agg->setCurrentIndex(v);
}

void TKX2Frame_mdb_cam_agg::ComboBox_modo_aggancioChange()
{
    if (filling() || !modo_aggancio->store())
        return;
    show_sheet();
}

void TKX2Frame_mdb_cam_agg::tick()
{
    if (image != 0 || !KX2fb_mdb_bus(0))
        return;
    if (KX2page_refresh_allowed()) {
        bool changed;
        {
            std::lock_guard<std::mutex> g(kx2::L().data_lock);
            changed = modo_aggancio->take_polled();
            for (Kx2fb_edit* e : editors(this))
                e->update_from_drive();
        }
        if (changed)
            show_sheet();
    }
    KX2fb_poll(obj_list, 9, last_request, KX2FB_SPACING);
}

void TKX2Frame_mdb_cam_agg::refresh_all()
{
    TKX2Frame_fbus::refresh_all();
    last_request = std::uint32_t(clock_now_ms());
}

void TKX2Frame_mdb_cam_agg::show_values()
{
    Filling guard(this);
    modo_aggancio->select();
    show_sheet();
    for (Kx2fb_edit* e : editors(this))
        e->show_value();
    if (image == 0 && KX2fb_mdb_bus(0))
        KX2page_resolve(obj_list, 9);
    start_timer(KX2PAGE_TIMER_MS);
}

void TKX2Frame_mdb_cam_agg::set_texts()
{
    GroupBox_camma_aggancio->setTitle(msg3(txt_title));
    GroupBox_aggancio_in_fase->setTitle(msg3(txt_in_phase));
    GroupBox_aggancio_in_rampa->setTitle(msg3(txt_in_ramp));
    {
        Filling guard(this);
        modo_aggancio->fill();
    }
    if (!KX2fb_mdb_bus(image))
        return;
    modo_aggancio->label_text(image, txt_type);
    for (Kx2fb_edit* e : editors(this))
        e->set_caption_par(image);
}

void TKX2Frame_mdb_cam_agg::set_edit_state(std::uint8_t)
{
    if (image != 0 || !KX2fb_mdb_bus(0))
        return;
    const std::uint8_t e = Qx.kx2.app.edit_state;
    modo_aggancio->set_state(e);
    for (Kx2fb_edit* ed : editors(this))
        ed->set_state_color(e);
}

Vpage* KX2mdb_cam_agg_make(const _Page_Node*, int image) { return new TKX2Frame_mdb_cam_agg(image); }
