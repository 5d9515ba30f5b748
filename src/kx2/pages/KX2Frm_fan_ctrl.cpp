// Fan control page. A reserved page: the tree lists it only with the service access,
// and its edits write and enable only with it as well. It polls nothing.
#include "kx2/pages/KX2Frm_fan_ctrl.h"

#include "core/Messaggi.h"
#include "link/Comx.h"

namespace {
KX2page_unit<TKX2Frame_fan_ctrl> unit;

const KX2page_edit_def edit_defs[2] = {
    {"FlowPanel_fan_temp_max", KX2_OFF(temp_fan_on), 1, 0, 2000, 60},
    {"FlowPanel_fan_temp_ist", KX2_OFF(temp_fan_hyst), 1, 10, 2000, 60},
};

Msg3 txt_title = {"Ventola radiatore", "Radiator fan", "Ventilateur du radiateur"};

void write_reserved(void* field)
{
    if (KX2page_service_access())
        KX2com_write_par_cfg(field);
}
}  // namespace

TKX2Frame_fan_ctrl::TKX2Frame_fan_ctrl(int img) : TKX2Frame_page(img, 394, 324, 392, 321, "GroupBox_fan_ctrl")
{
    setObjectName(QStringLiteral("TKX2Frame_fan_ctrl"));
    for (const KX2page_edit_def& d : edit_defs)
        add_edit(group, d, write_reserved);
    finish_layout();
}

void KX2fan_ctrl_create(int image, QWidget* parent)
{
    unit.create(image, parent, KX2fan_ctrl_show_values, KX2fan_ctrl_set_texts, KX2fan_ctrl_set_edit_state);
}

void KX2fan_ctrl_destroy(int image) { unit.destroy(image); }

void KX2fan_ctrl_show_values(int image)
{
    TKX2Frame_fan_ctrl* f = unit.get(image);
    if (!f)
        return;
    unit.ready = 0;
    for (auto& e : f->edits)
        e->show_value();
    unit.ready = 1;
}

void KX2fan_ctrl_set_texts(int image)
{
    TKX2Frame_fan_ctrl* f = unit.get(image);
    if (!f)
        return;
    f->group->setTitle(msg3(txt_title));
    for (auto& e : f->edits)
        e->set_caption_par(image);
}

void KX2fan_ctrl_set_edit_state(std::uint8_t)
{
    TKX2Frame_fan_ctrl* f = unit.get(0);
    if (!f)
        return;
    const bool access = KX2page_service_access();
    for (auto& e : f->edits) {
        e->set_state_color(Qx.kx2.app.edit_state);
        if (!access)
            e->disable();
    }
}

void KX2fan_ctrl_get_size(int image, _Page_Size* size) { unit.get_size(image, size); }

TKX2Frame_fan_ctrl* KX2fan_ctrl_frame(int image) { return unit.get(image); }
