// Modbus cam sync and phase-shift page.
#include "kx2/fieldbus/KX2Frm_mdb_cam_set.h"

#include <QBoxLayout>
#include <QSignalBlocker>
#include <mutex>

#include "controls/Pagestyle.h"
#include "controls/Utxgraph.h"
#include "core/Clock.h"
#include "core/Linkedit.h"
#include "core/Utx.h"
#include "link/Comx.h"
#include "model/Kx2rt.h"
#include "platform/Uix.h"

namespace {

constexpr std::size_t OFF_FLAGS = 3164, OFF_SHIFT = 1456, OFF_SHIFT_VEL = 1460, OFF_SHIFT_ACC = 1462,
                      OFF_SYNC_CTRL = 3112, OFF_PHASE_SYNC = 3108;
constexpr unsigned BIT_SYNC = 3, BIT_SLAVE_MOD = 4;
constexpr double MAX_PHASE = 4194303.0;

std::uint8_t* rt_bytes(void* p) { return static_cast<std::uint8_t*>(p); }
_Obj_Item rt_lo(void* v, void* l) { return KX2fb_rt_item(v, l); }
_Obj_Item rt_hi(void* v, void* l) { return KX2fb_rt_item(rt_bytes(v) + 2, rt_bytes(l) + 2); }

_Obj_Item obj_list[15] = {
    KX2page_item(OFF_FLAGS),
    KX2page_item(OFF_PHASE_SYNC),
    KX2page_item(OFF_PHASE_SYNC + 2),
    KX2page_item(OFF_SYNC_CTRL),
    KX2page_item(OFF_SYNC_CTRL + 2),
    KX2page_item(OFF_SHIFT),
    KX2page_item(OFF_SHIFT + 2),
    KX2page_item(OFF_SHIFT_VEL),
    KX2page_item(OFF_SHIFT_ACC),
    rt_lo(&KX2rt.phase_sync_meas, &KX2rt.phase_sync_meas_l),
    rt_hi(&KX2rt.phase_sync_meas, &KX2rt.phase_sync_meas_l),
    rt_lo(&KX2rt.mdb_0305, &KX2rt.mdb_0305_l),
    rt_hi(&KX2rt.mdb_0305, &KX2rt.mdb_0305_l),
    rt_lo(&KX2rt.slave_module_meas, &KX2rt.slave_module_meas_l),
    rt_hi(&KX2rt.slave_module_meas, &KX2rt.slave_module_meas_l),
};

Msg3 txt_title = {"Sync/Sfasa", "Sync/Shift", "Sync/D\u00e9calage"};
Msg3 txt_sync = {"Sincronismo", "Synchronism", "Synchronism"};
Msg3 txt_shift = {"Sfasamento Pos/Vel", "Phase Shift Pos/Vel", "D\u00e9phasage Pos/Vit"};
Msg3 txt_slave = {"Modulo slave", "Slave module", "Slave module"};
Msg3 txt_enable_sync = {"Abilita Sincronismo", "Enable Synchronism", "Eanble Synchronism"};
Msg3 txt_enable_slave = {"Correz. mod. slave", "Correc. slave mod.", "Mod. esclave de correc."};
Msg3 txt_send = {"Invia sfasamento", "Send phase shift", "Envoyer d\u00e9phasage"};

bool sync_on(int image) { return (KX2fb_word(image, OFF_FLAGS) >> BIT_SYNC) & 1u; }

// Sets one bit of the cam flag word of the image, the other bits kept; image 0 sends
// the whole word.
void set_flag(int image, unsigned bit, bool on)
{
    std::uint8_t* field = KX2page_image(image).raw + OFF_FLAGS;
    std::uint16_t w = KX2fb_word(image, OFF_FLAGS);
    w = std::uint16_t(on ? (w | (1u << bit)) : (w & ~(1u << bit)));
    if (image == 0) {
        link_commit_edit(field, &w, 2);
        KX2com_write_par_cfg(field);
    } else {
        std::memcpy(field, &w, 2);
    }
}

std::vector<Kx2fb_edit*> editors(TKX2Frame_mdb_cam_set* f)
{
    return {f->imp_sfasa, f->sfasa_vel, f->sfasa_acc, f->sync_ctrl_max, f->fase_sync};
}

Upanel* check_row(TKX2Frame_mdb_cam_set* f, QWidget* into, const char* row_name, const char* box_name,
                  const char* on_off_name, const char* flag_name, QCheckBox*& box, QLabel*& on_off, QLabel*& flag)
{
    Upanel* row = f->add_host(into, row_name);
    flag = pagestyle_value_panel(row, flag_name, 60);
    row->addRight(flag);
    on_off = pagestyle_value_panel(row, on_off_name, 50);
    row->addRight(on_off);
    box = new QCheckBox(row);
    box->setObjectName(QString::fromUtf8(box_name));
    row->addRight(box);
    return row;
}

}  // namespace

TKX2Frame_mdb_cam_set::TKX2Frame_mdb_cam_set(int img) : TKX2Frame_fbus(img, 560, 560, "GroupBox_sync_sfasa")
{
    setObjectName(QStringLiteral("TKX2Frame_mdb_cam_set"));
    GroupBox_sync_sfasa = group;

    GroupBox_Sfasamento = add_box(group, "GroupBox_Sfasamento");
    imp_sfasa =
        add_fedit<std::int32_t>(GroupBox_Sfasamento, "FlowPanel_imp_sfasa", OFF_SHIFT, 0, -16777215, 16777215, 0);
    Panel_invia_sfasa = new Upanel(imp_sfasa->host());
    Panel_invia_sfasa->setObjectName(QStringLiteral("Panel_invia_sfasa"));
    Panel_invia_sfasa->setFrameStyle(QFrame::NoFrame);
    BitBtn_invia_sfasamento = new QPushButton(QStringLiteral(">>"), Panel_invia_sfasa);
    BitBtn_invia_sfasamento->setObjectName(QStringLiteral("BitBtn_invia_sfasamento"));
    BitBtn_invia_sfasamento->setFixedWidth(40);
    Panel_invia_sfasa->addRight(BitBtn_invia_sfasamento);
    Panel_invia_sfasa->setFixedWidth(48);
    // right of the editor (the host lays its children out from the right)
    static_cast<QBoxLayout*>(imp_sfasa->host()->layout())->insertWidget(0, Panel_invia_sfasa);
    Panel_invia_sfasa->setVisible(image == 0);
    sfasa_vel = add_fedit<std::uint16_t>(GroupBox_Sfasamento, "FlowPanel_sfasa_vel", OFF_SHIFT_VEL, 0, 1, 200, 70);
    sfasa_acc = add_fedit<std::uint16_t>(GroupBox_Sfasamento, "FlowPanel_sfasa_acc", OFF_SHIFT_ACC, 0, 1, 60000, 70);

    GroupBox_sincronismo = add_box(group, "GroupBox_sincronismo");
    check_row(this, GroupBox_sincronismo, "Panel_enable_sync", "CheckBox_enable_sync", "Panel_enable_sync_on_off",
              "Panel_cam_flg_enable_sync", CheckBox_enable_sync, Panel_enable_sync_on_off, Panel_cam_flg_enable_sync);
    sync_ctrl_max =
        add_fedit<std::uint32_t>(GroupBox_sincronismo, "FlowPanel_sync_ctrl_max", OFF_SYNC_CTRL, 0, 10, MAX_PHASE, 0);
    fase_sync =
        add_fedit<std::uint32_t>(GroupBox_sincronismo, "FlowPanel_fase_sync", OFF_PHASE_SYNC, 0, 0, MAX_PHASE, 0);
    Panel_cam_dat_fase_sync_mis = add_value(GroupBox_sincronismo, "Panel_cam_fase_sync_mis",
                                            "Panel_cam_dat_fase_sync_mis", &Panel_cam_fase_sync_mis);

    GroupBox_mod_slave = add_box(group, "GroupBox_mod_slave");
    check_row(this, GroupBox_mod_slave, "Panel_enable_sync_mod_slave", "CheckBox_enable_sync_mod_slave",
              "Panel_enable_sync_mod_slave_on_off", "Panel_cam_flg_enable_sync_mod_slave",
              CheckBox_enable_sync_mod_slave, Panel_enable_sync_mod_slave_on_off, Panel_cam_flg_enable_sync_mod_slave);
    Panel_mod_slave_mis_dat =
        add_value(GroupBox_mod_slave, "Panel_mod_slave_mis", "Panel_mod_slave_mis_dat", &Panel_mod_slave_mis);

    Panel_mdb_pos_mis_dat = add_value(group, "Panel_mdb_pos_mis_str", "Panel_mdb_pos_mis_dat", &Panel_mdb_pos_mis_str);

    connect(CheckBox_enable_sync, &QCheckBox::clicked, this, [this] { CheckBox_enable_syncClick(); });
    connect(CheckBox_enable_sync_mod_slave, &QCheckBox::clicked, this,
            [this] { CheckBox_enable_sync_mod_slaveClick(); });
    connect(BitBtn_invia_sfasamento, &QPushButton::clicked, this, [this] { BitBtn_invia_sfasamentoClick(); });
    finish_layout();
    fit_height();
}

void TKX2Frame_mdb_cam_set::show_flags()
{
    const std::uint16_t w = KX2fb_word(image, OFF_FLAGS);
    {
        const QSignalBlocker a(CheckBox_enable_sync), b(CheckBox_enable_sync_mod_slave);
        utx_set_on_off(CheckBox_enable_sync, Panel_enable_sync_on_off, (w >> BIT_SYNC) & 1u);
        utx_set_on_off(CheckBox_enable_sync_mod_slave, Panel_enable_sync_mod_slave_on_off, (w >> BIT_SLAVE_MOD) & 1u);
    }
    ui_set_caption(Panel_cam_flg_enable_sync, KX2page_hex_word(w));
    ui_set_caption(Panel_cam_flg_enable_sync_mod_slave, KX2page_hex_word(w));
}

void TKX2Frame_mdb_cam_set::show_phase()
{
    if (image == 0 && sync_on(0)) {
        std::lock_guard<std::mutex> g(kx2::L().data_lock);
        std::memcpy(&KX2rt.phase_sync_meas_l, &KX2rt.phase_sync_meas, 4);
        ui_set_caption(Panel_cam_dat_fase_sync_mis, QString::number(KX2rt_get<std::int32_t>(&KX2rt.phase_sync_meas)));
    } else if (Panel_cam_dat_fase_sync_mis->text() != QString::fromUtf8(KX2FB_DASH5)) {
        ui_set_caption(Panel_cam_dat_fase_sync_mis, QString::fromUtf8(KX2FB_DASH5));
    }
}

void TKX2Frame_mdb_cam_set::CheckBox_enable_syncClick()
{
    if (filling() || !CheckBox_enable_sync->isEnabled())
        return;
    set_flag(image, BIT_SYNC, utx_check_on_off(CheckBox_enable_sync, Panel_enable_sync_on_off) != 0);
    show_flags();
    if (image == 0)
        show_phase();
}

void TKX2Frame_mdb_cam_set::CheckBox_enable_sync_mod_slaveClick()
{
    if (filling() || !CheckBox_enable_sync_mod_slave->isEnabled())
        return;
    set_flag(image, BIT_SLAVE_MOD,
             utx_check_on_off(CheckBox_enable_sync_mod_slave, Panel_enable_sync_mod_slave_on_off) != 0);
    show_flags();
}

// The phase shift is sent again, changed or not; only while the user may change it.
void TKX2Frame_mdb_cam_set::BitBtn_invia_sfasamentoClick()
{
    if (image == 0)
        KX2fb_write_if_writable(KX2page_image(0).raw + OFF_SHIFT);
}

void TKX2Frame_mdb_cam_set::tick()
{
    if (image != 0 || !KX2fb_mdb_bus(0))
        return;
    if (kx2::L().image_flags.load() & IMG_READY) {
        bool flags = false;
        {
            std::lock_guard<std::mutex> g(kx2::L().data_lock);
            if (KX2page_refresh_allowed()) {
                if (KX2fb_polled_word(OFF_FLAGS) != KX2fb_word(0, OFF_FLAGS)) {
                    std::memcpy(KX2page_image(0).raw + OFF_FLAGS, KX2page_landing(OFF_FLAGS), 2);
                    flags = true;
                }
                for (Kx2fb_edit* e : editors(this))
                    e->update_from_drive();
            }
            if (sync_on(0))
                utxgraph_update_value_text(&KX2rt.phase_sync_meas, &KX2rt.phase_sync_meas_l,
                                           Panel_cam_dat_fase_sync_mis, 4);
            utxgraph_update_value_text(&KX2rt.slave_module_meas, &KX2rt.slave_module_meas_l, Panel_mod_slave_mis_dat,
                                       4);
            utxgraph_update_value_text(&KX2rt.mdb_0305, &KX2rt.mdb_0305_l, Panel_mdb_pos_mis_dat, 4);
        }
        if (flags)
            show_flags();
        if (flags || !sync_on(0))
            show_phase();
    }
    KX2fb_poll(obj_list, 15, last_request, KX2FB_SPACING);
}

void TKX2Frame_mdb_cam_set::refresh_all()
{
    TKX2Frame_fbus::refresh_all();
    last_request = std::uint32_t(clock_now_ms());
}

void TKX2Frame_mdb_cam_set::show_values()
{
    Filling guard(this);
    show_flags();
    for (Kx2fb_edit* e : editors(this))
        e->show_value();
    if (image == 1) {
        for (QLabel* l : {Panel_cam_dat_fase_sync_mis, Panel_mod_slave_mis_dat, Panel_mdb_pos_mis_dat})
            ui_set_caption(l, QString::fromUtf8(KX2FB_DASH5));
    } else {
        if (KX2fb_mdb_bus(0))
            KX2page_resolve(obj_list, 15);
        {
            std::lock_guard<std::mutex> g(kx2::L().data_lock);
            std::memcpy(&KX2rt.mdb_0305_l, &KX2rt.mdb_0305, 4);
            std::memcpy(&KX2rt.slave_module_meas_l, &KX2rt.slave_module_meas, 4);
        }
        ui_set_caption(Panel_mdb_pos_mis_dat, QString::number(KX2rt_get<std::int32_t>(&KX2rt.mdb_0305)));
        ui_set_caption(Panel_mod_slave_mis_dat, QString::number(KX2rt_get<std::int32_t>(&KX2rt.slave_module_meas)));
        show_phase();
    }
    start_timer(KX2PAGE_TIMER_MS);
}

void TKX2Frame_mdb_cam_set::set_texts()
{
    GroupBox_sync_sfasa->setTitle(msg3(txt_title));
    GroupBox_sincronismo->setTitle(msg3(txt_sync));
    GroupBox_Sfasamento->setTitle(msg3(txt_shift));
    GroupBox_mod_slave->setTitle(msg3(txt_slave));
    BitBtn_invia_sfasamento->setToolTip(msg3(txt_send));
    if (!KX2fb_mdb_bus(image))
        return;
    utxgraph_set_par_index_text(KX2page_image(image).raw + OFF_FLAGS, CheckBox_enable_sync,
                                msg3(txt_enable_sync).toUtf8().constData(), nullptr, image);
    utxgraph_set_par_index_text(KX2page_image(image).raw + OFF_FLAGS, CheckBox_enable_sync_mod_slave,
                                msg3(txt_enable_slave).toUtf8().constData(), nullptr, image);
    for (Kx2fb_edit* e : editors(this))
        e->set_caption_par(image);
    utxgraph_set_par_label(&KX2rt.phase_sync_meas, Panel_cam_fase_sync_mis, image);
    utxgraph_set_par_label(&KX2rt.slave_module_meas, Panel_mod_slave_mis, image);
    utxgraph_set_par_label(&KX2rt.mdb_0305, Panel_mdb_pos_mis_str, image);
}

void TKX2Frame_mdb_cam_set::set_edit_state(std::uint8_t)
{
    if (image != 0 || !KX2fb_mdb_bus(0))
        return;
    const std::uint8_t e = Qx.kx2.app.edit_state;
    utxgraph_set_par_state(KX2page_image(0).raw + OFF_SHIFT, BitBtn_invia_sfasamento, e);
    utxgraph_set_par_state_label(KX2page_image(0).raw + OFF_FLAGS, CheckBox_enable_sync, Panel_enable_sync_on_off, e);
    utxgraph_set_par_state_label(KX2page_image(0).raw + OFF_FLAGS, CheckBox_enable_sync_mod_slave,
                                 Panel_enable_sync_mod_slave_on_off, e);
    for (Kx2fb_edit* ed : editors(this))
        ed->set_state_color(e);
}

Vpage* KX2mdb_cam_set_make(const _Page_Node*, int image) { return new TKX2Frame_mdb_cam_set(image); }
