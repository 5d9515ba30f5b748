// Modbus ramps page.
#include "kx2/fieldbus/KX2Frm_mdb_speed_rampe.h"

#include <QHBoxLayout>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <mutex>

#include "controls/Utxgraph.h"
#include "core/Utx.h"
#include "kx2/blocks/Kx2blocks_view.h"
#include "link/Comx.h"
#include "platform/Uix.h"

namespace {

constexpr std::size_t OFF_ACC_CW = 1568, OFF_DEC_CW = 1572, OFF_ACC_CCW = 1576, OFF_DEC_CCW = 1580, OFF_JERK = 1584,
                      OFF_FLAGS = 1590;
constexpr unsigned BIT_RAMPS = 3, BIT_S = 4;

_Obj_Item obj_list[11] = {
    KX2page_item(OFF_ACC_CW),  KX2page_item(OFF_ACC_CW + 2),  KX2page_item(OFF_DEC_CW),  KX2page_item(OFF_DEC_CW + 2),
    KX2page_item(OFF_ACC_CCW), KX2page_item(OFF_ACC_CCW + 2), KX2page_item(OFF_DEC_CCW), KX2page_item(OFF_DEC_CCW + 2),
    KX2page_item(OFF_JERK),    KX2page_item(OFF_JERK + 2),    KX2page_item(OFF_FLAGS),
};

Msg3 txt_title = {"Rampe", "Ramps", "Rampes"};
Msg3 txt_type_s = {"Tipo S", "Type S", "Type S"};
Msg3 txt_enable_s = {"Abilita Rampe S", "Enable Ramp S", "Activer Rampes S"};
Msg3 txt_enable = {"Abilita Rampe", "Enable Ramp", "Activer Rampes"};

constexpr double MAX32 = 2147483647.0;

std::uint32_t u32(int image, std::size_t offset)
{
    std::uint32_t v;
    std::memcpy(&v, KX2page_image(image).raw + offset, 4);
    return v;
}

bool flag(int image, unsigned bit) { return (KX2fb_word(image, OFF_FLAGS) >> bit) & 1u; }

void show_words(TKX2Frame_mdb_speed_rampe* f)
{
    const QString w = KX2page_hex_word(KX2fb_word(f->image, OFF_FLAGS));
    ui_set_caption(f->Panel_par_cm_vel_flg_dat_enable_rampe, w);
    ui_set_caption(f->Panel_par_cm_vel_flg_dat_enable_rampe_S, w);
}

void set_checks(TKX2Frame_mdb_speed_rampe* f)
{
    utx_set_on_off(f->CheckBox_enable_rampe, f->Panel_enable_rampe_on_off, flag(f->image, BIT_RAMPS));
    utx_set_on_off(f->CheckBox_enable_rampe_S, f->Panel_enable_rampe_S_on_off, flag(f->image, BIT_S));
}

// Check box, its On/Off panel and the word panel in one sunken row.
QCheckBox* on_off_row(QWidget* into, const char* row_name, const char* box_name, const char* on_off_name,
                      const char* word_name, QLabel** on_off, QLabel** word)
{
    auto* row = new QFrame(into);
    row->setObjectName(QString::fromUtf8(row_name));
    row->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    row->setFont(ui_arial_px(15));
    ui_set_font_color(row, CL_BLACK);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(6, 2, 6, 2);
    auto* box = new QCheckBox(row);
    box->setObjectName(QString::fromUtf8(box_name));
    line->addWidget(box, 1);
    *on_off = new QLabel(row);
    (*on_off)->setObjectName(QString::fromUtf8(on_off_name));
    (*on_off)->setMinimumWidth(34);
    line->addWidget(*on_off);
    *word = new QLabel(row);
    (*word)->setObjectName(QString::fromUtf8(word_name));
    (*word)->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    (*word)->setMinimumWidth(60);
    (*word)->setAlignment(Qt::AlignCenter);
    line->addWidget(*word);
    KX2fb_add_row(into, row);
    return box;
}

QWidget* tab(QTabWidget* pages, const char* name, const char* caption)
{
    auto* w = new QWidget;
    w->setObjectName(QString::fromUtf8(name));
    new QVBoxLayout(w);
    pages->addTab(w, QString::fromUtf8(caption));
    return w;
}

}  // namespace

TKX2Frame_mdb_speed_rampe::TKX2Frame_mdb_speed_rampe(int img) : TKX2Frame_fbus(img, 430, 520, "GroupBox_rampe")
{
    setObjectName(QStringLiteral("TKX2Frame_mdb_speed_rampe"));
    GroupBox_rampe = group;
    PageControl_rampe = new QTabWidget(group);
    PageControl_rampe->setObjectName(QStringLiteral("PageControl_rampe"));
    KX2fb_add_row(group, PageControl_rampe);
    TabSheet_rampe_CW = tab(PageControl_rampe, "TabSheet_rampe_CW", "CW");
    TabSheet_rampe_CCW = tab(PageControl_rampe, "TabSheet_rampe_CCW", "CCW");
    TabSheet_rampe_S = tab(PageControl_rampe, "TabSheet_rampe_S", "Tipo S");
    accel_cw = add_fedit<std::uint32_t>(TabSheet_rampe_CW, "FlowPanel_accel_cw", OFF_ACC_CW, 0, 1, MAX32, 100);
    decel_cw = add_fedit<std::uint32_t>(TabSheet_rampe_CW, "FlowPanel_decel_cw", OFF_DEC_CW, 0, 1, MAX32, 100);
    accel_ccw = add_fedit<std::uint32_t>(TabSheet_rampe_CCW, "FlowPanel_accel_ccw", OFF_ACC_CCW, 0, 1, MAX32, 100);
    decel_ccw = add_fedit<std::uint32_t>(TabSheet_rampe_CCW, "FlowPanel_decel_ccw", OFF_DEC_CCW, 0, 1, MAX32, 100);
    CheckBox_enable_rampe_S = on_off_row(TabSheet_rampe_S, "Panel_enable_rampe_S", "CheckBox_enable_rampe_S",
                                         "Panel_enable_rampe_S_on_off", "Panel_par_cm_vel_flg_dat_enable_rampe_S",
                                         &Panel_enable_rampe_S_on_off, &Panel_par_cm_vel_flg_dat_enable_rampe_S);
    jerk = add_fedit<std::uint32_t>(TabSheet_rampe_S, "FlowPanel_jerk", OFF_JERK, 0, 2, MAX32, 100);
    for (QWidget* sheet : {TabSheet_rampe_CW, TabSheet_rampe_CCW, TabSheet_rampe_S})
        static_cast<QVBoxLayout*>(sheet->layout())->addStretch(1);
    Image_ramp = new Uimage(group);
    Image_ramp->setObjectName(QStringLiteral("Image_ramp"));
    Image_ramp->setFixedSize(375, 211);
    KX2fb_add_row(group, Image_ramp);
    CheckBox_enable_rampe = on_off_row(Panel_frm, "Panel_enable_rampe", "CheckBox_enable_rampe",
                                       "Panel_enable_rampe_on_off", "Panel_par_cm_vel_flg_dat_enable_rampe",
                                       &Panel_enable_rampe_on_off, &Panel_par_cm_vel_flg_dat_enable_rampe);
    connect(CheckBox_enable_rampe, &QCheckBox::clicked, this, [this] { CheckBox_enable_rampeClick(); });
    connect(CheckBox_enable_rampe_S, &QCheckBox::clicked, this, [this] { CheckBox_enable_rampe_SClick(); });
    connect(PageControl_rampe, &QTabWidget::currentChanged, this, [this](int i) {
        if (i == 0)
            TabSheet_rampe_CWShow();
        else if (i == 1)
            TabSheet_rampe_CCWShow();
        else
            TabSheet_rampe_SShow();
    });
    finish_layout();
    fit_height();
}

void TKX2Frame_mdb_speed_rampe::draw()
{
    KX2mdb_draw_ramp(Image_ramp->picture(), drawing.acc, drawing.dec, u32(image, OFF_JERK), drawing.emphasis,
                     drawing.direction, flag(image, BIT_S));
    Image_ramp->update();
}

void TKX2Frame_mdb_speed_rampe::change_watch()
{
    const int changed =
        KX2mdb_ramp_check(drawing, {u32(image, OFF_ACC_CW), u32(image, OFF_DEC_CW), u32(image, OFF_ACC_CCW),
                                    u32(image, OFF_DEC_CCW), u32(image, OFF_JERK)});
    if (changed == 0)
        return;
    if (changed < 3 && PageControl_rampe->currentIndex() != changed - 1) {
        const QSignalBlocker block(PageControl_rampe);
        PageControl_rampe->setCurrentIndex(changed - 1);
    }
    draw();
}

void TKX2Frame_mdb_speed_rampe::CheckBox_enable_rampeClick()
{
    if (filling() || !CheckBox_enable_rampe->isEnabled())
        return;
    KX2page_set_bit(image, OFF_FLAGS, BIT_RAMPS, utx_check_on_off(CheckBox_enable_rampe, Panel_enable_rampe_on_off));
    ui_set_caption(Panel_par_cm_vel_flg_dat_enable_rampe, KX2page_hex_word(KX2fb_word(image, OFF_FLAGS)));
    KX2blk_refresh_control();
    if (image == 0)
        KX2com_write_par_cfg(KX2page_image(0).raw + OFF_FLAGS);
}

void TKX2Frame_mdb_speed_rampe::CheckBox_enable_rampe_SClick()
{
    if (filling() || !CheckBox_enable_rampe_S->isEnabled())
        return;
    KX2page_set_bit(image, OFF_FLAGS, BIT_S, utx_check_on_off(CheckBox_enable_rampe_S, Panel_enable_rampe_S_on_off));
    show_words(this);
    drawing.emphasis = 0;
    draw();
    if (image == 0)
        KX2com_write_par_cfg(KX2page_image(0).raw + OFF_FLAGS);
}

void TKX2Frame_mdb_speed_rampe::TabSheet_rampe_CWShow()
{
    accel_cw->show_value();
    decel_cw->show_value();
    drawing.direction = 1;
    drawing.acc = u32(image, OFF_ACC_CW);
    drawing.dec = u32(image, OFF_DEC_CW);
    drawing.emphasis = 0;
    draw();
}

void TKX2Frame_mdb_speed_rampe::TabSheet_rampe_CCWShow()
{
    accel_ccw->show_value();
    decel_ccw->show_value();
    drawing.direction = 2;
    drawing.acc = u32(image, OFF_ACC_CCW);
    drawing.dec = u32(image, OFF_DEC_CCW);
    drawing.emphasis = 0;
    draw();
}

void TKX2Frame_mdb_speed_rampe::TabSheet_rampe_SShow()
{
    jerk->show_value();
    drawing.emphasis = 0;
    draw();
}

void TKX2Frame_mdb_speed_rampe::tick()
{
    if (image != 0)
        return;
    if (KX2page_refresh_allowed()) {
        std::lock_guard<std::mutex> g(kx2::L().data_lock);
        for (Kx2fb_edit* e : {accel_cw, decel_cw, accel_ccw, decel_ccw, jerk})
            e->update_from_drive();
        const bool ramps = KX2page_take_bit(OFF_FLAGS, BIT_RAMPS);
        const bool s_shape = KX2page_take_bit(OFF_FLAGS, BIT_S);
        if (ramps || s_shape) {
            set_checks(this);
            show_words(this);
        }
    }
    if (kx2::L().image_flags.load() & IMG_READY)
        change_watch();
    KX2fb_poll(obj_list, 11, last_request, KX2FB_SPACING);
}

void TKX2Frame_mdb_speed_rampe::show_values()
{
    Filling guard(this);
    for (Kx2fb_edit* e : {accel_cw, decel_cw, accel_ccw, decel_ccw, jerk})
        e->show_value();
    set_checks(this);
    show_words(this);
    KX2mdb_ramp_draw& d = drawing;
    d.seen_cw_acc = u32(image, OFF_ACC_CW);
    d.seen_cw_dec = u32(image, OFF_DEC_CW);
    d.seen_ccw_acc = u32(image, OFF_ACC_CCW);
    d.seen_ccw_dec = u32(image, OFF_DEC_CCW);
    {
        const QSignalBlocker block(PageControl_rampe);
        PageControl_rampe->setCurrentIndex(0);
    }
    d.direction = 1;
    d.acc = d.seen_cw_acc;
    d.dec = d.seen_cw_dec;
    d.emphasis = 0;
    draw();
    if (image == 0)
        KX2page_resolve(obj_list, 11);
    start_timer(KX2PAGE_TIMER_MS);
}

void TKX2Frame_mdb_speed_rampe::set_texts()
{
    GroupBox_rampe->setTitle(msg3(txt_title));
    for (Kx2fb_edit* e : {accel_cw, decel_cw, accel_ccw, decel_ccw, jerk})
        e->set_caption_par(image);
    PageControl_rampe->setTabText(2, msg3(txt_type_s));
    void* word = KX2page_image(image).raw + OFF_FLAGS;
    utxgraph_set_par_index_text(word, CheckBox_enable_rampe_S, msg3(txt_enable_s).toUtf8().constData(), nullptr, image);
    utxgraph_set_par_index_text(word, CheckBox_enable_rampe, msg3(txt_enable).toUtf8().constData(), nullptr, image);
}

void TKX2Frame_mdb_speed_rampe::set_edit_state(std::uint8_t)
{
    if (image != 0)
        return;
    const std::uint8_t e = Qx.kx2.app.edit_state;
    void* word = KX2page_image(0).raw + OFF_FLAGS;
    utxgraph_set_par_state(word, CheckBox_enable_rampe, e);
    utxgraph_set_par_state(word, CheckBox_enable_rampe_S, e);
    for (Kx2fb_edit* ed : {accel_cw, decel_cw, accel_ccw, decel_ccw, jerk})
        ed->set_state_color(e);
}

Vpage* KX2mdb_speed_rampe_make(const _Page_Node*, int image) { return new TKX2Frame_mdb_speed_rampe(image); }
