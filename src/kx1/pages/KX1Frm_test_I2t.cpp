// KX1 I2t test page.
#include "kx1/pages/KX1Frm_test_I2t.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "controls/MemoUpDwx.h"
#include "core/Messaggi.h"
#include "core/Utx.h"
#include "kx1/KX1main.h"
#include "kx1/KX1page.h"
#include "kx1/pages/KX1Frm_util.h"
#include "link/Sercom.h"
#include "platform/Ucontrols.h"
#include "platform/Uix.h"

namespace {
Msg3 t_group = {"Test I2t", "I2t Test", "I2t Test"};
Msg3 t_switch = {"Abilita Test I2t", "Enable I2t Test", "Activer Test I2t"};
TKX1Frame_test_I2t* frames[2] = {};
std::uint8_t ready = 1;

void switch_click()
{
    TKX1Frame_test_I2t* f = frames[0];
    if (!ready || !f)
        return;
    const bool on = utx_check_on_off(f->CheckBox_test_I2t, f->Panel_test_I2t_on_off) != 0;
    Qx.kx1.link.i2t_test = on ? 1 : 0;
    KX1ser_send_cmd_val(2, on ? 1 : 0);
}

TKX1Frame_test_I2t* make_frame(int image)
{
    auto* f = new TKX1Frame_test_I2t;
    QVBoxLayout* box = nullptr;
    f->frame = kx1pg::make_frame("KX1Frame_test_I2t", "GroupBox_test_I2t", &f->GroupBox_test_I2t, &box);
    auto group = [&](const char* name, const char* caption) {
        auto* g = new QGroupBox(QString::fromUtf8(caption), f->GroupBox_test_I2t);
        g->setObjectName(name);
        box->addWidget(g);
        return new QVBoxLayout(g);
    };
    QVBoxLayout* high = group("GroupBox_corrente_alta", "Corrente Alta");
    f->GroupBox_corrente_alta = static_cast<QGroupBox*>(high->parentWidget());
    QVBoxLayout* low = group("GroupBox_corrente_bassa", "Corrente Bassa");
    f->GroupBox_corrente_bassa = static_cast<QGroupBox*>(low->parentWidget());
    f->FlowPanel_I2t_corr_high = kx1pg::flow_panel(f->GroupBox_corrente_alta, high, "FlowPanel_I2t_corr_high");
    f->FlowPanel_I2t_time_corr_high =
        kx1pg::flow_panel(f->GroupBox_corrente_alta, high, "FlowPanel_I2t_time_corr_high");
    f->FlowPanel_I2t_corr_low = kx1pg::flow_panel(f->GroupBox_corrente_bassa, low, "FlowPanel_I2t_corr_low");
    f->FlowPanel_I2t_time_corr_low = kx1pg::flow_panel(f->GroupBox_corrente_bassa, low, "FlowPanel_I2t_time_corr_low");
    f->edit[0] = kx1pg::edit16(f->FlowPanel_I2t_corr_high, image, KX1_OFF(high_current), 1, 60000, 2, 70);
    f->edit[1] = kx1pg::edit16(f->FlowPanel_I2t_time_corr_high, image, KX1_OFF(high_current_time), 1, 1000, 0, 70);
    f->edit[2] = kx1pg::edit16(f->FlowPanel_I2t_corr_low, image, KX1_OFF(low_current), 1, 60000, 2, 70);
    f->edit[3] = kx1pg::edit16(f->FlowPanel_I2t_time_corr_low, image, KX1_OFF(low_current_time), 1, 1000, 0, 70);
    f->Panel_test_I2t = new QWidget(f->GroupBox_test_I2t);
    f->Panel_test_I2t->setObjectName("Panel_test_I2t");
    auto* h = new QHBoxLayout(f->Panel_test_I2t);
    f->CheckBox_test_I2t = new QCheckBox(f->Panel_test_I2t);
    f->CheckBox_test_I2t->setObjectName("CheckBox_test_I2t");
    f->Panel_test_I2t_on_off = new QLabel(f->Panel_test_I2t);
    f->Panel_test_I2t_on_off->setObjectName("Panel_test_I2t_on_off");
    f->CheckBox_test_I2t->setMinimumWidth(160);
    h->addWidget(f->CheckBox_test_I2t);
    h->addWidget(f->Panel_test_I2t_on_off);
    h->addStretch(1);
    box->addWidget(f->Panel_test_I2t);
    QObject::connect(f->CheckBox_test_I2t, &QCheckBox::clicked, f->frame, [] { switch_click(); });
    return f;
}
}  // namespace

TKX1Frame_test_I2t* KX1test_i2t_frame(int image) { return kx1pg::valid(image) ? frames[image] : nullptr; }

void KX1test_i2t_create(int image, QWidget* parent)
{
    if (!kx1pg::valid(image))
        return;
    ready = 0;
    if (!frames[image])
        frames[image] = make_frame(image);
    kx1page_place(frames[image]->frame, parent);
    KX1test_i2t_show_values(image);
    KX1test_i2t_set_texts(image);
    if (image == 0)
        KX1test_i2t_set_edit_state(Qx.kx1.main.edit_state);
    ready = 1;
}

void KX1test_i2t_destroy(int image)
{
    if (!kx1pg::valid(image) || !frames[image])
        return;
    TKX1Frame_test_I2t* f = frames[image];
    frames[image] = nullptr;
    for (auto* e : f->edit)
        delete e;
    delete f->frame;
    delete f;
}

void KX1test_i2t_show_values(int image)
{
    TKX1Frame_test_I2t* f = KX1test_i2t_frame(image);
    if (!f)
        return;
    const std::uint8_t was = ready;
    ready = 0;
    for (auto* e : f->edit)
        e->show_value();
    f->Panel_test_I2t->setVisible(image == 0);
    if (image == 0)
        utx_set_on_off(f->CheckBox_test_I2t, f->Panel_test_I2t_on_off, Qx.kx1.link.i2t_test.load() != 0);
    ready = was;
}

void KX1test_i2t_set_texts(int image)
{
    TKX1Frame_test_I2t* f = KX1test_i2t_frame(image);
    if (!f)
        return;
    ui_set_caption(f->GroupBox_test_I2t, msg3(t_group));
    for (auto* e : f->edit)
        e->set_caption_par(image);
    f->CheckBox_test_I2t->setText(msg3(t_switch));
}

void KX1test_i2t_set_edit_state(std::uint8_t edit_state)
{
    TKX1Frame_test_I2t* f = frames[0];
    if (!f)
        return;
    for (auto* e : f->edit)
        e->set_state_color(edit_state);
    bool en_a = false, en_b = false;
    std::uint32_t col_a = CL_BLACK, col_b = CL_BLACK;
    KX1main_get_edit_state(edit_state, en_a, en_b, col_a, col_b);
    f->CheckBox_test_I2t->setEnabled(en_a);
    ui_set_font_color(f->CheckBox_test_I2t, col_a);
}

void KX1test_i2t_get_size(int image, _Page_Size* size)
{
    if (TKX1Frame_test_I2t* f = KX1test_i2t_frame(image))
        kx1pg::get_size(f->frame, size);
}
