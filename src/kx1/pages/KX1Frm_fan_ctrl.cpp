// KX1 radiator fan page.
#include "kx1/pages/KX1Frm_fan_ctrl.h"

#include <QGroupBox>
#include <QVBoxLayout>

#include "controls/MemoUpDwx.h"
#include "core/Messaggi.h"
#include "kx1/KX1page.h"
#include "kx1/pages/KX1Frm_util.h"
#include "platform/Ucontrols.h"
#include "platform/Uix.h"

namespace {
Msg3 t_group = {"Ventola radiatore", "Radiator fan", "Ventilateur du radiateur"};
TKX1Frame_fan_ctrl* frames[2] = {};

TKX1Frame_fan_ctrl* make_frame(int image)
{
    auto* f = new TKX1Frame_fan_ctrl;
    QVBoxLayout* box = nullptr;
    f->frame = kx1pg::make_frame("KX1Frame_fan_ctrl", "GroupBox_fan_ctrl", &f->GroupBox_fan_ctrl, &box);
    f->FlowPanel_fan_temp_max = kx1pg::flow_panel(f->GroupBox_fan_ctrl, box, "FlowPanel_fan_temp_max");
    f->FlowPanel_fan_temp_ist = kx1pg::flow_panel(f->GroupBox_fan_ctrl, box, "FlowPanel_fan_temp_ist");
    f->edit[0] = kx1pg::edit16(f->FlowPanel_fan_temp_max, image, KX1_OFF(temp_fan_on), 0, 2000, 1, 60);
    f->edit[1] = kx1pg::edit16(f->FlowPanel_fan_temp_ist, image, KX1_OFF(temp_fan_hyst), 10, 2000, 1, 60);
    return f;
}
}  // namespace

TKX1Frame_fan_ctrl* KX1fan_ctrl_frame(int image) { return kx1pg::valid(image) ? frames[image] : nullptr; }

void KX1fan_ctrl_create(int image, QWidget* parent)
{
    if (!kx1pg::valid(image))
        return;
    if (!frames[image])
        frames[image] = make_frame(image);
    kx1page_place(frames[image]->frame, parent);
    KX1fan_ctrl_show_values(image);
    KX1fan_ctrl_set_texts(image);
    if (image == 0)
        KX1fan_ctrl_set_edit_state(Qx.kx1.main.edit_state);
}

void KX1fan_ctrl_destroy(int image)
{
    if (!kx1pg::valid(image) || !frames[image])
        return;
    TKX1Frame_fan_ctrl* f = frames[image];
    frames[image] = nullptr;
    for (auto* e : f->edit)
        delete e;
    delete f->frame;
    delete f;
}

void KX1fan_ctrl_show_values(int image)
{
    if (TKX1Frame_fan_ctrl* f = KX1fan_ctrl_frame(image))
        for (auto* e : f->edit)
            e->show_value();
}

void KX1fan_ctrl_set_texts(int image)
{
    TKX1Frame_fan_ctrl* f = KX1fan_ctrl_frame(image);
    if (!f)
        return;
    ui_set_caption(f->GroupBox_fan_ctrl, msg3(t_group));
    for (auto* e : f->edit)
        e->set_caption_par(image);
}

void KX1fan_ctrl_set_edit_state(std::uint8_t edit_state)
{
    if (TKX1Frame_fan_ctrl* f = frames[0])
        for (auto* e : f->edit)
            e->set_state_color(edit_state);
}

void KX1fan_ctrl_get_size(int image, _Page_Size* size)
{
    if (TKX1Frame_fan_ctrl* f = KX1fan_ctrl_frame(image))
        kx1pg::get_size(f->frame, size);
}
