// Modbus (and no-fieldbus) factor page.
#include "kx2/fieldbus/KX2Frm_mdb_factor.h"

#include <QSignalBlocker>
#include <mutex>

#include "controls/Pagestyle.h"
#include "controls/Utxgraph.h"
#include "core/Utx.h"
#include "factor/Factor_tool.h"
#include "kx2/fieldbus/KX2fct_tool.h"
#include "kx2/fieldbus/KX2Form_Mdb_Factor_Toolx.h"
#include "link/Busx.h"
#include "link/Comx.h"
#include "platform/Uix.h"

namespace {

constexpr std::size_t OFF_POS_NUM = 1304, OFF_VEL_FLAGS = 6406, OFF_POS_FLAGS = 1780, OFF_MOTOR_TYPE = 218;

_Obj_Item obj_list[15] = {
    KX2page_item(OFF_VEL_FLAGS), KX2page_item(1304),          KX2page_item(1306),          KX2page_item(1308),
    KX2page_item(1310),          KX2page_item(1312),          KX2page_item(1314),          KX2page_item(1316),
    KX2page_item(1318),          KX2page_item(1320),          KX2page_item(1322),          KX2page_item(1324),
    KX2page_item(1326),          KX2page_item(OFF_VEL_FLAGS), KX2page_item(OFF_POS_FLAGS),
};

Msg3 txt_factors = {"Fattori", "Factors", "Facteurs"};
Msg3 txt_reverse_pos = {"Inverti posizione", "Reverse position", "Inverser position"};
Msg3 txt_reverse_vel = {"Inverti Velocit\u00e0", "Reverse Speed", "Inverser Vitesse"};

TKX2Frame_mdb_factor* frames[2] = {};

QString word_hex(std::uint16_t v) { return QString::number(v, 16).rightJustified(4, QLatin1Char('0')).toUpper() + "h"; }

}  // namespace

struct TKX2Frame_mdb_factor::Flag {
    std::size_t offset;
    QCheckBox* TKX2Frame_mdb_factor::*check;
    QLabel* TKX2Frame_mdb_factor::*on_off;
    QLabel* TKX2Frame_mdb_factor::*word;
};

const TKX2Frame_mdb_factor::Flag& TKX2Frame_mdb_factor::flag(bool velocity) const
{
    static const Flag flags[2] = {
        {OFF_POS_FLAGS, &TKX2Frame_mdb_factor::CheckBox_pos_polarity, &TKX2Frame_mdb_factor::Panel_pos_polarity_on_off,
         &TKX2Frame_mdb_factor::Panel_par_pos_flg_dat_pos_polarity},
        {OFF_VEL_FLAGS, &TKX2Frame_mdb_factor::CheckBox_vel_polarity, &TKX2Frame_mdb_factor::Panel_vel_polarity_on_off,
         &TKX2Frame_mdb_factor::Panel_par_set_flg_dat_vel_polarity},
    };
    return flags[velocity ? 1 : 0];
}

TKX2Frame_mdb_factor* TKX2Frame_mdb_factor::frame(int image)
{
    return KX2page_valid_image(image) ? frames[image] : nullptr;
}

TKX2Frame_mdb_factor::TKX2Frame_mdb_factor(int img)
    : TKX2Frame_fct_page(img, "GroupBox_mdb_factor_page", "GroupBox_mdb_factor")
{
    setObjectName(QStringLiteral("TKX2Frame_mdb_factor"));
    frames[image] = this;
    GroupBox_mdb_factor = factor_box;

    GroupBox_polarity = add_box(GroupBox_mdb_factor, "GroupBox_polarity");
    GroupBox_polarity->setTitle(QStringLiteral("Polarity"));
    struct Row {
        const char *row, *box, *panel, *word;
        QCheckBox** check;
        QLabel **on_off, **hex;
        bool velocity;
    } rows[2] = {
        {"Panel_vel_polarity_row", "CheckBox_vel_polarity", "Panel_vel_polarity_on_off",
         "Panel_par_set_flg_dat_vel_polarity", &CheckBox_vel_polarity, &Panel_vel_polarity_on_off,
         &Panel_par_set_flg_dat_vel_polarity, true},
        {"Panel_pos_polarity_row", "CheckBox_pos_polarity", "Panel_pos_polarity_on_off",
         "Panel_par_pos_flg_dat_pos_polarity", &CheckBox_pos_polarity, &Panel_pos_polarity_on_off,
         &Panel_par_pos_flg_dat_pos_polarity, false},
    };
    for (Row& r : rows) {
        Upanel* row = add_host(GroupBox_polarity, r.row);
        row->setFrameStyle(QFrame::NoFrame);
        // Right to left: the flag word, the on/off panel, then the check box.
        *r.hex = pagestyle_value_panel(row, r.word, 60);
        row->addRight(*r.hex);
        *r.on_off = pagestyle_value_panel(row, r.panel, 50);
        row->addRight(*r.on_off);
        *r.check = new QCheckBox(row);
        (*r.check)->setObjectName(QString::fromUtf8(r.box));
        row->addRight(*r.check);
        const bool velocity = r.velocity;
        connect(*r.check, &QCheckBox::clicked, this, [this, velocity] { polarity_click(velocity); });
    }

    static const char* const hosts[6] = {"FlowPanel_pos_factor_num", "FlowPanel_pos_factor_den",
                                         "FlowPanel_vel_factor_num", "FlowPanel_vel_factor_den",
                                         "FlowPanel_acc_factor_num", "FlowPanel_acc_factor_den"};
    for (int k = 0; k < 6; ++k)
        factors[k] =
            add_fedit<std::uint32_t>(GroupBox_mdb_factor, hosts[k], OFF_POS_NUM + 4 * k, 0, k % 2, 4294967295.0, 120);

    finish_layout();
    fit_height();
}

TKX2Frame_mdb_factor::~TKX2Frame_mdb_factor()
{
    if (frames[image] == this)
        frames[image] = nullptr;
}

void TKX2Frame_mdb_factor::show_flag(bool velocity, std::uint16_t word)
{
    const Flag& f = flag(velocity);
    const QSignalBlocker block(this->*f.check);
    utx_set_on_off(this->*f.check, this->*f.on_off, word & 1);
    (this->*f.word)->setText(word_hex(word));
}

void TKX2Frame_mdb_factor::show_values()
{
    Filling guard(this);
    for (Kx2fb_edit* e : factors)
        e->show_value();
    show_flag(true, KX2fb_word(image, OFF_VEL_FLAGS));
    show_flag(false, KX2fb_word(image, OFF_POS_FLAGS));
    show_shared_values();
    if (image == 0)
        KX2page_resolve(obj_list, 15);
    start_timer(KX2PAGE_TIMER_MS);
    fit_height();
}

void TKX2Frame_mdb_factor::set_texts()
{
    Filling guard(this);
    group->setTitle(msg3(txt_factors));
    GroupBox_mdb_factor->setTitle(msg3(txt_factors));
    set_shared_texts();
    // The page may outlive its fieldbus (the drive changed it): no registers to name then.
    const std::uint16_t bus = KX2page_bus_type(image);
    if (bus != KX2_BUS_NONE && bus != KX2_BUS_MODBUS)
        return;
    for (Kx2fb_edit* e : factors)
        e->set_caption_par(image);
    utxgraph_set_par_index_text(KX2page_image(image).raw + OFF_POS_FLAGS, CheckBox_pos_polarity,
                                msg3(txt_reverse_pos).toUtf8().constData(), nullptr, image);
    utxgraph_set_par_index_text(KX2page_image(image).raw + OFF_VEL_FLAGS, CheckBox_vel_polarity,
                                msg3(txt_reverse_vel).toUtf8().constData(), nullptr, image);
}

void TKX2Frame_mdb_factor::set_edit_state(std::uint8_t)
{
    if (image != 0)
        return;
    const std::uint8_t e = Qx.kx2.app.edit_state;
    for (Kx2fb_edit* f : factors)
        f->set_state_color(e);
    utxgraph_set_par_state(KX2page_image(0).raw + OFF_POS_FLAGS, CheckBox_pos_polarity, e);
    utxgraph_set_par_state(KX2page_image(0).raw + OFF_VEL_FLAGS, CheckBox_vel_polarity, e);
}

void TKX2Frame_mdb_factor::tick()
{
    if (image != 0)
        return;
    if (KX2page_refresh_allowed()) {
        std::lock_guard<std::mutex> g(kx2::L().data_lock);
        for (Kx2fb_edit* e : factors)
            e->update_from_drive();
        for (bool velocity : {true, false}) {
            const std::size_t off = flag(velocity).offset;
            const std::uint16_t polled = KX2fb_polled_word(off);
            std::uint16_t word = KX2fb_word(0, off);
            if ((polled ^ word) & 1) {
                // Only the reversal bit is taken from the drive.
                word = std::uint16_t((word & ~1u) | (polled & 1u));
                std::memcpy(KX2page_image(0).raw + off, &word, 2);
                Filling guard(this);
                show_flag(velocity, word);
            }
        }
    }
    KX2fb_poll(obj_list, 15, last_request, KX2FB_SPACING);
}

void TKX2Frame_mdb_factor::polarity_click(bool velocity)
{
    const Flag& f = flag(velocity);
    QCheckBox* box = this->*f.check;
    if (filling() || !box->isEnabled())
        return;
    const bool on = utx_check_on_off(box, this->*f.on_off) != 0;
    std::uint8_t* field = KX2page_image(image).raw + f.offset;
    std::uint16_t word;
    std::memcpy(&word, field, 2);
    word = std::uint16_t(on ? (word | 1u) : (word & ~1u));
    if (image == 0) {
        link_commit_edit(field, &word, 2);
        KX2com_write_par_cfg(field);
    } else {
        std::memcpy(field, &word, 2);
    }
    (this->*f.word)->setText(word_hex(word));
}

void TKX2Frame_mdb_factor::CheckBox_vel_polarityClick() { polarity_click(true); }
void TKX2Frame_mdb_factor::CheckBox_pos_polarityClick() { polarity_click(false); }

void TKX2Frame_mdb_factor::BitBtn_calcola_fattoriClick()
{
    // A failed computation has shown its overflow box.
    if (!factor_tool_calc_factors(KX2fct_results(), KX2fb_word(image, OFF_MOTOR_TYPE), image))
        return;
    TKX2Form_mdb_factor_tool dialog(window());
    dialog.exec();
}

void KX2mdb_show_factor_page(int image)
{
    if (auto* f = TKX2Frame_mdb_factor::frame(image))
        f->show_values();
}

Vpage* KX2mdb_factor_make(const _Page_Node*, int image) { return new TKX2Frame_mdb_factor(image); }
