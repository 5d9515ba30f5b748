// KX1 alarm memory page.
#include "kx1/pages/KX1Frm_mem_alarm.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <cstring>

#include "controls/Utxgraph.h"
#include "core/Clock.h"
#include "core/Messaggi.h"
#include "core/Utx.h"
#include "kx1/KX1Allarmi.h"
#include "kx1/KX1page.h"
#include "kx1/pages/KX1Frm_util.h"
#include "link/Sercom.h"
#include "platform/Ucontrols.h"
#include "platform/Uix.h"

namespace {
Msg3 t_group = {"Lista Allarmi", "Alarms List", "Liste Alarmes"};
Msg3 t_clear = {"Canc. Allarmi", "Canc. Allarmi", "Effacer Alarmes"};
Msg3 t_save = {"Salva alarmi", "Alarms save", "Alarms enregistrer"};
constexpr std::size_t OPT = KX1_OFF(loop_flags);  // the alarm option word
constexpr std::uint16_t BIT_SAVE = 0x10;

TKX1Frame_mem_alarm* frames[2] = {};
std::uint8_t ready = 1;
_Kx1_Obj_Item list[1];
std::int64_t last_read = 0;
std::uint8_t snapshot[16] = {};
bool link_shown = false;

void repaint(TKX1Frame_mem_alarm* f)
{
    QTableWidget* g = f->StringGrid_alarm;
    const std::uint8_t* p = kx1pg::img(f->image);
    const bool connected = kx1pg::drive_connected();
    for (int r = 0; r < 16; ++r) {
        if (!connected) {
            KX1alarm_set_grey_row(g, r);
            continue;
        }
        const std::uint8_t e = p[4 + KX1mem_alarm_entry_of_row(p[3] & 0x0F, unsigned(r + 1))];
        KX1alarm_set_row(g, r, e & 0x3Fu, e & 0x80, Qt::AlignRight);
    }
    ++f->repaints;
}

void repaint_all()
{
    for (TKX1Frame_mem_alarm* f : frames)
        if (f)
            repaint(f);
}

void save_click()
{
    const int k = kx1pg::cur_image();
    TKX1Frame_mem_alarm* f = frames[k];
    if (!ready || !f || !f->CheckBox_enable_alarm_save->isEnabled())
        return;
    std::uint16_t& w = *kx1pg::u16(k, OPT);
    const bool on = utx_check_on_off(f->CheckBox_enable_alarm_save, f->Panel_enable_alarm_save_on_off) != 0;
    w = std::uint16_t(on ? w | BIT_SAVE : w & ~BIT_SAVE);
    if (k == 0)
        KX1ser_write_par_cfg(kx1pg::u16(0, OPT));
}

TKX1Frame_mem_alarm* make_frame(int image)
{
    auto* f = new TKX1Frame_mem_alarm;
    f->image = image;
    QVBoxLayout* box = nullptr;
    f->frame = kx1pg::make_frame("KX1Frame_mem_alarm", "GroupBox_lista_alarm", &f->GroupBox_lista_alarm, &box);
    static const int widths[4] = {30, 168, 80, 90};
    f->StringGrid_alarm = KX1alarm_make_grid(f->GroupBox_lista_alarm, "StringGrid_alarm", widths, 18);
    f->StringGrid_alarm->setRowCount(16);
    f->StringGrid_alarm->setMinimumHeight(17 * 19 + 6);
    box->addWidget(f->StringGrid_alarm);
    f->ControlBar_mem_alarm = new QWidget(f->GroupBox_lista_alarm);
    f->ControlBar_mem_alarm->setObjectName("ControlBar_mem_alarm");
    auto* h = new QHBoxLayout(f->ControlBar_mem_alarm);
    f->BitBtn_canc_mem_alarm = new QPushButton(f->ControlBar_mem_alarm);
    f->BitBtn_canc_mem_alarm->setObjectName("BitBtn_canc_mem_alarm");
    f->BitBtn_canc_mem_alarm->setMinimumWidth(120);
    h->addWidget(f->BitBtn_canc_mem_alarm);
    f->CheckBox_enable_alarm_save = new QCheckBox(f->ControlBar_mem_alarm);
    f->CheckBox_enable_alarm_save->setObjectName("CheckBox_enable_alarm_save");
    f->CheckBox_enable_alarm_save->setMinimumWidth(150);
    h->addWidget(f->CheckBox_enable_alarm_save);
    f->Panel_enable_alarm_save_on_off = new QLabel(f->ControlBar_mem_alarm);
    f->Panel_enable_alarm_save_on_off->setObjectName("Panel_enable_alarm_save_on_off");
    h->addWidget(f->Panel_enable_alarm_save_on_off);
    h->addStretch(1);
    box->addWidget(f->ControlBar_mem_alarm);
    f->Timer_com = new QTimer(f->frame);
    f->Timer_com->setObjectName("Timer_com");
    f->Timer_com->setInterval(100);
    QObject::connect(f->Timer_com, &QTimer::timeout, f->frame, [] { KX1mem_alarm_timer_tick(); });
    // The drive's command that clears its alarm memory; the grid follows its next reply.
    QObject::connect(f->BitBtn_canc_mem_alarm, &QPushButton::clicked, f->frame, [] { KX1ser_send_cmd_val(1, 1); });
    QObject::connect(f->CheckBox_enable_alarm_save, &QCheckBox::clicked, f->frame, [] { save_click(); });
    return f;
}
}  // namespace

unsigned KX1mem_alarm_entry_of_row(unsigned newest, unsigned row)
{
    const unsigned back = row - 1;
    return newest >= back ? newest - back : newest + 16 - back;
}

TKX1Frame_mem_alarm* KX1mem_alarm_frame(int image) { return kx1pg::valid(image) ? frames[image] : nullptr; }

void KX1mem_alarm_create(int image, QWidget* parent)
{
    if (!kx1pg::valid(image))
        return;
    ready = 0;
    if (!frames[image])
        frames[image] = make_frame(image);
    kx1page_place(frames[image]->frame, parent);
    link_shown = false;
    KX1mem_alarm_show_values(image);
    KX1mem_alarm_set_texts(image);
    if (image == 0)
        KX1mem_alarm_set_edit_state(Qx.kx1.main.edit_state);
    ready = 1;
}

void KX1mem_alarm_destroy(int image)
{
    if (!kx1pg::valid(image) || !frames[image])
        return;
    TKX1Frame_mem_alarm* f = frames[image];
    frames[image] = nullptr;
    if (image == 0)
        KX1ser_cancel_obj_list(list);
    delete f->frame;
    delete f;
}

void KX1mem_alarm_show_values(int image)
{
    TKX1Frame_mem_alarm* f = KX1mem_alarm_frame(image);
    if (!f)
        return;
    ready = 0;
    f->ControlBar_mem_alarm->setVisible(image == 0 && kx1pg::service_access());
    utx_set_on_off(f->CheckBox_enable_alarm_save, f->Panel_enable_alarm_save_on_off,
                   (*kx1pg::u16(image, OPT) & BIT_SAVE) != 0);
    Qx.kx1.link.image_flags &= std::uint8_t(~KX1_IMG_HEAD);
    KX1ser_read_image_head();
    std::memcpy(snapshot, kx1pg::img(0) + 4, 16);
    if (image == 0) {
        last_read = 0;
        constexpr std::size_t offsets[1] = {OPT};
        kx1pg::fill_list(list, offsets, 1);
        f->Timer_com->setInterval(10);
        f->Timer_com->start();
    } else {
        f->Timer_com->stop();
    }
    repaint(f);
    ready = 1;
}

void KX1mem_alarm_set_texts(int image)
{
    TKX1Frame_mem_alarm* f = KX1mem_alarm_frame(image);
    if (!f)
        return;
    ui_set_caption(f->GroupBox_lista_alarm, msg3(t_group));
    f->BitBtn_canc_mem_alarm->setText(msg3(t_clear));
    f->CheckBox_enable_alarm_save->setText(msg3(t_save));
    KX1alarm_set_headers(f->StringGrid_alarm);
    repaint(f);
}

void KX1mem_alarm_set_edit_state(std::uint8_t edit_state)
{
    if (TKX1Frame_mem_alarm* f = frames[0])
        utxgraph_set_par_state(kx1pg::u16(0, OPT), f->CheckBox_enable_alarm_save, edit_state);
}

void KX1mem_alarm_get_size(int image, _Page_Size* size)
{
    if (TKX1Frame_mem_alarm* f = KX1mem_alarm_frame(image))
        kx1pg::get_size(f->frame, size);
}

void KX1mem_alarm_refresh()
{
    TKX1Frame_mem_alarm* f = frames[0];
    if (!f || !kx1page_live_values())
        return;
    std::uint16_t& w = *kx1pg::u16(0, OPT);
    const std::uint16_t landed = *kx1pg::polled16(OPT);
    if ((w ^ landed) & BIT_SAVE) {
        w = std::uint16_t((w & ~BIT_SAVE) | (landed & BIT_SAVE));
        ready = 0;
        utx_set_on_off(f->CheckBox_enable_alarm_save, f->Panel_enable_alarm_save_on_off, (w & BIT_SAVE) != 0);
        ready = 1;
    }
}

void KX1mem_alarm_monitor()
{
    if (kx1pg::drive_connected()) {
        if (!link_shown) {
            link_shown = true;
            repaint_all();
        }
        if (Qx.kx1.link.link_mode.load() == 1 && KX1ser_queue_count() < 10)
            KX1ser_read_image_head();
    } else if (link_shown) {
        link_shown = false;
        repaint_all();
    }
    if (Qx.kx1.link.image_flags.load() & KX1_IMG_HEAD) {
        Qx.kx1.link.image_flags &= std::uint8_t(~KX1_IMG_HEAD);
        if (std::memcmp(snapshot, kx1pg::img(0) + 4, 16) != 0) {
            std::memcpy(snapshot, kx1pg::img(0) + 4, 16);
            repaint_all();
        }
    }
}

void KX1mem_alarm_timer_tick()
{
    if (!frames[0])
        return;
    KX1mem_alarm_refresh();
    if (clock_now_ms() - last_read > 100) {
        KX1mem_alarm_monitor();
        kx1pg::poll(list, 1, last_read);
    }
}
