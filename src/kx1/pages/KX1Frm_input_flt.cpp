// KX1 digital input filter page.
#include "kx1/pages/KX1Frm_input_flt.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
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
Msg3 t_group = {"Filtro ingressi digitali", "Filter digital inputs", "Filtre entr\u00e9es num\u00e9riques"};
constexpr std::size_t offsets[6] = {250, 252, 254, 256, 258, 260};
TKX1Frame_input_flt* frames[2] = {};
_Kx1_Obj_Item list[6];
std::int64_t last_read = 0;

TKX1Frame_input_flt* make_frame(int image)
{
    auto* f = new TKX1Frame_input_flt;
    QVBoxLayout* box = nullptr;
    f->frame = kx1pg::make_frame("KX1Frame_input_flt", "GroupBox_input_digitali", &f->GroupBox_input_digitali, &box);
    static const char* const names[6] = {"FlowPanel_input_flt_timer0", "FlowPanel_input_flt_timer1",
                                         "FlowPanel_input_flt_timer2", "FlowPanel_input_flt_timer3",
                                         "FlowPanel_input_flt_timer4", "FlowPanel_input_flt_timer5"};
    for (int i = 0; i < 6; ++i) {
        auto* row = new QHBoxLayout;
        box->addLayout(row);
        f->Panel_input[i] = kx1pg::value_panel(f->GroupBox_input_digitali, "Panel_input", 40);
        f->Panel_input[i]->setObjectName(QStringLiteral("Panel_input_%1").arg(i));
        f->Panel_input[i]->setAlignment(Qt::AlignCenter);
        f->Panel_input[i]->setText(QStringLiteral("I.%1").arg(i));
        row->addWidget(f->Panel_input[i]);
        f->FlowPanel_input_flt_timer[i] = kx1pg::flow_panel(f->GroupBox_input_digitali, row, names[i], 400);
        f->edit[i] = kx1pg::edit16(f->FlowPanel_input_flt_timer[i], image, offsets[i], 0, 60000, 1, 70);
    }
    f->Timer_com = new QTimer(f->frame);
    f->Timer_com->setObjectName("Timer_com");
    f->Timer_com->setInterval(100);
    QObject::connect(f->Timer_com, &QTimer::timeout, f->frame, [] { KX1input_flt_timer_tick(); });
    return f;
}
}  // namespace

TKX1Frame_input_flt* KX1input_flt_frame(int image) { return kx1pg::valid(image) ? frames[image] : nullptr; }

void KX1input_flt_create(int image, QWidget* parent)
{
    if (!kx1pg::valid(image))
        return;
    if (image == 0) {
        last_read = 0;
        kx1pg::fill_list(list, offsets, 6);
    }
    if (!frames[image])
        frames[image] = make_frame(image);
    kx1page_place(frames[image]->frame, parent);
    KX1input_flt_show_values(image);
    KX1input_flt_set_texts(image);
    if (image == 0)
        KX1input_flt_set_edit_state(Qx.kx1.main.edit_state);
}

void KX1input_flt_destroy(int image)
{
    if (!kx1pg::valid(image) || !frames[image])
        return;
    TKX1Frame_input_flt* f = frames[image];
    frames[image] = nullptr;
    if (image == 0)
        KX1ser_cancel_obj_list(list);
    for (auto* e : f->edit)
        delete e;
    delete f->frame;
    delete f;
}

void KX1input_flt_show_values(int image)
{
    TKX1Frame_input_flt* f = KX1input_flt_frame(image);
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

void KX1input_flt_set_texts(int image)
{
    TKX1Frame_input_flt* f = KX1input_flt_frame(image);
    if (!f)
        return;
    ui_set_caption(f->GroupBox_input_digitali, msg3(t_group));
    for (auto* e : f->edit)
        e->set_caption_par(image);
}

void KX1input_flt_set_edit_state(std::uint8_t edit_state)
{
    if (TKX1Frame_input_flt* f = frames[0])
        for (auto* e : f->edit)
            e->set_state_color(edit_state);
}

void KX1input_flt_get_size(int image, _Page_Size* size)
{
    if (TKX1Frame_input_flt* f = KX1input_flt_frame(image))
        kx1pg::get_size(f->frame, size);
}

void KX1input_flt_refresh()
{
    TKX1Frame_input_flt* f = frames[0];
    if (!f || !kx1page_live_values())
        return;
    for (int i = 0; i < 6; ++i)
        f->edit[i]->update_from_drive(kx1pg::u16(0, offsets[i]), kx1pg::polled16(offsets[i]), 2);
}

void KX1input_flt_timer_tick()
{
    if (!frames[0])
        return;
    KX1input_flt_refresh();
    kx1pg::poll(list, 6, last_read);
}
