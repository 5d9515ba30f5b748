// Limits page.
#include "kx2/pages/KX2Frm_limiti.h"

#include <mutex>

#include "core/Clock.h"
#include "core/Messaggi.h"
#include "link/Comx.h"

namespace {
KX2page_unit<TKX2Frame_limiti> unit;

constexpr std::size_t OFF_CURRENT = KX2_OFF(current_limit), OFF_CURRENT_PBUS = KX2_OFF(pb_current_limit),
                      OFF_SPEED = KX2_OFF(speed_limit);

const KX2page_edit_def current_def = {"FlowPanel_limite_corrente", OFF_CURRENT, 1, 0, 10000, 70};
const KX2page_edit_def current_pbus_def = {"FlowPanel_limite_corrente_pbus", OFF_CURRENT_PBUS, 0, 0, 250, 70};
const KX2page_edit_def speed_def = {"FlowPanel_limite_vel", OFF_SPEED, 0, 0, 20000, 70};

// Speed limit, then the current limit of the connected drive's fieldbus.
_Obj_Item obj_list[2] = {
    KX2page_item(OFF_SPEED),
    KX2page_item(OFF_CURRENT),
};

Msg3 txt_title = {"Limiti", "Limit", "Limites"};

void write_par(void* field) { KX2com_write_par_cfg(field); }

bool profibus(int image) { return KX2page_bus_type(image) == KX2_BUS_PROFIBUS; }

void choose_list()
{
    const std::size_t off = profibus(0) ? OFF_CURRENT_PBUS : OFF_CURRENT;
    obj_list[1].variable = Qx.kx2.par[0].raw + off;
    obj_list[1].landing = Qx.kx2.par[4].raw + off;
}

void resolve_list()
{
    {
        std::lock_guard<std::mutex> g(kx2::L().data_lock);
        choose_list();
    }
    KX2page_resolve(obj_list, 2);
}

Kx2Edit* shown_current(TKX2Frame_limiti* f, int image) { return profibus(image) ? f->current_pbus : f->current; }

// The current-limit row of the image's fieldbus, directly above the speed limit.
void show_rows(TKX2Frame_limiti* f)
{
    const bool pbus = profibus(f->image);
    f->current->parent->setVisible(!pbus);
    f->current_pbus->parent->setVisible(pbus);
}
}  // namespace

TKX2Frame_limiti::TKX2Frame_limiti(int img) : TKX2Frame_page(img, 361, 324, 358, 321, "GroupBox_limiti")
{
    setObjectName(QStringLiteral("TKX2Frame_limiti"));
    current = add_edit(group, current_def, write_par);
    current_pbus = add_edit(group, current_pbus_def, write_par);
    speed = add_edit(group, speed_def, write_par);
    show_rows(this);
    Timer_com = new QTimer(this);
    connect(Timer_com, &QTimer::timeout, this, [this] { Timer_comTimer(); });
    finish_layout();
}

void TKX2Frame_limiti::Timer_comTimer()
{
    if (image != 0 || !unit.get(0))
        return;
    if (KX2page_refresh_allowed()) {
        std::lock_guard<std::mutex> g(kx2::L().data_lock);
        speed->update_from_drive(KX2page_field16(0, OFF_SPEED), KX2page_landing(OFF_SPEED), 2);
        current->update_from_drive(KX2page_field16(0, OFF_CURRENT), KX2page_landing(OFF_CURRENT), 2);
        current_pbus->update_from_drive(KX2page_field16(0, OFF_CURRENT_PBUS), KX2page_landing(OFF_CURRENT_PBUS), 2);
    }
    const std::uint32_t now = std::uint32_t(clock_now_ms());
    if (std::uint32_t(now - unit.last_request) > KX2PAGE_POLL_MS) {
        resolve_list();
        KX2page_poll(obj_list, 2, unit.last_request);
    }
}

void KX2limiti_create(int image, QWidget* parent)
{
    unit.create(image, parent, KX2limiti_show_values, KX2limiti_set_texts, KX2limiti_set_edit_state);
}

void KX2limiti_destroy(int image) { unit.destroy(image); }

void KX2limiti_show_values(int image)
{
    TKX2Frame_limiti* f = unit.get(image);
    if (!f)
        return;
    unit.ready = 0;
    show_rows(f);
    Kx2Edit* current = shown_current(f, image);
    current->set_caption_par(image);
    current->show_value();
    f->speed->show_value();
    if (image == 0)
        resolve_list();
    f->run_timer(image == 0);
    unit.ready = 1;
}

void KX2limiti_set_texts(int image)
{
    TKX2Frame_limiti* f = unit.get(image);
    if (!f)
        return;
    f->group->setTitle(msg3(txt_title));
    shown_current(f, image)->set_caption_par(image);
    f->speed->set_caption_par(image);
}

void KX2limiti_set_edit_state(std::uint8_t)
{
    TKX2Frame_limiti* f = unit.get(0);
    if (!f)
        return;
    const std::uint8_t e = Qx.kx2.app.edit_state;
    shown_current(f, 0)->set_state_color(e);
    f->speed->set_state_color(e);
}

void KX2limiti_get_size(int image, _Page_Size* size) { unit.get_size(image, size); }

TKX2Frame_limiti* KX2limiti_frame(int image) { return unit.get(image); }
