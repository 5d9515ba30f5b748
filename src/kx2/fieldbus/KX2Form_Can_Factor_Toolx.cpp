// Result dialog of the DS402 factor page.
#include "kx2/fieldbus/KX2Form_Can_Factor_Toolx.h"

#include <QGridLayout>
#include <QVBoxLayout>

#include "controls/Utxgraph.h"
#include "kx2/fieldbus/KX2Frm_CanDS402_Factor.h"
#include "kx2/fieldbus/Kx2fbpage.h"

namespace {

constexpr std::size_t OFF_FACTORS = 1304;

Msg3 txt_caption = {"Risultato calcolo fattori", "Result calculation factors", "Entra\u00eener des facteurs de calcul"};
Msg3 txt_group = {"DS402 Fattori", "DS402 Factors", "DS402 Facteurs"};
Msg3 txt_pos = {"Fattore pos", "Pos factor", "Facteur de pos"};
Msg3 txt_vel = {"Fattore vel enc", "Vel enc factor", "Facteur codeur vit."};
Msg3 txt_acc = {"Fattore accel", "Accel factor", "Facteur d'acc\u00e9l"};

Upanel* factor_panel(QWidget* parent, QVBoxLayout* rows, const char* name, const char* sub1, const char* sub2,
                     const char* n1, const char* n2, QLabel** out)
{
    auto* p = new Upanel(parent);
    p->setObjectName(QString::fromUtf8(name));
    p->setMinimumHeight(30);
    rows->addWidget(p);
    auto* grid_host = new QWidget(parent);
    auto* grid = new QGridLayout(grid_host);
    const char* caps[2] = {sub1, sub2};
    const char* names[2] = {n1, n2};
    for (int k = 0; k < 2; ++k) {
        grid->addWidget(new QLabel(QString::fromUtf8(caps[k]), grid_host), 0, k);
        auto* v = new QLabel(grid_host);
        v->setObjectName(QString::fromUtf8(names[k]));
        v->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        v->setMinimumWidth(140);
        grid->addWidget(v, 1, k);
        out[k] = v;
    }
    rows->addWidget(grid_host);
    return p;
}

}  // namespace

TKX2Form_can_factor_tool::TKX2Form_can_factor_tool(QWidget* owner) : TKX2Form_fct_tool(owner)
{
    setObjectName(QStringLiteral("TKX2Form_can_factor_tool"));
    GroupBox_DS402_Factor = new QGroupBox(this);
    GroupBox_DS402_Factor->setObjectName(QStringLiteral("GroupBox_DS402_Factor"));
    auto* g = new QVBoxLayout(GroupBox_DS402_Factor);
    Panel_position_factor = factor_panel(GroupBox_DS402_Factor, g, "Panel_position_factor", "Num", "Feed",
                                         "Panel_position_factor_num", "Panel_position_factor_feed", values);
    Panel_vel_enc_factor = factor_panel(GroupBox_DS402_Factor, g, "Panel_vel_enc_factor", "Num", "Div",
                                        "Panel_vel_enc_factor_num", "Panel_vel_enc_factor_div", values + 2);
    Panel_accel_factor = factor_panel(GroupBox_DS402_Factor, g, "Panel_accel_factor", "Num", "Div",
                                      "Panel_accel_factor_num", "Panel_accel_factor_div", values + 4);
    rows->insertWidget(0, GroupBox_DS402_Factor);
    FormShow();
}

void TKX2Form_can_factor_tool::set_captions(int i)
{
    setWindowTitle(msg3(txt_caption));
    GroupBox_DS402_Factor->setTitle(msg3(txt_group));
    Msg3* texts[3] = {&txt_pos, &txt_vel, &txt_acc};
    Upanel* panels[3] = {Panel_position_factor, Panel_vel_enc_factor, Panel_accel_factor};
    for (int q = 0; q < 3; ++q)
        utxgraph_set_par_index_text(KX2page_image(i).raw + OFF_FACTORS + 8 * q, panels[q],
                                    msg3(*texts[q]).toUtf8().constData(), nullptr, i);
}

void TKX2Form_can_factor_tool::redraw_page(int image) { KX2can_factor_refresh(image); }

bool TKX2Form_can_factor_tool::redraw_page_after_send() const { return (Qx.kx2.app.edit_state & 0x08) != 0; }
