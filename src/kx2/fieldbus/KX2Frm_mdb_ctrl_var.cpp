// Modbus Control Setting page.
#include "kx2/fieldbus/KX2Frm_mdb_ctrl_var.h"

#include <mutex>

#include "core/Clock.h"

namespace {

constexpr std::size_t OFF_DECEL_OP = 6384, OFF_DECEL_HALT = 6388, OFF_DEC_COM = 6392, OFF_DEC_FAULT = 6396,
                      OFF_FAULT_TORQUE = 6400, OFF_FAULT_MODE = 6402, OFF_COM_MODE = 6410, OFF_HALT_MODE = 6412,
                      OFF_VEL_WINDOW = 1348, OFF_VEL_WIN_TIME = 1354;

// Both registers of each 32-bit value: the high word (image byte + 2), then the low.
_Obj_Item obj_list[15] = {
    KX2page_item(OFF_DECEL_OP + 2),   KX2page_item(OFF_DECEL_OP),   KX2page_item(OFF_DECEL_HALT + 2),
    KX2page_item(OFF_DECEL_HALT),     KX2page_item(OFF_COM_MODE),   KX2page_item(OFF_DEC_COM + 2),
    KX2page_item(OFF_DEC_COM),        KX2page_item(OFF_FAULT_MODE), KX2page_item(OFF_FAULT_TORQUE),
    KX2page_item(OFF_DEC_FAULT + 2),  KX2page_item(OFF_DEC_FAULT),  KX2page_item(OFF_HALT_MODE),
    KX2page_item(OFF_VEL_WINDOW + 2), KX2page_item(OFF_VEL_WINDOW), KX2page_item(OFF_VEL_WIN_TIME),
};

Msg3 txt_title = {"Impost. Controllo", "Control Setting", "R\u00e9glage commande"};
Msg3 txt_timeout = {"Timeout comunicazione", "Communication timeout", "Time out communication"};
Msg3 txt_fault = {"Fault reaction", "Fault reaction", "R\u00e9action d\u00e9faut"};
Msg3 txt_halt = {"Halt", "Halt", "Halt"};
Msg3 txt_verification = {"Verifica velocit\u00e0", "Verification speed", "Vitesse de v\u00e9rification"};
Msg3 txt_com_mode = {"Modo timeout com.", "com. mode timeout ", "Time out comm. mode"};
Msg3 txt_fault_mode = {"Modo fault reaction", "Fault reaction set", "Mode r\u00e9action d\u00e9faut"};
Msg3 txt_halt_mode = {"Opzioni halt", "Halt option code", "Halt code d'option"};

Msg3 items_com[3] = {
    {"[0] Nessuna azione", "[0] No action", "[0] Aucune action"},
    {"[1] Disabilita potenza", "[1] Disable power", "[1] D\u00e9sactiver l'\u00e9nergie"},
    {"[2] Decelerazione", "[2] Deceleration", "[2] D\u00e9c\u00e9l\u00e9ration"},
};
Msg3 items_fault[3] = {
    {"[0] Disabilita potenza", "[0] Disable power", "[0] D\u00e9sactiver l'\u00e9nergie"},
    {"[1] Rampa decelerazione", "[1] Deceleration ramp", "[1] Ralent. rampe"},
    {"[2] Limite coppia", "[2] Torque limit", "[2] Limite couple"},
};
Msg3 items_halt[3] = {
    {"[0] Disabilita potenza", "[0] Disable power", "[0] D\u00e9sactiver l'\u00e9nergie"},
    {"[1] Rampa power off", "[1] Ramp power off", "[1] Rampe power off"},
    {"[2] Rampa power on", "[2] Ramp power on", "[2] Rampe power on"},
};

constexpr double MAX32 = 2147483647.0;

void show_groups(TKX2Frame_mdb_ctrl_var* f)
{
    const bool bus = KX2page_bus_type(f->image) != KX2_BUS_NONE;
    f->decel_op->host()->setVisible(bus);
    f->GroupBox_timeout_comunicazione->setVisible(bus);
    f->GroupBox_verification_speed->setVisible(bus);
}

std::vector<Kx2fb_edit*> editors(TKX2Frame_mdb_ctrl_var* f)
{
    return {f->decel_op,           f->decel_halt, f->dec_com_time_out, f->emerg_lim_torque,
            f->dec_fault_reaction, f->vel_window, f->vel_win_dtime};
}

void combo_change(TKX2Frame_mdb_ctrl_var* f, Kx2fb_combo* c)
{
    if (f->filling())
        return;
    c->store();
}
}  // namespace

TKX2Frame_mdb_ctrl_var::TKX2Frame_mdb_ctrl_var(int img) : TKX2Frame_fbus(img, 470, 600, "GroupBox_mdb_ctrl_var")
{
    setObjectName(QStringLiteral("TKX2Frame_mdb_ctrl_var"));
    GroupBox_mdb_ctrl_var = group;
    decel_op = add_fedit<std::uint32_t>(group, "FlowPanel_decel_op", OFF_DECEL_OP, 0, 1, MAX32, 110);
    GroupBox_halt = add_box(group, "GroupBox_halt");
    modo_halt =
        add_combo(GroupBox_halt, "Panel_modo_halt", "ComboBox_modo_halt", OFF_HALT_MODE, -1, items_halt, 3, 200);
    decel_halt = add_fedit<std::uint32_t>(GroupBox_halt, "FlowPanel_decel_halt", OFF_DECEL_HALT, 0, 1, MAX32, 110);
    GroupBox_timeout_comunicazione = add_box(group, "GroupBox_timeout_comunicazione");
    modo_com_time_out = add_combo(GroupBox_timeout_comunicazione, "Panel_modo_com_time_out",
                                  "ComboBox_modo_com_time_out", OFF_COM_MODE, -1, items_com, 3, 200);
    dec_com_time_out = add_fedit<std::uint32_t>(GroupBox_timeout_comunicazione, "FlowPanel_dec_com_time_out",
                                                OFF_DEC_COM, 0, 10, MAX32, 110);
    GroupBox_fault_reaction = add_box(group, "GroupBox_fault_reaction");
    modo_fault_reaction = add_combo(GroupBox_fault_reaction, "Panel_modo_fault_reaction",
                                    "ComboBox_modo_fault_reaction", OFF_FAULT_MODE, -1, items_fault, 3, 200);
    dec_fault_reaction = add_fedit<std::uint32_t>(GroupBox_fault_reaction, "FlowPanel_dec_fault_reaction",
                                                  OFF_DEC_FAULT, 0, 10, MAX32, 110);
    emerg_lim_torque = add_fedit<std::uint16_t>(GroupBox_fault_reaction, "FlowPanel_emerg_lim_torque", OFF_FAULT_TORQUE,
                                                1, 1, 3000, 60);
    GroupBox_verification_speed = add_box(group, "GroupBox_verification_speed");
    vel_window =
        add_fedit<std::uint32_t>(GroupBox_verification_speed, "FlowPanel_vel_window", OFF_VEL_WINDOW, 0, 1, MAX32, 110);
    vel_win_dtime = add_fedit<std::uint16_t>(GroupBox_verification_speed, "FlowPanel_vel_win_dtime", OFF_VEL_WIN_TIME,
                                             0, 1, 10000, 60);
    connect(modo_halt->box, qOverload<int>(&QComboBox::currentIndexChanged), this,
            [this](int) { ComboBox_modo_haltChange(); });
    connect(modo_com_time_out->box, qOverload<int>(&QComboBox::currentIndexChanged), this,
            [this](int) { ComboBox_modo_com_time_outChange(); });
    connect(modo_fault_reaction->box, qOverload<int>(&QComboBox::currentIndexChanged), this,
            [this](int) { ComboBox_modo_fault_reactionChange(); });
    finish_layout();
    fit_height();
}

void TKX2Frame_mdb_ctrl_var::ComboBox_modo_haltChange() { combo_change(this, modo_halt); }
void TKX2Frame_mdb_ctrl_var::ComboBox_modo_com_time_outChange() { combo_change(this, modo_com_time_out); }
void TKX2Frame_mdb_ctrl_var::ComboBox_modo_fault_reactionChange() { combo_change(this, modo_fault_reaction); }

void TKX2Frame_mdb_ctrl_var::tick()
{
    if (image != 0)
        return;
    if (KX2page_refresh_allowed()) {
        std::lock_guard<std::mutex> g(kx2::L().data_lock);
        for (Kx2fb_edit* e : editors(this))
            e->update_from_drive();
        for (auto& c : combos)
            c->take_polled();
    }
    KX2fb_poll(obj_list, 15, last_request, KX2FB_SPACING_SLOW);
}

// Each time the page is shown, the first list read waits one spacing.
void TKX2Frame_mdb_ctrl_var::refresh_all()
{
    TKX2Frame_fbus::refresh_all();
    last_request = std::uint32_t(clock_now_ms());
}

void TKX2Frame_mdb_ctrl_var::show_values()
{
    Filling guard(this);
    show_groups(this);
    for (Kx2fb_edit* e : editors(this))
        e->show_value();
    for (auto& c : combos)
        c->select();
    if (image == 0)
        KX2page_resolve(obj_list, 15);
    start_timer(KX2PAGE_TIMER_MS);
    fit_height();
}

void TKX2Frame_mdb_ctrl_var::set_texts()
{
    GroupBox_mdb_ctrl_var->setTitle(msg3(txt_title));
    GroupBox_timeout_comunicazione->setTitle(msg3(txt_timeout));
    GroupBox_fault_reaction->setTitle(msg3(txt_fault));
    GroupBox_halt->setTitle(msg3(txt_halt));
    GroupBox_verification_speed->setTitle(msg3(txt_verification));
    for (Kx2fb_edit* e : editors(this))
        e->set_caption_par(image);
    modo_com_time_out->label_text(image, txt_com_mode);
    modo_fault_reaction->label_text(image, txt_fault_mode);
    modo_halt->label_text(image, txt_halt_mode);
    {
        Filling guard(this);
        for (auto& c : combos)
            c->fill();
    }
}

void TKX2Frame_mdb_ctrl_var::set_edit_state(std::uint8_t)
{
    if (image != 0)
        return;
    const std::uint8_t e = Qx.kx2.app.edit_state;
    for (Kx2fb_edit* ed : editors(this))
        ed->set_state_color(e);
    modo_halt->set_state(e);
    modo_com_time_out->set_state(e);
    modo_fault_reaction->set_state(e);
}

Vpage* KX2mdb_ctrl_var_make(const _Page_Node*, int image) { return new TKX2Frame_mdb_ctrl_var(image); }
