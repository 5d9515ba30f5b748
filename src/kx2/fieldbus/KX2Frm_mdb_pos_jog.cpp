// Modbus jog page.
#include "kx2/fieldbus/KX2Frm_mdb_pos_jog.h"

#include <mutex>

#include "platform/Uix.h"

namespace {

constexpr std::size_t OFF_SPEED = 1328, OFF_ACC = 1336, OFF_DEC = 1340;

// Each 32-bit value as its two registers, low word first.
_Obj_Item obj_list[6] = {
    KX2page_item(OFF_SPEED),   KX2page_item(OFF_SPEED + 2), KX2page_item(OFF_ACC),
    KX2page_item(OFF_ACC + 2), KX2page_item(OFF_DEC),       KX2page_item(OFF_DEC + 2),
};

std::vector<Kx2fb_edit*> editors(TKX2Frame_mdb_pos_jog* f) { return {f->pos_jog_rif, f->pos_jog_acc, f->pos_jog_dec}; }

}  // namespace

bool KX2mdb_own_bus(int image)
{
    const std::uint16_t t = KX2page_bus_type(image);
    return t == KX2_BUS_NONE || t == KX2_BUS_MODBUS;
}

TKX2Frame_mdb_pos_jog::TKX2Frame_mdb_pos_jog(int img) : TKX2Frame_fbus(img, 500, 200, "GroupBox_pos_jog")
{
    setObjectName(QStringLiteral("TKX2Frame_mdb_pos_jog"));
    GroupBox_pos_jog = group;
    pos_jog_rif = add_fedit<std::int32_t>(group, "FlowPanel_pos_jog_rif", OFF_SPEED, 0, 1, 2147483647.0, 0);
    pos_jog_acc = add_fedit<std::uint32_t>(group, "FlowPanel_pos_jog_acc", OFF_ACC, 0, 1, 2147483647.0, 0);
    pos_jog_dec = add_fedit<std::uint32_t>(group, "FlowPanel_pos_jog_dec", OFF_DEC, 0, 1, 2147483647.0, 0);
    finish_layout();
    fit_height();
}

void TKX2Frame_mdb_pos_jog::show_values()
{
    Filling guard(this);
    for (Kx2fb_edit* e : editors(this))
        e->show_value();
    if (image == 0 && KX2mdb_own_bus(0))
        KX2page_resolve(obj_list, 6);
    start_timer(KX2PAGE_TIMER_MS);
}

void TKX2Frame_mdb_pos_jog::set_texts()
{
    Filling guard(this);
    GroupBox_pos_jog->setTitle(QStringLiteral("Jog"));
    if (!KX2mdb_own_bus(image))
        return;
    for (Kx2fb_edit* e : editors(this))
        e->set_caption_par(image);
}

void TKX2Frame_mdb_pos_jog::set_edit_state(std::uint8_t)
{
    if (image != 0 || !KX2mdb_own_bus(0))
        return;
    const std::uint8_t e = Qx.kx2.app.edit_state;
    for (Kx2fb_edit* ed : editors(this))
        ed->set_state_color(e);
}

void TKX2Frame_mdb_pos_jog::tick()
{
    if (image != 0 || !KX2mdb_own_bus(0))
        return;
    if (KX2page_refresh_allowed()) {
        std::lock_guard<std::mutex> g(kx2::L().data_lock);
        for (Kx2fb_edit* e : editors(this))
            e->update_from_drive();
    }
    KX2fb_poll(obj_list, 6, last_request, KX2FB_SPACING);
}

Vpage* KX2mdb_pos_jog_make(const _Page_Node*, int image) { return new TKX2Frame_mdb_pos_jog(image); }
