// Flux regulator page.
#include "kx2/pages/KX2Frm_pid_flux.h"

#include <mutex>

#include "core/Messaggi.h"
#include "link/Comx.h"

namespace {
KX2page_unit<TKX2Frame_pid_flux> unit;

// Flux and field-weakening gains, words 43 to 46 of the field-oriented motor block.
constexpr std::size_t OFF_KP_FLUX = KX2_OFF(motor_foc) + 2 * 43, OFF_KI_FLUX = OFF_KP_FLUX + 2,
                      OFF_KP_DEFLUX = OFF_KP_FLUX + 4, OFF_KI_DEFLUX = OFF_KP_FLUX + 6;
static_assert(OFF_KP_FLUX == 606);

const KX2page_edit_def edit_defs[4] = {
    {"FlowPanel_kp_flux", OFF_KP_FLUX, 0, 0, 65535, 0},
    {"FlowPanel_ki_flux", OFF_KI_FLUX, 0, 0, 65535, 0},
    {"FlowPanel_kp_deflux", OFF_KP_DEFLUX, 0, 0, 65535, 0},
    {"FlowPanel_ki_deflux", OFF_KI_DEFLUX, 0, 0, 65535, 0},
};

_Obj_Item obj_list[4] = {
    KX2page_item(OFF_KP_FLUX),
    KX2page_item(OFF_KI_FLUX),
    KX2page_item(OFF_KP_DEFLUX),
    KX2page_item(OFF_KI_DEFLUX),
};

Msg3 txt_title = {"Regolatore Flusso", "Flux Regulator", "R\xC3\xA9gulateur de Flux"};
Msg3 txt_flux = {"PID in flussaggio", "PID in flux", "PID \xC3\xA0 flushing"};
Msg3 txt_deflux = {"PID in deflussaggio", "PID in deflussion",
                   ("PID de d\xC3\xA9"
                    "fluxage")};

void write_par(void* field) { KX2com_write_par_cfg(field); }
}  // namespace

TKX2Frame_pid_flux::TKX2Frame_pid_flux(int img) : TKX2Frame_page(img, 381, 321, 380, 321, "GroupBox_reg_flux")
{
    setObjectName(QStringLiteral("TKX2Frame_pid_flux"));
    GroupBox_pid_in_flux = add_group(group, "GroupBox_pid_in_flux");
    add_edit(GroupBox_pid_in_flux, edit_defs[0], write_par);
    add_edit(GroupBox_pid_in_flux, edit_defs[1], write_par);
    GroupBox_pid_in_deflux = add_group(group, "GroupBox_pid_in_deflux");
    add_edit(GroupBox_pid_in_deflux, edit_defs[2], write_par);
    add_edit(GroupBox_pid_in_deflux, edit_defs[3], write_par);
    Timer_com = new QTimer(this);
    connect(Timer_com, &QTimer::timeout, this, [this] { Timer_comTimer(); });
    finish_layout();
}

void TKX2Frame_pid_flux::Timer_comTimer()
{
    if (image != 0 || !unit.get(0))
        return;
    if (KX2page_refresh_allowed()) {
        std::lock_guard<std::mutex> g(kx2::L().data_lock);
        for (std::size_t i = 0; i < edits.size(); ++i)
            edits[i]->update_from_drive(KX2page_field16(0, edit_defs[i].offset), KX2page_landing(edit_defs[i].offset),
                                        2);
    }
    KX2page_poll(obj_list, 4, unit.last_request);
}

void KX2pid_flux_create(int image, QWidget* parent)
{
    unit.create(image, parent, KX2pid_flux_show_values, KX2pid_flux_set_texts, KX2pid_flux_set_edit_state);
}

void KX2pid_flux_destroy(int image) { unit.destroy(image); }

void KX2pid_flux_show_values(int image)
{
    TKX2Frame_pid_flux* f = unit.get(image);
    if (!f)
        return;
    unit.ready = 0;
    for (auto& e : f->edits)
        e->show_value();
    if (image == 0)
        KX2page_resolve(obj_list, 4);
    f->run_timer(image == 0);
    unit.ready = 1;
}

void KX2pid_flux_set_texts(int image)
{
    TKX2Frame_pid_flux* f = unit.get(image);
    if (!f)
        return;
    f->group->setTitle(msg3(txt_title));
    f->GroupBox_pid_in_flux->setTitle(msg3(txt_flux));
    f->GroupBox_pid_in_deflux->setTitle(msg3(txt_deflux));
    for (auto& e : f->edits)
        e->set_caption_par(image);
}

void KX2pid_flux_set_edit_state(std::uint8_t)
{
    if (TKX2Frame_pid_flux* f = unit.get(0))
        for (auto& e : f->edits)
            e->set_state_color(Qx.kx2.app.edit_state);
}

void KX2pid_flux_get_size(int image, _Page_Size* size) { unit.get_size(image, size); }

TKX2Frame_pid_flux* KX2pid_flux_frame(int image) { return unit.get(image); }
