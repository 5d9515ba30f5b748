// KX1 limits page.
#include "kx1/pages/KX1Frm_limiti.h"

#include <QGroupBox>
#include <QTimer>
#include <QVBoxLayout>

#include "controls/MemoUpDwx.h"
#include "core/Messaggi.h"
#include "kx1/KX1page.h"
#include "kx1/pages/KX1Frm_util.h"
#include "link/Sercom.h"
#include "platform/Ucontrols.h"
#include "platform/Uix.h"

namespace {
Msg3 t_group = {"Limiti", "Limit", "Limites"};
// The list reads the speed limit first, then the current limit.
constexpr std::size_t offsets[2] = {KX1_OFF(speed_limit), KX1_OFF(current_limit)};
TKX1Frame_limiti* frames[2] = {};
_Kx1_Obj_Item list[2];
std::int64_t last_read = 0;

TKX1Frame_limiti* make_frame(int image)
{
    auto* f = new TKX1Frame_limiti;
    QVBoxLayout* box = nullptr;
    f->frame = kx1pg::make_frame("KX1Frame_limiti", "GroupBox_limiti", &f->GroupBox_limiti, &box);
    f->FlowPanel_limite_corrente = kx1pg::flow_panel(f->GroupBox_limiti, box, "FlowPanel_limite_corrente");
    f->FlowPanel_limite_vel = kx1pg::flow_panel(f->GroupBox_limiti, box, "FlowPanel_limite_vel");
    f->edit_corrente = kx1pg::edit16(f->FlowPanel_limite_corrente, image, KX1_OFF(current_limit), 0, 3000, 1, 70);
    f->edit_vel = kx1pg::edit16(f->FlowPanel_limite_vel, image, KX1_OFF(speed_limit), 0, 20000, 0, 70);
    f->Timer_com = new QTimer(f->frame);
    f->Timer_com->setObjectName("Timer_com");
    f->Timer_com->setInterval(100);
    QObject::connect(f->Timer_com, &QTimer::timeout, f->frame, [] { KX1limiti_timer_tick(); });
    return f;
}
}  // namespace

TKX1Frame_limiti* KX1limiti_frame(int image) { return kx1pg::valid(image) ? frames[image] : nullptr; }

void KX1limiti_create(int image, QWidget* parent)
{
    if (!kx1pg::valid(image))
        return;
    if (image == 0) {
        last_read = 0;
        kx1pg::fill_list(list, offsets, 2);
    }
    if (!frames[image])
        frames[image] = make_frame(image);
    kx1page_place(frames[image]->frame, parent);
    KX1limiti_show_values(image);
    KX1limiti_set_texts(image);
    if (image == 0)
        KX1limiti_set_edit_state(Qx.kx1.main.edit_state);
}

void KX1limiti_destroy(int image)
{
    if (!kx1pg::valid(image) || !frames[image])
        return;
    TKX1Frame_limiti* f = frames[image];
    frames[image] = nullptr;
    if (image == 0)
        KX1ser_cancel_obj_list(list);
    delete f->edit_corrente;
    delete f->edit_vel;
    delete f->frame;
    delete f;
}

void KX1limiti_show_values(int image)
{
    TKX1Frame_limiti* f = KX1limiti_frame(image);
    if (!f)
        return;
    // The speed unit follows the image's motor type.
    f->edit_vel->set_caption_par(image);
    f->edit_corrente->show_value();
    f->edit_vel->show_value();
    if (image == 0) {
        f->Timer_com->setInterval(10);
        f->Timer_com->start();
    } else {
        f->Timer_com->stop();
    }
}

void KX1limiti_set_texts(int image)
{
    TKX1Frame_limiti* f = KX1limiti_frame(image);
    if (!f)
        return;
    ui_set_caption(f->GroupBox_limiti, msg3(t_group));
    f->edit_corrente->set_caption_par(image);
    f->edit_vel->set_caption_par(image);
}

void KX1limiti_set_edit_state(std::uint8_t edit_state)
{
    if (TKX1Frame_limiti* f = frames[0]) {
        f->edit_corrente->set_state_color(edit_state);
        f->edit_vel->set_state_color(edit_state);
    }
}

void KX1limiti_get_size(int image, _Page_Size* size)
{
    if (TKX1Frame_limiti* f = KX1limiti_frame(image))
        kx1pg::get_size(f->frame, size);
}

void KX1limiti_refresh()
{
    TKX1Frame_limiti* f = frames[0];
    if (!f || !kx1page_live_values())
        return;
    f->edit_vel->update_from_drive(kx1pg::u16(0, offsets[0]), kx1pg::polled16(offsets[0]), 2);
    f->edit_corrente->update_from_drive(kx1pg::u16(0, offsets[1]), kx1pg::polled16(offsets[1]), 2);
}

void KX1limiti_timer_tick()
{
    if (!frames[0])
        return;
    KX1limiti_refresh();
    kx1pg::poll(list, 2, last_read);
}
