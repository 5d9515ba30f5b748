// CANopen (and EtherCAT) DS402 homing page.
#include "kx2/fieldbus/KX2Frm_CanDS402_Homing.h"

#include <QSignalBlocker>
#include <mutex>

#include "controls/Utxgraph.h"
#include "kx2/fieldbus/KX2Frm_CanDS402_Position.h"
#include "link/Busx.h"
#include "link/Comx.h"
#include "model/Homing.h"
#include "model/Kx2rt.h"
#include "platform/Uix.h"

namespace {

constexpr std::size_t OFF_METHOD = 7152, OFF_SHIFT = 1624, OFF_SPEED_SWITCH = 1628, OFF_SPEED_ZERO = 1632,
                      OFF_ACCEL = 1636, OFF_CURRENT = 1642, OFF_TIME = 1644;

_Kx2_Rt& R = KX2rt;

_Obj_Item obj_list[8] = {
    KX2page_item(OFF_METHOD),       KX2page_item(OFF_SHIFT),
    KX2page_item(OFF_SPEED_SWITCH), KX2page_item(OFF_SPEED_ZERO),
    KX2page_item(OFF_ACCEL),        KX2page_item(OFF_CURRENT),
    KX2page_item(OFF_TIME),         KX2fb_rt_item(&R.can_6064, &R.can_6064_l),
};

Msg3 txt_title = {"Ricerca Origine", "Home Position", "Position Initiale"};
Msg3 txt_mech_stop = {"Dati battuta meccanica", "Mechanic stop data", "Donn\u00e9es d'arr\u00eat m\u00e9canique"};

Msg3 method_fixed[7] = {
    {"[-4]-Battuta Mec. CW", "[-4]-Mech. stop CW", "[-4]-Arr\u00eat m\u00e9c. CW"},
    {"[-3]-Battuta Mec. CCW", "[-3]-Mech. stop CCW", "[-3]-Arr\u00eat m\u00e9c. CCW"},
    {"[-2]-Battuta Mec. CW (t.z.)", "[-2]-Mech. stop CW (i.p.)", "[-2]-Arr\u00eat m\u00e9c. CW (i.p.)"},
    {"[-1]-Battuta Mec. CCW (t.z.)", "[-1]-Mech. stop CCW (i.p.)", "[-1]-Arr\u00eat m\u00e9c. CCW (i.p.)"},
    {"0-Niente", "0-No Homing", "0-No Homing"},
    {"1-Fine Corsa CCW (t.z.)", "1-Switch CCW (i.p.)", "1-Switch CCW (i.p.)"},
    {"2-Fine Corsa CW (t.z.)", "2-Switch CW (i.p.)", "2-Switch CW (i.p.)"},
};
Msg3 method_home_ip = {"Sensore Home (t.z.)", "Home Switch (i.p.)", "Home Switch (i.p.)"};
Msg3 method_17 = {"Fine Corsa CCW", "Switch CCW", "Switch CCW"};
Msg3 method_18 = {"Fine Corsa CW", "Switch CW", "Switch CW"};
Msg3 method_home = {"Sensore Home", "Home Switch", "Home Switch"};
Msg3 method_33 = {"Tacca Zero CCW", "Index Pulse CCW", "Index Pulse CCW"};
Msg3 method_34 = {"Tacca Zero CW", "Index Pulse CW", "Index Pulse CW"};
Msg3 method_35 = {"Posizione Attuale", "Current Pos", "Current Pos"};

std::int8_t method_byte(int image) { return std::int8_t(KX2page_image(image).raw[OFF_METHOD]); }

// The list position of a method code, -1 for a code without an item.
int method_item(int code)
{
    for (int i = 0; i < 36; ++i)
        if (KX2homing_methods[i] == code)
            return i;
    return -1;
}

std::vector<Kx2fb_edit*> editors(TKX2Frame_CanDS402_Homing* f)
{
    return {f->hp_pos, f->hp_speed_switch_search, f->hp_speed_zero_search, f->hp_accel, f->hp_cor_bm, f->hp_time_bm};
}

}  // namespace

QString KX2homing_method_text(int item)
{
    if (item < 0 || item >= 36)
        return QString();
    if (item < 7)
        return msg3(method_fixed[item]);
    const int code = KX2homing_methods[item];
    Msg3* text = code <= 14   ? &method_home_ip
                 : code == 17 ? &method_17
                 : code == 18 ? &method_18
                 : code <= 30 ? &method_home
                 : code == 33 ? &method_33
                 : code == 34 ? &method_34
                              : &method_35;
    return QString::number(code) + "-" + msg3(*text);
}

TKX2Frame_CanDS402_Homing::TKX2Frame_CanDS402_Homing(int img) : TKX2Frame_fbus(img, 560, 390, "GroupBox_DS402_Homing")
{
    setObjectName(QStringLiteral("TKX2Frame_CanDS402_Homing"));
    GroupBox_DS402_Homing = group;
    homing_method =
        add_combo(group, "Panel_hp_homing_method", "ComboBox_hp_homing_method", OFF_METHOD, -1, nullptr, 0, 250);
    hp_pos = add_fedit<std::int32_t>(group, "FlowPanel_hp_pos", OFF_SHIFT, 0, -2147483648.0, 2147483647.0, 100);
    hp_speed_switch_search =
        add_fedit<std::uint32_t>(group, "FlowPanel_hp_speed_switch_search", OFF_SPEED_SWITCH, 0, 1, 4294967295.0, 100);
    hp_speed_zero_search =
        add_fedit<std::uint32_t>(group, "FlowPanel_hp_speed_zero_search", OFF_SPEED_ZERO, 0, 1, 4294967295.0, 100);
    hp_accel = add_fedit<std::uint32_t>(group, "FlowPanel_hp_accel", OFF_ACCEL, 0, 1, 4294967295.0, 100);
    GroupBox_battura_mec = add_box(group, "GroupBox_battura_mec");
    hp_cor_bm = add_fedit<std::uint16_t>(GroupBox_battura_mec, "FlowPanel_hp_cor_bm", OFF_CURRENT, 1, 10, 950, 70);
    hp_time_bm = add_fedit<std::uint16_t>(GroupBox_battura_mec, "FlowPanel_hp_time_bm", OFF_TIME, 0, 10, 10000, 70);
    Panel_pos_mis_dat = add_value(group, "Panel_pos_mis_str", "Panel_pos_mis_dat", &Panel_pos_mis_str);
    connect(homing_method->box, qOverload<int>(&QComboBox::currentIndexChanged), this,
            [this](int) { ComboBox_hp_homing_methodChange(); });
    finish_layout();
    fit_height();
}

void TKX2Frame_CanDS402_Homing::select_method()
{
    const QSignalBlocker block(homing_method->box);
    homing_method->box->setCurrentIndex(method_item(method_byte(image)));
}

void TKX2Frame_CanDS402_Homing::ComboBox_hp_homing_methodChange()
{
    const int item = homing_method->box->currentIndex();
    if (filling() || item < 0)
        return;
    const std::int8_t v = std::int8_t(KX2get_homing_method(item));
    std::uint8_t* field = KX2page_image(image).raw + OFF_METHOD;
    if (image == 0) {
        link_commit_edit(field, &v, 1);
        KX2com_write_par_cfg(field);
    } else {
        *field = std::uint8_t(v);
    }
}

void TKX2Frame_CanDS402_Homing::show_values()
{
    Filling guard(this);
    select_method();
    for (Kx2fb_edit* e : editors(this))
        e->show_value();
    if (KX2pos_show_live(image, Panel_pos_mis_dat, nullptr))
        KX2page_resolve(obj_list, 8);
    start_timer(KX2PAGE_TIMER_MS);
    fit_height();
}

void TKX2Frame_CanDS402_Homing::set_texts()
{
    Filling guard(this);
    GroupBox_DS402_Homing->setTitle(msg3(txt_title));
    GroupBox_battura_mec->setTitle(msg3(txt_mech_stop));
    {
        const QSignalBlocker block(homing_method->box);
        homing_method->box->clear();
        for (int i = 0; i < 36; ++i)
            homing_method->box->addItem(KX2homing_method_text(i));
    }
    select_method();
    // The page may outlive its fieldbus (the drive changed it): no objects to name then.
    if (!coe_bus())
        return;
    homing_method->label(image);
    for (Kx2fb_edit* e : editors(this))
        e->set_caption_par(image);
    KX2pos_label_live(image, Panel_pos_mis_str, nullptr);
}

void TKX2Frame_CanDS402_Homing::set_edit_state(std::uint8_t)
{
    if (image != 0 || !coe_bus())
        return;
    const std::uint8_t e = Qx.kx2.app.edit_state;
    homing_method->set_state(e);
    for (Kx2fb_edit* ed : editors(this))
        ed->set_state_color(e);
}

void TKX2Frame_CanDS402_Homing::tick()
{
    if (image != 0 || !coe_bus())
        return;
    if (!(kx2::L().image_flags.load() & IMG_READY))
        return;
    {
        std::lock_guard<std::mutex> g(kx2::L().data_lock);
        if (KX2page_refresh_allowed()) {
            if (utxgraph_update_value_text(KX2page_image(0).raw + OFF_METHOD, KX2page_landing(OFF_METHOD), nullptr, 1))
                select_method();
            for (Kx2fb_edit* e : editors(this))
                e->update_from_drive();
        }
        KX2pos_update_live(Panel_pos_mis_dat, nullptr);
    }
    KX2fb_poll(obj_list, 8, last_request, KX2FB_SPACING);
}

Vpage* KX2can_homing_make(const _Page_Node*, int image) { return new TKX2Frame_CanDS402_Homing(image); }
