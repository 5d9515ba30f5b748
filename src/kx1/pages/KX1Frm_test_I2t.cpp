// KX1 I2t test page.
#include "kx1/pages/KX1Frm_test_I2t.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "core/Messaggi.h"
#include "core/Utx.h"
#include "kx1/KX1main.h"
#include "kx1/pages/KX1Frm_util.h"
#include "link/Sercom.h"
#include "platform/Ucontrols.h"
#include "platform/Uix.h"
#include "platform/Uiform.h"

namespace {
Msg3 t_group = {"Test I2t", "I2t Test", "I2t Test"};
Msg3 t_switch = {"Abilita Test I2t", "Enable I2t Test", "Activer Test I2t"};
}  // namespace

KX1test_i2t_page::KX1test_i2t_page(int image) : Vpage(image, KX1)
{
    QVBoxLayout* box = nullptr;
    GroupBox_test_I2t = kx1pg::page_frame(this, "KX1Frame_test_I2t", "GroupBox_test_I2t", &box);
    QVBoxLayout *high, *low;
    GroupBox_corrente_alta = kx1pg::sub_group(GroupBox_test_I2t, box, "GroupBox_corrente_alta", &high);
    GroupBox_corrente_alta->setTitle("Corrente Alta");
    GroupBox_corrente_bassa = kx1pg::sub_group(GroupBox_test_I2t, box, "GroupBox_corrente_bassa", &low);
    GroupBox_corrente_bassa->setTitle("Corrente Bassa");
    FlowPanel_I2t_corr_high = kx1pg::flow_panel(GroupBox_corrente_alta, high, "FlowPanel_I2t_corr_high");
    FlowPanel_I2t_time_corr_high = kx1pg::flow_panel(GroupBox_corrente_alta, high, "FlowPanel_I2t_time_corr_high");
    FlowPanel_I2t_corr_low = kx1pg::flow_panel(GroupBox_corrente_bassa, low, "FlowPanel_I2t_corr_low");
    FlowPanel_I2t_time_corr_low = kx1pg::flow_panel(GroupBox_corrente_bassa, low, "FlowPanel_I2t_time_corr_low");
    edit[0].reset(kx1pg::edit16(FlowPanel_I2t_corr_high, image, KX1_OFF(high_current), 1, 60000, 2, 70));
    edit[1].reset(kx1pg::edit16(FlowPanel_I2t_time_corr_high, image, KX1_OFF(high_current_time), 1, 1000, 0, 70));
    edit[2].reset(kx1pg::edit16(FlowPanel_I2t_corr_low, image, KX1_OFF(low_current), 1, 60000, 2, 70));
    edit[3].reset(kx1pg::edit16(FlowPanel_I2t_time_corr_low, image, KX1_OFF(low_current_time), 1, 1000, 0, 70));
    Panel_test_I2t = ui_named<QWidget>("Panel_test_I2t", GroupBox_test_I2t);
    auto* h = new QHBoxLayout(Panel_test_I2t);
    CheckBox_test_I2t = ui_named<QCheckBox>("CheckBox_test_I2t", Panel_test_I2t);
    Panel_test_I2t_on_off = ui_named<QLabel>("Panel_test_I2t_on_off", Panel_test_I2t);
    CheckBox_test_I2t->setMinimumWidth(160);
    h->addWidget(CheckBox_test_I2t);
    h->addWidget(Panel_test_I2t_on_off);
    h->addStretch(1);
    box->addWidget(Panel_test_I2t);
    connect(CheckBox_test_I2t, &QCheckBox::clicked, this, [this] { switch_click(); });
}

void KX1test_i2t_page::switch_click()
{
    if (filling() || image() != 0)
        return;
    const bool on = utx_check_on_off(CheckBox_test_I2t, Panel_test_I2t_on_off) != 0;
    Qx.kx1.link.i2t_test = on ? 1 : 0;
    KX1ser_send_cmd_val(2, on ? 1 : 0);
}

void KX1test_i2t_page::show_values()
{
    Filling guard(this);
    for (auto& e : edit)
        e->show_value();
    Panel_test_I2t->setVisible(image() == 0);
    if (image() == 0)
        utx_set_on_off(CheckBox_test_I2t, Panel_test_I2t_on_off, Qx.kx1.link.i2t_test.load() != 0);
}

void KX1test_i2t_page::set_texts()
{
    ui_set_caption(GroupBox_test_I2t, msg3(t_group));
    for (auto& e : edit)
        e->set_caption_par(image());
    CheckBox_test_I2t->setText(msg3(t_switch));
}

void KX1test_i2t_page::set_edit_state(std::uint8_t edit_state)
{
    if (image() != 0)
        return;
    for (auto& e : edit)
        e->set_state_color(edit_state);
    bool en_a = false, en_b = false;
    std::uint32_t col_a = CL_BLACK, col_b = CL_BLACK;
    KX1main_get_edit_state(edit_state, en_a, en_b, col_a, col_b);
    CheckBox_test_I2t->setEnabled(en_a);
    ui_set_font_color(CheckBox_test_I2t, col_a);
}

Vpage* KX1test_i2t_make(const _Page_Node*, int image) { return new KX1test_i2t_page(image); }
