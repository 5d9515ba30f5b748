// KX1 braking-resistor page.
#include "kx1/pages/KX1Frm_resistenza_fren.h"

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
Msg3 t_group = {"Resist. frenatura", "Braking resistor", "R\u00e9sisatnce freinage"};
constexpr std::size_t offsets[3] = {KX1_OFF(braking_resistor), KX1_OFF(nominal_power), KX1_OFF(overload_time)};
constexpr double mins[3] = {10, 30, 1};
constexpr double maxs[3] = {10000, 10000, 255};
TKX1Frame_resistenza_fren* frames[2] = {};
_Kx1_Obj_Item list[3];
std::int64_t last_read = 0;

TKX1Frame_resistenza_fren* make_frame(int image)
{
    auto* f = new TKX1Frame_resistenza_fren;
    QVBoxLayout* box = nullptr;
    f->frame =
        kx1pg::make_frame("KX1Frame_resistenza_fren", "GroupBox_resistenza_fren", &f->GroupBox_resistenza_fren, &box);
    f->FlowPanel_resistenza = kx1pg::flow_panel(f->GroupBox_resistenza_fren, box, "FlowPanel_resistenza");
    f->FlowPanel_power_nom = kx1pg::flow_panel(f->GroupBox_resistenza_fren, box, "FlowPanel_power_nom");
    f->FlowPanel_time_overload = kx1pg::flow_panel(f->GroupBox_resistenza_fren, box, "FlowPanel_time_overload");
    Upanel* panels[3] = {f->FlowPanel_resistenza, f->FlowPanel_power_nom, f->FlowPanel_time_overload};
    for (int i = 0; i < 3; ++i)
        f->edit[i] = kx1pg::edit16(panels[i], image, offsets[i], mins[i], maxs[i], 0, 60);
    f->Timer_com = new QTimer(f->frame);
    f->Timer_com->setObjectName("Timer_com");
    f->Timer_com->setInterval(100);
    QObject::connect(f->Timer_com, &QTimer::timeout, f->frame, [] { KX1resistenza_fren_timer_tick(); });
    return f;
}
}  // namespace

TKX1Frame_resistenza_fren* KX1resistenza_fren_frame(int image) { return kx1pg::valid(image) ? frames[image] : nullptr; }

void KX1resistenza_fren_create(int image, QWidget* parent)
{
    if (!kx1pg::valid(image))
        return;
    if (image == 0) {
        last_read = 0;
        kx1pg::fill_list(list, offsets, 3);
    }
    if (!frames[image])
        frames[image] = make_frame(image);
    kx1page_place(frames[image]->frame, parent);
    KX1resistenza_fren_show_values(image);
    KX1resistenza_fren_set_texts(image);
    if (image == 0)
        KX1resistenza_fren_set_edit_state(Qx.kx1.main.edit_state);
}

void KX1resistenza_fren_destroy(int image)
{
    if (!kx1pg::valid(image) || !frames[image])
        return;
    TKX1Frame_resistenza_fren* f = frames[image];
    frames[image] = nullptr;
    if (image == 0)
        KX1ser_cancel_obj_list(list);
    for (auto* e : f->edit)
        delete e;
    delete f->frame;
    delete f;
}

void KX1resistenza_fren_show_values(int image)
{
    TKX1Frame_resistenza_fren* f = KX1resistenza_fren_frame(image);
    if (!f)
        return;
    for (auto* e : f->edit)
        e->show_value();
    if (image == 0) {
        f->Timer_com->setInterval(10);
        f->Timer_com->start();
    } else {
        f->Timer_com->stop();
    }
}

void KX1resistenza_fren_set_texts(int image)
{
    TKX1Frame_resistenza_fren* f = KX1resistenza_fren_frame(image);
    if (!f)
        return;
    ui_set_caption(f->GroupBox_resistenza_fren, msg3(t_group));
    for (auto* e : f->edit)
        e->set_caption_par(image);
}

void KX1resistenza_fren_set_edit_state(std::uint8_t edit_state)
{
    if (TKX1Frame_resistenza_fren* f = frames[0])
        for (auto* e : f->edit)
            e->set_state_color(edit_state);
}

void KX1resistenza_fren_get_size(int image, _Page_Size* size)
{
    if (TKX1Frame_resistenza_fren* f = KX1resistenza_fren_frame(image))
        kx1pg::get_size(f->frame, size);
}

void KX1resistenza_fren_timer_tick()
{
    TKX1Frame_resistenza_fren* f = frames[0];
    if (!f)
        return;
    if (kx1page_live_values())
        for (int i = 0; i < 3; ++i)
            f->edit[i]->update_from_drive(kx1pg::u16(0, offsets[i]), kx1pg::polled16(offsets[i]), 2);
    kx1pg::poll(list, 3, last_read);
}
