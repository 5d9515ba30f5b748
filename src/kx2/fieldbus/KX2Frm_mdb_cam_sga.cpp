// Modbus cam disengaging page.
#include "kx2/fieldbus/KX2Frm_mdb_cam_sga.h"

#include <QSignalBlocker>
#include <QTabBar>
#include <QVBoxLayout>
#include <mutex>

#include "core/Clock.h"
#include "link/Busx.h"
#include "platform/Uix.h"

namespace {

constexpr std::size_t OFF_FLAGS = 3164, OFF_TYPE_INX = 3170, OFF_TYPE_ACY = 3172, OFF_DEC_INX = 3156,
                      OFF_DEC_ACY = 3160, OFF_POS_INX = 3132, OFF_VEL_INX = 3136, OFF_ACC_INX = 3140,
                      OFF_POS_ACY = 3144, OFF_VEL_ACY = 3148, OFF_ACC_ACY = 3152;
constexpr double MAX32 = 2147483647.0, MIN32 = -2147483648.0;

_Obj_Item obj_list[19] = {
    KX2page_item(OFF_FLAGS),       KX2page_item(OFF_TYPE_INX), KX2page_item(OFF_TYPE_ACY),    KX2page_item(OFF_POS_INX),
    KX2page_item(OFF_POS_INX + 2), KX2page_item(OFF_VEL_INX),  KX2page_item(OFF_VEL_INX + 2), KX2page_item(OFF_ACC_INX),
    KX2page_item(OFF_ACC_INX + 2), KX2page_item(OFF_DEC_INX),  KX2page_item(OFF_DEC_INX + 2), KX2page_item(OFF_POS_ACY),
    KX2page_item(OFF_POS_ACY + 2), KX2page_item(OFF_VEL_ACY),  KX2page_item(OFF_VEL_ACY + 2), KX2page_item(OFF_ACC_ACY),
    KX2page_item(OFF_ACC_ACY + 2), KX2page_item(OFF_DEC_ACY),  KX2page_item(OFF_DEC_ACY + 2),
};

Msg3 txt_title = {"Sgancio camma", "Cam disengagement", "Cam disengagement"};
Msg3 txt_cyclic = {"Ciclico", "Cyclic", "Cyclic"};
Msg3 txt_acyclic = {"Aciclico", "Acyclic", "Acyclic"};
Msg3 txt_dec = {"Sgancio dec-velocit\u00e0", "Disengagement dec. speed", "Disengagement dec. speed"};
Msg3 txt_type = {"Tipo sgancio", "Diseng. type", "Diseng. type"};
Msg3 txt_pos = {"Sgancio dati posizione", "Disengagement position data", "Disengagement donn\u00e9es position"};
Msg3 txt_pos_kind = {"Tipo Quota", "Type Posit.", "Type Posit."};
Msg3 items_inx[4] = {
    {"Fine cam - dec. velocit\u00e0", "End cam - dec. speed", "End cam - dec. speed"},
    {"Fine cam - posizione", "End cam - position", "End cam - psition"},
    {"Immediato - dec. velocit\u00e0", "Immediate - dec. speed", "Immediate - dec. speed"},
    {"Immediato - posizione", "Immediate - position", "Immediate - position"},
};
Msg3 items_acy[2] = {
    {"Fine cam - dec. velocit\u00e0", "End cam - dec. speed", "End cam - dec. speed"},
    {"Fine cam - posizione", "End cam - position", "End cam - position"},
};
Msg3 items_kind[2] = {{"Assoluta", "Absolute", "Absolue"}, {"Relativa", "Relative", "R\u00e9lative"}};

std::vector<Kx2fb_edit*> editors(TKX2Frame_mdb_cam_sga* f)
{
    return {f->dec_inx_sgx, f->pos_inx, f->pos_inx_vel, f->pos_inx_acc,
            f->dec_acy_sgx, f->pos_acy, f->pos_acy_vel, f->pos_acy_acc};
}

QTabWidget* inner_pages(QWidget* into, const char* name)
{
    auto* t = new QTabWidget(into);
    t->setObjectName(QString::fromUtf8(name));
    t->tabBar()->hide();
    t->setDocumentMode(true);
    KX2fb_add_row(into, t);
    return t;
}

// 0 or 2: the deceleration sheet, 1 or 3: the position sheet.
void sheet_by_type(QTabWidget* pages, std::uint16_t type)
{
    if (type <= 3)
        pages->setCurrentIndex(type & 1);
}

}  // namespace

TKX2Frame_mdb_cam_sga::TKX2Frame_mdb_cam_sga(int img) : TKX2Frame_fbus(img, 560, 420, "GroupBox_camma_sgancio")
{
    setObjectName(QStringLiteral("TKX2Frame_mdb_cam_sga"));
    GroupBox_camma_sgancio = group;
    PageControl_cam_set = new QTabWidget(group);
    PageControl_cam_set->setObjectName(QStringLiteral("PageControl_cam_set"));
    KX2fb_add_row(group, PageControl_cam_set);
    TabSheet_cam_ciclico = KX2fb_add_tab(PageControl_cam_set, "TabSheet_cam_ciclico");
    TabSheet_cam_aciclico = KX2fb_add_tab(PageControl_cam_set, "TabSheet_cam_aciclico");

    auto build = [this](QWidget* tab, const char* type_panel, const char* type_box, std::size_t type_off,
                        const Msg3* items, int count, const char* pages_name, const char* dec_sheet,
                        const char* dec_box, const char* dec_edit, std::size_t dec_off, const char* pos_sheet,
                        const char* pos_box, const char* kind_panel, const char* kind_box, int kind_bit,
                        const char* flag_panel, const char* pos_edit, std::size_t pos_off, const char* vel_edit,
                        std::size_t vel_off, const char* acc_edit, std::size_t acc_off, Kx2fb_combo*& type,
                        QTabWidget*& pages, QWidget*& dsheet, QGroupBox*& dbox, Kx2fb_edit*& dec, QWidget*& psheet,
                        QGroupBox*& pbox, Kx2fb_combo*& kind, QLabel*& flags, Kx2fb_edit*& pos, Kx2fb_edit*& vel,
                        Kx2fb_edit*& acc) {
        type = add_combo(tab, type_panel, type_box, type_off, -1, items, count, 200);
        pages = inner_pages(tab, pages_name);
        dsheet = KX2fb_add_tab(pages, dec_sheet);
        psheet = KX2fb_add_tab(pages, pos_sheet);
        dbox = add_box(dsheet, dec_box);
        dec = add_fedit<std::uint32_t>(dbox, dec_edit, dec_off, 0, 1, MAX32, 0);
        pbox = add_box(psheet, pos_box);
        kind = add_combo(pbox, kind_panel, kind_box, OFF_FLAGS, kind_bit, items_kind, 2, 110);
        flags = KX2fb_add_word_panel(kind->panel, flag_panel);
        pos = add_fedit<std::int32_t>(pbox, pos_edit, pos_off, 0, MIN32, MAX32, 0);
        vel = add_fedit<std::uint32_t>(pbox, vel_edit, vel_off, 0, 1, MAX32, 0);
        acc = add_fedit<std::uint32_t>(pbox, acc_edit, acc_off, 0, 1, MAX32, 0);
        for (QWidget* sheet : {dsheet, psheet})
            static_cast<QVBoxLayout*>(sheet->layout())->addStretch(1);
        static_cast<QVBoxLayout*>(tab->layout())->addStretch(1);
    };
    build(TabSheet_cam_ciclico, "Panel_modo_sgancio_inx", "ComboBox_modo_sgancio_inx", OFF_TYPE_INX, items_inx, 4,
          "PageControl_modo_sgancio_inx", "TabSheet_dec_inx_sgx", "GroupBox_sgancio_dec_speed_inx",
          "FlowPanel_dec_inx_sgx", OFF_DEC_INX, "TabSheet_pos_inx", "GroupBox_dati_pos_inx", "Panel_pos_inx_ass_rel",
          "ComboBox_pos_inx_ass_rel", 1, "Panel_cam_flg_pos_inx_ass_rel", "FlowPanel_pos_inx", OFF_POS_INX,
          "FlowPanel_pos_inx_vel", OFF_VEL_INX, "FlowPanel_pos_inx_acc", OFF_ACC_INX, modo_sgancio_inx,
          PageControl_modo_sgancio_inx, TabSheet_dec_inx_sgx, GroupBox_sgancio_dec_speed_inx, dec_inx_sgx,
          TabSheet_pos_inx, GroupBox_dati_pos_inx, pos_inx_ass_rel, Panel_cam_flg_pos_inx_ass_rel, pos_inx, pos_inx_vel,
          pos_inx_acc);
    build(TabSheet_cam_aciclico, "Panel_modo_sgancio_acy", "ComboBox_modo_sgancio_acy", OFF_TYPE_ACY, items_acy, 2,
          "PageControl_modo_sgancio_acy", "TabSheet_dec_acy_sgx", "GroupBox_sgancio_dec_speed_acy",
          "FlowPanel_dec_acy_sgx", OFF_DEC_ACY, "TabSheet_pos_acy", "GroupBox_dati_pos_acy", "Panel_pos_acy_ass_rel",
          "ComboBox_pos_acy_ass_rel", 2, "Panel_cam_flg_pos_acy_ass_rel", "FlowPanel_pos_acy", OFF_POS_ACY,
          "FlowPanel_pos_acy_vel", OFF_VEL_ACY, "FlowPanel_pos_acy_acc", OFF_ACC_ACY, modo_sgancio_acy,
          PageControl_modo_sgancio_acy, TabSheet_dec_acy_sgx, GroupBox_sgancio_dec_speed_acy, dec_acy_sgx,
          TabSheet_pos_acy, GroupBox_dati_pos_acy, pos_acy_ass_rel, Panel_cam_flg_pos_acy_ass_rel, pos_acy, pos_acy_vel,
          pos_acy_acc);
    PageControl_cam_set->setCurrentIndex(1);  // the acyclic tab first

    connect(modo_sgancio_inx->box, qOverload<int>(&QComboBox::currentIndexChanged), this,
            [this](int) { ComboBox_modo_sgancio_inxChange(); });
    connect(modo_sgancio_acy->box, qOverload<int>(&QComboBox::currentIndexChanged), this,
            [this](int) { ComboBox_modo_sgancio_acyChange(); });
    connect(pos_inx_ass_rel->box, qOverload<int>(&QComboBox::currentIndexChanged), this,
            [this](int) { ComboBox_pos_inx_ass_relChange(); });
    connect(pos_acy_ass_rel->box, qOverload<int>(&QComboBox::currentIndexChanged), this,
            [this](int) { ComboBox_pos_acy_ass_relChange(); });
    // A sheet shown again shows its editors' values again.
    connect(PageControl_modo_sgancio_inx, &QTabWidget::currentChanged, this, [this](int i) {
        if (i == 0)
            dec_inx_sgx->show_value();
        else
            for (Kx2fb_edit* e : {pos_inx, pos_inx_vel, pos_inx_acc})
                e->show_value();
    });
    connect(PageControl_modo_sgancio_acy, &QTabWidget::currentChanged, this, [this](int i) {
        if (i == 0)
            dec_acy_sgx->show_value();
        else
            for (Kx2fb_edit* e : {pos_acy, pos_acy_vel, pos_acy_acc})
                e->show_value();
    });
    finish_layout();
    fit_height();
}

void TKX2Frame_mdb_cam_sga::show_sheets()
{
    sheet_by_type(PageControl_modo_sgancio_inx, KX2fb_word(image, OFF_TYPE_INX));
    sheet_by_type(PageControl_modo_sgancio_acy, KX2fb_word(image, OFF_TYPE_ACY));
}

void TKX2Frame_mdb_cam_sga::show_flags()
{
    const QString w = KX2page_hex_word(KX2fb_word(image, OFF_FLAGS));
    ui_set_caption(Panel_cam_flg_pos_inx_ass_rel, w);
    ui_set_caption(Panel_cam_flg_pos_acy_ass_rel, w);
}

void TKX2Frame_mdb_cam_sga::ComboBox_modo_sgancio_inxChange()
{
    if (!filling() && modo_sgancio_inx->store())
        show_sheets();
}

void TKX2Frame_mdb_cam_sga::ComboBox_modo_sgancio_acyChange()
{
    if (!filling() && modo_sgancio_acy->store())
        show_sheets();
}

void TKX2Frame_mdb_cam_sga::ComboBox_pos_inx_ass_relChange()
{
    if (!filling() && pos_inx_ass_rel->store())
        show_flags();
}

void TKX2Frame_mdb_cam_sga::ComboBox_pos_acy_ass_relChange()
{
    if (!filling() && pos_acy_ass_rel->store())
        show_flags();
}

void TKX2Frame_mdb_cam_sga::tick()
{
    if (image != 0 || !KX2fb_mdb_bus(0))
        return;
    if (KX2page_refresh_allowed()) {
        bool types = false, flags = false;
        {
            std::lock_guard<std::mutex> g(kx2::L().data_lock);
            types |= modo_sgancio_inx->take_polled();
            types |= modo_sgancio_acy->take_polled();
            flags |= pos_inx_ass_rel->take_polled();
            flags |= pos_acy_ass_rel->take_polled();
            for (Kx2fb_edit* e : editors(this))
                e->update_from_drive();
        }
        if (types)
            show_sheets();
        if (flags) {
            Filling guard(this);
            pos_inx_ass_rel->select();
            pos_acy_ass_rel->select();
            show_flags();
        }
    }
    KX2fb_poll(obj_list, 19, last_request, KX2FB_SPACING);
}

void TKX2Frame_mdb_cam_sga::refresh_all()
{
    TKX2Frame_fbus::refresh_all();
    last_request = std::uint32_t(clock_now_ms());
}

void TKX2Frame_mdb_cam_sga::show_values()
{
    Filling guard(this);
    for (Kx2fb_combo* c : {modo_sgancio_inx, modo_sgancio_acy, pos_inx_ass_rel, pos_acy_ass_rel})
        c->select();
    show_flags();
    show_sheets();
    for (Kx2fb_edit* e : editors(this))
        e->show_value();
    if (image == 0 && KX2fb_mdb_bus(0))
        KX2page_resolve(obj_list, 19);
    start_timer(KX2PAGE_TIMER_MS);
}

void TKX2Frame_mdb_cam_sga::set_texts()
{
    GroupBox_camma_sgancio->setTitle(msg3(txt_title));
    PageControl_cam_set->setTabText(0, msg3(txt_cyclic));
    PageControl_cam_set->setTabText(1, msg3(txt_acyclic));
    GroupBox_sgancio_dec_speed_inx->setTitle(msg3(txt_dec));
    GroupBox_sgancio_dec_speed_acy->setTitle(msg3(txt_dec));
    GroupBox_dati_pos_inx->setTitle(msg3(txt_pos));
    GroupBox_dati_pos_acy->setTitle(msg3(txt_pos));
    {
        Filling guard(this);
        for (Kx2fb_combo* c : {modo_sgancio_inx, modo_sgancio_acy, pos_inx_ass_rel, pos_acy_ass_rel})
            c->fill();
    }
    if (!KX2fb_mdb_bus(image))
        return;
    modo_sgancio_inx->label_text(image, txt_type);
    modo_sgancio_acy->label_text(image, txt_type);
    pos_inx_ass_rel->label_text(image, txt_pos_kind);
    pos_acy_ass_rel->label_text(image, txt_pos_kind);
    for (Kx2fb_edit* e : editors(this))
        e->set_caption_par(image);
}

void TKX2Frame_mdb_cam_sga::set_edit_state(std::uint8_t)
{
    if (image != 0 || !KX2fb_mdb_bus(0))
        return;
    const std::uint8_t e = Qx.kx2.app.edit_state;
    for (Kx2fb_combo* c : {modo_sgancio_inx, modo_sgancio_acy, pos_inx_ass_rel, pos_acy_ass_rel})
        c->set_state(e);
    for (Kx2fb_edit* ed : editors(this))
        ed->set_state_color(e);
}

Vpage* KX2mdb_cam_sga_make(const _Page_Node*, int image) { return new TKX2Frame_mdb_cam_sga(image); }
