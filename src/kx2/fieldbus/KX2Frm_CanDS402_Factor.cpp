// CANopen (and EtherCAT) DS402 factor page.
#include "kx2/fieldbus/KX2Frm_CanDS402_Factor.h"

#include <QDir>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QSignalBlocker>
#include <mutex>

#include "controls/Pagestyle.h"
#include "controls/Utxgraph.h"
#include "core/Utx.h"
#include "factor/Factor_tool.h"
#include "kx2/fieldbus/KX2Form_Can_Factor_Toolx.h"
#include "link/Busx.h"
#include "link/Comx.h"
#include "platform/Uix.h"

namespace {

constexpr std::size_t OFF_POS_NUM = 1304, OFF_POLARITY = 7153;
constexpr unsigned BIT_POS = 7, BIT_VEL = 6;

_Obj_Item obj_list[7] = {
    KX2page_item(1304), KX2page_item(1308), KX2page_item(1312),         KX2page_item(1316),
    KX2page_item(1320), KX2page_item(1324), KX2page_item(OFF_POLARITY),
};

Msg3 txt_factors = {"DS402 Fattori", "DS402 Factors", "DS402 Facteurs"};
Msg3 txt_pos_factor = {"Fattore pos", "Pos factor", "Facteur de pos"};
Msg3 txt_vel_factor = {"Fattore vel enc", "Vel enc factor", "Facteur codeur vit."};
Msg3 txt_acc_factor = {"Fattore accel", "Accel factor", "Facteur d'acc\u00e9l"};
Msg3 txt_position = {"Posizione", "Position", "Position"};
Msg3 txt_velocity = {"Velocit\u00e0", "Velocity", "Vitesse"};

TKX2Frame_CanDS402_Factor* frames[2] = {};

QString polarity_hex(std::uint8_t v)
{
    return QString::number(v, 16).rightJustified(2, QLatin1Char('0')).toUpper() + "h";
}

}  // namespace

TKX2Frame_CanDS402_Factor* TKX2Frame_CanDS402_Factor::frame(int image)
{
    return KX2page_valid_image(image) ? frames[image] : nullptr;
}

TKX2Frame_CanDS402_Factor::TKX2Frame_CanDS402_Factor(int img)
    : TKX2Frame_fct_page(img, "GroupBox_DS402_Factor_page", "GroupBox_DS402_Factor")
{
    setObjectName(QStringLiteral("TKX2Frame_CanDS402_Factor"));
    frames[image] = this;
    GroupBox_DS402_Factor = factor_box;

    static const char* const factor_hosts[6] = {"FlowPanel_position_factor_num", "FlowPanel_position_factor_feed",
                                                "FlowPanel_vel_enc_factor_num",  "FlowPanel_vel_enc_factor_div",
                                                "FlowPanel_accel_factor_num",    "FlowPanel_accel_factor_div"};
    Upanel** captions[3] = {&Panel_position_factor, &Panel_vel_enc_factor, &Panel_accel_factor};
    static const char* const caption_names[3] = {"Panel_position_factor", "Panel_vel_enc_factor", "Panel_accel_factor"};
    for (int q = 0; q < 3; ++q) {
        *captions[q] = add_host(GroupBox_DS402_Factor, caption_names[q]);
        (*captions[q])->setFrameStyle(QFrame::NoFrame);
        for (int k = 0; k < 2; ++k)
            factors[2 * q + k] = add_fedit<std::uint32_t>(GroupBox_DS402_Factor, factor_hosts[2 * q + k],
                                                          OFF_POS_NUM + 8 * q + 4 * k, 0, k, 4294967295.0, 120);
    }

    GroupBox_polarity = add_box(GroupBox_DS402_Factor, "GroupBox_polarity");
    struct Pol {
        const char *row, *box, *panel;
        QCheckBox** check;
        QLabel** on_off;
        unsigned bit;
    } pols[2] = {
        {"Panel_polarity_pos_row", "CheckBox_polarity_pos", "Panel_polarity_pos", &CheckBox_polarity_pos,
         &Panel_polarity_pos, BIT_POS},
        {"Panel_polarity_vel_row", "CheckBox_polarity_vel", "Panel_polarity_vel", &CheckBox_polarity_vel,
         &Panel_polarity_vel, BIT_VEL},
    };
    for (Pol& p : pols) {
        Upanel* row = add_host(GroupBox_polarity, p.row);
        row->setFrameStyle(QFrame::NoFrame);
        // Right to left: the on/off panel, then its check box beside it.
        *p.on_off = pagestyle_value_panel(row, p.panel, 50);
        row->addRight(*p.on_off);
        *p.check = new QCheckBox(row);
        (*p.check)->setObjectName(QString::fromUtf8(p.box));
        row->addRight(*p.check);
        const unsigned bit = p.bit;
        connect(*p.check, &QCheckBox::clicked, this, [this, bit] { CheckBox_polarityClick(bit); });
    }
    {
        Upanel* row = add_host(GroupBox_polarity, "Panel_polarity_dat_row");
        row->setFrameStyle(QFrame::NoFrame);
        Panel_polarity_dat = pagestyle_value_panel(row, "Panel_polarity_dat", 60);
        row->addRight(Panel_polarity_dat);
    }

    finish_layout();
    fit_height();
}

TKX2Frame_CanDS402_Factor::~TKX2Frame_CanDS402_Factor()
{
    if (frames[image] == this)
        frames[image] = nullptr;
}

void TKX2Frame_CanDS402_Factor::factor_refresh()
{
    Filling guard(this);
    for (Kx2fb_edit* e : factors)
        e->show_value();
    const std::uint8_t pol = KX2page_image(image).raw[OFF_POLARITY];
    {
        const QSignalBlocker b1(CheckBox_polarity_pos), b2(CheckBox_polarity_vel);
        utx_set_on_off(CheckBox_polarity_pos, Panel_polarity_pos, (pol >> BIT_POS) & 1);
        utx_set_on_off(CheckBox_polarity_vel, Panel_polarity_vel, (pol >> BIT_VEL) & 1);
    }
    Panel_polarity_dat->setText(polarity_hex(pol));
}

void TKX2Frame_CanDS402_Factor::show_values()
{
    Filling guard(this);
    factor_refresh();
    show_shared_values();
    if (image == 0 && coe_bus())
        KX2page_resolve(obj_list, 7);
    start_timer(KX2PAGE_TIMER_MS);
    // The application's sheet and the captions decide how high the rows are.
    fit_height();
}

void TKX2Frame_CanDS402_Factor::set_texts()
{
    Filling guard(this);
    GroupBox_DS402_Factor->setTitle(msg3(txt_factors));
    group->setTitle(msg3(txt_factors));
    Msg3* factor_texts[3] = {&txt_pos_factor, &txt_vel_factor, &txt_acc_factor};
    Upanel* factor_panels[3] = {Panel_position_factor, Panel_vel_enc_factor, Panel_accel_factor};
    // The page may outlive its fieldbus (the drive changed it): no objects to name then.
    for (int q = 0; q < 3 && coe_bus(); ++q) {
        utxgraph_set_par_index_text(KX2page_image(image).raw + OFF_POS_NUM + 8 * q, factor_panels[q],
                                    msg3(*factor_texts[q]).toUtf8().constData(), nullptr, image);
        factors[2 * q]->set_caption_par(image);
        factors[2 * q + 1]->set_caption_par(image);
    }
    if (coe_bus())
        utxgraph_set_par_label(KX2page_image(image).raw + OFF_POLARITY, GroupBox_polarity, image);
    CheckBox_polarity_pos->setText(msg3(txt_position));
    CheckBox_polarity_vel->setText(msg3(txt_velocity));
    set_shared_texts();
}

void TKX2Frame_CanDS402_Factor::set_edit_state(std::uint8_t)
{
    if (image != 0 || !coe_bus())
        return;
    const std::uint8_t e = Qx.kx2.app.edit_state;
    for (Kx2fb_edit* f : factors)
        f->set_state_color(e);
    utxgraph_set_par_state(KX2page_image(0).raw + OFF_POLARITY, CheckBox_polarity_vel, e);
    utxgraph_set_par_state(KX2page_image(0).raw + OFF_POLARITY, CheckBox_polarity_pos, e);
    utxgraph_set_par_label_state(KX2page_image(0).raw + 1304, Panel_position_factor, e);
    utxgraph_set_par_label_state(KX2page_image(0).raw + 1312, Panel_vel_enc_factor, e);
    utxgraph_set_par_label_state(KX2page_image(0).raw + 1320, Panel_accel_factor, e);
}

void TKX2Frame_CanDS402_Factor::tick()
{
    if (image != 0 || !coe_bus())
        return;
    if (KX2page_refresh_allowed()) {
        std::lock_guard<std::mutex> g(kx2::L().data_lock);
        for (Kx2fb_edit* e : factors)
            e->update_from_drive();
        const std::uint8_t polled = *KX2page_landing(OFF_POLARITY);
        if (polled != KX2page_image(0).raw[OFF_POLARITY]) {
            KX2page_image(0).raw[OFF_POLARITY] = polled;
            Filling guard(this);
            const QSignalBlocker b1(CheckBox_polarity_pos), b2(CheckBox_polarity_vel);
            utx_set_on_off(CheckBox_polarity_pos, Panel_polarity_pos, (polled >> BIT_POS) & 1);
            utx_set_on_off(CheckBox_polarity_vel, Panel_polarity_vel, (polled >> BIT_VEL) & 1);
            Panel_polarity_dat->setText(polarity_hex(polled));
        }
    }
    KX2fb_poll(obj_list, 7, last_request, KX2FB_SPACING);
}

void TKX2Frame_CanDS402_Factor::CheckBox_polarityClick(unsigned bit)
{
    QCheckBox* box = bit == BIT_POS ? CheckBox_polarity_pos : CheckBox_polarity_vel;
    QLabel* panel = bit == BIT_POS ? Panel_polarity_pos : Panel_polarity_vel;
    if (filling() || !box->isEnabled())
        return;
    const bool on = utx_check_on_off(box, panel) != 0;
    std::uint8_t* field = KX2page_image(image).raw + OFF_POLARITY;
    const std::uint8_t v = std::uint8_t(on ? (*field | (1u << bit)) : (*field & ~(1u << bit)));
    if (image == 0) {
        link_commit_edit(field, &v, 1);
        KX2com_write_par_cfg(field);
    } else {
        *field = v;
    }
    Panel_polarity_dat->setText(polarity_hex(v));
}

void TKX2Frame_CanDS402_Factor::BitBtn_calcola_fattoriClick()
{
    TKX2Form_can_factor_tool dialog(window());
    dialog.exec();
}

void KX2can_show_factor_page(int image)
{
    if (auto* f = TKX2Frame_CanDS402_Factor::frame(image))
        f->show_values();
}

void KX2can_show_factor_fields(int image)
{
    if (auto* f = TKX2Frame_CanDS402_Factor::frame(image))
        f->mech->show_fields();
}

void KX2can_factor_refresh(int image)
{
    if (auto* f = TKX2Frame_CanDS402_Factor::frame(image))
        f->factor_refresh();
}

Vpage* KX2can_factor_make(const _Page_Node*, int image) { return new TKX2Frame_CanDS402_Factor(image); }
