// Modbus GearBox Mode page.
#include "kx2/fieldbus/KX2Frm_mdb_gearbox.h"

#include <cstring>
#include <QHBoxLayout>
#include <mutex>

#include "controls/Utxgraph.h"
#include "core/Clock.h"
#include "link/Busx.h"
#include "link/Comx.h"
#include "platform/Uix.h"
#include "model/Kx2rt.h"

namespace {

constexpr std::size_t OFF_NUM = 1666, OFF_DEN = 1668, OFF_ENC_TYPE = 1674, OFF_ENC_IMP = 1676, OFF_POS_REACH = 1708,
                      OFF_SHIFT = 1456, OFF_SHIFT_VEL = 1460, OFF_SHIFT_ACC = 1462;

std::uint8_t* rt_bytes(void* p) { return static_cast<std::uint8_t*>(p); }

_Obj_Item obj_list[12] = {
    KX2page_item(OFF_NUM),
    KX2page_item(OFF_DEN),
    KX2page_item(OFF_ENC_TYPE),
    KX2page_item(OFF_ENC_IMP),
    KX2page_item(OFF_ENC_IMP + 2),
    KX2page_item(OFF_SHIFT),
    KX2page_item(OFF_SHIFT + 2),
    KX2page_item(OFF_SHIFT_VEL),
    KX2page_item(OFF_SHIFT_ACC),
    KX2fb_rt_item(&KX2rt.meas_imp_encoder, &KX2rt.meas_imp_encoder_l),
    KX2fb_rt_item(rt_bytes(&KX2rt.meas_imp_encoder) + 2, rt_bytes(&KX2rt.meas_imp_encoder_l) + 2),
    KX2page_item(OFF_POS_REACH),
};

// The DS402 list: one entry per object, the live values last.
_Obj_Item obj_list_402[10] = {
    KX2page_item(OFF_NUM),
    KX2page_item(OFF_DEN),
    KX2page_item(OFF_ENC_TYPE),
    KX2page_item(OFF_ENC_IMP),
    KX2page_item(OFF_SHIFT),
    KX2page_item(OFF_SHIFT_VEL),
    KX2page_item(OFF_SHIFT_ACC),
    KX2fb_rt_item(&KX2rt.meas_imp_encoder, &KX2rt.meas_imp_encoder_l),
    KX2fb_rt_item(&KX2rt.can_6064, &KX2rt.can_6064_l),
    KX2fb_rt_item(&KX2rt.position_error, &KX2rt.position_error_l),
};

Msg3 txt_shift_hint = {"Sfasamento", "Phase Shift", "D\u00e9phasage"};
Msg3 txt_title = {"Asse Elettrico", "GearBox Mode", "Axe \u00c9lectrique"};
Msg3 txt_shift = {"Sfasamento Pos/Vel", "Phase Shift Pos/Vel", "D\u00e9phasage Pos/Vit"};
Msg3 txt_send = {"Invia sfasamento", "Send phase shift", "Envoyer d\u00e9phasage"};
Msg3 items_enc[3] = {
    {"Canale A - B", "Channel A - B", "Canal A - B"},
    {"Frequenza direz.", "Freq. direction", "Fr\u00e9quence direct."},
    {"Impulsi CW/CCW", "Impulses CW/CCW", "Impulsions CW/CCW"},
};

std::vector<Kx2fb_edit*> editors(TKX2Frame_mdb_gearbox* f)
{
    std::vector<Kx2fb_edit*> v{f->ratio_num, f->ratio_den, f->enc_imp,  f->pos_reach,
                               f->imp_sfasa, f->sfasa_vel, f->sfasa_acc};
    std::erase(v, nullptr);
    return v;
}

struct Live {
    void *value, *landing;
    QLabel* panel;
};
std::vector<Live> live_values(TKX2Frame_mdb_gearbox* f)
{
    std::vector<Live> v{{&KX2rt.meas_imp_encoder, &KX2rt.meas_imp_encoder_l, f->Panel_grbx_enc_master_dat}};
    if (f->Panel_pos_mis_dat) {
        v.push_back({&KX2rt.can_6064, &KX2rt.can_6064_l, f->Panel_pos_mis_dat});
        v.push_back({&KX2rt.position_error, &KX2rt.position_error_l, f->Panel_pos_error_dat});
    }
    return v;
}
}  // namespace

TKX2Frame_mdb_gearbox::TKX2Frame_mdb_gearbox(int img) : TKX2Frame_mdb_gearbox(img, false) {}

TKX2Frame_mdb_gearbox::TKX2Frame_mdb_gearbox(int img, bool ds402_twin)
    : TKX2Frame_fbus(img, 470, ds402_twin ? 500 : 560, ds402_twin ? "GroupBox_DS402_GearBox" : "GroupBox_mdb_gearbox"),
      ds402(ds402_twin)
{
    setObjectName(QStringLiteral("TKX2Frame_mdb_gearbox"));
    GroupBox_mdb_gearbox = group;
    group->setTitle(QStringLiteral("GearBox"));
    if (ds402) {
        Panel_pos_mis_dat = add_value(group, "Panel_pos_mis_str", "Panel_pos_mis_dat", &Panel_pos_mis_str);
        Panel_pos_error_dat = add_value(group, "Panel_pos_error_str", "Panel_pos_error_dat", &Panel_pos_error_str);
    }
    Panel_grbx_enc_master_dat =
        add_value(group, "Panel_grbx_enc_master_str", "Panel_grbx_enc_master_dat", &Panel_grbx_enc_master_str);
    ratio_num = add_fedit<std::int16_t>(group, "FlowPanel_grbx_ratio_num", OFF_NUM, 0, -32768, 32767, 80);
    ratio_den = add_fedit<std::uint16_t>(group, "FlowPanel_grbx_ratio_den", OFF_DEN, 0, 1, 32767, 80);
    mode_enc = add_combo(group, "Panel_grbx_mode_enc", "ComboBox_grbx_mode_enc", OFF_ENC_TYPE, -1, items_enc, 3, 170);
    enc_imp =
        add_fedit<std::uint32_t>(group, "FlowPanel_grbx_enc_imp", OFF_ENC_IMP, 0, 100, ds402 ? 65536 : 268435456, 0);
    if (!ds402) {
        pos_reach = add_fedit<std::uint16_t>(group, "FlowPanel_pos_reach", OFF_POS_REACH, 0, 1, 65535, 0);
        ui_set_caption(pos_reach->host(), QStringLiteral("Impulsi pos. raggiunta"));
    }
    GroupBox_Sfasamento = add_box(group, "GroupBox_Sfasamento");
    GroupBox_Sfasamento->setTitle(QStringLiteral("Sfasamento"));
    auto* panel3 = new QWidget(GroupBox_Sfasamento);
    panel3->setObjectName(QStringLiteral("Panel3"));
    auto* row = new QHBoxLayout(panel3);
    row->setContentsMargins(0, 0, 0, 0);
    KX2fb_add_row(GroupBox_Sfasamento, panel3);
    Panel_invia_sfasa = new QWidget(panel3);
    Panel_invia_sfasa->setObjectName(QStringLiteral("Panel_invia_sfasa"));
    auto* button_row = new QHBoxLayout(Panel_invia_sfasa);
    button_row->setContentsMargins(0, 0, 0, 0);
    BitBtn_invia_sfasamento = new QPushButton(QStringLiteral("\u25b6"), Panel_invia_sfasa);
    BitBtn_invia_sfasamento->setObjectName(QStringLiteral("BitBtn_invia_sfasamento"));
    BitBtn_invia_sfasamento->setFixedSize(30, 28);
    button_row->addWidget(BitBtn_invia_sfasamento);
    row->addWidget(Panel_invia_sfasa);
    auto* shift_host = new QWidget(panel3);
    auto* shift_rows = new QVBoxLayout(shift_host);
    shift_rows->setContentsMargins(0, 0, 0, 0);
    row->addWidget(shift_host, 1);
    imp_sfasa = add_fedit<std::int32_t>(shift_host, "FlowPanel_grbx_imp_sfasa", OFF_SHIFT, 0, -16777215, 16777215, 0);
    sfasa_vel = add_fedit<std::uint16_t>(GroupBox_Sfasamento, "FlowPanel_grbx_sfasa_vel", OFF_SHIFT_VEL, 0, 1, 200, 70);
    sfasa_acc =
        add_fedit<std::uint16_t>(GroupBox_Sfasamento, "FlowPanel_grbx_sfasa_acc", OFF_SHIFT_ACC, 0, 1, 60000, 70);
    connect(mode_enc->box, qOverload<int>(&QComboBox::currentIndexChanged), this,
            [this](int) { ComboBox_grbx_mode_encChange(); });
    connect(BitBtn_invia_sfasamento, &QPushButton::clicked, this, [this] { BitBtn_invia_sfasamentoClick(); });
    finish_layout();
    fit_height();
}

void TKX2Frame_mdb_gearbox::ComboBox_grbx_mode_encChange()
{
    if (!filling())
        mode_enc->store();
}

bool TKX2Frame_mdb_gearbox::bus_ok() const
{
    if (!ds402)
        return true;
    return KX2fb_coe_bus(image);
}

// Sends the phase shift again, even unchanged, when the user may change it.
void TKX2Frame_mdb_gearbox::BitBtn_invia_sfasamentoClick()
{
    if (image == 0 && bus_ok())
        KX2fb_write_if_writable(KX2page_image(0).raw + OFF_SHIFT);
}

void TKX2Frame_mdb_gearbox::tick()
{
    if (image != 0 || !bus_ok())
        return;
    if (kx2::L().image_flags.load() & IMG_READY) {
        std::lock_guard<std::mutex> g(kx2::L().data_lock);
        if (KX2page_refresh_allowed()) {
            mode_enc->take_polled();
            for (Kx2fb_edit* e : editors(this))
                e->update_from_drive();
        }
        for (const Live& l : live_values(this))
            utxgraph_update_value_text(l.value, l.landing, l.panel, 4);
    }
    if (ds402)
        KX2fb_poll(obj_list_402, 10, last_request, KX2FB_SPACING);
    else
        KX2fb_poll(obj_list, 12, last_request, KX2FB_SPACING);
}

// Each time the page is shown, the first list read waits one spacing.
void TKX2Frame_mdb_gearbox::refresh_all()
{
    TKX2Frame_fbus::refresh_all();
    Panel_invia_sfasa->setVisible(image == 0);
    last_request = std::uint32_t(clock_now_ms());
}

void TKX2Frame_mdb_gearbox::show_values()
{
    Filling guard(this);
    for (Kx2fb_edit* e : editors(this))
        e->show_value();
    mode_enc->select();
    if (image == 0) {
        if (bus_ok()) {
            if (ds402)
                KX2page_resolve(obj_list_402, 10);
            else
                KX2page_resolve(obj_list, 12);
        }
        std::lock_guard<std::mutex> g(kx2::L().data_lock);
        for (const Live& l : live_values(this)) {
            // the runtime record is packed: its fields are copied, not dereferenced
            ui_set_caption(l.panel, QString::number(KX2rt_get<std::int32_t>(l.value)));
            std::memcpy(l.landing, l.value, sizeof(std::int32_t));
        }
    } else {
        for (const Live& l : live_values(this))
            ui_set_caption(l.panel, QString::fromLatin1(KX2FB_DASH5));
    }
    start_timer(KX2PAGE_TIMER_MS);
}

void TKX2Frame_mdb_gearbox::set_texts()
{
    GroupBox_mdb_gearbox->setTitle(msg3(txt_title));
    if (ds402)
        GroupBox_Sfasamento->setToolTip(msg3(txt_shift_hint));
    else
        GroupBox_Sfasamento->setTitle(msg3(txt_shift));
    BitBtn_invia_sfasamento->setToolTip(msg3(txt_send));
    // The page may outlive its fieldbus (the drive changed it): no objects to name then.
    if (bus_ok()) {
        utxgraph_set_par_label(&KX2rt.meas_imp_encoder, Panel_grbx_enc_master_str, image);
        if (ds402) {
            utxgraph_set_par_label(&KX2rt.can_6064, Panel_pos_mis_str, image);
            utxgraph_set_par_label(&KX2rt.position_error, Panel_pos_error_str, image);
        }
        mode_enc->label(image);
        for (Kx2fb_edit* e : editors(this))
            e->set_caption_par(image);
    }
    {
        Filling guard(this);
        mode_enc->fill();
    }
}

void TKX2Frame_mdb_gearbox::set_edit_state(std::uint8_t)
{
    if (image != 0 || !bus_ok())
        return;
    const std::uint8_t e = Qx.kx2.app.edit_state;
    mode_enc->set_state(e);
    for (Kx2fb_edit* ed : editors(this))
        ed->set_state_color(e);
    BitBtn_invia_sfasamento->setEnabled(utxgraph_par_writable(KX2page_image(0).raw + OFF_SHIFT, e));
}

Vpage* KX2mdb_gearbox_make(const _Page_Node*, int image) { return new TKX2Frame_mdb_gearbox(image); }
