// Modbus homing page.
#include "kx2/fieldbus/KX2Frm_mdb_pos_hp.h"

#include <QSignalBlocker>
#include <mutex>

#include "controls/Utxgraph.h"
#include "core/Linkedit.h"
#include "kx2/fieldbus/KX2Frm_CanDS402_Homing.h"
#include "link/Comx.h"
#include "model/Homing.h"
#include "platform/Uix.h"

namespace {

constexpr std::size_t OFF_METHOD = 1640, OFF_SHIFT = 1624, OFF_SEARCH = 1628, OFF_EXIT = 1632, OFF_ACCEL = 1636,
                      OFF_CURRENT = 1642, OFF_TIME = 1644;

// Modbus registers (a 32-bit value as its two registers, low word first).
_Obj_Item list_mdb[11] = {
    KX2page_item(OFF_METHOD),     KX2page_item(OFF_SHIFT),   KX2page_item(OFF_SHIFT + 2), KX2page_item(OFF_SEARCH),
    KX2page_item(OFF_SEARCH + 2), KX2page_item(OFF_EXIT),    KX2page_item(OFF_EXIT + 2),  KX2page_item(OFF_ACCEL),
    KX2page_item(OFF_ACCEL + 2),  KX2page_item(OFF_CURRENT), KX2page_item(OFF_TIME),
};
// Profidrive parameter numbers.
_Obj_Item list_prf[7] = {
    KX2page_item(OFF_METHOD), KX2page_item(OFF_SHIFT),   KX2page_item(OFF_SEARCH), KX2page_item(OFF_EXIT),
    KX2page_item(OFF_ACCEL),  KX2page_item(OFF_CURRENT), KX2page_item(OFF_TIME),
};

Msg3 txt_title = {"Ricerca Origine", "Home Position", "Position Initiale"};
Msg3 txt_speed = {"Velocit\u00e0/Accelerazione", "Velocity/Acceleration", "Vitesse/Acc\u00e9l\u00e9ration"};
Msg3 txt_mech_stop = {"Dati battuta meccanica", "Mechanic stop data", "Donn\u00e9es d'arr\u00eat m\u00e9canique"};

bool modbus_dict(std::uint16_t bus) { return bus == KX2_BUS_NONE || bus == KX2_BUS_MODBUS; }

std::vector<Kx2fb_edit*> editors(TKX2Frame_mdb_pos_hp* f)
{
    return {f->hp_pos, f->vel_search, f->vel_sensor, f->accel_decel, f->hp_cor_bm, f->hp_time_bm};
}

}  // namespace

TKX2Frame_mdb_pos_hp::TKX2Frame_mdb_pos_hp(int img) : TKX2Frame_fbus(img, 560, 390, "GroupBox_pos_hp")
{
    setObjectName(QStringLiteral("TKX2Frame_mdb_pos_hp"));
    GroupBox_pos_hp = group;
    hp_modo = add_combo(group, "Panel_hp_modo", "ComboBox_hp_modo", OFF_METHOD, -1, nullptr, 0, 250);
    hp_pos = add_fedit<std::int32_t>(group, "FlowPanel_hp_pos", OFF_SHIFT, 0, -2147483648.0, 2147483647.0, 0);
    GroupBox_speed_accel = add_box(group, "GroupBox_speed_accel");
    vel_search = add_fedit<std::uint32_t>(GroupBox_speed_accel, "FlowPanel_pos_hp_vel_search", OFF_SEARCH, 0, 1,
                                          2147483647.0, 0);
    vel_sensor =
        add_fedit<std::uint32_t>(GroupBox_speed_accel, "FlowPanel_pos_hp_vel_sensor", OFF_EXIT, 0, 1, 2147483647.0, 0);
    accel_decel = add_fedit<std::uint32_t>(GroupBox_speed_accel, "FlowPanel_pos_hp_accel_decel", OFF_ACCEL, 0, 1,
                                           2147483647.0, 0);
    GroupBox_battura_mec = add_box(group, "GroupBox_battura_mec");
    hp_cor_bm = add_fedit<std::uint16_t>(GroupBox_battura_mec, "FlowPanel_hp_cor_bm", OFF_CURRENT, 1, 10, 950, 70);
    hp_time_bm = add_fedit<std::uint16_t>(GroupBox_battura_mec, "FlowPanel_hp_time_bm", OFF_TIME, 0, 10, 10000, 70);
    connect(hp_modo->box, qOverload<int>(&QComboBox::currentIndexChanged), this,
            [this](int) { ComboBox_hp_modoChange(); });
    finish_layout();
    fit_height();
}

bool TKX2Frame_mdb_pos_hp::own_bus() const
{
    const std::uint16_t t = KX2page_bus_type(image);
    return modbus_dict(t) || t == KX2_BUS_PROFINET || t == KX2_BUS_PROFIBUS;
}

void TKX2Frame_mdb_pos_hp::select_method()
{
    const QSignalBlocker block(hp_modo->box);
    hp_modo->box->setCurrentIndex(KX2get_homing_index(std::int16_t(hp_modo->word())));
}

void TKX2Frame_mdb_pos_hp::ComboBox_hp_modoChange()
{
    const int item = hp_modo->box->currentIndex();
    if (filling() || item < 0)
        return;
    // The list position stands for a code: write the code, never the position.
    const std::int16_t v = std::int16_t(KX2get_homing_method(item));
    std::uint8_t* field = KX2page_image(image).raw + OFF_METHOD;
    if (image == 0) {
        link_commit_edit(field, &v, 2);
        KX2com_write_par_cfg(field);
    } else {
        std::memcpy(field, &v, 2);
    }
}

void TKX2Frame_mdb_pos_hp::show_values()
{
    Filling guard(this);
    select_method();
    for (Kx2fb_edit* e : editors(this))
        e->show_value();
    if (image == 0 && own_bus()) {
        if (modbus_dict(KX2page_bus_type(0)))
            KX2page_resolve(list_mdb, 11);
        else
            KX2page_resolve(list_prf, 7);
    }
    start_timer(KX2PAGE_TIMER_MS);
    fit_height();
}

void TKX2Frame_mdb_pos_hp::set_texts()
{
    Filling guard(this);
    GroupBox_pos_hp->setTitle(msg3(txt_title));
    GroupBox_speed_accel->setTitle(msg3(txt_speed));
    GroupBox_battura_mec->setTitle(msg3(txt_mech_stop));
    {
        const QSignalBlocker block(hp_modo->box);
        hp_modo->box->clear();
        for (int i = 0; i < 36; ++i)
            hp_modo->box->addItem(KX2homing_method_text(i));
    }
    select_method();
    // The page may outlive its fieldbus (the drive changed it): no objects to name then.
    if (!own_bus())
        return;
    hp_modo->label(image);
    for (Kx2fb_edit* e : editors(this))
        e->set_caption_par(image);
}

void TKX2Frame_mdb_pos_hp::set_edit_state(std::uint8_t)
{
    if (image != 0 || !own_bus())
        return;
    const std::uint8_t e = Qx.kx2.app.edit_state;
    hp_modo->set_state(e);
    for (Kx2fb_edit* ed : editors(this))
        ed->set_state_color(e);
}

void TKX2Frame_mdb_pos_hp::tick()
{
    if (image != 0 || !own_bus())
        return;
    if (KX2page_refresh_allowed()) {
        std::lock_guard<std::mutex> g(kx2::L().data_lock);
        if (utxgraph_update_value_text(KX2page_image(0).raw + OFF_METHOD, KX2page_landing(OFF_METHOD), nullptr, 2))
            select_method();
        for (Kx2fb_edit* e : editors(this))
            e->update_from_drive();
    }
    if (modbus_dict(KX2page_bus_type(0)))
        KX2fb_poll(list_mdb, 11, last_request, KX2FB_SPACING);
    else
        KX2fb_poll(list_prf, 7, last_request, KX2FB_SPACING);
}

Vpage* KX2mdb_pos_hp_make(const _Page_Node*, int image) { return new TKX2Frame_mdb_pos_hp(image); }
