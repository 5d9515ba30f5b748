// Modbus position setting page.
#include "kx2/fieldbus/KX2Frm_mdb_pos_ctrl.h"

#include <mutex>

#include "core/Linkedit.h"
#include "link/Comx.h"

namespace {

constexpr std::size_t OFF_ERROR_MAX = 1344, OFF_ERROR_TIME = 1352;

// The low register of the 32-bit value first, then its high word.
_Obj_Item obj_list[3] = {
    KX2page_item(OFF_ERROR_MAX),
    KX2page_item(OFF_ERROR_MAX + 2),
    KX2page_item(OFF_ERROR_TIME),
};

Msg3 txt_title = {"Pos. Impostazioni", "Position Setting", "R\u00e9glage position"};

}  // namespace

std::uint16_t KX2mdb_pos_set_flag(int image, unsigned bit, bool on)
{
    constexpr std::size_t OFF_FLAGS = 1780;
    std::uint8_t* field = KX2page_image(image).raw + OFF_FLAGS;
    std::uint16_t w = KX2fb_word(image, OFF_FLAGS);
    w = std::uint16_t(on ? (w | (1u << bit)) : (w & ~(1u << bit)));
    if (image == 0) {
        link_commit_edit(field, &w, 2);
        KX2com_write_par_cfg(field);
    } else {
        std::memcpy(field, &w, 2);
    }
    return w;
}

TKX2Frame_mdb_pos_ctrl::TKX2Frame_mdb_pos_ctrl(int img) : TKX2Frame_fbus(img, 480, 200, "GroupBox_pos_set")
{
    setObjectName(QStringLiteral("TKX2Frame_mdb_pos_ctrl"));
    GroupBox_pos_set = group;
    error_max = add_fedit<std::uint32_t>(group, "FlowPanel_error_max", OFF_ERROR_MAX, 0, 1, 2147483647.0, 120);
    error_time = add_fedit<std::uint16_t>(group, "FlowPanel_error_time", OFF_ERROR_TIME, 0, 10, 10000, 0);
    finish_layout();
    fit_height();
}

void TKX2Frame_mdb_pos_ctrl::show_values()
{
    Filling guard(this);
    error_max->show_value();
    error_time->show_value();
    if (image == 0 && KX2fb_mdb_bus(0))
        KX2page_resolve(obj_list, 3);
    start_timer(KX2PAGE_TIMER_MS);
}

void TKX2Frame_mdb_pos_ctrl::set_texts()
{
    Filling guard(this);
    GroupBox_pos_set->setTitle(msg3(txt_title));
    // The page may outlive its fieldbus (the drive changed it): no registers to name then.
    if (!KX2fb_mdb_bus(image))
        return;
    error_max->set_caption_par(image);
    error_time->set_caption_par(image);
}

void TKX2Frame_mdb_pos_ctrl::set_edit_state(std::uint8_t)
{
    if (image != 0 || !KX2fb_mdb_bus(0))
        return;
    const std::uint8_t e = Qx.kx2.app.edit_state;
    error_max->set_state_color(e);
    error_time->set_state_color(e);
}

void TKX2Frame_mdb_pos_ctrl::tick()
{
    if (image != 0 || !KX2fb_mdb_bus(0))
        return;
    if (KX2page_refresh_allowed()) {
        std::lock_guard<std::mutex> g(kx2::L().data_lock);
        error_max->update_from_drive();
        error_time->update_from_drive();
    }
    KX2fb_poll(obj_list, 3, last_request, KX2FB_SPACING);
}

Vpage* KX2mdb_pos_ctrl_make(const _Page_Node*, int image) { return new TKX2Frame_mdb_pos_ctrl(image); }
