// Speed regulator page.
#include "kx2/pages/KX2Frm_pid_vel.h"

#include <mutex>

#include "controls/Utxgraph.h"
#include "core/Messaggi.h"
#include "core/Utx.h"
#include "link/Busx.h"
#include "link/Comx.h"

namespace {
KX2page_unit<TKX2Frame_pid_vel> unit;

constexpr std::size_t OFF_KP = KX2_OFF(speed_kp), OFF_KI = KX2_OFF(speed_ki), OFF_KD = KX2_OFF(speed_kd),
                      OFF_FLAGS = KX2_OFF(input_options);
constexpr unsigned COMPAT_BIT = 3;

const KX2page_edit_def edit_defs[3] = {
    {"FlowPanel_PID_speed_kp", OFF_KP, 0, 1, 65535, 0},
    {"FlowPanel_PID_speed_ki", OFF_KI, 0, 0, 65535, 0},
    {"FlowPanel_PID_speed_kd", OFF_KD, 0, 0, 65535, 0},
};

_Obj_Item obj_list[4] = {
    KX2page_item(OFF_KP),
    KX2page_item(OFF_KI),
    KX2page_item(OFF_KD),
    KX2page_item(OFF_FLAGS),
};

Msg3 txt_title = {"Regolatore Velocit\xC3\xA0", "Speed Regulator", "R\xC3\xA9gulateur de Vitesse"};
Msg3 txt_compat[2] = {
    {"Compatibilit\xC3\xA0 PID Kestan", "Compability PID Kestan", "Compatibilit\xC3\xA9 PID Kestan"},
    {"Compatibilit\xC3\xA0 PID Branol", "Compability PID Branol", "Compatibilit\xC3\xA9 PID Branol"},
};

void write_par(void* field) { KX2com_write_par_cfg(field); }

void show_hex(TKX2Frame_pid_vel* f) { f->compat.hex->setText(KX2page_hex_word(*KX2page_field16(f->image, OFF_FLAGS))); }

// The option exists on the KESTA VEX and BRANOL VEX lines; its caption names the line.
void show_compat(TKX2Frame_pid_vel* f)
{
    const unsigned line = (SetDat.kx2_flags >> 3) & 3;
    if (line >= 2) {
        f->compat.row->setVisible(false);
        return;
    }
    void* field = KX2page_field16(f->image, OFF_FLAGS);
    utxgraph_set_par_index_text(field, f->compat.box, msg3(txt_compat[line]).toUtf8().constData(), nullptr, f->image);
    utx_set_on_off(f->compat.box, f->compat.on_off, (*KX2page_field16(f->image, OFF_FLAGS) >> COMPAT_BIT) & 1);
    f->compat.row->setVisible(true);
}

// Polled values that changed in the drive.
void refresh(TKX2Frame_pid_vel* f)
{
    if (!KX2page_refresh_allowed())
        return;
    std::lock_guard<std::mutex> g(kx2::L().data_lock);
    f->kp->update_from_drive(KX2page_field16(0, OFF_KP), KX2page_landing(OFF_KP), 2);
    f->ki->update_from_drive(KX2page_field16(0, OFF_KI), KX2page_landing(OFF_KI), 2);
    f->kd->update_from_drive(KX2page_field16(0, OFF_KD), KX2page_landing(OFF_KD), 2);
    if (KX2page_take_bit(OFF_FLAGS, COMPAT_BIT)) {
        utx_set_on_off(f->compat.box, f->compat.on_off, (*KX2page_field16(0, OFF_FLAGS) >> COMPAT_BIT) & 1);
        show_hex(f);
    }
}
}  // namespace

TKX2Frame_pid_vel::TKX2Frame_pid_vel(int img) : TKX2Frame_page(img, 382, 324, 380, 321, "GroupBox_PID_vel")
{
    setObjectName(QStringLiteral("TKX2Frame_pid_vel"));
    kp = add_edit(group, edit_defs[0], write_par);
    ki = add_edit(group, edit_defs[1], write_par);
    kd = add_edit(group, edit_defs[2], write_par);
    compat = add_on_off(group, "Panel_compatibility_pid", "CheckBox_compatibility_pid",
                        "Panel_compatibility_pid_on_off", "Panel_flg_compatibility_pid");
    connect(compat.box, &QCheckBox::clicked, this, [this] { CheckBox_compatibility_pidClick(); });
    Timer_com = new QTimer(this);
    connect(Timer_com, &QTimer::timeout, this, [this] { Timer_comTimer(); });
    finish_layout();
}

void TKX2Frame_pid_vel::Timer_comTimer()
{
    if (image != 0 || !unit.get(0))
        return;
    refresh(this);
    KX2page_poll(obj_list, 4, unit.last_request);
}

void TKX2Frame_pid_vel::CheckBox_compatibility_pidClick()
{
    if (!unit.ready || !compat.box->isEnabled())
        return;
    KX2page_set_bit(image, OFF_FLAGS, COMPAT_BIT, utx_check_on_off(compat.box, compat.on_off));
    show_hex(this);
    if (image == 0)
        KX2com_write_par_cfg(KX2page_field16(0, OFF_FLAGS));
}

void KX2pid_vel_create(int image, QWidget* parent)
{
    unit.create(image, parent, KX2pid_vel_show_values, KX2pid_vel_set_texts, KX2pid_vel_set_edit_state);
}

void KX2pid_vel_destroy(int image) { unit.destroy(image); }

void KX2pid_vel_show_values(int image)
{
    TKX2Frame_pid_vel* f = unit.get(image);
    if (!f)
        return;
    unit.ready = 0;
    for (auto& e : f->edits)
        e->show_value();
    show_compat(f);
    show_hex(f);
    if (image == 0)
        KX2page_resolve(obj_list, 4);
    f->run_timer(image == 0);
    unit.ready = 1;
}

void KX2pid_vel_set_texts(int image)
{
    TKX2Frame_pid_vel* f = unit.get(image);
    if (!f)
        return;
    const std::uint8_t ready = unit.ready;
    unit.ready = 0;
    f->group->setTitle(msg3(txt_title));
    for (auto& e : f->edits)
        e->set_caption_par(image);
    show_compat(f);
    unit.ready = ready;
}

void KX2pid_vel_set_edit_state(std::uint8_t)
{
    TKX2Frame_pid_vel* f = unit.get(0);
    if (!f)
        return;
    const std::uint8_t e = Qx.kx2.app.edit_state;
    for (auto& edit : f->edits)
        edit->set_state_color(e);
    utxgraph_set_par_state(KX2page_field16(0, OFF_FLAGS), f->compat.box, e);
}

void KX2pid_vel_get_size(int image, _Page_Size* size) { unit.get_size(image, size); }

TKX2Frame_pid_vel* KX2pid_vel_frame(int image) { return unit.get(image); }
