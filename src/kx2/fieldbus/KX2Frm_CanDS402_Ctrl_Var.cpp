// CANopen (and EtherCAT) DS402 Control Setting page.
#include "kx2/fieldbus/KX2Frm_CanDS402_Ctrl_Var.h"

#include <QSignalBlocker>
#include <mutex>

#include "controls/Utxgraph.h"
#include "core/Clock.h"
#include "core/Globvar.h"
#include "core/Utx.h"
#include "link/Comx.h"

namespace {

constexpr std::size_t OFF_ABORT = 7084, OFF_QUICK_STOP = 7124, OFF_HALT = 7126, OFF_FAULT = 7188, OFF_VEL_REF = 7180,
                      OFF_SLOW_DOWN = 7116, OFF_QUICK_DOWN = 7120, OFF_FAULT_TORQUE = 7190, OFF_VEL_THRESHOLD = 7134,
                      OFF_VEL_THRESHOLD_TIME = 7136;

_Obj_Item obj_list[10] = {
    KX2page_item(OFF_ABORT),         KX2page_item(OFF_QUICK_STOP),
    KX2page_item(OFF_HALT),          KX2page_item(OFF_FAULT),
    KX2page_item(OFF_VEL_REF),       KX2page_item(OFF_SLOW_DOWN),
    KX2page_item(OFF_QUICK_DOWN),    KX2page_item(OFF_FAULT_TORQUE),
    KX2page_item(OFF_VEL_THRESHOLD), KX2page_item(OFF_VEL_THRESHOLD_TIME),
};

Msg3 txt_title = {"Impost. Controllo", "Control Setting", "R\u00e9glage commande"};
Msg3 txt_vel_zero = {"Impostazione segnale velocit\u00e0 zero", "Zero speed setting signal",
                     "Signal de r\u00e9glage de la vitesse z\u00e9ro"};

Msg3 items_abort[4] = {
    {"[0] Nessuna azione", "[0] No action", "[0] Aucune action"},
    {"[1] Malfunzionamento", "[1] Malfunction", "[1] Anomalie"},
    {"[2] Disabilta Tensione", "[2] Disable Voltage", "[2] D\u00e9sactiver la tension"},
    {"[3] Stop veloce", "[3] Quick stop", "[3] Arr\u00eat rapide"},
};
Msg3 items_quick_stop[5] = {
    {"[0] Disabilita drive", "[0] Disable drive", "[0] D\u00e9sactiver drive"},
    {"[1] Rampa lenta", "[1] Slow down ramp", "[1] Ralent. rampe"},
    {"[2] Rampa veloce", "[2] Quick stop ramp", "[2] Arr\u00eat rapide"},
    {"[5] Rampa lenta(Q.S.)", "[5] Slow stop ramp(Q.S.)", "[5] Ralent. rampe(Q.S.)"},
    {"[6] Rampa veloce(Q.S.)", "[6] Quick stop ramp(Q.S.)", "[6] Arr\u00eat rapide(Q.S.)"},
};
Msg3 items_fault[4] = {
    {"[0] Disabilita drive", "[0] Disable drive", "[0] D\u00e9sactiver drive"},
    {"[1] Rampa lenta", "[1] Slow down ramp", "[1] Ralent. rampe"},
    {"[2] Rampa veloce", "[2] Quick stop ramp", "[2] Arr\u00eat rapide"},
    {"[3] Limite coppia", "[3] Torque limit", "[3] Limite couple"},
};

std::vector<Kx2fb_edit*> editors(TKX2Frame_CanDS402_Ctrl_Var* f)
{
    return {f->vl_velocity_reference, f->vl_slow_down_time,  f->vl_quick_stop_time,
            f->emerg_lim_torque,      f->velocity_threshold, f->velocity_threshold_time};
}

// The combos whose item is the value itself.
std::vector<Kx2fb_combo*> plain_combos(TKX2Frame_CanDS402_Ctrl_Var* f)
{
    return {f->abort_connection, f->halt, f->fault_reaction};
}
}  // namespace

int KX2can_quick_stop_item(int value)
{
    static constexpr int values[5] = {0, 1, 2, 5, 6};
    for (int i = 0; i < 5; ++i)
        if (values[i] == value)
            return i;
    return -1;
}

int KX2can_quick_stop_value(int item) { return utx_index_to_option(item); }

TKX2Frame_CanDS402_Ctrl_Var::TKX2Frame_CanDS402_Ctrl_Var(int img)
    : TKX2Frame_fbus(img, 520, 450, "GroupBox_DS402_ctrl_var")
{
    setObjectName(QStringLiteral("TKX2Frame_CanDS402_Ctrl_Var"));
    GroupBox_DS402_ctrl_var = group;
    abort_connection = add_combo(group, "Panel_abort_connection_option_code", "ComboBox_abort_connection_option_code",
                                 OFF_ABORT, -1, items_abort, 4, 230);
    quick_stop = add_combo(group, "Panel_quick_stop_option_code", "ComboBox_quick_stop_option_code", OFF_QUICK_STOP, -1,
                           items_quick_stop, 5, 230);
    halt =
        add_combo(group, "Panel_halt_option_code", "ComboBox_halt_option_code", OFF_HALT, -1, items_quick_stop, 3, 230);
    fault_reaction = add_combo(group, "Panel_fault_reaction_option_code", "ComboBox_fault_reaction_option_code",
                               OFF_FAULT, -1, items_fault, 4, 230);
    vl_velocity_reference =
        add_fedit<std::uint32_t>(group, "FlowPanel_vl_velocity_reference", OFF_VEL_REF, 0, 0, 2147483647.0, 120);
    vl_slow_down_time = add_fedit<std::uint32_t>(group, "FlowPanel_vl_slow_down_time", OFF_SLOW_DOWN, 0, 0, 60000, 120);
    vl_quick_stop_time =
        add_fedit<std::uint32_t>(group, "FlowPanel_vl_quick_stop_time", OFF_QUICK_DOWN, 0, 0, 60000, 120);
    emerg_lim_torque = add_fedit<std::uint16_t>(group, "FlowPanel_emerg_lim_torque", OFF_FAULT_TORQUE, 1, 1, 3000, 60);
    GroupBox_setting_signal_vel_zero = add_box(group, "GroupBox_setting_signal_vel_zero");
    velocity_threshold = add_fedit<std::uint16_t>(
        GroupBox_setting_signal_vel_zero, "FlowPanel_prf_vel_velocity_threshold", OFF_VEL_THRESHOLD, 0, 0, 65535, 80);
    velocity_threshold_time =
        add_fedit<std::uint16_t>(GroupBox_setting_signal_vel_zero, "FlowPanel_prf_vel_velocity_threshold_time",
                                 OFF_VEL_THRESHOLD_TIME, 0, 0, 20000, 80);
    connect(abort_connection->box, qOverload<int>(&QComboBox::currentIndexChanged), this,
            [this](int) { ComboBox_abort_connection_option_codeChange(); });
    connect(quick_stop->box, qOverload<int>(&QComboBox::currentIndexChanged), this,
            [this](int) { ComboBox_quick_stop_option_codeChange(); });
    connect(halt->box, qOverload<int>(&QComboBox::currentIndexChanged), this,
            [this](int) { ComboBox_halt_option_codeChange(); });
    connect(fault_reaction->box, qOverload<int>(&QComboBox::currentIndexChanged), this,
            [this](int) { ComboBox_fault_reaction_option_codeChange(); });
    finish_layout();
    fit_height();
}

void TKX2Frame_CanDS402_Ctrl_Var::select_quick_stop()
{
    const QSignalBlocker block(quick_stop->box);
    quick_stop->box->setCurrentIndex(KX2can_quick_stop_item(std::int16_t(quick_stop->word())));
}

void TKX2Frame_CanDS402_Ctrl_Var::ComboBox_abort_connection_option_codeChange()
{
    if (!filling())
        abort_connection->store();
}

void TKX2Frame_CanDS402_Ctrl_Var::ComboBox_halt_option_codeChange()
{
    if (!filling())
        halt->store();
}

void TKX2Frame_CanDS402_Ctrl_Var::ComboBox_fault_reaction_option_codeChange()
{
    if (!filling())
        fault_reaction->store();
}

void TKX2Frame_CanDS402_Ctrl_Var::ComboBox_quick_stop_option_codeChange()
{
    if (filling())
        return;
    const int sel = quick_stop->box->currentIndex();
    if (sel < 0)
        return;
    const std::int16_t v = std::int16_t(KX2can_quick_stop_value(sel));
    std::memcpy(quick_stop->field(), &v, 2);
    if (image == 0)
        KX2com_write_par_cfg(quick_stop->field());
}

void TKX2Frame_CanDS402_Ctrl_Var::tick()
{
    if (image != 0 || !coe_bus())
        return;
    if (KX2page_refresh_allowed()) {
        bool quick_stop_changed;
        {
            std::lock_guard<std::mutex> g(kx2::L().data_lock);
            for (Kx2fb_edit* e : editors(this))
                e->update_from_drive();
            for (Kx2fb_combo* c : plain_combos(this))
                c->take_polled();
            quick_stop_changed =
                utxgraph_update_value_num(quick_stop->field(), KX2page_landing(OFF_QUICK_STOP), nullptr, 2);
        }
        if (quick_stop_changed)
            select_quick_stop();
    }
    KX2fb_poll(obj_list, 10, last_request, KX2FB_SPACING_SLOW);
}

// Each time the page is shown, the first list read waits one spacing.
void TKX2Frame_CanDS402_Ctrl_Var::refresh_all()
{
    TKX2Frame_fbus::refresh_all();
    last_request = std::uint32_t(clock_now_ms());
}

void TKX2Frame_CanDS402_Ctrl_Var::show_values()
{
    Filling guard(this);
    for (Kx2fb_edit* e : editors(this))
        e->show_value();
    for (Kx2fb_combo* c : plain_combos(this))
        c->select();
    select_quick_stop();
    if (image == 0 && coe_bus()) {
        KX2page_resolve(obj_list, 10);
        start_timer(KX2PAGE_TIMER_MS);
    } else {
        Timer_com->stop();
    }
    fit_height();
}

void TKX2Frame_CanDS402_Ctrl_Var::set_texts()
{
    GroupBox_DS402_ctrl_var->setTitle(msg3(txt_title));
    GroupBox_setting_signal_vel_zero->setTitle(msg3(txt_vel_zero));
    if (coe_bus()) {
        for (Kx2fb_edit* e : editors(this))
            e->set_caption_par(image);
        for (auto& c : combos)
            c->label(image);
    }
    Filling guard(this);
    for (auto& c : combos)
        c->fill();
    select_quick_stop();
}

void TKX2Frame_CanDS402_Ctrl_Var::set_edit_state(std::uint8_t)
{
    if (image != 0 || !coe_bus())
        return;
    const std::uint8_t e = Qx.kx2.app.edit_state;
    for (Kx2fb_edit* ed : editors(this))
        ed->set_state_color(e);
    for (auto& c : combos)
        c->set_state(e);
}

Vpage* KX2can_ctrl_var_make(const _Page_Node*, int image) { return new TKX2Frame_CanDS402_Ctrl_Var(image); }
