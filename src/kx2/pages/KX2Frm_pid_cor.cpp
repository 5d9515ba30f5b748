// Current regulator page.
#include "kx2/pages/KX2Frm_pid_cor.h"

#include <mutex>

#include "core/Messaggi.h"
#include "link/Comx.h"

namespace {
KX2page_unit<TKX2Frame_pid_cor> unit;

constexpr std::size_t OFF_KP = KX2_OFF(current_kp), OFF_KI = KX2_OFF(current_ki), OFF_KD = KX2_OFF(current_kd);

const KX2page_edit_def edit_defs[3] = {
    {"FlowPanel_PID_corr_kp", OFF_KP, 0, 1, 65535, 0},
    {"FlowPanel_PID_corr_ki", OFF_KI, 0, 0, 65535, 0},
    {"FlowPanel_PID_corr_kd", OFF_KD, 0, 0, 65535, 0},
};

_Obj_Item obj_list[3] = {
    KX2page_item(OFF_KP),
    KX2page_item(OFF_KI),
    KX2page_item(OFF_KD),
};

Msg3 txt_title = {"Regolatore Corrente", "Current Regulator", "R\xC3\xA9gulateur de Courant"};

void write_par(void* field) { KX2com_write_par_cfg(field); }
}  // namespace

TKX2Frame_pid_cor::TKX2Frame_pid_cor(int img) : TKX2Frame_page(img, 381, 323, 380, 321, "GroupBox_BR_PID_corrente")
{
    setObjectName(QStringLiteral("TKX2Frame_pid_cor"));
    for (const KX2page_edit_def& d : edit_defs)
        add_edit(group, d, write_par);
    Timer_com = new QTimer(this);
    connect(Timer_com, &QTimer::timeout, this, [this] { Timer_comTimer(); });
    finish_layout();
}

void TKX2Frame_pid_cor::Timer_comTimer()
{
    if (image != 0 || !unit.get(0))
        return;
    if (KX2page_refresh_allowed()) {
        std::lock_guard<std::mutex> g(kx2::L().data_lock);
        for (std::size_t i = 0; i < edits.size(); ++i)
            edits[i]->update_from_drive(KX2page_field16(0, edit_defs[i].offset), KX2page_landing(edit_defs[i].offset),
                                        2);
    }
    KX2page_poll(obj_list, 3, unit.last_request);
}

void KX2pid_cor_create(int image, QWidget* parent)
{
    unit.create(image, parent, KX2pid_cor_show_values, KX2pid_cor_set_texts, KX2pid_cor_set_edit_state);
}

void KX2pid_cor_destroy(int image) { unit.destroy(image); }

void KX2pid_cor_show_values(int image)
{
    TKX2Frame_pid_cor* f = unit.get(image);
    if (!f)
        return;
    unit.ready = 0;
    for (auto& e : f->edits)
        e->show_value();
    if (image == 0)
        KX2page_resolve(obj_list, 3);
    f->run_timer(image == 0);
    unit.ready = 1;
}

void KX2pid_cor_set_texts(int image)
{
    TKX2Frame_pid_cor* f = unit.get(image);
    if (!f)
        return;
    f->group->setTitle(msg3(txt_title));
    for (auto& e : f->edits)
        e->set_caption_par(image);
}

void KX2pid_cor_set_edit_state(std::uint8_t)
{
    if (TKX2Frame_pid_cor* f = unit.get(0))
        for (auto& e : f->edits)
            e->set_state_color(Qx.kx2.app.edit_state);
}

void KX2pid_cor_get_size(int image, _Page_Size* size) { unit.get_size(image, size); }

TKX2Frame_pid_cor* KX2pid_cor_frame(int image) { return unit.get(image); }
