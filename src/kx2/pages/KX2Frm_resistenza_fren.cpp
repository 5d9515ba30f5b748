// Braking resistor page.
#include "kx2/pages/KX2Frm_resistenza_fren.h"

#include <mutex>

#include "core/Messaggi.h"
#include "link/Comx.h"

namespace {
KX2page_unit<TKX2Frame_resistenza_fren> unit;

constexpr std::size_t OFF_R = KX2_OFF(braking_resistor), OFF_POWER = KX2_OFF(braking_nominal_power),
                      OFF_TIME = KX2_OFF(overload_time);

// In the order of the rows from the top.
const KX2page_edit_def edit_defs[3] = {
    {"FlowPanel_time_overload", OFF_TIME, 0, 1, 255, 60},
    {"FlowPanel_power_nom", OFF_POWER, 0, 30, 10000, 60},
    {"FlowPanel_resistenza", OFF_R, 0, 10, 10000, 60},
};

_Obj_Item obj_list[3] = {
    KX2page_item(OFF_R),
    KX2page_item(OFF_POWER),
    KX2page_item(OFF_TIME),
};

Msg3 txt_title = {"Resist. frenatura", "Braking resistor", "R\xC3\xA9sisatnce freinage"};

void write_par(void* field) { KX2com_write_par_cfg(field); }
}  // namespace

TKX2Frame_resistenza_fren::TKX2Frame_resistenza_fren(int img)
    : TKX2Frame_page(img, 393, 324, 392, 321, "GroupBox_resistenza_fren")
{
    setObjectName(QStringLiteral("TKX2Frame_resistenza_fren"));
    for (const KX2page_edit_def& d : edit_defs)
        add_edit(group, d, write_par);
    Timer_com = new QTimer(this);
    connect(Timer_com, &QTimer::timeout, this, [this] { Timer_comTimer(); });
    finish_layout();
}

void TKX2Frame_resistenza_fren::Timer_comTimer()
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

// The object list is resolved when the page is created, not at every show_values.
void KX2res_fren_create(int image, QWidget* parent)
{
    if (image == 0)
        KX2page_resolve(obj_list, 3);
    unit.create(image, parent, KX2res_fren_show_values, KX2res_fren_set_texts, KX2res_fren_set_edit_state);
}

void KX2res_fren_destroy(int image) { unit.destroy(image); }

void KX2res_fren_show_values(int image)
{
    TKX2Frame_resistenza_fren* f = unit.get(image);
    if (!f)
        return;
    unit.ready = 0;
    for (auto& e : f->edits)
        e->show_value();
    f->run_timer(image == 0);
    unit.ready = 1;
}

void KX2res_fren_set_texts(int image)
{
    TKX2Frame_resistenza_fren* f = unit.get(image);
    if (!f)
        return;
    f->group->setTitle(msg3(txt_title));
    for (auto& e : f->edits)
        e->set_caption_par(image);
}

void KX2res_fren_set_edit_state(std::uint8_t)
{
    if (TKX2Frame_resistenza_fren* f = unit.get(0))
        for (auto& e : f->edits)
            e->set_state_color(Qx.kx2.app.edit_state);
}

void KX2res_fren_get_size(int image, _Page_Size* size) { unit.get_size(image, size); }

TKX2Frame_resistenza_fren* KX2res_fren_frame(int image) { return unit.get(image); }
