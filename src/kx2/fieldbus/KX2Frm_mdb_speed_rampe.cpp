// Modbus ramps page.
#include "kx2/fieldbus/KX2Frm_mdb_speed_rampe.h"

#include <QHBoxLayout>
#include <QPolygon>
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
constexpr std::uint32_t BACKGROUND = 0xF1F9FA;  // red 250, green 249, blue 241
constexpr std::uint32_t DARK_BLUE = 0xA00000;   // red 0, green 0, blue 160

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

void pen(QPainter& p, std::uint32_t colour, int width, Qt::PenStyle style)
{
    p.setPen(QPen(ui_color(colour), width, style));
}
}  // namespace

void KX2mdb_draw_ramp_segment(KX2mdb_canvas& c, std::int32_t x0, std::int32_t y0, std::int32_t xoff, std::int32_t yoff,
                              std::uint8_t direction)
{
    const QPoint to(x0 + xoff, direction == 1 ? y0 - yoff : y0 + yoff + 1);
    if (c.painter)
        c.painter->drawLine(c.pen, to);
    c.pen = to;
}

void KX2mdb_draw_ramp(QImage& picture, std::uint32_t A, std::uint32_t D, std::uint32_t J, std::uint8_t k,
                      std::uint8_t dir, bool s_shape)
{
    const int W = picture.width(), H = picture.height();
    if (W < 40 || H < 40)
        return;
    QPainter p(&picture);
    p.fillRect(0, 0, W, H, ui_color(BACKGROUND));
    KX2mdb_canvas c{&p, QPoint()};
    const int ox = 15, oy = dir == 1 ? H - 15 : 15, a = W - 30, b = H - 30, up = dir == 1 ? -1 : 1;
    // Grid.
    pen(p, CL_SILVER, 1, Qt::DotLine);
    for (int i = 1; i <= 4; ++i) {
        const int y = oy + up * (i * b / 4);
        p.drawLine(ox, y, ox + a, y);
        const int x = ox + i * a / 4;
        c.pen = QPoint(x, oy);
        KX2mdb_draw_ramp_segment(c, x, oy, 0, b, dir);
    }
    // Axes with their arrow heads.
    pen(p, CL_BLACK, 1, Qt::SolidLine);
    p.setBrush(Qt::black);
    p.drawLine(12, oy, ox + a - 3, oy);
    p.drawPolygon(QPolygon({QPoint(ox + a - 3, oy - 3), QPoint(ox + a, oy), QPoint(ox + a - 3, oy + 3)}));
    const int tip = oy + up * b, base = tip - up * 3;
    p.drawLine(ox, oy - up * 3, ox, base);
    p.drawPolygon(QPolygon({QPoint(ox - 3, base), QPoint(ox, tip), QPoint(ox + 3, base)}));
    p.setBrush(Qt::white);

    const int x0 = 18, y0 = oy, w = W - 36, h = H - 35;
    c.pen = QPoint(x0, y0);
    const double acc = A ? A : 1, dec = D ? D : 1;
    double span, scale;
    auto to = [&](double t, double s) {
        KX2mdb_draw_ramp_segment(c, x0, y0, std::int32_t(t * w / span), std::int32_t(h * s / scale), dir);
    };
    auto slope_pen = [&](bool emphasised, bool dotted) {
        if (dotted)
            pen(p, emphasised ? CL_BLUE : DARK_BLUE, 1, Qt::DotLine);
        else
            pen(p, emphasised ? CL_BLUE : DARK_BLUE, emphasised ? 2 : 1, Qt::SolidLine);
    };
    if (!s_shape) {
        const double ta = 1000.0 / acc, td = 1000.0 / dec, cr = 0.2 * (ta + td);
        span = ta + td + cr;
        scale = 1000.0;
        slope_pen(k == 1, false);
        to(ta / 3, 1000.0 / 3);
        slope_pen(k == 1, true);
        to(2 * ta / 3, 2000.0 / 3);
        slope_pen(k == 1, false);
        to(ta, 1000);
        pen(p, CL_BLUE, 1, Qt::DotLine);
        to(ta + cr, 1000);
        slope_pen(k == 2, false);
        to(ta + cr + td / 3, 1000 - 1000.0 / 3);
        slope_pen(k == 2, true);
        to(ta + cr + 2 * td / 3, 1000.0 / 3);
        slope_pen(k == 2, false);
        to(ta + cr + td, 0);
        return;
    }
    const double j = J ? J : 2, u = acc / j, v = dec / j;
    double wa, wd;
    if (acc > dec) {
        wa = 2 * u * (j + 1000) / (2147483648.0 - j);
        wd = (j * u * u + acc * wa - j * v * v) / dec;
    } else {
        wd = 2 * v * (j + 1000) / (2147483648.0 - j);
        wa = (j * v * v + dec * wd - j * u * u) / acc;
    }
    const double T = 2 * (u + v) + wa + wd, cr = 0.1 * T, P = j * u * u + acc * wa;
    span = T + cr;
    scale = P;
    auto jerk_pen = [&] { pen(p, CL_RED, k == 3 ? 2 : 1, Qt::SolidLine); };
    jerk_pen();
    for (int i = 1; i <= 10; ++i) {
        const double t = i * u / 10;
        to(t, j * t * t / 2);
    }
    double s = j * u * u / 2;
    for (int third = 1; third <= 3; ++third) {
        slope_pen(k == 1, third == 2);
        s += acc * wa / 3;
        to(u + third * wa / 3, s);
    }
    const double s2 = s;
    jerk_pen();
    for (int i = 1; i <= 10; ++i) {
        const double r = u - i * u / 10;
        to(u + wa + i * u / 10, s2 + j * u * u / 2 - j * r * r / 2);
    }
    pen(p, CL_BLUE, 1, Qt::DotLine);
    to(2 * u + wa + cr, P);
    jerk_pen();
    for (int i = 1; i <= 10; ++i) {
        const double q = i * v / 10;
        to(2 * u + wa + cr + q, P - j * q * q / 2);
    }
    s = P - j * v * v / 2;
    for (int third = 1; third <= 3; ++third) {
        slope_pen(k == 2, third == 2);
        s -= dec * wd / 3;
        to(2 * u + wa + cr + v + third * wd / 3, s);
    }
    const double s6 = s;
    jerk_pen();
    for (int i = 1; i <= 10; ++i) {
        const double r = v - i * v / 10;
        to(2 * u + wa + v + wd + cr + i * v / 10, s6 - (j * v * v / 2 - j * r * r / 2));
    }
}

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
    KX2mdb_ramp_draw& d = drawing;
    const std::uint32_t acc_cw = u32(image, OFF_ACC_CW), dec_cw = u32(image, OFF_DEC_CW),
                        acc_ccw = u32(image, OFF_ACC_CCW), dec_ccw = u32(image, OFF_DEC_CCW), j = u32(image, OFF_JERK);
    if (acc_cw != d.seen_cw_acc || dec_cw != d.seen_cw_dec) {
        d.emphasis = acc_cw == d.seen_cw_acc ? 2 : 1;
        d.direction = 1;
        d.seen_cw_acc = d.acc = acc_cw;
        d.seen_cw_dec = d.dec = dec_cw;
        if (PageControl_rampe->currentIndex() != 0) {
            const QSignalBlocker block(PageControl_rampe);
            PageControl_rampe->setCurrentIndex(0);
        }
    } else if (acc_ccw != d.seen_ccw_acc || dec_ccw != d.seen_ccw_dec) {
        d.emphasis = acc_ccw == d.seen_ccw_acc ? 2 : 1;
        d.direction = 2;
        d.seen_ccw_acc = d.acc = acc_ccw;
        d.seen_ccw_dec = d.dec = dec_ccw;
        if (PageControl_rampe->currentIndex() != 1) {
            const QSignalBlocker block(PageControl_rampe);
            PageControl_rampe->setCurrentIndex(1);
        }
    } else if (j != d.seen_jerk) {
        d.emphasis = 3;
        d.seen_jerk = j;
    } else {
        return;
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
